#pragma once

// The sandbox that IO-module code runs in: the libraries of a module's Lua
// state, the per-script environments and their globals proxies, and the
// loading of script files with require and package.

#include "tarnix_core/util/software_version.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

struct lua_State;
class IoModule;

// True when path names an existing file or folder below folder once links
// are followed.
bool ioMPathInside(const QString &folder, const QString &path);

// An API version at least major.minor.build: a release kind counts below it.
bool ioMApiAtLeast(const SoftwareVersion &version, int major, int minor, int build);

// Opens what module code may use into a fresh state: the base, table,
// string, math, utf8 and a file-less io library with the bounded library
// functions, the trigger-script interface once per controller version, the
// seven IO-module namespaces, a string metatable module code cannot reach,
// and a setmetatable that refuses finalisers (Lua runs them with hooks off,
// so no time bound could stop one); for the same reason the interface's
// object metatables are locked.
void ioMOpenLibraries(lua_State *state);

// Runs lua_gc under protection: a failing finaliser becomes the module's
// error instead of ending the program. False with the text in message.
bool ioMCollectGarbage(lua_State *state, int what, QString *message = nullptr);

class IoMEnvironment
{
public:
    static QUuid create(lua_State *state, const SoftwareVersion &apiVersion, quint16 controllerApiVersion);
    static void push(lua_State *state, const QUuid &id);
    static void remove(lua_State *state, const QUuid &id);
    static void pushProxy(lua_State *state, const QUuid &id);
};

// Script files: compile check, chunk loading, require and package.
class IoMScriptLoader
{
public:
    // Leaves the stack as it was; bytes are kept enciphered when they were.
    static bool compileCheck(const QString &path, bool enciphered, lua_State *state, QByteArray &bytes,
                             QString &error, const QString &chunkName);
    // Text only: Lua 5.3 has no bytecode verifier. Pushes the chunk or the error.
    static int loadChunk(lua_State *state, const QByteArray &bytes, bool enciphered, const QString &chunkName);
    static void pushRequire(lua_State *state, const QString &moduleFolder, const QUuid &environmentId);
    // Pushes the package table of the environment.
    static void pushPackageTable(lua_State *state, const IoModule *module, const QUuid &environmentId);
    // The package.path text of a module's file list.
    static QString packagePath(const IoModule *module);
};
