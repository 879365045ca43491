#pragma once

// Plays the project's schedule: the scheduled events keep a tag or a scene in
// force during their occurrences. The engine hands in the calendar moment;
// the entries of that day are queued in time order and walked up to it, and
// the newest event in force per tag set and per space is handed to the tag
// engine whenever it changes.
//
// Threads: everything runs on the engine thread, inside command execution or
// the change pass; there is no lock here.

#include "lx_engine/playback/engine_parts.h"

#include "lx_objects/util/lumek_scheduling_model.h"

#include <QDate>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class AstronomicalEventCalculator;

// The schedule model of playback: only events the tag engine can play.
class SchedulePlaybackModel : public LumekSchedulingModel
{
public:
    SchedulePlaybackModel(AstronomicalEventCalculator &calculator, AbstractTagEngine *tagEngine);
    ~SchedulePlaybackModel() override;

    bool includesEvent(const Scheduling::Event &event);

protected:
    bool acceptEvent(const Scheduling::Event &event) override { return includesEvent(event); }
    Archive::ObjectId tagSetOfTag(Archive::ObjectId tagId) override;

private:
    AbstractTagEngine *m_tagEngine;
};

// One start or end of one occurrence.
struct ScheduleEntry
{
    QDateTime time;
    uint32_t eventId = 0;
    uint32_t slot = 0;
    uint32_t targetArray = 0;
    uint32_t targetId = 0;
    uint8_t isStart = 0;

    // At one moment an end comes before a start of the same target, so that
    // target stays in force without a hand-over.
    bool operator<(const ScheduleEntry &o) const;
};

// (event id, target id); an event id of -1 marks a tag set's default tag.
using ActiveEventPair = std::pair<uint32_t, uint32_t>;

struct TagSetScheduleState
{
    int32_t defaultTag = -1;
    int32_t appliedTag = -1;
    std::vector<ActiveEventPair> activeEvents;
};

struct SpaceScheduleState
{
    int32_t appliedScene = -1;
    std::vector<ActiveEventPair> activeEvents;
};

class ScheduleEngine : public AbstractScheduleEngine
{
public:
    static constexpr uint32_t TAG_SETS = 20;
    static constexpr uint32_t SPACES = 30;
    static constexpr int32_t OWN_FADE = 0x7FFFFFFF;

    // The tag engine is not owned and must outlive this engine.
    ScheduleEngine(AbstractTagEngine *tagEngine, AstronomicalEventCalculator &calculator);
    ~ScheduleEngine() override;

    void load() override;
    void unload() override;
    void clear() override;
    void advance(const QDate &date, int32_t msecsOfDay, int64_t requestTime) override;
    void onProjectPropertiesChanged(int64_t requestTime) override;
    void onScheduleChanged(int64_t requestTime) override;
    void onSpacesChanged(const ArchiveChanges<Space> &changes) override;
    void onTagSetsChanged(const ArchiveChanges<TagSet> &changes) override;

    // For inspection.
    const QDateTime &windowStart() const { return m_windowStart; }
    const QDateTime &windowEnd() const { return m_windowEnd; }
    const QDateTime &lastTime() const { return m_lastTime; }
    const std::vector<ScheduleEntry> &queue() const { return m_queue; }
    const TagSetScheduleState &tagSetState(uint32_t tagSet) const { return m_tagSets.at(tagSet); }
    const SpaceScheduleState &spaceState(uint32_t space) const { return m_spaces.at(space); }

private:
    void recalculate(const QDateTime &moment);
    void addOccurrence(const Scheduling::EventInstance &instance);
    void rewind();
    void applyEntry(const ScheduleEntry &entry);
    void advanceTo(const QDateTime &now, int64_t requestTime);
    void handOver(int64_t requestTime);
    void recalculateAndReapply(const char *trace, int64_t requestTime);

    AbstractTagEngine *m_tagEngine;
    QDateTime m_windowStart;
    QDateTime m_windowEnd;
    QDateTime m_lastTime;
    SchedulePlaybackModel m_model;
    std::vector<ScheduleEntry> m_queue;
    size_t m_next = 0;
    std::array<TagSetScheduleState, TAG_SETS> m_tagSets;
    std::array<SpaceScheduleState, SPACES> m_spaces;
};
