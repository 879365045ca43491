// Bound interface calls against a bare C function registered with
// lua_register, and registering the newest interface against opening the
// standard libraries, each pair in the same run.

#include "lx_engine/io/script_api.h"
#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

namespace {

// Has to match the 100000 written in the Lua loops of scriptapiBenchLoop(), since it turns
// iterations into a call count. That function sets up one timeline, an engine whose actions
// resolve to it and a Lua state, then times either bound or bare calls on identical setups. The
// last two benchmarks create and close a fresh state per iteration, so that shared overhead is in
// both numbers.
constexpr int SCRIPTAPI_BENCH_CALLS = 100000;

class ScriptapiBenchActions : public TriggerActionEngine
{
public:
    explicit ScriptapiBenchActions(PlaybackEngine &engine, int32_t id) : TriggerActionEngine(engine), m_id(id) {}
    // Any number yields the one timeline the benchmark created.
    int32_t timelineIdForNumber(uint32_t) override { return m_id; }

private:
    int32_t m_id;
};

// The base constructor runs first; its actions are then replaced by the ones with the fixed id.
class ScriptapiBenchEngine : public ScriptApi::Engine
{
public:
    ScriptapiBenchEngine(PlaybackEngine &engine, int32_t id) : ScriptApi::Engine(engine)
    {
        m_actions = std::make_unique<ScriptapiBenchActions>(engine, id);
    }
};

// Returns the id that addObject() filled in. The database is left open and current, because the
// timeline is used long after this returns.
int32_t scriptapiBenchTimeline()
{
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction edit(db);
    auto *timeline = new Timeline;
    timeline->setUserId(UserObjectId(1, QStringLiteral("Intro")));
    Archive::ObjectPtr<Archive::ObjectBase> handle(timeline, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Timeline::ARRAY_ID, id, handle, db);
    edit.commit();
    return int32_t(id);
}

int scriptapiBenchBare(lua_State *state)
{
    lua_pushliteral(state, "Intro");
    return 1;
}

void scriptapiBenchLoop(benchmark::State &state, bool bound)
{
    PlaybackEngine engine;
    // Static, so the bound and bare benchmarks share one project instead of creating one per call.
    static const int32_t timeline = scriptapiBenchTimeline();
    ScriptapiBenchEngine hooks(engine, timeline);
    ScriptApi::setEngine(&hooks);
    lua_State *lua = luaL_newstate();
    ScriptApi::openLibraries(lua);
    ScriptApi::registerApi(lua, 7, nullptr);
    lua_register(lua, "bare", scriptapiBenchBare);
    const char *source = bound ? "for i = 1, 100000 do local n = get_timeline(1).name end"
                               : "for i = 1, 100000 do local n = bare(1) end";
    for (auto _ : state) {
        // The call consumes the chunk, so it is compiled again each round; that cost is spread
        // over 100000 calls.
        luaL_loadstring(lua, source);
        if (lua_pcall(lua, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            // Leaves the loop but not the function, so the clean-up below still runs.
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SCRIPTAPI_BENCH_CALLS);
    // The state is closed while the engine is still set, and the engine is unset before hooks, a
    // local object, goes away.
    lua_close(lua);
    ScriptApi::setEngine(nullptr);
}

void BM_ScriptapiBoundCalls(benchmark::State &state)
{
    scriptapiBenchLoop(state, true);
}
BENCHMARK(BM_ScriptapiBoundCalls)->Unit(benchmark::kMillisecond);

void BM_ScriptapiBareCalls(benchmark::State &state)
{
    scriptapiBenchLoop(state, false);
}
BENCHMARK(BM_ScriptapiBareCalls)->Unit(benchmark::kMillisecond);

void BM_ScriptapiRegisterVersion7(benchmark::State &state)
{
    for (auto _ : state) {
        lua_State *lua = luaL_newstate();
        // No libraries are opened in this state, so the time covers the registration plus creating
        // and closing the state.
        ScriptApi::registerApi(lua, 7, "controllerV7");
        lua_close(lua);
    }
}
BENCHMARK(BM_ScriptapiRegisterVersion7)->Unit(benchmark::kMicrosecond);

void BM_ScriptapiOpenLibs(benchmark::State &state)
{
    for (auto _ : state) {
        lua_State *lua = luaL_newstate();
        luaL_openlibs(lua);
        lua_close(lua);
    }
}
BENCHMARK(BM_ScriptapiOpenLibs)->Unit(benchmark::kMicrosecond);

} // namespace
