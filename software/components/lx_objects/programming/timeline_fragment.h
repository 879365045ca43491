/*
 * Pairs a timeline element's content with its times, and collects the numeric keys that tell views
 * and undo commands what an edit touched. Edits change an element through its setters and then add
 * keys to a change set, which keeps each key once however often it is added.
 */
#pragma once

#include "lx_objects/programming/timeline_el.h"

#include "tarnix_core/containers/sortvector.h"

#include <QtGlobal>

#include <set>

// One element of a timeline: a content played from start to end.
class TimelineFragment : public sortvector_el
{
public:
    static constexpr quint32 TYPE_CODE = 196;
    // The largest qint32, so a time not yet given compares as later than any other value.
    static constexpr qint32 UNSET_TIME = 0x7FFFFFFF;

    TimelineFragment() = default;
    TimelineFragment(const TimelineEl &content, qint32 frameArrayId, qint32 start, qint32 end, qint32 fadeTime,
                     qint32 releaseTime);
    TimelineFragment *clone() const override { return new TimelineFragment(*this); }

    const TimelineEl &getTimelineEl() const { return content; }
    TimelineEl &getTimelineEl() { return content; }
    qint32 kind() const { return content.parameters.kind(); }

    // Keeps the duration.
    void moveTo(qint32 newStart);
    // The end stays put, so the duration changes; the value is taken as given and has to be
    // clamped beforehand.
    void setStart(qint32 newStart) { start = newStart; }
    // Shortens the step time of stepping contents so that every step fits.
    void setEnd(qint32 newEnd);
    void setReleaseTime(qint32 ms) { releaseTime = ms; }
    bool sharesTarget(const TimelineFragment &other) const;

    // The element layout inside the timeline's stream.
    void read(InStream &in);
    void write(OutStream &out) const;

    qint32 start = UNSET_TIME;
    qint32 end = UNSET_TIME;
    qint32 fadeTime = UNSET_TIME;
    qint32 releaseTime = UNSET_TIME;
    TimelineEl content;
    qint32 frameArrayId = -1;
    quint32 auxValue = 30;
};

// The change keys that the views and undo commands refresh from.
class TimelineChangeSet
{
public:
    // The top four bits tell the sorts of key apart, which holds as long as the number added stays
    // below 0x10000000.
    static quint32 elementKey(quint32 id) { return 0x10000000u + id; }
    static quint32 timeKey(qint32 time, bool flag = false)
    {
        // Time 1500 gives 0x200005DC, or 0x500005DC with the flag.
        return (flag ? 0x50000000u : 0x20000000u) + (quint32(time) & 0x0FFFFFFFu);
    }
    // Array 2 with element 5 gives 0x30020005; ids below 65536 stay clear of the array number.
    static quint32 framesKey(qint32 frameArrayId, quint32 id) { return 0x30000000u + (quint32(frameArrayId) << 16) + id; }
    static quint32 slotKey(quint32 slot) { return 0x40000000u + slot; }

    void addElement(quint32 id) { keys.insert(elementKey(id)); }
    void addTime(qint32 time, bool flag = false) { keys.insert(timeKey(time, flag)); }
    void addFrames(qint32 frameArrayId, quint32 id) { keys.insert(framesKey(frameArrayId, id)); }
    void addDynamicTextSlot(quint32 slot) { keys.insert(slotKey(slot)); }
    void addKey(quint32 key) { keys.insert(key); }

    bool contains(quint32 key) const { return keys.count(key) != 0; }
    bool operator==(const TimelineChangeSet &o) const { return keys == o.keys; }

    std::set<quint32> keys;
};
