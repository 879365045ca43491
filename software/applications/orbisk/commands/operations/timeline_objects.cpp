/*
 * Builds and takes apart a timeline together with the objects that depend on it. The cue list is
 * tied to its timeline by the id alone, so the timeline is added first and its id then used for
 * the cue list. Frame arrays are named by the timeline's elements instead: a copy makes new ones
 * element by element, and a deletion asks the removed timeline which ones it used.
 */
#include "orbisk/commands/operations/timeline_objects.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/timeline_elements.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/programming/cuelist.h"

#include "tarnix_core/archive/typed_access.h"

namespace LumekOperations {

namespace {

constexpr quint32 timelineObjectsFrameArrays = 1000;

void addCuelistFor(Archive::ObjectId timelineId)
{
    // addProjectObject() takes the id by reference. A valid one asks for that slot, while
    // INVALID_OBJECT, as in createTimeline(), leaves the choice of slot to it.
    Archive::ObjectId id = timelineId;
    VastelOperations::addProjectObject(Cuelist::ARRAY_ID, new Cuelist, id);
}

// Everything but the group, the time offset, the flag after the options,
// the name and the number.
void copyTimelineSettings(const Timeline &source, Timeline &copy)
{
    copy.properties() = source.properties();
    // The assignment below overwrites all options, so the copy's own offset is saved and put back.
    // With 300 in the source and 0 in the copy, the copy still has 0 afterwards.
    const qint32 timeOffset = copy.options().timeOffset;
    copy.options() = source.options();
    copy.options().timeOffset = timeOffset;
}

} // namespace

Archive::ObjectPtr<Timeline> createTimeline()
{
    auto *made = new Timeline;
    // The number is reserved here and given back by deleteTimeline() with the same array and
    // parent.
    made->setUserId(UserObjectId(UsageTracker::allocateUserNumber(Timeline::ARRAY_ID, Archive::INVALID_OBJECT, 0),
                                 QString()));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto timeline = VastelOperations::addProjectObject(Timeline::ARRAY_ID, made, id);
    addCuelistFor(id);
    return timeline;
}

qint32 copyTimeline(Archive::ObjectId sourceId, VastelOperations::PendingRebuild &pending)
{
    const auto source = Archive::getObject<Timeline>(sourceId, 0);
    // Leaves before anything is added, so a missing source uses up neither a slot nor a number.
    if (!source)
        return -1;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto copy = VastelOperations::addProjectObject(Timeline::ARRAY_ID, new Timeline, id);
    copy->setUserId(UserObjectId(UsageTracker::allocateUserNumber(Timeline::ARRAY_ID, Archive::INVALID_OBJECT, 0),
                                 QString()));
    copyTimelineSettings(*source, *copy);

    std::set<quint32> &keys = pending[id];
    TimelineChangeSet changes;
    const bitvector elements = source->elementIds();
    for (auto element = elements.find_first(); element != bitvector::npos; element = elements.find_next(element)) {
        const quint32 elementId = quint32(element);
        const TimelineEl &content = source->elementContent(elementId);
        // A copy never shares its source's frames.
        const qint32 frameArray = content.needsFrameArray() ? VastelOperations::addFrameArrayFor(content) : -1;
        const std::pair<qint32, qint32> times = source->elementTimes(elementId);
        const std::pair<qint32, qint32> fadeAndRelease = source->elementFadeAndRelease(elementId);
        // Passing the source's element id keeps the numbering, gaps included: elements 2 and 5
        // stay 2 and 5. A frameArray of -1 stands for an element that needs none.
        VastelOperations::addTimelineElement(*copy, content, times.first, times.second, fadeAndRelease.first,
                                             fadeAndRelease.second, qint32(elementId), frameArray, changes);
    }
    changes.addTime(copy->properties().getLength());
    // The changes of all elements are gathered first and go into the copy's rebuild entry in one
    // step.
    keys.insert(changes.keys.begin(), changes.keys.end());
    addCuelistFor(id);
    return qint32(id);
}

void deleteTimeline(Archive::ObjectId timelineId)
{
    // The pointer keeps the removed timeline readable; its number, elements and frame arrays are
    // read from it below.
    const auto timeline = VastelOperations::removeProjectObject<Timeline>(Timeline::ARRAY_ID, timelineId);
    if (!timeline)
        return;
    UsageTracker::releaseUserNumber(Timeline::ARRAY_ID, timeline->userId().number(), Archive::INVALID_OBJECT, 0);
    const bitvector elements = timeline->elementIds();
    for (auto element = elements.find_first(); element != bitvector::npos; element = elements.find_next(element))
        VastelOperations::setTimelineElementUse(timelineId, quint32(element), timeline->elementContent(quint32(element)),
                                                false);
    VastelOperations::removeProjectObject<Cuelist>(Cuelist::ARRAY_ID, timelineId);
    const bitvector frameArrays = timeline->frameArraysInUse(timelineObjectsFrameArrays);
    for (auto id = frameArrays.find_first(); id != bitvector::npos; id = frameArrays.find_next(id))
        VastelOperations::removeProjectObject<FrameArray>(FrameArray::ARRAY_ID, Archive::ObjectId(id));
}

} // namespace LumekOperations
