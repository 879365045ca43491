#pragma once

// The Lua side shared by the IO-module network, SSL and RDM classes: class
// tables with static functions, metatables built from member lists, counted
// sharing of objects that are not streams, the _async wrappers and strict
// argument checks. Everything here runs on the IO-module thread.

#include "lx_engine/io_modules/io_m_namespaces.h"
#include "lx_engine/io_modules/io_m_runtime.h"

#include <QByteArray>
#include <QHostAddress>

#include <cstddef>
#include <functional>
#include <vector>

extern "C" {
#include <lua.h>
}

class IoMStream;

// One member of an object class: a method (optionally with its _async form),
// a property with a getter (self at 1) and an optional setter (self at 1,
// value at 2), or, with handler >= 0, a handler property over that slot of
// the counted object's luaHandlers().
struct IoMNetMember
{
    const char *name;
    lua_CFunction method = nullptr;
    lua_CFunction get = nullptr;
    lua_CFunction set = nullptr;
    bool withAsync = false;
    int handler = -1;
};

constexpr IoMNetMember ioMHandlerMember(const char *name, int slot)
{
    return {name, nullptr, nullptr, nullptr, false, slot};
}

struct IoMNetStatic
{
    const char *name;
    lua_CFunction function;
};

// Objects that Lua shares with the program and that are not streams: the
// count is kept in the object; the last release deletes it.
class IoMNetCounted
{
public:
    virtual ~IoMNetCounted() = default;
    // The slots of the object's handler members; none by default.
    virtual IoMLuaHandler *luaHandlers() { return nullptr; }
    static void retain(IoMNetCounted *object);
    static void release(IoMNetCounted *object);
    int referenceCount() const { return m_count; }
    // Counts the object against its module's memory cap from the first time
    // it is handed to module code.
    void chargeTo(lua_State *state)
    {
        if (!m_held.bytes())
            m_held.keep(state, IOM_OBJECT_HELD_BYTES);
    }

private:
    int m_count = 0;
    IoMHeldBytes m_held;
};

// A counted class described by data alone: its metatable needs no function
// of its own, and its objects show as "<shownName>: <address>".
struct IoMClass
{
    const char *metatable; // the registry name of the objects' metatable
    const char *shownName; // the class as module code knows it
    std::vector<IoMNetMember> members;
};

namespace IoMNetClass {

// Makes (once) and pushes the metatable named metatable. Stream classes fall
// back to the Stream members and are accepted as streams; the others are
// released through IoMNetCounted.
void pushMetatable(lua_State *state, const char *metatable, const char *shownName,
                   const std::vector<IoMNetMember> &members, bool stream);
void pushMetatable(lua_State *state, const IoMClass &type);

// The metatable of a class whose objects Lua holds by value (no __gc);
// metamethods such as __tostring, __eq and __lt are set as given.
void pushValueMetatable(lua_State *state, const char *metatable, const char *shownName,
                        const std::vector<IoMNetMember> &members, const std::vector<IoMNetStatic> &metamethods);

// Pushes a counted object, or a stream, under the metatable that
// pushMetatable leaves on the stack.
void pushCounted(lua_State *state, IoMNetCounted *object, void (*metatable)(lua_State *));
void pushCounted(lua_State *state, IoMNetCounted *object, const IoMClass &type);
void pushStream(lua_State *state, IoMStream *stream, void (*metatable)(lua_State *));

// The object at index when its metatable is one of names; raises a Lua
// argument error otherwise (nil included).
IoMNetCounted *checkCounted(lua_State *state, int index, std::initializer_list<const char *> names,
                            const char *expected);
IoMStream *checkStream(lua_State *state, int index, std::initializer_list<const char *> names,
                       const char *expected);
// Null (nothing raised) when the value is not one of those objects.
IoMNetCounted *testCounted(lua_State *state, int index, std::initializer_list<const char *> names);

// A class table in the (sub-)namespace at table: constants, static
// functions, and the class table named parent in the same table (or the
// Stream class) for the names it does not have.
// objects, when given, builds the metatable of the class's objects now, so
// that it never has to be made inside module code near its memory cap.
void setClassTable(lua_State *state, int table, const char *name, const std::vector<IoMClassConstant> &constants,
                   const std::vector<IoMNetStatic> &functions = {}, const char *parent = nullptr,
                   void (*objects)(lua_State *) = nullptr);
// Inherits the open-mode constants of Stream, as a class derived from it.
void setStreamClassTable(lua_State *state, int table, const char *name, const SoftwareVersion &version,
                         const std::vector<IoMClassConstant> &constants,
                         const std::vector<IoMNetStatic> &functions, const char *parent,
                         void (*objects)(lua_State *));

// Argument checks: the exact Lua type, not its conversions.
const char *checkText(lua_State *state, int index);
lua_Integer checkInteger(lua_State *state, int index);
// The text of a string argument up to its first NUL byte.
QByteArray textUpToNul(lua_State *state, int index);
// Number arguments that count only when they are numbers; 0 otherwise.
lua_Integer optionalNumber(lua_State *state, int index);

// Runs push, which may raise a Lua error (a refused allocation among them),
// in a protected call: a Lua error is a long jump, and the caller's C++
// objects must be destroyed before it goes on. Answers LUA_OK with the one
// pushed value on the top, or the error status with the error there.
int protectedPush(lua_State *state, const std::function<void(lua_State *)> &push);

// Bytes read from a device as the text Lua gets: decoded as UTF-8 (bad
// sequences become U+FFFD) up to the first zero character, re-encoded.
QByteArray decodedText(const QByteArray &bytes);

// Pushes a bytes table (1-based, 0 to 255).
void pushBytes(lua_State *state, const QByteArray &bytes);
// Pushes the bytes of a bytes-table argument as a Lua string, or nil when the
// value is not a table or its first value is not a number. Values without an
// integer representation raise a Lua error.
void pushBytesArgument(lua_State *state, int index);
void pushText(lua_State *state, const QString &text);

// The body of an _async form, whose upvalues are the direct form and the
// callback's display name: runs the direct form with every argument but the
// last, then calls the callback (the last argument) with the object that
// pushObject pushes and the result; answers no values. The direct form runs
// first, so its argument errors unwind before anything is referenced.
int callAsync(lua_State *state, const std::function<void(lua_State *)> &pushObject);

// Calls a stored handler with the pushed values on the stack top (the
// object and its arguments), which are popped afterwards.
void callHandler(lua_State *state, const IoMLuaHandler &handler, const char *name, int pushed);

// Handler property accessors of an object class T exposing handlerRef(int).
template <class T, int Which> int getHandler(lua_State *state)
{
    T::checkSelf(state, 1)->handlerRef(Which).push();
    return 1;
}

template <class T, int Which> int setHandler(lua_State *state);

// Where sockets bind and servers listen: the IPv4 any-address unless a test
// points it at the loopback address.
QHostAddress bindAddress();
void setBindAddress(const QHostAddress &address);

} // namespace IoMNetClass

template <class T, int Which> int IoMNetClass::setHandler(lua_State *state)
{
    T *self = T::checkSelf(state, 1);
    lua_settop(state, 2);
    self->handlerRef(Which) = IoMLuaHandler::fromTop(state);
    return 0;
}
