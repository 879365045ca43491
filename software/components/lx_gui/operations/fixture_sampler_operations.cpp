/*
 * Creates and removes samplers under the id of their pixel matrix, so the matrix id alone is
 * enough to find one.
 */
#include "lx_gui/operations/fixture_sampler_operations.h"

#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/fixture_samplers.h"

#include "tarnix_core/archive/edit_transaction.h"

namespace VastelOperations {

void addSpaceFixtureSampler(Archive::ObjectId pixelMatrixId)
{
    Archive::ObjectId id = pixelMatrixId;
    addProjectObject(FixtureSampler::ARRAY_ID, new FixtureSampler, id);
}

Archive::ObjectPtr<FixtureSampler> removeSpaceFixtureSampler(Archive::ObjectId pixelMatrixId)
{
    const Archive::ObjectPtr<Archive::ObjectBase> latest =
        Archive::getLatestObject(FixtureSampler::ARRAY_ID, pixelMatrixId, 0);
    // Empty when the object is missing or is not a FixtureSampler.
    const Archive::ObjectPtr<FixtureSampler> typed(latest);
    // An empty handle makes the archive refuse the removal (error 19).
    Archive::removeObject(FixtureSampler::ARRAY_ID, typed ? latest : Archive::ObjectPtr<Archive::ObjectBase>(), 0);
    // Reached only after a successful removal, so a refused one leaves the cached default in
    // place.
    FixtureSamplers::forgetDefault(pixelMatrixId);
    return typed;
}

std::vector<Archive::ObjectPtr<FixtureSampler>> removeSpaceFixtureSamplers(const bitvector &ids)
{
    std::vector<Archive::ObjectPtr<FixtureSampler>> removed;
    removed.reserve(ids.count());
    // A missing sampler throws out of the loop, so a returned list has one entry for each id.
    for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        removed.push_back(removeSpaceFixtureSampler(Archive::ObjectId(id)));
    return removed;
}

} // namespace VastelOperations
