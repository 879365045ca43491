/*
 * Moves a scroll area's bars from a repeating timer for as long as the cursor stays in a margin of
 * the viewport. A caller starts it by naming the axes; each tick then reads the cursor afresh,
 * works out a step for each axis and drops an axis that has nothing to do. When no axis is left
 * the timer stops, and scrolling resumes only after another call to scroll.
 */
#include "tarnix_widgets/auto_scroll_controller.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace Tarnix {

AutoScrollController::AutoScrollController(QAbstractScrollArea *area, QObject *parent)
    : QObject(parent), m_area(area)
{
}

void AutoScrollController::setMargins(int left, int top, int right, int bottom)
{
    m_leftMargin = left;
    m_topMargin = top;
    m_rightMargin = right;
    m_bottomMargin = bottom;
}

void AutoScrollController::setSteps(int minimum, int maximum)
{
    m_minimumStep = minimum;
    m_maximumStep = maximum;
}

void AutoScrollController::scroll(uint32_t directions)
{
    if (!m_enabled)
        return;
    // A running timer is kept, so calling this on every mouse move does not put off the next tick.
    if (m_timer == 0)
        m_timer = startTimer(m_interval, Qt::CoarseTimer);
    m_directions = directions;
}

void AutoScrollController::stopTimer()
{
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void AutoScrollController::stopScrolling(uint32_t directions)
{
    m_directions &= ~directions;
    if (m_directions == 0)
        stopTimer();
}

bool AutoScrollController::isInScrollMargin(const QPoint &p) const
{
    if (!m_enabled || !m_area)
        return false;
    const QRect r = m_area->viewport()->rect();
    return p.x() < r.left() + m_leftMargin || p.x() >= r.right() - m_rightMargin || p.y() < r.top() + m_topMargin ||
           p.y() >= r.bottom() - m_bottomMargin;
}

int AutoScrollController::stepFor(int distance) const
{
    if (m_rampDistance == 0)
        return m_minimumStep;
    // The distance is how far the cursor lies past the viewport's edge; inside the margin it is
    // negative and counts as 0. With steps of 16 to 64 and a ramp of 64, a distance of 32 gives
    // 40, and 64 or more gives 64.
    const double ramp = std::min(1.0, static_cast<double>(std::max(distance, 0)) / m_rampDistance);
    return static_cast<int>(m_minimumStep + ramp * (m_maximumStep - m_minimumStep));
}

void AutoScrollController::timerEvent(QTimerEvent *event)
{
    // Ticks of other timers on this object go to the base class.
    if (event->timerId() != m_timer || m_timer == 0 || !m_area) {
        QObject::timerEvent(event);
        return;
    }
    const QPoint p = m_area->viewport()->mapFromGlobal(QCursor::pos());
    const QRect r = m_area->viewport()->rect();
    QScrollBar *hBar = m_area->horizontalScrollBar();
    QScrollBar *vBar = m_area->verticalScrollBar();
    const int oldH = hBar->value();
    const int oldV = vBar->value();
    int newH = oldH;
    int newV = oldV;
    if (m_directions & Horizontal) {
        if (p.x() < r.left() + m_leftMargin)
            newH = oldH - stepFor(r.left() - p.x());
        else if (p.x() >= r.right() - m_rightMargin)
            newH = oldH + stepFor(p.x() - r.right());
    }
    if (m_directions & Vertical) {
        if (p.y() < r.top() + m_topMargin)
            newV = oldV - stepFor(r.top() - p.y());
        else if (p.y() >= r.bottom() - m_bottomMargin)
            newV = oldV + stepFor(p.y() - r.bottom());
    }
    // An unchanged value means the cursor has left this axis's margins or the step is 0, so the
    // axis is dropped.
    if (newH == oldH)
        m_directions &= ~uint32_t(Horizontal);
    else
        hBar->setValue(newH);
    if (newV == oldV)
        m_directions &= ~uint32_t(Vertical);
    else
        vBar->setValue(newV);
    if (m_directions == 0)
        stopTimer();
    if (newH != oldH || newV != oldV)
        emit scrolled(QPoint(newH - oldH, newV - oldV));
}

} // namespace Tarnix
