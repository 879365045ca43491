/*
 * Checks the simulated clock, the repaint and scrub timers, the player's state machine with its
 * strategies, and the controller that picks a strategy for a scene or the project. No real
 * playback runs: engine commands end up as strings in RecordingPlayback, and the tests compare
 * those lists in the order sent, emptying them with take() between steps. Simulated time mostly
 * comes from a ManualClock moved by hand, so exact times can be expected; where real timers run,
 * the tests allow ranges instead. A strategy can only be changed while the machine is stopped, and
 * so the longer tests stop or clear it before moving on.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/forceable_timer.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/simulator_state_machine.h"
#include "orbisk/appengine/simulation/simulator_strategies.h"
#include "orbisk/appengine/simulation/time_scrubber.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/simulation/simulated_absolute_time_widget.h"
#include "orbisk/widgets/simulation/simulated_date_time_edit.h"

#include "lx_objects/scene.h"

#include "model_fixture.h"

#include "os/tests/scoped_environment.h"
#include "scheduling/gui/calendar_widget.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Records the engine commands the simulators send; the engine clock and the
// timeline position are the test's.
class RecordingPlayback : public SimulationPlayback
{
public:
    // One entry per command, in the order sent. The queries further down add nothing, so a
    // strategy may read positions as often as it likes without disturbing a comparison.
    QStringList calls;
    // Engine time in hundredths of a second: 8000 is 01:20. It stands still unless skip() or the
    // test changes it, even after runClock.
    int64_t clock = 0;
    // Timeline position in milliseconds, unlike the clock's hundredths. skip() does not move it,
    // so a test that needs both to agree sets both.
    int64_t timeline = 0;

    void runClock() override { calls << "runClock"; }
    void haltClock() override { calls << "haltClock"; }
    void sync() override { calls << "sync"; }
    // The date is dropped here; the setDateTime that follows a project start shows which date the
    // engine gets.
    void resetAll(const QDateTime &) override { calls << "resetAll"; }
    void resetPlayback() override { calls << "resetPlayback"; }
    void dropTriggerEvents() override { calls << "dropTriggerEvents"; }
    // QString's arg() writes a bool as a number, so the lists hold "setPaused 1" and "setPaused
    // 0".
    void setPaused(bool paused) override { calls << QStringLiteral("setPaused %1").arg(paused); }
    // The rate arrives as a multiple of 65536: 65536 for rate 1 and 60 * 65536 = 3932160 for rate
    // 60.
    void setClockRate(int32_t rate) override { calls << QStringLiteral("setClockRate %1").arg(rate); }
    void skip(int64_t hundredths) override
    {
        // The distance is logged as asked, before the limit at 0. A skip of -1000 from 300 reads
        // "skip -1000" although the clock moves by only 300.
        calls << QStringLiteral("skip %1").arg(hundredths);
        // The engine never moves its clock below 0.
        clock = std::max<int64_t>(0, clock + hundredths);
    }
    void setDateTime(const QDateTime &dt) override
    {
        // Writes the date and time fields without their zone. The clock strip test parses this
        // text again, so prefix and format must stay in step with it.
        calls << QStringLiteral("setDateTime ") + dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    void setTimelineSimulation(bool on) override { calls << QStringLiteral("setTimelineSimulation %1").arg(on); }
    void startTimeline(uint32_t id) override { calls << QStringLiteral("startTimeline %1").arg(id); }
    void stopTimeline(uint32_t id) override { calls << QStringLiteral("stopTimeline %1").arg(id); }
    void restartLiveLook() override { calls << "restartLiveLook"; }
    void setLiveLookFromEdit() override { calls << "setLiveLookFromEdit"; }
    int64_t currentTime() override { return clock; }
    int64_t timelinePosition(uint32_t) override { return timeline; }
    int64_t timelineLength(uint32_t) override { return length; }
    bool timelineLoops(uint32_t) override { return loops; }
    // Timeline length in milliseconds. With the default of -1 a forward jump is not shortened;
    // with 30000 it ends at the timeline's end unless loops is set.
    int64_t length = -1;
    bool loops = false;

    // Hands over the commands so far and empties the list, so the next comparison covers only what
    // was sent since.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

// A monotonic clock the test moves by hand.
struct ManualClock
{
    int64_t ns = 1000000000;
    // The function captures this, so the struct must stay alive and in place for as long as a
    // clock calls it.
    SimulatedAbsoluteTime::MonotonicClock function()
    {
        return [this] { return ns; };
    }
    void advanceMs(int64_t ms) { ns += ms * 1000000; }
};

// Marked UTC because the simulated clock keeps its wall-clock fields as UTC; the same fields in
// local time would compare unequal in most zones.
const QDateTime TEN_AM(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);

// Lists the visible actions in the order of their kinds, with "+" for enabled and "-" for
// disabled; hidden ones are left out. A stopped project gives Play+, Forward-, Stop-, and
// filter("+") on the result leaves the enabled ones.
QStringList visibleEnabled(SimulatorActions &actions)
{
    // Indexed by kind, so the order must match the values of SimulatorActions' kinds, and a new
    // kind needs a name here.
    static const char *const names[] = {"Play", "Pause", "Restart", "Backward", "Forward", "Stop"};
    QStringList out;
    for (int kind = 0; kind < SimulatorActions::Count; ++kind) {
        QAction *a = actions.action(kind);
        if (a->isVisible())
            out << QString::fromLatin1(names[kind]) + (a->isEnabled() ? "+" : "-");
    }
    return out;
}

} // namespace

// --- Simulated clock

TEST(SimulatedAbsoluteTime, RateIsClampedAndSetsTheTickInterval)
{
    // The rate is held to 1 through 3600, and the interval is 1000 / rate in whole milliseconds
    // but at least 16. Rate 7 gives 142 and rate 60 gives 16, while rate 100 would give 10 and is
    // raised to 16.
    const struct
    {
        unsigned asked, rate;
        int interval;
    } cases[] = {{0, 1, 1000}, {1, 1, 1000}, {7, 7, 142}, {10, 10, 100}, {30, 30, 33},
                 {60, 60, 16},  {100, 100, 16}, {3600, 3600, 16}, {5000, 3600, 16}};
    for (const auto &c : cases) {
        SimulatedAbsoluteTime clock;
        clock.setRate(c.asked);
        EXPECT_EQ(clock.rate(), c.rate) << c.asked;
        EXPECT_EQ(clock.tickInterval(), c.interval) << c.asked;
    }
    SimulatedAbsoluteTime clock;
    QSignalSpy rates(&clock, &SimulatedAbsoluteTime::rateChanged);
    clock.setRate(1);
    EXPECT_EQ(rates.count(), 0) << "the current rate emits nothing";
    clock.setRate(5000);
    ASSERT_EQ(rates.count(), 1);
    // The signal carries the rate after clamping, not the 5000 asked for.
    EXPECT_EQ(rates[0][0].toUInt(), 3600u);
}

TEST(SimulatedAbsoluteTime, ElapsedSecondsRoundHalfToEven)
{
    // Real time is multiplied by the rate before rounding, and an exact half goes to the even
    // second: 7 * 500 ms = 3.5 s gives 4, 2.5 s gives 2, and 2.501 s is past the half and gives 3.
    const struct
    {
        unsigned rate;
        int64_t ms, seconds;
    } cases[] = {{1, 400, 0}, {1, 500, 0}, {1, 1500, 2}, {1, 2500, 2}, {1, 3500, 4}, {1, 2501, 3},
                 {60, 25, 2},  {3600, 1000, 3600}, {7, 500, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(SimulatedAbsoluteTime::elapsedSeconds(c.rate, c.ms * 1000000), c.seconds) << c.rate << " " << c.ms;

    ManualClock mono;
    SimulatedAbsoluteTime clock;
    clock.setMonotonicClock(mono.function());
    clock.setDateTime(TEN_AM);
    clock.start();
    mono.advanceMs(1500);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(2));
    // The reading is worked out from all the time since the start, not added up from rounded
    // readings: 1500 ms and then 1000 ms would add up to 2 + 1 = 3 s, but 2500 ms in one piece
    // gives 2.
    mono.advanceMs(1000);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(2)) << "2.5 s goes to the even second";
}

TEST(SimulatedAbsoluteTime, StandsWhileStoppedAndStaysContinuousAcrossRateChanges)
{
    ManualClock mono;
    SimulatedAbsoluteTime clock;
    clock.setMonotonicClock(mono.function());
    clock.setDateTime(TEN_AM);
    EXPECT_EQ(clock.dateTime().timeSpec(), Qt::UTC);

    mono.advanceMs(60000);
    EXPECT_EQ(clock.dateTime(), TEN_AM) << "not started";
    clock.start();
    mono.advanceMs(10000);
    // The ten seconds so far ran at rate 1 and must be settled before the new rate applies.
    // Otherwise they would count sixtyfold and the clock would leap to ten minutes.
    clock.setRate(60);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(10)) << "the old rate's time is committed";
    // One real second at rate 60 adds 60 s to the 10 already held, hence 70.
    mono.advanceMs(1000);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(70));
    clock.stop();
    // An hour passes while stopped and must not count. The start below takes a new anchor, so the
    // next 500 ms add 30 s to 70 and give 100.
    mono.advanceMs(3600000);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(70));
    clock.start();
    mono.advanceMs(500);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(100)) << "continues without a jump";

    // The held value again emits nothing but re-anchors.
    clock.stop();
    QSignalSpy times(&clock, &SimulatedAbsoluteTime::timeChanged);
    clock.start();
    // These 400 ms are worth 24 s at rate 60, but setting the held value again discards them.
    // Without the new anchor the 800 ms in total would show 148 s past ten instead of 124.
    mono.advanceMs(400);
    clock.setDateTime(TEN_AM.addSecs(100));
    EXPECT_EQ(times.count(), 0);
    mono.advanceMs(400);
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(124)) << "re-anchored: only the last 0.4 s count";
}

TEST(SimulatedAbsoluteTime, ResetShowsTheLocalWallClockAsUtcFieldsAndResetAllRestoresRateOne)
{
    // qgetenv returns a null array for an unset variable and an empty one for an empty value,
    // which lets the end of the test unset TZ or put its old value back.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Pacific/Auckland");
    // The C library keeps the zone it read earlier; tzset() makes it read TZ again, here and after
    // the restore.
    tzset();
    {
        SimulatedAbsoluteTime clock;
        const QDateTime local = QDateTime::currentDateTime();
        const QDateTime shown = clock.dateTime();
        EXPECT_EQ(shown.timeSpec(), Qt::UTC);
        // Compares the local fields relabelled as UTC. A clock that converted to real UTC would be
        // off by the zone's 12 or 13 hours, far beyond the 2 s allowed for the two readings being
        // taken at different moments.
        EXPECT_LE(std::llabs(QDateTime(local.date(), local.time(), Qt::UTC).secsTo(shown)), 2);
        clock.setRate(10);
        // Connected after setRate(10), so the single signal expected below is the one from
        // resetAll(); the user's Reset adds none.
        QSignalSpy rates(&clock, &SimulatedAbsoluteTime::rateChanged);
        clock.resetAction()->trigger();
        EXPECT_EQ(clock.rate(), 10u) << "the user's Reset keeps the speed";
        clock.resetAll();
        EXPECT_EQ(clock.rate(), 1u);
        EXPECT_EQ(clock.tickInterval(), 1000);
        ASSERT_EQ(rates.count(), 1);
        EXPECT_EQ(clock.resetAction()->text(), QStringLiteral("Reset"));
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(SimulatedAbsoluteTime, RealTimerTicksCarryTheRunningTime)
{
    SimulatedAbsoluteTime clock;
    clock.setDateTime(TEN_AM);
    clock.setRate(60);
    QSignalSpy times(&clock, &SimulatedAbsoluteTime::timeChanged);
    QElapsedTimer ran;
    // Started before the clock and read after it stops, so the measured time covers the clock's
    // whole run and the upper bound holds on a slow machine.
    ran.start();
    clock.start();
    QTest::qWait(300);
    clock.stop();
    // A loaded machine's wait runs long, and the clock with it.
    const qint64 ranMs = std::max<qint64>(1000, ran.elapsed() + 100);
    ASSERT_GE(times.count(), 5) << "16 ms ticks";
    const QDateTime last = times.last()[0].toDateTime();
    // 300 ms at rate 60 is 18 s. The lower bound of 12 s leaves room for a last tick that came up
    // to 100 ms early; the upper bound is 60 s for a run of up to 900 ms and grows with longer
    // ones.
    EXPECT_GE(TEN_AM.secsTo(last), 12);
    EXPECT_LE(TEN_AM.secsTo(last), 60 * ranMs / 1000);
}

// --- Timers

TEST(ForceableTimerAndTimeScrubber, ForcedAndFinalTimeoutsAndDragEdges)
{
    ForceableTimer timer;
    QSignalSpy timeouts(&timer, &ForceableTimer::timeout);
    // The timer has not been started: fireNow() reports even when it is idle. Each force() reports
    // at once too, so the count is 1 + 2 = 3 before the timer runs.
    timer.fireNow();
    EXPECT_EQ(timeouts.count(), 1) << "a stop always shows the final state";
    timer.force();
    timer.force();
    EXPECT_EQ(timeouts.count(), 3);
    QElapsedTimer ran;
    ran.start();
    timer.start();
    QTest::qWait(350);
    // A loaded machine's wait runs long, and the timer with it.
    const int periods = int(ran.elapsed() / ForceableTimer::INTERVAL_MS);
    timer.fireNow();
    // Three reports from before, at least two periods within 350 ms, and the final one from
    // fireNow(). The upper bound follows the periods that really passed, but allows at least four.
    EXPECT_GE(timeouts.count(), 3 + 2 + 1);
    EXPECT_LE(timeouts.count(), 3 + std::max(4, periods + 1) + 1);

    TimeCursor cursor;
    cursor.setTime(std::chrono::milliseconds(1200));
    TimeScrubber scrubber(&cursor);
    QStringList seen;
    QObject::connect(&scrubber, &TimeScrubber::started, [&] { seen << "started"; });
    QObject::connect(&scrubber, &TimeScrubber::finished, [&] { seen << "finished"; });
    QObject::connect(&scrubber, &TimeScrubber::timeChanged,
                     [&](std::chrono::milliseconds t) { seen << QString::number(t.count()); });
    cursor.setScrubbing(true);
    cursor.setTime(std::chrono::milliseconds(1500));
    cursor.setScrubbing(false);
    // Each edge of the drag first reports the cursor's position and then the edge itself.
    // Listeners can therefore seek before they pause on "started", and seek to the final position
    // before they resume on "finished".
    EXPECT_EQ(seen, QStringList({"1200", "started", "1500", "finished"})) << "a quick drag: no timer report";

    seen.clear();
    cursor.setScrubbing(true);
    QTest::qWait(250);
    cursor.setScrubbing(false);
    // Two edges with a position each make four entries. The fifth must come from the timer, which
    // reports during a longer drag even when the cursor does not move.
    EXPECT_GE(seen.size(), 2 + 2 + 1);

    QSignalSpy visibility(&cursor, &TimeCursor::visibilityChanged);
    scrubber.hideCursor();
    scrubber.hideCursor();
    // The second hide finds the cursor hidden already and emits nothing.
    EXPECT_EQ(visibility.count(), 1);
    EXPECT_FALSE(cursor.isVisible());
}

// --- The player and the simulators

class SimulatorMachine : public ::testing::Test
{
protected:
    RecordingPlayback playback;
    ManualClock mono;
    SimulatedAbsoluteTime clock;
    SimulatorActions actions;
    ProjectSimulationControls projectControls;
    TimelineSimulationControls timelineControls;
    RestartSceneSimulationControls restartControls;
    ForceableTimer timer;
    // Holds a pointer to actions, so it is declared after them and destroyed before them.
    // Strategies are locals of the tests and die earlier still, which is why tests clear the
    // machine before they end.
    SimulatorStateMachine machine{&actions};
    // Receives the mode events of a strategy that is given it. A plain QObject is enough, since
    // the events are only queued and then removed.
    QObject modes;

    void SetUp() override
    {
        clock.setMonotonicClock(mono.function());
        clock.setDateTime(TEN_AM);
    }
};

TEST_F(SimulatorMachine, ProjectSimulationCommandsAndTransitions)
{
    ProjectSimulatorStrategy project(&playback, &clock, nullptr);
    machine.setStrategy(&project);
    machine.setControls(&projectControls);
    machine.setTimer(&timer);
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Play+", "Forward-", "Stop-"}));

    actions.action(SimulatorActions::Play)->trigger();
    EXPECT_EQ(machine.state(), SimulatorState::Playing);
    // A fresh start drops old trigger events, starts and resets the engine, and only then sends
    // the simulated date and the rate; a date sent before resetAll would come ahead of the reset.
    EXPECT_EQ(playback.take(), QStringList({"dropTriggerEvents", "runClock", "sync", "resetAll",
                                            "setDateTime 2026-03-02 10:00:00.000", "setClockRate 65536"}));
    EXPECT_TRUE(clock.isRunning());
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Pause+", "Forward+", "Stop+"}));

    machine.play();
    EXPECT_TRUE(playback.take().isEmpty()) << "play while playing sends nothing";

    // Rate 60: Forward jumps the engine by 600 s and the clock by 10 minutes.
    clock.setRate(60);
    EXPECT_EQ(playback.take(), QStringList({"setClockRate 3932160"}));
    // Ten seconds times rate 60 is 600 s, or 60000 hundredths. Only the first command is compared,
    // as the jump of the simulated clock may send more after it.
    actions.action(SimulatorActions::Forward)->trigger();
    const QStringList skipped = playback.take();
    ASSERT_FALSE(skipped.isEmpty());
    EXPECT_EQ(skipped[0], QStringLiteral("skip 60000"));
    EXPECT_EQ(clock.dateTime(), TEN_AM.addSecs(600));

    actions.action(SimulatorActions::Pause)->trigger();
    // The engine goes back to normal speed before it is paused.
    EXPECT_EQ(playback.take(), QStringList({"setClockRate 65536", "setPaused 1"}));
    EXPECT_FALSE(clock.isRunning());
    EXPECT_FALSE(timer.isActive());
    QSignalSpy changed(&timer, &ForceableTimer::timeout);
    machine.pause();
    EXPECT_EQ(playback.take(), QStringList({"setClockRate 65536", "setPaused 1"})) << "pause again reaches the strategy";
    EXPECT_EQ(changed.count(), 0) << "but the state does not change";
    machine.clear();
}

TEST_F(SimulatorMachine, ProjectDateSyncOncePerMinuteAndAfterBackwardJumps)
{
    ProjectSimulatorStrategy project(&playback, &clock, nullptr);
    const QDateTime base(QDate(2026, 3, 2), QTime(10, 0, 30, 500), Qt::UTC);
    // The first call sends its time and sets the limit to the next full minute, 10:01:00.
    // 10:00:59.999 is still inside and sends nothing, 10:01:00 has reached the limit and sends,
    // and 10:00:50 sends because it lies before the time sent last. Four calls make three
    // commands.
    project.dateSync(base);
    EXPECT_EQ(project.minuteEnd(), QDateTime(QDate(2026, 3, 2), QTime(10, 1, 0), Qt::UTC));
    project.dateSync(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 59, 999), Qt::UTC));
    project.dateSync(QDateTime(QDate(2026, 3, 2), QTime(10, 1, 0), Qt::UTC));
    project.dateSync(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 50), Qt::UTC));
    EXPECT_EQ(playback.take(), QStringList({"setDateTime 2026-03-02 10:00:30.500", "setDateTime 2026-03-02 10:01:00.000",
                                            "setDateTime 2026-03-02 10:00:50.000"}));
}

TEST_F(SimulatorMachine, SnapshotsRestoreWithoutResettingAndSeekUnscaled)
{
    ProjectSimulatorStrategy project(&playback, &clock, &modes);
    machine.setStrategy(&project);
    machine.setControls(&projectControls);
    clock.setRate(60);
    playback.clock = 8000; // 01:20 of engine time

    // Snapshot positions are milliseconds of engine time: 80000 equals the engine's 8000
    // hundredths, so the seek is "skip 0". Rate 60 must not scale it.
    machine.restore({SimulatorState::Paused, 80000});
    EXPECT_EQ(machine.state(), SimulatorState::Paused);
    const QStringList calls = playback.take();
    EXPECT_FALSE(calls.contains("resetAll")) << calls.join(", ").toStdString();
    EXPECT_FALSE(calls.contains("dropTriggerEvents")) << "the restored run keeps its waiting trigger events";
    EXPECT_TRUE(calls.contains("setPaused 1"));
    EXPECT_EQ(calls.last(), QStringLiteral("skip 0"));
    EXPECT_EQ(machine.snapshot().position, 80000);

    machine.stop(false);
    EXPECT_FALSE(playback.take().contains("resetPlayback"));
    // 90000 ms is 9000 hundredths, and the engine stands at 8000, so it skips the difference of
    // 1000. No start or pause is sent for a stopped snapshot.
    machine.restore({SimulatorState::Stopped, 90000});
    EXPECT_EQ(playback.take(), QStringList({"skip 1000"})) << "a stopped snapshot only seeks, by the distance";

    machine.play();
    playback.take();
    // The flag decides whether playback is reset: stop(false) above leaves it as it is, stop(true)
    // sends resetPlayback.
    machine.stop(true);
    EXPECT_TRUE(playback.take().contains("resetPlayback"));

    // Backward past 0 leaves the engine at 0 (timeline controls for Backward);
    // a jump never leaves the timeline: back to its own start when it started
    // after the engine's clock ran, forward to the end of one that does not
    // loop. A loop's later passes go back into the pass before.
    TimelineSimulatorStrategy timeline(&playback, 41);
    // Allowed only because the project simulation was stopped just before; changing the strategy
    // while it plays is fatal.
    machine.setStrategy(&timeline);
    machine.setControls(&timelineControls);
    // A jump is 10 s, or 1000 hundredths. Clock minus position gives the timeline's start: 6300
    // with 3000 ms played started at 6000, so going back stops there and not at 5300. At 25000 of
    // 30000 ms only 5 s are left, so forward ends at 6800. In a loop of 20000 ms, clock 2500 at
    // 5000 ms has room for an earlier pass (500 + 2000), so back reaches 1500; clock 900 at 5000
    // ms has none and stops at its start, 400.
    const struct
    {
        bool forward;
        // The clock is in hundredths of a second, position and length in milliseconds: 3005 ms
        // counts as 300 hundredths.
        int64_t clock, position, length;
        bool loops;
        int64_t clockAfter;
    } jumps[] = {
        {false, 300, 3000, -1, false, 0},         {false, 6300, 3000, -1, false, 6000},
        {false, 6300, 3005, -1, false, 6000},     {false, 6300, 0, -1, false, 6300},
        {false, 9000, 15000, -1, false, 8000},    {true, 6300, 3000, -1, false, 7300},
        {true, 6300, 25000, 30000, false, 6800},  {true, 6300, 30000, 30000, false, 6300},
        {true, 6300, 3000, 30000, false, 7300},   {false, 6300, 30000, 30000, false, 5300},
        {false, 500, 5000, 20000, true, 0},       {false, 2500, 5000, 20000, true, 1500},
        {true, 2500, 15000, 20000, true, 3500},   {false, 900, 5000, 20000, true, 400},
    };
    // Clock and position are both set anew for each row, because skip() moves the clock alone.
    for (const auto &j : jumps) {
        playback.clock = j.clock;
        playback.timeline = j.position;
        playback.length = j.length;
        playback.loops = j.loops;
        if (j.forward)
            machine.skipForward();
        else
            machine.skipBackward();
        EXPECT_EQ(playback.clock, j.clockAfter) << (j.forward ? "forward " : "back ") << j.clock << " at "
                                                << j.position << " of " << j.length << (j.loops ? " looping" : "");
    }
    playback.length = -1;
    playback.loops = false;
    // Both mode events went to the mode machine's queue: activate on each start,
    // deactivate on each stop.
    QCoreApplication::removePostedEvents(&modes);
}

TEST_F(SimulatorMachine, TimelineAndStaticSimulators)
{
    TimelineSimulatorStrategy timeline(&playback, 41);
    TimeCursor cursor;
    TimeScrubber scrubber(&cursor);
    machine.setStrategy(&timeline);
    machine.setControls(&timelineControls);
    machine.setTimer(&timer);
    machine.setScrubber(&scrubber);
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Play+", "Backward-", "Forward-", "Stop-"}));

    machine.play();
    // Timeline simulation is switched on before the timeline starts, and the clock runs only after
    // that.
    EXPECT_EQ(playback.take(),
              QStringList({"setTimelineSimulation 1", "startTimeline 41", "runClock", "setPaused 0"}));
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Pause+", "Backward+", "Forward+", "Stop+"}));

    // A scrub while playing pauses, seeks and resumes.
    playback.timeline = 2000;
    // The cursor is at 5000 ms and the timeline at 2000, so the seek is 3000 ms or 300 hundredths.
    // It appears twice, once at each edge of the drag, because the recorder's timeline stays at
    // 2000 after the first skip.
    cursor.setTime(std::chrono::milliseconds(5000));
    cursor.setScrubbing(true);
    EXPECT_EQ(machine.state(), SimulatorState::Paused);
    cursor.setScrubbing(false);
    EXPECT_EQ(machine.state(), SimulatorState::Playing);
    EXPECT_EQ(playback.take(), QStringList({"skip 300", "setPaused 1", "skip 300", "setPaused 0"}));

    machine.restart();
    // Restart is a full stop followed by a full start, so timeline simulation goes off and on
    // again.
    EXPECT_EQ(playback.take(), QStringList({"stopTimeline 41", "sync", "haltClock", "setTimelineSimulation 0",
                                            "setTimelineSimulation 1", "startTimeline 41", "runClock",
                                            "setPaused 0"}));
    // Shown first, so that the check after the stop can tell hiding from a cursor that was never
    // visible.
    cursor.setVisible(true);
    machine.stop(true);
    EXPECT_FALSE(cursor.isVisible()) << "stopping hides the cursor";
    EXPECT_EQ(playback.take(), QStringList({"stopTimeline 41", "sync", "haltClock", "setTimelineSimulation 0"}));

    machine.clear();
    EXPECT_EQ(visibleEnabled(actions).filter("+"), QStringList()) << "cleared: all disabled";

    StaticSimulatorStrategy still(&playback);
    machine.setStrategy(&still);
    machine.setControls(&restartControls);
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Restart+"}));
    machine.start();
    EXPECT_EQ(playback.take(), QStringList({"runClock", "setPaused 0", "sync"}));
    // What these three calls send is not compared. take() drops it, so the list below holds the
    // commands of Restart alone.
    machine.pause();
    machine.play();
    machine.skipForward();
    playback.take();
    actions.action(SimulatorActions::Restart)->trigger();
    EXPECT_EQ(playback.take(), QStringList({"restartLiveLook", "sync", "setLiveLookFromEdit"}));
    // The static simulator is still running here, and clearing the machine stops it, which halts
    // the clock.
    machine.clear();
    EXPECT_EQ(playback.take(), QStringList({"haltClock"}));
}

TEST_F(SimulatorMachine, ChangingTheStrategyWhilePlayingIsFatal)
{
    ProjectSimulatorStrategy project(&playback, &clock, nullptr);
    machine.setStrategy(&project);
    machine.play();
    // The statement runs in a child process, so the machine in this process is still playing
    // afterwards and has to be cleared. The pattern includes the asserted expression and the
    // source path: renaming either fails the test.
    EXPECT_DEATH(machine.setStrategy(nullptr), "Assert: 'isStopped\\(\\)' is FALSE.*simulation/simulator_state_machine");
    machine.clear();
}

TEST(SimulatorActions, TextsIconsAndShortcuts)
{
    SimulatorActions actions;
    actions.retranslate();
    // Play, Pause and Restart share Shift+Space. Qt treats a key claimed by two active shortcuts
    // as ambiguous and triggers neither, so at most one of the three may be usable at a time.
    const struct
    {
        int kind;
        const char *text;
        bool shiftSpace;
    } cases[] = {{SimulatorActions::Play, "Play", true},         {SimulatorActions::Pause, "Pause", true},
                 {SimulatorActions::Restart, "Restart", true},   {SimulatorActions::Backward, "Backward", false},
                 {SimulatorActions::Forward, "Forward", false}, {SimulatorActions::Stop, "Stop", false}};
    for (const auto &c : cases) {
        QAction *a = actions.action(c.kind);
        EXPECT_EQ(a->text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(a->shortcut() == QKeySequence(QStringLiteral("Shift+Space")), c.shiftSpace) << c.text;
    }
    EXPECT_TRUE(actions.action(SimulatorActions::Play)->toolTip().contains("Start simulation"));
    EXPECT_TRUE(actions.action(SimulatorActions::Backward)->toolTip().contains("Jump back 10 seconds"));
    // Valid kinds are 0 to 5; a kind outside that range on either side gives null rather than an
    // assert.
    EXPECT_EQ(actions.action(6), nullptr);
    EXPECT_EQ(actions.action(-1), nullptr);
    actions.setVisible(SimulatorActions::Restart, true);
    EXPECT_FALSE(actions.action(SimulatorActions::Play)->isVisible());
    EXPECT_FALSE(actions.action(SimulatorActions::Pause)->isVisible());
}

// --- The controller, with the scene editor's scenes

class SimulationControllerTest : public ModelFixture::Database
{
protected:
    // The current database is a global setting, so the one found at the start is put back before
    // the base class tears down its own.
    uint32_t previousDb = 0;
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        previousDb = Archive::currentDatabaseId();
        Archive::setCurrentDatabase(db);
    }
    void TearDown() override
    {
        Archive::setCurrentDatabase(previousDb);
        ModelFixture::Database::TearDown();
    }
    // Adds a scene to the test database and returns its id, which is what selectSceneSimulator()
    // takes.
    quint32 addScene(quint8 type, quint32 content)
    {
        auto *scene = new Scene;
        scene->type = type;
        scene->contentId = content;
        return add(Scene::ARRAY_ID, scene);
    }
};

TEST_F(SimulationControllerTest, SceneKindsChooseTheirSimulatorAndTheProjectSimulationReturns)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine engine(&app, app.flavour());
    // The controller takes ownership, but the object stays where it is on the heap, so the
    // reference below remains valid for as long as the controller lives.
    auto recorder = std::make_unique<RecordingPlayback>();
    RecordingPlayback &playback = *recorder;
    SimulationController controller(&engine, std::move(recorder));
    SimulatorActions &actions = controller.actions();
    EXPECT_EQ(visibleEnabled(actions).filter("+"), QStringList()) << "disabled until a project opens";

    const quint32 still = addScene(Scene::Static, 5);
    const quint32 timeline = addScene(Scene::TimelineScene, 41);
    const quint32 off = addScene(Scene::Off, 0);

    controller.onProjectOpened();
    EXPECT_TRUE(controller.isProjectSimulatorCurrent());
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Play+", "Forward-", "Stop-"}));

    // The tab bar's controls with the simulated clock, in each state, as a
    // person sees them.
    {
        QToolBar bar;
        bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (int kind : {SimulatorActions::Play, SimulatorActions::Pause, SimulatorActions::Forward,
                         SimulatorActions::Stop})
            controller.addAction(kind, &bar);
        QLabel *shown = new QLabel(&bar);
        bar.addWidget(shown);
        bar.addAction(controller.simulatedTime()->resetAction());
        // Checks the actions in one state and saves a picture of the bar to the temporary folder,
        // named after the state. A picture that cannot be written fails the test too.
        const auto snap = [&](const char *state, const QStringList &expected) {
            shown->setText(controller.simulatedTime()->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                           QStringLiteral(" x%1").arg(controller.simulatedTime()->rate()));
            bar.adjustSize();
            bar.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(visibleEnabled(actions), expected) << state;
            const QString path = QDir::temp().filePath(QStringLiteral("simulation_controls_%1.png").arg(state));
            EXPECT_TRUE(bar.grab().save(path)) << path.toStdString();
        };
        snap("stopped", {"Play+", "Forward-", "Stop-"});
        controller.simulatedTime()->setRate(60);
        controller.stateMachine().play();
        snap("playing", {"Pause+", "Forward+", "Stop+"});
        controller.stateMachine().pause();
        snap("paused", {"Play+", "Forward+", "Stop+"});
        controller.stateMachine().stop(true);
        controller.simulatedTime()->setRate(1);
    }

    // Paused project simulation at 01:20 of engine time.
    controller.stateMachine().play();
    controller.stateMachine().pause();
    // Set by hand, since the recorder's clock does not run: 8000 hundredths are saved as position
    // 80000 ms.
    playback.clock = 8000;
    controller.saveProjectSimulation();
    ASSERT_TRUE(controller.savedProjectSimulation().has_value());
    EXPECT_EQ(controller.savedProjectSimulation()->state, SimulatorState::Paused);
    EXPECT_EQ(controller.savedProjectSimulation()->position, 80000);

    // Drops the commands of playing, pausing and saving, so the list checked after the selection
    // holds the static scene's start alone.
    playback.take();
    controller.selectSceneSimulator(still);
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Restart+"}));
    EXPECT_EQ(controller.stateMachine().state(), SimulatorState::Playing) << "a static scene plays at once";
    EXPECT_EQ(playback.take(), QStringList({"runClock", "setPaused 0", "sync"}));

    // Selecting the timeline scene takes this position over into the engine's time cursor and
    // shows the cursor.
    playback.timeline = 1234;
    controller.selectSceneSimulator(timeline);
    EXPECT_EQ(playback.take().first(), QStringLiteral("haltClock")) << "the previous scene stops first";
    EXPECT_EQ(visibleEnabled(actions), QStringList({"Play+", "Backward-", "Forward-", "Stop-"}));
    EXPECT_EQ(engine.timeCursor()->time().count(), 1234);
    EXPECT_TRUE(engine.timeCursor()->isVisible());

    controller.selectSceneSimulator(off);
    EXPECT_EQ(controller.currentSimulator(), nullptr);
    EXPECT_EQ(visibleEnabled(actions).filter("+"), QStringList());
    // An id that was never added ends like the Off scene: no simulator is current and nothing
    // fails.
    controller.selectSceneSimulator(0xFFFFFFFFu);
    EXPECT_EQ(controller.currentSimulator(), nullptr);

    // Brings the saved run back in its paused state without resetAll, which would start it afresh,
    // and uses up the saved snapshot.
    controller.selectProjectSimulator();
    EXPECT_EQ(controller.stateMachine().state(), SimulatorState::Paused);
    const QStringList restored = playback.take();
    EXPECT_FALSE(restored.contains("resetAll")) << restored.join(", ").toStdString();
    EXPECT_FALSE(controller.savedProjectSimulation().has_value());

    controller.onProjectClosed();
    EXPECT_EQ(controller.simulatedTime()->rate(), 1u);

    QToolBar bar;
    controller.addAction(SimulatorActions::Play, &bar);
    // There is no kind 9, so nothing is added and the bar keeps its single action. Stop is a valid
    // kind but was not put on this bar, hence no widget for it.
    controller.addAction(9, &bar);
    EXPECT_EQ(bar.actions().size(), 1);
    EXPECT_NE(controller.widgetForAction(SimulatorActions::Play, &bar), nullptr);
    EXPECT_EQ(controller.widgetForAction(SimulatorActions::Stop, &bar), nullptr);
    controller.stateMachine().clear();
    // Drops events still queued for the engine's state machine, so none of them is delivered
    // later.
    QCoreApplication::removePostedEvents(engine.stateMachine());
}

// The clock strip of a playing project simulation against what the engine
// is told: at each day, month and year end, on leap days and on the nights
// the site's clocks change, the strip shows the date and time that the
// engine's schedule gets, whether the clock runs there, is set in the
// strip's editor or is jumped by Forward; within a minute the engine keeps
// the minute's start.
TEST(SimulationClockShownAndTold, TheStripShowsWhatTheEngineIsToldOverEveryKindOfDayEnd)
{
    // A zone with summer time, so that the two nights in the table below really have a missing and
    // a repeated local hour.
    ScopedEnvironment zone("TZ", "Europe/London");
    auto recorder = std::make_unique<RecordingPlayback>();
    RecordingPlayback &playback = *recorder;
    SimulationController controller(nullptr, std::move(recorder));
    SimulatedAbsoluteTime *clock = controller.simulatedTime();
    ManualClock mono;
    clock->setMonotonicClock(mono.function());
    controller.onProjectOpened();
    SimulatedAbsoluteTimeWidget strip(clock);
    strip.show();
    SimulatedDateTimeEdit *editor = strip.editor();

    // The date and time the engine was given last, or an invalid value if there was none. It
    // searches the whole record, so this test must not empty it with take(). The 12 characters cut
    // off are "setDateTime " with its space.
    const auto told = [&]() -> QDateTime {
        const QStringList sent = playback.calls.filter(QStringLiteral("setDateTime "));
        if (sent.isEmpty())
            return QDateTime();
        // Wall-clock fields: read as local time, 01:00 of the spring night
        // would not exist.
        const QStringList fields = sent.last().mid(12).split(QLatin1Char(' '));
        return QDateTime(QDate::fromString(fields.value(0), Qt::ISODate),
                         QTime::fromString(fields.value(1), QStringLiteral("hh:mm:ss.zzz")), Qt::UTC);
    };
    const auto shown = [&] { return strip.dateTimeButton()->text(); };
    // Goes through the editor as a user does: the date and time picked take effect with the click
    // on the commit button.
    const auto typeIn = [&](const QDate &date, const QTime &time) {
        editor->show();
        QCoreApplication::processEvents();
        editor->calendar()->selection().setSelectedDate(date);
        editor->timeEdit()->setTime(time);
        QTest::mouseClick(editor->commitButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // Real seconds passing; at rate 60 each is a simulated minute, and the
    // clock's next ticks carry it.
    const auto pass = [&](int64_t ms) {
        mono.advanceMs(ms);
        // The wait lets real ticks fire so that the strip repaints: three intervals of 16 ms at
        // rate 60. It adds no simulated time, which comes from the manual clock alone.
        QTest::qWait(3 * clock->tickInterval());
    };
    // Takes two times because they differ within a minute: at is what clock and strip show, engine
    // is the last time sent.
    const auto expectShownAsTold = [&](const QDateTime &at, const QDateTime &engine, const std::string &step) {
        EXPECT_EQ(clock->dateTime(), at) << step;
        EXPECT_EQ(shown(), at.toString(strip.displayFormat())) << step;
        EXPECT_EQ(told(), engine) << step << ": the engine is told "
                                  << told().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        EXPECT_EQ(told().toString(strip.displayFormat()), engine.toString(strip.displayFormat())) << step;
    };

    QAction *play = controller.actions().action(SimulatorActions::Play);
    ASSERT_TRUE(play->isEnabled());
    play->trigger();
    // Three steps of the strip's speed button lead from rate 1 to 60.
    for (int i = 0; i < 3; ++i)
        strip.increaseAction()->trigger();
    ASSERT_EQ(clock->rate(), 60u);
    ASSERT_EQ(controller.stateMachine().state(), SimulatorState::Playing);

    // Each row starts one simulated minute before its moment. On the two summer time nights the
    // clock must pass straight through, 00:59 to 01:00 and 01:59 to 02:00, with no hour skipped or
    // repeated, since it counts in UTC fields.
    const struct
    {
        const char *step;
        QDate date;
        QTime before; // one simulated minute before the moment
        QDateTime after;
    } moments[] = {
        {"midnight", QDate(2026, 3, 23), QTime(23, 59), QDateTime(QDate(2026, 3, 24), QTime(0, 0), Qt::UTC)},
        {"a month of 30 days", QDate(2026, 4, 30), QTime(23, 59), QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC)},
        {"the year's end", QDate(2026, 12, 31), QTime(23, 59), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC)},
        {"February of a common year", QDate(2027, 2, 28), QTime(23, 59),
         QDateTime(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC)},
        {"onto a leap day", QDate(2028, 2, 28), QTime(23, 59), QDateTime(QDate(2028, 2, 29), QTime(0, 0), Qt::UTC)},
        {"off a leap day", QDate(2028, 2, 29), QTime(23, 59), QDateTime(QDate(2028, 3, 1), QTime(0, 0), Qt::UTC)},
        {"the night summer time starts", QDate(2026, 3, 29), QTime(0, 59),
         QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)},
        {"the night summer time ends", QDate(2026, 10, 25), QTime(1, 59),
         QDateTime(QDate(2026, 10, 25), QTime(2, 0), Qt::UTC)},
    };
    for (const auto &m : moments) {
        const QDateTime before(m.date, m.before, Qt::UTC);
        typeIn(m.date, m.before);
        expectShownAsTold(before, before, std::string(m.step) + ", typed in");
        // Half a real second at rate 60 is 30 s: in the midnight row the strip shows 23:59:30
        // while the engine still has 23:59:00. The next half second completes the minute, and both
        // arrive at 00:00:00.
        pass(500);
        expectShownAsTold(before.addSecs(30), before, std::string(m.step) + ", half a minute on");
        pass(500);
        expectShownAsTold(m.after, m.after, std::string(m.step) + ", run over");
    }

    // Forward: ten seconds times the rate, over midnight and a year's end.
    typeIn(QDate(2026, 12, 31), QTime(23, 55));
    controller.actions().action(SimulatorActions::Forward)->trigger();
    QCoreApplication::processEvents();
    // 10 s times rate 60 is ten minutes, so 23:55 becomes 00:05 in the new year, and the engine is
    // told at once instead of at the next minute.
    const QDateTime jumped(QDate(2027, 1, 1), QTime(0, 5), Qt::UTC);
    expectShownAsTold(jumped, jumped, "Forward over the year's end");

    // Paused, a typed moment reaches the engine when the simulation plays on.
    controller.actions().action(SimulatorActions::Pause)->trigger();
    typeIn(QDate(2028, 2, 29), QTime(12, 0));
    EXPECT_EQ(shown(), QDateTime(QDate(2028, 2, 29), QTime(12, 0), Qt::UTC).toString(strip.displayFormat()));
    EXPECT_EQ(told(), jumped) << "nothing reaches the engine while paused";
    play->trigger();
    const QDateTime resumed(QDate(2028, 2, 29), QTime(12, 0), Qt::UTC);
    expectShownAsTold(resumed, resumed, "played on after a typed leap day");
    controller.stateMachine().clear();
}

TEST(SimulationControllerDeath, TimeCursorUpdateWithoutASimulatorIsFatal)
{
    // No project is opened and no scene selected, so there is no current simulator to ask for a
    // position.
    SimulationController controller(nullptr, std::make_unique<RecordingPlayback>());
    EXPECT_DEATH(controller.updateTimeCursor(),
                 "Assert: 'currentSimulator' is FALSE.*simulation/simulation_controller");
}
