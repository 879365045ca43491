#pragma once

// Hardware resources of IO modules: the opaque resource values module code
// receives from its properties, and the inputs and outputs bound to them in
// the runtime's one GPIO service. Nothing feeds inputs in this program.

#include "lx_engine/io_modules/io_m_object.h"

#include "lx_objects/io_module_variables.h"

#include "tarnix_core/util/software_version.h"

#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>

struct lua_State;

namespace IoMResources {

// Pushes a resource value of a property as its Lua interface object; false
// when the value is no resource.
bool push(lua_State *state, const QVariant &value);
// The resource at index of that kind; null with an error pushed ("nil passed
// to reference" for nil).
const DigitalInputResource *digitalInput(lua_State *state, int index);
const DigitalOutputResource *digitalOutput(lua_State *state, int index);
const AnalogInputResource *analogInput(lua_State *state, int index);
const SerialResource *serial(lua_State *state, int index);

void registerInterface(lua_State *state, int table, const char *name, const SoftwareVersion &version);

} // namespace IoMResources

// Each binding records the object that made it: only that object's close
// removes it, and the object's destruction releases all of its bindings, so
// no stored callback outlives its object.
class IoMGpioService
{
public:
    using LevelCallback = std::function<void(uint8_t level)>;
    using StateCallback = std::function<void(bool value)>;

    bool bindAnalogInput(const AnalogInputResource &resource, const void *owner, LevelCallback levelChanged);
    bool bindDigitalInput(const DigitalInputResource &resource, const void *owner, StateCallback stateChanged,
                          StateCallback held, StateCallback repeat);
    bool bindDigitalOutput(const DigitalOutputResource &resource, const void *owner);
    void unbindAnalogInput(const AnalogInputResource &resource, const void *owner);
    void unbindDigitalInput(const DigitalInputResource &resource, const void *owner);
    void unbindDigitalOutput(const DigitalOutputResource &resource, const void *owner);
    void releaseOwner(const void *owner);

    bool analogLevel(const AnalogInputResource &resource, uint8_t &level) const;
    bool digitalInputState(const DigitalInputResource &resource, bool &state, bool &held) const;
    bool digitalOutputState(const DigitalOutputResource &resource, bool &value) const;
    void setDigitalOutputState(const DigitalOutputResource &resource, bool value);

    // What a source of input events calls: stores the value and calls the
    // binding's callbacks (state 1 on, 2 and 3 held).
    void changeAnalogLevel(const AnalogInputResource &resource, uint8_t level);
    void changeDigitalInput(const DigitalInputResource &resource, uint8_t state, bool repeat);

private:
    struct Analog
    {
        const void *owner;
        uint8_t level;
        LevelCallback levelChanged;
    };
    struct DigitalIn
    {
        const void *owner;
        uint8_t state;
        StateCallback stateChanged;
        StateCallback held;
        StateCallback repeat;
    };
    struct DigitalOut
    {
        const void *owner;
        bool value;
    };

    std::map<ChannelResource, Analog> m_analog;
    std::map<ChannelResource, DigitalIn> m_inputs;
    std::map<ChannelResource, DigitalOut> m_outputs;
};

class IoMAnalogInput : public IoMCounted
{
public:
    IoMAnalogInput(IoMGpioService *service, lua_State *state);
    ~IoMAnalogInput() override;
    IoMLuaHandler *luaHandlers() override { return &levelChanged; }

    IoMGpioService *service;
    AnalogInputResource resource;
    IoMLuaHandler levelChanged;
};

class IoMDigitalInput : public IoMCounted
{
public:
    enum Handler
    {
        STATE_CHANGED,
        HELD,
        REPEAT,
        HANDLER_COUNT
    };

    IoMDigitalInput(IoMGpioService *service, lua_State *state);
    ~IoMDigitalInput() override;
    IoMLuaHandler *luaHandlers() override { return handlers; }

    IoMGpioService *service;
    DigitalInputResource resource;
    IoMLuaHandler handlers[HANDLER_COUNT];
};

class IoMDigitalOutput : public IoMCounted
{
public:
    explicit IoMDigitalOutput(IoMGpioService *service);
    ~IoMDigitalOutput() override;

    IoMGpioService *service;
    DigitalOutputResource resource;
};

namespace IoMGpio {

void registerAnalogInput(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerDigitalInput(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerDigitalOutput(lua_State *state, int table, const char *name, const SoftwareVersion &version);

} // namespace IoMGpio
