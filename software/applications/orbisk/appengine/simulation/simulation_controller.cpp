/*
 * Binds the simulators to one SimulatorStateMachine and swaps them as the user moves between
 * project and scene editor. Signals of the engine's modes, helper launch actions and scene editor
 * arrive through connectEngine() and end in a stop, a save, a restore or a switch. Every switch
 * first clears the machine, then drops the old scene simulator, then hands over strategy, controls
 * and, where used, timer and scrubber. Timeouts of the refresh timer carry the current simulator's
 * position to the time cursor.
 */
#include "orbisk/appengine/simulation/simulation_controller.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_objects/scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

#include <QAbstractState>
#include <QAction>
#include <QToolBar>
#include <QWidget>

// The parts are built in the body because they take the addresses of m_clock and m_actions, which
// are declared after these pointers and are complete only by then. A null engine is accepted: the
// project simulator gets no mode machine, the scrubber no cursor, and connectEngine() returns at
// once.
SimulationController::SimulationController(LumekAppEngine *engine, std::unique_ptr<SimulationPlayback> playback)
    : m_playback(playback ? std::move(playback) : std::make_unique<SimulationPlayback>()), m_engine(engine)
{
    m_projectSimulator = std::make_unique<ProjectSimulatorStrategy>(
        m_playback.get(), &m_clock, engine ? static_cast<QObject *>(engine->stateMachine()) : nullptr);
    m_projectControls = std::make_unique<ProjectSimulationControls>();
    m_restartSceneControls = std::make_unique<RestartSceneSimulationControls>();
    m_timelineControls = std::make_unique<TimelineSimulationControls>();
    m_stateMachine = std::make_unique<SimulatorStateMachine>(&m_actions);
    m_refreshTimer = std::make_unique<ForceableTimer>();
    m_timeScrubber = std::make_unique<TimeScrubber>(engine ? engine->timeCursor() : nullptr);
    connectEngine();
    connect(m_refreshTimer.get(), &ForceableTimer::timeout, this, &SimulationController::updateTimeCursor);
    m_actions.retranslate();
    m_clock.retranslateActions();
    m_actions.updateIcons();
    m_clock.updateIcons();
}

SimulationController::~SimulationController() = default;

// Each engine part and state is tested before use, so a missing one just leaves its connections
// out. The lambdas pass this controller as context, which makes Qt drop them when it is destroyed.
void SimulationController::connectEngine()
{
    if (!m_engine)
        return;
    if (LumekStateMachine *modes = m_engine->stateMachine()) {
        if (QAbstractState *active = modes->state(QStringLiteral("ProjectSimulationActive"))) {
            // Leaving the project simulation stores where it stood. Coming back restores it here
            // only if the project simulator stayed current; after the scene editor,
            // selectProjectSimulator() does it.
            connect(active, &QAbstractState::exited, this, &SimulationController::saveProjectSimulation);
            connect(active, &QAbstractState::entered, this, &SimulationController::resumeProjectSimulation);
        }
        if (QAbstractState *editor = modes->state(QStringLiteral("SceneEditor")))
            connect(editor, &QAbstractState::exited, this, &SimulationController::selectProjectSimulator);
        if (QAbstractState *painter = modes->state(QStringLiteral("TimelineElementPainter")))
            connect(painter, &QAbstractState::entered, this, [this] { m_stateMachine->stop(true); });
    }
    if (HelperLaunchActions *wizards = m_engine->helperLaunchActions()) {
        // Launching one of these helpers stops the simulation with reset, whichever simulator is
        // current. An index without an action is skipped.
        for (int index : {0, 6, 10, 11, 12})
            if (QAction *action = wizards->action(index))
                connect(action, &QAction::triggered, this, [this] { m_stateMachine->stop(true); });
    }
    if (SceneEditor *editor = m_engine->sceneEditor())
        connect(editor, &SceneEditor::currentSceneChanged, this, &SimulationController::selectSceneSimulator);
}

// An unknown kind or a null widget is ignored. The widget only refers to the action; m_actions
// keeps ownership, so one action can sit on several tool bars.
void SimulationController::addAction(int kind, QWidget *widget)
{
    QAction *action = m_actions.action(kind);
    if (action && widget)
        widget->addAction(action);
}

QWidget *SimulationController::widgetForAction(int kind, QToolBar *toolBar) const
{
    QAction *action = m_actions.action(kind);
    if (!action || !toolBar)
        return nullptr;
    // Qt returns null here as well when the action has not been added to this tool bar.
    return toolBar->widgetForAction(action);
}

void SimulationController::onProjectOpened()
{
    EngineLog::note(QStringLiteral("SimulationController::onProjectOpened"));
    // The clock is reset before the switch. If the project simulator is already current,
    // selectProjectSimulator() returns early and this reset is all that happens.
    m_clock.resetAll();
    selectProjectSimulator();
}

void SimulationController::onProjectClosed()
{
    EngineLog::note(QStringLiteral("SimulationController::onProjectClosed"));
    // The scene editor, closed with the project, hands back a project
    // simulation that was playing: it must not go on into the next project.
    if (!m_stateMachine->isStopped())
        m_stateMachine->stop(false);
    m_clock.resetAll();
    // Dropped last, so that a later selectProjectSimulator() cannot restore a position belonging
    // to the closed project.
    m_savedProjectSimulation.reset();
}

void SimulationController::retranslateActions()
{
    EngineLog::note(QStringLiteral("SimulationController::retranslateActions"));
    m_actions.retranslate();
    m_clock.retranslateActions();
}

void SimulationController::updateIcons()
{
    EngineLog::note(QStringLiteral("SimulationController::updateIcons"));
    m_actions.updateIcons();
    m_clock.updateIcons();
}

void SimulationController::saveProjectSimulation()
{
    // The snapshot must precede the stop, which would turn the state to be saved into Stopped.
    m_savedProjectSimulation = m_stateMachine->snapshot();
    m_stateMachine->stop(false);
}

// The pixel grid and fixture order editors leave the simulation's state and
// come back to it through its history without a simulator switch: the
// simulation that was running then runs on.
void SimulationController::resumeProjectSimulation()
{
    // Nothing is left to restore when selectProjectSimulator() has already used up the snapshot on
    // the way out of the scene editor.
    if (!m_savedProjectSimulation || m_savedProjectSimulation->state == SimulatorState::Stopped)
        return;
    if (m_currentSimulator != m_projectSimulator.get() || !m_stateMachine->isStopped())
        return;
    // Copied out and cleared before the restore, so one snapshot is restored at most once.
    const SimulationSnapshot saved = *m_savedProjectSimulation;
    m_savedProjectSimulation.reset();
    m_stateMachine->restore(saved);
    updateTimeCursor();
}

void SimulationController::selectProjectSimulator()
{
    if (m_currentSimulator == m_projectSimulator.get())
        return;
    // clear() must run while the old simulator is alive and m_currentSimulator still points to it:
    // it calls stop() on a running strategy, and it works the timer, whose timeout leads to
    // updateTimeCursor() and its assertion. Only afterwards may the scene simulator be destroyed.
    m_stateMachine->clear();
    m_currentSimulator = nullptr;
    m_sceneSimulator.reset();
    m_currentSimulator = m_projectSimulator.get();
    m_stateMachine->setStrategy(m_projectSimulator.get());
    m_stateMachine->setControls(m_projectControls.get());
    // Set before the restore, so that entering Playing starts this timer. No scrubber is set;
    // clear() has detached the one a timeline scene used.
    m_stateMachine->setTimer(m_refreshTimer.get());
    if (m_savedProjectSimulation) {
        const SimulationSnapshot saved = *m_savedProjectSimulation;
        m_savedProjectSimulation.reset();
        m_stateMachine->restore(saved);
    }
    updateTimeCursor();
}

// Runs at each change of the edited scene and builds a fresh simulator even for the same id. The
// teardown order is that of selectProjectSimulator().
void SimulationController::selectSceneSimulator(quint32 sceneId)
{
    m_stateMachine->clear();
    m_currentSimulator = nullptr;
    m_sceneSimulator.reset();
    Archive::ObjectPtr<Scene> scene;
    try {
        scene = Archive::getObject<Scene>(sceneId, 0);
    } catch (const Archive::archive_exception &) {
    }
    if (!scene.isValid())
        return;
    switch (scene->type) {
    case Scene::Static:
        m_sceneSimulator = std::make_unique<StaticSimulatorStrategy>(m_playback.get());
        m_currentSimulator = m_sceneSimulator.get();
        m_stateMachine->setStrategy(m_currentSimulator);
        m_stateMachine->setControls(m_restartSceneControls.get());
        // Static and dynamic scenes play at once and offer just Restart. They get neither timer
        // nor scrubber, so the time cursor does not follow them.
        m_stateMachine->start();
        break;
    case Scene::Dynamic:
        m_sceneSimulator = std::make_unique<TimelineSimulatorStrategy>(m_playback.get(), int32_t(scene->contentId));
        m_currentSimulator = m_sceneSimulator.get();
        m_stateMachine->setStrategy(m_currentSimulator);
        m_stateMachine->setControls(m_restartSceneControls.get());
        m_stateMachine->start();
        break;
    case Scene::TimelineScene:
        m_sceneSimulator = std::make_unique<TimelineSimulatorStrategy>(m_playback.get(), int32_t(scene->contentId));
        m_currentSimulator = m_sceneSimulator.get();
        m_stateMachine->setStrategy(m_currentSimulator);
        m_stateMachine->setControls(m_timelineControls.get());
        // A timeline scene is not started here: it waits, stopped, for Play or a scrub, with the
        // cursor set to its initial position.
        m_stateMachine->setTimer(m_refreshTimer.get());
        m_stateMachine->setScrubber(m_timeScrubber.get());
        updateTimeCursor();
        break;
    default:
        break;
    }
}

void SimulationController::updateTimeCursor()
{
    SimulatorStrategy *currentSimulator = m_currentSimulator;
    // Callers must have a simulator selected. A missing engine or cursor is fine and makes this a
    // no-op.
    TARNIX_ASSERT(currentSimulator);
    TimeCursor *cursor = m_engine ? m_engine->timeCursor() : nullptr;
    // A cursor the user holds shows where the pointer is: the pause at the
    // press lands a few frames after it, and the scrubber seeks back to the
    // pointer's time only as long as the cursor keeps it.
    if (cursor && !cursor->isScrubbing())
        cursor->setTime(std::chrono::milliseconds(currentSimulator->position()));
}
