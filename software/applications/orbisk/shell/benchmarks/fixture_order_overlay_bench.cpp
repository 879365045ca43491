// One redraw of the fixture order overlay (its nodes and lines made again
// after an order change) for 500 order numbers over 2000 instances, four
// instances to a number, against adding and removing 2500 line items in a
// plain scene ("x_ref" is the time over the reference's of the same run).
// Both scenes keep no item index, as the plan keeps none; each polishes its
// new items as the event loop would between two redraws.

#include "bench_environment.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/fixture_order_items.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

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
#include <QGraphicsLineItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Fills a project database with one space and its fixtures, drives the state machine into fixture
// order editing, and then times that editor's plan against a plain scene. The database has to be
// current and committed before the machine, managers, editor and plan are built on it. Each timed
// round emits the editor's change signal, delivers the calls this queues on the plan, and then
// runs the line reference. Two running sums carry the results to the counters. At the end the
// machine is stopped before the database is deleted.
constexpr int orderOverlayInstances = 2000;
constexpr int orderOverlaySteps = 500;
constexpr int orderOverlayLines = 2500;
char g_orderOverlayName[] = "orbisk_shell_bench";
char *g_orderOverlayArgv[] = {g_orderOverlayName, nullptr};

// Lays the points out in rows of 50, 60 apart, starting at 30. Index 49 gives (2970, 30), index 50
// starts the next row at (30, 90), and the last index, 1999, gives (2970, 2370), so every instance
// lies inside the space's outline of 3100 by 2500.
QPointF orderOverlayPoint(int i) { return QPointF(30 + 60 * (i % 50), 30 + 60 * (i / 50)); }

// One reference round: the lines added, polished as the event loop would
// between two redraws, and removed again.
void orderOverlayReferenceRound(QGraphicsScene &plain, std::vector<QGraphicsLineItem *> &lines)
{
    for (int i = 0; i < orderOverlayLines; ++i) {
        auto *line = new QGraphicsLineItem(
            QLineF(orderOverlayPoint(i % orderOverlayInstances), orderOverlayPoint((i + 2) % orderOverlayInstances)));
        plain.addItem(line);
        lines.push_back(line);
    }
    // Delivers only the queued method calls of this scene. Without it the polishing would wait for
    // an event loop that never runs here, and the reference would leave out work that the redraw
    // side pays for.
    QCoreApplication::sendPostedEvents(&plain, QEvent::MetaCall);
    for (QGraphicsLineItem *line : lines) {
        // Removing an item hands its ownership back to the caller, so it has to be deleted here.
        plain.removeItem(line);
        delete line;
    }
    lines.clear();
}

void BM_FixtureOrderOverlayRedraw(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_orderOverlayArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    // Made current before the calls below that pass 0 instead of this database's id.
    Archive::setCurrentDatabase(db);
    Archive::ObjectId rootSpace = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(0);
        ensureProjectDefaults(db);
        // A layout is added only if the project defaults left none at index 0. Its canvas has the
        // same size as the plain scene's rectangle.
        if (!Archive::getObject<Layout>(0, 0))
            Archive::addNewObject<Layout>(0)->canvas.size = QSize(3200, 2600);
        const auto root = Archive::addNewObject<Space>(0);
        root->location.spaceId = 0xFFFFFFFFu;
        root->outline = {QPointF(0, 0), QPointF(3100, 0), QPointF(3100, 2500), QPointF(0, 2500)};
        rootSpace = root->objectId();
        for (int i = 0; i < orderOverlayInstances; ++i) {
            const auto fixture = Archive::addNewObject<Fixture>(0);
            // Integer division gives four fixtures in a row the same number, counted from 1:
            // indices 0 to 3 get 1, 4 to 7 get 2, and 1999 gets 500.
            fixture->setFixtureLastWord(quint32(i / (orderOverlayInstances / orderOverlaySteps) + 1));
            const auto made = Archive::addNewObject<FixtureInstance>(0);
            made->fixture = fixture->objectId();
            made->location.spaceId = rootSpace;
            made->location.position = orderOverlayPoint(i);
            made->width = made->height = 40;
        }
        edit.commit();
        // Usage types are registered in a transaction of their own, once the objects are
        // committed.
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();
    }
    LumekStateMachine machine(nullptr);
    machine.start();
    // A state machine starts only when its queued calls are delivered, and no event loop runs
    // here. Each step is therefore flushed before the next one relies on it.
    flushQueuedCalls(&machine);
    postOpenProject(&machine);
    flushQueuedCalls(&machine);
    ItemUnderMouse underMouse;
    LumekContextManager contexts(&machine);
    LumekSelectionManager selection(&machine, &contexts);
    SpaceTransformCache transforms(db);
    FixtureOrderEditorServices orderServices;
    // Handed over as a callback that captures the local by reference, so the selection manager
    // must outlive every call to it.
    orderServices.selection = [&] { return &selection; };
    orderServices.machine = &machine;
    orderServices.state = qobject_cast<CommittableState *>(machine.editFixtureOrder());
    orderServices.transforms = &transforms;
    orderServices.dbId = db;
    FixtureOrderEditor editor(orderServices);
    LumekPlanServices planServices;
    planServices.transforms = &transforms;
    planServices.dbId = db;
    planServices.stateMachine = &machine;
    planServices.selection.selection = &selection;
    planServices.selection.contexts = &contexts;
    planServices.selection.fixtureOrderEditor = &editor;
    planServices.selection.fixtureOrderActive = [&] { return machine.editFixtureOrder()->active(); };
    planServices.itemUnderMouse = &underMouse;
    LumekPlanScene plan(planServices);
    plan.rebuild();
    // The search is recursive, so nested states are found as well. They are connected before the
    // event below switches to order editing, so that the plan can follow that change.
    const QList<QAbstractState *> states = machine.findChildren<QAbstractState *>();
    plan.connectStates(std::vector<QAbstractState *>(states.begin(), states.end()));
    selection.setActiveSpace(rootSpace);
    // The machine takes ownership of the posted event. The flush makes it act on the event, and
    // the next line delivers the calls this left queued for the plan.
    machine.postEvent(new QEvent(ActivateFixtureOrderEditorType::eventType()));
    flushQueuedCalls(&machine);
    QCoreApplication::sendPostedEvents(&plan, QEvent::MetaCall);
    QGraphicsScene plain(QRectF(0, 0, 3200, 2600));
    plain.setItemIndexMethod(QGraphicsScene::NoIndex);
    std::vector<QGraphicsLineItem *> lines;
    lines.reserve(orderOverlayLines);
    const FixtureOrderItems &overlay = plan.fixtureOrderItems();
    // Measuring is worthwhile only with the full load: one marker for each of the 2000 instances
    // and 500 steps in the sequence. Otherwise the run is reported as an error, and the teardown
    // below still takes place.
    if (!editor.isActive() || overlay.markers().size() != size_t(orderOverlayInstances) ||
        editor.orderSequence().size() != size_t(orderOverlaySteps)) {
        state.SkipWithError("the order overlay did not show every step");
    } else {
        // Taken once, outside the timing, so each emission carries the same set of fixtures.
        const bitvector fixtures = editor.fixtures();
        double seconds = 0, reference = 0;
        // Each redraw is timed beside one reference round, so both meet the
        // same load.
        for (auto _ : state) {
            auto start = BenchProject::Clock::now();
            emit editor.orderChanged(fixtures);
            // Part of the timed work, since the signal may only queue the redraw. Stopping the
            // clock before this line would miss whatever was put off.
            QCoreApplication::sendPostedEvents(&plan, QEvent::MetaCall);
            seconds += std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
            start = BenchProject::Clock::now();
            orderOverlayReferenceRound(plain, lines);
            reference += std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
        }
        // The ratio of the sums equals the ratio of the means, as both sides ran equally often: 6
        // s against 3 s gives 2. The time the benchmark itself reports covers both sides together,
        // so the counters are what tell them apart.
        state.counters["x_ref"] = seconds / reference;
        state.counters["redraw_ms"] = seconds / double(state.iterations()) * 1e3;
        state.counters["reference_ms"] = reference / double(state.iterations()) * 1e3;
        state.counters["chain_items"] = double(overlay.chain().size());
    }
    // Stopping is queued just like starting, so it is flushed while the database still exists.
    machine.stop();
    flushQueuedCalls(&machine);
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_FixtureOrderOverlayRedraw)->Unit(benchmark::kMillisecond);

} // namespace
