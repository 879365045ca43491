// Streams, namespaces and module fires, each with its reference in the same
// run: read_bytes(1024) from Lua against a bare QIODevice::read of 1024
// bytes; registering the seven namespaces into a fresh state; one module fire
// through matching, a condition and an action against IoModulesAPI::refresh.

#include "bench_application.h"

#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io_modules/io_m_namespaces.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_m_stream.h"
#include "lx_engine/io_modules/io_modules_api.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Measures streams, namespace registration and the full path of a module trigger, with plain
// references beside them. The stream pair reads the same 1024 bytes from a memory buffer, once
// directly and once through a Lua function. The trigger pair shares a project fixture that writes
// a module script to a temporary folder, fills a database with the matching records and connects
// the trigger manager to the modules API. A broadcast then travels from the script's handler
// through the trigger queue, the condition and the action back into the module.
void BM_IoMStreamBareRead1024(benchmark::State &state)
{
    QByteArray data(1024, 'x');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        // A read leaves the position at the end of the buffer, so without the rewind the second
        // round would return no bytes.
        buffer.seek(0);
        benchmark::DoNotOptimize(buffer.read(1024));
    }
}
BENCHMARK(BM_IoMStreamBareRead1024);

void BM_IoMStreamLuaReadBytes1024(benchmark::State &state)
{
    QByteArray data(1024, 'x');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer and its data, so the Lua state is destroyed first and the device
    // outlives it.
    IoMRuntimeModule module(1, QString());
    lua_State *lua = module.state();
    auto *stream = new IoMStream(lua);
    stream->setDevice(&buffer);
    IoMStream::push(lua, stream, false);
    // The global keeps the stream reachable for r, also through the full collection below.
    lua_setglobal(lua, "s");
    luaL_dostring(lua, "function r() return s:read_bytes(1024) end");
    // What every collection of the state marks: the reads' garbage is
    // collected against it.
    lua_gc(lua, LUA_GCCOLLECT, 0);
    // Lua reports this count in whole kilobytes. Taken right after a full collection, it covers
    // the data that stays alive and not leftover garbage.
    state.counters["live_kb"] = lua_gc(lua, LUA_GCCOUNT, 0);
    for (auto _ : state) {
        buffer.seek(0);
        lua_getglobal(lua, "r");
        lua_pcall(lua, 0, 1, 0);
        lua_pop(lua, 1);
    }
}
BENCHMARK(BM_IoMStreamLuaReadBytes1024);

void BM_IoMNamespacesRegisterSeven(benchmark::State &state)
{
    for (auto _ : state) {
        // Registration needs an empty state each round, so creating and closing that state are
        // part of the measured time.
        lua_State *lua = luaL_newstate();
        IoMNamespaces::registerAll(lua);
        lua_close(lua);
    }
}
BENCHMARK(BM_IoMNamespacesRegisterSeven)->Unit(benchmark::kMillisecond);

// A project with one module instance whose broadcast handler fires its
// trigger, and a project trigger with an IO-module condition and action.
struct IoMStreamBenchProject
{
    IoMStreamBenchProject()
    {
        LxEngineBench::application();
        LxObjects::registrationCount();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        const QUuid uuid = QUuid::createUuid();
        // The folder is named after the uuid that also becomes the package id, and the file name
        // is repeated in instanceMain. Together with the root passed to start(), these lead to the
        // script, so they have to change together.
        const QString folder = root.path() + "/" + uuid.toString();
        QDir().mkpath(folder);
        QFile script(folder + "/instance.lua");
        script.open(QIODevice::WriteOnly);
        // The script is written so that a broadcast passes each stage: the handler fires with 1,
        // the test accepts 1, the condition returns true and the action does nothing. A fire
        // therefore measures the path itself and not work done in the module.
        script.write("local t = instance:trigger('pressed')\n"
                     "t.test = function(m) return m == 1 end\n"
                     "instance:condition('ready').handler = function(p, v) v[#v + 1] = 1 return true end\n"
                     "instance:action('show').handler = function(p, v) end\n"
                     "instance.broadcast_event = function() t:fire(1) end\n");
        script.close();
        Archive::EditTransaction edit(db);
        // The directory gets the fixed id 7 so that it can be fetched again below, once the
        // trigger's id is known.
        addObject(0, new TriggerDirectory, 7);
        auto *module = new IoModule;
        module->package.id = uuid;
        module->package.instanceMain = "instance.lua";
        module->package.ioModuleApiVersion = SoftwareVersion(2, 4, 0);
        // The names pressed, ready and show must equal those the script asks its instance for.
        module->configuration.templates[IoMConfiguration::TRIGGERS] = {{"pressed", {}, "", {}}};
        module->configuration.templates[IoMConfiguration::CONDITIONS] = {{"ready", {}, "", {}}};
        module->configuration.templates[IoMConfiguration::ACTIONS] = {{"show", {}, "", {}}};
        for (quint32 kind : {IoMConfiguration::TRIGGERS, IoMConfiguration::CONDITIONS, IoMConfiguration::ACTIONS})
            module->typeNumbersByIndex[kind] = {{0, 1}};
        const auto moduleId = addObject(IoModule::ARRAY_ID, module);
        auto *instanceRecord = new IoMInstance;
        instanceRecord->ioModuleId = quint32(moduleId);
        // Kept as a member because the condition, the action and the trigger event refer to this
        // id, and the fire benchmark addresses its broadcast to it.
        instance = addObject(IoMInstance::ARRAY_ID, instanceRecord);
        auto *condition = new TriggerCondition;
        condition->condition.setType(TRIGGER_CONDITION_IO_MODULE);
        condition->condition.ioModule.get()->moduleId = 1;
        condition->condition.ioModule.get()->instanceId = qint32(instance);
        const auto conditionId = addObject(TriggerCondition::ARRAY_ID, condition);
        auto *action = new TriggerAction;
        action->action.setType(TRIGGER_ACTION_IO_MODULE);
        action->action.ioModule.get()->moduleId = 1;
        action->action.ioModule.get()->instanceId = qint32(instance);
        const auto actionId = addObject(TriggerAction::ARRAY_ID, action);
        auto *trigger = new Trigger;
        trigger->id = UserObjectId(1, QString());
        trigger->event.setType(TRIGGER_IO_MODULE);
        trigger->event.ioModule.get()->moduleId = 1;
        trigger->event.ioModule.get()->instanceId = qint32(instance);
        // The trigger lists its condition and action by id, so both have to be added before it.
        trigger->conditionIds.append(quint32(conditionId));
        trigger->actionIds.append(quint32(actionId));
        const auto triggerId = addObject(Trigger::ARRAY_ID, trigger);
        // Done inside the same transaction as the additions, so a single commit brings in the
        // trigger together with its place in the directory.
        static_cast<TriggerDirectory *>(Archive::editObject(0, 7, db).get())->assign(triggerId, 1.0);
        edit.commit();
        // Loaded after the commit, so that the trigger manager finds the finished project.
        TriggerManager::instance().load();
        TriggerConditions::install(conditions);
        // Passes the actions of a matched trigger on to the modules API, which closes the loop
        // back into the script.
        TriggerManager::instance().setActionRun([](const TriggerAction &a, TriggerEvent &e, bool, int32_t) {
            IoModulesAPI::runAction(a, e);
        });
        IoModulesAPI::start(root.path(), QString(), QString());
        // This first refresh uses time 1. The benchmarks therefore start their own clock at 1 and
        // raise it before use, so their first refresh gets 2.
        IoModulesAPI::refresh(1);
    }
    // The modules are stopped while the database and the script folder still exist; the temporary
    // folder goes last, with the members. The trigger manager is shared by the process, so its
    // triggers and both callbacks are cleared, or they would carry over into later benchmarks.
    ~IoMStreamBenchProject()
    {
        IoModulesAPI::stop();
        TriggerManager::instance().clear();
        TriggerManager::instance().setActionRun({});
        TriggerManager::instance().setConditionTest({});
        Archive::deleteDatabase(db);
    }
    // Wraps the raw pointer in a handle and adds it to the project database. With the default id
    // the archive picks one and writes it back into id, which is why the return value is the real
    // id. The constructor calls this while its edit transaction is open.
    Archive::ObjectId addObject(Archive::ArrayId array, Archive::ObjectBase *object,
                                Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }

    QTemporaryDir root;
    uint32_t db = 0;
    Archive::ObjectId instance = 0;
    TriggerConditionSource conditions;
};

// Refreshes the same project with no broadcast sent. One fire contains two refreshes, so about
// twice this figure is the share of the end-to-end time that is not due to the trigger itself.
void BM_IoMDefinitionsRefreshReference(benchmark::State &state)
{
    IoMStreamBenchProject project;
    int64_t time = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(IoModulesAPI::refresh(++time));
}
BENCHMARK(BM_IoMDefinitionsRefreshReference)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One fire: the broadcast that makes the module fire, a refresh so the fire
// is queued, the trigger manager's match, condition and action, and a
// refresh so the action has run.
void BM_IoMDefinitionsFireEndToEnd(benchmark::State &state)
{
    IoMStreamBenchProject project;
    TriggerValue receiver;
    // The receiver carries the id of the module instance, the one whose script defines
    // broadcast_event.
    receiver.setInteger(int32_t(project.instance), -1);
    int64_t time = 1;
    for (auto _ : state) {
        // The order matters: the first refresh lets the handler run and queue its fire,
        // processEvents then has something to match, and the second refresh covers the action. In
        // the first round the refreshes get times 2 and 3.
        IoModulesAPI::broadcast({receiver});
        IoModulesAPI::refresh(++time);
        TriggerManager::instance().processEvents(false);
        IoModulesAPI::refresh(++time);
    }
    // Shows the queue length left after the last round. A number that grew with the iterations
    // would mean fires were piling up and not being processed.
    state.counters["queued"] = double(TriggerManager::instance().queueLength());
}
BENCHMARK(BM_IoMDefinitionsFireEndToEnd)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
