// Property maps into Lua against the bare Lua API doing the same stores, and
// a second require of a loaded file against a plain table read, each pair in
// the same run.

#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Builds the 50-entry map that both property benchmarks push into Lua, one through
// IoMProperties::toLua() and one through plain Lua API calls. The two require benchmarks go
// through sandboxBenchCall(), which prepares a sandbox environment, runs a chunk once and then
// times the function that chunk returned. Every timed loop leaves the Lua stack at the height it
// found, so it does not grow with the number of iterations.
IoMPropertyMap sandboxBenchMap()
{
    IoMPropertyMap map;
    for (int i = 0; i < 50; ++i) {
        const QString key = QStringLiteral("key%1").arg(i, 2, 10, QLatin1Char('0'));
        // The four value types take turns: key04 is an int, key05 the double 2.5, key06 a text.
        // The last case sees odd numbers only, so its bool is true each time.
        switch (i % 4) {
        case 0:
            map[key] = i;
            break;
        case 1:
            map[key] = i * 0.5;
            break;
        case 2:
            map[key] = QStringLiteral("text %1").arg(i);
            break;
        default:
            map[key] = bool(i & 1);
            break;
        }
    }
    return map;
}

void BM_SandboxPropertiesToLua(benchmark::State &state)
{
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    const IoMPropertyMap map = sandboxBenchMap();
    for (auto _ : state) {
        IoMProperties::toLua(lua, map);
        lua_pop(lua, 1);
    }
}
BENCHMARK(BM_SandboxPropertiesToLua);

// Reference: the same keys and values already converted, stored raw.
void BM_SandboxCreateTableRawSets(benchmark::State &state)
{
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    const IoMPropertyMap map = sandboxBenchMap();
    std::vector<std::pair<QByteArray, QVariant>> entries;
    // Keys become UTF-8 ahead of the loop, while text values are still converted inside it.
    for (const auto &[key, value] : map)
        entries.emplace_back(key.toUtf8(), value);
    for (auto _ : state) {
        // Room for all 50 entries is reserved up front, so the table need not grow while it is
        // filled.
        lua_createtable(lua, 0, int(entries.size()));
        for (const auto &[key, value] : entries) {
            lua_pushlstring(lua, key.constData(), size_t(key.size()));
            switch (value.userType()) {
            case QMetaType::Int:
                lua_pushinteger(lua, value.toInt());
                break;
            case QMetaType::Double:
                lua_pushnumber(lua, lua_Number(value.toDouble()));
                break;
            case QMetaType::Bool:
                lua_pushboolean(lua, value.toBool());
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                lua_pushlstring(lua, text.constData(), size_t(text.size()));
                break;
            }
            }
            // Key and value lie above the table, hence -3; the call pops both and leaves the table
            // on top.
            lua_rawset(lua, -3);
        }
        lua_pop(lua, 1);
    }
}
BENCHMARK(BM_SandboxCreateTableRawSets);

// The given code must return a function, as that result is what the loop calls.
void sandboxBenchCall(benchmark::State &state, const char *code)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/lib");
    QFile file(dir.path() + "/lib/util.lua");
    if (!file.open(QIODevice::WriteOnly) || file.write("return { x = 1 }") < 0) {
        state.SkipWithError("cannot write the module file");
        return;
    }
    // Closing flushes the buffered text, so the module is complete on disk before Lua opens it.
    file.close();
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    const QUuid id = IoMEnvironment::create(lua, SoftwareVersion(2, 4, 0), 1);
    IoMEnvironment::push(lua, id);
    IoMScriptLoader::pushRequire(lua, dir.path(), id);
    lua_setfield(lua, -2, "require");
    IoMScriptLoader::pushPackageTable(lua, nullptr, id);
    lua_setfield(lua, -2, "package");
    lua_pop(lua, 1);
    if (luaL_loadstring(lua, code) != LUA_OK) {
        state.SkipWithError("cannot compile");
        return;
    }
    IoMEnvironment::push(lua, id);
    // The first upvalue of a loaded chunk is _ENV. Replacing it makes the chunk's globals, require
    // among them, resolve in the sandbox environment.
    lua_setupvalue(lua, -2, 1);
    lua_call(lua, 0, 1); // returns the function to time
    for (auto _ : state) {
        // lua_call consumes the function it calls, so a copy is pushed and the original stays for
        // the next round.
        lua_pushvalue(lua, -1);
        lua_call(lua, 0, 1);
        lua_pop(lua, 1);
    }
    lua_pop(lua, 1);
}

void BM_SandboxSecondRequire(benchmark::State &state)
{
    // The outer require loads the file before timing starts, which leaves the repeated one to the
    // loop.
    sandboxBenchCall(state, "require('lib.util') return function() return require('lib.util') end");
}
BENCHMARK(BM_SandboxSecondRequire);

// Reference: a plain table read in Lua.
void BM_SandboxPlainTableRead(benchmark::State &state)
{
    // The table is an upvalue of the returned function, so both benchmarks carry the same cost of
    // one closure call.
    sandboxBenchCall(state, "local t = { util = { x = 1 } } return function() return t.util end");
}
BENCHMARK(BM_SandboxPlainTableRead);

} // namespace
