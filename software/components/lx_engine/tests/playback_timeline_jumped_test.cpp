// A playing timeline whose clock is held and moved as a person scrubs a
// show: across a loop's end and back, onto cue times, while paused, and two
// timelines on the one clock. Each expected level comes from the cue times
// and the elements' own fades alone.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/look.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace timeline_jumped {

constexpr quint32 Intensity = 0, Cyan = 1;

class TimelineJumped : public PlaybackTest::EngineProject
{
protected:
    void TearDown() override
    {
        // The engine outlives the test: a held clock would hold the next one.
        command(PlaybackCommand::ResumeClock, 0);
        engine().setTimelineSimulation(false);
        PlaybackTest::EngineProject::TearDown();
    }

    quint32 pixel() { return addFixtureOfModel(addPixelModel()).front(); }

    static Look to(quint32 fixel, quint16 value, int fade)
    {
        Lkel e(quint8(Intensity), value);
        e.setFixelId(quint16(fixel));
        e.setFirstTime(fade);
        e.setSourceFlags(1);
        Look look;
        look.appendElement(e);
        return look;
    }

    // Cues at 1, 3, 5 and 7 s: 200 in 0.5 s, a cut to 0, 255 in 1 s, a cut
    // to 0; the end at 10 s.
    Archive::ObjectId show(Archive::ObjectId id, quint32 fixel, quint32 flags)
    {
        const std::vector<std::pair<qint32, Look>> cues = {{100, to(fixel, 200, 50)},
                                                           {300, to(fixel, 0, 0)},
                                                           {500, to(fixel, 255, 100)},
                                                           {700, to(fixel, 0, 0)},
                                                           {1000, Look()}};
        return addTimelineShow(id, cues, flags);
    }

    // The level of that show at p hundredths into one pass.
    static double expected(int64_t p)
    {
        const auto ramp = [p](int64_t start, int64_t length, double from, double target) {
            return from + (target - from) * double(p - start) / double(length);
        };
        if (p < 100)
            return 0;
        if (p < 150)
            return ramp(100, 50, 0, 200);
        if (p < 300)
            return 200;
        if (p < 500)
            return 0;
        if (p < 600)
            return ramp(500, 100, 0, 255);
        if (p < 700)
            return 255;
        return 0;
    }

    void command(PlaybackCommand::Code code, Archive::ObjectId id, int32_t word = 0)
    {
        PlaybackCommand c(code);
        c.id = id;
        c.setWords(word, 0);
        engine().executeCommand(c);
    }

    int output(quint32 fixel, quint32 function = Intensity)
    {
        auto *e = dynamic_cast<PlayFixElement *>(engine().element(fixel));
        PlayParam *p = e ? e->param(function) : nullptr;
        return p ? int(p->output()) : -1;
    }

    // Plays from the engine clock's present to start + p, frame by frame.
    void playTo(int64_t start, int64_t p)
    {
        for (int frames = 0; engine().clock() < start + p; ++frames) {
            ASSERT_LT(frames, 10000) << "the clock stands still";
            runTo(tick += 5);
        }
    }

    // Moves the held clock to start + p; it is seen in the next frame.
    void moveTo(int64_t start, int64_t p)
    {
        command(PlaybackCommand::ShiftClock, 0, int32_t(start + p - engine().clock()));
        runTo(tick += 6);
        ASSERT_EQ(engine().clock() - start, p);
    }

    // The show, 10 s long: reported positions stop at the length.
    Archive::ObjectId tenSecondShow(Archive::ObjectId id, quint32 fixel, quint32 flags)
    {
        const Archive::ObjectId made = show(id, fixel, flags);
        Archive::EditTransaction edit(db);
        Archive::editObject<Timeline>(made, db)->setLength(10000);
        edit.commit();
        return made;
    }

    // Loads the project, starts the timeline simulated and plays it for p;
    // answers the engine clock at its start.
    int64_t startAndPlayFor(Archive::ObjectId id, int64_t p)
    {
        load();
        engine().setTimelineSimulation(true);
        runTo(tick);
        command(PlaybackCommand::StartTimeline, id);
        const int64_t start = engine().clock();
        playTo(start, p);
        return start;
    }

    int64_t tick = 10;
};

// The cursor moved over a looping timeline's end, forwards into a later pass
// and back into an earlier one, and onto cue times, the loop point among
// them: each shows what that pass shows there when it plays through.
TEST_F(TimelineJumped, ALoopingTimelineShowsEachPassWhereverTheCursorIsMoved)
{
    const quint32 fixel = pixel();
    const Archive::ObjectId id = show(1, fixel, TimedPlayback::LoopAtEnd);
    const int64_t start = startAndPlayFor(id, 125);
    ASSERT_NEAR(output(fixel), expected(125), 2);

    command(PlaybackCommand::PauseClock, 0);
    for (const int64_t target : {1520, 1130, 620, 2550, 1050, 940, 1560, 1500, 1300, 1100, 2000, 520, 3000, 3540}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << target);
        moveTo(start, target);
        EXPECT_NEAR(output(fixel), expected(target % 1000), 2);
    }
    command(PlaybackCommand::ResumeClock, 0);
    for (int i = 0; i < 200; ++i) {
        runTo(tick += 5);
        const int64_t p = engine().clock() - start;
        ASSERT_NEAR(output(fixel), expected(p % 1000), 2) << "playing on at " << p;
    }
}

// A timeline that is not looped ends and stands at its end: the cursor
// dragged past the end reads the end and shows the show ended, and dragged
// back, by the distance from the position read (as the simulator seeks),
// shows each time's level again; the skip back goes back from the end.
TEST_F(TimelineJumped, ATimelineDraggedPastItsEndAndBackShowsEachTime)
{
    const quint32 fixel = pixel();
    const Archive::ObjectId id = tenSecondShow(1, fixel, 0);
    startAndPlayFor(id, 125);
    auto &playback = dynamic_cast<TimelinePlayback &>(*engine().cuelistPlayback(quint32(id)));
    const auto reported = [&] { return int64_t(playback.reportedPosition()); };
    const auto expectAt = [&](int64_t target) {
        if (target >= 1000) {
            EXPECT_EQ(reported(), 1000);
            EXPECT_EQ(output(fixel), 0);
        } else {
            EXPECT_EQ(reported(), target);
            EXPECT_NEAR(output(fixel), expected(target), 2);
        }
    };

    command(PlaybackCommand::PauseClock, 0);
    for (const int64_t target : {1520, 520, 1050, 2000, 940, 130, 1000, 1300, 620, 1000, 250, 1700, 50, 1200, 0}) {
        SCOPED_TRACE(::testing::Message() << "sought to " << target);
        command(PlaybackCommand::ShiftClock, 0, int32_t(target - reported()));
        runTo(tick += 6);
        expectAt(target);
    }

    // Played on over the end and on for a while, then the skips and a drag.
    command(PlaybackCommand::ResumeClock, 0);
    command(PlaybackCommand::ShiftClock, 0, int32_t(900 - reported()));
    playTo(engine().clock(), 400);
    expectAt(1000);
    command(PlaybackCommand::PauseClock, 0);
    for (const auto &[distance, target] : std::vector<std::pair<int32_t, int64_t>>{{-450, 550}, {1000, 1000}, {-870, 130}}) {
        SCOPED_TRACE(::testing::Message() << "skipped by " << distance);
        command(PlaybackCommand::ShiftClock, 0, distance);
        runTo(tick += 6);
        expectAt(target);
    }
    command(PlaybackCommand::ResumeClock, 0);
    const int64_t from = engine().clock() - 130;
    for (int i = 0; i < 250; ++i) {
        runTo(tick += 5);
        const int64_t p = engine().clock() - from;
        SCOPED_TRACE(::testing::Message() << "playing on at " << p);
        expectAt(std::min<int64_t>(p, 1000));
    }
}

// A fixture driven over DALI on a timeline: the plan shows the level its
// ballast fades to over the DALI fade time from the cue's time, and the
// line gets the level of each cue as it is reached. Moved through, the
// plan shows what playing through shows at that time, and the line gets
// only the level the time reached leaves, not those of the cues crossed.
TEST_F(TimelineJumped, ADaliFixtureMovedThroughShowsAndSendsTheLevelOfTheTimeReached)
{
    auto *model = new FixtureModel;
    model->spec.name = QStringLiteral("Ballast");
    model->spec.geometry.append({0, 0});
    FixtureModelElement element;
    element.flags = FixtureModelElement::Dali;
    element.patchPoints.append(PatchPointData{0, 1});
    Parameter level;
    level.type = Parameter::Ltp8;
    level.offset = 0;
    ParamRange all;
    all.low = 0;
    all.high = 255;
    level.ranges.append(all);
    element.parameters.insert(Intensity, level);
    model->elements.append(element);
    const quint32 ballast =
        addFixtureOfModel(add(34, model), [](Fixture &fixture) { fixture.setDaliColourKind(0); }).front();
    PatchRecord patch;
    patch.first = ballast;
    patch.second = 0;
    patch.third = 5;
    patch.fourth = 1;
    const Archive::ObjectId controller = add(Controller::ARRAY_ID, new Controller);
    auto *line = new Universe(controller, UniverseKey{UniverseKey::Dali, 2, 0});
    line->addPatchRecord(patch);
    add(Universe::ARRAY_ID, line);

    const auto dali = [ballast](quint8 value, quint8 fadeCode) {
        DaliEl d;
        d.setLevel(quint8(Intensity), value);
        d.option = fadeCode;
        Look look;
        look.setDaliElement(ballast, d);
        return look;
    };
    // 200 over 2 s at 1 s, 50 over 1 s at 4 s, a cue of another fixture at
    // 6 s, the end at 10 s.
    const quint32 other = pixel();
    const Archive::ObjectId id =
        addTimelineShow(1, {{100, dali(200, 4)}, {400, dali(50, 2)}, {600, to(other, 255, 0)}, {1000, Look()}}, 0);
    const auto shown = [](int64_t p) {
        if (p < 100)
            return 0.0;
        if (p < 300)
            return 200.0 * double(p - 100) / 200.0;
        if (p < 400)
            return 200.0;
        if (p < 500)
            return 200.0 - 150.0 * double(p - 400) / 100.0;
        return 50.0;
    };
    std::vector<std::pair<int, int>> sent;
    daliSink = [&sent](const DaliAddress &a) {
        if (a.bytes[1] == (0x40 | 5) && a.bytes[2] == 0)
            sent.emplace_back(a.bytes[4], a.bytes[3]);
    };
    const int64_t start = startAndPlayFor(id, 350);
    ASSERT_TRUE(engine().element(ballast)->isDali());
    EXPECT_NEAR(output(ballast), shown(350), 2);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{200, 4}}));

    command(PlaybackCommand::PauseClock, 0);
    struct Move
    {
        int64_t to;
        std::vector<std::pair<int, int>> sent;
    };
    for (const Move &m : std::vector<Move>{{250, {{200, 4}}}, {450, {{50, 2}}}, {700, {{50, 2}}}, {380, {{200, 4}}},
                                           {650, {{50, 2}}}, {200, {{200, 4}}}, {900, {{50, 2}}}, {320, {{200, 4}}}}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << m.to);
        sent.clear();
        moveTo(start, m.to);
        runTo(tick += 6);
        EXPECT_NEAR(output(ballast), shown(m.to), 2);
        EXPECT_EQ(sent, m.sent);
    }
}

// Two timelines on the one clock, one looping and started later: a move
// of the clock shows each at its own time (the first one is left at its
// end by the last move).
TEST_F(TimelineJumped, TwoTimelinesOnOneClockEachShowTheirOwnTime)
{
    const quint32 a = pixel(), b = pixel();
    const Archive::ObjectId first = show(1, a, 0);
    const Archive::ObjectId second = show(2, b, TimedPlayback::LoopAtEnd);
    load();
    engine().setTimelineSimulation(true);
    runTo(tick);
    command(PlaybackCommand::StartTimeline, first);
    const int64_t startA = engine().clock();
    playTo(startA, 240);
    command(PlaybackCommand::StartTimeline, second);
    const int64_t startB = engine().clock();
    playTo(startA, 360);

    command(PlaybackCommand::PauseClock, 0);
    for (const int64_t target : {780, 520, 940, 310, 560, 1420}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << target);
        moveTo(startA, target);
        if (target < 1000) {
            EXPECT_NEAR(output(a), expected(target), 2);
        }
        const int64_t pb = startA + target - startB;
        EXPECT_NEAR(output(b), pb < 0 ? 0 : expected(pb % 1000), 2);
    }
}

// A timeline paused by its own command holds its time while the clock is
// moved; resumed, it plays on from the time where it was paused.
TEST_F(TimelineJumped, APausedTimelineHoldsThroughAMoveAndPlaysOnFromThere)
{
    const quint32 fixel = pixel();
    const Archive::ObjectId id = show(1, fixel, 0);
    const int64_t start = startAndPlayFor(id, 520);
    command(PlaybackCommand::PauseTimeline, id);
    runTo(tick += 5);
    const int held = output(fixel);
    ASSERT_NEAR(held, expected(520), 3);
    command(PlaybackCommand::PauseClock, 0);
    for (const int64_t target : {140, 860, 560}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << target);
        moveTo(start, target);
        EXPECT_EQ(output(fixel), held);
    }
    command(PlaybackCommand::ResumeClock, 0);
    runTo(tick += 5);
    const int64_t resumed = engine().clock();
    command(PlaybackCommand::ResumeTimeline, id);
    for (int i = 0; i < 30; ++i) {
        runTo(tick += 5);
        const int64_t p = engine().clock() - resumed + 520;
        EXPECT_NEAR(output(fixel), expected(p), 4) << "played on to " << p;
    }
}

// A sequence runs from the time of the cue that brings it: the cursor moved
// into it shows the step the timeline shows there when it plays through,
// in a looping timeline in whichever pass it is moved to.
TEST_F(TimelineJumped, ACursorMovedIntoASequenceShowsItsStepThere)
{
    const auto sequenceShow = [this](Archive::ObjectId id, quint32 fixel, quint32 flags) {
        LookSequence steps;
        for (qint32 v : {0, 0x10000, 0x4000, 0xC000})
            steps.append(Cyan, v);
        Look look;
        look.appendSequence(steps);
        look.appendElement(sequenceStep(fixel, Cyan));
        auto *cuelist = new Cuelist;
        cuelist->cueAt(cuelist->insertCue(cuelist->findCue(100), 100)).look = look;
        cuelist->cueAt(cuelist->insertCue(cuelist->findCue(1000), 1000)).look = Look();
        add(Cuelist::ARRAY_ID, cuelist, id);
        auto *timeline = new Timeline;
        timeline->options().optionFlags = flags;
        add(Timeline::ARRAY_ID, timeline, id);
        return id;
    };
    struct Case
    {
        quint32 flags;
        std::vector<int64_t> targets;
    };
    for (const Case &c : {Case{0, {370, 520, 180, 730, 260}},
                          Case{TimedPlayback::LoopAtEnd, {370, 1520, 260, 2730, 1180, 2260, 640}}}) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags);
        const quint32 moved = pixel(), played = pixel();
        const Archive::ObjectId a = sequenceShow(Archive::ObjectId(1 + 2 * c.flags), moved, c.flags);
        const Archive::ObjectId b = sequenceShow(Archive::ObjectId(2 + 2 * c.flags), played, c.flags);
        tick = 10;
        const int64_t startA = startAndPlayFor(a, 50);
        std::vector<int> seen;
        command(PlaybackCommand::PauseClock, 0);
        for (const int64_t target : c.targets) {
            moveTo(startA, target);
            seen.push_back(output(moved, Cyan));
        }
        command(PlaybackCommand::ReleaseTimeline, a);
        command(PlaybackCommand::ResumeClock, 0);
        runTo(tick += 5);
        command(PlaybackCommand::StartTimeline, b);
        const int64_t startB = engine().clock();
        std::vector<int64_t> inOrder = c.targets;
        std::sort(inOrder.begin(), inOrder.end());
        std::map<int64_t, int> expected;
        for (const int64_t target : inOrder) {
            playTo(startB, target);
            expected[target] = output(played, Cyan);
        }
        std::set<int> steps;
        for (const auto &e : expected)
            steps.insert(e.second);
        ASSERT_GT(steps.size(), 2u) << "the steps differ";
        for (size_t i = 0; i < c.targets.size(); ++i)
            EXPECT_EQ(seen[i], expected[c.targets[i]]) << "moved to " << c.targets[i];
        command(PlaybackCommand::ReleaseTimeline, b);
        runTo(tick += 5);
        engine().unload();
    }
}

// The simulator seeks by the distance from the position the engine reports,
// and a scrub can seek twice to one time: once a jump has been waited for,
// the reported position must already show it, or the second seek moves the
// clock by the whole distance again (onto 0 backwards, past the time
// forwards).
TEST_F(TimelineJumped, ASeekWaitedForShowsInThePositionReadNext)
{
    const Archive::ObjectId id = tenSecondShow(1, pixel(), 0);
    load();
    driver.reset();
    engine().setTimelineSimulation(true);
    engine().start();
    // The thread's clock starts where the frames driven above left it.
    PlaybackAPI::restart();
    PlaybackAPI::setPaused(true);
    PlaybackAPI::simulateTimelineStart(id);
    const auto seek = [id](int32_t ms) { PlaybackAPI::shiftClock((ms - PlaybackAPI::timelinePosition(id)) / 10); };
    for (const int32_t ms : {6120, 0, 730, 1450, 6120, 0, 9000, 3000, 3000, 0}) {
        seek(ms);
        seek(ms);
        EXPECT_EQ(PlaybackAPI::timelinePosition(id), ms);
    }
    engine().stop();
}

} // namespace timeline_jumped
