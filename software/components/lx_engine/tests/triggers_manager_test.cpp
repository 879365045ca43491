/*
 * Checks how the trigger manager turns a saved project into sets of triggers and runs them from
 * its event queue. A test typically adds triggers to the project, calls load to build the sets,
 * posts or enqueues events and calls processEvents; the runner installed by the fixture notes in
 * ran what was run. The manager is a singleton, so the fixture clears it before a test begins. A
 * derived fixture pins zone, place and current time for the sun and table patterns. Other tests
 * cover engine frames, names, locking against the IO module thread and broken invariants.
 */
#include "triggers_test_support.h"

#include "lx_engine/io/trigger_manager.h"

#include "lx_engine/io_modules/io_m_runtime_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/playback/playback_engine.h"
#include "playback_test_support.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/util/astro_clock.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <string>
#include <vector>

namespace {

using TriggersTest::LogCapture;
using TriggersTest::TriggerProject;

// Both values record the mark. The runner compares against the second alone, which makes it queue
// another trigger as well.
constexpr quint32 TRIGGERS_RECORD = 1;
constexpr quint32 TRIGGERS_ENQUEUE = 2;

// The runner set here captures the fixture, so it is installed anew for each test, and a test may
// replace it with its own.
class TriggersManager : public TriggerProject
{
protected:
    void SetUp() override
    {
        TriggerProject::SetUp();
        manager().clear();
        // Actions tag what they do in params[0]: record the trigger, or also
        // enqueue the trigger named in params[1].
        manager().setActionRun([this](const TriggerAction &action, TriggerEvent &event, bool, int32_t) {
            // ran and captured grow together, so captured[i] belongs to ran[i]. The enqueue below
            // adds to the queue and does not run the target on the spot, so a trigger that names
            // itself does not recurse.
            ran.push_back(int32_t(action.action.params[2]));
            captured.push_back(event.capturedVariables.size());
            if (action.action.params[0] == TRIGGERS_ENQUEUE)
                manager().enqueueTrigger(int32_t(action.action.params[1]), false, true);
        });
    }

    static TriggerManager &manager() { return TriggerManager::instance(); }

    // An action that records `mark` when it runs.
    Archive::ObjectId recordAction(quint32 mark, quint32 kind = TRIGGERS_RECORD, quint32 target = 0)
    {
        // The parameters are a private code between this helper and the runner: recordAction(1,
        // TRIGGERS_ENQUEUE, id) notes 1 and then queues trigger id. The returned object id is what
        // a trigger lists in its actions.
        auto *action = new TriggerAction;
        action->action.params[0] = kind;
        action->action.params[1] = target;
        action->action.params[2] = mark;
        return add(TriggerAction::ARRAY_ID, action);
    }

    TriggerSetup recorded(quint32 number, qint32 kind, double key = 0)
    {
        // The mark equals the trigger's number, so ran reads as trigger numbers in running order.
        // The action enters the project at once, the trigger not until addTrigger gets this setup.
        TriggerSetup s = setup(number, kind, key);
        s.actions = {quint32(recordAction(number))};
        return s;
    }

    std::vector<int32_t> ran;
    std::vector<size_t> captured;
};

std::vector<int32_t> triggersIds(const TriggerManager::KindSet &set)
{
    // Keeps the order of the set, so comparing the result checks sorting as well as membership.
    std::vector<int32_t> ids;
    for (const auto &entry : set)
        ids.push_back(entry.objectId);
    return ids;
}

TEST_F(TriggersManager, LoadBuildsTheKindSetsInDirectoryOrderFromTheSavedProject)
{
    // Key 5.0 is entered before key 1.5, so a set kept in order of entry or of trigger number
    // would fail the check below.
    const auto late = addTrigger(recorded(1, 2, 5.0));
    const auto early = addTrigger(recorded(2, 2, 1.5));
    const auto astronomical = addTrigger(recorded(3, 7, 3.0));
    const auto table = addTrigger(recorded(4, 8, 2.0));
    TriggerSetup io = recorded(5, 33, 4.0);
    io.ioModuleIndex = 3;
    const auto ioTrigger = addTrigger(io);
    TriggerSetup unfiled = recorded(6, 0, 9.0);
    // Outside the directory the trigger joins no set, yet its number still counts: directorySize
    // is 6 below, one for each trigger number.
    unfiled.inDirectory = false;
    addTrigger(unfiled);
    reopen();

    manager().load();
    EXPECT_EQ(manager().directorySize(), 6u);
    EXPECT_EQ(triggersIds(manager().kindSet(2)), (std::vector<int32_t>{int32_t(early), int32_t(late)}));
    // Kinds 7 and 8 share the set of kind 6, sorted by key, 2.0 before 3.0. The entries keep their
    // own kind, and set 7 stays empty.
    const auto timeSet = manager().kindSet(6);
    ASSERT_EQ(timeSet.size(), 2u);
    EXPECT_EQ(timeSet[0].objectId, int32_t(table));
    EXPECT_EQ(timeSet[0].kind, 8);
    EXPECT_EQ(timeSet[1].objectId, int32_t(astronomical));
    EXPECT_EQ(timeSet[1].kind, 7);
    EXPECT_TRUE(manager().kindSet(7).empty());
    // Module sets are indexed by module, so a highest index of 3 makes four sets, 0 to 3.
    EXPECT_EQ(manager().ioModuleSetCount(), 4u);
    EXPECT_EQ(triggersIds(manager().ioModuleSet(3)), (std::vector<int32_t>{int32_t(ioTrigger)}));
    EXPECT_TRUE(manager().kindSet(0).empty());
    DateTimeMask pattern;
    EXPECT_TRUE(manager().timePattern(int32_t(astronomical), pattern));
    EXPECT_TRUE(manager().timePattern(int32_t(table), pattern));
    EXPECT_EQ(manager().triggerIdForNumber(2), int32_t(early));
    EXPECT_EQ(manager().triggerIdForNumber(77), -1);

    // Puts an event in the queue, so that clear has something to drop there besides the sets,
    // numbers and patterns.
    manager().postStartup();
    manager().clear();
    EXPECT_EQ(manager().queueLength(), 0u);
    EXPECT_TRUE(manager().kindSet(2).empty());
    EXPECT_EQ(manager().ioModuleSetCount(), 0u);
    EXPECT_EQ(manager().directorySize(), 0u);
    EXPECT_FALSE(manager().timePattern(int32_t(astronomical), pattern));
}

TEST_F(TriggersManager, BadProjectDataIsSkippedAndTheRestStillRuns)
{
    const auto good = addTrigger(recorded(1, 0, 1.0));
    const auto duplicate = addTrigger(recorded(1, 0, 2.0));
    addTrigger(recorded(2, 37, 3.0));
    addTrigger(recorded(3, 45, 4.0));
    TriggerSetup noIndex = recorded(4, 33, 5.0);
    // This index stands for no module: the count of module sets stays 0 below, where index 3 gave
    // four in the test before.
    noIndex.ioModuleIndex = 0xFFFF;
    addTrigger(noIndex);
    file(4321, 6.0); // names no trigger
    // A directory entry naming an object of another class.
    const auto action = recordAction(99);
    file(action, 7.0);
    reopen();

    manager().load();
    // The second trigger numbered 1 is not in the directory of numbers, but it still runs.
    EXPECT_EQ(manager().triggerIdForNumber(1), int32_t(good));
    // Numbers 1 to 4 count, even for the triggers of kinds 37 and 45. The second trigger numbered
    // 1 adds nothing, nor do the two directory entries that name no trigger.
    EXPECT_EQ(manager().directorySize(), 4u);
    EXPECT_EQ(manager().ioModuleSetCount(), 0u);
    for (int kind = 0; kind < 37; ++kind)
        for (const auto &entry : manager().kindSet(kind))
            EXPECT_TRUE(entry.objectId == int32_t(good) || entry.objectId == int32_t(duplicate))
                << entry.objectId;

    TriggerManager::instance().setActionRun(
        [this](const TriggerAction &, TriggerEvent &, bool, int32_t) { ran.push_back(1); });
    manager().postStartup();
    manager().processEvents(false);
    // The first startup trigger has the stop flag: one run.
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(TriggersManager, OneCallProcessesAtMostTheQueueLengthPlusTwenty)
{
    TriggerSetup looping = setup(1, 0);
    const auto id = addTrigger(looping);
    // The action enqueues its own trigger again, so the queue never drains.
    {
        // Trigger and action name each other, so the trigger is stored first to get its id and
        // then edited to list the action. The edit has to be committed before load reads the
        // project.
        const auto action = recordAction(1, TRIGGERS_ENQUEUE, id);
        Archive::EditTransaction edit(db);
        auto trigger = Archive::editObject<Trigger>(id, db);
        trigger->actionIds = {quint32(action)};
        edit.commit();
    }
    manager().load();
    for (int i = 0; i < 5; ++i)
        manager().enqueueTrigger(int32_t(id), false, true);
    // Five events wait, so the limit is 5 + 20 = 25 runs. A run takes one event and adds one,
    // which leaves five in the queue; without the limit this call would not return.
    manager().processEvents(false);
    EXPECT_EQ(ran.size(), 25u);
    EXPECT_EQ(manager().queueLength(), 5u);

    ran.clear();
    manager().clear();
    // An empty queue returns at once.
    manager().processEvents(false);
    EXPECT_TRUE(ran.empty());
}

TEST_F(TriggersManager, TheStopRuleEndsTheScanAfterATriggerRan)
{
    struct Case
    {
        const char *name;
        bool firstStops;
        qint32 firstDetail;
        std::vector<int32_t> expected;
    };
    // Among these cases the flag ends the scan with detail -6 but not with -5, so the flag alone
    // is not enough.
    const Case cases[] = {
        {"stop flag with default selector", true, -6, {1}},
        {"no stop flag", false, -6, {1, 2}},
        {"stop flag with another selector", true, -5, {1, 2}},
    };
    const auto timeline = addTimeline(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TriggerSetup first = recorded(1, 2, 1.0);
        first.stop = c.firstStops;
        first.scopeDetail = c.firstDetail;
        // This value leaves the timeline open, while the second trigger names the timeline by id.
        // Both fit the same event, so the stop rule alone decides whether the second one runs.
        first.params[0] = 0xFFFFFFFF;
        TriggerSetup second = recorded(2, 2, 2.0);
        second.params[0] = timeline;
        // Entered in the other order: the directory key decides.
        const auto b = addTrigger(second);
        const auto a = addTrigger(first);
        manager().load();
        ran.clear();
        captured.clear();
        manager().postTimelineStart(int32_t(timeline), 0);
        manager().processEvents(false);
        EXPECT_EQ(ran, c.expected);
        // The open timeline of the first trigger captured the number; the second captured nothing.
        ASSERT_FALSE(captured.empty());
        EXPECT_EQ(captured[0], 1u);
        if (captured.size() > 1) {
            EXPECT_EQ(captured[1], 0u);
        }
        // Both triggers leave the project before the next case adds a pair with the same numbers
        // and keys, or the old pair would be loaded again. Their directory entries are separate
        // data and have to be removed too; object 7 of array 0 is that directory, as the cast
        // shows.
        Archive::EditTransaction edit(db);
        Archive::removeObject(Trigger::ARRAY_ID, Archive::editObject(Trigger::ARRAY_ID, a, db), db);
        Archive::removeObject(Trigger::ARRAY_ID, Archive::editObject(Trigger::ARRAY_ID, b, db), db);
        auto directory = Archive::editObject(0, 7, db);
        static_cast<TriggerDirectory *>(directory.get())->remove(a);
        static_cast<TriggerDirectory *>(directory.get())->remove(b);
        edit.commit();
    }
}

TEST_F(TriggersManager, ATimelineEndRunsAtOnceBeforeTheRestartIsProcessed)
{
    const auto timeline = addTimeline(1);
    TriggerSetup start = recorded(1, 2);
    start.params[0] = timeline;
    TriggerSetup end = recorded(2, 3);
    end.params[0] = timeline;
    addTrigger(start);
    addTrigger(end);
    manager().load();
    // The engine reaches the end of a looping timeline: the end is handled
    // on the spot, the restart's start event waits for the queue.
    manager().postTimelineStart(int32_t(timeline), 0);
    manager().handleTimelineEnd(int32_t(timeline), 0);
    // processEvents has not been called yet, so trigger 2 ran inside handleTimelineEnd, ahead of a
    // start event that was posted before it.
    EXPECT_EQ(ran, (std::vector<int32_t>{2}));
    manager().processEvents(false);
    EXPECT_EQ(ran, (std::vector<int32_t>{2, 1}));
}

TEST_F(TriggersManager, AimedEventsSkipMatchingAndHonourTheConditionBit)
{
    auto *failing = new TriggerCondition;
    const auto condition = add(TriggerCondition::ARRAY_ID, failing);
    // As the test fails for the condition that exists, the guarded trigger can run only when an
    // event does not ask for its conditions.
    manager().setConditionTest([](const TriggerCondition &, TriggerEvent &, int32_t) { return false; });

    TriggerSetup disabled = recorded(1, 2);
    disabled.enabled = false;
    const auto off = addTrigger(disabled);
    TriggerSetup guarded = recorded(2, 2);
    guarded.conditions = {quint32(condition)};
    const auto on = addTrigger(guarded);
    TriggerSetup missing = recorded(3, 2);
    // Ids that name no object are passed over. The trigger runs although the condition test
    // answers false, and the missing action does not keep the first one from running.
    missing.conditions = {4444};
    missing.actions.push_back(5555);
    const auto loose = addTrigger(missing);
    manager().load();

    // The second argument asks for the conditions to be checked. In order: the disabled trigger
    // does not run, the guarded one is held back, then runs unchecked (2), the loose one runs (3),
    // -2 and 9999 run nothing, and the guarded one runs again with values (2). That gives 2, 3, 2.
    manager().enqueueTrigger(int32_t(off), false, true);
    manager().enqueueTrigger(int32_t(on), true, true);
    manager().enqueueTrigger(int32_t(on), false, true);
    manager().enqueueTrigger(int32_t(loose), true, true);
    manager().enqueueTrigger(-2, true, true);
    manager().enqueueTrigger(9999, true, true);
    TriggerValue value;
    value.setInteger(8, 10);
    manager().enqueueTriggerWithValues(int32_t(on), {value, value}, false, false);
    manager().processEvents(false);
    EXPECT_EQ(ran, (std::vector<int32_t>{2, 3, 2}));
    // The two values handed over arrive as captured variables of the last run.
    EXPECT_EQ(captured.back(), 2u);
    EXPECT_EQ(manager().queueLength(), 0u);
}

TEST_F(TriggersManager, PostMergedLetsAWaitingEventAbsorbTheNewOne)
{
    auto event = [](int32_t kind, bool propagate) {
        auto e = std::make_unique<TriggerEvent>();
        e->type = kind;
        // The bit is set or cleared explicitly, so the cases do not depend on the flags a new
        // event starts with.
        e->setFlags(uint16_t(propagate ? e->flags() | TriggerEvent::PROPAGATE : e->flags() & ~TriggerEvent::PROPAGATE));
        return e;
    };
    manager().postMerged(event(6, true));
    manager().postMerged(event(6, true));
    EXPECT_EQ(manager().queueLength(), 1u);
    manager().postMerged(event(2, true));
    // The walk passes the waiting 2, which has the bit, and reaches the 6 in front of it, which
    // absorbs this event.
    manager().postMerged(event(6, true));
    EXPECT_EQ(manager().queueLength(), 2u);
    // A waiting event without the propagate bit ends the walk.
    manager().postMerged(event(2, false));
    // The walk starts at the newest event. The queue holds 6, 2, 2, and the last 2 lacks the bit,
    // so the walk ends before it reaches the 6 that could absorb this one, and the length goes
    // from 3 to 4.
    manager().postMerged(event(6, true));
    EXPECT_EQ(manager().queueLength(), 4u);
    manager().postMerged(nullptr);
    EXPECT_EQ(manager().queueLength(), 4u);
}

TEST_F(TriggersManager, TheEnginesStartupEventRunsTheStartupTriggers)
{
    addTrigger(recorded(1, 0));
    manager().load();
    TriggerManagerPart part(manager());
    // Kind 0 is queued and kind 40 is dropped, so one event waits. The part works on the manager
    // it was built with, so processPass runs that queue.
    part.queueEvent(0, -1, 0, 50);
    part.queueEvent(40, -1, 0, 50);
    EXPECT_EQ(manager().queueLength(), 1u);
    part.processPass();
    EXPECT_EQ(ran, (std::vector<int32_t>{1}));
}

TEST_F(TriggersManager, RunsOnTheEnginesFramesFromItsStartCommand)
{
    addTrigger(recorded(1, 0));
    manager().load();
    PlaybackEngine engine;
    // The engine owns the part, but the part refers to the shared manager, so the fixture's runner
    // sees the result. Over all three frames the startup trigger runs once: the command raises the
    // event, not the frame.
    engine.setTriggerManager(std::make_unique<TriggerManagerPart>(manager()));
    EngineFrameDriver driver(engine);
    driver.runFrame(1000);
    PlaybackCommand restart(PlaybackCommand::Restart);
    engine.postCommand(restart, false);
    driver.runFrames(2);
    EXPECT_EQ(ran, (std::vector<int32_t>{1}));
}

TEST_F(TriggersManager, TriggerNamesFallBackToTheirNumber)
{
    TriggerSetup named = setup(3, 0);
    const auto plain = addTrigger(named);
    auto *trigger = new Trigger;
    trigger->id = UserObjectId(4, "Doors open");
    // There is no load in this test: the names come from the project and not from the manager's
    // sets.
    const auto own = add(Trigger::ARRAY_ID, trigger);
    EXPECT_EQ(DisplayNames::triggerName(int32_t(plain)), "Trigger 3");
    EXPECT_EQ(DisplayNames::triggerName(int32_t(own)), "Doors open");
    EXPECT_EQ(DisplayNames::triggerName(-1), QString());
    EXPECT_EQ(DisplayNames::triggerName(777), QString());
}

// The IO-module thread looks up trigger numbers while the playback thread
// runs actions that wait for it: the lookup must not need the scan's lock.
TEST_F(TriggersManager, ActionsThatWaitForTheIoModuleThreadDoNotHoldTheIndexLock)
{
    PlaybackTest::application();
    addTrigger(recorded(1, 0));
    manager().load();
    IoModulesAPI::start("m", "", "");
    // Neither start value can pass for a result: deferred is not ready, and -2 differs from the -1
    // of an unknown number. A runner that was not called therefore fails the test.
    std::future_status status = std::future_status::deferred;
    int32_t found = -2;
    manager().setActionRun([&](const TriggerAction &, TriggerEvent &, bool, int32_t) {
        // The queued lambda holds a share of the promise, so a late answer still has somewhere to
        // go after the wait has timed out and the runner has returned.
        auto answer = std::make_shared<std::promise<int32_t>>();
        std::future<int32_t> lookup = answer->get_future();
        QMetaObject::invokeMethod(IoModulesAPI::runtime(), [answer] {
            answer->set_value(TriggerManager::instance().triggerIdForNumber(1));
        });
        // Blocks the scan in the middle of an action while the IO thread does its lookup. If the
        // lookup needed a lock that the scan holds, both would wait and this would time out after
        // ten seconds.
        status = lookup.wait_for(std::chrono::seconds(10));
        if (status == std::future_status::ready)
            found = lookup.get();
    });
    manager().postStartup();
    manager().processEvents(false);
    // TriggersManager adds no TearDown that would stop the runtime, so the test does it, and
    // before the checks.
    IoModulesAPI::stop();
    EXPECT_EQ(status, std::future_status::ready);
    EXPECT_EQ(found, manager().triggerIdForNumber(1));
}

// TZ for the whole test, put back afterwards.
class TriggersZone
{
public:
    explicit TriggersZone(const char *zone)
    {
        // The pointer from getenv may go stale once setenv runs, so the text is copied first.
        // Whether TZ existed is kept separately, because a variable that was absent has to be
        // unset again, not set to an empty text.
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TriggersZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

GeoCoordinate triggersCoordinate(double degrees)
{
    // The sign goes into hemisphere, so -74.0 gives 1 and 74 degrees. The parts are cut off, not
    // rounded: 40.71 gives 40 degrees, 42 minutes (0.71 * 60 = 42.6) and about 36 seconds.
    GeoCoordinate c;
    c.hemisphere = degrees < 0 ? 1 : 0;
    const double a = std::abs(degrees);
    c.degrees = uint8_t(a);
    c.minutes = uint8_t((a - c.degrees) * 60);
    c.seconds = uint8_t((a - c.degrees) * 3600 - c.minutes * 60);
    return c;
}

Tarnix::DateTime triggersDate(int year, int month, int day, int hour, int minute)
{
    // Years count from 2000, months and days from 0: 17 June 2026 is stored as 26, 5, 16. The
    // weekday is a fixed 3 and is not worked out from the date.
    Tarnix::DateTime d;
    d.year = uint8_t(year - 2000);
    d.month = uint8_t(month - 1);
    d.day = uint8_t(day - 1);
    d.hour = uint8_t(hour);
    d.minute = uint8_t(minute);
    d.second = 0;
    d.weekday = 3;
    return d;
}

int triggersPatternMinutes(const DateTimeMask &pattern, int *second = nullptr)
{
    // The highest bit wins, so a pattern with several hours or minutes gives the latest. 12:15
    // gives 12 * 60 + 15 = 735, and a pattern lacking an hour or a minute gives -1. The caller's
    // second is left as it was if no seconds bit is set.
    int hour = -1, minute = -1;
    for (int h = 0; h < 24; ++h)
        if (pattern.hours.test(size_t(h)))
            hour = h;
    for (int m = 0; m < 60; ++m)
        if (pattern.minutes.test(size_t(m)))
            minute = m;
    if (second)
        for (int s = 0; s < 60; ++s)
            if (pattern.seconds.test(size_t(s)))
                *second = s;
    return hour < 0 || minute < 0 ? -1 : hour * 60 + minute;
}

// Fixes what the sun times depend on: the zone, a place at 40.71 north and 74 west, and noon on 17
// June 2026 as the current time.
class TriggersTimePatterns : public TriggersManager
{
protected:
    void SetUp() override
    {
        TriggersManager::SetUp();
        zone = std::make_unique<TriggersZone>("UTC");
        now = triggersDate(2026, 6, 17, 12, 0);
        AstroClock::setLocation(triggersCoordinate(40.71), triggersCoordinate(-74.0), now);
        // The hook reads now at the time of the call, so a test changes the manager's date by
        // changing now before load.
        manager().setLocalDateTimeSource([this](Tarnix::DateTime &out) { out = now; });
    }
    void TearDown() override
    {
        // The manager outlives the fixture that the hook captures, so the hook is removed first.
        manager().setLocalDateTimeSource({});
        TriggersManager::TearDown();
        zone.reset();
    }

    Archive::ObjectId sunTrigger(quint32 number, quint32 sunKind, qint16 offset)
    {
        TriggerSetup s = setup(number, 7);
        s.params[0] = sunKind;
        // The signed offset in minutes travels in the low 16 bits: -30 becomes 65506. Going
        // through quint16 keeps the sign from spreading into the upper half.
        s.params[1] = quint32(quint16(offset));
        return addTrigger(s);
    }

    DateTimeMask patternOf(Archive::ObjectId id)
    {
        DateTimeMask pattern;
        EXPECT_TRUE(manager().timePattern(int32_t(id), pattern));
        return pattern;
    }

    std::unique_ptr<TriggersZone> zone;
    Tarnix::DateTime now;
};

TEST_F(TriggersTimePatterns, AstronomicalPatternsTakeTheSunTimeWithItsOffsetAndClamps)
{
    const auto sunrise = sunTrigger(1, 0, 0);
    const auto early = sunTrigger(2, 0, -30);
    const auto clampedLow = sunTrigger(3, 0, -1440);
    const auto clampedHigh = sunTrigger(4, 1, 1440);
    const auto plain = sunTrigger(5, 2, 15);
    manager().load();

    const Tarnix::DateTime sun = AstroClock::sunrise(now);
    // The sums below need a real time of day, which an hour of 24 or more is not.
    ASSERT_TRUE(sun.hour < 24);
    const DateTimeMask rise = patternOf(sunrise);
    EXPECT_EQ(triggersPatternMinutes(rise), sun.hour * 60 + sun.minute);
    EXPECT_TRUE(rise.seconds.test(0));
    EXPECT_EQ(rise.seconds.count(), 1u);
    // A sun time fixes hour, minute and second; the date parts are left open and match any day.
    EXPECT_TRUE(rise.weekdays.all());
    EXPECT_TRUE(rise.days.all());
    EXPECT_TRUE(rise.months.all());
    EXPECT_TRUE(rise.years.all());
    EXPECT_EQ(triggersPatternMinutes(patternOf(early)), sun.hour * 60 + sun.minute - 30);
    int second = -1;
    // A time of day is at most minute 1439, so taking off 1440 falls below 0 for any sunrise, and
    // the result is held at 00:05:00. Adding 1440 passes the end of the day in the same way and is
    // held at 23:59:59.
    EXPECT_EQ(triggersPatternMinutes(patternOf(clampedLow), &second), 5);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(triggersPatternMinutes(patternOf(clampedHigh), &second), 23 * 60 + 59);
    EXPECT_EQ(second, 59);
    // A kind without a sun time keeps the current time.
    EXPECT_EQ(triggersPatternMinutes(patternOf(plain)), 12 * 60 + 15);

    // Time triggers never fire, even at their time.
    TriggerEvent time;
    time.type = 6;
    manager().processEvent(time, false);
    EXPECT_TRUE(ran.empty());
}

TEST_F(TriggersTimePatterns, AnUnknownDateGivesAnEmptyPatternAndTableEntriesStartUnset)
{
    const auto sun = sunTrigger(1, 0, 0);
    TriggerSetup tableSetup = setup(2, 8);
    tableSetup.params[0] = 1;
    const auto table = addTrigger(tableSetup);
    TriggerSetup outOfRange = setup(3, 8);
    // An index this far out gives the same empty pattern as an entry without a date.
    outOfRange.params[0] = 9;
    const auto beyond = addTrigger(outOfRange);
    // Has to come before load, which works out the patterns from the current time.
    now.clear();
    manager().load();
    EXPECT_EQ(patternOf(sun), DateTimeMask());
    EXPECT_EQ(patternOf(table), DateTimeMask());
    EXPECT_EQ(patternOf(beyond), DateTimeMask());

    Tarnix::DateTime entry = triggersDate(2027, 3, 4, 5, 6);
    entry.second = 7;
    manager().setTableDateTime(1, entry);
    // The entry was set after load, so the patterns are brought up to date here without loading
    // the project again.
    manager().updateTimePatterns(false, true);
    const DateTimeMask pattern = patternOf(table);
    EXPECT_EQ(triggersPatternMinutes(pattern), 5 * 60 + 6);
    EXPECT_TRUE(pattern.seconds.test(7));
    // Bit numbers follow the stored fields: 4 March 2027 sets year 27, month 2 and day 3.
    EXPECT_TRUE(pattern.years.test(27));
    EXPECT_EQ(pattern.years.count(), 1u);
    EXPECT_TRUE(pattern.months.test(2));
    EXPECT_TRUE(pattern.days.test(3));
    EXPECT_TRUE(pattern.weekdays.test(3));
    EXPECT_EQ(pattern.weekdays.count(), 1u);
    // The manager is shared with later tests, so entry 1 goes back to a default date.
    manager().setTableDateTime(1, Tarnix::DateTime());
}

TEST_F(TriggersTimePatterns, SunTimesAgreeWithSuncalcWithinTwoMinutes)
{
    const QString nodeModules = QStringLiteral(TIRNEL_SOURCE_DIR "/.deps/node/node_modules");
    ASSERT_TRUE(QFile::exists(nodeModules + "/suncalc/package.json")) << "run scripts/install-deps.sh";
    // The order must match the list printed by the script, since results are compared by position.
    // Kind 2 is left out, as it has no sun time.
    const quint32 kinds[] = {0, 1, 3, 4, 5, 6};
    std::vector<Archive::ObjectId> ids;
    for (quint32 kind : kinds)
        ids.push_back(sunTrigger(kind + 1, kind, 0));
    manager().load();

    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", nodeModules);
    node.setProcessEnvironment(env);
    // Local solar noon of the day at 74 degrees west, so suncalc picks the same day.
    node.start("node",
               {"-e", "const s = require('suncalc');"
                      "const t = s.getTimes(new Date(Date.UTC(2026, 5, 17, 16, 56)), 40.71, -74.0);"
                      "const m = d => Math.round(((d.getTime() / 1000) % 86400 + 86400) % 86400 / 60);"
                      "console.log([t.sunrise, t.sunset, t.dawn, t.dusk, t.nauticalDawn, "
                      "t.nauticalDusk].map(m).join(' '));"});
    // In the script month 5 is June, and 74 degrees at 15 degrees an hour make 4 h 56 min, hence
    // noon at 16:56 UTC. It prints minutes since midnight UTC, the unit of triggersPatternMinutes.
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QStringList expected = QString::fromUtf8(node.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(expected.size(), 6);
    for (size_t i = 0; i < ids.size(); ++i) {
        const int ours = triggersPatternMinutes(patternOf(ids[i]));
        int diff = std::abs(ours - expected[int(i)].toInt());
        // Times on both sides of midnight are close although their minutes are not: 1439 and 1
        // differ by 1438, and 1440 - 1438 gives 2.
        diff = std::min(diff, 1440 - diff);
        EXPECT_LE(diff, 2) << "sun kind " << kinds[i] << " ours " << ours << " suncalc "
                           << expected[int(i)].toStdString();
    }
}

using TriggersManagerDeathTest = TriggersManager;

TEST_F(TriggersManagerDeathTest, BrokenInvariantsStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A trap ends the program when its condition is true, an assert when it is false. The kind of
    // a fresh event is out of range, so it trips the first check.
    TriggerEvent unknown;
    EXPECT_DEATH(manager().processEvent(unknown, false),
                 "Trap: 'ev\\.type >= TRIGGER_NUM_TYPES' is TRUE at line [0-9]+ in file "
                 ".*lx_engine/io/trigger_manager");
    TriggerEvent silent;
    // Kind 2 passes the range check, so the cleared propagate bit is what ends the program.
    silent.type = 2;
    silent.setFlags(uint16_t(silent.flags() & ~TriggerEvent::PROPAGATE));
    EXPECT_DEATH(manager().processEvent(silent, false),
                 "Assert: 'ev\\.propagate\\(\\)' is FALSE at line [0-9]+ in file .*lx_engine/io/trigger_manager");
    TriggerEvent timeline;
    // A valid kind again, but processIoModuleEvent accepts IO module events alone.
    timeline.type = 2;
    EXPECT_DEATH(manager().processIoModuleEvent(timeline, false),
                 "Trap: 'ev\\.type != TRIGGER_IO_MODULE' is TRUE at line [0-9]+ in file "
                 ".*lx_engine/io/trigger_manager");
}

} // namespace
