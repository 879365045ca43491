/*
 * Measures the conversions between HSV and RGB in both directions, in integer and in float form.
 * Each benchmark derives its inputs from the loop index, so no table is read in the timed loop.
 * The outputs are added up and the sum goes to DoNotOptimize, which keeps the compiler from
 * dropping the calls.
 */
#include "tarnix_core/util/colour.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Inputs = 10000000;

void BM_HsvToRgb(benchmark::State &state)
{
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < uint32_t(Inputs); ++i) {
            uint8_t r, g, b;
            // The unsigned hue product wraps modulo 2^32 from i = 106041 on; saturation stays
            // within 65281 to 65536 and value within 65409 to 65536.
            Tarnix::hsvToRgb(i * 40503u, 65536u - (i & 0xFF), 65536u - (i & 0x7F), r, g, b);
            sum += r + g + b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Inputs);
}

void BM_RgbToHsv(benchmark::State &state)
{
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < uint32_t(Inputs); ++i) {
            uint32_t h, s, v;
            // The channels are the three low bytes of i; blue reaches only 152, as 9999999 >> 16
            // is 152.
            Tarnix::rgbToHsv(i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF, h, s, v);
            sum += h + s + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Inputs);
}

void BM_HsvToRgbF(benchmark::State &state)
{
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < Inputs; ++i) {
            float r, g, b;
            // The hue climbs from 0 to just under 1.
            Tarnix::hsvToRgbF(float(i) * 1e-7f, 0.8f, 0.9f, r, g, b);
            sum += r + g + b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Inputs);
}

void BM_RgbToHsvF(benchmark::State &state)
{
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < Inputs; ++i) {
            float h, s, v;
            Tarnix::rgbToHsvF(float(i & 0xFF) / 255, float((i >> 8) & 0xFF) / 255, float((i >> 16) & 0xFF) / 255,
                              h, s, v);
            sum += h + s + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Inputs);
}

// Items per second over 10^7 inputs; ns per call is its inverse.
BENCHMARK(BM_HsvToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToHsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HsvToRgbF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToHsvF)->Unit(benchmark::kMillisecond);

} // namespace
