// The frame-array renderers over a 32 x 32 matrix for 300 frames, each
// against the gradient noise renderer on the same matrix and frame count
// in the same run; and one compact-preset emission per target.

#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/gradient_noise_preset.h"
#include "lx_engine/programming/presets/particle_field.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/timeline_fragment.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRenderersSide = 32;
constexpr int kRenderersFrames = 300;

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
    const GradientNoisePreset::Renderer renderer(&b, QSize(kRenderersSide, kRenderersSide));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderersFrames([&](int x, int y, double t) { return renderer.colourAt(x, y, t); }));
}
BENCHMARK(RenderersNoiseReference)->Unit(benchmark::kMillisecond);

void RenderersGradientMeshAurora(benchmark::State &state)
{
    AuroraParameters b;
    const RGBData black{0, 0, 0, 255, 128, 0x1F};
    // Appended one by one: GCC misreads the initializer-list copy of QVector here.
    for (const RGBData &c : {black, RGBData{0, 255, 120, 255, 128, 0x1F}, black, RGBData{40, 90, 255, 255, 128, 0x1F},
                             black, RGBData{160, 0, 255, 255, 128, 0x1F}, black})
        b.colours.append(c);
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
    const GradientMeshPreset::Renderer renderer(&b, QSize(kRenderersSide, kRenderersSide));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderersFrames([&](int x, int y, double t) { return renderer.colourAt(x, y, t); }));
}
BENCHMARK(RenderersGradientMeshAurora)->Unit(benchmark::kMillisecond);

void RenderersRippleRaindrops(benchmark::State &state)
{
    RaindropsParameters b;
    b.timeFlag = true;
    b.timeMs = 10000;
    b.colour = RGBData{32, 70, 218, 255, 128, 0x1F};
    b.gradient.setPoint(24192, RGBData{38, 208, 255, 255, 128, 0x1F});
    b.gradient.setPoint(49371, RGBData{34, 123, 229, 255, 128, 0x1F});
    b.valueA = 2000;
    b.factor = 4.0f;
    b.valueB = 4;
    b.count = 50;
    b.seed = 4966;
    b.valueC = b.valueD = b.valueE = b.valueG = 1;
    const RipplePreset::Renderer renderer(&b, QSize(kRenderersSide, kRenderersSide), 10000, b.colour);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderersFrames([&](int x, int y, double t) { return renderer.colourAt(x, y, t); }));
}
BENCHMARK(RenderersRippleRaindrops)->Unit(benchmark::kMillisecond);

void RenderersOutbreak(benchmark::State &state)
{
    ParticleSettings s;
    configureOutbreakParticles(kRenderersSide, kRenderersSide, 56750, 10000, 100, 4000, 2.2f, 1.0f, false,
                               RGBData{0, 0, 0, 255, 128, 0x1F}, RGBData{255, 0, 0, 255, 128, 0x1F},
                               RGBData{255, 128, 0, 255, 128, 0x1F}, s);
    for (auto _ : state) {
        ParticleField field(kRenderersSide, kRenderersSide, s);
        quint32 sum = 0;
        for (int f = 0; f < kRenderersFrames; ++f) {
            field.setTime(s.lifetime + quint32(1000 * f / 30));
            for (int y = 0; y < kRenderersSide; ++y)
                for (int x = 0; x < kRenderersSide; ++x)
                    sum += field.colourAt(x, y).blue;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(RenderersOutbreak)->Unit(benchmark::kMillisecond);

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
    f.content.setKind(11);
    f.content.parameters.set(b);
    SolidColourPreset preset;
    preset.setup(f);
    FixtureModelElement model;
    model.flags = FixtureModelElement::ColourMixing;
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
    for (auto _ : state) {
        LookBuilder builder;
        for (int i = 0; i < targets; ++i)
            preset.emitTarget(i, targets, quint16(i), model, 0, 10000, 0, 0, builder);
        benchmark::DoNotOptimize(builder.targets().size());
    }
    state.SetItemsProcessed(state.iterations() * targets);
}
BENCHMARK(RenderersSolidColourEmission);

} // namespace
