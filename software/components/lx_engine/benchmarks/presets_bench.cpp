/*
 * Times four pieces of preset programming: cutting a controller file out of a frame-array master,
 * building a look from shuffled elements, two noise functions, and spatial pattern lookups. Inputs
 * are prepared before the timed loops from fixed seeds and formulas, so runs on one build see the
 * same data. The file benchmark keeps its own clock beside the library's, because it reports the
 * cut against a copy made in the same iteration. The others feed their results to DoNotOptimize so
 * that the work is not dropped.
 */
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/noise.h"
#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/spatial_pattern.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QUuid benchMasterUuid("{00000000-0000-4000-8000-00000000000a}");
const QUuid benchControllerUuid("{00000000-0000-4000-8000-00000000000b}");

// Cuts every other pixel of a 2000-pixel, 3000-frame master into a
// controller file; the copy of the same master by cp runs beside it.
void BM_WriteControllerFile(benchmark::State &state)
{
    const quint32 P = 2000, F = 3000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    FrameArrayRegistry registry;
    {
        // The block ends the writer's hold on the master before the cut opens it by name.
        std::unique_ptr<MappedFileRef> out;
        if (registry.createMaster(1, folder, benchMasterUuid, P, F, out) != 1) {
            state.SkipWithError("no master");
            return;
        }
        uchar *bytes = out->file()->writableData();
        // Three bytes per pixel and frame, 18,000,000 in all; 3ull makes the product 64 bits wide.
        // The values step by 7 modulo 256, so byte 37 holds 259 - 256 = 3.
        for (quint64 i = 0; i < 3ull * P * F; ++i)
            bytes[i] = uchar(i * 7);
        // Marked complete only after the last byte is written.
        out->file()->markComplete();
    }
    std::vector<PixelMapEntry> pixels(P);
    bitvector patch(P);
    // Every pixel is mapped to its own column and element, but only even ones are set in the
    // patch: 1000 of the 2000.
    for (quint32 i = 0; i < P; ++i) {
        pixels[i].column = int(i);
        pixels[i].elementIds = {i};
        if (i % 2 == 0)
            patch.set(i);
    }
    const QString controllerFile = frameFileName(folder, benchControllerUuid, true);
    const QString master = frameFileName(folder, benchMasterUuid, false);
    double cutSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!registry.writeControllerFile(1, folder, benchControllerUuid, 0, pixels, patch))
            state.SkipWithError("cut failed");
        cutSeconds += timer.nsecsElapsed() / 1e9;
        // The copy is kept out of the benchmark's own time and measured by the restarted timer
        // instead. Removing both outputs makes each iteration write new files.
        state.PauseTiming();
        QFile::remove(controllerFile);
        timer.restart();
        QProcess::execute(QStringLiteral("cp"), {master, folder + QStringLiteral("copy.fa")});
        copySeconds += timer.nsecsElapsed() / 1e9;
        QFile::remove(folder + QStringLiteral("copy.fa"));
        state.ResumeTiming();
    }
    state.counters["cut_ms"] = benchmark::Counter(cutSeconds * 1e3 / double(state.iterations()));
    state.counters["cp_ms"] = benchmark::Counter(copySeconds * 1e3 / double(state.iterations()));
    state.counters["cut_over_cp"] = benchmark::Counter(copySeconds > 0 ? cutSeconds / copySeconds : 0);
}
BENCHMARK(BM_WriteControllerFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 000 elements over 2000 targets (five channels, two rows each), built.
void BM_LookBuilder(benchmark::State &state)
{
    std::vector<std::pair<Lkel, int>> elements;
    std::mt19937 engine(3);
    // Target, channel and source index together are unique: i = 12345 gives target 345, channel 1
    // and source index 20. Only the times and offsets are random.
    for (int i = 0; i < 20000; ++i) {
        Lkel e;
        e.clear();
        e.setFixelId(quint16(i % 2000));
        e.setChannel(quint8((i / 2000) % 5));
        e.setSourceIndex(quint16(10 + 10 * (i / 10000)));
        e.setFirstTime(int(engine() % 500));
        elements.emplace_back(e, int(engine() % 3) * 1000);
    }
    // Shuffled so that the builder cannot profit from input already grouped by target.
    std::shuffle(elements.begin(), elements.end(), engine);
    for (auto _ : state) {
        LookBuilder builder;
        for (const auto &e : elements)
            builder.addElement(e.first, e.second);
        Look look;
        builder.build(look, 0);
        benchmark::DoNotOptimize(look.elements().size());
    }
    state.SetItemsProcessed(state.iterations() * qint64(elements.size()));
    // Elements divided by time and then inverted, which gives the time per element.
    state.counters["ns_per_element"] = benchmark::Counter(double(elements.size()) * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookBuilder)->Unit(benchmark::kMillisecond);

// The function is a template argument, so the compiler knows the callee and may inline it.
template <NoiseFunction noise> void BM_Noise(benchmark::State &state)
{
    float x = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise(x, x * 0.7f, x * 1.3f));
        // The moving argument gives every call a new point, and the wrap at 300 keeps the
        // coordinates bounded however long the run.
        x += 0.013f;
        if (x > 300.0f)
            x = 0.1f;
    }
}
BENCHMARK_TEMPLATE(BM_Noise, improvedNoise3)->Name("BM_improvedNoise3");
BENCHMARK_TEMPLATE(BM_Noise, simplexNoise3)->Name("BM_simplexNoise3");

void BM_SpatialPatternValueAt(benchmark::State &state)
{
    ContourParameters record;
    record.contourKind = quint16(state.range(0));
    record.angle = 30;
    record.paramB = 20;
    record.paramC = 131072;
    record.paramD = 2;
    SpatialPattern pattern;
    pattern.prepare(record, 64, 64);
    int i = 0;
    for (auto _ : state) {
        // Walks the 64 x 64 area row by row and starts over after 4096 calls: i = 130 reads x = 2,
        // y = 2.
        benchmark::DoNotOptimize(pattern.valueAt(i & 63, (i >> 6) & 63));
        ++i;
    }
}
BENCHMARK(BM_SpatialPatternValueAt)->DenseRange(0, 8);

} // namespace
