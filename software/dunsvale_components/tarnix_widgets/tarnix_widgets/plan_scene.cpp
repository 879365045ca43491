#include "tarnix_widgets/plan_scene.h"

#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/plan_events.h"
#include "tarnix_widgets/raster_fills.h"

#include "tarnix_core/util/clocks.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cfloat>
#include <cmath>
#include <limits>

namespace Tarnix {

namespace {

QPen planSceneCosmeticPen(const QColor &colour)
{
    QPen pen(QBrush(colour), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

int planSceneManhattan(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength();
}

} // namespace

PlanScene::PlanScene(QObject *parent) : QGraphicsScene(parent), m_tick(&Tarnix::tickCount64)
{
    m_selectionItem = new QGraphicsRectItem;
    m_selectionItem->setZValue(DBL_MAX);
    const QColor colour(49, 106, 197);
    m_selectionItem->setPen(planSceneCosmeticPen(colour));
    QColor fill = colour;
    fill.setAlpha(70);
    m_selectionItem->setBrush(QBrush(fill, Qt::SolidPattern));
}

PlanScene::~PlanScene()
{
    if (m_selectionItem->scene() == this)
        removeItem(m_selectionItem);
    delete m_selectionItem;
}

void PlanScene::setCanvasBrush(const QBrush &brush)
{
    m_canvasBrush = brush;
    invalidateBackground();
}

void PlanScene::setBackgroundColour(const QColor &colour)
{
    if (colour == m_backgroundColour)
        return;
    m_backgroundColour = colour;
    setBackgroundBrush(QBrush(colour, Qt::SolidPattern));
    invalidateBackground();
}

void PlanScene::setGridColour(const QColor &colour)
{
    if (colour == m_gridColour)
        return;
    m_gridColour = colour;
    invalidateBackground();
}

void PlanScene::setGridStyle(int style)
{
    if (style == m_gridStyle)
        return;
    m_gridStyle = style;
    invalidateBackground();
}

void PlanScene::setGridSpacing(uint32_t spacing)
{
    if (spacing == 0 || spacing == m_gridSpacing)
        return;
    m_gridSpacing = spacing;
    invalidateBackground();
    emit gridSpacingChanged(int(spacing));
}

void PlanScene::setGridSubdivisions(uint32_t count)
{
    if (count == m_gridSubdivisions)
        return;
    m_gridSubdivisions = count == 0 ? 1 : count;
    invalidateBackground();
    emit gridSubdivisionsChanged(int(m_gridSubdivisions));
}

void PlanScene::setLayerCompositor(const std::shared_ptr<LayerCompositor> &compositor)
{
    if (compositor == m_compositor)
        return;
    QRectF dirty;
    if (m_compositor) {
        dirty = m_compositor->boundingRect();
        disconnect(m_compositor.get(), nullptr, this, nullptr);
    }
    m_compositor = compositor;
    if (m_compositor) {
        dirty = dirty.united(m_compositor->boundingRect());
        connect(m_compositor.get(), &LayerCompositor::invalidated, this,
                [this](const QRectF &rect) { invalidate(rect, QGraphicsScene::AllLayers); });
    }
    invalidate(dirty, QGraphicsScene::BackgroundLayer);
}

void PlanScene::setInteraction(int id)
{
    auto builtIn = [](int value) { return value != 0 && value < 128; };
    if (id == m_interaction || builtIn(id) || builtIn(m_interaction))
        return;
    changeInteraction(id);
}

void PlanScene::changeInteraction(int id)
{
    const int old = m_interaction;
    if (old == id)
        return;
    m_interaction = id;
    interactionChanged(old, id);
}

void PlanScene::setCursor(const QCursor &cursor)
{
    m_toolCursor = cursor;
    m_toolCursorSet = true;
    if (m_viewUnderMouse && !m_moveStarted)
        m_viewUnderMouse->setCursor(cursor);
}

void PlanScene::unsetCursor()
{
    m_toolCursorSet = false;
    if (m_viewUnderMouse && !m_moveStarted)
        m_viewUnderMouse->unsetCursor();
}

double PlanScene::viewScale() const
{
    const QList<QGraphicsView *> all = views();
    return all.size() == 1 ? all.first()->transform().m11() : 1.0;
}

QRectF PlanScene::fitRect() const
{
    return sceneRect();
}

bool PlanScene::allowsAutoScroll(const QPointF &) const
{
    return true;
}

void PlanScene::drawOverlay(QPainter *, const QRectF &) {}
void PlanScene::interactionChanged(int, int) {}
void PlanScene::interactionPress(QGraphicsSceneMouseEvent *, int) {}
void PlanScene::interactionMove(QGraphicsSceneMouseEvent *) {}
void PlanScene::interactionRelease(QGraphicsSceneMouseEvent *) {}
void PlanScene::rubberBandSelect(const QPointF &, const QPointF &, Qt::KeyboardModifiers, int) {}
void PlanScene::deleteSelection(Qt::KeyboardModifiers) {}

bool PlanScene::nudgeSelection(const QPointF &)
{
    return false;
}

double PlanScene::nudgeStep(Qt::KeyboardModifiers modifiers) const
{
    if (m_gridStyle != 0 && !(modifiers & snapModifier))
        return m_gridSpacing;
    return 1.0;
}

bool PlanScene::previewMove(QPointF &, Qt::KeyboardModifiers)
{
    return false;
}

QRectF PlanScene::moveLimits(const QPointF &, const QRectF &) const
{
    return sceneRect();
}

bool PlanScene::applyMove(const QPointF &, int, bool)
{
    return false;
}

// --- background -----------------------------------------------------------

void PlanScene::drawBackground(QPainter *painter, const QRectF &exposed)
{
    const QRectF scene = sceneRect();
    QPainterPath outside;
    outside.addRect(exposed);
    QPainterPath inside;
    inside.addRect(scene);
    outside = outside.subtracted(inside);
    if (!outside.isEmpty()) {
        const QBrush surround =
            m_canvasBrush.style() == Qt::NoBrush ? QApplication::palette().brush(QPalette::Midlight) : m_canvasBrush;
        painter->fillPath(outside, surround);
    }
    const QRectF visible = exposed & scene;
    painter->fillRect(visible, backgroundBrush());
    if (m_compositor)
        m_compositor->paint(painter, visible);
    if (m_gridSpacing > 0) {
        if (m_gridStyle == 1)
            drawLineGrid(painter, exposed);
        else if (m_gridStyle == 2)
            drawDotGrid(painter, exposed);
    }
    drawOverlay(painter, exposed);
}

void PlanScene::drawLineGrid(QPainter *painter, const QRectF &exposed)
{
    const QRectF r = exposed.adjusted(-1, -1, 1, 1) & sceneRect();
    if (r.isEmpty())
        return;
    const double s = m_gridSpacing;
    // 64 bits: a stored spacing may lie past the range of an int, and a step
    // that wraps would never reach the far edge.
    const qint64 step = qint64(m_gridSpacing);
    const double scale = viewScale();
    const bool minorVisible = s * scale >= minimumGridSpacing;
    const bool majorVisible = s * m_gridSubdivisions * scale >= minimumGridSpacing;
    if (!minorVisible && !majorVisible)
        return;

    auto first = [&](double low) { return (qint64(std::floor((low - 1) / s)) + 1) * step; };
    auto last = [&](double high) { return qint64(std::floor(high / s)) * step; };
    qint64 x0 = first(r.left()), x1 = last(r.right());
    qint64 y0 = first(r.top()), y1 = last(r.bottom());
    if (x0 == r.left())
        x0 += step;
    if (x1 == r.right())
        x1 -= step;
    if (y0 == r.top())
        y0 += step;
    if (y1 == r.bottom())
        y1 -= step;

    QVector<QLineF> major;
    QVector<QLineF> minor;
    auto isMajor = [&](qint64 position) { return (std::abs(position) / step) % qint64(m_gridSubdivisions) == 0; };
    for (qint64 x = x0; x <= x1; x += step) {
        if (isMajor(x))
            major.append(QLineF(x, r.top(), x, r.bottom()));
        else if (minorVisible)
            minor.append(QLineF(x, r.top(), x, r.bottom()));
    }
    for (qint64 y = y0; y <= y1; y += step) {
        if (isMajor(y))
            major.append(QLineF(r.left(), y, r.right(), y));
        else if (minorVisible)
            minor.append(QLineF(r.left(), y, r.right(), y));
    }

    QColor faint = m_gridColour;
    faint.setAlpha(minorLineAlpha);
    painter->save();
    if (!major.isEmpty()) {
        const QColor colour = minorVisible ? m_gridColour : faint;
        painter->setPen(planSceneCosmeticPen(colour));
        if (!fillAxisLines(painter, major, colour))
            painter->drawLines(major);
    }
    if (!minor.isEmpty()) {
        painter->setPen(planSceneCosmeticPen(faint));
        if (!fillAxisLines(painter, minor, faint))
            painter->drawLines(minor);
    }
    painter->restore();
}

void PlanScene::drawDotGrid(QPainter *painter, const QRectF &exposed)
{
    const QRectF r = exposed.adjusted(-1, -1, 1, 1) & sceneRect();
    if (r.isEmpty())
        return;
    const double s = m_gridSpacing;
    const double xEnd = std::floor(r.right() / s) * s;
    const double yEnd = std::floor(r.bottom() / s) * s;
    const double xStart = std::floor(r.left() / s) * s;
    const double yStart = std::floor(r.top() / s) * s;
    // Positions as start + i * s, so that the count is known up front and no
    // rounding creeps in along a row.
    const int columns = int(std::floor((xEnd - xStart) / s + 0.5)) + 1;
    const int rows = int(std::floor((yEnd - yStart) / s + 0.5)) + 1;
    if (columns <= 0 || rows <= 0 || qint64(columns) * rows > std::numeric_limits<int>::max())
        return;
    QVector<QPointF> points(columns * rows);
    QPointF *out = points.data();
    for (int j = 0; j < rows; ++j) {
        const double y = yStart + j * s;
        for (int i = 0; i < columns; ++i)
            *out++ = QPointF(xStart + i * s, y);
    }
    painter->save();
    painter->setPen(planSceneCosmeticPen(m_gridColour));
    painter->drawPoints(points.constData(), points.size());
    painter->restore();
}

// --- mouse ----------------------------------------------------------------

void PlanScene::showSelectionItem(const QPointF &point)
{
    m_moveOrigin = point;
    m_rubberBandPoint = point;
    m_rubberBandRect = QRectF(point, QSizeF(0, 0));
    m_selectionItem->setRect(m_rubberBandRect);
    if (m_selectionItem->scene() != this)
        addItem(m_selectionItem);
}

void PlanScene::hideSelectionItem()
{
    if (m_selectionItem->scene() == this)
        removeItem(m_selectionItem);
}

void PlanScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    press(event);
}

void PlanScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Qt reports the second press of a double click as a double click; one
    // arriving right after a press repeats that press.
    if (m_tick() - m_lastPressTime > 50)
        press(event);
}

void PlanScene::press(QGraphicsSceneMouseEvent *event)
{
    const uint64_t now = m_tick();
    const bool samePlace = event->button() == m_lastPressButton &&
                           planSceneManhattan(event->screenPos(), m_lastPressScreenPos) < 3;
    if (samePlace && now - m_lastPressTime <= uint64_t(QApplication::doubleClickInterval())) {
        ++m_clickCount;
    } else if (samePlace) {
        m_clickCount = 1;
    } else {
        m_lastPressButton = event->button();
        m_lastPressScreenPos = event->screenPos();
        m_clickCount = 1;
    }
    m_lastPressTime = now;

    if (m_interaction == 0 || m_interaction >= 128) {
        // Presses go to the interaction hook only: an item taking one would
        // keep the rubber band from starting over it, and QGraphicsScene would
        // change the items' selected state behind the subclass's selection.
        interactionPress(event, m_clickCount);
        if (m_interaction == 0 && event->button() == Qt::MiddleButton) {
            showSelectionItem(event->scenePos());
            changeInteraction(5);
        }
    }
    if (m_interaction < 128) {
        if (event->buttons() != event->button())
            return;
        m_interactionButton = event->button();
    }
    if (rubberBandEnabled && !event->isAccepted() && m_interaction == 0 && event->button() == Qt::LeftButton) {
        if (liveSelection)
            m_pressModifiers = event->modifiers();
        showSelectionItem(event->scenePos());
        changeInteraction(1);
        // Keeps the view's implicit grab on this scene for the drag.
        event->accept();
    }
}

void PlanScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_interaction == 1 || m_interaction == 5) {
        const QPoint down = event->buttonDownScreenPos(m_interactionButton);
        if (planSceneManhattan(event->screenPos(), down) >= QApplication::startDragDistance())
            changeInteraction(m_interaction + 1);
    }
    if (m_interaction == 2 || m_interaction == 6) {
        m_rubberBandPoint = event->scenePos();
        m_rubberBandRect = QRectF(m_moveOrigin, m_rubberBandPoint).normalized();
        m_selectionItem->setRect(m_rubberBandRect);
        if (m_interaction == 2 && liveSelection)
            rubberBandSelect(m_moveOrigin, m_rubberBandPoint, m_pressModifiers, 0);
        return;
    }
    if (m_interaction == 7) {
        QPointF step = event->scenePos() - m_moveCurrent;
        if (!m_moveStarted) {
            const QPoint down = event->buttonDownScreenPos(m_moveButton);
            if (planSceneManhattan(event->screenPos(), down) < QApplication::startDragDistance())
                return;
            m_axisLock = 0;
            m_movingRect = movingRect();
            m_moveStarted = !m_movingRect.isEmpty();
            if (!m_moveStarted)
                return;
        }
        if (event->modifiers() & axisLockModifier) {
            if (m_axisLock == 0)
                m_axisLock = std::abs(step.x()) >= std::abs(step.y()) ? 1 : 2;
            if (m_axisLock == 1)
                step.setY(0);
            else
                step.setX(0);
        } else {
            m_axisLock = 0;
        }
        if (previewMove(step, event->modifiers()) && m_interaction == 7 && m_commitTimerId == 0 &&
            commitInterval != 0)
            m_commitTimerId = startTimer(commitInterval, Qt::CoarseTimer);
        m_moveCurrent += step;
        return;
    }
    interactionMove(event);
    if (m_interaction == 0)
        QGraphicsScene::mouseMoveEvent(event);
}

void PlanScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_interaction > 0 && m_interaction < 128) {
        if (event->button() != m_interactionButton)
            return;
        m_interactionButton = Qt::NoButton;
    }
    switch (m_interaction) {
    case 1:
    case 5:
        abortSelection(false);
        interactionRelease(event);
        return;
    case 2:
        if (event->button() == Qt::LeftButton) {
            rubberBandSelect(m_moveOrigin, m_rubberBandPoint, liveSelection ? m_pressModifiers : event->modifiers(),
                             1);
            hideSelectionItem();
            m_pressModifiers = Qt::NoModifier;
            changeInteraction(0);
        }
        return;
    case 6:
        if (event->button() == Qt::MiddleButton) {
            if (m_viewUnderMouse && !m_rubberBandRect.isEmpty()) {
                FitInViewRequestEvent request(m_rubberBandRect);
                QCoreApplication::sendEvent(m_viewUnderMouse, &request);
            }
            hideSelectionItem();
            changeInteraction(0);
        }
        return;
    case 7:
        if (m_moveStarted && event->button() == m_moveButton) {
            applyPendingMove(true);
            moveFinished();
            ++m_moveSequence;
            m_moveStarted = false;
            m_moveButton = Qt::NoButton;
            m_movingRect = QRectF();
            m_moveCurrent = QPointF();
            changeInteraction(0);
        } else {
            changeInteraction(0);
            interactionRelease(event);
        }
        return;
    default:
        interactionRelease(event);
        if (m_interaction == 0)
            QGraphicsScene::mouseReleaseEvent(event);
    }
}

// --- item drag ------------------------------------------------------------

void PlanScene::startMove(QGraphicsSceneMouseEvent *event)
{
    changeInteraction(7);
    m_moveButton = event->button();
    m_moveOrigin = event->scenePos();
    m_moveCurrent = event->scenePos();
}

void PlanScene::cancelMove()
{
    if (m_interaction != 7)
        return;
    stopCommitTimer();
    m_moveStarted = false;
    m_moveButton = Qt::NoButton;
    m_movingRect = QRectF();
    m_moveCurrent = QPointF();
    moveFinished();
    changeInteraction(0);
}

void PlanScene::stopCommitTimer()
{
    if (m_commitTimerId != 0) {
        killTimer(m_commitTimerId);
        m_commitTimerId = 0;
    }
}

void PlanScene::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_commitTimerId && m_commitTimerId != 0) {
        applyPendingMove(false);
        return;
    }
    QObject::timerEvent(event);
}

void PlanScene::applyPendingMove(bool final)
{
    stopCommitTimer();
    const QPointF offset = clampOffset(m_moveCurrent - m_moveOrigin, nullptr);
    if (!offset.isNull() && applyMove(offset, m_moveSequence, final)) {
        m_moveOrigin = m_moveCurrent;
        m_movingRect.translate(offset);
    }
}

QPointF PlanScene::clampOffset(const QPointF &offset, QPointF *removed) const
{
    QPointF result = offset;
    const QRectF limits = moveLimits(offset, m_movingRect);
    if (!limits.isNull()) {
        if (m_movingRect.left() + result.x() < limits.left())
            result.setX(limits.left() - m_movingRect.left());
        if (m_movingRect.right() + result.x() > limits.right())
            result.setX(limits.right() - m_movingRect.right());
        if (m_movingRect.top() + result.y() < limits.top())
            result.setY(limits.top() - m_movingRect.top());
        if (m_movingRect.bottom() + result.y() > limits.bottom())
            result.setY(limits.bottom() - m_movingRect.bottom());
    }
    if (removed)
        *removed = offset - result;
    return result;
}

QPointF PlanScene::clampedMoveOffset(QPointF &step)
{
    QPointF removed;
    const QPointF offset = clampOffset(m_moveCurrent + step - m_moveOrigin, &removed);
    step -= removed;
    return offset;
}

void PlanScene::snapOffset(const QPointF &point, QPointF &offset, double step) const
{
    if (step == 0)
        step = m_snapToGrid ? double(m_gridSpacing) : 1.0;
    auto axis = [&](double p, double o) {
        double d = std::floor((p + o) / step + 0.5) * step - p;
        if (snapTolerance != 0 && std::abs(d) * viewScale() > dpiScaled(snapTolerance))
            d = 0;
        return d;
    };
    offset = QPointF(axis(point.x(), offset.x()), axis(point.y(), offset.y()));
}

// --- keys, menus and events -------------------------------------------------

bool PlanScene::abortSelection(bool deliverStage)
{
    switch (m_interaction) {
    case 1:
    case 2:
        m_rubberBandPoint = m_moveOrigin;
        m_rubberBandRect = QRectF(0, 0, -1, -1);
        if (m_interaction == 2 && deliverStage)
            rubberBandSelect(m_moveOrigin, m_rubberBandPoint, m_pressModifiers, 2);
        hideSelectionItem();
        changeInteraction(0);
        return true;
    case 5:
    case 6:
        hideSelectionItem();
        changeInteraction(0);
        return true;
    default:
        return false;
    }
}

void PlanScene::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Escape:
        abortSelection(true);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteSelection(event->modifiers());
        abortSelection(true);
        event->accept();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (m_interaction == 0) {
            const double step = nudgeStep(event->modifiers());
            QPointF offset;
            switch (event->key()) {
            case Qt::Key_Left: offset = QPointF(-step, 0); break;
            case Qt::Key_Up: offset = QPointF(0, -step); break;
            case Qt::Key_Right: offset = QPointF(step, 0); break;
            default: offset = QPointF(0, step); break;
            }
            if (nudgeSelection(offset))
                event->accept();
        }
        break;
    default:
        break;
    }
    if (!event->isAccepted())
        QGraphicsScene::keyPressEvent(event);
}

void PlanScene::keyReleaseEvent(QKeyEvent *event)
{
    if (m_axisLock != 0 && !(event->modifiers() & axisLockModifier))
        m_axisLock = 0;
}

void PlanScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if ((m_interaction > 0 && m_interaction < 128) || hasInteraction())
        return;
    QGraphicsScene::contextMenuEvent(event);
}

bool PlanScene::event(QEvent *event)
{
    if (event->type() == GraphicsSceneEnterEvent::eventType()) {
        QWidget *view = static_cast<GraphicsSceneEnterEvent *>(event)->view();
        if (view != m_viewUnderMouse) {
            if (m_viewUnderMouse && m_toolCursorSet)
                m_viewUnderMouse->unsetCursor();
            m_viewUnderMouse = view;
            if (m_viewUnderMouse && m_toolCursorSet)
                m_viewUnderMouse->setCursor(m_toolCursor);
        }
        return true;
    }
    if (event->type() == GraphicsSceneLeaveEvent::eventType()) {
        if (m_viewUnderMouse) {
            if (m_toolCursorSet)
                m_viewUnderMouse->unsetCursor();
            m_viewUnderMouse = nullptr;
        }
        return true;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && abortSelection(true)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        event->accept();
        return true;
    default:
        break;
    }
    return QGraphicsScene::event(event);
}

} // namespace Tarnix
