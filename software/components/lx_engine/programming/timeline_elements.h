#pragma once

// The timeline element operations that commands share: inserting and
// removing elements with their usage entries, the timeline's number list,
// the frame arrays of elements, and the snapping of editor times. All run
// inside the caller's edit transaction on database 0.

#include "lx_objects/frame_array.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QtGlobal>

#include <vector>

namespace VastelOperations {

// Rebuild keys of a frame array that went or came back.
inline quint32 frameArrayRemovedKey(qint32 id)
{
    return quint32(id) & 0x0FFFFFFFu;
}
inline quint32 frameArrayRestoredKey(qint32 id)
{
    return 0x10000000u | (quint32(id) & 0x0FFFFFFFu);
}

// What the element commands keep of one element.
struct TimelineElSnapshot
{
    TimelineElSnapshot() = default;
    TimelineElSnapshot(const TimelineEl &content, qint32 start, qint32 end, qint32 fade, qint32 release);

    TimelineEl content;
    qint32 start = 0;
    qint32 end = 0;
    qint32 fade = 0;
    qint32 release = 0;
    qint32 frameArrayId = -1;
    // The frame array while it is out of the database.
    Archive::ObjectPtr<FrameArray> frameArraySlot;
    qint32 elementId = -1;
    qint32 timelineNumber = -1;
};

// Inserts the element (element id -1: the next free one) with its usage
// entries and GUI feature use; answers its id.
quint32 addTimelineElement(Timeline &timeline, TimelineEl content, qint32 start, qint32 end, qint32 fade,
                           qint32 release, qint32 elementId, qint32 frameArrayId, TimelineChangeSet &changes);
void removeTimelineElement(Timeline &timeline, quint32 elementId, TimelineChangeSet &changes);
// The usage entries of one element's content, without touching the timeline.
void setTimelineElementUse(Archive::ObjectId timeline, quint32 elementId, const TimelineEl &content,
                           bool add);
// Kind 14 counts GUI feature 38, kind 205 feature 29.
void updateGuiFeatureUse(const TimelineEl &content, bool add);

// Appends last + 1 when the last number is in use; -1 when the list is empty,
// its last number unused, or the list full.
qint32 reserveTimelineNumber(Timeline &timeline);
void releaseTimelineNumber(Timeline &timeline, qint32 number);
// Releases the trailing unused numbers but the list's last one, appending
// them to the list out; nothing when the last number is in use.
void trimTimelineNumbers(Timeline &timeline, std::vector<qint32> &released);
// Gives the numbers back, each just before the list's last one.
void restoreTimelineNumbers(Timeline &timeline, const std::vector<qint32> &numbers);

// Takes the frame array out of array 9 into the slot; nothing when it is gone.
void removeFrameArray(qint32 frameArrayId, Archive::ObjectPtr<FrameArray> &slot, TimelineChangeSet &changes);
// Puts the slot's frame array back under its own id and empties the slot;
// answers the id, -1 for an empty slot.
qint32 restoreFrameArray(Archive::ObjectPtr<FrameArray> &slot, TimelineChangeSet &changes);
// A new frame array for the content's pixel matrix (a pixel matrix target
// or a space's), under the id (-1: the next free one); answers its id.
qint32 addFrameArrayFor(const TimelineEl &content, qint32 requestedId = -1);
// Elements of the committed timeline whose content needs a frame array.
quint32 countFrameArrayElements(Archive::ObjectId timelineId);

// A time snapped to the editor's grid at the scale (pixels per ms) on a
// screen of the logical DPI: steps of 10 ms and up, in powers of ten, halved
// when a step would be wide.
qint32 quantiseTime(qint64 time, double scale, int logicalDpi);

} // namespace VastelOperations
