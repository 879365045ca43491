// One universe checked on the controller assignment's unpatch page, on a
// project of 64 universes with 512 one-channel fixtures each (or as many as
// the fixture array holds), against summing the channel counts of the same
// patch entries in a plain loop in the same run. "x_ref" is the model's time
// over the reference's (aim: under 3).

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/assign_controller/assign_controller_helper_model.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Archive::ObjectId;

char g_assignBenchName[] = "assign_controller_bench";
char *g_assignBenchArgv[] = {g_assignBenchName, nullptr};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fills the universe array to 64 and patches 512 one-channel fixtures on
// each, or as many as the fixture array holds; answers the fixtures per
// universe, 0 on failure.
int buildProject(uint32_t db)
{
    ObjectId model = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        int present = 0;
        for (auto it = Archive::objects<Universe>(db); it.next();)
            ++present;
        for (int i = present; i < AssignControllerHelperModel::UniverseCapacity; ++i) {
            UniverseKey key;
            key.kind = UniverseKey::ArtNet;
            key.number = quint32(1000 + i);
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Universe(0, key), 0, 0);
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Universe::ARRAY_ID, id, handle, db);
        }
        FixtureModel made;
        made.spec.key = FixtureModelKey(9, 91, 0);
        made.spec.name = QStringLiteral("Bench pixel");
        FixtureModelElement element;
        PatchPointData point;
        point.channelCount = 1;
        element.patchPoints.append(point);
        made.elements.append(element);
        Archive::ObjectPtr<Archive::ObjectBase> handle(made.clone(), 0, 0);
        Archive::addObject(34, model, handle, db);
        edit.commit();
    }
    std::vector<ObjectId> universes;
    for (auto it = Archive::objects<Universe>(db); it.next();)
        universes.push_back(it.current()->objectId());
    if (universes.size() != size_t(AssignControllerHelperModel::UniverseCapacity))
        return 0;
    const int perUniverse = std::min<int>(512, int(Archive::arrayCapacity(Fixture::ARRAY_ID, db) / 64) - 1);
    Archive::EditTransaction edit(db);
    VastelOperations::PendingRebuild pending;
    PatchRecordContainer records;
    quint32 number = 1;
    for (ObjectId universe : universes) {
        for (int channel = 0; channel < perUniverse; ++channel) {
            const auto fixture = VastelOperations::newFixture(model);
            VastelOperations::setFixtureNumber(*fixture, number++, false);
            VastelOperations::addFixtureToDefaultGroup(*fixture, pending);
            records.patchFixture(fixture->objectId(), fixture->patchGroupIds(0).value(0, 0), universe,
                                 quint32(channel));
        }
    }
    VastelOperations::restorePatchesWithUsers(records, nullptr, pending);
    edit.commit();
    PatchCache::instance().rebuild();
    return perUniverse;
}

void BM_AssignModelUnpatchUniverse(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_assignBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    const int perUniverse = app.newProject() ? buildProject(uint32_t(app.project()->dbId())) : 0;
    if (perUniverse <= 0) {
        state.SkipWithError("no project");
        return;
    }
    QCoreApplication::processEvents();
    AssignControllerHelperModel model(app.engine());
    if (model.patchedTotal() <= 0) {
        state.SkipWithError("the patch was not counted");
        return;
    }
    const PatchRecordContainer &table = PatchCache::instance().records();
    double modelTotal = 0, referenceTotal = 0;
    quint32 universe = 0;
    for (auto _ : state) {
        universe = (universe + 1) % 64;
        const bool on = !model.isUniverseUnpatched(universe);
        auto start = std::chrono::steady_clock::now();
        bitvector unpatched = model.unpatchSet();
        unpatched[universe] = on;
        qint64 sum = 0;
        for (const PatchRecordContainer::Entry &entry : table)
            if (entry.universeId >= unpatched.size() || !unpatched.test(entry.universeId))
                sum += entry.channelCount;
        benchmark::DoNotOptimize(sum);
        referenceTotal += secondsSince(start);

        start = std::chrono::steady_clock::now();
        model.setUniverseUnpatched(universe, on);
        const double seconds = secondsSince(start);
        benchmark::DoNotOptimize(model.remainingTotal());
        state.SetIterationTime(seconds);
        modelTotal += seconds;
    }
    state.counters["x_ref"] = modelTotal / referenceTotal;
    state.counters["fixtures_per_universe"] = perUniverse;
    state.counters["patched_channels"] = model.patchedTotal();
    state.counters["reference_us"] = referenceTotal / double(state.iterations()) * 1e6;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_AssignModelUnpatchUniverse)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(64);

} // namespace
