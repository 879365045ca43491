#pragma once

// The one generic player: it holds the current simulator, the binding of the
// six actions, the refresh timer and the time scrubber, keeps the play state
// and carries out the transitions the actions request. It owns nothing.

#include "orbisk/appengine/simulation/simulator_strategy.h"

#include <QObject>

#include <chrono>

class ForceableTimer;
class SimulatorActions;
class SimulatorControls;
class TimeScrubber;

class SimulatorStateMachine : public QObject
{
public:
    explicit SimulatorStateMachine(SimulatorActions *actions);
    ~SimulatorStateMachine() override;

    bool isStopped() const { return m_state == SimulatorState::Stopped; }
    SimulatorState state() const { return m_state; }
    SimulatorStrategy *strategy() const { return m_strategy; }

    void setStrategy(SimulatorStrategy *strategy);
    void setControls(SimulatorControls *controls);
    void setTimer(ForceableTimer *timer);
    void setScrubber(TimeScrubber *scrubber);

    void play();
    void pause();
    void skipBackward();
    void skipForward();
    void restart();
    void stop(bool reset);
    void start();

    void clear();
    SimulationSnapshot snapshot() const;
    void restore(const SimulationSnapshot &snapshot);

private:
    void enter(SimulatorState state);
    void scrubStarted();
    void scrubFinished();
    void scrubTo(std::chrono::milliseconds time);

    SimulatorActions *m_actions;
    SimulatorState m_state = SimulatorState::Stopped;
    SimulatorStrategy *m_strategy = nullptr;
    SimulatorControls *m_controls = nullptr;
    ForceableTimer *m_timer = nullptr;
    TimeScrubber *m_scrubber = nullptr;
};
