// What a rebuild of the plan costs: 4000 fixture instances spread over 30
// nested spaces made into items, against adding 4000 plain rectangle items
// to a plain graphics scene (the reference of the same run; "x_ref" is the
// time over the reference's).

#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Both the plan and the plain scene take their item count from this constant, so x_ref compares
// the same number of items.
constexpr int PlanBenchInstances = 4000;
constexpr int PlanBenchSpaces = 30;
// QApplication keeps using the argument array while it lives, so the name and the null-terminated
// array are globals rather than locals.
char g_planBenchName[] = "orbisk_shell_bench";
char *g_planBenchArgv[] = {g_planBenchName, nullptr};

// Fills a new database, makes it the current one and returns its id. The caller owns it and has to
// delete it and reset the current database, as BM_PlanSceneRebuild does at its end.
uint32_t planBenchProject()
{
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        if (!Archive::getObject<Layout>(0, db))
            Archive::addNewObject<Layout>(db)->canvas.size = QSize(100000, 100000);
        // Space 0 the project space; 29 spaces nested in a chain of threes.
        for (int s = 0; s < PlanBenchSpaces; ++s) {
            const auto space = Archive::addNewObject<Space>(db);
            // Integer division picks the parent: spaces 1 and 2 go into 0, spaces 3 to 5 into 1,
            // and space 29 into 9, then 3, 1 and 0. A parent's number is lower than its child's,
            // so it has been created by the time it is named.
            space->location.spaceId = s == 0 ? 0xFFFFFFFF : quint32(s / 3);
            space->location.position = s == 0 ? QPointF() : QPointF(10, 10);
            space->outline = {QPointF(0, 0), QPointF(90000, 0), QPointF(90000, 90000), QPointF(0, 90000), QPointF(0, 0)};
        }
        for (int i = 0; i < PlanBenchInstances; ++i) {
            const auto instance = Archive::addNewObject<FixtureInstance>(db);
            // Instances are dealt out in turn: 4000 over 30 leaves 10 over, so spaces 0 to 9 get
            // 134 and the others 133.
            instance->location.spaceId = quint32(i % PlanBenchSpaces);
            // Rows of 60 at a pitch of 50: the last instance, 3999, is in column 39 of row 66, at
            // (2050, 3400), well inside the outline.
            instance->location.position = QPointF(100 + (i % 60) * 50, 100 + (i / 60) * 50);
        }
        edit.commit();
    }
    Archive::EditTransaction index(db);
    UsageTracker::registerUsageTypes(db);
    index.commit();
    return db;
}

// Takes the fastest of five batches, which keeps a batch slowed by other work on the machine out
// of the ratio. The clock starts after the scene is made and is read before it is destroyed, so
// only making, placing and adding the items counts.
double planBenchReferenceSeconds()
{
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        QGraphicsScene scene;
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < PlanBenchInstances; ++i) {
            auto *item = new QGraphicsRectItem(-5, -5, 10, 10);
            item->setPos(100 + (i % 60) * 50, 100 + (i / 60) * 50);
            // The scene takes ownership here and deletes the items at the end of the batch.
            scene.addItem(item);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_PlanSceneRebuild(benchmark::State &state)
{
    // Has to be set before the QApplication is constructed, since that is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QApplication app(argc, g_planBenchArgv);
    const uint32_t db = planBenchProject();
    const double reference = planBenchReferenceSeconds();
    SpaceTransformCache transforms(db);
    LumekPlanServices services;
    services.transforms = &transforms;
    services.dbId = db;
    LumekPlanScene scene(services);
    double total = 0;
    for (auto _ : state) {
        // Emptied before the clock starts, so an iteration can't reuse transforms cached by the
        // one before.
        transforms.clear();
        const auto start = std::chrono::steady_clock::now();
        scene.rebuild();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        // Clearing comes after the clock was read, so removing the items isn't charged to the
        // rebuild.
        scene.clear();
    }
    // The mean rebuild over the best reference batch: 20 iterations totalling 0.4 s are 20 ms
    // each, which against a reference of 5 ms gives 4.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_PlanSceneRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
