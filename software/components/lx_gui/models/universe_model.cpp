/*
 * Presents the universes of database 0 as table rows and derives their addresses, sort values and
 * channel counts on request. The rows come from reload and are kept current through
 * onUniversesChanged, both naming universes the same way. Most answers in data depend on the kind
 * in the universe's key: some kinds carry a plain number, others point to a power supply or device
 * that is looked up at each call. Channel counts belong to the patch cache, whose change signal is
 * passed on to the views.
 */
#include "lx_gui/models/universe_model.h"

#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/display_names.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/typed_access.h"

namespace {

// Answer of the uint roles when a row has nothing to give, since 0 may be a real value.
constexpr uint NoValue = 0xFFFFFFFFu;

const Universe *universeOf(const ArchiveObjectModel::Entry &entry)
{
    // Null for an empty entry as well as for an object of another class, so callers test the
    // result.
    return dynamic_cast<const Universe *>(entry.object.get());
}

} // namespace

UniverseModel::UniverseModel(PatchCache &patchCache, int nameOption)
    : m_nameOption(nameOption), m_patchCache(patchCache)
{
    // QVariant compares a custom type by its own operators only once they are registered.
    // Registration holds for the whole process, so the static runs it once for all models.
    static const bool registered = [] {
        QMetaType::registerComparators<UniverseSortElement>();
        return true;
    }();
    Q_UNUSED(registered);
    connect(&m_patchCache, &PatchCache::patchChanged, this, &UniverseModel::onPatchChanged);
}

int UniverseModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant UniverseModel::addressRole(const Universe &universe, int role) const
{
    const UniverseKey &key = universe.key();
    switch (key.kind) {
    case UniverseKey::Kinet: {
        // The shown port counts from one and needs no supply, so it is answered before the lookup.
        if (role == DisplayAddressRole)
            return int(key.port) + 1;
        const auto supply = Archive::getObject<KinetPowerSupply>(key.number, 0);
        if (!supply)
            return 0;
        // The supply's number sits above the low 8 bits and the port in them: supply 3, port 2
        // gives 3 * 256 + 2 = 770.
        return uint(supply->userId.number() << 8 | key.port);
    }
    case UniverseKey::TemDmx: {
        const auto device = Archive::getObject<RemoteDevice>(key.deviceId(), 0);
        // Type above variant, packed the same way: type 2, variant 5 gives 517. A device that is
        // not found gives 0.
        return device ? int(device->key().type) << 8 | device->key().variant : 0;
    }
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi: {
        const auto device = Archive::getObject<RemoteDevice>(key.deviceId(), 0);
        return device ? int(device->key().variant) << 8 | key.port : 0;
    }
    default:
        if (role == DisplayAddressRole)
            return QVariant::fromValue<quint16>(universe.displayNumber());
        return QVariant::fromValue<quint16>(quint16(key.number));
    }
}

UniverseSortElement UniverseModel::sortElement(const Universe &universe) const
{
    const UniverseKey &key = universe.key();
    UniverseSortElement element;
    switch (key.kind) {
    case UniverseKey::Kinet:
        // Without its supply the element keeps value 0 and an empty text.
        if (const auto supply = Archive::getObject<KinetPowerSupply>(key.number, 0))
            element.value = int(supply->userId.number() << 8 | key.port);
        break;
    case UniverseKey::TemDmx:
        if (const auto device = Archive::getObject<RemoteDevice>(key.deviceId(), 0)) {
            // The one kind that sorts by name; with a non-empty name it lands after the universes
            // that sort by number.
            element.text = device->name();
            element.value = int(device->key().type) << 8 | device->key().variant;
        }
        break;
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi:
        if (const auto device = Archive::getObject<RemoteDevice>(key.deviceId(), 0))
            element.value = int(device->key().variant) << 8 | key.port;
        break;
    default:
        element.value = int(quint16(key.number));
    }
    return element;
}

QVariant UniverseModel::data(const QModelIndex &index, int role) const
{
    // entryAt is reached only with a row inside the list.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Entry &entry = *entryAt(index.row());
    const Universe *u = universeOf(entry);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return entry.name;
        if (index.column() == 1) {
            // An Art-Net port address has 15 bits, so the mask drops anything above them.
            if (u && u->key().kind == UniverseKey::ArtNet)
                return artNetAddressText(quint16(u->key().number & 0x7FFF));
            return entry.name;
        }
        if (index.column() == 2 && u)
            return QVariant::fromValue<quint16>(u->displayNumber());
        return ArchiveObjectModel::data(index, role);
    case AddressKeyRole:
    case DisplayAddressRole:
        return u ? addressRole(*u, role) : QVariant(0);
    case ControllerRole:
        return u ? uint(u->controllerId()) : NoValue;
    case KindRole:
        return u ? QVariant::fromValue(OutputDriverType(u->key().kind)) : QVariant(0);
    // For number 0x1234 this role gives 0x12, or 18. The sub-net role below gives 0x123, or 291:
    // it keeps the net bits, so equal sub-nets of different nets stay apart.
    case ArtNetNetRole:
        if (u && u->key().kind == UniverseKey::ArtNet)
            return int((u->key().number >> 8) & 0xFF);
        return NoValue;
    case ArtNetSubNetRole:
        if (u && u->key().kind == UniverseKey::ArtNet)
            return int((u->key().number & 0xFFFF) >> 4);
        return NoValue;
    case ReferencedObjectRole:
        if (!u)
            return NoValue;
        switch (u->key().kind) {
        case UniverseKey::Kinet:
            return uint(u->key().number);
        case UniverseKey::TemDmx:
        case UniverseKey::WvkDmx:
        case UniverseKey::WvkSdi:
            return uint(u->key().deviceId());
        default:
            return NoValue;
        }
    case SortRole:
        // A row without a universe still gives an element of the same type, so sorting compares
        // like with like.
        return QVariant::fromValue(u ? sortElement(*u) : UniverseSortElement());
    case UsedChannelsRole:
        return uint(m_patchCache.usedChannels(entry.id));
    default:
        return ArchiveObjectModel::data(index, role);
    }
}

void UniverseModel::emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Without a role list, views take all roles as changed.
    emit dataChanged(topLeft, bottomRight);
}

void UniverseModel::reload()
{
    std::vector<Entry> entries;
    for (auto it = Archive::objects<Universe>(0); it.next();)
        entries.push_back(Entry{it->objectId(), DisplayNames::universeName(qint32(it->objectId()), true, m_nameOption),
                                it.current(), it->objectId()});
    appendEntriesInReset(std::move(entries));
}

void UniverseModel::onUniversesChanged(const Archive::ArrayChangeSignal &changes)
{
    applyArrayChanges(
        changes, [this](Archive::ObjectId id) { return DisplayNames::universeName(qint32(id), true, m_nameOption); },
        &UniverseModel::keyChanged);
}

void UniverseModel::onPatchChanged()
{
    // An empty model has no valid corner indexes to report. Naming the single role spares
    // listeners that do not use the counts.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {UsedChannelsRole});
}

// Compares the parts of two states that make up the address and the controller. Anything that is
// not a universe counts as changed.
bool UniverseModel::keyChanged(const Archive::ObjectPtr<Archive::ObjectBase> &oldObject,
                               const Archive::ObjectPtr<Archive::ObjectBase> &newObject)
{
    const auto *a = dynamic_cast<const Universe *>(oldObject.get());
    const auto *b = dynamic_cast<const Universe *>(newObject.get());
    if (!a || !b)
        return true;
    // Once the kinds are known to be equal, the switch on one of them covers both.
    if (a->controllerId() != b->controllerId() || a->key().kind != b->key().kind)
        return true;
    const UniverseKey &ka = a->key();
    const UniverseKey &kb = b->key();
    switch (ka.kind) {
    case UniverseKey::Kinet:
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi:
        return ka.number != kb.number || ka.port != kb.port;
    case UniverseKey::TemDmx:
    case UniverseKey::Dali:
        return ka.number != kb.number;
    default:
        // Only the low 16 bits form the address here, as in addressRole: 0x10005 and 0x0005 count
        // as the same.
        return quint16(ka.number) != quint16(kb.number);
    }
}
