/*
 * Builds the hierarchical state machine that decides which interaction mode is active. The
 * constructor creates all states and links them by event type; afterwards posted events alone
 * drive the changes. An open project is either in the parallel arrangement, with its mode,
 * simulation and space editing regions, or in one of the editors beside it. Transitions on an
 * outer state serve as a fallback for its inner states, so where a transition is attached matters
 * as much as its target. Icons and texts are refreshed by separate passes over the states.
 */
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/widgets/plan/states/lumek_states.h"
#include "orbisk/widgets/plan/states/state_transitions.h"

#include <QCoreApplication>
#include <QHistoryState>

namespace {

// Adds a transition without a condition. The source state takes ownership of it, and a transition
// for the same event on an active inner state wins over this one.
void on(QState *source, QEvent::Type type, QAbstractState *target)
{
    auto *transition = new StateMachineEventTransition(type);
    transition->setTargetState(target);
    source->addTransition(transition);
}

// Makes a state with no tool bar presence: it is not a LumekState, so it neither joins the stack
// nor has actions. The parent owns it and places it in the hierarchy.
TarnixState *plain(const char *name, QState *parent, QState::ChildMode mode = QState::ExclusiveStates)
{
    return new TarnixState(QString::fromLatin1(name), mode, parent);
}

} // namespace

void flushQueuedCalls(QObject *object)
{
    // Delivers only the queued calls waiting for this one object; its other posted events stay in
    // the queue.
    QCoreApplication::sendPostedEvents(object, QEvent::MetaCall);
}

void postOpenProject(QStateMachine *machine)
{
    // The machine takes ownership of the event. QStateMachine accepts posted events only while it
    // is running, so it must have been started before.
    machine->postEvent(new OpenProjectEvent, QStateMachine::NormalPriority);
}

void postCloseProject(QStateMachine *machine)
{
    // The order counts: a running simulation goes idle while the project is still open, and only
    // then is the project closed.
    machine->postEvent(new DeactivateProjectSimulationEvent, QStateMachine::NormalPriority);
    machine->postEvent(new CloseProjectEvent, QStateMachine::NormalPriority);
    // Posting only schedules the machine's processing as a queued call. Flushing it here lets both
    // transitions run before the function returns, unless the machine is already busy processing.
    flushQueuedCalls(machine);
}

LumekStateMachine::LumekStateMachine(LumekAppEngine *engine, QObject *parent)
    : QStateMachine(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("LumekStateMachine"));
    LumekStateStack *const stack = &m_stack;

    // 1. Project closed and open.
    m_projectClosed = plain("ProjectClosed", this);
    setInitialState(m_projectClosed);
    m_projectOpen = plain("ProjectOpen", this);
    // Attached to the outer state, so closing works from each mode and editor inside it.
    on(m_projectOpen, CloseProjectEvent::eventType(), m_projectClosed);

    // 2. The parallel arrangement and its mode region.
    m_arrange = plain("Arrange", m_projectOpen, QState::ParallelStates);
    // The direct children of a parallel state are all active together. That is why a simulation or
    // space editing can be active next to a mode.
    m_projectOpen->setInitialState(m_arrange);
    auto *modes = new QState(m_arrange);
    m_select = plain("Select", modes);
    modes->setInitialState(m_select);
    m_painter = plain("Painter", modes);

    // 3.
    on(m_painter, ExitPainterEvent::eventType(), m_select);
    // A fallback for painters that do not handle the event themselves. From the rectangle space
    // painter, a first exit request leads to the idle space painter and a second one reaches this
    // line and returns to selection.
    on(m_painter, ExitCurrentModeEvent::eventType(), m_select);
    on(m_painter, SwitchContextEvent::eventType(), m_select);
    on(m_painter, ActivateProjectSimulationEvent::eventType(), m_select);

    // 4.
    m_moveFixtures = new MoveFixturesState(engine, stack, QStringLiteral("MoveFixtures"), modes);
    // The move state is a sibling of the painter, not a child, so the painter's exit transitions
    // do not apply to it; within this region only the finish event ends it.
    on(m_select, StartMovingFixturesEvent::eventType(), m_moveFixtures);
    on(m_moveFixtures, FinishMovingFixturesEvent::eventType(), m_select);

    // 5. Simulation; its history brings a running simulation back after an editor.
    TarnixState *simulation = plain("ProjectSimulation", m_arrange);
    TarnixState *simulationIdle = plain("ProjectSimulationIdle", simulation);
    auto *simulationHistory = new QHistoryState(QHistoryState::ShallowHistory, simulation);
    simulationHistory->setDefaultState(simulationIdle);
    // Entering the region by way of the history picks the child that was active when the
    // arrangement was last left, or idle the first time. A simulation that runs when the scene
    // editor opens is therefore active again on return.
    simulation->setInitialState(simulationHistory);
    m_projectSimulationActive = new ProjectSimulationState(stack, QStringLiteral("ProjectSimulationActive"), simulation);
    on(simulationIdle, ActivateProjectSimulationEvent::eventType(), m_projectSimulationActive);
    // A project opens idle: the history still holds the simulation of a
    // project closed from an editor.
    on(m_projectClosed, OpenProjectEvent::eventType(), simulationIdle);
    // The painter activations are handled here and in the mode region alike, so one event both
    // stops the simulation and opens the painter.
    for (QEvent::Type type : {DeactivateProjectSimulationEvent::eventType(), ActivateFixturePainterEvent::eventType(),
                              ActivateStationPainterEvent::eventType(), ActivateScenePainterEvent::eventType(),
                              ActivateSpacePainterType::eventType(), ExitCurrentModeEvent::eventType()})
        on(m_projectSimulationActive, type, simulationIdle);

    // 6. Fixture painter; the array painter resumes the shape used last.
    m_fixturePainter = new FixturePainterState(engine, stack, QStringLiteral("FixturePainter"), m_painter);
    m_singleFixturePainter = plain("SingleFixturePainter", m_fixturePainter);
    m_fixturePainter->setInitialState(m_singleFixturePainter);
    m_fixtureArrayPainter = new FixtureArrayPainterState(stack, QStringLiteral("FixtureArrayPainter"), m_fixturePainter);
    m_rectangularFixtureArrayPainter = plain("RectangularFixtureArrayPainter", m_fixtureArrayPainter);
    m_circularFixtureArrayPainter = plain("CircularFixtureArrayPainter", m_fixtureArrayPainter);
    auto *shapeHistory = new QHistoryState(QHistoryState::ShallowHistory, m_fixtureArrayPainter);
    // The rectangle is only the first choice: after painting with the circle and leaving, the next
    // entry resumes the circle.
    shapeHistory->setDefaultState(m_rectangularFixtureArrayPainter);
    m_fixtureArrayPainter->setInitialState(shapeHistory);
    // A sibling of the array painter, so reaching it exits the array painter while the fixture
    // painter stays active.
    m_endingArrayPainterState = plain("EndingArrayPainterState", m_fixturePainter);
    // Painters are entered from selection only. A request for another painter while one is active
    // finds no transition in this region.
    on(m_select, ActivateFixturePainterEvent::eventType(), m_fixturePainter);
    on(m_fixturePainter, DeactivateFixturePainterEvent::eventType(), m_select);
    on(m_singleFixturePainter, ActivateFixtureArrayPainterEvent::eventType(), m_fixtureArrayPainter);
    on(m_fixtureArrayPainter, CommitAndCompleteFixtureArrayPainterEvent::eventType(), m_singleFixturePainter);
    on(m_fixtureArrayPainter, EndingFixtureArrayPainterEvent::eventType(), m_endingArrayPainterState);
    // Overrides the general painter exit, so an array ends through the ending state instead of
    // dropping straight to selection. Once there, a further exit request falls through to the
    // painter and does go to selection.
    on(m_fixtureArrayPainter, ExitCurrentModeEvent::eventType(), m_endingArrayPainterState);
    on(m_endingArrayPainterState, CompleteArrayPaintingEvent::eventType(), m_singleFixturePainter);
    on(m_circularFixtureArrayPainter, ActivateRectangleFixtureArrayPainterEvent::eventType(),
       m_rectangularFixtureArrayPainter);
    on(m_rectangularFixtureArrayPainter, ActivateCircleFixtureArrayPainterEvent::eventType(),
       m_circularFixtureArrayPainter);

    // 7.
    m_scenePainter = new ScenePainterState(engine, stack, QStringLiteral("ScenePainter"), m_painter);
    on(m_select, ActivateScenePainterEvent::eventType(), m_scenePainter);
    on(m_scenePainter, DeactivateScenePainterEvent::eventType(), m_select);

    // 8. Scene editor; leaving it by Escape asks the editor first.
    m_sceneEditor = new SceneEditorState(engine, stack, QStringLiteral("SceneEditor"), m_projectOpen);
    m_editScene = plain("EditScene", m_sceneEditor);
    m_timelineElementPainter =
        new TimelineElementPainterState(stack, QStringLiteral("TimelineElementPainter"), m_sceneEditor);
    m_editSceneFixtureSampler =
        new FixtureSamplerEditorState(engine, stack, QStringLiteral("EditSceneFixtureSampler"), m_sceneEditor);
    // Targets the inner state directly, because no initial state is set for the scene editor here;
    // a new way in should name a child as well.
    on(m_arrange, ActivateSceneEditorEvent::eventType(), m_editScene);
    // This way out does not ask for confirmation; only the exit request below does.
    on(m_sceneEditor, DeactivateSceneEditorEvent::eventType(), m_arrange);
    // The editor is looked up anew on each request, not when the machine is built. Without an
    // engine or an editor the condition is false, and the state is not left this way.
    auto *confirmedExit = new ConfirmedEventTransition(ExitCurrentModeEvent::eventType(), [engine] {
        SceneEditor *editor = engine ? engine->sceneEditor() : nullptr;
        return editor && editor->confirmClose();
    });
    confirmedExit->setTargetState(m_arrange);
    // The timeline element painter and the sampler editor handle the exit request themselves, so
    // it gets here only from plain scene editing.
    m_sceneEditor->addTransition(confirmedExit);
    on(m_editScene, ActivateTimelineElementPainterEvent::eventType(), m_timelineElementPainter);
    on(m_timelineElementPainter, DeactivateTimelineElementPainterEvent::eventType(), m_editScene);
    on(m_timelineElementPainter, ActivateSceneEditorEvent::eventType(), m_editScene);
    on(m_timelineElementPainter, ExitCurrentModeEvent::eventType(), m_editScene);
    on(m_editScene, ActivateFixtureSamplerEditorEvent::eventType(), m_editSceneFixtureSampler);
    on(m_editSceneFixtureSampler, DeactivateFixtureSamplerEditorEvent::eventType(), m_editScene);
    on(m_editSceneFixtureSampler, ExitCurrentModeEvent::eventType(), m_editScene);

    // 9. Space painter, then space editing as the third region.
    m_spacePainter = new SpacePainterState(engine, stack, QStringLiteral("SpacePainter"), m_painter);
    m_spacePainterIdle = plain("SpacePainterIdle", m_spacePainter);
    // Opening the space painter chooses no shape yet; the two shapes are reached from idle and
    // return to idle.
    m_spacePainter->setInitialState(m_spacePainterIdle);
    m_rectangleSpacePainter = plain("RectangleSpacePainter", m_spacePainter);
    m_freeformSpacePainter = new FreeformSpacePainterState(stack, QStringLiteral("FreeformSpacePainter"), m_spacePainter);
    on(m_select, ActivateSpacePainterType::eventType(), m_spacePainter);
    on(m_spacePainter, DeactivateSpacePainterType::eventType(), m_select);
    on(m_spacePainterIdle, ActivateRectangleSpacePainterEvent::eventType(), m_rectangleSpacePainter);
    on(m_rectangleSpacePainter, ResetSpacePainterEvent::eventType(), m_spacePainterIdle);
    on(m_rectangleSpacePainter, ExitCurrentModeEvent::eventType(), m_spacePainterIdle);
    on(m_spacePainterIdle, ActivateFreeformSpacePainterEvent::eventType(), m_freeformSpacePainter);
    on(m_freeformSpacePainter, ResetSpacePainterEvent::eventType(), m_spacePainterIdle);
    on(m_freeformSpacePainter, ExitCurrentModeEvent::eventType(), m_spacePainterIdle);
    // As a direct child of the parallel arrangement this region runs beside the modes, so starting
    // to edit a space does not leave the current mode.
    TarnixState *spaceEdit = plain("SpaceEdit", m_arrange);
    TarnixState *spaceEditIdle = plain("SpaceEditIdle", spaceEdit);
    spaceEdit->setInitialState(spaceEditIdle);
    m_spaceEditActive = plain("SpaceEditActive", spaceEdit);
    on(spaceEditIdle, ActivateSpaceEditorEvent::eventType(), m_spaceEditActive);
    on(m_spaceEditActive, DeactivateSpaceEditorType::eventType(), spaceEditIdle);
    // The painter handles the same event in its own region, so a context change ends both.
    on(m_spaceEditActive, SwitchContextEvent::eventType(), spaceEditIdle);

    // 10.
    m_editSpaceFixtureSampler =
        new FixtureSamplerEditorState(engine, stack, QStringLiteral("EditSpaceFixtureSampler"), m_projectOpen);
    on(m_arrange, ActivateFixtureSamplerEditorEvent::eventType(), m_editSpaceFixtureSampler);
    // Returning enters the arrangement afresh: the mode region starts at selection, while the
    // simulation region restores its former state from its history.
    on(m_editSpaceFixtureSampler, DeactivateFixtureSamplerEditorEvent::eventType(), m_arrange);
    on(m_editSpaceFixtureSampler, ExitCurrentModeEvent::eventType(), m_arrange);

    // 11.
    m_stationPainter = new StationPainterState(engine, stack, QStringLiteral("StationPainter"), m_painter);
    on(m_select, ActivateStationPainterEvent::eventType(), m_stationPainter);
    on(m_stationPainter, DeactivateStationPainterEvent::eventType(), m_select);

    // 12.
    m_editFixtureOrder = new FixtureOrderState(engine, stack, QStringLiteral("EditFixtureOrder"), m_projectOpen);
    // Listens on the whole arrangement, so the order editor can open from any mode, a painter
    // included.
    on(m_arrange, ActivateFixtureOrderEditorType::eventType(), m_editFixtureOrder);
    on(m_editFixtureOrder, DeactivateFixtureOrderEditorEvent::eventType(), m_arrange);
    on(m_editFixtureOrder, ExitCurrentModeEvent::eventType(), m_arrange);
}

void LumekStateMachine::updateStateIcons()
{
    // A new state with actions must be added here and in retranslateStates(), because both work
    // from fixed lists.
    for (LumekState *state : {m_editFixtureOrder, m_editSceneFixtureSampler, m_editSpaceFixtureSampler,
                              m_fixtureArrayPainter, m_fixturePainter, m_freeformSpacePainter,
                              m_projectSimulationActive, m_sceneEditor, m_scenePainter, m_spacePainter,
                              m_stationPainter, m_timelineElementPainter}) {
        // updateIcons() is not part of LumekState, so the concrete family has to be found by
        // casting; a state of none of the three families is passed over.
        if (auto *cancellable = dynamic_cast<CancellableState *>(state))
            cancellable->updateIcons();
        else if (auto *committable = dynamic_cast<CommittableState *>(state))
            committable->updateIcons();
        else if (auto *finishable = dynamic_cast<FinishableState *>(state))
            finishable->updateIcons();
    }
}

void LumekStateMachine::retranslateStates()
{
    for (LumekState *state : {m_editFixtureOrder, m_editSceneFixtureSampler, m_editSpaceFixtureSampler,
                              m_fixtureArrayPainter, m_fixturePainter, m_freeformSpacePainter,
                              m_projectSimulationActive, m_sceneEditor, m_scenePainter, m_spacePainter,
                              m_stationPainter, m_timelineElementPainter})
        state->retranslateActions();
}

QAbstractState *LumekStateMachine::state(const QString &name) const
{
    // findChild() with a null name would match the first state it meets, so an empty name is
    // answered with null. The search covers all nesting levels, which is why state names have to
    // be unique in the machine.
    return name.isEmpty() ? nullptr : findChild<QAbstractState *>(name);
}
