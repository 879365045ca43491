// Arbitrary trigger-script text run against the whole interface of the
// newest version, under an instruction bound and a memory cap: whatever
// arguments it passes, no call may crash the program or hang.

#include "lx_engine/io/script_api.h"
#include "lx_engine/io_modules/trigger_event.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

namespace {

struct ScriptApiFuzzHeap
{
    size_t inUse = 0;
};

constexpr size_t SCRIPT_API_FUZZ_MEMORY = 16u * 1024u * 1024u;

void *scriptApiFuzzAllocate(void *user, void *block, size_t oldSize, size_t newSize)
{
    auto *heap = static_cast<ScriptApiFuzzHeap *>(user);
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        heap->inUse -= held;
        return nullptr;
    }
    if (newSize > held && heap->inUse - held + newSize > SCRIPT_API_FUZZ_MEMORY)
        return nullptr;
    void *grown = std::realloc(block, newSize);
    if (grown)
        heap->inUse = heap->inUse - held + newSize;
    return grown;
}

void scriptApiFuzzHook(lua_State *state, lua_Debug *)
{
    luaL_error(state, "instruction bound reached");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScriptApiFuzzHeap heap;
    lua_State *state = lua_newstate(scriptApiFuzzAllocate, &heap);
    if (!state)
        return 0;
    ScriptApi::openLibraries(state);
    ScriptApi::registerApi(state, 7, nullptr);
    ScriptApi::registerApi(state, 0, "controllerV0");
    TriggerEvent event;
    event.capturedVariables.resize(2);
    ScriptApi::setThreadEvent(&event, 1);
    if (luaL_loadbufferx(state, reinterpret_cast<const char *>(data), size, "fuzz", "t") == LUA_OK) {
        lua_sethook(state, scriptApiFuzzHook, LUA_MASKCOUNT, 200000);
        lua_pcall(state, 0, 0, 0);
    }
    ScriptApi::setThreadEvent(nullptr, -1);
    lua_close(state);
    return 0;
}
