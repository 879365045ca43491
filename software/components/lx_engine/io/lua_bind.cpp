/*
 * Builds the Lua tables, metatables and closures through which C functions appear to scripts as
 * namespaces and classes. Namespace and Class remember absolute stack positions while they are
 * open, and their add calls store guarded closures and leave the stack as they found it. Script
 * access then runs through luaBindIndex and luaBindNewIndex, which look names up in the member,
 * getter and setter tables those calls filled. Bound functions recognise their objects through
 * testObject, which compares metatables with the one kept in the context table. A nested Namespace
 * or a Class must be closed before its parent is used again.
 */
#include "lx_engine/io/lua_bind.h"

#include "lx_engine/io/lua_guard.h"

#include <exception>
#include <stdexcept>

namespace {

const char *luaBindKeyText(lua_State *state, int index)
{
    // Only a real string is read: lua_tostring would convert a number key in place, and other
    // kinds have no text, so they show as "?" in the messages.
    const char *text = lua_type(state, index) == LUA_TSTRING ? lua_tostring(state, index) : nullptr;
    return text ? text : "?";
}

// (table or object, key): a member of upvalue 2, else a getter of upvalue 3
// called with the table or object, else nil.
int luaBindIndex(lua_State *state)
{
    lua_pushvalue(state, 2);
    // A member wins over a getter of the same name, because the getters are asked only when this
    // raw lookup finds nil. Tables set up by luaBindPropertyMetatable pass an empty member table,
    // so there the lookup goes straight on to the getters.
    if (lua_rawget(state, lua_upvalueindex(2)) != LUA_TNIL)
        return 1;
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(3)) == LUA_TFUNCTION) {
        lua_pushvalue(state, 1);
        lua_call(state, 1, 1);
        return 1;
    }
    lua_pushnil(state);
    return 1;
}

// (table or object, key, value): a setter of upvalue 2, else an error.
int luaBindNewIndex(lua_State *state)
{
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        // Stack slots 1 to 3 hold table, key and value. The setter gets the first and the third,
        // so obj.x = 5 calls setter(obj, 5).
        lua_pushvalue(state, 1);
        lua_pushvalue(state, 3);
        lua_call(state, 2, 0);
        return 0;
    }
    lua_pushvalue(state, 2);
    // A name with a getter but no setter is reported as read-only, one with neither as unknown.
    // Both raise, so a misspelt property does not silently become a new field.
    if (lua_rawget(state, lua_upvalueindex(3)) != LUA_TNIL)
        return luaL_error(state, "'%s' is a read-only property", luaBindKeyText(state, 2));
    return luaL_error(state, "no writable member '%s'", luaBindKeyText(state, 2));
}

// Namespace and static getters see the table as their argument; they
// ignore it.
int luaBindConstant(lua_State *state)
{
    lua_pushvalue(state, lua_upvalueindex(2));
    return 1;
}

// Stores a new table in the metatable and also leaves it on the stack. The metatable index must be
// absolute, because the pushes here come before it is used.
void luaBindNewTable(lua_State *state, int metatable, const char *field)
{
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_setfield(state, metatable, field);
}

// Gives the table at index a metatable with property tables; leaves the
// getter and setter tables on the stack (getters below setters).
void luaBindPropertyMetatable(lua_State *state, int table, int context)
{
    // A table prepared earlier already has its two property tables, and they are reused, since new
    // ones would lose the properties added before. Removing the metatable from below them leaves
    // the same two results as the path that builds them.
    if (lua_getmetatable(state, table)) {
        lua_getfield(state, -1, "__get");
        lua_getfield(state, -2, "__set");
        lua_remove(state, -3);
        return;
    }
    lua_newtable(state);
    const int metatable = lua_gettop(state);
    luaBindNewTable(state, metatable, "__get");
    luaBindNewTable(state, metatable, "__set");
    const int getters = metatable + 1;
    const int setters = metatable + 2;
    lua_pushvalue(state, context);
    lua_newtable(state); // no plain members beyond the raw fields
    lua_pushvalue(state, getters);
    LuaGuard::pushFunction(state, luaBindIndex, 3);
    lua_setfield(state, metatable, "__index");
    lua_pushvalue(state, context);
    lua_pushvalue(state, setters);
    // The getters go along as upvalue 3 so that luaBindNewIndex can tell a read-only property from
    // an unknown name.
    lua_pushvalue(state, getters);
    LuaGuard::pushFunction(state, luaBindNewIndex, 3);
    lua_setfield(state, metatable, "__newindex");
    lua_pushvalue(state, metatable);
    lua_setmetatable(state, table);
    lua_remove(state, metatable);
}

// Plain fields bypass the property metatable, which refuses unknown names.
void luaBindRawSet(lua_State *state, int table, const char *name)
{
    lua_pushstring(state, name);
    // The value was pushed by the caller, and lua_rawset wants the key below it.
    lua_insert(state, -2);
    lua_rawset(state, table);
}

// Throws when the stack top is not where the open builder left it, for example because an inner
// builder is still open. During the unwinding of another exception it stays quiet, since a second
// one leaving a destructor would end in std::terminate.
void luaBindThrowIfBroken(lua_State *state, int expected)
{
    if (lua_gettop(state) != expected && std::uncaught_exceptions() == 0)
        throw std::logic_error("invalid stack");
}

} // namespace

void *LuaBind::newObject(lua_State *state, const char *className, size_t size)
{
    void *memory = lua_newuserdata(state, size);
    // The metatable is set only once the class is found. If the error is raised instead, the raw
    // block has no __gc, and the collector frees it without running a destructor on it.
    if (lua_getfield(state, contextIndex(), className) != LUA_TTABLE)
        luaL_error(state, "class %s is not registered", className);
    lua_setmetatable(state, -2);
    return memory;
}

// Accepts a userdata only if its metatable is the very table registered under className in the
// running function's context. An object that destroy has already handled has no metatable and
// gives null. The stack is left unchanged.
void *LuaBind::testObject(lua_State *state, int index, const char *className)
{
    void *memory = lua_touserdata(state, index);
    if (!memory || lua_islightuserdata(state, index) || !lua_getmetatable(state, index))
        return nullptr;
    lua_getfield(state, contextIndex(), className);
    const bool same = lua_rawequal(state, -1, -2);
    lua_pop(state, 2);
    return same ? memory : nullptr;
}

void *LuaBind::checkObject(lua_State *state, int index, const char *className)
{
    if (void *memory = testObject(state, index, className))
        return memory;
    const char *message = lua_pushfstring(state, "%s expected, got %s", className, luaL_typename(state, index));
    luaL_argerror(state, index, message);
    // luaL_argerror does not return, so the line after it only completes the function for the
    // compiler.
    return nullptr;
}

LuaBind::Namespace::Namespace(lua_State *state, const char *contextKey, const char *name)
    : m_state(state), m_top(lua_gettop(state)), m_global(name == nullptr), m_ownsContext(true)
{
    if (lua_getfield(state, LUA_REGISTRYINDEX, contextKey) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, contextKey);
    }
    // The context is addressed by this absolute index from now on, which stays right while more
    // values are pushed above it.
    m_context = lua_gettop(state);
    if (m_global) {
        lua_pushglobaltable(state);
    } else if (lua_getglobal(state, name) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setglobal(state, name);
    }
    m_table = lua_gettop(state);
}

LuaBind::Namespace::Namespace(Namespace &parent, const char *name)
    : m_state(parent.m_state), m_context(parent.m_context), m_top(lua_gettop(parent.m_state)), m_global(false),
      m_ownsContext(false)
{
    if (lua_getfield(m_state, parent.m_table, name) != LUA_TTABLE) {
        lua_pop(m_state, 1);
        lua_newtable(m_state);
        lua_pushvalue(m_state, -1);
        // Set raw because a parent that already has properties carries a metatable whose
        // __newindex refuses new names.
        luaBindRawSet(m_state, parent.m_table, name);
    }
    m_table = lua_gettop(m_state);
}

LuaBind::Namespace::~Namespace() noexcept(false)
{
    // The check comes before lua_settop, which would hide an unbalanced stack by cutting it to the
    // old height.
    verifyTop();
    lua_settop(m_state, m_top);
}

void LuaBind::Namespace::verifyTop() const
{
    luaBindThrowIfBroken(m_state, m_table);
}

LuaBind::Namespace &LuaBind::Namespace::addFunction(const char *name, lua_CFunction function)
{
    verifyTop();
    lua_pushvalue(m_state, m_context);
    LuaGuard::pushFunction(m_state, function, 1);
    luaBindRawSet(m_state, m_table, name);
    return *this;
}

LuaBind::Namespace &LuaBind::Namespace::addProperty(const char *name, lua_CFunction getter, lua_CFunction setter)
{
    if (m_global)
        throw std::logic_error("Unsupported addProperty on global namespace");
    verifyTop();
    luaBindPropertyMetatable(m_state, m_table, m_context);
    lua_pushvalue(m_state, m_context);
    LuaGuard::pushFunction(m_state, getter, 1);
    // The stack ends with getters, setters and closure here, so -3 is the getters table. In the
    // setter branch the getter closure is gone and -2 is the setters table.
    lua_setfield(m_state, -3, name);
    if (setter) {
        lua_pushvalue(m_state, m_context);
        LuaGuard::pushFunction(m_state, setter, 1);
        lua_setfield(m_state, -2, name);
    }
    lua_pop(m_state, 2);
    return *this;
}

LuaBind::Namespace &LuaBind::Namespace::addConstant(const char *name, lua_Integer value)
{
    if (m_global)
        throw std::logic_error("Unsupported addProperty on global namespace");
    verifyTop();
    // A later constant takes the name from an earlier class or function,
    // as a global assignment would.
    lua_pushnil(m_state);
    // A raw field left in place would hide the getter, as Lua asks __index only when the raw
    // lookup finds nothing.
    luaBindRawSet(m_state, m_table, name);
    luaBindPropertyMetatable(m_state, m_table, m_context);
    lua_pushvalue(m_state, m_context);
    lua_pushinteger(m_state, value);
    LuaGuard::pushFunction(m_state, luaBindConstant, 2);
    lua_setfield(m_state, -3, name);
    lua_pop(m_state, 2);
    return *this;
}

LuaBind::Namespace &LuaBind::Namespace::setInteger(const char *name, lua_Integer value)
{
    verifyTop();
    lua_pushinteger(m_state, value);
    if (m_global)
        lua_setfield(m_state, m_table, name); // a script's own global assignment
    else
        luaBindRawSet(m_state, m_table, name);
    return *this;
}

// Lays out six stack slots: instance metatable, methods, getters, setters, class table and static
// getters. The last is the resting top that the other methods check before they push.
LuaBind::Class::Class(Namespace &space, const char *name, lua_CFunction destructor)
    : m_space(space), m_state(space.m_state), m_top(lua_gettop(space.m_state))
{
    space.verifyTop();
    lua_State *state = m_state;
    lua_newtable(state);
    m_metatable = lua_gettop(state);
    lua_pushstring(state, name);
    lua_setfield(state, m_metatable, "__name");
    luaBindNewTable(state, m_metatable, "__methods");
    m_methods = lua_gettop(state);
    luaBindNewTable(state, m_metatable, "__get");
    m_getters = lua_gettop(state);
    luaBindNewTable(state, m_metatable, "__set");
    m_setters = lua_gettop(state);
    lua_pushvalue(state, space.m_context);
    lua_pushvalue(state, m_methods);
    lua_pushvalue(state, m_getters);
    LuaGuard::pushFunction(state, luaBindIndex, 3);
    lua_setfield(state, m_metatable, "__index");
    lua_pushvalue(state, space.m_context);
    lua_pushvalue(state, m_setters);
    lua_pushvalue(state, m_getters);
    LuaGuard::pushFunction(state, luaBindNewIndex, 3);
    lua_setfield(state, m_metatable, "__newindex");
    if (destructor) {
        // The finaliser gets the metatable, not the context, as upvalue 1, because destroy
        // compares the object's metatable with it.
        lua_pushvalue(state, m_metatable);
        LuaGuard::pushFunction(state, destructor, 1);
        lua_setfield(state, m_metatable, "__gc");
    }
    lua_pushvalue(state, m_metatable);
    // newObject and testObject find the class under this name. Registering the name again in the
    // same context replaces the entry, and objects made before that no longer pass the check.
    lua_setfield(state, space.m_context, name);

    // The class table: static properties and the constructor.
    lua_newtable(state);
    m_classTable = lua_gettop(state);
    lua_pushvalue(state, m_classTable);
    luaBindRawSet(state, space.m_table, name);
    luaBindPropertyMetatable(state, m_classTable, space.m_context);
    lua_pop(state, 1); // static setters: none
    m_staticGetters = lua_gettop(state);
}

LuaBind::Class::~Class() noexcept(false)
{
    luaBindThrowIfBroken(m_state, m_staticGetters);
    lua_settop(m_state, m_top);
}

void LuaBind::Class::pushClosure(lua_CFunction function)
{
    luaBindThrowIfBroken(m_state, m_staticGetters);
    lua_pushvalue(m_state, m_space.m_context);
    LuaGuard::pushFunction(m_state, function, 1);
}

LuaBind::Class &LuaBind::Class::addMethod(const char *name, lua_CFunction function)
{
    pushClosure(function);
    lua_setfield(m_state, m_methods, name);
    return *this;
}

LuaBind::Class &LuaBind::Class::addProperty(const char *name, lua_CFunction getter, lua_CFunction setter)
{
    pushClosure(getter);
    lua_setfield(m_state, m_getters, name);
    if (setter) {
        pushClosure(setter);
        lua_setfield(m_state, m_setters, name);
    }
    return *this;
}

LuaBind::Class &LuaBind::Class::addStaticProperty(const char *name, lua_CFunction getter)
{
    pushClosure(getter);
    lua_setfield(m_state, m_staticGetters, name);
    return *this;
}

LuaBind::Class &LuaBind::Class::addStaticConstant(const char *name, lua_Integer value)
{
    luaBindThrowIfBroken(m_state, m_staticGetters);
    lua_pushvalue(m_state, m_space.m_context);
    lua_pushinteger(m_state, value);
    LuaGuard::pushFunction(m_state, luaBindConstant, 2);
    lua_setfield(m_state, m_staticGetters, name);
    return *this;
}

LuaBind::Class &LuaBind::Class::addConstructor(lua_CFunction function)
{
    pushClosure(function);
    // The constructor gave the class table its metatable, so this lookup succeeds. The metatable
    // is then moved below the closure, since lua_setfield takes its value from the top.
    lua_getmetatable(m_state, m_classTable);
    lua_insert(m_state, -2);
    lua_setfield(m_state, -2, "__call");
    lua_pop(m_state, 1);
    return *this;
}

LuaBind::Class &LuaBind::Class::addMetamethod(const char *name, lua_CFunction function)
{
    pushClosure(function);
    // Writes straight into the instance metatable, so a name such as __index or __gc replaces the
    // entry made by the constructor.
    lua_setfield(m_state, m_metatable, name);
    return *this;
}
