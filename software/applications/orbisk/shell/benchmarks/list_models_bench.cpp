// What one commit removing every other fixture of 2000 costs the fixture
// list behind the browser's dynamic sort proxy, against removing the same
// 1000 rows one by one from a string list behind a sorting proxy (the
// reference of the same run; "x_ref" is the time over the reference's).

#include "orbisk/appengine/array_changes.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"

#include "lx_objects/fixture.h"
#include "lx_objects/project_defaults.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int ListBenchFixtures = 2000;
char g_listBenchName[] = "orbisk_shell_bench";
char *g_listBenchArgv[] = {g_listBenchName, nullptr};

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
        for (int row = ListBenchFixtures - 1; row >= 0; row -= 2)
            list.removeRows(row, 1);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_FixtureListRemovesAlternateRows(benchmark::State &state)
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
    const double reference = listBenchReferenceSeconds();
    LumekItemModels::Fixtures model(nullptr);
    SpaceChildSortModel sorted;
    sorted.setRoles(259, -1, 260);
    sorted.setSourceModel(&model);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    bool timing = false;
    double seconds = 0;
    Archive::ArrayTransponder transponder(Fixture::ARRAY_ID, db);
    transponder.callback = [&](const Archive::ArrayChangeSignal &signal) {
        if (!timing)
            return;
        const auto start = std::chrono::steady_clock::now();
        model.applyChanges(ArrayChanges<Fixture>(signal));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double total = 0;
    for (auto _ : state) {
        const std::vector<Archive::ObjectId> ids = listBenchAddFixtures(db);
        model.reload();
        timing = true;
        listBenchRemove(db, ids, 1);
        timing = false;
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

} // namespace
