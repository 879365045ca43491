/*
 * Owns the six actions and lets one of three control sets decide which are visible, enabled and
 * connected. The state machine calls connectActions(), configureActions() and updateActions() when
 * a control set is installed, and updateActions() again at each state change. A triggered action
 * runs a small request on the state machine, which in turn may come back to update the actions.
 * All control sets work on the same actions, so each must undo what another may have left behind.
 */
#include "orbisk/appengine/simulation/simulator_actions.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/appengine/simulation/simulator_state_machine.h"

#include <QAction>

namespace {

// Indexed by SimulatorActions::Kind, so the order must follow the enum. Restart shares the icon of
// Play.
const char *const ICONS[SimulatorActions::Count] = {"media_play",          "media_pause",        "media_play",
                                                    "media_fast_backward", "media_fast_forward", "media_stop"};

} // namespace

SimulatorActions::SimulatorActions()
{
    // Everything starts disabled; an action becomes usable when a control set enables it.
    for (auto &action : m_actions) {
        action = std::make_unique<QAction>();
        action->setEnabled(false);
    }
    // Three actions can share one shortcut because setVisible() leaves at most one of them
    // visible, and Qt does not let a hidden action be chosen. The same keys thus play, pause or
    // restart, depending on which is shown.
    for (int kind : {Play, Pause, Restart})
        m_actions[kind]->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Space));
    m_actions[Pause]->setVisible(false);
}

SimulatorActions::~SimulatorActions()
{
    for (int kind = Count - 1; kind >= 0; --kind)
        m_actions[kind].reset();
}

QAction *SimulatorActions::action(int kind) const
{
    // The range check lets callers pass any integer; the other methods taking a kind go through
    // here and ignore a null result.
    if (kind < 0 || kind >= Count)
        return nullptr;
    return m_actions[kind].get();
}

void SimulatorActions::setVisible(int kind, bool visible)
{
    QAction *target = action(kind);
    if (!target)
        return;
    // The others are hidden before the target is shown, so two never appear together. For example,
    // showing Pause (1) hides Play (0) and Restart (2) first. Hiding one of the three brings none
    // of the others back.
    if (visible && (kind == Play || kind == Pause || kind == Restart))
        for (int other : {Play, Pause, Restart})
            if (other != kind)
                m_actions[other]->setVisible(false);
    target->setVisible(visible);
}

void SimulatorActions::setEnabled(int kind, bool enabled)
{
    if (QAction *target = action(kind))
        target->setEnabled(enabled);
}

void SimulatorActions::disableAll()
{
    for (auto &action : m_actions)
        action->setEnabled(false);
}

void SimulatorActions::disconnectAll(QObject *receiver)
{
    // Removes just the connections to this receiver; those that tool bars or menus made to the
    // actions stay.
    for (auto &action : m_actions)
        QObject::disconnect(action.get(), nullptr, receiver, nullptr);
}

void SimulatorActions::retranslate()
{
    setActionTexts(m_actions[Play].get(), tr("Play"), tr("Start simulation"));
    setActionTexts(m_actions[Pause].get(), tr("Pause"), tr("Pause simulation"));
    setActionTexts(m_actions[Restart].get(), tr("Restart"), tr("Restart simulation"));
    // The 10 seconds named here and below must agree with the 10000 ms steps in skipBackward() and
    // skipForward().
    setActionTexts(m_actions[Backward].get(), tr("Backward"), tr("Jump back 10 seconds"));
    setActionTexts(m_actions[Forward].get(), tr("Forward"), tr("Jump forward 10 seconds"));
    setActionTexts(m_actions[Stop].get(), tr("Stop"), tr("Stop simulation"));
}

void SimulatorActions::updateIcons()
{
    for (int kind = 0; kind < Count; ++kind)
        m_actions[kind]->setIcon(themeIcon(QString::fromLatin1(ICONS[kind])));
}

// --- Controls

namespace {

// The machine is passed as context object, which makes it the receiver of the connection. That is
// how disconnectAll() finds these lambdas when controls change; without it, old bindings would
// pile up and one click would act twice.
template <class F> void bind(SimulatorActions &actions, int kind, SimulatorStateMachine &machine, F request)
{
    QObject::connect(actions.action(kind), &QAction::triggered, &machine, [&machine, request] { request(machine); });
}

void connectPlayer(SimulatorActions &actions, SimulatorStateMachine &machine, bool backward)
{
    bind(actions, SimulatorActions::Play, machine, [](SimulatorStateMachine &m) { m.play(); });
    bind(actions, SimulatorActions::Pause, machine, [](SimulatorStateMachine &m) { m.pause(); });
    if (backward)
        bind(actions, SimulatorActions::Backward, machine, [](SimulatorStateMachine &m) { m.skipBackward(); });
    bind(actions, SimulatorActions::Forward, machine, [](SimulatorStateMachine &m) { m.skipForward(); });
    bind(actions, SimulatorActions::Stop, machine, [](SimulatorStateMachine &m) { m.stop(true); });
}

// Derives the whole player from the state. Playing shows Pause; Paused and Stopped show Play.
// Forward, Stop and, if used, Backward are enabled unless stopped: Paused gives Play, Forward and
// Stop, while Stopped gives Play alone.
void updatePlayer(SimulatorActions &actions, SimulatorState state, bool backward)
{
    const bool playing = state == SimulatorState::Playing;
    const int shown = playing ? SimulatorActions::Pause : SimulatorActions::Play;
    actions.setVisible(shown, true);
    actions.setEnabled(shown, true);
    const bool running = state != SimulatorState::Stopped;
    actions.setEnabled(SimulatorActions::Forward, running);
    actions.setEnabled(SimulatorActions::Stop, running);
    if (backward)
        actions.setEnabled(SimulatorActions::Backward, running);
}

} // namespace

void ProjectSimulationControls::connectActions(SimulatorActions &actions, SimulatorStateMachine &machine)
{
    connectPlayer(actions, machine, false);
}

// Restart needs no line here: the updateActions() that follows shows Play or Pause, and that hides
// it.
void ProjectSimulationControls::configureActions(SimulatorActions &actions)
{
    actions.setVisible(SimulatorActions::Backward, false);
    actions.setVisible(SimulatorActions::Forward, true);
    actions.setVisible(SimulatorActions::Stop, true);
}

void ProjectSimulationControls::updateActions(SimulatorActions &actions, SimulatorState state)
{
    updatePlayer(actions, state, false);
}

void RestartSceneSimulationControls::connectActions(SimulatorActions &actions, SimulatorStateMachine &machine)
{
    bind(actions, SimulatorActions::Restart, machine, [](SimulatorStateMachine &m) { m.restart(); });
}

void RestartSceneSimulationControls::configureActions(SimulatorActions &actions)
{
    // Also hides Play and Pause, which a player control set may have left visible.
    actions.setVisible(SimulatorActions::Restart, true);
    actions.setVisible(SimulatorActions::Backward, false);
    actions.setVisible(SimulatorActions::Forward, false);
    actions.setVisible(SimulatorActions::Stop, false);
}

// The state does not matter, since restart() is possible at any time and leaves it unchanged. The
// call is still needed, because clear() disables every action before new controls are installed.
void RestartSceneSimulationControls::updateActions(SimulatorActions &actions, SimulatorState)
{
    actions.setEnabled(SimulatorActions::Restart, true);
}

void TimelineSimulationControls::connectActions(SimulatorActions &actions, SimulatorStateMachine &machine)
{
    connectPlayer(actions, machine, true);
}

void TimelineSimulationControls::configureActions(SimulatorActions &actions)
{
    actions.setVisible(SimulatorActions::Backward, true);
    actions.setVisible(SimulatorActions::Forward, true);
    actions.setVisible(SimulatorActions::Stop, true);
}

// Unlike the project simulation, a timeline can step back, so Backward follows the state too.
void TimelineSimulationControls::updateActions(SimulatorActions &actions, SimulatorState state)
{
    updatePlayer(actions, state, true);
}
