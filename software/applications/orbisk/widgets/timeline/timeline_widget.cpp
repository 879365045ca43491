/*
 * Paints the element boxes row by row and turns mouse, wheel and key input into calls on the
 * element editor, the element painter, the timescale and the cursor. While the element painter is
 * in a mode other than Inactive it takes the mouse input; otherwise a button-free move stores a
 * hit in m_hover, a press selects at once or parks the selection, and a longer move starts a drag
 * from that stored hit. m_pressArmed lets one press start one drag at most. Times and x positions
 * are converted through m_mapper, which must follow both the timescale and the widget's width.
 */
#include "orbisk/widgets/timeline/timeline_widget.h"

#include "orbisk/property_models/timescale_model.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/widgets/timeline_el_editor.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

using std::chrono::milliseconds;

TimelineRowRenderer::TimelineRowRenderer(TimelineRowModel *rowModel, const TimePositionMapper &mapper,
                                         TimelineElEditor *editor, qint32 rowTop, qint32 rowHeight)
    : m_rowModel(rowModel), m_mapper(mapper), m_editor(editor), m_rowTop(rowTop), m_rowHeight(rowHeight)
{
}

// Each map key is the time where a fragment ends, and the second part of its value names the
// element filling that fragment, negative for a gap. With boundaries at 1000 (gap) and 3000
// (element 7) and a window from 2000, the search finds 3000, so element 7 is drawn from the
// window's start with a hidden lead of 2000 - 1000 = 1000.
void TimelineRowRenderer::paintRow(QPainter &painter, const TimelineRowModel::Boundaries &fragments) const
{
    std::vector<quint32> dragged;
    auto it = fragments.upper_bound(qint32(qBound<qint64>(INT32_MIN, m_mapper.timeStart, INT32_MAX)));
    qint64 current = m_mapper.timeStart;
    // The first fragment may have begun before the window.
    qint64 fragmentStart = it == fragments.begin() ? current : std::prev(it)->first;
    qint64 x = m_mapper.timeToPos(current);
    for (; it != fragments.end() && current <= m_mapper.timeEnd; ++it) {
        const qint64 next = it->first;
        const qint64 nextX = m_mapper.timeToPos(next);
        const qint32 element = it->second.second;
        if (element >= 0) {
            // A dragged element leaves its old place empty and is drawn after the loop, over the
            // boxes of this row. A box that comes out less than a pixel wide is skipped.
            if (m_editor && m_editor->isDragged(quint32(element)))
                dragged.push_back(quint32(element));
            else if (nextX - x >= 1)
                paintElement(painter, QRectF(x, m_rowTop + 1, nextX - x, m_rowHeight - 1), quint32(element),
                             current - fragmentStart);
        }
        current = next;
        fragmentStart = next;
        x = nextX;
    }
    if (!dragged.empty()) {
        std::sort(dragged.begin(), dragged.end());
        paintGhosts(painter, dragged);
    }
}

// Serves boxes in place as well as ghosts; since paintRow() sets dragged elements aside, the
// dragged brush shows on ghosts. hiddenLead only dims the icon, and this multiplies with the
// opacity already set, so a ghost that began before the window gets an icon at 0.5 * 0.5 = 0.25.
void TimelineRowRenderer::paintElement(QPainter &painter, const QRectF &rect, quint32 element,
                                       qint64 hiddenLead) const
{
    const QPalette palette = QApplication::palette();
    const double penWidth = dpiScaled(1);
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::WindowText), penWidth));
    if (m_editor && m_editor->isDragged(element))
        painter.setBrush(palette.alternateBase());
    else if (m_editor && m_editor->isSelected(element))
        painter.setBrush(palette.highlight());
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, penWidth / 2, 0, -penWidth / 2));
    // The icon is a square that leaves 3 units above and below and is dropped when the box can't
    // hold it with 2 on either side: unscaled, a box 23 high gives a side of 17 and needs a width
    // above 21.
    const double side = rect.height() - 2 * dpiScaled(3);
    if (side > 0 && rect.width() > 2 * dpiScaled(2) + side) {
        const QIcon icon = m_rowModel->elementIcon(element);
        if (!icon.isNull()) {
            // A faded icon tells that the element began before the window.
            if (hiddenLead >= 1)
                painter.setOpacity(painter.opacity() * 0.5);
            const QRectF target(rect.left() + dpiScaled(2), rect.top() + dpiScaled(3), side, side);
            icon.paint(&painter, target.toRect());
        }
    }
    painter.restore();
}

// Relies on m_editor being set, which holds because paintRow() collects dragged elements just when
// there is an editor.
void TimelineRowRenderer::paintGhosts(QPainter &painter, const std::vector<quint32> &elements) const
{
    painter.save();
    painter.setOpacity(painter.opacity() * 0.5);
    for (quint32 element : elements) {
        const TimelineElEditor::ElementPreview ghost = m_editor->dragPreview(element);
        // A ghost wider than the window on both sides still covers it.
        if (ghost.end < m_mapper.timeStart || ghost.start > m_mapper.timeEnd)
            continue;
        const qint64 x0 = m_mapper.clampPos(m_mapper.timeToPos(ghost.start));
        const qint64 x1 = m_mapper.clampPos(m_mapper.timeToPos(ghost.end));
        paintElement(painter, QRectF(x0, m_rowTop + 1, x1 - x0, m_rowHeight - 1), element,
                     m_mapper.clampTime(ghost.start) - ghost.start);
    }
    painter.restore();
}

TimelineWidget::TimelineWidget(TimelineRowModel *rowModel, TimelineElEditor *elementEditor,
                               TimelineElementPainter *elementPainter, TimescaleModel *timescaleModel,
                               TimeCursor *timeCursor, int rowHeight, QWidget *parent)
    : QWidget(parent), m_rowModel(rowModel), m_editor(elementEditor), m_painter(elementPainter),
      m_timescale(timescaleModel), m_cursor(timeCursor), m_rowHeight(std::max(1, rowHeight))
{
    setObjectName(QStringLiteral("TimelineWidget"));
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    // The mapper needs both ranges before it can convert; later the scaleChanged handler and
    // resizeEvent() keep them current.
    m_mapper.setTimeRange(m_timescale->start().count(), m_timescale->end().count());
    m_mapper.setPosRange(0, width());
    // Selection and model changes can move the earliest selected start, so the cursor is set again
    // from the selection before the repaint.
    auto refresh = [this] {
        updateCursorFromSelection();
        update();
    };
    connect(m_editor, &TimelineElEditor::selectionChanged, this, refresh);
    connect(m_rowModel, &TimelineRowModel::modelReset, this, refresh);
    connect(m_rowModel, &TimelineRowModel::elementsAdded, this, refresh);
    connect(m_rowModel, &TimelineRowModel::elementsChanged, this, refresh);
    connect(m_rowModel, &TimelineRowModel::elementsDeleted, this, refresh);
    connect(m_timescale, &TimescaleModel::scaleChanged, this, [this](milliseconds start, milliseconds end) {
        if (m_mapper.setTimeRange(start.count(), end.count()))
            update();
    });
    connect(m_cursor, &TimeCursor::timeChanged, this, [this] { update(); });
    connect(m_cursor, &TimeCursor::visibilityChanged, this, [this] { update(); });
}

void TimelineWidget::setScrollOffset(int offset)
{
    m_scrollOffset = offset;
    update();
}

// The negative test comes before the division, which rounds towards zero and would put position -5
// in row 0.
int TimelineWidget::rowAt(int y) const
{
    const qint64 position = qint64(m_scrollOffset) + y;
    if (position < 0)
        return -1;
    const qint64 row = position / m_rowHeight;
    return row < m_rowModel->rowCount() ? int(row) : -1;
}

bool TimelineWidget::painterActive() const { return m_painter && m_painter->mode() != TimelineElementPainter::Inactive; }

// With a start distance of 10 the threshold is 5: a move of -8 starts an element drag but doesn't
// begin a new element. The callers disarm the press once a drag starts, which keeps the same press
// from starting a second one, also after Escape has cancelled the first.
bool TimelineWidget::dragStarts(const QPoint &pos) const
{
    if (!m_pressArmed)
        return false;
    const int distance = pos.x() - m_pressPos.x();
    const int threshold = QApplication::startDragDistance() / 2;
    // Drawing out a new element runs rightwards only.
    return painterActive() ? distance >= threshold : std::abs(distance) >= threshold;
}

void TimelineWidget::moveCursor(qint64 time) { m_cursor->setTime(milliseconds(time)); }

// Once a new element is being drawn out its row stays fixed, and only the time is passed on from
// the pointer.
void TimelineWidget::painterHover(const QPoint &pos)
{
    m_painter->hoverAt(m_mapper.posToTime(pos.x()), m_mapper.pixelsPerMs());
    if (m_painter->mode() != TimelineElementPainter::Dragging) {
        const int row = rowAt(pos.y());
        if (row >= 0)
            m_painter->setRow(*m_rowModel->rowKeyAt(row));
        else
            m_cursor->setVisible(false);
    }
    update();
}

// The hit kept here is used later by the press and the drag, so it is cleared first and a pointer
// below the rows leaves none behind.
void TimelineWidget::evaluateHover(const QPoint &pos)
{
    const int row = rowAt(pos.y());
    m_hover.reset();
    if (row >= 0)
        m_hover = m_rowModel->hitTest(*m_rowModel->rowKeyAt(row), m_mapper.posToTime(pos.x()), m_mapper.pixelsPerMs());
    if (m_hover && m_hover->part != TimelineElEditor::Body)
        setCursor(Qt::SplitHCursor);
    else if (m_hover)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TimelineWidget::paintEvent(QPaintEvent *)
{
    if (!m_rowModel->timeline())
        return;
    QPainter painter(this);
    const QPalette &colours = palette();
    QPen grid(colours.color(QPalette::AlternateBase), dpiScaled(1));
    const double halfPen = grid.widthF() / 2;
    const int rows = m_rowModel->rowCount();
    int r = m_scrollOffset / m_rowHeight;
    int y = r * m_rowHeight - m_scrollOffset;
    while (r < rows && y < height()) {
        painter.setPen(grid);
        painter.drawLine(QPointF(0, y + halfPen), QPointF(width(), y + halfPen));
        const TimelineRowModel::Boundaries *fragments = m_rowModel->rowBoundariesAt(r);
        if (fragments && !fragments->empty())
            TimelineRowRenderer(m_rowModel, m_mapper, m_editor, y, m_rowHeight).paintRow(painter, *fragments);
        ++r;
        y += m_rowHeight;
    }
    painter.setPen(grid);
    painter.drawLine(QPointF(0, y + halfPen), QPointF(width(), y + halfPen));

    if (m_painter && m_painter->mode() == TimelineElementPainter::Dragging) {
        const auto [onRow, index] = m_rowModel->rowIndexOf(m_painter->row());
        const qint64 x0 = m_mapper.timeToPos(m_painter->ghostStart());
        const qint64 x1 = m_mapper.timeToPos(m_painter->ghostEnd());
        if (onRow && m_mapper.containsPos(x0) && m_mapper.containsPos(x1)) {
            QColor fill = m_painter->isValid() ? colours.color(QPalette::AlternateBase)
                                               : LumekStyle::installedPalette().colour(LumekStyle::Negative);
            fill.setAlphaF(0.5);
            painter.fillRect(QRectF(x0, qint64(index) * m_rowHeight - m_scrollOffset, x1 - x0, m_rowHeight), fill);
        }
    }

    if (m_cursor->isVisible()) {
        const qint64 x = m_mapper.timeToPos(m_cursor->time().count());
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

void TimelineWidget::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->pos().y());
    if (row < 0)
        return;
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_pressArmed = true;
    }
    if (painterActive()) {
        update();
        return;
    }
    const qint64 time = m_mapper.posToTime(event->pos().x());
    const double scale = m_mapper.pixelsPerMs();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qint32 element = m_rowModel->elementAt(*m_rowModel->rowKeyAt(row), time);
    // A press on a hit or on a selected element may still become a drag, so its selection change
    // is parked here; the release applies it and the start of a drag drops it.
    auto defer = [this](qint64 at, qint32 which, qint32 flags) {
        m_pendingSelection = {at, which, flags};
        m_hasPendingSelection = true;
    };
    if (element < 0) {
        const qint64 snapped = m_editor->snapTime(time, scale);
        if (event->button() == Qt::LeftButton) {
            // A stored hit can still start a drag although no element covers this time, so the
            // selection then survives the press.
            if (m_hover)
                defer(snapped, -1, ClearFlag);
            else
                m_editor->clearSelection();
            // Set after the clearing, because the selectionChanged handler places or hides the
            // cursor itself.
            moveCursor(snapped);
        } else if (event->button() == Qt::RightButton) {
            moveCursor(snapped);
        }
    } else if (m_editor->isSelected(quint32(element))) {
        // A right press keeps the selection as it is. A left one on a selected element changes it
        // at release: with Control the element is removed, without it the element becomes the only
        // one (AloneFlags = AddFlag + ClearFlag = 1 + 4).
        if (event->button() == Qt::LeftButton)
            defer(time, element, control ? RemoveFlag : AloneFlags);
    } else {
        const qint32 flags = control ? AddFlag : AloneFlags;
        if (m_hover)
            defer(time, element, flags);
        else
            m_editor->select(quint32(element), quint32(flags));
    }
    update();
}

void TimelineWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const bool left = event->buttons() & Qt::LeftButton;
    if (painterActive()) {
        if (left && m_painter->mode() != TimelineElementPainter::Dragging) {
            if (!dragStarts(pos))
                return;
            m_pressArmed = false;
            m_painter->beginDrag();
        }
        painterHover(pos);
        return;
    }
    const qint64 time = m_mapper.posToTime(pos.x());
    const double scale = m_mapper.pixelsPerMs();
    if (m_editor->isDragActive()) {
        // dragTo() takes the distance from the grabbed time, not a position: a hit at 1000 and the
        // pointer at 1300 pass 300. m_hover therefore has to stay unchanged while the drag runs.
        const qint64 anchor = m_hover ? m_hover->time : time;
        moveCursor(m_editor->dragTo(time - anchor, scale));
        update();
    } else if (!left) {
        evaluateHover(pos);
    } else if (m_hover) {
        if (dragStarts(pos)) {
            m_pressArmed = false;
            m_editor->startDrag(quint32(m_hover->elementId), m_hover->part);
            // The drag acts on the pressed element, so the release must not apply the parked
            // selection afterwards.
            m_hasPendingSelection = false;
            update();
        }
    } else {
        moveCursor(m_editor->snapTime(time, scale));
    }
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (painterActive()) {
        if (event->button() == Qt::LeftButton) {
            switch (m_painter->mode()) {
            case TimelineElementPainter::Dragging: m_painter->place(); break;
            case TimelineElementPainter::DragCancelled: m_painter->endCancelledDrag(); break;
            // The press is still armed only if it never became a drag, and then it counts as a
            // click at the place where the button went down, not where it came up.
            case TimelineElementPainter::Waiting:
                if (m_pressArmed)
                    m_painter->click(m_mapper.posToTime(m_pressPos.x()), m_mapper.pixelsPerMs());
                break;
            default: break;
            }
            if (painterActive())
                painterHover(event->pos());
        }
        update();
    } else if (m_editor->isDragActive()) {
        if (event->button() == Qt::LeftButton) {
            m_editor->finishDrag();
            evaluateHover(event->pos());
            update();
        }
    } else if (m_hasPendingSelection) {
        if (m_pendingSelection.element < 0) {
            m_editor->clearSelection();
            moveCursor(m_pendingSelection.time);
        } else {
            m_editor->select(quint32(m_pendingSelection.element), quint32(m_pendingSelection.flags));
        }
    }
    m_pressArmed = false;
    m_hasPendingSelection = false;
}

void TimelineWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up only when there is a drag to cancel; otherwise it is ignored like other
    // keys and can reach the parent widget.
    if (event->key() != Qt::Key_Escape) {
        event->ignore();
        return;
    }
    if (m_painter && m_painter->mode() == TimelineElementPainter::Dragging) {
        m_painter->cancelDrag();
    } else if (m_editor->isDragActive()) {
        m_editor->cancelDrag();
        // The drag has moved the cursor along, so it goes back to the earliest selected start.
        updateCursorFromSelection();
    } else {
        event->ignore();
        return;
    }
    event->accept();
    update();
}

void TimelineWidget::leaveEvent(QEvent *event)
{
    if (painterActive())
        m_cursor->setVisible(false);
    QWidget::leaveEvent(event);
}

void TimelineWidget::resizeEvent(QResizeEvent *event)
{
    m_mapper.setPosRange(0, width());
    QWidget::resizeEvent(event);
}

void TimelineWidget::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // The panel scrolls the rows.
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A wheel notch is 120, so turning it away from the user passes -1 and towards the user 1.
    m_timescale->zoom(milliseconds(m_mapper.posToTime(pos.x())), int(-event->angleDelta().y() / 120));
    if (painterActive())
        painterHover(pos);
    event->accept();
}

// Starts of 4000, 1500 and 2500 put the cursor at 1500. The flag any is kept apart from earliest
// because 0 is a valid start.
void TimelineWidget::updateCursorFromSelection()
{
    bool any = false;
    qint64 earliest = 0;
    for (auto it = m_editor->selectedElements(); !it.atEnd(); it.next()) {
        const qint64 start = m_editor->elementStart(it.id());
        if (!any || start < earliest)
            earliest = start;
        any = true;
    }
    if (any)
        moveCursor(earliest);
    else
        m_cursor->setVisible(false);
}
