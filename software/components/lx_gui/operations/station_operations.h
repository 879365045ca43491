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
class ResourceManager;
class Station;
class TouchStation;

namespace VastelOperations {

// What a new station is made from. A model of a kind below 100 needs a
// remote device.
struct StationParameters
{
    // Null when the library has no model with the identifier.
    const StationModel *model = nullptr;
    quint32 userNumber = 0;
    QString name;
    SpaceLocation location;
    // Given to a touch station.
    QList<PageSet> pageSets;
    // The controller of the new station's remote device; -1 none.
    qint32 controllerId = -1;

    static constexpr quint8 REMOTE_DEVICE_KINDS = 100;
    bool needsRemoteDevice() const { return model && model->modelClass < REMOTE_DEVICE_KINDS; }
};

// Made through the model's factory, added and recorded with its number.
Archive::ObjectId createStation(const StationParameters &parameters);
// A copy of the source with the parameters' number, place and pages; -1
// when there is no such station.
Archive::ObjectId copyStation(Archive::ObjectId source, const StationParameters &parameters);
// Takes the station; answers its new id.
Archive::ObjectId insertStation(Station *station, const StationParameters &parameters);
// The station's remote device, of the kind its model drives, under the
// kind's first free device number.
Archive::ObjectId createStationRemoteDevice(const StationParameters &parameters, Archive::ObjectId station);
// Each page set keeps only the pages and space targets of the space and the
// spaces below it.
QList<PageSet> restrictPageSets(const QList<PageSet> &pageSets, Archive::ObjectId space);
void restrictStationPageSets(const bitvector &stations);
// Every touch station of the set gets its own consistent copy of the list.
void setStationPageSets(const bitvector &stations, const QList<PageSet> &pageSets);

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
// In list order; the list is emptied.
void restoreStations(std::vector<RemovedStation> &removed);

// Each station takes the entry's placement and the entry keeps the old one,
// so a second run undoes the first. Every listed station must exist.
using StationPlacements = std::vector<std::pair<Archive::ObjectId, SpaceLocation>>;
void moveStations(StationPlacements &placements);

// Drops the deleted spaces' pages and space targets from the touch stations
// of the set.
void removeSpaceReferences(const bitvector &deletedSpaces, const bitvector &stations);

// The resource use kind of station images.
constexpr quint32 StationImageResourceUsage = 32;
void setStationImage(quint8 slot, TouchStation &station, ResourceManager &resources, const QString &fileName);

// --- Remote devices

// From 1 to 200; 201 when the kind has no free number left.
int firstFreeRemoteDeviceNumber(quint8 kind);
// Kinds 'o' to 'q' serve the station; -1 none.
Archive::ObjectId createRemoteDevice(quint8 kind, int number, qint32 controllerId, Archive::ObjectId station);
// Null when there is no such device. The buses of an I/O gateway are given back.
Archive::ObjectPtr<RemoteDevice> removeRemoteDevice(Archive::ObjectId device);
void restoreRemoteDevice(const Archive::ObjectPtr<RemoteDevice> &device);
// The previous mode byte; 1, with nothing changed, for a missing device.
quint8 setRemoteDeviceModeByte(Archive::ObjectId device, quint8 value);

} // namespace VastelOperations
