#pragma once

// The usage tracker: creating and fetching the usage records, the paired
// updates that the editing code calls inside its own edit transaction, and
// the queries asked before deleting, renumbering, patching or drawing.

#include "lx_engine/appengine/usage_records.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

class FixtureInstance;
class FixtureModel;
class RemoteDevice;
class Scene;
class Space;
class Station;
class Tag;
class TagSet;
class Timeline;
class TimelineEl;
class Universe;

namespace UsageTracker {

// Adds a default record of class R at exactly (array, objectId) unless one is
// there; an existing record keeps its contents.
template <class R> void ensureUsageRecord(ArrayId array, ObjectId objectId, uint32_t dbId)
{
    const Archive::ObjectPtr<R> existing(Archive::getObject(array, objectId, dbId));
    if (existing)
        return;
    Archive::ObjectPtr<Archive::ObjectBase> record(new R, 0, 0);
    ObjectId id = objectId;
    Archive::addObject(array, id, record, dbId);
}

// The record in the calling thread's pending view, writable; needs an edit
// transaction (error 14) and refuses inside a change callback (error 15).
template <class R> Archive::ObjectPtr<R> editUsageRecord(ObjectId objectId = R::Kind, uint32_t dbId = 0)
{
    Archive::Database &database = Archive::Database::find(dbId);
    // A record of another class must not be entered in the transaction as
    // edited: the commit would store it as changed.
    if (database.inEditTransaction()) {
        const Archive::ObjectPtr<Archive::ObjectBase> latest = database.getLatestObject(UsageArray, objectId);
        if (latest.isValid() && !dynamic_cast<const R *>(latest.get()))
            return Archive::ObjectPtr<R>();
    }
    return Archive::ObjectPtr<R>(database.editObject(UsageArray, objectId));
}

template <class R> Archive::ConstObjectPtr<R> latestUsageRecord(uint32_t dbId = 0)
{
    return Archive::ConstObjectPtr<R>(Archive::getLatestObject(UsageArray, R::Kind, dbId));
}

template <class R> Archive::ConstObjectPtr<R> committedUsageRecord(uint32_t dbId = 0)
{
    return Archive::ConstObjectPtr<R>(Archive::getObject(UsageArray, R::Kind, dbId));
}

Archive::ConstObjectPtr<SceneUsage> sceneUsage(uint32_t dbId = 0);
Archive::ConstObjectPtr<StationUsage> stationUsage(uint32_t dbId = 0);

// Named items of the remote devices (pending view).
RemoteDeviceUsage::NamedItem namedItem(const ObjectAddress &record, quint8 letter, const QString &name);
void removeNamedItems(const ObjectAddress &record, ObjectId device, qint32 item);

// One timeline element entered into a record being built.
void recordTimelineElement(TimelineUsage &usage, const Timeline &timeline, quint32 element, uint32_t dbId = 0);
// The GUI-feature uses of an element's targets; nothing for a null content.
void adjustTargetFeatures(const TimelineEl *content, bool add, uint32_t dbId = 0);

// --- Updates: each needs the caller's edit transaction, except the four
// feature operations, which open and commit their own when there is none.

void addReference(ArrayId usedArray, ObjectId used, ArrayId referrerArray, ObjectId referrer, uint32_t dbId = 0);
void removeReference(ArrayId usedArray, ObjectId used, ArrayId referrerArray, ObjectId referrer, uint32_t dbId = 0);

void addGuiFeatureUse(qint32 feature, uint32_t dbId = 0);
void removeGuiFeatureUse(qint32 feature, uint32_t dbId = 0);
void addOfferedFeature(qint32 feature, uint32_t dbId = 0);
void removeOfferedFeature(qint32 feature, uint32_t dbId = 0);
void addProtocolFeatureUse(quint16 protocolKind, uint32_t dbId = 0);

void addFixtureInstance(const FixtureInstance &instance, uint32_t dbId = 0);
void removeFixtureInstance(const FixtureInstance &instance, uint32_t dbId = 0);
void addSpaceEntry(const FixtureInstance &instance, uint32_t dbId = 0);
// The same entries made in records the caller already edits: a walk over
// every instance edits each record once, not once per instance.
void addInstanceEntry(FixtureInstanceUsage &usage, const FixtureInstance &instance);
void addSpaceEntry(SpaceUsage &usage, const FixtureInstance &instance, uint32_t dbId = 0);
void removeSpaceEntry(const FixtureInstance &instance, uint32_t dbId = 0);
bool fixtureHasInstances(ObjectId fixture, uint32_t dbId = 0);
void addFixtureModel(const FixtureModel &model, uint32_t dbId = 0);
void removeFixtureModel(quint32 key, uint32_t dbId = 0);
void addGroupKey(quint32 key, ObjectId group, uint32_t dbId = 0);
void removeGroupKey(quint32 key, uint32_t dbId = 0);
void setLibraryFunction(qint32 libraryIndex, ObjectId function, uint32_t dbId = 0);
ObjectId takeFunctionId(uint32_t dbId = 0);

void addSpace(const Space &space, uint32_t dbId = 0);
void removeSpace(const Space &space, uint32_t dbId = 0);
void setSamplerSpace(ObjectId sampler, ObjectId space, uint32_t dbId = 0);
void moveSpaceMember(ArrayId array, ObjectId object, ObjectId from, ObjectId to, uint32_t dbId = 0);
void addScene(const Scene &scene, uint32_t dbId = 0);
void removeScene(const Scene &scene, uint32_t dbId = 0);
void addSceneToTags(const bitvector &tags, ObjectId scene, uint32_t dbId = 0);
void removeSceneFromTags(const bitvector &tags, ObjectId scene, uint32_t dbId = 0);
void addSceneTimeline(ObjectId timeline, ObjectId scene, uint32_t dbId = 0);
void removeSceneTimeline(ObjectId timeline, uint32_t dbId = 0);
void addStation(const Station &station, uint32_t dbId = 0);
void removeStation(const Station &station, uint32_t dbId = 0);
void addSkinTags(ObjectId station, const std::set<ObjectId> &tags, uint32_t dbId = 0);
void removeSkinTags(ObjectId station, const std::set<ObjectId> &tags, uint32_t dbId = 0);

void addTagSet(const TagSet &tagSet, uint32_t dbId = 0);
void removeTagSet(const TagSet &tagSet, uint32_t dbId = 0);
void addTag(const Tag &tag, ObjectId tagSet, uint32_t dbId = 0);
void removeTag(const Tag &tag, uint32_t dbId = 0);
void setDayOfWeekTag(ObjectId tag, quint32 weekday, uint32_t dbId = 0);
void addEventToTags(const bitvector &tags, ObjectId event, uint32_t dbId = 0);
void removeEventFromTags(const bitvector &tags, ObjectId event, uint32_t dbId = 0);
void addSceneEventUse(ObjectId event, ObjectId scene, uint32_t dbId = 0);
void removeSceneEventUse(ObjectId event, ObjectId scene, uint32_t dbId = 0);

void addUniverse(const Universe &universe, uint32_t dbId = 0);
void removeUniverse(const Universe &universe, uint32_t dbId = 0);
void updateUniverseKeyMaps(const Universe &universe, bool add, uint32_t dbId = 0);
void invalidatePatchTotal(ObjectId controller, uint32_t dbId = 0);
void setKinetPowerSupplyIdentity(quint32 identity, ObjectId supply, bool add, uint32_t dbId = 0);

void addRemoteDevice(const RemoteDevice &device, uint32_t dbId = 0);
void removeRemoteDevice(const RemoteDevice &device, uint32_t dbId = 0);
void setRemoteDeviceAddress(const RemoteDeviceUsage::Address &address, ObjectId device, uint32_t dbId = 0);
void addRemoteDeviceName(ObjectId device, qint32 item, quint8 letter, const QString &name, uint32_t dbId = 0);
void removeRemoteDeviceNames(ObjectId device, qint32 item, uint32_t dbId = 0);

void addBackgroundElementOwner(ObjectId element, ArrayId array, ObjectId owner, uint32_t dbId = 0);
void removeBackgroundElementOwner(ObjectId element, uint32_t dbId = 0);
qint32 nextMediaClipNumber(uint32_t dbId = 0);
void setMediaClipFolder(ObjectId clip, ObjectId folder, uint32_t dbId = 0);
void clearMediaClipFolder(ObjectId clip, uint32_t dbId = 0);
void updateTimelineTarget(FixOrGroupKey key, ObjectId timeline, quint32 element, bool add, uint32_t dbId = 0);
// Either content may be null (an inserted or a removed element).
void updateTimelineElementUse(ObjectId timeline, quint32 element, const TimelineEl *oldContent,
                              const TimelineEl *newContent, uint32_t dbId = 0);

// --- Queries. Containers come back by reference into the record, or as a
// shared empty one; use them at once.

const std::set<ObjectId> &referrersOf(ArrayId kind, ObjectId used, ArrayId referrerArray, uint32_t dbId = 0);
bool isReferenced(ArrayId kind, ObjectId used, uint32_t dbId = 0);

bitvector childSpaces(ObjectId space, int mode, uint32_t dbId = 0);
bitvector descendantSpaces(const bitvector &spaces, uint32_t dbId = 0);
bitvector fixturesInSpace(ObjectId space, int mode, uint32_t dbId = 0);
const bitvector &fixtureInstancesInSpace(ObjectId space, uint32_t dbId = 0);
const bitvector &scenesInSpace(ObjectId space, uint32_t dbId = 0);
const bitvector &stationsInSpace(ObjectId space, uint32_t dbId = 0);
ObjectId spaceOfFixture(ObjectId fixture, uint32_t dbId = 0);
// On a record fetched once, for callers that ask of many fixtures.
ObjectId spaceOfFixture(const SpaceUsage &usage, ObjectId fixture);
ObjectId spaceOfFixtureSampler(ObjectId sampler, uint32_t dbId = 0);
ObjectId layoutOfSpace(ObjectId space, uint32_t dbId = 0);

ObjectId tagSetOfTag(ObjectId tag, uint32_t dbId = 0);
ObjectId dayOfWeekTag(quint8 weekday, uint32_t dbId = 0);
quint64 tagSetCountOfKind(quint8 kind, uint32_t dbId = 0);
bitvector scenesWithTag(ObjectId tag, uint32_t dbId = 0);
quint64 taggedSceneCount(uint32_t dbId = 0);
bitvector stationsWithSkinTag(ObjectId tag, uint32_t dbId = 0);
bitvector eventsForTag(ObjectId tag, uint32_t dbId = 0);

const std::set<ObjectId> &universesOfController(ObjectId controller, uint32_t dbId = 0);
// -1 when no controller records the universe.
ObjectId controllerOfUniverse(ObjectId universe, uint32_t dbId = 0);
ObjectId universeForKey(ObjectId controller, const UniverseKey &key, uint32_t dbId = 0);
bool isUniverseKeyUsed(ObjectId controller, const UniverseKey &key, uint32_t dbId = 0);
ObjectId universeOfRemoteDevice(ObjectId device, uint32_t dbId = 0);
ObjectId universeOfKinetPort(ObjectId supply, quint16 port, uint32_t dbId = 0);
bool isKinetPowerSupplyUsed(quint32 identity, uint32_t dbId = 0);
std::pair<ArrayId, ObjectId> deviceOfLink(ObjectId link, uint32_t dbId = 0);
// The controller (array 19) or remote device (array 20) that a DALI interface
// belongs to; (-1, -1) when none is recorded.
inline std::pair<ArrayId, ObjectId> daliInterfaceOwner(quint32 interfaceId, uint32_t dbId = 0)
{
    return deviceOfLink(interfaceId, dbId);
}
ObjectId remoteDeviceFor(ObjectId station, uint32_t dbId = 0);
bool isRemoteDeviceAddressUsed(const RemoteDeviceUsage::Address &address, uint32_t dbId = 0);
RemoteDeviceUsage::NamedItem remoteDeviceByName(quint8 letter, const QString &name, uint32_t dbId = 0);
// The remote device of the kind that holds the serial number, with the name
// key it is held under; (-1, -1) when none does.
inline RemoteDeviceUsage::NamedItem deviceWithSerial(quint8 kind, const QString &serial, uint32_t dbId = 0)
{
    return remoteDeviceByName(kind, serial, dbId);
}

const bitvector &hostControllers(uint32_t dbId = 0);
ObjectId controllerAttachedTo(ObjectId host, bool latest, uint32_t dbId = 0);
bool isLayoutOfController(ObjectId layout, uint32_t dbId = 0);

ObjectId fixtureModelForKey(quint32 key, uint32_t dbId = 0);
ObjectId groupForKey(quint32 key, uint32_t dbId = 0);
quint32 instanceCountOfFixture(ObjectId fixture, uint32_t dbId = 0);
// Sets bits only; the caller's set already covers the instance array.
void collectFixtureInstances(ObjectId fixture, bitvector &instances, uint32_t dbId = 0);
const std::set<ObjectId> &instancesOfFixture(const FixtureInstanceUsage &usage, ObjectId fixture);
void collectFixtureInstancesOfAll(const bitvector &fixtures, bitvector &instances, uint32_t dbId = 0);
quint32 freeFunctionCount(uint32_t dbId = 0);
const std::map<qint32, ObjectId> &functionByLibraryIndex(uint32_t dbId = 0);

const ElementSets &elementsByTarget(FixOrGroupKey key, uint32_t dbId = 0);
const std::set<quint32> &elementsByTargetInTimeline(FixOrGroupKey key, ObjectId timeline, uint32_t dbId = 0);
const std::map<ObjectId, std::map<qint32, qint32>> &targetUseCounts(uint32_t dbId = 0);
bool isTargetUnusedInTimeline(ObjectId timeline, qint32 target, uint32_t dbId = 0);
const ElementSets &elementsByStaticScene(ObjectId staticScene, uint32_t dbId = 0);
const ElementSets &elementsByMediaClip(ObjectId mediaClip, uint32_t dbId = 0);
ObjectId sceneOfTimeline(ObjectId timeline, uint32_t dbId = 0);
// -1 when no folder is recorded for the clip.
ObjectId folderOfMediaClip(ObjectId clip, uint32_t dbId = 0);
const bitvector &eventsOfScene(ObjectId scene, uint32_t dbId = 0);
const std::set<ObjectId> &compositionsOfOwner(ObjectId owner, uint32_t dbId = 0);
ObjectAddress ownerOfBackgroundElement(ObjectId element, uint32_t dbId = 0);
bool isGuiFeatureOffered(qint32 feature, uint32_t dbId = 0);
bool isGuiFeatureUsed(qint32 feature, uint32_t dbId = 0);

} // namespace UsageTracker
