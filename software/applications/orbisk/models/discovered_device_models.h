/*
 * Declares models that can be stacked: a table fed by controller signals, a proxy that may add one
 * row to it, and a filter that lets one row be checked. The link between them is column 0, whose
 * EditRole value is a NodeKey; a source for CheckableDeviceModel has to provide it. The address
 * list stands apart and is filled by its owner.
 */
#pragma once

// The controllers and touch-panel stations that the controller network finds,
// for the device-finding pages of the set-up wizards: the engine's table, the
// proxy that keeps the page's own device visible while it cannot be reached,
// the checkable one-choice list, and the project's direct-connect addresses.

#include "orbisk/cloud/cloud_device_status.h"
#include "orbisk/models/dummy_row_proxy_model.h"

#include "lx_objects/value_records.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/software_version.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QNetworkAddressEntry>
#include <QSortFilterProxyModel>
#include <QUuid>

#include <functional>
#include <map>
#include <set>
#include <vector>

class LumekCloudFacade;
class NodeController;
struct NodeInfo;

class DiscoveredDevicesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The values begin just above Qt::UserRole, which is 256, and apply to the row, whichever
    // column is asked.
    enum Role {
        OnlineRole = 257,
        ConfiguredRole = 258,
        FirmwareCurrentRole = 259,
        SecurityInitialisedRole = 260,
        CloudStatusRole = 261,
    };
    static constexpr int ColumnCount = 8;

    // One row. The type and serial identify it and stay fixed, while the rest is a snapshot that
    // fill renews when the node's configuration changes.
    struct Device
    {
        quint8 deviceType = 0;
        QString serial;
        QNetworkAddressEntry address;
        SoftwareVersion version;
        quint32 flags = 0;
        qint32 number = 0;
        QUuid uuid;
        QString text;
        Cloud::DeviceStatus cloudStatus;
        QString siteName;
        QString cloudName;
    };

    // The cloud site names, by site id.
    using SiteNames = std::function<QString(const QString &siteId)>;

    DiscoveredDevicesModel(NodeController *controller, LumekCloudFacade *cloud, QObject *parent = nullptr);
    DiscoveredDevicesModel(NodeController *controller, SiteNames siteNames, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static bool isListedType(quint8 deviceType);

private:
    void onNodeFound(const NodeKey &key);
    void onNodeConfigChanged(const NodeKey &key);
    void onNodeLost(const NodeKey &key);
    void fill(Device &device) const;
    int rowOf(const NodeKey &key) const;

    // Not owned, and may be null.
    NodeController *m_controller;
    // May be an empty function; site names then stay blank.
    SiteNames m_siteNames;
    std::vector<Device> m_rows;
    // The keys of m_rows, for a quick duplicate test. Both containers must change together.
    std::set<NodeKey> m_keys;
};

class DiscoveredDevicesProxyModel : public DummyRowProxyModel
{
    Q_OBJECT
public:
    DiscoveredDevicesProxyModel(DiscoveredDevicesModel *source, NodeController *controller, QObject *parent = nullptr);

    // Names the device that gets the dummy row while it is unreachable; a key without type or
    // serial gives no such row.
    void setDevice(const NodeKey &key);
    void refresh();

protected:
    bool hasDummyRow() const override;
    Qt::ItemFlags dummyRowFlags(int column) const override;
    QVariant dummyRowData(int column, int role) const override;

private:
    NodeController *m_controller;
    NodeKey m_dummyKey;
    // Kept up to date by refresh, so hasDummyRow can answer without asking the controller.
    bool m_dummyReachable = false;
};

class CheckableDeviceModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // One more than 113, the highest type the table lists, so that type still has a bit. A higher
    // type needs a larger count.
    static constexpr int DeviceTypeCount = 114;

    CheckableDeviceModel(QAbstractItemModel *source, NodeController *controller, QObject *parent = nullptr);

    void setDeviceTypes(const QList<quint8> &types);
    void setShowAll(bool showAll);
    void setCheckedDevice(const NodeKey &key);
    NodeKey checkedDevice() const { return m_checkedKey; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Sent when the choice changes, by the user or by setCheckedDevice; after unchecking it
    // carries a default key.
    void deviceChanged(const NodeKey &nodeKey);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    NodeKey keyOf(const QModelIndex &index) const;
    void notify();

    NodeController *m_controller;
    bitvector m_acceptedTypes;
    bool m_showAll = true;
    // Held as a key and not as a row, so the choice outlives sorting, filtering and the loss of
    // its row.
    NodeKey m_checkedKey;
};

class DirectConnectAddressesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int AddressRole = 257;

    explicit DirectConnectAddressesModel(QObject *parent = nullptr);

    void setAddresses(const std::set<QString> &addresses);
    void clear();
    const std::vector<QString> &addresses() const { return m_addresses; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<QString> m_addresses;
};
