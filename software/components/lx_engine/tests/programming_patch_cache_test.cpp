/*
 * Tests the table of patch records and the cache that keeps patch counts for elements, controllers
 * and universes. The container tests fill a table by hand; the cache tests store controllers and
 * universes, then compare a cache fed by commits with one rebuilt from scratch. In the fed case a
 * commit of the universe array reaches the cache through a transponder, the cache updates its
 * counts by the difference, and a flush announces the universes and controllers whose patch
 * changed. A cache has to be rebuilt once before it can follow differences.
 */
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_engine/appengine/usage_index_build.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/transponders.h"

#include "usage_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using Archive::ObjectId;
using Entry = PatchRecordContainer::Entry;

namespace {

// Counted channels start equal to the channel count; tests that need them to differ change the
// entry afterwards.
Entry patchEntry(quint32 fixture, quint32 element, quint32 universe, quint16 address, quint16 channels,
                 qint32 patchPoint = 0)
{
    Entry entry;
    entry.fixtureId = fixture;
    entry.elementId = element;
    entry.universeId = universe;
    entry.patchPoint = patchPoint;
    entry.address = address;
    entry.channelCount = channels;
    entry.countedChannels = channels;
    return entry;
}

// The fields of a stored record have no telling names: they hold element, patch point, address and
// channel count in that order. The parameters come in another order, with the patch point last so
// that it can default to 0.
PatchRecord universeRecord(quint32 element, quint16 address, quint16 channels, quint32 patchPoint = 0)
{
    PatchRecord record;
    record.first = element;
    record.second = patchPoint;
    record.third = address;
    record.fourth = channels;
    return record;
}

class PatchCacheTest : public UsageTestSupport::UsageDatabase
{
protected:
    void SetUp() override
    {
        // The base class opens the database, so it has to run before anything in the test body
        // touches an object.
        UsageTestSupport::UsageDatabase::SetUp();
        // SetUp runs before each test, but a process may hold just one application object, so an
        // existing one is kept. The argument variables are static because QCoreApplication refers
        // to them for as long as it lives, and the object itself is never deleted.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "lx_engine_tests";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    // A model whose elements have the given channel counts on patch point 0.
    ObjectId addFixture(std::initializer_list<int> channels, std::vector<quint32> *elements = nullptr)
    {
        auto *model = new FixtureModel;
        int index = 0;
        for (const int count : channels) {
            FixtureModelElement element;
            element.index = quint16(index++);
            // A count of 0 makes an element without any patch point, which is how a test gets an
            // element that cannot be patched. It still takes up an index, so later elements keep
            // their place.
            if (count > 0) {
                PatchPointData point;
                point.patchGroup = 0;
                point.channelCount = quint16(count);
                element.patchPoints.append(point);
            }
            model->elements.append(element);
        }
        const ObjectId modelId = add(34, model);
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            auto fixture = Archive::editObject<Fixture>(id, db);
            fixture->setFixtureModel(modelId, db);
            // Callers that need the element ids pass a vector; its old content is replaced.
            if (elements)
                elements->assign(fixture->elementIds().begin(), fixture->elementIds().end());
        });
        return id;
    }

    ObjectId addController(ObjectId id)
    {
        committed([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Controller, 0, 0);
            // addObject may write to the id it is given, so it works on a copy and the id returned
            // is the one the caller asked for.
            ObjectId at = id;
            Archive::addObject(Controller::ARRAY_ID, at, handle, db);
        });
        return id;
    }

    ObjectId addUniverse(ObjectId controller, quint32 number, std::initializer_list<PatchRecord> records)
    {
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = number;
        auto *universe = new Universe(controller, key);
        // The records are added before the universe is stored, so the commit that creates it
        // already carries the whole patch.
        for (const PatchRecord &record : records)
            universe->addPatchRecord(record);
        return add(Universe::ARRAY_ID, universe);
    }

    // One call makes one commit. Changes that a test wants announced together must therefore be
    // made inside a single callback.
    void editUniverse(ObjectId id, const std::function<void(Universe &)> &change)
    {
        committed([&] { change(*Archive::editObject<Universe>(id, db)); });
    }

    // The cache kept by differences must equal one filled from scratch.
    static void expectSameAsRebuilt(const PatchCache &cache, const std::vector<quint32> &elements)
    {
        PatchCache fresh;
        fresh.rebuild();
        EXPECT_TRUE(cache.records() == fresh.records());
        // The element sets are compared for the whole controller range, not just for controllers
        // in use, so a bit left behind under a former controller is found. In the counts below, -1
        // stands for any patch point or any controller.
        for (quint32 controller = 0; controller < PatchCache::ControllerCount; ++controller) {
            EXPECT_EQ(cache.lockedControllerElements(controller).bits(), fresh.lockedControllerElements(controller).bits())
                << "controller " << controller;
        }
        for (const quint32 element : elements) {
            for (const qint32 controller : {-1, 0, 1, 2})
                EXPECT_EQ(cache.elementPatchCount(element, -1, controller),
                          fresh.elementPatchCount(element, -1, controller))
                    << "element " << element << " controller " << controller;
        }
    }
};

// The cache as the engine feeds it: every commit of the universe array, then
// the flush after the edit.
class FedPatchCache
{
public:
    // Existing universes enter through rebuild() before the callback is set, so they cause no
    // emission. Both lambdas hold a pointer to this object, which must therefore stay where it was
    // built.
    explicit FedPatchCache(uint32_t db) : transponder(Universe::ARRAY_ID, db)
    {
        cache.rebuild();
        QObject::connect(&cache, &PatchCache::patchChanged,
                         [this](std::set<ObjectId> universes, std::set<ObjectId> controllers) {
                             received.emplace_back(std::move(universes), std::move(controllers));
                         });
        transponder.callback = [this](const Archive::ArrayChangeSignal &signal) {
            // A signal may come without a change list; the cache is then only flushed. The flush
            // follows the changes because it is what sends patchChanged for them.
            if (signal.changes)
                cache.onUniversesChanged(*signal.changes);
            cache.flushChanges();
        };
    }
    // The universes and controllers of each emission.
    std::vector<std::pair<std::set<ObjectId>, std::set<ObjectId>>> emissions()
    {
        // Handing out the list also empties it, so a check sees just the emissions since the
        // previous call. The explicit clear is needed because a vector that was moved from has no
        // guaranteed content.
        auto out = std::move(received);
        received.clear();
        return out;
    }

    PatchCache cache;
    // Members are destroyed in reverse order, so the transponder goes before the cache and its
    // callback cannot reach a cache that is already gone.
    Archive::ArrayTransponder transponder;
    std::vector<std::pair<std::set<ObjectId>, std::set<ObjectId>>> received;
};

using Emissions = std::vector<std::pair<std::set<ObjectId>, std::set<ObjectId>>>;

} // namespace

TEST(PatchRecordContainerTest, IdentityLeavesOutCountedChannelsAndOffset)
{
    PatchRecordContainer table;
    Entry first = patchEntry(1, 10, 0, 5, 3);
    EXPECT_TRUE(table.appendRecord(first).second);
    Entry same = first;
    same.countedChannels = 1;
    same.elementOffset = 7;
    // A refused record answers with the entry already in the table, which keeps its own 3 counted
    // channels; the 1 of the newcomer is not merged in.
    const auto refused = table.appendRecord(same);
    EXPECT_FALSE(refused.second);
    EXPECT_EQ(refused.first->countedChannels, 3);
    EXPECT_EQ(table.size(), 1u);
    // Unknown ids sort after every real one.
    Entry unknown = patchEntry(PatchRecordContainer::NoId, 11, 0, 5, 3);
    EXPECT_TRUE(first < unknown);
    // The channel count is part of the identity, so the same patch with 4 channels instead of 3 is
    // a second record. Erasing by the altered copy then removes the 3-channel record and leaves
    // this one.
    Entry other = first;
    other.channelCount = 4;
    EXPECT_TRUE(table.appendRecord(other).second);
    EXPECT_TRUE(table.contains(same));
    EXPECT_TRUE(table.eraseRecord(same));
    EXPECT_FALSE(table.contains(first));
    EXPECT_EQ(table.size(), 1u);
}

TEST(PatchRecordContainerTest, ViewsByFixtureElementAndAddress)
{
    PatchRecordContainer table;
    table.appendRecord(patchEntry(1, 10, 0, 0, 3));
    table.appendRecord(patchEntry(1, 11, 0, 3, 3));
    table.appendRecord(patchEntry(2, 12, 1, 0, 1));
    table.appendRecord(patchEntry(2, 12, 0, 100, 1));
    Entry layout = patchEntry(3, 13, 1, 9, 2);
    // A layout id keeps the record out of the view by fixture even though its fixture id is 3. It
    // still counts among the records of universe 1.
    layout.layoutId = 4;
    table.appendRecord(layout);

    EXPECT_EQ(table.recordsOfFixture(1).size(), 2u);
    EXPECT_EQ(table.recordsOfFixture(3).size(), 0u) << "layout records are not the fixture's";
    EXPECT_EQ(table.recordsOfElement(12).size(), 2u);
    EXPECT_TRUE(table.recordsOfFixture(99).empty());
    std::vector<quint16> addresses;
    for (const Entry &entry : table.patchesOfUniverse(0))
        addresses.push_back(entry.address);
    EXPECT_EQ(addresses, (std::vector<quint16>{0, 3, 100}));
    // The search goes by start address. The record at 3 covers channels 3 to 5, but its start lies
    // below 4, so the next one, at 100, is found.
    EXPECT_EQ(table.lowerBound(0, 4)->address, 100);
    EXPECT_FALSE(table.hasPatchesOnUniverse(7));
    bitvector universes(64);
    universes.setBit(1, false);
    EXPECT_EQ(table.subsetOfUniverses(universes).size(), 2u) << "both kinds of record";
    bitvector fixtures(2000);
    fixtures.setBit(2, false);
    EXPECT_EQ(table.subsetOfFixtures(fixtures).size(), 2u);
    // Insertion order is kept.
    EXPECT_EQ(table.begin()->elementId, 10u);
}

TEST_F(PatchCacheTest, PatchFixtureAddsOneRecordPerElementWithChannels)
{
    std::vector<quint32> elements;
    // The middle element has no channels and gets no record. The last one starts right after the
    // first: address 20 + 3 = 23, with offset 3 inside the fixture.
    const ObjectId fixture = addFixture({3, 0, 2}, &elements);
    PatchRecordContainer table;
    table.patchFixture(fixture, 0, 4, 20);
    ASSERT_EQ(table.size(), 2u);
    auto record = table.begin();
    EXPECT_EQ(record->elementId, elements[0]);
    EXPECT_EQ(record->address, 20);
    EXPECT_EQ(record->elementOffset, 0);
    ++record;
    EXPECT_EQ(record->elementId, elements[2]);
    EXPECT_EQ(record->address, 23);
    EXPECT_EQ(record->elementOffset, 3);
    EXPECT_EQ(record->channelCount, 2);
    // Nothing on a patch point the model lacks, and nothing twice.
    table.patchFixture(fixture, 5, 4, 20);
    table.patchFixture(fixture, 0, 4, 20);
    EXPECT_EQ(table.size(), 2u);
    table.patchFixture(Archive::INVALID_OBJECT, 0, 4, 20);
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(PatchCacheTest, RemovalByAddressKeepsOtherRecordsThere)
{
    std::vector<quint32> a, b;
    addFixture({2}, &a);
    addFixture({2}, &b);
    PatchRecordContainer table;
    // Two elements share address 10, so a removal that looked at the address alone would take
    // both. The record must match by element as well.
    table.addUniversePatch(3, {universeRecord(a[0], 10, 2), universeRecord(b[0], 10, 2)});
    ASSERT_EQ(table.size(), 2u);
    table.removeUniversePatch(3, {universeRecord(a[0], 10, 2)});
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->elementId, b[0]);
    table.removeUniverse(3);
    EXPECT_TRUE(table.empty());
}

TEST_F(PatchCacheTest, RebuildCountsElementsPerControllerAndUniverse)
{
    std::vector<quint32> elements;
    const ObjectId fixture = addFixture({4, 4}, &elements);
    addController(0);
    addController(1);
    // The same element is patched twice on one universe, which gives 4 + 4 = 8 used channels and a
    // patch count of 2, while its bit in the controller's set is simply on.
    const ObjectId u0 = addUniverse(0, 1, {universeRecord(elements[0], 0, 4), universeRecord(elements[0], 8, 4)});
    const ObjectId u1 = addUniverse(1, 1, {universeRecord(elements[1], 0, 4)});
    addUniverse(1, 2, {});
    committed([&] { UsageTracker::registerUsageTypes(db); });
    PatchCache cache;
    cache.rebuild();
    EXPECT_EQ(cache.records().size(), 3u);
    EXPECT_EQ(cache.usedChannels(u0), 8u);
    EXPECT_EQ(cache.usedChannels(u1), 4u);
    EXPECT_EQ(cache.usedChannels(99), 0u);
    EXPECT_EQ(cache.elementPatchCount(elements[0]), 2u);
    EXPECT_EQ(cache.elementPatchCount(elements[0], 0, 0), 2u);
    EXPECT_EQ(cache.elementPatchCount(elements[0], -1, 1), 0u);
    EXPECT_EQ(cache.elementPatchCount(elements[0], 3), 0u);
    EXPECT_TRUE(cache.isFixturePatched(fixture));
    EXPECT_FALSE(cache.isFixturePatched(fixture + 1));
    EXPECT_TRUE(cache.lockedControllerElements(0).bits().test(elements[0]));
    EXPECT_FALSE(cache.lockedControllerElements(0).bits().test(elements[1]));
    EXPECT_TRUE(cache.lockedControllerElements(1).bits().test(elements[1]));
    EXPECT_EQ(cache.lockedControllerElements(1).bits().size(), 2000u);
    // A controller number without a stored controller answers with an empty set.
    EXPECT_TRUE(cache.lockedControllerElements(40).bits().none());
    // The sets have 2000 bits and the expected 63 blocks come from 32 bits a block: 2000 / 32 =
    // 62.5, rounded up.
    EXPECT_EQ(cache.lockedControllerElements(0).bits().num_blocks(), 63u);
    cache.clear();
    EXPECT_TRUE(cache.records().empty());
    EXPECT_TRUE(cache.lockedControllerElements(0).bits().none());
    // Clearing turns the bits off but keeps the size, so element ids can still be tested without a
    // range check.
    EXPECT_EQ(cache.lockedControllerElements(0).bits().size(), 2000u);
}

TEST_F(PatchCacheTest, CommitsAreAnnouncedOnceWithWhatChanged)
{
    std::vector<quint32> elements;
    addFixture({2, 2, 2}, &elements);
    addController(0);
    addController(1);
    const ObjectId u0 = addUniverse(0, 1, {universeRecord(elements[0], 0, 2), universeRecord(elements[1], 2, 2)});
    const ObjectId u1 = addUniverse(1, 1, {universeRecord(elements[2], 0, 2)});
    // The feed starts after both universes are stored, so the emissions below belong to the edits
    // alone.
    FedPatchCache fed(db);
    // Queued connections carry the sets under this name.
    EXPECT_NE(QMetaType::type("std::set<Archive::ObjectId>"), 0);

    // A patch edit.
    editUniverse(u0, [&](Universe &u) { u.addPatchRecord(universeRecord(elements[2], 10, 2)); });
    EXPECT_EQ(fed.emissions(), (Emissions{{{u0}, {0}}}));
    // One patch lies on the first universe and one on the second, which belongs to the other
    // controller.
    EXPECT_EQ(fed.cache.elementPatchCount(elements[2]), 2u);
    expectSameAsRebuilt(fed.cache, elements);

    // The same entry with another channel count.
    editUniverse(u0, [&](Universe &u) {
        u.removePatchRecord(universeRecord(elements[2], 10, 2));
        u.addPatchRecord(universeRecord(elements[2], 10, 1));
    });
    EXPECT_EQ(fed.emissions(), (Emissions{{{u0}, {0}}}));
    EXPECT_EQ(fed.cache.records().lowerBound(u0, 10)->channelCount, 1);
    expectSameAsRebuilt(fed.cache, elements);

    // Another controller without a patch change moves the counts silently.
    editUniverse(u1, [&](Universe &u) { u.setControllerId(0); });
    EXPECT_EQ(fed.emissions(), Emissions{});
    EXPECT_FALSE(fed.cache.lockedControllerElements(1).bits().test(elements[2]));
    expectSameAsRebuilt(fed.cache, elements);

    // Controller and patch in one commit.
    editUniverse(u1, [&](Universe &u) {
        u.setControllerId(1);
        u.removePatchRecord(universeRecord(elements[2], 0, 2));
        u.addPatchRecord(universeRecord(elements[0], 40, 2));
    });
    EXPECT_EQ(fed.emissions(), (Emissions{{{u1}, {0, 1}}}));
    EXPECT_TRUE(fed.cache.lockedControllerElements(1).bits().test(elements[0]));
    expectSameAsRebuilt(fed.cache, elements);

    // Deletion.
    committed([&] {
        Archive::removeObject(Universe::ARRAY_ID, Archive::getLatestObject(Universe::ARRAY_ID, u0, db), db);
    });
    EXPECT_EQ(fed.emissions(), (Emissions{{{u0}, {0}}}));
    fed.cache.flushChanges();
    EXPECT_EQ(fed.emissions(), Emissions{});
    EXPECT_TRUE(fed.cache.records().patchesOfUniverse(u0).empty());
    expectSameAsRebuilt(fed.cache, elements);

    // A commit that leaves the patch as it was says nothing.
    editUniverse(u1, [&](Universe &u) { u.setChannelPriority(3, 7); });
    EXPECT_EQ(fed.emissions(), Emissions{});
}

TEST_F(PatchCacheTest, AnElementPatchedTwiceKeepsItsBitUntilBothGo)
{
    std::vector<quint32> elements;
    addFixture({1}, &elements);
    addController(0);
    // Two records of one element under one controller show that the cache has to count patches:
    // with a plain flag, the first removal would already turn the bit off.
    const ObjectId u = addUniverse(0, 1, {universeRecord(elements[0], 0, 1), universeRecord(elements[0], 5, 1)});
    FedPatchCache fed(db);
    editUniverse(u, [&](Universe &universe) { universe.removePatchRecord(universeRecord(elements[0], 0, 1)); });
    EXPECT_TRUE(fed.cache.lockedControllerElements(0).bits().test(elements[0]));
    editUniverse(u, [&](Universe &universe) { universe.removePatchRecord(universeRecord(elements[0], 5, 1)); });
    EXPECT_FALSE(fed.cache.lockedControllerElements(0).bits().test(elements[0]));
    expectSameAsRebuilt(fed.cache, elements);
}

TEST_F(PatchCacheTest, DamagedPatchEntriesAreHeldWithoutCounting)
{
    std::vector<quint32> elements;
    addFixture({2}, &elements);
    addController(0);
    // An entry past the last channel, one naming no element and one past
    // the element table.
    const ObjectId u = addUniverse(
        0, 1, {universeRecord(elements[0], 510, 8), universeRecord(1999, 0, 1), universeRecord(70000, 3, 1)});
    FedPatchCache fed(db);
    EXPECT_EQ(fed.cache.records().size(), 3u);
    EXPECT_EQ(fed.cache.elementPatchCount(elements[0]), 1u);
    // A missing element is counted like any other; one past the table is not.
    EXPECT_EQ(fed.cache.elementPatchCount(1999), 1u);
    EXPECT_EQ(fed.cache.lockedControllerElements(0).bits().size(), 2000u);
    // Removing the entry past the table must skip the counts just as adding it did, or the cache
    // would differ from a rebuilt one.
    editUniverse(u, [&](Universe &universe) { universe.removePatchRecord(universeRecord(70000, 3, 1)); });
    EXPECT_EQ(fed.cache.records().size(), 2u);
    expectSameAsRebuilt(fed.cache, elements);
}
