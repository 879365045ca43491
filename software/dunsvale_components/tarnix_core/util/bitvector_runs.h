#pragma once

#include "tarnix_core/util/bitvector.h"

#include <cstdint>
#include <functional>

// Walks the runs of set bits as row ranges for successive removals: each run
// comes shifted down by the length of the runs before it.
void bitvectorForEachRunShifted(const bitvector &bits, const std::function<void(uint64_t first, uint64_t last)> &fn);
