#include "lx_engine/io/script_api.h"

#include "lx_engine/io/lua_bounds.h"
#include "lx_engine/io/lua_guard.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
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
    // Numbers count: the library would take them as file names.
    if (lua_isstring(state, 1))
        return scriptApiRefuseFileName(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// Reading the console would hold the thread of the run until someone types.
bool scriptApiIsStandardInput(lua_State *state, int index)
{
    const auto *stream = static_cast<luaL_Stream *>(luaL_testudata(state, index, LUA_FILEHANDLE));
    return stream && stream->closef && stream->f == stdin;
}

// io.read and io.lines without a name read the default input, which is
// the console unless a script set a handle of its own.
int scriptApiDefaultInputRead(lua_State *state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, "_IO_input");
    const bool console = scriptApiIsStandardInput(state, -1);
    lua_pop(state, 1);
    if (console)
        return ScriptApi::refuseIo(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// The program's own output may be a log file: a script that moved its
// position would write over what is logged.
bool scriptApiIsStandardOutput(lua_State *state, int index)
{
    const auto *stream = static_cast<luaL_Stream *>(luaL_testudata(state, index, LUA_FILEHANDLE));
    return stream && stream->closef && (stream->f == stdout || stream->f == stderr);
}

// The read and lines methods of file handles.
int scriptApiHandleRead(lua_State *state)
{
    if (scriptApiIsStandardInput(state, 1))
        return ScriptApi::refuseIo(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int scriptApiHandleSeek(lua_State *state)
{
    if (scriptApiIsStandardInput(state, 1) || scriptApiIsStandardOutput(state, 1))
        return ScriptApi::refuseIo(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

void scriptApiGuardDefaultInput(lua_State *state, int library, const char *name)
{
    lua_getfield(state, library, name);
    lua_pushcclosure(state, scriptApiDefaultInputRead, 1);
    lua_setfield(state, library, name);
}

// The handles' metatable is shared and holds their finaliser: locked.
void scriptApiGuardHandles(lua_State *state)
{
    luaL_getmetatable(state, LUA_FILEHANDLE);
    if (lua_istable(state, -1)) {
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
        for (const char *name : {"read", "lines", "seek"}) {
            lua_getfield(state, -1, name);
            lua_pushcclosure(state, name[0] == 's' ? scriptApiHandleSeek : scriptApiHandleRead, 1);
            lua_setfield(state, -2, name);
        }
    }
    lua_pop(state, 1);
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
    // searchpath opens any file a script names, and blocks on a pipe.
    for (const char *name : {"loadlib", "searchpath"}) {
        lua_pushnil(state);
        lua_setfield(state, -2, name);
    }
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

int scriptApiSetMetatable(lua_State *state)
{
    // Raw, as Lua itself looks for a finaliser.
    if (lua_type(state, 2) == LUA_TTABLE && (lua_pushliteral(state, "__gc"), lua_rawget(state, 2)) != LUA_TNIL)
        return luaL_error(state, "setmetatable: __gc metamethods are not permitted in %s",
                          lua_tostring(state, lua_upvalueindex(2)));
    lua_settop(state, 2);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 2, 1);
    return 1;
}

// The registry key of the library's own setmetatable.
const char scriptApiOriginalSetMetatable = 0;

} // namespace

void ScriptApi::refuseFinalisers(lua_State *state, const char *scripts)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &scriptApiOriginalSetMetatable) != LUA_TFUNCTION) {
        lua_pop(state, 1);
        lua_getglobal(state, "setmetatable");
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &scriptApiOriginalSetMetatable);
    }
    lua_pushstring(state, scripts);
    LuaGuard::pushFunction(state, &scriptApiSetMetatable, 2);
    lua_setglobal(state, "setmetatable");
}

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
    scriptApiGuardDefaultInput(state, library, "read");
    scriptApiGuardDefaultInput(state, library, "lines");
    scriptApiGuardHandles(state);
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
