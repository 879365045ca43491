#include "lx_gui/operations/station_operations.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <memory>

namespace VastelOperations {

namespace {

Archive::ObjectId stationOpsAdd(Station *made, const StationTemplate &stationTemplate)
{
    made->identity = UserObjectId(stationTemplate.userNumber, stationTemplate.name);
    made->location = stationTemplate.location;
    if (auto *touch = dynamic_cast<TouchStation *>(made))
        touch->pageSets = stationTemplate.pageSets;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto station = addProjectObject(Station::ARRAY_ID, made, id);
    UsageTracker::addStation(*station, 0);
    UsageTracker::claimUserNumber(Station::ARRAY_ID, stationTemplate.userNumber, true, id, 0);
    return id;
}

} // namespace

Archive::ObjectId createStation(const StationTemplate &stationTemplate)
{
    if (!stationTemplate.model)
        return Archive::INVALID_OBJECT;
    std::unique_ptr<Station> made = Station::createFromModel(*stationTemplate.model);
    return made ? stationOpsAdd(made.release(), stationTemplate) : Archive::INVALID_OBJECT;
}

Archive::ObjectId copyStation(Archive::ObjectId source, const StationTemplate &stationTemplate)
{
    const Archive::ObjectPtr<Station> original(Archive::getLatestObject(Station::ARRAY_ID, source, 0));
    Station *copy = original ? original->clone() : nullptr;
    return copy ? stationOpsAdd(copy, stationTemplate) : Archive::INVALID_OBJECT;
}

Archive::ObjectId createStationRemoteDevice(const StationTemplate &stationTemplate, Archive::ObjectId station)
{
    if (!stationTemplate.model)
        return Archive::INVALID_OBJECT;
    const quint8 kind = stationKindForModelUuid(stationTemplate.model->modelId);
    RDKey key;
    key.type = kind;
    // The first device number of the kind that no device holds.
    for (quint32 number = 0; number <= 0xFF; ++number) {
        key.variant = quint8(number);
        if (!UsageTracker::isRemoteDeviceAddressUsed({kind, key.variant}, 0))
            break;
    }
    auto *device = new RemoteDevice(key);
    device->setStationId(station);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto added = addProjectObject(RemoteDevice::ARRAY_ID, device, id);
    UsageTracker::addRemoteDevice(*added, 0);
    return id;
}

QList<PageSet> restrictPageSets(const QList<PageSet> &pageSets, Archive::ObjectId space)
{
    bitvector kept = UsageTracker::childSpaces(space, 1, 0);
    kept.setBit(space, false);
    QList<PageSet> restricted = pageSets;
    for (PageSet &set : restricted) {
        for (auto it = set.spacePages.begin(); it != set.spacePages.end();) {
            if (it->first < kept.size() && kept.test(it->first))
                ++it;
            else
                it = set.spacePages.erase(it);
        }
        set.validateDefaultPage();
    }
    return restricted;
}

RemovedStation removeStation(Archive::ObjectId stationId)
{
    RemovedStation removed;
    const Archive::ObjectId device = UsageTracker::remoteDeviceFor(stationId, 0);
    if (device != Archive::INVALID_OBJECT) {
        removed.remoteDevice = removeProjectObject<RemoteDevice>(RemoteDevice::ARRAY_ID, device);
        if (removed.remoteDevice)
            UsageTracker::removeRemoteDevice(*removed.remoteDevice, 0);
    }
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
        if (one.station || one.remoteDevice)
            removed.push_back(std::move(one));
    }
    return removed;
}

void restoreStation(const RemovedStation &removed)
{
    if (removed.station) {
        Archive::ObjectId id = removed.station->objectId();
        Archive::ObjectPtr<Archive::ObjectBase> handle(removed.station->clone(), 0, 0);
        Archive::addObject(Station::ARRAY_ID, id, handle, 0);
        const Archive::ObjectPtr<Station> station(Archive::getLatestObject(Station::ARRAY_ID, id, 0));
        UsageTracker::addStation(*station, 0);
        UsageTracker::claimUserNumber(Station::ARRAY_ID, station->identity.number(), false, id, 0);
    }
    if (removed.remoteDevice) {
        Archive::ObjectId id = removed.remoteDevice->objectId();
        Archive::ObjectPtr<Archive::ObjectBase> handle(removed.remoteDevice->clone(), 0, 0);
        Archive::addObject(RemoteDevice::ARRAY_ID, id, handle, 0);
        UsageTracker::addRemoteDevice(*Archive::getLatestObject<RemoteDevice>(id, 0), 0);
    }
}

void moveStations(StationPlacements &placements)
{
    for (auto &entry : placements) {
        const auto station = editProjectObject<Station>(Station::ARRAY_ID, entry.first);
        if (!station)
            continue;
        const SpaceLocation old = station->location;
        station->location = entry.second;
        entry.second = old;
        if (old.spaceId != station->location.spaceId)
            UsageTracker::moveSpaceMember(Station::ARRAY_ID, entry.first, old.spaceId, station->location.spaceId, 0);
    }
}

void removeSpaceReferences(const bitvector &deletedSpaces, const bitvector &stations)
{
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        const Archive::ObjectPtr<TouchStation> current(Archive::getLatestObject(Station::ARRAY_ID, Archive::ObjectId(id), 0));
        if (!current)
            continue;
        QList<PageSet> pages = current->pageSets;
        bool changed = false;
        for (PageSet &set : pages) {
            for (auto it = set.spacePages.begin(); it != set.spacePages.end();) {
                if (it->first < deletedSpaces.size() && deletedSpaces.test(it->first)) {
                    it = set.spacePages.erase(it);
                    changed = true;
                } else {
                    ++it;
                }
            }
            if (changed)
                set.validateDefaultPage();
        }
        if (changed)
            editProjectObject<TouchStation>(Station::ARRAY_ID, Archive::ObjectId(id))->pageSets = pages;
    }
}

} // namespace VastelOperations
