#pragma once

// The three simulators: the whole project against the simulated clock, the
// static scene under edit (its look as the live look) and a timeline played
// alone.

#include "orbisk/appengine/simulation/simulator_strategy.h"

#include <QDateTime>
#include <QObject>

#include <cstdint>

class QObject;
class SimulatedAbsoluteTime;

class ProjectSimulatorStrategy : public QObject, public SimulatorStrategy
{
    Q_OBJECT

public:
    // The mode events go to `modeMachine` (the interaction state machine).
    ProjectSimulatorStrategy(SimulationPlayback *playback, SimulatedAbsoluteTime *clock, QObject *modeMachine);
    ~ProjectSimulatorStrategy() override;

    void start(bool restoring) override;
    void resume() override;
    void pause() override;
    void stop(bool reset) override;
    void restart() override;
    void skip(int64_t distance) override;
    void seek(int64_t target) override;
    int64_t position() override;

    // The engine learns the date and time once per simulated minute, and at
    // once after a backward jump.
    void dateSync(const QDateTime &time);
    QDateTime minuteEnd() const { return m_minuteEnd; }

private:
    void connectClock();
    void disconnectClock();
    void sendRate(unsigned rate);

    SimulationPlayback *m_playback;
    SimulatedAbsoluteTime *m_clock;
    QObject *m_modeMachine;
    QDateTime m_lastDateTime;
    QDateTime m_minuteEnd;
};

class StaticSimulatorStrategy : public SimulatorStrategy
{
public:
    explicit StaticSimulatorStrategy(SimulationPlayback *playback) : m_playback(playback) {}

    void start(bool restoring) override;
    void resume() override {}
    void pause() override {}
    void stop(bool reset) override;
    void restart() override;
    void skip(int64_t) override {}
    void seek(int64_t) override {}
    int64_t position() override { return 0; }

private:
    SimulationPlayback *m_playback;
};

class TimelineSimulatorStrategy : public SimulatorStrategy
{
public:
    TimelineSimulatorStrategy(SimulationPlayback *playback, int32_t timeline)
        : m_playback(playback), m_timeline(timeline)
    {
    }

    int32_t timeline() const { return m_timeline; }

    void start(bool restoring) override;
    void resume() override;
    void pause() override;
    void stop(bool reset) override;
    void restart() override;
    void skip(int64_t distance) override;
    void seek(int64_t target) override;
    int64_t position() override;

private:
    SimulationPlayback *m_playback;
    int32_t m_timeline;
    // Milliseconds of the engine's clock when the timeline was started.
    int64_t m_startClock = 0;
};
