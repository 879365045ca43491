// The fixture painter on a real plan with real commands and the real mode
// machine; blocking drags go through a runner that delivers the drag moves
// and the drop to the plan as the window system would.

#include "plan_interaction_support.h"
#include "orbisk/shell/tests/real_x_drag.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/shell/timed_drag.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/fixture_painter_policies.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/plan/space_outline.h"

#include "lx_gui/widgets/plan_fixture.h"
#include "tarnix_widgets/plan_tool_tip.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"

#include "orbisk/appengine/array_changes.h"
#include "lx_engine/appengine/object_lookups.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/transponders.h"

#include <QDrag>
#include <QLabel>
#include <QGraphicsSceneDragDropEvent>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <limits>

using namespace PlanInteractionSupport;

namespace {

// One scripted pointer position of a drag, in scene coordinates, with the keys held there. The
// last step of a script is also where the drop goes, so its modifiers decide between moving and
// copying.
struct DragStep
{
    QPointF at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Wires a real painter to the plan, selection and mode machine of the base fixture. A test fills
// dragSteps, starts a gesture and then reads what the events left behind: the undo stack,
// lastAccepted, lastAction and dimmedDuringDrag. The scripted drag runs synchronously, so a call
// that starts it comes back with the moves and the drop already handled.
class FixturePainting : public PlanProject
{
protected:
    void SetUp() override
    {
        // The base goes first: the edit of the model just below and the painter's state taken from
        // the machine both need objects it makes.
        PlanProject::SetUp();
        // Fixtures of the test model take 40 x 40 on the plan.
        committed([&] { Archive::editObject<FixtureModel>(model, db)->spec.setElementSize(40, 40); });
        FixturePainterServices painterServices;
        // The getters are lambdas that read the members when called, so the painter sees the
        // current object rather than a pointer taken here.
        painterServices.scene = [this] { return plan.get(); };
        painterServices.selection = [this] { return selection.get(); };
        painterServices.transforms = [this] { return transforms.get(); };
        painterServices.itemUnderMouse = [this] { return &underMouse; };
        painterServices.contexts = [this] { return contexts.get(); };
        painterServices.stateMachine = [this]() -> QStateMachine * { return machine.get(); };
        // The plan is rebuilt right after the push, so the next scripted event meets items that
        // match the database. The push's own answer is handed back, which is how the painter
        // learns of a refused command.
        painterServices.push = [this](std::unique_ptr<ArchiveCommand> command) {
            const bool pushed = undo.push(std::move(command));
            plan->rebuild();
            return pushed;
        };
        // Takes the place of the blocking drag loop: counts the drag, runs the start hook,
        // delivers one move per step and then the drop, all before it returns.
        painterServices.execDrag = [this](QDrag *drag, Qt::DropActions, Qt::DropAction) {
            ++drags;
            // The mime data belongs to the QDrag, so this pointer may be followed only while the
            // drag runs. Afterwards a test can do no more than compare it with null.
            dragData = drag->mimeData();
            if (atDragStart)
                atDragStart(drag->mimeData());
            for (const DragStep &step : dragSteps) {
                deliver(QEvent::GraphicsSceneDragMove, step, drag->mimeData());
                // The hook is one-shot: it runs after the first move and is then emptied. With
                // three steps it sees the plan after step one, before the second step's modifiers
                // apply.
                if (duringDrag) {
                    duringDrag();
                    duringDrag = {};
                }
            }
            // The drop repeats the last step's position and modifiers. With an empty script there
            // is no place to drop, so neither a move nor a drop is sent.
            if (dropAtEnd && !dragSteps.empty())
                deliver(QEvent::GraphicsSceneDrop, dragSteps.back(), drag->mimeData());
            // The result is the same whatever the plan chose. Tests that care about move or copy
            // read lastAction, which comes from the delivered event.
            return Qt::CopyAction;
        };
        // Called after the defaults are set and before the painter is built from them, so a
        // subclass can replace or clear a service and the painter gets the changed set.
        adjustPainterServices(painterServices);
        painter = std::make_unique<FixturePainter>(painterServices, machine->state(QStringLiteral("FixturePainter")));
        plan->setFixturePainter(painter.get());
    }
    void TearDown() override
    {
        // The painter goes before the base takes its objects down, because its services reach into
        // the plan, the machine and the other base members.
        painter.reset();
        PlanProject::TearDown();
    }
    // Extension point for subclasses; the plain fixture keeps the scripted services as they are.
    virtual void adjustPainterServices(FixturePainterServices &) {}
    // Builds one drag event and sends it straight to the plan. sendEvent returns after the event
    // is handled, so the plan's answer can be read from the event at once.
    void deliver(QEvent::Type type, const DragStep &step, const QMimeData *data)
    {
        QGraphicsSceneDragDropEvent event(type);
        event.setScenePos(step.at);
        event.setMimeData(data);
        event.setModifiers(step.modifiers);
        // Both actions are offered and moving is proposed, so a copy found in lastAction is the
        // plan's own choice and not an echo of the event.
        event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        event.setProposedAction(Qt::MoveAction);
        QApplication::sendEvent(plan.get(), &event);
        lastAccepted = event.isAccepted();
        lastAction = event.dropAction();
        // Only moves are recorded, not enters or drops. The item looked at is i1 whichever
        // instance is dragged, so i1 must still be on the plan when a move is delivered. The list
        // grows through a test and is not cleared between drags.
        if (type == QEvent::GraphicsSceneDragMove)
            dimmedDuringDrag.push_back(plan->fixtureItem(i1)->isDimmed());
    }
    // A press on a selected fixture item dragged on: the plan's canvas drag.
    void canvasDrag(ObjectId instance)
    {
        // No press is sent here, so the interaction that a press and drag would have set is set by
        // hand, and put back to 0 once the synchronous drag is over. The item's own scene position
        // serves as the grab point.
        plan->setInteraction(LumekPlanScene::DragFixtures);
        painter->startCanvasDrag(plan->fixtureItem(instance)->scenePos(), plan.get());
        plan->setInteraction(0);
    }
    // Tells whether the machine's state is entered, not whether a gesture exists. Entry is queued:
    // after starting a gesture from rest, flush the machine before asking. The painter's policy,
    // in contrast, is there as soon as the start call returns.
    bool painting() const { return machine->fixturePainter()->active(); }
    QString title() const { return painter->stateText()->titleText(); }
    QString tip() const { return painter->stateText()->tipText(); }
    QPointF leftPoint() const { return QPointF(400, 700); }
    // Reads the database afresh, so a result fetched after a drop shows the committed values.
    Archive::ObjectPtr<FixtureInstance> instanceObject(ObjectId id) const
    {
        return Archive::getObject<FixtureInstance>(id, db);
    }

    LumekUndoManager undo;
    std::unique_ptr<FixturePainter> painter;
    std::vector<DragStep> dragSteps;
    // Set to false, the drag stops at its last step without a drop, which leaves lastAccepted and
    // lastAction holding the answer to a mere hover.
    bool dropAtEnd = true;
    int drags = 0;
    // Valid for following only inside atDragStart and duringDrag.
    const QMimeData *dragData = nullptr;
    // Answer to the latest delivered event of whatever kind; after a full script that is the drop.
    bool lastAccepted = false;
    Qt::DropAction lastAction = Qt::IgnoreAction;
    // One entry per delivered move, in order.
    std::vector<bool> dimmedDuringDrag;
    std::function<void()> duringDrag;
    // Where the drag's loop would take its first event.
    std::function<void(const QMimeData *)> atDragStart;
};

// Pictures of the plan, kept beside the test program for a look.
void savePicture(QWidget *widget, const char *name)
{
    // Pending layout and paint events run first, so the grab shows the state the test has just
    // reached. The result of the save is not checked: a picture that can't be written does not
    // fail a test.
    QCoreApplication::processEvents();
    widget->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

// Receivers tell the payloads apart by asking hasFormat. The bytes stay empty even for a format
// that is answered with yes, so the content has to be taken from the payload object itself.
TEST(FixturePayloads, AnswerTheirFormatsAndCarryNoBytes)
{
    OperationsTestSupport::widgetApplication();
    const QString type = DragFormats::format("fixturetype");
    const QString selection = DragFormats::format("fixtureselection");
    const QString instances = DragFormats::format("fixtureinstanceselection");
    FixtureModelKeyMimeData library(FixtureModelKey(9, 1, 0));
    // A key without model and mode names nothing that could be placed, so this payload must not
    // answer to the type format although its class is the same as the library one's.
    FixtureModelKeyMimeData manufacturer(FixtureModelKey(9, FixtureModelKey::NO_MODEL, FixtureModelKey::NO_MODE));
    FixtureSelectionMimeData fixtures;
    FixtureInstanceSelectionMimeData placed;
    struct Case
    {
        const QMimeData *data;
        std::vector<bool> answers; // type, selection, instances
    };
    // The placed instances answer to two formats: a receiver that knows only fixture selections
    // can take them too, while one that asks for instances can tell them from plain fixtures.
    const Case cases[] = {
        {&library, {true, false, false}},
        {&manufacturer, {false, false, false}},
        {&fixtures, {false, true, false}},
        {&placed, {false, true, true}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(std::vector<bool>({c.data->hasFormat(type), c.data->hasFormat(selection),
                                     c.data->hasFormat(instances)}),
                  c.answers);
        // Only the library payload with a full key may list formats; the other three must list
        // none, even where hasFormat says yes.
        EXPECT_TRUE(c.data->formats().isEmpty() || c.data == &library);
        EXPECT_TRUE(c.data->data(type).isEmpty());
    }
}

TEST_F(FixturePainting, ALibraryClickPlacesFixturesUntilCancelled)
{
    // Counts the gesture's turns through the test: 1 when painting starts, 2 when the clone
    // replaces it, 3 when it ends.
    QSignalSpy changed(painter.get(), &FixturePainter::policyChanged);
    const FixtureModelKey key = fixtureModelKeyOf(f1, db);
    painter->paintFromLibrary(key, false);
    // The mode change is queued by the machine; without the flush the checks below would still see
    // the old state.
    flushQueuedCalls(machine.get());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(painting());
    ASSERT_EQ(plan->interaction(), LumekPlanScene::PaintFixture);
    ASSERT_NE(painter->paintedModelKey(), nullptr);
    EXPECT_EQ(*painter->paintedModelKey(), key);
    EXPECT_EQ(contexts->context(), FixtureContext);
    EXPECT_TRUE(title().startsWith(QStringLiteral("Adding ")));
    EXPECT_TRUE(tip().startsWith(QStringLiteral("Click on the canvas or patch")));

    // The ghost over the left space takes its colour.
    move(leftPoint(), Qt::NoModifier, Qt::NoButton);
    // The cast holds because the gesture was started from the library. The policy and the ghost it
    // holds are plain pointers here, so they are not used past the later cloneInstance, which puts
    // another policy in place.
    auto *policy = static_cast<FromLibraryFixturePainterPolicy *>(painter->policy());
    ASSERT_EQ(policy->ghosts().size(), 1u);
    const PlanFixture *ghost = policy->ghosts().front().item.get();
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_DOUBLE_EQ(ghost->opacity(), 0.5);
    // The greatest possible z value keeps the ghost above the other items of the plan.
    EXPECT_EQ(ghost->zValue(), std::numeric_limits<double>::max());
    EXPECT_EQ(policy->hoveredSpace(), qint32(left));
    EXPECT_EQ(policy->mode(), FromLibraryFixturePainterPolicy::Create);
    // 1 means that a click here would do something, 0 that it would not. The numbers equal
    // Qt::CopyAction and Qt::IgnoreAction.
    EXPECT_EQ(painter->dropAction(), 1);
    EXPECT_EQ(ghost->renderer() ? 1 : 0, 1);
    savePicture(view.get(), "fixture_painter_library_ghost.png");
    QLabel bar(title() + QStringLiteral("    ") + tip());
    bar.adjustSize();
    savePicture(&bar, "fixture_painter_library_title.png");

    // Stays the same across the clicks: a library click makes a new fixture with its own instance
    // and does not add an instance to f1, although f1 is of the same model.
    const size_t before = UsageTracker::instanceCountOfFixture(f1, db);
    click(leftPoint());
    // The next move finds the space again.
    move(leftPoint() + QPointF(100, 0), Qt::NoModifier, Qt::NoButton);
    click(leftPoint() + QPointF(100, 0));
    // Each click is a step of its own, so two clicks can be undone one by one.
    ASSERT_EQ(undo.projectStack()->count(), 2);
    EXPECT_EQ(undo.projectStack()->text(0), "New Fixture");
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(f1, db), before);
    EXPECT_TRUE(painting());

    // Outside every space nothing can be placed; hiding clears the hover.
    move(emptyCanvas(), Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(painter->dropAction(), 0);
    move(leftPoint(), Qt::NoModifier, Qt::NoButton);
    painter->setGhostsVisible(false);
    // -1 stands for no space. Hiding the ghosts has to reset it, or a stale space could still be
    // taken for the target.
    EXPECT_EQ(policy->hoveredSpace(), -1);
    EXPECT_FALSE(ghost->isVisible());

    // Starting another gesture replaces this one without leaving the state.
    painter->cloneInstance(i1);
    flushQueuedCalls(machine.get());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(painting());
    EXPECT_EQ(title(), QStringLiteral("Cloning %1").arg(DisplayNames::fixtureName(qint32(f1))));
    // Escape-like exit ends it once.
    post(DeactivateFixturePainterEvent::eventType());
    EXPECT_EQ(painter->policy(), nullptr);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(painting());
}

TEST_F(FixturePainting, ALibraryModelOnAFixtureChangesOrKeepsItsType)
{
    // f1's only instance is of the painted model: nothing to do.
    painter->paintFromLibrary(fixtureModelKeyOf(f1, db), false);
    flushQueuedCalls(machine.get());
    move(instanceAt(i1), Qt::NoModifier, Qt::NoButton);
    auto *policy = static_cast<FromLibraryFixturePainterPolicy *>(painter->policy());
    EXPECT_EQ(policy->hoveredInstance(), qint32(i1));
    // The item under the mouse is reported even when the painter has nothing to do there; hovering
    // and the offered action are separate answers.
    EXPECT_EQ(underMouse.fixtureId(), f1);
    EXPECT_EQ(policy->mode(), FromLibraryFixturePainterPolicy::None);
    EXPECT_EQ(painter->dropAction(), 0);
    // Another model changes the type of the hovered fixture.
    addModel(2, 3);
    painter->paintFromLibrary(FixtureModelKey(9, 2, 0), false);
    move(instanceAt(i2), Qt::NoModifier, Qt::NoButton);
    // Fetched again because the second start replaced the policy; the earlier pointer must not be
    // used from here on.
    policy = static_cast<FromLibraryFixturePainterPolicy *>(painter->policy());
    EXPECT_EQ(policy->mode(), FromLibraryFixturePainterPolicy::ChangeType);
    EXPECT_TRUE(title().startsWith(QStringLiteral("Change type of fixture to ")));
}

TEST_F(FixturePainting, ACanvasDragMovesDimmedSourcesAndCopiesWithCtrl)
{
    selection->selectFixtureInstance(i1, SelectionManager::Replace);
    const QPointF from = instanceAt(i1);
    const QPointF origin = plan->fixtureItem(i1)->scenePos();
    const QPointF to = from + QPointF(0, 300);
    // The point stays the same and only Ctrl changes: off, on, off. So a change in dimming comes
    // from the key alone, and the drop, which repeats the last step, is a move.
    dragSteps = {{to}, {to, Qt::ControlModifier}, {to}};
    duringDrag = [this] { savePicture(view.get(), "fixture_painter_canvas_drag.png"); };
    // The real press and move path, unlike canvasDrag. Whichever move starts the drag, the whole
    // script with its drop runs inside that call, and the other move must not start a second one.
    press(from);
    move(from + QPointF(0, 40));
    move(to);
    EXPECT_EQ(drags, 1);
    ASSERT_NE(dragData, nullptr);
    EXPECT_EQ(plan->interaction(), 0);
    // Dimmed while moving, at full opacity while Ctrl makes copies.
    EXPECT_EQ(dimmedDuringDrag, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(lastAction, Qt::MoveAction);
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(undo.projectStack()->text(0), "Move Fixture");
    const auto moved = instanceObject(i1);
    EXPECT_EQ(moved->location.spaceId, left);
    // The origin cancels out: (to - origin) - (from - origin) is to - from, which is 300. Measured
    // from 200, the new y must therefore lie between 440 and 560.
    EXPECT_NEAR(moved->location.position.y() - 200, (to - origin).y() - (from - origin).y() + 0, 60);
    EXPECT_EQ(painter->policy(), nullptr);
    // The dimming belongs to the gesture and must be gone once it is over, or the moved fixture
    // would stay faded.
    EXPECT_FALSE(plan->fixtureItem(i1)->isDimmed());

    // With Ctrl held at the drop: a copy.
    dragSteps = {{to + QPointF(100, 0), Qt::ControlModifier}};
    selection->selectFixtureInstance(i1, SelectionManager::Replace);
    canvasDrag(i1);
    EXPECT_EQ(lastAction, Qt::CopyAction);
    ASSERT_EQ(undo.projectStack()->count(), 2);
    EXPECT_EQ(undo.projectStack()->text(1), "Copy Fixtures");
}

TEST_F(FixturePainting, OneInstanceDroppedOnAnotherTakesItsPlaceWithItsOwnFixture)
{
    selection->selectFixtureInstance(i1, SelectionManager::Replace);
    dragSteps = {{instanceAt(i2)}};
    canvasDrag(i1);
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(undo.projectStack()->text(0), "Reassign Fixture Instance");
    // The instance dropped on stays and now shows the dragged instance's fixture; the reassignment
    // is one undo step.
    EXPECT_EQ(instanceObject(i2)->fixture, f1);
    // Into the other space only when whole fixtures move: f1 has one instance.
    dropAtEnd = false;
    dragSteps = {{QPointF(1300, 700)}};
    selection->selectFixtureInstance(i3, SelectionManager::Replace);
    canvasDrag(i3);
    EXPECT_TRUE(lastAccepted);
    EXPECT_EQ(lastAction, Qt::MoveAction);
}

// Bad requests must leave no trace at all: no policy, no signal, no drag. The second half feeds
// committed removals to the painter and checks which of them end a running gesture.
TEST_F(FixturePainting, BadInputStartsNothingAndRemovalEndsTheGesture)
{
    QSignalSpy changed(painter.get(), &FixturePainter::policyChanged);
    painter->startCanvasDrag(QPointF(), plan.get());
    painter->startFixtureSelectionDrag(plan.get());
    // An id far out of range and a negative one: both must be turned away before a record is
    // looked up with them.
    painter->startPatchRecordDrag(99999, 0, plan.get());
    painter->startPatchRecordDrag(-1, 0, plan.get());
    painter->startLibraryDrag(FixtureModelKey(9, FixtureModelKey::NO_MODEL, FixtureModelKey::NO_MODE), plan.get());
    painter->cloneInstance(3999);
    painter->paintFixture(1999);
    // The signal count covers all the calls above. The drag count covers only those that go
    // through execDrag; the library drag takes the timed route and is not counted there.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(drags, 0);

    // The engine's routing of committed changes.
    Archive::ArrayTransponder instances(FixtureInstance::ARRAY_ID, db);
    // The plan is told of the change first and the painter second; keep that order when adding
    // another listener.
    instances.callback = [this](const Archive::ArrayChangeSignal &signal) {
        const ArrayChanges<FixtureInstance> changes(signal);
        plan->onFixtureInstancesChanged(changes);
        painter->onFixtureInstancesChanged(changes);
    };
    Archive::ArrayTransponder fixtures(Fixture::ARRAY_ID, db);
    fixtures.callback = [this](const Archive::ArrayChangeSignal &signal) {
        painter->onFixturesChanged(ArrayChanges<Fixture>(signal));
    };
    // Removes one object in its own commit and then lets pending events run, so the listeners have
    // reacted before the caller checks.
    auto remove = [&](Archive::ArrayId arrayId, ObjectId id) {
        committed([&] {
            auto object = Archive::editObject(arrayId, id, db);
            Archive::removeObject(arrayId, object, db);
        });
        QCoreApplication::processEvents();
    };
    painter->cloneInstance(i2);
    // Listeners get changes of the whole array, so the painter has to compare ids: the removal of
    // i1 must not end the cloning of i2.
    remove(FixtureInstance::ARRAY_ID, i1);
    EXPECT_NE(painter->policy(), nullptr) << "another instance leaves the gesture alone";
    remove(FixtureInstance::ARRAY_ID, i2);
    EXPECT_EQ(painter->policy(), nullptr);
    painter->paintFixture(f3);
    ASSERT_NE(painter->policy(), nullptr);
    // Painting an existing fixture is bound to one space, here the right one, and the tip names
    // that space.
    EXPECT_EQ(static_cast<FromPatchFixturePainterPolicy *>(painter->policy())->lockedSpace(), qint32(right));
    EXPECT_EQ(tip(), QStringLiteral("Drop in %1 to create a clone. Press Escape to cancel.")
                         .arg(DisplayNames::spaceName(qint32(right))));
    // The instance goes before its fixture, so no instance is left referring to a removed one.
    remove(FixtureInstance::ARRAY_ID, i3);
    remove(Fixture::ARRAY_ID, f3);
    EXPECT_EQ(painter->policy(), nullptr);
}

TEST_F(FixturePainting, ALibraryDragEndsOnlyAfterHalfASecond)
{
    // The clock is faked and the runner only moves it on by length, so the limit is tested to the
    // tick without waiting.
    qint64 now = 0;
    qint64 length = 0;
    TimedDrag::setClock([&] { return now; });
    TimedDrag::setRunner([&](QMimeData *, Qt::DropActions, QObject *) { now += length; });
    const FixtureModelKey key = fixtureModelKeyOf(f1, db);
    // One tick under the limit counts as a click: the gesture goes on after the button is up. At
    // exactly LongDragTicks it was a drag and the gesture ends with it, so the limit itself
    // belongs to the long side.
    length = TimedDrag::LongDragTicks - 1;
    painter->startLibraryDrag(key, plan.get());
    EXPECT_NE(painter->policy(), nullptr);
    length = TimedDrag::LongDragTicks;
    painter->startLibraryDrag(key, plan.get());
    EXPECT_EQ(painter->policy(), nullptr);
    // Clock and runner are shared by the whole program and these two hold references to locals of
    // this test, so they are reset before it returns.
    TimedDrag::setClock({});
    TimedDrag::setRunner({});
}

// The plan takes a drag from the lists from its very first step: a pointer
// that leaves the list straight onto the plan meets it already painting.
TEST_F(FixturePainting, TheFirstStepOfAListDragOnThePlanIsTaken)
{
    const FixtureModelKey key = fixtureModelKeyOf(f1, db);
    struct Case
    {
        const char *what;
        std::function<void()> start;
    };
    // The two lists start their drags by different routes: the fixture list through execDrag, the
    // library through the timed drag's runner. Both routes are hooked below to the same enter
    // function.
    const Case cases[] = {
        {"a fixture of the fixture list", [&] { painter->startFixtureDrag(f1, plan.get()); }},
        {"a fixture type of the library", [&] { painter->startLibraryDrag(key, plan.get()); }},
    };
    // With no steps the scripted drag only calls atDragStart, so the enter event is the one event
    // the plan receives.
    dragSteps.clear();
    for (const Case &c : cases) {
        bool entered = false;
        // -1 is no interaction of the plan, so the check below also fails when the drag never
        // started and enter was not called.
        int interaction = -1;
        auto enter = [&](const QMimeData *data) {
            // Read before the enter event is delivered and without a flush: the plan must already
            // be in painting mode when the drag's loop begins.
            interaction = plan->interaction();
            deliver(QEvent::GraphicsSceneDragEnter, DragStep{leftPoint()}, data);
            entered = lastAccepted;
        };
        atDragStart = enter;
        TimedDrag::setRunner([&](QMimeData *data, Qt::DropActions, QObject *) { enter(data); });
        c.start();
        TimedDrag::setRunner({});
        atDragStart = {};
        EXPECT_EQ(interaction, int(LumekPlanScene::PaintFixture)) << c.what;
        EXPECT_TRUE(entered) << c.what << ": the plan refused the drag where it came in";
        // Ends the gesture, so that the second case starts from rest and can't pass on the mode
        // left by the first.
        post(DeactivateFixturePainterEvent::eventType());
    }
}

// A project filled to its capacities (of the 2000 fixtures and 2000
// elements, whichever ends first, and the 4000 instances): every placement is refused with the capacity message and
// changes nothing, the gesture stays; with room again the same placement is
// one step that undoes and redoes.
// A whole fixture dragged out of its space: the title names the space it
// would land in at each step.
TEST_F(FixturePainting, TheReparentTitleNamesTheHoveredSpace)
{
    selection->selectFixtureInstance(i3, SelectionManager::Replace);
    dropAtEnd = false;
    // Between the two rooms lies the plan's own space, then the left room.
    dragSteps = {{QPointF(875, 400)}};
    QString between, inLeft;
    // One scripted step is enough: the hook reads the title there, then delivers a second move
    // itself while the drag is still running, which is what keeps dragData usable.
    duringDrag = [&] {
        between = title();
        deliver(QEvent::GraphicsSceneDragMove, {QPointF(400, 400)}, dragData);
        inLeft = title();
    };
    canvasDrag(i3);
    ASSERT_TRUE(between.startsWith(QStringLiteral("Reparent fixtures in "))) << between.toStdString();
    ASSERT_TRUE(inLeft.startsWith(QStringLiteral("Reparent fixtures in "))) << inLeft.toStdString();
    // Both titles share their beginning, so only the space's name can make them differ.
    EXPECT_NE(between.toStdString(), inLeft.toStdString()) << "the title follows the hovered space";
    EXPECT_EQ(undo.projectStack()->count(), 0);
}

TEST_F(FixturePainting, AFullProjectRefusesPlacementsAndKeepsTheGesture)
{
    const ObjectId single = addModel(7, 1);
    const FixtureModelKey key(9, 7, 0);
    // The counts of an open edit are not the stored ones: the room first.
    const quint64 fixtureRoom = std::min(remainingCapacity(Fixture::ARRAY_ID), remainingCapacity(3));
    // Each filler fixture also takes one instance, so only the rest is filled separately: 3990
    // free instances and 1980 fixtures leave 2010. The subtraction is unsigned and relies on there
    // being at least as many free instances as fixtures.
    const quint64 instanceRoom = remainingCapacity(FixtureInstance::ARRAY_ID) - fixtureRoom;
    committed([&] {
        Archive::editObject<FixtureModel>(single, db)->spec.setElementSize(40, 40);
        for (quint64 i = 0; i < fixtureRoom; ++i) {
            const ObjectId made = VastelOperations::newFixture(single)->objectId();
            VastelOperations::FixtureInstanceTemplate shape;
            // The fillers go into the right space, which keeps the left one free for the clicks
            // below to hit empty canvas.
            shape.spaceId = qint32(right);
            shape.width = shape.height = 40;
            VastelOperations::createFixtureInstance(made, QPointF(400, 400), shape);
        }
        for (quint64 i = 0; i < instanceRoom; ++i) {
            VastelOperations::FixtureInstanceTemplate shape;
            shape.spaceId = qint32(right);
            shape.width = shape.height = 40;
            // More instances of an existing fixture use up the instance array without asking for
            // more fixtures, which are already at their limit.
            VastelOperations::createFixtureInstance(f3, QPointF(500, 500), shape);
        }
    });
    buildIndex();
    plan->rebuild();
    // Conditions of the test rather than results: if there were room left, a placement could
    // succeed and the refusals below would prove nothing.
    ASSERT_EQ(remainingCapacity(FixtureInstance::ARRAY_ID), 0u);
    ASSERT_EQ(remainingCapacity(Fixture::ARRAY_ID) == 0 || remainingCapacity(3) == 0, true);
    const int fixturesBefore = int(Archive::arrayObjectCount(Fixture::ARRAY_ID, db));
    const int instancesBefore = int(Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db));

    OperationsTestSupport::WarningCapture warnings;
    struct Row
    {
        const char *gesture;
        std::function<void()> start;
    };
    // The library needs a new fixture and an instance, the clone only an instance of an existing
    // fixture. Both kinds must be refused whole, with neither array changed.
    const Row rows[] = {
        {"library", [&] { painter->paintFromLibrary(key, false); }},
        {"clone", [&] { painter->cloneInstance(i1); }},
    };
    for (const Row &row : rows) {
        // The clone starts while the library gesture is still active, since the refusal has left
        // it running.
        row.start();
        flushQueuedCalls(machine.get());
        ASSERT_TRUE(painting()) << row.gesture;
        move(leftPoint(), Qt::NoModifier, Qt::NoButton);
        click(leftPoint());
        EXPECT_EQ(undo.projectStack()->count(), 0) << row.gesture;
        EXPECT_TRUE(painting()) << row.gesture << ": the gesture stays";
        EXPECT_NE(painter->policy(), nullptr) << row.gesture;
        EXPECT_EQ(int(Archive::arrayObjectCount(Fixture::ARRAY_ID, db)), fixturesBefore) << row.gesture;
        EXPECT_EQ(int(Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db)), instancesBefore) << row.gesture;
    }
    // Counted over both rows: a refused click warns once, not once for the fixture and again for
    // the instance.
    EXPECT_EQ(warnings.warnings.size(), 2u) << "one message per refused placement";

    // Room for one more instance: the clone goes in as one step.
    committed([&] {
        // Committed directly and not through the undo manager, so the stack is still empty and the
        // clone becomes its first step. Only an instance is freed, which is all a clone needs.
        auto object = Archive::editObject(FixtureInstance::ARRAY_ID, i3, db);
        Archive::removeObject(FixtureInstance::ARRAY_ID, object, db);
    });
    plan->rebuild();
    painter->cloneInstance(i1);
    flushQueuedCalls(machine.get());
    move(leftPoint(), Qt::NoModifier, Qt::NoButton);
    click(leftPoint());
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(remainingCapacity(FixtureInstance::ARRAY_ID), 0u);
    // The free room shows that the step works on the stored data: 0 after the clone, 1 once
    // undone, 0 again after the redo.
    undo.projectStack()->undo();
    EXPECT_EQ(remainingCapacity(FixtureInstance::ARRAY_ID), 1u);
    undo.projectStack()->redo();
    EXPECT_EQ(remainingCapacity(FixtureInstance::ARRAY_ID), 0u);
    // f1 began with one instance; the clone adds the second to the same fixture instead of making
    // a new one.
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(f1, db), 2u);
}

namespace {

// The plan with its array tool, as the engine makes it.
class ArrayFromPainter : public FixturePainting
{
protected:
    // Supplies the plan with a factory for its array tool. The painter is made only after the base
    // set-up, so the tool gets a function that fetches it when needed instead of a pointer, which
    // would still be null at that time.
    void adjustServices(LumekPlanServices &planServices) override
    {
        planServices.makeArrayTool = [this](LumekPlanScene *scene) {
            ArrayToolServices tool;
            tool.model = &arrayModel;
            tool.undo = &undo;
            tool.stateMachine = machine.get();
            tool.state = [this](const char *name) { return machine->state(QString::fromLatin1(name)); };
            tool.fixturePainter = [this] { return painter.get(); };
            return std::make_unique<ArrayCreationTool>(tool, scene);
        };
    }
    void SetUp() override
    {
        // The hooks below copy the transforms and machine pointers, so both objects must exist
        // before this point.
        FixturePainting::SetUp();
        ArrayCreationToolPropertyModel::Hooks hooks;
        hooks.transforms = transforms.get();
        hooks.stateMachine = machine.get();
        // Asked of the plan's tool at each call. This and the next hook tie the property model to
        // the tool's own history: a changed property goes in as a step there, not straight onto
        // the project's stack.
        hooks.undoActive = [this] { return plan->arrayCreationTool()->undoFramework()->isActive(); };
        hooks.pushChange = [this](const FixtureArrayTool::Values &change) {
            return plan->arrayCreationTool()->undoFramework()->setProperties(change);
        };
        hooks.errorHooks.remaining = [](quint32 arrayId) { return remainingCapacity(arrayId); };
        hooks.errorHooks.spaceContains = [](qint32 space, const QPointF &p) {
            // A negative id means no space and is sorted out before the cast; otherwise -1 would
            // turn into 4294967295 and be looked up as a space.
            return space >= 0 && isPointInSpaceId(p, quint32(space));
        };
        arrayModel.setHooks(hooks);
        arrayModel.attachStates(machine->state(QStringLiteral("FixtureArrayPainter")),
                                machine->state(QStringLiteral("RectangularFixtureArrayPainter")),
                                machine->state(QStringLiteral("CircularFixtureArrayPainter")));
    }
    ArrayCreationToolPropertyModel arrayModel;
};

} // namespace

TEST_F(ArrayFromPainter, APressAndDragOfTheLibraryPainterLaysOutAnArray)
{
    const FixtureModelKey key = fixtureModelKeyOf(f1, db);
    painter->paintFromLibrary(key, false);
    // The property model is told the type by hand, as nothing in this fixture connects it to the
    // painter's choice.
    arrayModel.setFixtureType(key);
    flushQueuedCalls(machine.get());
    const QPointF start(300, 400);
    move(start, Qt::NoModifier, Qt::NoButton);
    press(start);
    // Moving with the button down is what turns single painting into an array. The change of state
    // is queued, hence the flush before the checks.
    move(start + QPointF(200, 100));
    flushQueuedCalls(machine.get());
    ASSERT_TRUE(machine->state(QStringLiteral("RectangularFixtureArrayPainter"))->active());
    ASSERT_EQ(plan->interaction(), LumekPlanScene::PaintFixtureArray);
    EXPECT_EQ(arrayModel.value(FixtureArrayTool::SpaceProperty).toInt(), qint32(left));
    // The same move once more: the first one brought about the change of tool, this one arrives
    // with the array state already active and settles the size.
    move(start + QPointF(200, 100));
    // 20 x 20 fixtures: 11 columns and 6 rows, more columns than rows.
    EXPECT_EQ(arrayModel.value(FixtureArrayTool::SizeProperty).toSize(), QSize(11, 6));
    release(start + QPointF(200, 100));
    ArrayCreationToolUndoFramework *history = plan->arrayCreationTool()->undoFramework();
    // While the array is being shaped its steps go to the tool's own history. The project's stack
    // gets a single step at the commit, however many steps the shaping took.
    ASSERT_EQ(history->stack()->count(), 1);
    EXPECT_EQ(history->stack()->text(0), "Initialise array tool");
    EXPECT_TRUE(history->isActive());
    // A press outside the array commits it and goes back to single fixtures.
    press(QPointF(100, 100));
    flushQueuedCalls(machine.get());
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(undo.projectStack()->text(0), "Create Fixture Array");
    EXPECT_TRUE(machine->state(QStringLiteral("SingleFixturePainter"))->active());
    EXPECT_EQ(plan->interaction(), LumekPlanScene::PaintFixture);
    // After the commit, undo must act on the project again, and the tool's history is emptied so
    // that none of its steps can be undone into an array that has already been made.
    EXPECT_EQ(undo.group()->activeStack(), undo.projectStack());
    EXPECT_EQ(history->stack()->count(), 0);
}

// What a person sees of a drawn array on the plan: its outline, the
// position and count tips beside it and, over an edge, the resize glyph.
TEST_F(ArrayFromPainter, TheDrawnArrayShowsItsTipsAndTheResizeGlyph)
{
    const FixtureModelKey key = fixtureModelKeyOf(f1, db);
    painter->paintFromLibrary(key, false);
    arrayModel.setFixtureType(key);
    flushQueuedCalls(machine.get());
    const QPointF start(300, 400);
    move(start, Qt::NoModifier, Qt::NoButton);
    press(start);
    move(start + QPointF(200, 100));
    flushQueuedCalls(machine.get());
    // Repeated for the array state entered by the flush, so that the array has its full size
    // before the release.
    move(start + QPointF(200, 100));
    release(start + QPointF(200, 100));
    ArrayCreationTool *tool = plan->arrayCreationTool();
    ASSERT_TRUE(machine->state(QStringLiteral("RectangularFixtureArrayPainter"))->active());
    Tarnix::PlanToolTip *position = tool->positionToolTip();
    Tarnix::PlanToolTip *count = tool->countToolTip();
    ASSERT_NE(position, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(position->isVisible());
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("11\u00d76"));
    EXPECT_EQ(position->scene(), plan.get());
    const QRectF array = tool->outline().boundingRect();
    // Made on this first show, the tips carry what the tool gave them before:
    // the corner at the array's top left, the count at its bottom right.
    EXPECT_EQ(position->text(), QStringLiteral("290, 390")) << "the first fixture's corner";
    EXPECT_EQ(position->corner(), Qt::TopLeftCorner);
    EXPECT_EQ(count->corner(), Qt::BottomRightCorner);
    EXPECT_EQ(position->pos(), array.topLeft());
    EXPECT_EQ(count->pos(), array.bottomRight());

    EXPECT_FALSE(tool->resizeGlyph().visible);
    // The middle of the right edge keeps well away from the corners, so only a sideways resize can
    // be meant.
    const QPointF edge(array.right(), array.center().y());
    move(edge, Qt::NoModifier, Qt::NoButton);
    EXPECT_TRUE(tool->resizeGlyph().visible) << "over the right edge";
    EXPECT_NEAR(tool->resizeGlyph().position.x(), edge.x(), 1);
    EXPECT_EQ(tool->resizeGlyph().angle, 0) << "the image's own arrow lies across the right edge";
    savePicture(view.get(), "array_tool_tips_and_glyph.png");
    // The glyph's image points left and right: wider than tall.
    const QImage glyph = QIcon(QStringLiteral(":/cursors/resize_cursor.svg")).pixmap(24, 24).toImage();
    int wide = 0, tall = 0;
    for (int i = 0; i < 24; ++i) {
        wide += qAlpha(glyph.pixel(i, 12)) > 0;
        tall += qAlpha(glyph.pixel(12, i)) > 0;
    }
    EXPECT_GT(wide, 2 * tall);
    move(array.center(), Qt::NoModifier, Qt::NoButton);
    EXPECT_FALSE(tool->resizeGlyph().visible) << "inside, a move";
}

namespace {

// Given both to the call that starts the child and to the one that asks whether this is the child,
// so the two have to use the same name.
constexpr const char *RealFixtureDragMarker = "TIRNEL_REAL_FIXTURE_DRAG_CHILD";

// The painter's own drags through QDrag::exec on a real X server; the parent
// run only starts the child.
class FixturePaintingUnderX : public FixturePainting
{
protected:
    void SetUp() override
    {
        // Set-up and tear-down test the same condition. If only one did, the parent would take
        // down a plan it never built, or the child would leave its own standing.
        if (RealXDrag::inChild(RealFixtureDragMarker))
            FixturePainting::SetUp();
    }
    void TearDown() override
    {
        if (RealXDrag::inChild(RealFixtureDragMarker))
            FixturePainting::TearDown();
    }
    void adjustPainterServices(FixturePainterServices &services) override
    {
        // Runs after the scripted runner was installed and removes it again, which leaves the
        // painter to its real, blocking drags.
        services.execDrag = nullptr;
        services.execTimedDrag = nullptr;
    }
    // The view's mapping gives viewport coordinates, which is why the pointer runs below name the
    // viewport and not the view as their widget.
    QPoint onView(const QPointF &scenePoint) const { return view->mapFromScene(scenePoint); }
};

} // namespace

TEST_F(FixturePaintingUnderX, ALibraryAndACanvasDragDropOnThePlan)
{
    if (!RealXDrag::inChild(RealFixtureDragMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "a real drag needs " << missing.toStdString();
        // The child is started by this test's full name. If the test is renamed, the string must
        // follow, or the child would run no test and the check for one passed test would fail.
        const QString output = RealXDrag::runOnServer(
            QStringLiteral("FixturePaintingUnderX.ALibraryAndACanvasDragDropOnThePlan"), RealFixtureDragMarker,
            QStringLiteral("1280x800x24"));
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        // The parent stops here: its set-up was skipped, so the plan, view and painter used below
        // don't exist in it.
        return;
    }
    ASSERT_TRUE(RealXDrag::showAt(view.get(), QPoint(0, 0)));
    RealXDrag::PressSource library;
    library.resize(160, 80);
    // Placed at y = 600 with a height of 80, the source ends at 680 and fits on the 800 pixel high
    // screen.
    ASSERT_TRUE(RealXDrag::showAt(&library, QPoint(0, 600)));
    const FixtureModelKey key = fixtureModelKeyOf(f1, db);
    bool returned = false;
    library.pressed = [&] {
        // Blocks until the drop, as the real drag has its own event loop. The flag after it shows
        // that the drag both started and came back.
        painter->startLibraryDrag(key, &library);
        returned = true;
    };

    // Held over the left space for longer than half a second: one fixture
    // made there, and the gesture ends with the drag.
    const size_t fixturesBefore = UsageTracker::instanceCountOfFixture(f1, db);
    {
        // Starts at the middle of the 160 x 80 source. The 0.8 lies above the half second limit; a
        // shorter drag would count as a click and leave the painter active.
        RealXDrag::PointerRun pointer(&library, QPoint(80, 40), view->viewport(), onView(leftPoint()), 0.8);
        EXPECT_TRUE(pointer.finish());
    }
    ASSERT_TRUE(returned) << "the drag never started";
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(undo.projectStack()->text(0), "New Fixture");
    EXPECT_EQ(painter->policy(), nullptr);
    // The drop made a new fixture, so the number of f1's instances has not changed.
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(f1, db), fixturesBefore);

    // A selected fixture pressed and dragged on the plan moves when dropped.
    selection->selectFixtureInstance(i1, SelectionManager::Replace);
    QCoreApplication::processEvents();
    const QPointF from = instanceAt(i1);
    const QPointF to = from + QPointF(0, 300);
    const double yBefore = instanceObject(i1)->location.position.y();
    {
        // Shorter than half a second on purpose or not, the gesture still has to be over
        // afterwards: the time limit applies to library drags, not to drags on the canvas.
        RealXDrag::PointerRun pointer(view->viewport(), onView(from), view->viewport(), onView(to), 0.3);
        EXPECT_TRUE(pointer.finish());
    }
    ASSERT_EQ(undo.projectStack()->count(), 2);
    EXPECT_EQ(undo.projectStack()->text(1), "Move Fixture");
    const auto moved = instanceObject(i1);
    EXPECT_EQ(moved->location.spaceId, left);
    // The view shows the plan at half size: a pixel is two plan units.
    EXPECT_NEAR(moved->location.position.y() - yBefore, 300, 6);
    EXPECT_EQ(painter->policy(), nullptr);
    EXPECT_FALSE(plan->fixtureItem(i1)->isDimmed());
}
