/*
 * Adds, copies, moves, removes and restores stations and their remote devices, and keeps the page
 * sets of touch stations in line with the spaces they may show. Creating and copying both end in
 * insertStation. Removal hands back the removed objects, and restoring puts them in again under
 * their old ids. Each path updates the archive first and then the usage tracker, and removing or
 * restoring a gateway also releases or claims its buses. Page set filtering is shared by moving a
 * station and by deleting spaces; the two differ just in the test for which spaces are kept.
 */
#include "lx_gui/operations/station_operations.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/audio_buses.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/io/resource_manager.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <QFileInfo>

#include <functional>
#include <memory>

namespace VastelOperations {

namespace {

constexpr Archive::ArrayId stationOpsMiscArray = 0;
constexpr quint8 stationOpsGatewayKind = 'i';
constexpr quint8 stationOpsAudioMode = 1;
constexpr quint8 stationOpsTimecodeMode = 2;
constexpr int stationOpsMaxDeviceNumber = 200;

bool stationOpsIsTouch(const Station &station)
{
    return station.model.modelClass < StationParameters::REMOTE_DEVICE_KINDS;
}

// Mode 4 targets name a space; one outside the kept set no longer exists for
// this station.
bool stationOpsResetSpaceTarget(WelcomePageZoneSettings &target, const std::function<bool(quint32)> &kept)
{
    constexpr quint8 spaceTarget = 4;
    if (target.mode != spaceTarget || kept(target.data.toUInt()))
        return false;
    target.mode = 0;
    target.data = QVariant();
    return true;
}

// Keeps the map entries and space targets whose space passes; true when
// anything went.
bool stationOpsFilterPageSet(PageSet &set, const std::function<bool(quint32)> &kept)
{
    bool changed = false;
    for (auto it = set.spacePages.begin(); it != set.spacePages.end();) {
        if (kept(it->first)) {
            ++it;
        } else {
            it = set.spacePages.erase(it);
            changed = true;
        }
    }
    // The call stands in a plain | rather than after ||, so the zone is filtered even when an
    // entry has already gone.
    changed = stationOpsResetSpaceTarget(set.welcome.zoneA, kept) | changed;
    changed = stationOpsResetSpaceTarget(set.welcome.zoneB, kept) | changed;
    // Runs after the erasing, because the default page has to be checked against the entries that
    // are left.
    set.validateDefaultPage();
    return changed;
}

// The size check comes first, so an id past the end counts as absent instead of being tested out
// of range.
bool stationOpsIn(const bitvector &set, quint32 id)
{
    return id < set.size() && set.test(id);
}

// The buses an I/O gateway holds: the timecode bus it names and, by mode,
// its audio bus or its bus number as a timecode bus. Numbers outside the
// bus ranges hold nothing.
struct GatewayBuses
{
    // Indexes count from zero and -1 means no bus. The first slot comes from the gateway's named
    // bus, the second from its value in timecode mode.
    int timecode[2] = {-1, -1};
    int audio = -1;
};

// Turns a bus number into a zero-based index, or -1 outside the range. With first 100 and count 4,
// 103 gives 3, while 99 and 104 give -1.
int stationOpsBusIndex(int number, int first, int count)
{
    return number >= first && number < first + count ? number - first : -1;
}

GatewayBuses stationOpsGatewayBuses(const RemoteDevice &device)
{
    GatewayBuses buses;
    // A device of another kind, or one without this block, keeps the defaults and so holds no bus.
    const auto *gateway = device.block<RemoteDeviceBlocks::TemA>();
    if (device.key().type != stationOpsGatewayKind || !gateway)
        return buses;
    // Timecode bus numbers start at 100 and audio bus numbers at 200. If the named bus and the
    // value in timecode mode are both 100, both become index 0 and the second is dropped, so that
    // one claim is matched by one release.
    buses.timecode[0] = stationOpsBusIndex(gateway->gatewayByte1, 100, TimecodeBuses::MIN_BUS_COUNT);
    if (gateway->gatewayMode == stationOpsAudioMode)
        buses.audio = stationOpsBusIndex(gateway->gatewayValue, 200, AudioBuses::BUS_COUNT);
    else if (gateway->gatewayMode == stationOpsTimecodeMode)
        buses.timecode[1] = stationOpsBusIndex(gateway->gatewayValue, 100, TimecodeBuses::MIN_BUS_COUNT);
    // One bus named twice is held once.
    if (buses.timecode[1] == buses.timecode[0])
        buses.timecode[1] = -1;
    return buses;
}

// The buses are worked out from the device's present settings on both claim and release. The two
// match only if those settings are the same at both times.
void stationOpsClaimGatewayBuses(const RemoteDevice &device, bool claim)
{
    const GatewayBuses buses = stationOpsGatewayBuses(device);
    if (buses.timecode[0] >= 0 || buses.timecode[1] >= 0) {
        // The bus object is opened for editing only when the device holds a timecode bus, so other
        // devices leave it untouched.
        if (auto timecode = editProjectObject<TimecodeBuses>(stationOpsMiscArray, TimecodeBuses::OBJECT_ID)) {
            for (const int index : buses.timecode) {
                if (index < 0)
                    continue;
                if (claim)
                    timecode->acquire(quint32(index));
                else
                    timecode->release(quint32(index));
            }
        }
    }
    if (buses.audio >= 0) {
        if (auto audio = editProjectObject<AudioBuses>(stationOpsMiscArray, AudioBuses::OBJECT_ID)) {
            // Channels are set on a claim alone; a release needs just the index. The block cannot
            // be null here, since an audio index is found only through it.
            if (claim) {
                audio->acquire(quint32(buses.audio));
                audio->setChannels(quint32(buses.audio), device.block<RemoteDeviceBlocks::TemA>()->gatewayByte2);
            } else {
                audio->release(quint32(buses.audio));
            }
        }
    }
}

// The first byte of the kind's own settings; null for kinds without one.
quint8 *stationOpsModeByte(RemoteDevice &device)
{
    // The pointer leads into the device itself, so writing through it is right only for an
    // editable copy. The first block found wins.
    if (auto *io = device.block<RemoteDeviceBlocks::TemIo>())
        return &io->ioMode;
    if (auto *buttons = device.block<RemoteDeviceBlocks::ButtonStation>())
        return &buttons->stationMode;
    if (auto *gateway = device.block<RemoteDeviceBlocks::TemA>())
        return &gateway->gatewayMode;
    if (auto *node = device.block<RemoteDeviceBlocks::WvkNode>())
        return &node->nodeByte1;
    return nullptr;
}

} // namespace

// Takes ownership of the station, and a null one gives the invalid id. Identity and location are
// overwritten in every case, page sets for touch stations only.
Archive::ObjectId insertStation(Station *made, const StationParameters &parameters)
{
    std::unique_ptr<Station> owned(made);
    if (!owned)
        return Archive::INVALID_OBJECT;
    QString name = parameters.name;
    // The pair goes first, so that a Windows line end becomes one space. Replacing the single
    // characters first would turn it into two.
    name.replace(QLatin1String("\r\n"), QLatin1String(" "));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    owned->identity = UserObjectId(parameters.userNumber, name);
    owned->location = parameters.location;
    if (stationOpsIsTouch(*owned)) {
        if (auto *touch = dynamic_cast<TouchStation *>(owned.get()))
            touch->pageSets = parameters.pageSets;
    }
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    // Ownership leaves the unique_ptr here, so everything after this uses the returned handle.
    const auto station = addProjectObject(Station::ARRAY_ID, owned.release(), id);
    UsageTracker::addStation(*station, 0);
    UsageTracker::claimUserNumber(Station::ARRAY_ID, parameters.userNumber, true, id, 0);
    return id;
}

Archive::ObjectId createStation(const StationParameters &parameters)
{
    if (!parameters.model)
        return Archive::INVALID_OBJECT;
    std::unique_ptr<Station> made = Station::createFromModel(*parameters.model);
    return made ? insertStation(made.release(), parameters) : Archive::INVALID_OBJECT;
}

// The clone brings the source's other settings along, while insertStation replaces name, number
// and location and, on a touch station, the page sets. A missing source, or a station that makes
// no clone, gives the invalid id.
Archive::ObjectId copyStation(Archive::ObjectId source, const StationParameters &parameters)
{
    const Archive::ObjectPtr<Station> original(Archive::getLatestObject(Station::ARRAY_ID, source, 0));
    Station *copy = original ? original->clone() : nullptr;
    return copy ? insertStation(copy, parameters) : Archive::INVALID_OBJECT;
}

Archive::ObjectId createStationRemoteDevice(const StationParameters &parameters, Archive::ObjectId station)
{
    if (!parameters.model)
        return Archive::INVALID_OBJECT;
    // The free number is only looked up here; it counts as used once createRemoteDevice has told
    // the tracker.
    const quint8 kind = stationKindForModelUuid(parameters.model->modelId);
    return createRemoteDevice(kind, firstFreeRemoteDeviceNumber(kind), parameters.controllerId, station);
}

// Numbers are counted per kind from 1 to 200. With 1 and 2 taken the result is 3; with all 200
// taken it is 201.
int firstFreeRemoteDeviceNumber(quint8 kind)
{
    for (int number = 1; number <= stationOpsMaxDeviceNumber; ++number)
        if (!UsageTracker::isRemoteDeviceAddressUsed({kind, quint8(number)}, 0))
            return number;
    return stationOpsMaxDeviceNumber + 1;
}

Archive::ObjectId createRemoteDevice(quint8 kind, int number, qint32 controllerId, Archive::ObjectId station)
{
    RDKey key;
    key.type = kind;
    key.variant = quint8(number);
    auto *device = new RemoteDevice(key);
    device->setRemoteWord(quint32(controllerId));
    // Only the kinds 'o', 'p' and 'q' record their station. This happens before the device is
    // added, so the tracker reads it complete.
    if (kind >= 'o' && kind <= 'q')
        device->setStationId(station);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto added = addProjectObject(RemoteDevice::ARRAY_ID, device, id);
    UsageTracker::addRemoteDevice(*added, 0);
    return id;
}

// Gives back the removed device for restoreRemoteDevice, or null when the id had none. Its
// settings are still readable after removal, which the bus release relies on.
Archive::ObjectPtr<RemoteDevice> removeRemoteDevice(Archive::ObjectId deviceId)
{
    Archive::ObjectPtr<RemoteDevice> device = removeProjectObject<RemoteDevice>(RemoteDevice::ARRAY_ID, deviceId);
    if (!device)
        return device;
    UsageTracker::removeRemoteDevice(*device, 0);
    stationOpsClaimGatewayBuses(*device, false);
    return device;
}

void restoreRemoteDevice(const Archive::ObjectPtr<RemoteDevice> &device)
{
    if (!device)
        return;
    Archive::ObjectId id = device->objectId();
    // A clone goes into the archive under the old id, so the caller's removed object is not the
    // stored one.
    Archive::ObjectPtr<Archive::ObjectBase> handle(device->clone(), 0, 0);
    Archive::addObject(RemoteDevice::ARRAY_ID, id, handle, 0);
    const auto restored = Archive::getLatestObject<RemoteDevice>(id, 0);
    UsageTracker::addRemoteDevice(*restored, 0);
    // Mirrors the release in removeRemoteDevice; without it the buses would stay free while the
    // gateway names them.
    stationOpsClaimGatewayBuses(*restored, true);
}

quint8 setRemoteDeviceModeByte(Archive::ObjectId deviceId, quint8 value)
{
    const auto latest = Archive::getLatestObject<RemoteDevice>(deviceId, 0);
    // Checked on the stored object, so a device without a mode byte is not opened for editing. The
    // const_cast serves only to find the byte; nothing is written through it.
    if (!latest || !stationOpsModeByte(const_cast<RemoteDevice &>(*latest)))
        return 1;
    const auto device = editProjectObject<RemoteDevice>(RemoteDevice::ARRAY_ID, deviceId);
    quint8 *mode = stationOpsModeByte(*device);
    const quint8 previous = *mode;
    *mode = value;
    // Passing this value back in restores the byte. The 1 returned above for a device without the
    // byte can also be a real previous value.
    return previous;
}

QList<PageSet> restrictPageSets(const QList<PageSet> &pageSets, Archive::ObjectId space)
{
    bitvector kept = UsageTracker::childSpaces(space, 1, 0);
    // The station's own space is added to those below it, so pages for the space itself survive.
    // With a kept set of 4, 7 and 9, an entry for 12 is dropped.
    kept.setBit(space, false);
    const auto inSubtree = [&](quint32 id) { return stationOpsIn(kept, id); };
    QList<PageSet> restricted = pageSets;
    for (PageSet &set : restricted)
        stationOpsFilterPageSet(set, inSubtree);
    return restricted;
}

void restrictStationPageSets(const bitvector &stations)
{
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const Archive::ObjectPtr<TouchStation> current(Archive::getLatestObject(Station::ARRAY_ID, Archive::ObjectId(id), 0));
        if (!current)
            continue;
        // Filters against the station's present space, so a move has to be stored before this
        // runs. The comparison keeps unchanged stations from being edited.
        const QList<PageSet> restricted = restrictPageSets(current->pageSets, current->location.spaceId);
        if (!(restricted == current->pageSets))
            editProjectObject<TouchStation>(Station::ARRAY_ID, Archive::ObjectId(id))->pageSets = restricted;
    }
}

void setStationPageSets(const bitvector &stations, const QList<PageSet> &pageSets)
{
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const Archive::ObjectPtr<TouchStation> current(Archive::getLatestObject(Station::ARRAY_ID, Archive::ObjectId(id), 0));
        if (!current)
            continue;
        // Each station gets its own validated copy, and the caller's list stays as it was. Unlike
        // restrictStationPageSets, this writes without comparing.
        QList<PageSet> copy = pageSets;
        for (PageSet &set : copy)
            set.validateDefaultPage();
        editProjectObject<TouchStation>(Station::ARRAY_ID, Archive::ObjectId(id))->pageSets = copy;
    }
}

RemovedStation removeStation(Archive::ObjectId stationId)
{
    RemovedStation removed;
    // The device is looked up and removed while the tracker still knows the station; the lookup
    // goes by station id.
    const Archive::ObjectId device = UsageTracker::remoteDeviceFor(stationId, 0);
    if (device != Archive::INVALID_OBJECT)
        removed.remoteDevice = removeRemoteDevice(device);
    removed.station = removeProjectObject<Station>(Station::ARRAY_ID, stationId);
    if (removed.station) {
        UsageTracker::removeStation(*removed.station, 0);
        UsageTracker::releaseUserNumber(Station::ARRAY_ID, removed.station->identity.number(), stationId, 0);
    }
    return removed;
}

std::vector<RemovedStation> removeStations(const bitvector &stations)
{
    std::vector<RemovedStation> removed;
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        RemovedStation one = removeStation(Archive::ObjectId(id));
        // Ids that yielded neither a station nor a device leave no entry for a later restore.
        if (one.station || one.remoteDevice)
            removed.push_back(std::move(one));
    }
    return removed;
}

// The station returns before its device, the reverse of removal. Either may be missing, and the
// other is still restored.
void restoreStation(const RemovedStation &removed)
{
    if (removed.station) {
        Archive::ObjectId id = removed.station->objectId();
        Archive::ObjectPtr<Archive::ObjectBase> handle(removed.station->clone(), 0, 0);
        // A plain station makes no copy of itself; the removed one itself
        // goes back, unchanged as it was read.
        if (!handle)
            handle = Archive::ObjectPtr<Archive::ObjectBase>(removed.station);
        Archive::addObject(Station::ARRAY_ID, id, handle, 0);
        const Archive::ObjectPtr<Station> station(Archive::getLatestObject(Station::ARRAY_ID, id, 0));
        UsageTracker::addStation(*station, 0);
        UsageTracker::claimUserNumber(Station::ARRAY_ID, station->identity.number(), false, id, 0);
    }
    restoreRemoteDevice(removed.remoteDevice);
}

void restoreStations(std::vector<RemovedStation> &removed)
{
    for (const RemovedStation &one : removed)
        restoreStation(one);
    // Emptied so that a second call cannot add the same objects twice.
    removed.clear();
}

void moveStations(StationPlacements &placements)
{
    bitvector moved;
    for (auto &entry : placements) {
        const auto station = editProjectObject<Station>(Station::ARRAY_ID, entry.first);
        if (!station)
            continue;
        const SpaceLocation old = station->location;
        station->location = entry.second;
        // The map now holds the old location, so a second run moves the station back. A change of
        // position within one space needs no tracker call.
        entry.second = old;
        if (old.spaceId != station->location.spaceId)
            UsageTracker::moveSpaceMember(Station::ARRAY_ID, entry.first, old.spaceId, station->location.spaceId, 0);
        moved.setBit(entry.first, true);
    }
    // Waits until all locations are stored, because the filter reads each station's new space.
    // Page entries dropped here are not in the map, so a second run does not bring them back.
    restrictStationPageSets(moved);
}

void removeSpaceReferences(const bitvector &deletedSpaces, const bitvector &stations)
{
    // The opposite test to restrictPageSets: every space is kept unless it is listed as deleted.
    const auto survives = [&](quint32 id) { return !stationOpsIn(deletedSpaces, id); };
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const Archive::ObjectPtr<TouchStation> current(Archive::getLatestObject(Station::ARRAY_ID, Archive::ObjectId(id), 0));
        if (!current)
            continue;
        QList<PageSet> pages = current->pageSets;
        bool changed = false;
        for (PageSet &set : pages)
            changed = stationOpsFilterPageSet(set, survives) | changed;
        if (changed) {
            // Goes through the set-based function with a set made for this one station, which also
            // validates each default page again.
            setStationPageSets(bitvector(id + 1, quint32(id)), pages);
        }
    }
}

void setStationImage(quint8 slot, TouchStation &station, ResourceManager &resources, const QString &fileName)
{
    if (station.welcomeZoneImagePath(slot) == fileName)
        return;
    // Read before the id is overwritten below, since the old image's usage is dropped afterwards.
    const QUuid previous = station.welcomeZoneImageId(slot);
    QUuid uuid;
    if (!fileName.isEmpty()) {
        // The new file is taken in before the old one is let go, so a file
        // that cannot be read leaves the zone with the image it had.
        const QFileInfo file(fileName);
        if (!file.isFile() || !file.isReadable())
            throw Archive::archive_exception(5, station.objectId(), Station::ARRAY_ID, 0);
        uuid = resources.addFile(fileName);
        resources.setUsage(uuid, StationImageResourceUsage, true);
    }
    // An empty file name skips the block above and leaves the new id null, so the old image is let
    // go and both id and path are cleared.
    if (!previous.isNull())
        resources.setUsage(previous, StationImageResourceUsage, false);
    station.setWelcomeZoneImageId(slot, uuid);
    station.setWelcomeZoneImagePath(slot, uuid.isNull() ? QString() : fileName);
}

} // namespace VastelOperations
