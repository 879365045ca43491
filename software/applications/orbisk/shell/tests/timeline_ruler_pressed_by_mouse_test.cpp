// The ruler of a timeline scene's panel pressed, held and dragged with the
// mouse, as a designer scrubs it: the timeline stands where the pointer
// holds the cursor, while it plays, while it is paused and while it is
// stopped, and the levels are those of the held time.

#include "scrubbed_scene_editor.h"

#include "orbisk/widgets/timeline/timescale_widget.h"

#include <thread>

namespace editing_while_simulated {

class TimelineRulerPressedByMouse : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        const ObjectId timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        ASSERT_TRUE(addWhite(timeline, fadingIn));
        ASSERT_TRUE(settled());
        engine()->undoManager()->projectStack()->clear();
        openEditor(timelineScene);
    }

    TimescaleWidget *ruler() const { return panel->ruler(); }
    // Where the ruler's band shows a time; the ruler lies over the rows.
    QPoint onRuler(qint64 t) const { return {x(t), ruler()->height() - 3}; }
    qint64 cursorTime() const { return engine()->timeCursor()->time().count(); }
    SimulatorState state() const { return engine()->simulationController()->stateMachine().state(); }

    // The time that the ruler reads under the pointer at a time's pixel.
    qint64 underPointer(qint64 t) const
    {
        const TimescaleModel *window = engine()->sceneEditor()->timescale();
        const qint64 start = window->start().count();
        return start + qint64(double(window->end().count() - start) * onRuler(t).x() / ruler()->width());
    }
    // The pointer comes to the ruler and presses there; the time under it.
    qint64 pressAt(qint64 t)
    {
        using namespace timeline_input;
        hoverAt(ruler(), onRuler(t));
        press(ruler(), onRuler(t));
        QCoreApplication::processEvents();
        return underPointer(t);
    }
    void dragTo(qint64 t)
    {
        timeline_input::dragTo(ruler(), onRuler(t));
        QCoreApplication::processEvents();
    }
    void releaseAt(qint64 t)
    {
        timeline_input::release(ruler(), onRuler(t));
        QCoreApplication::processEvents();
    }
    // The mouse kept still for a while, the events flowing.
    static void holdStill(int ms)
    {
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < ms) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void expectStandingAt(qint64 t, const std::string &step)
    {
        EXPECT_TRUE(within([&] { return std::llabs(position() - t) <= 10; }))
            << step << ": stands at " << position() << ", held at " << t;
        holdStill(250);
        EXPECT_LE(std::llabs(position() - t), 10) << step << ": stands at " << position() << ", held at " << t;
        EXPECT_EQ(cursorTime(), t) << step << ": the cursor leaves the pointer";
        EXPECT_NEAR(level(dimmerA.element), whiteAt(fadingIn, t), 2.0) << step << " at " << t;
    }

    // Its fade-in tells one held time from the next.
    const Span fadingIn{2000, 6000, 3000, 1000};
};

// Pressed while it plays and held still, the timeline stands on the pressed
// time and the cursor under the pointer; dragged, it follows the pointer;
// let go, it plays on from there.
TEST_F(TimelineRulerPressedByMouse, HeldStillWhilePlayingItStandsOnThePressedTime)
{
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    for (const qint64 t : {2600, 3900, 2300}) {
        const std::string step = "pressed at " + std::to_string(t) + " while playing";
        const qint64 pressed = pressAt(t);
        ASSERT_NEAR(double(pressed), double(t), 20.0);
        EXPECT_EQ(state(), SimulatorState::Paused) << step;
        expectStandingAt(pressed, step);
        shot(panel.get(), "timeline_ruler_pressed");

        dragTo(t + 1000);
        expectStandingAt(underPointer(t + 1000), step + ", dragged a second on");
        releaseAt(t + 1000);
        EXPECT_EQ(state(), SimulatorState::Playing) << step;
        const qint64 from = position();
        EXPECT_TRUE(within([&] { return position() > from + 200; })) << step << ": plays on after the release";
    }
}

// Pressed while paused it stands on the pressed time too and plays on when
// let go; pressed while stopped it plays nothing, and Play starts the
// timeline from its beginning.
TEST_F(TimelineRulerPressedByMouse, PausedItStandsThereStoppedNothingPlays)
{
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    QAction *pause = engine()->simulationController()->actions().action(SimulatorActions::Pause);
    ASSERT_TRUE(pause->isEnabled());
    pause->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(state(), SimulatorState::Paused);
    const qint64 pressed = pressAt(3300);
    expectStandingAt(pressed, "pressed while paused");
    releaseAt(3300);
    EXPECT_EQ(state(), SimulatorState::Playing) << "let go after a press while paused";

    stopPlaying();
    ASSERT_EQ(state(), SimulatorState::Stopped);
    EXPECT_FALSE(engine()->timeCursor()->isVisible()) << "Stop hides the cursor";
    pressAt(4200);
    dragTo(5200);
    holdStill(300);
    EXPECT_EQ(state(), SimulatorState::Stopped) << "a drag while stopped";
    EXPECT_NEAR(level(dimmerA.element), 0, 1.0) << "nothing plays while stopped";
    releaseAt(5200);
    EXPECT_EQ(state(), SimulatorState::Stopped) << "let go while stopped";
    holdStill(200);
    EXPECT_NEAR(level(dimmerA.element), 0, 1.0) << "nothing plays after a drag while stopped";
    QAction *play = engine()->simulationController()->actions().action(SimulatorActions::Play);
    EXPECT_TRUE(play->isEnabled() && play->isVisible());

    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    EXPECT_TRUE(within([&] { return position() > 0 && position() < 1500; }))
        << "Play starts from the beginning, at " << position();
    const qint64 held = pressAt(2900);
    expectStandingAt(held, "pressed after a drag while stopped");
    releaseAt(2900);
}

} // namespace editing_while_simulated
