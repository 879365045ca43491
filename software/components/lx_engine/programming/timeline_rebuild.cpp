/*
 * Turns an edited target into the rebuild keys of the timelines that use it. The usage tracker
 * names the timelines and elements; their time points and frame arrays are then added to a map per
 * timeline, which the build queue takes. Results of several calls merge in the same map, so shared
 * keys appear once. A second group of functions widens a fixture or fixture element to the groups
 * and pixel matrices that contain it, giving the set of target keys that an edit touches.
 */
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/target_keys.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/group.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/typed_access.h"

namespace VastelOperations {

namespace {

// Which keys contribute their element's time points, and of which kind.
bool keyAddsTimes(quint8 kind, bool pointFlag)
{
    // A false answer stops only the time keys; the caller still renews the frame arrays of the
    // elements. Kind 5 does not get here, as the caller handles it first.
    switch (kind) {
    case 1:
    case 2:
        return pointFlag;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 20:
    case 22:
        return true;
    default:
        return false;
    }
}

void collectTimelineNumbers(PendingRebuild &pending, bool pointFlag, uint32_t dbId)
{
    // Copied: the records are read again below and must not change under us.
    const auto counts = UsageTracker::targetUseCounts(dbId);
    for (const auto &byTimeline : counts) {
        const auto timeline = Archive::getLatestObject<Timeline>(byTimeline.first, dbId);
        if (!timeline)
            continue;
        // Indexing creates the timeline's entry at once, so it is there even if no element below
        // adds a key.
        std::set<quint32> &keys = pending[quint32(byTimeline.first)];
        for (const auto &number : byTimeline.second) {
            // A key holds 16 bits of the number. Without this check 65541 would wrap to 5 and
            // collect the elements of another number.
            if (number.first < 0 || number.first > 0xFFFF)
                continue;
            const FixOrGroupKey numberKey(5, quint16(number.first));
            const auto elements = UsageTracker::elementsByTargetInTimeline(numberKey, byTimeline.first, dbId);
            for (const quint32 element : elements) {
                // The usage tracker may name an element that the latest timeline does not hold; it
                // has no times to read.
                if (timeline->hasElement(element))
                    addElementTimeKeys(*timeline, element, pointFlag, keys);
            }
        }
    }
}

constexpr quint8 rebuildSpaceKind = 22;
constexpr quint8 rebuildMatrixKind = 4;
constexpr quint32 rebuildAllFixturesGroup = 1;
constexpr quint16 rebuildEveryNumber = 65535;

// A group already in the set ends its branch, so cycles in a damaged project
// end too.
void addGroupClosure(quint32 groupId, std::set<FixOrGroupKey> &keys)
{
    // Inserting before the recursion is what stops it: with group 5 in 8 and 8 in 5, the walk adds
    // 5, then 8, and the second 5 is refused. A group reached by two paths is also expanded once.
    if (!keys.insert(groupKey(groupId)).second)
        return;
    // Copied: the recursion reads the usage record again.
    const std::set<Archive::ObjectId> parents = UsageTracker::referrersOf(Group::ARRAY_ID, groupId, Group::ARRAY_ID, 0);
    for (const Archive::ObjectId parent : parents)
        addGroupClosure(parent, keys);
}

} // namespace

void addElementTimeKeys(const Timeline &timeline, quint32 element, bool pointFlag, std::set<quint32> &keys)
{
    // Both ends go in, as the set merges them if they give the same key.
    const auto times = timeline.elementTimes(element);
    keys.insert(TimelineChangeSet::timeKey(times.first, pointFlag));
    keys.insert(TimelineChangeSet::timeKey(times.second, pointFlag));
}

void collectTimelineElementsUsing(FixOrGroupKey key, PendingRebuild &pending, bool pointFlag, uint32_t dbId)
{
    // The number inside the key is not looked at: any kind 5 key collects the elements of every
    // number in use. This path adds times only and renews no frame array.
    if (key.kind() == 5) {
        collectTimelineNumbers(pending, pointFlag, dbId);
        return;
    }
    // Copied: renewing frame arrays below is an edit, and the usage record
    // must be read as it was when the collection began.
    const UsageTracker::ElementSets users = UsageTracker::elementsByTarget(key, dbId);
    const bool addsTimes = keyAddsTimes(key.kind(), pointFlag);
    for (const auto &byTimeline : users) {
        const auto timeline = Archive::getLatestObject<Timeline>(byTimeline.first, dbId);
        if (!timeline)
            continue;
        std::set<quint32> &keys = pending[quint32(byTimeline.first)];
        for (const quint32 element : byTimeline.second) {
            if (!timeline->hasElement(element))
                continue;
            // Separate from the frame array step below, so a fixture key without the point flag
            // still gets stale frames rendered again.
            if (addsTimes)
                addElementTimeKeys(*timeline, element, pointFlag, keys);
            if (!timeline->elementContent(element).needsFrameArray())
                continue;
            const qint32 frameArrayId = timeline->elementFrameArray(element);
            // A negative id means no frame array. Ids above 65535 are passed over too, before
            // anything is renewed or keyed.
            if (frameArrayId < 0 || frameArrayId > 0xFFFF)
                continue;
            // This is an edit, so the function needs an open transaction as soon as a using
            // element has a frame array.
            const auto frameArray = Archive::editObject<FrameArray>(Archive::ObjectId(frameArrayId), dbId);
            if (frameArray)
                frameArray->renewUuid(-1);
            keys.insert(TimelineChangeSet::framesKey(frameArrayId, element));
        }
    }
}

void collectSpaceRebuild(quint32 spaceId, PendingRebuild &pending)
{
    // The point flag can be false because kind 22 contributes its times without it.
    collectTimelineElementsUsing(FixOrGroupKey(rebuildSpaceKind, quint16(spaceId)), pending, false);
}

void collectSpaceRebuild(const bitvector &spaces, PendingRebuild &pending)
{
    // All spaces fill the same map, so a timeline that uses two of them is listed once with the
    // keys of both.
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id))
        collectSpaceRebuild(quint32(id), pending);
}

void rebuildProgrammingForSampler(quint32 spaceId)
{
    PendingRebuild pending;
    collectSpaceRebuild(spaceId, pending);
    TimelineBuilder::enqueuePending(pending);
}

void waitForBuildsBeforeFrameArrayEdit()
{
    // A project without frame arrays skips the wait, so its edits are not held up by running
    // builds.
    if (Archive::arrayObjectCount(FrameArray::ARRAY_ID, 0) > 0)
        TimelineBuilder::waitUntilIdle(nullptr);
}

void seedTargetClosure(std::set<FixOrGroupKey> &keys)
{
    keys.insert(groupKey(rebuildAllFixturesGroup));
    keys.insert(FixOrGroupKey(5, rebuildEveryNumber));
}

void collectTargetClosure(quint32 fixtureId, qint32 elementId, std::set<FixOrGroupKey> &keys)
{
    // Holds for a real element id only; for -1 the whole fixture's key replaces it below.
    FixOrGroupKey key = fixtureElementKey(fixtureId, quint32(elementId));
    if (elementId == -1) {
        const auto fixture = Archive::getLatestObject<Fixture>(fixtureId, 0);
        // A fixture that can no longer be read gets a plain kind 1 key, so its groups and matrices
        // can still be looked for.
        key = fixture ? fixture->fixOrGroupKey() : FixOrGroupKey(1, quint16(fixtureId));
    }
    // The key doubles as the mark of a finished visit: a repeated fixture skips both scans below.
    if (!keys.insert(key).second)
        return;
    auto groups = Archive::objects<Group>(0);
    while (groups.next()) {
        // This scan finds the direct holders; the groups above them come from the usage tracker
        // inside addGroupClosure.
        if (groups->containsMember(key.value))
            addGroupClosure(groups->objectId(), keys);
    }
    // Placements name a whole fixture by the element 0xFFFFFFFF, the unsigned form of -1.
    const PixmatFixtureInfo::Key placement(fixtureId, elementId == -1 ? 0xFFFFFFFFu : quint32(elementId));
    auto matrices = Archive::objects<PixelMatrix>(0);
    while (matrices.next()) {
        if (matrices->containsPlacement(placement))
            keys.insert(FixOrGroupKey(rebuildMatrixKind, quint16(matrices->objectId())));
    }
}

} // namespace VastelOperations
