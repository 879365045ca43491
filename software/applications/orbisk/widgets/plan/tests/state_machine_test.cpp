// The interaction state machine on its own, driven only by posted events:
// the configuration it reaches, what its stack holds and how often the stack
// says it changed; the states' actions and texts.

#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/plan/states/lumek_states.h"
#include "orbisk/widgets/plan/states/state_transitions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Wraps a started state machine and reduces its condition to names that tests can compare: the
// innermost active states and the contents of the stack. Each test builds its own instance, opens
// a project by event if it needs one, and then posts further events. The constructor has to flush
// once because a QStateMachine starts through the event loop and takes no events until it runs.
// Every post is flushed as well, so a test sees the finished transition when the call returns.
class Machine
{
public:
    Machine() : machine(std::make_unique<LumekStateMachine>(nullptr))
    {
        machine->start();
        flushQueuedCalls(machine.get());
    }
    void post(QEvent::Type type)
    {
        // The machine takes ownership of the posted event, so it has to come from the heap.
        machine->postEvent(new QEvent(type));
        flushQueuedCalls(machine.get());
    }
    // The active states without active children, by name.
    std::set<QString> leaves() const
    {
        // A set, because parallel regions are active side by side and their order means nothing.
        std::set<QString> names;
        // The configuration also lists enclosing states. With the fixture painter on, both
        // FixturePainter and its child SingleFixturePainter are active, and the parent is dropped
        // because it has an active child.
        for (QAbstractState *state : machine->configuration()) {
            bool leaf = true;
            for (QAbstractState *child : state->findChildren<QAbstractState *>(QString(), Qt::FindDirectChildrenOnly))
                leaf = leaf && !child->active();
            if (leaf)
                names.insert(state->objectName());
        }
        return names;
    }
    QStringList stack() const
    {
        // Runs from the outermost state to the innermost, so the last name is the one top()
        // reports.
        QStringList names;
        for (LumekState *state : machine->stack()->states())
            names << state->objectName();
        return names;
    }

    std::unique_ptr<LumekStateMachine> machine;
};

using Leaves = std::set<QString>;
// An open project at rest has three active leaves, one for each parallel region: the mode, the
// simulation and space editing.
const Leaves arranged{"Select", "ProjectSimulationIdle", "SpaceEditIdle"};
// Replaces one or more of the three resting leaves: arrangedWith("ScenePainter") gives
// ScenePainter, ProjectSimulationIdle and SpaceEditIdle. States that replace all the regions, such
// as EditScene, are written as a set of their own instead.
Leaves arrangedWith(const QString &mode, const QString &simulation = "ProjectSimulationIdle",
                    const QString &spaceEdit = "SpaceEditIdle")
{
    return {mode, simulation, spaceEdit};
}

struct TransitionCase
{
    const char *what;
    std::vector<QEvent::Type> setup; // after OpenProject
    QEvent::Type event;
    Leaves leaves;
    QStringList stack;
    // Counts the stack's signals for the tested event alone, not for the setup. Each push or pop
    // is one change, so a switch from one stacked state to another counts as two.
    int changes;
};

} // namespace

// Each row gets a fresh machine, so the rows can stand in any order, and whatever a state
// remembers has to be built up in that row's own setup.
TEST(LumekStateMachine, TransitionsFromConfigurationAndEvent)
{
    // The same event ends different things depending on what is innermost: a shape, a whole
    // painter, a simulation or an editor.
    const QEvent::Type escape = ExitCurrentModeEvent::eventType();
    const QEvent::Type fixturePainter = ActivateFixturePainterEvent::eventType();
    const QEvent::Type arrayPainter = ActivateFixtureArrayPainterEvent::eventType();
    const QEvent::Type simulate = ActivateProjectSimulationEvent::eventType();
    const QEvent::Type sceneEditor = ActivateSceneEditorEvent::eventType();
    const QEvent::Type spacePainter = ActivateSpacePainterType::eventType();
    const QEvent::Type scenePainter = ActivateScenePainterEvent::eventType();
    // Not every state goes on the stack, which explains the counts. The rectangle space painter is
    // absent from it, so escaping to idle makes 0 changes, while the freeform painter is on it and
    // makes 1. Starting the fixture painter during a simulation pops ProjectSimulationActive and
    // pushes FixturePainter, 2 changes. Leaving the scene editor pops it and pushes the remembered
    // simulation, again 2. Space editing is not stacked either, so switching context with a
    // station painter active counts just the painter, 1.
    const TransitionCase cases[] = {
        {"closing", {}, CloseProjectEvent::eventType(), {"ProjectClosed"}, {}, 0},
        {"escape in the idle space painter leaves the painter", {spacePainter}, escape, arranged, {}, 1},
        {"escape in the rectangle space painter returns to idle",
         {spacePainter, ActivateRectangleSpacePainterEvent::eventType()}, escape, arrangedWith("SpacePainterIdle"),
         {"SpacePainter"}, 0},
        {"escape in the freeform space painter returns to idle",
         {spacePainter, ActivateFreeformSpacePainterEvent::eventType()}, escape, arrangedWith("SpacePainterIdle"),
         {"SpacePainter"}, 1},
        {"reset after a freeform space", {spacePainter, ActivateFreeformSpacePainterEvent::eventType()},
         ResetSpacePainterEvent::eventType(), arrangedWith("SpacePainterIdle"), {"SpacePainter"}, 1},
        {"space painter off", {spacePainter}, DeactivateSpacePainterType::eventType(), arranged, {}, 1},
        {"the array painter starts rectangular", {fixturePainter}, arrayPainter,
         arrangedWith("RectangularFixtureArrayPainter"), {"FixturePainter", "FixtureArrayPainter"}, 1},
        {"the array painter resumes the last shape",
         {fixturePainter, arrayPainter, ActivateCircleFixtureArrayPainterEvent::eventType(),
          CommitAndCompleteFixtureArrayPainterEvent::eventType()},
         arrayPainter, arrangedWith("CircularFixtureArrayPainter"), {"FixturePainter", "FixtureArrayPainter"}, 1},
        {"escape in the array painter ends the array", {fixturePainter, arrayPainter}, escape,
         arrangedWith("EndingArrayPainterState"), {"FixturePainter"}, 1},
        {"ending the array", {fixturePainter, arrayPainter},
         EndingFixtureArrayPainterEvent::eventType(), arrangedWith("EndingArrayPainterState"), {"FixturePainter"}, 1},
        {"a completed array returns to single fixtures",
         {fixturePainter, arrayPainter, EndingFixtureArrayPainterEvent::eventType()},
         CompleteArrayPaintingEvent::eventType(), arrangedWith("SingleFixturePainter"), {"FixturePainter"}, 0},
        {"a committed array returns to single fixtures", {fixturePainter, arrayPainter},
         CommitAndCompleteFixtureArrayPainterEvent::eventType(), arrangedWith("SingleFixturePainter"),
         {"FixturePainter"}, 1},
        {"escape in the single fixture painter leaves it", {fixturePainter}, escape, arranged, {}, 1},
        {"escape after ending the array leaves the painter",
         {fixturePainter, arrayPainter, EndingFixtureArrayPainterEvent::eventType()}, escape, arranged, {}, 1},
        {"fixture painter off", {fixturePainter}, DeactivateFixturePainterEvent::eventType(), arranged, {}, 1},
        {"exit painter", {ActivateStationPainterEvent::eventType()}, ExitPainterEvent::eventType(), arranged, {}, 1},
        {"station painter off", {ActivateStationPainterEvent::eventType()},
         DeactivateStationPainterEvent::eventType(), arranged, {}, 1},
        {"scene painter off", {scenePainter}, DeactivateScenePainterEvent::eventType(), arranged, {}, 1},
        {"the fixture painter ends a simulation in the same step", {simulate}, fixturePainter,
         arrangedWith("SingleFixturePainter"), {"FixturePainter"}, 2},
        {"the scene painter ends a simulation", {simulate}, scenePainter, arrangedWith("ScenePainter"),
         {"ScenePainter"}, 2},
        {"the space painter ends a simulation", {simulate}, spacePainter, arrangedWith("SpacePainterIdle"),
         {"SpacePainter"}, 2},
        {"escape ends a simulation", {simulate}, escape, arranged, {}, 1},
        {"a simulation leaves the painter", {scenePainter}, simulate,
         arrangedWith("Select", "ProjectSimulationActive"), {"ProjectSimulationActive"}, 2},
        {"the simulation's finish", {simulate}, DeactivateProjectSimulationEvent::eventType(), arranged, {}, 1},
        {"switching context leaves a painter and space editing",
         {ActivateSpaceEditorEvent::eventType(), ActivateStationPainterEvent::eventType()},
         SwitchContextEvent::eventType(), arranged, {}, 1},
        {"space editing leaves the mode alone", {scenePainter}, ActivateSpaceEditorEvent::eventType(),
         arrangedWith("ScenePainter", "ProjectSimulationIdle", "SpaceEditActive"), {"ScenePainter"}, 0},
        {"space editing off", {ActivateSpaceEditorEvent::eventType()}, DeactivateSpaceEditorType::eventType(),
         arranged, {}, 0},
        {"moving fixtures", {}, StartMovingFixturesEvent::eventType(), arrangedWith("MoveFixtures"),
         {"MoveFixtures"}, 1},
        {"moving fixtures ends", {StartMovingFixturesEvent::eventType()}, FinishMovingFixturesEvent::eventType(),
         arranged, {}, 1},
        // The two regions exit independently: the simulation leaves from
        // below the move on the stack.
        {"a simulation ends below a move", {simulate, StartMovingFixturesEvent::eventType()},
         DeactivateProjectSimulationEvent::eventType(), arrangedWith("MoveFixtures"), {"MoveFixtures"}, 1},
        {"the scene editor leaves a painter", {scenePainter}, sceneEditor, {"EditScene"}, {"SceneEditor"}, 2},
        {"leaving the scene editor restarts in select with the simulation back", {simulate, sceneEditor},
         DeactivateSceneEditorEvent::eventType(), arrangedWith("Select", "ProjectSimulationActive"),
         {"ProjectSimulationActive"}, 2},
        {"escape in the scene editor asks first: refused without a scene", {sceneEditor}, escape, {"EditScene"},
         {"SceneEditor"}, 0},
        {"the timeline element painter inside the scene editor", {sceneEditor},
         ActivateTimelineElementPainterEvent::eventType(), {"TimelineElementPainter"},
         {"SceneEditor", "TimelineElementPainter"}, 1},
        {"escape ends the timeline element painter only",
         {sceneEditor, ActivateTimelineElementPainterEvent::eventType()}, escape, {"EditScene"}, {"SceneEditor"}, 1},
        {"opening the scene editor again ends the timeline element painter",
         {sceneEditor, ActivateTimelineElementPainterEvent::eventType()}, sceneEditor, {"EditScene"},
         {"SceneEditor"}, 1},
        {"timeline element painter off", {sceneEditor, ActivateTimelineElementPainterEvent::eventType()},
         DeactivateTimelineElementPainterEvent::eventType(), {"EditScene"}, {"SceneEditor"}, 1},
        {"the scene's fixture sampler", {sceneEditor}, ActivateFixtureSamplerEditorEvent::eventType(),
         {"EditSceneFixtureSampler"}, {"SceneEditor", "EditSceneFixtureSampler"}, 1},
        {"escape ends the scene's fixture sampler", {sceneEditor, ActivateFixtureSamplerEditorEvent::eventType()},
         escape, {"EditScene"}, {"SceneEditor"}, 1},
        {"the space's fixture sampler", {}, ActivateFixtureSamplerEditorEvent::eventType(),
         {"EditSpaceFixtureSampler"}, {"EditSpaceFixtureSampler"}, 1},
        {"escape ends the space's fixture sampler", {ActivateFixtureSamplerEditorEvent::eventType()}, escape,
         arranged, {}, 1},
        {"fixture sampler off", {ActivateFixtureSamplerEditorEvent::eventType()},
         DeactivateFixtureSamplerEditorEvent::eventType(), arranged, {}, 1},
        {"the fixture order editor", {ActivateSpaceEditorEvent::eventType()},
         ActivateFixtureOrderEditorType::eventType(), {"EditFixtureOrder"}, {"EditFixtureOrder"}, 1},
        {"leaving the fixture order editor restarts space editing idle",
         {ActivateSpaceEditorEvent::eventType(), ActivateFixtureOrderEditorType::eventType()},
         DeactivateFixtureOrderEditorEvent::eventType(), arranged, {}, 1},
        {"escape ends the fixture order editor", {ActivateFixtureOrderEditorType::eventType()}, escape, arranged,
         {}, 1},
        // Events that no active state takes change nothing.
        {"painter off without a painter", {}, DeactivateScenePainterEvent::eventType(), arranged, {}, 0},
        {"a completed array without an array painter", {}, CompleteArrayPaintingEvent::eventType(), arranged, {}, 0},
        {"an array shape without an array painter", {fixturePainter},
         ActivateCircleFixtureArrayPainterEvent::eventType(), arrangedWith("SingleFixturePainter"),
         {"FixturePainter"}, 0},
        {"a second painter while one is active", {scenePainter}, fixturePainter, arrangedWith("ScenePainter"),
         {"ScenePainter"}, 0},
        {"a painter inside the scene editor", {sceneEditor}, fixturePainter, {"EditScene"}, {"SceneEditor"}, 0},
        {"an unregistered event type", {}, QEvent::Type(QEvent::User + 999), arranged, {}, 0},
    };
    for (const TransitionCase &row : cases) {
        // Names the row in any failure message, since all rows share the same assertions.
        SCOPED_TRACE(row.what);
        Machine m;
        m.post(OpenProjectEvent::eventType());
        for (QEvent::Type type : row.setup)
            m.post(type);
        // Created after the setup, so changes made while reaching the starting condition are not
        // counted.
        QSignalSpy changed(m.machine->stack(), &LumekStateStack::stateChanged);
        m.post(row.event);
        EXPECT_EQ(m.leaves(), row.leaves);
        EXPECT_EQ(m.stack(), row.stack);
        EXPECT_EQ(changed.count(), row.changes);
        // An empty stack has a null top. Both sides then become an empty string, so the one
        // comparison covers both cases.
        EXPECT_EQ(m.machine->stack()->top() ? m.machine->stack()->top()->objectName() : QString(),
                  row.stack.isEmpty() ? QString() : row.stack.back());
    }
}

TEST(LumekStateMachine, OpeningAndClosingAProject)
{
    Machine m;
    EXPECT_EQ(m.leaves(), Leaves{"ProjectClosed"});
    // Nothing but opening is taken while closed.
    m.post(ActivateFixturePainterEvent::eventType());
    m.post(ExitPainterEvent::eventType());
    EXPECT_EQ(m.leaves(), Leaves{"ProjectClosed"});
    // Opening is merely queued, unlike closing further down, so the machine is still in
    // ProjectClosed until the flush.
    postOpenProject(m.machine.get());
    EXPECT_EQ(m.leaves(), Leaves{"ProjectClosed"}) << "posted, not yet taken";
    flushQueuedCalls(m.machine.get());
    EXPECT_EQ(m.leaves(), arranged);

    // A simulation and a painter running: closing ends both within the call,
    // and the next project opens without the simulation.
    m.post(ActivateProjectSimulationEvent::eventType());
    m.post(StartMovingFixturesEvent::eventType());
    ASSERT_EQ(m.stack(), QStringList({"ProjectSimulationActive", "MoveFixtures"}));
    // From here on closing is expected to pop MoveFixtures and ProjectSimulationActive, which
    // makes the 2 changes checked below.
    QSignalSpy changed(m.machine->stack(), &LumekStateStack::stateChanged);
    postCloseProject(m.machine.get());
    // There is no flush before this check: a caller may rely on all states having been left when
    // postCloseProject returns.
    EXPECT_EQ(m.leaves(), Leaves{"ProjectClosed"});
    EXPECT_TRUE(m.stack().isEmpty());
    EXPECT_EQ(m.machine->stack()->top(), nullptr);
    EXPECT_EQ(changed.count(), 2);
    postOpenProject(m.machine.get());
    flushQueuedCalls(m.machine.get());
    // The resting set contains ProjectSimulationIdle, so the simulation that was running at
    // closing has not been carried over.
    EXPECT_EQ(m.leaves(), arranged);
}

// The scene editor brings a simulation back when it is left normally. Closing the project from
// inside the editor takes another way out, and what was remembered must be dropped there too.
TEST(LumekStateMachine, AProjectClosedFromTheSceneEditorLeavesNoSimulationToTheNext)
{
    Machine m;
    m.post(OpenProjectEvent::eventType());
    m.post(ActivateProjectSimulationEvent::eventType());
    m.post(ActivateSceneEditorEvent::eventType());
    // EditScene is the sole leaf: the editor has replaced all three regions, so the simulation is
    // not active now but merely remembered.
    ASSERT_EQ(m.leaves(), Leaves{"EditScene"});
    postCloseProject(m.machine.get());
    ASSERT_EQ(m.leaves(), Leaves{"ProjectClosed"});
    postOpenProject(m.machine.get());
    flushQueuedCalls(m.machine.get());
    EXPECT_EQ(m.leaves(), arranged);
    EXPECT_TRUE(m.stack().isEmpty());
}

// A listener that shows the top state is called twice in a switch and has to cope with a null top
// in between.
TEST(LumekStateMachine, ASwitchBetweenInteractionStatesIsTwoChanges)
{
    Machine m;
    m.post(OpenProjectEvent::eventType());
    m.post(ActivateProjectSimulationEvent::eventType());
    // In between the enclosing state (here none) is on top.
    std::vector<QString> tops;
    // Reads the top during the signal itself, since after the flush only the final state could be
    // seen.
    QObject::connect(m.machine->stack(), &LumekStateStack::stateChanged, [&] {
        LumekState *top = m.machine->stack()->top();
        tops.push_back(top ? top->objectName() : QStringLiteral("-"));
    });
    m.post(ActivateFixturePainterEvent::eventType());
    // The first entry comes from the simulation's pop, which leaves the stack empty, and the
    // second from the painter's push.
    EXPECT_EQ(tops, (std::vector<QString>{"-", "FixturePainter"}));
}

TEST(LumekStateMachine, ActionsAreEnabledWhileTheirStateIsActiveAndPostTheirEvents)
{
    Machine m;
    LumekStateMachine &machine = *m.machine;
    // The machine's accessors are cast to the derived state types here to reach the finish, cancel
    // and commit actions.
    auto *simulation = static_cast<FinishableState *>(machine.projectSimulationActive());
    EXPECT_TRUE(simulation->finishAction()->isEnabled()) << "construction leaves them enabled";
    m.post(OpenProjectEvent::eventType());
    m.post(ActivateProjectSimulationEvent::eventType());
    m.post(DeactivateProjectSimulationEvent::eventType());
    // It takes one entry and exit to disable the action. Code that shows the action before its
    // state was ever entered finds it enabled.
    EXPECT_FALSE(simulation->finishAction()->isEnabled());

    m.post(ActivateProjectSimulationEvent::eventType());
    EXPECT_TRUE(simulation->finishAction()->isEnabled());
    // The action posts its event instead of changing the state directly, so the state stays active
    // until the event loop has run.
    simulation->finishAction()->trigger();
    EXPECT_TRUE(machine.projectSimulationActive()->active()) << "posted, not flushed";
    flushQueuedCalls(&machine);
    EXPECT_FALSE(machine.projectSimulationActive()->active());

    // The freeform painter's cancel is Escape.
    m.post(ActivateSpacePainterType::eventType());
    m.post(ActivateFreeformSpacePainterEvent::eventType());
    // Cancelling goes back one level to the idle space painter, whereas the space painter's own
    // finish action below leaves painting altogether.
    static_cast<CancellableState *>(machine.freeformSpacePainter())->cancelAction()->trigger();
    flushQueuedCalls(&machine);
    EXPECT_EQ(m.leaves(), arrangedWith("SpacePainterIdle"));
    static_cast<FinishableState *>(machine.spacePainter())->finishAction()->trigger();
    flushQueuedCalls(&machine);
    EXPECT_EQ(m.leaves(), arranged);

    // Commit and cancel are the tool's to act on.
    m.post(ActivateFixturePainterEvent::eventType());
    m.post(ActivateFixtureArrayPainterEvent::eventType());
    auto *array = static_cast<CommittableState *>(machine.fixtureArrayPainter());
    // These two actions emit signals and move the machine nowhere: after both, the array painter
    // is still active. Whoever handles the signals has to post the event that ends the array.
    QSignalSpy committed(array, &CommittableState::committed);
    QSignalSpy cancelled(array, &CommittableState::cancelled);
    array->commitAction()->trigger();
    array->cancelAction()->trigger();
    flushQueuedCalls(&machine);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(array->active());

    // Sent while the array painter is still active, which the scene editor may interrupt, unlike
    // another painter.
    m.post(ActivateSceneEditorEvent::eventType());
    m.post(ActivateTimelineElementPainterEvent::eventType());
    static_cast<FinishableState *>(machine.timelineElementPainter())->finishAction()->trigger();
    flushQueuedCalls(&machine);
    // Finishing the inner painter pops that one state and leaves the editor open.
    EXPECT_EQ(m.stack(), QStringList{"SceneEditor"});
}

// No project is opened here, so texts and actions have to be complete from construction on, not
// filled in when a state is entered.
TEST(LumekStateMachine, StateTextsAndActionTexts)
{
    Machine m;
    LumekStateMachine &machine = *m.machine;
    // The lists texts and tips run in parallel, in the order of the state's actions. The last two
    // fields are for the state itself, not for its actions.
    struct Row
    {
        LumekState *state;
        QStringList texts;
        QStringList tips;
        QString title;
        QString tip;
    };
    // Tips as the action helpers make them, with no shortcut.
    auto tip = [](const char *title, const char *description = "") {
        return actionToolTip(QString::fromLatin1(title), QKeySequence(), QString::fromLatin1(description));
    };
    // Shared by the fixture and space painters. The scene and station painters have the same
    // "Finish" text but no description in their tip.
    const QString exitPainter = tip("Finish", "Exit painter mode");
    const Row rows[] = {
        {machine.fixturePainter(), {"Finish"}, {exitPainter}, "", ""},
        {machine.scenePainter(), {"Finish"}, {tip("Finish")}, "", ""},
        {machine.stationPainter(), {"Finish"}, {tip("Finish")}, "", ""},
        {machine.spacePainter(), {"Finish"}, {exitPainter}, "Painting spaces...",
         "Click to start a freeform space. Click and drag to create a rectangular space. Press Escape to finish."},
        {machine.projectSimulationActive(), {"End project simulation"}, {tip("End project simulation")},
         "Simulating project", "Press stop or Escape to exit."},
        {machine.timelineElementPainter(), {"Finish"}, {tip("Finish")}, "Painting timeline elements...",
         "Click and drag to create a timeline elements. Press Escape to finish."},
        {machine.freeformSpacePainter(), {"Cancel"}, {tip("Cancel", "Discard painting")},
         "Painting freeform space...",
         "Click to add vertices. Click the start vertex again to finish. Press Escape to cancel."},
        {machine.fixtureArrayPainter(), {"Commit", "Cancel"},
         {tip("Commit", "Commit the array"), tip("Cancel", "Discard the array")}, "Painting fixture array...", ""},
        {machine.editFixtureOrder(), {"Commit", "Cancel"},
         {tip("Commit", "Save the fixture order changes"), tip("Cancel", "Discard the fixture order changes")},
         "", ""},
        {machine.editSceneFixtureSampler(), {"Commit", "Cancel"},
         {tip("Commit", "Save the changes"), tip("Cancel", "Discard the changes")}, "", ""},
        {machine.editSpaceFixtureSampler(), {"Commit", "Cancel"},
         {tip("Commit", "Save the changes"), tip("Cancel", "Discard the changes")}, "", ""},
        {machine.sceneEditor(), {"Commit", "Cancel"},
         {tip("Commit", "Save the scene edits"), tip("Cancel", "Discard the scene edits")}, "", ""},
        {machine.moveFixtures(), {}, {}, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state->objectName().toStdString());
        QStringList texts, tips;
        for (QAction *action : row.state->actions()) {
            texts << action->text();
            tips << action->toolTip();
            EXPECT_TRUE(action->shortcut().isEmpty());
            // The state is the parent and so owns its actions, which therefore live exactly as
            // long as it does.
            EXPECT_EQ(action->parent(), row.state);
        }
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(tips, row.tips);
        // The text object must exist even for states with empty texts, such as MoveFixtures. This
        // is an assertion because the next lines dereference it.
        ASSERT_NE(row.state->stateText(), nullptr);
        EXPECT_EQ(row.state->stateText()->titleText(), row.title);
        EXPECT_EQ(row.state->stateText()->tipText(), row.tip);
    }
    EXPECT_EQ(static_cast<FinishableState *>(machine.fixturePainter())->finishAction()->objectName(), "finishAction");

    // The tool bar's button carries the action's object name.
    QToolBar bar;
    machine.spacePainter()->addActionsTo(&bar);
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.widgetForAction(bar.actions()[0])->objectName(), "finishAction");

    // Retranslating sets the same texts again, and only a real change of a
    // text is signalled.
    QSignalSpy titles(machine.spacePainter()->stateText(), &LumekStateText::titleTextChanged);
    machine.retranslateStates();
    machine.updateStateIcons();
    EXPECT_EQ(titles.count(), 0);
    EXPECT_EQ(machine.spacePainter()->actions()[0]->text(), "Finish");
    // Gives the first signal. Retranslating then restores the original title, which differs from
    // "other", and gives the second.
    machine.spacePainter()->stateText()->setTitleText("other");
    machine.retranslateStates();
    EXPECT_EQ(titles.count(), 2);
    EXPECT_EQ(machine.spacePainter()->stateText()->titleText(), "Painting spaces...");
}

// Uses a plain QStateMachine with two states, so the outcome depends on the transition alone and
// not on the application's states.
TEST(StateTransitions, ConfirmedTransitionsAskOnlyForTheirEventType)
{
    QStateMachine machine;
    auto *from = new QState(&machine);
    auto *to = new QState(&machine);
    machine.setInitialState(from);
    int asked = 0;
    bool agree = false;
    // The callback reads both variables by reference at the moment it is asked, so the test can
    // change the answer later without building a new transition.
    auto *confirmed = new ConfirmedEventTransition(ExitCurrentModeEvent::eventType(), [&] {
        ++asked;
        return agree;
    });
    confirmed->setTargetState(to);
    from->addTransition(confirmed);
    machine.start();
    flushQueuedCalls(&machine);
    machine.postEvent(new ExitPainterEvent);
    flushQueuedCalls(&machine);
    // An event of another type must not reach the callback at all. If the callback opened a
    // question to the user, an unrelated event would otherwise bring it up.
    EXPECT_EQ(asked, 0);
    machine.postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(&machine);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(from->active()) << "refused";
    // A refusal is not remembered: the next event of the same type asks again, and this time the
    // transition is taken.
    agree = true;
    machine.postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(&machine);
    EXPECT_TRUE(to->active());
}

TEST(LumekStateMachine, ScreenshotsOfTheStateToolBar)
{
    Machine m;
    LumekStateMachine &machine = *m.machine;
    m.post(OpenProjectEvent::eventType());
    // The bar as the main window fills it: the innermost state's title, tip
    // and actions.
    auto shoot = [&](const char *name) {
        QToolBar bar;
        LumekState *top = machine.stack()->top();
        // A fatal assertion returns void and cannot be used in a lambda that returns a list, so a
        // null top is reported here and then left by hand.
        EXPECT_NE(top, nullptr) << name;
        if (!top)
            return QStringList();
        // The bar is the labels' parent and deletes them when the lambda returns, while the
        // actions added below still belong to their state.
        auto *title = new QLabel(top->stateText()->titleText(), &bar);
        auto *tip = new QLabel(top->stateText()->tipText(), &bar);
        bar.addWidget(title);
        bar.addWidget(tip);
        top->addActionsTo(&bar);
        bar.resize(bar.sizeHint().expandedTo(QSize(400, 32)));
        bar.show();
        // Lets the shown bar handle its pending layout and paint events before it is grabbed.
        QCoreApplication::processEvents();
        // The picture goes to the temporary directory under a fixed name, so a later run
        // overwrites it. Its content is not compared: the check covers saving alone.
        EXPECT_TRUE(bar.grab().save(QDir::tempPath() + QStringLiteral("/orbisk_state_tool_bar_%1.png").arg(name)));
        QStringList seen;
        for (QAction *action : bar.actions()) {
            // The title and tip also appear among the bar's actions, but their widgets are labels,
            // so the cast skips them and keeps the buttons.
            if (auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action)))
                seen << button->text() + (button->isEnabled() ? "" : " (disabled)");
        }
        return seen;
    };
    m.post(ActivateSpacePainterType::eventType());
    EXPECT_EQ(shoot("space_painter"), QStringList{"Finish"});
    // The space painter has to be left first, because a second painter's event is ignored while
    // one is active.
    m.post(ExitPainterEvent::eventType());
    m.post(ActivateFixturePainterEvent::eventType());
    m.post(ActivateFixtureArrayPainterEvent::eventType());
    EXPECT_EQ(shoot("fixture_array_painter"), QStringList({"Commit", "Cancel"}));
    m.post(ExitPainterEvent::eventType());
    m.post(ActivateSceneEditorEvent::eventType());
    EXPECT_EQ(shoot("scene_editor"), QStringList({"Commit", "Cancel"}));
    // Left again, the editor's actions are disabled.
    m.post(DeactivateSceneEditorEvent::eventType());
    for (QAction *action : machine.sceneEditor()->actions())
        EXPECT_FALSE(action->isEnabled());
}
