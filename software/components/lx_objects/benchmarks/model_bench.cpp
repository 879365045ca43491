/*
 * Measures two model operations, applying times to a look and rebuilding pixel matrix indexes,
 * against one shared project database. The database is built on first use and serves both
 * benchmarks. Each benchmark prepares its own objects before its timed loop, so only the operation
 * itself is measured.
 */
#include "lx_objects/fixture.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

namespace {

// A database with fixtures of ten elements each, 2000 elements in all.
struct ProjectFixtures
{
    ProjectFixtures()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::EditTransaction edit(db);
        // The model goes in first because every fixture below needs its id. Ten elements in the
        // model and 200 fixtures give the 2000 elements.
        auto *model = new FixtureModel;
        model->elements.resize(10);
        Archive::ObjectPtr<Archive::ObjectBase> modelHandle(model, 0, 0);
        Archive::addObject(34, modelId, modelHandle, db);
        for (int i = 0; i < 200; ++i) {
            auto *fixture = new Fixture;
            // User numbers run down from 200 to 1, so they are in the opposite order to the
            // insertion.
            fixture->setUserObjectId(UserObjectId(quint32(200 - i), ""));
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            fixture->setFixtureModel(modelId, db);
            // The pixel matrix benchmark points all its placements at this fixture.
            if (i == 0)
                firstFixture = id;
        }
        edit.commit();
    }
    ~ProjectFixtures() { Archive::deleteDatabase(db); }

    uint32_t db = 0;
    Archive::ObjectId modelId = Archive::INVALID_OBJECT;
    Archive::ObjectId firstFixture = Archive::INVALID_OBJECT;
};

ProjectFixtures &fixtures()
{
    // A function-local static is built by the first caller and destroyed at program exit, which
    // deletes the database.
    static ProjectFixtures shared;
    return shared;
}

void BM_LookApplyTimes(benchmark::State &state)
{
    const uint32_t db = fixtures().db;
    Look look;
    look.setFadeTime(1000);
    // The benchmark argument, 0 or 4, goes in as the second skew value, so the two runs differ
    // only there.
    look.setSkew(5, quint16(state.range(0)), 1, 2);
    // 10,000 elements: five channels of each of the 2000 fixture elements.
    for (quint16 id = 0; id < 2000; ++id)
        for (quint8 channel = 0; channel < 5; ++channel) {
            Lkel element;
            element.setFixelId(id);
            element.setChannel(channel);
            look.appendElement(element);
        }
    for (auto _ : state) {
        look.applyTimes(db);
        // Reading a result from the last element keeps the compiler from discarding the work.
        benchmark::DoNotOptimize(look.elements().last().getSecondTime());
    }
    // Counts elements rather than passes, so the rate reads as look elements per second.
    state.SetItemsProcessed(state.iterations() * look.elements().size());
}
BENCHMARK(BM_LookApplyTimes)->Arg(0)->Arg(4);

void BM_PixelIndexRebuild(benchmark::State &state)
{
    const uint32_t db = fixtures().db;
    std::vector<PixelMatrix> matrices(256);
    for (PixelMatrix &matrix : matrices) {
        matrix.setSize({40, 40});
        for (quint32 i = 0; i < 1000; ++i) {
            PixmatFixtureInfo placement;
            placement.fixtureId = fixtures().firstFixture;
            placement.elementId = i;
            // Fills rows of 45 cells: i = 44 lands on (44, 0) and i = 45 on (0, 1). The columns
            // therefore run past the matrix width of 40, while the rows end at 22.
            placement.position = QPoint(int(i % 45), int(i / 45));
            matrix.addPlacement(placement, db);
        }
    }
    for (auto _ : state) {
        for (PixelMatrix &matrix : matrices)
            matrix.rebuildIndex(db);
        benchmark::DoNotOptimize(matrices.back().occupiedCellCount());
    }
    // One pass covers 256 matrices with 1000 placements each, or 256,000 items.
    state.SetItemsProcessed(state.iterations() * 256 * 1000);
}
BENCHMARK(BM_PixelIndexRebuild)->Unit(benchmark::kMillisecond);

} // namespace
