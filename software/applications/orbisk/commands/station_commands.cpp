#include "orbisk/commands/station_commands.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/object_slots.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_gui/plan/space_outline.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/remote_device.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/edit_check.h"
#include "tarnix_core/selection/selection_manager.h"

#include <algorithm>
#include <set>

namespace {

constexpr quint32 stationCommandsStations = 100;
constexpr quint32 stationCommandsRemoteDevices = 1024;
// The serial number is the remote device's name under key 0.
constexpr quint32 stationCommandsSerialKey = 0;

AbstractCreateStationCommand::StationLibrarySource &stationCommandsLibrarySource()
{
    static AbstractCreateStationCommand::StationLibrarySource source;
    return source;
}

AbstractCreateStationCommand::StationSelector &stationCommandsSelector()
{
    static AbstractCreateStationCommand::StationSelector selector;
    return selector;
}

bitvector stationCommandsOne(quint32 id, quint32 size)
{
    bitvector bits(size);
    if (id < size)
        bits.setBit(id, true);
    return bits;
}

template <class Map> bool stationCommandsSameKeys(const Map &a, const Map &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) { return x.first == y.first; });
}

// The remote devices linked to the stations: they go with their stations, so
// the selection lets go of them too.
bitvector stationCommandsDevicesOf(const bitvector &stations)
{
    bitvector devices(stationCommandsRemoteDevices);
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const Archive::ObjectId device = UsageTracker::remoteDeviceFor(Archive::ObjectId(id), 0);
        if (device < stationCommandsRemoteDevices)
            devices.setBit(device, true);
    }
    return devices;
}

void stationCommandsDeselect(SelectionManager *selection, const bitvector &stations)
{
    if (!selection)
        return;
    SelectionManager::Lock lock(*selection);
    selection->select(Station::ARRAY_ID, stations, SelectionManager::Remove);
    selection->select(RemoteDevice::ARRAY_ID, stationCommandsDevicesOf(stations), SelectionManager::Remove);
}

QUuid stationCommandsModelOf(Archive::ObjectId station)
{
    const auto source = Archive::getObject<Station>(station, 0);
    return source ? source->model.modelId : QUuid();
}

// Where a point of the space lies on the plan; spaces are placed by offset.
QPointF stationCommandsOnPlan(Archive::ObjectId space, QPointF point)
{
    for (quint32 steps = 0; steps < 30; ++steps) {
        const auto current = Archive::getObject<Space>(space, 0);
        if (!current)
            break;
        point += current->location.position;
        space = current->location.spaceId;
    }
    return point;
}

std::set<Archive::ObjectId> stationCommandsTagsOf(const SetTouchStationTaggedSkinMapCommand::TaggedSkins &skins)
{
    std::set<Archive::ObjectId> tags;
    for (const auto &skin : skins)
        tags.insert(skin.first);
    return tags;
}

} // namespace

// --- Create and copy

void AbstractCreateStationCommand::setStationLibrarySource(StationLibrarySource source)
{
    stationCommandsLibrarySource() = std::move(source);
}

void AbstractCreateStationCommand::setStationSelector(StationSelector selector)
{
    stationCommandsSelector() = std::move(selector);
}

AbstractCreateStationCommand::AbstractCreateStationCommand(const QString &text, const QUuid &modelId,
                                                           const SpaceLocation &location, LumekAppEngine *engine)
    : LumekUndoCommand(text, engine)
{
    const auto &source = stationCommandsLibrarySource();
    const StationLibrary *library = source ? source(engine) : nullptr;
    m_template.model = library && !modelId.isNull() ? library->find(modelId) : nullptr;
    m_template.location = location;
}

AbstractCreateStationCommand::~AbstractCreateStationCommand() = default;

bool AbstractCreateStationCommand::canExecute()
{
    if (!m_template.model || !confirmStationCapacity(1))
        return false;
    if (m_template.needsRemoteDevice() && !confirmRemoteDeviceCapacity(1))
        return false;
    return checkSource(m_template);
}

bool AbstractCreateStationCommand::checkSource(VastelOperations::StationParameters &)
{
    return true;
}

void AbstractCreateStationCommand::beforeEdit()
{
    if (state() == Redone && m_stationId >= 0)
        stationCommandsDeselect(selectionManager(), stationCommandsOne(quint32(m_stationId), stationCommandsStations));
}

void AbstractCreateStationCommand::doRedo()
{
    if (state() != New) {
        VastelOperations::restoreStation(m_snapshot);
        m_snapshot = VastelOperations::RemovedStation();
        return;
    }
    m_template.userNumber =
        UsageTracker::nextFreeUserNumber(Station::ARRAY_ID, 0, true, Archive::INVALID_OBJECT, 0);
    const Archive::ObjectId id = buildStation(m_template);
    m_stationId = id == Archive::INVALID_OBJECT ? -1 : qint32(id);
    if (m_stationId >= 0 && m_template.needsRemoteDevice())
        VastelOperations::createStationRemoteDevice(m_template, id);
}

void AbstractCreateStationCommand::doUndo()
{
    if (m_stationId >= 0)
        m_snapshot = VastelOperations::removeStation(Archive::ObjectId(m_stationId));
}

void AbstractCreateStationCommand::afterEdit()
{
    if (state() != New || m_stationId < 0)
        return;
    if (const auto &selector = stationCommandsSelector()) {
        selector(engine(), Archive::ObjectId(m_stationId));
        return;
    }
    SelectionManager *selection = selectionManager();
    if (selection)
        selection->lock();
    select(Station::ARRAY_ID, stationCommandsOne(quint32(m_stationId), stationCommandsStations),
           SelectionManager::Replace);
    const Archive::ObjectId device = UsageTracker::remoteDeviceFor(Archive::ObjectId(m_stationId), 0);
    if (device != Archive::INVALID_OBJECT)
        select(RemoteDevice::ARRAY_ID, stationCommandsOne(device, stationCommandsRemoteDevices),
               SelectionManager::Replace);
    if (selection)
        selection->unlock();
}

CreateStationCommand::CreateStationCommand(const QUuid &modelId, const SpaceLocation &location,
                                           LumekAppEngine *engine)
    : AbstractCreateStationCommand(tr("Create Station"), modelId, location, engine)
{}

Archive::ObjectId CreateStationCommand::buildStation(const VastelOperations::StationParameters &stationTemplate)
{
    return VastelOperations::createStation(stationTemplate);
}

CopyStationCommand::CopyStationCommand(Archive::ObjectId sourceStationId, const SpaceLocation &location,
                                       LumekAppEngine *engine)
    : AbstractCreateStationCommand(tr("Copy Station"), stationCommandsModelOf(sourceStationId), location, engine),
      m_source(sourceStationId)
{}

bool CopyStationCommand::checkSource(VastelOperations::StationParameters &stationTemplate)
{
    // A station that makes no copy of itself would leave an empty step.
    if (!Archive::canEditObject<Station>(m_source, 0))
        return false;
    const Archive::ObjectPtr<TouchStation> source(Archive::getObject(Station::ARRAY_ID, m_source, 0));
    if (stationTemplate.needsRemoteDevice() && source)
        stationTemplate.pageSets =
            VastelOperations::restrictPageSets(source->pageSets, stationTemplate.location.spaceId);
    return true;
}

Archive::ObjectId CopyStationCommand::buildStation(const VastelOperations::StationParameters &stationTemplate)
{
    return VastelOperations::copyStation(m_source, stationTemplate);
}

// --- Delete

DeleteStationCommand::DeleteStationCommand(const bitvector &stations, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Delete Station"), engine), m_stations(stations)
{
    m_stations.resize(stationCommandsStations);
}

DeleteStationCommand::~DeleteStationCommand() = default;

bool DeleteStationCommand::canExecute()
{
    for (auto id = m_stations.find_first(); id != bitvector::npos; id = m_stations.find_next(id)) {
        if (Archive::getObject<Station>(Archive::ObjectId(id), 0))
            return true;
    }
    return false;
}

void DeleteStationCommand::beforeEdit()
{
    if (state() != Redone)
        stationCommandsDeselect(selectionManager(), m_stations);
}

void DeleteStationCommand::doRedo()
{
    m_removed = VastelOperations::removeStations(m_stations);
}

void DeleteStationCommand::doUndo()
{
    for (const VastelOperations::RemovedStation &removed : m_removed)
        VastelOperations::restoreStation(removed);
    m_removed.clear();
}

// --- Position

SetStationPositionCommand::SetStationPositionCommand() : ArchiveCommand(tr("Set Station Position")) {}

SetStationPositionCommand::SetStationPositionCommand(const bitvector &stations, std::optional<qreal> x,
                                                     std::optional<qreal> y)
    : SetStationPositionCommand()
{
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        addMove(Archive::ObjectId(id), [&](const QPointF &current) {
            return QPointF(x.value_or(current.x()), y.value_or(current.y()));
        });
    }
}

SetStationPositionCommand::~SetStationPositionCommand() = default;

void SetStationPositionCommand::addMove(Archive::ObjectId stationId,
                                        const std::function<QPointF(const QPointF &)> &wanted)
{
    const auto object = Archive::getObject<Station>(stationId, 0);
    if (object && Archive::canEditObject(*object)) {
        const QPointF current = object->location.position;
        keep(stationId, current, constrainPointPlace(object->location.spaceId, current, wanted(current)));
    }
}

void SetStationPositionCommand::addStep(Archive::ObjectId stationId, const QPointF &offset)
{
    const auto object = Archive::getObject<Station>(stationId, 0);
    if (object && Archive::canEditObject(*object)) {
        const QPointF current = object->location.position;
        keep(stationId, current, current + constrainPointMove(object->location.spaceId, current, offset));
    }
}

void SetStationPositionCommand::keep(Archive::ObjectId stationId, const QPointF &current,
                                     const QPointF &target)
{
    if (target != current)
        m_positions[stationId] = target;
}

int SetStationPositionCommand::id() const
{
    return commandIdOf<SetStationPositionCommand>();
}

bool SetStationPositionCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *move = dynamic_cast<const SetStationPositionCommand *>(other);
    return move && stationCommandsSameKeys(m_positions, move->m_positions);
}

bool SetStationPositionCommand::canExecute()
{
    return !m_positions.empty();
}

void SetStationPositionCommand::doRedo()
{
    VastelOperations::swapStationPositions(m_positions);
}

void SetStationPositionCommand::doUndo()
{
    VastelOperations::swapStationPositions(m_positions);
}

OffsetStationPositionCommand::OffsetStationPositionCommand(const bitvector &stations, const QPointF &offset)
{
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id))
        addStep(Archive::ObjectId(id), offset);
}

// --- Space

SetStationSpaceLocationCommand::SetStationSpaceLocationCommand(const bitvector &stations, Archive::ObjectId space,
                                                               LumekAppEngine *engine)
    : LumekUndoCommand(tr("Set Station Position"), engine)
{
    const QPointF origin = stationCommandsOnPlan(space, QPointF());
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const auto station = Archive::getObject<Station>(Archive::ObjectId(id), 0);
        if (!station || !Archive::canEditObject(*station))
            continue;
        SpaceLocation location;
        location.spaceId = space;
        location.position = stationCommandsOnPlan(station->location.spaceId, station->location.position) - origin;
        m_locations.emplace_back(Archive::ObjectId(id), location);
    }
}

SetStationSpaceLocationCommand::SetStationSpaceLocationCommand(const VastelOperations::StationPlacements &locations,
                                                               LumekAppEngine *engine, const QString &text)
    : LumekUndoCommand(text, engine)
{
    for (const auto &entry : locations) {
        if (Archive::canEditObject<Station>(entry.first, 0))
            m_locations.push_back(entry);
    }
}

SetStationSpaceLocationCommand::~SetStationSpaceLocationCommand() = default;

bool SetStationSpaceLocationCommand::canExecute()
{
    return !m_locations.empty();
}

void SetStationSpaceLocationCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        VastelOperations::StationPlacements consumed = m_locations;
        VastelOperations::moveStations(consumed);
    });
}

void SetStationSpaceLocationCommand::doUndo()
{
    doRedo();
}

// --- Serial number

SetStationSerialNumber::SetStationSerialNumber(LumekAppEngine *engine, Archive::ObjectId stationId,
                                               const QString &serial, QUndoCommand *parent)
    : LumekUndoCommand(tr("Set station serial number"), engine, parent), m_station(stationId),
      m_device(UsageTracker::remoteDeviceFor(stationId, 0)), m_serial(serial)
{}

SetStationSerialNumber::~SetStationSerialNumber() = default;

bool SetStationSerialNumber::canExecute()
{
    if (m_device == Archive::INVALID_OBJECT)
        return false;
    const auto device = Archive::getObject<RemoteDevice>(m_device, 0);
    return device && device->nameFor(stationCommandsSerialKey) != m_serial;
}

void SetStationSerialNumber::firstRedo()
{
    const auto station = Archive::getObject<Station>(m_station, 0);
    if (!station)
        return;
    const quint8 kind = stationKindForModelUuid(station->model.modelId);
    const auto holder = UsageTracker::deviceWithSerial(kind, m_serial, 0);
    if (holder.first != Archive::INVALID_OBJECT && holder.first != m_device) {
        if (const auto other = Archive::editObject<RemoteDevice>(holder.first, 0))
            other->setNameFor(quint32(holder.second), QString());
        UsageTracker::removeRemoteDeviceNames(holder.first, holder.second, 0);
    }
    UsageTracker::removeRemoteDeviceNames(m_device, qint32(stationCommandsSerialKey), 0);
    if (const auto device = Archive::editObject<RemoteDevice>(m_device, 0))
        device->setNameFor(stationCommandsSerialKey, m_serial);
    UsageTracker::addRemoteDeviceName(m_device, qint32(stationCommandsSerialKey), kind, m_serial, 0);
}

void SetStationSerialNumber::doRedo()
{
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void SetStationSerialNumber::doUndo()
{
    doRedo();
}

// --- Tagged skins

SetTouchStationTaggedSkinMapCommand::SetTouchStationTaggedSkinMapCommand(const bitvector &stations,
                                                                         const TaggedSkins &skins)
    : ArchiveCommand(tr("Assign touch station skins to tags"))
{
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        if (Archive::ObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, Archive::ObjectId(id), 0)))
            m_skins[Archive::ObjectId(id)] = skins;
    }
}

SetTouchStationTaggedSkinMapCommand::~SetTouchStationTaggedSkinMapCommand() = default;

int SetTouchStationTaggedSkinMapCommand::id() const
{
    return commandIdOf<SetTouchStationTaggedSkinMapCommand>();
}

bool SetTouchStationTaggedSkinMapCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *skins = dynamic_cast<const SetTouchStationTaggedSkinMapCommand *>(other);
    return skins && stationCommandsSameKeys(m_skins, skins->m_skins);
}

bool SetTouchStationTaggedSkinMapCommand::canExecute()
{
    return !m_skins.empty();
}

void SetTouchStationTaggedSkinMapCommand::swap()
{
    for (auto &entry : m_skins) {
        const auto station = VastelOperations::editProjectObject<TouchStation>(Station::ARRAY_ID, entry.first);
        if (!station)
            continue;
        TaggedSkins old = station->taggedSkins;
        UsageTracker::removeSkinTags(entry.first, stationCommandsTagsOf(old), 0);
        station->taggedSkins = entry.second;
        UsageTracker::addSkinTags(entry.first, stationCommandsTagsOf(entry.second), 0);
        entry.second = std::move(old);
    }
}

void SetTouchStationTaggedSkinMapCommand::doRedo()
{
    swap();
}

void SetTouchStationTaggedSkinMapCommand::doUndo()
{
    swap();
}
