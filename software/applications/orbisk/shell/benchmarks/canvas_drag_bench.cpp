// One step of a canvas drag of 500 selected fixture instances over a plan of
// 4000 (the painter's moveTo: ghosts moved, the space and instance under
// the pointer found, the mode chosen), against moving 500 rectangle items
// on a plain scene of 4000. "x_ref" is the time over the reference's of the
// same run.

#include "bench_environment.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/benchmarks/bench_project.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Runs a fixture painter's canvas drag without a mouse, by replacing the call that would execute
// the drag with the benchmark loop itself. A database of fixtures and instances feeds the plan
// scene, the selection manager marks the first 500 instances, and the painter starts a drag of
// them. Inside that drag each iteration times one moveTo and then one step of the plain scene,
// both with the same step number. Times are added up by hand and reported as counters once the
// drag has returned.
constexpr int canvasDragInstances = 4000;
constexpr int canvasDragMoved = 500;
char g_canvasDragName[] = "orbisk_shell_bench";
char *g_canvasDragArgv[] = {g_canvasDragName, nullptr};

// A grid of 100 columns, 60 apart. Instance 499 stands at (5970, 270) and the last, 3999, at
// (5970, 2370), so the 500 moved ones fill the top five rows.
QPointF canvasDragPoint(int i) { return QPointF(30 + 60 * (i % 100), 30 + 60 * (i / 100)); }

// The pointer wanders over the project space, away from the start.
QPointF canvasDragStep(uint64_t step) { return QPointF(700 + 13 * double(step % 300), 900 + 7 * double(step % 200)); }

// The reference: 500 of 4000 rectangle items moved on a plain scene.
struct CanvasDragReference
{
    CanvasDragReference() : plain(QRectF(0, 0, 6200, 5200))
    {
        // Without an index the scene has no tree to keep up to date when items move, which leaves
        // the reference as the bare cost of setPos.
        plain.setItemIndexMethod(QGraphicsScene::NoIndex);
        for (int i = 0; i < canvasDragInstances; ++i) {
            QGraphicsRectItem *item = plain.addRect(QRectF(-20, -20, 40, 40));
            item->setPos(canvasDragPoint(i));
            if (i < canvasDragMoved)
                moved.push_back(item);
        }
    }
    void step(uint64_t at)
    {
        const QPointF offset = canvasDragStep(at);
        // The offset is added to the item's first position and not to its present one, so the
        // items do not drift away however many steps are run.
        for (int i = 0; i < canvasDragMoved; ++i)
            moved[size_t(i)]->setPos(canvasDragPoint(i) + offset);
    }
    QGraphicsScene plain;
    // Borrowed pointers: the scene owns the items that addRect makes.
    std::vector<QGraphicsRectItem *> moved;
};

void BM_CanvasDragMoveStep(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_canvasDragArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    // The calls below that pass 0 in place of db rely on this being the current database.
    Archive::setCurrentDatabase(db);
    bitvector moved(canvasDragInstances);
    {
        Archive::EditTransaction edit(0);
        ensureProjectDefaults(db);
        // The defaults may have made a layout already; one is added only if there is none. Its
        // size matches the reference scene's.
        if (!Archive::getObject<Layout>(0, 0))
            Archive::addNewObject<Layout>(0)->canvas.size = QSize(6200, 5200);
        const auto root = Archive::addNewObject<Space>(0);
        root->location.spaceId = 0xFFFFFFFFu;
        // Encloses all instances and the whole path of the pointer, whose farthest coordinates are
        // 4587 and 2293, so a step never leaves the space.
        root->outline = {QPointF(0, 0), QPointF(6000, 0), QPointF(6000, 5000), QPointF(0, 5000)};
        std::vector<Archive::ObjectId> fixtures;
        for (int i = 0; i < canvasDragInstances / 2; ++i)
            fixtures.push_back(Archive::addNewObject<Fixture>(0)->objectId());
        for (int i = 0; i < canvasDragInstances; ++i) {
            const auto made = Archive::addNewObject<FixtureInstance>(0);
            // There are half as many fixtures as instances, so two share each one: instances 0 and
            // 2000 have the same fixture.
            made->fixture = fixtures[size_t(i) % fixtures.size()];
            made->location.spaceId = root->objectId();
            made->location.position = canvasDragPoint(i);
            made->width = made->height = 40;
            if (i < canvasDragMoved)
                moved.setBit(uint32_t(made->objectId()), true);
        }
        edit.commit();
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();
    }
    CanvasDragReference reference;
    double referenceSeconds = 0;

    ItemUnderMouse underMouse;
    LumekContextManager contexts(nullptr);
    LumekSelectionManager selection(nullptr, &contexts);
    SpaceTransformCache transforms(0);
    LumekPlanServices planServices;
    // These are plain pointers to local objects. All of them are declared before the plan, so they
    // are destroyed after it.
    planServices.transforms = &transforms;
    planServices.selection.selection = &selection;
    planServices.selection.contexts = &contexts;
    planServices.itemUnderMouse = &underMouse;
    LumekPlanScene plan(planServices);
    plan.rebuild();
    // Connected before the selection is made, or the scene would miss the one change it has to
    // show.
    QObject::connect(&selection, &SelectionManager::selectionChanged, &plan, &LumekPlanScene::onSelectionChanged);
    selection.selectFixtureInstances(moved, SelectionManager::Add | SelectionManager::ClearFirst);

    double seconds = 0;
    uint64_t iterations = 0;
    // The drag's function needs the painter, but the painter is constructed from the services that
    // hold that function. The pointer closes the circle: it is set right after construction and
    // before the drag starts.
    FixturePainter *painterOf = nullptr;
    FixturePainterServices services;
    services.scene = [&] { return &plan; };
    services.selection = [&] { return &selection; };
    services.transforms = [&] { return &transforms; };
    services.itemUnderMouse = [&] { return &underMouse; };
    services.contexts = [&] { return &contexts; };
    // Refuses every command and lets it be destroyed, so the drag adds nothing to an undo stack.
    services.push = [](std::unique_ptr<ArchiveCommand>) { return false; };
    // The drag's own loop: each of its moves is one step.
    services.execDrag = [&](QDrag *, Qt::DropActions, Qt::DropAction) {
        // Each step is timed beside one reference step, so both meet the
        // same load.
        uint64_t step = 0;
        // Runs within startCanvasDrag, further down. If the painter never gets as far as executing
        // a drag, this loop does not run, iterations stays 0 and the benchmark reports an error
        // instead of a ratio.
        for (auto _ : state) {
            auto start = BenchProject::Clock::now();
            painterOf->moveTo(canvasDragStep(step), Qt::NoModifier);
            seconds += std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
            start = BenchProject::Clock::now();
            // Counts up only after both sides have used the number. Step 0 is (700, 900) for both,
            // and the path repeats after 600 steps.
            reference.step(step++);
            referenceSeconds += std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
        }
        iterations = step;
        // Tells the painter that nothing was dropped.
        return Qt::IgnoreAction;
    };
    FixturePainter painter(services, nullptr);
    painterOf = &painter;
    plan.setFixturePainter(&painter);
    plan.setInteraction(LumekPlanScene::DragFixtures);
    painter.startCanvasDrag(canvasDragPoint(0), &plan);
    plan.setInteraction(0);
    if (iterations == 0) {
        state.SkipWithError("the canvas drag did not start");
    } else {
        state.counters["x_ref"] = seconds / referenceSeconds;
        state.counters["step_us"] = seconds / double(iterations) * 1e6;
        state.counters["reference_us"] = referenceSeconds / double(iterations) * 1e6;
    }
    // The painter is declared after the plan and so is destroyed first; the plan must not keep a
    // pointer to it.
    plan.setFixturePainter(nullptr);
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
// The time the library prints covers both the drag step and the reference step, since no manual
// time is set. The cost of the drag alone is in step_us.
BENCHMARK(BM_CanvasDragMoveStep)->Unit(benchmark::kMicrosecond);

} // namespace
