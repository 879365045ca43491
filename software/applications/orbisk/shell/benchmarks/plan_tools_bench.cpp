// The plan tools' own computations, each against a reference of the same
// run ("x_ref" is the time over the reference's):
// - the space painter's crossing test of one rubber segment against a
//   200-vertex outline, against QPolygonF::intersected of the same outline
//   with a thin quad along the segment;
// - the space display data's tree order over 30 spaces nested 5 deep,
//   against sorting the same 30 ids with std::sort.

#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/appengine/space_painter.h"

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/space.h"

#include <QPolygonF>
#include <QtMath>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A star-shaped outline of 200 vertices, closed, and a segment across it.
QPolygonF toolBenchOutline()
{
    // Even vertices lie at radius 1000 and odd ones at 900, 1.8 degrees apart, so the outline is a
    // zigzag and not convex.
    QPolygonF outline;
    for (int i = 0; i < 200; ++i) {
        const double angle = 2 * M_PI * i / 200;
        const double radius = i % 2 ? 900 : 1000;
        outline << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    // Repeating the first vertex makes 201 points and gives the closing edge explicitly.
    outline << outline.first();
    return outline;
}

// Both ends lie within 68 units of the centre while the vertices are 900 or more away, so the
// segment meets no edge and there is no crossing to stop at early.
const QLineF toolBenchRubber(-50, -40, 60, 30);

void crossingReference(benchmark::State &state)
{
    const QPolygonF outline = toolBenchOutline();
    const QLineF normal = toolBenchRubber.normalVector().unitVector();
    // Half a unit to each side makes the quad one unit wide. The segment runs (110, 70), its
    // normal is (70, -110) over 130.4, and side comes to about (0.27, -0.42).
    const QPointF side(normal.dx() * 0.5, normal.dy() * 0.5);
    const QPolygonF quad(QVector<QPointF>{toolBenchRubber.p1() - side, toolBenchRubber.p2() - side,
                                          toolBenchRubber.p2() + side, toolBenchRubber.p1() + side});
    for (auto _ : state)
        benchmark::DoNotOptimize(outline.intersected(quad));
}

void crossingTest(benchmark::State &state)
{
    const QPolygonF outline = toolBenchOutline();
    const QLineF normal = toolBenchRubber.normalVector().unitVector();
    const QPointF side(normal.dx() * 0.5, normal.dy() * 0.5);
    const QPolygonF quad(QVector<QPointF>{toolBenchRubber.p1() - side, toolBenchRubber.p2() - side,
                                          toolBenchRubber.p2() + side, toolBenchRubber.p1() + side});
    // Measured before the benchmark loop, on the same outline and quad as crossingReference, so
    // the ratio needs no other benchmark to have run.
    const double reference = BenchProject::bestSeconds([&] { benchmark::DoNotOptimize(outline.intersected(quad)); },
                                                       200);
    // The loop is also timed by hand, because the x_ref counter needs the elapsed seconds while
    // this function is still running.
    const auto start = BenchProject::Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(segmentsCrossPolygon({toolBenchRubber}, outline));
    const double seconds = std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
    // Seconds per iteration over seconds per reference call: 2 ms for 1000 iterations is 2 us,
    // which against 8 us gives 0.25. The check avoids a division by zero iterations.
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

// 30 spaces: six chains of five under the project space, numbered out of order.
struct OrderBench
{
    OrderBench()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(0);
        auto space = [](Archive::ObjectId parent, quint32 number) {
            const auto made = Archive::addNewObject<Space>(0);
            made->location.spaceId = parent;
            made->id = UserObjectId(number, QStringLiteral("Space"));
            made->outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
            return made->objectId();
        };
        const Archive::ObjectId root = space(0xFFFFFFFFu, 0);
        // The first chain gets the numbers 97, 78, 95, 16 and 92, so number order differs from
        // nesting order. As 101 is prime, the sequence never reaches 0, the root's number.
        quint32 number = 97;
        for (int chain = 0; chain < 6; ++chain) {
            Archive::ObjectId parent = root;
            // The size limit cuts the last chain to four: five chains of five and one of four are
            // 29, and the root makes 30.
            for (int depth = 0; depth < 5 && ids.size() < 29; ++depth) {
                // The new space becomes the parent of the next one, which is what makes the chain
                // go deeper.
                parent = space(parent, number);
                number = (number * 31) % 101;
                ids.push_back(parent);
            }
        }
        ids.push_back(root);
        edit.commit();
        // The usage types are registered in a second transaction, once the spaces are committed.
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();
    }
    ~OrderBench()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }
    uint32_t db = 0;
    std::vector<Archive::ObjectId> ids;
};

void sortReference(const std::vector<Archive::ObjectId> &ids)
{
    // A fresh reversed copy on each call, since sorting in place would hand the next call sorted
    // input. The copy is part of the reference time.
    std::vector<Archive::ObjectId> sorted(ids.rbegin(), ids.rend());
    std::sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
}

void orderReference(benchmark::State &state)
{
    OrderBench bench;
    for (auto _ : state)
        sortReference(bench.ids);
}

void orderUpdate(benchmark::State &state)
{
    OrderBench bench;
    // Declared after the bench, so it is destroyed before the bench deletes the database.
    SpaceMetaData data;
    // Loading happens once, outside both timings; the loop measures updateOrder alone, repeated on
    // the same loaded data.
    data.reload();
    const double reference = BenchProject::bestSeconds([&] { sortReference(bench.ids); }, 1000);
    const auto start = BenchProject::Clock::now();
    for (auto _ : state)
        data.updateOrder();
    const double seconds = std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
    // Shows in the output how many spaces were really ordered, which tells whether the ratio
    // stands for the intended 30.
    state.counters["spaces"] = double(data.size());
}

// The initialiser runs during static initialisation, so the benchmarks are registered before main
// starts. The variable exists only to trigger that, hence maybe_unused.
[[maybe_unused]] const bool toolBenchRegistered = [] {
    benchmark::RegisterBenchmark("SpaceCrossingIntersectedReference", crossingReference)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SpaceCrossingTest", crossingTest)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SpaceOrderSortReference", orderReference)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SpaceOrderUpdate", orderUpdate)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
