#pragma once

// The wall clock of a project simulation: a date and time that runs at an
// integer multiple of real time while started and stands while stopped.
// Date-times it builds carry Qt::UTC, so the fields are wall-clock fields
// without a time zone. GUI thread only.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class QAction;

class SimulatedAbsoluteTime : public QObject
{
    Q_OBJECT

public:
    static constexpr unsigned MIN_RATE = 1;
    static constexpr unsigned MAX_RATE = 3600;

    // Nanoseconds of a monotonic clock.
    using MonotonicClock = std::function<int64_t()>;

    SimulatedAbsoluteTime();
    ~SimulatedAbsoluteTime() override;

    QDateTime dateTime() const;
    unsigned rate() const { return m_rate; }
    void setRate(unsigned rate);
    void setDateTime(const QDateTime &dateTime);
    void setDateTime(const QDate &date, const QTime &time);
    void reset();
    void resetAll();
    void start();
    void stop();
    bool isRunning() const { return m_tickTimer.isActive(); }
    int tickInterval() const { return m_tickTimer.interval(); }

    QAction *resetAction() const { return m_resetAction; }
    void retranslateActions();
    void updateIcons();

    // Tests drive the anchor with their own clock.
    void setMonotonicClock(MonotonicClock clock);
    static int tickIntervalFor(unsigned rate);
    // Whole simulated seconds after `elapsedNs` at `rate`, an exact half to even.
    static int64_t elapsedSeconds(unsigned rate, int64_t elapsedNs);

signals:
    void timeChanged(const QDateTime &dateTime);
    void rateChanged(unsigned rate);

private:
    void commitElapsed();
    void onTick();
    int64_t now() const;

    QDateTime m_base;
    int64_t m_anchor = 0;
    unsigned m_rate = 1;
    QTimer m_tickTimer;
    QAction *m_resetAction = nullptr;
    MonotonicClock m_clock;
};
