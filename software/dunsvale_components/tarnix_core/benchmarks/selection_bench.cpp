// Replacing the selection of one array with 2000 ids (capacity 4000), against
// or-ing the same bits into a copy of the set: the floor of the bit work.

#include "tarnix_core/selection/selection_manager.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t SelectionCapacity = 4000;

// Sets every second id: offset 0 gives 0, 2 to 3998 and offset 1 gives 1, 3 to 3999. The two sets
// share no id, and the modulo keeps larger offsets within the capacity.
bitvector selectionBenchIds(uint32_t offset)
{
    bitvector ids(SelectionCapacity);
    for (uint32_t i = 0; i < 2000; ++i)
        ids.set((i * 2 + offset) % SelectionCapacity);
    return ids;
}

void BM_SelectionManagerReplace(benchmark::State &state)
{
    SelectionManager manager({{1, SelectionCapacity}});
    const bitvector even = selectionBenchIds(0);
    const bitvector odd = selectionBenchIds(1);
    bool flip = false;
    for (auto _ : state) {
        // Alternating the sets makes each call after the first swap all 2000 ids, instead of
        // selecting what is already selected.
        manager.select(1, flip ? odd : even, SelectionManager::Replace);
        flip = !flip;
        benchmark::DoNotOptimize(manager.selection(1).count());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SelectionManagerReplace);

void BM_SelectionReferenceOrIntoCopy(benchmark::State &state)
{
    const bitvector base(SelectionCapacity);
    const bitvector even = selectionBenchIds(0);
    const bitvector odd = selectionBenchIds(1);
    bool flip = false;
    for (auto _ : state) {
        // Each round starts from the unchanged base; or-ing into one lasting set would leave both
        // halves set after two rounds.
        bitvector copy = base;
        copy |= flip ? odd : even;
        flip = !flip;
        benchmark::DoNotOptimize(copy.count());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SelectionReferenceOrIntoCopy);

} // namespace
