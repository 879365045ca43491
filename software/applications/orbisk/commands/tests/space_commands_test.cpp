/*
 * Pushes commands that create, delete, reshape, move and retype spaces onto the undo stack, then
 * reads the archive back to check what they did. The fixture replaces the application hooks with
 * lambdas that record calls in its vectors and share one active space, so a test can see what a
 * command asked of the engine. Helpers build the starting plan in commits of their own, outside
 * the stack, so the first command a test pushes sits at index 0. Edits mostly go through a round
 * trip that leaves the command done, and the assertions after it look at that final state. Refused
 * commands are checked by a failed push and, depending on the case, by the stack count, the
 * warnings or a dump of the project.
 */
#include "orbisk/commands/space_commands.h"

#include "lx_gui/operations/space_operations.h"
#include "lx_gui/plan/space_outline.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "scene_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using OperationsTestSupport::WarningCapture;

namespace {

// QPolygonF built from a QRectF is closed: spaceRect(0, 0, 10, 10) holds five points, with (0,0)
// both first and last.
QPolygonF spaceRect(qreal x, qreal y, qreal w, qreal h)
{
    return QPolygonF(QRectF(x, y, w, h));
}

// Keeps the hook state and the helpers for spaces and stations. Positions passed to the helpers
// are relative to the parent space, not to the plan.
class SpaceCommands : public SceneProject
{
protected:
    void SetUp() override
    {
        SceneProject::SetUp();
        selection.reset(new SelectionManager({{Fixture::ARRAY_ID, 2000},
                                              {FixtureInstance::ARRAY_ID, 4000},
                                              {Scene::ARRAY_ID, 150},
                                              {Space::ARRAY_ID, 30},
                                              {Station::ARRAY_ID, 100}}));
        // Only the raw pointer is handed over here; the fixture's selection member keeps the
        // manager alive.
        testSelection() = selection.get();
        SpaceCommandHooks hooks;
        // A fixed colour makes the new space's colour predictable, and the recorded argument shows
        // which parent colour the command passed in.
        hooks.nextColour = [this](LumekAppEngine *, quint32 parentColour) {
            parentColours.push_back(parentColour);
            return quint32(0xFF123456);
        };
        hooks.activeSpace = [this](LumekAppEngine *) { return active; };
        hooks.setActiveSpace = [this](LumekAppEngine *, ObjectId space) { active = space; };
        hooks.cancelDragOf = [this](LumekAppEngine *, const bitvector &spaces) { cancelledDrags.push_back(spaces); };
        hooks.dropPixelMatrixImage = [this](LumekAppEngine *, ObjectId matrix) { droppedImages.push_back(matrix); };
        SpaceCommandHooks::install(hooks);
    }
    void TearDown() override
    {
        // The hooks capture this fixture by address, and gtest destroys it after the test, so they
        // are replaced before the base class tears down the project.
        SpaceCommandHooks::install({});
        SceneProject::TearDown();
    }

    // Works in two steps: addSpace makes the object, then a second commit sets position and
    // outline. The index is rebuilt last, so that it covers the new space and its final shape.
    ObjectId childSpace(quint32 number, ObjectId parent, QPointF position, QPolygonF outline = spaceRect(0, 0, 10, 10))
    {
        const ObjectId id = addSpace(number, parent);
        committed([&] {
            const auto space = Archive::editObject<Space>(id, db);
            space->location.position = position;
            space->setOutline(outline);
        });
        buildIndex();
        return id;
    }
    // A chain of spaces below the parent until the last has the depth.
    ObjectId chainTo(quint32 depth, ObjectId parent, quint32 firstNumber)
    {
        ObjectId last = parent;
        // A parent already at the depth is returned unchanged and no space is made. Otherwise each
        // pass adds one level and uses up one number: from depth 7 to 9 it makes two spaces,
        // numbered firstNumber and firstNumber + 1.
        while (VastelOperations::spaceDepth(last) < depth)
            last = childSpace(firstNumber++, last, QPointF(1, 1), spaceRect(0, 0, 90, 90));
        return last;
    }
    ObjectId touchStation(ObjectId space, QPointF position, quint32 number)
    {
        auto *station = new TouchStation;
        station->identity = UserObjectId(number, QString());
        station->location.spaceId = space;
        station->location.position = position;
        // Declared outside the lambda because the id is known only once addObject has run inside
        // the commit.
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = addObject(Station::ARRAY_ID, station); });
        buildIndex();
        return id;
    }
    std::unique_ptr<CreateSpaceCommand> create(ObjectId parent, QPointF position, QPolygonF outline)
    {
        return std::make_unique<CreateSpaceCommand>(parent, position, outline, nullptr);
    }
    // Looks the space up afresh on each call, so tests see the state after the latest command. The
    // result is null when the space does not exist, which the deletion test relies on.
    Archive::ConstObjectPtr<Space> space(ObjectId id) const { return Archive::getObject<Space>(id, db); }
    template <class T> Archive::ConstObjectPtr<T> object(ObjectId id) const
    {
        return Archive::getObject<T>(id, db);
    }
    static bitvector spaceSet(std::initializer_list<ObjectId> ids)
    {
        // The size equals the 30 given to the selection manager for spaces, covering ids 0 to 29.
        bitvector bits(30);
        for (const ObjectId id : ids)
            bits.setBit(id, true);
        return bits;
    }
    // Where a point of the space lies on the plan.
    QPointF onPlan(ObjectId spaceId, QPointF point) const
    {
        // Adds the position of the space and of each ancestor until the lookup finds no parent.
        // For a child at (5,5) in a room at (10,10), the origin becomes (5,5), then (15,15), then
        // gains whatever offset the spaces above the room have.
        for (auto s = space(spaceId); s; s = space(s->location.spaceId))
            point += s->location.position;
        return point;
    }

    // Read by the activeSpace hook and written by setActiveSpace. Tests also set it directly to
    // choose the active space before a command runs.
    ObjectId active = Archive::INVALID_OBJECT;
    std::vector<quint32> parentColours;
    std::vector<bitvector> cancelledDrags;
    std::vector<ObjectId> droppedImages;
};

TEST_F(SpaceCommands, TheHierarchyStaysTenDeep)
{
    const ObjectId nine = chainTo(9, spaces[0], 10);
    // Fatal, because the next creation tests the limit only if its parent sits exactly one level
    // above it.
    ASSERT_EQ(VastelOperations::spaceDepth(nine), 9u);
    {
        WarningCapture capture;
        ASSERT_TRUE(CommandTestSupport::push(stack, create(nine, QPointF(1, 1), spaceRect(0, 0, 5, 5))));
        EXPECT_TRUE(capture.warnings.empty());
    }
    // chainTo commits without the stack, so command 0 is the creation just pushed. Its space id is
    // read from the command after the push.
    const ObjectId ten = ObjectId(dynamic_cast<const CreateSpaceCommand *>(stack.command(0))->spaceId());
    EXPECT_EQ(VastelOperations::spaceDepth(ten), 10u);

    // Inside the tenth level, and around a child whose deepest descendant is
    // at the tenth level: both would make an eleventh.
    const ObjectId branch = childSpace(40, spaces[0], QPointF(200, 200), spaceRect(0, 0, 50, 50));
    chainTo(10, branch, 41);
    struct Case
    {
        const char *name;
        ObjectId parent;
        QPointF position;
        QPolygonF outline;
    };
    // The second outline covers 190 to 270 on both axes and so encloses the branch, which covers
    // 200 to 250. The new space would slip in between spaces[0] and the branch and push the
    // branch's deepest space from level 10 to 11.
    const std::vector<Case> refused = {
        {"parent at depth 10", ten, QPointF(0, 0), spaceRect(0, 0, 2, 2)},
        {"enclosing a branch down to depth 10", spaces[0], QPointF(190, 190), spaceRect(0, 0, 80, 80)},
    };
    for (const Case &c : refused) {
        // A new capture for each case keeps the count at one warning per refusal instead of adding
        // up over the loop.
        WarningCapture capture;
        const int before = stack.count();
        EXPECT_FALSE(CommandTestSupport::push(stack, create(c.parent, c.position, c.outline))) << c.name;
        EXPECT_EQ(stack.count(), before) << c.name;
        ASSERT_EQ(capture.warnings.size(), 1u) << c.name;
        EXPECT_EQ(capture.warnings[0].text, "A space cannot be created here.");
        EXPECT_EQ(capture.warnings[0].informativeText, "The maximum allowed depth of the space hierarchy is 10.");
    }

    // A parent that is gone is refused without a word.
    WarningCapture capture;
    EXPECT_FALSE(CommandTestSupport::push(stack, create(29, QPointF(0, 0), spaceRect(0, 0, 2, 2))));
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(SpaceCommands, TheDepthMessageIsAModalBox)
{
    const ObjectId ten = chainTo(10, spaces[0], 10);
    // The real box replaces the test sink for one push. No ASSERT may stand between this line and
    // the restore below: it would return early and leave the box as the sink for later tests.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    AppTestSupport::ModalScript script;
    const QString shot = QDir::tempPath() + QStringLiteral("/orbisk_commands_space_depth_box.png");
    // Queued before the push, because the box opens while the push is running and this step is
    // what answers it. The description and the picture are taken before the click closes the box.
    script.then([&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        box->grab().save(shot);
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_FALSE(CommandTestSupport::push(stack, create(ten, QPointF(0, 0), spaceRect(0, 0, 2, 2))));
    setWarningSink(previous);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, "A space cannot be created here.");
    EXPECT_EQ(script.seen[0].informative, "The maximum allowed depth of the space hierarchy is 10.");
    EXPECT_EQ(script.seen[0].buttons, QStringList({"OK"}));
    EXPECT_GT(QFileInfo(shot).size(), 0);
}

TEST_F(SpaceCommands, ANewSpaceTakesInWhatItsOutlineEncloses)
{
    const ObjectId parent = spaces[0];
    // A known parent colour, so that the value received by the nextColour hook can be compared
    // below.
    committed([&] { Archive::editObject<Space>(parent, db)->colour = 0xFFEE1C25; });
    // The new space will cover 5 to 55 on both axes of the parent. The inner spaces end at x 20
    // and 40 and lie inside; the one at (80,80) lies outside.
    const ObjectId inner1 = childSpace(10, parent, QPointF(10, 10));
    const ObjectId inner2 = childSpace(11, parent, QPointF(30, 10));
    const ObjectId outside = childSpace(12, parent, QPointF(80, 80));
    const ObjectId whole = addFixture(models[0], 1);
    const ObjectId inWhole = addInstance(whole, parent, QPointF(20, 40));
    // One fixture with an instance on either side of the new outline: (25,40) is inside, (90,90)
    // is not.
    const ObjectId split = addFixture(models[0], 2);
    const ObjectId splitIn = addInstance(split, parent, QPointF(25, 40));
    const ObjectId splitOut = addInstance(split, parent, QPointF(90, 90));
    const ObjectId stationIn = touchStation(parent, QPointF(40, 40), 1);
    const ObjectId stationOut = touchStation(parent, QPointF(70, 70), 2);
    const ObjectId sceneIn = staticScene(100, parent);
    buildIndex();

    const auto trip = checkedRoundTrip(create(parent, QPointF(5, 5), spaceRect(0, 0, 50, 50)));
    CommandDatabase::expectExactRoundTrip(trip);
    const auto *command = dynamic_cast<const CreateSpaceCommand *>(stack.command(0));
    const ObjectId made = ObjectId(command->spaceId());
    const auto created = space(made);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->location.spaceId, parent);
    EXPECT_EQ(created->colour, 0xFF123456u);
    // Comparing the whole vector also proves that the colour was asked for once during the full
    // round trip.
    EXPECT_EQ(parentColours, std::vector<quint32>{0xFFEE1C25u}) << "the rotation skips the parent's colour";

    for (const ObjectId child : {inner1, inner2}) {
        EXPECT_EQ(space(child)->location.spaceId, made);
        // inner1 goes from (10,10) in the parent to (5,5) in the new space, which itself lies at
        // (5,5), so the sum is unchanged. The expected values also need the parent to lie at the
        // plan's origin.
        EXPECT_EQ(onPlan(child, QPointF()), child == inner1 ? QPointF(10, 10) : QPointF(30, 10))
            << "the plan position stays";
    }
    EXPECT_EQ(space(outside)->location.spaceId, parent);

    EXPECT_EQ(object<FixtureInstance>(inWhole)->location.spaceId, made);
    // The new space's position is subtracted: (20,40) - (5,5) = (15,35). The station below goes
    // from (40,40) to (35,35) in the same way.
    EXPECT_EQ(object<FixtureInstance>(inWhole)->location.position, QPointF(15, 35));
    for (const ObjectId instance : {splitIn, splitOut})
        EXPECT_EQ(object<FixtureInstance>(instance)->location.spaceId, parent) << "a fixture moves only whole";

    EXPECT_EQ(object<Station>(stationIn)->location.spaceId, made);
    EXPECT_EQ(object<Station>(stationIn)->location.position, QPointF(35, 35));
    // The usage tracker has to follow the move as well as the station's own location.
    EXPECT_TRUE(UsageTracker::stationsInSpace(made, db).testBit(stationIn));
    EXPECT_EQ(object<Station>(stationOut)->location.spaceId, parent);
    EXPECT_EQ(scene(sceneIn)->location.spaceId, parent) << "scenes of the parent stay";

    const bitvector madeScenes = UsageTracker::scenesInSpace(made, db);
    ASSERT_EQ(madeScenes.count(), 1u);
    const auto off = scene(ObjectId(madeScenes.find_first()));
    EXPECT_EQ(off->type, Scene::Off);
    EXPECT_EQ(off->id.number(), 0u) << "the Off scene has no user number";
    EXPECT_EQ(staticSceneOf(off->objectId())->look.fadeTime(), 200) << "the default fade in hundredths";

    // The undo of the round trip freed the engine's image of the new matrix.
    EXPECT_EQ(droppedImages, std::vector<ObjectId>{created->pixelMatrixId});

    // An undo while the new space is active hands the activity to the parent.
    active = made;
    stack.undo();
    // The change arrives through the setActiveSpace hook, which writes this member.
    EXPECT_EQ(active, parent);
    EXPECT_FALSE(selection->isSelected(Space::ARRAY_ID, made));
}

TEST_F(SpaceCommands, DeletingSpacesTakesEverythingInsideButPatchedFixtures)
{
    const ObjectId outer = childSpace(10, spaces[0], QPointF(0, 0), spaceRect(0, 0, 60, 60));
    const ObjectId inner = childSpace(11, outer, QPointF(5, 5), spaceRect(0, 0, 20, 20));
    // The third argument patches the fixture; the two made without it below have no patch. That
    // difference decides which fixture outlives its last instance.
    const ObjectId patched = addFixture(models[0], 1, 1);
    const ObjectId patchedInstance = addInstance(patched, inner, QPointF(2, 2));
    const ObjectId plain = addFixture(models[0], 2);
    addInstance(plain, outer, QPointF(30, 30));
    // One instance goes with the space and one stays in spaces[1], so the fixture must survive
    // although it is not patched.
    const ObjectId shared = addFixture(models[0], 3);
    const ObjectId sharedInside = addInstance(shared, outer, QPointF(40, 40));
    const ObjectId sharedOutside = addInstance(shared, spaces[1], QPointF(40, 40));
    const ObjectId sceneInside = staticScene(100, inner);
    const ObjectId stationInside = touchStation(inner, QPointF(3, 3), 1);
    const ObjectId stationStaying = touchStation(spaces[0], QPointF(90, 90), 2);
    // Gives the surviving station pages for a space that will be deleted and for one that stays,
    // to show that the command removes just the former.
    committed([&] {
        const Archive::ObjectPtr<TouchStation> station(Archive::editObject(Station::ARRAY_ID, stationStaying, db));
        PageSet pages;
        pages.spacePages[inner].append(PageSet::PageEntry());
        pages.spacePages[spaces[0]].append(PageSet::PageEntry());
        station->pageSets = {pages};
    });
    buildIndex();
    // The active space is a descendant of the one named for deletion, so the command has to notice
    // it through the widened set.
    active = inner;

    auto command = std::make_unique<DeleteSpacesCommand>(spaceSet({outer}), nullptr);
    EXPECT_EQ(command->spaces(), spaceSet({outer, inner})) << "descendants go too";
    // The fallback lies outside the deleted set: inner's own parent is outer, which goes too, so
    // the choice moves up to spaces[0].
    EXPECT_EQ(command->fallbackSpace(), spaces[0]);
    const auto trip = checkedRoundTrip(std::move(command));
    CommandDatabase::expectExactRoundTrip(trip);
    // The round trip as a whole cancels drags once, with the descendants included in the set.
    ASSERT_EQ(cancelledDrags.size(), 1u);
    EXPECT_EQ(cancelledDrags[0], spaceSet({outer, inner}));
    EXPECT_EQ(active, spaces[0]);

    EXPECT_FALSE(space(outer));
    EXPECT_FALSE(space(inner));
    ASSERT_TRUE(fixture(patched)) << "a patched fixture stays, unplaced";
    EXPECT_FALSE(addressesOf(patched).empty());
    // The instance goes even though its patched fixture remains.
    EXPECT_FALSE(object<FixtureInstance>(patchedInstance));
    EXPECT_FALSE(fixture(plain));
    ASSERT_TRUE(fixture(shared)) << "a fixture with an instance elsewhere stays";
    EXPECT_FALSE(object<FixtureInstance>(sharedInside));
    EXPECT_TRUE(object<FixtureInstance>(sharedOutside));
    EXPECT_FALSE(scene(sceneInside));
    EXPECT_FALSE(object<Station>(stationInside));
    const Archive::ObjectPtr<TouchStation> staying(Archive::getObject(Station::ARRAY_ID, stationStaying, db));
    ASSERT_EQ(staying->pageSets.size(), 1);
    EXPECT_EQ(staying->pageSets[0].spacePages.count(inner), 0u) << "the deleted space's pages went";
    EXPECT_EQ(staying->pageSets[0].spacePages.count(spaces[0]), 1u);

    // The project space alone gives nothing to delete.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteSpacesCommand>(spaceSet({0}), nullptr)));
}

TEST_F(SpaceCommands, OutlineEditsKeepThePlanWhereItWas)
{
    const ObjectId room = childSpace(10, spaces[0], QPointF(10, 10), spaceRect(0, 0, 50, 50));
    const ObjectId child = childSpace(11, room, QPointF(5, 5), spaceRect(0, 0, 5, 5));
    const ObjectId lamp = addInstance(addFixture(models[0], 1), room, QPointF(20, 20));
    const ObjectId sceneId = staticScene(100, room);
    const ObjectId stationId = touchStation(room, QPointF(30, 30), 1);
    buildIndex();
    // Plan positions are taken before the edit, since the local positions will change with the
    // room's origin.
    const QPointF childOnPlan = onPlan(child, QPointF());
    const QPointF lampOnPlan = onPlan(room, object<FixtureInstance>(lamp)->location.position);
    const QPointF sceneOnPlan = onPlan(room, scene(sceneId)->location.position);
    const QPointF stationOnPlan = onPlan(room, object<Station>(stationId)->location.position);

    // A vertex dragged left of the position, with a repeated vertex.
    const QPolygonF dragged(QVector<QPointF>{QPointF(-20, 0), QPointF(50, 0), QPointF(50, 0), QPointF(50, 50), QPointF(0, 50)});
    // The position map is empty, so any change to the room's position comes from the outline
    // alone.
    const auto trip = checkedRoundTrip(
        std::make_unique<SetSpaceShapeCommand>(QStringLiteral("Move Space Vertex"), SetSpaceShapeCommand::OutlineMap{{room, dragged}},
                                               SetSpaceShapeCommand::PositionMap{}));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Move Space Vertex");
    const auto edited = space(room);
    // The outline's smallest x is -20, and the outline is shifted to start at 0, so the position
    // takes up the difference: 10 - 20 = -10.
    EXPECT_EQ(edited->location.position, QPointF(-10, 10));
    // Each x grows by 20: -20 becomes 0, 50 becomes 70 and 0 becomes 20. The repeated (50,0) is
    // merged, leaving four points.
    EXPECT_EQ(QPolygonF(edited->outline),
              QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(70, 0), QPointF(70, 50), QPointF(20, 50)}));
    // Contents shift against the room's move: the child goes from x 5 to 25 locally, and -10 + 25
    // equals the former 10 + 5.
    EXPECT_EQ(onPlan(child, QPointF()), childOnPlan);
    EXPECT_EQ(onPlan(room, object<FixtureInstance>(lamp)->location.position), lampOnPlan);
    EXPECT_EQ(onPlan(room, scene(sceneId)->location.position), sceneOnPlan);
    EXPECT_EQ(onPlan(room, object<Station>(stationId)->location.position), stationOnPlan);

    // Outlines that collapse below three points, or that change nothing, are
    // dropped; with nothing left the command is refused.
    const std::vector<QPolygonF> dropped = {QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(5, 5)}), QPolygonF(),
                                            spacePolygon(*space(room))};
    // The candidates are a two-point outline, an empty one and the room's present polygon. The
    // dump is compared because a refused command must leave the project untouched.
    for (const QPolygonF &outline : dropped) {
        const auto before = projectDump();
        EXPECT_FALSE(CommandTestSupport::push(
            stack, std::make_unique<SetSpaceShapeCommand>(QStringLiteral("Remove Space Vertex"),
                                                          SetSpaceShapeCommand::OutlineMap{{room, outline}},
                                                          SetSpaceShapeCommand::PositionMap{})));
        EXPECT_EQ(projectDump(), before);
    }
}

TEST_F(SpaceCommands, PositionAndTypeEditsMergeOverTheSameSpaces)
{
    const ObjectId a = childSpace(10, spaces[0], QPointF(10, 10));
    const ObjectId b = childSpace(11, spaces[0], QPointF(40, 10));
    // The samplers as a loaded project has them, so that undo can match them.
    committed([&] {
        VastelOperations::PendingRebuild dropped;
        FixtureSamplers::updateSpace(spaces[0], dropped, db);
    });
    using Positions = SetSpacePositionCommand::PositionMap;
    // Both commands name the same two spaces, so they merge into one step, which leaves a at
    // (14,14) and b at (44,14).
    expectMergedRoundTrip(std::make_unique<SetSpacePositionCommand>(Positions{{a, QPointF(12, 12)}, {b, QPointF(42, 12)}}),
                          std::make_unique<SetSpacePositionCommand>(Positions{{a, QPointF(14, 14)}, {b, QPointF(44, 14)}}));
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Set Space Position");
    expectMergedRoundTrip(std::make_unique<SetSpaceTypeCommand>(spaceSet({a, b}), Space::Independent),
                          std::make_unique<SetSpaceTypeCommand>(spaceSet({a, b}), Space::IndependentExceptOff));
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Set Space Type");

    // Another key set is a step of its own.
    const int count = stack.count();
    // Names a alone while the earlier moves named a and b, so the stack grows by one.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetSpacePositionCommand>(Positions{{a, QPointF(20, 20)}})));
    EXPECT_EQ(stack.count(), count + 1);

    // From the property model: x only, kept inside the parent; a space that
    // cannot move or a type it has already gives no command.
    auto fromModel = std::make_unique<SetSpacePositionCommand>(spaceSet({b}), 45.0, std::nullopt);
    // The missing y keeps b's present value, 14 from the merged move. The command is inspected
    // without being pushed, so b still starts from (44,14) in the next check.
    EXPECT_EQ(fromModel->positions(), (Positions{{b, QPointF(45, 14)}}));
    auto pastTheEdge = std::make_unique<SetSpacePositionCommand>(spaceSet({b}), 1000.0, std::nullopt);
    ASSERT_EQ(pastTheEdge->positions().size(), 1u);
    // The space is 10 wide and its right edge must stay within 100, so x can be at most 90
    // although 1000 was asked for.
    EXPECT_LE(pastTheEdge->positions().begin()->second.x() + 10, 100.0);
    // The type is read from the space itself, so the command would change nothing and the push
    // fails.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetSpaceTypeCommand>(spaceSet({a}), space(a)->type)));
}

} // namespace
