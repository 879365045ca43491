#include "lx_engine/appengine/object_lookups.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/archive_array.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

using Archive::ObjectId;

namespace {

constexpr ObjectId lookupNone = Archive::INVALID_OBJECT;

template <class F> void lookupForEach(const bitvector &bits, F &&f)
{
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        f(ObjectId(bit));
}

// Ids past a set's capacity name no object of that array and are dropped.
void lookupMark(bitvector &bits, ObjectId id)
{
    if (id != lookupNone)
        bits.setBit(id, false);
}

template <class T> CommonValue<int> lookupCommonSpace(const bitvector &ids, uint32_t dbId)
{
    CommonValue<int> common;
    lookupForEach(ids, [&](ObjectId id) {
        if (const auto object = Archive::getObject<T>(id, dbId))
            common.add(int(object->location.spaceId));
    });
    return common;
}

template <class T> bitvector lookupSpacesOf(const bitvector &ids, bool latest, uint32_t dbId)
{
    bitvector spaces(ObjectLookups::SpaceBits);
    lookupForEach(ids, [&](ObjectId id) {
        const auto object = latest ? Archive::getLatestObject<T>(id, dbId) : Archive::getObject<T>(id, dbId);
        if (object)
            lookupMark(spaces, object->location.spaceId);
    });
    return spaces;
}

} // namespace

bitvector fixturesOfFixtureInstances(const bitvector &instances, uint32_t dbId)
{
    bitvector fixtures(ObjectLookups::FixtureBits);
    lookupForEach(instances, [&](ObjectId id) {
        if (const auto instance = Archive::getObject<FixtureInstance>(id, dbId))
            lookupMark(fixtures, instance->fixture);
    });
    return fixtures;
}

bitvector fullySelectedFixtures(const bitvector &instances, uint32_t dbId)
{
    bitvector fixtures = fixturesOfFixtureInstances(instances, dbId);
    bitvector given(ObjectLookups::InstanceBits);
    lookupForEach(instances, [&](ObjectId id) { given.setBit(id, false); });
    lookupForEach(fixtures, [&](ObjectId fixture) {
        bitvector all(ObjectLookups::InstanceBits);
        UsageTracker::collectFixtureInstances(fixture, all, dbId);
        if (!all.is_subset_of(given))
            fixtures.reset(fixture);
    });
    return fixtures;
}

bitvector elementsOfFixtures(const bitvector &fixtures, uint32_t dbId)
{
    const Archive::ArchiveArray *array = Archive::findArray(FixtureElement::ARRAY_ID, dbId);
    bitvector elements(array ? array->capacity() : 0);
    lookupForEach(fixtures, [&](ObjectId id) {
        if (const auto fixture = Archive::getObject<Fixture>(id, dbId)) {
            for (const quint32 element : fixture->elementIds())
                lookupMark(elements, element);
        }
    });
    return elements;
}

bitvector spacesOfFixtureInstances(const bitvector &instances, uint32_t dbId)
{
    return lookupSpacesOf<FixtureInstance>(instances, true, dbId);
}

bitvector spacesOfStations(const bitvector &stations, uint32_t dbId)
{
    return lookupSpacesOf<Station>(stations, false, dbId);
}

bitvector spacesOfScenes(const bitvector &scenes, uint32_t dbId)
{
    return lookupSpacesOf<Scene>(scenes, false, dbId);
}

bitvector stationSpaces(ObjectId station, uint32_t dbId)
{
    const auto found = Archive::getObject<Station>(station, dbId);
    const ObjectId home = found ? ObjectId(found->location.spaceId) : lookupNone;
    bitvector spaces(ObjectLookups::SpaceBits);
    auto all = Archive::objects<Space>(dbId);
    while (all.next()) {
        const ObjectId id = all.current()->objectId();
        // Parent chains are bounded by the array's size, so a damaged loop ends.
        ObjectId step = id;
        for (quint32 depth = 0; step != lookupNone && depth <= ObjectLookups::SpaceBits; ++depth) {
            if (home == lookupNone || step == home) {
                lookupMark(spaces, id);
                break;
            }
            const auto space = Archive::getObject<Space>(step, dbId);
            step = space ? ObjectId(space->location.spaceId) : lookupNone;
        }
    }
    return spaces;
}

CommonValue<int> commonSpaceOfScenes(const bitvector &scenes, uint32_t dbId)
{
    return lookupCommonSpace<Scene>(scenes, dbId);
}

CommonValue<int> commonParentOfSpaces(const bitvector &spaces, uint32_t dbId)
{
    return lookupCommonSpace<Space>(spaces, dbId);
}

CommonValue<int> commonSpaceOfStations(const bitvector &stations, uint32_t dbId)
{
    return lookupCommonSpace<Station>(stations, dbId);
}

QRectF instanceRect(const FixtureInstance &instance, uint32_t dbId)
{
    const auto fixture = Archive::getLatestObject<Fixture>(instance.fixture, dbId);
    const auto model = fixture ? Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), dbId)
                               : Archive::ObjectPtr<FixtureModel>();
    if (!model)
        return QRectF();
    const QSizeF layout = model->spec.geometrySize();
    const double width = layout.width() * instance.width;
    const double height = layout.height() * instance.height;
    return QRectF(-width / 2, -height / 2, width, height);
}

QRectF instanceRect(ObjectId instance, uint32_t dbId)
{
    const auto record = Archive::getLatestObject<FixtureInstance>(instance, dbId);
    return record ? instanceRect(*record, dbId) : QRectF();
}

FixtureModelKey fixtureModelKeyOf(ObjectId fixture, uint32_t dbId)
{
    const auto record = Archive::getObject<Fixture>(fixture, dbId);
    const auto model = record ? Archive::getObject<FixtureModel>(record->fixtureModelId(), dbId)
                              : Archive::ObjectPtr<FixtureModel>();
    return model ? model->spec.key : FixtureModelKey();
}

qint32 fixtureOrder(ObjectId fixture, uint32_t dbId)
{
    const auto record = Archive::getObject<Fixture>(fixture, dbId);
    return record ? qint32(record->fixtureLastWord()) : -1;
}

qint32 fixtureOrderOfElement(ObjectId element, uint32_t dbId)
{
    const auto record = Archive::getObject<FixtureElement>(element, dbId);
    return record ? fixtureOrder(record->fixtureId(), dbId) : -1;
}

qint32 nextFixtureOrderInSpace(ObjectId space, uint32_t dbId)
{
    qint32 largest = -1;
    lookupForEach(UsageTracker::fixtureInstancesInSpace(space, dbId), [&](ObjectId id) {
        if (const auto instance = Archive::getLatestObject<FixtureInstance>(id, dbId))
            largest = std::max(largest, fixtureOrder(instance->fixture, dbId));
    });
    return largest < 0 ? 1 : std::min(largest + 1, ObjectLookups::MaxFixtureOrder);
}

ObjectId stationOfRemoteDevice(ObjectId device, uint32_t dbId)
{
    const auto record = Archive::getObject<RemoteDevice>(device, dbId);
    if (!record)
        return lookupNone;
    const quint8 type = record->key().type;
    return type == 111 || type == 112 || type == 113 ? record->stationId() : lookupNone;
}
