#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Wall seconds for `rounds` runs of `work`, for a reference measured in the same run.
template <class F> double seconds(int rounds, F &&work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(work());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
