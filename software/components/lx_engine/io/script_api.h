#pragma once

// The libraries every script state receives before its interface is
// registered: the standard ones without os, coroutine and debug, an io
// library that cannot open, close, flush or pipe files, and the stub sudo.

#include <cstdint>

struct lua_State;

namespace ScriptApi {

// Opens (once per state) and sets the globals of "", package, table, io,
// string, math, utf8 and sudo, in that order.
void openLibraries(lua_State *state);
int ioLibrary(lua_State *state);
int sudoLibrary(lua_State *state);
// nil, strerror(EPERM), 1: the io library's failure convention.
int refuseIo(lua_State *state);
// nil, strerror(EINVAL), 22, whatever it is given.
int sudoExecute(lua_State *state);
// Replaces field name of the table at index by function.
void replaceLibraryFunction(lua_State *state, int index, const char *name, int (*function)(lua_State *));
// The trigger-script interface; registers nothing yet.
void registerApi(lua_State *state, uint16_t version, const char *namespaceName);

} // namespace ScriptApi
