#include "lx_engine/io_modules/io_m_properties.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io_modules/io_m_gpio.h"

#include "lx_objects/io_module_variables.h"
#include "lx_objects/util/application_constants.h"

#include "tarnix_core/util/log.h"

#include <QCoreApplication>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <set>

namespace {

QString ioMPropertiesTr(const char *text)
{
    return QCoreApplication::translate("IoMProperties", text);
}

void ioMPropertiesLog(const QString &text)
{
    engineLog(5, 2, "%s", text.toUtf8().constData());
}

void ioMPropertiesPushText(lua_State *state, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(state, bytes.constData(), size_t(bytes.size()));
}

int ioMPropertiesReadOnlyWrite(lua_State *state)
{
    return luaL_error(state, "Attempt to modify read only table \"%s\"", lua_tostring(state, lua_upvalueindex(1)));
}

int ioMPropertiesReadOnlyLength(lua_State *state)
{
    lua_Integer length = 0;
    if (lua_getmetatable(state, 1)) {
        lua_pushliteral(state, "__index");
        if (lua_rawget(state, -2) == LUA_TTABLE)
            length = lua_Integer(lua_rawlen(state, -1));
    }
    lua_pushinteger(state, length);
    return 1;
}

struct IoMPropertiesWalk
{
    int permitted;
    const QString &context;
    bool quiet;
    // The tables from the top down to the one being read.
    std::set<const void *> path;
    size_t entries = 0;
};

IoMPropertyMap ioMPropertiesRead(lua_State *state, int index, IoMPropertiesWalk &walk, int depth)
{
    IoMPropertyMap map;
    index = lua_absindex(state, index);
    if (!lua_checkstack(state, 4))
        return map;
    const auto unsupported = [&walk](const QString &key, const char *type) {
        ioMPropertiesLog(walk.context +
                         ioMPropertiesTr("Unsupported value set for key %1 in property table. %2 values are not "
                                         "permitted in this case.")
                             .arg(key, QLatin1String(type)));
    };
    lua_pushnil(state);
    while (lua_next(state, index)) {
        ++walk.entries;
        if (lua_type(state, -2) != LUA_TSTRING) {
            ioMPropertiesLog(walk.context + ioMPropertiesTr("Only string keys are allowed in a property table."));
            lua_pop(state, 1);
            continue;
        }
        size_t length = 0;
        const char *keyText = lua_tolstring(state, -2, &length);
        const QString key = QString::fromUtf8(keyText, int(length));
        const int type = lua_type(state, -1);
        if (type == LUA_TBOOLEAN) {
            if (walk.permitted & IoMPropertyTypes::Boolean)
                map[key] = QVariant(bool(lua_toboolean(state, -1)));
            else
                unsupported(key, "Boolean");
        } else if (lua_isnumber(state, -1)) {
            if (walk.permitted & IoMPropertyTypes::Number)
                map[key] = QVariant(double(lua_tonumber(state, -1)));
            else
                unsupported(key, "Number");
        } else if (type == LUA_TSTRING) {
            if (walk.permitted & IoMPropertyTypes::String) {
                size_t textLength = 0;
                const char *text = lua_tolstring(state, -1, &textLength);
                map[key] = QVariant(QString::fromUtf8(text, int(textLength)));
            } else {
                unsupported(key, "String");
            }
        } else if (type == LUA_TTABLE) {
            // A table that holds itself, or nested too deep, would never end;
            // one reached twice along different paths is read twice.
            const void *table = lua_topointer(state, -1);
            if (!(walk.permitted & IoMPropertyTypes::Table) || depth >= IoMPropertyTypes::MAX_DEPTH ||
                walk.entries > IoMPropertyTypes::MAX_ENTRIES || !walk.path.insert(table).second) {
                unsupported(key, "Table");
            } else {
                map[key] = QVariant::fromValue(ioMPropertiesRead(state, -1, walk, depth + 1));
                walk.path.erase(table);
            }
        } else if (!walk.quiet) {
            ioMPropertiesLog(walk.context +
                             ioMPropertiesTr("Invalid value set for key %1 in property table. Each value must be of "
                                             "type boolean, number, string, table or nil.")
                                 .arg(key));
        }
        lua_pop(state, 1);
    }
    return map;
}

} // namespace

// --- Variants

namespace {

// Booleans as 0 or 1, whole numbers as integers of range 255, other numbers
// as 16.16 reals, strings and Variants; any other value is none.
TriggerValue ioMPropertiesToTriggerValue(lua_State *state, int index)
{
    if (lua_type(state, index) == LUA_TUSERDATA && !ScriptApi::variantValue(state, index))
        return TriggerValue();
    return ScriptApi::toTriggerValue(state, index);
}

// Variants of the newest interface: every version's functions take them.
const QByteArray &ioMPropertiesVariantNamespace()
{
    static const QByteArray name = ioModuleInterfaceName(*IoModuleInterfaceVersions.rbegin()).toUtf8();
    return name;
}

} // namespace

// --- Property maps

void IoMProperties::valueToLua(lua_State *state, const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        lua_pushboolean(state, value.toBool());
        return;
    case QMetaType::Int:
        lua_pushinteger(state, lua_Integer(value.toInt()));
        return;
    case QMetaType::Double:
        lua_pushnumber(state, lua_Number(value.toDouble()));
        return;
    case QMetaType::QString:
        ioMPropertiesPushText(state, value.toString());
        return;
    default:
        if (!IoMResources::push(state, value))
            lua_pushnil(state);
        return;
    }
}

void IoMProperties::setField(lua_State *state, int table, const QString &name, const QVariant &value)
{
    table = lua_absindex(state, table);
    ioMPropertiesPushText(state, name);
    valueToLua(state, value);
    lua_rawset(state, table);
}

void IoMProperties::toLua(lua_State *state, const IoMPropertyMap &map)
{
    lua_createtable(state, 0, int(map.size()));
    for (const auto &[name, value] : map)
        setField(state, -1, name, value);
}

void IoMProperties::toLuaResolved(lua_State *state, const IoMPropertyMap &map, const TriggerValueList &captured,
                                  const QString &context)
{
    lua_createtable(state, 0, int(map.size()));
    const int variableType = qMetaTypeId<IoMVariable>();
    for (const auto &[name, value] : map) {
        if (value.userType() != variableType) {
            setField(state, -1, name, value);
            continue;
        }
        const IoMVariable variable = value.value<IoMVariable>();
        const size_t index = quint16(variable.variableIndex);
        const int expected = int(variable.variableType);
        const QByteArray contextText = context.toUtf8();
        const QByteArray key = name.toUtf8();
        if (index >= captured.size()) {
            engineLog(5, 2, "%s: Variable assigned to %s out of range.", contextText.constData(), key.constData());
            continue;
        }
        const TriggerValue &v = captured[index];
        lua_pushlstring(state, key.constData(), size_t(key.size()));
        if (v.type() == TriggerValue::Integer && (expected == 1 || expected == 2)) {
            lua_pushinteger(state, v.rawValue());
        } else if (v.type() == TriggerValue::Real && expected == 2) {
            lua_pushnumber(state, lua_Number(double(v.rawValue()) / 65536.0));
        } else if (v.type() == TriggerValue::String && expected == 4) {
            std::string text;
            v.toString(text);
            lua_pushlstring(state, text.data(), text.size());
        } else if (v.type() == TriggerValue::IpAddress && expected == 3) {
            const uint32_t address = uint32_t(v.rawValue());
            lua_pushfstring(state, "%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 255),
                            int((address >> 8) & 255), int(address & 255));
        } else {
            lua_pop(state, 1);
            engineLog(5, 2, "%s: Type mismatch in variable assigned to %s.", contextText.constData(), key.constData());
            continue;
        }
        lua_rawset(state, -3);
    }
}

IoMPropertyMap IoMProperties::fromLua(lua_State *state, int index, int permitted, const QString &context, bool quiet)
{
    if (lua_type(state, index) != LUA_TTABLE) {
        ioMPropertiesLog(context +
                         ioMPropertiesTr("A property table is expected but the value passed in is not a table."));
        return {};
    }
    IoMPropertiesWalk walk{permitted, context, quiet, {}, 0};
    walk.path.insert(lua_topointer(state, index));
    return ioMPropertiesRead(state, index, walk, 0);
}

// --- Captured variables

void IoMCapturedVariables::toLua(lua_State *state, const TriggerValueList &values, bool leaveOutLast)
{
    size_t count = values.size();
    if (leaveOutLast && count > 0)
        --count;
    lua_createtable(state, int(count), 0);
    for (size_t i = 0; i < count; ++i) {
        ScriptApi::pushVariantOf(state, ioMPropertiesVariantNamespace().constData(), values[i]);
        lua_rawseti(state, -2, lua_Integer(i + 1));
    }
}

TriggerValueList IoMCapturedVariables::fromLua(lua_State *state, int index, const QString &context)
{
    TriggerValueList values;
    if (lua_type(state, index) != LUA_TTABLE || !lua_checkstack(state, 3))
        return values;
    index = lua_absindex(state, index);
    lua_Integer expected = 1;
    lua_pushnil(state);
    while (lua_next(state, index)) {
        int isInteger = 0;
        const lua_Integer key = lua_type(state, -2) == LUA_TNUMBER ? lua_tointegerx(state, -2, &isInteger) : 0;
        if (isInteger && key == expected) {
            TriggerValue value = ioMPropertiesToTriggerValue(state, -1);
            if (value.type() == TriggerValue::Empty) {
                ioMPropertiesLog(context + ": " +
                                 ioMPropertiesTr("Value at index %1 is not valid. Values for an array of captured "
                                                 "variables must be of type Variant, number, string or boolean.")
                                     .arg(expected));
            } else {
                values.push_back(std::move(value));
                ++expected;
            }
        } else {
            ioMPropertiesLog(context + ": " +
                             ioMPropertiesTr("Invalid key detected and ignored. A variables array expects integer "
                                             "keys 1, 2, 3, etc."));
        }
        lua_pop(state, 1);
    }
    return values;
}

bool IoMCapturedVariables::extends(const TriggerValueList &newList, const TriggerValueList &oldList)
{
    if (newList.size() < oldList.size())
        return false;
    for (size_t j = 0; j < oldList.size(); ++j)
        if (!oldList[j].equals(newList[j]))
            return false;
    return true;
}

// --- Read-only tables

void makeReadOnlyTable(lua_State *state, int source, const QString &name)
{
    source = lua_absindex(state, source);
    lua_newtable(state);
    lua_createtable(state, 0, 3);
    lua_pushvalue(state, source);
    lua_setfield(state, -2, "__index");
    ioMPropertiesPushText(state, name);
    LuaGuard::pushFunction(state, &ioMPropertiesReadOnlyWrite, 1);
    lua_setfield(state, -2, "__newindex");
    LuaGuard::pushFunction(state, &ioMPropertiesReadOnlyLength);
    lua_setfield(state, -2, "__len");
    lua_setmetatable(state, -2);
}
