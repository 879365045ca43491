#include "lx_engine/editor/patch_usage_calculator.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"

namespace {

template <class T> Archive::ObjectPtr<T> patchUsageLatest(Archive::ArrayId array, Archive::ObjectId id, uint32_t dbId)
{
    return Archive::ObjectPtr<T>(Archive::getLatestObject(array, id, dbId));
}

// True the first time a fixture is met; ids beyond the set are never marked
// and so count every time rather than write outside it.
bool patchUsageFirstMeeting(bitvector &counted, Archive::ObjectId fixture)
{
    if (fixture >= counted.size())
        return true;
    if (counted.testBit(fixture))
        return false;
    counted.setBit(fixture, false);
    return true;
}

} // namespace

PatchUsageCalculator::PatchUsageCalculator(Archive::ObjectId controllerId, const Filter &filter, uint32_t dbId)
{
    const auto controller = patchUsageLatest<Controller>(Controller::ARRAY_ID, controllerId, dbId);
    if (!controller)
        return;
    bitvector counted(FixtureBits);
    // A copy: fetching objects below may not keep the record's set alive.
    const std::set<Archive::ObjectId> universes = UsageTracker::universesOfController(controllerId, dbId);
    for (Archive::ObjectId universeId : universes) {
        const auto universe = patchUsageLatest<Universe>(Universe::ARRAY_ID, universeId, dbId);
        if (!universe || universe->key().kind == UniverseKey::Dvi || universe->key().kind == UniverseKey::Dali)
            continue;
        if (filter && !filter(*universe))
            continue;
        for (const PatchRecord &record : universe->patchRecords()) {
            const auto element = patchUsageLatest<FixtureElement>(FixtureElement::ARRAY_ID, record.first, dbId);
            if (!element)
                continue;
            const Archive::ObjectId fixtureId = element->fixtureId();
            const bool whole = record.second == WholeFixture;
            if (whole && !patchUsageFirstMeeting(counted, fixtureId))
                continue;
            const auto fixture = patchUsageLatest<Fixture>(Fixture::ARRAY_ID, fixtureId, dbId);
            const auto model = fixture ? patchUsageLatest<FixtureModel>(34, fixture->fixtureModelId(), dbId)
                                       : Archive::ObjectPtr<FixtureModel>();
            if (model)
                total += model->channelCount(whole ? -1 : int(record.second), true);
        }
    }
    if (controller->kind() == 2 && controller->pixelMatrixId() != Archive::INVALID_OBJECT) {
        const auto matrix = patchUsageLatest<PixelMatrix>(PixelMatrix::ARRAY_ID, controller->pixelMatrixId(), dbId);
        if (matrix) {
            for (const auto &placement : matrix->placements()) {
                if (patchUsageFirstMeeting(counted, placement.second.fixtureId))
                    total += MatrixFixtureSlots;
            }
        }
    }
}
