/*
 * Runs Lua snippets in an environment and lets tests look inside a running IO-module runtime from
 * another thread. The fixture makes a fresh module folder for each test, which then writes scripts
 * there, adds module and instance objects to the project and starts the runtime itself. Code that
 * touches the runtime's maps or its Lua state goes through iomruntimeOnIoThread, which blocks
 * until the work has run, so results can be handed back through captured references. TearDown
 * stops a runtime that is still there before the project goes away.
 */
#pragma once

// A project whose IO-module runtime a test starts on the real IO-module
// thread, with module folders in a temporary directory, and a way to run
// code on that thread.

#include "triggers_test_support.h"

#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_runtime_manager.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "playback_test_support.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"

#include "tarnix_core/util/encrypted_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <set>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace IoMRuntimeTest {

using TriggersTest::TriggerProject;

// Runs code with the environment as its globals under the module's bounds;
// the result as text, or "error: " and the message.
inline std::string iomruntimeEval(lua_State *state, const QUuid &environment, const char *code)
{
    // The leading "=" makes Lua use the chunk name as it stands in messages, and "t" accepts
    // source text only, not precompiled chunks. A syntax error comes back as "compile: ", so a
    // test can tell it from an error raised while running.
    if (luaL_loadbufferx(state, code, std::strlen(code), "=test", "t") != LUA_OK) {
        std::string message = std::string("compile: ") + lua_tostring(state, -1);
        lua_pop(state, 1);
        return message;
    }
    // Upvalue 1 of a freshly loaded chunk is its _ENV. lua_setupvalue pops the environment again,
    // which leaves just the function on the stack for the call.
    IoMEnvironment::push(state, environment);
    lua_setupvalue(state, -2, 1);
    QString message;
    if (!ioMGuardedCall(state, 0, 1, message))
        return "error: " + message.toStdString();
    // luaL_tolstring pushes the text above the result, hence the pop of two. The text must be
    // copied before that pop, as the pointer is only good while the string is on the stack. A nil
    // result gives "nil".
    const char *text = luaL_tolstring(state, -1, nullptr);
    std::string result = text ? text : "";
    lua_pop(state, 2);
    return result;
}

// The runtime must have been started, since its object decides the thread. A timeout fails the
// test but returns only from this helper, so the caller goes on.
template <class F> inline void iomruntimeOnIoThread(F &&work)
{
    std::promise<void> done;
    auto finished = done.get_future();
    QMetaObject::invokeMethod(IoModulesAPI::runtime(), [&] {
        // The promise is fulfilled after the work, so whatever the work wrote is visible to the
        // waiting thread without a lock.
        work();
        done.set_value();
    });
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

class IoMRuntimeProject : public TriggerProject
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        TriggerProject::SetUp();
        modules = modulesFolder.path() + "/io_modules";
        ASSERT_TRUE(QDir().mkpath(modules));
    }
    void TearDown() override
    {
        if (IoModulesAPI::runtime())
            IoModulesAPI::stop();
        TriggerProject::TearDown();
    }

    // The folder name is the UUID with its braces, so "instance.lua" lands in
    // io_modules/{uuid}/instance.lua, or instance.lua.dat when scrambled.
    void writeScript(const QUuid &uuid, const QString &name, const QByteArray &text, bool scrambled = false)
    {
        const QString folder = modules + "/" + uuid.toString();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/" + name + (scrambled ? ".dat" : ""));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (scrambled) {
            BasicEncryptedFile writer(nullptr);
            file.write(writer.encode(text));
        } else {
            file.write(text);
        }
    }

    // The module is not in the database yet; the caller adds it. A script for its instances has to
    // be written under the name "instance.lua".
    IoModule *makeModule(const QString &name, const QUuid &uuid, const QString &moduleMain = QString(),
                         SoftwareVersion api = SoftwareVersion(2, 4, 0))
    {
        auto *module = new IoModule;
        module->name = name;
        module->package.id = uuid;
        module->package.instanceMain = "instance.lua";
        module->package.moduleMain = moduleMain;
        module->package.ioModuleApiVersion = api;
        return module;
    }

    // The id is known only once the object has been added, so the "me" property needs a second
    // transaction.
    Archive::ObjectId addInstance(Archive::ObjectId module, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto *instance = new IoMInstance;
        instance->ioModuleId = quint32(module);
        const Archive::ObjectId added = add(IoMInstance::ARRAY_ID, instance, id);
        // The scripts know their instance by this property.
        Archive::EditTransaction edit(db);
        Archive::editObject<IoMInstance>(added, db)->properties["me"] = int(added);
        edit.commit();
        return added;
    }

    // The ids are copied on the IO thread, so the caller never walks the live map.
    std::set<Archive::ObjectId> runningModules()
    {
        std::set<Archive::ObjectId> ids;
        iomruntimeOnIoThread([&] {
            for (const auto &entry : IoModulesAPI::runtime()->runtime()->modules)
                ids.insert(entry.first);
        });
        return ids;
    }
    std::set<Archive::ObjectId> runningInstances()
    {
        std::set<Archive::ObjectId> ids;
        iomruntimeOnIoThread([&] {
            for (const auto &entry : IoModulesAPI::runtime()->runtime()->instances)
                ids.insert(entry.first);
        });
        return ids;
    }

    QTemporaryDir modulesFolder;
    QString modules;
};

} // namespace IoMRuntimeTest
