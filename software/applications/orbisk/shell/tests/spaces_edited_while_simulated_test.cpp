// A building's spaces reshaped while their scenes play: a wing drawn around
// the hall takes it as a child, the wing's Off scene and scenes reach it as
// the hall's type allows, spaces move with what they hold and are deleted
// with it; after undo, redo and a reopened file the engine plays what the
// hierarchy gives.

#include "editing_while_simulated_fixture.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/widgets/plan/lumek_plan_space_item.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_engine/playback/space_state.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_objects/fixture_instance.h"

namespace editing_while_simulated {

class SpacesEditedWhileSimulated : public EditingWhileSimulated
{
protected:
    // A few engine frames, so that the engine has taken the last edit
    // before the next scene starts.
    static void settle() { ShellTest::engineFrames(5); }

    static void start(ObjectId scene) { PlaybackAPI::startScene(quint32(scene), 0, PlaybackAPI::currentTime()); }

    static bool activeIs(ObjectId space, ObjectId scene)
    {
        return PlaybackAPI::spaceState(quint32(space)).activeScene == qint32(scene);
    }

    std::vector<Expect> hallDark() const
    {
        return {dimmer(dimmerA, 0), dimmer(dimmerB, 0), dark(colourA, true), dimmer(dimmerF, 100), blue(colourF)};
    }

    // A static scene of the wing that turns the hall's colour fixture blue.
    ObjectId addWingColourScene(ObjectId wing)
    {
        const ObjectId scene = addScene(Scene::Static, wing, QPointF(30, 660));
        ::Look look;
        look.appendElement(level(colourA.element, Cyan, 0xFFFF));
        look.appendElement(level(colourA.element, Magenta, 0xFFFF));
        look.appendElement(level(colourA.element, Yellow, 0));
        {
            Archive::EditTransaction edit(db);
            Archive::editObject<StaticScene>(contentOf(scene), db)->look = look;
            edit.commit();
        }
        QCoreApplication::processEvents();
        return scene;
    }

    void savePlan(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath());
        plan().save(folder + QLatin1Char('/') + name);
    }
};

// The wing drawn around the playing hall: per hall type, the wing's Off
// scene and the wing's own scene reach the hall or leave it; the same after
// the project was saved and opened again.
TEST_F(SpacesEditedWhileSimulated, AWingDrawnAroundThePlayingHallReachesItAsItsTypeAllows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    play({hallScene, foyerScene});
    expectPlaying(bothScenesPlaying(), "playing");
    const ObjectId wing = drawWing();
    ASSERT_EQ(parentOf(hall), wing);
    const ObjectId wingOff = offSceneOf(wing), hallOff = offSceneOf(hall);
    ASSERT_NE(wingOff, Archive::INVALID_OBJECT);
    ASSERT_NE(hallOff, Archive::INVALID_OBJECT);
    const ObjectId wingScene = addWingColourScene(wing);
    expectPlaying(bothScenesPlaying(), "the wing drawn");
    savePlan(QStringLiteral("spaces_wing_around_hall.png"));

    struct Row
    {
        const char *type;
        quint8 value;
        bool offReaches;      // the wing's Off turns the hall's fixtures off
        bool stateFollowsOff; // ... and the hall's state becomes its Off scene
        bool sceneReaches;    // the wing's scene takes the hall's fixtures over
    };
    const std::vector<Row> rows = {
        {"Dependent", Space::Dependent, true, true, true},
        {"Independent", Space::Independent, false, false, false},
        {"Independent Except Off", Space::IndependentExceptOff, true, false, false},
        {"Dependent again", Space::Dependent, true, true, true},
    };
    const auto check = [&](const Row &row, const std::string &when) {
        const std::string step = std::string(row.type) + ", " + when;
        settle();
        start(hallScene);
        expectPlaying(bothScenesPlaying(), step + ": the hall's scene");
        start(wingOff);
        EXPECT_TRUE(within([&] { return activeIs(wing, wingOff); })) << step;
        expectPlaying(row.offReaches ? hallDark() : bothScenesPlaying(), step + ": the wing's Off");
        const ObjectId hallNow = row.stateFollowsOff ? hallOff : hallScene;
        EXPECT_TRUE(within([&] { return activeIs(hall, hallNow); }))
            << step << ": the hall's active scene is " << PlaybackAPI::spaceState(quint32(hall)).activeScene
            << ", not " << hallNow;
        EXPECT_TRUE(activeIs(foyer, foyerScene)) << step;

        start(hallScene);
        expectPlaying(bothScenesPlaying(), step + ": the hall's scene again");
        start(wingScene);
        // The wing's scene fades what it does not program to the defaults.
        const std::vector<Expect> wingPlays =
            row.sceneReaches ? std::vector<Expect>{dimmer(dimmerA, 0), dimmer(dimmerB, 0), blue(colourA),
                                                   dimmer(dimmerF, 100), blue(colourF)}
                             : bothScenesPlaying();
        expectPlaying(wingPlays, step + ": the wing's scene");
        EXPECT_TRUE(within([&] {
            return PlaybackAPI::spaceState(quint32(hall)).overriddenByParent == row.sceneReaches;
        })) << step << ": overridden by the wing";
        EXPECT_TRUE(activeIs(hall, hallScene)) << step;
    };
    for (const Row &row : rows) {
        if (Archive::getObject<Space>(hall, db)->type != row.value) {
            ASSERT_TRUE(push(std::make_unique<SetSpaceTypeCommand>(bitsOf({quint32(hall)}), row.value))) << row.type;
        }
        check(row, "after the edit");
    }

    // Type edits of the same spaces are one step: undo goes back to the
    // type from before the first of them.
    ASSERT_TRUE(push(std::make_unique<SetSpaceTypeCommand>(bitsOf({quint32(hall)}), quint8(Space::Independent))));
    check(rows[1], "made Independent");
    undo();
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->type, Space::Dependent);
    check(rows[3], "undone");
    redo();
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->type, Space::Independent);
    check(rows[1], "redone");

    // Saved and opened again, the hierarchy is the one drawn.
    const QString path = folder.filePath(QStringLiteral("wing.kmproj"));
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
    }
    stop();
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(path));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    EXPECT_EQ(parentOf(hall), wing);
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->location.position, QPointF(50, 50));
    EXPECT_EQ(Archive::getObject<Space>(wing, db)->location.position, QPointF(50, 50));
    EXPECT_EQ(Archive::getObject<Space>(wing, db)->outline,
              QVector<QPointF>({{0, 0}, {1300, 0}, {1300, 700}, {0, 700}, {0, 0}}));
    play({foyerScene});
    check(rows[1], "reopened");
    for (const Row &row : {rows[3], rows[2]}) {
        ASSERT_TRUE(push(std::make_unique<SetSpaceTypeCommand>(bitsOf({quint32(hall)}), row.value))) << row.type;
        check(row, "reopened");
    }
}

// Moving the wing by its properties moves the hall and everything in it on
// the plan; the levels and the wire stay. A move past the project space's
// outline stops on it.
TEST_F(SpacesEditedWhileSimulated, MovingTheWingMovesTheHallsContentOnThePlanOnly)
{
    play({hallScene, foyerScene});
    const ObjectId wing = drawWing();
    expectPlaying(bothScenesPlaying(), "the wing drawn");
    const std::vector<int> bytes = wire();
    const QPointF dimmerAt = planPos(dimmerA), colourAt = planPos(colourA), foyerAt = planPos(dimmerF);
    // The hall's fixture at (100, 100) in the hall, the hall at (50, 50) in
    // the wing, the wing at (50, 50) in the project space.
    EXPECT_EQ(engine()->spaceTransformCache()->mapToPlan(SpaceLocation{quint32(hall), {100, 100}}),
              QPointF(200, 200));

    SpacePropertyModel *properties = engine()->spacePropertyModel();
    engine()->selectionManager()->selectSpace(wing, 5);
    QCoreApplication::processEvents();
    ASSERT_EQ(properties->value(SpacePropertyModel::X).toDouble(), 50.0);
    ASSERT_TRUE(properties->setValue(SpacePropertyModel::X, 350.0));
    ASSERT_TRUE(properties->setValue(SpacePropertyModel::Y, 20.0));
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<Space>(wing, db)->location.position, QPointF(350, 20));
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->location.position, QPointF(50, 50)) << "the hall keeps its place in the wing";
    const QPointF by(300, -30);
    EXPECT_EQ(planPos(dimmerA), dimmerAt + by);
    EXPECT_EQ(planPos(colourA), colourAt + by);
    EXPECT_EQ(planPos(dimmerF), foyerAt) << "the foyer stays";
    EXPECT_EQ(engine()->spaceTransformCache()->mapToPlan(SpaceLocation{quint32(hall), {100, 100}}),
              QPointF(500, 170));
    if (LumekPlanSpaceItem *item = engine()->planScene()->spaceItem(hall)) {
        EXPECT_EQ(item->mapToScene(item->polygon().boundingRect().topLeft()), QPointF(400, 70));
    } else {
        ADD_FAILURE() << "the hall has no item on the plan";
    }
    expectPlaying(bothScenesPlaying(), "the wing moved");
    EXPECT_EQ(wire(), bytes);
    savePlan(QStringLiteral("spaces_wing_moved.png"));

    // Far down: the project space's outline stops the wing's bottom edge.
    const auto project = Archive::getObject<Space>(0, db);
    ASSERT_TRUE(project);
    const qreal bottom = QPolygonF(project->outline).boundingRect().bottom();
    ASSERT_TRUE(properties->setValue(SpacePropertyModel::Y, bottom + 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<Space>(wing, db)->location.position, QPointF(350, qint64(bottom - 700)));
    EXPECT_EQ(properties->value(SpacePropertyModel::Y).toDouble(), qint64(bottom - 700)) << "the panel shows the stop";
    expectPlaying(bothScenesPlaying(), "the wing moved to the edge");

    // The three moves of the same space are one step.
    undo();
    ASSERT_TRUE(Archive::getObject<Space>(wing, db).isValid());
    EXPECT_EQ(Archive::getObject<Space>(wing, db)->location.position, QPointF(50, 50));
    EXPECT_EQ(properties->value(SpacePropertyModel::X).toDouble(), 50.0);
    EXPECT_EQ(planPos(dimmerA), dimmerAt);
    EXPECT_EQ(planPos(colourA), colourAt);
    expectPlaying(bothScenesPlaying(), "the moves undone");
    redo();
    EXPECT_EQ(planPos(dimmerA), dimmerAt + QPointF(300, bottom - 750));
    expectPlaying(bothScenesPlaying(), "the moves redone");
    EXPECT_EQ(wire(), bytes);
}

// The wing's scene overrides the playing hall, then the wing is undone:
// nothing above the hall overrides it any more; redone, the wing reaches it
// again.
TEST_F(SpacesEditedWhileSimulated, AWingUndoneUnderItsOverridingSceneLetsTheHallGo)
{
    play({hallScene, foyerScene});
    const ObjectId wing = drawWing();
    const ObjectId wingScene = addWingColourScene(wing);
    settle();
    start(wingScene);
    EXPECT_TRUE(within([&] { return PlaybackAPI::spaceState(quint32(hall)).overriddenByParent; }));
    const std::vector<Expect> wingScenePlaying = {dimmer(dimmerA, 0), dimmer(dimmerB, 0), blue(colourA),
                                                  dimmer(dimmerF, 100), blue(colourF)};
    expectPlaying(wingScenePlaying, "the wing's scene");

    undo(); // the wing's scene
    expectPlaying(bothScenesPlaying(), "the wing's scene undone");
    EXPECT_TRUE(within([&] { return !PlaybackAPI::spaceState(quint32(hall)).overriddenByParent; }))
        << "the wing's scene is gone: nothing overrides the hall";
    EXPECT_TRUE(activeIs(hall, hallScene));
    redo();
    settle();
    start(wingScene);
    EXPECT_TRUE(within([&] { return PlaybackAPI::spaceState(quint32(hall)).overriddenByParent; }));
    // The state is set as the start is taken, the levels a frame later: undone
    // before they show, the hall's own levels would pass for the undo's
    // result and the start's first frame would come after the check.
    expectPlaying(wingScenePlaying, "the wing's scene again");
    undo(); // the wing's scene
    undo(); // the wing
    ASSERT_FALSE(Archive::getObject<Space>(wing, db).isValid());
    ASSERT_EQ(parentOf(hall), 0u);
    expectPlaying(bothScenesPlaying(), "the wing undone");
    const auto hallState = [&] { return PlaybackAPI::spaceState(quint32(hall)); };
    EXPECT_TRUE(within([&] { return !hallState().overriddenByParent; })) << "nothing overrides the hall";
    EXPECT_EQ(hallState().activeScene, qint32(hallScene));
    EXPECT_FALSE(hallState().overridden);
    redo();
    EXPECT_EQ(parentOf(hall), wing);
    expectPlaying(bothScenesPlaying(), "the wing redone");
    EXPECT_FALSE(hallState().overriddenByParent);
    start(offSceneOf(wing));
    expectPlaying(hallDark(), "the redone wing's Off");
    EXPECT_TRUE(within([&] { return activeIs(hall, offSceneOf(hall)); })) << "the hall follows the redone wing";
}

// The playing hall reshaped by its edge handles in the space editor: an
// edge that would leave a scene outside snaps back, one that only leaves the
// Off scene outside is stored, and an edge drawn out past the hall's
// position keeps everything where it was on the plan; the levels never move.
TEST_F(SpacesEditedWhileSimulated, ThePlayingHallReshapedByItsEdgeHandles)
{
    play({hallScene, foyerScene});
    expectPlaying(bothScenesPlaying(), "playing");
    const std::vector<int> bytes = wire();
    engine()->selectionManager()->selectSpace(hall, 5);
    QCoreApplication::processEvents();
    engine()->stateMachine()->postEvent(new ActivateSpaceEditorEvent);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    LumekPlanSpaceItem *item = engine()->planScene()->spaceItem(hall);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->handles().size(), 8u) << "an edge and a corner handle per side of the rectangle";
    SpaceTransformCache &cache = *engine()->spaceTransformCache();
    const auto drag = [&](int side, const QPointF &from, const QPointF &to) {
        for (const QPointF &p : {from, to}) {
            EXPECT_EQ(engine()->planScene()->snapToGrid(p), p) << "the grid keeps the test's points";
        }
        LumekPlanSpaceEditHandle &edge = *item->handles()[size_t(2 * side)];
        edge.press(from, cache, false);
        edge.move(to, cache, 1.0);
        const bool valid = edge.isDragValid();
        edge.release(to, cache, 1.0);
        QCoreApplication::processEvents();
        return valid;
    };
    const auto outline = [&] { return Archive::getObject<Space>(hall, db)->outline; };
    const QVector<QPointF> drawn = outline();
    LumekPlanSceneItem *timelineCard = engine()->planScene()->sceneItem(timelineScene);
    ASSERT_NE(timelineCard, nullptr);
    const QPointF dimmerAt = planPos(dimmerA), colourAt = planPos(colourA), cardAt = timelineCard->scenePos();
    const size_t steps = size_t(engine()->undoManager()->projectStack()->count());

    // The right edge (side 1, x = 1200 in the hall, 1300 on the plan) in
    // past the timeline scene at x = 950: refused, the outline snaps back.
    EXPECT_FALSE(drag(1, {1300, 400}, {1000, 400}));
    EXPECT_EQ(outline(), drawn);
    EXPECT_EQ(item->polygon(), QPolygonF(drawn)) << "the item shows the stored outline again";
    EXPECT_EQ(size_t(engine()->undoManager()->projectStack()->count()), steps);

    // In to x = 1150: stored as one step.
    EXPECT_TRUE(drag(1, {1300, 400}, {1250, 400}));
    EXPECT_EQ(outline(), QVector<QPointF>({{0, 0}, {1150, 0}, {1150, 600}, {0, 600}, {0, 0}}));
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), QStringLiteral("Move Space Edge"));
    expectPlaying(bothScenesPlaying(), "the right edge moved in");

    // The top edge down past the hall's Off scene card only.
    const QPointF offAt = Archive::getObject<Scene>(offSceneOf(hall), db)->location.position;
    ASSERT_LT(offAt.y(), 50) << "the Off scene lies at the hall's corner";
    EXPECT_TRUE(drag(0, {600, 100}, {600, 150})) << "an Off scene's place does not hold an edge";
    EXPECT_EQ(outline(), QVector<QPointF>({{0, 0}, {1150, 0}, {1150, 550}, {0, 550}, {0, 0}}));
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->location.position, QPointF(100, 150));
    EXPECT_EQ(planPos(dimmerA), dimmerAt);
    undo();

    // The left edge (side 3) out by 100: the hall starts 100 further left
    // and what it holds moves by 100 inside it, so the plan stays.
    EXPECT_TRUE(drag(3, {100, 400}, {0, 400}));
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->location.position, QPointF(0, 100));
    EXPECT_EQ(outline(), QVector<QPointF>({{0, 0}, {1250, 0}, {1250, 600}, {0, 600}, {0, 0}}));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(dimmerA.instance, db)->location.position, QPointF(200, 100));
    EXPECT_EQ(Archive::getObject<Scene>(timelineScene, db)->location.position, QPointF(1050, 420));
    EXPECT_EQ(planPos(dimmerA), dimmerAt);
    EXPECT_EQ(planPos(colourA), colourAt);
    EXPECT_EQ(timelineCard->scenePos(), cardAt);
    EXPECT_EQ(item->mapToScene(item->polygon().boundingRect().topLeft()), QPointF(0, 100));
    expectPlaying(bothScenesPlaying(), "the left edge moved out");
    EXPECT_EQ(wire(), bytes);
    savePlan(QStringLiteral("spaces_hall_reshaped.png"));

    undo();
    undo();
    EXPECT_EQ(outline(), drawn);
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->location.position, QPointF(100, 100));
    EXPECT_EQ(planPos(dimmerA), dimmerAt);
    expectPlaying(bothScenesPlaying(), "the reshaping undone");
    redo();
    EXPECT_EQ(outline(), QVector<QPointF>({{0, 0}, {1150, 0}, {1150, 600}, {0, 600}, {0, 0}}));
    expectPlaying(bothScenesPlaying(), "the right edge redone");
    EXPECT_EQ(wire(), bytes);
}

// The wing deleted with the hall inside it while the hall's scenes play:
// both go with their scenes, the patched fixtures stay without a place and
// go dark, the foyer plays on; undo gives everything back.
TEST_F(SpacesEditedWhileSimulated, TheWingDeletedWithThePlayingHallInside)
{
    play({hallScene, foyerScene});
    const ObjectId wing = drawWing();
    engine()->selectionManager()->setActiveSpace(hall);
    expectPlaying(bothScenesPlaying(), "the wing drawn");

    // The properties panel's Delete over the selected wing.
    engine()->selectionManager()->selectSpace(wing, 5);
    QCoreApplication::processEvents();
    QAction *remove = engine()->spacePropertyModel()->action(SpacePropertyModel::DeleteAction);
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), QStringLiteral("Delete Spaces"));
    EXPECT_FALSE(Archive::getObject<Space>(wing, db).isValid());
    EXPECT_FALSE(Archive::getObject<Space>(hall, db).isValid()) << "the hall goes with the wing";
    EXPECT_FALSE(Archive::getObject<Scene>(hallScene, db).isValid());
    EXPECT_FALSE(Archive::getObject<FixtureInstance>(dimmerA.instance, db).isValid());
    EXPECT_TRUE(Archive::getObject<Fixture>(dimmerA.fixture, db).isValid()) << "a patched fixture stays";
    EXPECT_EQ(engine()->selectionManager()->activeSpace(), 0u) << "the wing's parent becomes the active space";
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerA.instance), nullptr);
    EXPECT_EQ(engine()->planScene()->spaceItem(hall), nullptr);
    const int dimmerAAt = int(startOf[dimmerA.fixture]), colourAAt = int(startOf[colourA.fixture]);
    EXPECT_TRUE(within([&] {
        return channel(universe, dimmerAAt) == 0 && channel(universe, colourAAt + 2) == 0 &&
               channel(universe, colourAAt + 4) == 0;
    })) << "the hall's fixtures go dark: " << channel(universe, dimmerAAt) << " " << channel(universe, colourAAt + 2);
    expectPlaying({dimmer(dimmerF, 100), blue(colourF)}, "deleted");
    EXPECT_EQ(PlaybackAPI::spaceState(quint32(hall)).activeScene, -1);
    savePlan(QStringLiteral("spaces_wing_deleted.png"));

    undo();
    EXPECT_EQ(parentOf(hall), wing);
    ASSERT_TRUE(Archive::getObject<Scene>(hallScene, db).isValid());
    ASSERT_NE(engine()->planScene()->fixtureItem(dimmerA.instance), nullptr);
    expectPlaying({dimmer(dimmerF, 100), blue(colourF)}, "deletion undone");
    start(hallScene);
    expectPlaying(bothScenesPlaying(), "the hall's scene played after the undo");
    start(offSceneOf(wing));
    expectPlaying(hallDark(), "the wing's Off after the undo");
    EXPECT_TRUE(within([&] { return activeIs(hall, offSceneOf(hall)); })) << "the hall follows the wing's Off";
    redo();
    EXPECT_FALSE(Archive::getObject<Space>(hall, db).isValid());
    expectPlaying({dimmer(dimmerF, 100), blue(colourF)}, "deletion redone");
    undo();
    undo();
    EXPECT_EQ(parentOf(hall), 0u);
    start(hallScene);
    expectPlaying(bothScenesPlaying(), "everything undone");
    expectStoppedToEditLook("the wing deleted and undone", editLook);
}

} // namespace editing_while_simulated
