#include "lx_engine/io/script_api.h"

#include "lx_engine/io/lua_bounds.h"

#include <lua.hpp>

#include <cerrno>
#include <cstring>

namespace {

int scriptApiRefuseFileName(lua_State *state)
{
    return ScriptApi::refuseIo(state);
}

// io.input, io.output and io.lines with a file name would reach any file the
// process can; only the standard handles (or no argument) pass through.
int scriptApiStandardHandleOnly(lua_State *state)
{
    if (lua_type(state, 1) == LUA_TSTRING)
        return scriptApiRefuseFileName(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

void scriptApiGuardFileNames(lua_State *state, int library, const char *name)
{
    lua_getfield(state, library, name);
    lua_pushcclosure(state, scriptApiStandardHandleOnly, 1);
    lua_setfield(state, library, name);
}

// load with the mode forced to text: Lua does not verify bytecode.
int scriptApiTextLoad(lua_State *state)
{
    const int count = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    for (int argument = 1; argument <= 2; ++argument) {
        if (argument <= count)
            lua_pushvalue(state, argument);
        else
            lua_pushnil(state);
    }
    lua_pushliteral(state, "t");
    int arguments = 3;
    if (count >= 4) {
        lua_pushvalue(state, 4);
        ++arguments;
    }
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state) - count;
}

int scriptApiBaseLibrary(lua_State *state)
{
    luaopen_base(state);
    lua_pushnil(state);
    lua_setfield(state, -2, "dofile");
    lua_pushnil(state);
    lua_setfield(state, -2, "loadfile");
    lua_getfield(state, -1, "load");
    lua_pushcclosure(state, scriptApiTextLoad, 1);
    lua_setfield(state, -2, "load");
    return 1;
}

} // namespace

int ScriptApi::packageLibrary(lua_State *state)
{
    luaopen_package(state);
    lua_pushnil(state);
    lua_setfield(state, -2, "loadlib");
    // Only the preload searcher stays: the others read files from any
    // path a script sets, and load C code or unchecked bytecode from them.
    lua_getfield(state, -1, "searchers");
    if (lua_istable(state, -1)) {
        for (lua_Integer index = 4; index >= 2; --index) {
            lua_pushnil(state);
            lua_rawseti(state, -2, index);
        }
    }
    lua_pop(state, 1);
    return 1;
}

namespace {

const luaL_Reg scriptApiSudoFunctions[] = {{"execute", ScriptApi::sudoExecute}, {nullptr, nullptr}};

int scriptApiFailure(lua_State *state, int code)
{
    lua_pushnil(state);
    lua_pushstring(state, std::strerror(code));
    lua_pushinteger(state, code);
    return 3;
}

} // namespace

int ScriptApi::refuseIo(lua_State *state)
{
    return scriptApiFailure(state, EPERM);
}

int ScriptApi::sudoExecute(lua_State *state)
{
    return scriptApiFailure(state, EINVAL);
}

void ScriptApi::replaceLibraryFunction(lua_State *state, int index, const char *name, int (*function)(lua_State *))
{
    index = lua_absindex(state, index);
    lua_pushcfunction(state, function);
    lua_setfield(state, index, name);
}

int ScriptApi::ioLibrary(lua_State *state)
{
    luaopen_io(state);
    const int library = lua_gettop(state);
    replaceLibraryFunction(state, library, "close", refuseIo);
    replaceLibraryFunction(state, library, "flush", refuseIo);
    replaceLibraryFunction(state, library, "open", refuseIo);
    lua_pushnil(state);
    lua_setfield(state, library, "popen");
    scriptApiGuardFileNames(state, library, "input");
    scriptApiGuardFileNames(state, library, "output");
    scriptApiGuardFileNames(state, library, "lines");
    return 1;
}

int ScriptApi::sudoLibrary(lua_State *state)
{
    luaL_newlib(state, scriptApiSudoFunctions);
    return 1;
}

void ScriptApi::openLibraries(lua_State *state)
{
    static const luaL_Reg libraries[] = {
        {"", scriptApiBaseLibrary},         {LUA_LOADLIBNAME, packageLibrary},
        {LUA_TABLIBNAME, luaopen_table},    {LUA_IOLIBNAME, ioLibrary},
        {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
        {LUA_UTF8LIBNAME, luaopen_utf8},    {"sudo", sudoLibrary},
    };
    for (const luaL_Reg &library : libraries) {
        luaL_requiref(state, library.name, library.func, 1);
        lua_pop(state, 1);
    }
    LuaBounds::install(state);
}
