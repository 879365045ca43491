// Query and update costs of the usage index on a project of 2000 fixtures,
// 4000 instances, 150 timelines and 30 spaces. The update is set against
// its floor: the first edit of a record in a transaction copies the record,
// so one instance added in its own transaction should cost little more than
// copying SpaceUsage.

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/archive_array_table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace UsageTracker;

constexpr ObjectId benchNone = Archive::INVALID_OBJECT;
constexpr int benchSpaces = 30;
constexpr int benchFixtures = 2000;
constexpr int benchInstances = 4000;
constexpr int benchTimelines = 150;

// Space 0 is the top; each space i > 0 lies in (i - 1) / 3, three deep.
ObjectId benchParent(int space)
{
    return space == 0 ? benchNone : ObjectId((space - 1) / 3);
}

FixtureInstance benchInstance(ObjectId id, ObjectId fixture, ObjectId space)
{
    FixtureInstance instance;
    instance.setObjectId(id);
    instance.fixture = fixture;
    instance.location.spaceId = space;
    return instance;
}

class BenchProject
{
public:
    BenchProject()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        ensureUsageRecord<SpaceUsage>(UsageArray, SpaceUsage::Kind, db);
        ensureUsageRecord<FixtureInstanceUsage>(UsageArray, FixtureInstanceUsage::Kind, db);
        ensureUsageRecord<TimelineUsage>(UsageArray, TimelineUsage::Kind, db);
        ensureUsageRecord<GuiFeatureUsage>(UsageArray, GuiFeatureUsage::Kind, db);
        for (int i = 0; i < benchSpaces; ++i) {
            Space space;
            space.setObjectId(ObjectId(i));
            space.location.spaceId = benchParent(i);
            addSpace(space, db);
        }
        for (int i = 0; i < benchInstances - 1; ++i) {
            const ObjectId fixture = ObjectId(i % benchFixtures);
            addFixtureInstance(benchInstance(ObjectId(i), fixture, ObjectId((i * 7) % benchSpaces)), db);
        }
        for (int t = 0; t < benchTimelines; ++t) {
            for (int r = 0; r < 4; ++r)
                addReference(14, ObjectId(t), 18, ObjectId(t * 4 + r), db);
        }
        edit.commit();
    }
    ~BenchProject()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    uint32_t db = 0;
};

void BM_ReferrersOf(benchmark::State &state)
{
    BenchProject project;
    ObjectId timeline = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(referrersOf(14, timeline, 18, project.db).size());
        timeline = (timeline + 1) % benchTimelines;
    }
}
BENCHMARK(BM_ReferrersOf);

void BM_ChildSpacesMode1(benchmark::State &state)
{
    BenchProject project;
    for (auto _ : state)
        benchmark::DoNotOptimize(childSpaces(0, 1, project.db));
}
BENCHMARK(BM_ChildSpacesMode1);

// Mode 0 on a leaf space, mode 1 on the top space (every space walked).
void BM_FixturesInSpace(benchmark::State &state)
{
    BenchProject project;
    const int mode = int(state.range(0));
    const ObjectId space = mode == 0 ? ObjectId(benchSpaces - 1) : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixturesInSpace(space, mode, project.db));
}
BENCHMARK(BM_FixturesInSpace)->Arg(0)->Arg(1);

// One instance added in its own transaction and committed, timed on its own
// (the removal that restores the index is not), against copying SpaceUsage
// in the same run.
void BM_AddFixtureInstanceAgainstSpaceUsageClone(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    BenchProject project;
    const FixtureInstance instance = benchInstance(benchInstances - 1, 5, 12);
    double editNs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            Archive::EditTransaction edit(project.db);
            addFixtureInstance(instance, project.db);
            edit.commit();
        }
        editNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        Archive::EditTransaction edit(project.db);
        removeFixtureInstance(instance, project.db);
        edit.commit();
    }
    editNs /= double(state.iterations());

    const auto record = committedUsageRecord<SpaceUsage>(project.db);
    constexpr int clones = 2000;
    const auto start = Clock::now();
    for (int i = 0; i < clones; ++i) {
        std::unique_ptr<SpaceUsage> copy(record->clone());
        benchmark::DoNotOptimize(copy.get());
    }
    const double cloneNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / clones;
    state.counters["add_ns"] = editNs;
    state.counters["space_clone_ns"] = cloneNs;
    state.counters["add_over_clone"] = editNs / cloneNs;
}
BENCHMARK(BM_AddFixtureInstanceAgainstSpaceUsageClone);

} // namespace
