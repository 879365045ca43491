/*
 * Indexes a project's triggers by kind and runs those an event matches. load reads the triggers
 * from the archive, files them into per-kind sets, then builds the time patterns, which depend on
 * those sets. Producers put events on a queue that processEvents drains in bounded passes;
 * processEvent sends an event to one aimed trigger, to the IO-module path or to a scan of its
 * kind's set. A scan matches, tests conditions and runs actions through two exchangeable
 * callbacks. Sets are replaced whole and not edited, so a running scan can finish with the one it
 * took.
 */
#include "lx_engine/io/trigger_manager.h"

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/playback/playback_api.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/util/astro_clock.h"
#include "tarnix_core/util/log.h"
#include "tarnix_core/util/current_date_time.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Well above a 60 ms frame: ordinary events never come near it.
constexpr int TRIGGER_EVENTS_CALL_TIME_MS = 100;
// Far above what ordinary scripts queue between two frames.
constexpr size_t TRIGGER_SCRIPT_QUEUE_LIMIT_BYTES = size_t(8) * 1024 * 1024;

// The one measure for adding to, subtracting from and testing m_queuedBytes; the three have to
// agree or the count drifts. A value with a three-letter text costs sizeof(TriggerValue) + 4, the
// terminator included.
size_t triggerManagerBytes(const TriggerValueList &values)
{
    size_t bytes = sizeof(TriggerEvent);
    for (const TriggerValue &value : values)
        bytes += sizeof(TriggerValue) + (value.text() ? std::strlen(value.text()) + 1 : 0);
    return bytes;
}

// Turns an id outside the 32-bit range and an archive failure into a null pointer, so callers skip
// a missing object with one check. An id of -1, as triggerIdForNumber gives for an unknown number,
// ends up here as null.
template <class T> Archive::ObjectPtr<T> triggerManagerRead(int64_t id)
{
    if (id < 0 || id > 0xFFFFFFFFLL)
        return {};
    try {
        return Archive::getObject<T>(Archive::ObjectId(id), 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

std::unique_ptr<TriggerEvent> triggerManagerEvent(int32_t kind, int32_t value, int64_t time)
{
    auto event = std::make_unique<TriggerEvent>();
    event->type = kind;
    event->setObjectId(value);
    event->time = time;
    return event;
}

// The sun time of the day, or the date-time itself for a kind without one.
Tarnix::DateTime triggerManagerSunTime(uint32_t sunKind, const Tarnix::DateTime &now)
{
    switch (sunKind) {
    case 0:
        return AstroClock::sunrise(now);
    case 1:
        return AstroClock::sunset(now);
    case 3:
        return AstroClock::civilDawn(now);
    case 4:
        return AstroClock::civilDusk(now);
    case 5:
        return AstroClock::nauticalDawn(now);
    case 6:
        return AstroClock::nauticalDusk(now);
    // Kind 2 and those above 6 land here, so the offset is then applied to the current time: at
    // 10:00 with an offset of 15 the pattern is set to 10:15.
    default:
        return now;
    }
}

// Yields a time of day, not a date: the result follows the sun of the day in now and stays there
// until updateTimePatterns builds it again. An invalid now gives a default mask.
DateTimeMask triggerManagerAstronomicalPattern(const TriggerEventSpec &spec, const Tarnix::DateTime &now)
{
    DateTimeMask pattern;
    if (!now.isValid())
        return pattern;
    const Tarnix::DateTime sun = triggerManagerSunTime(spec.params[0], now);
    // A sun time that does not occur that day leaves nothing to match.
    if (sun.hour > 23 || sun.minute > 59)
        return pattern;
    // The low 16 bits are read as a signed count of minutes: 0xFFE2 is -30, so a sunset at 17:42
    // gives 1062 - 30 = 1032, which is 17:12.
    const int32_t offset = int16_t(uint16_t(spec.params[1]));
    const int32_t total = int32_t(sun.hour) * 60 + sun.minute + offset;
    int32_t hour = total / 60, minute = total % 60, second = 0;
    // An offset that leaves the day is held inside it instead of wrapping to the other end.
    // Sunrise at 0:10 with -30 gives -20 and becomes 0:05:00; 23:50 with +20 gives 1450 and
    // becomes 23:59:59.
    if (offset < 0 && total < 0) {
        hour = 0;
        minute = 5;
    } else if (offset > 0 && total >= 1440) {
        hour = 23;
        minute = 59;
        second = 59;
    }
    pattern.setTime(hour, minute, second);
    pattern.setDate(-1, -1, -1);
    pattern.setWeekday(7, true, false);
    return pattern;
}

DateTimeMask triggerManagerTablePattern(const Tarnix::DateTime &entry)
{
    DateTimeMask pattern;
    if (!entry.isValid())
        return pattern;
    try {
        pattern.setTime(entry.hour, entry.minute, entry.second);
        // The stored year counts from 2000, and month and day from zero: 24, 0, 14 becomes 2024,
        // 1, 15.
        pattern.setDate(int32_t(entry.year) + 2000, int32_t(entry.month) + 1, int32_t(entry.day) + 1);
        pattern.setWeekday(entry.weekday, true, true);
    } catch (const std::out_of_range &) {
        // A new mask is returned because the local one may already hold the time when a later
        // setter throws.
        return DateTimeMask();
    }
    return pattern;
}

} // namespace

TriggerManager &TriggerManager::instance()
{
    static TriggerManager manager;
    return manager;
}

TriggerManager::TriggerManager() : m_localNow(currentLocalDateTime)
{
    // The pool must outlive the events this manager still holds at exit.
    TriggerEventPool::instance();
    // Every slot holds a set from the start, so processEvent, kindSet and updateTimePatterns can
    // dereference a slot without a null check, even before load.
    for (auto &set : m_kindIndex)
        set = std::make_shared<const KindSet>();
}

TriggerManager::~TriggerManager() = default;

void TriggerManager::load()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
        m_directory.clear();
        m_byNumber.clear();
        m_byId.clear();
        try {
            Archive::ObjectIterator<Trigger> triggers = Archive::objects<Trigger>(0);
            while (triggers.next()) {
                const int32_t id = int32_t(triggers->objectId());
                const uint32_t number = triggers->id.number();
                // The first object with a given id or number wins; a later duplicate gets no
                // directory entry.
                if (m_byId.count(id) || m_byNumber.count(number))
                    continue;
                // Both maps store the position the entry is about to take, so they must be filled
                // before the push_back changes the size.
                m_byId[id] = m_directory.size();
                m_byNumber[number] = m_directory.size();
                m_directory.push_back({id, number, DisplayNames::triggerName(id)});
            }
        } catch (const Archive::archive_exception &) {
            // No project open: nothing to run.
        }
        // Called outside the try block, so that a failed read still replaces the previous
        // project's sets. It takes the index mutex a second time, which the recursive mutex
        // allows.
        buildKindIndex();
    }
    // Has to follow buildKindIndex, since it finds the time triggers by walking the TRIGGER_TIME
    // set.
    updateTimePatterns(true, true);
}

// Collects entries in maps keyed by directory position, which gives the ascending order that scans
// rely on, then converts the maps to shared vectors. When the directory cannot be read, the cast
// below yields null and all sets come out empty.
void TriggerManager::buildKindIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    std::array<std::map<double, KindEntry>, TRIGGER_NUM_TYPES> kinds;
    std::vector<std::map<double, KindEntry>> ioModules;
    Archive::ObjectPtr<Archive::ObjectBase> stored;
    try {
        stored = Archive::getObject(0, 7, 0);
    } catch (const Archive::archive_exception &) {
    }
    if (const auto *directory = dynamic_cast<const TriggerDirectory *>(stored.get())) {
        for (const auto &position : directory->byPosition()) {
            const auto trigger = triggerManagerRead<Trigger>(position.second);
            if (!trigger)
                continue;
            // The mask also makes the kind non-negative, so the upper bound is the only check
            // needed before it serves as an array index.
            const int32_t kind = trigger->event.type() & 0xFFFF;
            // The model's "no kind" and anything above it have no set to go in.
            if (kind >= TRIGGER_NUM_TYPES)
                continue;
            const KindEntry entry{int32_t(position.second), position.first, kind};
            if (kind == TRIGGER_IO_MODULE) {
                const IoMTriggerData *data = trigger->event.ioModule.get();
                // A trigger without module data takes the largest 16-bit index, which the next
                // check drops.
                const uint16_t index = data ? data->moduleId : 0xFFFF;
                // The top indexes name broadcasts and the interface, never a module trigger.
                if (index >= IOM_TRIGGER_INTERFACE)
                    continue;
                // Indexes between used ones get empty sets: a single trigger for index 5 makes six
                // sets, of which 0 to 4 are empty.
                if (ioModules.size() <= index)
                    ioModules.resize(size_t(index) + 1);
                ioModules[index].emplace(entry.key, entry);
            }
            // One TRIGGER_TIME event has to reach all three time kinds in a single ordered scan,
            // so they share a set; entry.kind still tells them apart.
            const int32_t filed =
                kind == TRIGGER_ASTRONOMICAL_TIME || kind == TRIGGER_TABLE_TIME ? TRIGGER_TIME : kind;
            kinds[size_t(filed)].emplace(entry.key, entry);
        }
    }
    auto toSet = [](const std::map<double, KindEntry> &entries) {
        auto set = std::make_shared<KindSet>();
        set->reserve(entries.size());
        for (const auto &entry : entries)
            set->push_back(entry.second);
        return KindSetPtr(std::move(set));
    };
    // The header declares m_kindIndex with a literal 37 slots, so a larger TRIGGER_NUM_TYPES needs
    // a change there too.
    for (size_t k = 0; k < kinds.size(); ++k)
        m_kindIndex[k] = toSet(kinds[k]);
    m_ioModuleIndex.clear();
    for (const auto &entries : ioModules)
        m_ioModuleIndex.push_back(toSet(entries));
}

// Forgets the project but keeps what was configured from outside: the table date-times, the local
// time source and the two callbacks. The index mutex is taken before the queue mutex, in the order
// the header sets.
void TriggerManager::clear()
{
    std::lock_guard<std::recursive_mutex> indexLock(m_indexMutex);
    std::lock_guard<std::mutex> queueLock(m_queueMutex);
    m_queue.clear();
    m_queuedBytes = 0;
    m_timePatterns.clear();
    for (auto &set : m_kindIndex)
        set = std::make_shared<const KindSet>();
    m_ioModuleIndex.clear();
    m_directory.clear();
    m_byNumber.clear();
    m_byId.clear();
}

// An event that processEvents has already taken off the queue is not affected and runs to its end.
void TriggerManager::dropQueuedEvents()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
    m_queuedBytes = 0;
}

void TriggerManager::processEvents(bool startup)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    const size_t waiting = m_queue.size();
    if (waiting == 0)
        return;
    // Events that processing itself queues may still run in this call, but only up to twenty
    // beyond those waiting at the start: with 3 waiting, at most 23 run. Without a limit, two
    // triggers that fire each other could keep the loop going.
    const size_t limit = waiting + 20;
    size_t count = 0;
    // Each script run is bounded, but twenty runs of a script that meets its
    // bound would hold the playback thread, and everyone waiting on a frame,
    // for twenty times as long: past this the rest waits for the next frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TRIGGER_EVENTS_CALL_TIME_MS);
    for (;;) {
        std::unique_ptr<TriggerEvent> event = std::move(m_queue.front());
        m_queue.pop_front();
        // Clamped so that the unsigned count stops at zero instead of wrapping to a huge value,
        // which would make queueHasRoomFor refuse everything.
        m_queuedBytes -= std::min(m_queuedBytes, triggerManagerBytes(event->capturedVariables));
        // Actions may queue further events, and this mutex is not recursive: processing with it
        // held would deadlock in append or postMerged.
        lock.unlock();
        processEvent(*event, startup);
        event.reset();
        ++count;
        lock.lock();
        // Tested after an event and not before, so each call with a non-empty queue makes progress
        // even if one event uses up the whole time. The mutex stays held from the empty test to
        // the next front().
        if (count >= limit || m_queue.empty() || std::chrono::steady_clock::now() > deadline)
            break;
    }
}

void TriggerManager::processEvent(TriggerEvent &ev, bool startup)
{
    TARNIX_TRAP(ev.type >= TRIGGER_NUM_TYPES);
    if (ev.type < 0 || ev.type == TRIGGER_NO_TARGET)
        return;
    // An aimed event skips the kind sets altogether. The exception is an aimed interface event,
    // which processIoModuleEvent broadcasts.
    if (ev.aimed()) {
        if (ev.type == TRIGGER_IO_MODULE && ev.ioModuleTriggerIndex() == IOM_TRIGGER_INTERFACE)
            processIoModuleEvent(ev, startup);
        else
            runAimed(ev);
        return;
    }
    if (ev.type == TRIGGER_IO_MODULE) {
        processIoModuleEvent(ev, startup);
        return;
    }
    TARNIX_ASSERT(ev.propagate());
    KindSetPtr set;
    {
        std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
        // Copying the shared pointer keeps this set alive if load or clear replaces the slot
        // during the scan.
        set = m_kindIndex[size_t(ev.type)];
    }
    scan(set, ev, startup, ev.type == TRIGGER_TIME);
}

void TriggerManager::processIoModuleEvent(TriggerEvent &ev, bool startup)
{
    TARNIX_TRAP(ev.type != TRIGGER_IO_MODULE);
    const uint16_t index = ev.ioModuleTriggerIndex();
    if (index == IOM_TRIGGER_BROADCAST || ev.aimed()) {
        IoModulesAPI::broadcast(ev.capturedVariables);
        return;
    }
    TARNIX_ASSERT(ev.propagate());
    KindSetPtr set;
    {
        std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
        // An index beyond the last filed one leaves set null, and no trigger is scanned.
        if (index < m_ioModuleIndex.size())
            set = m_ioModuleIndex[index];
    }
    if (set) {
        // Scripts read the event's variables; the event is deleted after processing.
        LuaController::instance().setCurrentEvent(&ev);
        scan(set, ev, startup, false);
        // Reset before the caller destroys the event, so that the controller does not keep a
        // pointer to it.
        LuaController::instance().setCurrentEvent(nullptr);
    }
    // Reached whether or not a trigger is filed under the index, but not for a broadcast, which
    // has returned above.
    IoModulesAPI::clearMatchData(ev.ioModuleInstance(), ev.ioModuleMatchId(), index);
}

// Offers the event to the set's triggers in directory order, so the order decides which trigger
// can shut out later ones. Disabled and unreadable triggers are passed over.
void TriggerManager::scan(const KindSetPtr &set, TriggerEvent &event, bool startup, bool timeKinds)
{
    // A default event spec carrying a time trigger's pattern, made only for time events.
    std::unique_ptr<TriggerEventSpec> patterned;
    for (const KindEntry &entry : *set) {
        // The set holds ids only; the trigger is read for each event, so its enabled flag,
        // conditions and actions are taken from this read and not from the time of load.
        const auto trigger = triggerManagerRead<Trigger>(entry.objectId);
        if (!trigger || !trigger->enabled)
            continue;
        const TriggerEventSpec *spec = &trigger->event;
        if (timeKinds && (entry.kind == TRIGGER_ASTRONOMICAL_TIME || entry.kind == TRIGGER_TABLE_TIME)) {
            std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
            const auto pattern = m_timePatterns.find(entry.objectId);
            // Without a stored pattern, the trigger's own event spec stays in use.
            if (pattern != m_timePatterns.end()) {
                if (!patterned)
                    patterned = std::make_unique<TriggerEventSpec>();
                patterned->mask = pattern->second;
                spec = patterned.get();
            }
        }
        if (!event.matches(event.type, *spec, int32_t(trigger->id.number()), timeKinds ? entry.kind : -1))
            continue;
        if (!conditionsHold(*trigger, event))
            continue;
        runActions(*trigger, event, startup);
        // An exclusive trigger ends the scan only after it matched, its conditions held and its
        // actions ran. One that was rejected earlier leaves the later triggers their chance.
        if (trigger->exclusive && trigger->event.scopeDetail == -6)
            break;
    }
}

// Neither the event's match nor the exclusive flag counts here: the target runs alone, if it is
// enabled. Its conditions are tested only when the event asks for it, and startup is passed as
// false.
void TriggerManager::runAimed(TriggerEvent &event)
{
    const auto trigger = triggerManagerRead<Trigger>(event.targetTrigger());
    if (!trigger || !trigger->enabled)
        return;
    if (event.testConditions() && !conditionsHold(*trigger, event))
        return;
    runActions(*trigger, event, false);
}

// All conditions must hold, in the order of conditionIds; a trigger without conditions passes.
bool TriggerManager::conditionsHold(const Trigger &trigger, TriggerEvent &event)
{
    // One callback serves the whole walk: the local pointer keeps it alive even if
    // setConditionTest exchanges it meanwhile.
    const std::shared_ptr<const ConditionTest> test = std::atomic_load(&m_conditionTest);
    for (quint32 id : trigger.conditionIds) {
        const auto condition = triggerManagerRead<TriggerCondition>(id);
        // A condition that is gone is left out rather than failing the trigger.
        if (!condition)
            continue;
        // The first failure stops the walk, so a later script does not run.
        if (test && *test && !(*test)(*condition, event, int32_t(trigger.id.number()))) {
            engineLog(5, 2, "Trigger %d rejected - conditions were not satisfied", int(trigger.id.number()));
            return false;
        }
    }
    return true;
}

void TriggerManager::runActions(const Trigger &trigger, TriggerEvent &event, bool startup)
{
    const std::shared_ptr<const ActionRun> run = std::atomic_load(&m_actionRun);
    for (quint32 id : trigger.actionIds) {
        const auto action = triggerManagerRead<TriggerAction>(id);
        // An action that cannot be read is skipped and the ones after it still run.
        if (!action)
            continue;
        if (run && *run)
            (*run)(*action, event, startup, int32_t(trigger.id.number()));
    }
}

// An empty function is stored as null, which brings back the default. Reads of this pointer go
// through atomic_load, and a plain access beside these calls would be a data race.
void TriggerManager::setConditionTest(ConditionTest test)
{
    std::atomic_store(&m_conditionTest, std::shared_ptr<const ConditionTest>(
                                            test ? std::make_shared<const ConditionTest>(std::move(test)) : nullptr));
}
void TriggerManager::setActionRun(ActionRun run)
{
    std::atomic_store(&m_actionRun,
                      std::shared_ptr<const ActionRun>(run ? std::make_shared<const ActionRun>(std::move(run)) : nullptr));
}

// Takes ownership of a non-null event. The bytes are counted first because the pointer is empty
// after the move.
void TriggerManager::append(std::unique_ptr<TriggerEvent> event)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queuedBytes += triggerManagerBytes(event->capturedVariables);
    m_queue.push_back(std::move(event));
}

void TriggerManager::postStartup()
{
    append(triggerManagerEvent(TRIGGER_STARTUP, -1, PlaybackAPI::engineClock()));
}

// The delay back-dates the event to when the start took place: with the engine clock at 5000 and a
// delay of 40, its time is 4960. The release and scene variants do the same.
void TriggerManager::postTimelineStart(int32_t timelineId, int32_t delay)
{
    append(triggerManagerEvent(TRIGGER_TIMELINE_START, timelineId, PlaybackAPI::engineClock() - delay));
}

void TriggerManager::postTimelineRelease(int32_t timelineId, int32_t delay)
{
    append(triggerManagerEvent(TRIGGER_TIMELINE_RELEASE, timelineId, PlaybackAPI::engineClock() - delay));
}

void TriggerManager::postSceneStart(int32_t sceneId, int32_t delay)
{
    append(triggerManagerEvent(TRIGGER_SCENE_START, sceneId, PlaybackAPI::engineClock() - delay));
}

void TriggerManager::postSceneRelease(int32_t sceneId, int32_t delay)
{
    append(triggerManagerEvent(TRIGGER_SCENE_RELEASE, sceneId, PlaybackAPI::engineClock() - delay));
}

// Takes the finished time of the event, not a delay to subtract from the engine clock.
void TriggerManager::postTimelineFlag(int32_t timelineId, int32_t flag, int64_t time)
{
    auto event = triggerManagerEvent(TRIGGER_TIMELINE_FLAG, timelineId, time);
    event->setSecondValue(flag);
    append(std::move(event));
}

// Does not use the queue: matching triggers run on the calling thread before this returns, ahead
// of events still waiting. The event can therefore live on the stack.
void TriggerManager::handleTimelineEnd(int32_t timelineId, int32_t delay)
{
    TriggerEvent event;
    event.type = TRIGGER_TIMELINE_END;
    event.setObjectId(timelineId);
    event.time = PlaybackAPI::engineClock() - delay;
    processEvent(event, false);
}

void TriggerManager::enqueueTrigger(int32_t triggerId, bool testConditions, bool propagate)
{
    auto event = std::make_unique<TriggerEvent>();
    event->forTrigger(triggerId, testConditions, propagate);
    // Stamped when queued, so the event keeps the time of the request even if a later frame
    // processes it.
    event->time = PlaybackAPI::engineClock();
    append(std::move(event));
}

void TriggerManager::enqueueTriggerWithValues(int32_t triggerId, const TriggerValueList &values,
                                              bool testConditions, bool propagate)
{
    auto event = std::make_unique<TriggerEvent>();
    event->forTrigger(triggerId, testConditions, propagate);
    event->time = PlaybackAPI::engineClock();
    // Set before append, which counts these values towards the queue's bytes. The limit is not
    // tested here; queueHasRoomFor answers that separately.
    event->capturedVariables = values;
    append(std::move(event));
}

// Walks from the newest event backwards and lets the first one that can absorb the new event do
// so; the new one is then discarded. The walk ends at an event that does not propagate, so nothing
// merges past it. A null event is ignored.
void TriggerManager::postMerged(std::unique_ptr<TriggerEvent> event)
{
    if (!event)
        return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // The walk is skipped for types nothing absorbs: a burst of module fires
    // would otherwise cost the square of the queue's length.
    for (auto waiting = m_queue.rbegin();
         TriggerEvent::absorbable(event->type) && waiting != m_queue.rend() && (*waiting)->propagate(); ++waiting) {
        if ((*waiting)->absorb(*event))
            return;
    }
    m_queuedBytes += triggerManagerBytes(event->capturedVariables);
    m_queue.push_back(std::move(event));
}

bool TriggerManager::queueHasRoomFor(const TriggerValueList &values)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // The subtraction is clamped because it is unsigned. With 8388000 bytes queued, 608 remain of
    // 8388608; with 9000000 queued, none remain, and even an empty list is refused, since it costs
    // sizeof(TriggerEvent).
    return triggerManagerBytes(values) <= TRIGGER_SCRIPT_QUEUE_LIMIT_BYTES - std::min(m_queuedBytes, TRIGGER_SCRIPT_QUEUE_LIMIT_BYTES);
}

int32_t TriggerManager::triggerIdForNumber(uint32_t number)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? -1 : m_directory[it->second].objectId;
}

// Rebuilds only the patterns whose flag is set; the others keep their last value. The local time
// source runs with the index mutex held, so it must not wait for a thread that needs that mutex.
void TriggerManager::updateTimePatterns(bool astronomical, bool table)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    const KindSetPtr set = m_kindIndex[TRIGGER_TIME];
    for (const KindEntry &entry : *set) {
        const auto trigger = triggerManagerRead<Trigger>(entry.objectId);
        if (!trigger)
            continue;
        if (entry.kind == TRIGGER_ASTRONOMICAL_TIME && astronomical) {
            Tarnix::DateTime now;
            m_localNow(now);
            m_timePatterns[entry.objectId] = triggerManagerAstronomicalPattern(trigger->event, now);
        } else if (entry.kind == TRIGGER_TABLE_TIME && table) {
            // An index past the last table entry stores a default mask, which replaces any earlier
            // pattern of that trigger.
            const uint32_t index = trigger->event.params[0];
            m_timePatterns[entry.objectId] = index < m_tableDateTimes.size()
                                                 ? triggerManagerTablePattern(m_tableDateTimes[index])
                                                 : DateTimeMask();
        }
    }
}

// Only stores the value, and ignores an index out of range. The triggers that use it keep their
// old pattern until updateTimePatterns runs with table set.
void TriggerManager::setTableDateTime(int index, const Tarnix::DateTime &value)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    if (index >= 0 && size_t(index) < m_tableDateTimes.size())
        m_tableDateTimes[size_t(index)] = value;
}

// An empty source brings back currentLocalDateTime. Patterns already built do not change until the
// next astronomical update.
void TriggerManager::setLocalDateTimeSource(std::function<void(Tarnix::DateTime &)> source)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    m_localNow = source ? std::move(source) : std::function<void(Tarnix::DateTime &)>(currentLocalDateTime);
}

size_t TriggerManager::queueLength()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

// Returns a copy, which later loads do not change. The astronomical, table and IO-module kinds
// give an empty set here, because their triggers are filed under TRIGGER_TIME or in the module
// index.
TriggerManager::KindSet TriggerManager::kindSet(int32_t kind)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    return kind >= 0 && kind < TRIGGER_NUM_TYPES ? *m_kindIndex[size_t(kind)] : KindSet();
}

TriggerManager::KindSet TriggerManager::ioModuleSet(uint16_t triggerIndex)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    return triggerIndex < m_ioModuleIndex.size() ? *m_ioModuleIndex[triggerIndex] : KindSet();
}

// The highest filed module index plus one, gaps included, and not the number of modules that have
// triggers.
size_t TriggerManager::ioModuleSetCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    return m_ioModuleIndex.size();
}

// Leaves pattern untouched when it returns false. True means that a pattern is stored, which may
// be a default mask.
bool TriggerManager::timePattern(int32_t triggerId, DateTimeMask &pattern)
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    const auto it = m_timePatterns.find(triggerId);
    if (it == m_timePatterns.end())
        return false;
    pattern = it->second;
    return true;
}

size_t TriggerManager::directorySize()
{
    std::lock_guard<std::recursive_mutex> lock(m_indexMutex);
    return m_directory.size();
}

void TriggerManagerPart::processPass()
{
    m_manager.processEvents(false);
}

void TriggerManagerPart::dropQueuedEvents() { m_manager.dropQueuedEvents(); }

void TriggerManagerPart::queueEvent(uint32_t kind, int32_t objectId, int32_t value, int64_t time)
{
    // Compared while still unsigned, so a value that would turn negative in the cast below is
    // dropped as well.
    if (kind >= uint32_t(TRIGGER_NUM_TYPES))
        return;
    auto event = triggerManagerEvent(int32_t(kind), objectId, time);
    event->setSecondValue(value);
    // Goes through postMerged, not append, so a waiting event may absorb this one.
    m_manager.postMerged(std::move(event));
}

// Does nothing while there is no IO-module runtime.
void IoModuleRefreshClock::setEngineClock(int64_t clock)
{
    if (IoModulesAPI::runtime())
        IoModulesAPI::refresh(clock);
}
