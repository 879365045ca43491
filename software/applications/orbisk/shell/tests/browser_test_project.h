#pragma once

// A project for the browser's tests: four fixtures numbered out of id
// order, two in the top space and two in a space "Hall", so that the list's
// order is its sort's.

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/operations_project_support.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <vector>

namespace ShellTest {

// Adds them inside the caller's open edit of db; the fixture ids in the
// order "Wash left", "Spot", "Wash right", "Strip".
inline std::vector<Archive::ObjectId> addBrowserFixtures(uint32_t db)
{
    auto add = [db](Archive::ArrayId array, Archive::ObjectBase *object) {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    };
    const FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, 1, 0), false, 1);
    const Archive::ObjectId modelId = add(34, model.clone());
    auto *hall = new Space;
    hall->id = UserObjectId(2, QStringLiteral("Hall"));
    hall->location.spaceId = 0;
    hall->colour = 0xFF3060C0;
    hall->outline = {QPointF(0, 0), QPointF(500, 0), QPointF(500, 500), QPointF(0, 500)};
    const Archive::ObjectId hallId = add(Space::ARRAY_ID, hall);
    // Into the space tree, as the space commands put a new space there.
    UsageTracker::addSpace(*Archive::getLatestObject<Space>(hallId, db), db);
    const struct
    {
        const char *name;
        quint32 number;
        Archive::ObjectId space;
    } made[] = {{"Wash left", 3, 0}, {"Spot", 1, hallId}, {"Wash right", 2, 0}, {"Strip", 4, hallId}};
    std::vector<Archive::ObjectId> fixtures;
    for (const auto &entry : made) {
        const auto fixture = VastelOperations::newFixture(modelId);
        fixture->setUserObjectId(UserObjectId(entry.number, QString::fromLatin1(entry.name)));
        fixtures.push_back(fixture->objectId());
        VastelOperations::FixtureInstanceTemplate instanceTemplate;
        instanceTemplate.spaceId = qint32(entry.space);
        VastelOperations::createFixtureInstance(fixture->objectId(), QPointF(50, 50), instanceTemplate);
    }
    return fixtures;
}

} // namespace ShellTest
