/*
 * Measures how fast a ten-year daily event with 100 changed occurrences can be expanded. One
 * benchmark asks for all dates in a single query, another asks day by day, and a third only walks
 * the days and copies the extent, for comparison. Each builds the same event before its timed loop
 * starts.
 */
#include "scheduling/event/occurrence.h"

#include <benchmark/benchmark.h>

using namespace Scheduling;

namespace {

const QDate START(2024, 1, 1);
// Relies on START being defined above it, since these constants are initialised in order of
// definition. The span is 3653 days, three of them leap days.
const QDate END = START.addYears(10);

// Clock times only: no sun events are asked for.
class NoSun : public AstroEventSource
{
public:
    QDateTime astroEvent(AstroType, const QDateTime &) override { return QDateTime(); }
};

Event tenYearsDaily()
{
    Event event;
    event.extent.setStartDate(START);
    event.extent.setStartTime(QTime(18, 0));
    event.extent.setDuration(2 * 3600);
    event.recurrence.setDaily(1);
    event.recurrenceEnd.setEndDate(END);
    const qint64 days = START.daysTo(END);
    for (int i = 0; i < 100; ++i) {
        // The dates lie 36 or 37 days apart, so all 100 differ: i = 0 gives day 1, i = 1 day 37
        // and i = 99 day 3617.
        const QDate original = START.addDays(1 + i * days / 100);
        Extent &moved = event.occurrenceExtent(original);
        if (i % 2)
            moved.setStartDate(original.addDays(1));
        else
            moved.setStartTime(QTime(20, 0));
    }
    return event;
}

void BM_OccurrenceDatesTenYearsDaily(benchmark::State &state)
{
    const Event event = tenYearsDaily();
    NoSun sun;
    const OccurrenceQuery query(event, sun);
    // Declared outside the loop so that the counter can report the last result.
    qint64 found = 0;
    for (auto _ : state) {
        const QList<QDate> dates = query.occurrenceDates(START, END.addDays(1), -1);
        found = dates.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
    state.SetItemsProcessed(state.iterations() * START.daysTo(END));
}
BENCHMARK(BM_OccurrenceDatesTenYearsDaily)->Unit(benchmark::kMillisecond);

void BM_OccurrenceOnEveryDayTenYearsDaily(benchmark::State &state)
{
    const Event event = tenYearsDaily();
    for (auto _ : state) {
        qint64 found = 0;
        // A day counts only if its extent isn't the default one.
        for (QDate d = START; d <= END; d = d.addDays(1))
            found += event.occurrenceOn(d).extent.isDefault() ? 0 : 1;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * START.daysTo(END));
}
BENCHMARK(BM_OccurrenceOnEveryDayTenYearsDaily)->Unit(benchmark::kMillisecond);

// The floor: visiting the same days and copying the series extent for each.
void BM_ReferenceDayWalkWithExtentCopy(benchmark::State &state)
{
    const Event event = tenYearsDaily();
    for (auto _ : state) {
        qint64 found = 0;
        for (QDate d = START; d <= END; d = d.addDays(1)) {
            Extent copy = event.extent;
            copy.setStartDateOnly(d);
            // The sum means nothing in itself; it makes the result depend on the copy.
            found += copy.startDate.day();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * START.daysTo(END));
}
BENCHMARK(BM_ReferenceDayWalkWithExtentCopy)->Unit(benchmark::kMillisecond);

} // namespace
