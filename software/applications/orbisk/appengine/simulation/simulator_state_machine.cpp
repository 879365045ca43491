/*
 * Keeps the state Stopped, Playing or Paused in step with the strategy that does the simulating,
 * the actions that show it and the timer that refreshes the cursor. Requests from actions and
 * scrubber call the strategy, and enter() then spreads the new state to controls and timer.
 * Strategy, controls, timer and scrubber are borrowed and may each be null. They are exchanged by
 * calling clear() first and then the setters.
 */
#include "orbisk/appengine/simulation/simulator_state_machine.h"

#include "orbisk/appengine/simulation/forceable_timer.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/time_scrubber.h"

#include "tarnix_core/util/debug.h"

#include <QAction>

SimulatorStateMachine::SimulatorStateMachine(SimulatorActions *actions) : m_actions(actions) {}

SimulatorStateMachine::~SimulatorStateMachine() = default;

void SimulatorStateMachine::setStrategy(SimulatorStrategy *strategy)
{
    // A running strategy must be stopped before it is replaced, as nothing here would stop it
    // later.
    TARNIX_ASSERT(isStopped());
    m_strategy = strategy;
}

void SimulatorStateMachine::setControls(SimulatorControls *controls)
{
    TARNIX_ASSERT(isStopped());
    // Old bindings go first, also when the new controls are null. The new ones are then brought to
    // the current state at once, since enter() reports only changes.
    m_actions->disconnectAll(this);
    m_controls = controls;
    if (m_controls) {
        m_controls->connectActions(*m_actions, *this);
        m_controls->configureActions(*m_actions);
        m_controls->updateActions(*m_actions, m_state);
    }
}

void SimulatorStateMachine::setTimer(ForceableTimer *timer)
{
    // The outgoing timer is treated as in enter() when Playing ends; a new one set during play is
    // started here because no state change will do it.
    if (m_timer)
        m_timer->fireNow();
    m_timer = timer;
    if (m_timer && m_state == SimulatorState::Playing) {
        m_timer->force();
        m_timer->start();
    }
}

void SimulatorStateMachine::setScrubber(TimeScrubber *scrubber)
{
    if (m_scrubber)
        disconnect(m_scrubber, nullptr, this, nullptr);
    m_scrubber = scrubber;
    if (m_scrubber) {
        connect(m_scrubber, &TimeScrubber::started, this, [this] { scrubStarted(); });
        connect(m_scrubber, &TimeScrubber::finished, this, [this] { scrubFinished(); });
        connect(m_scrubber, &TimeScrubber::timeChanged, this,
                [this](std::chrono::milliseconds time) { scrubTo(time); });
    }
}

void SimulatorStateMachine::enter(SimulatorState state)
{
    // Entering the current state again touches neither actions nor timer.
    if (state == m_state)
        return;
    m_state = state;
    if (m_controls)
        m_controls->updateActions(*m_actions, state);
    if (m_timer) {
        if (state == SimulatorState::Playing)
            m_timer->start();
        else
            m_timer->fireNow();
    }
}

// Begins from Stopped, resumes from Paused and does nothing while already playing.
void SimulatorStateMachine::play()
{
    if (!m_strategy)
        return;
    if (m_state == SimulatorState::Stopped) {
        m_strategy->start(false);
        enter(SimulatorState::Playing);
    } else if (m_state == SimulatorState::Paused) {
        enter(SimulatorState::Playing);
        m_strategy->resume();
    }
}

void SimulatorStateMachine::pause()
{
    if (!m_strategy)
        return;
    m_strategy->pause();
    enter(SimulatorState::Paused);
}

void SimulatorStateMachine::start()
{
    if (!m_strategy)
        return;
    m_strategy->start(false);
    enter(SimulatorState::Playing);
}

void SimulatorStateMachine::stop(bool reset)
{
    if (m_strategy) {
        // Passed on even when already stopped, so stop(true) after stop(false) still delivers the
        // reset.
        m_strategy->stop(reset);
        enter(SimulatorState::Stopped);
    }
    if (m_scrubber)
        m_scrubber->hideCursor();
}

void SimulatorStateMachine::skipBackward()
{
    if (!m_strategy)
        return;
    // Milliseconds, as in seek(); the state is kept, so a paused simulation moves but stays
    // paused.
    m_strategy->skip(-10000);
    if (m_timer)
        m_timer->force();
}

void SimulatorStateMachine::skipForward()
{
    if (!m_strategy)
        return;
    m_strategy->skip(10000);
    if (m_timer)
        m_timer->force();
}

void SimulatorStateMachine::restart()
{
    if (m_strategy)
        m_strategy->restart();
}

void SimulatorStateMachine::scrubStarted()
{
    // A stopped simulation stays stopped through a scrub, because scrubFinished() acts only on
    // Paused.
    if (m_strategy && m_state == SimulatorState::Playing) {
        m_strategy->pause();
        enter(SimulatorState::Paused);
    }
}

void SimulatorStateMachine::scrubFinished()
{
    if (m_strategy && m_state == SimulatorState::Paused) {
        enter(SimulatorState::Playing);
        m_strategy->resume();
    }
}

void SimulatorStateMachine::scrubTo(std::chrono::milliseconds time)
{
    if (m_strategy)
        m_strategy->seek(time.count());
}

void SimulatorStateMachine::clear()
{
    // Stopping comes first because setStrategy() and setControls() assert it, and while the
    // strategy is still set so that it can be told.
    if (!isStopped()) {
        if (m_strategy)
            m_strategy->stop(false);
        enter(SimulatorState::Stopped);
        if (m_scrubber)
            m_scrubber->hideCursor();
    }
    if (m_timer)
        m_timer->force();
    setStrategy(nullptr);
    setControls(nullptr);
    setTimer(nullptr);
    setScrubber(nullptr);
    // Must follow enter(), whose updateActions() enables Play for the stopped state.
    m_actions->disableAll();
}

SimulationSnapshot SimulatorStateMachine::snapshot() const
{
    SimulationSnapshot snapshot;
    snapshot.state = m_state;
    // Without a strategy the position is 0.
    snapshot.position = m_strategy ? m_strategy->position() : 0;
    return snapshot;
}

void SimulatorStateMachine::restore(const SimulationSnapshot &snapshot)
{
    TARNIX_ASSERT(isStopped());
    if (m_strategy) {
        // The strategy is brought to its old condition before the state is entered once. A
        // snapshot Paused at 4000 gives start(true), pause(), seek(4000), then enter(Paused), so
        // the actions never show Playing in between. A Stopped one only seeks.
        if (snapshot.state != SimulatorState::Stopped)
            m_strategy->start(true);
        if (snapshot.state == SimulatorState::Paused)
            m_strategy->pause();
        m_strategy->seek(snapshot.position);
    }
    enter(snapshot.state);
}
