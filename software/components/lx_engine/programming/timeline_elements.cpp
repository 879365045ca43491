/*
 * Keeps the usage tracker in step with edits of a timeline's elements, and handles the timeline's
 * number list, its frame arrays and the snapping of times. Usage entries are written from the
 * content the timeline holds, so they are added after an element is created and dropped before it
 * is deleted. The frame array functions move an array between the database and a caller's slot and
 * note each move in the change set. The number functions ask the usage tracker which trailing
 * numbers are free.
 */
#include "lx_engine/programming/timeline_elements.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VastelOperations {

namespace {

// The kinds are compared with the content's parameter kind; the features are the numbers under
// which the usage tracker counts them.
constexpr qint32 elementOpsTextKind = 14;
constexpr qint32 elementOpsEffectKind = 205;
constexpr qint32 elementOpsTextFeature = 38;
constexpr qint32 elementOpsEffectFeature = 29;

} // namespace

TimelineElSnapshot::TimelineElSnapshot(const TimelineEl &content, qint32 start, qint32 end, qint32 fade,
                                       qint32 release)
    : content(content), start(start), end(end), fade(fade), release(release)
{}

quint32 addTimelineElement(Timeline &timeline, TimelineEl content, qint32 start, qint32 end, qint32 fade,
                           qint32 release, qint32 elementId, qint32 frameArrayId, TimelineChangeSet &changes)
{
    const quint32 id =
        timeline.createElement(content, start, end, fade, release, elementId, frameArrayId, changes);
    // The content is read back under the new id, so this must follow the creation, and the entries
    // describe what the timeline now holds.
    setTimelineElementUse(timeline.objectId(), id, timeline.elementContent(id), true);
    return id;
}

void removeTimelineElement(Timeline &timeline, quint32 elementId, TimelineChangeSet &changes)
{
    // Must come before the delete: the content that names the entries to drop is read from the
    // element itself.
    setTimelineElementUse(timeline.objectId(), elementId, timeline.elementContent(elementId), false);
    timeline.deleteElement(elementId, changes);
}

void setTimelineElementUse(Archive::ObjectId timeline, quint32 elementId, const TimelineEl &content, bool add)
{
    for (const FixOrGroupKey &target : content.targets)
        UsageTracker::updateTimelineTarget(target, timeline, elementId, add, 0);
    // The two pointers are the content before and after: an added element has no former content, a
    // removed one no new content.
    UsageTracker::updateTimelineElementUse(timeline, elementId, add ? nullptr : &content,
                                           add ? &content : nullptr, 0);
    updateGuiFeatureUse(content, add);
}

void updateGuiFeatureUse(const TimelineEl &content, bool add)
{
    qint32 feature = -1;
    switch (content.parameters.kind()) {
    case elementOpsTextKind:
        feature = elementOpsTextFeature;
        break;
    case elementOpsEffectKind:
        feature = elementOpsEffectFeature;
        break;
    default:
        // Other kinds have no feature to count, so adding and removing them both leave the counts
        // alone.
        return;
    }
    if (add)
        UsageTracker::addGuiFeatureUse(feature, 0);
    else
        UsageTracker::removeGuiFeatureUse(feature, 0);
}

qint32 reserveTimelineNumber(Timeline &timeline)
{
    const quint32 last = timeline.lastRow();
    // An unused last number can serve as it is, so nothing is appended. With 7 last and in use, 8
    // is added.
    if (last == Timeline::NO_ROW ||
        UsageTracker::isTargetUnusedInTimeline(timeline.objectId(), qint32(last), 0))
        return -1;
    const quint32 number = timeline.allocateRowId();
    return number == Timeline::NO_ROW ? -1 : qint32(number);
}

void releaseTimelineNumber(Timeline &timeline, qint32 number)
{
    timeline.removeRow(quint32(number));
}

void trimTimelineNumbers(Timeline &timeline, std::vector<qint32> &released)
{
    // A copy, so the removals below do not shift the indexes being walked.
    const std::vector<quint32> rows = timeline.rows();
    if (rows.size() < 2)
        return;
    // Walks back from the end over unused numbers. For 1, 2, 3, 4 with 3 and 4 unused it stops at
    // index 2, and the loop below then releases 3 and keeps 4.
    size_t runStart = rows.size();
    while (runStart > 0 &&
           UsageTracker::isTargetUnusedInTimeline(timeline.objectId(), qint32(rows[runStart - 1]), 0))
        --runStart;
    // The run ends at the list's last number, which stays: a run that is
    // empty because the last number is in use takes nothing.
    for (size_t i = runStart; i + 1 < rows.size(); ++i) {
        timeline.removeRow(rows[i]);
        released.push_back(qint32(rows[i]));
    }
}

void restoreTimelineNumbers(Timeline &timeline, const std::vector<qint32> &numbers)
{
    // The order of the list matters: 2 and 3 given back to 1, 4 make first 1, 2, 4 and then 1, 2,
    // 3, 4, the order before the trim.
    for (const qint32 number : numbers)
        timeline.insertRowBeforeLast(quint32(number));
}

void removeFrameArray(qint32 frameArrayId, Archive::ObjectPtr<FrameArray> &slot, TimelineChangeSet &changes)
{
    if (frameArrayId < 0)
        return;
    // The latest view: a rebuild collected earlier in the same transaction
    // may have renewed it.
    slot = Archive::getLatestObject<FrameArray>(Archive::ObjectId(frameArrayId), 0);
    // An array that is already gone leaves an empty slot and no key, so a later restore does
    // nothing for it.
    if (!slot)
        return;
    Archive::removeObject(FrameArray::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(slot), 0);
    changes.addKey(frameArrayRemovedKey(frameArrayId));
}

qint32 restoreFrameArray(Archive::ObjectPtr<FrameArray> &slot, TimelineChangeSet &changes)
{
    if (!slot)
        return -1;
    // Read before the slot is emptied, as the key and the return value still need it.
    const qint32 id = qint32(slot->objectId());
    Archive::restoreObject(FrameArray::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(slot),
                           Archive::INVALID_OBJECT, 0);
    slot = Archive::ObjectPtr<FrameArray>();
    changes.addKey(frameArrayRestoredKey(id));
    return id;
}

qint32 addFrameArrayFor(const TimelineEl &content, qint32 requestedId)
{
    // A negative id means that the content has no single matrix; the frame array is then built
    // with a null matrix.
    const qint32 matrixId = content.singleTargetId(0);
    const auto matrix = matrixId < 0 ? Archive::ObjectPtr<PixelMatrix>()
                                     : Archive::getLatestObject<PixelMatrix>(Archive::ObjectId(matrixId), 0);
    Archive::ObjectPtr<Archive::ObjectBase> frameArray(new FrameArray(matrix.get()), 0, 0);
    Archive::ObjectId id = requestedId < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(requestedId);
    Archive::addObject(FrameArray::ARRAY_ID, id, frameArray, 0);
    return qint32(id);
}

quint32 countFrameArrayElements(Archive::ObjectId timelineId)
{
    // Reads the committed object, unlike the getLatestObject calls above, so edits of an open
    // transaction are not counted.
    const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
    if (!timeline)
        return 0;
    quint32 count = 0;
    for (const TimelineFragment &element : timeline->elements()) {
        if (element.content.needsFrameArray())
            ++count;
    }
    return count;
}

qint32 quantiseTime(qint64 time, double scale, int logicalDpi)
{
    // Sizes below are in pixels at 96 DPI, and this factor widens them for denser screens.
    const double dpiFactor = logicalDpi / 96.0;
    double step = 10;
    if (scale > 0) {
        // The smallest power of ten at least 3 pixels wide. At 96 DPI and scale 0.1, 3 / 0.1 is
        // 30, so the step is 100 ms.
        step = std::pow(10.0, std::ceil(std::log10(3 * dpiFactor / scale)));
        // A vanishing scale must not step past what a time can hold.
        step = std::min(std::max(step, 10.0), 1e15);
        // Halving from 6 pixels up still leaves at least 3. The 100 ms step above is 10 pixels
        // wide and becomes 50; at scale 0.05 it is 5 pixels wide and stays. The 10 ms step is
        // never halved.
        if (step * scale >= 6 * dpiFactor && step > 10)
            step /= 2;
    }
    // Rounds to the nearest step, halves away from zero: with a step of 50, 130 gives 3 steps and
    // so 150.
    const qint64 steps = qint64(std::round(double(time) / step));
    return qint32(steps * qint64(step));
}

} // namespace VastelOperations
