// A timeline moved through while it plays: started as the scene editor
// starts it, its cursor moved by the time scrubber, a cue moved by an edit.
// What each shows is worked out from the cue times and the elements' own
// times alone.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/typed_access.h"

#include <climits>
#include <iterator>
#include <utility>
#include <vector>

namespace timeline_moved_through {

constexpr quint32 Intensity = 0, Cyan = 1;

class TimelineMovedThrough : public PlaybackTest::EngineProject
{
protected:
    void TearDown() override
    {
        engine().setTimelineSimulation(false);
        PlaybackTest::EngineProject::TearDown();
    }

    quint32 pixel() { return addFixtureOfModel(addPixelModel()).front(); }

    static Lkel level(quint32 fixel, quint32 function, quint16 value, int fade)
    {
        Lkel e(quint8(function), value);
        e.setFixelId(quint16(fixel));
        e.setFirstTime(fade);
        e.setSourceFlags(1);
        return e;
    }

    static Look lookOf(std::vector<Lkel> elements, int fade = 0)
    {
        Look look;
        for (const Lkel &e : elements)
            look.appendElement(e);
        look.setFadeTime(fade);
        return look;
    }

    // A cue list and its timeline; cue times in hundredths.
    Archive::ObjectId show(Archive::ObjectId id, const std::vector<std::pair<qint32, Look>> &cues, quint32 flags = 0)
    {
        return addTimelineShow(id, cues, flags);
    }

    // A rise to 200 over 50, a cut to 0, a rise to 255 over 100 and a fall
    // over 100; expected() is its level at each time.
    Archive::ObjectId showRiseCutRiseFall(quint32 fixel)
    {
        return show(1, {{100, lookOf({level(fixel, Intensity, 200, 50)})},
                        {300, lookOf({level(fixel, Intensity, 0, 0)})},
                        {500, lookOf({level(fixel, Intensity, 255, 100)})},
                        {800, lookOf({level(fixel, Intensity, 0, 100)})},
                        {1000, Look()}});
    }

    static double expected(int64_t p)
    {
        const auto ramp = [p](int64_t start, int64_t length, double from, double to) {
            return from + (to - from) * double(p - start) / double(length);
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
        if (p < 800)
            return 255;
        if (p < 900)
            return ramp(800, 100, 255, 0);
        return 0;
    }

    TimelinePlayback *playback(Archive::ObjectId id)
    {
        return dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(id));
    }

    void command(PlaybackCommand::Code code, Archive::ObjectId id, int32_t param1 = 0, int32_t word = 0)
    {
        PlaybackCommand c(code);
        c.id = id;
        c.param1 = param1;
        c.setWords(word, 0);
        engine().executeCommand(c);
    }

    int output(quint32 fixel, quint32 function)
    {
        auto *e = dynamic_cast<PlayFixElement *>(engine().element(fixel));
        PlayParam *p = e ? e->param(function) : nullptr;
        return p ? int(p->output()) : -1;
    }
};

// The scene editor's Play starts the timeline with fade 0; each Play, also
// after a Stop, shows the first cue's fade on its own times, wherever the
// cue lies.
TEST_F(TimelineMovedThrough, TheSceneEditorsPlayShowsTheFirstCuesOwnFade)
{
    const quint32 fixel = pixel();
    // A 1 s fade to full.
    const qint32 cueTimes[] = {200, 0, 30};
    std::vector<Archive::ObjectId> ids;
    for (size_t i = 0; i < std::size(cueTimes); ++i)
        ids.push_back(show(Archive::ObjectId(10 + i),
                           {{cueTimes[i], lookOf({level(fixel, Intensity, 255, 100)})}, {800, Look()}}));
    load();
    engine().setTimelineSimulation(true);
    int64_t clock = 0;
    for (size_t i = 0; i < std::size(cueTimes); ++i) {
        for (const char *play : {"first Play", "Play after a Stop"}) {
            SCOPED_TRACE(::testing::Message() << "cue at " << cueTimes[i] << ", " << play);
            runTo(clock += 10);
            command(PlaybackCommand::StartTimeline, ids[i]);
            const int64_t start = engine().clock();
            const int64_t half = cueTimes[i] + 50;
            for (int64_t p = 10; p <= half; p += 10)
                runTo(start + p);
            EXPECT_NEAR(output(fixel, Intensity), 128, 1) << "half way through the fade";
            runTo(start + cueTimes[i] + 100);
            EXPECT_EQ(output(fixel, Intensity), 255);
            command(PlaybackCommand::ReleaseTimeline, ids[i]);
            clock = start + cueTimes[i] + 100;
            runTo(clock += 10);
            EXPECT_EQ(output(fixel, Intensity), 0) << "stopped";
        }
    }
}

// The time scrubber holds the engine clock and moves it: wherever the
// cursor is moved, forwards over cues, back into a fade or a fall, each
// level is the one the timeline shows at that time when it plays through.
TEST_F(TimelineMovedThrough, AScrubbedCursorShowsEachTimesLevel)
{
    const quint32 fixel = pixel();
    const Archive::ObjectId id = showRiseCutRiseFall(fixel);
    load();
    engine().setTimelineSimulation(true);
    int64_t tick = 10;
    runTo(tick);
    command(PlaybackCommand::StartTimeline, id);
    const int64_t start = engine().clock();
    for (; engine().clock() - start < 125; tick += 5)
        runTo(tick);
    ASSERT_EQ(engine().clock() - start, 125);
    ASSERT_NEAR(output(fixel, Intensity), expected(125), 1);

    // Held, then moved: each position is seen in the next frame.
    command(PlaybackCommand::PauseClock, 0);
    for (const int64_t target : {520, 830, 870, 650, 130, 160, 110, 420, 560, 320, 940, 530}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << target);
        command(PlaybackCommand::ShiftClock, 0, 0, int32_t(target - (engine().clock() - start)));
        runTo(tick += 6);
        ASSERT_EQ(engine().clock() - start, target);
        // Within the fade path's own rounding.
        EXPECT_NEAR(output(fixel, Intensity), expected(target), 2);
    }
    // Let go: it plays on from there.
    command(PlaybackCommand::ResumeClock, 0);
    for (int i = 0; i < 20; ++i) {
        runTo(tick += 5);
        EXPECT_NEAR(output(fixel, Intensity), expected(engine().clock() - start), 2) << "playing on";
    }
}

// A sequence starts with the cue that brings it: moved to a later time
// that has already been played, it runs from the moved cue's time, as it
// does in a timeline that had it there from the outset.
TEST_F(TimelineMovedThrough, AMovedSequenceCueRunsFromItsNewTime)
{
    const quint32 moved = pixel(), reference = pixel();
    const auto sequenceLook = [](quint32 fixel) {
        LookSequence steps;
        for (qint32 v : {0, 0x10000, 0x4000, 0xC000})
            steps.append(Cyan, v);
        Look look;
        look.appendSequence(steps);
        look.appendElement(level(fixel, Intensity, 255, 0));
        look.appendElement(sequenceStep(fixel, Cyan));
        return look;
    };
    // Both loop over 10 s.
    const Archive::ObjectId a = show(1, {{0, sequenceLook(moved)}, {1000, Look()}}, TimedPlayback::LoopAtEnd);
    const Archive::ObjectId b = show(2, {{150, sequenceLook(reference)}, {1000, Look()}}, TimedPlayback::LoopAtEnd);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);
    runTo(10);
    playback(a)->startTimeline(engine().clock(), INT_MAX);
    playback(b)->startTimeline(engine().clock(), INT_MAX);
    const int64_t start = engine().clock();
    for (int64_t p = 10; p <= 300; p += 10)
        runTo(start + p);

    {
        Archive::EditTransaction edit(db);
        auto cuelist = Archive::editObject<Cuelist>(a, db);
        const Look look = cuelist->cues().front().look;
        cuelist->removeCue(0);
        cuelist->cueAt(cuelist->insertCue(cuelist->findCue(150), 150)).look = look;
        edit.commit();
    }
    engine().onCommitFinished();

    // Into the next pass: the timer of the moved cue goes on with it.
    std::vector<int> seen, expected;
    // The change is taken in the frame after the commit.
    for (int64_t p = 310; p <= 1700; p += 10) {
        runTo(start + p);
        if (p == 310 || (p >= 1000 && p < 1160))
            continue;
        seen.push_back(output(moved, Cyan));
        expected.push_back(output(reference, Cyan));
    }
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(playback(a)->videoTimers().size(), 1u);
    EXPECT_EQ(playback(a)->videoTimers().front()->start, playback(b)->videoTimers().front()->start);
}

// The scene editor's edits reach a timeline while its cursor holds it: the
// changed cue list is taken where it stands, and a fade it stands in goes
// on from where that fade began, not from the level the old content showed
// there. Held in a rise, in a later cue's rise from a cut and in a fall,
// each time's level is the one the timeline shows there when it plays
// through, also moved on within that cue and played on from there.
TEST_F(TimelineMovedThrough, AnEditWhileHeldInAFadeShowsTheHeldTimesLevel)
{
    const quint32 fixel = pixel(), other = pixel();
    const Archive::ObjectId id = showRiseCutRiseFall(fixel);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);
    engine().setTimelineSimulation(true);
    int64_t tick = 10;
    runTo(tick);
    command(PlaybackCommand::StartTimeline, id);
    const int64_t start = engine().clock();
    // An edit that leaves the fixel's cues as they are: another fixture's
    // level joins the cut at 3 s, once and again.
    quint16 edits = 0;
    const auto edit = [&] {
        Archive::EditTransaction transaction(db);
        Look &cut = Archive::editObject<Cuelist>(id, db)->cueAt(1).look;
        cut.appendElement(level(other, Intensity, ++edits, 0));
        transaction.commit();
        engine().onCommitFinished();
    };
    for (const int64_t held : {125, 530, 850}) {
        SCOPED_TRACE(::testing::Message() << "held at " << held);
        command(PlaybackCommand::PauseClock, 0);
        command(PlaybackCommand::ShiftClock, 0, 0, int32_t(held - (engine().clock() - start)));
        runTo(tick += 6);
        ASSERT_EQ(engine().clock() - start, held);
        ASSERT_NEAR(output(fixel, Intensity), expected(held), 2) << "before the edit";
        edit();
        for (int frame = 0; frame < 3; ++frame) {
            runTo(tick += 6);
            EXPECT_NEAR(output(fixel, Intensity), expected(held), 2) << "after the edit, frame " << frame;
        }
        command(PlaybackCommand::ShiftClock, 0, 0, 20);
        runTo(tick += 6);
        EXPECT_NEAR(output(fixel, Intensity), expected(held + 20), 2) << "moved on within the cue";
        command(PlaybackCommand::ResumeClock, 0);
        for (int i = 0; i < 6; ++i) {
            runTo(tick += 5);
            EXPECT_NEAR(output(fixel, Intensity), expected(engine().clock() - start), 2) << "playing on";
        }
    }
}

} // namespace timeline_moved_through
