/*
 * Moves and resizes timeline elements without letting two that share a target overlap. Requested
 * times are first clamped against the neighbours found in m_sequence, which lists by time the
 * elements starting and ending there; then the element is changed and its endpoints in m_sequence
 * follow. The start, end and move calls hand the previous time back through their in-out argument
 * when they change something, so the caller can keep it for undo.
 */
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <set>

namespace {

constexpr qint32 MIN_DURATION = 100;

// Limits the time to the qint32 range and cuts it towards zero to a multiple of 10, so 1237
// becomes 1230. The 64-bit argument lets callers pass a sum of start and duration that would
// overflow qint32.
qint32 onGrid(qint64 time)
{
    return qint32(std::max<qint64>(std::min<qint64>(time, 0x7FFFFFFF), -0x7FFFFFFF) / 10 * 10);
}

} // namespace

// Returns whether the start may change and leaves the permitted value in newStart. A blocker is
// reported even when the result is false, which moveElements relies on.
bool Timeline::clampStart(const TimelineFragment &e, qint32 &newStart, quint32 *blocker)
{
    newStart = onGrid(newStart);
    if (newStart > MAX_LENGTH)
        newStart = MAX_LENGTH - (e.end - e.start);
    if (newStart == e.start)
        return false;
    // A later start only shortens the element, so no neighbour matters, but MIN_DURATION must
    // remain: for 1000 to 2000, a request of 1950 becomes 1900.
    if (newStart >= e.start) {
        if (e.start == e.end - MIN_DURATION)
            return false;
        newStart = std::min(newStart, e.end - MIN_DURATION);
        return true;
    }
    const auto own = m_sequence.find(e.start);
    if (own == m_sequence.end() || own == m_sequence.begin())
        return true;
    bool blocked = false;
    qint32 stoppedAt = 0;
    // Walks back from the element's own start to the nearest point where an element sharing a
    // target ends. With a start of 5000, a request of 2000 and such an end at 3000, the result is
    // 3000. An end exactly at the requested time only touches and does not block.
    for (auto point = own; point != m_sequence.begin() && point->first > newStart && !blocked; --point) {
        for (quint32 id : point->second.ending) {
            if (m_elements.exists(id) && m_elements.at(id).sharesTarget(e)) {
                if (blocker)
                    *blocker = id;
                newStart = point->first;
                stoppedAt = point->first;
                blocked = true;
                break;
            }
        }
    }
    // Blocked at its own start means a neighbour already touches the element, so there is no room
    // to move.
    return !(blocked && stoppedAt == e.start);
}

bool Timeline::clampEnd(const TimelineFragment &e, qint32 &newEnd, quint32 *blocker)
{
    newEnd = onGrid(newEnd);
    // An end past the timeline lengthens the timeline, up to MAX_LENGTH. This happens before
    // neighbours are checked, so the length can grow even if the end is then blocked.
    if (newEnd > m_properties.length) {
        newEnd = std::min(std::max(newEnd, MIN_DURATION), MAX_LENGTH);
        m_properties.length = newEnd;
    }
    if (newEnd == e.end)
        return false;
    if (newEnd < e.end) {
        if (e.end == e.start + MIN_DURATION)
            return false;
        newEnd = std::max(newEnd, e.start + MIN_DURATION);
        return true;
    }
    bool blocked = false;
    qint32 stoppedAt = 0;
    // Mirror of the walk in clampStart: starts at the element's own end, so a neighbour that
    // begins right there blocks at once and the result is false.
    for (auto point = m_sequence.find(e.end); point != m_sequence.end() && point->first < newEnd && !blocked;
         ++point) {
        for (quint32 id : point->second.starting) {
            if (m_elements.exists(id) && m_elements.at(id).sharesTarget(e)) {
                if (blocker)
                    *blocker = id;
                newEnd = point->first;
                stoppedAt = point->first;
                blocked = true;
                break;
            }
        }
    }
    return !(blocked && stoppedAt == e.end);
}

// Moves the element with its duration kept and returns 1, or 0 if it cannot move. An earlier start
// is limited by clampStart, a later one by clampEnd, since the leading edge is what meets a
// neighbour.
int Timeline::moveElement(quint32 id, qint32 &newStart, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    qint32 start = newStart;
    if (newStart < e.start) {
        if (!clampStart(e, start, nullptr))
            return 0;
    } else {
        const qint32 duration = (e.end - e.start) / 10 * 10;
        qint32 end = onGrid(qint64(newStart) + duration);
        if (!clampEnd(e, end, nullptr))
            return 0;
        // Derives the start from the clamped end: 1000 to 3000 asked to start at 6000 wants to end
        // at 8000; a neighbour at 7000 makes it 5000 to 7000.
        start = end - duration;
    }
    // The old times are saved because moveTo overwrites them and m_sequence is still filed under
    // them.
    const qint32 oldStart = e.start, oldEnd = e.end;
    e.moveTo(start);
    moveSequenceEndpoint(true, id, oldStart, e.start, changes);
    moveSequenceEndpoint(false, id, oldEnd, e.end, changes);
    newStart = oldStart;
    return 1;
}

// Moves several elements, letting one that blocks another go first if it is to move too. Elements
// at 0 to 1000 and 1000 to 2000, both shifted by 500, would otherwise collide: the second moves
// first, then the first. On return, moves holds the previous starts of the elements that did move.
void Timeline::moveElements(std::map<quint32, qint32> &moves, std::map<quint32, int> &results,
                            qint32 &earliestStart, TimelineChangeSet &changes)
{
    earliestStart = NO_TIME;
    std::map<quint32, qint32> undo;
    auto current = moves.end();
    // The elements this one deferred to in the running chain; a blocker met twice is a cycle.
    std::set<quint32> deferred;
    while (!moves.empty()) {
        if (current == moves.end())
            current = moves.begin();
        const quint32 id = current->first;
        const TimelineFragment &e = element(id);
        quint32 blocker = 0xFFFFFFFF;
        qint32 scratch = current->second;
        if (scratch < e.start) {
            clampStart(e, scratch, &blocker);
        } else {
            // Only the blocker is wanted: keep the length as it is.
            const qint32 length = m_properties.length;
            qint32 end = onGrid(qint64(scratch) + (e.end - e.start) / 10 * 10);
            clampEnd(e, end, &blocker);
            m_properties.length = length;
        }
        const auto blocking = moves.find(blocker);
        // Defers only to a blocker that is still waiting to move and not yet in this chain. In a
        // cycle the element moves as far as its neighbours allow, so the loop always ends.
        if (blocker != id && blocking != moves.end() && deferred.insert(id).second && !deferred.count(blocker)) {
            current = blocking;
            continue;
        }
        qint32 requested = current->second;
        const int result = moveElement(id, requested, changes);
        if (result != 0) {
            results[id] = result;
            undo[id] = requested;
        }
        // Counts elements that stayed put as well, using the start they have now.
        earliestStart = std::min(earliestStart, m_elements.at(id).start);
        moves.erase(current);
        current = moves.end();
        deferred.clear();
    }
    moves = undo;
}

int Timeline::setElementStart(quint32 id, qint32 &newStart, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    if (!e.content.targets.empty() && e.content.targets.begin()->kind() == 6)
        Tarnix::abortWithError("Trap: '(*fragment.getTimelineEl().linkedRows.begin()).isDaliInterface()' is TRUE",
                               __LINE__, __FILE__);
    int result = 0;
    qint32 start = newStart;
    if (clampStart(e, start, nullptr)) {
        const qint32 oldStart = e.start;
        e.setStart(start);
        moveSequenceEndpoint(true, id, oldStart, start, changes);
        result = 1;
        newStart = oldStart;
    }
    // Runs even if the clamp refused the change.
    renewFrames(e, changes);
    return result;
}

int Timeline::setElementEnd(quint32 id, qint32 &newEnd, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    int result = 0;
    qint32 end = newEnd;
    if (clampEnd(e, end, nullptr)) {
        const qint32 oldEnd = e.end;
        e.setEnd(end);
        moveSequenceEndpoint(false, id, oldEnd, end, changes);
        newEnd = oldEnd;
        // The start is reported too, although only the end moved, because setEnd can alter the
        // content's step time.
        changes.addTime(e.start);
        result = 1;
        if (e.kind() == 2 || e.kind() == 6)
            result |= 8;
    }
    renewFrames(e, changes);
    return result;
}

bool Timeline::setElementReleaseTime(quint32 id, qint32 &releaseTime, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    // A value beyond MAX_LENGTH counts as no release time.
    qint32 value = releaseTime > MAX_LENGTH ? 0 : releaseTime;
    auto point = m_sequence.find(e.end);
    bool stopped = false;
    for (; point != m_sequence.end(); ++point) {
        // No conflict lies within the release from here on; the 64-bit sum cannot overflow.
        if (qint64(point->first) >= qint64(e.end) + value) {
            stopped = true;
            break;
        }
        bool found = false;
        for (quint32 other : point->second.starting) {
            if (m_elements.exists(other) && m_elements.at(other).sharesTarget(e)) {
                // The release ends where the next element on a shared target starts: an end of
                // 3000, a release of 2000 and a start at 4000 leave 1000.
                value = point->first - e.end;
                found = true;
                break;
            }
        }
        if (found) {
            stopped = true;
            break;
        }
    }
    if (!stopped)
        value = std::min(value, m_properties.length - e.end);
    // Unlike the start and end setters, this hands back the value in effect, not the previous one,
    // even when nothing changed.
    releaseTime = value;
    if (value == e.releaseTime)
        return false;
    e.setReleaseTime(value);
    changes.addTime(e.end);
    return true;
}
