#pragma once

// The fixture sampler that every space owns, under its pixel matrix's id.

#include "lx_objects/fixture_sampler.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <vector>

namespace VastelOperations {

// Inside the caller's edit.
void addSpaceFixtureSampler(Archive::ObjectId pixelMatrixId);
// The removed samplers, in id order; ids without one are skipped.
std::vector<Archive::ObjectPtr<FixtureSampler>> removeSpaceFixtureSamplers(const bitvector &ids);

} // namespace VastelOperations
