#pragma once

// The removal, restoration and moves of stations that the space and station
// commands share; the edits run inside the caller's edit transaction on
// database 0.

#include "lx_objects/page_set.h"
#include "lx_objects/space_location.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QList>

#include <utility>
#include <vector>

class RemoteDevice;
class Station;

namespace VastelOperations {

// What a new station is made from. A model of a kind below 100 needs a
// remote device.
struct StationTemplate
{
    // Null when the library has no model with the identifier.
    const StationModel *model = nullptr;
    quint32 userNumber = 0;
    QString name;
    SpaceLocation location;
    // Given to a touch station.
    QList<PageSet> pageSets;
    quint32 flags = 0;

    static constexpr quint8 REMOTE_DEVICE_KINDS = 100;
    bool needsRemoteDevice() const { return model && model->modelClass < REMOTE_DEVICE_KINDS; }
};

// Made through the model's factory, added and recorded with its number.
Archive::ObjectId createStation(const StationTemplate &stationTemplate);
// A copy of the source with the template's number, place and pages.
Archive::ObjectId copyStation(Archive::ObjectId source, const StationTemplate &stationTemplate);
// The station's remote device, of the kind its model drives, under the
// kind's first free device number.
Archive::ObjectId createStationRemoteDevice(const StationTemplate &stationTemplate, Archive::ObjectId station);
// Each page set keeps only the pages of the space and the spaces below it.
QList<PageSet> restrictPageSets(const QList<PageSet> &pageSets, Archive::ObjectId space);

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
