/*
 * Checks how a set of target keys unfolds into fixture elements, slots, look entry keys and a row
 * number. The helpers store fixtures, groups and spaces in the test database, expand() turns a
 * list of keys into a TargetExpansion, and the tests compare its results with element ids noted on
 * creation. Spaces and placed fixtures must also be told to UsageTracker, since the stored
 * instance objects name neither fixture nor space. Row numbers are fixed values that the expansion
 * and the helpers pixelMatrixRow and spaceRow must keep.
 */
#include "lx_engine/programming/target_expansion.h"

#include "usage_test_support.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/group.h"
#include "lx_objects/programming/timeline_el.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Archive::ObjectId;

namespace {

// Packs a key with the kind in the lowest byte, then the id with its high byte first, then b3 and
// b4. Kind 19, id 0x0102, b3 7 and b4 9 give 0x0907020113. The widening casts come before the
// shifts because b4 moves by 32 bits, more than an int can hold.
quint64 expansionTestKey(quint8 kind, quint16 id, quint8 b3 = 0, quint8 b4 = 0)
{
    return quint64(kind) | quint64(id >> 8) << 8 | quint64(id & 0xFF) << 16 | quint64(b3) << 24 | quint64(b4) << 32;
}

// An element key leaves the id bytes at zero and carries the element id in b3 and b4, high byte
// first: element 0x0102 becomes 0x0201000002.
quint64 expansionTestElementKey(quint16 elementId)
{
    return expansionTestKey(2, 0, quint8(elementId >> 8), quint8(elementId));
}

class PresetsTargetExpansion : public UsageTestSupport::UsageDatabase
{
protected:
    // A fixture of `elements` elements; answers its element ids.
    std::vector<quint32> addFixture(int elements, quint32 orderNumber = 0xFFFFFFFF, ObjectId *fixtureId = nullptr,
                                    quint8 elementNumber = 0xFF)
    {
        auto *model = new FixtureModel;
        for (int i = 0; i < elements; ++i) {
            FixtureModelElement element;
            element.index = quint16(i);
            element.patchPoints.append(PatchPointData{0, 1});
            model->elements.append(element);
        }
        const ObjectId modelId = add(34, model);
        ObjectId id = Archive::INVALID_OBJECT;
        std::vector<quint32> ids;
        // The id goes in as INVALID_OBJECT and is filled by addObject. The element ids are copied
        // out after the model is set, one for each element of the model.
        committed([&] {
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            fixture->setFixtureModel(modelId, db);
            fixture->setFixtureLastWord(orderNumber);
            fixture->setDaliColourKind(elementNumber);
            ids.assign(fixture->elementIds().begin(), fixture->elementIds().end());
        });
        if (fixtureId)
            *fixtureId = id;
        return ids;
    }

    void putGroup(ObjectId id, const std::vector<quint64> &members, quint32 word = 3)
    {
        committed([&] {
            auto *group = new Group;
            group->members = QVector<quint64>(members.begin(), members.end());
            group->modelKey = FixtureModelKey::fromWord(word);
            Archive::ObjectPtr<Archive::ObjectBase> handle(group, 0, 0);
            Archive::addObject(Group::ARRAY_ID, id, handle, db);
        });
    }

    // The space is stored first with None as its own id, because the id is known only once add()
    // returns; the tracker then gets the same space under its real id.
    ObjectId putSpace(ObjectId parent, ObjectId pixelMatrix = UsageTestSupport::None)
    {
        const ObjectId id =
            add(Space::ARRAY_ID, new Space(UsageTestSupport::makeSpace(UsageTestSupport::None, parent, 0, pixelMatrix)));
        committed([&] { UsageTracker::addSpace(UsageTestSupport::makeSpace(id, parent, 0, pixelMatrix), db); });
        return id;
    }

    // The stored instance is left blank, and the link between fixture and space goes to the
    // tracker alone. Without that second step the expansion of a space would find no fixture.
    void placeFixture(ObjectId fixture, ObjectId space)
    {
        const ObjectId id = add(FixtureInstance::ARRAY_ID, new FixtureInstance);
        committed([&] { UsageTracker::addFixtureInstance(UsageTestSupport::makeInstance(id, fixture, space), db); });
    }

    TargetExpansion expand(std::initializer_list<quint64> keys, qint32 kind = 7)
    {
        TimelineEl content;
        content.setKind(kind);
        // The targets are a sorted set, so the order in which a test lists its keys has no effect
        // and a repeated key counts once.
        for (quint64 key : keys)
            content.targets.insert(FixOrGroupKey(key));
        return TargetExpansion(content, db);
    }
};

TEST_F(PresetsTargetExpansion, FixturesGroupsAndElementsAddEachIdOnceInKeyOrder)
{
    ObjectId f1 = 0, f2 = 0;
    const auto e1 = addFixture(2, 0xFFFFFFFF, &f1);
    const auto e2 = addFixture(3, 0xFFFFFFFF, &f2);
    // The group names the second fixture first, to tell member order from id order. Its third
    // member, of kind 4, adds no element.
    putGroup(10, {expansionTestKey(1, quint16(f2)), expansionTestKey(1, quint16(f1)), expansionTestKey(4, 3)});

    // Kind 1 sorts before kind 3: fixture 1's elements come first.
    const TargetExpansion both = expand({expansionTestKey(1, quint16(f1)), expansionTestKey(3, 10)});
    EXPECT_THAT(both.elements(), ElementsAre(e1[0], e1[1], e2[0], e2[1], e2[2]));
    EXPECT_EQ(both.row(), 4094);
    // With an empty slot map the slot count equals the number of elements, here 2 + 3.
    EXPECT_EQ(both.slotCount(), 5u);
    EXPECT_THAT(both.slotMap(), IsEmpty());

    const TargetExpansion group = expand({expansionTestKey(3, 10)});
    EXPECT_THAT(group.elements(), ElementsAre(e2[0], e2[1], e2[2], e1[0], e1[1]));
    EXPECT_EQ(group.row(), 1643);

    // The element is also reached through the group and must not appear a second time. The row
    // follows the key that sorts first, so it is the group's 1643 and not the 4095 of a lone
    // element.
    const TargetExpansion single = expand({expansionTestElementKey(quint16(e2[1])), expansionTestKey(3, 10)});
    // The element id lies in the key's high bytes, so the group key sorts first.
    EXPECT_THAT(single.elements(), ElementsAre(e2[0], e2[1], e2[2], e1[0], e1[1]));
    EXPECT_EQ(single.row(), 1643);
    const TargetExpansion element = expand({expansionTestElementKey(quint16(e2[1])), expansionTestKey(1, quint16(f1))});
    EXPECT_THAT(element.elements(), ElementsAre(e1[0], e1[1], e2[1]));
    EXPECT_EQ(element.row(), 4094);
    EXPECT_EQ(expand({expansionTestElementKey(quint16(e2[1]))}).row(), 4095);

    // Keys of a fixture and a group that are not stored are passed over without an error.
    const TargetExpansion missing = expand({expansionTestKey(1, 77), expansionTestKey(3, 78)});
    EXPECT_THAT(missing.elements(), IsEmpty());
}

TEST_F(PresetsTargetExpansion, GroupRows)
{
    putGroup(1, {});
    putGroup(5, {}, 0x0003);
    putGroup(6, {}, 0x7FFF);
    putGroup(7, {}, 0xFFFF);
    // Group 0 acts as an ordered list here. The rows expected for its members step down from 1642
    // by their place: 9 at place 0 gives 1642, 7 gives 1641 and 6 gives 1640. Group 9 is never
    // stored, so being listed is enough for a row, while 8 is neither stored nor listed and has
    // none.
    putGroup(0, {expansionTestKey(3, 9), expansionTestKey(3, 7), expansionTestKey(3, 6)});

    struct Case
    {
        quint16 group;
        std::optional<int> row;
    };
    for (const Case &c : {Case{1, 1644}, Case{5, 1643}, Case{6, 1640}, Case{7, 1641}, Case{8, std::nullopt}, Case{9, 1642}}) {
        EXPECT_EQ(expand({expansionTestKey(3, c.group)}).row(), c.row) << c.group;
    }
}

TEST_F(PresetsTargetExpansion, GroupsThatContainThemselvesEndTheWalk)
{
    ObjectId f = 0;
    const auto e = addFixture(2, 0xFFFFFFFF, &f);
    // Group 11 holds itself and 12, and 12 leads back to 11 before it names the fixture. The walk
    // must skip groups it has already entered yet go on to the remaining members, or the fixture
    // would be missed.
    putGroup(11, {expansionTestKey(3, 12), expansionTestKey(3, 11)});
    putGroup(12, {expansionTestKey(3, 11), expansionTestKey(1, quint16(f))});
    EXPECT_THAT(expand({expansionTestKey(3, 11)}).elements(), ElementsAre(e[0], e[1]));
}

TEST_F(PresetsTargetExpansion, NonFixtureKeysBecomeLookEntryKeys)
{
    // Kind 10 turns into kind 13 and loses its b3, kind 13 keeps b3 but loses b4, and kind 19
    // passes through unchanged. Kind 5 yields no entry key.
    const quint64 other = expansionTestKey(19, 0x0102, 7, 9);
    const TargetExpansion x =
        expand({expansionTestKey(10, 0x0305, 4), expansionTestKey(13, 0x0204, 6, 8), other, expansionTestKey(5, 1)});
    EXPECT_THAT(x.elements(), IsEmpty());
    EXPECT_FALSE(x.row().has_value());
    EXPECT_THAT(x.entryKeys(),
                ElementsAre(expansionTestKey(13, 0x0305), expansionTestKey(13, 0x0204, 6), other));
}

TEST_F(PresetsTargetExpansion, PixelMatrixRowsFollowGroupTwo)
{
    // The row is 1580 less the place in group 2. The group key in the middle takes up a place too,
    // so matrix 5 at place 2 gets 1578, not 1579.
    putGroup(2, {expansionTestKey(4, 8), expansionTestKey(3, 1), expansionTestKey(4, 5)});
    EXPECT_EQ(pixelMatrixRow(8, db), 1580);
    EXPECT_EQ(pixelMatrixRow(5, db), 1578);
    EXPECT_EQ(pixelMatrixRow(6, db), -1);
    EXPECT_EQ(expand({expansionTestKey(4, 5)}, 204).row(), 1578);
}

TEST_F(PresetsTargetExpansion, SpaceRowsCountParentLinks)
{
    const ObjectId top = putSpace(UsageTestSupport::None);
    const ObjectId middle = putSpace(top);
    const ObjectId inner = putSpace(middle);
    EXPECT_EQ(spaceRow(top, db), int(top) + 1024);
    // Two parent links lie above the inner space and add 60 to its row, 30 for each link.
    EXPECT_EQ(spaceRow(inner, db), int(inner) + 60 + 1024);
    EXPECT_EQ(spaceRow(29, db), -1);
}

TEST_F(PresetsTargetExpansion, SpaceTargetsOfGroupPresetsFillSlotsByOrderNumber)
{
    const ObjectId space = putSpace(UsageTestSupport::None);
    const ObjectId child = putSpace(space);
    ObjectId f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
    // Order numbers count from 1 and slots from 0: number 1 fills slot 0 and number 3 fills slot
    // 2. Number 2 belongs to the fixture that is an element of another, so slot 1 stays out of the
    // map.
    const auto e1 = addFixture(1, 3, &f1);
    const auto e2 = addFixture(2, 1, &f2);
    const auto e3 = addFixture(1, 3, &f3);
    addFixture(1, 2, &f4, 4); // an element of another fixture
    const auto e5 = addFixture(1, 5, &f5);
    placeFixture(f1, space);
    placeFixture(f2, space);
    placeFixture(f3, child);
    placeFixture(f4, space);
    // This fixture lies outside the space. Were it counted, its order number 5 would fill slot 4
    // and raise the slot count to 5.
    placeFixture(f5, UsageTestSupport::None);

    const TargetExpansion x = expand({expansionTestKey(22, quint16(space))}, 7);
    EXPECT_EQ(x.row(), int(space) + 1024);
    EXPECT_THAT(x.elements(), IsEmpty());
    ASSERT_EQ(x.slotMap().size(), 2u);
    EXPECT_THAT(x.slotMap().at(0), ElementsAre(e2[0], e2[1]));
    EXPECT_THAT(x.slotMap().at(2), ElementsAre(e1[0], e3[0])) << "two fixtures with one order number share a slot";
    // The count reaches to the highest filled slot, 2 + 1, and so includes the empty slot 1 that
    // the map leaves out.
    EXPECT_EQ(x.slotCount(), 3u);

    // A pixel preset on a space without a pixel matrix and an inline kind add nothing.
    EXPECT_THAT(expand({expansionTestKey(22, quint16(space))}, 204).elements(), IsEmpty());
    EXPECT_THAT(expand({expansionTestKey(22, quint16(space))}, 100).slotMap(), IsEmpty());
}

} // namespace
