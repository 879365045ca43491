/*
 * Presents the project's KiNET power supplies as a four-column table and keeps, beside the rows,
 * one bit array per supply for the controllers behind its universes. Rows live in the base
 * ArchiveObjectModel, while m_controllers is maintained here and read back through
 * ControllersRole. reload() builds both from the archive; afterwards onPowerSuppliesChanged()
 * follows supplies coming and going, and onUniversesChanged() recomputes the arrays of the
 * supplies a universe change touches. The arrays are computed from the archive and UsageTracker,
 * not from the change lists, so both must already reflect a change when these handlers run.
 */
#include "lx_gui/models/kinet_power_supply_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "os/socket_address.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

#include <set>

namespace {

// Null when the entry holds no object or one of another type; data() then leaves the cell to the
// base model.
const KinetPowerSupply *supplyOf(const ArchiveObjectModel::Entry &entry)
{
    return dynamic_cast<const KinetPowerSupply *>(entry.object.get());
}

QString supplyName(Archive::ObjectId id)
{
    return DisplayNames::kinetPowerSupplyName(qint32(id), false, false);
}

} // namespace

// A table has no children, so a valid parent gets no columns.
int KinetPowerSupplyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KinetPowerSupplyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NumberColumn:
        return QCoreApplication::translate("KinetPowerSupplyModel", "Number");
    case TypeColumn:
        return QCoreApplication::translate("KinetPowerSupplyModel", "Type");
    case NameColumn:
        return QCoreApplication::translate("KinetPowerSupplyModel", "Name");
    case AddressColumn:
        return QCoreApplication::translate("KinetPowerSupplyModel", "IP Address");
    default:
        return QVariant();
    }
}

// Every valid cell is offered for editing, but whether an edit takes is decided by the virtual
// setters behind setData(), which refuse unless a subclass overrides them.
Qt::ItemFlags KinetPowerSupplyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant KinetPowerSupplyModel::data(const QModelIndex &index, int role) const
{
    // entryAt() is dereferenced below, so a row past the end has to be turned away first.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Entry &entry = *entryAt(index.row());
    const KinetPowerSupply *supply = supplyOf(entry);
    if (supply && (role == Qt::DisplayRole || role == Qt::EditRole || role == SortKeyRole)) {
        switch (index.column()) {
        case NumberColumn:
            return uint(supply->userId.number());
        case TypeColumn:
            return supply->typeName;
        case NameColumn:
            // An unnamed supply sorts by its type name, while display and edit still show the
            // empty name.
            return role == SortKeyRole && entry.name.isEmpty() ? supply->typeName : entry.name;
        case AddressColumn:
            if (role == Qt::DisplayRole)
                return QString::fromStdString(Tarnix::ipv4ToString(supply->address));
            // Edit and sort get the address as a number, the form setData() passes on to
            // setIpAddress(); only display gets the text.
            return uint(supply->address);
        default:
            break;
        }
    }
    if (role == ControllersRole) {
        // A supply without an array falls through to the base model instead of returning an empty
        // one.
        const auto found = m_controllers.find(entry.id);
        if (found != m_controllers.end())
            return QVariant::fromValue(found->second);
    }
    return ArchiveObjectModel::data(index, role);
}

// Routes an edit to the setter of its column and returns that setter's answer. A value that does
// not convert to a number arrives as 0, so an override has to decide what 0 means.
bool KinetPowerSupplyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    switch (index.column()) {
    case NumberColumn:
        return setNumber(index, value.toUInt());
    case TypeColumn:
        return setType(index, value.toString());
    case NameColumn:
        return setName(index, value.toString());
    case AddressColumn:
        return setIpAddress(index, value.toUInt());
    default:
        return false;
    }
}

bool KinetPowerSupplyModel::setIpAddress(const QModelIndex &, uint) { return false; }
bool KinetPowerSupplyModel::setName(const QModelIndex &, const QString &) { return false; }
bool KinetPowerSupplyModel::setType(const QModelIndex &, const QString &) { return false; }
bool KinetPowerSupplyModel::setNumber(const QModelIndex &, uint) { return false; }

QModelIndex KinetPowerSupplyModel::indexForKinetPowerSupply(Archive::ObjectId id) const
{
    const int row = rowOf(id);
    return row < 0 ? QModelIndex() : index(row, 0);
}

// Rebuilds one supply's array from nothing: each port is resolved to its universe, and each
// universe to its controller. Erasing first means a supply that is gone, or has no universe on any
// port, ends up with no entry at all.
void KinetPowerSupplyModel::refreshControllers(Archive::ObjectId supplyId)
{
    m_controllers.erase(supplyId);
    const auto supply = Archive::getObject<KinetPowerSupply>(supplyId, 0);
    if (!supply)
        return;
    for (quint32 port = 0; port < supply->ports; ++port) {
        const Archive::ObjectId universeId = UsageTracker::universeOfKinetPort(supplyId, quint16(port), 0);
        if (universeId == Archive::INVALID_OBJECT)
            continue;
        const auto universe = Archive::getObject<Universe>(universeId, 0);
        if (!universe)
            continue;
        auto found = m_controllers.find(supplyId);
        // The entry is created at the first universe found, even if that universe's controller is
        // then left out, so having an entry means that some port has a universe.
        if (found == m_controllers.end())
            found = m_controllers.emplace(supplyId, bitvector(ControllerBits)).first;
        // A universe without a controller (or beyond the array) drives nothing here.
        if (universe->controllerId() < quint32(ControllerBits))
            found->second.setBit(universe->controllerId(), false);
    }
}

// Covers the whole row, since the controllers belong to the supply and not to one column. A supply
// without a row is passed over.
void KinetPowerSupplyModel::announceRow(Archive::ObjectId supply)
{
    const int row = rowOf(supply);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void KinetPowerSupplyModel::reload()
{
    m_controllers.clear();
    std::vector<Entry> entries;
    for (auto it = Archive::objects<KinetPowerSupply>(0); it.next();) {
        const Archive::ObjectId id = it->objectId();
        entries.push_back(Entry{id, supplyName(id), it.current(), id});
        // The arrays are filled before the rows are handed over, so a view that reads
        // ControllersRole on the reset already finds them.
        refreshControllers(id);
    }
    appendEntriesInReset(std::move(entries));
}

void KinetPowerSupplyModel::onPowerSuppliesChanged(const Archive::ArrayChangeSignal &changes)
{
    if (changes.changes) {
        for (const Archive::ArrayObjectChange &change : *changes.changes) {
            // Only supplies that appear or disappear alter the map here; one that is merely edited
            // keeps its array.
            if (!change.oldObject)
                refreshControllers(change.objectId);
            else if (!change.newObject)
                m_controllers.erase(change.objectId);
        }
    }
    // The rows follow last, so a newly inserted row can already answer for its controllers.
    applyArrayChanges(changes, &supplyName);
}

// Collects the supplies whose arrays may differ, then refreshes and announces each once. The
// number in a KiNET universe's key is the object id of its supply.
void KinetPowerSupplyModel::onUniversesChanged(const Archive::ArrayChangeSignal &changes)
{
    if (!changes.changes)
        return;
    // A set, so that ten universes repatched on one supply in a single commit cost one refresh.
    std::set<Archive::ObjectId> touched;
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const auto *before = dynamic_cast<const Universe *>(change.oldObject.get());
        const auto *after = dynamic_cast<const Universe *>(change.newObject.get());
        const bool wasKinet = before && before->key().kind == UniverseKey::Kinet;
        const bool isKinet = after && after->key().kind == UniverseKey::Kinet;
        if (!wasKinet && !isKinet)
            continue;
        // A universe patched onto a supply or taken off it changes the
        // supply's controllers as much as a move to another controller does.
        const bool changesSets = !before || !after || wasKinet != isKinet ||
                                 before->controllerId() != after->controllerId() ||
                                 before->key().number != after->key().number;
        if (!changesSets)
            continue;
        // Both sides count: a universe moved from supply 5 to supply 7 has to leave the array of 5
        // and enter that of 7.
        if (wasKinet)
            touched.insert(before->key().number);
        if (isKinet)
            touched.insert(after->key().number);
    }
    for (const Archive::ObjectId supply : touched) {
        refreshControllers(supply);
        announceRow(supply);
    }
}
