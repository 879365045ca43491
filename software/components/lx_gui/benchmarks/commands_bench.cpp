// What the undo commands cost over the edits they wrap, each against a
// reference of the same run ("x_ref" is the time over the reference's):
// - a property command's redo and undo of one object, against two bare edit
//   transactions that edit and commit the same object;
// - redo, undo and redo of deleting 200 of 1000 timeline elements, against
//   cloning that timeline three times.

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_gui/widgets/delete_timeline_el_command.h"

#include "lx_objects/controller.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using CommandsBenchClock = BenchProject::Clock;

// Adds one controller to database 0 on the first call and returns the same id from then on, so the
// bare edits and the property command work on the same object.
Archive::ObjectId commandsBenchController()
{
    static const Archive::ObjectId id = [] {
        BenchProject::database();
        Archive::EditTransaction edit(0);
        const Archive::ObjectId added = Archive::addNewObject<Controller>(0)->objectId();
        edit.commit();
        return added;
    }();
    return id;
}

void commandsBenchBareEdits()
{
    const Archive::ObjectId id = commandsBenchController();
    // One pass ends at kind 1, so the next one starts with a real change to 2 again. The two
    // commits stand for one redo and one undo.
    for (const quint8 kind : {quint8(2), quint8(1)}) {
        Archive::EditTransaction edit(0);
        Archive::editObject<Controller>(id, 0)->setKind(kind);
        edit.commit();
    }
}

double commandsBenchBareEditSeconds()
{
    // Kept after the first call, so the bare edits and the property command are compared with one
    // and the same measurement.
    static const double seconds = BenchProject::bestSeconds(commandsBenchBareEdits, 2000);
    return seconds;
}

void commandsBenchClones()
{
    const auto timeline = Archive::getObject<Timeline>(BenchProject::timeline(), 0);
    // Three clones, one for each of the redo, undo and redo that CommandsDeleteTimelineElements()
    // times.
    for (int i = 0; i < 3; ++i) {
        // The copy is owned here and freed at the end of each turn, so the reference includes the
        // cost of destroying a clone.
        std::unique_ptr<Archive::ObjectBase> copy(timeline->clone());
        benchmark::DoNotOptimize(copy.get());
    }
}

double commandsBenchCloneSeconds()
{
    static const double seconds = BenchProject::bestSeconds(commandsBenchClones, 20);
    return seconds;
}

// Runs the reference work through the benchmark loop itself. Its x_ref shows how far two
// measurements of equal work lie apart, which helps to judge the property command's figure.
void CommandsBareEditReference(benchmark::State &state)
{
    const double reference = commandsBenchBareEditSeconds();
    const auto start = CommandsBenchClock::now();
    for (auto _ : state)
        commandsBenchBareEdits();
    const double seconds = std::chrono::duration<double>(CommandsBenchClock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

void CommandsSetPropertyRedoUndo(benchmark::State &state)
{
    // Has to come before the command is built: the bare edits leave the controller at kind 1, so
    // the command's new value 2 differs from what it finds.
    const double reference = commandsBenchBareEditSeconds();
    SetPropertyCommand<Controller, quint8, quint8> command(
        QStringLiteral("Kind"), {commandsBenchController()}, quint8(2), &Controller::setKind,
        [](const Controller &controller) { return controller.kind(); });
    const auto start = CommandsBenchClock::now();
    // The command is built once, outside the loop, so only redo and undo are timed. Each undo
    // takes back the redo before it, and every round starts from the same kind.
    for (auto _ : state) {
        command.redo();
        command.undo();
    }
    const double seconds = std::chrono::duration<double>(CommandsBenchClock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

// The counterpart of CommandsBareEditReference() for the timeline: the clones measured against
// themselves.
void CommandsTimelineCloneReference(benchmark::State &state)
{
    const double reference = commandsBenchCloneSeconds();
    const auto start = CommandsBenchClock::now();
    for (auto _ : state)
        commandsBenchClones();
    const double seconds = std::chrono::duration<double>(CommandsBenchClock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

void CommandsDeleteTimelineElements(benchmark::State &state)
{
    const double reference = commandsBenchCloneSeconds();
    // Holds 0, 5, 10 and so on up to 995, which makes 200 of the 1000 elements.
    std::set<quint32> every5th;
    for (quint32 i = 0; i < 1000; i += 5)
        every5th.insert(i);
    double seconds = 0;
    for (auto _ : state) {
        // Each round gets a new command, built before the clock starts, so the first redo is a
        // first run and not a repeated one.
        DeleteTimelineElCommand command(BenchProject::timeline(), every5th);
        const auto start = CommandsBenchClock::now();
        command.redo();
        command.undo();
        command.redo();
        const double run = std::chrono::duration<double>(CommandsBenchClock::now() - start).count();
        // Hands over the time of the three steps alone; building the command and the closing undo
        // stay out of it.
        state.SetIterationTime(run);
        seconds += run;
        // Back to 1000 elements for the next round, not timed.
        command.undo();
    }
    // The sum in seconds covers the same three steps as the reported time, so one round is
    // compared with one set of three clones.
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

[[maybe_unused]] const bool commandsBenchRegistered = [] {
    benchmark::RegisterBenchmark("CommandsBareEditReference", CommandsBareEditReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CommandsSetPropertyRedoUndo", CommandsSetPropertyRedoUndo)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CommandsTimelineCloneReference", CommandsTimelineCloneReference)
        ->Unit(benchmark::kMicrosecond);
    // UseManualTime() makes the library report what SetIterationTime() was given. Without it the
    // untimed parts of the loop would count as well.
    benchmark::RegisterBenchmark("CommandsDeleteTimelineElements", CommandsDeleteTimelineElements)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
