// Committed reads over one array of 4000 objects, by one thread and by two
// at once; each iteration is one getObject, so the time shown is per read.

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"

#include <benchmark/benchmark.h>

namespace {

constexpr Archive::ArrayId FixtureInstances = 4;
constexpr uint32_t ReadObjectCount = 4000;

struct Instance : Archive::ObjectBase
{
    uint32_t typeCode() const override { return 90002; }
};

uint32_t benchmarkDatabase()
{
    static const uint32_t dbId = [] {
        const uint32_t id =
            Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, 0xFFFFFFFFu);
        Archive::Database &db = Archive::Database::find(id);
        Archive::ArchiveArray &array = db.array(FixtureInstances);
        Tarnix::RecursiveLock::Guard edit(db.editLock());
        Tarnix::RecursiveLock::Guard read(db.readLock());
        for (Archive::ObjectId objectId = 0; objectId < ReadObjectCount; ++objectId) {
            Archive::ObjectId reserved = objectId;
            array.reserveId(reserved);
            array.storeObject(objectId, Archive::ObjectPtr<Archive::ObjectBase>(new Instance, 1, 0));
        }
        return id;
    }();
    return dbId;
}

void BM_CommittedGetObject(benchmark::State &state)
{
    const uint32_t dbId = benchmarkDatabase();
    // Threads start at different ids so they do not walk in lock-step.
    Archive::ObjectId id = static_cast<Archive::ObjectId>(state.thread_index() * 997) % ReadObjectCount;
    for (auto _ : state) {
        Archive::ObjectPtr<Archive::ObjectBase> object = Archive::getObject(FixtureInstances, id, dbId);
        benchmark::DoNotOptimize(object.get());
        id = id + 1 == ReadObjectCount ? 0 : id + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CommittedCursorStep(benchmark::State &state)
{
    const uint32_t dbId = benchmarkDatabase();
    Archive::ObjectIterator<Archive::ObjectBase> cursor = Archive::objects(FixtureInstances, dbId);
    for (auto _ : state) {
        if (!cursor.next())
            cursor.next();
        benchmark::DoNotOptimize(cursor.current().get());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_CommittedGetObject)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_CommittedCursorStep)->Threads(1)->Threads(2)->UseRealTime();
