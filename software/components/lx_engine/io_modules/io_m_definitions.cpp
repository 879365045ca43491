#include "lx_engine/io_modules/io_m_definitions.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_values.h"

#include "tarnix_core/util/log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QCoreApplication>

#include <cstring>

namespace {

QString ioMDefinitionsTr(const char *text)
{
    return QCoreApplication::translate("IoMRuntimeInstance", text);
}

void ioMDefinitionsLog(int level, const QString &text)
{
    engineLog(5, level, "%s", text.toUtf8().constData());
}

IoMRuntimeDefinition *ioMDefinitionsSelf(lua_State *state, const char *className)
{
    auto *definition = static_cast<IoMRuntimeDefinition *>(ioMRuntimeSelf(state, 1, className));
    if (!definition)
        lua_error(state);
    return definition;
}

int ioMDefinitionsFire(lua_State *state)
{
    auto *trigger = static_cast<IoMRuntimeTrigger *>(ioMDefinitionsSelf(state, IoMDefinitionsLua::TRIGGER_CLASS));
    lua_settop(state, 2);
    trigger->fire(2);
    return 0;
}

// The handler properties: "test" (triggers) or "handler", and "description_handler".
int ioMDefinitionsHandlerSlot(lua_State *state, const char *handlerName)
{
    if (lua_type(state, 2) != LUA_TSTRING)
        return -1;
    const char *key = lua_tostring(state, 2);
    if (std::strcmp(key, handlerName) == 0)
        return 0;
    if (std::strcmp(key, "description_handler") == 0)
        return 1;
    return -1;
}

template <const char *ClassName, bool IsTrigger> int ioMDefinitionsIndex(lua_State *state)
{
    IoMRuntimeDefinition *definition = ioMDefinitionsSelf(state, ClassName);
    const int slot = ioMDefinitionsHandlerSlot(state, IsTrigger ? "test" : "handler");
    if (slot == 0)
        definition->handler().push();
    else if (slot == 1)
        definition->descriptionHandler().push();
    else if (IsTrigger && lua_type(state, 2) == LUA_TSTRING && std::strcmp(lua_tostring(state, 2), "fire") == 0)
        LuaGuard::pushFunction(state, &ioMDefinitionsFire);
    else
        lua_pushnil(state);
    return 1;
}

template <const char *ClassName, bool IsTrigger> int ioMDefinitionsNewIndex(lua_State *state)
{
    IoMRuntimeDefinition *definition = ioMDefinitionsSelf(state, ClassName);
    const int slot = ioMDefinitionsHandlerSlot(state, IsTrigger ? "test" : "handler");
    if (slot < 0) {
        const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
        return luaL_error(state, "no writable member '%s'", key);
    }
    lua_settop(state, 3);
    if (slot == 0)
        definition->setHandler(IoMLuaHandler::fromTop(state));
    else
        definition->setDescriptionHandler(IoMLuaHandler::fromTop(state));
    return 0;
}

template <class Find> int ioMDefinitionsLookup(lua_State *state, Find find)
{
    auto *instance = static_cast<IoMRuntimeInstance *>(ioMRuntimeSelf(state, 1, IoMRuntimeInstance::LUA_CLASS));
    if (!instance)
        return lua_error(state);
    IoMRuntimeDefinition *definition =
        lua_type(state, 2) == LUA_TSTRING ? find(*instance, QString::fromUtf8(lua_tostring(state, 2))) : nullptr;
    if (definition)
        definition->pushObject();
    else
        lua_pushnil(state);
    return 1;
}

} // namespace

namespace IoMDefinitionsLua {
const char TRIGGER_CLASS[] = "IoM.Trigger";
const char CONDITION_CLASS[] = "IoM.Condition";
const char ACTION_CLASS[] = "IoM.Action";

int instanceTrigger(lua_State *state)
{
    return ioMDefinitionsLookup(state, [](IoMRuntimeInstance &i, const QString &n) { return i.trigger(n); });
}

int instanceCondition(lua_State *state)
{
    return ioMDefinitionsLookup(state, [](IoMRuntimeInstance &i, const QString &n) { return i.condition(n); });
}

int instanceAction(lua_State *state)
{
    return ioMDefinitionsLookup(state, [](IoMRuntimeInstance &i, const QString &n) { return i.action(n); });
}
} // namespace IoMDefinitionsLua

// --- Definitions

IoMRuntimeDefinition::IoMRuntimeDefinition(lua_State *state, int32_t instanceId, uint16_t typeNumber)
    : m_state(state), m_instanceId(instanceId), m_typeNumber(typeNumber), m_handler(state, IoMLuaHandler::NONE),
      m_descriptionHandler(state, IoMLuaHandler::NONE)
{}

IoMRuntimeDefinition::~IoMRuntimeDefinition()
{
    // A handle that Lua keeps fails cleanly from here on.
    ioMRuntimeRelease(m_object);
}

void IoMRuntimeDefinition::pushObject()
{
    if (m_object.reference() == IoMLuaHandler::NONE || !m_object.state()) {
        const char *name = className();
        if (name == IoMDefinitionsLua::TRIGGER_CLASS)
            ioMRuntimePushBox(m_state, this, name, &ioMDefinitionsIndex<IoMDefinitionsLua::TRIGGER_CLASS, true>,
                              &ioMDefinitionsNewIndex<IoMDefinitionsLua::TRIGGER_CLASS, true>, "Trigger");
        else if (name == IoMDefinitionsLua::CONDITION_CLASS)
            ioMRuntimePushBox(m_state, this, name, &ioMDefinitionsIndex<IoMDefinitionsLua::CONDITION_CLASS, false>,
                              &ioMDefinitionsNewIndex<IoMDefinitionsLua::CONDITION_CLASS, false>, "Condition");
        else
            ioMRuntimePushBox(m_state, this, name, &ioMDefinitionsIndex<IoMDefinitionsLua::ACTION_CLASS, false>,
                              &ioMDefinitionsNewIndex<IoMDefinitionsLua::ACTION_CLASS, false>, "Action");
        m_object = IoMLuaHandler::fromTop(m_state);
    }
    m_object.push();
}

const char *IoMRuntimeAction::className() const
{
    return IoMDefinitionsLua::ACTION_CLASS;
}

const char *IoMRuntimeCondition::className() const
{
    return IoMDefinitionsLua::CONDITION_CLASS;
}

const char *IoMRuntimeTrigger::className() const
{
    return IoMDefinitionsLua::TRIGGER_CLASS;
}

// --- Triggers

IoMRuntimeTrigger::IoMRuntimeTrigger(lua_State *state, int32_t instanceId, uint16_t typeNumber)
    : IoMRuntimeDefinition(state, instanceId, typeNumber)
{}

IoMRuntimeTrigger::~IoMRuntimeTrigger() = default;

bool IoMRuntimeTrigger::fire(int index)
{
    lua_State *L = state();
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
    case LUA_TTABLE:
        makeReadOnlyTable(L, index, QStringLiteral("trigger match properties"));
        break;
    case LUA_TNIL:
    case LUA_TNONE:
        lua_pushnil(L);
        break;
    case LUA_TNUMBER:
    case LUA_TSTRING:
        lua_pushvalue(L, index);
        break;
    default:
        engineLog(5, 2, "%s",
                  "Unsupported value passed to Trigger:fire. The match value must be of type table, string, "
                  "number or nil");
        lua_pushnil(L);
        break;
    }
    IoMLuaHandler value = IoMLuaHandler::fromTop(L);
    // With every id in use a fire would have to share one with an earlier
    // fire and see that fire's match value: it is dropped instead.
    const quint32 matchId = m_matchIds.allocate();
    if (matchId == 0) {
        ioMDefinitionsLog(2, ioMDefinitionsTr("Trigger:fire: all %1 match ids are in use; the fire is dropped.")
                                 .arg(MATCH_IDS - 1));
        return false;
    }
    m_matchProperties[matchId] = std::move(value);
    auto event = std::make_unique<TriggerEvent>();
    event->type = TRIGGER_IO_MODULE;
    event->setIoModule(typeNumber(), instanceId(), int32_t(matchId));
    event->time = IoModulesAPI::engineTime();
    TriggerManager::instance().postMerged(std::move(event));
    return true;
}

bool IoMRuntimeTrigger::pushMatchProperties(quint32 matchId) const
{
    const auto found = m_matchProperties.find(matchId);
    if (found == m_matchProperties.end())
        return false;
    found->second.push();
    return true;
}

void IoMRuntimeTrigger::clearMatch(quint32 matchId)
{
    const auto found = m_matchProperties.find(matchId);
    if (found == m_matchProperties.end())
        return;
    m_matchIds.release(matchId);
    m_matchProperties.erase(found);
}

// --- Requests of the trigger manager, at the instance

namespace {

// Pushes the property table as a read-only view.
void ioMDefinitionsPushProperties(lua_State *state, const IoMPropertyMap &properties, const char *shownName)
{
    IoMProperties::toLua(state, properties);
    makeReadOnlyTable(state, -1, QString::fromUtf8(shownName));
    lua_remove(state, -2);
}

// Pushes the variables array and keeps a reference to read it back after the call.
void ioMDefinitionsPushVariables(lua_State *state, const TriggerValueList &values, IoMLuaHandler &kept)
{
    IoMCapturedVariables::toLua(state, values, false);
    lua_pushvalue(state, -1);
    kept = IoMLuaHandler::fromTop(state);
}

bool ioMDefinitionsTruth(const IoMLuaHandler &result)
{
    if (!result.state() || result.reference() == IoMLuaHandler::NONE)
        return false;
    result.push();
    const bool truth = lua_toboolean(result.state(), -1);
    lua_pop(result.state(), 1);
    return truth;
}

// Values a handler appended reach the conditions and actions evaluated next;
// changing the ones it was given is refused.
void ioMDefinitionsUpdateVariables(const IoMLuaHandler &array, const TriggerValueList &kept,
                                   TriggerValueList &variables, const QString &handlerName)
{
    lua_State *state = array.state();
    array.push();
    TriggerValueList updated = IoMCapturedVariables::fromLua(state, -1, handlerName);
    lua_pop(state, 1);
    if (IoMCapturedVariables::extends(updated, kept))
        variables = std::move(updated);
    else
        ioMDefinitionsLog(2, handlerName + ioMDefinitionsTr(": When updating captured variables, existing "
                                                            "captured variables may not be modified."));
}

} // namespace

QString IoMRuntimeInstance::templateName(int32_t kind, uint16_t typeNumber) const
{
    const auto found = m_typeNames.find({kind, typeNumber});
    return found == m_typeNames.end() ? QString() : found->second;
}

template <class T>
T *IoMRuntimeInstance::findDefinition(const std::map<QString, std::unique_ptr<T>> &map, int32_t kind,
                                      uint16_t typeNumber, QString &name) const
{
    name = templateName(kind, typeNumber);
    if (name.isNull())
        return nullptr;
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second.get();
}

bool IoMRuntimeInstance::testTrigger(int32_t matchId, const IoMTriggerData &data, TriggerValueList &variables)
{
    QString name;
    IoMRuntimeTrigger *found = findDefinition(m_triggers, IoMConfiguration::TRIGGERS, data.moduleId, name);
    if (!found) {
        ioMDefinitionsLog(1, ioMDefinitionsTr("Unable to find a trigger matching the type fired."));
        return false;
    }
    const TriggerValueList kept = variables;
    found->handler().push();
    const bool unset = lua_isnil(m_state, -1);
    lua_pop(m_state, 1);
    if (unset)
        return true;
    if (!lua_checkstack(m_state, 8))
        return false;
    const QString handlerName =
        ioMDefinitionsTr("Test handler for trigger %1 of IO module %2").arg(name, m_module ? m_module->name : QString());
    IoMLuaHandler array;
    const IoMLuaHandler result = callLuaHandlerWithArguments(found->handler(), handlerName, [&](lua_State *state) {
        if (!found->pushMatchProperties(quint32(matchId))) {
            ioMDefinitionsLog(1, handlerName + ": " +
                                     ioMDefinitionsTr("Internal error. Match Properties lost. Calling test handler "
                                                      "with nil match properties"));
            lua_pushnil(state);
        }
        ioMDefinitionsPushProperties(state, data.properties, "trigger properties");
        ioMDefinitionsPushVariables(state, variables, array);
        return 3;
    });
    if (!ioMDefinitionsTruth(result))
        return false;
    ioMDefinitionsUpdateVariables(array, kept, variables, handlerName);
    return true;
}

void IoMRuntimeInstance::clearMatchData(uint16_t typeNumber, int32_t matchId)
{
    QString name;
    if (IoMRuntimeTrigger *found = findDefinition(m_triggers, IoMConfiguration::TRIGGERS, typeNumber, name))
        found->clearMatch(quint32(matchId));
}

bool IoMRuntimeInstance::testCondition(const IoMTriggerData &data, TriggerValueList &variables)
{
    QString name;
    IoMRuntimeCondition *found = findDefinition(m_conditions, IoMConfiguration::CONDITIONS, data.moduleId, name);
    if (!found) {
        ioMDefinitionsLog(1, ioMDefinitionsTr("Unable to find a condition."));
        return false;
    }
    if (!lua_checkstack(m_state, 8))
        return false;
    const TriggerValueList kept = variables;
    const QString handlerName =
        ioMDefinitionsTr("Handler for condition %1 of IO module %2").arg(name, m_module ? m_module->name : QString());
    IoMLuaHandler array;
    const IoMLuaHandler result = callLuaHandlerWithArguments(found->handler(), handlerName, [&](lua_State *state) {
        ioMDefinitionsPushProperties(state, data.properties, "condition properties");
        ioMDefinitionsPushVariables(state, variables, array);
        return 2;
    });
    if (!ioMDefinitionsTruth(result))
        return false;
    ioMDefinitionsUpdateVariables(array, kept, variables, handlerName);
    return true;
}

void IoMRuntimeInstance::runAction(const IoMTriggerData &data, const TriggerValueList &variables)
{
    QString name;
    IoMRuntimeAction *found = findDefinition(m_actions, IoMConfiguration::ACTIONS, data.moduleId, name);
    if (!found) {
        ioMDefinitionsLog(1, ioMDefinitionsTr("Unable to find action."));
        return;
    }
    if (!lua_checkstack(m_state, 8))
        return;
    const QString handlerName =
        ioMDefinitionsTr("Handler for action %1 of IO module %2").arg(name, m_module ? m_module->name : QString());
    callLuaHandlerWithArguments(found->handler(), handlerName, [&](lua_State *state) {
        IoMProperties::toLuaResolved(state, data.properties, variables, handlerName);
        makeReadOnlyTable(state, -1, QStringLiteral("action properties"));
        lua_remove(state, -2);
        IoMCapturedVariables::toLua(state, variables, false);
        return 2;
    });
}

IoMRuntimeTrigger *IoMRuntimeInstance::trigger(const QString &name) const
{
    const auto found = m_triggers.find(name);
    return found == m_triggers.end() ? nullptr : found->second.get();
}

IoMRuntimeCondition *IoMRuntimeInstance::condition(const QString &name) const
{
    const auto found = m_conditions.find(name);
    return found == m_conditions.end() ? nullptr : found->second.get();
}

IoMRuntimeAction *IoMRuntimeInstance::action(const QString &name) const
{
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second.get();
}
