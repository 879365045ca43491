// How the plan hands presses, moves, keys and drags to the tools of its
// interaction: the right button, nudging, double clicks, scene moves, drags
// with the application's real payloads, cursors and the overlay.

#include "plan_interaction_support.h"

#include "orbisk/shell/drag_payloads.h"
#include "orbisk/widgets/plan/item_painter.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace PlanInteractionSupport;

namespace {

// The painters' base with what it is asked recorded.
class PlacingPainter : public ItemPainter
{
public:
    // The state is a parameter here, so one class can stand in for both the scene painter and the
    // station painter.
    PlacingPainter(LumekPlanScene *scene, SpaceTransformCache *transforms, QAbstractState *state,
                     QGraphicsItem *ghost)
        : ItemPainter(scene, transforms, state, ghost)
    {
    }
    std::vector<SpaceLocation> placed, copies, moves;
    int clears = 0;

protected:
    void clear() override { ++clears; }
    // A location is allowed when a space lies under it, which is what makes drags over bare canvas
    // fail below.
    bool isLocationAllowed() override { return hasSpace(); }
    void spaceColourChanged(quint32) override {}
    void place(const SpaceLocation &location, bool) override { placed.push_back(location); }
    void placeCopy(const SpaceLocation &location) override { copies.push_back(location); }
    void moveTo(const SpaceLocation &location) override { moves.push_back(location); }
    // Does nothing, so a placement does not leave the painter state. Tests that go on to another
    // mode have to post ExitPainterEvent themselves.
    void finishPainting() override {}
};

// Gives the plan two recording painters, one for scenes and one for stations, so that a test can
// tell which of them an input reached.
class PlanInput : public PlanProject
{
protected:
    void SetUp() override
    {
        // Must come first: the painters need the plan, the transforms and the machine. The plan
        // therefore exists before its painters, and they are put into its services afterwards.
        PlanProject::SetUp();
        sceneGhost = new QGraphicsRectItem(-10, -10, 20, 20);
        stationGhost = new QGraphicsRectItem(-10, -10, 20, 20);
        scenes = std::make_unique<PlacingPainter>(plan.get(), transforms.get(), machine->scenePainter(), sceneGhost);
        stations =
            std::make_unique<PlacingPainter>(plan.get(), transforms.get(), machine->stationPainter(), stationGhost);
        // The engine's painters, as the plan reaches them.
        plan->services().scenePainter = scenes.get();
        plan->services().stationPainter = stations.get();
    }
    void TearDown() override
    {
        // The plan's services point at the painters and the painters at the ghosts, so they are
        // freed in that order. The ghosts were not added to the scene, so they are deleted by
        // hand. The base resets the view and plan again, which does nothing on empty pointers.
        view.reset();
        plan.reset();
        scenes.reset();
        stations.reset();
        delete sceneGhost;
        delete stationGhost;
        PlanProject::TearDown();
    }
    // Goes straight to the plan and not through the view, so keyboard focus plays no part.
    void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(plan.get(), &event);
    }
    // Sends one drag event made by hand and returns whether it was taken. A QEvent starts out
    // accepted, so false means that a handler ignored it.
    bool drag(QEvent::Type type, const QMimeData *data, const QPointF &at, Qt::DropAction *action = nullptr)
    {
        QGraphicsSceneDragDropEvent event(type);
        event.setMimeData(data);
        event.setScenePos(at);
        event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        event.setProposedAction(Qt::CopyAction);
        QApplication::sendEvent(plan.get(), &event);
        if (action)
            *action = event.dropAction();
        return event.isAccepted();
    }

    QGraphicsRectItem *sceneGhost = nullptr;
    QGraphicsRectItem *stationGhost = nullptr;
    std::unique_ptr<PlacingPainter> scenes, stations;
};

} // namespace

TEST_F(PlanInput, TheRightButtonLeavesAnyPainterAtOnce)
{
    for (QEvent::Type on : {ActivateScenePainterEvent::eventType(), ActivateStationPainterEvent::eventType(),
                            ActivateSpacePainterType::eventType(), ActivateFixturePainterEvent::eventType()}) {
        post(on);
        ASSERT_FALSE(machine->select()->active());
        // No flush follows this press, so the plan itself has to make the machine handle the exit
        // event before the press returns.
        press(QPointF(300, 300), Qt::NoModifier, Qt::RightButton);
        EXPECT_TRUE(machine->select()->active()) << "flushed within the press";
        EXPECT_EQ(plan->interaction(), 0);
        // Completes the click, so the next painter in the loop starts with no button down.
        release(QPointF(300, 300), Qt::NoModifier, Qt::RightButton);
    }
}

TEST_F(PlanInput, NudgingMovesTheSelectionByTheGridOrTheUnit)
{
    selection->selectScene(s1, SelectionManager::Replace);
    // One key press with the grid style, modifiers and unit it is sent under, and the offset it
    // should push.
    struct Row
    {
        int gridStyle;
        Qt::KeyboardModifiers modifiers;
        int unit;
        int key;
        QPointF offset;
    };
    // Style 1 without Shift steps by this spacing, 50. Shift, or style 0, steps by the unit
    // instead: 25.4 for units 4 and 5, 1 for unit 1, and 10 for units 0, 2 and 3. Right and down
    // are positive.
    plan->setGridSpacing(50);
    const Row rows[] = {
        {1, Qt::NoModifier, 1, Qt::Key_Right, QPointF(50, 0)},
        {1, Qt::ShiftModifier, 4, Qt::Key_Left, QPointF(-25.4, 0)},
        {1, Qt::ShiftModifier, 5, Qt::Key_Up, QPointF(0, -25.4)},
        {0, Qt::NoModifier, 1, Qt::Key_Down, QPointF(0, 1.0)},
        {0, Qt::NoModifier, 0, Qt::Key_Right, QPointF(10, 0)},
        {0, Qt::NoModifier, 2, Qt::Key_Right, QPointF(10, 0)},
        {0, Qt::NoModifier, 3, Qt::Key_Right, QPointF(10, 0)},
    };
    for (const Row &row : rows) {
        plan->setGridStyle(row.gridStyle);
        // The plan reads this member through the lengthUnit callback, so the new value counts from
        // the next key on.
        unit = row.unit;
        offsets.clear();
        sendKey(QEvent::KeyPress, row.key, row.modifiers);
        ASSERT_EQ(offsets.size(), 1u) << row.unit;
        // Array 48 holds the scenes; the offset arrives with the set of ids it applies to, not as
        // one call for each object.
        EXPECT_EQ(offsets[0].arrayId, 48u);
        EXPECT_TRUE(offsets[0].ids.testBit(s1));
        EXPECT_EQ(offsets[0].offset, row.offset) << row.unit;
    }
    // Instances first, then scenes, then stations.
    selection->selectFixtureInstance(i1, SelectionManager::Replace);
    offsets.clear();
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].arrayId, 4u);
    // Nothing moves in a painter, or with nothing to move.
    post(ActivateScenePainterEvent::eventType());
    // Cleared once for both cases, so the last check covers the key sent in the painter as well as
    // the one sent after selecting a space.
    offsets.clear();
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    post(ExitPainterEvent::eventType());
    selection->clearSelection(4);
    selection->selectSpace(left, SelectionManager::Replace);
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(offsets.empty());
}

TEST_F(PlanInput, DeleteRemovesSelectedInstancesFromTheCanvas)
{
    // With no instance selected the key must not reach the callback at all.
    sendKey(QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(removals, 0);
    selection->selectFixtureInstance(i1, SelectionManager::Replace);
    sendKey(QEvent::KeyPress, Qt::Key_Delete);
    sendKey(QEvent::KeyPress, Qt::Key_Backspace);
    // The callback merely counts and the instance stays selected, so Backspace finds it again and
    // makes the second call.
    EXPECT_EQ(removals, 2);
}

TEST_F(PlanInput, ADoubleClickOnASceneOpensItEvenInAPainter)
{
    // Replaces the support's clock, which jumps 10000 for each reading, by one that advances 10,
    // so two presses fall close enough together to be a double click. The events sent are plain
    // presses; the plan has to pair them by this clock.
    plan->setTickSource([this] { return tick += 10; });
    post(ActivateStationPainterEvent::eventType());
    press(sceneAt(s2));
    release(sceneAt(s2));
    press(sceneAt(s2));
    release(sceneAt(s2));
    EXPECT_EQ(sceneEditor.currentScene(), s2);
}

TEST_F(PlanInput, MovingAScenePaintsTheWholeViewportAndDropsThroughItsPainter)
{
    // The scene has to be selected first; the press then starts a pending move.
    selection->selectScene(s1, SelectionManager::Replace);
    // Stays valid for the second half of the test, because the painter only records the move and
    // the scene remains where it was.
    const QPointF from = sceneAt(s1);
    press(from);
    EXPECT_EQ(plan->interaction(), LumekPlanScene::SceneMovePending);
    // The press alone leaves the move pending; it takes this much movement to begin it, and then
    // the viewport mode and the ghost change.
    move(from + QPointF(100, 40));
    EXPECT_EQ(plan->interaction(), LumekPlanScene::MoveScene);
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    EXPECT_TRUE(plan->sceneItem(s1)->isGhost());
    EXPECT_EQ(plan->moveCursor(), Qt::DragMoveCursor);
    // As the window system sends them: the state before the key, which the
    // event turns into the state after it.
    sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(plan->moveCursor(), Qt::DragCopyCursor);
    EXPECT_FALSE(plan->sceneItem(s1)->isGhost()) << "a copy leaves the original in place";
    sendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(plan->moveCursor(), Qt::DragMoveCursor);
    move(QPointF(1200, 300));
    release(QPointF(1200, 300));
    // The release over the right space ends in the scene painter's moveTo, although no painter
    // state was entered.
    ASSERT_EQ(scenes->moves.size(), 1u);
    EXPECT_EQ(scenes->moves[0].spaceId, right);
    EXPECT_EQ(plan->interaction(), 0);
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
    EXPECT_FALSE(plan->sceneItem(s1)->isGhost());

    // Escape during a move puts everything back and moves nothing.
    press(from);
    move(from + QPointF(100, 40));
    ASSERT_EQ(plan->interaction(), LumekPlanScene::MoveScene);
    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(plan->interaction(), 0);
    EXPECT_FALSE(plan->sceneItem(s1)->isGhost());
    // The button is still down after Escape, so its release arrives late. It must not drop: the
    // count stays at the one move from the first half.
    release(from + QPointF(100, 40));
    EXPECT_EQ(scenes->moves.size(), 1u);
}

TEST_F(PlanInput, DragsAreTakenOnlyWithThePaintersFormat)
{
    SceneTypeMimeData scenePayload(0);
    StationModelKeyMimeData stationPayload(QUuid::createUuid());
    QMimeData foreign;
    // The text merely spells a format name; the data itself is plain text. A check on the contents
    // instead of the format would take it by mistake.
    foreign.setText(QStringLiteral("application/x-com-tirnelcontrols-orbisk-scenetype"));

    // No painter: nothing is taken.
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragEnter, &scenePayload, QPointF(300, 300)));
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDrop, &scenePayload, QPointF(300, 300)));

    post(ActivateScenePainterEvent::eventType());
    ASSERT_EQ(plan->interaction(), LumekPlanScene::PaintScene);
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDragEnter, &scenePayload, QPointF(300, 300)));
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragEnter, &stationPayload, QPointF(300, 300)));
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragEnter, &foreign, QPointF(300, 300)));
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDragMove, &scenePayload, QPointF(300, 300)));
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragMove, &scenePayload, QPointF(1900, 950))) << "no space under it";
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragMove, &foreign, QPointF(300, 300)));
    // The result is of no interest here. The drop that follows is taken without a new enter, and
    // its point in the right space decides the location.
    drag(QEvent::GraphicsSceneDragLeave, &scenePayload, QPointF(300, 300));
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDrop, &scenePayload, QPointF(1200, 300)));
    ASSERT_EQ(scenes->placed.size(), 1u);
    EXPECT_EQ(scenes->placed[0].spaceId, right);
    // The scene painter is still active, so a station payload is refused and must not reach the
    // station painter either.
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDrop, &stationPayload, QPointF(1200, 300)));
    EXPECT_TRUE(stations->placed.empty());
    // Needed because the recording painter does not end its state after a placement.
    post(ExitPainterEvent::eventType());

    // The same rules with the roles swapped: now the station payload is taken and the scene
    // payload refused.
    post(ActivateStationPainterEvent::eventType());
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDragEnter, &stationPayload, QPointF(300, 300)));
    EXPECT_FALSE(drag(QEvent::GraphicsSceneDragEnter, &scenePayload, QPointF(300, 300)));
    EXPECT_TRUE(drag(QEvent::GraphicsSceneDrop, &stationPayload, QPointF(300, 300)));
    ASSERT_EQ(stations->placed.size(), 1u);
    EXPECT_EQ(stations->placed[0].spaceId, left);
}

TEST_F(PlanInput, ClicksInPaintersPlaceAndHoverTracksTheObjectUnderTheMouse)
{
    post(ActivateScenePainterEvent::eventType());
    click(QPointF(300, 300));
    ASSERT_EQ(scenes->placed.size(), 1u);
    EXPECT_EQ(scenes->placed[0].spaceId, left);
    post(ExitPainterEvent::eventType());
    // A press outside the scene rectangle does nothing in a painter.
    post(ActivateStationPainterEvent::eventType());
    press(QPointF(2500, 300));
    release(QPointF(2500, 300));
    EXPECT_TRUE(stations->placed.empty());
    post(ExitPainterEvent::eventType());

    // No button is held, which makes these moves plain hovering.
    move(instanceAt(i1), Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(underMouse.fixtureId(), f1) << "the fixture, not the instance";
    move(sceneAt(s2), Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(underMouse.sceneId(), s2);
    // Inside the left space, which reaches to (850, 850), but away from the objects on it, so the
    // space itself is reported.
    move(QPointF(800, 820), Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(underMouse.spaceId(), left);
    move(emptyCanvas(), Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(underMouse.arrayId(), 0xFFFFFFFFu);
}

TEST_F(PlanInput, TheOverlayOutlinesTheSceneRectangleInTheGridColour)
{
    plan->setGridColour(QColor(255, 0, 0));
    plan->setGridStyle(0);
    // The 2000 by 1000 plan is drawn into 200 by 100 pixels from (10, 10), a scale of 0.1. The
    // project space then covers x 10 to 190 and y 10 to 100, so pixel (200, 10) is plan (1900, 0)
    // and pixel (10, 105) is plan (0, 950), both on the bare outline.
    QImage image(220, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        plan->render(&painter, QRectF(10, 10, 200, 100), plan->sceneRect());
    }
    // Where no space covers it: the top edge right of the project space and
    // the left edge below it.
    for (const QPoint pixel : {QPoint(200, 10), QPoint(10, 105)}) {
        EXPECT_EQ(QColor(image.pixel(pixel)), QColor(255, 0, 0)) << pixel.x() << "," << pixel.y();
    }
}
