#pragma once

// Runs the project's triggers. Producers queue events from any thread; the
// playback thread processes the queue once per frame and offers each event
// to the triggers of its kind in the project's trigger order.
//
// Locks: the queue mutex guards the queue only and is never held while an
// event is processed. The index mutex guards the directory, the kind index
// and the time patterns; a scan copies its candidates under it and runs
// matches, conditions and actions without it, so that the IO-module thread,
// which looks up trigger numbers, never waits for a playback thread that is
// itself waiting for the IO-module thread. Lock order: index, then queue.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/engine_parts.h"

#include "lx_objects/programming/trigger_values.h"

#include "tarnix_core/util/date_time.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Trigger;
class TriggerAction;
class TriggerCondition;

class TriggerManager
{
public:
    struct DirectoryEntry
    {
        int32_t objectId;
        uint32_t number;
        QString name;
    };
    struct KindEntry
    {
        int32_t objectId;
        double key;
        int32_t kind; // the trigger's own kind, before filing 7 and 8 under 6
    };
    using KindSet = std::vector<KindEntry>; // ascending directory keys

    // Conditions and actions are run through these, with the number of the
    // trigger; the defaults let every condition hold and run no action.
    using ConditionTest = std::function<bool(const TriggerCondition &, TriggerEvent &, int32_t triggerNumber)>;
    using ActionRun =
        std::function<void(const TriggerAction &, TriggerEvent &, bool startup, int32_t triggerNumber)>;

    static TriggerManager &instance();

    TriggerManager();
    ~TriggerManager();
    TriggerManager(const TriggerManager &) = delete;
    TriggerManager &operator=(const TriggerManager &) = delete;

    void load();
    void clear();
    // Events still waiting belong to a run that has ended.
    void dropQueuedEvents();

    void processEvents(bool startup);
    void processEvent(TriggerEvent &event, bool startup);
    void processIoModuleEvent(TriggerEvent &event, bool startup);

    void postStartup();
    void postTimelineStart(int32_t timelineId, int32_t delay);
    void postTimelineRelease(int32_t timelineId, int32_t delay);
    void postSceneStart(int32_t sceneId, int32_t delay);
    void postSceneRelease(int32_t sceneId, int32_t delay);
    void postTimelineFlag(int32_t timelineId, int32_t flag, int64_t time);
    void handleTimelineEnd(int32_t timelineId, int32_t delay);
    void enqueueTrigger(int32_t triggerId, bool testConditions, bool propagate);
    void enqueueTriggerWithValues(int32_t triggerId, const TriggerValueList &values, bool testConditions,
                                  bool propagate);
    void postMerged(std::unique_ptr<TriggerEvent> event);
    // Whether a script may queue one more event with these values: what
    // the queue holds lives outside every script's memory bound.
    bool queueHasRoomFor(const TriggerValueList &values);

    int32_t triggerIdForNumber(uint32_t number);
    void updateTimePatterns(bool astronomical, bool table);

    bool conditionsHold(const Trigger &trigger, TriggerEvent &event);
    void runActions(const Trigger &trigger, TriggerEvent &event, bool startup);
    void setConditionTest(ConditionTest test);
    void setActionRun(ActionRun run);

    // The four stored date-times of table-time triggers; unset at start.
    void setTableDateTime(int index, const Tarnix::DateTime &value);
    // Where "now" comes from for the astronomical patterns.
    void setLocalDateTimeSource(std::function<void(Tarnix::DateTime &)> source);

    // For inspection.
    size_t queueLength();
    KindSet kindSet(int32_t kind);
    KindSet ioModuleSet(uint16_t triggerIndex);
    size_t ioModuleSetCount();
    bool timePattern(int32_t triggerId, DateTimeMask &pattern);
    size_t directorySize();

private:
    using KindSetPtr = std::shared_ptr<const KindSet>;

    void append(std::unique_ptr<TriggerEvent> event);
    void buildKindIndex();
    void scan(const KindSetPtr &set, TriggerEvent &event, bool startup, bool timeKinds);
    void runAimed(TriggerEvent &event);

    std::mutex m_queueMutex;
    std::deque<std::unique_ptr<TriggerEvent>> m_queue;
    // What the queued events hold, as queueHasRoomFor counts it.
    size_t m_queuedBytes = 0;

    std::recursive_mutex m_indexMutex;
    std::vector<DirectoryEntry> m_directory;
    std::map<uint32_t, size_t> m_byNumber;
    std::map<int32_t, size_t> m_byId;
    std::array<KindSetPtr, 37> m_kindIndex;
    std::vector<KindSetPtr> m_ioModuleIndex;
    std::map<int32_t, DateTimeMask> m_timePatterns;
    std::array<Tarnix::DateTime, 4> m_tableDateTimes;
    std::function<void(Tarnix::DateTime &)> m_localNow;

    // Exchanged while the playback thread runs its scans: each scan holds
    // the one it took.
    std::shared_ptr<const ConditionTest> m_conditionTest;
    std::shared_ptr<const ActionRun> m_actionRun;
};

// The engine's view of the manager: its frame pass and its startup event.
class TriggerManagerPart : public AbstractTriggerManager
{
public:
    explicit TriggerManagerPart(TriggerManager &manager) : m_manager(manager) {}
    void processPass() override;
    void queueEvent(uint32_t kind, int32_t objectId, int32_t value, int64_t time) override;
    void dropQueuedEvents() override;

private:
    TriggerManager &m_manager;
};

// Hands each frame's engine time to the IO-module runtime while one runs.
class IoModuleRefreshClock : public AbstractIoModuleClock
{
public:
    void setEngineClock(int64_t clock) override;
};
