// A rubber band over 4000 fixture instances in one batch: the selection
// manager selects them with their 1000 fixtures and those fixtures'
// elements, against setting the same 4000 bits in a plain bit set (the
// reference, same run). Aim: well under one 16 ms frame.
#include "bench_environment.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_gui/operations/fixture_creation.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Times one selection of up to 4000 fixture instances against copying 4000 bits one by one.
// fillProject creates the fixtures and returns their instances as a bit set indexed by object id,
// which the selection manager then takes in a single call. The two benchmarks share
// g_referenceSeconds: the plain one writes it and the rubber band one reads it, so the plain one
// has to run first for the ratio to appear.
constexpr int BandFixtures = 1000;
constexpr int InstancesPerFixture = 4;

char g_bandName[] = "orbisk_shell_bench";
char *g_bandArgv[] = {g_bandName, nullptr};

// Mean seconds per iteration from the latest run of BM_PlainBitSet; stays 0 when a filter leaves
// that benchmark out.
double g_referenceSeconds = 0;

// 1000 one-element fixtures with four instances each; the open project's
// usage records follow the commit.
bitvector fillProject(uint32_t db)
{
    Archive::ObjectId model = Archive::INVALID_OBJECT;
    {
        // The model is committed in a transaction of its own, which is closed before the fixtures
        // that use its id are created.
        Archive::EditTransaction edit(db);
        auto *record = new FixtureModel;
        record->spec.key = FixtureModelKey(9, 1, 0);
        FixtureModelElement element;
        PatchPointData point;
        point.channelCount = 1;
        element.patchPoints.append(point);
        record->elements.append(element);
        Archive::ObjectPtr<Archive::ObjectBase> handle(record, 0, 0);
        Archive::addObject(34, model, handle, db);
        edit.commit();
    }
    bitvector instances(4000);
    Archive::EditTransaction edit(db);
    for (int f = 0; f < BandFixtures; ++f) {
        const Archive::ObjectId fixture = VastelOperations::newFixture(model)->objectId();
        // Instances lie on a grid, the fixture number as x and 0 to 3 as y, so no two share a
        // position.
        for (int i = 0; i < InstancesPerFixture; ++i) {
            const Archive::ObjectId instance = VastelOperations::createFixtureInstance(
                fixture, QPointF(f, i), VastelOperations::FixtureInstanceTemplate());
            // The set has room for ids 0 to 3999. An instance with a higher id is still created
            // but left out of the band, so the band can hold fewer than 4000 bits.
            if (instance < instances.size())
                instances.set(instance);
        }
    }
    edit.commit();
    return instances;
}

void BM_PlainBitSet(benchmark::State &state)
{
    bitvector band(4000);
    for (uint32_t i = 0; i < 4000; ++i)
        band.set(i);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Constructed inside the timed span, so the reference includes allocating and zeroing the
        // set.
        bitvector selected(4000);
        // Walks the set bits with find_next until npos, so the reference pays for finding each bit
        // as well as for setting it.
        for (auto bit = band.find_first(); bit != bitvector::npos; bit = band.find_next(bit))
            selected.set(bit);
        benchmark::DoNotOptimize(selected);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_referenceSeconds = total / double(state.iterations());
}
BENCHMARK(BM_PlainBitSet)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RubberBandOf4000Instances(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_bandArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    // Filled once, before the loop, so every iteration selects the same instances.
    const bitvector band = fillProject(db);
    LumekSelectionManager manager(nullptr, nullptr);
    double total = 0;
    size_t instances = 0, fixtures = 0, elements = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        manager.selectFixtureInstances(band, SelectionManager::Replace);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        // Counted after the time is taken; the counters below report the last iteration's counts,
        // which show how much was really selected.
        instances = manager.selection(4).count();
        fixtures = manager.selection(2).count();
        elements = manager.selection(3).count();
        // Emptied so that the next iteration selects everything anew instead of replacing a
        // selection with an equal one.
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["instances"] = double(instances);
    state.counters["fixtures"] = double(fixtures);
    state.counters["elements"] = double(elements);
    // Both sides are seconds per iteration, whatever units the two benchmarks print: 2 ms over 20
    // microseconds gives 100. Without a reference the counter is left out, which also avoids
    // dividing by zero.
    if (g_referenceSeconds > 0)
        state.counters["ratio_to_bitset"] = total / double(state.iterations()) / g_referenceSeconds;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_RubberBandOf4000Instances)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
