// The schedule wizard's calendar page on a project of 1000 events (once,
// daily, weekly, monthly and yearly; clock and sun starts), against what it
// is built on, in the same run: moving to the next week with the views laid
// out again and the week view painted into a 1920 x 1080 image, against
// listing that week's occurrences of every event with the occurrence query
// alone (ratio should stay under 3); and painting the 7 x 5 month grid
// against the same week-view paint (under 2).

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/schedule/calendar_page.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/event/occurrence.h"

#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"
#include "schedule_bench_project.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Builds a real project of events inside the application object, shows the calendar page on it,
// and times that page against work done in the same process. CalendarBench owns the whole set-up
// and says through its ready flag whether it can be used. The week benchmark first runs the bare
// query over thirty weeks and then walks the page through the same weeks. The month benchmark
// times the week view first and then switches the page to its month view. Both report their mean
// over the reference's mean as x_ref.
char g_calendarBenchName[] = "calendar_page_bench";
char *g_calendarBenchArgv[] = {g_calendarBenchName, nullptr};

// A Monday, and the page's opening week. Steps of 7 days from it therefore stay on Mondays.
const QDate g_firstMonday(2026, 3, 2);

double calendarBenchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 1000 one-hour events over 20 tag sets, every kind of repeat in turn, every
// third starting at a sun event instead of a clock time.
std::vector<Archive::ObjectId> addCalendarEvents(uint32_t db, const std::vector<Archive::ObjectId> &tags)
{
    std::vector<Archive::ObjectId> events;
    Archive::EditTransaction edit(db);
    for (int i = 0; i < 1000; ++i) {
        auto *event = new Lumek::SchedulingEvent;
        event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        event->targetId = tags[size_t(i) % tags.size()];
        // Spreads the starts over eight weeks, from 5 January to 1 March 2026. The last of them is
        // the day before g_firstMonday, so the daily, weekly and monthly events have all begun
        // when the first week is shown.
        event->extent.startDate = QDate(2026, 1, 5).addDays(i % 56);
        // Events 2, 5, 8 and so on take a sun start, in turn sunrise for an even i and sunset for
        // an odd one: 2 is a sunrise, 5 a sunset.
        if (i % 3 == 2) {
            Scheduling::AstroTime sun;
            sun.kind = i % 2 ? Scheduling::AstroType::Sunset : Scheduling::AstroType::Sunrise;
            sun.offset = 60 * (i % 30);
            event->extent.setStartAstroTime(sun);
        } else {
            // The remainders keep the time valid for any i: event 10 starts at 10:10, event 100 at
            // 04:40.
            event->extent.startTime = QTime(i % 24, (i * 7) % 60);
        }
        event->extent.setDuration(3600);
        // The repeat goes by i % 5 and the kind of start by i % 3. As 5 and 3 share no factor,
        // each kind of repeat meets both clock and sun starts within 15 events.
        switch (i % 5) {
        case 0:
            // Replaces the start date set above. Here i is a multiple of 5, so the offsets run 0,
            // 5 and so on to 65 days: the single events lie in the first ten weeks, and later
            // weeks show none of them.
            event->extent.startDate = g_firstMonday.addDays(i % 70);
            break;
        case 1:
            event->recurrence.setDaily(quint16(1 + i % 3));
            break;
        case 2:
            // Bit 0 is set in every mask, so no weekly event is left without a day. Event 12 gets
            // bits 5 and 0, which is 33; event 7 gets bit 0 alone.
            event->recurrence.setWeekly(quint8((1u << (i % 7)) | 1u));
            break;
        case 3:
            // Stays within 1 to 28, days that every month has, February included.
            event->recurrence.setMonthlyByDate(quint8(1 + i % 28));
            break;
        default:
            event->recurrence.setType(Scheduling::RecurrenceType::Yearly);
            // Starts a year early, between 5 March and 29 May 2025, so that what the weeks of 2026
            // show of these events is a repeat and not the first occurrence.
            event->extent.startDate = QDate(2025, 3, 1).addDays(i % 90);
            break;
        }
        events.push_back(addBenchEvent(db, event));
    }
    edit.commit();
    return events;
}

// Gives the page a wizard to live in, with null for both of the base's arguments and no behaviour
// of its own.
class CalendarBenchWizard : public HelperWidget
{
public:
    CalendarBenchWizard() : HelperWidget(nullptr, nullptr) {}
};

// The program, the project, and the page shown in week mode with every tag
// set ticked, its week and month views 1920 x 1080.
struct CalendarBench
{
    CalendarBench() : app(argc, g_calendarBenchArgv)
    {
        // Delivers what the application posted to itself while it was constructed, before a
        // project is asked for; no event loop is running that would do it.
        QCoreApplication::sendPostedEvents(&app, 0);
        // Leaves ready false and page null. The benchmarks therefore test ready before they touch
        // the page.
        if (!app.newProject())
            return;
        db = uint32_t(app.project()->dbId());
        const auto made = addBenchTagSets(db, 20, 2);
        eventIds = addCalendarEvents(db, made.second);
        wizard = std::make_unique<CalendarBenchWizard>();
        page = new CalendarPage(wizard.get(), app.engine());
        wizard->addPage(0, page);
        // The size of the image that paint renders into, so a paint covers all of it and neither
        // view is clipped.
        page->weekView()->setFixedSize(1920, 1080);
        page->monthView()->setFixedSize(1920, 1080);
        wizard->show();
        wizard->setCurrentPage(0);
        for (Archive::ObjectId set : made.first)
            page->setTagSetVisible(set, true);
        page->goToDate(g_firstMonday);
        // Lets work queued by the calls above finish before the items are counted.
        QCoreApplication::processEvents();
        // A week without blocks would time an empty paint.
        ready = !page->weekView()->getItems().empty();
    }
    ~CalendarBench()
    {
        // The wizard and its page go first, while the engine and the project that the page was
        // built on still exist. The modified flag is cleared before closing because adding the
        // events changed the project.
        wizard.reset();
        app.setProjectModified(false);
        app.closeProject();
    }
    void paint(QWidget *view)
    {
        // The fill is part of the measured time, for the week and the month view alike.
        image.fill(Qt::white);
        view->render(&image);
    }

    // Has to stay above app: members are initialised in the order of their declaration, and app is
    // constructed from argc. The wizard stands below app so that it is destroyed before it in any
    // case.
    int argc = 1;
    ShellBenchApp app;
    uint32_t db = 0;
    std::vector<Archive::ObjectId> eventIds;
    std::unique_ptr<CalendarBenchWizard> wizard;
    CalendarPage *page = nullptr;
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    bool ready = false;
};

// Used for the reference loop and for the iteration count, so both sides cover the same Mondays, 9
// March to 28 September 2026. Changing one without the other would compare different weeks.
constexpr int Weeks = 30;

void BM_CalendarNextWeekAgainstTheOccurrenceQuery(benchmark::State &state)
{
    shellBenchEnvironment();
    CalendarBench bench;
    if (!bench.ready) {
        state.SkipWithError("no project, or no events shown");
        return;
    }
    // The objects are fetched before any clock starts, so the reference holds the query alone.
    std::vector<Archive::ObjectPtr<Lumek::SchedulingEvent>> events;
    for (Archive::ObjectId id : bench.eventIds)
        events.push_back(Archive::getLatestObject<Lumek::SchedulingEvent>(id, bench.db));
    AstronomicalEventCalculator &sun = *bench.app.engine()->astronomicalEventCalculator();
    // The same weeks, each listed event by event.
    double reference = 0;
    int listed = 0;
    const int computedBefore = sun.computeCount();
    for (int week = 1; week <= Weeks; ++week) {
        const QDate from = g_firstMonday.addDays(7 * week);
        const auto start = std::chrono::steady_clock::now();
        for (const auto &event : events)
            listed += Scheduling::OccurrenceQuery(*event, sun).occurrenceDates(from, from.addDays(7), -1).size();
        reference += calendarBenchSeconds(start);
    }
    reference /= Weeks;
    // The calculator counts its computations over its whole life, so each side is measured as a
    // difference. The second starting value is taken after the query's loop, which keeps the
    // query's computations out of the page's figure.
    const int computedByQuery = sun.computeCount() - computedBefore;
    const int computedBeforePage = sun.computeCount();
    int week = 0;
    double total = 0, paint = 0;
    for (auto _ : state) {
        // Counts up before use: the page already shows the first Monday, and going there again
        // would time a move that changes nothing.
        const QDate to = g_firstMonday.addDays(7 * (++week));
        const auto start = std::chrono::steady_clock::now();
        bench.page->goToDate(to);
        // Inside the clock, so that layout work which the page puts off to the event loop is
        // charged to the move.
        QCoreApplication::processEvents();
        const auto painted = std::chrono::steady_clock::now();
        bench.paint(bench.page->weekView());
        const double seconds = calendarBenchSeconds(start);
        // The paint is a part of seconds, not an addition to it: its clock starts later and both
        // end here.
        paint += calendarBenchSeconds(painted);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Describes the last week shown only, while occurrences is a mean over all thirty weeks; the
    // two need not agree.
    state.counters["items"] = double(bench.page->weekView()->getItems().size());
    state.counters["sun_days_query"] = double(computedByQuery) / Weeks;
    state.counters["sun_days_page"] = double(sun.computeCount() - computedBeforePage) / double(state.iterations());
    state.counters["occurrences"] = double(listed) / Weeks;
    state.counters["query_ms"] = reference * 1e3;
    state.counters["paint_ms"] = paint / double(state.iterations()) * 1e3;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_CalendarNextWeekAgainstTheOccurrenceQuery)
    ->Iterations(Weeks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CalendarMonthGridAgainstTheWeekPaint(benchmark::State &state)
{
    shellBenchEnvironment();
    CalendarBench bench;
    if (!bench.ready) {
        state.SkipWithError("no project, or no events shown");
        return;
    }
    constexpr int ReferenceRuns = 20;
    // An untimed paint first, so that one-time work of the first paint does not raise the
    // reference. The month view gets the same below.
    bench.paint(bench.page->weekView());
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        bench.paint(bench.page->weekView());
        reference += calendarBenchSeconds(start);
    }
    reference /= ReferenceRuns;
    // Has to come after the reference runs, which need the week view as the page laid it out in
    // week mode.
    bench.page->viewModeControl()->clickSegment(2);
    QCoreApplication::processEvents();
    bench.paint(bench.page->monthView());
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.paint(bench.page->monthView());
        const double seconds = calendarBenchSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["items"] = double(bench.page->monthView()->getItems().size());
    state.counters["week_paint_ms"] = reference * 1e3;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_CalendarMonthGridAgainstTheWeekPaint)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
