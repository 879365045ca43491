#pragma once

// The removal, restoration and moves of stations that the space and station
// commands share; the edits run inside the caller's edit transaction on
// database 0.

#include "lx_objects/space_location.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <utility>
#include <vector>

class RemoteDevice;
class Station;

namespace VastelOperations {

// A removed station and the remote device it had (either may be null), kept
// so that both come back under their own ids.
struct RemovedStation
{
    Archive::ObjectPtr<Station> station;
    Archive::ObjectPtr<RemoteDevice> remoteDevice;
};

RemovedStation removeStation(Archive::ObjectId stationId);
// In ascending id order.
std::vector<RemovedStation> removeStations(const bitvector &stations);
void restoreStation(const RemovedStation &removed);

// Each station takes the entry's placement and the entry keeps the old one,
// so a second run undoes the first. Every listed station must exist.
using StationPlacements = std::vector<std::pair<Archive::ObjectId, SpaceLocation>>;
void moveStations(StationPlacements &placements);

// Drops the deleted spaces' pages from the touch stations of the set.
void removeSpaceReferences(const bitvector &deletedSpaces, const bitvector &stations);

} // namespace VastelOperations
