#include "tarnix_core/util/bitvector_runs.h"

void bitvectorForEachRunShifted(const bitvector &bits, const std::function<void(uint64_t first, uint64_t last)> &fn)
{
    if (bits.none())
        return;
    uint64_t shift = 0;
    bits.forEachRun([&](uint64_t first, uint64_t last) {
        fn(first - shift, last - shift);
        shift += last - first + 1;
    });
}
