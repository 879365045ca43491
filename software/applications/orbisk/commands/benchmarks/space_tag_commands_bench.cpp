// Deleting a full space, undone and redone, against cloning what it holds
// once; and the rebuild of an unchanged opening-times schedule against
// reading its events, which is all a rebuild that changes nothing must do.

#include "orbisk/commands/space_commands.h"

#include "orbisk/commands/operations/scene_operations.h"

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/util/scheduling_event.h"

#include <QApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Qt allows one application object per process, so an existing QApplication is reused and a new
// one is made only when none is found. It is held by pointer and not deleted here, so it lasts
// until the process ends.
QApplication &benchApplication()
{
    // QApplication keeps referring to argc and argv for as long as it lives, so they must be
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "space_tag_commands_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The shared project with its usage index, without the programming of the
// other benchmarks, so that a deletion times its own work.
void indexedProject()
{
    // The static flag exists for its initialiser, which registers the usage types once however
    // many benchmarks ask for the project.
    static const bool done = [] {
        BenchProject::database();
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();
        return true;
    }();
    (void)done;
}

// A space of the project with 1000 fixture instances of 100 fixtures, 20
// scenes beside its Off scene and 10 touch stations.
Archive::ObjectId fullSpace()
{
    // Filled once and shared by later calls, so a benchmark that deletes this space has to bring
    // it back before it returns. The model is committed in a transaction of its own before the
    // fixtures that use it are made.
    static const Archive::ObjectId id = [] {
        indexedProject();
        Archive::EditTransaction edit(0);
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, 1, 0);
        model.spec.name = QStringLiteral("Bench model");
        FixtureModelElement element;
        element.index = 0;
        PatchPointData point;
        point.channelCount = 1;
        element.patchPoints.append(point);
        model.elements.append(element);
        // The model built above is a local value, so the archive is handed a clone that outlives
        // this scope.
        Archive::ObjectPtr<Archive::ObjectBase> handle(model.clone(), 0, 0);
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(34, modelId, handle, 0);
        // The usage types were registered before this model existed, so the index is told of it
        // explicitly. The same is done for each touch station further down.
        UsageTracker::addFixtureModel(*Archive::getLatestObject<FixtureModel>(modelId, 0), 0);
        edit.commit();

        Archive::EditTransaction fill(0);
        const QVector<QPointF> square{QPointF(0, 0), QPointF(1000, 0), QPointF(1000, 1000), QPointF(0, 1000)};
        // Two spaces are made, the second with the first passed as its last argument. Only the
        // second is filled and returned, so the first remains when the benchmark deletes it.
        const Archive::ObjectId root = VastelOperations::createSpace(QPointF(), square, Archive::INVALID_OBJECT);
        const Archive::ObjectId space = VastelOperations::createSpace(QPointF(10, 10), square, root);
        LumekOperations::createOffScene(space, 100);
        VastelOperations::PendingRebuild pending;
        // Fixtures are numbered from 1 to 100 and get ten instances each, which makes the 1000.
        // Instance positions run from (0, 0) to (495, 45), inside the 1000 by 1000 outline.
        for (int f = 0; f < 100; ++f) {
            const auto fixture = VastelOperations::newFixture(modelId);
            VastelOperations::setFixtureNumber(*fixture, quint32(f + 1), true);
            VastelOperations::addFixtureToDefaultGroup(*fixture, pending);
            VastelOperations::FixtureInstanceTemplate instanceTemplate;
            instanceTemplate.spaceId = qint32(space);
            for (int i = 0; i < 10; ++i)
                VastelOperations::createFixtureInstance(fixture->objectId(), QPointF(f * 5, i * 5), instanceTemplate);
        }
        for (int s = 0; s < 20; ++s) {
            SpaceLocation location;
            location.spaceId = space;
            location.position = QPointF(s, s);
            LumekOperations::createStaticScene(location, 100);
        }
        for (int t = 0; t < 10; ++t) {
            auto *station = new TouchStation;
            station->identity = UserObjectId(quint32(t + 1), QString());
            station->location.spaceId = space;
            Archive::ObjectPtr<Archive::ObjectBase> made(station, 0, 0);
            Archive::ObjectId stationId = Archive::INVALID_OBJECT;
            Archive::addObject(Station::ARRAY_ID, stationId, made, 0);
            UsageTracker::addStation(*Archive::getLatestObject<Station>(stationId, 0), 0);
        }
        fill.commit();
        // Rebuilt after the commit, so that the cache is made from the finished project.
        PatchCache::instance().rebuild();
        return space;
    }();
    return id;
}

// Copies of every object the deletion removes.
void cloneContents(Archive::ArrayId array, std::vector<std::unique_ptr<Archive::ObjectBase>> &out)
{
    // The cursor walks the whole array and does not filter by space, so the copies also include
    // objects outside the measured space, such as the root space.
    for (auto cursor = Archive::objects(array, 0); cursor.next();)
        out.emplace_back(cursor.current()->clone());
}

void BM_DeleteSpacesRedoUndoRedo(benchmark::State &state)
{
    benchApplication();
    const Archive::ObjectId space = fullSpace();
    const double cloneSeconds = BenchProject::bestSeconds(
        [&] {
            // The vector lives inside the timed function, so the reference includes freeing the
            // copies as well as making them.
            std::vector<std::unique_ptr<Archive::ObjectBase>> copies;
            for (const Archive::ArrayId array : {Fixture::ARRAY_ID, FixtureInstance::ARRAY_ID, Scene::ARRAY_ID,
                                                 StaticScene::ARRAY_ID, Station::ARRAY_ID, Space::ARRAY_ID})
                cloneContents(array, copies);
            benchmark::DoNotOptimize(copies.data());
        },
        20);
    QUndoStack stack;
    bitvector spaces(30);
    spaces.setBit(space, true);
    // The push performs the first redo, so a run holds two deletions and two restorations. The
    // last undo puts the space back for the next run, and clear() then frees the command so that
    // the stack does not grow.
    const auto run = [&] {
        stack.push(new DeleteSpacesCommand(spaces, nullptr));
        stack.undo();
        stack.redo();
        stack.undo();
        stack.clear();
    };
    for (auto _ : state)
        run();
    const double runSeconds = BenchProject::bestSeconds(run, 3);
    state.counters["clone_ms"] = cloneSeconds * 1e3;
    state.counters["redo_undo_redo_ms"] = runSeconds * 1e3;
    state.counters["ratio"] = runSeconds / cloneSeconds;
    state.SetLabel("delete, undo, redo (and undo to reset) / one clone of the contents");
}
BENCHMARK(BM_DeleteSpacesRedoUndoRedo)->Unit(benchmark::kMillisecond);

// An opening-times set with 20 periods, its schedule built.
Archive::ObjectId openingTimes()
{
    static const Archive::ObjectId id = [] {
        indexedProject();
        Archive::EditTransaction edit(0);
        const Archive::ObjectId made = createTagSet(TagSet::OpeningTimes, nullptr);
        const Archive::ObjectPtr<OpeningTimesTagSet> set(Archive::editObject(TagSet::ARRAY_ID, made, 0));
        // Weekday and start hour both come from p: p = 5 opens on day 5 from 5:00 to 15:30, and p
        // = 11 on day 4 from 11:00 to 21:30. The end hour is at most 21, so each period closes on
        // the day it opens.
        for (int p = 5; p < 20; ++p)
            set->addOpenPeriod(quint8(p % 7), QTime(p % 12, 0), quint8(p % 7), QTime(p % 12 + 10, 30));
        // The schedule is built and committed along with the set, so the timed rebuild meets a
        // schedule that is already there.
        ScheduleBuilder(0).buildOpeningTimes(*set);
        edit.commit();
        return made;
    }();
    return id;
}

void BM_RebuildUnchangedOpeningTimes(benchmark::State &state)
{
    const Archive::ObjectId set = openingTimes();
    const Archive::ConstObjectPtr<OpeningTimesTagSet> stored(Archive::getObject(TagSet::ARRAY_ID, set, 0));
    // The event ids are gathered once beforehand, so the reference times only the event reads and
    // not the walk over the periods.
    std::vector<quint32> events;
    for (const OpenPeriod &period : stored->openPeriods)
        events.push_back(period.scheduledEventId);
    const double readSeconds = BenchProject::bestSeconds(
        [&] {
            for (const quint32 event : events)
                benchmark::DoNotOptimize(Archive::getLatestObject<Lumek::SchedulingEvent>(event, 0).get());
        },
        2000);
    // Every run opens its own transaction and abandons it, so runs leave nothing behind for the
    // next one to find.
    const auto run = [&] {
        Archive::EditTransaction edit(0);
        ScheduleBuilder(0).rebuildTagSet(set);
        edit.abandon();
    };
    for (auto _ : state)
        run();
    const double runSeconds = BenchProject::bestSeconds(run, 200);
    // What the edit scope alone costs, to read the ratio against.
    const double scopeSeconds = BenchProject::bestSeconds(
        [] {
            Archive::EditTransaction edit(0);
            edit.abandon();
        },
        2000);
    state.counters["edit_scope_us"] = scopeSeconds * 1e6;
    state.counters["periods"] = double(events.size());
    state.counters["read_us"] = readSeconds * 1e6;
    state.counters["rebuild_us"] = runSeconds * 1e6;
    // The rebuild time includes opening and abandoning the transaction while the read time does
    // not, so part of this ratio is the scope cost reported above.
    state.counters["ratio"] = runSeconds / readSeconds;
    state.SetLabel("rebuild of an unchanged set / reading its events");
}
BENCHMARK(BM_RebuildUnchangedOpeningTimes)->Unit(benchmark::kMicrosecond);

} // namespace
