// Gradient noise over a 32 x 32 matrix for 300 frames (one octave), against
// the floor of that work from the same run: the same number of bare simplex
// noise calls (two per pixel per frame) summed.

#include "lx_engine/programming/noise.h"
#include "lx_engine/programming/presets/gradient_noise_preset.h"

#include <benchmark/benchmark.h>

namespace {

// Sizes both loops, so the renderer and its reference cover the same 32 x 32 x 300 = 307200 pixels
// per iteration. The renderer is built once from a fixed parameter block and then asked for one
// colour at a time; the reference makes its noise calls directly.
constexpr int kTemplatesNoiseSide = 32;
constexpr int kTemplatesNoiseFrames = 300;

GradientNoiseParameters templatesBenchBlock()
{
    GradientNoiseParameters b;
    // The two points sit at the ends of the 16-bit range and run from red to blue.
    b.gradient.setPoint(0, RGBData{255, 0, 0, 255, 128, 0x1F});
    b.gradient.setPoint(0xFFFF, RGBData{0, 0, 255, 255, 128, 0x1F});
    b.timeFlag = true;
    b.timeMs = 10000;
    b.scaleA = b.scaleB = 2.0f;
    b.loopDepth = 10.0f;
    b.octaves = 1;
    b.noiseFunction = 1;
    b.seed = 1;
    return b;
}

void TemplatesGradientNoiseRender(benchmark::State &state)
{
    const GradientNoiseParameters block = templatesBenchBlock();
    // Takes the address of the block, which is declared first and so outlives the renderer.
    const GradientNoisePreset::Renderer renderer(&block, QSize(kTemplatesNoiseSide, kTemplatesNoiseSide));
    for (auto _ : state) {
        quint32 sum = 0;
        for (int f = 0; f < kTemplatesNoiseFrames; ++f) {
            // Runs from 0 up to but not including 1; frame 150 gives 0.5.
            const double t = double(f) / kTemplatesNoiseFrames;
            for (int y = 0; y < kTemplatesNoiseSide; ++y)
                for (int x = 0; x < kTemplatesNoiseSide; ++x)
                    sum += renderer.colourAt(x, y, t).blue;
        }
        // Using the sum keeps the optimiser from dropping the loops.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TemplatesGradientNoiseRender)->Unit(benchmark::kMillisecond);

void TemplatesGradientNoiseBareReference(benchmark::State &state)
{
    for (auto _ : state) {
        float sum = 0;
        for (int f = 0; f < kTemplatesNoiseFrames; ++f) {
            // Frame 150 gives z = 5, and the second call below then samples at -5.
            const float z = 10.0f * float(f) / kTemplatesNoiseFrames;
            for (int y = 0; y < kTemplatesNoiseSide; ++y)
                for (int x = 0; x < kTemplatesNoiseSide; ++x) {
                    const float px = 37.0f + float(x) / 16.0f, py = 201.0f + float(y) / 16.0f;
                    sum += simplexNoise3(px, py, z) + simplexNoise3(px, py, z - 10.0f);
                }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TemplatesGradientNoiseBareReference)->Unit(benchmark::kMillisecond);

} // namespace
