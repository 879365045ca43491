// Clicks, Tab keys and the rubber band on a real plan in a real view, turned
// into the application's selection, and the selection mirrored back onto
// the items.

#include "plan_interaction_support.h"

#include "orbisk/appengine/array_changes.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/transponders.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace PlanInteractionSupport;

namespace {

// Drives the plan with simulated mouse and key input and reads the outcome back per archive array
// through selected(), or goes the other way: it changes the SelectionManager directly and asks the
// items whether they are selected. Both directions meet in the one selection object, so a step
// inherits whatever an earlier step of the same test left selected. GoogleTest builds a new
// fixture object per test, so nothing carries over between tests. Tests that replace the scene or
// change archive objects must set up the signal or callback wiring that they rely on themselves.
class PlanSelection : public PlanProject
{
protected:
    void select(Archive::ArrayId arrayId, std::initializer_list<ObjectId> ids)
    {
        // The bit index is the object id, so the vector is sized to the capacity of the whole
        // array and not to the number of ids passed in.
        bitvector bits(Archive::arrayCapacity(arrayId, db));
        for (ObjectId id : ids)
            bits.setBit(id, false);
        // Replace drops what was selected in this array before, so callers need not clear it
        // first.
        selection->select(arrayId, bits, SelectionManager::Replace);
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view->viewport(), Qt::Key(code), modifiers);
    }
};

} // namespace

// Runs one press and one release per table row and checks the selection after both, because a
// single check after the click could not tell a change at the press from one deferred to the
// release.
TEST_F(PlanSelection, ClickRulesDeferAClickOnASelectedObjectToTheRelease)
{
    using Ids = std::vector<ObjectId>;
    struct Row
    {
        const char *what;
        Archive::ArrayId array;
        Ids before;
        int target; // 0..2 instances, 3..4 scenes, 5 station, 6 empty canvas
        Qt::KeyboardModifiers modifiers;
        Ids afterPress;
        Ids afterRelease;
    };
    // Row two, traced: i1 and i2 are selected and i1 is pressed. Both are still selected after the
    // press, and only i1 is left after the release. The expected ids are compared as vectors, so
    // their order counts: adding i1 to a selected i2 is still listed as i1, i2.
    const Row rows[] = {
        {"an unselected instance is selected at the press", 4, {}, 0, Qt::NoModifier, {i1}, {i1}},
        {"a click on a selected instance keeps the others until the release", 4, {i1, i2}, 0, Qt::NoModifier,
         {i1, i2}, {i1}},
        {"Ctrl on a selected instance removes it at the release", 4, {i1, i2}, 0, Qt::ControlModifier, {i1, i2},
         {i2}},
        {"Ctrl on an unselected instance adds it", 4, {i2}, 0, Qt::ControlModifier, {i1, i2}, {i1, i2}},
        {"another instance replaces", 4, {i2}, 0, Qt::NoModifier, {i1}, {i1}},
        {"a selected scene of two", 48, {s1, s2}, 3, Qt::NoModifier, {s1, s2}, {s1}},
        {"Ctrl on a selected scene", 48, {s1, s2}, 4, Qt::ControlModifier, {s1, s2}, {s1}},
        {"a station", 50, {}, 5, Qt::NoModifier, {station}, {station}},
        {"empty canvas clears instances", 4, {i1, i2}, 6, Qt::NoModifier, {}, {}},
        {"empty canvas with Ctrl keeps them", 4, {i1, i2}, 6, Qt::ControlModifier, {i1, i2}, {i1, i2}},
        {"empty canvas clears scenes", 48, {s1}, 6, Qt::NoModifier, {}, {}},
    };
    for (const Row &row : rows) {
        // Puts the row's description into any failure message, as the expectations below are
        // shared by all rows.
        SCOPED_TRACE(row.what);
        // The rows share one project, so all three arrays used by the table are emptied first. A
        // row with an empty "before" depends on this, since it sets no selection of its own.
        selection->clearSelection(4);
        selection->clearSelection(48);
        selection->clearSelection(50);
        if (!row.before.empty()) {
            bitvector bits(Archive::arrayCapacity(row.array, db));
            for (ObjectId id : row.before)
                bits.setBit(id, false);
            selection->select(row.array, bits, SelectionManager::Replace);
        }
        // The order here must match the numbering documented at Row::target: target 3 picks the
        // point of s1, target 6 the empty canvas. Inserting a point in the middle would silently
        // redirect the rows.
        const QPointF points[] = {instanceAt(i1), instanceAt(i2), instanceAt(i3), sceneAt(s1), sceneAt(s2),
                                  stationAt(station), emptyCanvas()};
        const QPointF p = points[row.target];
        press(p, row.modifiers);
        EXPECT_EQ(selected(row.array), row.afterPress);
        release(p, row.modifiers);
        EXPECT_EQ(selected(row.array), row.afterRelease);
        // Every row must end with no interaction running, otherwise the next press would start
        // inside an unfinished one.
        EXPECT_EQ(plan->interaction(), 0);
    }
}

// No mouse is involved: the selection manager is changed directly, and the items must follow.
// Unselected neighbours are checked too, so an update that marks too many items or drops too many
// fails.
TEST_F(PlanSelection, SelectionChangesFromElsewhereReachTheItems)
{
    select(4, {i1, i3});
    EXPECT_TRUE(plan->fixtureItem(i1)->isSelected());
    EXPECT_FALSE(plan->fixtureItem(i2)->isSelected());
    EXPECT_TRUE(plan->fixtureItem(i3)->isSelected());
    selection->selectFixtureInstance(i1, SelectionManager::Remove);
    EXPECT_FALSE(plan->fixtureItem(i1)->isSelected());
    EXPECT_TRUE(plan->fixtureItem(i3)->isSelected());
    select(48, {s2});
    EXPECT_TRUE(plan->sceneItem(s2)->isSelected());
    selection->selectSpace(right, SelectionManager::Replace);
    EXPECT_TRUE(plan->spaceItem(right)->isSelected());
    selection->selectStation(station, SelectionManager::Replace);
    EXPECT_TRUE(plan->stationItem(station)->isSelected());
    selection->clearSelection(50);
    EXPECT_FALSE(plan->stationItem(station)->isSelected());
}

TEST_F(PlanSelection, SpacesAreSelectedAtTheReleaseAndTheFixtureOrderEditorOnlyClears)
{
    const QPointF inLeft(800, 820);
    click(inLeft);
    EXPECT_EQ(selected(45), std::vector<ObjectId>{left});
    click(inLeft, Qt::ControlModifier);
    EXPECT_TRUE(selected(45).empty()) << "Ctrl deselects a selected space at once";

    select(4, {i1});
    post(ActivateFixtureOrderEditorType::eventType());
    // The expectations that follow hold only while this editor is active, so the test stops here
    // if the activation did not take effect.
    ASSERT_TRUE(machine->editFixtureOrder()->active());
    // Gives the click something to clear. Afterwards both the fixture and the space array must be
    // empty, which shows that the click cleared without selecting the space under it.
    selection->selectFixture(f2, SelectionManager::Replace);
    click(inLeft);
    EXPECT_TRUE(selected(45).empty());
    EXPECT_TRUE(selected(2).empty());
    // The fixture rule applies to fixture items.
    click(instanceAt(i3));
    // The click lands on an instance, but the result is expected in array 2 as its fixture and not
    // in array 4.
    EXPECT_EQ(selected(2), std::vector<ObjectId>{f3});
}

TEST_F(PlanSelection, WhileAStaticSceneIsEditedAltSelectsElementsAndSpacesSelectTheirFixtures)
{
    const ObjectId element = Archive::getObject<Fixture>(f1, db)->elementIds().value(1);
    // The stub ignores the item and the position and returns the same element each time, so the
    // Alt click below tests the route into array 3 and not the hit test.
    services.selection.elementAt = [&](QGraphicsItem *, const QPointF &) { return element; };
    // The element lookup is the controller's; a new scene takes the new services.
    plan = std::make_unique<LumekPlanScene>(services);
    plan->rebuild();
    // The replacement scene needs its own tick source. Each reading advances the shared tick by
    // 10000, so two readings in a row never return the same time.
    plan->setTickSource([this] { return tick += 10000; });
    // The simulated clicks go through the view, so it has to show the new scene before any of
    // them.
    view->setScene(plan.get());
    // Qt ends a connection when its receiver is destroyed, so the new scene must be connected
    // itself; without this it would not hear of selection changes.
    QObject::connect(selection.get(), &SelectionManager::selectionChanged, plan.get(),
                     &LumekPlanScene::onSelectionChanged);
    sceneEditor.editScene(s1);

    click(instanceAt(i1), Qt::AltModifier);
    EXPECT_EQ(selected(3), std::vector<ObjectId>{element});
    click(instanceAt(i2));
    EXPECT_EQ(selected(2), std::vector<ObjectId>{f2}) << "without Alt the whole fixture";

    // The scene's space selects its own fixtures; a space outside does nothing.
    selection->clearSelection(2);
    click(QPointF(800, 820));
    EXPECT_EQ(selected(2), (std::vector<ObjectId>{f1, f2}));
    click(QPointF(1600, 820));
    EXPECT_EQ(selected(2), (std::vector<ObjectId>{f1, f2}));

    // A dynamic scene: nothing on the plan is selectable.
    sceneEditor.editScene(s2);
    plan->selectionController()->setSelectableKinds(0);
    // The space is a witness: it must survive the click, while the fixtures selected by the
    // earlier steps must be gone.
    selection->selectSpace(right, SelectionManager::Replace);
    click(instanceAt(i1));
    EXPECT_TRUE(selected(2).empty()) << "acts as a click on empty canvas";
    EXPECT_EQ(selected(45), std::vector<ObjectId>{right});
}

TEST_F(PlanSelection, TabStepsThroughUserNumbersAndIsAlwaysConsumed)
{
    // The fixtures' user numbers run f2, f3, f1.
    selection->selectFixture(f2, SelectionManager::Replace);
    view->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers synchronously, so the accepted flag and the selection can be read right
    // after it. A QKeyEvent starts out accepted, so the check fails when handling ignores the key.
    QApplication::sendEvent(plan.get(), &tab);
    EXPECT_TRUE(tab.isAccepted());
    EXPECT_EQ(selected(2), std::vector<ObjectId>{f3});
    // Qt reports Shift+Tab as Key_Backtab, so stepping back arrives as a different key code and
    // not just as Tab with a modifier. Here it undoes the step from f2 to f3.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(plan.get(), &back);
    EXPECT_EQ(selected(2), std::vector<ObjectId>{f2});

    // Nothing selected of a stepping kind: nothing changes, still consumed.
    selection->clearSelection(2);
    selection->selectSpace(left, SelectionManager::Replace);
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &idle);
    EXPECT_TRUE(idle.isAccepted());
    EXPECT_EQ(selected(45), std::vector<ObjectId>{left});

    // In a painter Tab does nothing.
    selection->selectScene(s1, SelectionManager::Replace);
    post(ActivateScenePainterEvent::eventType());
    QKeyEvent painting(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &painting);
    EXPECT_TRUE(painting.isAccepted());
    EXPECT_EQ(selected(48), std::vector<ObjectId>{s1});

    // The fixture order editor steps its own order: the fixtures of the
    // lowest number replace the selection.
    post(ExitPainterEvent::eventType());
    selection->setActiveSpace(left);
    post(ActivateFixtureOrderEditorType::eventType());
    // The expected order is read from the editor instead of being written down. If f1 and f2 share
    // the lowest number, both are expected; if f1 has 1 and f2 has 2, only f1 is.
    const int lowest = std::min(orderEditor->orderOf(f1), orderEditor->orderOf(f2));
    QKeyEvent order(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &order);
    EXPECT_TRUE(order.isAccepted());
    // The scene selected for the painter step is still in place before this key, so the check
    // shows that stepping replaces selections of other kinds too.
    EXPECT_TRUE(selected(48).empty());
    std::vector<ObjectId> lowestFixtures;
    for (ObjectId id : {f1, f2}) {
        if (orderEditor->orderOf(id) == lowest)
            lowestFixtures.push_back(id);
    }
    EXPECT_EQ(selected(2), lowestFixtures);
}

TEST_F(PlanSelection, TheLiveRubberBandFollowsTheRectangle)
{
    select(48, {s1});
    const QPointF start = emptyCanvas();
    press(start);
    move(start - QPointF(10, 10));
    move(QPointF(700, 100));
    EXPECT_TRUE(selected(48).empty()) << "the first movement clears scenes";
    EXPECT_EQ(selected(4), std::vector<ObjectId>{i3});
    move(QPointF(100, 100));
    EXPECT_EQ(selected(4), (std::vector<ObjectId>{i1, i2, i3}));
    // Shrinking the band back to x = 700 must drop i1 and i2 again: the selection is worked out
    // from the current rectangle and does not accumulate what the band once touched.
    move(QPointF(700, 100));
    EXPECT_EQ(selected(4), (std::vector<ObjectId>{i3}));
    release(QPointF(700, 100));
    EXPECT_EQ(selected(4), std::vector<ObjectId>{i3});
    EXPECT_EQ(plan->interaction(), 0);

    // With Ctrl what was selected before stays when the band passes over it.
    select(4, {i1});
    press(start, Qt::ControlModifier);
    move(start - QPointF(10, 10), Qt::ControlModifier);
    move(QPointF(100, 100), Qt::ControlModifier);
    EXPECT_EQ(selected(4), (std::vector<ObjectId>{i1, i2, i3}));
    // At x = 1000 the band is narrower than at 700, where it already missed i1 and i2. Only i2 is
    // dropped, because i1 was selected before the press.
    move(QPointF(1000, 100), Qt::ControlModifier);
    EXPECT_EQ(selected(4), (std::vector<ObjectId>{i1, i3}));
    release(QPointF(1000, 100), Qt::ControlModifier);

    // Escape puts back the selection of the start.
    select(4, {i2});
    press(start, Qt::ControlModifier);
    move(start - QPointF(10, 10), Qt::ControlModifier);
    move(QPointF(100, 100), Qt::ControlModifier);
    EXPECT_EQ(selected(4), (std::vector<ObjectId>{i1, i2, i3}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &escape);
    EXPECT_EQ(selected(4), std::vector<ObjectId>{i2});
    EXPECT_EQ(plan->interaction(), 0);
    // The button is still down after Escape. Letting it go must neither finish the cancelled band
    // nor count as a click that changes the restored selection.
    release(QPointF(100, 100), Qt::ControlModifier);
    EXPECT_EQ(selected(4), std::vector<ObjectId>{i2});
}

TEST_F(PlanSelection, RubberBandContextsAndRemovedObjects)
{
    // A removed instance is not brought back when Escape restores the start.
    Archive::ArrayTransponder instances(FixtureInstance::ARRAY_ID, db);
    // Forwards archive changes to the plan, so that removing an instance below also removes its
    // item.
    instances.callback = [this](const Archive::ArrayChangeSignal &signal) {
        plan->onFixtureInstancesChanged(ArrayChanges<FixtureInstance>(signal));
    };
    select(4, {i1, i2});
    const QPointF start = emptyCanvas();
    press(start, Qt::ControlModifier);
    move(start - QPointF(10, 10), Qt::ControlModifier);
    move(QPointF(100, 100), Qt::ControlModifier);
    ASSERT_EQ(selected(4), (std::vector<ObjectId>{i1, i2, i3}));
    const ObjectId gone = i2;
    committed([&] {
        auto object = Archive::editObject(FixtureInstance::ARRAY_ID, gone, db);
        Archive::removeObject(FixtureInstance::ARRAY_ID, object, db);
    });
    // Lets pending events run, so that the change has reached the plan before the item is looked
    // up.
    QCoreApplication::processEvents();
    ASSERT_EQ(plan->fixtureItem(gone), nullptr);
    // What the engine does with a removed object's selection.
    selection->selectFixtureInstance(gone, SelectionManager::Remove);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &escape);
    // The band started from i1 and i2. With i2 removed in the meantime, restoring must give i1
    // alone.
    EXPECT_EQ(selected(4), std::vector<ObjectId>{i1});
    release(QPointF(100, 100), Qt::ControlModifier);

    // Contexts from 6 on: the band selects nothing.
    RubberBandSelector *band = plan->selectionController()->rubberBand();
    band->onContextChanged(LumekContext(6));
    EXPECT_EQ(band->currentArray(), 0u);
    // Ctrl keeps what was selected before the press, so a leftover i1 would survive the band and
    // spoil the check for an empty result.
    selection->clearSelection(4);
    // The same path selected three instances earlier in this test, so an empty result comes from
    // the context and not from a band that misses.
    press(start, Qt::ControlModifier);
    move(start - QPointF(10, 10), Qt::ControlModifier);
    move(QPointF(100, 100), Qt::ControlModifier);
    release(QPointF(100, 100), Qt::ControlModifier);
    EXPECT_TRUE(selected(4).empty());
    band->onContextChanged(FixtureContext);
    EXPECT_EQ(band->currentArray(), 4u);

    // A static scene in the editor: elements; a dynamic one: nothing.
    sceneEditor.editScene(s1);
    EXPECT_EQ(band->currentArray(), 3u);
    // The edited scene takes precedence over the context: the array stays 3 here, although a
    // context change is reported.
    band->onContextChanged(SceneContext);
    EXPECT_EQ(band->currentArray(), 3u) << "the open static scene keeps elements";
    sceneEditor.editScene(s2);
    EXPECT_EQ(band->currentArray(), 0u);
    // With this id reported as the current scene, the band leaves the dynamic scene's array 0 and
    // returns to instances, even though the last context passed in above was SceneContext.
    band->onCurrentSceneChanged(0xFFFFFFFFu);
    EXPECT_EQ(band->currentArray(), 4u);
}
