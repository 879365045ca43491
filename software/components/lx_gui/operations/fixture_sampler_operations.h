#pragma once

// The fixture sampler that every space owns, under its pixel matrix's id.

#include "lx_objects/fixture_sampler.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <vector>

namespace VastelOperations {

// Inside the caller's edit; an id already in use raises the archive's
// allocation error.
void addSpaceFixtureSampler(Archive::ObjectId pixelMatrixId);
// Inside the caller's edit. A missing sampler raises archive error 19, so
// the caller's edit is not committed half done; the sampler's cached default
// geometry goes with it.
Archive::ObjectPtr<FixtureSampler> removeSpaceFixtureSampler(Archive::ObjectId pixelMatrixId);
// The removed samplers, in ascending id order.
std::vector<Archive::ObjectPtr<FixtureSampler>> removeSpaceFixtureSamplers(const bitvector &ids);

} // namespace VastelOperations
