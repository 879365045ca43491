/*
 * Drives a playback engine frame by frame and checks which playback calls each kind of command
 * turns into. The fixture loads a small project through recording factories, so the playbacks
 * write their calls as text into a shared log. Most tests build commands, post them, run one frame
 * at an unchanged time and compare the log, which is emptied on each run. The engine clock
 * therefore stays at 100, and a 100 in an expected call comes from that clock and not from the
 * command. Effects the log cannot show, such as faders, the clock and the pause state, are read
 * from the engine itself.
 */
#include "playback_project.h"

#include "lx_objects/programming/look.h"

#include <gtest/gtest.h>

using namespace PlaybackTest;

namespace {

// The tests rely on the ids set up here: cuelist 3, static scene 5 and group 2, whose single
// member is the two-element fixture. The engine is an object of its own, separate from the
// process-wide instance whose clock the base class puts back to 0.
class PlaybackExecutor : public Project
{
protected:
    void SetUp() override
    {
        Project::SetUp();
        // The recording factories have to be in place before the reload, because the playbacks for
        // the project's objects come from them.
        engine.setFactories(recordingFactories(log));
        elements = addFixture(1, 2, false, &fixture);
        addGroup(2, 1, {fixtureMember(fixture)});
        addCuelist(3);
        addStaticScene(5, 1);
        engine.reload(QString(), false);
        engine.resume();
        driver = std::make_unique<EngineFrameDriver>(engine);
        driver->runFrame(1000); // engine time 100
        // Drops what loading and the first frame logged, so a test sees just the calls its own
        // commands cause.
        log->clear();
    }

    // Posts the commands and runs the frame that executes them; answers the log.
    std::vector<std::string> run(std::vector<PlaybackCommand> commands)
    {
        // The whole list is posted before the frame runs, so its commands are executed in one
        // frame and not in one frame each.
        for (PlaybackCommand &command : commands)
            engine.postCommand(command, false);
        // Repeating the last frame's time executes the queue without moving the clock. Without
        // this the expected times of 100 would drift with each call of run.
        driver->runFrame(driver->lastMilliseconds());
        std::vector<std::string> taken;
        // Swapping keeps the shared vector that the recorders write to and leaves it empty for the
        // next run.
        taken.swap(*log);
        return taken;
    }

    // The meaning of the parameters depends on the code. The second argument of a timeline release
    // is param1, while ClearGroupOverride takes its fade from param2, so check the command before
    // reordering arguments here.
    static PlaybackCommand make(uint32_t code, uint32_t id, int64_t value = 0, int32_t p1 = 0, int32_t p2 = 0,
                                int32_t p3 = 0)
    {
        PlaybackCommand command(code);
        command.id = id;
        command.setTime(value);
        command.param1 = p1;
        command.param2 = p2;
        command.param3 = p3;
        return command;
    }
    // Built with push_back because a braced initializer list would copy the command, while this
    // moves it into the vector.
    static std::vector<PlaybackCommand> one(PlaybackCommand command)
    {
        std::vector<PlaybackCommand> list;
        list.push_back(std::move(command));
        return list;
    }

    // Members are destroyed in reverse order: the driver, which refers to the engine, goes first,
    // then the engine, and this handle to the log after both.
    Log log = std::make_shared<std::vector<std::string>>();
    PlaybackEngine engine;
    std::unique_ptr<EngineFrameDriver> driver;
    // Filled in by addFixture through its out parameter; elements holds the two element ids in the
    // order the expected logs use.
    Archive::ObjectId fixture = 0;
    QVector<quint32> elements;
};

} // namespace

// Checks that time and parameters arrive in the right argument: StartTimeline with value 90 and
// param1 40 gives startTimeline(90,40). Timeline codes look up a cuelist playback by id and scene
// codes a static scene playback.
TEST_F(PlaybackExecutor, TimelineAndSceneCodesReachTheirPlaybacks)
{
    using C = PlaybackCommand;
    struct Case
    {
        uint32_t code;
        uint32_t id;
        int64_t value;
        int32_t param1;
        std::vector<std::string> expected;
    };
    // The rows share one engine and depend on their order. The first row starts cuelist 3, so the
    // first toggle releases it and the second starts it again; the scene rows work the same way.
    // Moving or removing a row changes what the toggles after it do.
    const Case cases[] = {
        {C::StartTimeline, 3, 90, 40, {"cuelist3.startTimeline(90,40)"}},
        {C::ToggleTimeline, 3, 95, 10, {"cuelist3.releaseAt(95,10)"}},
        {C::ToggleTimeline, 3, 96, 11, {"cuelist3.startTimeline(96,11)"}},
        {C::ReleaseTimeline, 3, 97, 12, {"cuelist3.releaseAt(97,12)"}},
        {C::PauseTimeline, 3, 0, 0, {"cuelist3.setPaused(1,0)"}},
        {C::ResumeTimeline, 3, 0, 0, {"cuelist3.setPaused(0,0)"}},
        {C::SetTimelineRate, 3, 0, 0x8000, {"cuelist3.setRate(32768,0)"}},
        {C::SetTimelinePosition, 3, 0, 500, {"cuelist3.setPosition(500,0)"}},
        {C::StartStaticScene, 5, 80, 0, {"scene5.startSceneNow(80,2147483647)"}},
        {C::ToggleStaticScene, 5, 81, 7, {"scene5.releaseAt(81,7)"}},
        {C::ToggleStaticScene, 5, 82, 7, {"scene5.startSceneNow(82,2147483647)"}},
        {C::ReleaseStaticScene, 5, 83, 9, {"scene5.releaseAt(83,9)"}},
        // Ids without a playback, or past the slots, do nothing.
        {C::StartTimeline, 4, 1, 1, {}},
        {C::StartTimeline, 150, 1, 1, {}},
        {C::PauseTimeline, 0xFFFFFFFF, 0, 0, {}},
        {C::StartStaticScene, 3, 1, 0, {}},
        {C::ReleaseStaticScene, 100000, 1, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(one(make(c.code, c.id, c.value, c.param1))), c.expected) << "code " << c.code << " id " << c.id;
    EXPECT_FALSE(recording(engine.cuelistPlayback(3))->isRunning()) << "a release clears the running mark";
}

TEST_F(PlaybackExecutor, CommandsOfOneFrameRunInPostingOrder)
{
    std::vector<PlaybackCommand> commands;
    commands.push_back(make(PlaybackCommand::SetTimelineRate, 3, 0, 1));
    commands.push_back(make(PlaybackCommand::SetTimelinePosition, 3, 0, 2));
    commands.push_back(make(PlaybackCommand::SetTimelineRate, 3, 0, 3));
    EXPECT_EQ(run(std::move(commands)), (std::vector<std::string>{"cuelist3.setRate(1,0)", "cuelist3.setPosition(2,0)",
                                                                  "cuelist3.setRate(3,0)"}));
}

// In simulation the command's own time is ignored. The start carries 5 and the release 7, yet both
// calls get the clock, 100. A start also rewinds the timeline first, which does not happen outside
// simulation.
TEST_F(PlaybackExecutor, TimelineSimulationStartsAtTheEngineClock)
{
    engine.setTimelineSimulation(true);
    EXPECT_EQ(run(one(make(PlaybackCommand::StartTimeline, 3, 5, 40))),
              (std::vector<std::string>{"cuelist3.rewind(0,0)", "cuelist3.startTimeline(100,40)"}));
    PlaybackCommand release(PlaybackCommand::ReleaseTimeline);
    release.id = 3;
    release.setWords(7, 0);
    release.param1 = 1;
    EXPECT_EQ(run(one(std::move(release))), (std::vector<std::string>{"cuelist3.releaseAt(100,1)"}));
}

// Valid live indexes are 0 to 2. Of the looks for 1, 3 and -1 just the first is built, and the
// clear for 7 is dropped without a call.
TEST_F(PlaybackExecutor, LiveLookAndClearAddressOnlyTheThreeLivePlaybacks)
{
    std::vector<PlaybackCommand> looks;
    for (int32_t index : {1, 3, -1})
        looks.push_back(PlaybackCommand::liveLook(index, Look(), 25));
    EXPECT_EQ(run(std::move(looks)), (std::vector<std::string>{"live1.buildLiveLook(25,0)"}));

    PlaybackCommand clearLook(PlaybackCommand::ClearLivePlayback);
    // The first word is the index of the live playback and the second its fade. Words 2 and 0 take
    // the playback off each element at once, while 0 and 30 release live0 at the clock with fade
    // 30.
    clearLook.setWords(2, 0);
    PlaybackCommand clearOverride(PlaybackCommand::ClearLivePlayback);
    clearOverride.setWords(0, 30);
    PlaybackCommand clearNothing(PlaybackCommand::ClearLivePlayback);
    clearNothing.setWords(7, 0);
    std::vector<PlaybackCommand> clears;
    clears.push_back(std::move(clearLook));
    clears.push_back(std::move(clearOverride));
    clears.push_back(std::move(clearNothing));
    std::vector<std::string> expected;
    for (quint32 id : elements)
        expected.push_back(describe("removePlayback", id, 0));
    expected.push_back("live0.releaseAt(100,30)");
    EXPECT_EQ(run(std::move(clears)), expected);
}

// An override is resolved to element ids before it reaches live0, so a fixture, a group holding it
// and a fixture set all give the same list. The expected text has a space after each id, the last
// one included.
TEST_F(PlaybackExecutor, OverridesReachTheElementsOfTheirFixtureOrGroup)
{
    const std::string ids = std::to_string(elements[0]) + " " + std::to_string(elements[1]) + " ";
    OverrideValues values;
    EXPECT_EQ(run(one(PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, fixture, values))),
              (std::vector<std::string>{"live0.override[" + ids + "] fade 0 path 0"}))
        << "the default fade and the unset path are passed as 0";
    // Word 5 carries the fade and word 6 the path; both show up unchanged in the logged call.
    values.words[5] = 70;
    values.words[6] = 3;
    EXPECT_EQ(run(one(PlaybackCommand::override(PlaybackCommand::SetGroupOverride, 2, values))),
              (std::vector<std::string>{"live0.override[" + ids + "] fade 70 path 3"}));
    EXPECT_EQ(run(one(PlaybackCommand::fixtureSetOverride(bitvector(2000, fixture), values))),
              (std::vector<std::string>{"live0.override[" + ids + "] fade 70 path 3"}));

    // Fixtures and groups that no longer exist are not touched.
    EXPECT_TRUE(run(one(PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, 1999, values))).empty());
    EXPECT_TRUE(run(one(PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, -4, values))).empty());
    EXPECT_TRUE(run(one(PlaybackCommand::override(PlaybackCommand::SetGroupOverride, 60, values))).empty());
    EXPECT_TRUE(run(one(make(PlaybackCommand::ClearFixtureOverride, 1999, 0, 5))).empty());

    EXPECT_EQ(run(one(make(PlaybackCommand::ClearFixtureOverride, fixture, 0, 5))),
              (std::vector<std::string>{describe("releasePlayback", elements[0], 5),
                                        describe("releasePlayback", elements[1], 5)}));
    // Here the fade of 6 is in param2 and param1 stays 0, whereas the fixture variant above passes
    // its 5 in param1.
    EXPECT_EQ(run(one(make(PlaybackCommand::ClearGroupOverride, 2, 0, 0, 6))),
              (std::vector<std::string>{describe("releasePlayback", elements[0], 6),
                                        describe("releasePlayback", elements[1], 6)}));
}

// The id is a set of flags: 0x0001 picks the timelines and 0x0100 the static scenes. With 0x0101
// live0 is released as well, after both. A release is sent without regard to the running state:
// scene5 was never started, and cuelist3 is released twice.
TEST_F(PlaybackExecutor, ReleaseAllTakesTheOverridePlaybackOnlyWithBothFlags)
{
    run(one(make(PlaybackCommand::StartTimeline, 3, 1, 0)));
    EXPECT_EQ(run(one(make(PlaybackCommand::ReleaseAll, 0x0001, 50, 20))),
              (std::vector<std::string>{"cuelist3.releaseAt(50,20)"}));
    EXPECT_EQ(run(one(make(PlaybackCommand::ReleaseAll, 0x0100, 51, 21))),
              (std::vector<std::string>{"scene5.releaseAt(51,21)"}));
    EXPECT_EQ(run(one(make(PlaybackCommand::ReleaseAll, 0x0101, 52, 22))),
              (std::vector<std::string>{"cuelist3.releaseAt(52,22)", "scene5.releaseAt(52,22)", "live0.releaseAt(52,22)"}));
}

// Param2 is the group to compare with and param3 inverts the match. With group 4, cuelist3 is
// released for 0 and scene5, in group 9, for 1. Unlike ReleaseAll, both flags together leave live0
// alone.
TEST_F(PlaybackExecutor, ReleaseAllInGroupComparesTheReleaseGroup)
{
    recording(engine.cuelistPlayback(3))->group = 4;
    recording(engine.staticScenePlayback(5))->group = 9;
    EXPECT_EQ(run(one(make(PlaybackCommand::ReleaseAllInGroup, 0x0101, 60, 2, 4, 0))),
              (std::vector<std::string>{"cuelist3.releaseAt(60,2)"}));
    EXPECT_EQ(run(one(make(PlaybackCommand::ReleaseAllInGroup, 0x0101, 61, 3, 4, 1))),
              (std::vector<std::string>{"scene5.releaseAt(61,3)"}))
        << "the not-in-group flag releases the others";
    EXPECT_TRUE(run(one(make(PlaybackCommand::ReleaseAllInGroup, 0x0100, 62, 3, 4, 0))).empty());
}

TEST_F(PlaybackExecutor, PauseAndResumeAllTimelines)
{
    EXPECT_EQ(run(one(make(PlaybackCommand::PauseAllTimelines, 0))), (std::vector<std::string>{"cuelist3.setPaused(1,0)"}));
    EXPECT_EQ(run(one(make(PlaybackCommand::ResumeAllTimelines, 0))), (std::vector<std::string>{"cuelist3.setPaused(0,0)"}));
}

// Id 3 names a loaded cuelist and the parameters are not 0, so a code that did act on a timeline
// would leave a call in the log. The clock and the faders are checked separately because the log
// does not cover them.
TEST_F(PlaybackExecutor, CodesWithoutAnActionAndUnknownCodesDoNothing)
{
    const int64_t clock = engine.clock();
    for (uint32_t code : {18u, 26u, 27u, 28u, 29u, 34u, 99u, 100u, 109u, 111u, 0xFFFFFFFFu}) {
        std::vector<PlaybackCommand> commands;
        commands.push_back(make(code, 3, 1, 2, 3, 4));
        EXPECT_TRUE(run(std::move(commands)).empty()) << code;
    }
    const uint8_t bytes[4] = {};
    EXPECT_TRUE(run(one(PlaybackCommand::withBuffer(PlaybackCommand::Buffer26, bytes, 4))).empty());
    EXPECT_TRUE(run(one(PlaybackCommand::override(PlaybackCommand::Unused15, fixture, {}))).empty());
    EXPECT_EQ(engine.clock(), clock);
    EXPECT_TRUE(engine.groupFaderStates().empty());
}

// A reset works in two passes: it stops each playback before it rewinds the first one, both times
// in the order cuelists, scenes, live playbacks. The fader on group 2 gives its elements one
// master, which has to be gone afterwards. The clock ends at 0 and the engine paused.
TEST_F(PlaybackExecutor, ResetStopsRewindsAndClearsFaders)
{
    engine.setGroupFader(GroupFaderKey::groupKey(2), 0, 0, 0, 0);
    EXPECT_EQ(recording(engine.element(elements[0]))->masters.size(), 1u);
    PlaybackCommand start = make(PlaybackCommand::StartTimeline, 3, 1, 0);
    run(one(std::move(start)));
    const std::vector<std::string> seen = run(one(make(PlaybackCommand::Reset, 0)));
    EXPECT_EQ(seen, (std::vector<std::string>{"cuelist3.stop(0,0)", "scene5.stop(0,0)", "live0.stop(0,0)",
                                              "live1.stop(0,0)", "live2.stop(0,0)", "cuelist3.rewind(0,0)",
                                              "scene5.rewind(0,0)", "live0.rewind(0,0)", "live1.rewind(0,0)",
                                              "live2.rewind(0,0)"}));
    EXPECT_FALSE(recording(engine.cuelistPlayback(3))->isRunning());
    EXPECT_TRUE(recording(engine.element(elements[0]))->masters.empty());
    EXPECT_TRUE(engine.groupFaderStates().empty());
    EXPECT_EQ(engine.clock(), 0);
    EXPECT_TRUE(engine.isPaused());
}

TEST_F(PlaybackExecutor, TimelineStartModeTakesTheFirstWord)
{
    PlaybackCommand mode(PlaybackCommand::SetTimelineStartMode);
    mode.setWords(3, 9);
    run(one(std::move(mode)));
    EXPECT_EQ(engine.timelineStartMode(), 3);
}

// The live factory returns null, so there is no override playback to address. The commands are
// executed directly, and each death happens in a child process, which leaves this engine usable
// for the frames at the end.
TEST(PlaybackExecutorDeathTest, OverrideCommandsNeedTheOverridePlayback)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlaybackEngine engine;
    PlaybackFactories factories;
    factories.makeLivePlayback = [](int) { return std::unique_ptr<PlaybackBase>(); };
    engine.setFactories(factories);
    EXPECT_DEATH(engine.executeCommand(PlaybackCommand(PlaybackCommand::ClearFixtureOverride)),
                 "Error Assert: 'pPlayback' is FALSE at line [0-9]+ in file .*playback_engine");
    EXPECT_DEATH(engine.executeCommand(PlaybackCommand(PlaybackCommand::ClearGroupOverride)),
                 "Assert: 'pPlayback' is FALSE");
    EXPECT_DEATH(engine.executeCommand(PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, 0, {})),
                 "Assert: 'pPlayback' is FALSE");
    EXPECT_DEATH(engine.executeCommand(PlaybackCommand::override(PlaybackCommand::SetGroupOverride, 0, {})),
                 "Assert: 'pPlayback' is FALSE");
    // Without live playbacks the frames themselves still run.
    EngineFrameDriver driver(engine);
    driver.runFrames(2);
    EXPECT_EQ(engine.clock(), 12);
}

// These calls go straight to the engine without a command or a frame, so the log is read directly.
// The default fade marker arrives at the elements as 200, while an explicit 30 is passed on as it
// is.
TEST_F(PlaybackExecutor, ElementWideOperationsWalkEveryElementWithTheDefaultFadeResolved)
{
    PlaybackBase *scene = engine.staticScenePlayback(5);
    engine.fadeFromElements(scene, 100, PlaybackCommand::DEFAULT_FADE);
    engine.fadeFromElements(scene, 100, 30);
    engine.dropFromElements(scene);
    std::vector<std::string> expected;
    for (int32_t fade : {200, 30})
        for (quint32 id : elements)
            expected.push_back(describe("releasePlayback", id, fade));
    for (quint32 id : elements)
        expected.push_back(describe("removePlayback", id, 5));
    EXPECT_EQ(*log, expected);
}
