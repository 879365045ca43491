/*
 * These tests drive a plan view, its zoom controller, its scene and a tooltip item through real Qt
 * events and check the state that results. The controller is tested alone first, with signal spies
 * counting what it reports. The fixture then joins controller, scene and view in a shown window,
 * so a wheel, key, touch or scroll bar change travels through the view into the controller and
 * back as a transform. Some updates wait for the event loop, so several checks pump events first.
 * Cursor tracking needs a real X pointer and therefore runs in a child process.
 */
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/plan_events.h"
#include "tarnix_widgets/plan_scene.h"
#include "tarnix_widgets/plan_tool_tip.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/plan_view.h"

#include "test_x_server.h"
#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <cmath>

namespace {

// One recorded zoom signal, unpacked from the untyped arguments that a signal spy stores.
struct PlanViewZoomChange
{
    double zoom;
    // Held as int so that a test table can use -1, which stands for no signal expected.
    int operation;
};

// Turns the spy's argument lists into plain values in the order the signals were sent. It reads
// two arguments by position, so it fits a signal that carries the zoom first and the operation
// second.
std::vector<PlanViewZoomChange> planViewChanges(const QSignalSpy &spy)
{
    std::vector<PlanViewZoomChange> out;
    for (const auto &args : spy)
        out.push_back({args.at(0).toDouble(), int(args.at(1).value<PlanTransformController::ZoomOperation>())});
    return out;
}

TEST(PlanTransformControllerTest, ActionsTextsAndShortcuts)
{
    // Widgets and their actions need a QApplication, so this comes before the controller is built.
    WidgetTestSupport::application();
    PlanTransformController controller;
    EXPECT_EQ(controller.zoom(), 100);
    EXPECT_EQ(controller.minimumZoom(), 20);
    EXPECT_EQ(controller.maximumZoom(), 400);
    EXPECT_EQ(controller.zoomStep, 5);
    const QList<QKeySequence> zoomIn = controller.zoomInAction()->shortcuts();
    // Fatal on purpose, because the two lines below index into the list.
    ASSERT_EQ(zoomIn.size(), 2);
    EXPECT_EQ(zoomIn[0], QKeySequence(QKeySequence::ZoomIn));
    // The second shortcut lets Ctrl and the equals key zoom in without Shift on keyboards where
    // plus is the shifted equals sign.
    EXPECT_EQ(zoomIn[1], QKeySequence(Qt::CTRL + Qt::Key_Equal));
    EXPECT_EQ(controller.zoomOutAction()->shortcut(), QKeySequence(QKeySequence::ZoomOut));
    EXPECT_EQ(controller.zoomActualAction()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_0));
    // With this context the shortcut fires when focus is in the widget that owns the action or in
    // one of its children, so two views in one window do not compete for the same keys.
    EXPECT_EQ(controller.zoomInAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_TRUE(controller.scrollDragAction()->isCheckable());
    EXPECT_TRUE(controller.scrollDragAction()->shortcut().isEmpty());
    EXPECT_EQ(controller.zoomInAction()->text(), "Zoom In");
    // The tooltip is the action text, three spaces and the shortcut in the platform's own
    // notation, so the expected string is built at run time rather than written out.
    EXPECT_EQ(controller.zoomInAction()->toolTip(),
              "Zoom In   " + QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText));
    EXPECT_EQ(controller.zoomActualAction()->toolTip(),
              "Zoom Actual   " + QKeySequence(Qt::CTRL + Qt::Key_0).toString(QKeySequence::NativeText));
    EXPECT_EQ(controller.scrollDragAction()->text(), "Scroll Drag");
}

TEST(PlanTransformControllerTest, ZoomClampsAndEnablesActions)
{
    WidgetTestSupport::application();
    PlanTransformController controller;
    QSignalSpy spy(&controller, &PlanTransformController::zoomLevelChanged);
    // 500 is above the limit of 400 and is cut to it, which also leaves nothing for the zoom in
    // action to do.
    controller.setZoomLevel(500, PlanTransformController::ZoomSet);
    EXPECT_EQ(controller.zoom(), 400);
    EXPECT_FALSE(controller.zoomInAction()->isEnabled());
    EXPECT_TRUE(controller.zoomOutAction()->isEnabled());
    // 450 is cut to 400 as well, and that is the zoom already set. The count stays at 1, which
    // shows that the comparison is made after clamping.
    controller.setZoomLevel(450, PlanTransformController::ZoomSet);
    EXPECT_EQ(spy.count(), 1);
    controller.setZoom(1);
    EXPECT_EQ(controller.zoom(), 20);
    EXPECT_FALSE(controller.zoomOutAction()->isEnabled());

    // Bad input never leaves a zoom that is no number.
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        // The zoom is 20 from the step before. NaN and both infinities must leave it there,
        // whether they arrive as a zoom or as a lower limit.
        controller.setZoom(bad);
        controller.setZoomLimits(bad, 400);
        EXPECT_EQ(controller.zoom(), 20);
    }
    // The limits are the wrong way round here. The test asks for nothing more than a finite zoom
    // afterwards.
    controller.setZoomLimits(400, 20);
    EXPECT_TRUE(std::isfinite(controller.zoom()));
    // Valid limits still take effect after the bad ones: 200 is cut to the new maximum of 50.
    controller.setZoomLimits(10, 50);
    controller.setZoom(200);
    EXPECT_EQ(controller.zoom(), 50);
}

TEST(PlanTransformControllerTest, StepsAndPresets)
{
    WidgetTestSupport::application();
    PlanTransformController controller;
    QSignalSpy spy(&controller, &PlanTransformController::zoomLevelChanged);
    // A step multiplies or divides by 1.05 instead of adding 5, so 100 becomes 105 and one step
    // out gives 100 again.
    controller.zoomInAction()->trigger();
    EXPECT_DOUBLE_EQ(controller.zoom(), 105);
    controller.zoomOutAction()->trigger();
    EXPECT_DOUBLE_EQ(controller.zoom(), 100);
    // Several steps compound: 100 * 1.05^3 is 115.7625, not 115.
    controller.zoomBy(3);
    EXPECT_DOUBLE_EQ(controller.zoom(), 100 * std::pow(1.05, 3));
    controller.zoomActualAction()->trigger();
    auto changes = planViewChanges(spy);
    // Two triggers, one zoomBy and one reset make four signals, so index 3 below is the reset.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].operation, PlanTransformController::ZoomStep);
    EXPECT_EQ(changes[3].operation, PlanTransformController::ZoomReset);
    EXPECT_EQ(changes[3].zoom, 100);

    // The lower limit must drop to 1 first, or the small presets and start zooms in the table
    // would be clamped to 20.
    controller.setZoomLimits(1, 400);
    // With a preset list in place the same two actions jump to the next listed value instead of
    // multiplying by the step.
    controller.zoomPresets = {1, 2, 5, 10, 20, 50, 100};
    // From 7, between two presets, zooming in goes to 10 and zooming out to 5. From 100, the last
    // preset, zooming in stays put although the limit is 400.
    struct Case
    {
        double from;
        bool in;
        double expected;
        // The operation the signal must carry, or -1 when the zoom must not change and no signal
        // may be sent.
        int operation;
    } cases[] = {
        {100, true, 100, -1},
        {100, false, 50, PlanTransformController::ZoomOutToPreset},
        {7, true, 10, PlanTransformController::ZoomInToPreset},
        {7, false, 5, PlanTransformController::ZoomOutToPreset},
        {1, false, 1, -1},
    };
    for (const Case &c : cases) {
        controller.setZoom(c.from);
        // Cleared after setZoom, because moving to the start value can send a signal of its own.
        spy.clear();
        (c.in ? controller.zoomInAction() : controller.zoomOutAction())->trigger();
        EXPECT_EQ(controller.zoom(), c.expected) << c.from << (c.in ? " in" : " out");
        changes = planViewChanges(spy);
        if (c.operation < 0) {
            EXPECT_TRUE(changes.empty());
        } else {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].operation, c.operation);
        }
    }
}

TEST(PlanTransformControllerTest, CentreIgnoresFuzzyEquals)
{
    WidgetTestSupport::application();
    PlanTransformController controller;
    QSignalSpy spy(&controller, &PlanTransformController::centerChanged);
    // Qt compares points with a tolerance, so 1e-14 counts as zero and the centre is taken as
    // unchanged. Without this, rounding noise could keep a view and its controller updating each
    // other.
    controller.setCenter(QPointF(0, 1e-14));
    EXPECT_EQ(spy.count(), 0);
    controller.setCenter(QPointF(10, 20));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toPointF(), QPointF(10, 20));
}

// Records the private events a view sends.
class PlanViewEventScene : public PlanScene
{
public:
    // Distances in scene units, in order of arrival.
    std::vector<QPointF> autoScrolls;
    int enters = 0;
    int leaves = 0;
    // Replaces the scene's own fit rectangle unless it is null.
    QRectF fit;

    // A rectangle counts as null when width and height are both zero, wherever it lies, so an
    // empty rectangle at (5, 5) also falls back to the base class.
    QRectF fitRect() const override { return fit.isNull() ? PlanScene::fitRect() : fit; }

protected:
    // Notes the event and then passes it on, so the base class still does its own work, such as
    // keeping track of the view under the mouse.
    bool event(QEvent *event) override
    {
        // The event types come from function calls and are no compile-time constants, so this is a
        // chain of ifs and not a switch.
        if (event->type() == ViewAutoScrollEvent::eventType())
            autoScrolls.push_back(static_cast<ViewAutoScrollEvent *>(event)->distance());
        else if (event->type() == GraphicsSceneEnterEvent::eventType())
            ++enters;
        else if (event->type() == GraphicsSceneLeaveEvent::eventType())
            ++leaves;
        return PlanScene::event(event);
    }
};

// Gives each test a shown 800 by 600 view on a scene centred on the origin, joined to a controller
// with its default limits.
class PlanViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Much larger than the view, so both scroll bars have room to move in either direction
        // from the middle.
        scene.setSceneRect(-2000, -2000, 4000, 4000);
        view.setTransformController(&controller);
        view.setScene(&scene);
        view.resize(800, 600);
        view.show();
        // Sizes and scroll ranges are settled once the window is exposed. A fatal failure here
        // skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
    }

    // Sends a vertical wheel turn straight to the viewport, where a scroll area receives its mouse
    // input. One notch is 120, and delivery is synchronous, so the effect can be checked on
    // return.
    void wheel(QPoint pos, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Declared first so that the application exists before the widgets are built. Members are
    // destroyed in reverse order, so the view goes before the scene and the controller it points
    // to.
    QApplication &app = WidgetTestSupport::application();
    PlanTransformController controller;
    PlanViewEventScene scene;
    PlanView view;
};

TEST_F(PlanViewTest, TransformIsThePureZoomScale)
{
    // Zoom is a percentage, so 250 becomes a scale of 2.5 with no rotation or shift. Scrolling is
    // kept out of the transform.
    controller.setZoom(250);
    EXPECT_EQ(view.transform(), QTransform::fromScale(2.5, 2.5));
    // Taking the controller away resets the view to scale 1 and must also cut the connection,
    // which the next zoom change proves.
    view.setTransformController(nullptr);
    EXPECT_EQ(view.transform(), QTransform());
    controller.setZoom(50);
    EXPECT_EQ(view.transform(), QTransform()) << "a dropped controller is no longer followed";
}

TEST_F(PlanViewTest, CentreSyncsBothWaysWithoutEcho)
{
    QSignalSpy centre(&controller, &PlanTransformController::centerChanged);
    controller.setCenter(QPointF(300, 200));
    // Scroll bars hold whole pixels, so the centre can miss the target by about one unit at zoom
    // 100.
    EXPECT_NEAR(view.mapToScene(view.viewport()->rect().center()).x(), 300, 1.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(centre.count(), 1) << "centring the view does not write back";

    // At zoom 100 one pixel is one scene unit, so moving the bar by 100 takes the centre from 300
    // to 400.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 100);
    // The scroll bar change is copied to the controller later, so code that reads the centre
    // straight after scrolling still gets the old one.
    EXPECT_EQ(centre.count(), 1) << "the copy waits for the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(centre.count(), 2);
    EXPECT_NEAR(controller.center().x(), 400, 1.5);
}

TEST_F(PlanViewTest, CtrlWheelZoomsAroundThePointer)
{
    // Well away from the middle of the view. Zooming around the view centre instead would visibly
    // shift the scene point under this position.
    const QPoint pointer(600, 150);
    const QPointF under = view.mapToScene(pointer);
    // 240 is two notches, and each is one step of 5 percent, so the zoom becomes 110.25.
    wheel(pointer, 240, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(controller.zoom(), 100 * 1.05 * 1.05);
    const QPointF after = view.mapToScene(pointer);
    EXPECT_NEAR(after.x(), under.x(), 1.0);
    EXPECT_NEAR(after.y(), under.y(), 1.0);

    // A zero delta changes nothing; neither does Ctrl and the wheel while hand dragging.
    const double zoom = controller.zoom();
    wheel(pointer, 0, Qt::ControlModifier);
    EXPECT_EQ(controller.zoom(), zoom);
    controller.scrollDragAction()->setChecked(true);
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);
    // The turn must be swallowed completely: it may not zoom, and it may not fall through to
    // ordinary scrolling either.
    const int v = view.verticalScrollBar()->value();
    wheel(pointer, 120, Qt::ControlModifier);
    EXPECT_EQ(controller.zoom(), zoom);
    EXPECT_EQ(view.verticalScrollBar()->value(), v);
}

TEST_F(PlanViewTest, ShiftWheelScrollsSideways)
{
    const int h = view.horizontalScrollBar()->value();
    const int v = view.verticalScrollBar()->value();
    // Shift sends the vertical turn to the horizontal bar. A negative delta raises the scroll
    // value, just as it does without Shift further down.
    wheel({400, 300}, -120, Qt::ShiftModifier);
    EXPECT_GT(view.horizontalScrollBar()->value(), h);
    EXPECT_EQ(view.verticalScrollBar()->value(), v);
    wheel({400, 300}, -120, Qt::NoModifier);
    EXPECT_GT(view.verticalScrollBar()->value(), v);
}

TEST_F(PlanViewTest, SpaceHoldsScrollDrag)
{
    // Focus comes first because the space key is handled as keyboard input of the view.
    view.setFocus();
    QTest::keyPress(view.viewport(), Qt::Key_Space);
    EXPECT_TRUE(controller.scrollDragAction()->isChecked());
    // Scene items must not react to the mouse while the hand drags, so interaction is off for as
    // long as the key is held.
    EXPECT_FALSE(view.isInteractive());
    QTest::keyRelease(view.viewport(), Qt::Key_Space);
    EXPECT_FALSE(controller.scrollDragAction()->isChecked());
    EXPECT_EQ(view.dragMode(), QGraphicsView::NoDrag);
}

TEST_F(PlanViewTest, SpaceWithAButtonDownKeepsTheDragMode)
{
    view.setFocus();
    // A drag may already be under way when a button is down, so pressing space must not change the
    // drag mode in the middle of it.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QTest::keyPress(view.viewport(), Qt::Key_Space);
    EXPECT_FALSE(controller.scrollDragAction()->isChecked());
    QTest::keyRelease(view.viewport(), Qt::Key_Space);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
}

TEST_F(PlanViewTest, DraggingNearAnEdgeAutoScrolls)
{
    // Builds the mouse events by hand so that the set of held buttons is explicit in each one,
    // since auto scrolling depends on it.
    auto send = [this](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    };
    // x = 3 is close to the left edge, yet hovering there without a button must not scroll.
    send(QEvent::MouseMove, {3, 300}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(view.autoScrollController().isScrolling()) << "no button is down";
    send(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {3, 300}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view.autoScrollController().isScrolling());
    // The button that went up is named, but the set of held buttons is already empty. That ends
    // the scrolling although the pointer is still at the edge.
    send(QEvent::MouseButtonRelease, {3, 300}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.autoScrollController().isScrolling());
}

TEST_F(PlanViewTest, FitRectNeverZoomsPastTheMaximum)
{
    // Without scroll bars the viewport is exactly 800 by 600 and stays so while zooming, which the
    // numbers below rely on.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.viewport()->size(), QSize(800, 600));
    view.fitRect(QRectF(95, 95, 10, 10));
    // The 10 by 10 rectangle is widened to 200 by 150 about its centre;
    // fitInView keeps two pixels free on each side.
    const QRectF shown = view.mapToScene(view.viewport()->rect()).boundingRect();
    EXPECT_NEAR(shown.center().x(), 100, 1.0);
    EXPECT_NEAR(shown.center().y(), 100, 1.0);
    // At the maximum of 400 percent the view shows 800 / 4 = 200 by 600 / 4 = 150 units. Less the
    // free pixels, the width allows 796 / 200 = 3.98 and the height 596 / 150 = 3.973. The smaller
    // one wins, giving about 397.3 percent.
    EXPECT_NEAR(controller.zoom(), 596.0 / 150 * 100, 0.01);
    EXPECT_NEAR(shown.width(), 800 / (596.0 / 150), 1.5);
    EXPECT_NEAR(shown.height(), 151, 1.5);
}

TEST_F(PlanViewTest, FitsWithoutAreaChangeNothing)
{
    controller.setZoom(150);
    view.fitRect(QRectF());
    // A height alone is not enough: with a width of 0 the scale would be a division by zero.
    view.fitRect(QRectF(10, 10, 0, 50));
    // The same request sent as an event has to pass the same check as the direct call.
    FitInViewRequestEvent request{QRectF()};
    QCoreApplication::sendEvent(&view, &request);
    scene.fit = QRectF(5, 5, 0, 0);
    // The override above is null and falls back to the scene's own fit rectangle, so the scene
    // rectangle is made empty too.
    scene.setSceneRect(QRectF(5, 5, 0, 0));
    view.zoomToFit();
    EXPECT_EQ(controller.zoom(), 150);
    EXPECT_TRUE(std::isfinite(view.transform().m11()));
}

TEST_F(PlanViewTest, ZoomToFitFillsTheViewportLessMargins)
{
    // Four times as wide as it is high, so the width decides the zoom and the height has space to
    // spare.
    scene.fit = QRectF(0, 0, 400, 100);
    view.zoomToFit();
    const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    // The margins take 10 pixels of the width. Space for a vertical scroll bar is kept free even
    // when none is shown, so a bar that appears after the fit does not cover the content. A
    // visible bar has already been taken out of the viewport width.
    const double width = view.viewport()->width() - 10 - (view.verticalScrollBar()->isVisible() ? 0 : extent);
    EXPECT_NEAR(controller.zoom(), width / 400 * 100, 1e-9);
    EXPECT_EQ(controller.center(), QPointF(200, 50));
}

TEST_F(PlanViewTest, FitRequestsBeforeTheFirstLayoutWait)
{
    // A second view on the same scene that has not been shown yet, so it has no final size to fit
    // to.
    PlanView fresh;
    PlanTransformController own;
    fresh.setTransformController(&own);
    scene.fit = QRectF(0, 0, 100, 100);
    fresh.setScene(&scene);
    fresh.zoomToFit();
    // The request is remembered instead of being worked out from a provisional size, and the zoom
    // stays at its default.
    EXPECT_TRUE(fresh.isZoomToFitPending());
    EXPECT_EQ(own.zoom(), 100);
    fresh.resize(400, 400);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_FALSE(fresh.isZoomToFitPending());
    const double fitted = own.zoom();
    // A 400 pixel view over 100 units could reach nearly 400 percent. The bound is loose because
    // margins and scroll bar width depend on the style.
    EXPECT_GT(fitted, 300);
    own.setZoom(100);
    // If the pending request were not cleared, this resize would fit again and overwrite the zoom
    // set by hand.
    fresh.resize(500, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(own.zoom(), 100) << "the fit ran once";
}

TEST_F(PlanViewTest, SceneRectModes)
{
    scene.setSceneRect(0, 0, 100, 50);
    // With 1 the margin is added on each side: 100 + 2 * 10 wide and 50 + 2 * 10 high.
    view.setSceneRectMargin(1, 10);
    EXPECT_EQ(view.sceneRect(), QRectF(-10, -10, 120, 70));
    // With 2 the size is multiplied about the centre: 300 by 150, starting one full width and
    // height before the scene.
    view.setSceneRectMargin(2, 3.0);
    EXPECT_EQ(view.sceneRect(), QRectF(-100, -50, 300, 150));
    // The view follows later changes of the scene rectangle and applies the margin anew: 10 * 3 =
    // 30, starting at -10.
    scene.setSceneRect(0, 0, 10, 10);
    EXPECT_EQ(view.sceneRect(), QRectF(-10, -10, 30, 30));
}

TEST_F(PlanViewTest, SendsAutoScrollEnterAndLeaveEvents)
{
    controller.setZoom(200);
    // The signal is emitted by hand, so no timer or real drag is needed. At 200 percent a pixel is
    // half a scene unit, so (10, -4) reaches the scene as (5, -2).
    emit view.autoScrollController().scrolled(QPoint(10, -4));
    ASSERT_EQ(scene.autoScrolls.size(), 1u);
    EXPECT_EQ(scene.autoScrolls[0], QPointF(5, -2));

    QEvent enter(QEvent::Enter);
    // Entering and leaving also set and clear the scene's record of the view under the mouse,
    // which items can ask for.
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_EQ(scene.enters, 1);
    EXPECT_EQ(scene.viewUnderMouse(), &view);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(scene.leaves, 1);
    EXPECT_EQ(scene.viewUnderMouse(), nullptr);
}

TEST_F(PlanViewTest, PinchZoomsFromTheStartZoom)
{
    // Registered for the life of the process, as a real device is.
    static QTouchDevice *const device = QTest::createTouchDevice();
    controller.setZoom(100);
    // Each statement sends one touch event when its temporary is destroyed. The fingers go from
    // 200 pixels apart to 240 and then 400, twice the start distance, so the zoom should end near
    // 200. The check accepts anything above 150.
    QTest::touchEvent(view.viewport(), device).press(0, QPoint(300, 300), view.viewport()).press(1, QPoint(500, 300), view.viewport());
    QTest::touchEvent(view.viewport(), device).move(0, QPoint(280, 300), view.viewport()).move(1, QPoint(520, 300), view.viewport());
    QTest::touchEvent(view.viewport(), device).move(0, QPoint(200, 300), view.viewport()).move(1, QPoint(600, 300), view.viewport());
    QTest::touchEvent(view.viewport(), device).release(0, QPoint(200, 300), view.viewport()).release(1, QPoint(600, 300), view.viewport());
    QCoreApplication::processEvents();
    EXPECT_GT(controller.zoom(), 150);
    EXPECT_TRUE(std::isfinite(controller.zoom()));
}

TEST_F(PlanViewTest, ZoomToFitActionText)
{
    EXPECT_EQ(view.zoomToFitAction()->text(), "Zoom To Fit");
    EXPECT_EQ(view.zoomToFitAction()->toolTip(),
              "Zoom To Fit   " + QKeySequence(Qt::CTRL + Qt::Key_F).toString(QKeySequence::NativeText));
}

TEST(PlanToolTipTest, CornersAndLook)
{
    WidgetTestSupport::application();
    PlanToolTip tip;
    tip.setText(QStringLiteral("12.5 m"));
    EXPECT_EQ(tip.brush().color(), QColor(166, 186, 207, 128));
    EXPECT_EQ(tip.textItem()->font().weight(), 75);
    // The tip keeps its size on screen whatever the zoom of the view.
    EXPECT_TRUE(tip.flags() & QGraphicsItem::ItemIgnoresTransformations);
    const QRectF text = tip.textItem()->boundingRect();
    // The frame follows the measured text, which depends on the font, so the expected size is
    // taken from the text item.
    EXPECT_EQ(tip.rect(), QRectF(0, 0, text.width() + 5, text.height() + 5));
    EXPECT_EQ(tip.textItem()->pos(), QPointF(dpiScaled(3), dpiScaled(3)));
    // The named corner is where the tip lies as seen from its position. For top left the frame
    // ends at the item's origin, so the tip sits above and to the left of the point it marks.
    tip.setCorner(Qt::TopLeftCorner);
    EXPECT_EQ(tip.rect().bottomRight(), QPointF(0, 0));
    tip.setCorner(Qt::TopRightCorner);
    EXPECT_EQ(tip.rect().bottomLeft(), QPointF(0, 0));
    tip.setCorner(Qt::BottomLeftCorner);
    EXPECT_EQ(tip.rect().topRight(), QPointF(0, 0));
}

} // namespace

namespace {

// Pumps events until the condition holds or five seconds have passed. The condition is tested once
// more at the end, so it must be cheap and free of side effects.
bool planViewWaitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

// Runs only as the child of CursorFollowsThePointerUnderX, on that X server.
TEST(PlanViewChild, PointerEntersAndLeaves)
{
    // In a normal run the variable is not set and the test passes without doing anything.
    if (!qEnvironmentVariableIsSet("TARNIX_PLAN_CURSOR_CHILD"))
        return;
    WidgetTestSupport::application();
    PlanViewEventScene scene;
    scene.setSceneRect(0, 0, 400, 300);
    PlanView view;
    view.setScene(&scene);
    view.setGeometry(100, 100, 400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Puts the pointer outside the window, which starts at (100, 100), so that the later move
    // really crosses the border and causes an enter event.
    QCursor::setPos(50, 50);
    // Set while the pointer is still outside. The view has to take the cursor over on entry and
    // drop it again on leaving.
    scene.setCursor(Qt::CrossCursor);
    QCursor::setPos(view.viewport()->mapToGlobal(QPoint(200, 150)));
    // Pointer moves come back from the X server as events, so the result can be seen only after
    // waiting.
    ASSERT_TRUE(planViewWaitFor([&] { return scene.viewUnderMouse() == &view; }));
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    QCursor::setPos(20, 20);
    ASSERT_TRUE(planViewWaitFor([&] { return scene.viewUnderMouse() == nullptr; }));
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    EXPECT_GE(scene.enters, 1);
    EXPECT_GE(scene.leaves, 1);
    // Marks that the body ran to its end. A fatal assertion returns earlier and leaves the marker
    // out, and the flush gets it into the parent's pipe.
    printf("plan-cursor-child-done\n");
    fflush(stdout);
}

TEST(PlanViewXTest, CursorFollowsThePointerUnderX)
{
    WidgetTestSupport::application();
    WidgetTestSupport::TestXServer server({"-screen", "0", "1024x768x24"});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb is in install-deps.sh";
    // The test name and the variable must match the child test above, or the child would run
    // nothing useful.
    const QString output = server.runChild("PlanViewChild.PointerEntersAndLeaves", "TARNIX_PLAN_CURSOR_CHILD");
    EXPECT_FALSE(output.startsWith("FAILED")) << output.toStdString();
    // The marker is checked as well, because a child that skipped its body would report no
    // failure.
    EXPECT_TRUE(output.contains("plan-cursor-child-done")) << output.toStdString();
}
