#pragma once

// The edge between C++ code and Lua. Lua is built as C: its errors are long
// jumps, and a C++ exception must never unwind through its frames. Every C
// function bound into a Lua state goes through a guard that catches what C++
// code below it throws and raises it as a Lua error with the exception's text.

#include <lua.hpp>

#include <cstddef>
#include <exception>

namespace LuaGuard {

// Copies the text of the exception in flight (or a fixed text) into buffer.
void describeCurrentException(char *buffer, size_t size) noexcept;
// Raises the text as a Lua error; never returns.
int raise(lua_State *state, const char *text);

constexpr size_t MESSAGE_SIZE = 256;

// F, with a C++ exception below it turned into a Lua error.
template <lua_CFunction F>
int call(lua_State *state)
{
    // No object with a destructor lives in this frame: the Lua error below
    // is a long jump out of it.
    char message[MESSAGE_SIZE];
    try {
        return F(state);
    } catch (...) {
        describeCurrentException(message, sizeof message);
    }
    return raise(state, message);
}

// Pushes function as a closure over the upvalues on the stack top (popped,
// as lua_pushcclosure does), run through the guard. The function reads its
// upvalues at the same indices as without the guard.
void pushFunction(lua_State *state, lua_CFunction function, int upvalues = 0);

} // namespace LuaGuard
