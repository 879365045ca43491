/*
 * Mirrors the nodes reported by the controller into table rows, and builds the choice lists on top
 * of them. A nodeFound signal appends a row, nodeConfigChanged refills it and nodeLost removes it,
 * with NodeInfo read afresh from the controller by fill. The proxy and the checkable model ask the
 * same controller for details that are not in the rows. All of them identify a device by its
 * NodeKey, the pair of type and serial, and the key travels between models as the EditRole value
 * of column 0.
 */
#include "orbisk/models/discovered_device_models.h"

#include "orbisk/appengine/lumek_cloud_facade.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_info.h"
#include "lx_objects/device_model_tables.h"

#include <algorithm>

namespace {

// Of the types that isListedType admits, only 7 lies in this range, so 111 to 113 get no
// configuration or cloud details in fill.
bool isControllerType(quint8 deviceType) { return deviceType >= 1 && deviceType <= 9; }

// Without a controller the result is a default NodeInfo, which lets callers read its fields
// without a null check of their own.
NodeInfo nodeInfoOf(const NodeController *controller, const NodeKey &key)
{
    return controller ? controller->nodeInfo(key) : NodeInfo();
}

NodeKey nodeKeyOf(const QVariant &value)
{
    return value.canConvert<NodeKey>() ? value.value<NodeKey>() : NodeKey();
}

} // namespace

// --- DiscoveredDevicesModel

DiscoveredDevicesModel::DiscoveredDevicesModel(NodeController *controller, LumekCloudFacade *cloud, QObject *parent)
    : DiscoveredDevicesModel(
          controller, [cloud](const QString &siteId) { return cloud ? cloud->siteName(siteId) : QString(); }, parent)
{
}

DiscoveredDevicesModel::DiscoveredDevicesModel(NodeController *controller, SiteNames siteNames, QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller), m_siteNames(std::move(siteNames))
{
    Cloud::registerDeviceStatusMetaType();
    // A null controller is allowed and leaves the table empty. Otherwise rows come only from
    // signals received after this point, as the constructor does not ask for nodes already found.
    if (!m_controller)
        return;
    connect(m_controller, &NodeController::nodeFound, this, &DiscoveredDevicesModel::onNodeFound);
    connect(m_controller, &NodeController::nodeLost, this, &DiscoveredDevicesModel::onNodeLost);
    connect(m_controller, &NodeController::nodeConfigChanged, this, &DiscoveredDevicesModel::onNodeConfigChanged);
}

bool DiscoveredDevicesModel::isListedType(quint8 deviceType)
{
    return deviceType == 7 || (deviceType >= 111 && deviceType <= 113);
}

int DiscoveredDevicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiscoveredDevicesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DiscoveredDevicesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Device &device = m_rows[size_t(index.row())];
    switch (role) {
    case OnlineRole:
        // A device counts as online when it has a network address or when its cloud link is up;
        // either is enough.
        return !device.address.ip().isNull() || device.cloudStatus.testFlag(Cloud::CloudLinkUp);
    case ConfiguredRole:
        // The bits mark the negative condition, so each of these roles is true while its bit is
        // clear. With flags 0x3 ConfiguredRole and FirmwareCurrentRole are false, and
        // SecurityInitialisedRole is true.
        return (device.flags & 0x1u) == 0;
    case FirmwareCurrentRole:
        return (device.flags & 0x2u) == 0;
    case SecurityInitialisedRole:
        return (device.flags & 0x200u) == 0;
    case CloudStatusRole:
        return QVariant::fromValue(device.cloudStatus);
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return QVariant();
    }
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case 0:
        // EditRole gives the key itself instead of a name. CheckableDeviceModel reads it to tell
        // which device a row stands for, so changing this value breaks its filter and its check
        // marks.
        if (!display)
            return QVariant::fromValue(NodeKey{device.deviceType, device.serial});
        if (!device.cloudName.isEmpty())
            return device.cloudName + QStringLiteral(" (") + device.serial + QLatin1Char(')');
        return deviceModelNameWithSerial(device.serial, device.deviceType, 0);
    case 1:
        return display ? QVariant(device.version.toString(false)) : QVariant::fromValue(device.version);
    case 2:
        return display ? QVariant(device.address.ip().toString()) : QVariant(device.address.ip().toIPv4Address());
    case 3:
        return display ? QVariant(QString::number(device.number)) : QVariant(quint32(device.number));
    case 4:
        return display ? QVariant(device.uuid.toString()) : QVariant(device.uuid);
    case 5:
        return device.text;
    case 6:
        return device.siteName;
    case 7:
        return device.cloudName;
    default:
        return QVariant();
    }
}

// The type and serial must already be set, as they form the key for the lookup; the other fields
// are overwritten from the controller's current data.
void DiscoveredDevicesModel::fill(Device &device) const
{
    const NodeInfo info = nodeInfoOf(m_controller, NodeKey{device.deviceType, device.serial});
    device.address = info.address;
    device.version = info.version;
    device.flags = info.flags;
    device.cloudStatus = Cloud::DeviceStatus();
    // Other types stop here with an empty cloud status, and their number, uuid, text and names
    // keep the defaults of a new Device.
    if (!isControllerType(device.deviceType))
        return;
    device.number = info.revision;
    device.uuid = info.config.uuid;
    device.text = info.config.name;
    device.cloudStatus = Cloud::deviceStatusOf(info);
    // Without a cloud device id the old names are cleared, so a controller that leaves the cloud
    // does not keep showing them.
    if (info.cloud.deviceId.isNull()) {
        device.cloudName.clear();
        device.siteName.clear();
    } else {
        device.cloudName = info.cloud.deviceName;
        device.siteName = m_siteNames ? m_siteNames(info.cloud.siteId) : QString();
    }
}

int DiscoveredDevicesModel::rowOf(const NodeKey &key) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&key](const Device &device) {
        return device.deviceType == key.deviceType && device.serial == key.serial;
    });
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

void DiscoveredDevicesModel::onNodeFound(const NodeKey &key)
{
    // A node reported again while it is listed is ignored here, which keeps one row per key.
    if (!isListedType(key.deviceType) || m_keys.count(key))
        return;
    Device device;
    device.deviceType = key.deviceType;
    device.serial = key.serial;
    // The row is filled before the insertion is announced, so views find complete data as soon as
    // endInsertRows runs.
    fill(device);
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(std::move(device));
    m_keys.insert(key);
    endInsertRows();
}

void DiscoveredDevicesModel::onNodeConfigChanged(const NodeKey &key)
{
    if (!isListedType(key.deviceType))
        return;
    const int row = rowOf(key);
    // A change for a node that has no row is dropped; only onNodeFound adds rows.
    if (row < 0)
        return;
    fill(m_rows[size_t(row)]);
    // No role list is given, which tells views that every role may have changed, including the
    // flag roles that hang on the whole row.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void DiscoveredDevicesModel::onNodeLost(const NodeKey &key)
{
    if (!isListedType(key.deviceType))
        return;
    const int row = rowOf(key);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    // The key must go together with the row, or onNodeFound would take the device for listed and
    // refuse it when it returns.
    m_keys.erase(key);
    endRemoveRows();
}

// --- DiscoveredDevicesProxyModel

DiscoveredDevicesProxyModel::DiscoveredDevicesProxyModel(DiscoveredDevicesModel *source, NodeController *controller,
                                                         QObject *parent)
    : DummyRowProxyModel(source, parent), m_controller(controller)
{
    if (!m_controller)
        return;
    connect(m_controller, &NodeController::nodeFound, this, &DiscoveredDevicesProxyModel::refresh);
    connect(m_controller, &NodeController::nodeLost, this, &DiscoveredDevicesProxyModel::refresh);
}

void DiscoveredDevicesProxyModel::setDevice(const NodeKey &key)
{
    if (key == m_dummyKey)
        return;
    m_dummyKey = key;
    refresh();
}

void DiscoveredDevicesProxyModel::refresh()
{
    // The new reachability can make the dummy row appear or vanish, so it is worked out between
    // the begin and end of a reset. Views drop their selection and indexes each time.
    beginResetModel();
    const NodeInfo info = nodeInfoOf(m_controller, m_dummyKey);
    // Either a network address or a cloud device id makes the device reachable, and the dummy row
    // is then not needed.
    m_dummyReachable = !info.address.ip().isNull() || !info.cloud.deviceId.isNull();
    endResetModel();
}

bool DiscoveredDevicesProxyModel::hasDummyRow() const
{
    return m_dummyKey.deviceType != 0 && !m_dummyKey.serial.isEmpty() && !m_dummyReachable;
}

Qt::ItemFlags DiscoveredDevicesProxyModel::dummyRowFlags(int) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant DiscoveredDevicesProxyModel::dummyRowData(int column, int role) const
{
    if (column != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return deviceModelNameWithSerial(m_dummyKey.serial, m_dummyKey.deviceType, 0);
    // This is the same kind of value that the source table gives in column 0, so a model stacked
    // on this proxy can check the dummy row like a real one.
    if (role == Qt::EditRole)
        return QVariant::fromValue(m_dummyKey);
    return QVariant();
}

// --- CheckableDeviceModel

CheckableDeviceModel::CheckableDeviceModel(QAbstractItemModel *source, NodeController *controller, QObject *parent)
    : QSortFilterProxyModel(parent), m_controller(controller), m_acceptedTypes(DeviceTypeCount)
{
    setDynamicSortFilter(true);
    // Sorting uses column 0 under the default sort role, DisplayRole, so devices are ordered by
    // their shown name.
    sort(0, Qt::AscendingOrder);
    setSourceModel(source);
}

void CheckableDeviceModel::setDeviceTypes(const QList<quint8> &types)
{
    bitvector accepted(DeviceTypeCount);
    // Types from 114 upwards are skipped, as the bit vector has no place for them.
    for (quint8 type : types)
        if (type < DeviceTypeCount)
            accepted.setBit(type, false);
    if (accepted == m_acceptedTypes)
        return;
    m_acceptedTypes = accepted;
    invalidateFilter();
}

void CheckableDeviceModel::setShowAll(bool showAll)
{
    m_showAll = showAll;
    invalidateFilter();
}

void CheckableDeviceModel::setCheckedDevice(const NodeKey &key)
{
    // The accepted types have to be set first: a key whose type is not accepted is ignored, and
    // the earlier choice stays. A key that is already checked sends no signal.
    if (m_acceptedTypes.none() || key.deviceType >= DeviceTypeCount || !m_acceptedTypes.testBit(key.deviceType) ||
        key == m_checkedKey)
        return;
    m_checkedKey = key;
    notify();
}

NodeKey CheckableDeviceModel::keyOf(const QModelIndex &index) const
{
    // Whatever column is asked about, the key is read from column 0 of the same row.
    const QModelIndex source = mapToSource(index.sibling(index.row(), 0));
    return source.isValid() ? nodeKeyOf(source.data(Qt::EditRole)) : NodeKey();
}

QVariant CheckableDeviceModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::CheckStateRole)
        return QSortFilterProxyModel::data(index, role);
    if (!index.isValid())
        return QVariant();
    return int(keyOf(index) == m_checkedKey ? Qt::Checked : Qt::Unchecked);
}

bool CheckableDeviceModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole)
        return QSortFilterProxyModel::setData(index, value, role);
    if (!index.isValid())
        return false;
    bool converted = false;
    const int state = value.toInt(&converted);
    const NodeKey key = keyOf(index);
    // Checking a row replaces the earlier choice. Any other value, even one that is not a number,
    // counts as unchecking and works only on the checked row, leaving a default key.
    if (converted && state == Qt::Checked) {
        if (key == m_checkedKey)
            return false;
        m_checkedKey = key;
    } else {
        if (key != m_checkedKey)
            return false;
        m_checkedKey = NodeKey();
    }
    notify();
    return true;
}

Qt::ItemFlags CheckableDeviceModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QSortFilterProxyModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsUserCheckable : base;
}

void CheckableDeviceModel::notify()
{
    // Nothing to repaint without rows; an empty range would be invalid.
    if (const int rows = rowCount(); rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {Qt::CheckStateRole});
    emit deviceChanged(m_checkedKey);
}

bool CheckableDeviceModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // With no accepted types the show-all switch alone decides: all rows or none.
    if (m_acceptedTypes.none())
        return m_showAll;
    const NodeKey key = nodeKeyOf(sourceModel()->index(sourceRow, 0, sourceParent).data(Qt::EditRole));
    if (key.deviceType >= DeviceTypeCount || !m_acceptedTypes.testBit(key.deviceType))
        return false;
    if (m_showAll)
        return true;
    // With show-all off, an accepted type still needs bit 0x100 to be clear: flags 0x101 hide the
    // row, flags 0x1 keep it. The flags come from the controller, not from the source row, so a
    // change is noticed only when the row is filtered again, as after dataChanged or
    // invalidateFilter.
    return (nodeInfoOf(m_controller, key).flags & 0x100u) == 0;
}

// --- DirectConnectAddressesModel

DirectConnectAddressesModel::DirectConnectAddressesModel(QObject *parent) : QAbstractListModel(parent) {}

void DirectConnectAddressesModel::setAddresses(const std::set<QString> &addresses)
{
    beginResetModel();
    // The set is already sorted and free of duplicates, so the rows follow its order without
    // further work.
    m_addresses.assign(addresses.begin(), addresses.end());
    endResetModel();
}

void DirectConnectAddressesModel::clear()
{
    beginResetModel();
    m_addresses.clear();
    endResetModel();
}

int DirectConnectAddressesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_addresses.size());
}

QVariant DirectConnectAddressesModel::data(const QModelIndex &index, int role) const
{
    // Only AddressRole is answered; a view that asks for DisplayRole gets nothing.
    if (role != AddressRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    return m_addresses[size_t(index.row())];
}
