// The system's scripts rely on 32-bit integers and single-precision numbers;
// a 64-bit Lua would silently change their arithmetic.
#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// Lets unique_ptr own a lua_State, so the state is closed even when a failed ASSERT leaves the
// test early.
struct LuaStateDeleter {
    void operator()(lua_State *state) const { lua_close(state); }
};
using LuaState = std::unique_ptr<lua_State, LuaStateDeleter>;

LuaState newState()
{
    LuaState state(luaL_newstate());
    luaL_openlibs(state.get());
    return state;
}

// Runs `return <expression>` and answers the boolean it yields.
bool evaluate(lua_State *state, const std::string &expression)
{
    const std::string chunk = "return " + expression;
    if (luaL_loadbufferx(state, chunk.data(), chunk.size(), "=test", "t") != LUA_OK
        || lua_pcall(state, 0, 1, 0) != LUA_OK) {
        // Both a failed load and a failed call leave their message on top of the stack; it is
        // popped so that the state can be used again.
        ADD_FAILURE() << expression << ": " << lua_tostring(state, -1);
        lua_pop(state, 1);
        return false;
    }
    const bool result = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return result;
}

TEST(LuaConfiguration, TypesAreThirtyTwoBitInCpp)
{
    static_assert(std::is_same<lua_Integer, int>::value, "lua_Integer must be 32-bit");
    static_assert(std::is_same<lua_Number, float>::value, "lua_Number must be single precision");
    SUCCEED();
}

TEST(LuaConfiguration, ArithmeticInsideARealState)
{
    auto state = newState();
    // A float has 24 significant bits, so 16777217 (2^24 + 1) rounds to 16777216 and the two
    // literals compare equal; in double precision they would differ. The '^' operator yields a
    // float even for whole operands.
    for (const char *expression : {
             "math.maxinteger == 2147483647",
             "math.mininteger == -2147483648",
             "math.maxinteger + 1 == math.mininteger",
             "16777217.0 == 16777216.0",
             "math.type(2^31) == 'float'",
             "string.pack('j', 1):len() == 4",
         }) {
        EXPECT_TRUE(evaluate(state.get(), expression)) << expression;
    }
}

TEST(LuaConfiguration, IntegersCrossTheBoundaryAsSigned32Bit)
{
    auto state = newState();
    lua_pushinteger(state.get(), INT32_MAX);
    lua_setglobal(state.get(), "fromHost");
    EXPECT_TRUE(evaluate(state.get(), "fromHost + 1 == -2147483648"));
    // 2147483647 + 2 wraps past the maximum to -2147483648 and then one further, to -2147483647.
    ASSERT_EQ(luaL_dostring(state.get(), "return 0x7fffffff + 2"), LUA_OK);
    EXPECT_EQ(lua_tointeger(state.get(), -1), INT32_MIN + 1);
}

TEST(LuaConfiguration, BinaryChunksCanBeRefusedByMode)
{
    auto state = newState();
    const char binaryChunk[] = "\x1bLua\x53";
    // The size leaves out the literal's terminating zero. Mode "t" accepts text only, so the
    // leading escape byte is enough for a refusal.
    EXPECT_NE(luaL_loadbufferx(state.get(), binaryChunk, sizeof binaryChunk - 1, "=bin", "t"), LUA_OK);
}

} // namespace
