/*
 * Builds what Lua modules see of network objects: registry metatables whose __index and __newindex
 * closures route a member name to a method, getter, setter or handler slot, and userdata boxes
 * that hold one count on a C++ object. The push functions box and retain an object, then attach
 * the metatable, whose __gc gives the count back. The check functions go the other way, from a
 * stack index through the metatable's name to the pointer in the box. Class tables with constants
 * and static functions are separate from these metatables and can chain to a parent's lookup
 * table. Async forms and stored handlers both end in callLuaHandlerWithArguments.
 */
#include "lx_engine/io_modules/io_m_net_class.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io_modules/io_m_stream.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstring>

namespace {

struct IoMNetCountedBox
{
    // Holds one count on the object; null once __gc has run, so readers must test it.
    IoMNetCounted *object;
};

// Layout of the Stream's own box, so that Stream members work on derived objects.
struct IoMNetStreamBox
{
    IoMStream *stream;
};

QHostAddress &ioMNetBindAddressSetting()
{
    // Built on first use and shared by the whole process; setBindAddress writes through the
    // returned reference.
    static QHostAddress address(QHostAddress::AnyIPv4);
    return address;
}

// upvalues: methods, getters, fallback __index (or nil).
int ioMNetIndex(lua_State *state)
{
    // Fixes the stack at object and key, so the fallback below gets exactly those two.
    lua_settop(state, 2);
    lua_pushvalue(state, 2);
    // Raw reads keep a missing name from triggering metamethods. Methods win over getters of the
    // same name.
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL)
        return 1;
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(2)) != LUA_TNIL) {
        lua_pushvalue(state, 1);
        lua_call(state, 1, 1);
        return 1;
    }
    lua_pop(state, 1);
    // Without a fallback an unknown name reads as nil and raises nothing.
    if (lua_type(state, lua_upvalueindex(3)) != LUA_TFUNCTION)
        return 0;
    lua_pushvalue(state, lua_upvalueindex(3));
    lua_pushvalue(state, 1);
    lua_pushvalue(state, 2);
    lua_call(state, 2, 1);
    return 1;
}

// upvalues: setters, fallback __newindex (or nil), shown class name,
// methods, getters.
int ioMNetNewIndex(lua_State *state)
{
    lua_settop(state, 3);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL) {
        // Setters take (object, value).
        lua_pushvalue(state, 1);
        lua_pushvalue(state, 3);
        lua_call(state, 2, 0);
        return 0;
    }
    lua_pop(state, 1);
    if (lua_type(state, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(state, lua_upvalueindex(2));
        // Slides the fallback beneath object, key and value, which become its three arguments.
        lua_insert(state, 1);
        lua_call(state, 3, 0);
        return 0;
    }
    // lua_tostring would convert a number key in place, so other key types are shown as "?".
    const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
    const char *shownName = lua_tostring(state, lua_upvalueindex(3));
    lua_pushvalue(state, 2);
    // Reached only by classes without a fallback. A name found among the methods or getters has no
    // setter and is reported as read-only, any other as not a member.
    const bool known = lua_rawget(state, lua_upvalueindex(4)) != LUA_TNIL;
    lua_pushvalue(state, 2);
    if (known || lua_rawget(state, lua_upvalueindex(5)) != LUA_TNIL)
        return luaL_error(state, "'%s' of %s is read-only", key, shownName);
    return luaL_error(state, "no writable member '%s' of %s", key, shownName);
}

// Handler members; upvalues: the slot, the shown class name.
IoMLuaHandler &ioMNetHandlerSlot(lua_State *state)
{
    // Reads the box as a bare pointer to the object, which works because the pointer is the first
    // member of IoMNetCountedBox.
    auto *box = static_cast<IoMNetCounted **>(lua_touserdata(state, 1));
    if (!box || !*box)
        luaL_error(state, "bad argument #1: %s expected", lua_tostring(state, lua_upvalueindex(2)));
    // The slot number was bound as an upvalue by ioMNetSetAccessor, so one accessor function
    // serves every handler property.
    return (*box)->luaHandlers()[lua_tointeger(state, lua_upvalueindex(1))];
}

int ioMNetHandlerGet(lua_State *state)
{
    ioMNetHandlerSlot(state).push();
    return 1;
}

int ioMNetHandlerSet(lua_State *state)
{
    IoMLuaHandler &slot = ioMNetHandlerSlot(state);
    // Leaves the new value on top for fromTop; a missing value becomes nil and extra ones are
    // dropped.
    lua_settop(state, 2);
    slot = IoMLuaHandler::fromTop(state);
    return 0;
}

int ioMNetToString(lua_State *state)
{
    lua_getmetatable(state, 1);
    // __metatable holds the shown class name, so this one function serves every class built from
    // an IoMClass.
    lua_getfield(state, -1, "__metatable");
    lua_pushfstring(state, "%s: %p", lua_tostring(state, -1), lua_touserdata(state, 1));
    return 1;
}

int ioMNetCountedGc(lua_State *state)
{
    auto *box = static_cast<IoMNetCountedBox *>(lua_touserdata(state, 1));
    if (box && box->object) {
        IoMNetCounted *object = box->object;
        // Emptied before the release, which may delete the object: a later use of the box then
        // finds null and not a dangling pointer.
        box->object = nullptr;
        IoMNetCounted::release(object);
    }
    return 0;
}

int ioMNetAsync(lua_State *state)
{
    // callAsync reads its upvalues from the running closure, so it must be called directly from
    // here. The object handed to the callback is the method's own self.
    return IoMNetClass::callAsync(state, [](lua_State *L) { lua_pushvalue(L, 1); });
}

void *ioMNetTest(lua_State *state, int index, std::initializer_list<const char *> names)
{
    // luaL_testudata compares metatables by identity and raises nothing for values that are not
    // userdata.
    for (const char *name : names)
        if (void *box = luaL_testudata(state, index, name))
            return box;
    return nullptr;
}

} // namespace

void IoMNetCounted::retain(IoMNetCounted *object)
{
    // The count is a plain int starting at 0, so a new object belongs to whoever retains it first.
    if (object)
        ++object->m_count;
}

void IoMNetCounted::release(IoMNetCounted *object)
{
    // An object that was never retained is deleted as well, since its count goes from 0 to -1.
    if (object && --object->m_count <= 0)
        delete object;
}

namespace {

// Leaves a box without a metatable on the stack. The caller must attach one, or the count taken
// here is never given back.
void ioMNetPushCountedBox(lua_State *state, IoMNetCounted *object)
{
    auto *box = static_cast<IoMNetCountedBox *>(lua_newuserdata(state, sizeof(IoMNetCountedBox)));
    box->object = object;
    IoMNetCounted::retain(object);
    if (object)
        object->chargeTo(state);
}

// Chooses how a box is released and where unknown names go: Counted gets its own __gc, Stream
// borrows __gc and both fallbacks from the Stream metatable, Value has neither.
enum class IoMNetKind
{
    Counted,
    Stream,
    Value
};

void ioMNetSetAccessor(lua_State *state, int table, const IoMNetMember &member, lua_CFunction function,
                       lua_CFunction handlerAccessor, const char *shownName)
{
    // A handler slot takes precedence over a plain function. Its two upvalues are the ones
    // ioMNetHandlerSlot reads, in this order.
    if (member.handler >= 0) {
        lua_pushinteger(state, member.handler);
        lua_pushstring(state, shownName);
        LuaGuard::pushFunction(state, handlerAccessor, 2);
    } else if (function) {
        LuaGuard::pushFunction(state, function);
    } else {
        // With no entry in the setters table, an assignment to the property ends in the fallback
        // or the read-only error of ioMNetNewIndex.
        return;
    }
    lua_setfield(state, table, member.name);
}

bool ioMNetBuildMetatable(lua_State *state, const char *metatable, const char *shownName,
                          const std::vector<IoMNetMember> &members, IoMNetKind kind,
                          const std::vector<IoMNetStatic> &metamethods = {})
{
    // An existing metatable is left on the stack as it is. A new one is in the registry before it
    // is filled, so an error on the way would leave it incomplete for later calls.
    if (!luaL_newmetatable(state, metatable))
        return false;
    luaL_checkstack(state, 12, "class metatable");
    const int meta = lua_gettop(state);
    // The three member tables sit at fixed indexes right above the metatable; the code below
    // relies on these positions.
    const int methods = meta + 1, getters = meta + 2, setters = meta + 3;
    lua_newtable(state);
    lua_newtable(state);
    lua_newtable(state);
    for (const IoMNetMember &member : members) {
        if (member.method) {
            LuaGuard::pushFunction(state, member.method);
            lua_setfield(state, methods, member.name);
            if (member.withAsync) {
                // A method "read" also gets "read_async", whose callback is named "read_async
                // callback". The upvalues are the direct form, then that name.
                const QByteArray async = QByteArray(member.name) + "_async";
                LuaGuard::pushFunction(state, member.method);
                lua_pushstring(state, (async + " callback").constData());
                LuaGuard::pushFunction(state, &ioMNetAsync, 2);
                lua_setfield(state, methods, async.constData());
            }
        }
        // A handler member lands in both tables, a method in neither.
        ioMNetSetAccessor(state, getters, member, member.get, &ioMNetHandlerGet, shownName);
        ioMNetSetAccessor(state, setters, member, member.set, &ioMNetHandlerSet, shownName);
    }
    // __index: methods, getters, fallback; __newindex: setters, fallback,
    // shown name, methods, getters.
    lua_pushvalue(state, methods);
    lua_pushvalue(state, getters);
    // The copies of methods and getters take meta + 4 and meta + 5, so the __index fallback comes
    // to lie here.
    const int fallbackIndex = meta + 6;
    if (kind == IoMNetKind::Stream) {
        IoMStream::pushMetatable(state, false);
        lua_getfield(state, -1, "__gc");
        lua_setfield(state, meta, "__gc");
        lua_getfield(state, -1, "__index");
        lua_getfield(state, -2, "__newindex");
        // Removing the Stream metatable from beneath moves its __index down to meta + 6 and its
        // __newindex to meta + 7, the places the two nils take in the other branch.
        lua_remove(state, -3);
        lua_pushboolean(state, 1);
        lua_setfield(state, meta, IoMStream::DERIVED_MARK);
    } else {
        if (kind == IoMNetKind::Counted) {
            LuaGuard::pushFunction(state, &ioMNetCountedGc);
            lua_setfield(state, meta, "__gc");
        }
        lua_pushnil(state);
        lua_pushnil(state);
    }
    lua_pushvalue(state, setters);
    // Puts the setters below the __newindex fallback, so that the five upvalues follow the order
    // ioMNetNewIndex expects.
    lua_insert(state, -2);
    lua_pushstring(state, shownName);
    lua_pushvalue(state, methods);
    lua_pushvalue(state, getters);
    LuaGuard::pushFunction(state, &ioMNetNewIndex, 5);
    lua_setfield(state, meta, "__newindex");
    // Cuts the stack back to methods, getters and the __index fallback, which become the three
    // upvalues of ioMNetIndex.
    lua_settop(state, fallbackIndex);
    LuaGuard::pushFunction(state, &ioMNetIndex, 3);
    lua_setfield(state, meta, "__index");
    lua_pushstring(state, shownName);
    // With this field set, getmetatable in Lua answers the class name and setmetatable refuses to
    // replace the metatable.
    lua_setfield(state, meta, "__metatable");
    // Set last, so a given metamethod replaces one of the same name made above.
    for (const IoMNetStatic &method : metamethods) {
        LuaGuard::pushFunction(state, method.function);
        lua_setfield(state, meta, method.name);
    }
    lua_settop(state, meta);
    return true;
}

} // namespace

namespace IoMNetClass {

void pushMetatable(lua_State *state, const char *metatable, const char *shownName,
                   const std::vector<IoMNetMember> &members, bool stream)
{
    ioMNetBuildMetatable(state, metatable, shownName, members, stream ? IoMNetKind::Stream : IoMNetKind::Counted);
}

void pushMetatable(lua_State *state, const IoMClass &type)
{
    // Unlike the overload above, this one also sets __tostring.
    ioMNetBuildMetatable(state, type.metatable, type.shownName, type.members, IoMNetKind::Counted,
                         {{"__tostring", &ioMNetToString}});
}

void pushValueMetatable(lua_State *state, const char *metatable, const char *shownName,
                        const std::vector<IoMNetMember> &members, const std::vector<IoMNetStatic> &metamethods)
{
    ioMNetBuildMetatable(state, metatable, shownName, members, IoMNetKind::Value, metamethods);
}

void pushCounted(lua_State *state, IoMNetCounted *object, void (*metatable)(lua_State *))
{
    // The object is retained before the metatable is attached. A null object gives an empty box,
    // which __gc ignores and the check functions reject.
    ioMNetPushCountedBox(state, object);
    metatable(state);
    lua_setmetatable(state, -2);
}

void pushCounted(lua_State *state, IoMNetCounted *object, const IoMClass &type)
{
    ioMNetPushCountedBox(state, object);
    pushMetatable(state, type);
    lua_setmetatable(state, -2);
}

void pushStream(lua_State *state, IoMStream *stream, void (*metatable)(lua_State *))
{
    auto *box = static_cast<IoMNetStreamBox *>(lua_newuserdata(state, sizeof(IoMNetStreamBox)));
    box->stream = stream;
    // This count is given back by the __gc that the metatable takes over from Stream, so metatable
    // must push one built for a stream class.
    IoMStream::retain(stream);
    metatable(state);
    lua_setmetatable(state, -2);
}

IoMNetCounted *testCounted(lua_State *state, int index, std::initializer_list<const char *> names)
{
    auto *box = static_cast<IoMNetCountedBox *>(ioMNetTest(state, index, names));
    // Null stands both for a value of another type and for a box already emptied.
    return box ? box->object : nullptr;
}

IoMNetCounted *checkCounted(lua_State *state, int index, std::initializer_list<const char *> names,
                            const char *expected)
{
    // Tested apart from other types, so that a missing argument gets its own message.
    if (lua_isnoneornil(state, index))
        luaL_error(state, "nil passed to reference (argument %d, %s expected)", index, expected);
    IoMNetCounted *object = testCounted(state, index, names);
    if (!object)
        luaL_error(state, "bad argument #%d: %s expected, got %s", index, expected, luaL_typename(state, index));
    return object;
}

IoMStream *checkStream(lua_State *state, int index, std::initializer_list<const char *> names,
                       const char *expected)
{
    // The names must belong to stream classes, since the box is read as a stream box without a
    // further test.
    auto *box = static_cast<IoMNetStreamBox *>(ioMNetTest(state, index, names));
    if (!box || !box->stream)
        luaL_error(state, "bad argument #%d: %s expected, got %s", index, expected, luaL_typename(state, index));
    return box->stream;
}

void setClassTable(lua_State *state, int table, const char *name, const std::vector<IoMClassConstant> &constants,
                   const std::vector<IoMNetStatic> &functions, const char *parent, void (*objects)(lua_State *))
{
    // Made absolute because the pushes below would shift a relative index.
    table = lua_absindex(state, table);
    if (objects) {
        objects(state);
        lua_pop(state, 1);
    }
    IoMNamespaces::setClassTable(state, table, name, constants.data(), constants.size());
    lua_getfield(state, table, name);
    lua_getmetatable(state, -1);
    // Static functions go into the lookup table behind the class table, not into the class table
    // itself.
    lua_getfield(state, -1, "__index");
    for (const IoMNetStatic &function : functions) {
        LuaGuard::pushFunction(state, function.function);
        lua_setfield(state, -2, function.name);
    }
    // The parent must already be registered in the same table; otherwise the class is made without
    // inheritance and nothing is raised.
    if (parent && lua_getfield(state, table, parent) == LUA_TTABLE && lua_getmetatable(state, -1)) {
        // The parent's own lookup table, behind this class's.
        lua_createtable(state, 0, 1);
        lua_getfield(state, -2, "__index");
        lua_setfield(state, -2, "__index");
        // At -4 lies this class's lookup table, below the parent, the parent's metatable and the
        // new table.
        lua_setmetatable(state, -4);
        lua_pop(state, 1);
    }
    // Drops everything above the namespace table, so a caller must keep nothing of its own there.
    lua_settop(state, table);
}

void setStreamClassTable(lua_State *state, int table, const char *name, const SoftwareVersion &version,
                         const std::vector<IoMClassConstant> &constants,
                         const std::vector<IoMNetStatic> &functions, const char *parent,
                         void (*objects)(lua_State *))
{
    table = lua_absindex(state, table);
    if (!parent) {
        // A scratch Stream class table stands in for the parent.
        lua_newtable(state);
        IoMStream::registerClass(state, -1, "Stream", version);
        lua_getfield(state, -1, "Stream");
        // The key differs from "Stream", so a Stream class already in this namespace is not
        // overwritten.
        lua_setfield(state, table, "\x01Stream");
        lua_pop(state, 1);
        setClassTable(state, table, name, constants, functions, "\x01Stream", objects);
        lua_pushnil(state);
        // Only the temporary name goes: the new class's lookup table still refers to the parent's,
        // which keeps it alive.
        lua_setfield(state, table, "\x01Stream");
        return;
    }
    setClassTable(state, table, name, constants, functions, parent, objects);
}

const char *checkText(lua_State *state, int index)
{
    // luaL_checkstring would also accept a number and convert it; here 12 is refused.
    if (lua_type(state, index) != LUA_TSTRING)
        luaL_error(state, "bad argument #%d: string expected, got %s", index, luaL_typename(state, index));
    return lua_tostring(state, index);
}

lua_Integer checkInteger(lua_State *state, int index)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        luaL_error(state, "bad argument #%d: integer expected, got %s", index, luaL_typename(state, index));
    // The string "5" was refused above. The number 3.0 passes as 3, while 3.5 raises here.
    return luaL_checkinteger(state, index);
}

QByteArray textUpToNul(lua_State *state, int index)
{
    const char *text = luaL_checkstring(state, index);
    // Unlike checkText this accepts numbers. The bytes "ab", NUL, "c" give "ab".
    return QByteArray(text, int(std::strlen(text)));
}

lua_Integer optionalNumber(lua_State *state, int index)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return 0;
    if (lua_isinteger(state, index))
        return lua_tointeger(state, index);
    // The fraction is cut off, so 2.9 gives 2 and -2.9 gives -2.
    return lua_Integer(lua_tonumber(state, index));
}

QByteArray decodedText(const QByteArray &bytes)
{
    // For example the bytes 41 FF 00 42 (hex) give "A" and U+FFFD, which come back as the four
    // bytes 41 EF BF BD.
    QString text = QString::fromUtf8(bytes);
    const int zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text.toUtf8();
}

int protectedPush(lua_State *state, const std::function<void(lua_State *)> &push)
{
    // Neither this push nor the next allocates, so a refused allocation can only occur inside the
    // protected call.
    lua_pushcfunction(state, [](lua_State *L) {
        const auto *body = static_cast<const std::function<void(lua_State *)> *>(lua_touserdata(L, 1));
        // The body starts on an empty stack, and the value it leaves on top is the one returned.
        lua_settop(L, 0);
        (*body)(L);
        return 1;
    });
    lua_pushlightuserdata(state, const_cast<std::function<void(lua_State *)> *>(&push));
    return lua_pcall(state, 1, 1, 0);
}

void pushBytes(lua_State *state, const QByteArray &bytes)
{
    lua_createtable(state, bytes.size(), 0);
    // Read as unsigned, so a byte such as 0xFF becomes 255 and not -1.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int i = 0; i < bytes.size(); ++i) {
        lua_pushinteger(state, data[i]);
        lua_rawseti(state, -2, i + 1);
    }
}

void pushBytesArgument(lua_State *state, int index)
{
    index = lua_absindex(state, index);
    if (lua_type(state, index) != LUA_TTABLE) {
        lua_pushnil(state);
        return;
    }
    // A Lua buffer: the error below unwinds past this frame.
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    lua_Integer i = 1;
    // Stops at the first value that is not a number, a string of digits included. Raw reads call
    // no metamethods.
    for (; lua_rawgeti(state, index, i) == LUA_TNUMBER; ++i) {
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(state, -1, &isInteger);
        if (!isInteger)
            luaL_error(state, "bytes: value %d: number has no integer representation", int(i));
        // The buffer may keep data on the stack, so the value must be gone before a character is
        // added.
        lua_pop(state, 1);
        // Only the low eight bits count: 256 becomes 0 and -1 becomes 255.
        luaL_addchar(&buffer, char(value & 0xFF));
    }
    lua_pop(state, 1);
    luaL_pushresult(&buffer);
    // Not one number was found, so the empty string just pushed is replaced by nil.
    if (i == 1) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

int callAsync(lua_State *state, const std::function<void(lua_State *)> &pushObject)
{
    const int n = lua_gettop(state);
    // With object, value and callback n is 3, so two arguments go to the direct form. With the
    // object alone it is still passed, and there is no callback.
    const int arguments = n >= 2 ? n - 1 : n;
    luaL_checkstack(state, arguments + 4, "callback");
    lua_pushvalue(state, lua_upvalueindex(1));
    for (int i = 1; i <= arguments; ++i)
        lua_pushvalue(state, i);
    lua_call(state, arguments, 1);
    // Remembered as an index because the pushes that follow move the top.
    const int result = lua_gettop(state);
    IoMLuaHandler callback(state, IoMLuaHandler::NONE);
    if (n >= 2) {
        lua_pushvalue(state, n);
        callback = IoMLuaHandler::fromTop(state);
    }
    const QString name = QString::fromUtf8(lua_tostring(state, lua_upvalueindex(2)));
    callLuaHandlerWithArguments(callback, name, [&](lua_State *L) {
        pushObject(L);
        lua_pushvalue(L, result);
        return 2;
    });
    return 0;
}

void pushText(lua_State *state, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The explicit length lets zero characters inside the text reach Lua.
    lua_pushlstring(state, bytes.constData(), size_t(bytes.size()));
}

void callHandler(lua_State *state, const IoMLuaHandler &handler, const char *name, int pushed)
{
    // With five values on the stack and two of them pushed, first is 4: slots 4 and 5 are copied
    // for the handler, and the stack is then cut to 3.
    const int first = lua_gettop(state) - pushed + 1;
    callLuaHandlerWithArguments(handler, QString::fromUtf8(name), [&](lua_State *L) {
        for (int i = 0; i < pushed; ++i)
            lua_pushvalue(L, first + i);
        return pushed;
    });
    lua_settop(state, first - 1);
}

QHostAddress bindAddress()
{
    return ioMNetBindAddressSetting();
}

void setBindAddress(const QHostAddress &address)
{
    ioMNetBindAddressSetting() = address;
}

} // namespace IoMNetClass
