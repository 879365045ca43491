// A rename of one fixture of 2000 reaching the list behind the sort proxy,
// against QStandardItemModel::setData of the same row behind a sorting proxy.
// What one commit removing every other fixture of 2000 costs the fixture
// list behind the browser's dynamic sort proxy, against removing the same
// 1000 rows one by one from a string list behind a sorting proxy; and a full
// refresh of the fixture page's model over 2000 fixtures and their 4000
// instances, against reading the same 6000 objects. "x_ref" is the time over
// the reference's of the same run.

#include "orbisk/appengine/array_changes.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/space.h"

#include "lx_objects/fixture.h"
#include "lx_objects/project_defaults.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Measures how fixture models follow the database, each benchmark in a database of its own that it
// deletes at the end. In the remove and rename benchmarks a commit reaches a transponder, whose
// callback times applyChanges and leaves the seconds in a local variable that the loop reads right
// after the commit. This relies on the callback having run by the time commit returns. The refresh
// benchmark has no transponder and times the model's refresh directly. Ratios divide a mean by the
// fastest reference batch, taken before the loop.
constexpr int ListBenchFixtures = 2000;
char g_listBenchName[] = "orbisk_shell_bench";
char *g_listBenchArgv[] = {g_listBenchName, nullptr};

// Adds all fixtures in one commit and returns their ids in creation order. Fixture i gets number i
// + 1 and the name "Fixture i", so ids[1000] has number 1001.
std::vector<Archive::ObjectId> listBenchAddFixtures(uint32_t db)
{
    std::vector<Archive::ObjectId> ids;
    Archive::EditTransaction edit(db);
    for (int i = 0; i < ListBenchFixtures; ++i) {
        const auto fixture = Archive::addNewObject<Fixture>(db);
        fixture->setUserObjectId(UserObjectId(quint32(i + 1), QStringLiteral("Fixture %1").arg(i)));
        ids.push_back(fixture->objectId());
    }
    edit.commit();
    return ids;
}

// Removes every second id from first onwards in a single commit. With 2000 ids, first = 1 takes
// indexes 1, 3 up to 1999 and first = 0 takes the other 1000, so the two calls together empty the
// list.
void listBenchRemove(uint32_t db, const std::vector<Archive::ObjectId> &ids, size_t first)
{
    Archive::EditTransaction edit(db);
    Archive::Database &database = Archive::Database::find(db);
    for (size_t i = first; i < ids.size(); i += 2)
        database.removeObject(Fixture::ARRAY_ID, database.editObject(Fixture::ARRAY_ID, ids[i]));
    edit.commit();
}

double listBenchReferenceSeconds()
{
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        QStringList texts;
        for (int i = 0; i < ListBenchFixtures; ++i)
            texts << QStringLiteral("Fixture %1").arg(i);
        QStringListModel list(texts);
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&list);
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        const auto start = std::chrono::steady_clock::now();
        // Goes from row 1999 down to row 1, which makes 1000 removals. Going downwards keeps the
        // rows still to be removed at their places; upwards, each removal would shift them by one.
        for (int row = ListBenchFixtures - 1; row >= 0; row -= 2)
            list.removeRows(row, 1);
        // Building and first sorting the list are outside the measured time, and the best of five
        // batches is kept.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_FixtureListRemovesAlternateRows(benchmark::State &state)
{
    // Must be set before the QApplication is constructed, which picks its platform plugin then.
    // Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QApplication app(argc, g_listBenchArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        edit.commit();
    }
    const double reference = listBenchReferenceSeconds();
    LumekItemModels::Fixtures model(nullptr);
    SpaceChildSortModel sorted;
    sorted.setRoles(259, -1, 260);
    sorted.setSourceModel(&model);
    // Dynamic sorting makes the proxy react to the model's row signals while applyChanges runs, so
    // its work is part of the measured time.
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    // Adding the fixtures and clearing them away also change this array. The flag limits the
    // callback to the one removal that is to be measured.
    bool timing = false;
    double seconds = 0;
    Archive::ArrayTransponder transponder(Fixture::ARRAY_ID, db);
    transponder.callback = [&](const Archive::ArrayChangeSignal &signal) {
        if (!timing)
            return;
        // The ArrayChanges object is built inside the measured time, so reading the signal counts
        // as part of the cost.
        const auto start = std::chrono::steady_clock::now();
        model.applyChanges(ArrayChanges<Fixture>(signal));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double total = 0;
    // Each iteration adds 2000 fixtures, loads them into the model, removes the odd indexes under
    // the clock, then clears the model and removes the even ones. The next iteration thus starts
    // without fixtures from this one.
    for (auto _ : state) {
        const std::vector<Archive::ObjectId> ids = listBenchAddFixtures(db);
        model.reload();
        timing = true;
        listBenchRemove(db, ids, 1);
        timing = false;
        // 1000 rows must remain. This would also catch a removal that never reached the model,
        // which would leave 2000.
        if (model.rowCount() != ListBenchFixtures / 2)
            state.SkipWithError("the list kept the wrong rows");
        state.SetIterationTime(seconds);
        total += seconds;
        model.clear();
        listBenchRemove(db, ids, 0);
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_FixtureListRemovesAlternateRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FixturePropertyRefresh(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QApplication app(argc, g_listBenchArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    std::vector<Archive::ObjectId> fixtureIds, instanceIds;
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        const auto space = Archive::addNewObject<Space>(db);
        // A square large enough for all instances: x goes from 10 to 39990 and y is 10 or 30.
        space->outline = {QPointF(0, 0), QPointF(100000, 0), QPointF(100000, 100000), QPointF(0, 100000)};
        for (int i = 0; i < ListBenchFixtures; ++i) {
            const auto fixture = Archive::addNewObject<Fixture>(db);
            fixture->setUserObjectId(UserObjectId(quint32(i + 1), QStringLiteral("Fixture %1").arg(i)));
            fixtureIds.push_back(fixture->objectId());
            // Two instances per fixture give 4000, so with the fixtures the reference reads 6000
            // objects.
            for (int k = 0; k < 2; ++k) {
                const auto instance = Archive::addNewObject<FixtureInstance>(db);
                instance->fixture = fixture->objectId();
                instance->location.spaceId = space->objectId();
                instance->location.position = QPointF(10 + i * 20, 10 + k * 20);
                instanceIds.push_back(instance->objectId());
            }
        }
        edit.commit();
    }
    {
        // Runs in its own transaction after the commit above, when the fixtures, instances and
        // space are already in the database.
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
    }
    double reference = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        size_t read = 0;
        // Counting the objects found gives the reads a result, which DoNotOptimize then keeps the
        // compiler from discarding.
        for (const Archive::ObjectId id : fixtureIds)
            read += Archive::getObject<Fixture>(id, db) ? 1 : 0;
        for (const Archive::ObjectId id : instanceIds)
            read += Archive::getObject<FixtureInstance>(id, db) ? 1 : 0;
        benchmark::DoNotOptimize(read);
        reference = std::min(reference, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    LumekContextManager contexts(nullptr);
    LumekSelectionManager selection(nullptr, &contexts);
    bitvector all(2000);
    for (const Archive::ObjectId id : fixtureIds)
        all.set(id);
    selection.selectFixtures(all, SelectionManager::Add | SelectionManager::ClearFirst);
    SpaceTransformCache transforms(db);
    // The services refer to the selection and the transform cache without owning them. Both are
    // declared before the model and so outlive it.
    FixturePropertyServices services;
    services.selection = [&] { return &selection; };
    services.transforms = &transforms;
    FixturePropertyModel model(services);
    // The fixtures alone are selected above, and their instances must follow. With fewer than 4000
    // instances the refresh would have less to do than the reference, and the ratio would look too
    // good.
    if (selection.selection(FixtureInstance::ARRAY_ID).count() != instanceIds.size())
        state.SkipWithError("the instances were not selected with their fixtures");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Nothing changes between iterations, so this is the cost of a repeated refresh over the
        // same selection.
        model.refresh();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_FixturePropertyRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

namespace {

// Renames source row 1000 fifty times behind a sorting proxy and keeps the fastest. The first
// rename moves the row behind all the "Fixture" names; the later ones keep it last.
double listBenchRenameReferenceSeconds()
{
    QStandardItemModel rows(ListBenchFixtures, 1);
    for (int i = 0; i < ListBenchFixtures; ++i)
        rows.setItem(i, new QStandardItem(QStringLiteral("Fixture %1").arg(i)));
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&rows);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    double best = 1e9;
    for (int batch = 0; batch < 50; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        // The batch number makes each text new, since QStandardItem ignores setting a value it
        // already has.
        rows.setData(rows.index(1000, 0), QStringLiteral("Renamed %1").arg(batch));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_FixtureListRenamesOneRow(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QApplication app(argc, g_listBenchArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        edit.commit();
    }
    const double reference = listBenchRenameReferenceSeconds();
    // The fixtures are added before the transponder exists, so the callback hears just the renames
    // and needs no flag to tell them apart.
    const std::vector<Archive::ObjectId> ids = listBenchAddFixtures(db);
    LumekItemModels::Fixtures model(nullptr);
    SpaceChildSortModel sorted;
    sorted.setRoles(259, -1, 260);
    sorted.setSourceModel(&model);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    model.reload();
    double seconds = 0;
    Archive::ArrayTransponder transponder(Fixture::ARRAY_ID, db);
    transponder.callback = [&](const Archive::ArrayChangeSignal &signal) {
        const auto start = std::chrono::steady_clock::now();
        model.applyChanges(ArrayChanges<Fixture>(signal));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        // The counter gives a different name each round, so each commit carries a real change.
        const QString name = QStringLiteral("Renamed %1").arg(round++);
        {
            Archive::EditTransaction edit(db);
            // Number 1001 is the one this fixture already has, so the name is the part that
            // changes.
            Archive::editObject<Fixture>(ids[1000], db)->setUserObjectId(UserObjectId(1001, name));
            edit.commit();
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Read through the proxy, so the new name must have passed both the model and the sorting. The
    // row is searched for because the rename may have moved it.
    bool renamed = false;
    for (int row = 0; row < sorted.rowCount(); ++row)
        renamed = renamed || sorted.index(row, 0).data().toString().contains(QStringLiteral("Renamed"));
    if (!renamed)
        state.SkipWithError("the list did not take the new name");
    // The rename is measured in the callback alone; the cost of the edit and the rest of the
    // commit is not in this ratio.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_us"] = reference * 1e6;
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_FixtureListRenamesOneRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
