/*
 * Starts a project with one module and runs Lua text in that module's state. lua() moves to the
 * IO-module thread and calls luaHere(), which compiles the text, gives it the environment of the
 * chosen version as its globals, runs it guarded and turns the first result into text. onGlobal()
 * and withGlobal() hand C++ code an object that such a chunk left in a global. The state belongs
 * to the IO-module thread, so a test goes through lua(), withGlobal() or iomruntimeOnIoThread() to
 * reach it.
 */
#pragma once

// One running IO-module runtime with one module, and Lua code run in that
// module's state on the IO-module thread, in environments of chosen API
// versions.

#include "iomruntime_test_support.h"

#include "lx_engine/io_modules/io_m_object.h"
#include "lx_engine/io_modules/io_m_gpio.h"
#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_m_serial.h"

#include "lx_objects/io_module_variables.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>
#include <map>
#include <string>

namespace IoMFacilitiesTest {

using IoMRuntimeTest::iomruntimeOnIoThread;

class IoMFacilityLua : public IoMRuntimeTest::IoMRuntimeProject
{
protected:
    // Script, module and instance have to be in the project before start(). Because of the refresh
    // at 0, a test's own refreshes are not the first the runtime sees.
    void SetUp() override
    {
        IoMRuntimeProject::SetUp();
        const QUuid uuid = QUuid::createUuid();
        writeScript(uuid, "instance.lua", "");
        const auto module = add(IoModule::ARRAY_ID, makeModule("Facilities", uuid));
        addInstance(module);
        IoModulesAPI::start(modules, "", "");
        refresh(0);
    }
    void TearDown() override
    {
        if (IoModulesAPI::runtime())
            IoModulesAPI::stop();
        IoMRuntimeProject::TearDown();
    }

    // Needs at least one module. It is looked up anew on each use, so a pointer is not carried
    // over when a module is replaced.
    static lua_State *moduleState() { return IoModulesAPI::runtime()->runtime()->modules.begin()->second->state(); }

    void refresh(int64_t time) { ASSERT_EQ(IoModulesAPI::refresh(time), 0); }

    // The result as text, or "error: " and the message. Globals persist per version.
    std::string lua(const char *code, const SoftwareVersion &version = SoftwareVersion(2, 4, 0))
    {
        std::string result;
        iomruntimeOnIoThread([&] { result = luaHere(code, version); });
        return result;
    }
    // lua() on the IO-module thread itself, within the caller's turn.
    std::string luaHere(const char *code, const SoftwareVersion &version = SoftwareVersion(2, 4, 0))
    {
        std::string result;
        [&] {
            lua_State *state = moduleState();
            QUuid &environment = m_environments[version.toString(true).toStdString()];
            // The map gives a null id the first time a version is used, and the environment is
            // then created once. That is how globals last from call to call, with 1.0.0 and 2.4.0
            // kept apart.
            if (environment.isNull())
                environment = IoMEnvironment::create(state, version, 7);
            // The name "=test" makes Lua's messages begin with "test:1:", and mode "t" accepts
            // source text but no precompiled chunk.
            if (luaL_loadbufferx(state, code, std::strlen(code), "=test", "t") != LUA_OK) {
                result = std::string("compile: ") + lua_tostring(state, -1);
                lua_pop(state, 1);
                return;
            }
            IoMEnvironment::push(state, environment);
            // The first upvalue of a loaded chunk is its _ENV, so this call makes the environment
            // the chunk's globals. It also pops the environment.
            lua_setupvalue(state, -2, 1);
            QString message;
            // One result is asked for, so "return pcall(f)" gives just true or false, and a chunk
            // that returns nothing gives nil.
            if (!ioMGuardedCall(state, 0, 1, message)) {
                result = "error: " + message.toStdString();
                return;
            }
            const char *text = luaL_tolstring(state, -1, nullptr);
            result = text ? text : "";
            // luaL_tolstring pushed the text above the result, so there are two values to remove.
            lua_pop(state, 2);
        }();
        return result;
    }

    // On the IO-module thread: runs work with the global name of the 2.4.0
    // environment on the stack top.
    template <class F> void onGlobal(const char *name, F &&work)
    {
        lua_State *state = moduleState();
        const int top = lua_gettop(state);
        // at() throws unless lua() or luaHere() has already run with the default version, which
        // creates this environment.
        IoMEnvironment::push(state, m_environments.at("2.4.0"));
        lua_getfield(state, -1, name);
        work(state);
        lua_settop(state, top);
    }
    template <class F> void withGlobal(const char *name, F &&work)
    {
        iomruntimeOnIoThread([&] { onGlobal(name, work); });
    }

    // The 2.4.0 environment, once lua() ran in it.
    QUuid environment() const { return m_environments.at("2.4.0"); }

private:
    std::map<std::string, QUuid> m_environments;
};

// GPIO and serial resources as module code receives them.
template <class R> inline QVariant iomgpioChannel(quint8 kind, quint8 number, qint32 channel)
{
    R resource;
    resource.deviceKind = kind;
    resource.deviceNumber = number;
    resource.channel = channel;
    return QVariant::fromValue(resource);
}

inline QVariant iomgpioSerial(quint8 kind, quint8 number)
{
    SerialResource resource;
    resource.deviceKind = kind;
    resource.deviceNumber = number;
    return QVariant::fromValue(resource);
}

class IoMGpioLua : public IoMFacilityLua
{
protected:
    void SetUp() override
    {
        IoMFacilityLua::SetUp();
        // Creates the 2.4.0 environment, without which environment() would throw in setGlobal().
        lua("return 0");
        // Resource values reach module code as property values do.
        const std::vector<std::pair<const char *, QVariant>> values{
            {"ain", iomgpioChannel<AnalogInputResource>(1, 0, 3)},
            {"din", iomgpioChannel<DigitalInputResource>(1, 0, 4)},
            {"din2", iomgpioChannel<DigitalInputResource>(1, 0, 5)},
            {"dout", iomgpioChannel<DigitalOutputResource>(1, 0, 4)},
            {"port", iomgpioSerial(2, 1)},
            {"port2", iomgpioSerial(2, 2)},
        };
        for (const auto &entry : values)
            setGlobal(entry.first, entry.second);
    }

    void setGlobal(const char *name, const QVariant &value)
    {
        iomruntimeOnIoThread([&] {
            lua_State *state = moduleState();
            IoMEnvironment::push(state, environment());
            IoMProperties::valueToLua(state, value);
            // The environment lies below the value, hence -2. lua_setfield takes the value off,
            // and the pop removes the environment.
            lua_setfield(state, -2, name);
            lua_pop(state, 1);
        });
    }
};

} // namespace IoMFacilitiesTest
