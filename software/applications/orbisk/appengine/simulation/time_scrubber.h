#pragma once

// Turns the user's drag of the time cursor into a start, a position every
// 100 ms and an end; each edge also reports the cursor's position.

#include <QObject>

#include <chrono>

class QTimer;
class TimeCursor;

class TimeScrubber : public QObject
{
    Q_OBJECT

public:
    static constexpr int INTERVAL_MS = 100;

    explicit TimeScrubber(TimeCursor *cursor);
    ~TimeScrubber() override;

    // Follows the cursor's scrubbing flag; each edge reports the time first.
    void setRunning(bool scrubbing);
    void hideCursor();

signals:
    void started();
    void timeChanged(std::chrono::milliseconds time);
    void finished();

private:
    void report();

    QTimer *m_timer;
    TimeCursor *m_cursor;
};
