/*
 * Keeps the marker's time, visibility and scrubbing flag, and signals a change just when a value
 * really differs, after storing it, so listeners read the new state.
 */
#include "orbisk/widgets/scene_editor/time_cursor.h"

void TimeCursor::setTime(std::chrono::milliseconds time)
{
    if (time != m_time) {
        m_time = time;
        emit timeChanged(time);
    }
    setVisible(true);
}

void TimeCursor::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}

void TimeCursor::setScrubbing(bool scrubbing)
{
    if (scrubbing == m_scrubbing)
        return;
    m_scrubbing = scrubbing;
    emit scrubbingChanged(scrubbing);
}
