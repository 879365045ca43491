#pragma once

// A small binding layer over the Lua C API: namespaces, classes carried in
// full userdata with one metatable each, methods, read-only and writable
// properties, static properties, a __call constructor and metamethods.
//
// Every function bound through it receives, as upvalue 1, the binding's
// context table, which holds the metatables of the classes registered with
// that context; several contexts (one per interface version) can live in
// one state without their classes mixing.

#include <lua.hpp>

#include <new>
#include <string>
#include <utility>

namespace LuaBind {

// The context table of the running bound function.
inline int contextIndex()
{
    return lua_upvalueindex(1);
}

// A new userdata of the class, its metatable set; the memory is raw.
void *newObject(lua_State *state, const char *className, size_t size);
// The object at the index, or a Lua argument error naming the class.
void *checkObject(lua_State *state, int index, const char *className);
// The object at the index, or null when it is of another kind.
void *testObject(lua_State *state, int index, const char *className);

template <class T>
T *push(lua_State *state, const char *className, T value)
{
    return new (newObject(state, className, sizeof(T))) T(std::move(value));
}

template <class T>
T &check(lua_State *state, int index, const char *className)
{
    return *static_cast<T *>(checkObject(state, index, className));
}

// The __gc of a class, whose upvalue 1 is the class metatable. Scripts can
// reach it and call it by hand on anything: it destroys only an object of
// its own class, once, and takes the metatable off so that neither the
// collector nor a method finds the object again.
template <class T>
int destroy(lua_State *state)
{
    if (lua_type(state, 1) != LUA_TUSERDATA || !lua_getmetatable(state, 1) ||
        !lua_rawequal(state, -1, lua_upvalueindex(1)))
        return 0;
    lua_pushnil(state);
    lua_setmetatable(state, 1);
    static_cast<T *>(lua_touserdata(state, 1))->~T();
    return 0;
}

class Class;

// A table that holds functions and properties: the global table or a named
// table inside it. It keeps its table on the stack while it is alive and
// must be closed in the reverse order of opening.
class Namespace
{
public:
    // The global table (null name) or the named table in it, made on first
    // use; the context is made when the state has none of that key.
    Namespace(lua_State *state, const char *contextKey, const char *name);
    // A table nested in the parent.
    Namespace(Namespace &parent, const char *name);
    ~Namespace() noexcept(false);
    Namespace(const Namespace &) = delete;
    Namespace &operator=(const Namespace &) = delete;

    Namespace &addFunction(const char *name, lua_CFunction function);
    // Getters take no argument; setters take the new value. A global
    // namespace has no properties: this throws std::logic_error.
    Namespace &addProperty(const char *name, lua_CFunction getter, lua_CFunction setter = nullptr);
    // A read-only integer property; it replaces a member of that name.
    Namespace &addConstant(const char *name, lua_Integer value);
    // A plain field, which scripts may overwrite.
    Namespace &setInteger(const char *name, lua_Integer value);

    lua_State *state() const { return m_state; }
    int table() const { return m_table; }
    int context() const { return m_context; }
    bool isGlobal() const { return m_global; }

private:
    friend class Class;
    void attachProperties();
    void verifyTop() const;

    lua_State *m_state;
    int m_table;
    int m_context;
    int m_top;
    bool m_global;
    bool m_ownsContext;
};

// A class registered into a namespace: the class table (static members and
// the constructor) under its name, and its instance metatable in the context.
class Class
{
public:
    // The destructor is called with the class metatable as upvalue 1.
    Class(Namespace &space, const char *name, lua_CFunction destructor);
    ~Class() noexcept(false);
    Class(const Class &) = delete;
    Class &operator=(const Class &) = delete;

    Class &addMethod(const char *name, lua_CFunction function);
    // Getters take the object; setters the object and the new value.
    Class &addProperty(const char *name, lua_CFunction getter, lua_CFunction setter = nullptr);
    Class &addStaticProperty(const char *name, lua_CFunction getter);
    Class &addStaticConstant(const char *name, lua_Integer value);
    // __call on the class table; the class table is argument 1.
    Class &addConstructor(lua_CFunction function);
    Class &addMetamethod(const char *name, lua_CFunction function);

private:
    void pushClosure(lua_CFunction function);

    Namespace &m_space;
    lua_State *m_state;
    int m_top;
    int m_metatable;
    int m_methods;
    int m_getters;
    int m_setters;
    int m_classTable;
    int m_staticGetters;
};

} // namespace LuaBind
