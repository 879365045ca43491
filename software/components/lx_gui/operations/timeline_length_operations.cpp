/*
 * Changes a timeline's length while pulling the visible range of its editor back inside it, and
 * asks whether new timelines or pixel matrices still fit. The view state is edited only when the
 * stored range ends beyond the new length.
 */
#include "lx_gui/operations/timeline_length_operations.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/object_slots.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/timeline_view_state.h"

#include <QCoreApplication>

#include <algorithm>

namespace VastelOperations {

qint32 setTimelineLength(Timeline &timeline, qint32 length)
{
    const qint32 previous = timeline.properties().getLength();
    timeline.setLength(length);

    const Archive::ObjectPtr<TimelineViewState> committed(
        Archive::getObject(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID, 0));
    if (!committed)
        return previous;
    // A timeline without a stored range reads as starting and ending at
    // the unset time, so it gets the range up to the requested length.
    TimelineTransformData range;
    committed->transformFor(timeline.objectId(), range);
    // A range that already ends inside the new length stays as it is.
    if (range.second <= length)
        return previous;
    // Widened to 64 bits so that the subtraction cannot overflow.
    const qint64 span = range.first == TimelineTransformData::UNSET ? qint64(TimelineTransformData::UNSET)
                                                                     : qint64(range.second) - range.first;
    TimelineTransformData fitted;
    fitted.second = length;
    // The range keeps its width where it can. With length 600, a range of 700 to 1000 becomes 300
    // to 600, while 200 to 1000 is cut to 0 to 600.
    fitted.first = qint32(std::max<qint64>(0, qint64(length) - span));
    if (const auto edited = editProjectObject<TimelineViewState>(ViewStates::ARRAY_ID, TimelineViewState::OBJECT_ID))
        edited->setTransform(timeline.objectId(), fitted);
    return previous;
}

} // namespace VastelOperations

bool confirmTimelineCapacity(quint64 n)
{
    return confirmCapacity(Timeline::ARRAY_ID, n);
}

bool confirmPixelMatrixCapacity(quint64 n)
{
    // Filling the last slot is allowed: with 5 left, 5 passes and 6 shows the warning.
    const quint64 remaining = remainingCapacity(PixelMatrix::ARRAY_ID);
    if (n <= remaining)
        return true;
    CapacityWarningText warning;
    warning.text = QCoreApplication::translate("VastelOperations",
                                               "There is insufficient capacity to create these pixel matrices.");
    warning.informativeText =
        QCoreApplication::translate("VastelOperations", "You can only create %1 more pixel matrices in this project.")
            .arg(remaining);
    showWarning(warning);
    return false;
}
