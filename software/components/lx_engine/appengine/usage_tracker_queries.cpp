/*
 * Answers lookups over the usage records, the reverse indexes that tell who refers to an object,
 * what lies in a space, and which tag, universe, controller or timeline belongs to what. A query
 * fetches one record by dbId, finds its key there, and returns an empty set, false, zero or the
 * invalid id when record or key is missing, so callers need no error path. Whether the latest or
 * the committed record is read is fixed per function in nearly all cases. Functions that return a
 * reference hand out the record's own container or a shared static empty one; nothing here changes
 * a record.
 */
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/space.h"

#include <vector>

namespace UsageTracker {

namespace {

constexpr ObjectId queryNone = Archive::INVALID_OBJECT;
// Sizes in bits with which the space and fixture results are created. The same size is used when
// no record exists, so an empty answer has the same starting size as a filled one.
constexpr quint32 querySpaceBits = 30;
constexpr quint32 queryFixtureBits = 2000;
// Serves both as the key of child spaces inside membersOfSpace and as the array from which Space
// objects are loaded.
constexpr ArrayId querySpaceArray = 45;

// Queries that return a reference need an empty object that outlives the call, so it is a
// function-local static and not a temporary.
const bitvector &queryEmptyBits()
{
    static const bitvector none;
    return none;
}

const std::set<ObjectId> &queryEmptyIds()
{
    return noIds();
}

const ElementSets &queryEmptyElementSets()
{
    static const ElementSets none;
    return none;
}

// Lets a caller pick the record version at run time; controllerAttachedTo passes its own flag
// through to here.
template <class R> Archive::ConstObjectPtr<R> queryRecord(bool latest, uint32_t dbId)
{
    return latest ? latestUsageRecord<R>(dbId) : committedUsageRecord<R>(dbId);
}

// Meant for small values, since the result is a copy. Its type comes from the argument none, not
// from the map: passing quint64(0) makes the count come back as quint64.
template <class Map, class Key, class Value>
Value queryLookup(const Map &map, const Key &key, Value none)
{
    const auto found = map.find(key);
    return found == map.end() ? none : found->second;
}

// Two finds, first by space and then by array. A missing level ends in the shared empty set, and
// the record is never grown by a query.
const bitvector &queryMembers(const SpaceUsage &usage, ObjectId space, ArrayId array)
{
    const auto bySpace = usage.membersOfSpace.find(space);
    if (bySpace == usage.membersOfSpace.end())
        return queryEmptyBits();
    const auto members = bySpace->second.find(array);
    return members == bySpace->second.end() ? queryEmptyBits() : members->second;
}

// Modes 1 and 2 walk the whole subtree; the visited set keeps a parent
// cycle of a damaged project from looping.
bitvector queryChildSpaces(const SpaceUsage &usage, ObjectId space, int mode, uint32_t dbId)
{
    bitvector result(querySpaceBits);
    // The start counts as visited, so a cycle that leads back to it is not walked again. It can
    // still appear in the result, because the bit is set before the visited test.
    std::set<ObjectId> visited{space};
    std::vector<ObjectId> pending{space};
    while (!pending.empty()) {
        const ObjectId parent = pending.back();
        pending.pop_back();
        const bitvector &children = queryMembers(usage, parent, querySpaceArray);
        for (auto child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
            const ObjectId id = ObjectId(child);
            // Mode 2 drops a child whose type is not 0 together with everything below it, because
            // the child is not queued either. A child whose Space object cannot be loaded is kept.
            if (mode == 2) {
                const Archive::ConstObjectPtr<Space> record(Archive::getObject(querySpaceArray, id, dbId));
                if (record && record->type != 0)
                    continue;
            }
            // Example: space 1 holds 2 (type 0) and 3 (type 1), and 3 holds 4. Mode 0 gives {2,
            // 3}, mode 1 gives {2, 3, 4} and mode 2 gives {2}.
            result.setBit(id, false);
            if (mode != 0 && visited.insert(id).second)
                pending.push_back(id);
        }
    }
    return result;
}

// R selects the record class of the used object, not of the referrer. The referrer array then
// narrows the answer to referrers from that one array.
template <class R> const std::set<ObjectId> &queryReferrers(ObjectId used, ArrayId referrerArray, uint32_t dbId)
{
    const auto usage = latestUsageRecord<R>(dbId);
    return usage ? usage->references.referrers(used, referrerArray) : queryEmptyIds();
}

template <class R> bool queryReferenced(ObjectId used, uint32_t dbId)
{
    const auto usage = latestUsageRecord<R>(dbId);
    return usage && usage->references.isReferenced(used);
}

// The copy of a tag's set, empty for an id that is no tag.
bitvector queryTagBits(const std::map<ObjectId, bitvector> &map, ObjectId tag)
{
    const auto found = map.find(tag);
    return found == map.end() ? bitvector() : found->second;
}

} // namespace

// The kinds listed here have to stay the same as in usageRouteReference, which writes these
// references. A kind added in one place alone would be recorded and never found, or looked up and
// never recorded.
const std::set<ObjectId> &referrersOf(ArrayId kind, ObjectId used, ArrayId referrerArray, uint32_t dbId)
{
    switch (kind) {
    case 5:
        return queryReferrers<GroupUsage>(used, referrerArray, dbId);
    case 6:
        return queryReferrers<StaticSceneUsage>(used, referrerArray, dbId);
    case 12:
        return queryReferrers<DaliInterfaceUsage>(used, referrerArray, dbId);
    case 14:
        return queryReferrers<TimelineUsage>(used, referrerArray, dbId);
    case 29:
        return queryReferrers<TriggerScriptUsage>(used, referrerArray, dbId);
    case 34:
        return queryReferrers<FixtureModelUsage>(used, referrerArray, dbId);
    case 40:
        return queryReferrers<IoModuleUsage>(used, referrerArray, dbId);
    case 41:
        return queryReferrers<IoMInstanceUsage>(used, referrerArray, dbId);
    default:
        return queryEmptyIds();
    }
}

// Unlike referrersOf it asks across referrer arrays, so one call tells whether an object is in use
// at all. The kinds must match those of referrersOf.
bool isReferenced(ArrayId kind, ObjectId used, uint32_t dbId)
{
    switch (kind) {
    case 5:
        return queryReferenced<GroupUsage>(used, dbId);
    case 6:
        return queryReferenced<StaticSceneUsage>(used, dbId);
    case 12:
        return queryReferenced<DaliInterfaceUsage>(used, dbId);
    case 14:
        return queryReferenced<TimelineUsage>(used, dbId);
    case 29:
        return queryReferenced<TriggerScriptUsage>(used, dbId);
    case 34:
        return queryReferenced<FixtureModelUsage>(used, dbId);
    case 40:
        return queryReferenced<IoModuleUsage>(used, dbId);
    case 41:
        return queryReferenced<IoMInstanceUsage>(used, dbId);
    default:
        return false;
    }
}

// Mode 0 gives the direct children, 1 the whole subtree, and 2 the subtree without the branches
// that start at a space of nonzero type.
bitvector childSpaces(ObjectId space, int mode, uint32_t dbId)
{
    const auto usage = latestUsageRecord<SpaceUsage>(dbId);
    return usage ? queryChildSpaces(*usage, space, mode, dbId) : bitvector(querySpaceBits);
}

// The union of the subtrees, without the given spaces themselves unless one lies below another.
// For {1, 2} with 2 inside 1, the result does contain 2.
bitvector descendantSpaces(const bitvector &spaces, uint32_t dbId)
{
    bitvector result(querySpaceBits);
    const auto usage = latestUsageRecord<SpaceUsage>(dbId);
    if (!usage)
        return result;
    for (auto space = spaces.find_first(); space != bitvector::npos; space = spaces.find_next(space))
        result |= queryChildSpaces(*usage, ObjectId(space), 1, dbId);
    return result;
}

// The fixtures of the space itself are included in each mode; modes 1 and 2 add those of the
// subspaces that queryChildSpaces finds for the same mode. Other modes stop at the space itself.
bitvector fixturesInSpace(ObjectId space, int mode, uint32_t dbId)
{
    bitvector result(queryFixtureBits);
    const auto usage = committedUsageRecord<SpaceUsage>(dbId);
    if (!usage)
        return result;
    // A space can hold many fixtures, so this index yields a range of entries, where the ByFixture
    // index yields a single one.
    const auto &bySpace = usage->fixtureSpaces.get<SpaceUsage::BySpace>();
    const auto addFixtures = [&](ObjectId id) {
        const auto range = bySpace.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            result.setBit(it->fixture, false);
    };
    addFixtures(space);
    if (mode == 1 || mode == 2) {
        const bitvector children = queryChildSpaces(*usage, space, mode, dbId);
        // In a parent cycle the space can turn up among its own descendants. Its fixtures were
        // added above, so it is passed over.
        for (auto child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
            if (ObjectId(child) != space)
                addFixtures(ObjectId(child));
        }
    }
    return result;
}

// Works on instances and the latest record, where fixturesInSpace works on fixtures and the
// committed one. The array number has to equal FixtureInstance::ARRAY_ID, under which
// addSpaceEntry files the instances.
const bitvector &fixtureInstancesInSpace(ObjectId space, uint32_t dbId)
{
    const auto usage = latestUsageRecord<SpaceUsage>(dbId);
    return usage ? queryMembers(*usage, space, 4) : queryEmptyBits();
}

// Reads the committed record, and finds the scenes by the array that addScene files them under.
const bitvector &scenesInSpace(ObjectId space, uint32_t dbId)
{
    const auto usage = committedUsageRecord<SpaceUsage>(dbId);
    return usage ? queryMembers(*usage, space, 48) : queryEmptyBits();
}

const bitvector &stationsInSpace(ObjectId space, uint32_t dbId)
{
    const auto usage = committedUsageRecord<SpaceUsage>(dbId);
    return usage ? queryMembers(*usage, space, 50) : queryEmptyBits();
}

ObjectId spaceOfFixture(ObjectId fixture, uint32_t dbId)
{
    const auto usage = committedUsageRecord<SpaceUsage>(dbId);
    return usage ? spaceOfFixture(*usage, fixture) : queryNone;
}

// Takes a record the caller already holds, so several fixtures can be looked up in one version. A
// fixture has one entry with one space, however many instances it has.
ObjectId spaceOfFixture(const SpaceUsage &usage, ObjectId fixture)
{
    const auto &byFixture = usage.fixtureSpaces.get<SpaceUsage::ByFixture>();
    const auto found = byFixture.find(fixture);
    return found == byFixture.end() ? queryNone : found->space;
}

// The map behind this is filled from a space's pixelMatrixId and by setSamplerSpace.
ObjectId spaceOfFixtureSampler(ObjectId sampler, uint32_t dbId)
{
    const auto usage = latestUsageRecord<SpaceUsage>(dbId);
    return usage ? queryLookup(usage->spaceOfSampler, sampler, queryNone) : queryNone;
}

// Layouts are recorded for top-level spaces, so the walk climbs the parents first. With space 9
// inside 4 and 4 inside 1, top goes 9, 4, 1, and the layout of space 1 is returned.
ObjectId layoutOfSpace(ObjectId space, uint32_t dbId)
{
    std::set<ObjectId> visited;
    ObjectId top = space;
    for (;;) {
        // A parent cycle never reaches a top-level space.
        if (!visited.insert(top).second)
            return queryNone;
        const Archive::ConstObjectPtr<Space> record(Archive::getLatestObject(querySpaceArray, top, dbId));
        // A broken parent link ends the search with no layout; the last space reached is not taken
        // for the top.
        if (!record)
            return queryNone;
        // A space without a parent is the top of its tree.
        if (record->location.spaceId == queryNone)
            break;
        top = record->location.spaceId;
    }
    const auto usage = latestUsageRecord<SpaceUsage>(dbId);
    return usage ? queryLookup(usage->layoutOfRootSpace, top, queryNone) : queryNone;
}

// Tests for the invalid id first, which spares fetching the record.
ObjectId tagSetOfTag(ObjectId tag, uint32_t dbId)
{
    if (tag == queryNone)
        return queryNone;
    const auto usage = latestUsageRecord<TagUsage>(dbId);
    return usage ? queryLookup(usage->setOfTag, tag, queryNone) : queryNone;
}

// Weekdays run from 0 to 6. A day without a tag is stored as -1, which converts to 0xFFFFFFFF, the
// invalid id, so no separate test is needed.
ObjectId dayOfWeekTag(quint8 weekday, uint32_t dbId)
{
    if (weekday > 6)
        return queryNone;
    const auto usage = latestUsageRecord<TagUsage>(dbId);
    return usage ? ObjectId(usage->tagOfWeekday[weekday]) : queryNone;
}

quint64 tagSetCountOfKind(quint8 kind, uint32_t dbId)
{
    const auto usage = committedUsageRecord<TagUsage>(dbId);
    return usage ? queryLookup(usage->tagSetCountByKind, kind, quint64(0)) : 0;
}

// Returns a copy, which stays as it is when the record changes later.
bitvector scenesWithTag(ObjectId tag, uint32_t dbId)
{
    const auto usage = latestUsageRecord<TagUsage>(dbId);
    return usage ? queryTagBits(usage->scenesWithTag, tag) : bitvector();
}

// Adds up the sets tag by tag, so a scene counts once for each of its tags: one scene with three
// tags and one with a single tag give 4, not 2.
quint64 taggedSceneCount(uint32_t dbId)
{
    const auto usage = latestUsageRecord<TagUsage>(dbId);
    quint64 total = 0;
    if (usage) {
        for (const auto &entry : usage->scenesWithTag)
            total += entry.second.count();
    }
    return total;
}

bitvector stationsWithSkinTag(ObjectId tag, uint32_t dbId)
{
    const auto usage = committedUsageRecord<TagUsage>(dbId);
    return usage ? queryTagBits(usage->stationsWithSkinTag, tag) : bitvector();
}

// Filled by addEventToTags; the committed record is read, so it can lag behind an edit still in
// progress.
bitvector eventsForTag(ObjectId tag, uint32_t dbId)
{
    const auto usage = committedUsageRecord<TagUsage>(dbId);
    return usage ? queryTagBits(usage->eventsForTagLookup, tag) : bitvector();
}

const std::set<ObjectId> &universesOfController(ObjectId controller, uint32_t dbId)
{
    const auto usage = latestUsageRecord<UniverseUsage>(dbId);
    if (!usage)
        return queryEmptyIds();
    const auto found = usage->universesOfController.find(controller);
    return found == usage->universesOfController.end() ? queryEmptyIds() : found->second;
}

// The reverse of universesOfController. Universes without a controller are not entered in that map
// and give the invalid id.
ObjectId controllerOfUniverse(ObjectId universe, uint32_t dbId)
{
    const auto usage = latestUsageRecord<UniverseUsage>(dbId);
    if (!usage)
        return queryNone;
    // At most 40 controllers: a scan is cheaper than keeping a second map in step.
    for (const auto &entry : usage->universesOfController)
        if (entry.second.count(universe))
            return entry.first;
    return queryNone;
}

// The controller is part of the map key, so two controllers can use an equal UniverseKey for
// different universes.
ObjectId universeForKey(ObjectId controller, const UniverseKey &key, uint32_t dbId)
{
    const auto usage = latestUsageRecord<UniverseUsage>(dbId);
    return usage ? queryLookup(usage->universeByKey, std::make_pair(controller, key), queryNone) : queryNone;
}

// Which map answers depends on the kind of key, and so does the scope in which a key must be
// unique. The branches mirror updateUniverseKeyMaps, which fills these maps.
bool isUniverseKeyUsed(ObjectId controller, const UniverseKey &key, uint32_t dbId)
{
    const auto usage = latestUsageRecord<UniverseUsage>(dbId);
    if (!usage)
        return false;
    switch (key.kind) {
    case UniverseKey::Dmx:
    case UniverseKey::Pathport:
    case UniverseKey::ArtNet:
    case UniverseKey::Sacn: {
        const auto byKind = usage->numbersInUse.find(controller);
        if (byKind == usage->numbersInUse.end())
            return false;
        const auto bits = byKind->second.find(key.kind);
        // The number is narrowed to 16 bits just as it is when the bit is set, so both sides
        // address the same bit.
        return bits != byKind->second.end() && bits->second.testBit(quint16(key.number));
    }
    // A controller has one entry for this kind, so the number in the key plays no part.
    case UniverseKey::Dvi:
        return usage->universeOfController32.count(controller) > 0;
    // Here the number alone is the key: a number used under one controller is also in use for
    // every other.
    case UniverseKey::TemDmx:
        return usage->universeByNumber.count(key.number) > 0;
    case UniverseKey::Dali:
        return usage->universeByDeviceNumber.count(key.number) > 0;
    default:
        return false;
    }
}

// For a Dali universe the number in its key is the id of the remote device, which is why the
// device id can be looked up in universeByDeviceNumber.
ObjectId universeOfRemoteDevice(ObjectId device, uint32_t dbId)
{
    const auto usage = latestUsageRecord<UniverseUsage>(dbId);
    return usage ? queryLookup(usage->universeByDeviceNumber, quint32(device), queryNone) : queryNone;
}

// Builds the key from the power supply and the port and leaves its other fields at their defaults,
// then lets the record do the search.
ObjectId universeOfKinetPort(ObjectId supply, quint16 port, uint32_t dbId)
{
    const auto usage = latestUsageRecord<KinetPowerSupplyUsage>(dbId);
    if (!usage)
        return queryNone;
    UniverseKey key;
    key.kind = UniverseKey::Kinet;
    key.number = supply;
    key.port = port;
    return usage->universeForKinetKey(key);
}

// Identity 0 stands for no identity. setKinetPowerSupplyIdentity never stores it, and it is
// answered here without a record.
bool isKinetPowerSupplyUsed(quint32 identity, uint32_t dbId)
{
    if (identity == 0)
        return false;
    const auto usage = latestUsageRecord<KinetPowerSupplyUsage>(dbId);
    return usage && usage->supplyByIdentity.count(identity) > 0;
}

// Gives the array as well as the id of the host, since the id alone would not tell where to load
// the object from.
std::pair<ArrayId, ObjectId> deviceOfLink(ObjectId link, uint32_t dbId)
{
    const std::pair<ArrayId, ObjectId> none(queryNone, queryNone);
    const auto usage = latestUsageRecord<DaliInterfaceUsage>(dbId);
    return usage ? queryLookup(usage->hostOfLink, link, none) : none;
}

ObjectId remoteDeviceFor(ObjectId station, uint32_t dbId)
{
    const auto usage = committedUsageRecord<RemoteDeviceUsage>(dbId);
    return usage ? queryLookup(usage->deviceOfStation, station, queryNone) : queryNone;
}

bool isRemoteDeviceAddressUsed(const RemoteDeviceUsage::Address &address, uint32_t dbId)
{
    const auto usage = committedUsageRecord<RemoteDeviceUsage>(dbId);
    return usage && usage->deviceByAddress.count(address) > 0;
}

// The latest record is read through namedItem; a name that is not found gives the invalid id and
// item -1.
RemoteDeviceUsage::NamedItem remoteDeviceByName(quint8 letter, const QString &name, uint32_t dbId)
{
    return namedItem(ObjectAddress{dbId, UsageArray, RemoteDeviceUsage::Kind}, letter, name);
}

const bitvector &hostControllers(uint32_t dbId)
{
    const auto usage = committedUsageRecord<ControllerUsage>(dbId);
    return usage ? usage->hostControllers : queryEmptyBits();
}

// The flag chooses between the latest and the committed record, so a caller can compare the
// attachment before and during an edit.
ObjectId controllerAttachedTo(ObjectId host, bool latest, uint32_t dbId)
{
    const auto usage = queryRecord<ControllerUsage>(latest, dbId);
    if (!usage)
        return queryNone;
    const auto &byHost = usage->controllerByHost.get<ControllerUsage::ByHost>();
    const auto found = byHost.find(host);
    return found == byHost.end() ? queryNone : found->controller;
}

bool isLayoutOfController(ObjectId layout, uint32_t dbId)
{
    const auto usage = latestUsageRecord<ControllerUsage>(dbId);
    return usage && usage->controllerByLayout.count(layout) > 0;
}

ObjectId fixtureModelForKey(quint32 key, uint32_t dbId)
{
    const auto usage = latestUsageRecord<FixtureModelUsage>(dbId);
    if (!usage)
        return queryNone;
    const auto &byKey = usage->modelByKey.get<FixtureModelUsage::ByKey>();
    const auto found = byKey.find(key);
    return found == byKey.end() ? queryNone : found->model;
}

ObjectId groupForKey(quint32 key, uint32_t dbId)
{
    const auto usage = latestUsageRecord<GroupUsage>(dbId);
    return usage ? queryLookup(usage->groupByModelKey, key, queryNone) : queryNone;
}

quint32 instanceCountOfFixture(ObjectId fixture, uint32_t dbId)
{
    const auto usage = latestUsageRecord<FixtureInstanceUsage>(dbId);
    if (!usage)
        return 0;
    const auto found = usage->instancesOfFixture.find(fixture);
    return found == usage->instancesOfFixture.end() ? 0 : quint32(found->second.size());
}

// Adds to the set passed in and does not clear it, which is what lets collectFixtureInstancesOfAll
// gather many fixtures into one set.
void collectFixtureInstances(ObjectId fixture, bitvector &instances, uint32_t dbId)
{
    const auto usage = latestUsageRecord<FixtureInstanceUsage>(dbId);
    if (!usage)
        return;
    for (ObjectId instance : instancesOfFixture(*usage, fixture))
        instances.setBit(instance, false);
}

// Works on a record the caller already holds and returns that record's own set, not a copy.
const std::set<ObjectId> &instancesOfFixture(const FixtureInstanceUsage &usage, ObjectId fixture)
{
    const auto found = usage.instancesOfFixture.find(fixture);
    return found == usage.instancesOfFixture.end() ? queryEmptyIds() : found->second;
}

void collectFixtureInstancesOfAll(const bitvector &fixtures, bitvector &instances, uint32_t dbId)
{
    for (auto fixture = fixtures.find_first(); fixture != bitvector::npos; fixture = fixtures.find_next(fixture))
        collectFixtureInstances(ObjectId(fixture), instances, dbId);
}

// Counts the ids that takeFunctionId can still hand out.
quint32 freeFunctionCount(uint32_t dbId)
{
    const auto usage = latestUsageRecord<FunctionUsage>(dbId);
    return usage ? quint32(usage->freeFunctionIds.count()) : 0;
}

const std::map<qint32, ObjectId> &functionByLibraryIndex(uint32_t dbId)
{
    static const std::map<qint32, ObjectId> none;
    const auto usage = latestUsageRecord<FunctionUsage>(dbId);
    return usage ? usage->functionByLibraryIndex : none;
}

const ElementSets &elementsByTarget(FixOrGroupKey key, uint32_t dbId)
{
    const auto usage = latestUsageRecord<TimelineUsage>(dbId);
    if (!usage)
        return queryEmptyElementSets();
    const auto found = usage->elementsByTarget.find(key);
    return found == usage->elementsByTarget.end() ? queryEmptyElementSets() : found->second;
}

// Narrows elementsByTarget to one timeline; an unknown target and a timeline without it both give
// the empty set.
const std::set<quint32> &elementsByTargetInTimeline(FixOrGroupKey key, ObjectId timeline, uint32_t dbId)
{
    static const std::set<quint32> none;
    const ElementSets &byTimeline = elementsByTarget(key, dbId);
    const auto found = byTimeline.find(timeline);
    return found == byTimeline.end() ? none : found->second;
}

const std::map<ObjectId, std::map<qint32, qint32>> &targetUseCounts(uint32_t dbId)
{
    static const std::map<ObjectId, std::map<qint32, qint32>> none;
    const auto usage = latestUsageRecord<TimelineUsage>(dbId);
    return usage ? usage->targetUseCounts : none;
}

// The presence of an entry is enough, because updateTimelineTarget erases a count instead of
// leaving it at zero. Uses are counted for keys of kind 5 alone, so the id of a target of another
// kind reads as unused.
bool isTargetUnusedInTimeline(ObjectId timeline, qint32 target, uint32_t dbId)
{
    const auto &counts = targetUseCounts(dbId);
    const auto found = counts.find(timeline);
    return found == counts.end() || found->second.count(target) == 0;
}

// The outer key of the result is the timeline and the inner set holds the element numbers in it.
const ElementSets &elementsByStaticScene(ObjectId staticScene, uint32_t dbId)
{
    const auto usage = latestUsageRecord<TimelineUsage>(dbId);
    if (!usage)
        return queryEmptyElementSets();
    const auto found = usage->elementsByStaticScene.find(staticScene);
    return found == usage->elementsByStaticScene.end() ? queryEmptyElementSets() : found->second;
}

const ElementSets &elementsByMediaClip(ObjectId mediaClip, uint32_t dbId)
{
    const auto usage = latestUsageRecord<TimelineUsage>(dbId);
    if (!usage)
        return queryEmptyElementSets();
    const auto found = usage->elementsByMediaClip.find(mediaClip);
    return found == usage->elementsByMediaClip.end() ? queryEmptyElementSets() : found->second;
}

ObjectId sceneOfTimeline(ObjectId timeline, uint32_t dbId)
{
    const auto usage = latestUsageRecord<TimelineUsage>(dbId);
    return usage ? queryLookup(usage->sceneOfTimeline, timeline, queryNone) : queryNone;
}

ObjectId folderOfMediaClip(ObjectId clip, uint32_t dbId)
{
    const auto usage = latestUsageRecord<MediaClipUsage>(dbId);
    return usage ? queryLookup(usage->folderOfClip, clip, queryNone) : queryNone;
}

// A scene without events and a scene that was never added both give an empty set.
const bitvector &eventsOfScene(ObjectId scene, uint32_t dbId)
{
    const auto usage = committedUsageRecord<SceneUsage>(dbId);
    if (!usage)
        return queryEmptyBits();
    const auto found = usage->eventsOfScene.find(scene);
    return found == usage->eventsOfScene.end() ? queryEmptyBits() : found->second;
}

const std::set<ObjectId> &compositionsOfOwner(ObjectId owner, uint32_t dbId)
{
    const auto usage = latestUsageRecord<CompositionUsage>(dbId);
    if (!usage)
        return queryEmptyIds();
    const auto found = usage->compositionsByOwner.find(owner);
    return found == usage->compositionsByOwner.end() ? queryEmptyIds() : found->second;
}

// The stored address has 0 in its dbId field, not the dbId asked for here, so a caller that loads
// the owner must supply the project itself.
ObjectAddress ownerOfBackgroundElement(ObjectId element, uint32_t dbId)
{
    const auto usage = committedUsageRecord<LayoutUsage>(dbId);
    return usage ? queryLookup(usage->ownerOfBackgroundElement, element, ObjectAddress()) : ObjectAddress();
}

// Tests whether the feature has an entry and does not read the count in it. Offered and used
// features are counted in separate maps.
bool isGuiFeatureOffered(qint32 feature, uint32_t dbId)
{
    const auto usage = latestUsageRecord<GuiFeatureUsage>(dbId);
    return usage && usage->offeredFeatures.count(feature) > 0;
}

bool isGuiFeatureUsed(qint32 feature, uint32_t dbId)
{
    const auto usage = latestUsageRecord<GuiFeatureUsage>(dbId);
    return usage && usage->usedFeatures.count(feature) > 0;
}

} // namespace UsageTracker

// An instance stores its space and not its layout; the layout is worked out anew on each call by
// climbing to the top-level space.
quint32 FixtureInstance::layoutId(quint32 dbId) const
{
    return UsageTracker::layoutOfSpace(location.spaceId, dbId);
}
