// Redo and undo of a repetition change over a year of overrides, against
// copying the event twice, which a record-and-replay run cannot beat by much.

#include "orbisk/commands/schedule_commands.h"

#include "lx_gui/benchmarks/bench_project.h"

#include "lx_objects/util/scheduling_event.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Makes one event that repeats daily without end and gives each of its first 365 days, 1 January
// to 31 December 2027, a start of its own at 19:00 instead of 18:00. The event is filled before
// the transaction opens and is added complete, once per process.
Archive::ObjectId dailyEvent()
{
    static const Archive::ObjectId id = [] {
        BenchProject::database();
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = QDate(2027, 1, 1);
        event->extent.setStartTime(QTime(18, 0));
        event->extent.setDuration(3600);
        event->recurrence.setDaily(1);
        event->recurrenceEnd.setNever();
        for (int day = 0; day < 365; ++day)
            event->occurrenceExtent(QDate(2027, 1, 1).addDays(day)).setStartTime(QTime(19, 0));
        Archive::EditTransaction edit(0);
        Archive::ObjectPtr<Archive::ObjectBase> handle(event, 0, 0);
        Archive::ObjectId made = Archive::INVALID_OBJECT;
        Archive::addObject(Lumek::SchedulingEvent::ARRAY_ID, made, handle, 0);
        edit.commit();
        return made;
    }();
    return id;
}

void BM_RecurrenceRedoUndo(benchmark::State &state)
{
    const Archive::ObjectId id = dailyEvent();
    QUndoStack stack;
    Scheduling::Recurrence everyOtherDay;
    everyOtherDay.setDaily(2);
    // Pushing runs the first redo, so the loop below can begin with an undo. Every pass then ends
    // on the every-other-day rule again.
    stack.push(new SetEventRecurrenceCommand(id, everyOtherDay));
    // Fetched after the push, so the reference clones copy the event as it stands with the changed
    // repetition, not as dailyEvent() first made it.
    const auto stored = Archive::getObject<Lumek::SchedulingEvent>(id, 0);
    const double cloneSeconds = BenchProject::bestSeconds(
        [&] {
            std::unique_ptr<Lumek::SchedulingEvent> a(stored->clone());
            std::unique_ptr<Lumek::SchedulingEvent> b(stored->clone());
            benchmark::DoNotOptimize(a.get());
            benchmark::DoNotOptimize(b.get());
        },
        200);
    for (auto _ : state) {
        stack.undo();
        stack.redo();
    }
    // Timed a second time outside the benchmark loop, because the ratio needs a number of its own
    // to divide by the clone time.
    const double runSeconds = BenchProject::bestSeconds(
        [&] {
            stack.undo();
            stack.redo();
        },
        50);
    state.counters["clones_us"] = cloneSeconds * 1e6;
    state.counters["undo_redo_us"] = runSeconds * 1e6;
    state.counters["ratio"] = runSeconds / cloneSeconds;
    state.SetLabel("undo + redo / two clones of the event");
}
BENCHMARK(BM_RecurrenceRedoUndo)->Unit(benchmark::kMicrosecond);

} // namespace
