/*
 * Repairs references after upgrade steps have removed or changed objects, and offers small helpers
 * that add a DVI universe or refresh DALI keys. The functions work on the database of the given id
 * and take an object for editing only once it is known to need a change. removeTagSetWithTags is
 * the one that chains others: it removes the set and its tags, then has scenes and touch stations
 * forget the tag ids. Some checks use the latest view and others the committed one, so a caller
 * must know which of the two it needs.
 */
#include "orbisk/project/upgrade_cleanup.h"

#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/universe.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace ProjectUpgrade {

namespace {
constexpr quint8 UpgradeDaliFixtureKind = 7;
constexpr quint8 UpgradeNoDaliType = 255;
constexpr Archive::ArrayId UpgradeStationArray = 50;
} // namespace

void clearMissingSpacePixelMatrices(quint32 dbId)
{
    auto spaces = Archive::objects<Space>(dbId);
    while (spaces.next()) {
        const Archive::ObjectPtr<Space> &space = spaces.current();
        // The latest view is needed here, because the matrices were removed earlier in the same
        // transaction.
        if (Archive::getLatestObject<PixelMatrix>(space->pixelMatrixId, dbId).isValid())
            continue;
        if (auto editable = Archive::editObject<Space>(space->objectId(), dbId))
            editable->pixelMatrixId = 0xFFFFFFFF;
    }
}

void addDviUniverse(quint32 dbId, quint32 controllerId, quint16 universeNumber)
{
    UniverseKey key;
    key.kind = UniverseKey::Dvi;
    key.number = universeNumber;
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(new Universe(controllerId, key)),
                                                   0, 0);
    // The invalid id asks for no particular slot; the id given to the universe is not needed
    // afterwards.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Universe::ARRAY_ID, id, object, dbId);
}

// Rebuilds the entries one by one, because the type is part of the key and a key in a set cannot
// be changed in place. Source and destination must be different objects: clearing the
// destination's entries would otherwise empty the source before it is read. The answer is true
// even when every type was already right.
bool rederiveDaliTargets(quint32 dbId, const Look &source, Look &destination)
{
    destination = source;
    destination.clearEntries();
    bool met = false;
    for (const LookFragment &entry : source.entries()) {
        LookFragment copy = entry;
        copy.content.targets.clear();
        for (const FixOrGroupKey &key : entry.content.targets) {
            FixOrGroupKey result = key;
            if (key.kind() == UpgradeDaliFixtureKind) {
                met = true;
                const auto fixture = Archive::getLatestObject<Fixture>(key.id(), dbId);
                // A fixture that no longer exists gives type 255, so its key stays in the look
                // without a DALI type.
                const quint8 type = fixture ? fixture->daliColourKind() : UpgradeNoDaliType;
                result = FixOrGroupKey(UpgradeDaliFixtureKind, key.id(), type);
            }
            // Two keys of one fixture that differed only in type become equal here and merge into
            // one.
            copy.content.targets.insert(result);
        }
        destination.appendEntry(copy);
    }
    return met;
}

bool isObjectMissing(quint32 dbId, Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    return !Archive::getObject(arrayId, objectId, dbId).isValid();
}

// Tabs keep their order. With tabs 3, 7 and 9, 7 missing and 7 current, the list becomes 3 and 9
// and the current tab 3; with no tab left the current one becomes 0xFFFFFFFF.
void pruneTabBarState(quint32 dbId, AbstractTabBarState &state, Archive::ArrayId tabArray)
{
    QList<quint32> tabs = state.tabs;
    tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                              [&](quint32 id) { return isObjectMissing(dbId, tabArray, id); }),
               tabs.end());
    state.tabs = tabs;
    if (isObjectMissing(dbId, tabArray, state.currentTab))
        state.currentTab = tabs.isEmpty() ? 0xFFFFFFFF : tabs.first();
}

void setFrameArrayTargetId(quint32 dbId, Archive::ObjectId frameArrayId, quint32 value)
{
    if (auto frameArray = Archive::editObject<FrameArray>(frameArrayId, dbId))
        frameArray->setPixelMatrixId(value);
}

// The order is set, tags, references. The tag ids are still read through the handle after the set
// itself has been removed.
void removeTagSetWithTags(Archive::ObjectId tagSetId, quint32 dbId)
{
    const auto tagSet = Archive::getObject<TagSet>(tagSetId, dbId);
    if (!tagSet)
        return;
    Archive::removeObject(TagSet::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(tagSet), dbId);
    std::vector<quint32> tags;
    for (quint32 tagId : tagSet->tagIds) {
        // Noted before the tag is looked up, so that references to a tag that is already gone are
        // cleared as well.
        tags.push_back(tagId);
        const auto tag = Archive::getObject<Tag>(tagId, dbId);
        if (tag)
            Archive::removeObject(Tag::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(tag), dbId);
    }
    clearTagsFromScenes(tags, dbId);
    clearTagsFromTouchStations(tags, dbId);
}

// An empty list returns at once. Otherwise a scene is taken for editing only when it carries at
// least one of the tags, and then loses all of them in one edit.
void clearTagsFromScenes(const std::vector<quint32> &tagIds, quint32 dbId)
{
    if (tagIds.empty())
        return;
    auto scenes = Archive::editObjects<Scene>(dbId);
    while (scenes.next()) {
        const Archive::ObjectPtr<Scene> &scene = scenes.current();
        const bool tagged = std::any_of(tagIds.begin(), tagIds.end(),
                                        [&](quint32 tag) { return scene->tags.testBit(tag); });
        if (!tagged)
            continue;
        Archive::ObjectPtr<Scene> editable(scenes.array().editObject(scene->objectId()));
        if (!editable)
            continue;
        for (quint32 tag : tagIds)
            editable->tags.clearBit(tag);
    }
}

// Works like clearTagsFromScenes, but the references are entries of taggedSkins keyed by tag id. A
// database without the station array has nothing to clear.
void clearTagsFromTouchStations(const std::vector<quint32> &tagIds, quint32 dbId)
{
    if (tagIds.empty())
        return;
    Archive::ArchiveArray *array = Archive::findArray(UpgradeStationArray, dbId);
    if (!array)
        return;
    Archive::EditIterator<TouchStation> stations(*array);
    while (stations.next()) {
        const Archive::ObjectPtr<TouchStation> &station = stations.current();
        const bool listed = std::any_of(tagIds.begin(), tagIds.end(),
                                        [&](quint32 tag) { return station->taggedSkins.count(tag) != 0; });
        if (!listed)
            continue;
        Archive::ObjectPtr<TouchStation> editable(stations.array().editObject(station->objectId()));
        if (!editable)
            continue;
        for (quint32 tag : tagIds)
            editable->taggedSkins.erase(tag);
    }
}

} // namespace ProjectUpgrade
