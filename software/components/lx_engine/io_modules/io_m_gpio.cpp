#include "lx_engine/io_modules/io_m_gpio.h"

#include "lx_engine/io_modules/io_modules_api.h"

#include "tarnix_core/util/log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>
#include <iterator>

namespace {

enum IoMResourceKind
{
    IOM_RESOURCE_ANALOG_INPUT,
    IOM_RESOURCE_DIGITAL_INPUT,
    IOM_RESOURCE_DIGITAL_OUTPUT,
    IOM_RESOURCE_SERIAL,
    IOM_RESOURCE_KINDS
};

struct IoMResourceBox
{
    AnalogInputResource analogInput;
    DigitalInputResource digitalInput;
    DigitalOutputResource digitalOutput;
    SerialResource serial;
};

const char *const IOM_RESOURCE_METATABLES[] = {"IoM.AnalogInputInterface", "IoM.DigitalInputInterface",
                                               "IoM.DigitalOutputInterface", "IoM.SerialInterface"};
const char *const IOM_RESOURCE_NAMES[] = {"AnalogInputInterface", "DigitalInputInterface", "DigitalOutputInterface",
                                          "SerialInterface"};

void ioMResourceMetatable(lua_State *state, IoMResourceKind kind)
{
    if (luaL_newmetatable(state, IOM_RESOURCE_METATABLES[kind])) {
        lua_pushstring(state, IOM_RESOURCE_NAMES[kind]);
        lua_setfield(state, -2, "__metatable");
    }
}

IoMResourceBox *ioMResourceNew(lua_State *state, IoMResourceKind kind)
{
    auto *box = static_cast<IoMResourceBox *>(lua_newuserdata(state, sizeof(IoMResourceBox)));
    new (box) IoMResourceBox();
    ioMResourceMetatable(state, kind);
    lua_setmetatable(state, -2);
    return box;
}

IoMResourceBox *ioMResourceCheck(lua_State *state, int index, IoMResourceKind kind)
{
    if (lua_isnoneornil(state, index)) {
        lua_pushliteral(state, "nil passed to reference");
        return nullptr;
    }
    auto *box = static_cast<IoMResourceBox *>(luaL_testudata(state, index, IOM_RESOURCE_METATABLES[kind]));
    if (!box)
        lua_pushfstring(state, "bad argument #%d: %s expected", index - 1, IOM_RESOURCE_NAMES[kind]);
    return box;
}

void ioMGpioLog(const char *text)
{
    engineLog(5, 2, "%s", text);
}

extern const IoMClass IOM_ANALOG_INPUT_CLASS;
extern const IoMClass IOM_DIGITAL_INPUT_CLASS;
extern const IoMClass IOM_DIGITAL_OUTPUT_CLASS;

// A resource argument at 2, raising its error.
template <class R> const R &ioMGpioArgument(lua_State *state, const R *resource)
{
    if (!resource)
        lua_error(state);
    return *resource;
}

int ioMAnalogInputBind(lua_State *state)
{
    auto *input = IoMObjects::self<IoMAnalogInput>(state, 1, IOM_ANALOG_INPUT_CLASS);
    const AnalogInputResource resource = ioMGpioArgument(state, IoMResources::analogInput(state, 2));
    const bool bound = input->service->bindAnalogInput(resource, input, [input](uint8_t level) {
        callLuaHandlerWithArguments(input->levelChanged, QStringLiteral("AnalogInput level_changed_handler"),
                                    [level](lua_State *L) {
                                        lua_pushinteger(L, level);
                                        return 1;
                                    });
    });
    if (bound)
        input->resource = resource;
    lua_pushboolean(state, bound);
    return 1;
}

int ioMAnalogInputClose(lua_State *state)
{
    auto *input = IoMObjects::self<IoMAnalogInput>(state, 1, IOM_ANALOG_INPUT_CLASS);
    input->service->unbindAnalogInput(input->resource, input);
    return 0;
}

int ioMAnalogInputLevel(lua_State *state)
{
    auto *input = IoMObjects::self<IoMAnalogInput>(state, 1, IOM_ANALOG_INPUT_CLASS);
    uint8_t level = 0;
    if (input->service->analogLevel(input->resource, level))
        lua_pushinteger(state, level);
    else
        lua_pushnil(state);
    return 1;
}

IoMGpioService::StateCallback ioMDigitalInputCallback(IoMDigitalInput *input, IoMDigitalInput::Handler which,
                                                      const char *name)
{
    return [input, which, name](bool value) {
        callLuaHandlerWithArguments(input->handlers[which], QString::fromLatin1(name), [value](lua_State *L) {
            lua_pushboolean(L, value);
            return 1;
        });
    };
}

int ioMDigitalInputBind(lua_State *state)
{
    auto *input = IoMObjects::self<IoMDigitalInput>(state, 1, IOM_DIGITAL_INPUT_CLASS);
    const DigitalInputResource resource = ioMGpioArgument(state, IoMResources::digitalInput(state, 2));
    const bool bound = input->service->bindDigitalInput(
        resource, input,
        ioMDigitalInputCallback(input, IoMDigitalInput::STATE_CHANGED, "DigitalInput state_changed_handler"),
        ioMDigitalInputCallback(input, IoMDigitalInput::HELD, "DigitalInput held_handler"),
        ioMDigitalInputCallback(input, IoMDigitalInput::REPEAT, "DigitalInput repeat_handler"));
    if (bound)
        input->resource = resource;
    lua_pushboolean(state, bound);
    return 1;
}

int ioMDigitalInputClose(lua_State *state)
{
    auto *input = IoMObjects::self<IoMDigitalInput>(state, 1, IOM_DIGITAL_INPUT_CLASS);
    input->service->unbindDigitalInput(input->resource, input);
    return 0;
}

template <bool Held> int ioMDigitalInputQuery(lua_State *state)
{
    auto *input = IoMObjects::self<IoMDigitalInput>(state, 1, IOM_DIGITAL_INPUT_CLASS);
    bool on = false;
    bool held = false;
    if (!input->service->digitalInputState(input->resource, on, held))
        ioMGpioLog("Queried state of unbound DigitalInput\n");
    lua_pushboolean(state, Held ? held : on);
    return 1;
}

int ioMDigitalOutputBind(lua_State *state)
{
    auto *output = IoMObjects::self<IoMDigitalOutput>(state, 1, IOM_DIGITAL_OUTPUT_CLASS);
    const DigitalOutputResource resource = ioMGpioArgument(state, IoMResources::digitalOutput(state, 2));
    const bool bound = output->service->bindDigitalOutput(resource, output);
    if (bound)
        output->resource = resource;
    lua_pushboolean(state, bound);
    return 1;
}

int ioMDigitalOutputClose(lua_State *state)
{
    auto *output = IoMObjects::self<IoMDigitalOutput>(state, 1, IOM_DIGITAL_OUTPUT_CLASS);
    output->service->unbindDigitalOutput(output->resource, output);
    return 0;
}

int ioMDigitalOutputState(lua_State *state)
{
    auto *output = IoMObjects::self<IoMDigitalOutput>(state, 1, IOM_DIGITAL_OUTPUT_CLASS);
    bool value = false;
    if (!output->service->digitalOutputState(output->resource, value))
        ioMGpioLog("Queried state of unbound DigitalOutput\n");
    lua_pushboolean(state, value);
    return 1;
}

int ioMDigitalOutputSetState(lua_State *state)
{
    auto *output = IoMObjects::self<IoMDigitalOutput>(state, 1, IOM_DIGITAL_OUTPUT_CLASS);
    output->service->setDigitalOutputState(output->resource, lua_toboolean(state, 2));
    return 0;
}

const IoMClass IOM_ANALOG_INPUT_CLASS{"IoM.AnalogInput",
                                      "AnalogInput",
                                      {{"bind", &ioMAnalogInputBind},
                                       {"close", &ioMAnalogInputClose},
                                       {"level", nullptr, &ioMAnalogInputLevel},
                                       ioMHandlerMember("level_changed_handler", 0)}};
const IoMClass IOM_DIGITAL_INPUT_CLASS{"IoM.DigitalInput",
                                       "DigitalInput",
                                       {{"bind", &ioMDigitalInputBind},
                                        {"close", &ioMDigitalInputClose},
                                        {"state", nullptr, &ioMDigitalInputQuery<false>},
                                        {"held", nullptr, &ioMDigitalInputQuery<true>},
                                        ioMHandlerMember("state_changed_handler", IoMDigitalInput::STATE_CHANGED),
                                        ioMHandlerMember("held_handler", IoMDigitalInput::HELD),
                                        ioMHandlerMember("repeat_handler", IoMDigitalInput::REPEAT)}};
const IoMClass IOM_DIGITAL_OUTPUT_CLASS{"IoM.DigitalOutput",
                                        "DigitalOutput",
                                        {{"bind", &ioMDigitalOutputBind},
                                         {"close", &ioMDigitalOutputClose},
                                         {"state", nullptr, &ioMDigitalOutputState, &ioMDigitalOutputSetState}}};

template <class T> int ioMGpioNew(lua_State *state);
template <> int ioMGpioNew<IoMAnalogInput>(lua_State *state)
{
    IoMGpioService *gpio = IoModulesAPI::gpio();
    IoMObjects::push(state, gpio ? new IoMAnalogInput(gpio, state) : nullptr,
                     IOM_ANALOG_INPUT_CLASS);
    return 1;
}
template <> int ioMGpioNew<IoMDigitalInput>(lua_State *state)
{
    IoMGpioService *gpio = IoModulesAPI::gpio();
    IoMObjects::push(state, gpio ? new IoMDigitalInput(gpio, state) : nullptr,
                     IOM_DIGITAL_INPUT_CLASS);
    return 1;
}
template <> int ioMGpioNew<IoMDigitalOutput>(lua_State *state)
{
    IoMGpioService *gpio = IoModulesAPI::gpio();
    IoMObjects::push(state, gpio ? new IoMDigitalOutput(gpio) : nullptr,
                     IOM_DIGITAL_OUTPUT_CLASS);
    return 1;
}

template <class T> void ioMGpioRegister(lua_State *state, int table, const char *name, const IoMClass &objects)
{
    IoMObjects::setClassTable(state, table, name, {}, {{"new", &ioMGpioNew<T>}}, &objects);
}

template <class Map, class R> bool ioMGpioUnbind(Map &map, const R &resource, const void *owner)
{
    const auto found = map.find(resource);
    if (found == map.end() || found->second.owner != owner)
        return false;
    map.erase(found);
    return true;
}

template <class Map> void ioMGpioRelease(Map &map, const void *owner)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second.owner == owner ? map.erase(it) : std::next(it);
}

} // namespace

// --- Resource values

namespace IoMResources {

bool push(lua_State *state, const QVariant &value)
{
    const int type = value.userType();
    if (type == qMetaTypeId<AnalogInputResource>())
        ioMResourceNew(state, IOM_RESOURCE_ANALOG_INPUT)->analogInput = value.value<AnalogInputResource>();
    else if (type == qMetaTypeId<DigitalInputResource>())
        ioMResourceNew(state, IOM_RESOURCE_DIGITAL_INPUT)->digitalInput = value.value<DigitalInputResource>();
    else if (type == qMetaTypeId<DigitalOutputResource>())
        ioMResourceNew(state, IOM_RESOURCE_DIGITAL_OUTPUT)->digitalOutput = value.value<DigitalOutputResource>();
    else if (type == qMetaTypeId<SerialResource>())
        ioMResourceNew(state, IOM_RESOURCE_SERIAL)->serial = value.value<SerialResource>();
    else
        return false;
    return true;
}

const AnalogInputResource *analogInput(lua_State *state, int index)
{
    IoMResourceBox *box = ioMResourceCheck(state, index, IOM_RESOURCE_ANALOG_INPUT);
    return box ? &box->analogInput : nullptr;
}

const DigitalInputResource *digitalInput(lua_State *state, int index)
{
    IoMResourceBox *box = ioMResourceCheck(state, index, IOM_RESOURCE_DIGITAL_INPUT);
    return box ? &box->digitalInput : nullptr;
}

const DigitalOutputResource *digitalOutput(lua_State *state, int index)
{
    IoMResourceBox *box = ioMResourceCheck(state, index, IOM_RESOURCE_DIGITAL_OUTPUT);
    return box ? &box->digitalOutput : nullptr;
}

const SerialResource *serial(lua_State *state, int index)
{
    IoMResourceBox *box = ioMResourceCheck(state, index, IOM_RESOURCE_SERIAL);
    return box ? &box->serial : nullptr;
}

void registerInterface(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMObjects::setClassTable(state, table, name, {}, {}, nullptr);
    for (int kind = 0; kind < IOM_RESOURCE_KINDS; ++kind) {
        if (std::strcmp(IOM_RESOURCE_NAMES[kind], name) == 0) {
            ioMResourceMetatable(state, IoMResourceKind(kind));
            lua_pop(state, 1);
        }
    }
}

} // namespace IoMResources

// --- The service

bool IoMGpioService::bindAnalogInput(const AnalogInputResource &resource, const void *owner,
                                     LevelCallback levelChanged)
{
    return m_analog.emplace(resource, Analog{owner, 0, std::move(levelChanged)}).second;
}

bool IoMGpioService::bindDigitalInput(const DigitalInputResource &resource, const void *owner,
                                      StateCallback stateChanged, StateCallback held, StateCallback repeat)
{
    return m_inputs
        .emplace(resource, DigitalIn{owner, 0, std::move(stateChanged), std::move(held), std::move(repeat)})
        .second;
}

bool IoMGpioService::bindDigitalOutput(const DigitalOutputResource &resource, const void *owner)
{
    return m_outputs.emplace(resource, DigitalOut{owner, false}).second;
}

void IoMGpioService::unbindAnalogInput(const AnalogInputResource &resource, const void *owner)
{
    ioMGpioUnbind(m_analog, resource, owner);
}

void IoMGpioService::unbindDigitalInput(const DigitalInputResource &resource, const void *owner)
{
    ioMGpioUnbind(m_inputs, resource, owner);
}

void IoMGpioService::unbindDigitalOutput(const DigitalOutputResource &resource, const void *owner)
{
    ioMGpioUnbind(m_outputs, resource, owner);
}

void IoMGpioService::releaseOwner(const void *owner)
{
    ioMGpioRelease(m_analog, owner);
    ioMGpioRelease(m_inputs, owner);
    ioMGpioRelease(m_outputs, owner);
}

bool IoMGpioService::analogLevel(const AnalogInputResource &resource, uint8_t &level) const
{
    const auto found = m_analog.find(resource);
    if (found == m_analog.end())
        return false;
    level = found->second.level;
    return true;
}

bool IoMGpioService::digitalInputState(const DigitalInputResource &resource, bool &state, bool &held) const
{
    const auto found = m_inputs.find(resource);
    if (found == m_inputs.end())
        return false;
    state = found->second.state == 1;
    held = found->second.state == 2 || found->second.state == 3;
    return true;
}

bool IoMGpioService::digitalOutputState(const DigitalOutputResource &resource, bool &value) const
{
    const auto found = m_outputs.find(resource);
    if (found == m_outputs.end())
        return false;
    value = found->second.value;
    return true;
}

void IoMGpioService::setDigitalOutputState(const DigitalOutputResource &resource, bool value)
{
    const auto found = m_outputs.find(resource);
    if (found != m_outputs.end())
        found->second.value = value;
}

void IoMGpioService::changeAnalogLevel(const AnalogInputResource &resource, uint8_t level)
{
    const auto found = m_analog.find(resource);
    if (found == m_analog.end() || found->second.level == level)
        return;
    found->second.level = level;
    // A copy: the handler may unbind the resource.
    const LevelCallback callback = found->second.levelChanged;
    if (callback)
        callback(level);
}

void IoMGpioService::changeDigitalInput(const DigitalInputResource &resource, uint8_t state, bool repeat)
{
    const auto found = m_inputs.find(resource);
    if (found == m_inputs.end())
        return;
    const uint8_t before = found->second.state;
    found->second.state = state;
    const bool wasHeld = before >= 2;
    const bool isHeld = state >= 2;
    const StateCallback changed = found->second.stateChanged;
    const StateCallback held = found->second.held;
    const StateCallback repeated = found->second.repeat;
    if (repeat) {
        if (repeated)
            repeated(state != 0);
        return;
    }
    if (wasHeld != isHeld && held)
        held(isHeld);
    else if (before != state && changed)
        changed(state == 1);
}

// --- The objects

IoMAnalogInput::IoMAnalogInput(IoMGpioService *gpio, lua_State *state)
    : service(gpio), levelChanged(state, IoMLuaHandler::NONE)
{}

IoMAnalogInput::~IoMAnalogInput()
{
    service->releaseOwner(this);
}

IoMDigitalInput::IoMDigitalInput(IoMGpioService *gpio, lua_State *state) : service(gpio)
{
    for (IoMLuaHandler &handler : handlers)
        handler = IoMLuaHandler(state, IoMLuaHandler::NONE);
}

IoMDigitalInput::~IoMDigitalInput()
{
    service->releaseOwner(this);
}

IoMDigitalOutput::IoMDigitalOutput(IoMGpioService *gpio) : service(gpio) {}

IoMDigitalOutput::~IoMDigitalOutput()
{
    service->releaseOwner(this);
}

namespace IoMGpio {

void registerAnalogInput(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    ioMGpioRegister<IoMAnalogInput>(state, table, name, IOM_ANALOG_INPUT_CLASS);
}

void registerDigitalInput(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    ioMGpioRegister<IoMDigitalInput>(state, table, name, IOM_DIGITAL_INPUT_CLASS);
}

void registerDigitalOutput(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    ioMGpioRegister<IoMDigitalOutput>(state, table, name, IOM_DIGITAL_OUTPUT_CLASS);
}

} // namespace IoMGpio
