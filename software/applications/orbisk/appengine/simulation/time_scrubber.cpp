/*
 * Reports the time cursor's position at a fixed interval while the user scrubs, and once more at
 * either end.
 */
#include "orbisk/appengine/simulation/time_scrubber.h"

#include "orbisk/widgets/scene_editor/time_cursor.h"

#include <QTimer>

TimeScrubber::TimeScrubber(TimeCursor *cursor) : m_timer(nullptr), m_cursor(cursor)
{
    if (m_cursor)
        connect(m_cursor, &TimeCursor::scrubbingChanged, this, &TimeScrubber::setRunning);
    m_timer = new QTimer(this);
    m_timer->setInterval(INTERVAL_MS);
    connect(m_timer, &QTimer::timeout, this, &TimeScrubber::report);
}

TimeScrubber::~TimeScrubber() = default;

void TimeScrubber::report()
{
    if (m_cursor)
        emit timeChanged(m_cursor->time());
}

void TimeScrubber::setRunning(bool scrubbing)
{
    // Each edge reports before it signals: the first time arrives ahead of started(), and the
    // final one, which may fall between two ticks, ahead of finished().
    if (scrubbing) {
        m_timer->start();
        report();
        emit started();
    } else {
        m_timer->stop();
        report();
        emit finished();
    }
}

void TimeScrubber::hideCursor()
{
    if (m_cursor)
        m_cursor->setVisible(false);
}
