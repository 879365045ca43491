// Hit tests on a cached row against the map search that they build on.

#include "bench_project.h"

#include "lx_gui/widgets/timeline_row_model.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The elements' target, the model's only row and the hit tests all use this key. If they differed,
// the elements would not lie on the row that is searched.
const quint64 benchRow = FixOrGroupKey(1, 3).value;

class OneRow : public TimelineRowModel
{
protected:
    std::vector<quint64> rowKeys() override { return {benchRow}; }
};

// 1000 elements of 500 ms, one every second, on one row.
Archive::ObjectId rowTimeline()
{
    static const Archive::ObjectId id = [] {
        BenchProject::database();
        Archive::EditTransaction edit(0);
        // The timeline gets its length and is committed before the second transaction fills it.
        // The last element ends at 999500, well within the length of 2000000.
        const auto made = Archive::addNewObject<Timeline>(0);
        made->setLength(2000000);
        edit.commit();
        Archive::EditTransaction fill(0);
        const auto edited = Archive::editObject<Timeline>(made->objectId(), 0);
        TimelineChangeSet changes;
        // Element 3, for example, runs from 3000 to 3500, so a gap of 500 follows each element.
        for (int i = 0; i < 1000; ++i) {
            TimelineEl content;
            content.setKind(100);
            content.targets = {FixOrGroupKey(benchRow)};
            VastelOperations::addTimelineElement(*edited, content, i * 1000, i * 1000 + 500, 0, 0, -1, -1, changes);
        }
        fill.commit();
        return made->objectId();
    }();
    return id;
}

// Calls per pass, the same for both sides, so the ratio of two passes is also that of two single
// calls.
constexpr int Calls = 10000;

void BM_HitTestCachedRow(benchmark::State &state)
{
    OneRow rows;
    rows.setLogicalDpi(96);
    rows.setTimeline(quint32(rowTimeline()));
    // A copy of the row's boundaries, taken once before timing, so the reference measures the
    // search alone and not how the model gets at them.
    const TimelineRowModel::Boundaries reference = *rows.rowBoundaries(benchRow);
    const double mapSeconds = BenchProject::bestSeconds(
        [&] {
            // Positions rise in steps of 97, and the last is 9999 * 97 = 969903, so they sweep
            // nearly the whole filled part, hitting both elements and gaps.
            for (int i = 0; i < Calls; ++i)
                benchmark::DoNotOptimize(reference.lower_bound((i * 97) % 1000000));
        },
        5);
    for (auto _ : state) {
        for (int i = 0; i < Calls; ++i)
            benchmark::DoNotOptimize(rows.hitTest(benchRow, (i * 97) % 1000000, 1.0));
    }
    // Measured a second time in the same way as the map search, so the ratio compares two like
    // figures; the loop above only supplies the reported time.
    const double hitSeconds = BenchProject::bestSeconds(
        [&] {
            for (int i = 0; i < Calls; ++i)
                benchmark::DoNotOptimize(rows.hitTest(benchRow, (i * 97) % 1000000, 1.0));
        },
        5);
    state.counters["map_us"] = mapSeconds * 1e6;
    state.counters["hit_us"] = hitSeconds * 1e6;
    state.counters["ratio"] = hitSeconds / mapSeconds;
    state.SetLabel("10000 hit tests / 10000 lower_bound on the same map");
}
BENCHMARK(BM_HitTestCachedRow)->Unit(benchmark::kMicrosecond);

} // namespace
