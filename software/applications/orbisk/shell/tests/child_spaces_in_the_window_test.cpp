// The subtree list of a space over the engine's space list while the main
// window plays the project: rooms nested three deep, a wing drawn around
// the hall and taken back, a room renumbered past its sibling, the wing
// deleted; each undone and redone. The browser's space list shares the
// same order and is read beside it.

#include "editing_while_simulated_fixture.h"

#include "orbisk/models/cloud_site_model.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/browser.h"

#include <QAbstractItemModelTester>

#include <algorithm>
#include <tuple>

namespace editing_while_simulated {

namespace {

class ChildSpacesInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (!HasFatalFailure())
            showTheWindow();
    }

    // A rectangle of that size drawn inside the parent, as the plan's space
    // tool draws one.
    ObjectId drawIn(ObjectId parent, const QPointF &at, qreal width, qreal height)
    {
        auto command = std::make_unique<CreateSpaceCommand>(
            parent, at, QPolygonF({{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}}), engine());
        CreateSpaceCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(made->spaceId());
    }

    static std::vector<ObjectId> idsOf(const QAbstractItemModel &model)
    {
        std::vector<ObjectId> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.index(row, 0).data(257).toUInt());
        return out;
    }

    // What the project holds below the space, in the space order that the
    // engine gives now (then by number), read from the project itself.
    std::vector<ObjectId> subtreeOf(ObjectId parent) const
    {
        const SpaceModel &spaces = *engine()->spaceModel();
        std::vector<std::tuple<uint, uint, ObjectId>> found;
        for (int row = 0; row < spaces.rowCount(); ++row) {
            const QModelIndex index = spaces.index(row, 0);
            const ObjectId id = index.data(257).toUInt();
            bool below = false;
            for (ObjectId step = id; step != Archive::INVALID_OBJECT && !below;) {
                below = step == parent;
                const auto space = Archive::getObject<Space>(step, db);
                step = space && step != 0 ? ObjectId(space->location.spaceId) : Archive::INVALID_OBJECT;
            }
            if (below)
                found.emplace_back(index.data(SpaceModel::OrderRole).toUInt(),
                                   index.data(SpaceModel::NumberRole).toUInt(), id);
        }
        std::sort(found.begin(), found.end());
        std::vector<ObjectId> out;
        for (const auto &entry : found)
            out.push_back(std::get<2>(entry));
        return out;
    }
};

} // namespace

TEST_F(ChildSpacesInTheWindow, TheSubtreeFollowsSpacesDrawnMovedRenumberedDeletedUndoneAndRedone)
{
    play({hallScene, foyerScene});
    gui()->browser()->show();
    gui()->browser()->showPage(Browser::SpacesPage);
    QCoreApplication::processEvents();
    const QAbstractItemModel &browserSpaces = *gui()->browser()->list(Browser::SpaceList)->model();

    ChildSpaceFilterModel filter(engine()->spaceModel());
    QAbstractItemModelTester tester(&filter);
    // A room in the hall, a nook in the room and a niche in the nook.
    const ObjectId room = drawIn(hall, QPointF(600, 150), 500, 400);
    const ObjectId nook = drawIn(room, QPointF(50, 50), 300, 250);
    const ObjectId niche = drawIn(nook, QPointF(20, 20), 100, 100);
    ASSERT_NE(niche, Archive::INVALID_OBJECT);

    // Each space the filter is asked about, after each step.
    ObjectId wing = Archive::INVALID_OBJECT;
    auto expectAll = [&](const char *when) {
        SCOPED_TRACE(when);
        for (ObjectId parent : {ObjectId(0), hall, room, nook, niche, foyer, wing}) {
            if (parent == Archive::INVALID_OBJECT)
                continue;
            SCOPED_TRACE(testing::Message() << "below space " << parent);
            filter.setParentSpace(parent);
            EXPECT_EQ(idsOf(filter), subtreeOf(parent));
        }
        EXPECT_EQ(idsOf(browserSpaces), subtreeOf(0)) << "the browser lists every space in the same order";
    };
    expectAll("nested three deep");

    // The filter held on the wing while it is drawn around the hall, taken
    // back and drawn again: the rooms below the hall go with it each time.
    wing = drawWing();
    ASSERT_EQ(parentOf(hall), wing);
    filter.setParentSpace(wing);
    EXPECT_EQ(idsOf(filter), (std::vector<ObjectId>{wing, hall, room, nook, niche}));
    keep("child_spaces_wing_drawn.png");
    undo();
    ASSERT_EQ(parentOf(hall), ObjectId(0));
    EXPECT_EQ(idsOf(filter), std::vector<ObjectId>{}) << "the wing is gone, and nothing is below it";
    redo();
    EXPECT_EQ(idsOf(filter), (std::vector<ObjectId>{wing, hall, room, nook, niche}));
    expectAll("the wing drawn again");

    // A second room in the hall, then the first renumbered past it: its
    // nook and niche follow it in the order.
    const ObjectId annex = drawIn(hall, QPointF(50, 300), 300, 200);
    ASSERT_NE(annex, Archive::INVALID_OBJECT);
    filter.setParentSpace(hall);
    const uint annexNumber = Archive::getObject<Space>(annex, db)->id.number();
    ASSERT_TRUE(push(std::make_unique<SetSpaceNumberCommand>(room, annexNumber + 5, QStringLiteral("Set number"))));
    EXPECT_EQ(idsOf(filter), (std::vector<ObjectId>{hall, annex, room, nook, niche}));
    expectAll("the room renumbered");
    undo();
    expectAll("the renumbering undone");
    redo();
    expectAll("the renumbering redone");
    expectPlaying(bothScenesPlaying(), "after the spaces moved and renumbered");

    // The wing deleted with all it holds, and brought back.
    bitvector wingOnly(30);
    wingOnly.setBit(wing, false);
    filter.setParentSpace(hall);
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(wingOnly, engine())));
    EXPECT_EQ(idsOf(filter), std::vector<ObjectId>{});
    filter.setParentSpace(0);
    EXPECT_EQ(idsOf(filter), (std::vector<ObjectId>{0, foyer}));
    undo();
    expectAll("the deletion undone");
    redo();
    filter.setParentSpace(0);
    EXPECT_EQ(idsOf(filter), (std::vector<ObjectId>{0, foyer}));
    undo();
    expectAll("the deletion undone again");
    keep("child_spaces_wing_restored.png");
}

} // namespace editing_while_simulated
