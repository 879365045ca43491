#include "lx_gui/operations/fixture_sampler_operations.h"

#include "lx_gui/operations/object_slots.h"

namespace VastelOperations {

void addSpaceFixtureSampler(Archive::ObjectId pixelMatrixId)
{
    Archive::ObjectId id = pixelMatrixId;
    addProjectObject(FixtureSampler::ARRAY_ID, new FixtureSampler, id);
}

std::vector<Archive::ObjectPtr<FixtureSampler>> removeSpaceFixtureSamplers(const bitvector &ids)
{
    std::vector<Archive::ObjectPtr<FixtureSampler>> removed;
    for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        if (auto sampler = removeProjectObject<FixtureSampler>(FixtureSampler::ARRAY_ID, Archive::ObjectId(id)))
            removed.push_back(sampler);
    }
    return removed;
}

} // namespace VastelOperations
