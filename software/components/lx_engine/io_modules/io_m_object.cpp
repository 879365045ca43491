#include "lx_engine/io_modules/io_m_object.h"

#include "lx_engine/io_modules/io_m_facilities.h"
#include "lx_engine/io_modules/io_m_runtime_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>

namespace {

struct IoMObjectBox
{
    IoMCounted *object;
};

const IoMMember *ioMObjectMember(lua_State *state, const IoMClass &type, int key)
{
    if (lua_type(state, key) != LUA_TSTRING)
        return nullptr;
    const char *name = lua_tostring(state, key);
    for (size_t i = 0; i < type.memberCount; ++i)
        if (std::strcmp(type.members[i].name, name) == 0)
            return &type.members[i];
    return nullptr;
}

const IoMClass &ioMObjectType(lua_State *state)
{
    return *static_cast<const IoMClass *>(lua_touserdata(state, lua_upvalueindex(1)));
}

int ioMObjectIndex(lua_State *state)
{
    const IoMClass &type = ioMObjectType(state);
    IoMCounted *object = IoMObjects::checkOrRaise(state, 1, type);
    const IoMMember *member = ioMObjectMember(state, type, 2);
    if (!member) {
        lua_pushnil(state);
        return 1;
    }
    if (member->handler >= 0) {
        type.handlers(object)[member->handler].push();
        return 1;
    }
    if (member->call) {
        lua_pushcfunction(state, member->call);
        return 1;
    }
    if (!member->get) {
        lua_pushnil(state);
        return 1;
    }
    lua_settop(state, 2);
    return member->get(state);
}

int ioMObjectNewIndex(lua_State *state)
{
    const IoMClass &type = ioMObjectType(state);
    IoMCounted *object = IoMObjects::checkOrRaise(state, 1, type);
    const IoMMember *member = ioMObjectMember(state, type, 2);
    const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
    if (!member)
        return luaL_error(state, "no writable member '%s' of %s", key, type.shownName);
    lua_settop(state, 3);
    if (member->handler >= 0) {
        type.handlers(object)[member->handler] = IoMLuaHandler::fromTop(state);
        return 0;
    }
    if (!member->set)
        return luaL_error(state, "'%s' of %s is read-only", key, type.shownName);
    return member->set(state);
}

int ioMObjectGc(lua_State *state)
{
    auto *box = static_cast<IoMObjectBox *>(lua_touserdata(state, 1));
    if (box && box->object)
        IoMCounted::release(std::exchange(box->object, nullptr));
    return 0;
}

int ioMObjectToString(lua_State *state)
{
    lua_pushfstring(state, "%s: %p", ioMObjectType(state).shownName, lua_touserdata(state, 1));
    return 1;
}

void ioMObjectMetatable(lua_State *state, const IoMClass &type)
{
    if (!luaL_newmetatable(state, type.metatable))
        return;
    const struct
    {
        const char *name;
        lua_CFunction function;
    } entries[] = {{"__index", &ioMObjectIndex},
                   {"__newindex", &ioMObjectNewIndex},
                   {"__gc", &ioMObjectGc},
                   {"__tostring", &ioMObjectToString}};
    for (const auto &entry : entries) {
        lua_pushlightuserdata(state, const_cast<IoMClass *>(&type));
        lua_pushcclosure(state, entry.function, 1);
        lua_setfield(state, -2, entry.name);
    }
    lua_pushstring(state, type.shownName);
    lua_setfield(state, -2, "__metatable");
}

} // namespace

namespace IoMObjects {

void push(lua_State *state, IoMCounted *object, const IoMClass &type)
{
    if (!object) {
        lua_pushnil(state);
        return;
    }
    auto *box = static_cast<IoMObjectBox *>(lua_newuserdata(state, sizeof(IoMObjectBox)));
    box->object = object;
    IoMCounted::retain(object);
    ioMObjectMetatable(state, type);
    lua_setmetatable(state, -2);
}

IoMCounted *check(lua_State *state, int index, const IoMClass &type)
{
    auto *box = static_cast<IoMObjectBox *>(luaL_testudata(state, index, type.metatable));
    if (!box || !box->object) {
        lua_pushfstring(state, "bad argument #%d: %s expected", index, type.shownName);
        return nullptr;
    }
    return box->object;
}

IoMCounted *checkOrRaise(lua_State *state, int index, const IoMClass &type)
{
    IoMCounted *object = check(state, index, type);
    if (!object)
        lua_error(state);
    return object;
}

void callWithSelf(IoMCounted *object, const IoMClass &type, const IoMLuaHandler &handler, const QString &name)
{
    lua_State *state = handler.state();
    if (!state || !lua_checkstack(state, 4))
        return;
    const IoMShared<IoMCounted> held(object);
    callLuaHandlerWithArguments(handler, name, [&](lua_State *L) {
        push(L, object, type);
        return 1;
    });
}

void setClassTable(lua_State *state, int table, const char *name, const IoMClassConstant *constants,
                   size_t constantCount, const luaL_Reg *functions, const IoMClass *objects)
{
    table = lua_absindex(state, table);
    IoMNamespaces::setClassTable(state, table, name, constants, constantCount);
    if (objects) {
        ioMObjectMetatable(state, *objects);
        lua_pop(state, 1);
    }
    if (!functions)
        return;
    lua_getfield(state, table, name);
    for (; functions->name; ++functions) {
        // Raw: the class table refuses writes through its metatable.
        lua_pushstring(state, functions->name);
        lua_pushcfunction(state, functions->func);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}

IoMFacilities *facilities()
{
    IoMRuntimeManager *manager = IoModulesAPI::runtime();
    IoMRuntime *runtime = manager ? manager->runtime() : nullptr;
    return runtime ? &ioMFacilitiesOf(*runtime) : nullptr;
}

} // namespace IoMObjects
