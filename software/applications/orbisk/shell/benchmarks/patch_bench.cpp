// The patch model and view over a 1536-channel universe, each against the
// floor of the same work in the same run:
// - a rebuild of 1536 one-channel patches against building a vector of 1536
//   records from a std::map walk of the same entries (aim: under 3 times);
// - a repaint of the view at 1600 x 900 with 512 three-channel records and
//   the new-fixture ghost moving, against drawing the background pixmap and
//   512 rectangles (aim: under 4 times).
// "x_ref" is the model's or view's total time over the reference's.

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/widgets/patch_view.h"

#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_widgets/dpi_override.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using Archive::ObjectId;
using Clock = std::chrono::steady_clock;

char g_patchBenchName[] = "orbisk_shell_bench";
char *g_patchBenchArgv[] = {g_patchBenchName, nullptr};

// The clock is steady, so a change of the system time cannot distort a span.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A project with controller 0, one 1536-channel universe and `fixtures`
// fixtures of a one-element model of `channels` channels, patched end to end.
struct PatchBenchProject
{
    // Works in two transactions with the usage index built after each, then fills the patch cache
    // from the finished project. Callers choose fixtures x channels to fill the universe exactly:
    // 1536 x 1 or 512 x 3.
    PatchBenchProject(int fixtures, quint16 channels)
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        // Several calls below, such as newFixture and the patch cache's rebuild, are given no
        // database, so the current one must be set first.
        Archive::setCurrentDatabase(db);
        {
            Archive::EditTransaction edit(db);
            ensureProjectDefaults(db);
            // The controller is added under id 0, the id the universe below is constructed with.
            ObjectId controller = 0;
            add(Controller::ARRAY_ID, controller, new Controller);
            UniverseKey key;
            key.kind = UniverseKey::WvkSdi;
            key.number = 1;
            // The id goes in by reference. The member starts as INVALID_OBJECT and afterwards
            // names the new universe for the patches and for the benchmarks.
            add(Universe::ARRAY_ID, universe, new Universe(0, key));
            FixtureModel made;
            made.spec.key = FixtureModelKey(9, 1, 0);
            made.spec.name = QStringLiteral("Bench model");
            FixtureModelElement element;
            element.index = 0;
            PatchPointData point;
            point.channelCount = channels;
            element.patchPoints.append(point);
            made.elements.append(element);
            // made is a local variable, so a clone is handed over for the database to hold.
            add(34, model, made.clone());
            edit.commit();
        }
        // Called after the braces have ended the first transaction, since buildIndex opens one of
        // its own.
        buildIndex();
        {
            Archive::EditTransaction edit(db);
            VastelOperations::PendingRebuild pending;
            PatchRecordContainer records;
            // Fixtures are numbered from 1, while addresses count from 0 with no gaps. With three
            // channels, fixture 1 starts at 0, fixture 2 at 3 and fixture 512 at 1533, ending on
            // the last channel, 1535.
            for (int i = 0; i < fixtures; ++i) {
                const auto fixture = VastelOperations::newFixture(model);
                VastelOperations::setFixtureNumber(*fixture, quint32(i + 1), false);
                VastelOperations::addFixtureToDefaultGroup(*fixture, pending);
                // Takes the first patch group of element 0, or 0 if there is none.
                records.patchFixture(fixture->objectId(), fixture->patchGroupIds(0).value(0, 0), universe,
                                     quint32(i * channels));
            }
            // The patches are gathered in records and written together once all the fixtures
            // exist, along with the work noted in pending, before the commit.
            VastelOperations::restorePatchesWithUsers(records, nullptr, pending);
            edit.commit();
        }
        // The index is built again because the fixtures and patches came after the first build.
        // The cache comes last, so it sees committed patches.
        buildIndex();
        PatchCache::instance().rebuild();
    }
    // The patch cache is one instance for the whole process. It is cleared before the database
    // goes, so the next benchmark does not start with records of a deleted project.
    ~PatchBenchProject()
    {
        PatchCache::instance().clear();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }
    void add(Archive::ArrayId array, ObjectId &id, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
    }
    void buildIndex()
    {
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
    }

    uint32_t db = 0;
    ObjectId universe = Archive::INVALID_OBJECT;
    ObjectId model = Archive::INVALID_OBJECT;
};

void BM_PatchModelRebuild1536(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    // An application is made only if the process has none. It is declared before the project and
    // the models, so it is destroyed after them; the platform setting above matters only when it
    // is made here.
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, g_patchBenchArgv);
    PatchBenchProject project(1536, 1);
    SelectionManager selection({{Universe::ARRAY_ID, 64}});
    PatchModel model(PatchModelServices{[&selection]() -> SelectionManager * { return &selection; }, nullptr});
    // Connected before the selection is made: the model learns which universe to show through this
    // signal.
    QObject::connect(&selection, &SelectionManager::selectionChanged, &model, &PatchModel::onSelectionChanged);
    selection.selectOne(Universe::ARRAY_ID, project.universe, SelectionManager::Replace);
    // Without this check a model showing nothing would be timed as a very fast rebuild.
    if (model.records().size() != 1536) {
        state.SkipWithError("the patches were not shown");
        return;
    }

    // The same entries, keyed as the cache orders them.
    std::map<std::pair<quint32, quint32>, PatchRecordContainer::Entry> entries;
    const PatchRecordContainer &table = PatchCache::instance().records();
    // Starts at the universe's first address and stops at the first entry of another universe, so
    // only the shown patches are copied.
    for (auto it = table.lowerBound(project.universe, 0); it != table.addressEnd() && it->universeId == project.universe;
         ++it)
        entries.emplace(std::make_pair(it->universeId, quint32(it->address)), *it);
    // Kept outside the loop: clear leaves the capacity in place, so after the first iteration the
    // reference no longer pays for growing the vector.
    std::vector<PatchModel::PatchRecord> built;

    // Names the universe on show, so that the announced change concerns the model.
    const std::set<ObjectId> changed{project.universe};
    double modelTotal = 0, referenceTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        built.clear();
        qint32 next = 0;
        for (const auto &item : entries) {
            // The record's index is its position in address order, which the ordered map supplies.
            PatchModel::PatchRecord record(item.second.channelCount);
            record.index = next++;
            record.fixtureId = item.second.fixtureId;
            record.patchPoint = item.second.patchPoint;
            record.startChannel = item.second.address;
            built.push_back(std::move(record));
        }
        benchmark::DoNotOptimize(built.data());
        referenceTotal += secondsSince(start);

        start = Clock::now();
        // The signal is raised by hand although no patch has changed. Directly connected slots run
        // before emit returns, so the model's answer to it falls inside the timed span.
        emit PatchCache::instance().patchChanged(changed, {});
        const double seconds = secondsSince(start);
        benchmark::DoNotOptimize(model.records().data());
        state.SetIterationTime(seconds);
        modelTotal += seconds;
    }
    // Both totals come from the same iterations, so they divide directly; only the absolute
    // reference time needs the count.
    state.counters["x_ref"] = modelTotal / referenceTotal;
    state.counters["reference_us"] = referenceTotal / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_PatchModelRebuild1536)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PatchViewRepaint512Records(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, g_patchBenchArgv);
    // Set before the view is made, so its cell sizes are worked out under one fixed setting. The
    // inner braces destroy the view and models before the override is set back to 0.
    Tarnix::setDpiOverride(96);
    {
        PatchBenchProject project(512, 3);
        LumekContextManager contexts(nullptr);
        LumekSelectionManager selection(nullptr, &contexts);
        PatchModel model(PatchModelServices{[&selection]() -> SelectionManager * { return &selection; }, nullptr});
        QObject::connect(&selection, &SelectionManager::selectionChanged, &model, &PatchModel::onSelectionChanged);
        // A copy of the project's model. The view is given its address through the service below,
        // so it is declared before the view and outlives it.
        FixtureModel library = *Archive::getObject<FixtureModel>(project.model, project.db);
        PatchViewServices services;
        services.patchModel = &model;
        services.selection = [&selection] { return &selection; };
        // The service knows a single key and returns null for any other.
        services.libraryModel = [&library](const FixtureModelKey &key) -> const FixtureModel * {
            return key == library.spec.key ? &library : nullptr;
        };
        PatchView view(services, nullptr);
        view.resize(1600, 900);
        view.show();
        selection.selectUniverse(project.universe, SelectionManager::Replace);
        // Lets the pending show and resize events run, so that the viewport size and the cell
        // geometry read below are the final ones.
        QCoreApplication::processEvents();
        const FixtureModelKey key = library.spec.key;
        // Starts placing a new fixture of the library's model, which is what makes a ghost follow
        // the pointer in the timed loop.
        view.activatePainter(&key, nullptr);
        const QSize size = view.viewport()->size();
        // The column count is tested as well because the code below divides by it and takes
        // remainders.
        if (model.records().size() != 512 || view.geometry().columns <= 0) {
            state.SkipWithError("the records were not shown");
        } else {
            const PatchView::Geometry &g = view.geometry();
            QImage target(size, QImage::Format_ARGB32_Premultiplied);
            QPixmap background(size);
            background.fill(Qt::darkGray);
            std::vector<QRect> rects;
            for (int i = 0; i < 512; ++i) {
                // A channel's column is the remainder and its row the quotient. If there were 48
                // columns, record 20 would start at channel 60, in column 12 of row 1.
                const int channel = i * 3;
                rects.emplace_back((channel % g.columns) * g.cellWidth, (channel / g.columns) * g.cellHeight,
                                   3 * g.cellWidth, g.cellHeight);
            }
            // One paint before timing fills the view's caches: the steady state.
            {
                QPainter painter(&target);
                view.paintContents(painter);
            }
            int step = 0;
            double viewTotal = 0, referenceTotal = 0;
            for (auto _ : state) {
                auto start = Clock::now();
                {
                    // The painter is closed by the braces before the clock is read, so finishing
                    // the drawing is part of the time. The view's paint below is treated the same
                    // way.
                    QPainter painter(&target);
                    painter.drawPixmap(0, 0, background);
                    painter.setBrush(Qt::blue);
                    for (const QRect &rect : rects)
                        painter.drawRect(rect);
                }
                referenceTotal += secondsSince(start);

                // 7 shares no factor with 1536, so the ghost visits all 1536 channels before one
                // repeats. Step 219 gives 1533 and step 220 wraps to 4, so it moves on every
                // iteration.
                const int channel = (step++ * 7) % 1536;
                // Half a cell is added both ways, so the point lies inside the cell and not on its
                // border.
                const QPoint at((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                                (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
                start = Clock::now();
                // The hover is timed together with the paint, as moving the ghost is part of what
                // a pointer move costs; the point itself was worked out before the clock started.
                view.newFixturePainter().hoverAt(at);
                {
                    QPainter painter(&target);
                    view.paintContents(painter);
                }
                const double seconds = secondsSince(start);
                state.SetIterationTime(seconds);
                viewTotal += seconds;
            }
            state.counters["x_ref"] = viewTotal / referenceTotal;
            state.counters["reference_us"] = referenceTotal / double(state.iterations()) * 1e6;
            // Read after the last iteration. A 0 warns that the times may not include drawing the
            // ghost.
            state.counters["ghost_shown"] = view.newFixturePainter().isGhostShown() ? 1 : 0;
        }
    }
    Tarnix::setDpiOverride(0);
}
BENCHMARK(BM_PatchViewRepaint512Records)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
