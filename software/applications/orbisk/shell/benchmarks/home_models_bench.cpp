// Two list models of the home and schedule pages against what they are built
// on, in the same run ("x_ref" is the time over the reference's):
// - natural-order sorting of 2000 names with digit runs, against a plain
//   sort proxy sorting the same model by its default comparison;
// - the schedule model recalculating a week over 1000 tag and scene events,
//   against a scheduling model that accepts every event.

#include "bench_environment.h"

#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/schedule_tag_set_model.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Runs a model and its reference side by side in each iteration, sums their seconds separately and
// publishes milliseconds per iteration and their ratio as counters. Both benchmarks first make
// sure a QApplication exists and time their work through one small helper. The schedule benchmark
// also fills a database in one transaction, indexes it in a second, and gives both models the same
// calculator. It ends by comparing the instance counts, since the ratio means something only if
// both models produced the same amount of work.
char g_homeBenchName[] = "orbisk_shell_bench";
char *g_homeBenchArgv[] = {g_homeBenchName, nullptr};

// Can be called at the start of each benchmark and on each repeated run: the application is
// created once and stays until the process ends, so later calls find it and create nothing.
void homeBenchApplication()
{
    shellBenchEnvironment();
    // Static because QApplication keeps a reference to argc, which must live as long as the
    // application does. The argument array is global for the same reason.
    static int argc = 1;
    if (!QApplication::instance())
        new QApplication(argc, g_homeBenchArgv);
}

double homeBenchSeconds(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NaturalOrderSortAgainstPlainProxy(benchmark::State &state)
{
    homeBenchApplication();
    QStandardItemModel names;
    const char *const stems[] = {"Fixture", "fixture", "Clip", "Wash", "Scene", "Space", "x", "Lobby 2 Level"};
    for (int i = 0; i < 2000; ++i) {
        // 7919 shares no factor with 2000, so n takes each value from 0 to 1999 once, in scattered
        // order: 0, 1919, 1838 and so on. The source is therefore unsorted but the same on each
        // run. For n = 1919 the text is "Lobby 2 Level 1919 015-4".
        const int n = (i * 7919) % 2000;
        names.appendRow(new QStandardItem(
            QStringLiteral("%1 %2 %3-%4").arg(QLatin1String(stems[n % 8])).arg(n).arg(n % 17, 3, 10, QLatin1Char('0')).arg(n % 5)));
    }
    NaturalOrderSortModel natural;
    natural.setSourceModel(&names);
    QSortFilterProxyModel plain;
    plain.setSourceModel(&names);
    double own = 0, reference = 0;
    for (auto _ : state) {
        // Alternating the direction matters: a QSortFilterProxyModel with dynamic sorting returns
        // at once when asked for the column and order it already has. Each iteration ends
        // descending and the next starts ascending, so the plain proxy never gets that shortcut.
        own += homeBenchSeconds([&] {
            natural.sort(0, Qt::AscendingOrder);
            natural.sort(0, Qt::DescendingOrder);
        });
        reference += homeBenchSeconds([&] {
            plain.sort(0, Qt::AscendingOrder);
            plain.sort(0, Qt::DescendingOrder);
        });
    }
    // One iteration holds two sorts, so this is the time of an ascending and a descending sort
    // together. The benchmark's own reported time covers both models, which is why the separate
    // sums are needed.
    state.counters["natural_ms"] = own * 1000 / double(state.iterations());
    state.counters["ref_ms"] = reference * 1000 / double(state.iterations());
    state.counters["x_ref"] = reference > 0 ? own / reference : 0;
}
BENCHMARK(BM_NaturalOrderSortAgainstPlainProxy)->Unit(benchmark::kMillisecond);

// Every event passes, with the same tag-set look-up the base makes.
class AcceptAllSchedulingModel : public LumekSchedulingModel
{
public:
    using LumekSchedulingModel::LumekSchedulingModel;
    using LumekSchedulingModel::calculateInstances;

protected:
    bool acceptEvent(const Scheduling::Event &) override { return true; }
    Archive::ObjectId tagSetOfTag(Archive::ObjectId tagId) override { return UsageTracker::tagSetOfTag(tagId, 0); }
};

// The week worked out on demand, as a change of the window would.
class TimedScheduleModel : public ScheduleTagSetModel
{
public:
    using ScheduleTagSetModel::ScheduleTagSetModel;
    using ScheduleTagSetModel::calculateInstances;
};

// Wraps a newly allocated object in a handle, adds it to the array and returns the id that
// addObject fills in. Callers hold an open EditTransaction on db and do not delete the object
// themselves.
Archive::ObjectId homeBenchAdd(uint32_t db, Archive::ArrayId array, Archive::ObjectBase *object)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, handle, db);
    return id;
}

void BM_ScheduleWeekAgainstAcceptingEveryEvent(benchmark::State &state)
{
    homeBenchApplication();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    bitvector tagSets;
    bitvector spaces;
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        // Ten tag sets of ten tags, the first of each its default; scenes in
        // five spaces.
        std::vector<Archive::ObjectId> tags;
        for (int set = 0; set < 10; ++set) {
            auto *tagSet = new OccupancyTagSet;
            std::vector<Archive::ObjectId> own;
            for (int t = 0; t < 10; ++t)
                own.push_back(homeBenchAdd(db, Tag::ARRAY_ID, new Tag));
            // The tags are added first because the set refers to them by id; the list is complete
            // before the set itself is added.
            tagSet->tagIds.assign(own.begin(), own.end());
            const Archive::ObjectId setId = homeBenchAdd(db, TagSet::ARRAY_ID, tagSet);
            tagSets.setBit(quint32(setId), true);
            // Events on a default tag are not shown; the others are.
            tags.insert(tags.end(), own.begin() + 1, own.end());
        }
        std::vector<Archive::ObjectId> scenes;
        for (int s = 0; s < 100; ++s) {
            auto *scene = new Scene;
            // Space ids run from 0 to 4, with 20 scenes each, and the same five bits go into the
            // space filter.
            scene->location.spaceId = quint32(s % 5);
            spaces.setBit(quint32(s % 5), true);
            scenes.push_back(homeBenchAdd(db, Scene::ARRAY_ID, scene));
        }
        for (int e = 0; e < 1000; ++e) {
            auto *event = new Lumek::SchedulingEvent;
            // Start dates run from 1 to 30 January, so each recurrence has begun before the
            // measured week in March. For e = 7 the event starts on 8 January at 07:49, gets
            // setDaily(2) and, being odd, targets scenes[3].
            event->extent.startDate = QDate(2026, 1, 1).addDays(e % 30);
            event->extent.startTime = QTime(e % 24, (e * 7) % 60);
            event->recurrence.setDaily(1 + e % 3);
            const bool tagEvent = e % 2 == 0;
            event->targetArray = tagEvent ? Lumek::SchedulingEvent::TAG_ARRAY : Lumek::SchedulingEvent::SCENE_ARRAY;
            // Halving e gives tag and scene events their own running count from 0 to 499. The 90
            // non-default tags get five or six events each and the 100 scenes exactly five.
            event->targetId = tagEvent ? tags[size_t(e / 2) % tags.size()] : scenes[size_t(e / 2) % scenes.size()];
            homeBenchAdd(db, Lumek::SchedulingEvent::ARRAY_ID, event);
        }
        edit.commit();
    }
    {
        // The tag sets of the tags, as a project's opening indexes them.
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
    }
    AstronomicalEventCalculator calculator;
    TimedScheduleModel model(calculator);
    // The filters hold each tag set and space used above, so the model does its filtering work
    // without dropping an event. A new set or space in the data must get its bit too, or the check
    // after the loop fails.
    model.setTagSetFilter(tagSets);
    model.setSpaceFilter(spaces);
    AcceptAllSchedulingModel reference(calculator);
    // Monday 2 March to Sunday 8 March 2026. The dates are fixed so that the amount of work does
    // not depend on the day of the run.
    const QDate from(2026, 3, 2);
    const QDate to = from.addDays(6);
    double own = 0, base = 0;
    size_t ownInstances = 0, baseInstances = 0;
    for (auto _ : state) {
        own += homeBenchSeconds([&] { model.calculateInstances(from, to); });
        base += homeBenchSeconds([&] { reference.calculateInstances(from, to); });
        ownInstances = model.getInstances().size();
        baseInstances = reference.getInstances().size();
    }
    // Two empty results would also be equal, so zero is refused separately.
    if (ownInstances == 0 || ownInstances != baseInstances)
        state.SkipWithError("the filters did not pass every event of the week");
    state.counters["instances"] = double(ownInstances);
    state.counters["ref_instances"] = double(baseInstances);
    state.counters["model_ms"] = own * 1000 / double(state.iterations());
    state.counters["ref_ms"] = base * 1000 / double(state.iterations());
    state.counters["x_ref"] = base > 0 ? own / base : 0;
    Archive::deleteDatabase(db);
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_ScheduleWeekAgainstAcceptingEveryEvent)->Unit(benchmark::kMillisecond);

} // namespace
