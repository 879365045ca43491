// The plan's modes as a person switches them in the main window: the
// painter panel's cards, Escape, right clicks, undo in the middle of a
// gesture, Play, and closing the project half way. After every step what
// the window shows (the state bar, the checked cards and toggles, the plan's
// tool, the active undo history) says the mode the machine is in.

#include "plan_in_the_window_steps.h"

#include "orbisk/appengine/space_painter.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/state_tool_bar.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "tarnix_widgets/elided_label.h"

#include <set>

namespace editing_while_simulated {

namespace {

class PlanModesInTheWindow : public PlanInTheWindowSteps
{
protected:
    QUndoStack *projectStack() const { return engine()->undoManager()->projectStack(); }
    QUndoStack *activeStack() { return engine()->undoManager()->group()->activeStack(); }
    QUndoStack *arrayHistory() const { return plan()->arrayCreationTool()->undoFramework()->stack(); }
    QAction *spaceCard() const { return gui()->painterWidget()->action(PainterWidget::SpaceAction); }

    void click(const QPointF &p, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, button, button);
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    // A press dragged past the start distance, the button still held.
    void pressAndDrag(const QPointF &from, const QPointF &to)
    {
        mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    void release(const QPointF &at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void escape()
    {
        QTest::keyClick(view()->viewport(), Qt::Key_Escape);
        settle();
    }
    void undo()
    {
        engine()->undoManager()->undoAction()->trigger();
        settle();
    }
    void pickSpaceCard()
    {
        spaceCard()->trigger();
        settle();
    }
    // Two vertices of a freeform space out in the open plan.
    void halfAFreeform()
    {
        pickSpaceCard();
        click(open);
        click(open + QPointF(300, 0));
        ASSERT_TRUE(in("FreeformSpacePainter"));
    }
    // The library's dimmer pressed and dragged on the hall: an array opens.
    void anArrayInTheMaking()
    {
        engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
        settle();
        pressAndDrag(QPointF(400, 300), QPointF(600, 400));
        ASSERT_TRUE(in("FixtureArrayPainter"));
    }
    void editTheHall()
    {
        engine()->selectionManager()->selectSpace(hall, 5);
        if (!in("SpaceEditActive"))
            engine()->spacePropertyModel()->action(SpacePropertyModel::EditSpacesAction)->trigger();
        settle();
        ASSERT_TRUE(in("SpaceEditActive"));
    }
    void closeAndStartAgain()
    {
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
        settle();
        expectShown("closed");
        EXPECT_TRUE(in("ProjectClosed"));
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        settle();
        expectShown("a new project");
        EXPECT_TRUE(in("Select"));
        EXPECT_FALSE(engine()->undoManager()->undoAction()->isEnabled());
    }

    void expectShown(const std::string &step)
    {
        SCOPED_TRACE(step);
        settle();
        // The stack holds exactly the active interaction states.
        std::vector<LumekState *> active;
        for (QAbstractState *state : machine()->findChildren<QAbstractState *>())
            if (auto *interaction = dynamic_cast<LumekState *>(state); interaction && state->active())
                active.push_back(interaction);
        const auto &stacked = machine()->stack()->states();
        EXPECT_EQ(std::set<LumekState *>(stacked.begin(), stacked.end()),
                  std::set<LumekState *>(active.begin(), active.end()));
        // The state bar shows the top's title and actions, or nothing.
        StateToolBar *bar = gui()->stateToolBar();
        const LumekState *top = machine()->stack()->top();
        if (top) {
            EXPECT_EQ(bar->titleLabel()->text(),
                      top->stateText()->titleText());
            for (QAction *action : top->actions()) {
                EXPECT_TRUE(bar->actions().contains(action));
                EXPECT_TRUE(action->isEnabled());
            }
        } else {
            EXPECT_TRUE(bar->actions().isEmpty());
        }
        // Toggles that follow a mode.
        EXPECT_EQ(spaceCard()->isChecked(), in("SpacePainter"));
        EXPECT_EQ(engine()->spacePropertyModel()->action(SpacePropertyModel::EditSpacesAction)->isChecked(),
                  in("SpaceEditActive"));
        // The plan's tool.
        const int id = plan()->interaction();
        const struct
        {
            const char *state;
            std::set<int> ids;
        } tools[] = {
            {"SingleFixturePainter", {LumekPlanScene::PaintFixture}},
            {"FixtureArrayPainter", {LumekPlanScene::PaintFixtureArray}},
            {"EndingArrayPainterState", {LumekPlanScene::EndArrayPainting}},
            {"ScenePainter", {LumekPlanScene::PaintScene}},
            {"StationPainter", {LumekPlanScene::PaintStation}},
            {"SpacePainterIdle", {LumekPlanScene::SpacePaintReady, LumekPlanScene::SpacePaintPressed}},
            {"RectangleSpacePainter", {LumekPlanScene::PaintSpace}},
            {"FreeformSpacePainter", {LumekPlanScene::PaintSpace}},
        };
        for (const auto &tool : tools)
            if (in(tool.state)) {
                EXPECT_TRUE(tool.ids.count(id)) << tool.state << " with the plan's tool " << id;
            }
        if (in("Select")) {
            EXPECT_TRUE(id == 0 || id >= LumekPlanScene::SpaceDragPending) << id;
        }
        // The history that undo reaches.
        if (in("FreeformSpacePainter") || in("RectangleSpacePainter")) {
            EXPECT_EQ(activeStack(), engine()->spacePainter()->undoStack());
        } else if (!in("FixtureArrayPainter") && !in("EditFixtureOrder") && !in("SceneEditor")) {
            EXPECT_EQ(activeStack(), projectStack());
        }
    }

    const QPointF open{1600, 900};
};

TEST_F(PlanModesInTheWindow, HalfAFreeformSpaceLeftEachWay)
{
    const struct
    {
        const char *how;
        std::function<void()> leave;
        const char *then;
    } rows[] = {
        {"Escape", [&] { escape(); }, "SpacePainterIdle"},
        {"undone to its start", [&] { undo(); undo(); }, "SpacePainterIdle"},
        {"right click", [&] { click(open + QPointF(300, 300), Qt::RightButton); }, "Select"},
        {"the card again", [&] { pickSpaceCard(); }, "Select"},
        {"Play", [&] { ASSERT_TRUE(ShellTest::pressPlay(engine())); }, "Select"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        const int steps = projectStack()->count();
        halfAFreeform();
        expectShown("half a freeform");
        row.leave();
        expectShown("left");
        EXPECT_TRUE(in(row.then));
        EXPECT_EQ(projectStack()->count(), steps) << "no space is made";
        escape();
        expectShown("escaped");
        EXPECT_TRUE(in("Select"));
        EXPECT_FALSE(simulating()) << "Escape ends the simulation too";
    }
}

// A rectangle being dragged keeps nothing to undo: undo is off and the
// rectangle goes on; Escape and a right press end it without a space.
TEST_F(PlanModesInTheWindow, ARectangleLeftWithTheButtonHeld)
{
    QPointF from = open - QPointF(0, 600);
    const struct
    {
        const char *how;
        std::function<void()> step;
        const char *then;
        int made;
    } rows[] = {
        {"Escape", [&] { escape(); }, "SpacePainterIdle", 0},
        {"undo",
         [&] {
             EXPECT_FALSE(engine()->undoManager()->undoAction()->isEnabled());
             undo();
         },
         "RectangleSpacePainter", 1},
        {"right press",
         [&] {
             const QPointF at = from + QPointF(300, 200);
             mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
             mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::LeftButton);
         },
         "Select", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        const int steps = projectStack()->count();
        pickSpaceCard();
        // Each row starts elsewhere: two presses on one spot are a double click.
        from += QPointF(0, 300);
        pressAndDrag(from, from + QPointF(300, 200));
        ASSERT_TRUE(in("RectangleSpacePainter"));
        expectShown("dragging");
        row.step();
        expectShown("stepped");
        EXPECT_TRUE(in(row.then));
        release(from + QPointF(350, 250));
        expectShown("released");
        EXPECT_EQ(projectStack()->count(), steps + row.made);
        for (int i = 0; i < 2 && !in("Select"); ++i)
            escape();
        ASSERT_TRUE(in("Select"));
    }
}

// The fixture painter stops a running simulation; an array in the making
// ended by a right click or by Play makes nothing and leaves the project's
// history active. The release that came too late leaves nothing to the next
// array: its history starts empty and one drag is one step.
TEST_F(PlanModesInTheWindow, AnArrayInTheMakingEndedByRightClickOrPlay)
{
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
    expectShown("painting while playing");
    EXPECT_TRUE(in("SingleFixturePainter"));
    EXPECT_FALSE(simulating());

    const struct
    {
        const char *how;
        std::function<void()> leave;
    } rows[] = {
        {"right click", [&] { click(QPointF(600, 400), Qt::RightButton); }},
        {"Play", [&] { ASSERT_TRUE(ShellTest::pressPlay(engine())); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        const int steps = projectStack()->count();
        anArrayInTheMaking();
        expectShown("array");
        EXPECT_EQ(arrayHistory()->count(), 0) << "still being drawn";
        row.leave();
        expectShown("left");
        EXPECT_TRUE(in("Select"));
        release(QPointF(600, 400));
        expectShown("released");
        EXPECT_EQ(projectStack()->count(), steps) << "no array is made";
        stop();
    }
    anArrayInTheMaking();
    release(QPointF(600, 400));
    EXPECT_EQ(arrayHistory()->count(), 1);
    undo();
    EXPECT_FALSE(in("FixtureArrayPainter")) << "one undo takes the array back";
}

// Closing the project half way through a gesture or inside an editor
// leaves no mode, no nested history and no checked toggle behind; the next
// project starts in Select.
TEST_F(PlanModesInTheWindow, TheProjectClosedHalfWay)
{
    const struct
    {
        const char *how;
        std::function<void()> start;
    } rows[] = {
        {"half a freeform", [&] { halfAFreeform(); }},
        {"an array with the button held", [&] { anArrayInTheMaking(); }},
        {"the fixture order editor while playing",
         [&] {
             ASSERT_TRUE(ShellTest::pressPlay(engine()));
             enterOrderMode();
         }},
        {"space edits while playing",
         [&] {
             ASSERT_TRUE(ShellTest::pressPlay(engine()));
             editTheHall();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        row.start();
        expectShown("started");
        closeAndStartAgain();
        release(QPointF(600, 400));
        expectShown("a stray release");
        build();
        settle();
    }
}

// Escape that abandons a drag on the plan abandons the drag only: the show
// that plays goes on playing.
TEST_F(PlanModesInTheWindow, EscapeAbandoningADragLeavesTheShowPlaying)
{
    const QPointF scene = engine()->spaceTransformCache()->mapToPlan(SpaceLocation{hall, QPointF(250, 420)});
    const struct
    {
        const char *drag;
        std::function<void()> start;
        int interaction;
    } rows[] = {
        {"a scene moved",
         [&] {
             engine()->selectionManager()->selectScene(hallScene, 5);
             pressAndDrag(scene, scene + QPointF(400, 200));
         },
         LumekPlanScene::MoveScene},
        {"a rubber band", [&] { pressAndDrag(open, open + QPointF(200, 150)); }, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.drag);
        play({hallScene});
        ASSERT_TRUE(simulating());
        row.start();
        ASSERT_EQ(plan()->interaction(), row.interaction);
        escape();
        expectShown("escaped");
        EXPECT_EQ(plan()->interaction(), 0);
        EXPECT_TRUE(simulating());
        release(open);
        EXPECT_EQ(projectStack()->count(), 0) << "nothing moved";
        stop();
    }

    // A vertex only offered under the mouse is no drag: Escape ends the show.
    editTheHall();
    play({hallScene});
    mouse(QEvent::MouseMove, QPointF(400, 100), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(plan()->interaction(), LumekPlanScene::InsertVertexHover);
    escape();
    EXPECT_FALSE(simulating());
}

// Space edits switched on over a selected space show its handles at once,
// and switched off hide them, the selection unchanged.
TEST_F(PlanModesInTheWindow, SpaceEditsShowTheSelectedSpacesHandlesAtOnce)
{
    engine()->selectionManager()->selectSpace(hall, 5);
    settle();
    LumekPlanSpaceItem *item = plan()->spaceItem(hall);
    ASSERT_TRUE(item);
    ASSERT_FALSE(item->handles().empty());
    const auto shown = [&] {
        for (const auto &handle : item->handles())
            if (!handle->graphicsItem()->isVisible())
                return false;
        return true;
    };
    EXPECT_FALSE(shown());
    QAction *edit = engine()->spacePropertyModel()->action(SpacePropertyModel::EditSpacesAction);
    edit->trigger();
    settle();
    ASSERT_TRUE(in("SpaceEditActive"));
    EXPECT_TRUE(shown()) << "handles with space edits on";
    edit->trigger();
    settle();
    ASSERT_FALSE(in("SpaceEditActive"));
    EXPECT_FALSE(item->handles().front()->graphicsItem()->isVisible()) << "and none with them off";
}

} // namespace

} // namespace editing_while_simulated
