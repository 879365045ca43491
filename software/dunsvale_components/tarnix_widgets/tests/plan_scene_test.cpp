/*
 * Drives a PlanScene in a QGraphicsView with mouse, key, menu and enter events, and checks the
 * interaction state, the hooks called and the pixels drawn. PlanSceneRecorder logs hook calls in
 * order as PlanSceneCall records, and its public fields choose what some hooks answer.
 * PlanSceneTest owns the clock, scene and view, and sets the view up so that a viewport pixel
 * equals a scene unit, which lets tests use one set of coordinates for events, rectangles and
 * images. Click timing follows the fixture's own clock, while the commit timer of a drag runs in
 * real time.
 */
#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/plan_events.h"
#include "tarnix_widgets/plan_scene.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cfloat>

namespace {

// One logged hook call. What the points and the number mean depends on the hook: "apply" keeps its
// offset in the first point and the sequence and final flag in the second, while "select" keeps
// both corners and packs stage and modifiers into the number.
struct PlanSceneCall
{
    PlanSceneCall(std::string h, QPointF first = {}, QPointF second = {}, int v = 0)
        : hook(std::move(h)), a(first), b(second), value(v)
    {
    }
    std::string hook;
    QPointF a;
    QPointF b;
    int value;
};

// Records every hook call; the drag hooks act as a real tool would.
class PlanSceneRecorder : public PlanScene
{
public:
    std::vector<PlanSceneCall> calls;
    // Null by default, which means there is nothing to move; a test of dragging has to set it
    // before the press.
    QRectF dragRect;
    // While this is null the base class decides the limits.
    QRectF limits;
    bool previewAnswer = false;
    bool startDragOnPress = false;
    bool nudgeAnswer = true;
    int applyCount = 0;

    // Returns copies in call order, so a result stays as it was when later events add to the log
    // and has to be fetched again.
    std::vector<PlanSceneCall> named(const std::string &hook) const
    {
        std::vector<PlanSceneCall> out;
        for (const auto &c : calls)
            if (c.hook == hook)
                out.push_back(c);
        return out;
    }

    void interactionChanged(int oldId, int newId) override
    {
        calls.push_back({"changed", QPointF(oldId, newId), {}, newId});
    }
    void interactionPress(QGraphicsSceneMouseEvent *event, int count) override
    {
        calls.push_back({"press", event->scenePos(), {}, count});
        if (startDragOnPress) {
            // Starts the move from inside the press hook, as a tool would, and accepts the event
            // so that the press counts as taken.
            startMove(event);
            event->accept();
        }
    }
    void interactionMove(QGraphicsSceneMouseEvent *event) override { calls.push_back({"move", event->scenePos()}); }
    void interactionRelease(QGraphicsSceneMouseEvent *event) override
    {
        calls.push_back({"release", event->scenePos()});
    }
    void rubberBandSelect(const QPointF &first, const QPointF &second, Qt::KeyboardModifiers modifiers,
                          int stage) override
    {
        // Keyboard modifier flags sit in the top byte, so shifting by 24 leaves a number below
        // 1000. Stage 1 with Control, whose flag becomes 4, is stored as 1004, and dividing by
        // 1000 gives the stage back.
        calls.push_back({"select", first, second, stage * 1000 + int(modifiers >> 24)});
    }
    bool nudgeSelection(const QPointF &offset) override
    {
        calls.push_back({"nudge", offset});
        return nudgeAnswer;
    }
    void deleteSelection(Qt::KeyboardModifiers) override { calls.push_back({"delete"}); }
    QRectF movingRect() const override { return dragRect; }
    bool previewMove(QPointF &step, Qt::KeyboardModifiers) override
    {
        calls.push_back({"preview", step});
        return previewAnswer;
    }
    QRectF moveLimits(const QPointF &offset, const QRectF &rect) const override
    {
        return limits.isNull() ? PlanScene::moveLimits(offset, rect) : limits;
    }
    bool applyMove(const QPointF &offset, int sequence, bool final) override
    {
        ++applyCount;
        calls.push_back({"apply", offset, QPointF(sequence, final ? 1 : 0)});
        return true;
    }
    void moveFinished() override { calls.push_back({"finished"}); }

    using PlanScene::cancelMove;
    using PlanScene::clampedMoveOffset;
    using PlanScene::snapOffset;
};

// Records the keys that reach a focused item, that is QGraphicsScene's own key handling.
class PlanSceneKeyItem : public QGraphicsRectItem
{
public:
    // The scene gives keys to its focus item, and an item can take focus only with this flag.
    PlanSceneKeyItem() : QGraphicsRectItem(0, 0, 1, 1) { setFlag(ItemIsFocusable); }
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.push_back(event->key()); }
};

// A real scene in a real view, driven through the viewport.
class PlanSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WidgetTestSupport::application();
        scene.setSceneRect(0, 0, 400, 300);
        // Replaces the real clock with a number the test advances, so that click counting does not
        // depend on how fast the test runs.
        scene.setTickSource([this] { return now; });
        // With no frame, no scroll bars, alignment to the top left and a view as large as the
        // scene, the viewport point (50, 50) is the scene point (50, 50).
        view.setFrameStyle(0);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setScene(&scene);
        view.resize(400, 300);
        view.show();
        // A fatal failure here makes the test framework skip the test body, so no test reads
        // pixels from a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Names this view as the one under the mouse, which decides where the scene shows its tool
        // cursor.
        GraphicsSceneEnterEvent enter(&view, QPointF());
        QCoreApplication::sendEvent(&scene, &enter);
    }

    // The button is the one that changed, and the buttons are those held after the event. A press
    // therefore passes the same button twice, a move has no changed button, and a release has none
    // held.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *vp = view.viewport();
        QMouseEvent event(type, pos, vp->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(vp, &event);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, b, b, m);
    }
    void drag(QPoint p, Qt::MouseButtons b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, b, m);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(view.viewport(), Qt::Key(k), m); }

    // Members are built in this order before SetUp() runs, so the application must come first: a
    // QGraphicsView cannot be built without it. The view comes after the scene and is therefore
    // destroyed before it.
    QApplication &app = WidgetTestSupport::application();
    uint64_t now = 1000000;
    PlanSceneRecorder scene;
    QGraphicsView view;
};

TEST_F(PlanSceneTest, SelectionItemLookAndDefaults)
{
    QGraphicsRectItem *item = scene.selectionItem();
    // The highest possible z value keeps the selection rectangle above other items. Its cosmetic
    // pen of width zero draws a line one pixel wide at any zoom.
    EXPECT_EQ(item->zValue(), DBL_MAX);
    EXPECT_EQ(item->pen().color(), QColor(49, 106, 197));
    EXPECT_TRUE(item->pen().isCosmetic());
    EXPECT_EQ(item->pen().widthF(), 0.0);
    EXPECT_EQ(item->brush().color(), QColor(49, 106, 197, 70));
    // The item belongs to no scene while idle; it is added when a rubber band starts and taken out
    // when it ends.
    EXPECT_EQ(item->scene(), nullptr);
    EXPECT_EQ(scene.gridSpacing(), 10u);
    EXPECT_EQ(scene.gridSubdivisions(), 1u);
    EXPECT_EQ(scene.commitInterval, 250);
    EXPECT_EQ(PlanScene::minimumGridSpacing, 5);
    EXPECT_EQ(PlanScene::minorLineAlpha, 128);
}

TEST_F(PlanSceneTest, GridSettersIgnoreZeroAndRepeats)
{
    QSignalSpy spacing(&scene, &PlanScene::gridSpacingChanged);
    QSignalSpy subdivisions(&scene, &PlanScene::gridSubdivisionsChanged);
    // A spacing of zero is dropped, and 10 is already the current value, so neither emits a
    // signal.
    scene.setGridSpacing(0);
    scene.setGridSpacing(10);
    EXPECT_EQ(spacing.count(), 0);
    scene.setGridSpacing(20);
    ASSERT_EQ(spacing.count(), 1);
    EXPECT_EQ(spacing.at(0).at(0).toInt(), 20);
    // Zero subdivisions are not dropped like a zero spacing: they become 1, and that value is
    // reported.
    scene.setGridSubdivisions(0);
    ASSERT_EQ(subdivisions.count(), 1);
    EXPECT_EQ(subdivisions.at(0).at(0).toInt(), 1);
    EXPECT_EQ(scene.gridSubdivisions(), 1u);
}

TEST_F(PlanSceneTest, SetInteractionRefusesBuiltInIds)
{
    // Ids up to 127 are reserved for the scene's own interactions, so a request for one leaves the
    // state alone and calls no hook. 128 is accepted, and 0 goes back to idle.
    for (int id : {2, -1, 1, 127}) {
        scene.setInteraction(id);
        EXPECT_EQ(scene.interaction(), 0) << id;
    }
    EXPECT_TRUE(scene.calls.empty());
    scene.setInteraction(128);
    ASSERT_EQ(scene.named("changed").size(), 1u);
    EXPECT_EQ(scene.named("changed")[0].a, QPointF(0, 128));
    scene.setInteraction(3);
    EXPECT_EQ(scene.interaction(), 128);
    scene.setInteraction(0);
    EXPECT_EQ(scene.interaction(), 0);
}

TEST_F(PlanSceneTest, RubberBandWiggleSelectsNothing)
{
    press({50, 50});
    EXPECT_EQ(scene.interaction(), 1);
    EXPECT_EQ(scene.selectionItem()->scene(), &scene);
    // One pixel is below the drag threshold, so the interaction stays at 1, the pressed state, and
    // does not become 2, the dragging state.
    drag({51, 50});
    EXPECT_EQ(scene.interaction(), 1);
    release({51, 50});
    EXPECT_EQ(scene.interaction(), 0);
    EXPECT_TRUE(scene.named("select").empty());
    EXPECT_EQ(scene.named("release").size(), 1u);
    EXPECT_EQ(scene.selectionItem()->scene(), nullptr);
}

TEST_F(PlanSceneTest, RubberBandDragSelectsAtReleaseAndLiveStages)
{
    scene.liveSelection = true;
    // Control is held at the press and absent from the later events, yet both selections report
    // it: the modifiers are those of the press.
    press({50, 50}, Qt::LeftButton, Qt::ControlModifier);
    drag({120, 90}, Qt::LeftButton);
    EXPECT_EQ(scene.interaction(), 2);
    EXPECT_EQ(scene.selectionItem()->rect(), QRectF(50, 50, 70, 40));
    // The right button's release belongs to no interaction.
    release({120, 90}, Qt::RightButton);
    EXPECT_EQ(scene.interaction(), 2);
    release({120, 90}, Qt::LeftButton);
    const auto selects = scene.named("select");
    ASSERT_EQ(selects.size(), 2u);
    // Stage 0 is the live selection during the drag and stage 1 the final one at release.
    EXPECT_EQ(selects[0].value, 0 * 1000 + int(Qt::ControlModifier >> 24));
    EXPECT_EQ(selects[1].value, 1 * 1000 + int(Qt::ControlModifier >> 24));
    EXPECT_EQ(selects[1].a, QPointF(50, 50));
    EXPECT_EQ(selects[1].b, QPointF(120, 90));
    EXPECT_EQ(scene.interaction(), 0);
    EXPECT_EQ(scene.selectionItem()->scene(), nullptr);
}

TEST_F(PlanSceneTest, EscapeCancelsRubberBandAndStillReachesTheScene)
{
    // Once added, the item is owned by the scene. It holds the focus to show that Escape is passed
    // on after it has cancelled the rubber band.
    PlanSceneKeyItem *focus = new PlanSceneKeyItem;
    scene.addItem(focus);
    scene.setFocusItem(focus);
    view.setFocus();
    press({50, 50});
    drag({120, 90});
    ASSERT_EQ(scene.interaction(), 2);
    key(Qt::Key_Escape);
    const auto selects = scene.named("select");
    ASSERT_EQ(selects.size(), 1u);
    // Stage 2 is a cancelled selection. Both corners are the press point, so the hook receives an
    // empty rectangle.
    EXPECT_EQ(selects[0].value / 1000, 2);
    EXPECT_EQ(selects[0].a, QPointF(50, 50));
    EXPECT_EQ(selects[0].b, QPointF(50, 50));
    EXPECT_EQ(scene.interaction(), 0);
    EXPECT_EQ(scene.selectionItem()->scene(), nullptr);
    EXPECT_EQ(focus->keys, std::vector<int>{Qt::Key_Escape});
    // The release after the abort goes to the idle hooks.
    release({120, 90});
    EXPECT_EQ(scene.named("release").size(), 1u);
}

TEST_F(PlanSceneTest, ZoomRectangleAsksTheViewToFit)
{
    // Notes the fit requests that reach the view. The filter returns false, so the events still go
    // on to the view itself.
    struct FitSpy : QObject
    {
        std::vector<QRectF> rects;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == FitInViewRequestEvent::eventType())
                rects.push_back(static_cast<FitInViewRequestEvent *>(e)->rect());
            return false;
        }
    } spy;
    view.installEventFilter(&spy);
    press({100, 100}, Qt::MiddleButton);
    EXPECT_EQ(scene.interaction(), 5);
    drag({200, 150}, Qt::MiddleButton);
    EXPECT_EQ(scene.interaction(), 6);
    release({200, 150}, Qt::MiddleButton);
    EXPECT_EQ(scene.interaction(), 0);
    ASSERT_EQ(spy.rects.size(), 1u);
    EXPECT_EQ(spy.rects[0], QRectF(100, 100, 100, 50));
    std::vector<int> changes;
    for (const auto &c : scene.named("changed"))
        changes.push_back(c.value);
    EXPECT_EQ(changes, (std::vector<int>{5, 6, 0}));
}

TEST_F(PlanSceneTest, ContextMenuWaitsForTheInteraction)
{
    // The item covers the whole scene, so a menu request at (60, 60) reaches it unless the scene
    // holds it back.
    struct MenuItem : QGraphicsRectItem
    {
        MenuItem() : QGraphicsRectItem(0, 0, 400, 300) {}
        int menus = 0;
        void contextMenuEvent(QGraphicsSceneContextMenuEvent *) override { ++menus; }
    };
    auto *item = new MenuItem;
    scene.addItem(item);
    scene.rubberBandEnabled = true;
    auto menu = [this] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(60, 60), view.viewport()->mapToGlobal(QPoint(60, 60)));
        QApplication::sendEvent(view.viewport(), &event);
    };
    // The item takes no press, so the left button starts a rubber band over it.
    press({50, 50});
    drag({120, 90});
    ASSERT_EQ(scene.interaction(), 2);
    menu();
    EXPECT_EQ(item->menus, 0);
    release({120, 90});
    menu();
    EXPECT_EQ(item->menus, 1);
}

TEST_F(PlanSceneTest, ClickCountingFollowsButtonPlaceAndTime)
{
    // Read from the platform, because the steps test both sides of this limit: a press exactly one
    // interval later still counts, and one millisecond more starts again at 1.
    const int interval = QApplication::doubleClickInterval();
    struct Step
    {
        QPoint pos;
        Qt::MouseButton button;
        uint64_t advance;
        int expected;
    } steps[] = {
        {{50, 50}, Qt::LeftButton, 0, 1},
        {{51, 51}, Qt::LeftButton, 10, 2},
        {{50, 50}, Qt::LeftButton, uint64_t(interval), 3},
        {{53, 50}, Qt::LeftButton, 10, 1},         // 3 px away restarts
        {{53, 50}, Qt::RightButton, 10, 1},        // another button restarts
        {{53, 50}, Qt::RightButton, uint64_t(interval) + 1, 1}, // too late
    };
    for (const Step &s : steps) {
        now += s.advance;
        press(s.pos, s.button);
        release(s.pos, s.button);
        EXPECT_EQ(scene.clickCount(), s.expected) << s.pos.x() << " " << s.advance;
    }
    // A double click right after its press is that press again, and is dropped.
    const size_t presses = scene.named("press").size();
    // Ten milliseconds after the counted press, the double click is taken for that same press.
    // After 60 more it is a click of its own, logged as a press and raising the count to 2.
    now += 10;
    mouse(QEvent::MouseButtonDblClick, {53, 50}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(scene.named("press").size(), presses);
    now += 60;
    mouse(QEvent::MouseButtonDblClick, {53, 50}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(scene.named("press").size(), presses + 1);
    EXPECT_EQ(scene.clickCount(), 2);
}

TEST_F(PlanSceneTest, ArrowKeysNudgeByGridOrFineStep)
{
    // With grid style 0 or with Shift held the step is one unit; with grid styles 1 and 2 it is
    // the grid spacing of 10. Up and left are negative.
    struct Case
    {
        int gridStyle;
        int key;
        Qt::KeyboardModifiers modifiers;
        QPointF offset;
    } cases[] = {
        {0, Qt::Key_Left, Qt::NoModifier, {-1, 0}},
        {1, Qt::Key_Up, Qt::NoModifier, {0, -10}},
        {1, Qt::Key_Right, Qt::ShiftModifier, {1, 0}},
        {2, Qt::Key_Down, Qt::NoModifier, {0, 10}},
    };
    view.setFocus();
    for (const Case &c : cases) {
        // Changing the style and sending the key happen on one scene for all cases, so the log is
        // emptied to leave a single nudge per case.
        scene.calls.clear();
        scene.setGridStyle(c.gridStyle);
        key(c.key, c.modifiers);
        const auto nudges = scene.named("nudge");
        ASSERT_EQ(nudges.size(), 1u);
        EXPECT_EQ(nudges[0].a, c.offset);
    }
    scene.calls.clear();
    key(Qt::Key_Delete);
    key(Qt::Key_Backspace);
    EXPECT_EQ(scene.named("delete").size(), 2u);
}

TEST_F(PlanSceneTest, ItemDragLocksAxisCommitsAndClamps)
{
    scene.startDragOnPress = true;
    scene.dragRect = QRectF(40, 40, 20, 20);
    scene.limits = QRectF(0, 0, 100, 100);
    scene.previewAnswer = true;
    press({50, 50});
    EXPECT_EQ(scene.interaction(), 7);
    drag({51, 50});
    EXPECT_TRUE(scene.named("preview").empty()) << "below the drag threshold";
    // The pointer is (8, -6) from the press. Alt locks the drag to the axis with the larger
    // distance, so y is held at zero and the preview receives (8, 0).
    drag({58, 44}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(scene.axisLock(), 1);
    ASSERT_EQ(scene.named("preview").size(), 1u);
    EXPECT_EQ(scene.named("preview")[0].a, QPointF(8, 0));
    // As the platform sends it: the state before the release, which the event flips.
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(&scene, &altUp);
    EXPECT_EQ(scene.axisLock(), 0);
    // The commit timer applies what was reached so far, with the drag's number.
    QTest::qWait(scene.commitInterval + 150);
    auto applies = scene.named("apply");
    ASSERT_EQ(applies.size(), 1u);
    EXPECT_EQ(applies[0].a, QPointF(8, 0));
    // The second point holds sequence 0 and a final flag of 0, since the drag is still going on.
    EXPECT_EQ(applies[0].b, QPointF(0, 0));
    // Far past the limits: the rectangle at 48..68 may move 32 more at most.
    drag({300, 60});
    release({300, 60});
    applies = scene.named("apply");
    ASSERT_EQ(applies.size(), 2u);
    // Offsets count from the previous apply, not from the press. Eight units are already applied,
    // and the right edge at 68 has 32 left to the limit of 100; y is unlocked now and follows the
    // pointer by 10. The recorder still reports its rectangle at 40 to 60, so the scene has to
    // account for the applied part itself.
    EXPECT_EQ(applies[1].a, QPointF(32, 10));
    EXPECT_EQ(applies[1].b, QPointF(0, 1));
    EXPECT_EQ(scene.named("finished").size(), 1u);
    // The number goes up when a drag ends, so the applies of one drag share a number that the next
    // drag does not use.
    EXPECT_EQ(scene.moveSequence(), 1);
    EXPECT_EQ(scene.interaction(), 0);
}

TEST_F(PlanSceneTest, DragWithEmptyMovingRectMovesNothing)
{
    scene.startDragOnPress = true;
    // The moving rectangle was left null, so the drag runs its course without a preview or an
    // apply, and the release still returns the scene to idle.
    press({50, 50});
    drag({80, 80});
    drag({90, 90});
    release({90, 90});
    EXPECT_TRUE(scene.named("preview").empty());
    EXPECT_TRUE(scene.named("apply").empty());
    EXPECT_EQ(scene.interaction(), 0);
    EXPECT_EQ(scene.named("release").size(), 1u);
}

TEST_F(PlanSceneTest, CancelMoveDropsThePendingOffset)
{
    scene.startDragOnPress = true;
    scene.dragRect = QRectF(40, 40, 20, 20);
    press({50, 50});
    drag({70, 70});
    // The drag has a pending offset of (20, 20). A further step of 500 is cut so that the total
    // stays at 400 - 60 = 340, which leaves 340 - 20 = 320 for the step; it is passed by reference
    // to return that.
    QPointF step(500, 0);
    const QPointF clamped = scene.clampedMoveOffset(step);
    // The scene rectangle is the default limit: the rectangle ends at 60 of 400.
    EXPECT_EQ(clamped, QPointF(340, 20));
    EXPECT_EQ(step, QPointF(320, 0));
    scene.cancelMove();
    EXPECT_EQ(scene.interaction(), 0);
    EXPECT_TRUE(scene.named("apply").empty());
    // The finished hook runs for a cancelled move too, although nothing was applied.
    EXPECT_EQ(scene.named("finished").size(), 1u);
}

TEST_F(PlanSceneTest, SnapOffsetRoundsToGridWithinTolerance)
{
    // The offset is corrected so that point plus offset lands on a multiple of the step. From 13
    // and an offset of 10 the target is 23, which rounds to 20 and gives 7. The step is the last
    // argument if set, else the grid spacing when snapping is on, else one unit: 13 with step 4
    // goes to 12. A tolerance of zero means no limit; otherwise a correction beyond it is left
    // out.
    struct Case
    {
        bool snapToGrid;
        int tolerance;
        QPointF point;
        QPointF offset;
        double step;
        QPointF expected;
    } cases[] = {
        {false, 0, {3.4, 7.6}, {0, 0}, 0, {-0.4, 0.4}},
        {true, 0, {13, 27}, {0, 0}, 0, {-3, 3}},
        {true, 0, {13, 27}, {10, 0}, 0, {7, 3}},
        {false, 0, {13, 27}, {0, 0}, 4, {-1, 1}},
        {true, 2, {13, 27}, {0, 0}, 0, {0, 0}}, // 3 units at scale 1 exceed 2 px
        {true, 4, {13, 21}, {0, 0}, 0, {-3, -1}},
    };
    for (const Case &c : cases) {
        scene.setSnapToGrid(c.snapToGrid);
        scene.snapTolerance = c.tolerance;
        QPointF offset = c.offset;
        scene.snapOffset(c.point, offset, c.step);
        EXPECT_NEAR(offset.x(), c.expected.x(), 1e-9) << c.point.x();
        EXPECT_NEAR(offset.y(), c.expected.y(), 1e-9) << c.point.y();
    }
}

TEST_F(PlanSceneTest, ToolCursorFollowsEnterAndLeave)
{
    // This view does not show the scene; naming it in the enter event is enough to move the tool
    // cursor to it and give the first view its arrow back.
    QGraphicsView other;
    scene.setCursor(Qt::CrossCursor);
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    GraphicsSceneEnterEvent enter(&other, QPointF());
    QCoreApplication::sendEvent(&scene, &enter);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(other.cursor().shape(), Qt::CrossCursor);
    GraphicsSceneLeaveEvent leave(&other);
    QCoreApplication::sendEvent(&scene, &leave);
    EXPECT_EQ(other.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(scene.viewUnderMouse(), nullptr);
}

// Columns of one image row that carry the grid colour, by alpha over white.
std::vector<int> planSceneGridColumns(const QImage &image, int row, int maxValue)
{
    std::vector<int> columns;
    // Black at alpha 128 over white comes out near 127. A maximum of 10 therefore finds
    // full-strength lines only, and 140 finds the minor lines as well. Equal channels rule out
    // coloured pixels.
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, row);
        if (c.red() <= maxValue && c.red() == c.green() && c.green() == c.blue())
            columns.push_back(x);
    }
    return columns;
}

TEST_F(PlanSceneTest, LineGridDropsEdgesAndHidesCloseMinorLines)
{
    scene.setBackgroundColour(Qt::white);
    scene.setGridStyle(1);
    // Row 155 lies between the horizontal lines at 150 and 160, so dark pixels in it come from
    // vertical lines.
    QImage image = view.grab().toImage();
    // Spacing 10 over 400 units: 39 inner lines, none on the border, all
    // major with one subdivision.
    std::vector<int> dark = planSceneGridColumns(image, 155, 10);
    ASSERT_EQ(dark.size(), 39u);
    EXPECT_EQ(dark.front(), 10);
    EXPECT_EQ(dark.back(), 390);

    scene.setGridSubdivisions(5);
    image = view.grab().toImage();
    dark = planSceneGridColumns(image, 155, 10);
    // With five subdivisions each fifth line is a major one, 50 units apart. The wider limit below
    // finds these 7 and the 32 minor lines, again 39.
    EXPECT_EQ(dark, (std::vector<int>{50, 100, 150, 200, 250, 300, 350}));
    std::vector<int> grey = planSceneGridColumns(image, 155, 140);
    EXPECT_EQ(grey.size(), 39u) << "minor lines at alpha 128";

    // At scale 0.3 minor lines are 3 px apart and hidden; majors turn faint.
    view.setTransform(QTransform::fromScale(0.3, 0.3));
    // Minor lines would be 10 * 0.3 = 3 pixels apart, under the minimum of 5, while major lines
    // are 15 apart and stay. Row 40 falls between the horizontal lines at 30 and 45.
    image = view.grab().toImage();
    EXPECT_TRUE(planSceneGridColumns(image, 40, 10).empty());
    grey = planSceneGridColumns(image, 40, 140);
    EXPECT_EQ(grey.size(), 7u);
}

// A stored spacing past the range of an int is wider than any plan: no line
// falls inside, and drawing ends at once.
TEST_F(PlanSceneTest, LineGridWiderThanAnyPlanDrawsNoLine)
{
    scene.setBackgroundColour(Qt::white);
    scene.setGridStyle(1);
    // The values lie on both sides of the largest int, 0x7FFFFFFF. As an int the larger ones would
    // turn negative, and a loop stepping by such a spacing might not end. Five subdivisions also
    // push the major spacing past 32 bits.
    for (const uint32_t spacing : {0x7FFFFFFFu, 0x80000000u, 0x80000001u, 3000000000u, 0xFFFFFFFFu}) {
        for (const uint32_t subdivisions : {1u, 5u}) {
            SCOPED_TRACE(std::to_string(spacing) + " by " + std::to_string(subdivisions));
            scene.setGridSpacing(spacing);
            scene.setGridSubdivisions(subdivisions);
            const QImage image = view.grab().toImage();
            EXPECT_TRUE(planSceneGridColumns(image, 155, 10).empty());
            EXPECT_TRUE(planSceneGridColumns(image, 155, 140).empty());
        }
    }
    // An ordinary spacing draws again afterwards. The line at 400 would be on the border and is
    // left out.
    scene.setGridSpacing(100);
    scene.setGridSubdivisions(1);
    EXPECT_EQ(planSceneGridColumns(view.grab().toImage(), 155, 10), (std::vector<int>{100, 200, 300}));
}

TEST_F(PlanSceneTest, BackgroundFillsSurroundAndDots)
{
    // The scene now starts at x = 100 while the view still shows 0 to 400, so the first hundred
    // columns lie outside it and show the canvas brush.
    scene.setSceneRect(100, 0, 300, 300);
    scene.setCanvasBrush(QColor(Qt::red));
    scene.setBackgroundColour(Qt::white);
    scene.setGridStyle(2);
    scene.setGridSpacing(50);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setSceneRect(0, 0, 400, 300);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 150), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(225, 125), QColor(Qt::white));
    // Dots sit where multiples of 50 cross. This one is a single pixel wide, since its right
    // neighbour is background again.
    EXPECT_EQ(image.pixelColor(250, 150), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(251, 150), QColor(Qt::white));
}

class PlanSceneSolidLayer : public CompositableLayer
{
public:
    QColor colour = Qt::green;
    void paint(QPainter *painter) override { painter->fillRect(geometry(), colour); }
};

TEST_F(PlanSceneTest, CompositorLayersPaintInsideTheSceneRect)
{
    scene.setBackgroundColour(Qt::white);
    auto compositor = std::make_shared<LayerCompositor>();
    auto layer = compositor->addLayer<PlanSceneSolidLayer>();
    layer->setGeometry(QRectF(100, 100, 50, 50));
    scene.setLayerCompositor(compositor);
    EXPECT_EQ(view.grab().toImage().pixelColor(120, 120), QColor(Qt::green));
    // Passing null removes the layers from the drawing and releases the scene's share, which
    // leaves the local pointer as the one owner.
    scene.setLayerCompositor(nullptr);
    EXPECT_EQ(view.grab().toImage().pixelColor(120, 120), QColor(Qt::white));
    EXPECT_EQ(compositor.use_count(), 1) << "the scene let go of it";
}

TEST_F(PlanSceneTest, RubberBandIsDrawnInTheSelectionColour)
{
    scene.setBackgroundColour(Qt::white);
    press({50, 50});
    drag({150, 150});
    const QImage image = view.grab().toImage();
    const QColor inner = image.pixelColor(100, 100);
    // alpha 70 of (49, 106, 197) over white
    EXPECT_NEAR(inner.red(), 255 - (255 - 49) * 70 / 255, 2);
    EXPECT_NEAR(inner.blue(), 255 - (255 - 197) * 70 / 255, 2);
    // Column 50 is the left edge of the band, where the opaque pen covers the fill.
    EXPECT_EQ(image.pixelColor(50, 100), QColor(49, 106, 197));
    release({150, 150});
}

} // namespace
