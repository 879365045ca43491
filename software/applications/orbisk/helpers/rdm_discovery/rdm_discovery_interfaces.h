#pragma once

// What the RDM discovery wizard asks of the controller and of the project's
// patch, behind small interfaces so that its rules can run against either
// the network or a test's own devices.

#include "hardware/controller_network/node_watcher.h"

#include "lx_engine/io_modules/io_m_rdm.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/universe.h"

#include "tarnix_core/archive/object_base.h"

#include <QObject>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

class FixtureLibrary;
class LumekAppEngine;
class ProgressHandler;
class RdmController;

// The controller's discovered devices, one row each: the device and its
// start address, with its type as a second line.
class RdmDeviceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Role { TypeTextRole = 257 };

    explicit RdmDeviceFilterModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsColumn(int column, const QModelIndex &parent) const override;
};

class AbstractRdmDiscoveryDeviceInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the watched controller changed.
    virtual bool setControllerSerial(const QString &serial) = 0;
    virtual NodeWatcher *watcher() = 0;
    virtual bool needsNoLogin() const = 0;
    virtual bool canDiscover() const = 0;
    virtual void discover(ProgressHandler &progress) = 0;
    virtual std::vector<Rdm::DeviceInfo> discoveredDevices() const = 0;
    // 0-based; false when the request could not be sent.
    virtual bool setDeviceAddress(const Rdm::DeviceId &device, quint16 address) = 0;
    virtual RdmDeviceFilterModel *deviceFilterModel() = 0;

signals:
    void canDiscoverChanged(bool canDiscover);
};

class RdmDiscoveryDeviceInterface : public AbstractRdmDiscoveryDeviceInterface
{
    Q_OBJECT

public:
    static constexpr quint8 CONTROLLER_DEVICE_TYPE = 7;

    RdmDiscoveryDeviceInterface(LumekAppEngine *engine, const UniverseKey &universe);
    ~RdmDiscoveryDeviceInterface() override;

    bool setControllerSerial(const QString &serial) override;
    NodeWatcher *watcher() override { return &m_watcher; }
    bool needsNoLogin() const override;
    bool canDiscover() const override;
    void discover(ProgressHandler &progress) override;
    std::vector<Rdm::DeviceInfo> discoveredDevices() const override;
    bool setDeviceAddress(const Rdm::DeviceId &device, quint16 address) override;
    RdmDeviceFilterModel *deviceFilterModel() override { return m_filter; }

    RdmController *controller() const { return m_controller.get(); }

private:
    NodeWatcher m_watcher;
    UniverseKey m_universe;
    std::unique_ptr<RdmController> m_controller;
    RdmDeviceFilterModel *m_filter;
};

// Not a QObject; the helper interface owns it.
class AbstractRdmDiscoveryPatchInterface
{
public:
    using PatchRange = PatchRecordContainer::Range<PatchRecordContainer::AddressIterator>;

    virtual ~AbstractRdmDiscoveryPatchInterface() = default;
    virtual bool hasPatch() const = 0;
    virtual PatchRange patches() const = 0;
    // The universe's object, for the records' own lookups.
    virtual Archive::ObjectId universeId() const = 0;
};

class RdmDiscoveryPatchInterface : public AbstractRdmDiscoveryPatchInterface
{
public:
    explicit RdmDiscoveryPatchInterface(const UniverseKey &universe);

    bool hasPatch() const override;
    PatchRange patches() const override;
    Archive::ObjectId universeId() const override { return m_universe; }

private:
    Archive::ObjectId m_universe;
};

class AbstractRdmDiscoveryHelperInterface
{
public:
    virtual ~AbstractRdmDiscoveryHelperInterface() = default;
    virtual AbstractRdmDiscoveryDeviceInterface *deviceInterface() = 0;
    virtual AbstractRdmDiscoveryPatchInterface *patchInterface() = 0;
};

class RdmDiscoveryHelperInterface : public AbstractRdmDiscoveryHelperInterface
{
public:
    RdmDiscoveryHelperInterface(std::unique_ptr<AbstractRdmDiscoveryDeviceInterface> device,
                                std::unique_ptr<AbstractRdmDiscoveryPatchInterface> patch);
    // Over the controller and the open project's patch cache.
    RdmDiscoveryHelperInterface(LumekAppEngine *engine, const UniverseKey &universe);
    ~RdmDiscoveryHelperInterface() override;

    AbstractRdmDiscoveryDeviceInterface *deviceInterface() override { return m_device.get(); }
    AbstractRdmDiscoveryPatchInterface *patchInterface() override { return m_patch.get(); }

private:
    std::unique_ptr<AbstractRdmDiscoveryDeviceInterface> m_device;
    std::unique_ptr<AbstractRdmDiscoveryPatchInterface> m_patch;
};
