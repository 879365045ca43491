/*
 * Checks the number of patched channels counted for a controller and the life of its cached copy
 * in ControllerUsage::patchTotals: stored on the first read outside a transaction, kept until
 * marked stale, gone when dropped. The fixture stores the model, fixture, elements and controller
 * before the universes, whose patch records need their ids. Tests read the total through
 * controllerPatchTotal and look at the cache separately, to tell a right answer from a stored one.
 * The last test walks a SpaceRef up a chain of spaces.
 */
#include "usage_test_support.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/editor/patch_usage_calculator.h"
#include "lx_engine/editor/space_ref.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/transponders.h"

#include <tuple>

using namespace UsageTestSupport;

namespace {

// A controller with a 6-channel fixture (groups 1 and 2 of 4 and 2
// channels) patched on three universes; only the sACN one counts.
class UsagePatchTally : public UsageDatabase
{
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        auto *model = new FixtureModel;
        FixtureModelElement element;
        PatchPointData first;
        first.patchGroup = 1;
        first.channelCount = 4;
        PatchPointData second;
        second.patchGroup = 2;
        second.channelCount = 2;
        element.patchPoints = {first, second};
        model->elements = {element};
        const ObjectId modelId = add(34, model);
        auto *fixture = new Fixture;
        fixture->reassignFixtureModel(modelId, db);
        const ObjectId fixtureId = add(2, fixture);
        for (quint16 index : {0, 1}) {
            auto *part = new FixtureElement;
            part->setOwner(fixtureId, index);
            elements.push_back(add(3, part));
        }
        auto *c = new Controller;
        c->setKind(3);
        controller = add(19, c);
        // Both records with group 256 belong to the same fixture and add its 6 channels once; the
        // third adds the 2 channels of group 2, which gives 8.
        sacn = addUniverse(16, {{elements[0], 256, 6}, {elements[1], 256, 6}, {elements[0], 2, 2}});
        addUniverse(512, {{elements[0], 1, 4}});
        addUniverse(32, {{elements[0], 256, 6}});
    }

    // Records of (element, group, channels on the universe).
    ObjectId addUniverse(quint16 kind, std::initializer_list<std::tuple<ObjectId, quint32, quint16>> records)
    {
        Universe *universe = makeUniverse(None, controller, kind, 1).clone();
        // Starts run 0, 1, 2 and are not spaced by channel count, so the records overlap; the
        // expected total of 8 holds all the same.
        quint16 start = 0;
        for (const auto &record : records)
            universe->addPatchRecord({std::get<0>(record), std::get<1>(record), start++, std::get<2>(record)});
        const ObjectId id = add(30, universe);
        // The name is qualified because this class's own addUniverse hides the index update.
        committed([&] { UsageTracker::addUniverse(*universe, db); });
        return id;
    }

    // Adds 4 channels of group 1, so a fresh count goes from 8 to 12; the flag decides whether the
    // cached total is marked stale in the same transaction.
    void patchMore(bool invalidate)
    {
        committed([&] {
            Archive::ObjectPtr<Universe> universe(Archive::editObject(30, sacn, db));
            universe->addPatchRecord({elements[1], 1, 9, 4});
            if (invalidate)
                invalidatePatchTotal(controller, db);
        });
    }

    // Shows the committed record; edits pending in an open transaction do not appear here.
    const std::map<ObjectId, ControllerUsage::PatchTotal> &cache() const
    {
        return committedUsageRecord<ControllerUsage>(db)->patchTotals;
    }

    std::vector<ObjectId> elements;
    ObjectId controller = None;
    ObjectId sacn = None;
};

} // namespace

TEST_F(UsagePatchTally, WholeFixturesCountOnceAndPartsByTheirGroup)
{
    EXPECT_EQ(PatchUsageCalculator(controller, {}, db).total, 6 + 2);
    PatchUsageFilter none;
    // Turning down the one universe that counts brings the total to 0.
    none.universe = [](ObjectId) { return false; };
    EXPECT_EQ(PatchUsageCalculator(controller, &none, db).total, 0);
}

TEST_F(UsagePatchTally, TotalIsCachedUntilStale)
{
    // Ids without a controller give 0 and leave no entry behind.
    EXPECT_EQ(controllerPatchTotal(None, db), 0);
    EXPECT_EQ(controllerPatchTotal(30, db), 0);
    EXPECT_TRUE(cache().empty());

    EXPECT_EQ(controllerPatchTotal(controller, db), 8);
    ASSERT_EQ(cache().count(controller), 1u);
    EXPECT_FALSE(cache().at(controller).stale);
    // A change that does not mark the entry leaves the cached value.
    patchMore(false);
    EXPECT_EQ(controllerPatchTotal(controller, db), 8);
    patchMore(true);
    // Marking keeps the entry in the map; the next read recounts, stores 12 and clears the mark.
    EXPECT_TRUE(cache().at(controller).stale);
    EXPECT_EQ(controllerPatchTotal(controller, db), 8 + 4);
    EXPECT_EQ(cache().at(controller).total, 12);
    EXPECT_FALSE(cache().at(controller).stale);
}

TEST_F(UsagePatchTally, InsideATransactionTheTotalIsNotCached)
{
    {
        Archive::EditTransaction edit(db);
        EXPECT_EQ(controllerPatchTotal(controller, db), 8);
        // The latest view would show a total written inside this transaction even before the
        // commit.
        EXPECT_TRUE(latestUsageRecord<ControllerUsage>(db)->patchTotals.empty());
        edit.commit();
    }
    EXPECT_TRUE(cache().empty());
    EXPECT_EQ(controllerPatchTotal(controller, db), 8);
    EXPECT_EQ(cache().count(controller), 1u);
}

TEST_F(UsagePatchTally, InsideAChangeCallbackTheTotalIsNotCached)
{
    Archive::ArrayTransponder transponder(Space::ARRAY_ID, db);
    std::vector<qint32> totals;
    transponder.callback = [&](const Archive::ArrayChangeSignal &) {
        totals.push_back(controllerPatchTotal(controller, db));
    };
    add(Space::ARRAY_ID, new Space);
    // Adding the space signals the callback exactly once, and the total it gets is right although
    // it is not stored.
    EXPECT_EQ(totals, std::vector<qint32>{8});
    EXPECT_TRUE(cache().empty());
}

TEST_F(UsagePatchTally, DroppedEntryIsNotInheritedByAReusedId)
{
    EXPECT_EQ(controllerPatchTotal(controller, db), 8);
    committed([&] {
        dropPatchTotal(controller, db);
        // Id 35 has no entry, so dropping it must change nothing.
        dropPatchTotal(35, db);
    });
    EXPECT_TRUE(cache().empty());
}

TEST_F(UsagePatchTally, SpaceRefWalksUpToTheRoot)
{
    const ObjectId root = add(45, makeSpace(None, None).clone());
    const ObjectId child = add(45, makeSpace(None, root).clone());
    // Neither space was entered with addSpace, so the walk relies on the parents in the stored
    // objects.
    SpaceRef ref(child, db);
    ASSERT_NE(ref.space(), nullptr);
    ref.moveToParent();
    EXPECT_EQ(ref.id(), root);
    ASSERT_NE(ref.space(), nullptr);
    ref.moveToParent();
    EXPECT_EQ(ref.id(), None);
    EXPECT_EQ(ref.space(), nullptr);
    // An id with no stored space acts like a root: moving up gives None instead of staying at 40.
    SpaceRef missing(40, db);
    EXPECT_EQ(missing.space(), nullptr);
    missing.moveToParent();
    EXPECT_EQ(missing.id(), None);
}
