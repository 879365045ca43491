// Zoom and scroll of a full plan, from the wheel event to the last pixels of
// the repaint: 2000 fixtures of a one-cell model in 25 rooms, shown by the
// plan's own scene and view offscreen, against a plain graphics view of as
// many rectangles in the same layout (the reference of the same run). Each
// prints the median and the 90th percentile of a zoom step and of a scroll
// step, and the median of a full repaint at the fitted view; the plan's run
// also prints its ratios to the reference.

#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "bench_environment.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/plan_view.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using ZoomClock = std::chrono::steady_clock;

constexpr int ZoomBenchFixtures = 2000;
constexpr int ZoomBenchRooms = 25; // 5 x 5 rooms of 2000 mm
// Zoom and scroll steps per round; repaints take a third of it. Over the three rounds of measure
// that gives 180 zooms, 180 scrolls and 60 repaints.
constexpr int ZoomBenchSteps = 60;
const QSize ZoomBenchViewport(1280, 800);

char g_zoomBenchName[] = "orbisk_shell_bench";
char *g_zoomBenchArgv[] = {g_zoomBenchName, nullptr};

// 80 fixtures a room, in a grid of 10 x 8 at 200 mm.
QPointF zoomBenchRoomCorner(int room)
{
    // Rooms are numbered row by row: room 7 is column 2 of row 1, with its corner at (4000, 2000).
    return QPointF(2000 * (room % 5), 2000 * (room / 5));
}

// The position relative to the room's corner. Callers put fixture i in room i % 25, so i / 25 is
// its place within that room: the last one, 1999, has place 79 and sits at (1900, 1600).
QPointF zoomBenchInRoom(int i)
{
    const int n = i / ZoomBenchRooms;
    return QPointF(100 + 200 * (n % 10), 200 + 200 * (n / 10));
}

// All times are in milliseconds, as timedStep returns them.
struct ZoomFigures
{
    double zoomMedian = 0;
    double zoomP90 = 0;
    double scrollMedian = 0;
    double scrollP90 = 0;
    double repaintMedian = 0;
};

// Carries the plain view's result over to BM_PlanZoomAndScroll, which runs later in the same
// process. It stays all zero if the plain benchmark was not run.
ZoomFigures g_plainFigures;

// Takes the values by copy, so sorting leaves the caller's vector in its order. No values give 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest position without interpolating: of 180 values the median is index 90
    // and the 90th percentile is index 161. The upper bound keeps the index inside the vector.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// sendEvent delivers the event before it returns, so the view has handled the wheel by then; the
// painting it asks for is left to the event loop pass in timedStep.
void wheel(QGraphicsView &view, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(ZoomBenchViewport.width() / 2.0, ZoomBenchViewport.height() / 2.0);
    QWheelEvent event(at, view.viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

// One step: the input, then one pass of the event loop, which paints what
// the input left to paint, as the program's loop would.
double timedStep(const std::function<void()> &input)
{
    const auto start = ZoomClock::now();
    input();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(ZoomClock::now() - start).count() * 1e3;
}

// Zoom in and out again round the fitted view, scroll down and up again,
// and repaint the fitted view as it stands.
ZoomFigures measure(QGraphicsView &view, const std::function<void(int)> &zoom, const std::function<void()> &fit)
{
    // Runs the same sequence for both views; only zoom and fit differ and are passed in. The view
    // must already be shown at its final size. Each phase starts from a fit made outside
    // timedStep, so neither the fit nor the state left by the previous phase enters the figures.
    ZoomFigures figures;
    std::vector<double> zooms, scrolls, repaints;
    for (int round = 0; round < 3; ++round) {
        fit();
        for (int i = 0; i < ZoomBenchSteps; ++i) {
            // Five steps in, then five out, six times over in 60 steps, so the view keeps
            // returning towards the fitted scale instead of drifting off to one end.
            const int direction = (i / 5) % 2 == 0 ? 120 : -120;
            zooms.push_back(timedStep([&] { zoom(direction); }));
        }
        fit();
        // Scrolling is measured two zoom steps closer than the fitted view. These steps are
        // untimed, and the event pass after them paints what they left, or the first scroll step
        // would pay for it.
        zoom(120);
        zoom(120);
        QCoreApplication::processEvents();
        for (int i = 0; i < ZoomBenchSteps; ++i) {
            // A negative delta scrolls down, so each group of ten steps goes down five and comes
            // back up five.
            const int direction = (i / 5) % 2 == 0 ? -120 : 120;
            scrolls.push_back(timedStep([&] { wheel(view, direction, Qt::NoModifier); }));
        }
        fit();
        // repaint() paints at once instead of queueing an update, so each call is a whole viewport
        // paint with the scale and position unchanged.
        for (int i = 0; i < ZoomBenchSteps / 3; ++i)
            repaints.push_back(timedStep([&] { view.viewport()->repaint(); }));
    }
    figures.zoomMedian = percentile(zooms, 0.5);
    figures.zoomP90 = percentile(zooms, 0.9);
    figures.scrollMedian = percentile(scrolls, 0.5);
    figures.scrollP90 = percentile(scrolls, 0.9);
    figures.repaintMedian = percentile(repaints, 0.5);
    return figures;
}

void report(benchmark::State &state, const ZoomFigures &figures)
{
    state.counters["zoom_med_ms"] = figures.zoomMedian;
    state.counters["zoom_p90_ms"] = figures.zoomP90;
    state.counters["scroll_med_ms"] = figures.scrollMedian;
    state.counters["scroll_p90_ms"] = figures.scrollP90;
    state.counters["repaint_ms"] = figures.repaintMedian;
}

// The event pass lets the show and resize take effect, so that the first fit works with the real
// viewport size.
void showView(QGraphicsView &view)
{
    view.resize(ZoomBenchViewport);
    view.show();
    QCoreApplication::processEvents();
}

// Five rooms of 2000 each way.
const QRectF ZoomBenchPlan(0, 0, 10000, 10000);

void BM_PlainViewZoomAndScroll(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_zoomBenchArgv);
    // The scene rectangle reaches 20000 beyond the plan on every side, from -20000 to 30000, which
    // leaves the view room to scroll at any scale used here.
    QGraphicsScene scene(ZoomBenchPlan.adjusted(-20000, -20000, 20000, 20000));
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    for (int room = 0; room < ZoomBenchRooms; ++room)
        scene.addRect(QRectF(zoomBenchRoomCorner(room), QSizeF(2000, 2000)));
    for (int i = 0; i < ZoomBenchFixtures; ++i) {
        // Centred on the item's origin, so setPos places the middle of the square. A pen of width
        // 0 is cosmetic: it stays one pixel wide at every zoom.
        auto *item = scene.addRect(QRectF(-20, -20, 40, 40), QPen(Qt::black, 0), QBrush(Qt::white));
        item->setPos(zoomBenchRoomCorner(i % ZoomBenchRooms) + zoomBenchInRoom(i));
    }
    QGraphicsView view(&scene);
    view.setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    showView(view);
    auto fit = [&] {
        // fitInView replaces the view's scale, whatever the steps before it did.
        view.fitInView(ZoomBenchPlan, Qt::KeepAspectRatio);
        QCoreApplication::processEvents();
    };
    auto zoom = [&](int delta) {
        // The factors are reciprocal, 1.25 x 0.8 = 1, so five steps in and five out end at the
        // scale they began with. The view is scaled directly because a plain QGraphicsView only
        // scrolls on a wheel event.
        const double factor = delta > 0 ? 1.25 : 0.8;
        view.scale(factor, factor);
    };
    for (auto _ : state)
        g_plainFigures = measure(view, zoom, fit);
    report(state, g_plainFigures);
}
BENCHMARK(BM_PlainViewZoomAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlanZoomAndScroll(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_zoomBenchArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        if (!Archive::getObject<Layout>(0, db))
            Archive::addNewObject<Layout>(db)->canvas.size = ZoomBenchPlan.size().toSize();
        const auto model = Archive::addNewObject<FixtureModel>(db);
        // Leaves the model with a single cell at (0, 0), matched by the one element with index 0
        // appended below.
        model->spec.geometry.clear();
        model->spec.geometry.append(qMakePair(0, 0));
        FixtureModelElement element;
        element.index = 0;
        model->elements.append(element);
        auto space = [&](Archive::ObjectId parent, const QPointF &at, const QSizeF &size) {
            const auto made = Archive::addNewObject<Space>(db);
            made->location.spaceId = parent;
            made->location.position = at;
            const QRectF local(QPointF(), size);
            made->outline = {local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft()};
            return made->objectId();
        };
        const Archive::ObjectId root = space(0xFFFFFFFFu, QPointF(), ZoomBenchPlan.size());
        std::vector<Archive::ObjectId> rooms;
        for (int room = 0; room < ZoomBenchRooms; ++room)
            rooms.push_back(space(root, zoomBenchRoomCorner(room), QSizeF(2000, 2000)));
        for (int i = 0; i < ZoomBenchFixtures; ++i) {
            const auto fixture = Archive::addNewObject<Fixture>(db);
            fixture->setFixtureModel(model->objectId(), db);
            const auto instance = Archive::addNewObject<FixtureInstance>(db);
            instance->fixture = fixture->objectId();
            // The same i % 25 split and the same zoomBenchInRoom offset as in the plain view, so
            // both show one layout. Here the position is stored relative to the room, without the
            // room's corner.
            instance->location.spaceId = rooms[size_t(i % ZoomBenchRooms)];
            instance->location.position = zoomBenchInRoom(i);
            instance->width = instance->height = 40;
        }
        edit.commit();
    }
    {
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
    }
    {
        // This block ends before the database is deleted, so the view, the scene and the transform
        // cache are gone by then. Within it the order matters as well: services only points at
        // transforms, and the view shows plan, so each is declared after what it uses.
        SpaceTransformCache transforms(db);
        LumekPlanServices services;
        services.transforms = &transforms;
        services.dbId = db;
        LumekPlanScene plan(services);
        plan.rebuild();
        // The program's view: zoom 1 to 100 per cent over its presets.
        Tarnix::PlanView view;
        view.setResizeAnchor(QGraphicsView::NoAnchor);
        view.setSceneRectMargin(2, 3);
        auto *controller = new Tarnix::PlanTransformController(&view);
        controller->setZoomLimits(1, 100);
        controller->zoomPresets = {1, 2, 5, 10, 20, 50, 100};
        controller->setZoom(100);
        view.setTransformController(controller);
        view.setScene(&plan);
        showView(view);
        auto fit = [&] {
            view.fitRect(ZoomBenchPlan);
            QCoreApplication::processEvents();
        };
        // Zoom goes in as a wheel event with Ctrl held, so the timing covers the view's own input
        // handling, which the plain view's direct scaling doesn't have.
        auto zoom = [&](int delta) { wheel(view, delta, Qt::ControlModifier); };
        ZoomFigures figures;
        for (auto _ : state)
            figures = measure(view, zoom, fit);
        report(state, figures);
        state.counters["items"] = plan.items().size();
        // With no plain run before this one the figures are zero, and the ratios are left out
        // rather than divided by zero.
        if (g_plainFigures.zoomMedian > 0) {
            state.counters["zoom_x_plain"] = figures.zoomMedian / g_plainFigures.zoomMedian;
            state.counters["scroll_x_plain"] = figures.scrollMedian / g_plainFigures.scrollMedian;
            state.counters["repaint_x_plain"] = figures.repaintMedian / g_plainFigures.repaintMedian;
        }
    }
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
// Registered after the plain benchmark, and so by default run after it, which is what fills
// g_plainFigures in time. One iteration is enough, as measure repeats its steps itself.
BENCHMARK(BM_PlanZoomAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
