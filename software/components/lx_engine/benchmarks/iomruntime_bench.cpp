// The IO-module refresh with 20 loaded modules, in the same run as the bare
// post-and-future round trip of triggers_bench (BM_TriggersBarePostRoundTrip);
// one handler call against a bare lua_pcall of the same function; and
// ordinary library calls of module code against the same calls through
// Lua's own libraries.

#include "bench_application.h"

#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_modules_api.h"

#include "lx_objects/io_module.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QCoreApplication>
#include <QUuid>

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Measures what the module runtime adds to plain work: a refresh across 20 modules, a handler
// call, and a set of string and table library calls. The refresh builds a temporary project
// database, starts the modules API on it and tears both down again. The other benchmarks need just
// a Lua state, and come in pairs whose difference is the cost of the runtime's wrapping. The
// library pair shares one script and one loop, so the two runs differ in the state they are given.
constexpr int kIoMRuntimeBenchModules = 20;

void BM_IoMRuntimeRefreshTwentyModules(benchmark::State &state)
{
    LxEngineBench::application();
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction edit(db);
        for (int i = 0; i < kIoMRuntimeBenchModules; ++i) {
            // The id is reset for each module and passed by reference, so each one is added as a
            // new object. A fresh package id keeps the 20 modules distinct.
            auto *module = new IoModule;
            module->package.id = QUuid::createUuid();
            Archive::ObjectPtr<Archive::ObjectBase> handle(module, 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(IoModule::ARRAY_ID, id, handle, db);
        }
        edit.commit();
    }
    // Started after the commit, so the modules are in the database by then; it is stopped again
    // before that database is deleted.
    IoModulesAPI::start(QString(), QString(), QString());
    int64_t time = 0;
    // The time is raised before each call, so the refreshes see 1, 2, 3 and so on, without a
    // repeated value.
    for (auto _ : state)
        benchmark::DoNotOptimize(IoModulesAPI::refresh(++time));
    IoModulesAPI::stop();
    Archive::deleteDatabase(db);
}
// Wall-clock time is used because time the calling thread spends waiting for another thread does
// not count as its CPU time.
BENCHMARK(BM_IoMRuntimeRefreshTwentyModules)->UseRealTime();

void BM_IoMRuntimeBarePcall(benchmark::State &state)
{
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    luaL_dostring(lua, "h = function() return 1 end");
    for (auto _ : state) {
        // The lookup of h is part of this figure, whereas the handler benchmark fetches h once
        // before its loop.
        lua_getglobal(lua, "h");
        lua_pcall(lua, 0, 1, 0);
        lua_pop(lua, 1);
    }
}
BENCHMARK(BM_IoMRuntimeBarePcall);

void BM_IoMRuntimeHandlerCall(benchmark::State &state)
{
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    luaL_dostring(lua, "h = function() return 1 end");
    lua_getglobal(lua, "h");
    // The handler is taken from the top of the Lua stack, so the function has to be pushed
    // directly before this.
    const IoMLuaHandler handler = IoMLuaHandler::fromTop(lua);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            callLuaHandler(handler, QStringLiteral("Module time_change handler")).reference());
}
BENCHMARK(BM_IoMRuntimeHandlerCall);

// Short searches, substitutions, sorts and protected calls, as module code
// makes them on every message.
const char kIoMRuntimeLibraryCalls[] = R"(
function work()
    local s, t, n = string.rep('ab', 32), {}, 0
    for i = 1, 32 do t[i] = (i * 37) % 32 end
    for i = 1, 8 do
        n = n + select(2, s:gsub('a', 'c')) + s:find('ba', 1, true) + #s:match('(b+)a')
        table.sort(t)
        table.insert(t, 1, i)
        table.remove(t, 1)
        n = n + #table.concat(t, ',') + (pcall(tostring, i) and 1 or 0)
    end
    return n
end)";

void iomRuntimeBenchLibraryCalls(benchmark::State &state, lua_State *lua)
{
    // Running the chunk merely defines the global work. A failure ends the benchmark here, before
    // the loop could call a missing function.
    if (luaL_dostring(lua, kIoMRuntimeLibraryCalls) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        return;
    }
    for (auto _ : state) {
        lua_getglobal(lua, "work");
        lua_pcall(lua, 0, 1, 0);
        // Each of the eight passes adds 32 substitutions, position 2 for 'ba', a match of length
        // 1, 85 characters of joined numbers and 1 for the successful pcall. That is 121 per pass
        // and 968 in all. The 85 are the numbers 0 to 31, 54 digits, plus 31 commas.
        benchmark::DoNotOptimize(lua_tointeger(lua, -1));
        lua_pop(lua, 1);
    }
}

void BM_IoMRuntimeLibraryCalls(benchmark::State &state)
{
    IoMRuntimeModule module(1, QString());
    iomRuntimeBenchLibraryCalls(state, module.state());
}
BENCHMARK(BM_IoMRuntimeLibraryCalls);

void BM_IoMRuntimeLibraryCallsReference(benchmark::State &state)
{
    // This state is created here with Lua's stock libraries, so it must also be closed here.
    lua_State *lua = luaL_newstate();
    luaL_openlibs(lua);
    iomRuntimeBenchLibraryCalls(state, lua);
    lua_close(lua);
}
BENCHMARK(BM_IoMRuntimeLibraryCallsReference);

} // namespace

