/*
 * Drives the requests and queries of PlaybackAPI against the one process-wide engine, first with
 * no engine thread, then with one running. Without the thread a request acts inside the call, so a
 * query right after it sees the result. With the thread it is queued, and a test has to call sync
 * before it can count on the effect. The fixture writes a small project, loads it and resumes the
 * frames; afterwards it stops the thread before unloading, as the engine outlives each test.
 * Reports come back as events posted to the application object, where a tap collects them.
 */
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/space_engine.h"

#include "playback_project.h"

#include "lx_objects/audio_buses.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the space state events that reach the application object.
class SpacesApiTap : public QObject
{
public:
    SpacesApiTap() { PlaybackTest::application().installEventFilter(this); }
    ~SpacesApiTap() override { PlaybackTest::application().removeEventFilter(this); }
    // Returning true consumes the event, so the application object does not get the space reports
    // while a tap is installed; other events pass on. The type has to be checked before the
    // static_cast, which is valid for that event class alone.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != PlaybackAPI::SpaceStatesChangeEvent::eventType())
            return false;
        for (const SceneStateChange &c : static_cast<PlaybackAPI::SpaceStatesChangeEvent *>(event)->sceneChanges)
            if (c.state == PlaybackAPI::SceneActive)
                activeScenes.push_back(c.scene);
        return true;
    }
    std::vector<int> activeScenes;
};

// The process-wide engine on a real project: timeline 3 with cues at 0 and
// 500, static scene 5, scene 1 (static scene 5) in space 2.
class SpacesApi : public PlaybackTest::Project
{
protected:
    // Project contents, factories and space engine have to be in place before reload, which loads
    // from them. Ids and user numbers differ: timeline id 3 has number 30 and static scene id 5
    // has number 50, so a lookup that mixes the two up cannot pass.
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        PlaybackTest::application();
        addTimeline(3, 30, QStringLiteral("Walk"));
        auto *cuelist = new Cuelist;
        cuelist->insertCue(0, 0);
        cuelist->insertCue(1, 500);
        add(Cuelist::ARRAY_ID, cuelist, 3);
        addStaticScene(5, 50);
        fixture = addFixture(1, 1);
        auto *space = new Space;
        space->id = UserObjectId(7, QStringLiteral("Hall"));
        add(Space::ARRAY_ID, space, 2);
        auto *scene = new Scene;
        scene->id = UserObjectId(9, QStringLiteral("Warm"));
        scene->type = Scene::Static;
        scene->location.spaceId = 2;
        scene->contentId = 5;
        add(Scene::ARRAY_ID, scene, 1);

        PlaybackEngine &engine = PlaybackEngine::instance();
        engine.setFactories(standardPlaybackFactories({}));
        engine.setSpaceEngine(std::make_unique<SpaceEngine>());
        engine.reload(QString(), false);
        // Loading suspends the frames; the open sequence resumes them.
        PlaybackAPI::resume();
    }

    // Undoes SetUp on the shared engine, thread first: a running thread could still post reports
    // and use the project while it is being unloaded. The project base goes last, once the engine
    // has let go of its contents.
    void TearDown() override
    {
        PlaybackEngine &engine = PlaybackEngine::instance();
        if (engine.isRunning())
            engine.stop();
        // The engine's reports are not left for the next test.
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        engine.unload();
        engine.setFactories(PlaybackEngine::standardFactories());
        engine.setSpaceEngine(nullptr);
        PlaybackTest::Project::TearDown();
    }

    QVector<quint32> fixture;
};

} // namespace

TEST_F(SpacesApi, WithoutAnEngineThreadRequestsActAtOnce)
{
    using PlaybackAPI::TimelineState;
    TimelineState state;
    // Filled beforehand to prove that a failed query clears the flags and does not leave the
    // caller's old ones.
    state.flags = 0xFF;
    EXPECT_FALSE(PlaybackAPI::timelineState(149, state));
    EXPECT_EQ(state.flags, 0);
    PlaybackAPI::startTimeline(3, 0);
    ASSERT_TRUE(PlaybackAPI::timelineState(3, state));
    EXPECT_EQ(state.flags, TimelineState::Active | TimelineState::Running);
    EXPECT_EQ(state.sourceBus, 0);
    PlaybackAPI::setTimelineRate(3, 0, 0x8000);
    PlaybackAPI::pauseTimeline(3, 0);
    PlaybackAPI::timelineState(3, state);
    // Pausing adds Held and keeps Running, so Running alone does not tell a paused timeline from a
    // playing one.
    EXPECT_EQ(state.flags, TimelineState::Active | TimelineState::Running | TimelineState::Held |
                               TimelineState::RateChanged);
    PlaybackAPI::resumeTimeline(3, 0);
    EXPECT_FALSE(PlaybackAPI::timelinePaused(3));

    // The result says whether the toggle started the timeline: false for the active one it
    // releases, true for the released one it starts again, false for an id without a playback.
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(3, 0, 0)) << "an active timeline is released";
    PlaybackAPI::timelineState(3, state);
    EXPECT_EQ(state.flags & (TimelineState::Active | TimelineState::Running | TimelineState::Released),
              TimelineState::Released);
    EXPECT_TRUE(PlaybackAPI::timelineReleased(3));
    EXPECT_TRUE(PlaybackAPI::toggleTimeline(3, 0, 0));
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(149, 0, 0)) << "no playback";
    EXPECT_FALSE(PlaybackAPI::timelineActive(149));
    EXPECT_EQ(PlaybackAPI::timelinePosition(149), 0);
    EXPECT_EQ(PlaybackAPI::timelineLength(3), 500u);
    EXPECT_EQ(PlaybackAPI::timelineLength(4), 0u);

    // Id 5 is the static scene here, as the project has no Scene 5. The startScene call further
    // down takes the id of a Scene inside a space instead.
    EXPECT_TRUE(PlaybackAPI::toggleScene(5, 0, 0));
    EXPECT_TRUE(PlaybackAPI::sceneActive(5));
    PlaybackAPI::releaseScene(5, 0, 0);
    EXPECT_TRUE(PlaybackAPI::sceneReleased(5));
    EXPECT_EQ(PlaybackAPI::timelineIdForNumber(30), 3);
    EXPECT_EQ(PlaybackAPI::sceneIdForNumber(50), 5);
    EXPECT_EQ(PlaybackAPI::sceneIdForNumber(51), -1);

    // The space engine is reached directly too.
    PlaybackAPI::startScene(1, 0, 0);
    EXPECT_EQ(PlaybackAPI::spaceState(2).activeScene, 1);
    EXPECT_EQ(PlaybackAPI::spaceScenes(2), (std::vector<uint32_t>{1}));
    EXPECT_EQ(PlaybackAPI::setSpaceOverride(2, OverrideValues()), 0);
    EXPECT_TRUE(PlaybackAPI::spaceState(2).overridden);
    EXPECT_EQ(PlaybackAPI::spaceState(30), (SpaceState{0, -1, false, false}));
    EXPECT_TRUE(PlaybackAPI::spaceScenes(30).empty());

    EXPECT_EQ(PlaybackAPI::daliElementState(1999, 0), std::make_pair(false, uint16_t(0)));
    PlanFeedback feedback;
    // Stale contents show that a query for an unknown element resets the caller's struct.
    feedback.name = QStringLiteral("stale");
    feedback.value = 4;
    PlaybackAPI::feedbackState(1999, 0, feedback);
    EXPECT_TRUE(feedback.name.isEmpty());
    EXPECT_EQ(feedback.value, 0);

    // Posted-only requests are dropped and free their payloads.
    const int64_t payloads = PlaybackCommand::livePayloadCount();
    // The payload count was taken just before these calls, so payloads held elsewhere cancel out,
    // and one kept by a dropped request would make the two counts differ.
    EXPECT_EQ(PlaybackAPI::setFixtureOverride(0, OverrideValues()), 0);
    EXPECT_EQ(PlaybackAPI::setFixtureOverride(1999, OverrideValues()), 1);
    EXPECT_EQ(PlaybackAPI::setGroupOverride(63, OverrideValues()), 1);
    EXPECT_EQ(PlaybackAPI::clearFixtureOverride(1999, 0), 1);
    EXPECT_EQ(PlaybackAPI::clearGroupOverride(63, 0), 1);
    EXPECT_EQ(PlaybackCommand::livePayloadCount(), payloads);
}

TEST_F(SpacesApi, TimeSourceSettersCheckTheirRanges)
{
    struct Case
    {
        const char *what;
        std::function<void()> set;
        uint8_t bus;
    };
    // The rows share one timeline and run in order: a refused setter leaves the source as it was,
    // so the expected bus is the last accepted one. Kind 1 gives bus 1, timecode buses 112 and 99
    // change nothing, 105 is taken, and 200 is refused while the project has no audio buses.
    // Reordering the rows changes the expected values.
    const Case cases[] = {
        {"kind 2", [] { PlaybackAPI::setTimelineSource(3, 2); }, 0},
        {"kind 1", [] { PlaybackAPI::setTimelineSource(3, 1); }, 1},
        {"timecode bus 112", [] { PlaybackAPI::setTimelineTimecodeSource(3, 112, 40); }, 1},
        {"timecode bus 99", [] { PlaybackAPI::setTimelineTimecodeSource(3, 99, 40); }, 1},
        {"timecode bus 105", [] { PlaybackAPI::setTimelineTimecodeSource(3, 105, 40); }, 105},
        {"audio bus 200 without audio buses", [] { PlaybackAPI::setTimelineAudioSource(3, 200, 1, 1, 1); }, 105},
    };
    for (const Case &c : cases) {
        c.set();
        EXPECT_EQ(PlaybackAPI::timelineSourceBus(3), c.bus) << c.what;
    }
    EXPECT_EQ(PlaybackAPI::timelineTimeOffset(3), 40u);

    // Audio buses count from 200, so setChannels(1, 4) serves bus 201 with bands up to 4: band 5
    // is refused and band 4 is taken. Bus 204 was given nothing and is refused as well, leaving
    // timecode bus 105 in place.
    auto *buses = new AudioBuses;
    buses->setChannels(1, 4);
    add(0, buses, AudioBuses::OBJECT_ID);
    PlaybackAPI::setTimelineAudioSource(3, 201, 5, 1, 9);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(3), 105) << "more bands than the bus reports";
    PlaybackAPI::setTimelineAudioSource(3, 204, 1, 1, 9);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(3), 105);
    PlaybackAPI::setTimelineAudioSource(3, 201, 4, 3, 9);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(3), 201);
    EXPECT_EQ(PlaybackAPI::timelineAudioBand(3), 4);
    EXPECT_EQ(PlaybackAPI::timelineAudioChannel(3), 3);
    EXPECT_EQ(PlaybackAPI::timelineAudioPeak(3), 9);
}

TEST_F(SpacesApi, OtherThreadsPostAndTheEngineReportsToTheApplication)
{
    SpacesApiTap tap;
    PlaybackEngine &engine = PlaybackEngine::instance();
    engine.start();
    ASSERT_TRUE(engine.isRunning());
    // The thread's first frame moves the clock to its own ticks, by however
    // long the engine stood since the last frame: the time given below is
    // read after that.
    PlaybackAPI::sync();
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(3, 0, PlaybackAPI::currentTime())) << "posted: false, yet it starts";
    PlaybackAPI::startScene(1, 0, PlaybackAPI::currentTime());
    // The counts are subtracted unsigned, so the difference holds even if the counter wraps. sync
    // has to let at least two frames pass and leave the queue empty before queries from this
    // thread can be relied on to show both requests.
    const uint32_t frames = engine.frameCount();
    PlaybackAPI::sync();
    EXPECT_GE(engine.frameCount() - frames, 2u);
    EXPECT_EQ(engine.queuedCommandCount(), 0u);
    EXPECT_TRUE(PlaybackAPI::timelineActive(3));
    EXPECT_EQ(PlaybackAPI::spaceState(2).activeScene, 1);
    // The engine thread posted the report; it arrives on this thread.
    for (int i = 0; i < 2000 && tap.activeScenes.empty(); ++i) {
        // No event loop runs here, so the posted events arrive only when sent by hand. The loop
        // gives up after 2000 rounds of 10 ms, at least 20 seconds, and the check below then
        // fails.
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(tap.activeScenes, (std::vector<int>{1}));

    // sync has to return while the frames are suspended too, or the test would hang here.
    PlaybackAPI::suspend();
    PlaybackAPI::sync();
    PlaybackAPI::resume();
    engine.stop();
}

TEST_F(SpacesApi, ThreadsCallWhileTheEngineRuns)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    engine.start();
    ASSERT_TRUE(engine.isRunning());
    std::atomic<int> reads{0};
    // Two threads run this at once, each with 4 requests in 40 rounds, so 320 requests arrive in
    // an order that is not fixed. Hence only the state after one further request is checked.
    const auto requests = [] {
        for (int i = 0; i < 40; ++i) {
            const int64_t now = PlaybackAPI::currentTime();
            PlaybackAPI::startScene(1, 0, now);
            OverrideValues values;
            values.words[0] = i * 0x100;
            PlaybackAPI::setSpaceOverride(2, values);
            PlaybackAPI::toggleTimeline(3, 0, now);
            PlaybackAPI::toggleScene(5, now, 10);
        }
    };
    const auto queries = [&] {
        PlaybackAPI::TimelineState state;
        for (int i = 0; i < 200; ++i) {
            PlaybackAPI::timelineState(3, state);
            // Each round adds exactly 3: the active scene is -1 or higher, the space lists one
            // scene, and number 30 finds timeline 3. The 200 rounds make the 600 expected at the
            // end.
            reads += PlaybackAPI::spaceState(2).activeScene >= -1;
            reads += int(PlaybackAPI::spaceScenes(2).size());
            reads += PlaybackAPI::timelineIdForNumber(30) == 3;
            PlaybackAPI::sceneActive(5);
        }
    };
    std::thread a(requests);
    std::thread b(requests);
    std::thread c(queries);
    a.join();
    b.join();
    c.join();
    // Sent after both request threads are joined, so it is the last command in the queue. Starting
    // the scene also ends the override those threads left, hence the expected state is not
    // overridden.
    PlaybackAPI::startScene(1, 0, PlaybackAPI::currentTime());
    PlaybackAPI::sync();
    engine.stop();
    EXPECT_EQ(reads.load(), 600);
    EXPECT_EQ(PlaybackAPI::spaceState(2), (SpaceState{0, 1, false, false})) << "the last request ran last";
}

TEST_F(SpacesApi, ThreadsSeeEachTimelineStateWhole)
{
    using PlaybackAPI::TimelineState;
    PlaybackEngine &engine = PlaybackEngine::instance();
    engine.start();
    ASSERT_TRUE(engine.isRunning());
    std::atomic<bool> done{false};
    std::thread requests([&] {
        // An even count, one a frame: the timeline ends released.
        for (int i = 0; i < 12; ++i) {
            const int64_t now = PlaybackAPI::currentTime();
            PlaybackAPI::toggleTimeline(3, 0, now);
            // Even rounds start the timeline and odd ones release it. The rate stays for two
            // rounds, so both values go through a start and a release.
            PlaybackAPI::setTimelineRate(3, now, i % 4 < 2 ? 0x8000 : 0x10000);
            // Waiting longer than a frame keeps two toggles out of the same frame, where a start
            // and its release could go by without a reader seeing the timeline active.
            std::this_thread::sleep_for(std::chrono::milliseconds(PlaybackEngine::FRAME_INTERVAL_MS + 10));
        }
        done = true;
    });
    int torn = 0;
    int strayPositions = 0;
    int seenActive = 0;
    int missing = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        TimelineState state;
        missing += !PlaybackAPI::timelineState(3, state);
        const bool active = state.flags & TimelineState::Active;
        // Counted so that the test cannot pass without having caught the timeline active at least
        // once.
        seenActive += active;
        torn += active && (state.flags & TimelineState::Released);
        // Not playing, a timeline reports its time offset (0 here).
        strayPositions += !active && state.position != 0;
    }
    requests.join();
    PlaybackAPI::sync();
    // Read while the engine thread runs, so this is the state published for other threads. The
    // second state is read after stop, with no thread left to publish it. Stopping before this
    // read would leave nothing to compare.
    TimelineState published;
    ASSERT_TRUE(PlaybackAPI::timelineState(3, published));
    engine.stop();
    TimelineState live;
    ASSERT_TRUE(PlaybackAPI::timelineState(3, live));

    EXPECT_EQ(missing, 0);
    EXPECT_EQ(torn, 0) << "active and released in one answer";
    EXPECT_EQ(strayPositions, 0) << "the position of another frame than the flags";
    EXPECT_GT(seenActive, 0);
    EXPECT_EQ(published.flags & (TimelineState::Active | TimelineState::Released), TimelineState::Released);
    EXPECT_EQ(published.flags, live.flags) << "after sync the other threads see the last frame";
    EXPECT_EQ(published.position, live.position);
}
