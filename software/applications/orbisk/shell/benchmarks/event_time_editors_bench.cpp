// The event time page's costs against the schedule code beneath, in the same
// run ("x_ref" is the time over the reference's, each iteration timing both
// so they meet the same load):
// - one reload of the start, end and recurrence editors of a daily series
//   that ends 30 years ahead, whose auto-end text counts its occurrences,
//   against counting them alone (goal under 1.5);
// - the page's validity check after a first Finish for a series that starts
//   at sunset, against resolving that start once with a set-up calculator
//   (goal under 10).

#include "orbisk/helpers/schedule/edit_end_time_widget.h"
#include "orbisk/helpers/schedule/edit_event_time_page.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/edit_start_time_widget.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_project_initialiser.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"
#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include "bench_environment.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// New projects take the new-project wizard's default answers at once.
class BenchApp : public LumekApp
{
public:
    using LumekApp::LumekApp;
    std::unique_ptr<ArchiveProjectInitialiser> newProjectInitialiser() override
    {
        return std::make_unique<LumekProjectInitialiser>();
    }
};

char g_eventBenchName[] = "event_time_editors_bench";
char *g_eventBenchArgv[] = {g_eventBenchName, nullptr};

Archive::ObjectId addDailySeries(bool astroStart)
{
    auto *ev = new Lumek::SchedulingEvent;
    ev->extent.startDate = QDate(2026, 1, 1);
    if (astroStart) {
        ev->extent.startIsAstro = true;
        ev->extent.startAstro = {Scheduling::AstroType::Sunset, 1800};
    } else {
        ev->extent.startTime = QTime(18, 0);
    }
    ev->extent.endType = Scheduling::EventEndType::Duration;
    ev->extent.duration = 3600;
    Scheduling::Recurrence daily;
    daily.setDaily(1);
    ev->setRecurrence(daily);
    ev->recurrenceEnd.setEndDate(QDate(2056, 1, 1));
    ev->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
    ev->targetId = 0;
    Archive::EditTransaction edit(0);
    Archive::ObjectPtr<Archive::ObjectBase> handle(ev, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Lumek::SchedulingEvent::ARRAY_ID, id, handle, 0);
    edit.commit();
    return id;
}

// Closed, the project stops the playback engine's thread, which the next
// benchmark's project would otherwise find running when it loads.
void closeBenchProject(TarnixApp &app)
{
    app.setProjectModified(false);
    app.closeProject();
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EditorReloadAgainstOccurrenceCount(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    BenchApp app(argc, g_eventBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const Archive::ObjectId id = addDailySeries(false);
    EditStartTimeWidget start(app.engine());
    EditEndTimeWidget end(app.engine());
    EditRecurrencesWidget recurrence(app.engine());
    for (ScheduledEventEditor *e : std::initializer_list<ScheduledEventEditor *>{&start, &end, &recurrence})
        e->setEvent(qint32(id), 255, QDate());
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    double reference = 0, measured = 0;
    int count = 0;
    for (auto _ : state) {
        reference += secondsOf([&] {
            const auto ev = Archive::getObject<Lumek::SchedulingEvent>(id, 0);
            count = Scheduling::OccurrenceQuery(*ev, calculator).occurrenceCount();
            benchmark::DoNotOptimize(count);
        });
        const double seconds = secondsOf([&] {
            start.reload(qint32(id));
            end.reload(qint32(id));
            recurrence.reload(qint32(id));
        });
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["occurrences"] = count;
    state.counters["reference_us"] = reference / double(state.iterations()) * 1e6;
    state.counters["x_ref"] = measured / reference;
    closeBenchProject(app);
}
BENCHMARK(BM_EditorReloadAgainstOccurrenceCount)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ValidityAfterFinishAgainstOneAstronomicalStart(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    BenchApp app(argc, g_eventBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const Archive::ObjectId id = addDailySeries(true);
    HelperWidget wizard;
    auto *page = new EditEventTimePage(&wizard, app.engine());
    wizard.addPage(0, page);
    page->loadEvent(qint32(id), 255, QDate());
    page->canLeave(2); // the first Finish starts the validation
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    const auto ev = Archive::getObject<Lumek::SchedulingEvent>(id, 0);
    double reference = 0, measured = 0;
    for (auto _ : state) {
        reference += secondsOf([&] { benchmark::DoNotOptimize(Scheduling::extentStartDateTime(ev->extent, calculator)); });
        const double seconds = secondsOf([&] { benchmark::DoNotOptimize(page->isComplete()); });
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["reference_us"] = reference / double(state.iterations()) * 1e6;
    state.counters["x_ref"] = measured / reference;
    closeBenchProject(app);
}
BENCHMARK(BM_ValidityAfterFinishAgainstOneAstronomicalStart)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
