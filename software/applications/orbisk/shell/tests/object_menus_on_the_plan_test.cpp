// The objects' right-click menus as a user meets them on the main window's
// plan: a right click on a fixture, scene, station or space selects what is
// under the mouse unless it is selected already, opens its menu with the
// entries enabled for that selection, and each entry taken is one undo step.

#include "shell_test_support.h"
#include "browser_test_project.h"
#include "engine_edit_steps.h"
#include "menu_run.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_widgets/plan_transform_controller.h"

#include <QAbstractState>
#include <QContextMenuEvent>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Archive::ObjectId;
using ShellTest::MenuRun;

// Builds a small known project before each test, shows the real main window and drives its plan
// with mouse events. SetUp fills the ids that the helpers and tests share. The helpers look
// objects up afresh on each call, because a menu entry or an undo may have removed or restored
// them in between. Tests pass a plan point to rightClick, compare the menu text it returns, then
// check the project and the undo index.
class MenusOnThePlan : public ::testing::Test, public ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        // Only the project space and the hall of the browser's project.
        bitvector others(30);
        for (auto spaces = Archive::objects<Space>(db); spaces.next();)
            if (spaces->objectId() != 0)
                others.setBit(spaces->objectId(), true);
        // The other spaces go before the fixtures are added, so the scan for the hall further down
        // can only meet a space that came after this deletion.
        if (others.any()) {
            ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(others, engine())));
        }
        {
            Archive::EditTransaction edit(db);
            fixtures = ShellTest::addBrowserFixtures(db);
            edit.commit();
        }
        {
            // Apart on the plan: two in the project space, two in the hall.
            Archive::EditTransaction edit(db);
            // These are positions local to each fixture's own space, in the order of `fixtures`.
            // "Spot" at (100, 100) and "Strip" at (300, 300) share the hall, and the alignment
            // cases below count on their x and y both differing.
            const QPointF places[] = {{1000, 200}, {100, 100}, {1400, 200}, {300, 300}};
            for (size_t k = 0; k < fixtures.size(); ++k)
                Archive::editObject<FixtureInstance>(instanceOf(fixtures[k]), db)->location.position = places[k];
            edit.commit();
        }
        for (auto spaces = Archive::objects<Space>(db); spaces.next();)
            if (spaces->objectId() != 0)
                hall = spaces->objectId();
        sceneId = placeScene(Scene::Static, 0, QPointF(1200, 700));
        ASSERT_NE(sceneId, Archive::INVALID_OBJECT);
        auto station = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                              SpaceLocation{0, QPointF(1700, 700)}, engine());
        // push() takes the command over, so a plain pointer is kept to read the new station's id
        // once the command has run. It must be read before the stack is cleared below, since
        // clearing deletes the commands.
        CreateStationCommand *madeStation = station.get();
        ASSERT_TRUE(push(std::move(station)));
        stationId = ObjectId(madeStation->stationId());
        // Emptying the history puts the index at 0, so an undo() in a test can only reach steps
        // that the test made, not the setup.
        engine()->undoManager()->projectStack()->clear();
        clearSelection();

        // Remembered so that TearDown leaves the window as it was found and hides it only where it
        // was not visible before.
        windowShown = gui()->isVisible();
        gui()->resize(1500, 900);
        gui()->show();
        QCoreApplication::processEvents();
        // Zoom and centre are set after the window has its size and its show events have been
        // handled. All clicks on the plan are turned into viewport pixels through this view, so
        // the tests share one fixed view of the plan around (1000, 450).
        view()->transformController()->setZoom(20);
        view()->centerOn(QPointF(1000, 450));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (!windowShown)
            gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    ObjectId instanceOf(ObjectId fixture) const
    {
        // A linear search that stops at the first match. A fixture with several instances, as
        // after "Clone" or "Combine", therefore gives just one of them, and a fixture taken off
        // the canvas gives INVALID_OBJECT, which the "Remove from canvas" case relies on.
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();)
            if (instances->fixture == fixture)
                return instances->objectId();
        return Archive::INVALID_OBJECT;
    }
    QPointF instancePosition(ObjectId fixture) const
    {
        const auto instance = Archive::getObject<FixtureInstance>(instanceOf(fixture), db);
        // No fixture is placed at (-1, -1), so a missing instance fails a position check instead
        // of matching one by accident.
        return instance ? instance->location.position : QPointF(-1, -1);
    }
    QPointF onPlan(ObjectId space, const QPointF &local) const
    {
        // Turns a point inside a space into a plan point. Clicks need plan points, while the
        // project stores positions by space, so the same local numbers mean different places in
        // the hall and in space 0.
        return engine()->spaceTransformCache()->mapToPlan(SpaceLocation{space, local});
    }
    QPointF fixtureOnPlan(ObjectId fixture) const
    {
        const auto instance = Archive::getObject<FixtureInstance>(instanceOf(fixture), db);
        return instance ? engine()->spaceTransformCache()->mapToPlan(instance->location) : QPointF();
    }
    void selectInstances(std::initializer_list<ObjectId> fixturesToSelect)
    {
        clearSelection();
        // The first fixture is selected with flags 5 and each later one with 1. For {spot, strip}
        // that makes one call of each kind and leaves both instances selected.
        SelectionManager::SelectionFlags flags = 5;
        for (ObjectId fixture : fixturesToSelect) {
            engine()->selectionManager()->selectFixtureInstance(instanceOf(fixture), flags);
            flags = 1;
        }
        QCoreApplication::processEvents();
    }
    // A right click as the window gets it: press, release, then the menu
    // request at the same point. Returns the menu seen, empty when none.
    QString rightClick(const QPointF &planPoint, const QString &pick = QString())
    {
        QWidget *viewport = view()->viewport();
        // Both forms of the point are worked out before anything is sent, so press, release and
        // menu request hit the same pixel even if the click changes the selection or the plan's
        // state.
        const QPoint at = view()->mapFromScene(planPoint);
        const QPoint global = viewport->mapToGlobal(at);
        return menu.run(
            [&] {
                QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, {});
                QCoreApplication::sendEvent(viewport, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, {});
                QCoreApplication::sendEvent(viewport, &release);
                // What the press and release set off has to settle before the menu is asked for:
                // posted events first, then the state machine's queued calls. Without this the
                // menu could be built for the old selection or while the old state is still
                // active.
                QCoreApplication::processEvents();
                flushQueuedCalls(engine()->stateMachine());
                QContextMenuEvent request(QContextMenuEvent::Mouse, at, global);
                QCoreApplication::sendEvent(viewport, &request);
            },
            pick);
    }
    bool active(const char *state) const
    {
        const QAbstractState *found = engine()->stateMachine()->state(QString::fromLatin1(state));
        // A state name the machine does not know counts as not active.
        return found && found->active();
    }
    // The index is used rather than the stack's count because undo lowers the index while the
    // undone command stays on the stack for redo. One entry taken gives before + 1, and one undo
    // gives before again.
    int steps() const { return engine()->undoManager()->projectStack()->index(); }

    LumekGui *gui() const { return engine()->gui(); }
    LumekPlanView *view() const { return gui()->planView(); }

    uint32_t db = 0;
    std::vector<ObjectId> fixtures; // "Wash left", "Spot", "Wash right", "Strip"
    ObjectId hall = Archive::INVALID_OBJECT;
    ObjectId sceneId = Archive::INVALID_OBJECT;
    ObjectId stationId = Archive::INVALID_OBJECT;
    bool windowShown = false;
    MenuRun menu;
};

} // namespace

// What is under the mouse is selected alone unless it is selected already;
// the menu's entries are enabled for that selection.
TEST_F(MenusOnThePlan, ARightClickSelectsWhatIsUnderTheMouseAndOpensItsMenu)
{
    const ObjectId spot = fixtures[1];
    const ObjectId strip = fixtures[3];
    // Another fixture is selected first, so the click on the spot has to replace a selection and
    // not merely fill an empty one.
    selectInstances({fixtures[0]});

    const QString one = rightClick(fixtureOnPlan(spot));
    EXPECT_EQ(selected(FixtureInstance::ARRAY_ID), std::vector<ObjectId>{instanceOf(spot)});
    EXPECT_EQ(selected(Fixture::ARRAY_ID), std::vector<ObjectId>{spot});
    // In the menu's text "|" parts the entries, "-" is a separator, "(off)" marks a disabled entry
    // and square brackets hold a submenu. Only the start, the end and the start of "Align" are
    // compared here, which leaves the list of spaces open.
    EXPECT_TRUE(one.startsWith("Clone|Combine(off)|Change space[")) << one.toStdString();
    EXPECT_TRUE(one.contains("]|-|Align[Align left(off)|")) << one.toStdString();
    EXPECT_TRUE(one.endsWith("|-|Remove from canvas|Unpatch(off)|-|Delete")) << one.toStdString();

    // Two of the hall's fixtures selected: the click on one keeps both, and
    // the hall's alignments open up; three are needed to distribute.
    selectInstances({spot, strip});
    const QString two = rightClick(fixtureOnPlan(strip));
    EXPECT_EQ(selected(FixtureInstance::ARRAY_ID).size(), 2u);
    EXPECT_TRUE(two.startsWith("Clone(off)|Combine|")) << two.toStdString();
    EXPECT_TRUE(two.contains("Align[Align left|Align center (horizontally)|Align right|Align top|"
                             "Align center (vertically)|Align bottom|-|Align with this horizontally|"
                             "Align with this vertically|-|Distribute horizontally(off)|"
                             "Distribute vertically(off)|-|Reflect horizontally|Reflect vertically]"))
        << two.toStdString();

    // Fixtures of two spaces do not align.
    selectInstances({spot, fixtures[0]});
    // The spot lies in the hall and fixtures[0] in the project space. "Clone(off)" shows that the
    // click kept both selected, and "Combine" is off as well, unlike for the two fixtures of one
    // space above.
    const QString mixed = rightClick(fixtureOnPlan(spot));
    EXPECT_TRUE(mixed.contains("Align[Align left(off)|")) << mixed.toStdString();
    EXPECT_TRUE(mixed.startsWith("Clone(off)|Combine(off)|")) << mixed.toStdString();

    clearSelection();
    EXPECT_EQ(rightClick(onPlan(0, QPointF(1200, 700))).toStdString(), "Edit...|-|Delete");
    EXPECT_EQ(selected(Scene::ARRAY_ID), std::vector<ObjectId>{sceneId});

    clearSelection();
    const QString station = rightClick(onPlan(0, QPointF(1700, 700)));
    EXPECT_EQ(selected(Station::ARRAY_ID), std::vector<ObjectId>{stationId});
    EXPECT_TRUE(station.startsWith("Edit interface...|-|Preview interface|-|")) << station.toStdString();
    EXPECT_TRUE(station.endsWith("|-|Delete")) << station.toStdString();

    // A space's empty floor: the space alone, its menu.
    clearSelection();
    // The point (250, 450) in the hall is clear of its fixtures at (100, 100) and (300, 300), so
    // the space itself is what lies under the mouse.
    EXPECT_EQ(rightClick(onPlan(hall, QPointF(250, 450))).toStdString(), "Enable space edits|-|Delete");
    EXPECT_EQ(selected(Space::ARRAY_ID), std::vector<ObjectId>{hall});
    // The project space's floor: it cannot be deleted.
    EXPECT_EQ(rightClick(onPlan(0, QPointF(700, 800))).toStdString(), "Enable space edits|-|Delete(off)");
    EXPECT_EQ(selected(Space::ARRAY_ID), std::vector<ObjectId>{0});
}

// Each entry taken from the plan's menus is one step that undo takes back.
TEST_F(MenusOnThePlan, EachEntryTakenIsOneUndoStep)
{
    const ObjectId spot = fixtures[1];
    const ObjectId strip = fixtures[3];
    const QPointF spotAt = instancePosition(spot);
    const QPointF stripAt = instancePosition(strip);
    struct Case
    {
        const char *entry;
        std::function<void()> select;
        // The point is a function because it is asked for after select() has run, and so follows
        // where the object is at that moment. `done` is asked between the entry and its undo.
        std::function<QPointF()> at;
        std::function<bool()> done;
    };
    auto fixtureCount = [this] {
        int count = 0;
        for (auto all = Archive::objects<Fixture>(db); all.next();)
            ++count;
        return count;
    };
    // Tells "Remove from canvas" from "Delete": the first takes the instance away but must leave
    // the number of fixtures as it was.
    const int fixturesBefore = fixtureCount();
    // With the spot at (100, 100) and the strip at (300, 300), "Align top" gives both y = 100, the
    // smaller one. "Align with this horizontally" gives both x = 300, that of the strip under the
    // mouse. "Reflect horizontally" swaps the two x values, so the spot ends at 300 and the strip
    // at 100.
    const Case cases[] = {
        {"Delete", [&] { selectInstances({spot}); }, [&] { return fixtureOnPlan(spot); },
         [&] { return !Archive::getObject<Fixture>(spot, db); }},
        {"Remove from canvas", [&] { selectInstances({spot}); }, [&] { return fixtureOnPlan(spot); },
         [&] { return instanceOf(spot) == Archive::INVALID_OBJECT && fixtureCount() == fixturesBefore; }},
        {"Align top", [&] { selectInstances({spot, strip}); }, [&] { return fixtureOnPlan(strip); },
         [&] { return instancePosition(spot).y() == spotAt.y() && instancePosition(strip).y() == spotAt.y(); }},
        {"Align with this horizontally", [&] { selectInstances({spot, strip}); }, [&] { return fixtureOnPlan(strip); },
         [&] { return instancePosition(spot).x() == stripAt.x() && instancePosition(strip).x() == stripAt.x(); }},
        {"Reflect horizontally", [&] { selectInstances({spot, strip}); }, [&] { return fixtureOnPlan(strip); },
         [&] { return instancePosition(spot).x() == stripAt.x() && instancePosition(strip).x() == spotAt.x(); }},
        {"Project Space", [&] { selectInstances({spot}); }, [&] { return fixtureOnPlan(spot); },
         [&] {
             const auto instance = Archive::getObject<FixtureInstance>(instanceOf(spot), db);
             return instance && instance->location.spaceId == 0;
         }},
        {"Delete", [&] { clearSelection(); }, [&] { return onPlan(0, QPointF(1200, 700)); },
         [&] { return !Archive::getObject<Scene>(sceneId, db); }},
        {"Delete", [&] { clearSelection(); }, [&] { return onPlan(0, QPointF(1700, 700)); },
         [&] { return !Archive::getObject<Station>(stationId, db); }},
        {"Delete", [&] { clearSelection(); }, [&] { return onPlan(hall, QPointF(250, 450)); },
         [&] { return !Archive::getObject<Space>(hall, db); }},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << index++ << " " << c.entry);
        c.select();
        // Read after select(), so that the difference below counts the menu entry alone.
        const int before = steps();
        const QString seen = rightClick(c.at(), QString::fromLatin1(c.entry));
        // With no menu no entry was taken, and the undo below would then have no step of this case
        // to take back, so the test stops here.
        ASSERT_FALSE(seen.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(steps(), before + 1) << seen.toStdString();
        EXPECT_TRUE(c.done()) << seen.toStdString();
        undo();
        EXPECT_EQ(steps(), before);
        // The cases run on one project, so each undo has to restore all that the next case uses:
        // both positions, the scene, the station, the hall and the spot's place in the hall. The
        // last of these also covers the move to the project space and the deletion of the hall.
        EXPECT_EQ(instancePosition(spot), spotAt);
        EXPECT_EQ(instancePosition(strip), stripAt);
        EXPECT_TRUE(Archive::getObject<Scene>(sceneId, db));
        EXPECT_TRUE(Archive::getObject<Station>(stationId, db));
        EXPECT_TRUE(Archive::getObject<Space>(hall, db));
        const auto back = Archive::getObject<FixtureInstance>(instanceOf(spot), db);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->location.spaceId, hall);
    }

    // The space edits and the scene editor are modes, not edits.
    clearSelection();
    rightClick(onPlan(hall, QPointF(250, 450)), QStringLiteral("Enable space edits"));
    flushQueuedCalls(engine()->stateMachine());
    EXPECT_TRUE(active("SpaceEditActive"));
    // The menu entry switched the mode on, and triggering the model's action a second time
    // switches it off. The state machine follows through queued calls, hence the flush before each
    // check.
    engine()->spacePropertyModel()->action(SpacePropertyModel::EditSpacesAction)->trigger();
    flushQueuedCalls(engine()->stateMachine());
    EXPECT_FALSE(active("SpaceEditActive"));
    clearSelection();
    flushQueuedCalls(engine()->stateMachine());
    // The scene's "Edit..." is tried from Select, so the test first makes sure that the space
    // edits have really ended.
    ASSERT_TRUE(active("Select"));
    rightClick(onPlan(0, QPointF(1200, 700)), QStringLiteral("Edit..."));
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), sceneId);
    // Cancelling leaves the scene editor, and the plan has to be back in Select afterwards.
    engine()->sceneEditor()->cancelAction()->trigger();
    QCoreApplication::processEvents();
    flushQueuedCalls(engine()->stateMachine());
    EXPECT_TRUE(active("Select"));
}

// While the project plays, a scene's menu starts it; its other entries are
// those of the mode the plan is in.
TEST_F(MenusOnThePlan, APlayingProjectsSceneMenuActivatesTheScene)
{
    ShellTest::simulateProject(engine()->stateMachine(), true);
    ASSERT_TRUE(ShellTest::simulating(engine()));
    const QString seen = rightClick(onPlan(0, QPointF(1200, 700)), QStringLiteral("Activate"));
    EXPECT_TRUE(seen.startsWith("Activate|-|")) << seen.toStdString();
    // Compares two booleans: the edit entries have to be there exactly when the plan is in Select,
    // and missing in another state. Either outcome is accepted as long as the two agree.
    EXPECT_EQ(seen.contains("Edit...|-|Delete"), active("Select")) << seen.toStdString();
    // The scene's state is polled because playback may take a moment to report it after the entry
    // is taken.
    EXPECT_TRUE(ShellTest::within([&] { return engine()->sceneStateMonitor()->state(sceneId) != 0; }))
        << "the scene plays";
    const QImage shot = view()->grab().toImage();
    EXPECT_TRUE(shot.save(ShellTest::shotPath("orbisk_plan_scene_activated.png")));
    // Once the simulation has ended, the same click has to give the plain menu again, without
    // "Activate".
    ShellTest::simulateProject(engine()->stateMachine(), false);
    EXPECT_EQ(rightClick(onPlan(0, QPointF(1200, 700))).toStdString(), "Edit...|-|Delete");
}

// The browser's lists: a right click on a row that is not selected selects
// it alone first, so the menu acts on the row under the mouse.
TEST_F(MenusOnThePlan, ARightClickOnABrowserRowActsOnThatRow)
{
    const ObjectId other = placeScene(Scene::Static, 0, QPointF(600, 700));
    ASSERT_NE(other, Archive::INVALID_OBJECT);
    Browser *browser = gui()->browser();
    // The page is shown and its events handled before the row's rectangle is asked for, since the
    // click below is aimed at the middle of that rectangle.
    browser->showPage(Browser::ScenesPage);
    QCoreApplication::processEvents();
    BrowserItemView *list = browser->list(Browser::SceneList);
    QModelIndex row;
    // The row is found by comparing the object id the model gives under role 257, so the test does
    // not depend on how the list is sorted.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 0).data(257).toUInt() == other)
            row = list->model()->index(r, 0);
    ASSERT_TRUE(row.isValid());
    clearSelection();
    // The scene that is not clicked is the selected one. If the menu acted on the old selection,
    // this scene would go and `other` would stay, and the checks below would show it.
    engine()->selectionManager()->selectScene(sceneId, 5);
    QCoreApplication::processEvents();

    const QPoint at = list->visualRect(row).center();
    const int before = steps();
    const QString seen = menu.run(
        [&] {
            // QTest sends just the press and the release, so the menu request is sent by hand at
            // the same point, as rightClick does for the plan.
            QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &request);
        },
        QStringLiteral("Delete"));
    EXPECT_EQ(seen.toStdString(), "Edit...|-|Delete");
    EXPECT_FALSE(Archive::getObject<Scene>(other, db)) << "the row under the mouse went";
    EXPECT_TRUE(Archive::getObject<Scene>(sceneId, db)) << "the scene selected before stays";
    EXPECT_EQ(steps(), before + 1);
    undo();
    EXPECT_TRUE(Archive::getObject<Scene>(other, db));
}

// "Clone" hands the fixture to the painter: a click in its space places
// another instance of it, one undo step takes that away again.
TEST_F(MenusOnThePlan, CloneFromTheMenuPlacesACopyWithAClick)
{
    const ObjectId spot = fixtures[1];
    // A clone is another instance of the same fixture.
    auto count = [this, spot] {
        // Counts instances and not fixtures, because a clone adds an instance that points to the
        // same fixture.
        int instances = 0;
        for (auto all = Archive::objects<FixtureInstance>(db); all.next();)
            instances += all->fixture == spot ? 1 : 0;
        return instances;
    };
    const int before = count();
    clearSelection();
    rightClick(fixtureOnPlan(spot), QStringLiteral("Clone"));
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(active("Select")) << "the painter took over";
    QWidget *viewport = view()->viewport();
    const QPoint at = view()->mapFromScene(onPlan(hall, QPointF(400, 150)));
    // The mouse is moved to the target before the click, as a real pointer would be, so the
    // painter hears of the position before the button goes down.
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    flushQueuedCalls(engine()->stateMachine());
    EXPECT_EQ(count(), before + 1);
    // Taken after the copy is placed: Escape must neither add a step nor take one back, so the
    // single undo below removes the copy itself.
    const int stepsAfter = steps();
    // Escape ends it, as its tip says.
    QTest::keyClick(viewport, Qt::Key_Escape);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_TRUE(active("Select"));
    EXPECT_EQ(steps(), stepsAfter);
    undo();
    EXPECT_EQ(count(), before);
}

// A patched fixture's "Unpatch", and "Combine" of two of the hall's
// fixtures into the one under the mouse: each one step, undone whole.
TEST_F(MenusOnThePlan, UnpatchAndCombineFromTheMenuAreUndoneWhole)
{
    const ObjectId spot = fixtures[1];
    const ObjectId strip = fixtures[3];
    UniverseKey key;
    key.kind = UniverseKey::Dmx;
    key.number = 2;
    auto add = std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{key});
    // As with the station in SetUp, the pointer outlives the move into push() and gives the new
    // universe's id, which exists only once the command has run.
    AddUniverseCommand *universes = add.get();
    ASSERT_TRUE(push(std::move(add)));
    ASSERT_EQ(universes->createdUniverses().size(), 1u);
    PatchRecordContainer records;
    // The spot is patched through a command and not through the menu. "Unpatch" is disabled for an
    // unpatched fixture, as the first test shows, so it needs a patch to act on.
    records.patchFixture(spot, 0, quint32(universes->createdUniverses().front()), 10);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    ASSERT_TRUE(PatchCache::instance().isFixturePatched(spot));

    clearSelection();
    // Taken after the universe and the patch were pushed, so the undo below takes back the
    // unpatching and leaves the patch itself in place.
    int before = steps();
    const QString seen = rightClick(fixtureOnPlan(spot), QStringLiteral("Unpatch"));
    EXPECT_TRUE(seen.contains("|Unpatch|-|Delete")) << seen.toStdString();
    EXPECT_FALSE(PatchCache::instance().isFixturePatched(spot));
    EXPECT_EQ(steps(), before + 1);
    undo();
    EXPECT_TRUE(PatchCache::instance().isFixturePatched(spot));

    // The strip's instance joins the spot: the strip is gone, the spot has
    // two instances; undo brings the strip back with its own instance.
    auto instancesOf = [this](ObjectId fixture) {
        int count = 0;
        for (auto all = Archive::objects<FixtureInstance>(db); all.next();)
            count += all->fixture == fixture ? 1 : 0;
        return count;
    };
    selectInstances({spot, strip});
    before = steps();
    // Both are selected, and the fixture under the mouse decides which one stays. The spot goes
    // from one instance to two and the strip's fixture disappears; undo gives one instance each
    // again, with the strip back at (300, 300).
    rightClick(fixtureOnPlan(spot), QStringLiteral("Combine"));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(instancesOf(spot), 2);
    EXPECT_FALSE(Archive::getObject<Fixture>(strip, db));
    undo();
    EXPECT_EQ(instancesOf(spot), 1);
    EXPECT_EQ(instancesOf(strip), 1);
    EXPECT_EQ(instancePosition(strip), QPointF(300, 300));
}

// The right click that ends a painter ends it only: no menu opens for what
// lay under the painter, and nothing there is selected. The next right
// click, in Select, opens the menu as usual.
TEST_F(MenusOnThePlan, ARightClickThatEndsAPainterOpensNoMenu)
{
    const ObjectId spot = fixtures[1];
    LumekStateMachine *machine = engine()->stateMachine();
    // Each row starts one painter in its own way and names the state it should lead to. The points
    // lie on a fixture or on the hall's floor, so there is always something under the painter that
    // a menu could wrongly open for.
    const struct
    {
        const char *painter;
        std::function<void()> start;
        QPointF at;
    } rows[] = {
        {"ScenePainter", [&] { engine()->scenePainter()->setSceneType(Scene::Static); }, fixtureOnPlan(spot)},
        {"StationPainter",
         [&] { engine()->stationPainter()->selectModel(engine()->stationLibrary()->at(0)->modelId); },
         onPlan(hall, QPointF(50, 50))},
        {"FixturePainter", [&] { engine()->fixturePainter()->cloneInstance(instanceOf(fixtures[0])); },
         fixtureOnPlan(spot)},
        {"SpacePainter", [&] { machine->postEvent(new QEvent(ActivateSpacePainterType::eventType())); },
         fixtureOnPlan(spot)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.painter);
        // The second right click of the row before has left something selected, which would spoil
        // the checks for an empty selection.
        clearSelection();
        row.start();
        flushQueuedCalls(machine);
        QCoreApplication::processEvents();
        // Were the painter not active, the next click would be an ordinary one and open a menu, so
        // the test stops here.
        ASSERT_TRUE(active(row.painter));
        // By the time rightClick sends the menu request, the press and release have been handled
        // and the plan may already be back in Select. The request still has to open nothing, which
        // is the case this test is about.
        EXPECT_EQ(rightClick(row.at).toStdString(), "");
        EXPECT_TRUE(active("Select"));
        EXPECT_TRUE(selected(FixtureInstance::ARRAY_ID).empty());
        EXPECT_TRUE(selected(Space::ARRAY_ID).empty());
        EXPECT_FALSE(rightClick(row.at).isEmpty()) << "the next right click has its menu";
    }
}
