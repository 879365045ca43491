// Trigger-script runs against a bare protected call of the same bytecode,
// a loop-heavy script against the reference interpreter running the same
// source, and template expansion.

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io/trigger_actions.h"

#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_values.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QByteArray>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <lua.hpp>

namespace {

// Feeds the one-line benchmark and its bare reference, while the loop script below feeds the
// controller and the external interpreter, so each pair runs identical source.
// scriptctlBenchProject() stores scripts in a new current database and has the controller compile
// them; scriptctlBenchClose() undoes both after the timed loop. Template expansion stands apart
// and needs neither a project nor a Lua state.
const char *const kScriptctlOneLine = "return 1";
const char *const kScriptctlLoop = "local t = {} for i = 1, 100000 do t[i] = i end return #t";

// A project holding the given scripts, compiled by the controller.
std::vector<Archive::ObjectId> scriptctlBenchProject(std::initializer_list<const char *> sources)
{
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    std::vector<Archive::ObjectId> ids;
    Archive::EditTransaction edit(db);
    quint32 number = 1;
    for (const char *source : sources) {
        auto *script = new TriggerScript;
        script->id = UserObjectId(number++, QString());
        script->source = QString::fromUtf8(source);
        Archive::ObjectPtr<Archive::ObjectBase> handle(script, 0, 0);
        // Reset for each script, as addObject() overwrites it with the id it assigned.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(TriggerScript::ARRAY_ID, id, handle, db);
        ids.push_back(id);
    }
    edit.commit();
    // Runs after the commit, so the scripts are in the database, and clears what an earlier
    // benchmark left in the shared controller before compiling.
    LuaController::instance().reset();
    LuaController::instance().compileScripts();
    return ids;
}

// Relies on the benchmark's project still being the current database. The controller is reset
// before the database its scripts came from is deleted.
void scriptctlBenchClose()
{
    LuaController::instance().reset();
    Archive::deleteDatabase(Archive::currentDatabaseId());
}

void BM_ScriptctlRunScript(benchmark::State &state)
{
    const auto ids = scriptctlBenchProject({kScriptctlOneLine});
    for (auto _ : state)
        benchmark::DoNotOptimize(LuaController::instance().runScript(ids[0], nullptr, 1, "BENCH"));
    scriptctlBenchClose();
}
BENCHMARK(BM_ScriptctlRunScript);

// lua_dump may deliver the bytecode in several pieces, so each is appended; returning 0 tells it
// to go on.
int scriptctlBenchWriter(lua_State *, const void *data, size_t size, void *user)
{
    static_cast<QByteArray *>(user)->append(static_cast<const char *>(data), int(size));
    return 0;
}

// Reference: the same bytecode loaded and called bare in a state of the same libraries.
void BM_ScriptctlBarePcall(benchmark::State &state)
{
    lua_State *lua = luaL_newstate();
    ScriptApi::openLibraries(lua);
    luaL_loadstring(lua, kScriptctlOneLine);
    QByteArray bytecode;
    lua_dump(lua, scriptctlBenchWriter, &bytecode, 0);
    // lua_dump leaves the function on the stack, so it is cleared here and the loop starts from an
    // empty one.
    lua_settop(lua, 0);
    for (auto _ : state) {
        // Loading is timed together with the call; mode "b" accepts precompiled chunks only.
        luaL_loadbufferx(lua, bytecode.constData(), size_t(bytecode.size()), "script", "b");
        lua_pcall(lua, 0, 1, 0);
        benchmark::DoNotOptimize(lua_toboolean(lua, -1));
        lua_settop(lua, 0);
    }
    lua_close(lua);
}
BENCHMARK(BM_ScriptctlBarePcall);

void BM_ScriptctlLoopScript(benchmark::State &state)
{
    const auto ids = scriptctlBenchProject({kScriptctlLoop});
    for (auto _ : state)
        benchmark::DoNotOptimize(LuaController::instance().runScript(ids[0], nullptr, 1, "BENCH"));
    // The script stores 100000 elements per run, so a change to its loop bound has to be repeated
    // here and in the reference.
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
    scriptctlBenchClose();
}
BENCHMARK(BM_ScriptctlLoopScript)->Unit(benchmark::kMillisecond);

// Reference: the system interpreter runs the same source; its own clock
// times the runs, so its start-up is left out.
void BM_ScriptctlLoopReferenceInterpreter(benchmark::State &state)
{
    const int runs = 50;
    // The first arg() puts the script in place of %1, and the second replaces both %2 with 50.
    // This works because the script holds no percent sign of its own, and the long brackets spare
    // it any quoting. load() runs before the clock is read, so compiling is left out and the
    // printed value is the mean seconds for one run.
    const QString program = QStringLiteral("local f = load(%1) local s = os.clock() for r = 1, %2 do f() end "
                                           "io.write(string.format('%.9f', (os.clock() - s) / %2))")
                                .arg(QStringLiteral("[[%1]]").arg(QString::fromUtf8(kScriptctlLoop)))
                                .arg(runs);
    double seconds = 0;
    for (auto _ : state) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.3"), {QStringLiteral("-e"), program});
        if (!lua.waitForFinished(120000)) {
            state.SkipWithError("lua5.3 did not finish");
            return;
        }
        seconds = lua.readAllStandardOutput().toDouble();
        // With UseManualTime this value alone counts as the iteration's time, so one iteration
        // stands for one script run although the process makes 50.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
    state.counters["run_ms"] = seconds * 1000;
}
BENCHMARK(BM_ScriptctlLoopReferenceInterpreter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScriptctlExpandTemplate(benchmark::State &state)
{
    SerialString pattern;
    for (char c : QByteArray("Zone __ at ___% by ____ (__)"))
        pattern.bytes.append(quint8(c));
    const struct
    {
        quint8 format;
        quint16 position;
        quint16 width;
    } points[] = {{1, 5, 2}, {1, 11, 3}, {3, 19, 4}, {4, 25, 2}};
    // Positions and widths follow the underscores in the text: the first gap covers bytes 5 and 6,
    // the second 11 to 13, the third 19 to 22 and the last 25 and 26. Changing the text means
    // changing these too.
    for (const auto &p : points) {
        TriggerWildcard w;
        w.kind = p.format;
        w.position = p.position;
        w.length = p.width;
        w.variable = 0xFFFF;
        pattern.wildcards.append(w);
    }
    // Sized to four before the indexed writes below, which do not grow the list.
    TriggerValueList variables(4);
    variables[0].setInteger(7, -1);
    variables[1].setInteger(80, -1);
    variables[2].setString("desk");
    variables[3].setInteger(0xAB, -1);
    // Pattern and values are built once, so the loop times the expansion alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(TriggerActions::expandTemplate(pattern, variables));
}
BENCHMARK(BM_ScriptctlExpandTemplate);

} // namespace
