/*
 * Shows one widget inside the viewport, moving it by the scroll bar's value. Changes of the
 * viewport or of the widget's layout go through updateWidgetGeometry, which sizes the widget and
 * then calls updateScrollBars, which sets the range and places the widget. Scrolling comes back
 * through scrollContentsBy. Mouse and drag events seen by the event filter on the widget start or
 * stop a timer that scrolls while the pointer rests near an edge.
 */
#include "tarnix_widgets/semi_scroll_area.h"

#include <QDragMoveEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace Tarnix {

SemiScrollArea::SemiScrollArea(Qt::Orientation orientation, QWidget *parent)
    : QAbstractScrollArea(parent), m_orientation(orientation)
{
    if (vertical()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

SemiScrollArea::~SemiScrollArea()
{
    stopAutoScroll();
    delete m_widget;
}

QScrollBar *SemiScrollArea::scrollBar() const
{
    return vertical() ? verticalScrollBar() : horizontalScrollBar();
}

void SemiScrollArea::setWidget(QWidget *widget)
{
    // Setting the same widget again must return here, since the next step deletes the old one.
    if (widget == m_widget)
        return;
    delete m_widget;
    m_widget = widget;
    if (!m_widget)
        return;
    // Reparenting hides a widget, hence the show() at the end. As a child of the viewport its
    // layout changes reach viewportEvent as LayoutRequest.
    m_widget->setParent(viewport());
    m_widget->move(0, 0);
    m_widget->installEventFilter(this);
    updateWidgetGeometry();
    m_widget->show();
}

void SemiScrollArea::setFillViewport(bool fill)
{
    m_fillViewport = fill;
    updateWidgetGeometry();
}

void SemiScrollArea::setDragAutoScroll(bool on)
{
    m_dragAutoScroll = on;
}

// The position is in the widget's coordinates along the scrolling axis. With a view of 100 at
// value 0, position 150 and margin 20 scroll to 170 - 100 = 70. The start side is tested first, so
// it wins when both sides are out of view.
void SemiScrollArea::ensureVisible(int position, int margin)
{
    QScrollBar *bar = scrollBar();
    const int view = lengthOf(viewport()->size());
    const int value = bar->value();
    if (position - margin < value)
        bar->setValue(std::max(0, position - margin));
    else if (position + margin > value + view)
        bar->setValue(std::min(bar->maximum(), position + margin - view));
}

void SemiScrollArea::ensureWidgetVisible(QWidget *child, int margin)
{
    if (!m_widget || !child)
        return;
    // The child must be a descendant of the widget, as mapTo requires.
    const QPoint origin = child->mapTo(m_widget, QPoint(0, 0));
    const int start = vertical() ? origin.y() : origin.x();
    const int length = lengthOf(child->size());
    // Aims at the middle with the length added to the margin: a child at 200, 20 long, with margin
    // 10 asks for 180 to 240, which is the child and 20 on either side.
    ensureVisible(start + length / 2, margin + length);
}

QSize SemiScrollArea::minimumSizeHint() const
{
    const int e = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int f = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    if (!m_widget)
        return QSize(e + f + 50, 100);
    // Room for the scroll bar is counted even while it is hidden, so its appearing does not
    // squeeze the widget below its minimum.
    if (vertical())
        return QSize(f + m_widget->minimumSizeHint().width() + e, 100);
    return QSize(100, f + m_widget->minimumSizeHint().height() + e);
}

QSize SemiScrollArea::sizeHint() const
{
    return minimumSizeHint();
}

void SemiScrollArea::updateWidgetGeometry()
{
    if (!m_widget)
        return;
    const QSize viewSize = viewport()->size();
    // Respects the widget's minimum, maximum and height for width. If it accepts a length of 120
    // in a view of 300, it gets 120, or 300 with fillViewport.
    const QSize acceptable = QLayout::closestAcceptableSize(m_widget, viewSize);
    int length = lengthOf(acceptable);
    if (m_fillViewport)
        length = std::max(length, lengthOf(viewSize));
    if (vertical())
        m_widget->resize(viewSize.width(), length);
    else
        m_widget->resize(length, viewSize.height());
    updateScrollBars();
}

void SemiScrollArea::placeWidget()
{
    const int offset = -std::max(0, scrollBar()->value());
    if (vertical())
        m_widget->move(0, offset);
    else
        m_widget->move(offset, 0);
}

void SemiScrollArea::updateScrollBars()
{
    if (!m_widget)
        return;
    // Example: view 100, value 150, and the content shrinks from 300 to 200. The maximum becomes
    // 250 - 100 = 150 and the view stays put. Scrolling back to 120 lowers the maximum to 120
    // through scrollContentsBy, until at 100 the view is no longer past the end.
    QScrollBar *bar = scrollBar();
    const int view = lengthOf(viewport()->size());
    const int content = lengthOf(m_widget->size());
    const int value = bar->value();
    m_pastEnd = value + view - content > 0;
    // Keeping value + view in range stops a widget that shrinks while
    // scrolled from making the view jump.
    bar->setRange(0, std::max(content, view + value) - view);
    bar->setSingleStep(view / 10);
    bar->setPageStep(view);
    // The range keeps the value, so no scrollContentsBy need follow; the widget is placed here
    // instead.
    placeWidget();
}

void SemiScrollArea::scrollContentsBy(int, int)
{
    if (!m_widget)
        return;
    placeWidget();
    if (m_pastEnd)
        updateScrollBars();
}

void SemiScrollArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateWidgetGeometry();
}

bool SemiScrollArea::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateWidgetGeometry();
    return QAbstractScrollArea::viewportEvent(event);
}

bool SemiScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() != Qt::NoButton)
                updateAutoScroll(mouse->pos());
            break;
        }
        case QEvent::DragMove:
            updateAutoScroll(static_cast<QDragMoveEvent *>(event)->pos());
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::DragLeave:
        case QEvent::Drop:
            stopAutoScroll();
            break;
        // Catches resizes made by others as well, which change the content length without passing
        // through updateWidgetGeometry.
        case QEvent::Resize:
            updateScrollBars();
            break;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SemiScrollArea::stopAutoScroll()
{
    if (m_autoScrollTimer != -1) {
        killTimer(m_autoScrollTimer);
        m_autoScrollTimer = -1;
    }
}

void SemiScrollArea::updateAutoScroll(const QPoint &widgetPoint)
{
    if (!m_dragAutoScroll || !m_widget)
        return;
    // The margins belong to the visible part, so the point is mapped to the viewport. In a view of
    // 200 with margin 16, positions 16 to 184 stop the scrolling, 15 scrolls back and 185 scrolls
    // forward.
    const QPoint p = m_widget->mapTo(viewport(), widgetPoint);
    const int position = vertical() ? p.y() : p.x();
    const int view = lengthOf(viewport()->size());
    if (position >= m_autoScrollMargin && position <= view - m_autoScrollMargin) {
        stopAutoScroll();
        return;
    }
    m_autoScrollForward = position < m_autoScrollMargin ? 0 : 1;
    // One timer serves the whole drag; a change of side just changes the direction it reads.
    if (m_autoScrollTimer == -1)
        m_autoScrollTimer = startTimer(100);
}

void SemiScrollArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_autoScrollTimer || m_autoScrollTimer == -1) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    QScrollBar *bar = scrollBar();
    const int step = m_autoScrollForward ? m_autoScrollStep : -m_autoScrollStep;
    const int value = std::clamp(bar->value() + step, bar->minimum(), bar->maximum());
    bar->setValue(value);
    // The value was clamped, so reaching an end compares equal and the timer does not run on idly.
    if ((m_autoScrollForward == 0 && value == bar->minimum()) || (m_autoScrollForward && value == bar->maximum()))
        stopAutoScroll();
}

} // namespace Tarnix
