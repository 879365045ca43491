#pragma once

// The triggers, conditions and actions that an IO-module instance offers the
// trigger manager: one runtime object per template of the module record,
// found by Lua code by the template's name. They live on the IO-module thread
// in their module's Lua state.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_m_runtime.h"

#include "lx_objects/free_user_numbers.h"

#include <QString>

#include <cstdint>
#include <map>

struct IoMTriggerData;
struct lua_State;

class IoMRuntimeDefinition
{
public:
    IoMRuntimeDefinition(lua_State *state, int32_t instanceId, uint16_t typeNumber);
    virtual ~IoMRuntimeDefinition();
    IoMRuntimeDefinition(const IoMRuntimeDefinition &) = delete;
    IoMRuntimeDefinition &operator=(const IoMRuntimeDefinition &) = delete;

    lua_State *state() const { return m_state; }
    int32_t instanceId() const { return m_instanceId; }
    uint16_t typeNumber() const { return m_typeNumber; }
    // The test handler of a trigger, the handler of a condition or action.
    const IoMLuaHandler &handler() const { return m_handler; }
    void setHandler(IoMLuaHandler handler) { m_handler = std::move(handler); }
    const IoMLuaHandler &descriptionHandler() const { return m_descriptionHandler; }
    void setDescriptionHandler(IoMLuaHandler handler) { m_descriptionHandler = std::move(handler); }

    // Pushes the Lua object; Lua holds it by pointer and does not own it.
    void pushObject();

protected:
    virtual const char *className() const = 0;

private:
    lua_State *m_state;
    int32_t m_instanceId;
    uint16_t m_typeNumber;
    IoMLuaHandler m_handler;
    IoMLuaHandler m_descriptionHandler;
    IoMLuaHandler m_object;
};

class IoMRuntimeAction : public IoMRuntimeDefinition
{
public:
    using IoMRuntimeDefinition::IoMRuntimeDefinition;

protected:
    const char *className() const override;
};

class IoMRuntimeCondition : public IoMRuntimeDefinition
{
public:
    using IoMRuntimeDefinition::IoMRuntimeDefinition;

protected:
    const char *className() const override;
};

class IoMRuntimeTrigger : public IoMRuntimeDefinition
{
public:
    static constexpr quint32 MATCH_IDS = 65536;

    IoMRuntimeTrigger(lua_State *state, int32_t instanceId, uint16_t typeNumber);
    ~IoMRuntimeTrigger() override;

    // Stores the value at index as the match value of a new fire and posts
    // the fire; false when no match id was free (nothing posted).
    bool fire(int index);
    // Pushes the stored match value of a fire; false (nothing pushed) when none.
    bool pushMatchProperties(quint32 matchId) const;
    void clearMatch(quint32 matchId);
    size_t pendingMatches() const { return m_matchProperties.size(); }

protected:
    const char *className() const override;

private:
    std::map<quint32, IoMLuaHandler> m_matchProperties;
    FreeUserNumbers m_matchIds{MATCH_IDS};
};

// The Lua members of Trigger, Condition and Action, and the instance's
// lookups by template name; the namespaces register the class tables.
namespace IoMDefinitionsLua {
extern const char TRIGGER_CLASS[];
extern const char CONDITION_CLASS[];
extern const char ACTION_CLASS[];
// instance:trigger(name), instance:condition(name), instance:action(name).
int instanceTrigger(lua_State *state);
int instanceCondition(lua_State *state);
int instanceAction(lua_State *state);
} // namespace IoMDefinitionsLua
