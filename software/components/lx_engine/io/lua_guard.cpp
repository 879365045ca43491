/*
 * Lets Lua call C++ functions that may throw: pushFunction wraps a function in a closure, and the
 * closure's guard turns an exception into a Lua error carrying its text.
 */
#include "lx_engine/io/lua_guard.h"

#include <cstring>
#include <new>

namespace {

// The guarded function is the closure's last upvalue, after the N of its own.
template <int N>
int luaGuardClosure(lua_State *state)
{
    char message[LuaGuard::MESSAGE_SIZE];
    try {
        // With N = 2 the function's own upvalues are 1 and 2 and the function itself is 3; called
        // directly, it works on the same stack frame.
        return lua_tocfunction(state, lua_upvalueindex(N + 1))(state);
    } catch (...) {
        LuaGuard::describeCurrentException(message, sizeof message);
    }
    // Raised after the handler has ended, since a long jump out of it would skip the exception's
    // release.
    return LuaGuard::raise(state, message);
}

constexpr lua_CFunction LUA_GUARD_CLOSURES[] = {
    &luaGuardClosure<0>, &luaGuardClosure<1>, &luaGuardClosure<2>, &luaGuardClosure<3>,
    &luaGuardClosure<4>, &luaGuardClosure<5>, &luaGuardClosure<6>, &luaGuardClosure<7>,
};

void luaGuardCopy(char *buffer, size_t size, const char *text) noexcept
{
    std::strncpy(buffer, text ? text : "", size - 1);
    buffer[size - 1] = '\0';
}

} // namespace

void LuaGuard::describeCurrentException(char *buffer, size_t size) noexcept
{
    try {
        // Rethrows the exception in flight, so this may be called only from within a handler.
        throw;
    } catch (const std::bad_alloc &) {
        luaGuardCopy(buffer, size, "not enough memory");
    } catch (const std::exception &error) {
        luaGuardCopy(buffer, size, error.what());
    } catch (...) {
        luaGuardCopy(buffer, size, "unknown C++ exception");
    }
}

int LuaGuard::raise(lua_State *state, const char *text)
{
    lua_pushstring(state, text);
    return lua_error(state);
}

void LuaGuard::pushFunction(lua_State *state, lua_CFunction function, int upvalues)
{
    constexpr int most = int(sizeof LUA_GUARD_CLOSURES / sizeof LUA_GUARD_CLOSURES[0]) - 1;
    if (upvalues < 0 || upvalues > most) {
        // Beyond the prepared closures: a programming error, kept unguarded
        // rather than with its upvalues misplaced.
        lua_pushcclosure(state, function, upvalues);
        return;
    }
    // Pushed last, on top of the upvalues, to become the one after them.
    lua_pushcfunction(state, function);
    lua_pushcclosure(state, LUA_GUARD_CLOSURES[upvalues], upvalues + 1);
}
