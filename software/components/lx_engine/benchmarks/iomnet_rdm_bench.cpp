// RDM device ids from module code: __tostring and __lt over 100 000 ids, in
// ns per call, each against the plain C++ text and comparison in the same run.

#include "lx_engine/io_modules/io_m_rdm.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Times text conversion and ordering of RDM device ids twice, through Lua metamethods and in plain
// C++, over sets of 100 000 ids built by the same formulas. The Lua side runs a setup chunk that
// fills a table in the module environment and returns a closure, and the timed loop calls just
// that closure. The C++ side fills a vector before its loop. Both sides report ns_per_call from
// the same count, so a Lua figure can be divided by its reference.
constexpr int IOMNET_BENCH_IDS = 100000;

// The ids are made once in the module state; the loop is the measured code.
void iomnetBenchLua(benchmark::State &state, const char *loop)
{
    IoMRuntimeModule module(1, QString());
    lua_State *L = module.state();
    const QUuid environment = IoMEnvironment::create(L, SoftwareVersion(2, 4, 0), 1);
    // ids is deliberately not local: the chunk and the function it returns share one environment
    // upvalue, through which the loop text finds the table.
    const std::string code = "local P = iomodules.rdm.DeviceId.new_in_parts ids = {} for i = 1, " +
                             std::to_string(IOMNET_BENCH_IDS) +
                             " do ids[i] = P(i % 7, i * 40503 * 65537, i % 3) end "
                             "return function() " +
                             loop + " end";
    if (luaL_loadbufferx(L, code.data(), code.size(), "=bench", "t") != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    IoMEnvironment::push(L, environment);
    // The first upvalue of a loaded main chunk is its _ENV, so this swaps the state's globals for
    // the module environment. It must happen before the call, which already looks up iomodules.
    lua_setupvalue(L, -2, 1);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    for (auto _ : state) {
        // lua_pcall consumes the function it calls, so a copy is pushed and the original stays on
        // the stack for the next round.
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            return;
        }
    }
    // The rate flag divides the calls by the elapsed time and the invert flag turns that into
    // seconds per call. Ten rounds in 0.05 s are 1 000 000 calls, or 50n.
    state.counters["ns_per_call"] =
        benchmark::Counter(double(state.iterations()) * IOMNET_BENCH_IDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_IoMNetDeviceIdToString(benchmark::State &state)
{
    iomnetBenchLua(state, "local s for i = 1, #ids do s = tostring(ids[i]) end");
}

void BM_IoMNetDeviceIdLess(benchmark::State &state)
{
    iomnetBenchLua(state, "local n = 0 for i = 2, #ids do if ids[i - 1] < ids[i] then n = n + 1 end end");
}

std::vector<Rdm::DeviceId> iomnetBenchIds()
{
    std::vector<Rdm::DeviceId> ids(IOMNET_BENCH_IDS);
    for (int i = 0; i < IOMNET_BENCH_IDS; ++i) {
        ids[size_t(i)].manufacturer = uint16_t(i % 7);
        // Unsigned arithmetic wraps at 32 bits, which scatters the device numbers: i = 1 gives
        // 2654445111, while i = 2 gives 5308890222 - 4294967296 = 1013922926.
        ids[size_t(i)].device = uint32_t(i) * 40503u * 65537u;
        ids[size_t(i)].subDevice = uint16_t(i % 3);
    }
    return ids;
}

void BM_IoMNetDeviceIdToStringReference(benchmark::State &state)
{
    const std::vector<Rdm::DeviceId> ids = iomnetBenchIds();
    for (auto _ : state)
        for (const Rdm::DeviceId &id : ids)
            benchmark::DoNotOptimize(rdmUidToString(id));
    state.counters["ns_per_call"] =
        benchmark::Counter(double(state.iterations()) * IOMNET_BENCH_IDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_IoMNetDeviceIdLessReference(benchmark::State &state)
{
    const std::vector<Rdm::DeviceId> ids = iomnetBenchIds();
    for (auto _ : state) {
        int n = 0;
        for (size_t i = 1; i < ids.size(); ++i)
            n += ids[i - 1] < ids[i];
        benchmark::DoNotOptimize(n);
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(double(state.iterations()) * IOMNET_BENCH_IDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_IoMNetDeviceIdToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IoMNetDeviceIdToStringReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IoMNetDeviceIdLess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IoMNetDeviceIdLessReference)->Unit(benchmark::kMillisecond);
