/*
 * Puts counted objects before Lua under a class described by an IoMClass, adding null handling and
 * a check that does not raise to the boxes of IoMNetClass.
 */
#include "lx_engine/io_modules/io_m_object.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace IoMObjects {

void push(lua_State *state, IoMCounted *object, const IoMClass &type)
{
    // Null becomes nil here, where pushCounted would make an empty box.
    if (!object) {
        lua_pushnil(state);
        return;
    }
    IoMNetClass::pushCounted(state, object, type);
}

IoMCounted *check(lua_State *state, int index, const IoMClass &type)
{
    IoMCounted *object = IoMNetClass::testCounted(state, index, {type.metatable});
    if (!object) {
        // The message is left on the stack, so a caller can destroy its C++ objects before raising
        // it.
        lua_pushfstring(state, "bad argument #%d: %s expected", index, type.shownName);
        return nullptr;
    }
    return object;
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
    // Without a state or stack room the handler is silently not called.
    if (!state || !lua_checkstack(state, 4))
        return;
    // The handler may drop the last other count, so this one keeps the object alive until the call
    // is over.
    const IoMShared<IoMCounted> held(object);
    callLuaHandlerWithArguments(handler, name, [&](lua_State *L) {
        push(L, object, type);
        return 1;
    });
}

void setClassTable(lua_State *state, int table, const char *name, const std::vector<IoMClassConstant> &constants,
                   const std::vector<IoMNetStatic> &functions, const IoMClass *objects)
{
    // Null is for tables without objects, such as that of IoMCloud.
    if (objects) {
        IoMNetClass::pushMetatable(state, *objects);
        lua_pop(state, 1);
    }
    IoMNetClass::setClassTable(state, table, name, constants, functions);
}

} // namespace IoMObjects
