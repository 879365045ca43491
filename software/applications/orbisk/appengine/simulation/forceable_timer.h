#pragma once

// A 100 ms repeating timer whose timeout can also be fired on demand; stopping
// fires it once more so that listeners see the final state.

#include <QObject>

class QTimer;

class ForceableTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int INTERVAL_MS = 100;

    ForceableTimer();
    ~ForceableTimer() override;

    // Restarts a running timer.
    void start();
    // Stops the timer and emits timeout once.
    void fireNow();
    // Emits timeout once and leaves the timer as it is.
    void force();
    bool isActive() const;

signals:
    void timeout();

private:
    QTimer *m_timer;
};
