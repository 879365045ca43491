// What the mouse costs on a full plan (4000 fixture instances in 30 spaces,
// the project's 150 scenes), each against a reference of the same run
// ("x_ref" is the time over the reference's):
// - one hover step, the pick of kinds 15 at a point and the tracker of the
//   object under the mouse, against QGraphicsScene::items at the same point
//   on a plain scene of as many rectangle items;
// - one live rubber-band step across the instances, with the selection it
//   changes mirrored onto the items, against QGraphicsScene::items of the
//   same rectangle on the plain scene and a 4000-bit set difference.
// The plain scene keeps no item index, as the plan keeps none.

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "bench_environment.h"

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using PlanBenchClock = BenchProject::Clock;

constexpr int planBenchSpaces = 30; // 6 x 5 spaces of 1000 mm, the project space around them
constexpr int planBenchInstances = 4000;
constexpr int planBenchScenes = 150;

// Where the i-th instance sits: 4000 in a 80 x 50 grid of 60 mm cells.
QPointF planBenchInstancePoint(int i)
{
    return QPointF(30 + 60 * (i % 100), 30 + 60 * (i / 100));
}

char g_planInteractionName[] = "orbisk_shell_bench";
char *g_planInteractionArgv[] = {g_planInteractionName, nullptr};

// The project, the plan over it and the plain scene, made once per
// benchmark inside its own application object, as the other benchmarks of
// this program make theirs.
struct PlanBench
{
    PlanBench()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(0);
        ensureProjectDefaults(db);
        if (!Archive::getObject<Layout>(0, 0))
            Archive::addNewObject<Layout>(0)->canvas.size = QSize(6200, 5200);
        auto space = [](Archive::ObjectId parent, const QRectF &rect) {
            const auto made = Archive::addNewObject<Space>(0);
            made->location.spaceId = parent;
            made->location.position = rect.topLeft();
            const QRectF local(QPointF(), rect.size());
            made->outline = {local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft()};
            return made->objectId();
        };
        const Archive::ObjectId root = space(0xFFFFFFFFu, QRectF(0, 0, 6000, 5000));
        std::vector<Archive::ObjectId> rooms;
        for (int i = 0; i + 1 < planBenchSpaces; ++i)
            rooms.push_back(space(root, QRectF(1000 * (i % 6), 1000 * (i / 6), 1000, 1000)));
        for (int i = 0; i < planBenchInstances; ++i) {
            const auto made = Archive::addNewObject<FixtureInstance>(0);
            made->fixture = Archive::ObjectId(i % 2000);
            made->location.spaceId = root;
            made->location.position = planBenchInstancePoint(i);
            made->width = made->height = 40;
        }
        for (int i = 0; i < planBenchScenes; ++i) {
            const auto made = Archive::addNewObject<Scene>(0);
            made->type = Scene::Static;
            made->location.spaceId = rooms[size_t(i) % rooms.size()];
            made->location.position = QPointF(500, 500);
        }
        edit.commit();
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();

        contexts = std::make_unique<LumekContextManager>(nullptr);
        selection = std::make_unique<LumekSelectionManager>(nullptr, contexts.get());
        transforms = std::make_unique<SpaceTransformCache>(0);
        LumekPlanServices services;
        services.transforms = transforms.get();
        services.selection.selection = selection.get();
        services.selection.contexts = contexts.get();
        services.itemUnderMouse = &underMouse;
        plan = std::make_unique<LumekPlanScene>(services);
        plan->rebuild();
        QObject::connect(selection.get(), &SelectionManager::selectionChanged, plan.get(),
                         &LumekPlanScene::onSelectionChanged);

        // The plain scene: as many rectangles where the plan's items are.
        const QList<QGraphicsItem *> items = plan->items();
        plain = std::make_unique<QGraphicsScene>(plan->sceneRect());
        // The plan keeps no item index; neither does the reference.
        plain->setItemIndexMethod(QGraphicsScene::NoIndex);
        for (const QGraphicsItem *item : items)
            plain->addRect(item->sceneBoundingRect());
        plainCount = items.size();
    }

    ~PlanBench()
    {
        plan.reset();
        plain.reset();
        selection.reset();
        transforms.reset();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    uint32_t db = 0;
    ItemUnderMouse underMouse;
    std::unique_ptr<LumekContextManager> contexts;
    std::unique_ptr<LumekSelectionManager> selection;
    std::unique_ptr<SpaceTransformCache> transforms;
    std::unique_ptr<LumekPlanScene> plan;
    std::unique_ptr<QGraphicsScene> plain;
    int plainCount = 0;
};

PlanBench *g_planBench = nullptr;

PlanBench &planBench()
{
    return *g_planBench;
}

// Alternating between an instance and a scene, so the tracker changes.
QPointF planBenchHoverPoint(uint64_t step)
{
    return step % 2 ? planBenchInstancePoint(1234) : QPointF(2500, 1500);
}

void planBenchHover(uint64_t step)
{
    PlanBench &bench = planBench();
    QGraphicsItem *item = bench.plan->itemAt(planBenchHoverPoint(step), 15);
    if (item && item->type() == LumekPlanFixtureItem::Type)
        bench.underMouse.setFixture(static_cast<LumekPlanFixtureItem *>(item)->fixtureId());
    else if (item && item->type() == LumekPlanSceneItem::Type)
        bench.underMouse.setScene(static_cast<LumekPlanSceneItem *>(item)->sceneId());
    else
        bench.underMouse.clear();
}

void planBenchPlainItems(uint64_t step)
{
    benchmark::DoNotOptimize(planBench().plain->items(planBenchHoverPoint(step)));
}

// The band grows and shrinks over a fifth of the instances.
QPointF planBenchBandCorner(uint64_t step)
{
    return QPointF(100 + 600 * double(step % 8), 3100);
}

bitvector planBenchLastHits(planBenchInstances);

void planBenchBandReference(uint64_t step)
{
    const QList<QGraphicsItem *> found = planBench().plain->items(QRectF(QPointF(0, 0), planBenchBandCorner(step)));
    bitvector hits(planBenchInstances);
    for (int i = 0; i < found.size() && i < planBenchInstances; ++i)
        hits.setBit(uint32_t(i), false);
    benchmark::DoNotOptimize(bitvector::difference(hits, planBenchLastHits));
    planBenchLastHits = hits;
}

double planBenchSeconds(void (*step)(uint64_t))
{
    uint64_t n = 0;
    return BenchProject::bestSeconds([&] { step(n++); }, 50);
}

template <void (*Step)(uint64_t), void (*Reference)(uint64_t)> void planBenchRun(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_planInteractionArgv);
    PlanBench bench;
    g_planBench = &bench;
    const double reference = planBenchSeconds(Reference);
    uint64_t n = 0;
    const auto start = PlanBenchClock::now();
    for (auto _ : state)
        Step(n++);
    const double seconds = std::chrono::duration<double>(PlanBenchClock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
    state.counters["items"] = bench.plainCount;
    g_planBench = nullptr;
}

void planBenchBand(uint64_t step)
{
    PlanBench &bench = planBench();
    bench.plan->selectionController()->rubberBand()->select(QPointF(0, 0), planBenchBandCorner(step), Qt::NoModifier,
                                                           RubberBandSelector::Live);
}

[[maybe_unused]] const bool planBenchRegistered = [] {
    benchmark::RegisterBenchmark("PlanHoverPlainItemsReference", planBenchRun<planBenchPlainItems, planBenchPlainItems>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlanHoverStep", planBenchRun<planBenchHover, planBenchPlainItems>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlanRubberBandReference", planBenchRun<planBenchBandReference, planBenchBandReference>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlanRubberBandStep", planBenchRun<planBenchBand, planBenchBandReference>)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
