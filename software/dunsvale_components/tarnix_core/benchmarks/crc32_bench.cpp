/*
 * Compares the throughput of Tarnix's two CRC-32 routines with zlib's over the same generated
 * bytes, at 4 KiB and 1 MiB. The buffer is filled before the timed loop, so only the checksum is
 * measured.
 */
#include "tarnix_core/util/crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

std::vector<uint8_t> payload(size_t size)
{
    std::vector<uint8_t> data(size);
    // The cast keeps the low byte, so i = 2 gives 269 and stores 13; the pattern repeats every 256
    // bytes.
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 131 + 7);
    return data;
}

void BM_TarnixCrc32Reflected(benchmark::State& state)
{
    const auto data = payload(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tarnix::crc32(1, data.data(), data.size(), ~0u));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_TarnixCrc32Msb(benchmark::State& state)
{
    const auto data = payload(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tarnix::crc32Msb(data.data(), data.size(), ~0u));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The leading :: selects zlib's global function, whose length is a uInt; both sizes fit it.
void BM_ZlibCrc32(benchmark::State& state)
{
    const auto data = payload(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(::crc32(0L, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(BM_TarnixCrc32Reflected)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_TarnixCrc32Msb)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(4096)->Arg(1 << 20);

} // namespace
