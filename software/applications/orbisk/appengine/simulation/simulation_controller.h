#pragma once

// The engine's single entry to simulation: the six simulator actions, the
// simulated clock, the project simulator and the simulator of the scene under
// edit, and the player that binds them. While no scene is edited the project
// simulator is active; the scene editor's scene takes over while it is open,
// and the project simulation returns where it stood when the editor closes.

#include "orbisk/appengine/simulation/forceable_timer.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/simulator_state_machine.h"
#include "orbisk/appengine/simulation/simulator_strategies.h"
#include "orbisk/appengine/simulation/time_scrubber.h"

#include <QObject>

#include <memory>
#include <optional>

class LumekAppEngine;
class QToolBar;
class QWidget;

class SimulationController : public QObject
{
    Q_OBJECT

public:
    // Without `playback` the simulators command the playback engine itself.
    explicit SimulationController(LumekAppEngine *engine, std::unique_ptr<SimulationPlayback> playback = {});
    ~SimulationController() override;

    void addAction(int kind, QWidget *widget);
    QWidget *widgetForAction(int kind, QToolBar *toolBar) const;
    SimulatedAbsoluteTime *simulatedTime() { return &m_clock; }
    SimulatorActions &actions() { return m_actions; }
    SimulatorStateMachine &stateMachine() { return *m_stateMachine; }
    SimulatorStrategy *currentSimulator() const { return m_currentSimulator; }
    bool isProjectSimulatorCurrent() const { return m_currentSimulator == m_projectSimulator.get(); }
    const std::optional<SimulationSnapshot> &savedProjectSimulation() const { return m_savedProjectSimulation; }

    void onProjectOpened();
    void onProjectClosed();
    void retranslateActions();
    void updateIcons();

    void saveProjectSimulation();
    void selectProjectSimulator();
    void resumeProjectSimulation();
    void selectSceneSimulator(quint32 sceneId);
    void updateTimeCursor();

private:
    void connectEngine();

    // Declared first so that the simulators, which borrow it, go after it.
    std::unique_ptr<SimulationPlayback> m_playback;
    SimulatorStrategy *m_currentSimulator = nullptr;
    std::unique_ptr<SimulatorStrategy> m_sceneSimulator;
    std::unique_ptr<ProjectSimulatorStrategy> m_projectSimulator;
    std::unique_ptr<ProjectSimulationControls> m_projectControls;
    std::unique_ptr<RestartSceneSimulationControls> m_restartSceneControls;
    std::unique_ptr<TimelineSimulationControls> m_timelineControls;
    std::unique_ptr<SimulatorStateMachine> m_stateMachine;
    std::unique_ptr<ForceableTimer> m_refreshTimer;
    std::unique_ptr<TimeScrubber> m_timeScrubber;
    std::optional<SimulationSnapshot> m_savedProjectSimulation;
    SimulatorActions m_actions;
    SimulatedAbsoluteTime m_clock;
    LumekAppEngine *m_engine;
};
