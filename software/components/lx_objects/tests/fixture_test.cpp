/*
 * Fixtures are run against a real archive database: a model is stored, a fixture takes it and
 * creates one element per model element, and later transactions swap the model while keeping those
 * elements. The tests follow what is visible before and after a commit, how channel offsets come
 * from element order or from the patch map, and when the fixture's name follows its model.
 * Separate tests cover the byte layout of fixture keys and a stream round trip.
 */
#include "lx_objects/fixture.h"

#include "model_fixture.h"

#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

using ModelFixture::roundTrip;

namespace {

// A model of three elements with 3, 1 and 2 channels in patch group 0; the
// second element is hidden.
FixtureModel *threeElementModel(const QString &name, bool legacy = false, bool withPatchMap = false)
{
    auto *model = new FixtureModel;
    model->spec.name = name;
    model->spec.legacy = legacy;
    model->spec.dimmerCurve = 4;
    const quint16 channels[] = {3, 1, 2};
    for (quint16 i = 0; i < 3; ++i) {
        FixtureModelElement element;
        // Indices 10 to 12 differ from the positions 0 to 2, so a test can tell which of the two
        // an element received.
        element.index = quint16(10 + i);
        element.patchPoints.append(PatchPointData{0, channels[i]});
        if (i == 1)
            element.flags = FixtureModelElement::Hidden;
        model->elements.append(element);
    }
    // The index in entry i is the place of element i in the patch order: element 0 is second (1),
    // element 1 is last (2) and element 2 is first (0).
    if (withPatchMap) {
        // Element 2 is patched first, then 0, then 1.
        for (quint16 index : {1, 2, 0})
            model->patchMap.append(PatchMapEntry{0, index});
    }
    return model;
}

// Prints the four low bytes one by one and the upper 32 bits as a single number, so stray high
// bits show up too.
QString bytesOf(const FixOrGroupKey &key)
{
    return QString("%1 %2 %3 %4 %5").arg(key.byte(0)).arg(key.byte(1)).arg(key.byte(2)).arg(key.byte(3)).arg(
        key.value >> 32);
}

} // namespace

// The id goes into bytes 1 and 2 with its high byte first: 0x1234 gives 18 and 52. Byte 0 is 1 for
// a plain fixture and 7 once a Dali colour kind is set, and the kind itself lands in byte 3.
TEST(FixOrGroupKey, BytesOfAFixtureKey)
{
    Fixture plain;
    plain.setObjectId(0x1234);
    EXPECT_EQ(bytesOf(plain.fixOrGroupKey()), "1 18 52 0 0");
    Fixture dali;
    dali.setObjectId(0x1234);
    dali.setDaliColourKind(2);
    EXPECT_EQ(bytesOf(dali.fixOrGroupKey()), "7 18 52 2 0");
    EXPECT_EQ(dali.fixOrGroupKey().id(), 0x1234);
    EXPECT_LT(FixOrGroupKey(2, 0), FixOrGroupKey(1, 1)) << "ordered by the value, byte 0 lowest";
}

using FixtureDatabase = ModelFixture::Database;

TEST_F(FixtureDatabase, SetFixtureModelCreatesElementsInTheCallersTransaction)
{
    // The line break in the first name and the legacy flag of the second model both change the
    // name a fixture takes: "Par LED" and "Wash (Legacy)".
    const Archive::ObjectId modelId = add(34, threeElementModel("Par\nLED"));
    const Archive::ObjectId otherModel = add(34, threeElementModel("Wash", true, true));

    // Filled in by addObject, which runs before setFixtureModel. The new elements store this id as
    // their owner, as the check after the commit shows.
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        ASSERT_EQ(fixture->elementIds().size(), 3);
        // The hidden middle element keeps its place in elementIds and is left out of the visible
        // list.
        EXPECT_EQ(fixture->visibleElementIds(),
                  (QVector<quint32>{fixture->elementIds()[0], fixture->elementIds()[2]}));
        EXPECT_EQ(fixture->userObjectId().name(), "Par LED");
        EXPECT_EQ(fixture->dimmerCurve(), 4);
        // Pending in this transaction only: the committed view has no elements yet.
        EXPECT_FALSE(Archive::getObject<FixtureElement>(fixture->elementIds()[0], db));
        EXPECT_TRUE(Archive::getLatestObject<FixtureElement>(fixture->elementIds()[0], db));
        edit.commit();
    }
    auto fixture = Archive::getObject<Fixture>(fixtureId, db);
    ASSERT_TRUE(fixture);
    for (int i = 0; i < 3; ++i) {
        const auto element = Archive::getObject<FixtureElement>(fixture->elementIds()[i], db);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->fixtureId(), fixtureId);
        // The value comes from the model element, hence 10, 11, 12 and not the position.
        EXPECT_EQ(element->elementIndex(), 10 + i);
    }
    // Without a patch map the elements follow one another in model order. The hidden element still
    // takes its channel, so the third starts at 3 + 1 = 4.
    EXPECT_EQ(fixture->channelOffset(fixture->elementIds()[0], 0, db), 0);
    EXPECT_EQ(fixture->channelOffset(fixture->elementIds()[2], 0, db), 4);
    // An id that isn't one of the fixture's elements yields -1.
    EXPECT_EQ(fixture->channelOffset(9999, 0, db), -1);
    EXPECT_EQ(fixture->patchGroupIds(db), QList<qint32>{0});

    // A label on an element goes when the model is reassigned; the name the
    // fixture took from its model follows a model change.
    {
        // The label is committed in a transaction of its own, so the reassignment that follows
        // meets it as stored data.
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<FixtureElement> element(
            Archive::editObject(FixtureElement::ARRAY_ID, fixture->elementIds()[1], db));
        element->labels().insert({1, 2}, "label");
        edit.commit();
    }
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Fixture> editable(Archive::editObject(Fixture::ARRAY_ID, fixtureId, db));
        editable->changeFixtureModel(otherModel, db);
        EXPECT_EQ(editable->userObjectId().name(), "Wash (Legacy)");
        // The offsets are read while the edit is still open, hence the variant that looks at the
        // latest state. Element 2 takes 2 channels from 0, element 0 takes 3 from 2, and element 1
        // starts at 5.
        EXPECT_EQ(editable->elementIds(), fixture->elementIds()) << "reassigning keeps the elements";
        // Patch map 1, 2, 0: element 2 first, then element 0, then element 1.
        EXPECT_EQ(editable->latestChannelOffset(editable->elementIds()[0], 0, db), 2);
        EXPECT_EQ(editable->latestChannelOffset(editable->elementIds()[2], 0, db), 0);
        EXPECT_EQ(editable->latestChannelOffset(editable->elementIds()[1], 0, db), 5);
        edit.commit();
    }
    EXPECT_TRUE(Archive::getObject<FixtureElement>(fixture->elementIds()[1], db)->labels().isEmpty());

    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Fixture> editable(Archive::editObject(Fixture::ARRAY_ID, fixtureId, db));
        // Once the name no longer matches what the model supplied, changeFixtureModel must leave
        // it alone. The result is read from the open object, so no commit is needed.
        editable->setUserObjectId(UserObjectId(3, "Stage left"));
        editable->changeFixtureModel(modelId, db);
        EXPECT_EQ(editable->userObjectId().name(), "Stage left") << "a name of the user's own stays";
    }
}

TEST(Fixture, RoundTripWithDaliProperties)
{
    Fixture fixture;
    fixture.setUserObjectId(UserObjectId(9, "Spot"));
    // Setting the colour kind alone leaves the other Dali properties at their defaults, and they
    // must come back that way.
    fixture.setDaliColourKind(1);
    const Fixture copy = roundTrip(fixture);
    EXPECT_EQ(copy.userObjectId(), fixture.userObjectId());
    EXPECT_EQ(copy.daliColourKind(), 1);
    EXPECT_EQ(copy.daliProperties(), DaliFixtureProperties());
    // Neither word is set above, so these are the values an untouched fixture carries through the
    // stream.
    EXPECT_EQ(copy.fixtureWord(), 65536u);
    EXPECT_EQ(copy.fixtureLastWord(), 0xFFFFFFFFu);
}
