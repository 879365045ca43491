// What copying a scene's timeline and checking a space outline cost, each
// against a reference of the same run ("x_ref" is the time over the
// reference's):
// - copying a 1000-element timeline with its cue list, user number and usage
//   entries, against cloning the same timeline object;
// - the validity test of a 200-point outline, against the same 200 x 200
//   segment intersections in a plain loop.

#include "orbisk/commands/operations/timeline_objects.h"

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_gui/plan/space_outline.h"

#include <QLineF>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using SceneBenchClock = BenchProject::Clock;

// The copy is owned by the pointer and freed on return, so freeing it is part of the measured
// cost.
void sceneBenchClone()
{
    const auto timeline = Archive::getObject<Timeline>(BenchProject::timeline(), 0);
    std::unique_ptr<Archive::ObjectBase> copy(timeline->clone());
    benchmark::DoNotOptimize(copy.get());
}

// Measured at the first call and then kept, so the clone and the copy benchmarks divide by the
// same number.
double sceneBenchCloneSeconds()
{
    static const double seconds = BenchProject::bestSeconds(sceneBenchClone, 20);
    return seconds;
}

// A simple outline: 200 points on a circle, closed by its last point.
QPolygonF sceneBenchOutline()
{
    QPolygonF outline;
    for (int i = 0; i < 199; ++i) {
        const double angle = 2 * M_PI * i / 199;
        outline << QPointF(1000 * std::cos(angle), 1000 * std::sin(angle));
    }
    // The loop gives 199 different points. Repeating the first one as the 200th, instead of
    // computing it at the full angle, closes the outline exactly, with no rounding gap.
    outline << outline.first();
    return outline;
}

// 200 points make 199 segments, and each is tested against all of them, itself included: 39601
// tests with no early exit. Neighbours share an end point, so a count above zero does not mean the
// outline crosses itself.
int sceneBenchIntersections(const QPolygonF &outline)
{
    int crossings = 0;
    for (int i = 0; i + 1 < outline.size(); ++i) {
        const QLineF a(outline[i], outline[i + 1]);
        for (int j = 0; j + 1 < outline.size(); ++j) {
            const QLineF b(outline[j], outline[j + 1]);
            if (a.intersects(b, nullptr) == QLineF::BoundedIntersection)
                ++crossings;
        }
    }
    return crossings;
}

double sceneBenchIntersectionSeconds()
{
    // Static so that the lambda, which captures nothing, can use it.
    static const QPolygonF outline = sceneBenchOutline();
    static const double seconds =
        BenchProject::bestSeconds([] { benchmark::DoNotOptimize(sceneBenchIntersections(outline)); }, 20);
    return seconds;
}

void ScenesTimelineCloneReference(benchmark::State &state)
{
    // Fetched before the clock starts, as the first call runs the whole reference measurement.
    const double reference = sceneBenchCloneSeconds();
    const auto start = SceneBenchClock::now();
    for (auto _ : state)
        sceneBenchClone();
    const double seconds = std::chrono::duration<double>(SceneBenchClock::now() - start).count();
    // If 100 iterations take 0.002 seconds, one takes 20 microseconds; against a reference of 10
    // microseconds x_ref is 2. Here both sides run the same clone, so a value far from 1 shows how
    // much the run varies.
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

void ScenesCopyTimeline(benchmark::State &state)
{
    const double reference = sceneBenchCloneSeconds();
    const Archive::ObjectId source = BenchProject::timeline();
    double seconds = 0;
    for (auto _ : state) {
        // Rolled back untimed, so every round copies into the same project.
        Archive::EditTransaction edit(0);
        // Declared after the transaction, so it is destroyed before the rollback.
        VastelOperations::PendingRebuild pending;
        const auto start = SceneBenchClock::now();
        benchmark::DoNotOptimize(LumekOperations::copyTimeline(source, pending));
        const double run = std::chrono::duration<double>(SceneBenchClock::now() - start).count();
        // Hands over only the time of the copy, which leaves out opening the transaction and
        // rolling it back.
        state.SetIterationTime(run);
        seconds += run;
    }
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

void ScenesOutlineIntersectionReference(benchmark::State &state)
{
    const double reference = sceneBenchIntersectionSeconds();
    const QPolygonF outline = sceneBenchOutline();
    const auto start = SceneBenchClock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(sceneBenchIntersections(outline));
    const double seconds = std::chrono::duration<double>(SceneBenchClock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

void ScenesValidOutline(benchmark::State &state)
{
    const double reference = sceneBenchIntersectionSeconds();
    const QPolygonF outline = sceneBenchOutline();
    // Checked before the timing, because a test that rejected the outline could stop early and
    // would not show the cost of a full check.
    if (!isValidPolygon(outline))
        state.SkipWithError("the circle outline should be valid");
    const auto start = SceneBenchClock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(isValidPolygon(outline));
    const double seconds = std::chrono::duration<double>(SceneBenchClock::now() - start).count();
    // A run skipped above has no iterations, and this keeps it from dividing by zero.
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

// The initialiser runs while the program starts, so the four benchmarks are registered before main
// looks for them. The bool exists only to have something to initialise and is not read. The copy
// benchmark needs manual time because it reports its own times.
[[maybe_unused]] const bool sceneBenchRegistered = [] {
    benchmark::RegisterBenchmark("ScenesTimelineCloneReference", ScenesTimelineCloneReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ScenesCopyTimeline", ScenesCopyTimeline)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ScenesOutlineIntersectionReference", ScenesOutlineIntersectionReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ScenesValidOutline", ScenesValidOutline)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
