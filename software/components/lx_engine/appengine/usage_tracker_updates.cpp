/*
 * Keeps the usage records in step with the project: when an object is added, removed, moved or
 * changed, the matching function here updates the reverse indexes that the queries read. Most
 * functions open one or more records for editing through usageEdit and change their maps, sets,
 * number pools and feature counts. Adds and removes come in pairs, and a remove must be given the
 * same keys, tags, space and controller that were recorded, or old entries stay behind. Counts of
 * offered and used features are shared by many callers, so an unpaired call shifts them for
 * everyone.
 */
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_exception.h"

namespace UsageTracker {

namespace {

constexpr ObjectId usageNone = Archive::INVALID_OBJECT;
constexpr ArrayId usageFixtureModelArray = 34;

// Runs the change on the record, or does nothing when the project has no
// record of that class yet.
template <class R, class Change> void usageEdit(uint32_t dbId, Change change)
{
    // The change runs at once, so lambdas may capture locals by reference. When there is no
    // record, a result captured this way keeps the value it had before the call.
    if (Archive::ObjectPtr<R> record = editUsageRecord<R>(R::Kind, dbId))
        change(*record);
}

// Number 0 is never a user number, and a number already taken (a duplicate
// in a damaged project) is not counted again: either would leave the pool's
// count off after the matching release.
void usageTakeNumber(FreeUserNumbers &pool, quint32 number)
{
    if (number != 0 && number < pool.capacity() && pool.isFree(number))
        pool.take(number, false);
}

// All feature counts go through here; the flag offered picks the map. Each add needs its own
// remove, because several objects can hold the same feature.
void usageAdjustFeature(bool offered, qint32 feature, bool add, uint32_t dbId)
{
    Archive::Database &database = Archive::Database::find(dbId);
    // While the database is delivering no count may change, so the call throws before a record is
    // opened.
    if (database.isDelivering())
        throw Archive::archive_exception(15, GuiFeatureUsage::Kind, UsageArray, database.dbId());
    const auto change = [&] {
        usageEdit<GuiFeatureUsage>(dbId, [&](GuiFeatureUsage &usage) {
            FeatureCounts &counts = offered ? usage.offeredFeatures : usage.usedFeatures;
            if (add)
                addFeatureCount(counts, feature);
            else
                removeFeatureCount(counts, feature);
        });
    };
    // Within a running transaction the count becomes part of it and shares its outcome. Without
    // one, the change needs a transaction of its own.
    if (database.inEditTransaction()) {
        change();
        return;
    }
    // A failed count of its own transaction is dropped, not reported.
    Archive::runInEditTransaction(change, {}, {}, dbId);
}

// The protocol rule; -1 for a kind without a feature.
qint32 usageProtocolFeature(quint16 protocolKind)
{
    // Each kind is a single bit and is compared as a whole, so 32 gives feature 24, while a mix
    // such as 6 (2 and 4) matches nothing and gives -1.
    switch (protocolKind) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 8:
        return 2;
    case 16:
        return 3;
    case 32:
        return 24;
    case 64:
        return 4;
    // Both kinds count toward one feature, and remote devices of letters m and n add to it too, so
    // it stays in use until the last of them is gone.
    case 128:
    case 256:
        return 36;
    default:
        return -1;
    }
}

// R is the record class of the used object; the referrer is stored as an array and id pair, so
// equal ids from different arrays stay apart.
template <class R> void usageReference(ObjectId used, ArrayId referrerArray, ObjectId referrer, bool add,
                                       uint32_t dbId)
{
    usageEdit<R>(dbId, [&](R &usage) {
        if (add)
            usage.references.add(used, referrerArray, referrer);
        else
            usage.references.remove(used, referrerArray, referrer);
    });
}

// Turns the array number of the used object into its record class. Arrays not listed are not
// tracked, and their references are dropped silently, so callers need not check first. The list
// must match referrersOf and isReferenced.
void usageRouteReference(ArrayId usedArray, ObjectId used, ArrayId referrerArray, ObjectId referrer, bool add,
                         uint32_t dbId)
{
    // An unset link is no reference, so callers can pass an object's field without testing it.
    if (used == usageNone)
        return;
    switch (usedArray) {
    case 5:
        return usageReference<GroupUsage>(used, referrerArray, referrer, add, dbId);
    case 6:
        return usageReference<StaticSceneUsage>(used, referrerArray, referrer, add, dbId);
    case 12:
        return usageReference<DaliInterfaceUsage>(used, referrerArray, referrer, add, dbId);
    case 14:
        return usageReference<TimelineUsage>(used, referrerArray, referrer, add, dbId);
    case 29:
        return usageReference<TriggerScriptUsage>(used, referrerArray, referrer, add, dbId);
    case 34:
        return usageReference<FixtureModelUsage>(used, referrerArray, referrer, add, dbId);
    case 40:
        return usageReference<IoModuleUsage>(used, referrerArray, referrer, add, dbId);
    case 41:
        return usageReference<IoMInstanceUsage>(used, referrerArray, referrer, add, dbId);
    default:
        return;
    }
}

// Takes the open record as a parameter so that it can run inside an edit the caller has begun.
void usageSceneTags(const bitvector &tags, ObjectId scene, bool add, TagUsage &usage)
{
    for (auto t = tags.find_first(); t != bitvector::npos; t = tags.find_next(t)) {
        // The index operator creates the set for a tag that has none yet, so scenes can be entered
        // before the tag itself was recorded.
        bitvector &scenes = usage.scenesWithTag[ObjectId(t)];
        if (add)
            scenes.setBit(scene, true);
        else
            scenes.clearBit(scene);
    }
}

void usageSkinTags(ObjectId station, const std::set<ObjectId> &tags, bool add, TagUsage &usage)
{
    for (ObjectId tag : tags) {
        bitvector &stations = usage.stationsWithSkinTag[tag];
        if (add)
            stations.setBit(station, true);
        else
            stations.clearBit(station);
    }
}

// Touch stations alone carry tagged skins; any other station gives an empty set. The set also
// folds repeated tags into one.
std::set<ObjectId> usageSkinTagsOf(const Station &station)
{
    std::set<ObjectId> tags;
    if (const auto *touch = dynamic_cast<const TouchStation *>(&station)) {
        for (const auto &skin : touch->taggedSkins)
            tags.insert(skin.first);
    }
    return tags;
}

// One edit covers all tags of the event, so the record is opened once, however many tags there
// are.
void usageEventTags(const bitvector &tags, ObjectId event, bool add, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) {
        for (auto t = tags.find_first(); t != bitvector::npos; t = tags.find_next(t)) {
            bitvector &events = usage.eventsForTagLookup[ObjectId(t)];
            if (add)
                events.setBit(event, true);
            else
                events.clearBit(event);
        }
    });
}

void usageSceneEvent(ObjectId event, ObjectId scene, bool add, uint32_t dbId)
{
    // No event to record; growing a set to bit 0xFFFFFFFF would take 512 MB.
    if (event == usageNone)
        return;
    usageEdit<SceneUsage>(dbId, [&](SceneUsage &usage) {
        // The entry must exist already: addScene creates it. An event for a scene that was never
        // added, or was already removed, is ignored and does not bring the scene back.
        const auto found = usage.eventsOfScene.find(scene);
        if (found == usage.eventsOfScene.end())
            return;
        if (add)
            found->second.setBit(event, true);
        else
            found->second.clearBit(event);
    });
}

// Maps the letter of a device to the features it offers: adding an e device raises 4, 9 and 10 by
// one each. Letters not in the table offer nothing beyond what addRemoteDevice counts for every
// device.
void usageRemoteDeviceOffers(quint8 letter, bool add, uint32_t dbId)
{
    static const std::map<quint8, std::vector<qint32>> offers = {
        {'e', {4, 9, 10}}, {'f', {4, 9, 10}}, {'g', {4, 9, 10}}, {'h', {16}}, {'k', {16}}, {'i', {11, 12, 13}},
    };
    const auto found = offers.find(letter);
    if (found == offers.end())
        return;
    for (qint32 feature : found->second)
        usageAdjustFeature(true, feature, add, dbId);
}

// The static scene (6) or media clip (7) that a content plays, {-1, -1} for
// anything else: the objects of the other content kinds are not indexed here.
std::pair<qint32, qint64> usageContentObject(const TimelineEl *content)
{
    // A null content means the element does not exist on that side of a change, before it was
    // added or after it was removed.
    if (!content)
        return {-1, -1};
    const ContentParameters &parameters = content->parameters;
    switch (parameters.kind()) {
    case 100:
        return {6, parameters.get<StaticSceneParameters>().staticSceneId};
    case 200:
        return {7, parameters.get<MediaParameters>().mediaClipId};
    default:
        return {-1, -1};
    }
}

// Takes the element out of the timeline's set and drops the set once it is empty, so a timeline
// listed under an object does use it. Missing levels are left as they are and not created.
void usageEraseElement(std::map<ObjectId, ElementSets> &byObject, ObjectId object, ObjectId timeline,
                       quint32 element)
{
    const auto found = byObject.find(object);
    if (found == byObject.end())
        return;
    const auto inTimeline = found->second.find(timeline);
    if (inTimeline == found->second.end())
        return;
    inTimeline->second.erase(element);
    if (inTimeline->second.empty())
        found->second.erase(inTimeline);
}

} // namespace

// Hands out the whole record for callers that read several maps of it; the pointer is null when
// the project has none.
Archive::ConstObjectPtr<SceneUsage> sceneUsage(uint32_t dbId)
{
    return latestUsageRecord<SceneUsage>(dbId);
}

Archive::ConstObjectPtr<StationUsage> stationUsage(uint32_t dbId)
{
    return latestUsageRecord<StationUsage>(dbId);
}

// Item numbers come with the device id, since one device can have many named items. The letter is
// part of the key, so the same name can be used once for each letter.
RemoteDeviceUsage::NamedItem namedItem(const ObjectAddress &record, quint8 letter, const QString &name)
{
    const Archive::ConstObjectPtr<RemoteDeviceUsage> usage(
        Archive::getLatestObject(record.arrayId, record.objectId, record.dbId));
    if (!usage)
        return {usageNone, -1};
    const auto found = usage->namedItems.find(RemoteDeviceUsage::NameKey(letter, name));
    return found == usage->namedItems.end() ? RemoteDeviceUsage::NamedItem(usageNone, -1) : found->second;
}

// Takes the address of the record and not just a dbId, which matches namedItem: both work on
// whichever record the caller names.
void removeNamedItems(const ObjectAddress &record, ObjectId device, qint32 item)
{
    const Archive::ObjectPtr<RemoteDeviceUsage> usage(
        Archive::editObject(record.arrayId, record.objectId, record.dbId));
    if (usage)
        usage->eraseNamedItems(device, item);
}

// Enters one element into a record that the caller holds open. It is not repeatable: a second call
// leaves the element sets unchanged but raises the use counts and feature counts again.
void recordTimelineElement(TimelineUsage &usage, const Timeline &timeline, quint32 element, uint32_t dbId)
{
    const ObjectId t = timeline.objectId();
    const TimelineEl &content = timeline.elementContent(element);
    const qint32 kind = content.parameters.kind();
    for (const FixOrGroupKey &key : content.targets) {
        usage.elementsByTarget[key][t].insert(element);
        // The element sets are kept for targets of every kind, the per-timeline counts for kind 5
        // only. updateTimelineTarget makes the same distinction and has to keep doing so.
        if (key.kind() == 5)
            ++usage.targetUseCounts[t][key.id()];
        if (kind == 200 && key.kind() == 19)
            addGuiFeatureUse(32, dbId);
        if (key.kind() == 13) {
            // The sub-number decides which features count: 0 gives 25 alone, 1 gives 25 and 26, 5
            // gives 35, 25 and 26, and 8 gives 25 alone again. adjustTargetFeatures uses the same
            // ranges.
            const quint8 b = key.subNumber();
            if (b >= 2 && b <= 7)
                addGuiFeatureUse(35, dbId);
            addGuiFeatureUse(25, dbId);
            if (b >= 1 && b <= 7)
                addGuiFeatureUse(26, dbId);
        }
    }
    // Content of other kinds has no object index and no feature of its own; its targets were
    // already recorded above.
    switch (kind) {
    case 14:
        addGuiFeatureUse(38, dbId);
        break;
    case 100:
        usage.elementsByStaticScene[ObjectId(content.parameters.get<StaticSceneParameters>().staticSceneId)][t].insert(
            element);
        break;
    case 200:
        usage.elementsByMediaClip[content.parameters.get<MediaParameters>().mediaClipId][t].insert(element);
        break;
    case 205:
        addGuiFeatureUse(29, dbId);
        break;
    default:
        break;
    }
}

// Counts the features of all targets of one content up or down. Called with the old content to
// remove and the new one to add, it carries a change of targets over to the counts.
void adjustTargetFeatures(const TimelineEl *content, bool add, uint32_t dbId)
{
    if (!content)
        return;
    // Target features always count as used, not as offered.
    const auto feature = [&](qint32 f) { usageAdjustFeature(false, f, add, dbId); };
    for (const FixOrGroupKey &key : content->targets) {
        if (key.kind() == 13) {
            const quint8 b = key.subNumber();
            if (b >= 2 && b <= 7)
                feature(35);
            feature(25);
            if (b >= 1 && b <= 7)
                feature(26);
        } else if (key.kind() == 19) {
            feature(32);
        }
    }
}

// Call it once for each reference that is set, and removeReference with the same four values when
// the reference is cleared.
void addReference(ArrayId usedArray, ObjectId used, ArrayId referrerArray, ObjectId referrer, uint32_t dbId)
{
    usageRouteReference(usedArray, used, referrerArray, referrer, true, dbId);
}

void removeReference(ArrayId usedArray, ObjectId used, ArrayId referrerArray, ObjectId referrer, uint32_t dbId)
{
    usageRouteReference(usedArray, used, referrerArray, referrer, false, dbId);
}

void addGuiFeatureUse(qint32 feature, uint32_t dbId)
{
    usageAdjustFeature(false, feature, true, dbId);
}

void removeGuiFeatureUse(qint32 feature, uint32_t dbId)
{
    usageAdjustFeature(false, feature, false, dbId);
}

void addOfferedFeature(qint32 feature, uint32_t dbId)
{
    usageAdjustFeature(true, feature, true, dbId);
}

void removeOfferedFeature(qint32 feature, uint32_t dbId)
{
    usageAdjustFeature(true, feature, false, dbId);
}

// A kind without a feature is skipped, since -1 is no feature number.
void addProtocolFeatureUse(quint16 protocolKind, uint32_t dbId)
{
    const qint32 feature = usageProtocolFeature(protocolKind);
    if (feature >= 0)
        addGuiFeatureUse(feature, dbId);
}

// Two records follow an instance: which instances a fixture has, and which space they lie in. Both
// must change together, as removeFixtureInstance does in reverse.
void addFixtureInstance(const FixtureInstance &instance, uint32_t dbId)
{
    usageEdit<FixtureInstanceUsage>(dbId,
                                    [&](FixtureInstanceUsage &usage) { addInstanceEntry(usage, instance); });
    addSpaceEntry(instance, dbId);
}

// Separate from addFixtureInstance so that code with an open record can enter many instances
// without a new edit for each.
void addInstanceEntry(FixtureInstanceUsage &usage, const FixtureInstance &instance)
{
    usage.instancesOfFixture[instance.fixture].insert(instance.objectId());
}

void removeFixtureInstance(const FixtureInstance &instance, uint32_t dbId)
{
    usageEdit<FixtureInstanceUsage>(dbId, [&](FixtureInstanceUsage &usage) {
        const auto found = usage.instancesOfFixture.find(instance.fixture);
        if (found == usage.instancesOfFixture.end())
            return;
        found->second.erase(instance.objectId());
        // An empty set is dropped, so the map holds no fixtures whose last instance is gone.
        if (found->second.empty())
            usage.instancesOfFixture.erase(found);
    });
    removeSpaceEntry(instance, dbId);
}

void addSpaceEntry(const FixtureInstance &instance, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) { addSpaceEntry(usage, instance, dbId); });
}

// Enters the instance in the member set of its space and counts it for its fixture. The fixture
// entry takes the space of the first instance recorded; later ones raise the count only. With
// instances of fixture 7 in space 3 and then in space 5, the entry is fixture 7, space 3, count 2.
void addSpaceEntry(SpaceUsage &usage, const FixtureInstance &instance, uint32_t dbId)
{
    usage.members(instance.location.spaceId, FixtureInstance::ARRAY_ID, dbId)
        .setBit(instance.objectId(), false);
    // Entries of a Boost multi-index container are read-only through an iterator. The count is
    // therefore changed with modify, which keeps the indexes consistent.
    auto &byFixture = usage.fixtureSpaces.get<SpaceUsage::ByFixture>();
    const auto found = byFixture.find(instance.fixture);
    if (found == byFixture.end())
        byFixture.insert(SpaceUsage::FixtureSpace{instance.fixture, instance.location.spaceId, 1});
    else
        byFixture.modify(found, [](SpaceUsage::FixtureSpace &entry) { ++entry.count; });
}

void removeSpaceEntry(const FixtureInstance &instance, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        // Uses find at both levels, so removing from a space that was never recorded does not
        // create an entry for it.
        const auto space = usage.membersOfSpace.find(instance.location.spaceId);
        if (space != usage.membersOfSpace.end()) {
            const auto members = space->second.find(FixtureInstance::ARRAY_ID);
            if (members != space->second.end())
                members->second.clearBit(instance.objectId());
        }
        auto &byFixture = usage.fixtureSpaces.get<SpaceUsage::ByFixture>();
        const auto found = byFixture.find(instance.fixture);
        if (found == byFixture.end())
            return;
        // The last instance takes the entry with it, so spaceOfFixture then gives the invalid id.
        // With more left, the count alone goes down.
        if (found->count < 2)
            byFixture.erase(found);
        else
            byFixture.modify(found, [](SpaceUsage::FixtureSpace &entry) { --entry.count; });
    });
}

// Tests for an empty set as well as for a missing one, so the answer does not depend on empty sets
// having been dropped.
bool fixtureHasInstances(ObjectId fixture, uint32_t dbId)
{
    const auto usage = latestUsageRecord<FixtureInstanceUsage>(dbId);
    if (!usage)
        return false;
    const auto found = usage->instancesOfFixture.find(fixture);
    return found != usage->instancesOfFixture.end() && !found->second.empty();
}

// A model with hue tables uses feature 38. That feature is shared with timeline content of kind
// 14, so its count is not the number of such models.
void addFixtureModel(const FixtureModel &model, uint32_t dbId)
{
    usageEdit<FixtureModelUsage>(dbId, [&](FixtureModelUsage &usage) {
        usage.modelByKey.insert(FixtureModelUsage::ModelEntry{model.spec.key.word(), model.objectId()});
    });
    if (!model.hueTables.isEmpty())
        addGuiFeatureUse(38, dbId);
}

// Called with the key alone, so the record has to supply the model id. The model must still be
// readable in one of its versions, because its hue tables decide whether the feature is released.
void removeFixtureModel(quint32 key, uint32_t dbId)
{
    ObjectId model = usageNone;
    usageEdit<FixtureModelUsage>(dbId, [&](FixtureModelUsage &usage) {
        auto &byKey = usage.modelByKey.get<FixtureModelUsage::ByKey>();
        const auto entry = byKey.find(key);
        if (entry == byKey.end())
            return;
        // The id is copied before the erase, since the iterator is no longer valid after it.
        model = entry->model;
        byKey.erase(entry);
    });
    // An unknown key, or a project without the record, leaves nothing to release.
    if (model == usageNone)
        return;
    // The caller may already have removed the model from its pending view.
    Archive::ConstObjectPtr<FixtureModel> object(Archive::getLatestObject(usageFixtureModelArray, model, dbId));
    if (!object)
        object = Archive::ConstObjectPtr<FixtureModel>(Archive::getObject(usageFixtureModelArray, model, dbId));
    if (object && !object->hueTables.isEmpty())
        removeGuiFeatureUse(38, dbId);
}

// A key that is already taken keeps its first group; emplace does not overwrite.
void addGroupKey(quint32 key, ObjectId group, uint32_t dbId)
{
    usageEdit<GroupUsage>(dbId, [&](GroupUsage &usage) { usage.groupByModelKey.emplace(key, group); });
}

void removeGroupKey(quint32 key, uint32_t dbId)
{
    usageEdit<GroupUsage>(dbId, [&](GroupUsage &usage) { usage.groupByModelKey.erase(key); });
}

// Overwrites an earlier function for the same index, unlike addGroupKey.
void setLibraryFunction(qint32 libraryIndex, ObjectId function, uint32_t dbId)
{
    usageEdit<FunctionUsage>(dbId, [&](FunctionUsage &usage) { usage.functionByLibraryIndex[libraryIndex] = function; });
}

// Hands out the lowest free id and marks it as taken in the same edit, so the next call cannot
// return it again. With 4 and 7 free it returns 4 and leaves 7. The invalid id means that no id is
// left or that there is no record.
ObjectId takeFunctionId(uint32_t dbId)
{
    ObjectId taken = usageNone;
    usageEdit<FunctionUsage>(dbId, [&](FunctionUsage &usage) {
        const auto first = usage.freeFunctionIds.find_first();
        if (first == bitvector::npos)
            return;
        usage.freeFunctionIds.reset(first);
        taken = ObjectId(first);
    });
    return taken;
}

// Enters the space as a child of its parent, which is the link queryChildSpaces follows downward.
// The sampler map is touched only when the space has a pixel matrix.
void addSpace(const Space &space, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        usage.members(space.location.spaceId, Space::ARRAY_ID, dbId).setBit(space.objectId(), false);
        if (space.pixelMatrixId != usageNone)
            usage.spaceOfSampler[space.pixelMatrixId] = space.objectId();
    });
}

// Must see the parent and pixel matrix that were recorded. If the space has been moved since,
// moveSpaceMember must have been called first, or the bit under the old parent stays set.
void removeSpace(const Space &space, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        const auto parent = usage.membersOfSpace.find(space.location.spaceId);
        if (parent != usage.membersOfSpace.end()) {
            const auto children = parent->second.find(Space::ARRAY_ID);
            if (children != parent->second.end())
                children->second.clearBit(space.objectId());
        }
        if (space.pixelMatrixId != usageNone)
            usage.spaceOfSampler.erase(space.pixelMatrixId);
    });
}

// Replaces any earlier space of the sampler, so a sampler belongs to one space at a time.
void setSamplerSpace(ObjectId sampler, ObjectId space, uint32_t dbId)
{
    if (sampler == usageNone)
        return;
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) { usage.spaceOfSampler[sampler] = space; });
}

void moveSpaceMember(ArrayId array, ObjectId object, ObjectId from, ObjectId to, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        // The bit is cleared before it is set. If from and to are the same space the object ends
        // up present; the other order would lose it.
        usage.members(from, array, dbId).clearBit(object);
        usage.members(to, array, dbId).setBit(object, false);
    });
}

// Touches three records: the events of the scene, its tags and its space. The empty event set has
// to be created here, because usageSceneEvent ignores scenes without one.
void addScene(const Scene &scene, uint32_t dbId)
{
    const ObjectId id = scene.objectId();
    usageEdit<SceneUsage>(dbId, [&](SceneUsage &usage) { usage.eventsOfScene.try_emplace(id); });
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usageSceneTags(scene.tags, id, true, usage); });
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        usage.members(scene.location.spaceId, Scene::ARRAY_ID, dbId).setBit(id, false);
    });
}

// Clears the scene from the tags it has now, so tags changed earlier must already have gone
// through addSceneToTags and removeSceneFromTags.
void removeScene(const Scene &scene, uint32_t dbId)
{
    const ObjectId id = scene.objectId();
    usageEdit<SceneUsage>(dbId, [&](SceneUsage &usage) { usage.eventsOfScene.erase(id); });
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usageSceneTags(scene.tags, id, false, usage); });
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        const auto space = usage.membersOfSpace.find(scene.location.spaceId);
        if (space == usage.membersOfSpace.end())
            return;
        const auto scenes = space->second.find(Scene::ARRAY_ID);
        if (scenes != space->second.end())
            scenes->second.clearBit(id);
    });
}

// For a change of tags on a scene that stays: pass just the tags that were gained here, and those
// that were lost to removeSceneFromTags.
void addSceneToTags(const bitvector &tags, ObjectId scene, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usageSceneTags(tags, scene, true, usage); });
}

void removeSceneFromTags(const bitvector &tags, ObjectId scene, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usageSceneTags(tags, scene, false, usage); });
}

// The first scene recorded for a timeline stays. To give the timeline to another scene, call
// removeSceneTimeline first.
void addSceneTimeline(ObjectId timeline, ObjectId scene, uint32_t dbId)
{
    usageEdit<TimelineUsage>(dbId, [&](TimelineUsage &usage) { usage.sceneOfTimeline.emplace(timeline, scene); });
}

void removeSceneTimeline(ObjectId timeline, uint32_t dbId)
{
    usageEdit<TimelineUsage>(dbId, [&](TimelineUsage &usage) { usage.sceneOfTimeline.erase(timeline); });
}

void addStation(const Station &station, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        usage.members(station.location.spaceId, Station::ARRAY_ID, dbId).setBit(station.objectId(), false);
    });
    // The helper would give an empty set for other stations; the test spares opening the tag
    // record for them.
    if (dynamic_cast<const TouchStation *>(&station))
        addSkinTags(station.objectId(), usageSkinTagsOf(station), dbId);
}

// The skin tags are read from the station passed in, so it must still carry those that were
// recorded.
void removeStation(const Station &station, uint32_t dbId)
{
    usageEdit<SpaceUsage>(dbId, [&](SpaceUsage &usage) {
        const auto space = usage.membersOfSpace.find(station.location.spaceId);
        if (space == usage.membersOfSpace.end())
            return;
        const auto stations = space->second.find(Station::ARRAY_ID);
        if (stations != space->second.end())
            stations->second.clearBit(station.objectId());
    });
    if (dynamic_cast<const TouchStation *>(&station))
        removeSkinTags(station.objectId(), usageSkinTagsOf(station), dbId);
}

// Takes the tags as a set, so a changed touch station can pass the difference and need not be
// removed and added again.
void addSkinTags(ObjectId station, const std::set<ObjectId> &tags, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usageSkinTags(station, tags, true, usage); });
}

void removeSkinTags(ObjectId station, const std::set<ObjectId> &tags, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usageSkinTags(station, tags, false, usage); });
}

void addTagSet(const TagSet &tagSet, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) {
        // Tag sets draw their numbers from one pool for the project, while each tag set has a pool
        // of its own for the numbers of its tags.
        usageTakeNumber(usage.userNumbers, tagSet.id.number());
        // The returned pool is not used here; the call is made for its effect on tagNumbersBySet.
        poolOf(usage.tagNumbersBySet, tagSet.objectId());
        ++usage.tagSetCountByKind[quint8(tagSet.getType())];
    });
}

void removeTagSet(const TagSet &tagSet, uint32_t dbId)
{
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) {
        usage.tagNumbersBySet.erase(tagSet.objectId());
        const auto count = usage.tagSetCountByKind.find(quint8(tagSet.getType()));
        // The count stops at zero, so removing a set that was never counted cannot push it below.
        if (count != usage.tagSetCountByKind.end() && count->second > 0)
            --count->second;
        usage.userNumbers.release(tagSet.id.number());
    });
}

// The tag number is taken from the pool of its own set, so tags in different sets can share a
// number. The empty sets made for the tag keep what is already there, because scenes, stations or
// events may have been entered under it earlier.
void addTag(const Tag &tag, ObjectId tagSet, uint32_t dbId)
{
    const ObjectId id = tag.objectId();
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) {
        usage.setOfTag[id] = tagSet;
        usageTakeNumber(poolOf(usage.tagNumbersBySet, tagSet), tag.id.number());
        usage.scenesWithTag.try_emplace(id);
        usage.stationsWithSkinTag.try_emplace(id);
        usage.eventsForTagLookup.try_emplace(id);
        if (const auto *days = dynamic_cast<const DaysOfWeekTag *>(&tag)) {
            for (int d = 0; d < DaysOfWeekTag::NO_DAY; ++d) {
                // A tag can cover several days and becomes the tag of each of them, replacing the
                // one recorded before.
                if (days->hasDay(d))
                    usage.tagOfWeekday[size_t(d)] = qint32(id);
            }
        }
    });
}

void removeTag(const Tag &tag, uint32_t dbId)
{
    const ObjectId id = tag.objectId();
    // The days to clear are taken from this stored object and not from the tag passed in. It is
    // loaded before the record is edited.
    const Archive::ConstObjectPtr<DaysOfWeekTag> committed(Archive::getObject(Tag::ARRAY_ID, id, dbId));
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) {
        const auto set = usage.setOfTag.find(id);
        if (set != usage.setOfTag.end()) {
            // The set is found through setOfTag, so the caller need not know it. The number must
            // be released before the entry is erased, because the erase makes the iterator
            // invalid.
            poolOf(usage.tagNumbersBySet, set->second).release(tag.id.number());
            usage.setOfTag.erase(set);
        }
        if (committed) {
            for (int d = 0; d < DaysOfWeekTag::NO_DAY; ++d) {
                if (committed->hasDay(d))
                    usage.tagOfWeekday[size_t(d)] = -1;
            }
        }
        usage.scenesWithTag.erase(id);
        usage.eventsForTagLookup.erase(id);
    });
}

// Days beyond 6 are ignored, the same limit as in dayOfWeekTag. Passing the invalid id stores -1
// and so clears the day.
void setDayOfWeekTag(ObjectId tag, quint32 weekday, uint32_t dbId)
{
    if (weekday > 6)
        return;
    usageEdit<TagUsage>(dbId, [&](TagUsage &usage) { usage.tagOfWeekday[weekday] = qint32(tag); });
}

void addEventToTags(const bitvector &tags, ObjectId event, uint32_t dbId)
{
    usageEventTags(tags, event, true, dbId);
}

void removeEventFromTags(const bitvector &tags, ObjectId event, uint32_t dbId)
{
    usageEventTags(tags, event, false, dbId);
}

// Has an effect only between addScene and removeScene for the same scene.
void addSceneEventUse(ObjectId event, ObjectId scene, uint32_t dbId)
{
    usageSceneEvent(event, scene, true, dbId);
}

void removeSceneEventUse(ObjectId event, ObjectId scene, uint32_t dbId)
{
    usageSceneEvent(event, scene, false, dbId);
}

// Three steps: the universe goes into the controller's set and the key map, then into the map for
// its kind of key, and its protocol is counted as a used feature. To change a key or controller,
// remove the universe with the old values and add it with the new ones.
void addUniverse(const Universe &universe, uint32_t dbId)
{
    const ObjectId controller = universe.controllerId();
    usageEdit<UniverseUsage>(dbId, [&](UniverseUsage &usage) {
        // A universe without a controller stays out of the controller sets, yet its key is still
        // recorded under the invalid controller id.
        if (controller != usageNone)
            usage.universesOfController[controller].insert(universe.objectId());
        usage.universeByKey[{controller, universe.key()}] = universe.objectId();
    });
    updateUniverseKeyMaps(universe, true, dbId);
    addProtocolFeatureUse(universe.key().kind, dbId);
}

// Undoes the steps of addUniverse in the same order. The universe must still have its recorded key
// and controller, since both serve to find the entries.
void removeUniverse(const Universe &universe, uint32_t dbId)
{
    const ObjectId controller = universe.controllerId();
    usageEdit<UniverseUsage>(dbId, [&](UniverseUsage &usage) {
        const auto found = usage.universesOfController.find(controller);
        if (found != usage.universesOfController.end()) {
            found->second.erase(universe.objectId());
            // A controller without universes is dropped, which also keeps the scan in
            // controllerOfUniverse short.
            if (found->second.empty())
                usage.universesOfController.erase(found);
        }
        usage.universeByKey.erase({controller, universe.key()});
    });
    updateUniverseKeyMaps(universe, false, dbId);
    const qint32 feature = usageProtocolFeature(universe.key().kind);
    if (feature >= 0)
        removeGuiFeatureUse(feature, dbId);
}

// Each kind of key has its own map, and isUniverseKeyUsed and the other universe queries rely on
// this split. Entries are found by key on removal, except for Kinet, where the universe id is
// used.
void updateUniverseKeyMaps(const Universe &universe, bool add, uint32_t dbId)
{
    const UniverseKey &key = universe.key();
    const ObjectId controller = universe.controllerId();
    const ObjectId id = universe.objectId();
    switch (key.kind) {
    case UniverseKey::Dmx:
    case UniverseKey::Pathport:
    case UniverseKey::ArtNet:
    case UniverseKey::Sacn:
        usageEdit<UniverseUsage>(dbId, [&](UniverseUsage &usage) {
            // Narrowed to 16 bits, as in isUniverseKeyUsed; a different width in one of the two
            // would test another bit than was set.
            const quint16 number = quint16(key.number);
            if (add) {
                auto &byKind = usage.numbersInUse[controller];
                // The bit set of a kind is created at its full size when the controller first uses
                // that kind.
                auto bits = byKind.find(key.kind);
                if (bits == byKind.end())
                    bits = byKind.emplace(key.kind, bitvector(UniverseUsage::NumberBits)).first;
                bits->second.setBit(number, false);
                return;
            }
            // A number that was never recorded leaves the records as they are.
            const auto byKind = usage.numbersInUse.find(controller);
            if (byKind == usage.numbersInUse.end())
                return;
            const auto bits = byKind->second.find(key.kind);
            if (bits != byKind->second.end())
                bits->second.clearBit(number);
        });
        break;
    case UniverseKey::Kinet:
        usageEdit<KinetPowerSupplyUsage>(dbId, [&](KinetPowerSupplyUsage &usage) {
            if (add)
                usage.insertKinetKey(id, key);
            else
                usage.eraseKinetUniverse(id);
        });
        break;
    // The controller is the key, so it holds one universe of this kind at a time and a second one
    // replaces the first.
    case UniverseKey::Dvi:
        usageEdit<UniverseUsage>(dbId, [&](UniverseUsage &usage) {
            if (add)
                usage.universeOfController32[controller] = id;
            else
                usage.universeOfController32.erase(controller);
        });
        break;
    case UniverseKey::TemDmx:
        usageEdit<UniverseUsage>(dbId, [&](UniverseUsage &usage) {
            if (add)
                usage.universeByNumber[key.number] = id;
            else
                usage.universeByNumber.erase(key.number);
        });
        break;
    // The number is the id of the remote device, which universeOfRemoteDevice relies on.
    case UniverseKey::Dali:
        usageEdit<UniverseUsage>(dbId, [&](UniverseUsage &usage) {
            if (add)
                usage.universeByDeviceNumber[key.number] = id;
            else
                usage.universeByDeviceNumber.erase(key.number);
        });
        break;
    default:
        break;
    }
}

// Marks the stored total as out of date and leaves it in place. A controller without a stored
// total needs no mark.
void invalidatePatchTotal(ObjectId controller, uint32_t dbId)
{
    const Archive::ObjectPtr<ControllerUsage> usage(Archive::editObject(UsageArray, ControllerUsage::Kind, dbId));
    if (!usage)
        return;
    const auto found = usage->patchTotals.find(controller);
    if (found != usage->patchTotals.end())
        found->second.stale = true;
}

// Identity 0 means that none is set and is ignored, so supplies without an identity do not
// collide. An identity already taken keeps its first supply.
void setKinetPowerSupplyIdentity(quint32 identity, ObjectId supply, bool add, uint32_t dbId)
{
    if (identity == 0)
        return;
    usageEdit<KinetPowerSupplyUsage>(dbId, [&](KinetPowerSupplyUsage &usage) {
        if (add)
            usage.supplyByIdentity.emplace(identity, supply);
        else
            usage.supplyByIdentity.erase(identity);
    });
}

// Records a device under its address and its item names, then counts what its letter offers or
// uses. Adding a j device, for instance, raises offered feature 17 and used feature 5. Each step
// has its counterpart in removeRemoteDevice, so a new letter needs a case in both.
void addRemoteDevice(const RemoteDevice &device, uint32_t dbId)
{
    const ObjectId id = device.objectId();
    const quint8 letter = device.key().type;
    addOfferedFeature(17, dbId);
    setRemoteDeviceAddress({letter, device.key().variant}, id, dbId);
    if (const Archive::ObjectPtr<RemoteDeviceUsage> usage{
            Archive::editObject(UsageArray, RemoteDeviceUsage::Kind, dbId)}) {
        const auto &items = device.deviceAssignments();
        // The map key is the item number and the value its name; the record is searched the other
        // way round, by letter and name.
        for (auto it = items.constBegin(); it != items.constEnd(); ++it)
            usage->insertNamedItem(letter, it.value(), id, qint32(it.key()));
    }
    usageRemoteDeviceOffers(letter, true, dbId);
    switch (letter) {
    case 'j':
        addGuiFeatureUse(5, dbId);
        // The link is optional. When set, deviceOfLink can lead from it back to this device.
        if (device.linkedObjectId() != usageNone) {
            usageEdit<DaliInterfaceUsage>(dbId, [&](DaliInterfaceUsage &usage) {
                usage.hostOfLink[device.linkedObjectId()] = {RemoteDevice::ARRAY_ID, id};
            });
        }
        break;
    case 'm':
    case 'n':
        addGuiFeatureUse(36, dbId);
        break;
    case 'o':
    case 'p':
    case 'q':
        // The station is optional as well. If it already has a device, emplace keeps that one.
        if (device.stationId() != usageNone) {
            const Archive::ObjectPtr<RemoteDeviceUsage> usage(
                Archive::editObject(UsageArray, RemoteDeviceUsage::Kind, dbId));
            if (usage)
                usage->deviceOfStation.emplace(device.stationId(), id);
        }
        break;
    default:
        break;
    }
}

// Relies on the device still having the key, link and station it was added with, since these find
// the entries to erase.
void removeRemoteDevice(const RemoteDevice &device, uint32_t dbId)
{
    const ObjectId id = device.objectId();
    const quint8 letter = device.key().type;
    removeOfferedFeature(17, dbId);
    // Passing the invalid id as the device erases the address.
    setRemoteDeviceAddress({letter, device.key().variant}, usageNone, dbId);
    removeNamedItems(ObjectAddress{dbId, UsageArray, RemoteDeviceUsage::Kind}, id, -1);
    usageRemoteDeviceOffers(letter, false, dbId);
    switch (letter) {
    case 'j':
        if (device.linkedObjectId() != usageNone) {
            usageEdit<DaliInterfaceUsage>(dbId,
                                          [&](DaliInterfaceUsage &usage) { usage.hostOfLink.erase(device.linkedObjectId()); });
        }
        removeGuiFeatureUse(5, dbId);
        break;
    case 'm':
    case 'n':
        removeGuiFeatureUse(36, dbId);
        break;
    case 'o':
    case 'p':
    case 'q':
        if (device.stationId() != usageNone) {
            const Archive::ObjectPtr<RemoteDeviceUsage> usage(
                Archive::editObject(UsageArray, RemoteDeviceUsage::Kind, dbId));
            if (usage)
                usage->deviceOfStation.erase(device.stationId());
        }
        break;
    default:
        break;
    }
}

// One function sets and clears: a valid device replaces whatever was at the address, and the
// invalid id frees it for isRemoteDeviceAddressUsed.
void setRemoteDeviceAddress(const RemoteDeviceUsage::Address &address, ObjectId device, uint32_t dbId)
{
    const Archive::ObjectPtr<RemoteDeviceUsage> usage(Archive::editObject(UsageArray, RemoteDeviceUsage::Kind, dbId));
    if (!usage)
        return;
    if (device == usageNone)
        usage->deviceByAddress.erase(address);
    else
        usage->deviceByAddress[address] = device;
}

// Items without a name are not indexed, so they cannot be found by name or clash with each other.
// For a rename, call removeRemoteDeviceNames first and then this.
void addRemoteDeviceName(ObjectId device, qint32 item, quint8 letter, const QString &name, uint32_t dbId)
{
    if (name.isEmpty())
        return;
    const Archive::ObjectPtr<RemoteDeviceUsage> usage(Archive::editObject(UsageArray, RemoteDeviceUsage::Kind, dbId));
    if (usage)
        usage->insertNamedItem(letter, name, device, item);
}

void removeRemoteDeviceNames(ObjectId device, qint32 item, uint32_t dbId)
{
    removeNamedItems(ObjectAddress{dbId, UsageArray, RemoteDeviceUsage::Kind}, device, item);
}

void addBackgroundElementOwner(ObjectId element, ArrayId array, ObjectId owner, uint32_t dbId)
{
    usageEdit<LayoutUsage>(dbId, [&](LayoutUsage &usage) {
        // The dbId field is stored as 0, so the address names the owner within its project only.
        // An element that already has an owner keeps it.
        usage.ownerOfBackgroundElement.emplace(element, ObjectAddress{0, array, owner});
    });
}

void removeBackgroundElementOwner(ObjectId element, uint32_t dbId)
{
    usageEdit<LayoutUsage>(dbId, [&](LayoutUsage &usage) { usage.ownerOfBackgroundElement.erase(element); });
}

// Returns the current number and moves the counter on: with 12 stored it returns 12 and leaves 13.
// The result is -1 when the project has no record.
qint32 nextMediaClipNumber(uint32_t dbId)
{
    qint32 number = -1;
    usageEdit<MediaClipUsage>(dbId, [&](MediaClipUsage &usage) { number = usage.nextNumber++; });
    return number;
}

// Replaces the folder recorded before, so moving a clip needs no clearMediaClipFolder in between.
void setMediaClipFolder(ObjectId clip, ObjectId folder, uint32_t dbId)
{
    usageEdit<MediaClipUsage>(dbId, [&](MediaClipUsage &usage) { usage.folderOfClip[clip] = folder; });
}

void clearMediaClipFolder(ObjectId clip, uint32_t dbId)
{
    usageEdit<MediaClipUsage>(dbId, [&](MediaClipUsage &usage) { usage.folderOfClip.erase(clip); });
}

// Follows one target of one element. It does not touch the feature counts, which
// adjustTargetFeatures keeps, nor the object maps of updateTimelineElementUse, so a change of
// content may need all of them.
void updateTimelineTarget(FixOrGroupKey key, ObjectId timeline, quint32 element, bool add, uint32_t dbId)
{
    usageEdit<TimelineUsage>(dbId, [&](TimelineUsage &usage) {
        const qint32 target = key.id();
        if (add) {
            // The set ignores an element entered twice, but the count below does not, so call this
            // once for each target gained.
            usage.elementsByTarget[key][timeline].insert(element);
            if (key.kind() == 5)
                ++usage.targetUseCounts[timeline][target];
            return;
        }
        const auto byKey = usage.elementsByTarget.find(key);
        if (byKey != usage.elementsByTarget.end()) {
            const auto inTimeline = byKey->second.find(timeline);
            if (inTimeline != byKey->second.end()) {
                inTimeline->second.erase(element);
                // Emptied levels are dropped from the inside out, so a key in the map means that
                // the target is used somewhere.
                if (inTimeline->second.empty())
                    byKey->second.erase(inTimeline);
            }
            if (byKey->second.empty())
                usage.elementsByTarget.erase(byKey);
        }
        if (key.kind() != 5)
            return;
        const auto counts = usage.targetUseCounts.find(timeline);
        if (counts == usage.targetUseCounts.end())
            return;
        const auto count = counts->second.find(target);
        if (count == counts->second.end())
            return;
        // With two elements on a target the count is 2: the first removal lowers it to 1, the
        // second erases it, and the timeline goes too if nothing else is counted in it.
        // isTargetUnusedInTimeline depends on no zero being left.
        if (count->second < 2) {
            counts->second.erase(count);
            if (counts->second.empty())
                usage.targetUseCounts.erase(counts);
        } else {
            --count->second;
        }
    });
}

// Pass null as the old content for a new element and null as the new content for a removed one.
void updateTimelineElementUse(ObjectId timeline, quint32 element, const TimelineEl *oldContent,
                              const TimelineEl *newContent, uint32_t dbId)
{
    const auto oldPair = usageContentObject(oldContent);
    const auto newPair = usageContentObject(newContent);
    // Comparing kind and id together catches a change of either. Going from static scene 8 to
    // media clip 3 compares {6, 8} with {7, 3}, so the element leaves one map and enters the
    // other. With equal pairs the record is not opened.
    if (oldPair != newPair) {
        usageEdit<TimelineUsage>(dbId, [&](TimelineUsage &usage) {
            if (oldPair.first == 6)
                usageEraseElement(usage.elementsByStaticScene, ObjectId(oldPair.second), timeline, element);
            else if (oldPair.first == 7)
                usageEraseElement(usage.elementsByMediaClip, ObjectId(oldPair.second), timeline, element);
            if (newPair.first == 6)
                usage.elementsByStaticScene[ObjectId(newPair.second)][timeline].insert(element);
            else if (newPair.first == 7)
                usage.elementsByMediaClip[ObjectId(newPair.second)][timeline].insert(element);
        });
    }
    // Runs even when the played object is the same, because the targets may have changed. Features
    // found in both contents go down and up again and end at the same count.
    adjustTargetFeatures(oldContent, false, dbId);
    adjustTargetFeatures(newContent, true, dbId);
}

} // namespace UsageTracker
