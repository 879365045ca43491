#pragma once

// Library functions whose work inside one call has no bound of its own: the
// string library's pattern functions and rep, the table library's functions
// that walk a range. The run budget of a state is checked by the count hook
// only between Lua instructions, never inside a C call, so these replace
// Lua's own in every script state (trigger scripts and IO modules alike) and
// charge their work to the state's meter, which raises the owner's budget
// error once the running call is over its time. pcall and xpcall are
// replaced as well, by forms that hand a spent bound on instead of catching
// it.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace LuaBounds {

// Work units (a pattern step, a table element) between two looks at the clock.
constexpr int32_t CHECK_INTERVAL = 2048;

// Kept by the owner of a state for the life of the state.
struct Meter
{
    // Raises the owner's budget error when the running call is over its
    // bound; returns otherwise.
    void (*check)(lua_State *state) = nullptr;
    // True once the running call is over a bound.
    bool (*spent)(lua_State *state) = nullptr;
    // The owner's own.
    void *user = nullptr;
    int32_t credit = CHECK_INTERVAL;
};

// The meter lives in the state's extra space, which new threads copy; a
// state that never had one attached charges nothing.
void attach(lua_State *state, Meter *meter);

inline Meter *meterOf(lua_State *state)
{
    return *static_cast<Meter **>(lua_getextraspace(state));
}

inline void charge(Meter *meter, lua_State *state, size_t units)
{
    if (!meter)
        return;
    if (units < size_t(meter->credit)) {
        meter->credit -= int32_t(units);
        return;
    }
    meter->credit = CHECK_INTERVAL;
    meter->check(state);
}

inline void charge(lua_State *state, size_t units)
{
    charge(meterOf(state), state, units);
}

// Puts the bounded functions into the loaded string, table and base
// libraries of the state (those it has); again on a second call.
void install(lua_State *state);

} // namespace LuaBounds
