#pragma once

// Program objects shared between IO-module Lua code and the program by a
// count per object, and the Lua classes over them: members by name, read-only
// and writable properties, and handler properties that store any value.
// Everything here runs on the IO-module thread.

#include "lx_engine/io_modules/io_m_namespaces.h"
#include "lx_engine/io_modules/io_m_net_class.h"
#include "lx_engine/io_modules/io_m_runtime.h"

#include <utility>
#include <vector>

struct lua_State;

// The one count of objects that Lua shares with the program.
using IoMCounted = IoMNetCounted;

inline void ioMRetain(IoMCounted *object)
{
    IoMCounted::retain(object);
}
inline void ioMRelease(IoMCounted *object)
{
    IoMCounted::release(object);
}

// A counted reference held by the program; the count is the one that
// ioMRetain and ioMRelease of the object's class keep.
template <class T> class IoMShared
{
public:
    IoMShared() = default;
    explicit IoMShared(T *object) : m_object(object) { ioMRetain(m_object); }
    IoMShared(const IoMShared &other) : IoMShared(other.m_object) {}
    IoMShared(IoMShared &&other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    IoMShared &operator=(IoMShared other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~IoMShared() { ioMRelease(m_object); }

    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() { ioMRelease(std::exchange(m_object, nullptr)); }

private:
    T *m_object = nullptr;
};

namespace IoMObjects {

// Pushes a Lua value holding one more count on the object.
void push(lua_State *state, IoMCounted *object, const IoMClass &type);
// The object at index of exactly that class; null with an error pushed.
IoMCounted *check(lua_State *state, int index, const IoMClass &type);
// As check, raising the error.
IoMCounted *checkOrRaise(lua_State *state, int index, const IoMClass &type);
template <class T> T *self(lua_State *state, int index, const IoMClass &type)
{
    return static_cast<T *>(checkOrRaise(state, index, type));
}
// Calls the handler with the object as its one argument; the object is held
// for the call.
void callWithSelf(IoMCounted *object, const IoMClass &type, const IoMLuaHandler &handler, const QString &name);

// A class table with its constants and static functions (new, ...); the
// objects' metatable is made with it, outside module code, where a refused
// allocation could leave it half built.
void setClassTable(lua_State *state, int table, const char *name, const std::vector<IoMClassConstant> &constants,
                   const std::vector<IoMNetStatic> &functions, const IoMClass *objects);


} // namespace IoMObjects
