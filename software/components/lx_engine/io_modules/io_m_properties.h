#pragma once

// Values crossing between the program and IO-module Lua code: property maps,
// captured variables as Variant objects, and read-only views of tables.

#include "lx_engine/io/trigger_value.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <map>

struct lua_State;

using IoMPropertyMap = std::map<QString, QVariant>;
Q_DECLARE_METATYPE(IoMPropertyMap)

struct IoMPropertyTypes
{
    static constexpr int Boolean = 2;
    static constexpr int Number = 4;
    static constexpr int String = 8;
    static constexpr int Table = 16;
    // Deeper property tables are reported and skipped, and so are tables met
    // once this many entries were read: a table shared along many paths is
    // read once per path.
    static constexpr int MAX_DEPTH = 32;
    static constexpr size_t MAX_ENTRIES = 65536;
};

// All functions push their result on the stack; table arguments are stack indices.
class IoMProperties
{
public:
    static void valueToLua(lua_State *state, const QVariant &value);
    static void setField(lua_State *state, int table, const QString &name, const QVariant &value);
    static void toLua(lua_State *state, const IoMPropertyMap &map);
    static void toLuaResolved(lua_State *state, const IoMPropertyMap &map, const TriggerValueList &captured,
                              const QString &context);
    static IoMPropertyMap fromLua(lua_State *state, int index, int permitted, const QString &context, bool quiet);
};

class IoMCapturedVariables
{
public:
    static void toLua(lua_State *state, const TriggerValueList &values, bool leaveOutLast);
    static TriggerValueList fromLua(lua_State *state, int index, const QString &context);
    static bool extends(const TriggerValueList &newList, const TriggerValueList &oldList);
};

// Pushes a table that reads through to the one at source and refuses writes.
void makeReadOnlyTable(lua_State *state, int source, const QString &name);
