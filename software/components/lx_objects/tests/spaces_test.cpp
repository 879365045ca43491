/*
 * Checks the space, group, scene and static scene objects: defaults, stream round trips, clones,
 * member and tag edits, and two queries that need a database. The plain tests build an object
 * directly, send it through the stream helpers or clone it, and compare the result with the
 * source. The database tests put objects into arrays with add() and then ask Group by id, so the
 * order of the add calls decides which id an object gets and which ids the member keys must name.
 */
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/group.h"
#include "lx_objects/registrations.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"

#include "model_fixture.h"
#include "spaces_stream_helpers.h"

#include "tarnix_core/archive/registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SpacesStreams::throughBinary;
using SpacesStreams::throughText;

Space sampleSpace()
{
    // The two ids are set away from their 0xFFFFFFFF defaults, so a stream or clone that dropped
    // one would show up as a mismatch instead of passing by accident.
    Space space;
    space.id = UserObjectId(3, "Lobby");
    space.colour = 0xFF112233;
    space.location.spaceId = 1;
    space.location.position = QPointF(2.5, -4);
    space.outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 5.5)};
    space.type = Space::IndependentExceptOff;
    space.pixelMatrixId = 9;
    return space;
}

// Compares with EXPECT, so one call reports all differing fields rather than stopping at the
// first. The object id is left out, which lets the clone test use this although source and copy
// differ there.
void expectSameSpace(const Space &a, const Space &b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.location, b.location);
    EXPECT_EQ(a.outline, b.outline);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.pixelMatrixId, b.pixelMatrixId);
}

quint64 key(quint8 kind, quint8 b1, quint8 b2, quint8 b3 = 0, quint8 b4 = 0)
{
    // The lowest byte is the kind and the others follow upwards: key(7, 0, 9, 1) is 7 + (9 << 16)
    // + (1 << 24) = 0x01090007. The widening comes before the shift because b4 << 32 on a plain
    // int would be undefined.
    return quint64(kind) | quint64(b1) << 8 | quint64(b2) << 16 | quint64(b3) << 24 | quint64(b4) << 32;
}

} // namespace

TEST(Spaces, DefaultsOfTheNewObjects)
{
    ASSERT_GT(LxObjects::registrationCount(), 0);
    const Space space;
    EXPECT_EQ(space.location.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(space.type, 0);
    EXPECT_EQ(space.pixelMatrixId, 0xFFFFFFFFu);
    const Scene scene;
    EXPECT_EQ(scene.type, 255);
    EXPECT_EQ(scene.contentId, 0xFFFFFFFFu);
    EXPECT_EQ(scene.location.spaceId, 0xFFFFFFFFu);
    EXPECT_TRUE(scene.visible);
    EXPECT_EQ(scene.tags.size(), 0u);
    const Group group;
    // A new group has no valid model key, which is why the plain groups added in GroupWithoutModel
    // count as having no model.
    EXPECT_FALSE(group.modelKey.isValid());
    const StaticScene staticScene;
    EXPECT_EQ(staticScene.value32, 0xFFFFFFFFu);
    EXPECT_EQ(staticScene.value16, 0);
    EXPECT_TRUE(staticScene.recordable);
}

TEST(Spaces, EveryClassRoundTripsThroughBinaryAndTextStreams)
{
    const Space space = sampleSpace();
    expectSameSpace(throughBinary(space), space);
    expectSameSpace(throughText(space), space);

    Group group;
    group.id = UserObjectId(2, "Front");
    group.modelKey = FixtureModelKey(5, 70, 3);
    // The last member has all 64 bits set, so a form that cut or sign-changed the keys would not
    // give it back.
    group.members = {key(1, 0, 4), key(7, 0, 9, 1), 0xFFFFFFFFFFFFFFFFull};
    // Both round trips run before the first pass, and the list keeps the two copies alive for the
    // whole loop, so the reference stays valid.
    for (const Group &copy : {throughBinary(group), throughText(group)}) {
        EXPECT_EQ(copy.id, group.id);
        EXPECT_EQ(copy.modelKey, group.modelKey);
        EXPECT_EQ(copy.members, group.members);
    }

    Scene scene;
    scene.id = UserObjectId(4, "Evening");
    scene.type = Scene::Dynamic;
    scene.location = {2, QPointF(7, 8)};
    // Tag 33 makes the tag bits longer than 32, so the streams have to carry more than one 32-bit
    // word of them.
    scene.toggleTag(33);
    scene.contentId = 12;
    scene.visible = false;
    for (const Scene &copy : {throughBinary(scene), throughText(scene)}) {
        EXPECT_EQ(copy.id, scene.id);
        EXPECT_EQ(copy.type, scene.type);
        EXPECT_EQ(copy.location, scene.location);
        EXPECT_EQ(copy.tags, scene.tags);
        EXPECT_EQ(copy.contentId, 12u);
        EXPECT_FALSE(copy.visible);
    }

    StaticScene staticScene;
    staticScene.id = UserObjectId(8, "Warm");
    staticScene.value32 = 77;
    // A negative number shows that the sign survives the 16-bit field in both forms.
    staticScene.value16 = -9;
    staticScene.look.setFadeTime(300);
    staticScene.recordable = false;
    for (const StaticScene &copy : {throughBinary(staticScene), throughText(staticScene)}) {
        EXPECT_EQ(copy.id, staticScene.id);
        EXPECT_EQ(copy.value32, 77u);
        EXPECT_EQ(copy.value16, -9);
        EXPECT_EQ(copy.look, staticScene.look);
        EXPECT_FALSE(copy.recordable);
    }
}

TEST(Spaces, ClonesCopyEveryFieldAndBelongToNoArray)
{
    Space space = sampleSpace();
    // The source gets a real object id first; otherwise an invalid id on the copy would prove
    // nothing about clone().
    space.setObjectId(5);
    const std::unique_ptr<Space> copy(space.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    expectSameSpace(*copy, space);

    StaticScene scene;
    scene.setObjectId(2);
    scene.value32 = 4;
    const std::unique_ptr<StaticScene> sceneCopy(scene.clone());
    EXPECT_EQ(sceneCopy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(sceneCopy->value32, 4u);
}

TEST(Spaces, GroupMemberEdits)
{
    const quint64 a = key(1, 0, 1), b = key(1, 0, 2), c = key(3, 0, 3);
    struct Case
    {
        qint32 index;
        QVector<quint64> expected;
    };
    // An index at the end (2), past it (5) or below zero (-1) appends, while 0 and 1 insert before
    // the member at that place. No index is refused.
    const Case cases[] = {{5, {a, b, c}}, {2, {a, b, c}}, {-1, {a, b, c}}, {0, {c, a, b}}, {1, {a, c, b}}};
    for (const Case &cs : cases) {
        Group group;
        group.members = {a, b};
        EXPECT_TRUE(group.insertMember(c, cs.index));
        EXPECT_EQ(group.members, cs.expected) << cs.index;
    }

    Group group;
    // The list holds a twice. Removing it takes out the first occurrence and answers its index 0,
    // so {a, b, a} becomes {b, a} with a now at 1. An absent member answers -1 and changes
    // nothing.
    group.members = {a, b, a};
    EXPECT_EQ(group.removeMember(c), -1);
    EXPECT_EQ(group.members, (QVector<quint64>{a, b, a}));
    EXPECT_EQ(group.removeMember(a), 0);
    EXPECT_EQ(group.members, (QVector<quint64>{b, a}));
    EXPECT_EQ(group.indexOfMember(a), 1);
    EXPECT_EQ(group.indexOfMember(c), -1);
    EXPECT_TRUE(group.containsMember(b));
    EXPECT_FALSE(group.containsMember(c));
}

TEST(Spaces, SceneTagsGrowOnlyWhenSet)
{
    Scene scene;
    // Tag 9 needs ten bits, 0 to 9. Toggling it back clears the bit but keeps the size, and a
    // negative tag is ignored.
    scene.toggleTag(9);
    EXPECT_EQ(scene.tags.size(), 10u);
    EXPECT_TRUE(scene.hasTag(9));
    scene.toggleTag(9);
    EXPECT_EQ(scene.tags.size(), 10u);
    EXPECT_FALSE(scene.hasTag(9));
    scene.toggleTag(-1);
    EXPECT_EQ(scene.tags.size(), 10u);

    // Clearing a tag beyond the end must not grow the bits: 40 set to false leaves ten, set to
    // true makes 41, and clearing it afterwards keeps 41.
    scene.setTag(40, false);
    EXPECT_EQ(scene.tags.size(), 10u);
    scene.setTag(-1, true);
    EXPECT_EQ(scene.tags.size(), 10u);
    scene.setTag(40, true);
    EXPECT_EQ(scene.tags.size(), 41u);
    EXPECT_TRUE(scene.hasTag(40));
    scene.setTag(40, false);
    EXPECT_EQ(scene.tags.size(), 41u);
    EXPECT_FALSE(scene.hasTag(40));
}

// Adds nothing to the shared database fixture; it gives the tests below their own suite name.
class SpacesDatabase : public ModelFixture::Database
{
};

TEST_F(SpacesDatabase, GroupsCollectTheInstancesOfTheirMembersOnceEvenThroughCycles)
{
    const Archive::ObjectId fixtureId = add(Fixture::ARRAY_ID, new Fixture);
    const auto placed = [&](quint32 fixture) {
        auto *instance = new FixtureInstance;
        instance->fixture = fixture;
        return add(FixtureInstance::ARRAY_ID, instance);
    };
    const Archive::ObjectId first = placed(fixtureId);
    // This instance belongs to another fixture id and must stay out of the result, which shows
    // that instances are picked by fixture and not taken wholesale.
    const Archive::ObjectId other = placed(fixtureId + 1);
    const Archive::ObjectId second = placed(fixtureId);

    // Group ids 0 and 1 exist first so that the groups under test are 2 and 3.
    add(Group::ARRAY_ID, new Group);
    add(Group::ARRAY_ID, new Group);
    auto *outer = new Group;
    auto *inner = new Group;
    // The ids are fixed in advance because the two groups name each other before either is added.
    // The asserts on add() stop the test if the array hands out other numbers, as the keys would
    // then point elsewhere.
    const Archive::ObjectId outerId = 2, innerId = 3;
    outer->members = {key(Group::GroupMember, 0, quint8(innerId)), key(Group::InstanceMember, 0, 0, 1, 4)};
    // The second key leads back to the outer group, so a walk that did not remember visited groups
    // would never end. Group 60, fixture 99 and the element member must add no bits.
    inner->members = {key(Group::FixtureMember, 0, quint8(fixtureId)), key(Group::GroupMember, 0, quint8(outerId)),
                      key(Group::GroupMember, 0, 60), key(Group::FixtureMember, 0, 99), key(Group::ElementMember, 0, 1)};
    ASSERT_EQ(add(Group::ARRAY_ID, outer), outerId);
    ASSERT_EQ(add(Group::ARRAY_ID, inner), innerId);

    // The walk goes from the outer group to the inner one, on to the fixture and its two
    // instances. With the directly named instance 260 that makes three bits.
    bitvector bits;
    Archive::getObject<Group>(outerId, db)->collectInstanceBits(bits, db);
    EXPECT_TRUE(bits.testBit(first));
    EXPECT_TRUE(bits.testBit(second));
    EXPECT_FALSE(bits.testBit(other));
    EXPECT_TRUE(bits.testBit(260)); // kind 2: byte 3 x 256 + byte 4
    EXPECT_EQ(bits.count(), 3u);
}

TEST_F(SpacesDatabase, GroupWithoutModel)
{
    // Ids 0 to 2 are reserved whatever they hold.
    for (int i = 0; i < 3; ++i)
        add(Group::ARRAY_ID, new Group);
    auto *withModel = new Group;
    withModel->modelKey = FixtureModelKey(5, 70, 3);
    // The three groups above take ids 0 to 2, so this one and the next fall outside the reserved
    // range and are judged by their model keys.
    const Archive::ObjectId modelled = add(Group::ARRAY_ID, withModel);
    const Archive::ObjectId unmodelled = add(Group::ARRAY_ID, new Group);
    EXPECT_FALSE(Group::isWithoutModel(modelled, db));
    EXPECT_TRUE(Group::isWithoutModel(unmodelled, db));
    // Nothing was added here for id 10, and a group that does not exist counts as being without a
    // model. The reserved ids below answer false even though groups 0 to 2 exist with no key.
    EXPECT_TRUE(Group::isWithoutModel(10, db));
    for (quint32 reserved : {0u, 1u, 2u, 0xFFFDu, 0xFFFEu, 0xFFFFu})
        EXPECT_FALSE(Group::isWithoutModel(reserved, db)) << reserved;
}
