// The guard at the edge between C++ code and Lua: exceptions thrown below a
// bound function arrive as Lua errors, and the state serves on.

#include "lx_engine/io/lua_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

int scriptctlGuardThrows(lua_State *state)
{
    const std::string what = luaL_checkstring(state, 1);
    if (what == "runtime")
        throw std::runtime_error("a runtime error");
    if (what == "memory")
        throw std::bad_alloc();
    if (what == "other")
        throw 42;
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushvalue(state, lua_upvalueindex(2));
    return 2;
}

std::string scriptctlGuardCall(lua_State *state, const char *argument)
{
    lua_getglobal(state, "f");
    lua_pushstring(state, argument);
    std::string out;
    if (lua_pcall(state, 1, 2, 0) != LUA_OK) {
        out = std::string("error: ") + lua_tostring(state, -1);
        lua_pop(state, 1);
        return out;
    }
    out = std::string(lua_tostring(state, -2)) + "|" + lua_tostring(state, -1);
    lua_settop(state, 0);
    return out;
}

TEST(ScriptctlGuard, ExceptionsBecomeLuaErrorsAndUpvaluesStayInPlace)
{
    lua_State *state = luaL_newstate();
    luaL_requiref(state, "_G", luaopen_base, 1);
    lua_pop(state, 1);
    lua_pushstring(state, "first");
    lua_pushstring(state, "second");
    LuaGuard::pushFunction(state, &scriptctlGuardThrows, 2);
    lua_setglobal(state, "f");
    const std::pair<const char *, const char *> cases[] = {
        {"runtime", "error: a runtime error"},
        {"memory", "error: not enough memory"},
        {"other", "error: unknown C++ exception"},
        {"none", "first|second"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scriptctlGuardCall(state, c.first), c.second) << c.first;
    // The template form, from Lua code with a protected call of its own.
    lua_pushcfunction(state, &LuaGuard::call<&scriptctlGuardThrows>);
    lua_setglobal(state, "g");
    ASSERT_EQ(luaL_dostring(state, "local ok, e = pcall(g, 'runtime') return tostring(ok) .. ' ' .. e"), LUA_OK);
    EXPECT_STREQ(lua_tostring(state, -1), "false a runtime error");
    lua_close(state);
}

} // namespace
