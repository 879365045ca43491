/*
 * Compares computing a scene's display name on each request with fetching it through a lookup
 * object. Both benchmarks use the same scene in a shared database that is created on first use.
 * The cached benchmark also times both ways itself and reports their ratio as a counter.
 */
#include "lx_objects/display_names.h"
#include "lx_objects/integrations/caching_name_lookup.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// One named scene in a current database.
struct OneScene
{
    OneScene()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        // The direct name call is given only a scene id and no database, so the database has to be
        // made current.
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        auto *scene = new Scene;
        scene->id = UserObjectId(1, QStringLiteral("Evening"));
        scene->type = Scene::Static;
        Archive::ObjectPtr<Archive::ObjectBase> handle(scene, 0, 0);
        Archive::addObject(Scene::ARRAY_ID, id, handle, db);
        edit.commit();
    }
    ~OneScene() { Archive::deleteDatabase(db); }

    uint32_t db = 0;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
};

OneScene &scene()
{
    static OneScene shared;
    return shared;
}

// The reference: the display name computed on every request.
void BM_SceneNameDirect(benchmark::State &state)
{
    const qint32 id = qint32(scene().id);
    for (auto _ : state)
        benchmark::DoNotOptimize(DisplayNames::sceneName(id));
}
BENCHMARK(BM_SceneNameDirect);

// Returns the total seconds for all the calls, not the time of one.
template <class F> double nameSeconds(int count, F &&call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(call());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints how many times slower the direct name is, measured in this run.
void BM_SceneNameCached(benchmark::State &state)
{
    const uint32_t id = scene().id;
    SceneNameLookup lookup;
    // One request ahead of the timed loop keeps the cost of the first lookup out of the
    // measurement.
    lookup.name(id, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.name(id, 0));
    // Both ways run the same number of calls, so their total times can be divided directly. These
    // runs come after the state loop and do not count towards its time.
    const int count = 200000;
    const double cached = nameSeconds(count, [&] { return lookup.name(id, 0); });
    const double direct = nameSeconds(count, [&] { return DisplayNames::sceneName(qint32(id)); });
    // With 0.02 s cached and 0.4 s direct the counter shows 20. A cached time of 0 gives 0 instead
    // of a division by zero.
    state.counters["direct_over_cached"] = benchmark::Counter(cached > 0 ? direct / cached : 0);
}
BENCHMARK(BM_SceneNameCached);

} // namespace
