#pragma once

// The rules of RDM discovery on one universe of the project's controller:
// the devices found and their library types, clashes among them and with
// the patch, new addresses sent over RDM, the controller's capacity, and the
// commit of the devices as patched fixtures.

#include "orbisk/commands/operations/rdm_discovery_model.h"

#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/universe.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

#include <vector>

class AbstractRdmDiscoveryHelperInterface;
class FixtureLibrary;
class LumekAppEngine;
class NodeWatcher;
class ProgressHandler;
class QAction;
class RdmDeviceFilterModel;

class RdmDiscoveryDeviceModel : public QAbstractListModel, public Rdm::DiscoveryModel
{
    Q_OBJECT

public:
    enum Role
    {
        CurrentAddressRole = 257,
        FixtureModelKeyRole = 258,
        NewAddressRole = 259,
        ReaddressableRole = 260,
        PatchedRole = 261
    };

    explicit RdmDiscoveryDeviceModel(QObject *parent = nullptr);

    void rebuild(const std::vector<Rdm::DeviceInfo> &devices);
    // After the devices' fields changed in place.
    void refresh();
    DiscoveredDevice &device(int row) { return *m_rows[size_t(row)]; }
    const DiscoveredDevice &device(int row) const { return *m_rows[size_t(row)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString deviceText(const Rdm::DeviceId &id);
    static bool willBePatched(const DiscoveredDevice &device);

private:
    void indexRows();

    std::vector<DiscoveredDevice *> m_rows;
};

class RdmKeyMappingModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        RdmKeyRole = 257,
        FixtureModelKeyRole = 258,
        FootprintRole = 259
    };

    explicit RdmKeyMappingModel(FixtureLibrary *library, QObject *parent = nullptr);

    void rebuild(const std::vector<Rdm::DeviceInfo> &devices);
    bool hasUnknownTypes() const;
    FixtureModelKey lookup(const RdmKey &key) const;
    FixtureLibrary *library() const { return m_library; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void unknownTypeCountChanged();

private:
    struct Entry
    {
        RdmKey key;
        FixtureModelKey type;
        quint16 footprint = 0;
    };

    FixtureLibrary *m_library;
    std::vector<Entry> m_entries;
};

class RdmDiscoveryPatchFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RdmDiscoveryPatchFilterModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
};

class RdmDiscoveryReaddressFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RdmDiscoveryReaddressFilterModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
};

class RdmDiscoveryHelperModel : public QObject
{
    Q_OBJECT

public:
    RdmDiscoveryHelperModel(LumekAppEngine *engine, const UniverseKey &universe,
                            AbstractRdmDiscoveryHelperInterface *interface, QObject *parent = nullptr);
    ~RdmDiscoveryHelperModel() override;

    void discover(ProgressHandler &progress);
    void takeDiscoveredDevices();
    bool hasUnknownTypes() const;
    void applyKeyMapping();
    bool universeHasPatch() const;
    void buildWorkingPatch();
    bool hasAddressProblems() const;
    bool hasPerfectClashes() const;
    void resetNewAddresses();
    bool needsReaddress() const;
    bool bestFit();
    bool hasCapacity() const;
    void readdressDevices(ProgressHandler &progress);
    bool commit();
    quint32 maximumPatchedChannels() const;

    // The devices sent a new address that did not answer there when found
    // again; they keep their old address and are not patched.
    const std::vector<Rdm::DeviceId> &unconfirmedDevices() const { return m_unconfirmed; }
    bool readdressFailed() const { return !m_unconfirmed.empty(); }

    RdmDeviceFilterModel *discoveredDevicesModel() const;
    NodeWatcher *controllerWatcher() const;
    bool needsNoLogin() const;
    RdmDiscoveryDeviceModel *deviceModel() const { return m_devices; }
    RdmKeyMappingModel *keyMappingModel() const { return m_keyMapping; }
    QAction *discoverAction() const { return m_discoverAction; }
    const UniverseKey &universe() const { return m_universe; }
    QString controllerSerial() const;
    const PatchRecordContainer &workingPatch() const { return m_workingPatch; }

    void setKeepAllPatch(bool on) { m_keepAllPatch = on; }
    void setKeepNonRdmPatch(bool on) { m_keepNonRdmPatch = on; }
    void setKeepPerfectClashes(bool on) { m_keepPerfectClashes = on; }
    bool keepAllPatch() const { return m_keepAllPatch; }
    bool keepNonRdmPatch() const { return m_keepNonRdmPatch; }
    bool keepPerfectClashes() const { return m_keepPerfectClashes; }

    void retranslate();

signals:
    void controllerChanged();

private:
    bool isDevicesOwnPatch(const PatchRecordContainer::Entry &record) const;

    bool m_keepAllPatch = false;
    bool m_keepNonRdmPatch = false;
    bool m_keepPerfectClashes = false;
    LumekAppEngine *m_engine;
    UniverseKey m_universe;
    AbstractRdmDiscoveryHelperInterface *m_interface;
    RdmDiscoveryDeviceModel *m_devices;
    RdmKeyMappingModel *m_keyMapping;
    PatchRecordContainer m_workingPatch;
    std::vector<Rdm::DeviceId> m_unconfirmed;
    QAction *m_discoverAction;
};
