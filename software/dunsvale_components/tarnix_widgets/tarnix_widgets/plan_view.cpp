/*
 * Couples a graphics view to the zoom model in both directions. The model's zoom and centre
 * signals change the transform and scroll position, while scrolling and resizing write the
 * viewport's middle back to the model. Two flags break the circle: m_adjusting marks scrolling
 * done by the view's own code, which queues no write, and m_syncingCentre marks a write by this
 * view, whose signal must not recentre it. Fits asked for while a resize is pending are stored and
 * carried out in resizeEvent.
 */
#include "tarnix_widgets/plan_view.h"

#include "tarnix_widgets/plan_events.h"
#include "tarnix_widgets/plan_scene.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/screen_utilities.h"

#include <QAction>
#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace Tarnix {

namespace {

bool planViewHasArea(const QRectF &rect)
{
    return std::isfinite(rect.width()) && std::isfinite(rect.height()) && std::isfinite(rect.x()) &&
           std::isfinite(rect.y()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace

PlanView::PlanView(QWidget *parent)
    : TranslatableWidget<QGraphicsView, Ui::NoForm>(parent), m_autoScroll(this), m_zoomToFitAction(new QAction(this))
{
    setFrameStyle(0);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    setResizeAnchor(AnchorViewCenter);
    grabGesture(Qt::PinchGesture);
    // Pinches are recognised from the touch points the viewport receives.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    m_centreSyncTimer.setParent(this);
    m_centreSyncTimer.setSingleShot(true);
    // With a zero interval the timer fires once control is back in the event loop, so a burst of
    // scrolls ends in one centre update.
    m_centreSyncTimer.setInterval(0);
    connect(&m_centreSyncTimer, &QTimer::timeout, this, &PlanView::syncCentre);
    connect(&m_autoScroll, &AutoScrollController::scrolled, this, &PlanView::onAutoScrolled);
    m_zoomToFitAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_F));
    connect(m_zoomToFitAction, &QAction::triggered, this, &PlanView::zoomToFit);
    auto *selectAll = new QShortcut(QKeySequence::SelectAll, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] {
        if (auto *plan = qobject_cast<PlanScene *>(m_scene.data()))
            plan->selectAll();
    });
}

void PlanView::retranslateUi()
{
    m_zoomToFitAction->setText(QCoreApplication::translate("PlanView", "Zoom To Fit"));
    m_zoomToFitAction->setToolTip(QString());
    setToolTipWithShortcut(m_zoomToFitAction, QKeySequence(), QString());
    if (m_controller)
        m_controller->retranslate();
}

void PlanView::applyZoomTransform()
{
    // The whole transform is replaced, not multiplied, so rounding does not build up. A zoom of
    // 250 gives scale 2.5.
    const double scale = m_controller ? m_controller->zoom() / 100 : 1.0;
    setTransform(QTransform::fromScale(scale, scale));
}

void PlanView::setTransformController(PlanTransformController *controller)
{
    if (controller == m_controller)
        return;
    // Drops a centre sync queued under the old model, which would otherwise write into the new
    // one.
    m_centreSyncTimer.stop();
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        // The drag action is a sender of its own; cutting the model's signals alone would leave
        // the old action switching this view's drag mode.
        disconnect(m_controller->scrollDragAction(), nullptr, this, nullptr);
    }
    m_controller = controller;
    if (m_scene)
        applyZoomTransform();
    if (m_controller) {
        connect(m_controller, &PlanTransformController::zoomLevelChanged, this, &PlanView::onZoomLevelChanged);
        connect(m_controller, &PlanTransformController::centerChanged, this, &PlanView::onCenterChanged);
        connect(m_controller->scrollDragAction(), &QAction::toggled, this, &PlanView::onScrollDragToggled);
        // toggled reports changes alone, so the action's present state is taken over by hand.
        onScrollDragToggled(m_controller->scrollDragAction()->isChecked());
    } else {
        onScrollDragToggled(false);
    }
}

void PlanView::onScrollDragToggled(bool on)
{
    if (on == (dragMode() == ScrollHandDrag))
        return;
    setDragMode(on ? ScrollHandDrag : NoDrag);
    // While the hand drags the canvas, the scene's items must not react to the same mouse events.
    setInteractive(!on);
}

void PlanView::onZoomLevelChanged()
{
    if (!m_scene)
        return;
    setTransformationAnchor(AnchorViewCenter);
    applyZoomTransform();
    setTransformationAnchor(AnchorUnderMouse);
}

void PlanView::onCenterChanged(const QPointF &point)
{
    if (!m_scene)
        return;
    // The model's centre is newer than what the queued sync would write. That also goes for
    // changes made by this view, so the stop comes before the flag test.
    m_centreSyncTimer.stop();
    if (m_syncingCentre)
        return;
    // The scroll range may keep centerOn from reaching the point; without the flag that limited
    // position would be written into the model.
    m_adjusting = true;
    centerOn(point);
    m_adjusting = false;
}

void PlanView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (!m_adjusting && !m_centreSyncTimer.isActive())
        m_centreSyncTimer.start();
}

void PlanView::syncCentre()
{
    if (!m_controller)
        return;
    m_syncingCentre = true;
    m_controller->setCenter(mapToScene(viewport()->rect().center()));
    m_syncingCentre = false;
}

QPointF PlanView::cursorScenePos() const
{
    return mapToScene(viewport()->mapFromGlobal(QCursor::pos()));
}

void PlanView::setScene(QGraphicsScene *scene)
{
    if (scene == m_scene)
        return;
    m_centreSyncTimer.stop();
    if (m_scene) {
        disconnect(m_scene, nullptr, this, nullptr);
        // The old scene hears of the leave while the view still shows it. sendEvent runs at once,
        // so the event can live on the stack.
        if (underMouse()) {
            GraphicsSceneLeaveEvent leave(this);
            QCoreApplication::sendEvent(m_scene, &leave);
        }
    }
    m_scene = scene;
    QGraphicsView::setScene(scene);
    if (scene) {
        // Keeps Qt from scrolling towards the pointer while margin and zoom are applied. Both come
        // before the centring because they decide how far the view can scroll.
        setTransformationAnchor(NoAnchor);
        applySceneRectMargin();
        applyZoomTransform();
        if (m_controller)
            onCenterChanged(m_controller->center());
        if (underMouse()) {
            GraphicsSceneEnterEvent enter(this, cursorScenePos());
            QCoreApplication::sendEvent(scene, &enter);
        }
        setTransformationAnchor(AnchorUnderMouse);
        connect(scene, &QGraphicsScene::sceneRectChanged, this, &PlanView::applySceneRectMargin);
    } else {
        resetTransform();
        setTransformationAnchor(NoAnchor);
    }
}

void PlanView::setSceneRectMargin(int mode, double margin)
{
    if (mode == m_sceneRectMode && margin == m_sceneRectMargin)
        return;
    m_sceneRectMode = mode;
    m_sceneRectMargin = margin;
    applySceneRectMargin();
}

void PlanView::applySceneRectMargin()
{
    // Starting from the scene's rect, not the view's widened one, keeps repeated calls from adding
    // up. For a scene rect of 100 by 50 at (0, 0), mode 1 with margin 10 gives (-10, -10, 120,
    // 70), and mode 2 with margin 3 gives (-100, -50, 300, 150). Other modes change nothing.
    const QRectF r = m_scene ? m_scene->sceneRect() : sceneRect();
    const double m = m_sceneRectMargin;
    if (m_sceneRectMode == 1)
        setSceneRect(r.x() - m, r.y() - m, r.width() + 2 * m, r.height() + 2 * m);
    else if (m_sceneRectMode == 2)
        setSceneRect(r.x() - r.width(), r.y() - r.height(), m * r.width(), m * r.height());
}

void PlanView::zoomToFit()
{
    m_pendingFitRect.reset();
    // The viewport still has its old size here, so the fit waits for resizeEvent.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        m_zoomToFitPending = true;
        return;
    }
    if (!m_scene)
        return;
    auto *plan = qobject_cast<PlanScene *>(m_scene.data());
    const QRectF r = plan ? plan->fitRect() : m_scene->sceneRect();
    m_zoomToFitPending = false;
    // An empty scene has nothing to fit; dividing by it would break the zoom.
    if (!planViewHasArea(r))
        return;
    setTransformationAnchor(NoAnchor);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Room is kept for a scroll bar that is hidden now, because the new zoom may bring it in; a
    // visible one has already narrowed the viewport.
    const int right = fitMargin + (verticalScrollBar()->isVisible() ? 0 : extent);
    const int bottom = fitMargin + (horizontalScrollBar()->isVisible() ? 0 : extent);
    const QRectF a = QRectF(viewport()->rect()).adjusted(fitMargin, fitMargin, -right, -bottom);
    // Picks the smaller of the two scales so that the whole rect fits. With fitMargin 5, a
    // viewport of 800 by 600 and hidden bars 15 wide leave 775 by 575; a rect of 400 by 100 is
    // then limited by its width, at 775 / 400 or 193.75 percent.
    const double scale = r.width() / r.height() < a.width() / a.height() ? a.height() / r.height()
                                                                          : a.width() / r.width();
    if (m_controller) {
        m_controller->setZoom(scale * 100);
        // Scroll bars that the new zoom brings or removes come in a queued
        // call; the viewport they resize keeps its top left, which would
        // push the canvas off centre after the centring below.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        m_controller->setCenter(r.center());
    } else {
        centerOn(r.center());
    }
    setTransformationAnchor(AnchorUnderMouse);
}

void PlanView::fitRect(const QRectF &rect)
{
    // The latest request wins: a waiting zoomToFit is dropped here, just as zoomToFit drops a
    // waiting rect.
    m_zoomToFitPending = false;
    if (!planViewHasArea(rect))
        return;
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        m_pendingFitRect = rect;
        return;
    }
    if (m_controller) {
        setTransformationAnchor(NoAnchor);
        QRectF r = rect;
        // Scene units per pixel at the largest zoom. At 400 percent k is 0.25, so a viewport 800
        // pixels wide shows 200 units; a narrower rect is widened to that around its centre, which
        // keeps fitInView from zooming past the limit.
        const double k = 1 / (m_controller->maximumZoom() / 100);
        const QPointF centre = r.center();
        if (viewport()->width() * k > r.width())
            r.setWidth(viewport()->width() * k);
        if (viewport()->height() * k > r.height())
            r.setHeight(viewport()->height() * k);
        r.moveCenter(centre);
        fitInView(r, Qt::KeepAspectRatio);
        // fitInView changed the transform without the model knowing, so the resulting scale is
        // handed over; the model may clamp it and send it back.
        m_controller->setZoom(transform().m22() * 100);
        setTransformationAnchor(AnchorUnderMouse);
    }
    // Cleared last, since resizeEvent passes a reference to the value held in here.
    m_pendingFitRect.reset();
}

void PlanView::resizeEvent(QResizeEvent *event)
{
    const bool adjusting = m_adjusting;
    m_adjusting = true;
    QGraphicsView::resizeEvent(event);
    // Put back, not cleared, in case the resize arrived inside another adjustment.
    m_adjusting = adjusting;
    if (m_zoomToFitPending)
        zoomToFit();
    else if (m_pendingFitRect)
        fitRect(*m_pendingFitRect);
    else
        syncCentre();
}

void PlanView::zoomAroundPoint(const QPoint &v, const QPointF &s)
{
    // The centre is written once, at the end, so neither the scrolling below nor that write may
    // trigger another round.
    m_syncingCentre = true;
    m_adjusting = true;
    const double w = viewport()->width();
    const double h = viewport()->height();
    const double visibleWidth = mapToScene(QPoint(int(w - 1), 0)).x() - mapToScene(QPoint(0, 0)).x();
    const double visibleHeight = mapToScene(QPoint(0, int(h - 1))).y() - mapToScene(QPoint(0, 0)).y();
    if (w > 0 && h > 0) {
        // Finds the scene rect in which s sits at the same fraction as v does in the viewport.
        // With 800 pixels showing 400 units, v.x 200 and s.x 300 give left = 300 - 200 * 400 / 800
        // = 200.
        const double left = s.x() - v.x() * visibleWidth / w;
        const double top = s.y() - v.y() * visibleHeight / h;
        ensureVisible(left, top, visibleWidth, visibleHeight, 0, 0);
        // Scroll bars move in whole pixels, so s may land slightly off; the second pass shifts the
        // rect by what remains between s and the point now under v.
        const QPointF q = mapToScene(v);
        ensureVisible(left - q.x() + s.x(), top - q.y() + s.y(), visibleWidth, visibleHeight, 0, 0);
    }
    if (m_controller)
        m_controller->setCenter(mapToScene(viewport()->rect().center()));
    m_syncingCentre = false;
    m_adjusting = false;
}

void PlanView::wheelEvent(QWheelEvent *event)
{
    // A Ctrl wheel that cannot zoom stays ignored, so that a parent widget may use it.
    event->ignore();
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_controller && dragMode() != ScrollHandDrag) {
            const QPoint pointer = event->position().toPoint();
            const QPointF s = mapToScene(pointer);
            // A standard wheel notch reports 120 and counts as one step; a finer wheel's 60 is
            // half a step. The point s had to be read before this call, while the old transform
            // was in force.
            m_controller->zoomBy(event->angleDelta().y() / 120.0);
            zoomAroundPoint(pointer, s);
            event->accept();
        }
        return;
    }
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || std::abs(angle.x()) > std::abs(angle.y());
    // The copy carries the stronger axis alone: (30, -120) becomes (0, -120), and with Shift (0,
    // 120) becomes (120, 0). Shift is taken out because Qt's scroll bars move by pages while it is
    // held.
    QWheelEvent copy(event->position(), event->globalPosition(), QPoint(),
                     sideways ? QPoint(delta, 0) : QPoint(0, delta), event->buttons(),
                     event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(), event->source());
    QGraphicsView::wheelEvent(&copy);
    event->accept();
}

void PlanView::gestureEvent(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return;
    if (pinch->state() == Qt::GestureStarted && m_controller)
        m_pinchStartZoom = m_controller->zoom();
    if (pinch->state() == Qt::GestureUpdated && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) &&
        m_controller) {
        const QPointF centre = pinch->centerPoint();
        const bool found = !centre.isNull();
        const QPoint v = found ? viewport()->mapFromGlobal(centre.toPoint()) : QPoint();
        const QPointF s = mapToScene(v);
        // totalScaleFactor counts from the start of the gesture, so it multiplies the zoom stored
        // then: 1.5 from 80 gives 120. Applied to the current zoom it would compound with each
        // update.
        m_controller->setZoom(pinch->totalScaleFactor() * m_pinchStartZoom);
        if (found)
            zoomAroundPoint(v, s);
    }
    event->accept(pinch);
}

bool PlanView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        gestureEvent(static_cast<QGestureEvent *>(event));
        return true;
    }
    if (event->type() == FitInViewRequestEvent::eventType()) {
        m_zoomToFitPending = false;
        fitRect(static_cast<FitInViewRequestEvent *>(event)->rect());
        return true;
    }
    return TranslatableWidget<QGraphicsView, Ui::NoForm>::event(event);
}

bool PlanView::viewportEvent(QEvent *event)
{
    if (m_scene && event->type() == QEvent::Enter) {
        GraphicsSceneEnterEvent enter(this, cursorScenePos());
        QCoreApplication::sendEvent(m_scene, &enter);
    } else if (m_scene && event->type() == QEvent::Leave) {
        GraphicsSceneLeaveEvent leave(this);
        QCoreApplication::sendEvent(m_scene, &leave);
    }
    return QGraphicsView::viewportEvent(event);
}

void PlanView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // Repeats of a held key are skipped, and a pressed mouse button blocks the switch so that
        // a drag in progress keeps its mode. The model's action is set, not the view, so other
        // views of the same model follow.
        if (!event->isAutoRepeat() && QApplication::mouseButtons() == Qt::NoButton && m_controller)
            m_controller->scrollDragAction()->setChecked(true);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void PlanView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && dragMode() != NoDrag && m_controller)
            m_controller->scrollDragAction()->setChecked(false);
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void PlanView::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    auto *plan = qobject_cast<PlanScene *>(m_scene.data());
    // A scene that is not a PlanScene cannot refuse, so having one is enough.
    const bool allowed = plan ? plan->allowsAutoScroll(event->localPos()) : bool(m_scene);
    if (event->buttons() != Qt::NoButton && dragMode() == NoDrag && allowed &&
        m_autoScroll.isInScrollMargin(event->pos()))
        m_autoScroll.scroll(AutoScrollController::Horizontal | AutoScrollController::Vertical);
}

void PlanView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    m_autoScroll.stopScrolling(AutoScrollController::Horizontal | AutoScrollController::Vertical);
}

void PlanView::onAutoScrolled(const QPoint &distance)
{
    if (!m_scene)
        return;
    // The difference of two mapped points strips the scroll offset and leaves a scene distance: at
    // 200 percent, 10 pixels become 5 units.
    ViewAutoScrollEvent scrolled(mapToScene(distance) - mapToScene(QPoint(0, 0)));
    QCoreApplication::sendEvent(m_scene, &scrolled);
}

} // namespace Tarnix
