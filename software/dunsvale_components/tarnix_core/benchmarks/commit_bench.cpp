// Commit of 2000 edited objects with 0, 100 and 2000 object transponders on
// the array, one on each edited object, and 2000 more with 20,000 on objects
// the commit leaves alone. Counters: commit_us from the call to the start of
// delivery, delivery_us for the delivery itself (both per commit); floor_us is
// the swap of 2000 shared pointers, each under a mutex, timed in the same
// iterations, and floor_ratio the whole commit against it.

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/transponders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr Archive::ArrayId Probe = 1;
constexpr Archive::ArrayId Objects = 2;
constexpr uint32_t CommitObjectCount = 2000;

struct Item : Archive::ObjectBase
{
    Archive::ObjectBase *clone() const override { return new Item(*this); }
    uint32_t typeCode() const override { return 90301; }
    int value = 0;
};

// The probe array comes first: its signal marks the start of delivery.
const Archive::ArrayDefinition CommitTable[] = {
    {Probe, 0x80000000u, QStringLiteral("probe"), 10},
    {Objects, 0x80000000u, QStringLiteral("objects"), 4000},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

// What a commit of the edited handles costs at least: publish each one,
// taking the lock for it.
struct SwapFloor
{
    std::vector<std::shared_ptr<Item>> published{CommitObjectCount};
    std::vector<std::shared_ptr<Item>> edited;
    std::mutex lock;

    SwapFloor()
    {
        for (uint32_t i = 0; i < CommitObjectCount; ++i)
            edited.push_back(std::make_shared<Item>());
    }

    double run()
    {
        const Clock::time_point begin = Clock::now();
        for (uint32_t i = 0; i < CommitObjectCount; ++i) {
            std::lock_guard<std::mutex> guard(lock);
            published[i].swap(edited[i]);
        }
        const Clock::time_point end = Clock::now();
        benchmark::DoNotOptimize(published.data());
        return std::chrono::duration<double, std::micro>(end - begin).count();
    }
};

void commitEditedObjects(benchmark::State &state, uint32_t others)
{
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), CommitTable, Archive::NoId);
    Archive::Database &db = Archive::Database::find(dbId);
    db.startEditTransaction();
    for (uint32_t i = 0; i < CommitObjectCount; ++i) {
        Archive::ObjectPtr<Archive::ObjectBase> item(new Item, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        db.addObject(Objects, id, item);
    }
    Archive::ObjectPtr<Archive::ObjectBase> probeItem(new Item, 0, 0);
    Archive::ObjectId probeId = Archive::INVALID_OBJECT;
    db.addObject(Probe, probeId, probeItem);
    db.commitContext();

    std::vector<std::unique_ptr<Archive::ObjectTransponder>> transponders;
    const auto count = static_cast<uint32_t>(state.range(0));
    for (uint32_t i = 0; i < count; ++i)
        transponders.push_back(std::make_unique<Archive::ObjectTransponder>(Objects, i % CommitObjectCount, dbId));
    for (uint32_t i = 0; i < others; ++i)
        transponders.push_back(
            std::make_unique<Archive::ObjectTransponder>(Objects, CommitObjectCount + i % CommitObjectCount, dbId));
    Clock::time_point deliveryStart, deliveryEnd;
    Archive::ArrayTransponder start(Probe, dbId), end(Objects, dbId);
    start.callback = [&](const Archive::ArrayChangeSignal &) { deliveryStart = Clock::now(); };
    end.callback = [&](const Archive::ArrayChangeSignal &) { deliveryEnd = Clock::now(); };

    SwapFloor floor;
    double commitMicros = 0, deliveryMicros = 0, floorMicros = 0, totalMicros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db.startEditTransaction();
        for (uint32_t i = 0; i < CommitObjectCount; ++i)
            static_cast<Item *>(db.editObject(Objects, i).get())->value++;
        static_cast<Item *>(db.editObject(Probe, probeId).get())->value++;
        state.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        db.commitContext();
        const Clock::time_point done = Clock::now();
        state.PauseTiming();
        floorMicros += floor.run();
        state.ResumeTiming();
        totalMicros += std::chrono::duration<double, std::micro>(done - begin).count();
        commitMicros += std::chrono::duration<double, std::micro>(deliveryStart - begin).count();
        deliveryMicros += std::chrono::duration<double, std::micro>(deliveryEnd - deliveryStart).count();
    }
    state.counters["commit_us"] = benchmark::Counter(commitMicros, benchmark::Counter::kAvgIterations);
    state.counters["delivery_us"] = benchmark::Counter(deliveryMicros, benchmark::Counter::kAvgIterations);
    state.counters["floor_us"] = benchmark::Counter(floorMicros, benchmark::Counter::kAvgIterations);
    state.counters["floor_ratio"] = floorMicros > 0 ? totalMicros / floorMicros : 0;
    transponders.clear();
    Archive::deleteDatabase(dbId);
}

void BM_CommitEditedObjects(benchmark::State &state)
{
    commitEditedObjects(state, 0);
}

void BM_CommitEditedObjectsBesideOthers(benchmark::State &state)
{
    commitEditedObjects(state, 20000);
}

} // namespace

BENCHMARK(BM_CommitEditedObjects)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitEditedObjectsBesideOthers)->Arg(2000)->Unit(benchmark::kMillisecond);
