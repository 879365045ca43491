// A timeline scene played from the scene editor and scrubbed as a designer
// does: Play, the ruler's cursor held on a time and moved anywhere, forwards
// over elements, back into a fade or a release, Stop and Play again. Each
// held time shows the level the elements give at that time, worked out from
// their times alone.

#include "scrubbed_scene_editor.h"

#include "orbisk/commands/timeline_length_command.h"

#include "lx_engine/playback/playback.h"

#include <algorithm>
#include <vector>

namespace editing_while_simulated {

class TimelinePlayedAndScrubbed : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        const ObjectId timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        for (const Span &s : spans)
            ASSERT_TRUE(addWhite(timeline, s));
        ASSERT_TRUE(settled());
        engine()->undoManager()->projectStack()->clear();
        openEditor(timelineScene);
    }

    double wanted(qint64 t) const
    {
        double level = 0;
        for (const Span &s : spans)
            level = std::max(level, whiteAt(s, t));
        return level;
    }

    void expectHeldAt(qint64 t, const std::string &step)
    {
        holdAt(t);
        EXPECT_NEAR(level(dimmerA.element), wanted(t), 1.5) << step << ": dimmer A held at " << t;
        EXPECT_NEAR(level(dimmerB.element), wanted(t), 1.5) << step << ": dimmer B held at " << t;
    }

    void play(const std::string &step)
    {
        ASSERT_TRUE(ShellTest::pressPlay(engine())) << step;
    }

    // The timeline made not to loop, and the engine's playback with it.
    void stopLooping()
    {
        {
            Archive::EditTransaction edit(db);
            Archive::editObject<Timeline>(edited, db)->options().optionFlags &= ~quint32(TimedPlayback::LoopAtEnd);
            edit.commit();
        }
        ASSERT_TRUE(within([&] {
            const PlaybackBase *playback = PlaybackEngine::instance().cuelistPlayback(quint32(edited));
            return playback && !(playback->flags() & TimedPlayback::LoopAtEnd);
        }));
    }

    // The timeline made as long as the length, as the length field sets it.
    bool lastFor(qint32 length)
    {
        return push(std::make_unique<SetTimelineLengthCommand>(edited, length)) && settled() &&
               Archive::getObject<Timeline>(edited, db)->properties().length == length;
    }

    // The second starts as the first's release ends.
    const std::vector<Span> spans{{2000, 4000, 1000, 1000}, {5000, 8000, 1000, 1000}};
};

// The first element's fade-in shows on every Play: the first, after a Stop,
// and after the timeline has played on.
TEST_F(TimelinePlayedAndScrubbed, EachPlayShowsTheFirstElementsFadeIn)
{
    play("first Play");
    expectHeldAt(2500, "first Play");
    letGo();
    stopPlaying();

    play("Play after a Stop");
    expectHeldAt(2500, "Play after a Stop");
    expectHeldAt(6000, "Play after a Stop");
    letGo();
    stopPlaying();

    play("Play again");
    holdAt(1000);
    letGo();
    QCoreApplication::processEvents();
    expectHeldAt(2750, "Play again, after playing on");
    letGo();
}

// The cursor moved anywhere while held: forwards over a release into the
// next fade, back into a release, back into a fade, into holds.
TEST_F(TimelinePlayedAndScrubbed, TheHeldCursorShowsEachTimesLevelWhereverItIsMoved)
{
    play("Play");
    for (const qint64 t : {2250, 5200, 4700, 8300, 2500, 3000, 8700, 5500, 4200, 7000, 2100, 9500, 5800})
        expectHeldAt(t, "scrubbed");
    holdAt(5200);
    shot(panel.get(), "timeline_scrubbed_into_a_fade");
    plan().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                QStringLiteral("/timeline_scrubbed_into_a_fade_plan.png"));
    letGo();
}

// The cursor dragged past the end of a timeline that does not loop and
// back, as a designer overshoots: past the end the show has ended and the
// position reads the end; back before it, the cursor's time is shown again.
// Also after the timeline has played on to its end by itself.
TEST_F(TimelinePlayedAndScrubbed, TheCursorDraggedPastTheEndAndBackShowsEachTimesLevel)
{
    stopLooping();
    const qint64 end = Archive::getObject<Timeline>(edited, db)->properties().length;
    ASSERT_GT(end, spans.back().end + spans.back().release);
    play("Play");
    const std::vector<qint64> times = {end + 1500, 5200, end + 300, end + 4000, 2500, end, 8300, end + 2000, 4700, 7000};
    for (const qint64 t : times) {
        if (t < end) {
            expectHeldAt(t, "dragged back from past the end");
            continue;
        }
        TimeCursor *cursor = engine()->timeCursor();
        cursor->setScrubbing(true);
        cursor->setTime(std::chrono::milliseconds(t));
        EXPECT_TRUE(within([&] { return position() == end; })) << "held past the end at " << t << ", at " << position();
        ShellTest::engineFrames(4);
        EXPECT_EQ(position(), end) << "held past the end at " << t;
        EXPECT_NEAR(level(dimmerA.element), 0, 1.5) << "held past the end at " << t;
    }
    letGo();

    // Played on over its end, then dragged back.
    holdAt(end - 300);
    letGo();
    EXPECT_TRUE(within([&] { return position() == end; })) << "played on to the end, at " << position();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    expectHeldAt(5200, "played to its end, dragged back");
    shot(panel.get(), "timeline_dragged_back_from_its_end");
    plan().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                QStringLiteral("/timeline_dragged_back_from_its_end_plan.png"));
    expectHeldAt(2250, "played to its end, dragged back");
    letGo();
}

// Backward and Forward pressed on a paused timeline, as a designer steps
// through it: each jump moves the timeline by ten seconds, never before its
// start, and the ruler's cursor and the fixtures follow at once.
TEST_F(TimelinePlayedAndScrubbed, BackwardAndForwardStepThePausedTimeline)
{
    ASSERT_TRUE(lastFor(30000));
    stopLooping();
    SimulatorActions &actions = engine()->simulationController()->actions();
    const auto press = [&](int kind) {
        ASSERT_TRUE(actions.action(kind)->isEnabled()) << kind;
        actions.action(kind)->trigger();
        QCoreApplication::processEvents();
    };
    play("Play");
    holdAt(3200);
    letGo();
    press(SimulatorActions::Pause);
    const qint64 paused = position();
    ASSERT_GE(paused, 3200);
    ASSERT_LT(paused, 3800) << "paused on the first element's hold";

    // Where each press leaves the timeline: from where it was paused, on
    // the first element's hold, on to its end and past it, back before its
    // start and on again.
    const struct
    {
        const char *step;
        int action;
        qint64 at;
    } steps[] = {
        {"forward from the hold", SimulatorActions::Forward, paused + 10000},
        {"back onto the hold", SimulatorActions::Backward, paused},
        {"forward", SimulatorActions::Forward, paused + 10000},
        {"forward again", SimulatorActions::Forward, paused + 20000},
        {"forward to the end", SimulatorActions::Forward, 30000},
        {"back from the end", SimulatorActions::Backward, 20000},
        {"back", SimulatorActions::Backward, 10000},
        {"back past the start", SimulatorActions::Backward, 0},
        {"back at the start", SimulatorActions::Backward, 0},
        {"forward from the start", SimulatorActions::Forward, 10000},
        {"forward to 20 s", SimulatorActions::Forward, 20000},
        {"forward onto the end", SimulatorActions::Forward, 30000},
        {"forward at the end", SimulatorActions::Forward, 30000},
        {"back from the end again", SimulatorActions::Backward, 20000},
        {"back to 10 s", SimulatorActions::Backward, 10000},
        {"back to the start", SimulatorActions::Backward, 0},
    };
    for (const auto &step : steps) {
        press(step.action);
        EXPECT_TRUE(within([&] { return position() == step.at; })) << step.step << ": at " << position();
        EXPECT_EQ(engine()->timeCursor()->time().count(), step.at) << step.step;
        EXPECT_TRUE(engine()->timeCursor()->isVisible()) << step.step;
        ShellTest::engineFrames(3);
        EXPECT_EQ(position(), step.at) << step.step << ": a paused timeline stands";
        EXPECT_NEAR(level(dimmerA.element), wanted(step.at), 1.5) << step.step;
    }
    expectHeldAt(5200, "scrubbed after the jumps");
    expectHeldAt(2500, "scrubbed after the jumps");
    letGo();
    EXPECT_TRUE(within([&] { return position() > 3000; })) << "plays on from the held time, at " << position();
}

// Backward on a timeline that loops, as a new timeline scene does: in its
// first pass it goes back to the start and no further, so Forward lands ten
// seconds on; in a later pass it goes back into the pass before.
TEST_F(TimelinePlayedAndScrubbed, BackwardOnALoopingTimeline)
{
    ASSERT_TRUE(lastFor(30000));
    ASSERT_TRUE(Archive::getObject<Timeline>(edited, db)->options().optionFlags & TimedPlayback::LoopAtEnd);
    SimulatorActions &actions = engine()->simulationController()->actions();
    const auto press = [&](int kind, qint64 at, const char *step) {
        actions.action(kind)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(within([&] { return position() == at; })) << step << ": at " << position() << ", not " << at;
        EXPECT_EQ(engine()->timeCursor()->time().count(), at) << step;
    };
    play("Play");
    holdAt(3200);
    letGo();
    actions.action(SimulatorActions::Pause)->trigger();
    QCoreApplication::processEvents();
    const qint64 paused = position();
    ASSERT_LT(paused, 13200);
    press(SimulatorActions::Backward, 0, "back past the first start");
    press(SimulatorActions::Forward, 10000, "forward from the start");
    EXPECT_NEAR(level(dimmerA.element), wanted(10000), 1.5);

    // Into the second pass, paused a little after its start.
    holdAt(29500);
    letGo();
    ASSERT_TRUE(within([&] { return position() > 600 && position() < 20000; }, 5000)) << "looped, at " << position();
    actions.action(SimulatorActions::Pause)->trigger();
    QCoreApplication::processEvents();
    const qint64 second = position();
    ASSERT_LT(second, 10000);
    // Into the pass before, ten seconds before its end give or take where
    // the loop turned, which is a frame's business; not to this pass's start.
    actions.action(SimulatorActions::Backward)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(within([&] { return position() > second + 15000 && position() < 30000; }))
        << "back into the first pass: at " << position() << ", about " << second + 20000;
    EXPECT_EQ(engine()->timeCursor()->time().count(), position());
}

} // namespace editing_while_simulated
