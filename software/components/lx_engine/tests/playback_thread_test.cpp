/*
 * Runs the engine on its own thread and checks the timing of its cycles, what a waiting post
 * promises, and how stop ends things. To make the order of events certain, tests give the engine a
 * project change handler, a tag engine or a trigger manager of their own, which it calls on its
 * thread. The gate is the main tool: a test arms it, the engine thread stops inside
 * publishChanges, the test posts commands knowing that they stay queued, then releases it.
 */
#include "playback_test_support.h"

#include "lx_engine/playback/playback_events.h"

#include "lx_objects/programming/look.h"

#include "tarnix_core/util/clocks.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace PlaybackTest;
using Clock = std::chrono::steady_clock;

namespace {

// Holds the engine thread right after a cycle's commands ran, while armed.
class PlaybackGateTagEngine : public AbstractTagEngine
{
public:
    // Shared with the test, because the engine takes over the tag engine itself. The test writes
    // armed, the engine thread writes held, both under mutex.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = false;
        bool held = false;
    };
    explicit PlaybackGateTagEngine(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}

    void publishChanges() override
    {
        std::unique_lock<std::mutex> lock(m_gate->mutex);
        if (!m_gate->armed)
            return;
        // held is set under the lock before the notify, so the test cannot miss it. The wait below
        // gives the lock back, which lets the test clear armed; after ten seconds the thread goes
        // on by itself.
        m_gate->held = true;
        m_gate->changed.notify_all();
        m_gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return !m_gate->armed; });
        m_gate->held = false;
    }

private:
    std::shared_ptr<Gate> m_gate;
};

void playbackArmAndWaitHeld(PlaybackGateTagEngine::Gate &gate)
{
    // Returns once the engine thread stands in the gate. A cycle already past publishChanges is
    // not caught, the next one is. The ASSERT leaves just this helper on failure; the calling test
    // goes on.
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.armed = true;
    ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate.held; }));
}

void playbackRelease(PlaybackGateTagEngine::Gate &gate)
{
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.armed = false;
    gate.changed.notify_all();
}

} // namespace

TEST(PlaybackThread, CyclesBeginEverySixtyMillisecondsAndAnOverrunIsFollowedAtOnce)
{
    PlaybackEngine engine;
    std::mutex mutex;
    // Each cycle's start as the engine took it (its tick, in tens of
    // milliseconds), so the hook's own lateness under load cannot show as
    // a short or long cycle.
    std::vector<uint64_t> starts;
    uint64_t overrunEnd = 0;
    engine.setProjectChangeHandler([&] {
        std::lock_guard<std::mutex> lock(mutex);
        starts.push_back(engine.tick());
        // The sixth cycle, starts[5], overruns: its 100 ms are longer than the 60 ms period, so
        // the gap to starts[6] is at least 10 ticks.
        if (starts.size() == 6) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            overrunEnd = Tarnix::elapsedMilliseconds();
        }
    });
    engine.start();
    EXPECT_TRUE(engine.isRunning());
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (starts.size() >= 10)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Once stop has returned the engine thread no longer runs, so starts and overrunEnd are read
    // below without the mutex.
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    ASSERT_GE(starts.size(), 10u);
    // Two starts b - a >= 60 ms apart are at least 6 ticks apart.
    auto ticks = [&](size_t i) { return int64_t(starts[i] - starts[i - 1]); };
    for (size_t i = 1; i < 6; ++i)
        EXPECT_GE(ticks(i), 6) << "cycles begin every 60 ms, never sooner (" << i << ")";
    EXPECT_GE(ticks(6), 10) << "the overrunning cycle took its 100 ms";
    // Measured from the end of the overrun, so a late wake-up from the
    // hook's own sleep does not count: a 60 ms sleep would put the next
    // start at least five ticks after it.
    EXPECT_LT(int64_t(starts[6] * 10) - int64_t(overrunEnd), 50) << "and the next one began without the 60 ms sleep";
}

TEST(PlaybackThread, AWaitingPostReturnsAfterTwoMoreFramesWithEarlierCommandsDone)
{
    PlaybackEngine engine;
    engine.start();
    // Needed for the waits below: while the engine is suspended a waiting post returns at once.
    engine.resume();
    for (int32_t mode = 1; mode <= 3; ++mode) {
        PlaybackCommand set(PlaybackCommand::SetTimelineStartMode);
        set.setWords(mode, 0);
        engine.postCommand(set, false);
        const uint32_t before = engine.frameCount();
        PlaybackCommand sync(PlaybackCommand::Sync);
        engine.postCommand(sync, true);
        // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFF to 1 is 2
        // frames.
        EXPECT_GE(uint32_t(engine.frameCount() - before), 2u);
        EXPECT_EQ(engine.timelineStartMode(), mode) << "posting order is kept";
    }
    engine.stop();
}

TEST(PlaybackThread, PostersOnSeveralThreadsAllReturnAndEveryCommandRuns)
{
    PlaybackEngine engine;
    engine.start();
    engine.resume();
    const int64_t before = PlaybackCommand::livePayloadCount();
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&engine, t] {
            for (int i = 0; i < 20; ++i) {
                PlaybackCommand command = PlaybackCommand::override(PlaybackCommand::SetSpaceOverride, t, {});
                engine.postCommand(command, i % 5 == 0);
            }
        });
    }
    for (std::thread &poster : posters)
        poster.join();
    // The posters are done, so this Sync is the last in the queue; when it returns, the 80
    // commands before it have run.
    PlaybackCommand sync(PlaybackCommand::Sync);
    engine.postCommand(sync, true);
    EXPECT_EQ(engine.queuedCommandCount(), 0u);
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), before);
    engine.stop();
}

TEST(PlaybackThread, NoPostWaitsWhileTheEngineIsSuspended)
{
    auto gate = std::make_shared<PlaybackGateTagEngine::Gate>();
    PlaybackEngine engine;
    engine.setTagEngine(std::make_unique<PlaybackGateTagEngine>(gate));
    engine.suspend();
    engine.start();
    playbackArmAndWaitHeld(*gate);
    // The engine thread is held: a wait for frames could only end after release.
    PlaybackCommand sync(PlaybackCommand::Sync);
    engine.postCommand(sync, true);
    EXPECT_EQ(engine.queuedCommandCount(), 1u);
    // Must come before stop, which would otherwise have to wait until the gate's ten seconds are
    // over.
    playbackRelease(*gate);
    engine.stop();
}

namespace {

// Whether a trigger pass has run since the start-up event was queued.
class PlaybackStartupPasses : public AbstractTriggerManager
{
public:
    struct State
    {
        std::mutex mutex;
        bool queued = false;
        int passesSince = 0;
    };
    explicit PlaybackStartupPasses(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    void processPass() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Passes before the start-up event do not count; the test wants one that could have seen
        // it.
        if (m_state->queued)
            ++m_state->passesSince;
    }
    void queueEvent(uint32_t kind, int32_t, int32_t, int64_t) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (kind == 0)
            m_state->queued = true;
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace

// A waiting post that comes after a frame took its queue runs in the next
// frame and returns only after the frame that follows it: the start-up
// event of a restart has then had its trigger pass, and nothing returns
// while the engine thread cannot step.
TEST(PlaybackThread, AWaitingPostAfterAFrameTookItsQueueWaitsForItsCommandAndAFrameAfter)
{
    auto gate = std::make_shared<PlaybackGateTagEngine::Gate>();
    auto startup = std::make_shared<PlaybackStartupPasses::State>();
    PlaybackEngine engine;
    engine.setTagEngine(std::make_unique<PlaybackGateTagEngine>(gate));
    engine.setTriggerManager(std::make_unique<PlaybackStartupPasses>(startup));
    engine.start();
    engine.resume();
    playbackArmAndWaitHeld(*gate);
    // The thread is held after this frame's commands ran, so the restart posted below falls to a
    // later frame.
    const uint32_t held = engine.frameCount();

    std::mutex mutex;
    std::condition_variable returnedSignal;
    bool returned = false;
    size_t queuedAtReturn = 0;
    uint32_t framesAtReturn = 0;
    int passesAtReturn = 0;
    std::thread poster([&] {
        PlaybackCommand restart(PlaybackCommand::Restart);
        engine.postCommand(restart, true);
        // Read right after the return and before mutex is taken, so that waiting for the lock adds
        // no frames to the result.
        const size_t queued = engine.queuedCommandCount();
        const uint32_t frames = engine.frameCount();
        int passes;
        {
            std::lock_guard<std::mutex> lock(startup->mutex);
            passes = startup->passesSince;
        }
        std::lock_guard<std::mutex> lock(mutex);
        returned = true;
        queuedAtReturn = queued;
        framesAtReturn = frames;
        passesAtReturn = passes;
        returnedSignal.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // 300 ms would hold five cycles of 60 ms, so a post that did not wait for the held thread
        // would show up here.
        EXPECT_FALSE(returnedSignal.wait_for(lock, std::chrono::milliseconds(300), [&] { return returned; }))
            << "the poster returned while the engine thread was held";
    }
    playbackRelease(*gate);
    poster.join();
    engine.stop();

    EXPECT_EQ(queuedAtReturn, 0u) << "the restart had not run";
    EXPECT_GE(uint32_t(framesAtReturn - held), 3u);
    EXPECT_GE(passesAtReturn, 1) << "its start-up event had no trigger pass yet";
}

TEST(PlaybackThread, AStopDuringTheFrameSleepReturnsWithoutWaitingItOut)
{
    // The best of a few tries, so a loaded machine's late wake-up cannot fail it;
    // waiting out the sleep would take about 55 ms every time.
    int64_t best = 1000;
    for (int attempt = 0; attempt < 5; ++attempt) {
        PlaybackEngine engine;
        std::mutex mutex;
        std::condition_variable cycled;
        int cycles = 0;
        engine.setProjectChangeHandler([&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++cycles;
            cycled.notify_all();
        });
        engine.start();
        {
            std::unique_lock<std::mutex> lock(mutex);
            // After two cycles the engine is in its regular rhythm, so the 5 ms below should land
            // in the sleep, with about 55 ms of it left.
            ASSERT_TRUE(cycled.wait_for(lock, std::chrono::seconds(10), [&] { return cycles >= 2; }));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point before = Clock::now();
        engine.stop();
        best = std::min<int64_t>(
            best, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count());
        EXPECT_FALSE(engine.isRunning());
    }
    EXPECT_LT(best, 25);
}

TEST(PlaybackThread, StopDropsQueuedCommandsAndFreesTheirPayloadsOnce)
{
    auto gate = std::make_shared<PlaybackGateTagEngine::Gate>();
    Log log = std::make_shared<std::vector<std::string>>();
    PlaybackEngine engine;
    engine.setFactories(recordingFactories(log));
    engine.setTagEngine(std::make_unique<PlaybackGateTagEngine>(gate));
    engine.start();
    engine.resume();
    const int64_t before = PlaybackCommand::livePayloadCount();
    playbackArmAndWaitHeld(*gate);
    for (int i = 0; i < 3; ++i) {
        PlaybackCommand look = PlaybackCommand::liveLook(1, Look(), i);
        engine.postCommand(look, false);
        // Posting takes the payload out of the caller's command, so that it has one owner, the
        // queue.
        EXPECT_FALSE(look.ownsPayload());
    }
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), before + 3);
    // stop blocks while the engine thread is held, so the release has to come from another thread,
    // and late enough that stop has asked first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        playbackRelease(*gate);
    });
    engine.stop(); // asks the loop to end before it is released
    releaser.join();
    // A payload left over would make this higher than before, one freed twice lower.
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), before);
    for (const std::string &line : *log)
        EXPECT_EQ(line.find("buildLiveLook"), std::string::npos) << line;
    EXPECT_EQ(engine.queuedCommandCount(), 0u);

    PlaybackCommand late = PlaybackCommand::liveLook(1, Look(), 9);
    // Without a thread nobody could end the wait, so the post returns at once and the payload
    // stays with late.
    engine.postCommand(late, true);
    EXPECT_TRUE(late.ownsPayload()) << "a post without a thread is dropped";
}

namespace {

// Counts the engine's fader events as the application's event loop delivers them.
class PlaybackThreadFaderEvents : public QObject
{
public:
    PlaybackThreadFaderEvents()
    {
        // Delivers what earlier tests left in the queue before the filter is in place, so old
        // events do not get into kinds.
        QCoreApplication::sendPostedEvents(&application());
        application().installEventFilter(this);
    }
    ~PlaybackThreadFaderEvents() override { application().removeEventFilter(this); }

    std::vector<int32_t> kinds;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type has to be checked before the cast. Other events pass on with false; a fader
        // event is kept back with true.
        if (event->type() != PlaybackAPI::GroupFaderChangeEvent::eventType())
            return false;
        kinds.push_back(static_cast<PlaybackAPI::GroupFaderChangeEvent *>(event)->kind);
        return true;
    }
};

} // namespace

TEST(PlaybackThread, TheApplicationReceivesTheFaderEventsOfTheEngineThread)
{
    PlaybackThreadFaderEvents events;
    PlaybackEngine engine;
    engine.start();
    engine.resume();
    PlaybackCommand set(PlaybackCommand::SetGroupFader);
    set.id = GroupFaderKey::groupKey(4);
    set.setTime(engine.clock());
    // 0x8000 is half of 0x10000, hence the 50 percent expected below.
    set.param1 = 0x8000;
    set.param2 = 30;
    engine.postCommand(set, true);
    const uint32_t key = GroupFaderKey::groupKey(4);
    for (int i = 0; i < 2000 && (events.kinds.empty() || engine.groupFaderPercent(key) != 50); ++i) {
        // Events posted from the engine thread reach the filter when this thread runs its event
        // loop, so the test has to keep it turning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    engine.stop();
    QCoreApplication::sendPostedEvents(&application());
    ASSERT_FALSE(events.kinds.empty());
    EXPECT_EQ(events.kinds.front(), 1);
    EXPECT_EQ(engine.groupFaderPercent(key), 50) << "the fade ran on the engine thread";
}
