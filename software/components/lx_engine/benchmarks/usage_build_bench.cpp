// The index build on a project of 2000 fixtures, 4000 instances, 150
// timelines of 50 elements and 1000 triggers, conditions and actions, set
// against the bare walk of the same arrays through the committed cursors;
// the patch total cached against recomputed; one user-number allocation.

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/editor/patch_usage_calculator.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/space.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace UsageTracker;

// Stands for no object, both as the parent of the top space and as the id put starts from.
constexpr ObjectId buildBenchNone = Archive::INVALID_OBJECT;
// Arrays the build walks that the project fills.
constexpr Archive::ArrayId buildBenchArrays[] = {2, 3, 4, 14, 16, 17, 18, 19, 30, 34, 45};

// Owns one benchmark database: the constructor creates and fills it, the destructor deletes it.
// Objects refer to each other partly by the ids put returns and partly by counted ids such as i %
// 2000, so the fill relies on each array handing out ids from 0 in order.
class BuildBenchProject
{
public:
    explicit BuildBenchProject(bool indexed)
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        auto *model = new FixtureModel;
        FixtureModelElement element;
        PatchPointData point;
        point.channelCount = 3;
        element.patchPoints = {point};
        model->elements = {element};
        const ObjectId modelId = put(34, model);
        // Space 0 is the top and each later one lies in (s - 1) / 3, so space 29 lies in 9, 9 in 2
        // and 2 in 0.
        for (int s = 0; s < 30; ++s) {
            auto *space = new Space;
            space->id = UserObjectId(quint32(s + 1), QStringLiteral("s"));
            space->location.spaceId = s == 0 ? buildBenchNone : ObjectId((s - 1) / 3);
            put(45, space);
        }
        // The element ids are kept because the universes, filled last, patch these elements.
        std::vector<ObjectId> elements;
        for (int f = 0; f < 2000; ++f) {
            auto *fixture = new Fixture;
            fixture->setUserObjectId(UserObjectId(quint32(f + 1), QStringLiteral("f")));
            fixture->reassignFixtureModel(modelId, db);
            const ObjectId id = put(2, fixture);
            auto *part = new FixtureElement;
            part->setOwner(id, 0);
            elements.push_back(put(3, part));
        }
        // Two instances per fixture. As 7 and 30 share no factor, i * 7 reaches all 30 spaces, and
        // the two instances of a fixture lie apart: fixture 0 has instances 0 and 2000, in spaces
        // 0 and 20.
        for (int i = 0; i < 4000; ++i) {
            auto *instance = new FixtureInstance;
            instance->fixture = ObjectId(i % 2000);
            instance->location.spaceId = ObjectId((i * 7) % 30);
            put(4, instance);
        }
        for (int t = 0; t < 150; ++t) {
            auto *timeline = new Timeline;
            timeline->setUserId(UserObjectId(quint32(t + 1), QStringLiteral("t")));
            timeline->setLength(100000);
            // Elements start 1000 apart and last 900, so none overlap, and the last ends at 49900,
            // inside the length of 100000. The target numbers run on from timeline to timeline and
            // start again at 0 with timeline 40.
            for (int e = 0; e < 50; ++e) {
                TimelineEl content;
                content.setKind(205);
                content.targets.insert(FixOrGroupKey(1, quint16((t * 50 + e) % 2000)));
                TimelineChangeSet changes;
                timeline->createElement(content, e * 1000, e * 1000 + 900, 0, 0, -1, -1, changes);
            }
            put(14, timeline);
        }
        // Event types run through 2 to 5 and condition types through 0 and 1, while the first
        // parameter stays below 150, the number of timelines.
        for (int k = 0; k < 1000; ++k) {
            auto *trigger = new Trigger;
            trigger->id = UserObjectId(quint32(k + 1), QStringLiteral("t"));
            trigger->event.setType(2 + k % 4);
            trigger->event.params[0] = quint32(k % 150);
            put(16, trigger);
            auto *condition = new TriggerCondition;
            condition->condition.setType(k % 2);
            condition->condition.params[0] = quint32(k % 150);
            put(17, condition);
            auto *action = new TriggerAction;
            action->action.params.fill(0xFFFF);
            put(18, action);
        }
        // The controller is added before the universes, as each of them is constructed with its
        // id.
        auto *c = new Controller;
        c->setKind(3);
        controller = put(19, c);
        for (quint32 u = 0; u < 8; ++u) {
            UniverseKey key;
            key.kind = UniverseKey::Sacn;
            key.number = u + 1;
            auto *universe = new Universe(controller, key);
            // Eight universes of 250 records share out the 2000 elements. Universe 3 takes
            // elements 750 to 999, and e % 250 starts again at 0 in each.
            for (size_t e = u * 250; e < (u + 1) * 250; ++e)
                universe->addPatchRecord({elements[e], 256, quint16(e % 250), 1});
            put(30, universe);
        }
        edit.commit();
        if (!indexed)
            return;
        // The index is built only after the objects are committed, the same state in which the
        // build benchmark starts its rounds.
        Archive::EditTransaction index(db);
        registerUsageTypes(db);
        index.commit();
    }
    ~BuildBenchProject()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    ObjectId put(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        ObjectId id = buildBenchNone;
        Archive::addObject(array, id, handle, db);
        return id;
    }

    uint32_t db = 0;
    ObjectId controller = buildBenchNone;
};

// Without records, as the build finds a project; or with its index built.
BuildBenchProject &buildBenchProject(bool indexed)
{
    // Both projects are filled on the first call, whichever is asked for, and live until the
    // program ends, so the filling stays out of the timed loops. The indexed one is constructed
    // last and so is left as the current database; the benchmarks pass project.db with each call.
    static BuildBenchProject bare(false);
    static BuildBenchProject built(true);
    return indexed ? built : bare;
}

// Each round builds into a transaction of its own and abandons it.
void BM_BuildUsageIndex(benchmark::State &state)
{
    BuildBenchProject &project = buildBenchProject(false);
    for (auto _ : state) {
        Archive::EditTransaction edit(project.db);
        registerUsageTypes(project.db);
        // Only the abandoning is off the clock; opening the transaction is timed with the build.
        // Without the abandon, the next round would find the records of this one.
        state.PauseTiming();
        edit.abandon();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildUsageIndex)->Unit(benchmark::kMillisecond);

// The reference: the committed cursors over the same arrays, each object
// touched and nothing recorded.
void BM_BuildUsageIndexBareWalk(benchmark::State &state)
{
    BuildBenchProject &project = buildBenchProject(false);
    for (auto _ : state) {
        // Summing the ids forces a read of each object, and handing the sum to DoNotOptimize keeps
        // the walk from being dropped.
        size_t seen = 0;
        for (Archive::ArrayId array : buildBenchArrays) {
            Archive::ObjectIterator<Archive::ObjectBase> it(Archive::objects(array, project.db));
            while (it.next())
                seen += it->objectId();
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_BuildUsageIndexBareWalk)->Unit(benchmark::kMillisecond);

void BM_ControllerPatchTotalCached(benchmark::State &state)
{
    BuildBenchProject &project = buildBenchProject(true);
    // One call ahead of the loop, so that a first count does not fall into the timed rounds.
    controllerPatchTotal(project.controller, project.db);
    for (auto _ : state)
        benchmark::DoNotOptimize(controllerPatchTotal(project.controller, project.db));
}
BENCHMARK(BM_ControllerPatchTotalCached)->Unit(benchmark::kMicrosecond);

// The reference: the count itself, as every stale or uncacheable call makes it.
void BM_ControllerPatchTotalUncached(benchmark::State &state)
{
    BuildBenchProject &project = buildBenchProject(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(PatchUsageCalculator(project.controller, {}, project.db).total);
}
BENCHMARK(BM_ControllerPatchTotalUncached)->Unit(benchmark::kMicrosecond);

// One allocation in an open transaction (the first also copies the record).
void BM_AllocateUserNumber(benchmark::State &state)
{
    BuildBenchProject &project = buildBenchProject(true);
    auto edit = std::make_unique<Archive::EditTransaction>(project.db);
    for (auto _ : state) {
        // A result of 0 is taken as no number given, and a new transaction is opened off the
        // clock. The old one is destroyed first: assigning directly would construct the second
        // while the first still existed.
        if (allocateUserNumber(16, buildBenchNone, project.db) == 0) {
            state.PauseTiming();
            edit.reset();
            edit = std::make_unique<Archive::EditTransaction>(project.db);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AllocateUserNumber)->Unit(benchmark::kMicrosecond);

} // namespace
