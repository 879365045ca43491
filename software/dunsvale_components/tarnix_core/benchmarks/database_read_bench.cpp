// Committed reads over one array of 4000 objects, by one thread and by two
// at once; each iteration is one read, so the time shown is per read and
// items_per_second counts the reads of all threads together.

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

// Where each thread reads: with range(0) 0 each thread walks a share of its
// own, with 1 all of them walk every object, 997 apart so that they do not
// step in lock-step. Reading the same objects bounces each handle's shared
// count between the cores, which no lock can avoid; the floor shows it.
struct ReadWalk
{
    Archive::ObjectId id;
    Archive::ObjectId first;
    Archive::ObjectId end;

    explicit ReadWalk(const benchmark::State &state)
    {
        const auto threads = static_cast<uint32_t>(state.threads());
        const auto index = static_cast<uint32_t>(state.thread_index());
        if (state.range(0) == 0) {
            first = ReadObjectCount / threads * index;
            end = first + ReadObjectCount / threads;
            id = first;
        } else {
            first = 0;
            end = ReadObjectCount;
            id = index * 997 % ReadObjectCount;
        }
    }
    Archive::ObjectId next()
    {
        const Archive::ObjectId current = id;
        id = id + 1 == end ? first : id + 1;
        return current;
    }
};

void BM_CommittedGetObject(benchmark::State &state)
{
    const uint32_t dbId = benchmarkDatabase();
    ReadWalk walk(state);
    for (auto _ : state) {
        Archive::ObjectPtr<Archive::ObjectBase> object = Archive::getObject(FixtureInstances, walk.next(), dbId);
        benchmark::DoNotOptimize(object.get());
    }
    state.SetItemsProcessed(state.iterations());
}

// The same handles copied straight from the slots with no lock: the floor the
// locked reads are measured against.
void BM_CommittedSlotCopyFloor(benchmark::State &state)
{
    const uint32_t dbId = benchmarkDatabase();
    const Archive::ArchiveArray &array = Archive::Database::find(dbId).array(FixtureInstances);
    ReadWalk walk(state);
    for (auto _ : state) {
        Archive::ObjectPtr<Archive::ObjectBase> object = array.slot(walk.next());
        benchmark::DoNotOptimize(object.get());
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

BENCHMARK(BM_CommittedGetObject)->ArgName("same")->Arg(0)->Arg(1)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_CommittedSlotCopyFloor)->ArgName("same")->Arg(0)->Arg(1)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_CommittedCursorStep)->Threads(1)->Threads(2)->UseRealTime();
