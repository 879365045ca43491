/*
 * Holds a timeline's elements together with a sequence that maps each point in time to the
 * elements starting and ending there, plus its flag and waypoint. Edits have to keep the elements,
 * the sequence and the pool of dynamic-text slots in step, and they report touched times, frames
 * and slots through the change set passed in. Points in time lie on a 10 ms grid, which traps
 * enforce for edits and exceptions for streamed elements, flags and waypoints. Reading a stream
 * fills the elements but leaves the sequence empty, so queries that walk it find nothing until it
 * has been built.
 */
#include "lx_objects/programming/timeline.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>
#include <string>

// The traps name the timeline's own expressions.
#define TIMELINE_TRAP(condition, text)                                                                        \
    do {                                                                                                      \
        if (condition)                                                                                        \
            ::Tarnix::abortWithError("Trap: '" text "' is TRUE", __LINE__, __FILE__);                         \
    } while (false)

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;
// Elements of this kind own one slot of the timeline's dynamic-text pool for as long as they keep
// the kind.
constexpr qint32 DYNAMIC_TEXT_KIND = 208;
// The 16-bit slot number of a dynamic-text content.
constexpr int SLOT_FIELD = 4;

// The duration in ms of the DALI fade-time codes 1-15.
qint32 daliFadeMilliseconds(quint32 code)
{
    static const qint32 ms[] = {700,  1000,  1400,  2000,  2800,  4000,  5600, 8000,
                                11300, 16000, 22600, 32000, 45200, 64000, 90500};
    // Code 1 picks the first entry, 700, and code 15 the last, 90500. Code 0 and codes above 15
    // give 0 instead of reading outside the table.
    return code >= 1 && code <= 15 ? ms[code - 1] : 0;
}

// Removes at most one occurrence and keeps the order of the rest. An id that isn't listed is
// ignored.
void removeFirst(std::vector<quint32> &ids, quint32 id)
{
    const auto at = std::find(ids.begin(), ids.end(), id);
    if (at != ids.end())
        ids.erase(at);
}

// Times from a file must lie on the grid before the sequence is built from them.
qint32 checkedTime(qint32 time, const char *what)
{
    // The remainder test holds for negative times too: -20 passes and -15 throws.
    if (time % 10 != 0)
        throw std::runtime_error(std::string("Timeline ") + what + " time " + std::to_string(time) +
                                 " is off the 10 ms grid");
    return time;
}

void readTimedNumbers(InStream &in, TimedNumbers &into, const char *what)
{
    // Adds to whatever the container holds, so callers clear it first.
    const quint32 count = StreamCount::read(in, what);
    for (quint32 i = 0; i < count; ++i) {
        const qint32 time = checkedTime(readStreamValue<qint32>(in), what);
        const quint32 number = readStreamValue<quint32>(in);
        into.insert(TimedNumber{time, number});
    }
}

void writeTimedNumbers(OutStream &out, const TimedNumbers &numbers)
{
    out << quint32(numbers.size());
    // Goes through the time index, so the entries are written in order of time.
    for (const TimedNumber &entry : numbers.get<ByTime>())
        out << entry.time << entry.number;
}

} // namespace

// ---- TimelineFragment ----

TimelineFragment::TimelineFragment(const TimelineEl &content_, qint32 frameArrayId_, qint32 start_, qint32 end_,
                                   qint32 fadeTime_, qint32 releaseTime_)
    : start(start_), end(end_), fadeTime(fadeTime_), releaseTime(releaseTime_), content(content_),
      frameArrayId(frameArrayId_), auxValue(30)
{}

void TimelineFragment::moveTo(qint32 newStart)
{
    // The end has to move first, while start still holds the old value: moving 100-300 to 250
    // gives 250-450. Only the fragment changes; the timeline's sequence lists the old times until
    // moveSequenceEndpoint is called for both ends.
    end += newStart - start;
    start = newStart;
}

// Sets the end and, for three kinds of content, shortens the time per step so that all steps fit
// the new duration. Step times that already fit stay as they are, so lengthening an element
// doesn't stretch them again.
void TimelineFragment::setEnd(qint32 newEnd)
{
    end = newEnd;
    ContentParameters &p = content.parameters;
    const quint32 duration = quint32(end - start);
    // Field 2 holds the step time for all three kinds. The number of steps comes either from a
    // count field or from the colour list and a mode field.
    int countField = -1, timeField = 2, modeField = -1;
    quint32 steps = 0;
    switch (p.kind()) {
    case 2:
        countField = 3;
        break;
    case 6:
        modeField = 8;
        break;
    case 209:
        modeField = 5;
        break;
    default:
        return;
    }
    // Content with too few fields is left alone, as one of the accesses below would go past its
    // end.
    if (p.fieldCount() <= std::max({countField, timeField, modeField}))
        return;
    if (countField >= 0) {
        steps = p.field(countField) & 0xFFFF;
    } else {
        steps = quint32(p.colourList().size());
        // Mode 2 counts 2n - 2 steps, so 4 colours make 6. A single colour is excluded because the
        // formula would turn it into 0 steps.
        if (p.field(modeField) == 2 && steps > 1)
            steps = 2 * steps - 2;
    }
    const quint32 stepTime = p.field(timeField);
    // With 6 steps of 500 in a duration of 2000, the 3000 needed is too long, so the step time
    // becomes 2000 / 6 = 333. Testing steps first avoids dividing by zero.
    if (steps > 0 && quint32(steps * stepTime) > duration)
        p.setField(timeField, duration / steps);
}

// Walks both target sets side by side, advancing whichever has the smaller value, so each is
// passed once. This relies on the sets being ordered by value. An empty set shares nothing.
bool TimelineFragment::sharesTarget(const TimelineFragment &other) const
{
    auto a = content.targets.begin(), b = other.content.targets.begin();
    while (a != content.targets.end() && b != other.content.targets.end()) {
        if (a->value == b->value)
            return true;
        if (a->value < b->value)
            ++a;
        else
            ++b;
    }
    return false;
}

void TimelineFragment::read(InStream &in)
{
    in >> start >> end >> fadeTime >> releaseTime;
    // The clamp comes before the grid check, so an old stream with a start of -5 loads as 0
    // instead of being rejected.
    if (in.version() < 201 && start < 0)
        start = 0;
    checkedTime(start, "element start");
    checkedTime(end, "element end");
    in.beginTag(TimelineEl::TYPE_CODE);
    content.read(in);
    in.endTag(TimelineEl::TYPE_CODE);
    // Stored unsigned, so 0xFFFFFFFF comes back as -1, the value for no frame array.
    frameArrayId = qint32(readStreamValue<quint32>(in));
    in >> auxValue;
}

void TimelineFragment::write(OutStream &out) const
{
    out << start << end << fadeTime << releaseTime;
    out.beginTag(TimelineEl::TYPE_CODE, true);
    content.write(out);
    out.endTag(TimelineEl::TYPE_CODE);
    out << quint32(frameArrayId) << auxValue;
}

// ---- Timeline: queries ----

Timeline::Timeline() : m_freeDynamicTextSlots(DYNAMIC_TEXT_SLOTS)
{
    // A set bit marks a free slot, so a new timeline starts with all of them set.
    m_freeDynamicTextSlots.set();
}

QString Timeline::groupName(quint32 group)
{
    // Groups 0 to 7 become A to H; from 8 on the number itself is shown, as in "Group 8".
    if (group < 8)
        return QString(QChar('A' + int(group)));
    return QCoreApplication::translate("Timeline", "Group %1").arg(group);
}

TimelineFragment &Timeline::element(quint32 id)
{
    // The other element accessors go through here, so they throw for an unknown id as well.
    if (!m_elements.exists(id))
        throw std::runtime_error("element doesn't exist");
    return m_elements.at(id);
}

const TimelineFragment &Timeline::element(quint32 id) const
{
    if (!m_elements.exists(id))
        throw std::runtime_error("element doesn't exist");
    return m_elements.at(id);
}

const TimelineEl &Timeline::elementContent(quint32 id) const
{
    return element(id).content;
}

std::pair<qint32, qint32> Timeline::elementTimes(quint32 id) const
{
    const TimelineFragment &e = element(id);
    return {e.start, e.end};
}

qint32 Timeline::elementFrameArray(quint32 id) const
{
    return element(id).frameArrayId;
}

qint32 Timeline::elementFadeTime(quint32 id) const
{
    return element(id).fadeTime;
}

qint32 Timeline::elementReleaseTime(quint32 id) const
{
    return element(id).releaseTime;
}

// For kinds 300 to 303 the fade comes from a DALI code inside the content rather than from the
// element, and the release is 0. Code 3, for example, gives 1400 and 0.
std::pair<qint32, qint32> Timeline::elementFadeAndRelease(quint32 id) const
{
    const TimelineFragment &e = element(id);
    const ContentParameters &p = e.content.parameters;
    int codeField = -1;
    switch (p.kind()) {
    case 300:
    case 301:
    case 302:
        codeField = 1;
        break;
    case 303:
        codeField = 2;
        break;
    default:
        return {e.fadeTime, e.releaseTime};
    }
    // Content without the code field is treated as code 0, which means a fade of 0.
    const quint32 code = codeField < p.fieldCount() ? p.field(codeField) : 0;
    return {daliFadeMilliseconds(code), 0};
}

bitvector Timeline::elementIds() const
{
    // One bit more than the highest id, so that id itself has a place. The ids come from the
    // sequence's start lists, where addToSequence enters an element once.
    bitvector bits(quint64(m_elements.highestId() + 1));
    for (const auto &point : m_sequence)
        for (quint32 id : point.second.starting)
            bits.setBit(id, false);
    return bits;
}

bitvector Timeline::frameArraysInUse(quint32 size) const
{
    bitvector bits(size);
    for (const TimelineFragment &e : m_elements)
        if (e.content.needsFrameArray() && e.frameArrayId >= 0)
            bits.setBit(quint32(e.frameArrayId), false);
    return bits;
}

qint32 Timeline::lastTimePoint() const
{
    // The sequence is ordered by time, so its last key is the latest point, be it an element's
    // edge, a flag or a waypoint.
    return m_sequence.empty() ? 0 : m_sequence.rbegin()->first;
}

qint32 Timeline::minimumLength() const
{
    // An empty timeline answers 1000 here, where lastTimePoint answers 0.
    return m_sequence.empty() ? 1000 : m_sequence.rbegin()->first;
}

quint32 Timeline::lastRow() const
{
    // The last row in list order, which need not be the one with the highest id.
    return m_rows.empty() ? NO_ROW : m_rows.back();
}

const SequencePoint *Timeline::timePointAt(qint32 time) const
{
    const auto at = m_sequence.find(time);
    // The pointer leads into the sequence, so edits that erase this point make it invalid.
    return at == m_sequence.end() ? nullptr : &at->second;
}

qint32 Timeline::flagTime(quint32 flagNumber) const
{
    const auto &byNumber = m_flags.get<ByNumber>();
    const auto at = byNumber.find(flagNumber);
    return at == byNumber.end() ? NO_TIME : at->time;
}

bool Timeline::waypointSection(quint16 sectionId, WaypointSection &out) const
{
    // Fills out with a copy; for an unknown section it is left untouched.
    const auto at = m_waypointSections.find(sectionId);
    if (at == m_waypointSections.end())
        return false;
    out = at->second;
    return true;
}

// Lists, for one target, the times at which an element holding it starts or ends, with -1 for a
// side that has none. If element 3 covers 0-500 and element 4 covers 500-900, the result is 0: (3,
// -1), 500: (4, 3), 900: (-1, 4). If several match at one time, the first listed is taken.
void Timeline::rowBoundaries(quint64 targetKey, std::map<qint32, std::pair<qint32, qint32>> &out) const
{
    out.clear();
    const FixOrGroupKey key(targetKey);
    auto firstWith = [&](const std::vector<quint32> &ids) {
        for (quint32 id : ids)
            if (m_elements.exists(id) && m_elements.at(id).content.targets.count(key))
                return qint32(id);
        return qint32(-1);
    };
    for (const auto &point : m_sequence) {
        const qint32 starting = firstWith(point.second.starting), ending = firstWith(point.second.ending);
        if (starting != -1 || ending != -1)
            out[point.first] = {starting, ending};
    }
}

void Timeline::forEachStartingElement(const std::function<void(quint32)> &fn) const
{
    // The callback must not add or remove elements, because that changes the lists being walked.
    for (const auto &point : m_sequence)
        for (quint32 id : point.second.starting)
            fn(id);
}

void Timeline::forEachFrameArrayElement(std::function<void(qint32, qint32)> fn) const
{
    for (const TimelineFragment &e : m_elements)
        if (e.frameArrayId != -1)
            fn(e.frameArrayId, e.content.singleTargetId());
    // The function was taken by value, so this drops the local copy and what it captured before
    // returning.
    fn = nullptr;
}

// Reports everything as touched, for receivers that have to start over: both ends of each element,
// its frames or text slot, and the times of flags and waypoints.
void Timeline::markAllChanged(TimelineChangeSet &changes) const
{
    for (const TimelineFragment &e : m_elements) {
        changes.addTime(e.start);
        changes.addTime(e.end);
        if (e.content.needsFrameArray())
            changes.addFrames(e.frameArrayId, e.getId());
        else if (e.kind() == DYNAMIC_TEXT_KIND)
            changes.addDynamicTextSlot(slotOf(e.content));
    }
    for (const TimedNumber &flag : m_flags.get<ByTime>())
        changes.addTime(flag.time);
    for (const TimedNumber &waypoint : m_waypoints.get<ByTime>())
        changes.addTime(waypoint.time);
}

// ---- Timeline: edits ----

quint16 Timeline::slotOf(const TimelineEl &content)
{
    const ContentParameters &p = content.parameters;
    // Content too short to hold a slot number yields NO_SLOT, and setSlot likewise does nothing
    // for it.
    return SLOT_FIELD < p.fieldCount() ? quint16(p.field(SLOT_FIELD)) : NO_SLOT;
}

void Timeline::setSlot(TimelineEl &content, quint16 slot)
{
    if (SLOT_FIELD < content.parameters.fieldCount())
        content.parameters.setField(SLOT_FIELD, slot);
}

quint16 Timeline::allocateDynamicTextSlot(qint32 owner)
{
    // Hands out the lowest free slot. When none is left, nothing changes and NO_SLOT is returned.
    const size_t slot = m_freeDynamicTextSlots.find_first();
    if (slot == bitvector::npos || slot >= DYNAMIC_TEXT_SLOTS)
        return NO_SLOT;
    m_freeDynamicTextSlots.clearBit(quint32(slot));
    // The owner may still be -1 at this point; createElement fills in the real id once it is
    // known.
    m_dynamicTextSlots[quint16(slot)] = owner;
    return quint16(slot);
}

void Timeline::freeDynamicTextSlot(quint16 slot)
{
    // Slots from elsewhere than this timeline's allocator are not ours to free.
    if (slot >= DYNAMIC_TEXT_SLOTS)
        return;
    // The bit and the owner entry have to change together, as each records whether the slot is in
    // use.
    m_freeDynamicTextSlots.setBit(slot, false);
    m_dynamicTextSlots.erase(slot);
}

quint32 Timeline::createElement(TimelineEl &content, qint32 start, qint32 end, qint32 fadeTime, qint32 releaseTime,
                                int requestedId, qint32 frameArrayId, TimelineChangeSet &changes)
{
    // Elements have to fit the timeline, so setLength must come first when a longer one is needed.
    TIMELINE_TRAP(end > m_properties.getLength(), "end > properties.getLength()");
    if (m_elements.size() >= MAX_ELEMENTS)
        throw std::runtime_error("Unable to create any more elements on timeline");
    // A negative request leaves the choice of id to the container. A concrete one must be below
    // MAX_ELEMENTS and unused.
    if (requestedId >= 0 && (quint32(requestedId) >= MAX_ELEMENTS || m_elements.exists(quint32(requestedId))))
        throw std::runtime_error("Requested element id " + std::to_string(requestedId) + " is not free");
    const bool dynamicText = content.parameters.kind() == DYNAMIC_TEXT_KIND;
    quint16 slot = NO_SLOT;
    if (dynamicText) {
        // The slot is reserved before the element exists because its number has to be in the
        // content when the fragment copies it. It is written into the caller's content as well.
        slot = allocateDynamicTextSlot(-1);
        if (slot == NO_SLOT)
            throw std::runtime_error("Unable to create any more dynamic text elements on timeline");
        setSlot(content, slot);
        changes.addDynamicTextSlot(slot);
    }
    const int id = m_elements.insert(
        std::make_unique<TimelineFragment>(content, frameArrayId, start, end, fadeTime, releaseTime), requestedId);
    if (id < 0) {
        // Gives the reserved slot back, which would otherwise stay taken without an owner.
        if (dynamicText)
            freeDynamicTextSlot(slot);
        throw std::runtime_error("Unable to create any more elements on timeline");
    }
    if (dynamicText)
        m_dynamicTextSlots[slot] = id;
    // Done only after the insert has succeeded, so the sequence doesn't name an element that was
    // never stored.
    addToSequence(quint32(id), start, end);
    changes.addTime(start);
    changes.addTime(end);
    if (content.needsFrameArray())
        changes.addFrames(frameArrayId, quint32(id));
    return quint32(id);
}

void Timeline::deleteElement(quint32 id, TimelineChangeSet &changes)
{
    const TimelineFragment &e = element(id);
    if (e.kind() == DYNAMIC_TEXT_KIND) {
        const quint16 slot = slotOf(e.content);
        freeDynamicTextSlot(slot);
        changes.addDynamicTextSlot(slot);
    }
    // The element is removed from the container last, since e refers to it and its times are
    // needed here. Its frame array isn't deleted.
    removeFromSequence(id, e.start, e.end, changes);
    m_elements.remove(id);
}

// Replaces an element's content while keeping its id and times. A change of kind to or from
// dynamic text also takes or frees a slot, and content that remains dynamic text keeps its slot
// whatever number the caller's content carries.
void Timeline::modifyElementContent(quint32 id, TimelineEl &content, qint32 frameArrayId, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    const qint32 oldKind = e.kind(), newKind = content.parameters.kind();
    if (oldKind == DYNAMIC_TEXT_KIND && newKind == DYNAMIC_TEXT_KIND) {
        const quint16 slot = slotOf(e.content);
        setSlot(content, slot);
        changes.addDynamicTextSlot(slot);
    } else if (oldKind == DYNAMIC_TEXT_KIND) {
        const quint16 slot = slotOf(e.content);
        freeDynamicTextSlot(slot);
        changes.addDynamicTextSlot(slot);
    } else if (newKind == DYNAMIC_TEXT_KIND) {
        const quint16 slot = allocateDynamicTextSlot(qint32(id));
        // Thrown before the element has been touched, so a full pool leaves it with its old
        // content.
        if (slot == NO_SLOT)
            throw std::runtime_error("Unable to create any more dynamic text elements on timeline");
        setSlot(content, slot);
        changes.addDynamicTextSlot(slot);
    }

    bool rebuild = false;
    if (newKind == oldKind) {
        // Has to be compared before the content is overwritten below. A change that leaves the
        // rendered parameters alike keeps the existing frames.
        rebuild = e.frameArrayId != -1 && e.content.renderedParametersDiffer(content);
    } else if (newKind != -1) {
        e.content.parameters.setKind(newKind);
        e.frameArrayId = frameArrayId;
        rebuild = frameArrayId != -1;
    }
    e.content = content;
    changes.addTime(e.start);
    changes.addTime(e.end);
    if (rebuild) {
        const Archive::ObjectPtr<FrameArray> frames(
            Archive::editObject(FrameArray::ARRAY_ID, quint32(e.frameArrayId), 0));
        if (frames)
            frames->renewUuid(-1);
        changes.addFrames(frameArrayId, id);
    }
}

void Timeline::addToElement(quint32 id, quint64 targetKey, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    e.content.targets.insert(FixOrGroupKey(targetKey));
    // Both ends are marked whether or not the target was new.
    changes.addTime(e.start);
    changes.addTime(e.end);
}

void Timeline::removeFromElement(quint32 id, quint64 targetKey, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    // An element that loses its last target stays on the timeline without any.
    e.content.targets.erase(FixOrGroupKey(targetKey));
    changes.addTime(e.start);
    changes.addTime(e.end);
}

bool Timeline::setElementTime(quint32 id, qint32 &fadeTime, TimelineChangeSet &changes)
{
    TimelineFragment &e = element(id);
    // Times beyond the limit become 0 rather than the limit, and the caller sees the corrected
    // value through the reference.
    if (fadeTime > MAX_LENGTH)
        fadeTime = 0;
    // Returns false without recording a change, so callers can tell that nothing happened.
    if (fadeTime == e.fadeTime)
        return false;
    e.fadeTime = fadeTime;
    changes.addTime(e.start);
    return true;
}

qint32 Timeline::keptLength(qint32 ms)
{
    // Rounds down to the grid, then limits the range: 1234 becomes 1230, and 47 becomes 40 and
    // then 100.
    return std::min(std::max(ms / 10 * 10, 100), MAX_LENGTH);
}

void Timeline::setLength(qint32 ms)
{
    m_properties.length = keptLength(ms);
}

void Timeline::setOptionsFlag2(bool on)
{
    // Touches this one bit and leaves the other option flags as they were.
    if (on)
        m_options.optionFlags |= 2u;
    else
        m_options.optionFlags &= ~2u;
}

quint32 Timeline::allocateRowId()
{
    // Counts on from the last row in the list: rows 0, 1, 4 give 5, and the gaps 2 and 3 are not
    // reused. Ids end at 1023; after that NO_ROW is returned and the list stays as it is.
    const quint32 next = m_rows.empty() ? 0 : m_rows.back() + 1;
    if (next >= 1024)
        return NO_ROW;
    m_rows.push_back(next);
    return next;
}

void Timeline::insertRowBeforeLast(quint32 rowId)
{
    if (m_rows.empty())
        m_rows.push_back(rowId);
    else
        m_rows.insert(m_rows.end() - 1, rowId);
}

void Timeline::removeRow(quint32 rowId)
{
    const auto at = std::find(m_rows.begin(), m_rows.end(), rowId);
    if (at != m_rows.end())
        m_rows.erase(at);
}

void Timeline::applyTargetIdMap(const std::map<qint32, qint32> &map)
{
    for (TimelineFragment &e : m_elements) {
        // Only the first target decides, and it must be of kind 10.
        if (e.content.targets.empty() || e.content.targets.begin()->kind() != 10)
            continue;
        const auto mapped = map.find(e.content.targets.begin()->id());
        // The mapped id goes into valueB; the targets keep their old ids. Ids missing from the map
        // leave the element unchanged.
        if (mapped != map.end())
            e.content.valueB = mapped->second;
    }
}

// ---- Timeline: sequence upkeep ----

void Timeline::addToSequence(quint32 id, qint32 start, qint32 end)
{
    // Points are created on demand. The grid is tested just for new ones, as an existing point
    // passed that test when it was made.
    auto startPoint = m_sequence.find(start);
    if (startPoint == m_sequence.end()) {
        TIMELINE_TRAP(start % 10, "start % 10");
        startPoint = m_sequence.emplace(start, SequencePoint()).first;
    }
    startPoint->second.starting.push_back(id);
    auto endPoint = m_sequence.find(end);
    if (endPoint == m_sequence.end()) {
        TIMELINE_TRAP(end % 10, "end % 10");
        endPoint = m_sequence.emplace(end, SequencePoint()).first;
    }
    endPoint->second.ending.push_back(id);
}

void Timeline::removeFromSequence(quint32 id, qint32 start, qint32 end, TimelineChangeSet &changes)
{
    const auto startPoint = m_sequence.find(start);
    if (startPoint != m_sequence.end()) {
        removeFirst(startPoint->second.starting, id);
        // Points that have become empty are dropped, since lastTimePoint and minimumLength take
        // the last key at face value.
        if (startPoint->second.isEmpty())
            m_sequence.erase(startPoint);
    }
    changes.addTime(start);
    // Looked up only now, because the start point may just have been erased.
    const auto endPoint = m_sequence.find(end);
    if (endPoint != m_sequence.end()) {
        removeFirst(endPoint->second.ending, id);
        if (endPoint->second.isEmpty())
            m_sequence.erase(endPoint);
    }
    changes.addTime(end);
}

// Moves one end of an element within the sequence. The times in the element itself aren't changed
// here, so the caller has to update them as well. The old point must exist.
void Timeline::moveSequenceEndpoint(bool isStart, quint32 id, qint32 oldTime, qint32 newTime,
                                    TimelineChangeSet &changes)
{
    const auto iOldPoint = m_sequence.find(oldTime);
    TIMELINE_TRAP(iOldPoint == m_sequence.end(), "iOldPoint == sequence.end()");
    removeFirst(isStart ? iOldPoint->second.starting : iOldPoint->second.ending, id);
    auto newPoint = m_sequence.find(newTime);
    if (newPoint == m_sequence.end()) {
        TIMELINE_TRAP(newTime % 10, "newTime % 10");
        newPoint = m_sequence.emplace(newTime, SequencePoint()).first;
    }
    (isStart ? newPoint->second.starting : newPoint->second.ending).push_back(id);
    // Tested only after the id has been added to the new point. If both times are equal, that is
    // the same point, and erasing it earlier would lose the id. iOldPoint must therefore stay
    // valid across the emplace above.
    if (iOldPoint->second.isEmpty())
        m_sequence.erase(iOldPoint);
    changes.addTime(oldTime);
    changes.addTime(newTime);
}

void Timeline::setFlagAt(qint32 time, qint32 flagNumber, TimelineChangeSet &changes)
{
    auto point = m_sequence.find(time);
    if (point == m_sequence.end()) {
        TIMELINE_TRAP(time % 10, "time % 10");
        point = m_sequence.emplace(time, SequencePoint()).first;
    }
    // Replaces the number already at this point. The separate list in m_flags isn't updated here.
    point->second.flagNumber = flagNumber;
    changes.addTime(time);
}

void Timeline::setWaypointAt(qint32 time, qint32 waypointRef, TimelineChangeSet &changes)
{
    auto point = m_sequence.find(time);
    if (point == m_sequence.end()) {
        TIMELINE_TRAP(time % 10, "time % 10");
        point = m_sequence.emplace(time, SequencePoint()).first;
    }
    // As with flags, only the sequence point is set; m_waypoints is left to the caller.
    point->second.waypointRef = waypointRef;
    changes.addTime(time);
}

void Timeline::renewFrames(const TimelineFragment &e, TimelineChangeSet &changes)
{
    // Elements without a frame array have nothing to renew, so no change is recorded for them
    // either.
    if (e.frameArrayId == -1)
        return;
    const Archive::ObjectPtr<FrameArray> frames(
        Archive::editObject(FrameArray::ARRAY_ID, quint32(e.frameArrayId), 0));
    // The array object may be gone; the change is reported all the same.
    if (frames)
        frames->renewUuid(-1);
    changes.addFrames(e.frameArrayId, e.getId());
}

// ---- Timeline: stream ----

void Timeline::write(OutStream &out) const
{
    m_userId.writeTagged(out);
    out << m_group;
    out.beginTag(TimelineProperties::TYPE_CODE, false);
    out << m_properties.auxId << m_properties.length << m_properties.auxCode;
    out.endTag(TimelineProperties::TYPE_CODE);
    out.beginTag(TimelineOptions::TYPE_CODE, false);
    // The source bus takes four bytes in the stream although it is kept in one, and read narrows
    // it again.
    out << m_options.optionFlags << m_options.priority << m_options.defaultReleaseTime << m_options.audioBand
        << m_options.audioChannel << m_options.audioPeak << quint32(m_options.sourceBus) << m_options.timeOffset;
    out.endTag(TimelineOptions::TYPE_CODE);
    out << m_auxFlag;

    out << quint32(m_elements.size());
    // Element ids aren't written, so after loading the elements have the ids that the container
    // assigns in stream order.
    for (const TimelineFragment &e : m_elements) {
        out.beginTag(TimelineFragment::TYPE_CODE, true);
        e.write(out);
        out.endTag(TimelineFragment::TYPE_CODE);
    }
    writeTimedNumbers(out, m_flags);
    out << quint32(m_numberedTexts.size());
    for (const auto &text : m_numberedTexts)
        out << text.first << text.second;
    writeTimedNumbers(out, m_waypoints);

    out.beginTag(MAP_TAG, true);
    out << quint32(m_waypointSections.size());
    for (const auto &section : m_waypointSections) {
        out << section.first;
        out.beginTag(WaypointSection::TYPE_CODE, true);
        out << section.second.start << section.second.end;
        out.beginTag(MAP_TAG, true);
        out << quint32(section.second.points.size());
        for (const auto &point : section.second.points) {
            out << point.first;
            out.beginTag(WaypointPoint::TYPE_CODE, false);
            out << point.second.kind << point.second.offset;
            out.endTag(WaypointPoint::TYPE_CODE);
        }
        out.endTag(MAP_TAG);
        out.endTag(WaypointSection::TYPE_CODE);
    }
    out.endTag(MAP_TAG);

    out.beginTag(VECTOR_TAG, false);
    out << quint32(m_rows.size());
    for (quint32 row : m_rows)
        out << row;
    out.endTag(VECTOR_TAG);
}

void Timeline::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 300) {
        // Old streams hold the name before the number. They are read in separate statements
        // because the constructor takes them the other way round.
        const QString name = readStreamValue<QString>(in);
        const quint16 number = readStreamValue<quint16>(in);
        m_userId = UserObjectId(number, name);
    } else {
        m_userId.readTagged(in);
    }
    if (v >= 11)
        in >> m_group;
    in.beginTag(TimelineProperties::TYPE_CODE);
    in >> m_properties.auxId >> m_properties.length >> m_properties.auxCode;
    in.endTag(TimelineProperties::TYPE_CODE);
    in.beginTag(TimelineOptions::TYPE_CODE);
    in >> m_options.optionFlags >> m_options.priority >> m_options.defaultReleaseTime >> m_options.audioBand >>
        m_options.audioChannel >> m_options.audioPeak;
    m_options.sourceBus = quint8(readStreamValue<quint32>(in));
    in >> m_options.timeOffset;
    in.endTag(TimelineOptions::TYPE_CODE);
    in >> m_auxFlag;

    m_elements.clear();
    m_sequence.clear();
    m_dynamicTextSlots.clear();
    // All slots start out free, and each dynamic-text element read below claims the one stored in
    // its content.
    m_freeDynamicTextSlots.set();
    const quint32 count = StreamCount::read(in, "timeline elements", MAX_ELEMENTS);
    for (quint32 i = 0; i < count; ++i) {
        auto e = std::make_unique<TimelineFragment>();
        in.beginTag(TimelineFragment::TYPE_CODE);
        e->read(in);
        in.endTag(TimelineFragment::TYPE_CODE);
        // Kind and slot have to be taken now, as the insert moves the element away.
        const bool dynamicText = e->kind() == DYNAMIC_TEXT_KIND;
        const quint16 slot = slotOf(e->content);
        const int id = m_elements.insert(std::move(e));
        // A slot number outside the pool is ignored, so the element loads without owning a slot.
        if (dynamicText && slot < DYNAMIC_TEXT_SLOTS) {
            m_dynamicTextSlots[slot] = id;
            m_freeDynamicTextSlots.clearBit(slot);
        }
    }

    m_flags.clear();
    readTimedNumbers(in, m_flags, "flags");
    m_numberedTexts.clear();
    const quint32 texts = StreamCount::read(in, "numbered texts");
    for (quint32 i = 0; i < texts; ++i) {
        // The key needs its own statement: as two arguments of one call, the reads could happen in
        // either order.
        const quint32 key = readStreamValue<quint32>(in);
        m_numberedTexts.emplace(key, readStreamValue<QString>(in));
    }
    if (v < 39) {
        in.beginTag(MAP_TAG);
        const quint32 legacy = StreamCount::read(in, "legacy timeline map");
        // The entries of this old map are read and dropped, just to reach the data behind them.
        for (quint32 i = 0; i < legacy; ++i) {
            readStreamValue<quint16>(in);
            readStreamValue<quint32>(in);
        }
        in.endTag(MAP_TAG);
    }
    m_waypoints.clear();
    m_waypointSections.clear();
    // Older streams have no waypoints, so both containers stay empty after the clears above.
    if (v >= 120) {
        readTimedNumbers(in, m_waypoints, "waypoints");
        in.beginTag(MAP_TAG);
        const quint32 sections = StreamCount::read(in, "waypoint sections");
        for (quint32 i = 0; i < sections; ++i) {
            const quint16 sectionId = readStreamValue<quint16>(in);
            WaypointSection section;
            in.beginTag(WaypointSection::TYPE_CODE);
            in >> section.start >> section.end;
            in.beginTag(MAP_TAG);
            const quint32 points = StreamCount::read(in, "waypoints of a section");
            for (quint32 j = 0; j < points; ++j) {
                const quint16 waypointId = readStreamValue<quint16>(in);
                WaypointPoint &point = section.points[waypointId];
                in.beginTag(WaypointPoint::TYPE_CODE);
                in >> point.kind >> point.offset;
                in.endTag(WaypointPoint::TYPE_CODE);
            }
            in.endTag(MAP_TAG);
            in.endTag(WaypointSection::TYPE_CODE);
            m_waypointSections[sectionId] = section;
        }
        in.endTag(MAP_TAG);
    }
    // Comes last because for old versions the rows are derived from the elements read above.
    readRows(in);
}

void Timeline::readRows(InStream &in)
{
    m_rows.clear();
    if (in.version() >= 27) {
        in.beginTag(VECTOR_TAG);
        const quint32 count = StreamCount::read(in, "timeline rows");
        for (quint32 i = 0; i < count; ++i)
            m_rows.push_back(readStreamValue<quint32>(in));
        in.endTag(VECTOR_TAG);
        // A timeline is left with at least one row, so an empty list becomes row 0.
        if (m_rows.empty())
            m_rows.push_back(0);
        return;
    }
    // Old timelines kept their rows as the legacy row targets of static-scene elements.
    std::set<quint32> rows;
    for (const TimelineFragment &e : m_elements) {
        // The row is the id of a first target of kind 5 on an element of kind 100; other elements
        // say nothing about rows.
        if (e.kind() == 100 && !e.content.targets.empty() && e.content.targets.begin()->kind() == 5)
            rows.insert(e.content.targets.begin()->id());
    }
    m_rows.assign(rows.begin(), rows.end());
    // Adds one more row after the used ones: rows 0 and 2 become 0, 2, 3. If no element named a
    // row, the result is row 0 alone.
    allocateRowId();
}

#undef TIMELINE_TRAP
