/*
 * Holds a timeline twice over: as elements keyed by id, and as a sequence keyed by time that tells
 * which elements start or end at a moment and which flag or waypoint sits there. Elements are
 * readable from outside but not writable, so changes to them go through the edit methods, which
 * have to keep both views in step. Many of those methods take a TimelineChangeSet from the caller
 * to report into, and take times by reference so that a request can come back adjusted. A load
 * pass over a whole database gathers its changes and repair records in one report.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/programming/timeline_fragment.h"
#include "lx_objects/user_object_id.h"
#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/containers/sortvector.h"
#include "tarnix_core/util/bitvector.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <QString>

#include <functional>
#include <list>
#include <map>
#include <utility>
#include <vector>

using Waypoint = WaypointPoint;

struct TimelineProperties
{
    static constexpr quint32 TYPE_CODE = 102;
    quint32 auxId = 0xFFFFFFFF;
    qint32 length = 0;
    quint16 auxCode = 5;

    qint32 getLength() const { return length; }
    // Compares every data field, so a field added later must be added here too or a change to it
    // goes unnoticed.
    bool operator==(const TimelineProperties &o) const
    {
        return auxId == o.auxId && length == o.length && auxCode == o.auxCode;
    }
};

// The playback options the engine copies as one block.
struct TimelineOptions
{
    static constexpr quint32 TYPE_CODE = 175;
    quint32 optionFlags = 0;
    qint16 priority = 0;
    qint32 defaultReleaseTime = 200;
    quint16 audioBand = 0;
    quint16 audioChannel = 2;
    bool audioPeak = false;
    quint8 sourceBus = 0;
    qint32 timeOffset = 0;

    bool operator==(const TimelineOptions &o) const
    {
        return optionFlags == o.optionFlags && priority == o.priority && defaultReleaseTime == o.defaultReleaseTime &&
               audioBand == o.audioBand && audioChannel == o.audioChannel && audioPeak == o.audioPeak &&
               sourceBus == o.sourceBus && timeOffset == o.timeOffset;
    }
};

// Everything that happens at one time of a timeline.
struct SequencePoint
{
    // Element ids, the counterpart of the id that addToSequence takes. An element running from
    // 1000 to 3000 belongs in this list at 1000 and in the ending list at 3000.
    std::vector<quint32> starting;
    std::vector<quint32> ending;
    // Here and in waypointRef -1 means none, so 0 is a real number: a point holding only flag 0 is
    // not empty.
    qint32 flagNumber = -1;
    qint32 waypointRef = -1;

    bool isEmpty() const { return starting.empty() && ending.empty() && flagNumber == -1 && waypointRef == -1; }
};

// A one-to-one map of times and numbers: flags and waypoints are looked up from either side.
struct TimedNumber
{
    qint32 time;
    quint32 number;
};
// Empty tag types that only name the two indexes below, as in flags().get<ByNumber>().find(3).
struct ByTime
{
};
struct ByNumber
{
};
using TimedNumbers = boost::multi_index_container<
    TimedNumber,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<boost::multi_index::tag<ByTime>,
                                           boost::multi_index::member<TimedNumber, qint32, &TimedNumber::time>>,
        boost::multi_index::ordered_unique<boost::multi_index::tag<ByNumber>,
                                           boost::multi_index::member<TimedNumber, quint32, &TimedNumber::number>>>>;

struct TimelineRepairEntry
{
    quint64 targetKey = 0;
    qint32 contentKind = -1;
    qint32 start = 0;
    qint32 end = 0;
    // 0 start moved, 1 end moved, 2 target taken off, 3 missing media clip
    qint32 code = 0;

    bool operator==(const TimelineRepairEntry &o) const
    {
        return targetKey == o.targetKey && contentKind == o.contentKind && start == o.start && end == o.end &&
               code == o.code;
    }
};
using TimelineRepairRecords = std::map<qint32, std::list<TimelineRepairEntry>>;

// The value types of the two maps are what Timeline::repair fills for one timeline, so each
// timeline can have its own entry in both.
struct TimelineLoadReport
{
    std::map<quint32, TimelineChangeSet> changes;
    std::map<quint32, TimelineRepairRecords> repairs;
};

// The persistent programme of a timeline scene.
class Timeline : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 110;
    static constexpr quint32 ARRAY_ID = 14;
    // In milliseconds, which makes 24 hours: 24 * 60 * 60 * 1000. It is also a whole multiple of
    // 10, so it fits the 10 ms grid of keptLength.
    static constexpr qint32 MAX_LENGTH = 86400000;
    static constexpr quint32 MAX_ELEMENTS = 16384;
    static constexpr quint32 DYNAMIC_TEXT_SLOTS = 100;
    // Lies far outside the 100 dynamic text slots, so it can't be mistaken for a slot number.
    static constexpr quint16 NO_SLOT = 0xFFFF;
    static constexpr quint32 NO_ROW = 0xFFFFFFFF;
    // The largest qint32, far above MAX_LENGTH, so it compares as later than any time within a
    // timeline.
    static constexpr qint32 NO_TIME = 0x7FFFFFFF;

    Timeline();

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Timeline *clone() const override { return cloneWithoutId(*this); }

    // Fields.
    const UserObjectId &userId() const { return m_userId; }
    void setUserId(const UserObjectId &id) { m_userId = id; }
    quint32 group() const { return m_group; }
    void setGroup(quint32 group) { m_group = group; }
    static QString groupName(quint32 group);
    // A length written through this reference skips the rounding and bounds of setLength; use
    // setLength to change it.
    TimelineProperties &properties() { return m_properties; }
    const TimelineProperties &properties() const { return m_properties; }
    TimelineOptions &options() { return m_options; }
    const TimelineOptions &options() const { return m_options; }
    bool auxFlag() const { return m_auxFlag; }
    void setAuxFlag(bool on) { m_auxFlag = on; }
    // Read-only on purpose of consistency: an element's times are mirrored in the sequence, so
    // they have to change together.
    const sortvector<TimelineFragment> &elements() const { return m_elements; }
    // Changes made through this reference reach this container alone. The flagNumber kept in the
    // sequence is separate storage and has to be brought into line as well; the same holds for
    // waypoints() and waypointRef.
    TimedNumbers &flags() { return m_flags; }
    const TimedNumbers &flags() const { return m_flags; }
    std::map<quint32, QString> &numberedTexts() { return m_numberedTexts; }
    const std::map<quint32, QString> &numberedTexts() const { return m_numberedTexts; }
    TimedNumbers &waypoints() { return m_waypoints; }
    const TimedNumbers &waypoints() const { return m_waypoints; }
    std::map<quint16, WaypointSection> &waypointSections() { return m_waypointSections; }
    const std::map<quint16, WaypointSection> &waypointSections() const { return m_waypointSections; }
    const std::vector<quint32> &rows() const { return m_rows; }
    const std::map<qint32, SequencePoint> &sequence() const { return m_sequence; }
    const std::map<quint16, qint32> &dynamicTextSlots() const { return m_dynamicTextSlots; }
    const bitvector &freeDynamicTextSlots() const { return m_freeDynamicTextSlots; }

    // Queries.
    quint32 elementCount() const { return m_elements.size(); }
    bool hasElement(quint32 id) const { return m_elements.exists(id); }
    // Looks up by element id, not by position or time.
    const TimelineFragment *getElementAt(quint32 id) const { return m_elements.find(id); }
    const TimelineEl &elementContent(quint32 id) const;
    std::pair<qint32, qint32> elementTimes(quint32 id) const;
    qint32 elementFrameArray(quint32 id) const;
    qint32 elementFadeTime(quint32 id) const;
    qint32 elementReleaseTime(quint32 id) const;
    std::pair<qint32, qint32> elementFadeAndRelease(quint32 id) const;
    bitvector elementIds() const;
    bitvector frameArraysInUse(quint32 size) const;
    qint32 lastTimePoint() const;
    qint32 minimumLength() const;
    quint32 lastRow() const;
    const SequencePoint *timePointAt(qint32 time) const;
    qint32 flagTime(quint32 flagNumber) const;
    bool waypointSection(quint16 sectionId, WaypointSection &out) const;
    void rowBoundaries(quint64 targetKey, std::map<qint32, std::pair<qint32, qint32>> &out) const;

    void forEachStartingElement(const std::function<void(quint32)> &fn) const;
    void forEachFrameArrayElement(std::function<void(qint32 frameArrayId, qint32 targetId)> fn) const;
    void markAllChanged(TimelineChangeSet &changes) const;

    // Edits.
    quint32 createElement(TimelineEl &content, qint32 start, qint32 end, qint32 fadeTime, qint32 releaseTime,
                          int requestedId, qint32 frameArrayId, TimelineChangeSet &changes);
    void deleteElement(quint32 id, TimelineChangeSet &changes);
    void modifyElementContent(quint32 id, TimelineEl &content, qint32 frameArrayId, TimelineChangeSet &changes);
    void addToElement(quint32 id, quint64 targetKey, TimelineChangeSet &changes);
    void removeFromElement(quint32 id, quint64 targetKey, TimelineChangeSet &changes);
    // The link alone, for repairs of shared or missing frame arrays on load.
    void setElementFrameArray(quint32 id, qint32 frameArrayId) { element(id).frameArrayId = frameArrayId; }
    bool setElementTime(quint32 id, qint32 &fadeTime, TimelineChangeSet &changes);
    void setLength(qint32 ms);
    // The length setLength keeps for ms: whole 10 ms, within the bounds.
    static qint32 keptLength(qint32 ms);
    void setOptionsFlag2(bool on);
    quint32 allocateRowId();
    void insertRowBeforeLast(quint32 rowId);
    void removeRow(quint32 rowId);
    void applyTargetIdMap(const std::map<qint32, qint32> &map);

    // Sequence upkeep.
    void addToSequence(quint32 id, qint32 start, qint32 end);
    void removeFromSequence(quint32 id, qint32 start, qint32 end, TimelineChangeSet &changes);
    // Needs the old time because the sequence is keyed by time and the id must be found there
    // first. isStart selects the starting or the ending list; moving a whole element takes one
    // call for each end.
    void moveSequenceEndpoint(bool isStart, quint32 id, qint32 oldTime, qint32 newTime, TimelineChangeSet &changes);
    void setFlagAt(qint32 time, qint32 flagNumber, TimelineChangeSet &changes);
    void setWaypointAt(qint32 time, qint32 waypointRef, TimelineChangeSet &changes);
    quint16 allocateDynamicTextSlot(qint32 owner);

    // Moves and trims.
    bool clampStart(const TimelineFragment &element, qint32 &newStart, quint32 *blocker);
    bool clampEnd(const TimelineFragment &element, qint32 &newEnd, quint32 *blocker);
    int moveElement(quint32 id, qint32 &newStart, TimelineChangeSet &changes);
    // Works on several elements in one call, with moves and results both keyed by element id. The
    // moves are not const, so read the start times back from the map rather than reusing the
    // requested ones.
    void moveElements(std::map<quint32, qint32> &moves, std::map<quint32, int> &results, qint32 &earliestStart,
                      TimelineChangeSet &changes);
    int setElementStart(quint32 id, qint32 &newStart, TimelineChangeSet &changes);
    int setElementEnd(quint32 id, qint32 &newEnd, TimelineChangeSet &changes);
    bool setElementReleaseTime(quint32 id, qint32 &releaseTime, TimelineChangeSet &changes);

    // The load pass of one timeline.
    void repair(quint32 dbId, TimelineChangeSet &changes, TimelineRepairRecords &records);

private:
    TimelineFragment &element(quint32 id);
    const TimelineFragment &element(quint32 id) const;
    void freeDynamicTextSlot(quint16 slot);
    void renewFrames(const TimelineFragment &element, TimelineChangeSet &changes);
    void readRows(InStream &in);
    static quint16 slotOf(const TimelineEl &content);
    static void setSlot(TimelineEl &content, quint16 slot);

    UserObjectId m_userId;
    quint32 m_group = 0xFFFFFFFF;
    TimelineProperties m_properties;
    TimelineOptions m_options;
    bool m_auxFlag = false;
    sortvector<TimelineFragment> m_elements;
    TimedNumbers m_flags;
    std::map<quint32, QString> m_numberedTexts;
    TimedNumbers m_waypoints;
    std::map<quint16, WaypointSection> m_waypointSections;
    std::vector<quint32> m_rows;
    // Ordered by time, so iterating walks the timeline from start to end and the last key is the
    // latest point.
    std::map<qint32, SequencePoint> m_sequence;
    // Slot number to owner, while the bitvector below tracks the free slots. A slot must not be in
    // both, so allocating and freeing have to update the two together.
    std::map<quint16, qint32> m_dynamicTextSlots;
    bitvector m_freeDynamicTextSlots;
};

// Ties the type to its array id at compile time. It must be visible before the first use of
// ArrayOf<Timeline>, so it stays next to the class.
template <> struct Archive::ArrayOf<Timeline>
{
    static constexpr ArrayId value = Timeline::ARRAY_ID;
};

// Runs the load pass over every timeline of a database and empties each
// timeline's cue list.
void repairTimelines(quint32 dbId, TimelineLoadReport &report);
