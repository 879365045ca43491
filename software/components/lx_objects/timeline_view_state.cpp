/*
 * Keeps one visible window per timeline, plus two lists, and streams them after the tab bar. The
 * window helpers work on the map by timeline id, and fitToLength is built on transformFor and
 * setTransform. read and write must keep the same field order.
 */
#include "lx_objects/timeline_view_state.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

bool TimelineViewState::transformFor(quint32 timelineId, TimelineTransformData &value) const
{
    const auto it = timelineTransforms.find(timelineId);
    if (it == timelineTransforms.end())
        return false;
    value = it->second;
    return true;
}

void TimelineViewState::setTransform(quint32 timelineId, const TimelineTransformData &value)
{
    timelineTransforms[timelineId] = value;
}

// Does nothing when no window is stored, its end is unset, or the new length is not below that
// end.
void TimelineViewState::fitToLength(quint32 timelineId, qint32 length)
{
    TimelineTransformData old;
    if (!transformFor(timelineId, old) || old.second == TimelineTransformData::UNSET || length >= old.second)
        return;
    // The window slides left to end at the new length. With 60 to 100 and length 80 it becomes 40
    // to 80; with 10 to 100 and length 60 the start would be -30, so it stops at 0. The 64-bit
    // arithmetic keeps the subtraction from overflowing.
    TimelineTransformData fitted;
    fitted.second = length;
    if (old.first == TimelineTransformData::UNSET)
        fitted.first = 0;
    else
        fitted.first = qint32(std::max<qint64>(0, qint64(length) - (qint64(old.second) - old.first)));
    setTransform(timelineId, fitted);
}

QList<quint32> TimelineViewState::shortListAsInts() const
{
    QList<quint32> values;
    for (quint16 value : shortList)
        values.append(value);
    return values;
}

// Replaces the whole list, and each value is narrowed to 16 bits.
void TimelineViewState::setShortList(const QList<quint32> &values)
{
    shortList.clear();
    for (quint32 value : values)
        shortList.append(quint16(value));
}

void TimelineViewState::read(InStream &in)
{
    const quint16 v = in.version();
    readTabBar(in);
    ViewStates::readTimelineMap(in, timelineTransforms);
    // Streams below these versions lack the lists, so nothing may be consumed for them.
    if (v >= 106)
        ViewStates::readList(in, shortList, "short list");
    if (v >= 180)
        ViewStates::readList(in, idList, "id list");
}

void TimelineViewState::write(OutStream &out) const
{
    writeTabBar(out);
    ViewStates::writeTimelineMap(out, timelineTransforms);
    ViewStates::writeList(out, shortList);
    ViewStates::writeList(out, idList);
}
