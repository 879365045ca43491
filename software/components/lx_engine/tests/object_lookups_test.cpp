#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/tests/samplers_project.h"

#include "lx_objects/fixture_element.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

namespace ObjectLookupsTests {

using SamplersProject::Project;
using Archive::ObjectId;
constexpr ObjectId None = Archive::INVALID_OBJECT;

bitvector lookupsBits(quint32 size, std::initializer_list<ObjectId> ids)
{
    bitvector bits(size);
    for (ObjectId id : ids)
        bits.setBit(id, false);
    return bits;
}

class ObjectLookups : public Project
{
};

TEST_F(ObjectLookups, FixtureOrdersInASpace)
{
    const ObjectId m = model({{0, 0}});
    const ObjectId mixed = space(None), top = space(None), empty = space(None), unset = space(None);
    for (qint32 order : {3, 7, -1})
        instance(fixture(m, order), mixed, {});
    instance(fixture(m, 2000), top, {});
    instance(fixture(m, 12), top, {});
    instance(fixture(m, -1), unset, {});
    index();
    EXPECT_EQ(nextFixtureOrderInSpace(mixed, db), 8);
    EXPECT_EQ(nextFixtureOrderInSpace(top, db), 2000);
    EXPECT_EQ(nextFixtureOrderInSpace(empty, db), 1);
    EXPECT_EQ(nextFixtureOrderInSpace(unset, db), 1);
    EXPECT_EQ(fixtureOrder(1, db), 7);
    EXPECT_EQ(fixtureOrder(1900, db), -1);
    EXPECT_EQ(fixtureOrderOfElement(elementsOf(1).at(0), db), 7);
    EXPECT_EQ(fixtureOrderOfElement(1999, db), -1);
}

TEST_F(ObjectLookups, FixturesSpacesAndElementsOfSelections)
{
    const ObjectId m = model({{0, 0}, {1, 0}});
    const ObjectId left = space(None), right = space(None);
    const ObjectId twice = fixture(m), once = fixture(m);
    const ObjectId a = instance(twice, left, {}), b = instance(twice, right, {}), c = instance(once, right, {});
    index();
    const quint32 I = ::ObjectLookups::InstanceBits, F = ::ObjectLookups::FixtureBits;
    EXPECT_EQ(fixturesOfFixtureInstances(lookupsBits(I, {a, c}), db), lookupsBits(F, {twice, once}));
    EXPECT_EQ(fullySelectedFixtures(lookupsBits(I, {a}), db), lookupsBits(F, {}));
    EXPECT_EQ(fullySelectedFixtures(lookupsBits(I, {a, b}), db), lookupsBits(F, {twice}));
    EXPECT_EQ(fullySelectedFixtures(lookupsBits(I, {a, c}), db), lookupsBits(F, {once}));
    EXPECT_EQ(spacesOfFixtureInstances(lookupsBits(I, {b, c, 3999}), db), lookupsBits(::ObjectLookups::SpaceBits, {right}));
    const bitvector elements = elementsOfFixtures(lookupsBits(F, {once, 1999}), db);
    EXPECT_EQ(elements.count(), 2u);
    for (quint32 element : elementsOf(once))
        EXPECT_TRUE(elements.testBit(element));

    const QRectF rect = instanceRect(a, db);
    EXPECT_EQ(rect, QRectF(-10, -5, 20, 10));
    EXPECT_TRUE(instanceRect(3999, db).isNull());
    EXPECT_EQ(fixtureModelKeyOf(twice, db), Archive::getObject<FixtureModel>(m, db)->spec.key);
}

TEST_F(ObjectLookups, CommonSpacesAndStationsOfDevices)
{
    const ObjectId one = space(None), other = space(one);
    const ObjectId child = space(one);
    auto scene = [&](ObjectId in) {
        auto *record = new Scene;
        record->location.spaceId = in;
        return add(Scene::ARRAY_ID, record);
    };
    const ObjectId s1 = scene(one), s2 = scene(one), s3 = scene(other);
    auto station = [&](ObjectId in) {
        auto *record = new TouchStation;
        record->location.spaceId = in;
        return add(Station::ARRAY_ID, record);
    };
    const ObjectId t1 = station(one), t2 = station(other);
    const quint32 bits = 100;
    EXPECT_TRUE(commonSpaceOfScenes(lookupsBits(bits, {}), db).isNone());
    EXPECT_EQ(commonSpaceOfScenes(lookupsBits(bits, {s1, s2, 77}), db).value(), int(one));
    EXPECT_TRUE(commonSpaceOfScenes(lookupsBits(bits, {s1, s3}), db).isMixed());
    EXPECT_EQ(commonParentOfSpaces(lookupsBits(30, {other, child}), db).value(), int(one));
    EXPECT_TRUE(commonSpaceOfStations(lookupsBits(bits, {t1, t2}), db).isMixed());
    EXPECT_EQ(spacesOfStations(lookupsBits(bits, {t1, t2}), db), lookupsBits(30, {one, other}));
    EXPECT_EQ(spacesOfScenes(lookupsBits(150, {s1, s3, 149}), db), lookupsBits(30, {one, other}));
    // A station's spaces are its own with the nested ones; a station in no
    // space reaches every space.
    EXPECT_EQ(stationSpaces(t1, db), lookupsBits(30, {one, other, child}));
    EXPECT_EQ(stationSpaces(t2, db), lookupsBits(30, {other}));
    const bitvector everywhere = stationSpaces(station(None), db);
    EXPECT_TRUE(everywhere.test(one) && everywhere.test(other) && everywhere.test(child));

    RDKey panelKey;
    panelKey.type = 112;
    auto *panel = new RemoteDevice(panelKey);
    panel->setStationId(t2);
    const ObjectId panelId = add(RemoteDevice::ARRAY_ID, panel);
    RDKey otherKey;
    otherKey.type = 20;
    const ObjectId plain = add(RemoteDevice::ARRAY_ID, new RemoteDevice(otherKey));
    EXPECT_EQ(stationOfRemoteDevice(panelId, db), t2);
    EXPECT_EQ(stationOfRemoteDevice(plain, db), None);
    EXPECT_EQ(stationOfRemoteDevice(60, db), None);
}

} // namespace ObjectLookupsTests
