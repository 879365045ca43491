/*
 * Lists the controller and the remote devices as one flat model, and ties its selection to the
 * selection manager. The controller, when there is one, takes row 0 and the devices follow, so a
 * device's row is its position in m_entries plus one; without a controller the two are equal. Each
 * entry stores only a device id and a station id, and data() looks the rest up when asked. The
 * selection bridge finds objects through rowOf() and keeps the selection to one kind at a time,
 * either controller or remote devices, in the view as in the manager.
 */
#include "orbisk/models/network_model.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/object_model_services.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_info.h"
#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>

namespace {

constexpr Archive::ArrayId ControllerArray = 19;
constexpr Archive::ArrayId RemoteDeviceArray = 20;

// Only types 111 to 113 carry a station here; for other types the stored station is NoObject, and
// data() then shows an empty name.
quint32 stationOf(const RemoteDevice &device)
{
    return device.key().type >= 111 && device.key().type <= 113 ? device.stationId() : NetworkModel::NoObject;
}

} // namespace

// Both pointers may be null, and the model then works with fewer answers. The connections use this
// as context, so they end with the model.
NetworkModel::NetworkModel(ObjectModelServices *services, NodeController *controller, QObject *parent)
    : QAbstractListModel(parent), m_services(services), m_controller(controller)
{
    if (m_services) {
        connect(m_services, &ObjectModelServices::spaceColoursChanged, this, [this] { refreshRole(SpaceColourRole); });
        connect(m_services, &ObjectModelServices::spaceOrderChanged, this, [this] { refreshRole(SpaceOrderRole); });
        connect(m_services, &ObjectModelServices::itemUnderMouseChanged, this,
                [this] { refreshRole(UnderMouseRole); });
    }
    if (m_controller) {
        // One loop can connect all three because the signals share one signature. Any of them
        // refreshes all rows, as the node concerned is not looked at.
        for (auto signal : {&NodeController::nodeFound, &NodeController::nodeLost, &NodeController::nodeConfigChanged})
            connect(m_controller, signal, this, [this] { refreshRole(Qt::DisplayRole); });
    }
}

// Rebuilds the list from the archive and brings back the controller row, since object 0 is a real
// id here and NoObject is what stands for none.
void NetworkModel::reload()
{
    beginResetModel();
    m_controllerId = 0;
    m_entries.clear();
    for (Archive::ObjectIterator<RemoteDevice> it(Archive::objects<RemoteDevice>(0)); it.next();)
        m_entries.emplace_back(it->objectId(), stationOf(*it.current()));
    endResetModel();
}

// Also drops the controller row, so rowCount() becomes 0 and not 1.
void NetworkModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_controllerId = NoObject;
    endResetModel();
}

// Applies the changes in the order removed, added, modified. The new rows' numbers are taken from
// the list after removal, so the first two steps cannot be swapped.
void NetworkModel::onRemoteDevicesChanged(const ArrayChanges<RemoteDevice> &changes)
{
    const int first = m_controllerId == NoObject ? 0 : 1;
    if (!changes.removed.empty()) {
        // The positions are marked before anything is erased, because rowOf() answers for the list
        // as it stands. Devices not in the list are skipped.
        bitvector marked(m_entries.size());
        for (const auto &device : changes.removed) {
            const int row = rowOf(RemoteDeviceArray, device->objectId());
            if (row >= 0)
                marked.setBit(uint32_t(row - first), false);
        }
        // Runs are given in the old numbering and must be shifted by what has gone already. With
        // entries 1, 2 and 4 marked, the first run erases 1 to 2; the second, 4 to 4, becomes 2 to
        // 2. With a controller row, views hear of rows 2 to 3 and then 3 to 3.
        int removedSoFar = 0;
        marked.forEachRun([&](uint64_t from, uint64_t to) {
            const int start = int(from) - removedSoFar;
            const int end = int(to) - removedSoFar;
            beginRemoveRows(QModelIndex(), start + first, end + first);
            m_entries.erase(m_entries.begin() + start, m_entries.begin() + end + 1);
            endRemoveRows();
            removedSoFar += end - start + 1;
        });
    }
    if (!changes.added.empty()) {
        const int n = int(m_entries.size());
        const int k = int(changes.added.size());
        // With 4 entries, 2 new ones and a controller row, this announces rows 5 to 6. It must
        // precede the first append.
        beginInsertRows(QModelIndex(), n + first, n + k - 1 + first);
        for (const auto &device : changes.added)
            m_entries.emplace_back(device->objectId(), stationOf(*device));
        endInsertRows();
    }
    if (!changes.modified.empty()) {
        // A touch panel may have been given another station.
        for (const auto &change : changes.modified) {
            // A device not in the list gives -1, which is below first in either case and so never
            // reaches the vector.
            const int row = rowOf(RemoteDeviceArray, change.first->objectId());
            if (row >= first)
                m_entries[size_t(row - first)].second = stationOf(*change.first);
        }
        refreshRole(Qt::DisplayRole);
    }
}

void NetworkModel::refresh()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void NetworkModel::refreshRole(int role)
{
    // No rows: nothing any view could show, and no valid range to name.
    if (rowCount() == 0)
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {role});
}

int NetworkModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_entries.size()) + (m_controllerId == NoObject ? 0 : 1);
}

// The opposite of the numbering in data(); both must treat the controller row alike. Returns -1
// for an unknown object, another array or an absent controller.
int NetworkModel::rowOf(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    if (arrayId == ControllerArray)
        return m_controllerId != NoObject && objectId == m_controllerId ? 0 : -1;
    if (arrayId != RemoteDeviceArray)
        return -1;
    const int first = m_controllerId == NoObject ? 0 : 1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == objectId)
            return int(i) + first;
    return -1;
}

QVariant NetworkModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, foreign and out-of-range indexes, so the vector access further down
    // needs no check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const bool controllerRow = m_controllerId != NoObject && index.row() == 0;
    // A node counts as reachable with a known IP address, or failing that with a cloud device id
    // and cloud status 3. Without a node controller nothing is reachable.
    const auto reachable = [this](const NodeKey &key) {
        if (!m_controller)
            return false;
        const NodeInfo info = m_controller->nodeInfo(key);
        return !info.address.ip().isNull() || (!info.cloud.deviceId.isNull() && info.cloud.cloudStatus == 3);
    };

    if (controllerRow) {
        // A lambda, so the archive is only searched for the two roles that need the key. If the
        // object is gone, the name is left empty.
        const auto nodeKey = [this] {
            const auto controller = Archive::getObject<Controller>(m_controllerId, 0);
            return NodeKey{7, controller.isValid() ? controller->nameFor(0) : QString()};
        };
        switch (role) {
        case Qt::DisplayRole: return deviceModelName(7, 0, false);
        case ArrayRole: return int(ControllerArray);
        case ObjectIdRole: return m_controllerId;
        case StationIdRole: return NoObject;
        case NodeKeyRole: return QVariant::fromValue(nodeKey());
        case ReachableRole: return reachable(nodeKey());
        case SpaceOrderRole: return m_services ? m_services->spaceOrder(0) : NoObject;
        case KindRole: return 0;
        case UnderMouseRole: return false;
        default: return QVariant();
        }
    }

    // With a controller row, row 3 is entry 2.
    const auto &entry = m_entries[size_t(index.row() - (m_controllerId == NoObject ? 0 : 1))];
    const quint32 stationId = entry.second;
    // Stays an invalid pointer when the device has no station; the roles below test for that
    // before reading from it.
    const auto station = stationId == NoObject ? Archive::ObjectPtr<Station>()
                                               : Archive::getObject<Station>(stationId, 0);
    switch (role) {
    case Qt::DisplayRole:
        return stationId == NoObject ? QString() : Station::getDisplayName(stationId, false);
    case ArrayRole: return int(RemoteDeviceArray);
    case ObjectIdRole: return entry.first;
    case StationIdRole: return stationId;
    case NodeKeyRole:
    case ReachableRole: {
        // The device is fetched again at each call, as it may have left the archive while its
        // entry is still listed. The key is then a default one and the row unreachable.
        const auto device = Archive::getObject<RemoteDevice>(entry.first, 0);
        const NodeKey key = device.isValid() ? NodeKey{device->key().type, device->nameFor(0)} : NodeKey();
        return role == NodeKeyRole ? QVariant::fromValue(key) : QVariant(device.isValid() && reachable(key));
    }
    case SpaceColourRole:
        if (!station.isValid() || !m_services)
            return QVariant();
        return m_services->spaceColour(station->location.spaceId);
    case SpaceOrderRole:
        if (!m_services)
            return NoObject;
        // Devices without a station sort with space 0, the same place the controller row takes.
        return m_services->spaceOrder(station.isValid() ? station->location.spaceId : 0);
    case KindRole: return 1;
    case NumberRole:
        if (!station.isValid())
            return QVariant();
        return station->identity.number();
    case UnderMouseRole:
        // The first test keeps devices without a station from matching should the lookup itself
        // answer NoObject.
        return stationId != NoObject && m_services && m_services->objectUnderMouse(Station::ARRAY_ID) == stationId;
    default: return QVariant();
    }
}

// --- NetworkSelectionModelBridge

NetworkSelectionModelBridge::NetworkSelectionModelBridge(LumekSelectionManager *manager, NetworkModel *network,
                                                         QAbstractItemModel *model, QAbstractItemView *view)
    : SelectionModelBridge(model, view), m_manager(manager), m_network(network), m_controllerBits(ControllerBits),
      m_remoteDeviceBits(RemoteDeviceBits)
{
}

// Runs the normal selection first and then deselects rows of the other kind in the view.
void NetworkSelectionModelBridge::select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    // Changes the bridge makes itself, such as those following the manager, are left as they are;
    // filtering them again could undo them.
    const bool own = command == QItemSelectionModel::NoUpdate || insideOwnChange();
    SelectionModelBridge::select(index, command);
    if (own || !isSelected(index))
        return;
    // The application drops the other kind when one is added (the keyboard's
    // toggle names a single tile): its tiles go dark too.
    const int kind = index.data(NetworkModel::ArrayRole).toInt();
    QItemSelection other;
    for (const QModelIndex &row : selectedRows())
        if (row.data(NetworkModel::ArrayRole).toInt() != kind)
            other.select(row, row);
    // Calls Qt's own select and not the bridge's, so the deselection stays in the view and is not
    // sent to the manager as another edit.
    if (!other.isEmpty())
        QItemSelectionModel::select(other, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void NetworkSelectionModelBridge::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || insideOwnChange()) {
        SelectionModelBridge::select(selection, command);
        return;
    }
    // The commit keeps one kind, the run named last: a tile of the other
    // kind left selected in the view would be one the application does not
    // hold, and the next click would start from it.
    const QModelIndexList indexes = selection.indexes();
    // Finds where the last run of one kind begins; rows of neither array do not break a run. For
    // device, controller, device it ends with from at 2, so only the last device is kept. For
    // controller, device, device it is 1 and both devices stay. addIndex() arrives at the same
    // result.
    int kind = -1;
    int from = 0;
    for (int i = 0; i < indexes.size(); ++i) {
        const int array = indexes[i].data(NetworkModel::ArrayRole).toInt();
        if ((array == int(ControllerArray) || array == int(RemoteDeviceArray)) && array != kind) {
            kind = array;
            from = i;
        }
    }
    QItemSelection kept;
    for (int i = from; i < indexes.size(); ++i)
        if (indexes[i].data(NetworkModel::ArrayRole).toInt() == kind)
            kept.select(indexes[i], indexes[i]);
    SelectionModelBridge::select(kept, command);
}

// Chooses the manager call by the row's array; a row of any other array is ignored.
void NetworkSelectionModelBridge::selectId(const QModelIndex &index, SelectionManager::SelectionFlags flags)
{
    if (!index.isValid() || !m_manager)
        return;
    const int array = index.data(NetworkModel::ArrayRole).toInt();
    const Archive::ObjectId id = index.data(NetworkModel::ObjectIdRole).toUInt();
    if (array == int(ControllerArray))
        m_manager->selectController(id, flags);
    else if (array == int(RemoteDeviceArray))
        m_manager->selectRemoteDevice(id, flags);
}

bool NetworkSelectionModelBridge::handlesType(Archive::ArrayId arrayId) const
{
    return arrayId == ControllerArray || arrayId == RemoteDeviceArray;
}

// Looks the row up in the network model and then translates it for the model the view uses. Only
// one proxy level is mapped, so a proxy has to sit directly on the network model.
QModelIndex NetworkSelectionModelBridge::indexForId(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    if (!m_network)
        return QModelIndex();
    const int row = m_network->rowOf(arrayId, objectId);
    if (row < 0)
        return QModelIndex();
    const QModelIndex source = m_network->index(row, 0);
    if (model() == m_network)
        return source;
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model()))
        return proxy->mapFromSource(source);
    return QModelIndex();
}

void NetworkSelectionModelBridge::clearBits()
{
    m_controllerBits.reset();
    m_remoteDeviceBits.reset();
}

// Adding one kind empties the set of the other, so at most one set has bits and the kind added
// last wins. commitBits() relies on this when it tests the controller first.
bool NetworkSelectionModelBridge::addIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    const int array = index.data(NetworkModel::ArrayRole).toInt();
    const uint32_t id = index.data(NetworkModel::ObjectIdRole).toUInt();
    if (array == int(ControllerArray)) {
        m_controllerBits.setBit(id, false);
        m_remoteDeviceBits.reset();
        return true;
    }
    if (array == int(RemoteDeviceArray)) {
        m_remoteDeviceBits.setBit(id, false);
        m_controllerBits.reset();
        return true;
    }
    return false;
}

// Sends whichever set has bits. Should the manager still hold the other kind, ClearFirst is added,
// and since flags is a reference the caller sees that too. With both sets empty, both kinds are
// cleared.
void NetworkSelectionModelBridge::commitBits(SelectionManager::SelectionFlags &flags)
{
    if (!m_manager)
        return;
    if (m_controllerBits.any()) {
        if (m_manager->selection(RemoteDeviceArray).any())
            flags |= SelectionManager::ClearFirst;
        // A single controller is sent, the one with the lowest id, even if several bits are set.
        m_manager->selectController(Archive::ObjectId(m_controllerBits.find_first()), flags);
        return;
    }
    if (m_remoteDeviceBits.any()) {
        if (m_manager->selection(ControllerArray).any())
            flags |= SelectionManager::ClearFirst;
        m_manager->selectRemoteDevices(m_remoteDeviceBits, flags);
        return;
    }
    clearManagerSelection();
}

bool NetworkSelectionModelBridge::isSelectedInManager(const QModelIndex &index) const
{
    if (!m_manager || !index.isValid())
        return false;
    const int array = index.data(NetworkModel::ArrayRole).toInt();
    const Archive::ObjectId id = index.data(NetworkModel::ObjectIdRole).toUInt();
    // The array is checked first, so a row with no array of ours is never looked up in the
    // manager.
    return handlesType(Archive::ArrayId(array)) && m_manager->isSelected(Archive::ArrayId(array), id);
}

void NetworkSelectionModelBridge::clearManagerSelection()
{
    if (!m_manager)
        return;
    // Held until the method returns, so it spans both clears.
    SelectionManager::Lock lock(*m_manager);
    m_manager->clearSelection(ControllerArray);
    m_manager->clearSelection(RemoteDeviceArray);
}
