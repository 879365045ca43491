/*
 * Separates the actions, which exist once and are shared, from the control sets, which hold no
 * data and only arrange them. A control set is chosen per simulation and installed through
 * SimulatorStateMachine::setControls().
 */
#pragma once

// The six simulator actions the tool bars show, and the three ways of binding
// them to the player for each kind of simulation.

#include "orbisk/appengine/simulation/simulator_strategy.h"

#include <QCoreApplication>

#include <array>
#include <memory>

class QAction;
class QObject;
class SimulatorStateMachine;

class SimulatorActions
{
    Q_DECLARE_TR_FUNCTIONS(SimulatorActions)

public:
    // The values index both the action array and the icon table in the source file; Count sizes
    // them and must stay last.
    enum Kind
    {
        Play = 0,
        Pause = 1,
        Restart = 2,
        Backward = 3,
        Forward = 4,
        Stop = 5,
        Count = 6
    };

    SimulatorActions();
    ~SimulatorActions();
    SimulatorActions(const SimulatorActions &) = delete;
    SimulatorActions &operator=(const SimulatorActions &) = delete;

    // Returns null for a kind outside 0 to 5. The action remains owned by this object.
    QAction *action(int kind) const;
    // Play, Pause and Restart share one place: showing one hides the others.
    void setVisible(int kind, bool visible);
    void setEnabled(int kind, bool enabled);
    void disableAll();
    // Needed before other controls are connected, or a trigger would reach the receiver twice.
    void disconnectAll(QObject *receiver);

    void retranslate();
    void updateIcons();

private:
    std::array<std::unique_ptr<QAction>, Count> m_actions;
};

// Call order on installation: connect, configure, then update with the current state. Afterwards
// only updateActions() runs, once per state change.
class SimulatorControls
{
public:
    virtual ~SimulatorControls() = default;
    virtual void connectActions(SimulatorActions &actions, SimulatorStateMachine &machine) = 0;
    virtual void configureActions(SimulatorActions &actions) = 0;
    virtual void updateActions(SimulatorActions &actions, SimulatorState state) = 0;
};

// Player without Backward.
class ProjectSimulationControls : public SimulatorControls
{
public:
    void connectActions(SimulatorActions &actions, SimulatorStateMachine &machine) override;
    void configureActions(SimulatorActions &actions) override;
    void updateActions(SimulatorActions &actions, SimulatorState state) override;
};

// Restart alone, enabled in every state.
class RestartSceneSimulationControls : public SimulatorControls
{
public:
    void connectActions(SimulatorActions &actions, SimulatorStateMachine &machine) override;
    void configureActions(SimulatorActions &actions) override;
    void updateActions(SimulatorActions &actions, SimulatorState state) override;
};

// Full player, including Backward.
class TimelineSimulationControls : public SimulatorControls
{
public:
    void connectActions(SimulatorActions &actions, SimulatorStateMachine &machine) override;
    void configureActions(SimulatorActions &actions) override;
    void updateActions(SimulatorActions &actions, SimulatorState state) override;
};
