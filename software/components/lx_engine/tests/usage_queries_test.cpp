/*
 * Checks what the usage index answers: spaces and what lies in them, universe keys, tags,
 * fixtures, timelines and controllers. Entries are made with the same add, remove and update calls
 * the program uses, or written straight into a record where just the lookup matters, and mostly
 * committed before a query reads them. One test holds its transaction open instead, to tell
 * queries on the latest view from those on the committed view. The rest cover parent cycles,
 * shared keys, missing keys and missing records.
 */
#include "usage_test_support.h"

#include "lx_objects/remote_device.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace UsageTestSupport {
namespace {

// Lists the set bits in ascending order for comparison with plain numbers. The size of the set is
// lost, so tests that care about it check it separately.
std::vector<size_t> queryBits(const bitvector &bits)
{
    std::vector<size_t> set;
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        set.push_back(bit);
    return set;
}

// Spaces stored in array 45 and entered in the index: A(0) > B(1) > C(2),
// and D(3) beside A at the top.
class UsageSpaces : public UsageDatabase
{
protected:
    // Parents are stored before their children because storeSpace needs the parent's id. The tests
    // write the resulting ids 0 to 3 out as numbers, so this order must stay.
    void SetUp() override
    {
        UsageDatabase::SetUp();
        a = storeSpace(None);
        b = storeSpace(a);
        c = storeSpace(b);
        d = storeSpace(None);
    }
    ObjectId storeSpace(ObjectId parent, quint8 flag = 0)
    {
        const ObjectId id = add(Space::ARRAY_ID, new Space(makeSpace(None, parent, flag)));
        // The index entry is made from a second Space that carries the new id; the one stored
        // above was built with None.
        committed([&] { addSpace(makeSpace(id, parent, flag), db); });
        return id;
    }
    void setParent(ObjectId space, ObjectId parent)
    {
        committed([&] {
            Archive::ObjectPtr<Space> edited(Archive::editObject(Space::ARRAY_ID, space, db));
            // The space leaves the index while it still holds its old parent and enters again with
            // the new one. With the location changed first, the removal would look under the wrong
            // parent.
            removeSpace(*edited, db);
            edited->location.spaceId = parent;
            addSpace(*edited, db);
        });
    }
    void flag(ObjectId space)
    {
        // Changes the stored object alone and tells the index nothing, so a query that reacts to
        // it must read the type from the array.
        committed([&] { Archive::ObjectPtr<Space>(Archive::editObject(Space::ARRAY_ID, space, db))->type = 1; });
    }
    ObjectId a = None, b = None, c = None, d = None;
};

TEST_F(UsageSpaces, ChildSpacesByMode)
{
    struct Case
    {
        ObjectId space;
        int mode;
        std::vector<size_t> children;
    };
    // Mode 0 gives direct children and mode 1 whole subtrees; mode 2 matches mode 1 until a space
    // is flagged. None stands for the top, so mode 0 gives A and D there, and the unknown id 29
    // gives an empty set.
    for (const Case &k : {Case{a, 0, {1}}, Case{a, 1, {1, 2}}, Case{a, 2, {1, 2}}, Case{c, 0, {}}, Case{c, 1, {}},
                          Case{c, 2, {}}, Case{None, 0, {0, 3}}, Case{None, 1, {0, 1, 2, 3}}, Case{29, 1, {}}}) {
        const bitvector children = childSpaces(k.space, k.mode, db);
        // The answer has the same 30 bits whether or not it holds a child, so callers can test a
        // bit without asking for the size first.
        EXPECT_EQ(children.size(), 30u);
        EXPECT_EQ(queryBits(children), k.children) << k.space << " mode " << k.mode;
    }
    // A is missing because nothing in the input lies above it, while B is there as a child of A
    // although it was itself passed in.
    EXPECT_THAT(queryBits(descendantSpaces(bitsOf({a, b}), db)), ElementsAre(1u, 2u));
    EXPECT_THAT(queryBits(descendantSpaces(bitsOf({}), db)), IsEmpty());

    flag(b);
    // The flagged B drops out in mode 2 and takes its child C with it, as the walk does not go
    // below it; mode 1 ignores the flag.
    EXPECT_THAT(queryBits(childSpaces(a, 2, db)), IsEmpty());
    EXPECT_THAT(queryBits(childSpaces(a, 1, db)), ElementsAre(1u, 2u));
}

TEST_F(UsageSpaces, ParentCyclesEndTheWalks)
{
    setParent(a, c); // A > B > C > A
    // A turns up in its own answer, since it is now a child of C. Spaces already found must not be
    // walked again, or this would not end.
    EXPECT_THAT(queryBits(childSpaces(a, 1, db)), ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(queryBits(childSpaces(b, 2, db)), ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(queryBits(descendantSpaces(bitsOf({a, b, c}), db)), ElementsAre(0u, 1u, 2u));
    // The walk upwards meets no top-level space in a cycle, so there is no layout to return.
    EXPECT_EQ(layoutOfSpace(b, db), None);
    committed([&] { addFixtureInstance(makeInstance(1, 7, c), db); });
    // Fixture 7 has its instance in C, two levels below A, and the cycle does not keep the query
    // from finding it.
    EXPECT_THAT(queryBits(fixturesInSpace(a, 1, db)), ElementsAre(7u));

    setParent(d, d); // its own parent
    EXPECT_THAT(queryBits(childSpaces(d, 1, db)), ElementsAre(3u));
    EXPECT_EQ(layoutOfSpace(d, db), None);
}

TEST_F(UsageSpaces, LayoutOfSpaceWalksUpToTheTopLevelSpace)
{
    // The layout is entered for A alone; C gets it by the walk C, B, A, and A finds it at once.
    committed([&] { editUsageRecord<SpaceUsage>(SpaceUsage::Kind, db)->layoutOfRootSpace[a] = 6; });
    EXPECT_EQ(layoutOfSpace(c, db), 6u);
    EXPECT_EQ(layoutOfSpace(a, db), 6u);
    EXPECT_EQ(layoutOfSpace(d, db), None) << "a top-level space without layout";
    EXPECT_EQ(layoutOfSpace(25, db), None) << "no such space";
    // An instance takes its layout from its space, so the one in C gives 6 and the one without a
    // space gives None.
    EXPECT_EQ(makeInstance(1, 2, c).layoutId(db), 6u);
    EXPECT_EQ(makeInstance(1, 2, None).layoutId(db), None);

    // B goes from the array without a removeSpace call. C still names it as parent, but the walk
    // cannot read B and ends with None, although A still has its layout.
    committed([&] { Archive::removeObject(Space::ARRAY_ID, Archive::getObject(Space::ARRAY_ID, b, db), db); });
    EXPECT_EQ(layoutOfSpace(c, db), None) << "the parent was deleted";
}

TEST_F(UsageSpaces, FixturesInSpaceFollowTheFirstInstancesSpace)
{
    committed([&] {
        addFixtureInstance(makeInstance(1, 10, b), db);
        // Fixture 10 now has instances in B and in D. Instance 1 decides, so the fixture counts
        // for B and not for D.
        addFixtureInstance(makeInstance(2, 10, d), db);
        addFixtureInstance(makeInstance(3, 11, c), db);
        addFixtureInstance(makeInstance(4, 1999, a), db);
        addFixtureInstance(makeInstance(5, 2000, a), db);
    });
    EXPECT_EQ(spaceOfFixture(10, db), b);
    EXPECT_EQ(spaceOfFixture(12, db), None);
    EXPECT_THAT(queryBits(fixturesInSpace(b, 0, db)), ElementsAre(10u));
    EXPECT_THAT(queryBits(fixturesInSpace(d, 0, db)), IsEmpty());
    // Instances are kept by their own space, so D still lists instance 2 while its list of
    // fixtures is empty.
    EXPECT_TRUE(fixtureInstancesInSpace(d, db).testBit(2));
    EXPECT_THAT(queryBits(fixturesInSpace(a, 0, db)), ElementsAre(1999u)) << "fixture 2000 lies outside the set";
    // Fixture 1999 comes from A itself, 10 from B and 11 from C.
    EXPECT_THAT(queryBits(fixturesInSpace(a, 1, db)), ElementsAre(10u, 11u, 1999u));
    flag(c);
    // With C flagged, mode 2 leaves out fixture 11 and keeps 10 from the unflagged B.
    EXPECT_THAT(queryBits(fixturesInSpace(a, 2, db)), ElementsAre(10u, 1999u));
    EXPECT_EQ(fixturesInSpace(a, 0, db).size(), 2000u);
}

// Latest-view queries see the caller's pending edits; committed-view queries
// wait for the commit.
TEST_F(UsageDatabase, QueriesReadTheirStatedView)
{
    // Tag 2 is committed in advance, so a committed-view probe on it fails for want of the pending
    // entry and not for want of the tag.
    committed([&] {
        addTag([] {
            Tag tag;
            tag.setObjectId(2);
            return tag;
        }(), 1, db);
    });
    // Stays open through the first round of probes; the entries below are pending until the commit
    // near the end of the test.
    Archive::EditTransaction edit(db);
    addReference(5, 7, 18, 3, db);
    // Space 4 lies under space 1 and has sampler 9, which serves both the childSpaces and the
    // spaceOfFixtureSampler probe.
    addSpace(makeSpace(4, 1, 0, 9), db);
    // Instance 6 of fixture 8 in space 1 serves probes on both sides: the instance queries read
    // the latest view, spaceOfFixture and fixturesInSpace the committed one.
    addFixtureInstance(makeInstance(6, 8, 1), db);
    addScene(makeScene(5, 1, {2}), db);
    addStation([] {
        TouchStation station;
        station.setObjectId(3);
        station.location.spaceId = 1;
        // The key is the tag, so stationsWithSkinTag(2) has to find station 3.
        station.taggedSkins[2] = 0;
        return station;
    }(), db);
    addEventToTags(bitsOf({2}), 11, db);
    addSceneEventUse(11, 5, db);
    // The universe number 14 is also the id of the remote device added next; that match is how
    // universeOfRemoteDevice(14) comes to 2.
    addUniverse(makeUniverse(2, 1, 512, 14), db);
    addRemoteDevice([] {
        RDKey key;
        key.type = 'o';
        key.variant = 4;
        RemoteDevice device(key);
        device.setObjectId(14);
        device.setStationId(3);
        device.setNameFor(0, "hall");
        return device;
    }(), db);
    addBackgroundElementOwner(8, 23, 2, db);
    addGroupKey(40, 1, db);
    addSceneTimeline(9, 5, db);
    setDayOfWeekTag(2, 3, db);
    addUniverse(makeUniverse(3, 1, 8, 6, 2), db);
    // Universe 3 was just put on number 6, port 2. The identity goes to the same number 6, so
    // asking for 0x5150 leads to a supply in use.
    setKinetPowerSupplyIdentity(0x5150, 6, true, db);
    updateTimelineTarget(FixOrGroupKey(1, 3), 9, 1, true, db);
    addGuiFeatureUse(12, db);
    {
        auto controllers = editUsageRecord<ControllerUsage>(ControllerUsage::Kind, db);
        controllers->hostControllers.setBit(4, false);
        // Controller 5 is attached to host 4; the two controllerAttachedTo probes look this up
        // through different views.
        controllers->controllerByHost.insert(ControllerUsage::HostEntry{5, 4});
        controllers->controllerByLayout[2] = 5;
        auto spaces = editUsageRecord<SpaceUsage>(SpaceUsage::Kind, db);
        spaces->layoutOfRootSpace[1] = 2;
        // layoutOfSpace reads parents from stored spaces, so the index entry is not enough: the
        // walk goes from 4 to 1, whose layout is 2.
        for (const Space &stored : {makeSpace(1, None), makeSpace(4, 1)}) {
            // The id is set beforehand, so that the spaces land under 1 and 4, the ids used in the
            // index.
            ObjectId id = stored.objectId();
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Space(stored), 0, 0);
            Archive::addObject(Space::ARRAY_ID, id, handle, db);
        }
    }

    struct Probe
    {
        const char *name;
        // True if the query must already see pending edits, which makes it the expected result of
        // the first round.
        bool latest;
        std::function<bool()> sees;
    };
    const std::vector<Probe> probes = {
        {"referrersOf", true, [&] { return !referrersOf(5, 7, 18, db).empty(); }},
        {"isReferenced", true, [&] { return isReferenced(5, 7, db); }},
        {"childSpaces", true, [&] { return childSpaces(1, 0, db).testBit(4); }},
        {"fixtureInstancesInSpace", true, [&] { return fixtureInstancesInSpace(1, db).testBit(6); }},
        {"spaceOfFixtureSampler", true, [&] { return spaceOfFixtureSampler(9, db) == 4; }},
        {"scenesWithTag", true, [&] { return scenesWithTag(2, db).testBit(5); }},
        {"taggedSceneCount", true, [&] { return taggedSceneCount(db) == 1; }},
        {"universeOfRemoteDevice", true, [&] { return universeOfRemoteDevice(14, db) == 2; }},
        {"isUniverseKeyUsed", true, [&] { return isUniverseKeyUsed(1, makeUniverse(0, 1, 512, 14).key(), db); }},
        {"remoteDeviceByName", true, [&] { return remoteDeviceByName('o', "hall", db).first == 14; }},
        {"groupForKey", true, [&] { return groupForKey(40, db) == 1; }},
        {"instanceCountOfFixture", true, [&] { return instanceCountOfFixture(8, db) == 1; }},
        {"sceneOfTimeline", true, [&] { return sceneOfTimeline(9, db) == 5; }},
        {"dayOfWeekTag", true, [&] { return dayOfWeekTag(3, db) == 2; }},
        {"tagSetOfTag", true, [&] { return tagSetOfTag(2, db) == 1; }},
        {"universesOfController", true, [&] { return universesOfController(1, db).count(2) == 1; }},
        {"controllerOfUniverse", true, [&] { return controllerOfUniverse(2, db) == 1; }},
        {"universeForKey", true, [&] { return universeForKey(1, makeUniverse(0, 1, 512, 14).key(), db) == 2; }},
        {"universeOfKinetPort", true, [&] { return universeOfKinetPort(6, 2, db) == 3; }},
        {"isKinetPowerSupplyUsed", true, [&] { return isKinetPowerSupplyUsed(0x5150, db); }},
        {"elementsByTarget", true, [&] { return !elementsByTarget(FixOrGroupKey(1, 3), db).empty(); }},
        {"isGuiFeatureUsed", true, [&] { return isGuiFeatureUsed(12, db); }},
        {"isGuiFeatureOffered", true, [&] { return isGuiFeatureOffered(17, db); }},
        {"controllerAttachedTo latest", true, [&] { return controllerAttachedTo(4, true, db) == 5; }},
        {"isLayoutOfController", true, [&] { return isLayoutOfController(2, db); }},
        {"layoutOfSpace", true, [&] { return layoutOfSpace(4, db) == 2; }},
        {"hostControllers", false, [&] { return hostControllers(db).testBit(4); }},
        {"controllerAttachedTo committed", false, [&] { return controllerAttachedTo(4, false, db) == 5; }},
        {"fixturesInSpace", false, [&] { return fixturesInSpace(1, 0, db).testBit(8); }},
        {"scenesInSpace", false, [&] { return scenesInSpace(1, db).testBit(5); }},
        {"stationsInSpace", false, [&] { return stationsInSpace(1, db).testBit(3); }},
        {"spaceOfFixture", false, [&] { return spaceOfFixture(8, db) == 1; }},
        {"tagSetCountOfKind", false, [&] { return tagSetCountOfKind(255, db) == 1; }},
        {"stationsWithSkinTag", false, [&] { return stationsWithSkinTag(2, db).testBit(3); }},
        {"eventsForTag", false, [&] { return eventsForTag(2, db).testBit(11); }},
        {"remoteDeviceFor", false, [&] { return remoteDeviceFor(3, db) == 14; }},
        {"isRemoteDeviceAddressUsed", false, [&] { return isRemoteDeviceAddressUsed({'o', 4}, db); }},
        {"eventsOfScene", false, [&] { return eventsOfScene(5, db).testBit(11); }},
        {"ownerOfBackgroundElement", false, [&] { return ownerOfBackgroundElement(8, db).objectId == 2; }},
    };
    // Still in time for the first round, since the probes are functions that have not run yet. A
    // set with no kind assigned counts under 255.
    addTagSet([] {
        TagSet set;
        set.setObjectId(1);
        return set;
    }(), db);
    for (const Probe &probe : probes)
        EXPECT_EQ(probe.sees(), probe.latest) << probe.name;
    edit.commit();
    // Now both views must agree. This also shows that a probe that failed before was waiting for
    // the commit and not looking for a wrong value.
    for (const Probe &probe : probes)
        EXPECT_TRUE(probe.sees()) << probe.name << " after the commit";
}

TEST_F(UsageDatabase, MissingKeysGiveTheEmptyAnswers)
{
    // Addresses are compared, not contents: the queries return references, and a miss must refer
    // to a lasting empty set and add no entry for the key.
    EXPECT_EQ(&referrersOf(48, 1, 2, db), &referrersOf(5, 1, 2, db)) << "one shared empty set";
    EXPECT_FALSE(isReferenced(48, 1, db));
    EXPECT_EQ(&scenesInSpace(3, db), &stationsInSpace(3, db));
    EXPECT_TRUE(fixtureInstancesInSpace(3, db).empty());
    EXPECT_TRUE(eventsOfScene(3, db).empty());
    EXPECT_TRUE(universesOfController(3, db).empty());
    EXPECT_EQ(controllerOfUniverse(3, db), Archive::INVALID_OBJECT);
    EXPECT_TRUE(compositionsOfOwner(3, db).empty());
    EXPECT_TRUE(elementsByTarget(FixOrGroupKey(1, 2), db).empty());
    EXPECT_TRUE(elementsByTargetInTimeline(FixOrGroupKey(1, 2), 3, db).empty());
    EXPECT_TRUE(elementsByStaticScene(3, db).empty());
    EXPECT_TRUE(elementsByMediaClip(3, db).empty());
    // A timeline the index does not know has no use of the target, so the answer here is true
    // where the other lookups give empty or None.
    EXPECT_TRUE(isTargetUnusedInTimeline(3, 4, db));
    EXPECT_EQ(tagSetOfTag(None, db), None);
    EXPECT_EQ(tagSetOfTag(3, db), None);
    // Days 7 and 255 lie outside the week and give None. Day 2 below is a valid slot still holding
    // its initial 0, which a caller cannot tell from tag 0.
    EXPECT_EQ(dayOfWeekTag(7, db), None);
    EXPECT_EQ(dayOfWeekTag(255, db), None);
    EXPECT_EQ(dayOfWeekTag(2, db), 0u) << "a record that no build has filled";
    EXPECT_EQ(tagSetCountOfKind(3, db), 0u);
    // Ids that are no tag: an empty set, not a fault.
    EXPECT_TRUE(scenesWithTag(44, db).empty());
    EXPECT_TRUE(stationsWithSkinTag(44, db).empty());
    EXPECT_TRUE(eventsForTag(None, db).empty());
    EXPECT_EQ(universeForKey(1, makeUniverse(0, 1, 4, 1).key(), db), None);
    EXPECT_EQ(universeOfKinetPort(1, 1, db), None);
    EXPECT_FALSE(isKinetPowerSupplyUsed(0, db));
    EXPECT_EQ(deviceOfLink(3, db), std::make_pair(None, None));
    EXPECT_EQ(remoteDeviceByName('o', "x", db), RemoteDeviceUsage::NamedItem(None, -1));
    EXPECT_EQ(controllerAttachedTo(3, true, db), None);
    EXPECT_FALSE(isLayoutOfController(3, db));
    EXPECT_EQ(fixtureModelForKey(3, db), None);
    EXPECT_EQ(ownerOfBackgroundElement(3, db), ObjectAddress());
    EXPECT_EQ(ownerOfBackgroundElement(3, db).arrayId, None);
    EXPECT_EQ(freeFunctionCount(db), 32u);
    // With no host entered the set still has its full 40 bits, all clear.
    EXPECT_EQ(hostControllers(db).size(), 40u);
}

TEST_F(UsageDatabase, IsUniverseKeyUsedByProtocolKind)
{
    committed([&] {
        addUniverse(makeUniverse(1, 3, 1, 7), db);
        addUniverse(makeUniverse(2, 3, 2, 7), db);
        addUniverse(makeUniverse(3, 3, 4, 0), db);
        addUniverse(makeUniverse(4, 3, 16, 65534), db);
        addUniverse(makeUniverse(5, 3, 32, 1), db);
        addUniverse(makeUniverse(6, 3, 64, 70000), db);
        addUniverse(makeUniverse(7, 3, 512, 12), db);
        addUniverse(makeUniverse(8, 3, 8, 2, 1), db);
        addUniverse(makeUniverse(9, 3, 128, 5, 1), db);
        addUniverse(makeUniverse(10, 3, 256, 5, 1), db);
    });
    struct Case
    {
        ObjectId controller;
        quint16 kind;
        quint32 number;
        bool used;
    };
    // Kinds 1, 2, 4 and 16 match by controller and number, apart from each other: number 7 is used
    // for kinds 1 and 2 but not for 4. Kind 32 ignores the number, so 99 matches 1. Kinds 64 and
    // 512 ignore the controller, so controller 9 sees the numbers of controller 3. Kinds 8, 128
    // and 256 answer false even for a universe that exists.
    const Case cases[] = {
        {3, 1, 7, true},     {4, 1, 7, false},    {3, 1, 8, false},   {3, 2, 7, true},     {3, 4, 0, true},
        {3, 16, 65534, true}, {3, 16, 1, false},  {3, 4, 7, false},   {3, 32, 99, true},   {4, 32, 1, false},
        {9, 64, 70000, true}, {3, 64, 1, false},  {9, 512, 12, true}, {3, 512, 13, false}, {3, 8, 2, false},
        {3, 128, 5, false},  {3, 256, 5, false},
    };
    for (const Case &k : cases) {
        // Port 1 is the port given to universes 8, 9 and 10, so the false answers for their kinds
        // do not come from a different port.
        EXPECT_EQ(isUniverseKeyUsed(k.controller, makeUniverse(0, k.controller, k.kind, k.number, 1).key(), db), k.used)
            << k.controller << ' ' << k.kind << ' ' << k.number;
    }
    // A universe of kind 8 is found by number and port, although isUniverseKeyUsed does not report
    // it.
    EXPECT_EQ(universeOfKinetPort(2, 1, db), 8u);
    EXPECT_THAT(universesOfController(3, db), ElementsAre(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u));
    EXPECT_EQ(controllerOfUniverse(8, db), 3u);
    EXPECT_EQ(controllerOfUniverse(11, db), Archive::INVALID_OBJECT);
}

TEST_F(UsageDatabase, UniversesSharingAKeyLeaveTheLaterOne)
{
    committed([&] {
        addUniverse(makeUniverse(1, 3, 4, 7), db);
        addUniverse(makeUniverse(2, 3, 4, 7), db);
        addUniverse(makeUniverse(3, 3, 64, 9), db);
        // Universes 3 and 4 belong to different controllers but still share an entry, because kind
        // 64 is filed by number alone; the later one, 4, stays.
        addUniverse(makeUniverse(4, 5, 64, 9), db);
    });
    EXPECT_EQ(universeForKey(3, makeUniverse(0, 3, 4, 7).key(), db), 2u);
    EXPECT_EQ(committedUsageRecord<UniverseUsage>(db)->universeByNumber.at(9), 4u);
    committed([&] { removeUniverse(makeUniverse(1, 3, 4, 7), db); });
    // Removal drops the key whatever universe holds it, and the number bit.
    EXPECT_EQ(universeForKey(3, makeUniverse(0, 3, 4, 7).key(), db), None);
    EXPECT_FALSE(isUniverseKeyUsed(3, makeUniverse(0, 3, 4, 7).key(), db));
    // The controller's list goes by universe id, so it loses 1 and keeps 2, although no key leads
    // to universe 2 any more.
    EXPECT_THAT(universesOfController(3, db), ElementsAre(2u, 3u));
}

TEST_F(UsageDatabase, FixtureAndTimelineLookups)
{
    committed([&] {
        addFixtureInstance(makeInstance(1, 10, 0), db);
        addFixtureInstance(makeInstance(5, 10, 0), db);
        addFixtureInstance(makeInstance(3, 12, 0), db);
        // 3999 is the last bit of the 4000-bit set used below.
        addFixtureInstance(makeInstance(3999, 13, 0), db);
        updateTimelineTarget(FixOrGroupKey(5, 0x0102), 4, 2, true, db);
        // A second element of timeline 4 with the same target: the elements are listed one by one,
        // while the use count goes to 2.
        updateTimelineTarget(FixOrGroupKey(5, 0x0102), 4, 6, true, db);
        auto controllers = editUsageRecord<ControllerUsage>(ControllerUsage::Kind, db);
        controllers->controllerByHost.insert(ControllerUsage::HostEntry{7, 2});
        controllers->controllerByLayout[3] = 7;
        editUsageRecord<CompositionUsage>(CompositionUsage::Kind, db)->compositionsByOwner[4] = {8, 9};
    });
    bitvector instances(4000);
    // A bit that belongs to none of the fixtures asked for; it shows that results are added to the
    // caller's set and do not replace it.
    instances.set(2);
    collectFixtureInstances(11, instances, db);
    EXPECT_THAT(queryBits(instances), ElementsAre(2u)) << "nothing cleared, nothing added";
    // Fixture 10 adds instances 1 and 5, fixture 13 adds 3999 and the unknown 14 adds nothing.
    // Instance 3 stays out because fixture 12 was not asked for.
    collectFixtureInstancesOfAll(bitsOf({10, 13, 14}), instances, db);
    EXPECT_THAT(queryBits(instances), ElementsAre(1u, 2u, 5u, 3999u));
    bitvector small(4);
    // Instance 3999 does not fit into 4 bits and is left out.
    collectFixtureInstances(13, small, db);
    EXPECT_EQ(small.size(), 4u) << "the caller's set never grows";
    EXPECT_EQ(instanceCountOfFixture(10, db), 2u);
    EXPECT_EQ(instanceCountOfFixture(11, db), 0u);

    EXPECT_THAT(elementsByTargetInTimeline(FixOrGroupKey(5, 0x0102), 4, db), ElementsAre(2u, 6u));
    // Counts are kept by timeline first and then by the second part of the key.
    EXPECT_EQ(targetUseCounts(db).at(4).at(0x0102), 2);
    EXPECT_FALSE(isTargetUnusedInTimeline(4, 0x0102, db));
    EXPECT_TRUE(isTargetUnusedInTimeline(4, 0x0103, db));
    EXPECT_EQ(controllerAttachedTo(2, false, db), 7u);
    EXPECT_TRUE(isLayoutOfController(3, db));
    EXPECT_THAT(compositionsOfOwner(4, db), ElementsAre(8u, 9u));
}

// A database whose index was never built: queries answer empty, updates
// change nothing.
TEST_F(UsageDatabase, WithoutRecordsQueriesAnswerEmptyAndUpdatesDoNothing)
{
    committed([&] {
        // Four records go and the others stay, so an update that touches several records meets
        // both cases in one call.
        for (ObjectId kind : {SpaceUsage::Kind, TagUsage::Kind, UniverseUsage::Kind, GuiFeatureUsage::Kind})
            Archive::removeObject(UsageArray, Archive::getObject(UsageArray, kind, db), db);
    });
    committed([&] {
        addSpace(makeSpace(1, None), db);
        addScene(makeScene(2, 1, {3}), db);
        addUniverse(makeUniverse(1, 2, 4, 1), db);
        addGuiFeatureUse(5, db);
    });
    // Called outside a transaction on purpose: with its record gone it must return without leaving
    // one open, which the next line checks.
    addOfferedFeature(5, db);
    EXPECT_FALSE(Archive::inEditTransaction(db));
    EXPECT_EQ(childSpaces(None, 1, db).count(), 0u);
    EXPECT_EQ(fixturesInSpace(None, 1, db).count(), 0u);
    EXPECT_TRUE(scenesInSpace(1, db).empty());
    EXPECT_EQ(layoutOfSpace(1, db), None);
    EXPECT_TRUE(scenesWithTag(3, db).empty());
    // With the record gone a valid day gives None, unlike the 0 read from a record that exists but
    // was never filled.
    EXPECT_EQ(dayOfWeekTag(1, db), None);
    EXPECT_TRUE(universesOfController(2, db).empty());
    EXPECT_FALSE(isUniverseKeyUsed(2, makeUniverse(0, 2, 4, 1).key(), db));
    EXPECT_FALSE(isGuiFeatureUsed(5, db));
    // addScene could not reach the space and tag records, yet it still made the entry for scene 2
    // here, before any event uses the scene.
    EXPECT_TRUE(latestUsageRecord<SceneUsage>(db)->eventsOfScene.count(2)) << "the records that exist still follow";
}

} // namespace
} // namespace UsageTestSupport
