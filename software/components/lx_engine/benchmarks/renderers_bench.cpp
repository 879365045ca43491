// The frame-array renderers over a 32 x 32 matrix for 300 frames, each
// against the gradient noise renderer on the same matrix and frame count
// in the same run; one 100,000-pixel frame of the preview renderers timed
// against a plain loop over the same pixels in the same iteration; and one
// compact-preset emission per target.

#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/gradient_noise_preset.h"
#include "lx_engine/programming/presets/particle_field.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/timeline_fragment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// 32 * 32 pixels over 300 frames make 307,200 colours per pass of the function below.
constexpr int kRenderersSide = 32;
constexpr int kRenderersFrames = 300;

// Adds up one component of every colour so that no call can be dropped. The sum is at most 307,200
// * 255 = 78,336,000 and fits 32 bits. Time runs from 0 up to 299/300 and never reaches 1, the
// frames being even steps of one loop.
template <typename Colour> quint32 renderersFrames(Colour &&colourAt)
{
    quint32 sum = 0;
    for (int f = 0; f < kRenderersFrames; ++f) {
        const double t = double(f) / kRenderersFrames;
        for (int y = 0; y < kRenderersSide; ++y)
            for (int x = 0; x < kRenderersSide; ++x)
                sum += colourAt(x, y, t).blue;
    }
    return sum;
}

// The aurora look of the gradient-mesh benchmarks.
AuroraParameters auroraParameters()
{
    AuroraParameters b;
    const RGBData black{0, 0, 0, 255, 128, 0x1F};
    // Appended one by one: GCC misreads the initializer-list copy of QVector here.
    for (const RGBData &c : {black, RGBData{0, 255, 120, 255, 128, 0x1F}, black, RGBData{40, 90, 255, 255, 128, 0x1F},
                             black, RGBData{160, 0, 255, 255, 128, 0x1F}, black})
        b.colours.append(c);
    // Everything from here on is fixed, the seed included, so the matrix and the preview
    // benchmarks measure the same look at different sizes.
    b.timeFlag = true;
    b.loopTimeMs = 60000;
    b.countX = 8;
    b.countY = 2;
    b.pointCount = 8;
    b.jitter = 65536;
    b.weightVariation = 32768;
    b.oscillate = 1;
    b.oscillations = 4;
    b.seed = 1;
    return b;
}

// The rain look of the ripple benchmarks; ringWidth sets the rings' speed and width.
RaindropsParameters raindropsParameters(int ringWidth)
{
    RaindropsParameters b;
    b.timeFlag = true;
    b.timeMs = 10000;
    b.colour = RGBData{32, 70, 218, 255, 128, 0x1F};
    b.gradient.setPoint(24192, RGBData{38, 208, 255, 255, 128, 0x1F});
    b.gradient.setPoint(49371, RGBData{34, 123, 229, 255, 128, 0x1F});
    b.valueA = 2000;
    // The one argument goes into both fields, so the two benchmarks that call this differ in
    // nothing else but the size of the area.
    b.factor = float(ringWidth);
    b.valueB = quint16(ringWidth);
    b.count = 50;
    b.seed = 4966;
    b.valueC = b.valueD = b.valueE = b.valueG = 1;
    return b;
}

// The yardstick for the other matrix renderers: it goes through the same renderersFrames loop, so
// a ratio of two times compares the colour functions alone.
void RenderersNoiseReference(benchmark::State &state)
{
    GradientNoiseParameters b;
    b.gradient.setPoint(0, RGBData{255, 0, 0, 255, 128, 0x1F});
    b.gradient.setPoint(0xFFFF, RGBData{0, 0, 255, 255, 128, 0x1F});
    b.timeFlag = true;
    b.timeMs = 10000;
    b.scaleA = b.scaleB = 2.0f;
    b.loopDepth = 10.0f;
    b.octaves = 1;
    b.noiseFunction = 1;
    b.seed = 1;
    // Built once outside the loop, so only colourAt is timed. The parameters are passed by address
    // and are declared first, so they outlive the renderer.
    const GradientNoisePreset::Renderer renderer(&b, QSize(kRenderersSide, kRenderersSide));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderersFrames([&](int x, int y, double t) { return renderer.colourAt(x, y, t); }));
}
BENCHMARK(RenderersNoiseReference)->Unit(benchmark::kMillisecond);

void RenderersGradientMeshAurora(benchmark::State &state)
{
    const AuroraParameters b = auroraParameters();
    const GradientMeshPreset::Renderer renderer(&b, QSize(kRenderersSide, kRenderersSide));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderersFrames([&](int x, int y, double t) { return renderer.colourAt(x, y, t); }));
}
BENCHMARK(RenderersGradientMeshAurora)->Unit(benchmark::kMillisecond);

void RenderersRippleRaindrops(benchmark::State &state)
{
    // The narrow setting, which the first argument of the preview benchmark repeats on the larger
    // area.
    const RaindropsParameters b = raindropsParameters(4);
    // The duration repeats the 10000 of timeMs, and the colour is handed over separately although
    // the parameters hold it too.
    const RipplePreset::Renderer renderer(&b, QSize(kRenderersSide, kRenderersSide), 10000, b.colour);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderersFrames([&](int x, int y, double t) { return renderer.colourAt(x, y, t); }));
}
BENCHMARK(RenderersRippleRaindrops)->Unit(benchmark::kMillisecond);

// 400 * 250 gives the 100,000 pixels of a preview frame. The sizes must match the renderer's
// QSize, the phase rectangle and the output buffer, which all take them from here.
constexpr int kPreviewWidth = 400;
constexpr int kPreviewHeight = 250;
constexpr int kPreviewPhases = 30;

// One frame as the frame-array writer and the previews take it.
void previewFrame(const FrameArrayRenderer &renderer, double t, std::vector<RGBData> &out)
{
    // The phase is made once per frame for the whole rectangle, so work that depends only on time
    // is paid once and the loop below asks it for each pixel. Making it is part of the measured
    // frame.
    const auto phase = renderer.phase(t, QRect(0, 0, kPreviewWidth, kPreviewHeight));
    RGBData *pixel = out.data();
    for (int y = 0; y < kPreviewHeight; ++y)
        for (int x = 0; x < kPreviewWidth; ++x)
            *pixel++ = phase->colourAt(x, y);
}

// The same pixels with a colour from a few integer steps each.
void plainFrame(int f, std::vector<RGBData> &out)
{
    // Written through a running pointer in the same row order as the preview frame, so both passes
    // touch memory alike. The buffer must already hold width * height pixels, as neither function
    // resizes it.
    RGBData *pixel = out.data();
    for (int y = 0; y < kPreviewHeight; ++y)
        for (int x = 0; x < kPreviewWidth; ++x)
            *pixel++ = RGBData{quint8(x + f), quint8(y ^ f), quint8(x + y), 255, 128, 0x1F};
}

// Runs both loops back to back in every iteration and sums their times apart, so a slow spell of
// the machine tends to hit both and the ratio stays steadier than either time. The time the
// library itself reports covers the two together.
void previewAgainstPlainLoop(benchmark::State &state, const FrameArrayRenderer &renderer)
{
    using Clock = std::chrono::steady_clock;
    // Allocated once and shared by both passes, so neither pays for allocation or for pages
    // touched the first time after the first iteration.
    std::vector<RGBData> out(size_t(kPreviewWidth) * kPreviewHeight);
    double frameSeconds = 0, plainSeconds = 0;
    int f = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        previewFrame(renderer, double(f) / kPreviewPhases, out);
        // Marks the buffer as used before the second clock reading; without it the compiler could
        // treat the first pass as overwritten by the second.
        benchmark::DoNotOptimize(out.data());
        const auto t1 = Clock::now();
        plainFrame(f, out);
        benchmark::DoNotOptimize(out.data());
        // Forces the plain loop's stores out to memory before its end time is taken.
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        frameSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Cycles through frames 0 to 29, so t runs from 0 to 29/30 and the average covers
        // different moments of the effect, not a single one.
        f = (f + 1) % kPreviewPhases;
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = benchmark::Counter(frameSeconds * 1e3 / n);
    state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1e3 / n);
    // The zero check only guards the division; the ratio says how many plain loops one preview
    // frame costs.
    state.counters["over_plain"] = benchmark::Counter(plainSeconds > 0 ? frameSeconds / plainSeconds : 0);
}

// The benchmark argument becomes the ring width, so one body serves the narrow and the wide rings.
void RenderersRipplePreviewFrame(benchmark::State &state)
{
    const RaindropsParameters b = raindropsParameters(int(state.range(0)));
    const RipplePreset::Renderer renderer(&b, QSize(kPreviewWidth, kPreviewHeight), 10000, b.colour);
    previewAgainstPlainLoop(state, renderer);
}
// The preset's speed and ring width, and rings grown to half the frame.
BENCHMARK(RenderersRipplePreviewFrame)->Arg(4)->Arg(50)->Unit(benchmark::kMillisecond);

// The same look as on the matrix, here measured per frame and against the plain loop.
void RenderersGradientMeshPreviewFrame(benchmark::State &state)
{
    const AuroraParameters b = auroraParameters();
    const GradientMeshPreset::Renderer renderer(&b, QSize(kPreviewWidth, kPreviewHeight));
    previewAgainstPlainLoop(state, renderer);
}
BENCHMARK(RenderersGradientMeshPreviewFrame)->Unit(benchmark::kMillisecond);

void RenderersOutbreak(benchmark::State &state)
{
    ParticleSettings s;
    configureOutbreakParticles(kRenderersSide, kRenderersSide, 56750, 10000, 100, 4000, 2.2f, 1.0f, false,
                               RGBData{0, 0, 0, 255, 128, 0x1F}, RGBData{255, 0, 0, 255, 128, 0x1F},
                               RGBData{255, 128, 0, 255, 128, 0x1F}, s);
    // The settings are shared, but the field is built anew in each iteration, because setTime
    // moves it forward and every pass must start from the same state. Its construction is
    // therefore timed.
    for (auto _ : state) {
        ParticleField field(kRenderersSide, kRenderersSide, s);
        quint32 sum = 0;
        for (int f = 0; f < kRenderersFrames; ++f) {
            // Time starts one lifetime in and advances at 30 frames per second in whole
            // milliseconds: frame 1 adds 33 and frame 299 adds 9966. It only ever rises within a
            // pass.
            field.setTime(s.lifetime + quint32(1000 * f / 30));
            for (int y = 0; y < kRenderersSide; ++y)
                for (int x = 0; x < kRenderersSide; ++x)
                    sum += field.colourAt(x, y).blue;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(RenderersOutbreak)->Unit(benchmark::kMillisecond);

// Measures emitTarget alone: the elements are gathered in a builder that is never built into a
// look.
void RenderersSolidColourEmission(benchmark::State &state)
{
    SolidColourParameters b;
    b.colour = RGBData{255, 0, 0, 255, 128, 0x1F};
    b.timeFlag = true;
    b.timeMs = 1000;
    b.shape = 3;
    b.level = 255;
    b.secondLevel = 0;
    b.phaseSpread = 1;
    TimelineFragment f;
    f.start = 0;
    f.end = 10000;
    // The kind is set along with the parameters so that the fragment describes the preset that
    // setup receives below.
    f.content.setKind(11);
    f.content.parameters.set(b);
    SolidColourPreset preset;
    preset.setup(f);
    FixtureModelElement model;
    model.flags = FixtureModelElement::ColourMixing;
    // Functions 0 to 3 each get one proportional range over the full 0 to 255, so the model offers
    // parameters for the preset to drive.
    for (quint32 function : {0u, 1u, 2u, 3u}) {
        Parameter parameter;
        ParamRange range;
        range.low = 0;
        range.high = 255;
        range.flags = ParamRange::Proportional;
        parameter.ranges.append(range);
        model.parameters.insert(function, parameter);
    }
    constexpr int targets = 512;
    // A new builder per iteration keeps it at the elements of one round of 512 targets; a shared
    // one would grow and make later rounds dearer.
    for (auto _ : state) {
        LookBuilder builder;
        for (int i = 0; i < targets; ++i)
            preset.emitTarget(i, targets, quint16(i), model, 0, 10000, 0, 0, builder);
        benchmark::DoNotOptimize(builder.targets().size());
    }
    // Counted per target, so the rate does not depend on how many targets a round has, apart from
    // the share of the builder's own setup.
    state.SetItemsProcessed(state.iterations() * targets);
}
BENCHMARK(RenderersSolidColourEmission);

} // namespace
