// The IO-module refresh with 20 loaded modules, in the same run as the bare
// post-and-future round trip of triggers_bench (BM_TriggersBarePostRoundTrip);
// and one handler call against a bare lua_pcall of the same function.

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
}

namespace {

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
            auto *module = new IoModule;
            module->package.id = QUuid::createUuid();
            Archive::ObjectPtr<Archive::ObjectBase> handle(module, 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(IoModule::ARRAY_ID, id, handle, db);
        }
        edit.commit();
    }
    IoModulesAPI::start(QString(), QString(), QString());
    int64_t time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(IoModulesAPI::refresh(++time));
    IoModulesAPI::stop();
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_IoMRuntimeRefreshTwentyModules)->UseRealTime();

void BM_IoMRuntimeBarePcall(benchmark::State &state)
{
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    luaL_dostring(lua, "h = function() return 1 end");
    for (auto _ : state) {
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
    const IoMLuaHandler handler = IoMLuaHandler::fromTop(lua);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            callLuaHandler(handler, QStringLiteral("Module time_change handler")).reference());
}
BENCHMARK(BM_IoMRuntimeHandlerCall);

} // namespace
