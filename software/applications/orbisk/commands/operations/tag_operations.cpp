/*
 * Changes tags and tag sets in the archive and keeps the usage tracker in step with them. The
 * tracker answers which scenes, stations, events and set refer to a tag, so deleteTag() asks it,
 * clears those references and only then removes the tag, from the archive first and from the
 * tracker last. deleteTagSet() runs deleteTag() for each tag of the set, and that in turn runs
 * deleteEventsOfTag().
 */
#include "orbisk/commands/operations/tag_operations.h"

#include "lx_gui/operations/binding_cleanup.h"
#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/object_slots.h"
#include "lx_gui/operations/scheduling_event_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/typed_access.h"

#include <set>

namespace LumekOperations {

namespace {

constexpr quint32 tagOpsTagsPerSet = 10;

std::set<Archive::ObjectId> tagOpsSkinTagsOf(const TouchStation &station)
{
    std::set<Archive::ObjectId> tags;
    for (const auto &skin : station.taggedSkins)
        tags.insert(skin.first);
    return tags;
}

// Touch stations are kept in the array of Station, hence its ARRAY_ID with the type TouchStation.
// The result can be null, which both callers test.
Archive::ObjectPtr<TouchStation> tagOpsEditTouchStation(Archive::ObjectId id)
{
    return VastelOperations::editProjectObject<TouchStation>(Station::ARRAY_ID, id);
}

} // namespace

bool confirmTagCapacity(quint64 count)
{
    return confirmCapacity(Tag::ARRAY_ID, count);
}

bool tagSetHasRoom(Archive::ObjectId tagSetId, quint32 count)
{
    const auto set = Archive::getLatestObject<TagSet>(tagSetId, 0);
    // The size is compared first because the subtraction is unsigned: with 11 tags, 10 - 11 would
    // wrap to a huge number and pass. With 8 tags a count of 2 fits and 3 does not.
    return set && set->tagIds.size() <= tagOpsTagsPerSet && tagOpsTagsPerSet - set->tagIds.size() >= count;
}

quint32 tagCountOfSet(Archive::ObjectId tagSetId)
{
    const auto set = Archive::getLatestObject<TagSet>(tagSetId, 0);
    return set ? quint32(set->tagIds.size()) : 0;
}

void addTagToSet(Tag &tag, Archive::ObjectId tagSetId)
{
    // The number is set before addTag() hands the tag to the tracker.
    tag.id.setNumber(UsageTracker::peekUserNumber(Tag::ARRAY_ID, tagSetId, 0));
    if (const auto set = Archive::editObject<TagSet>(tagSetId, 0))
        set->insertTag(qint32(tag.objectId()), -1);
    UsageTracker::addTag(tag, tagSetId, 0);
}

void deleteEventsOfTag(Archive::ObjectId tagId)
{
    // A copy of the ids, needed twice: to remove the events and, once they are gone, to clear them
    // from the tag.
    const bitvector events = UsageTracker::eventsForTag(tagId, 0);
    if (events.none())
        return;
    for (auto id = events.find_first(); id != bitvector::npos; id = events.find_next(id))
        VastelOperations::removeSchedulingEvent(Archive::ObjectId(id));
    const auto tag = Archive::editObject<Tag>(tagId, 0);
    // For a missing tag both casts give null and nothing is left to clear.
    if (auto *scheduled = dynamic_cast<AutoScheduledObject *>(tag.get())) {
        // The id may be 0xFFFFFFFF, which lies beyond the bits, so its range is checked before
        // test(). An id that is not among the removed events stays.
        if (scheduled->scheduledEventId < events.size() && events.test(scheduled->scheduledEventId))
            scheduled->scheduledEventId = 0xFFFFFFFF;
    } else if (auto *complex = dynamic_cast<ComplexScheduleTag *>(tag.get())) {
        for (auto id = events.find_first(); id != bitvector::npos; id = events.find_next(id))
            complex->removeEvent(quint32(id));
    }
}

void deleteTag(Archive::ObjectId tagId)
{
    const bitvector scenes = UsageTracker::scenesWithTag(tagId, 0);
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        if (const auto scene = Archive::editObject<Scene>(Archive::ObjectId(id), 0))
            scene->setTag(qint32(tagId), false);
    }
    // Runs while the tag still exists, because it edits the tag to forget the event ids.
    deleteEventsOfTag(tagId);
    const bitvector stations = UsageTracker::stationsWithSkinTag(tagId, 0);
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        if (const auto station = tagOpsEditTouchStation(Archive::ObjectId(id))) {
            UsageTracker::removeSkinTags(station->objectId(), {tagId}, 0);
            station->taggedSkins.erase(tagId);
        }
    }
    const Archive::ObjectId setId = UsageTracker::tagSetOfTag(tagId, 0);
    if (const auto set = Archive::editObject<TagSet>(setId, 0))
        set->removeTag(qint32(tagId));
    // The returned pointer keeps the removed tag readable for removeTag() below.
    const auto tag = VastelOperations::removeProjectObject<Tag>(Tag::ARRAY_ID, tagId);
    if (tag)
        UsageTracker::removeTag(*tag, 0);
}

void deleteTagSet(Archive::ObjectId tagSetId)
{
    const auto set = Archive::getLatestObject<TagSet>(tagSetId, 0);
    if (!set)
        return;
    // A copy, because deleteTag() takes each tag out of this same set and could change the list
    // under the loop.
    const std::vector<quint32> tags = set->tagIds;
    for (const quint32 tag : tags)
        deleteTag(tag);
    UsageTracker::removeTagSet(*set, 0);
    if (const auto library = IntegrationPropertyUpkeep::editLibrary(0)) {
        IntegrationPropertyUpkeep::removeTagSet(*library, tagSetId, 0);
        VastelOperations::clearUnofferedBindingKeys(*library);
    }
    if (Archive::getLatestObject(ViewStates::ARRAY_ID, ScheduleViewState::OBJECT_ID, 0)) {
        const Archive::ObjectPtr<ScheduleViewState> view(
            Archive::editObject(ViewStates::ARRAY_ID, ScheduleViewState::OBJECT_ID, 0));
        if (view)
            view->setTagSetVisible(tagSetId, false);
    }
    // The set goes last, since the deleteTag() calls above still edit it.
    VastelOperations::removeProjectObject<TagSet>(TagSet::ARRAY_ID, tagSetId);
}

void setTagSetEnabled(Archive::ObjectId tagSetId, bool enabled)
{
    const auto set = Archive::editObject<TagSet>(tagSetId, 0);
    if (!set)
        return;
    set->enabled = enabled;
    // Enabling ends here: skins cleared by an earlier disabling are not brought back.
    if (enabled)
        return;
    for (const quint32 tag : set->tagIds) {
        const bitvector stations = UsageTracker::stationsWithSkinTag(tag, 0);
        for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
            const auto station = tagOpsEditTouchStation(Archive::ObjectId(id));
            if (!station)
                continue;
            // The tracker is told first, because the tags to take out are read from taggedSkins,
            // which is emptied next.
            UsageTracker::removeSkinTags(station->objectId(), tagOpsSkinTagsOf(*station), 0);
            station->taggedSkins.clear();
        }
    }
}

void moveTag(Archive::ObjectId tagSetId, qint32 from, qint32 to)
{
    if (const auto set = Archive::editObject<TagSet>(tagSetId, 0))
        set->moveTag(from, to);
}

} // namespace LumekOperations
