#pragma once

// The application's one playback and hover time marker on the timelines:
// the simulation, the timeline widgets and the element painter move it.

#include <QObject>

#include <chrono>

class TimeCursor : public QObject
{
    Q_OBJECT
public:
    TimeCursor() = default;

    std::chrono::milliseconds time() const { return m_time; }
    bool isVisible() const { return m_visible; }
    bool isScrubbing() const { return m_scrubbing; }

    // A hidden cursor becomes visible, even when the time stays.
    void setTime(std::chrono::milliseconds time);
    void setVisible(bool visible);
    void setScrubbing(bool scrubbing);

signals:
    void timeChanged(std::chrono::milliseconds time);
    void visibilityChanged(bool visible);
    void scrubbingChanged(bool scrubbing);

private:
    std::chrono::milliseconds m_time{0};
    bool m_visible = false;
    bool m_scrubbing = false;
};
