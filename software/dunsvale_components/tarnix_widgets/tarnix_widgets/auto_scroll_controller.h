/*
 * Declares a timer-driven scroller for a scroll area. The owner decides when to start, usually by
 * asking whether a point is in a margin, and the object ends by itself once the cursor leaves the
 * margins.
 */
#pragma once

#include <QObject>
#include <QPoint>

class QAbstractScrollArea;

namespace Tarnix {

// Scrolls a scroll area while the cursor rests near an edge of its viewport.
class AutoScrollController : public QObject
{
    Q_OBJECT
public:
    // Bits, so that both axes can be given together as 3.
    enum Direction : uint32_t { Horizontal = 1, Vertical = 2 };

    explicit AutoScrollController(QAbstractScrollArea *area, QObject *parent = nullptr);

    void scroll(uint32_t directions);
    void stopScrolling(uint32_t directions);
    bool isInScrollMargin(const QPoint &viewportPoint) const;
    // Read when the timer starts, so a running timer keeps its old interval.
    void setInterval(int milliseconds) { m_interval = milliseconds; }
    int interval() const { return m_interval; }

    uint32_t directions() const { return m_directions; }
    bool isScrolling() const { return m_timer != 0; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setMargins(int left, int top, int right, int bottom);
    void setRampDistance(int distance) { m_rampDistance = distance; }
    void setSteps(int minimum, int maximum);

signals:
    void scrolled(const QPoint &change);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int stepFor(int distance) const;
    void stopTimer();

    uint32_t m_directions = 0;
    bool m_enabled = true;
    int32_t m_leftMargin = 16;
    int32_t m_topMargin = 16;
    int32_t m_rightMargin = 16;
    int32_t m_bottomMargin = 16;
    // Distance past the edge over which the step grows from minimum to maximum; 0 keeps it at the
    // minimum.
    int32_t m_rampDistance = 64;
    int32_t m_minimumStep = 16;
    int32_t m_maximumStep = 64;
    // Id of the running timer, or 0 when there is none.
    int32_t m_timer = 0;
    int32_t m_interval = 50;
    QAbstractScrollArea *m_area;
};

} // namespace Tarnix

using Tarnix::AutoScrollController;
