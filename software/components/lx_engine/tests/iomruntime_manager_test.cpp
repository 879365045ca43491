/*
 * Checks the runtime that executes IO module scripts, from loading and reloading a project to
 * handler calls, status updates and trigger matching. Most tests write Lua scripts and project
 * records, call IoModulesAPI::start and then refresh, whose answer shows that the IO thread has
 * worked through what was sent before. Results come back as log lines, as status values, or
 * through reads of the runtime done on the IO thread. Single handlers, the status store and the
 * request events are tested on objects of their own, without the started thread. Trigger tests
 * also have to process the trigger manager's queue by hand before they can read a result.
 */
#include "iomruntime_test_support.h"
#include "triggers_test_support.h"

#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io_modules/io_m_definitions.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_runtime_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "playback_test_support.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using TriggersTest::LogCapture;
using IoMRuntimeTest::IoMRuntimeProject;
using IoMRuntimeTest::iomruntimeOnIoThread;

// Needs the whole text to be equal and the line to come from area 5; the level is not looked at,
// so tests that care about it use contains or walk the lines themselves.
bool iomruntimeLogged(LogCapture &log, const std::string &text)
{
    for (const auto &line : log.lines())
        if (line.area == 5 && line.text == text)
            return true;
    return false;
}

// Counts equal texts of any area, so it suits checks that something was logged exactly once or not
// at all.
int iomruntimeCount(LogCapture &log, const std::string &text)
{
    int count = 0;
    for (const auto &line : log.lines())
        count += line.text == text;
    return count;
}

// An instance script that reports its own cleanup, so a test can see which
// instances were destroyed.
const QByteArray iomruntimeReportingInstance = R"(
local me = instance:property("me")
instance.cleanup = function() error("gone " .. me, 0) end
instance.broadcast_event = function(values) module.shared_table.last_broadcast = { me, #values } end
)";

TEST_F(IoMRuntimeProject, LoadCompilesEveryModuleAndInstanceAndSkipsTheBroken)
{
    // Created before the runtime starts, because the compile messages are logged during loading.
    LogCapture log;
    const QUuid plain = QUuid::createUuid(), scrambled = QUuid::createUuid(), both = QUuid::createUuid(),
                missing = QUuid::createUuid(), broken = QUuid::createUuid(), old = QUuid::createUuid(),
                pre = QUuid::createUuid(), noModule = QUuid::createUuid();
    writeScript(plain, "instance.lua", iomruntimeReportingInstance);
    writeScript(scrambled, "instance.lua", iomruntimeReportingInstance, true);
    // The plain file wins over its scrambled twin.
    writeScript(both, "instance.lua", iomruntimeReportingInstance);
    // The twin cannot compile, so the instance of Both runs only if the plain file was the one
    // read.
    writeScript(both, "instance.lua", "this is not lua", true);
    writeScript(broken, "instance.lua", "x = = 1");
    writeScript(old, "instance.lua", "x = = 1");
    writeScript(pre, "instance.lua", "x = = 1", true);
    writeScript(noModule, "instance.lua", iomruntimeReportingInstance);
    writeScript(noModule, "module.lua", "local = 3");

    const auto plainId = add(IoModule::ARRAY_ID, makeModule("Plain", plain));
    const auto scrambledId = add(IoModule::ARRAY_ID, makeModule("Scrambled", scrambled));
    const auto bothId = add(IoModule::ARRAY_ID, makeModule("Both", both));
    const auto missingId = add(IoModule::ARRAY_ID, makeModule("Missing", missing));
    const auto brokenId = add(IoModule::ARRAY_ID, makeModule("Broken", broken));
    const auto oldId = add(IoModule::ARRAY_ID, makeModule("Old", old, QString(), SoftwareVersion(1, 2, 0)));
    // A release candidate of 2.0.0 sorts before 2.0.0 itself. It therefore gets the same wording
    // as version 1.2.0, "main script" instead of "instance main script", in the messages checked
    // below.
    const auto preId = add(IoModule::ARRAY_ID, makeModule("Pre", pre, QString(),
                                                          SoftwareVersion(2, 0, 0, SoftwareVersion::RC | 1)));
    const auto noModuleId = add(IoModule::ARRAY_ID, makeModule("NoModule", noModule, "module.lua"));
    std::vector<Archive::ObjectId> instances;
    // The order fixes the indexes used below: 0, 1 and 2 are the instances of Plain, Scrambled and
    // Both, the only ones whose scripts can run.
    for (const auto module : {plainId, scrambledId, bothId, missingId, brokenId, oldId, preId, noModuleId})
        instances.push_back(addInstance(module));
    // No module has the id 9999, so this instance must be passed over without stopping the load.
    const auto orphan = addInstance(9999);

    IoModulesAPI::start(modules, "", "");
    // Waits for the IO thread's answer, so the checks below see a finished load. The 77 is read
    // back as the engine time further down.
    IoModulesAPI::refresh(77);
    // A missing or broken instance script costs only the instance and its module stays in the set.
    // A module script that does not compile removes the module itself, so noModuleId is absent.
    const std::set<Archive::ObjectId> expectedModules{plainId,  scrambledId, bothId, missingId,
                                                      brokenId, oldId,       preId};
    EXPECT_EQ(runningModules(), expectedModules);
    EXPECT_EQ(runningInstances(), (std::set<Archive::ObjectId>{instances[0], instances[1], instances[2]}));
    iomruntimeOnIoThread([] { EXPECT_EQ(IoModulesAPI::engineTime(), 77); });

    // The compile check's texts, with the module's name as the chunk name.
    EXPECT_TRUE(iomruntimeLogged(
        log, "Compilation of instance main script for IO module Missing failed [File could not be found]."));
    EXPECT_TRUE(iomruntimeLogged(log, "Compilation of instance main script for IO module Broken failed "
                                      "[Failed to load Broken: Broken:1: unexpected symbol near '=']."));
    EXPECT_TRUE(iomruntimeLogged(
        log, "Compilation of main script for IO module Old failed [Failed to load Old: Old:1: unexpected symbol "
             "near '=']."));
    EXPECT_TRUE(iomruntimeLogged(
        log, "Compilation of main script for IO module Pre failed [Failed to load Pre: Pre:1: unexpected symbol "
             "near '=']."));
    EXPECT_TRUE(iomruntimeLogged(log, "Compilation of module main script for IO module NoModule failed "
                                      "[Failed to load NoModule: NoModule:1: <name> expected near '=']."));
    // Neither the orphan instance nor the instance of the module that failed
    // to compile says anything.
    for (const auto &line : log.lines())
        EXPECT_EQ(line.text.find("NoModule failed [instance"), std::string::npos) << line.text;
    (void)orphan;
}

TEST_F(IoMRuntimeProject, BroadcastsGoToTheInstanceNamedByTheLastValue)
{
    LogCapture log;
    const QUuid uuid = QUuid::createUuid();
    writeScript(uuid, "instance.lua", iomruntimeReportingInstance);
    const auto module = add(IoModule::ARRAY_ID, makeModule("Caster", uuid));
    addInstance(module, 5);
    addInstance(module, 6);
    IoModulesAPI::start(modules, "", "");

    // Reads the table that the instance scripts write to. It runs on the IO thread because that
    // thread uses the Lua state, and begin() is enough as the project has a single module.
    const auto lastBroadcast = [] {
        std::pair<int, int> seen{0, 0};
        iomruntimeOnIoThread([&] {
            IoMRuntimeModule &module = *IoModulesAPI::runtime()->runtime()->modules.begin()->second;
            lua_State *state = module.state();
            module.handler(IoMRuntimeModule::SHARED_TABLE).push();
            // Before any broadcast the field is nil and the pair stays {0, 0}. lua_getfield pushes
            // a value in either case, so the final pop of two is right on both paths.
            if (lua_getfield(state, -1, "last_broadcast") == LUA_TTABLE) {
                // The handler stored { me, #values }: entry 1 is the receiving instance, entry 2
                // the number of values it was given.
                lua_rawgeti(state, -1, 1);
                lua_rawgeti(state, -2, 2);
                seen = {int(lua_tointeger(state, -2)), int(lua_tointeger(state, -1))};
                lua_pop(state, 2);
            }
            lua_pop(state, 2);
        });
        return seen;
    };
    TriggerValue text;
    text.setString("5");
    TriggerValue fixed;
    // Reals are held in 65536ths, so 5 * 65536 + 32768 is 5.5. As a receiver its fraction is
    // dropped and it names instance 5.
    fixed.setReal(5 * 65536 + 32768);
    TriggerValue six;
    six.setInteger(6, -1);
    // The 6 comes first and so is an ordinary value; only the last value could name a receiver,
    // and the text "5" is not converted to a number.
    IoModulesAPI::broadcast({six, text});
    EXPECT_EQ(lastBroadcast(), std::make_pair(0, 0)) << "a text names no instance";
    // The handler sees every value but the last, which names the receiver.
    IoModulesAPI::broadcast({six, six, fixed});
    EXPECT_EQ(lastBroadcast(), std::make_pair(5, 2));
    // A lone value is used up as the receiver, so the handler of instance 6 runs with an empty
    // list.
    IoModulesAPI::broadcast({six});
    EXPECT_EQ(lastBroadcast(), std::make_pair(6, 0));
    TriggerValue nobody;
    nobody.setInteger(77, -1);
    // No instance has the number 77, so the table keeps what the previous broadcast wrote.
    IoModulesAPI::broadcast({nobody});
    EXPECT_EQ(lastBroadcast(), std::make_pair(6, 0));

    IoMTriggerData condition;
    condition.instanceId = 42;
    TriggerEvent event;
    EXPECT_FALSE(IoModulesAPI::testCondition(condition, event, 1)) << "no instance: false even when inverted";
    EXPECT_EQ(iomruntimeCount(log, "Empty broadcast event received"), 0);
}

TEST_F(IoMRuntimeProject, AReloadAppliesCommittedEditsInstancesFirst)
{
    LogCapture log;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    for (const QUuid &uuid : {a, b, c})
        writeScript(uuid, "instance.lua", iomruntimeReportingInstance);
    const auto moduleA = add(IoModule::ARRAY_ID, makeModule("A", a));
    const auto moduleB = add(IoModule::ARRAY_ID, makeModule("B", b));
    const auto a1 = addInstance(moduleA);
    const auto a2 = addInstance(moduleA);
    const auto b1 = addInstance(moduleB);
    IoModulesAPI::start(modules, "", "");
    ASSERT_EQ(runningInstances(), (std::set<Archive::ObjectId>{a1, a2, b1}));

    // Nothing pending: nothing happens.
    IoModulesAPI::synchronise();
    EXPECT_EQ(runningInstances(), (std::set<Archive::ObjectId>{a1, a2, b1}));
    // Recreated instances would have the same ids, so the set above cannot show a needless reload;
    // the silent log does, since each cleanup would have written a line.
    EXPECT_EQ(log.lines().size(), 0u);

    // A changed module recreates every instance that uses it.
    {
        Archive::EditTransaction edit(db);
        // The new name reaches the runtime only through the commit followed by synchronise, not
        // through the edit itself.
        Archive::editObject<IoModule>(moduleA, db)->name = "A2";
        edit.commit();
    }
    IoModulesAPI::synchronise();
    EXPECT_EQ(runningInstances(), (std::set<Archive::ObjectId>{a1, a2, b1}));
    // The cleanup handler raises "gone" and the instance id, so each line stands for one destroyed
    // instance. Both instances of the renamed module were rebuilt, and the one of module B was
    // left alone.
    EXPECT_EQ(iomruntimeCount(log, "Error calling Module cleanup handler: gone " + std::to_string(a1)), 1);
    EXPECT_EQ(iomruntimeCount(log, "Error calling Module cleanup handler: gone " + std::to_string(a2)), 1);
    EXPECT_EQ(iomruntimeCount(log, "Error calling Module cleanup handler: gone " + std::to_string(b1)), 0);

    // A module removed while its instance records stay takes its running
    // instances with it; they are not recreated.
    Archive::ObjectId moduleC;
    Archive::ObjectId c1;
    {
        Archive::EditTransaction edit(db);
        // Only the module goes; the record of b1 stays in the project and still points to the
        // removed module.
        Archive::removeObject(IoModule::ARRAY_ID, Archive::editObject(IoModule::ARRAY_ID, moduleB, db), db);
        Archive::ObjectPtr<Archive::ObjectBase> module(makeModule("C", c), 0, 0);
        // INVALID_OBJECT asks addObject to pick a free id and write it back. The module has to be
        // added before its instance, because the instance record stores that id.
        moduleC = Archive::INVALID_OBJECT;
        Archive::addObject(IoModule::ARRAY_ID, moduleC, module, db);
        auto *instance = new IoMInstance;
        instance->ioModuleId = quint32(moduleC);
        Archive::ObjectPtr<Archive::ObjectBase> handle(instance, 0, 0);
        c1 = Archive::INVALID_OBJECT;
        Archive::addObject(IoMInstance::ARRAY_ID, c1, handle, db);
        // Removed in the same transaction, so one synchronise has to handle a removed module, a
        // removed instance and new ones of both together.
        Archive::removeObject(IoMInstance::ARRAY_ID, Archive::editObject(IoMInstance::ARRAY_ID, a2, db), db);
        edit.commit();
    }
    IoModulesAPI::synchronise();
    EXPECT_EQ(runningModules(), (std::set<Archive::ObjectId>{moduleA, moduleC}));
    EXPECT_EQ(runningInstances(), (std::set<Archive::ObjectId>{a1, c1}));
    EXPECT_EQ(iomruntimeCount(log, "Error calling Module cleanup handler: gone " + std::to_string(b1)), 1);
    // The log covers the whole test: a2 was destroyed once by the reload after the rename and once
    // now by its removal.
    EXPECT_EQ(iomruntimeCount(log, "Error calling Module cleanup handler: gone " + std::to_string(a2)), 2);

    // The thread keeps serving.
    EXPECT_EQ(IoModulesAPI::refresh(9), 0);
}

TEST_F(IoMRuntimeProject, AModuleScriptThatNeverEndsIsStoppedAndTheThreadServesOn)
{
    LogCapture log;
    const QUuid uuid = QUuid::createUuid();
    // The loop is ended by the limit on a script's running time, so loading this module takes
    // about two seconds, and the refresh below waits that long for its answer.
    writeScript(uuid, "module.lua", "while true do end");
    writeScript(uuid, "instance.lua", "instance.cleanup = function() end");
    const auto module = add(IoModule::ARRAY_ID, makeModule("Spinner", uuid, "module.lua"));
    const auto instance = addInstance(module);
    IoModulesAPI::start(modules, "", "");
    EXPECT_EQ(IoModulesAPI::refresh(1), 0);
    // A script that fails while running still leaves its module in place.
    EXPECT_EQ(runningModules(), std::set<Archive::ObjectId>{module});
    EXPECT_EQ(runningInstances(), std::set<Archive::ObjectId>{instance});
    bool stopped = false;
    // The limit's message is searched for within the line, as the text around it is not part of
    // this check.
    for (const auto &line : log.lines())
        stopped |= line.level == 2 && line.text.find("script ran longer than 2000 ms") != std::string::npos;
    EXPECT_TRUE(stopped);
}

// --- Handler calls, on a module state of their own.

struct IoMRuntimeHandlerCase
{
    const char *name;
    const char *script; // sets the global "h"
    int resultType;     // LUA_TNONE: the reference is -2
    const char *logged; // empty: nothing logged
};

// Carries no state; each case builds its own module state, so a script that loops or fills the
// memory cannot affect the next case.
class IoMRuntimeHandlers : public ::testing::TestWithParam<IoMRuntimeHandlerCase>
{
};

TEST_P(IoMRuntimeHandlers, CallsLogAndAnswer)
{
    const IoMRuntimeHandlerCase &c = GetParam();
    LogCapture log;
    // The folder need not exist, because the script is run from a string and no file is read.
    IoMRuntimeModule module(1, "/nowhere");
    ASSERT_TRUE(module.isValid());
    lua_State *state = module.state();
    ASSERT_EQ(luaL_dostring(state, c.script), LUA_OK);
    lua_getglobal(state, "h");
    const IoMLuaHandler handler = IoMLuaHandler::fromTop(state);
    // Measured after the handler was taken from the stack, so the comparison below concerns
    // callLuaHandler alone, including the cases in which the handler raises an error or is
    // stopped.
    const int top = lua_gettop(state);
    IoMLuaHandler result = callLuaHandler(handler, "Module time_change handler");
    EXPECT_EQ(lua_gettop(state), top) << "the stack is left as it was";
    // LUA_TNONE marks the cases without an answer: an unset handler, a value that is no function,
    // and a call that failed. A handler that ran but returned nothing is different and pushes nil.
    if (c.resultType == LUA_TNONE) {
        EXPECT_EQ(result.reference(), IoMLuaHandler::NONE);
    } else {
        result.push();
        EXPECT_EQ(lua_type(state, -1), c.resultType);
        lua_pop(state, 1);
    }
    if (*c.logged) {
        EXPECT_TRUE(log.contains(5, 2, c.logged)) << (log.texts().empty() ? "" : log.texts().front());
    } else {
        EXPECT_TRUE(log.texts().empty());
    }
}

// In the last case the string doubles each turn and every copy stays in the table, so nothing can
// be collected. After 25 turns the copies add up to 2^26 - 2 bytes, practically the 65536 KiB
// allowed, so the memory limit strikes long before the time limit would.
INSTANTIATE_TEST_SUITE_P(
    IoMRuntime, IoMRuntimeHandlers,
    ::testing::Values(
        IoMRuntimeHandlerCase{"Unset", "h = nil", LUA_TNONE, ""},
        IoMRuntimeHandlerCase{"Number", "h = 3", LUA_TNONE, "Module time_change handler must be a function."},
        IoMRuntimeHandlerCase{"Raises", "h = function() error('bad', 0) end", LUA_TNONE,
                              "Error calling Module time_change handler: bad"},
        // An error value that is no string reads as an empty text.
        IoMRuntimeHandlerCase{"RaisesNil", "h = function() error(nil) end", LUA_TNONE,
                              "Error calling Module time_change handler: "},
        IoMRuntimeHandlerCase{"RaisesTable", "h = function() error({}) end", LUA_TNONE,
                              "Error calling Module time_change handler: "},
        IoMRuntimeHandlerCase{"ReturnsNothing", "h = function() end", LUA_TNIL, ""},
        IoMRuntimeHandlerCase{"ReturnsValue", "h = function() return 'x' end", LUA_TSTRING, ""},
        IoMRuntimeHandlerCase{"LoopsForEver", "h = function() while true do end end", LUA_TNONE,
                              "Error calling Module time_change handler: script ran longer than 2000 ms"},
        IoMRuntimeHandlerCase{
            "AllocatesWithoutEnd",
            "h = function() local t = {} local s = 'x' while true do s = s .. s t[#t + 1] = s end end",
            LUA_TNONE, "Error calling Module time_change handler: script used more than 65536 KiB"}),
    [](const ::testing::TestParamInfo<IoMRuntimeHandlerCase> &info) { return std::string(info.param.name); });

TEST(IoMRuntimeHandlerForms, ANilResultIsTheNilReferenceAndArgumentsArrive)
{
    IoMRuntimeModule module(1, "/nowhere");
    lua_State *state = module.state();
    ASSERT_EQ(luaL_dostring(state, "h = function(v) return v end  n = function() end"), LUA_OK);
    lua_getglobal(state, "n");
    IoMLuaHandler nothing = callLuaHandler(IoMLuaHandler::fromTop(state), "Module initialise handler");
    // LUA_REFNIL says that the call succeeded with nil, while IoMLuaHandler::NONE says that there
    // was no result. Callers can tell the two apart only by the reference.
    EXPECT_EQ(nothing.reference(), LUA_REFNIL);

    lua_getglobal(state, "h");
    const IoMLuaHandler echo = IoMLuaHandler::fromTop(state);
    // The handler returns its argument, so the pushed result proves that the bool arrived in the
    // script; the call with the value 42 works the same way.
    IoMLuaHandler flag = callLuaHandlerWithBool(echo, true, "Module net_up handler");
    flag.push();
    EXPECT_TRUE(lua_toboolean(state, -1));
    lua_pop(state, 1);
    lua_pushinteger(state, 42);
    const IoMLuaHandler value = IoMLuaHandler::fromTop(state);
    IoMLuaHandler answer = callLuaHandlerWithValue(echo, value, "Module net_down handler");
    answer.push();
    EXPECT_EQ(lua_tointeger(state, -1), 42);
    lua_pop(state, 1);
    // Copies hold references of their own.
    IoMLuaHandler copy = answer;
    answer.release();
    // The copy still pushes 42 although the handler it was copied from has been released, which a
    // bare copied reference number would not guarantee.
    copy.push();
    EXPECT_EQ(lua_tointeger(state, -1), 42);
    lua_pop(state, 1);
}

TEST_F(IoMRuntimeProject, InstancesKeepTheirModulesTemplatesStatusesAndCleanUp)
{
    LogCapture log;
    const QUuid uuid = QUuid::createUuid();
    auto *record = makeModule("Statuses", uuid);
    record->configuration.instanceStatusVariables = {{"power", "Power", 0}, {"mode", "Mode", 0}};
    IoMTriggerConditionActionTemplate press;
    press.key = "press";
    IoMTriggerConditionActionTemplate release;
    release.key = "release";
    record->configuration.templates[IoMConfiguration::TRIGGERS] = {press, release};
    // Only index 0, "press", has a type number, namely 7. "release" at index 1 has no entry, which
    // the names check below picks up.
    record->typeNumbersByIndex[IoMConfiguration::TRIGGERS] = {{0, 7}};
    const auto module = add(IoModule::ARRAY_ID, record);
    const auto instanceId = addInstance(module);

    IoMRuntimeModule runtimeModule(module, "/nowhere");
    IoMStatusStore store;
    {
        // Lives in a block of its own, so that its destructor, which calls the cleanup handler,
        // runs while the module's Lua state and the status store still exist.
        IoMRuntimeInstance instance(instanceId, runtimeModule.state(), "/nowhere", &store);
        EXPECT_TRUE(instance.hasStatus("power"));
        EXPECT_FALSE(instance.hasStatus("volume"));
        // The record declares only "power" and "mode", so this write is ignored and the value
        // reads back empty instead of creating a new status.
        instance.setStatusValue("volume", "11");
        EXPECT_EQ(instance.statusValue("volume"), QString());
        instance.setStatusValue("power", "on");
        EXPECT_EQ(instance.statusValue("power"), "on");
        // Templates without a number are listed under 0xFFFF, so "release" still has an entry
        // beside "press" with its 7.
        const std::map<std::pair<int32_t, uint16_t>, QString> names{{{16, 7}, "press"},
                                                                    {{16, 0xFFFF}, "release"}};
        EXPECT_EQ(instance.typeNames(), names);
        for (int i = 0; i < IoMRuntimeInstance::HANDLER_COUNT; ++i)
            EXPECT_EQ(instance.handler(IoMRuntimeInstance::Handler(i)).reference(), IoMLuaHandler::NONE);
        // The script itself runs without error and answers true. The number in place of a function
        // is noticed only when the instance is destroyed and the handler is due.
        EXPECT_TRUE(instance.runScript("instance.cleanup = 12", false, &runtimeModule));
    }
    EXPECT_EQ(iomruntimeCount(log, "Module cleanup handler must be a function."), 1);
    // Nothing has flushed the store, so the value set by the destroyed instance is still waiting
    // to be announced.
    EXPECT_EQ(store.pending().at(int32_t(instanceId)).at("power"), "on");
    // The module state serves on after the instance is gone.
    EXPECT_EQ(luaL_dostring(runtimeModule.state(), "return 1"), LUA_OK);
}

// --- Status store

class IoMRuntimeStatusCatcher : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type check makes the cast valid, as the filter sees every event of the application.
        // Returning false lets the event go on to its receiver.
        if (event->type() == IoMStatusChangedEvent::registeredType())
            seen.push_back(static_cast<IoMStatusChangedEvent *>(event)->changes);
        return false;
    }
    std::vector<IoMStatusMap> seen;
};

TEST(IoMRuntimeStatusStore, PostsAtMostOneEventPerFlushWithOnlyChangedValues)
{
    QCoreApplication &app = PlaybackTest::application();
    // Earlier tests' runtimes may have left their own status events queued.
    QCoreApplication::removePostedEvents(nullptr, IoMStatusChangedEvent::registeredType());
    IoMRuntimeStatusCatcher catcher;
    app.installEventFilter(&catcher);
    // Gives the events caused by this one flush. sendPostedEvents delivers them at once and only
    // of this type, so no event loop has to run and no timer or other event can interfere.
    const auto flushed = [&](IoMStatusStore &store) {
        catcher.seen.clear();
        store.flush();
        QCoreApplication::sendPostedEvents(&app, IoMStatusChangedEvent::registeredType());
        return catcher.seen;
    };
    IoMStatusStore store;
    // Two writes before a flush collapse into one event that carries just the last value, "b".
    store.set(1, "k", "a");
    store.set(1, "k", "b");
    auto events = flushed(store);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (IoMStatusMap{{1, {{"k", "b"}}}}));

    // Changes are judged against the last announced value at the flush: "b" was announced, "a"
    // never left the store, and so no event is due.
    store.set(1, "k", "a");
    store.set(1, "k", "b"); // back to the announced value
    EXPECT_TRUE(flushed(store).empty());

    // Changes of two instances share a single event, with one map entry for each instance id.
    store.set(1, "k", "c");
    store.set(2, "j", "x");
    events = flushed(store);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (IoMStatusMap{{1, {{"k", "c"}}}, {2, {{"j", "x"}}}}));
    // Flushing empties the pending changes but keeps the values as the current state, which is
    // what the next changes are compared with.
    EXPECT_EQ(store.current(), (IoMStatusMap{{1, {{"k", "c"}}}, {2, {{"j", "x"}}}}));
    EXPECT_TRUE(flushed(store).empty());
    app.removeEventFilter(&catcher);
}

TEST(IoMRuntimeRequests, AnEventDeletedUnansweredBreaksItsPromise)
{
    std::promise<int> refresh;
    std::future<int> refreshed = refresh.get_future();
    std::promise<bool> match;
    std::future<bool> matched = match.get_future();
    // The promise is moved into the event and dies with it. A std::promise destroyed without a
    // value makes its future ready with an error, so a thread waiting for the answer wakes up
    // instead of blocking for good.
    delete new IoMRefreshEvent(1, std::move(refresh));
    delete new IoMMatchEvent(1, 1, TriggerEventSpec(), nullptr, std::move(match));
    // Waiting zero seconds only asks for the state. Checking it first shows that the get calls
    // below will not block.
    for (std::future_status status :
         {refreshed.wait_for(std::chrono::seconds(0)), matched.wait_for(std::chrono::seconds(0))})
        EXPECT_EQ(status, std::future_status::ready);
    EXPECT_THROW(refreshed.get(), std::future_error);
    EXPECT_THROW(matched.get(), std::future_error);
}

} // namespace

namespace {

TEST_F(IoMRuntimeProject, ModuleAndInstanceShareTheTableBroadcastAndCleanUpInOrder)
{
    LogCapture log;
    QCoreApplication &app = PlaybackTest::application();
    // Earlier tests' runtimes may have left their own status events queued.
    QCoreApplication::removePostedEvents(nullptr, IoMStatusChangedEvent::registeredType());
    IoMRuntimeStatusCatcher catcher;
    app.installEventFilter(&catcher);
    const QUuid uuid = QUuid::createUuid();
    // The shared table is filled here and read by the instance script, so the expected status also
    // proves that the module script runs first.
    writeScript(uuid, "module.lua",
                "module.shared_table.x = 'from module' module.cleanup = function() error('module cleanup', 0) end");
    writeScript(uuid, "instance.lua", R"(
instance:set_status('power', module.shared_table.x .. '|' .. instance.name .. '|' .. module.api_version)
instance.cleanup = function() error('instance cleanup', 0) end
instance.broadcast_event = function(values)
  instance:set_status('power', #values .. type(values[1]))
end
instance:broadcast({1, 'a', true})
)");
    auto *record = makeModule("Shared", uuid, "module.lua", SoftwareVersion(2, 2, 0));
    record->configuration.instanceStatusVariables = {{"power", "Power", 0}};
    const auto module = add(IoModule::ARRAY_ID, record);
    const auto instance = addInstance(module);
    IoModulesAPI::start(modules, "", "");
    // The answer to refresh tells that the IO thread has handled its work and posted its status
    // event; only then can that event be delivered and caught here. The order of the two calls
    // must stay.
    const auto statuses = [&] {
        catcher.seen.clear();
        EXPECT_EQ(IoModulesAPI::refresh(1), 0);
        QCoreApplication::sendPostedEvents(&app, IoMStatusChangedEvent::registeredType());
        return catcher.seen;
    };
    auto seen = statuses();
    ASSERT_EQ(seen.size(), 1u);
    // The text joins the value from the module script, the instance name and the API version of
    // the record, separated by bars.
    EXPECT_EQ(seen[0], (IoMStatusMap{{int32_t(instance), {{"power", "from module|Shared 0|2.2.0"}}}}));

    // The broadcast waits in the trigger manager and comes back to its sender.
    ASSERT_GE(TriggerManager::instance().queueLength(), 1u);
    // The broadcast made while the script loaded is still queued. Processing the queue sends it
    // back to the IO thread, where the handler sets the status again.
    TriggerManager::instance().processEvents(false);
    seen = statuses();
    ASSERT_EQ(seen.size(), 1u);
    // The handler saw the three values of the script, without an extra one for the receiver, and
    // the plain 1 had become a userdata object on the way.
    EXPECT_EQ(seen[0], (IoMStatusMap{{int32_t(instance), {{"power", "3userdata"}}}}));

    // Stopping runs the cleanup handlers, so the log is read only afterwards.
    IoModulesAPI::stop();
    app.removeEventFilter(&catcher);
    const auto texts = log.texts();
    const auto instanceDone = std::find(texts.begin(), texts.end(), "Error calling Module cleanup handler: instance cleanup");
    const auto moduleDone = std::find(texts.begin(), texts.end(), "Error calling Module cleanup handler: module cleanup");
    ASSERT_NE(moduleDone, texts.end());
    // If the instance's line were missing, its iterator would be end() and could not lie before
    // moduleDone, so this comparison also covers that case.
    EXPECT_LT(instanceDone, moduleDone) << "instances are cleaned up before their module";
}

} // namespace

namespace {

// Fetches the "log" status on the IO thread and copies it into a plain string there. An instance
// that is not running gives an empty text.
std::string iomruntimeStatus(Archive::ObjectId instance)
{
    std::string text;
    iomruntimeOnIoThread([&] {
        const auto &instances = IoModulesAPI::runtime()->runtime()->instances;
        const auto found = instances.find(instance);
        if (found != instances.end())
            text = found->second->statusValue("log").toStdString();
    });
    return text;
}

// Module code of every controller version reads the trigger-script
// interface of its version, and the clock it reads moves on between calls.
TEST_F(IoMRuntimeProject, ModulesOfEveryControllerVersionReadTheCurrentTime)
{
    LogCapture log;
    // The pcall keeps the script running where controller is nil: ok is then false and the status
    // reads "nil false". The first reading is kept in the shared table so that a later broadcast
    // can compare with it.
    const QByteArray script = R"(
local function now() return controller.time.get_current_time().utc_timestamp end
local ok, first = pcall(now)
instance:set_status('log', type(controller) .. ' ' .. tostring(ok and first > 1500000000))
module.shared_table.first = ok and first or 0
instance.broadcast_event = function()
  instance:set_status('log', tostring(now() > module.shared_table.first))
end
)";
    std::map<quint16, Archive::ObjectId> instances;
    // The interface exists for 1 to 7; 0 and 9 lie outside on either side and must give no
    // controller table while the module still runs.
    for (const quint16 version : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
        const QUuid uuid = QUuid::createUuid();
        writeScript(uuid, "instance.lua", script);
        auto *record = makeModule("V" + QString::number(version), uuid);
        record->package.controllerApiVersion = version;
        record->configuration.instanceStatusVariables = {{"log", "Log", 0}};
        instances[version] = addInstance(add(IoModule::ARRAY_ID, record));
    }
    // The wait below counts from the start of this second. With a start at 10.7 s it ends at 12.1
    // s, so a first reading taken in second 10 or 11 is smaller than the one the handler takes.
    const auto started = std::chrono::system_clock::now();
    IoModulesAPI::start(modules, "", "");
    ASSERT_EQ(IoModulesAPI::refresh(1), 0);
    for (const auto &[version, instance] : instances) {
        const bool known = version >= 1 && version <= 7;
        EXPECT_EQ(iomruntimeStatus(instance), known ? "table true" : "nil false") << version;
    }

    // A handler called after the wall clock's second has turned reads the
    // later time, though nothing else refreshed the clock.
    std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::seconds>(started) +
                                  std::chrono::milliseconds(2100));
    TriggerValue receiver;
    receiver.setInteger(int32_t(instances[7]), -1);
    IoModulesAPI::broadcast({receiver});
    // Waits until the broadcast has been handled; without it the status could still hold the text
    // from loading.
    ASSERT_EQ(IoModulesAPI::refresh(2), 0);
    EXPECT_EQ(iomruntimeStatus(instances[7]), "true");
}

// The main script's name comes from the project: the compile check's texts,
// and no file outside the module's folder is read, whatever the name says.
TEST_F(IoMRuntimeProject, MainScriptNamesAreCheckedAndKeptInsideTheModuleFolder)
{
    // Lies directly in the modules folder, one level above the folder of each module, so
    // "../outside.lua" leads to it.
    const QString outside = modules + "/outside.lua";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SECRET_TOKEN = = 1");
    }
    struct Case
    {
        QString module, main, fileName;
        QByteArray content;
        std::string text; // the bracketed reason
    };
    const QUuid other = QUuid::createUuid();
    // Belongs to another module's folder and is reached by the Neighbour case. Its marker word
    // must not appear in the log either.
    writeScript(other, "instance.lua", "SECRET_TOKEN = = 2");
    // An empty name is not replaced by a default, although instance.lua exists in that folder. The
    // name with percent signs must come out unchanged, so it may not pass through a formatting
    // step. "Up" and "UpMissing" give the same reason, so the text does not tell whether the outer
    // file exists.
    const std::vector<Case> cases = {
        {"Missing", "instance.lua", "", "", "File could not be found"},
        {"Unnamed", "", "instance.lua", "x = 1", "File could not be found"},
        {"Text", "instance.txt", "instance.txt", "x = 1", "File must be in the .lua format"},
        {"Broken", "instance.lua", "instance.lua", "x = = 1",
         "Failed to load Broken: Broken:1: unexpected symbol near '='"},
        {"100%s %1 %%", "instance.lua", "instance.lua", "x = = 1",
         "Failed to load 100%s %1 %%: 100%s %1 %%:1: unexpected symbol near '='"},
        {"Up", "../outside.lua", "", "", "File must lie inside the module folder"},
        {"UpMissing", "../absent.lua", "", "", "File must lie inside the module folder"},
        {"UpUp", "../../io_modules/outside.lua", "", "", "File must lie inside the module folder"},
        {"Neighbour", "../" + other.toString() + "/instance.lua", "", "", "File must lie inside the module folder"},
        {"Absolute", outside, "", "", "File could not be found"},
        {"Linked", "instance.lua", "", "", "File must lie inside the module folder"},
    };
    LogCapture log;
    for (const Case &c : cases) {
        const QUuid uuid = QUuid::createUuid();
        const QString folder = modules + "/" + uuid.toString();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!c.fileName.isEmpty())
            writeScript(uuid, c.fileName, c.content);
        // Here the name is harmless and only the target lies outside, so the check must follow the
        // link instead of comparing the path's text.
        if (c.module == "Linked") {
            ASSERT_TRUE(QFile::link(outside, folder + "/instance.lua"));
        }
        auto *record = makeModule(c.module, uuid);
        record->package.instanceMain = c.main;
        addInstance(add(IoModule::ARRAY_ID, record));
    }
    IoModulesAPI::start(modules, "", "");
    ASSERT_EQ(IoModulesAPI::refresh(1), 0);
    // Each case is meant to fail, so a single running instance would mean that one of the names
    // was accepted.
    EXPECT_TRUE(runningInstances().empty());
    for (const Case &c : cases)
        EXPECT_TRUE(iomruntimeLogged(log, "Compilation of instance main script for IO module " +
                                              c.module.toStdString() + " failed [" + c.text + "]."))
            << c.module.toStdString();
    // Goes through all lines, not just the expected ones, so neither file content nor the real
    // folder path may slip out through some other message.
    for (const auto &line : log.lines()) {
        EXPECT_EQ(line.text.find("SECRET_TOKEN"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(modulesFolder.path().toStdString()), std::string::npos) << line.text;
    }
}

// A module offering one trigger, condition and action, an instance of it,
// and a project trigger that uses all three.
class IoMDefinitions : public IoMRuntimeProject
{
protected:
    // The type numbers differ from the template indexes 0 and 1 below, so code that confuses an
    // index with a number finds no match.
    static constexpr quint16 PRESSED = 3, ANY = 6, READY = 4, SHOW = 5;

    // Creates the module record and its one instance, and must run before addProjectTrigger and
    // startAll, which use the instance id. The script is given a helper, note, that appends a text
    // and a semicolon to the "log" status, so the order of handler calls can be read from one
    // string.
    void build(const QByteArray &instanceScript, quint16 controllerVersion = 0)
    {
        const QUuid uuid = QUuid::createUuid();
        writeScript(uuid, "instance.lua", "local function note(s) instance:set_status('log', "
                                          "instance:get_status('log') .. s .. ';') end\n" +
                                              instanceScript);
        auto *record = makeModule("Buttons", uuid);
        record->package.controllerApiVersion = controllerVersion;
        record->configuration.instanceStatusVariables = {{"log", "Log", 0}};
        auto &templates = record->configuration.templates;
        templates[IoMConfiguration::TRIGGERS] = {{"pressed", {}, "Pressed", {}}, {"any", {}, "Any", {}}};
        templates[IoMConfiguration::CONDITIONS] = {{"ready", {}, "Ready", {}}};
        templates[IoMConfiguration::ACTIONS] = {{"show", {}, "Show", {}}};
        // Connects each template's position to the number that project triggers store: "pressed"
        // at 0 becomes 3 and "any" at 1 becomes 6.
        record->typeNumbersByIndex[IoMConfiguration::TRIGGERS] = {{0, PRESSED}, {1, ANY}};
        record->typeNumbersByIndex[IoMConfiguration::CONDITIONS] = {{0, READY}};
        record->typeNumbersByIndex[IoMConfiguration::ACTIONS] = {{0, SHOW}};
        module = add(IoModule::ARRAY_ID, record);
        instance = addInstance(module);
    }

    // The condition record is created in any case; withCondition decides only whether the trigger
    // lists it. The action is always listed.
    Archive::ObjectId addProjectTrigger(quint32 number, quint16 typeNumber, bool withCondition)
    {
        auto *condition = new TriggerCondition;
        condition->condition.setType(TRIGGER_CONDITION_IO_MODULE);
        condition->condition.ioModule.get()->moduleId = READY;
        condition->condition.ioModule.get()->instanceId = qint32(instance);
        condition->condition.ioModule.get()->properties = {{"need", "x"}};
        const auto conditionId = add(TriggerCondition::ARRAY_ID, condition);
        auto *action = new TriggerAction;
        action->action.setType(TRIGGER_ACTION_IO_MODULE);
        IoMTriggerData *actionData = action->action.ioModule.get();
        actionData->moduleId = SHOW;
        actionData->instanceId = qint32(instance);
        // These two properties refer to captured variables by index. With the variables 7 and 42
        // the action sees first as 7 and last as 42; with none captured, both indexes are out of
        // range and read as nil.
        actionData->properties = {{"first", QVariant::fromValue(IoMVariable{0, 1})},
                                  {"last", QVariant::fromValue(IoMVariable{1, 1})},
                                  {"label", "n" + QString::number(number)}};
        const auto actionId = add(TriggerAction::ARRAY_ID, action);
        TriggerSetup s = setup(number, TRIGGER_IO_MODULE);
        s.ioModuleIndex = typeNumber;
        if (withCondition)
            s.conditions = {quint32(conditionId)};
        s.actions = {quint32(actionId)};
        const auto id = addTrigger(s);
        // The setup carries the type number only, so the instance and the properties are written
        // to the stored record afterwards. Without the instance id the trigger would not belong to
        // this instance's fires.
        Archive::EditTransaction edit(db);
        auto trigger = Archive::editObject<Trigger>(id, db);
        trigger->event.ioModule.get()->instanceId = qint32(instance);
        trigger->event.ioModule.get()->properties = {{"level", 9}};
        edit.commit();
        return id;
    }

    void startAll()
    {
        // The project triggers and the action callback are in place before the runtime starts,
        // because instance scripts may fire triggers while they load.
        TriggerManager::instance().load();
        TriggerConditions::install(conditions);
        TriggerManager::instance().setActionRun(
            [](const TriggerAction &action, TriggerEvent &event, bool, int32_t) {
                if (action.action.type() == TRIGGER_ACTION_IO_MODULE)
                    IoModulesAPI::runAction(action, event);
            });
        IoModulesAPI::start(modules, "", "");
        ASSERT_EQ(IoModulesAPI::refresh(1), 0);
    }

    // Runs the queued events and waits until the runtime has handled what they posted.
    void settle()
    {
        TriggerManager::instance().processEvents(false);
        ASSERT_EQ(IoModulesAPI::refresh(2), 0);
    }

    std::string noted() { return iomruntimeStatus(instance); }

    // Counts the fires of one trigger whose match data is still held; a name without a trigger
    // gives 0.
    size_t pendingMatches(const QString &name)
    {
        size_t count = 0;
        iomruntimeOnIoThread([&] {
            const auto &instances = IoModulesAPI::runtime()->runtime()->instances;
            if (IoMRuntimeTrigger *trigger = instances.at(instance)->trigger(name))
                count = trigger->pendingMatches();
        });
        return count;
    }

    TriggerConditionSource conditions;
    Archive::ObjectId module = 0;
    Archive::ObjectId instance = 0;
};

TEST_F(IoMDefinitions, AFireMatchesTheProjectTriggerAndItsConditionAndActionSeeTheVariables)
{
    // The variable list grows from step to step: the test handler finds none and adds 7, the
    // condition finds one and adds 42, and the action finds two. The pcall checks show that the
    // match value and the properties cannot be written. A test result of 1 counts as a match.
    build(R"(
local pressed = instance:trigger('pressed')
assert(instance:trigger('nope') == nil and instance:condition('pressed') == nil)
assert(instance:trigger('pressed') == pressed)
pressed.test = function(match, props, vars)
  local written = pcall(function() match.k = 2 end)
  local propsWritten = pcall(function() props.level = 1 end)
  note('test ' .. tostring(match.k) .. ' ' .. tostring(props.level) .. ' ' .. #vars .. ' ' ..
       tostring(written) .. tostring(propsWritten))
  if match.k ~= 1 then return false end
  vars[#vars + 1] = 7
  return 1
end
instance:condition('ready').handler = function(props, vars)
  note('cond ' .. props.need .. ' ' .. #vars)
  vars[#vars + 1] = 42
  return true
end
instance:action('show').handler = function(props, vars)
  note('action ' .. props.label .. ' ' .. tostring(props.first) .. ' ' .. tostring(props.last) .. ' ' .. #vars)
  return 'ignored'
end
pressed:fire({k = 1})
pressed:fire({k = 5})
instance:trigger('any'):fire('text')
)");
    addProjectTrigger(1, PRESSED, true);
    addProjectTrigger(2, ANY, false);
    LogCapture log;
    startAll();
    // All three fires came from the script during loading and only wait in the queue; no test
    // handler has run yet.
    EXPECT_EQ(TriggerManager::instance().queueLength(), 3u);
    EXPECT_EQ(pendingMatches("pressed"), 2u);
    settle();
    // The fire with k = 5 ends after its test, which returned false, so it adds no condition and
    // no action entry.
    EXPECT_EQ(noted(), "test 1 9 0 falsefalse;cond x 1;action n1 7 42 2;"
                       "test 5 9 0 falsefalse;"
                       "action n2 nil nil 0;");
    // The trigger without a test handler matched; its condition is not
    // listed, and its action saw no variable, so both references are out of range.
    EXPECT_TRUE(log.contains(5, 2, "Handler for action show of IO module Buttons: Variable assigned to first out of range."));
    // Once, although "pressed" fired twice, because only the fire with k = 1 matched.
    EXPECT_EQ(iomruntimeCount(log, "Trigger 1 (IO Module): Matched"), 1);
    EXPECT_EQ(iomruntimeCount(log, "Trigger 2 (IO Module): Matched"), 1);
    EXPECT_EQ(pendingMatches("pressed"), 0u) << "clearing the match data frees the ids";
    EXPECT_EQ(pendingMatches("any"), 0u);
}

class IoMDefinitionsByVersion : public IoMDefinitions, public ::testing::WithParamInterface<quint16>
{
};

// Each kind of value reaches module code of every controller version as the
// script value class with its members, whether a broadcast brought it or a
// trigger captured it.
TEST_P(IoMDefinitionsByVersion, BroadcastValuesAndCapturedVariablesHaveTheirMembers)
{
    // The describe function asks each value for its kind and prints the matching members. An
    // integer with range -1 gets no fraction, as there is no range to divide by; 12 with range 255
    // gives 0.0471.
    build(R"(
local function describe(v)
  if v:is_ip_address() then return 'ip:' .. tostring(v) .. '=' .. v.ip_address end
  if v:is_string() then return 'text:' .. tostring(v) .. '=' .. v.string end
  if v:is_real() then return 'real:' .. tostring(v) .. '=' .. string.format('%.3f', v.real) end
  local text = 'int:' .. tostring(v) .. '=' .. v.integer .. '/' .. v.range
  if v.range == -1 then return text end
  return text .. '=' .. string.format('%.4f', v.fraction)
end
local function describeAll(label, values)
  local parts = {}
  for i = 1, #values do parts[i] = describe(values[i]) end
  note(label .. ' ' .. table.concat(parts, ' '))
end
instance.broadcast_event = function(values) describeAll('broadcast', values) end
local pressed = instance:trigger('pressed')
pressed.test = function(match, props, vars)
  local ip = controller.Variant('x')
  ip.ip_address = '192.168.1.20'
  for _, v in ipairs({12, 2.5, 'abc', ip, controller.Variant(300, 1000), controller.Variant(1.25),
                      controller.Variant(128, 255)}) do
    vars[#vars + 1] = v
  end
  return 1
end
instance:condition('ready').handler = function(props, vars) describeAll('cond', vars) return true end
instance:action('show').handler = function(props, vars) describeAll('action', vars) end
pressed:fire({k = 1})
)",
          GetParam());
    addProjectTrigger(1, PRESSED, true);
    LogCapture log;
    startAll();
    settle();
    // A plain Lua integer is captured with range 255; a computed real as a real.
    const std::string captured = "int:12=12/255=0.0471 real:2.5=2.500 text:abc=abc ip:192.168.1.20=-1062731500 "
                                 "int:300=300/1000=0.3000 real:1.25=1.250 int:128=128/255=0.5020";
    // The condition and the action must print the same list, so the values survive the way from
    // the test handler through the project's trigger and back.
    EXPECT_EQ(noted(), "cond " + captured + ";action " + captured + ";");

    std::vector<TriggerValue> values(8);
    // Range -1 stands for no range, so this 12 prints as 12/-1 without a fraction, unlike the
    // captured 12.
    values[0].setInteger(12, -1);
    // 5 * 32768 is 163840, and divided by 65536 that is 2.5; the 81920 below gives 1.25 in the
    // same way.
    values[1].setReal(5 * 32768);
    values[2].setString("abc");
    // The bytes C0 A8 01 14 are 192.168.1.20. Read as a signed 32-bit number this is 3232235796 -
    // 4294967296 = -1062731500, the figure in the expected text.
    values[3].setIpAddress(0xC0A80114u);
    values[4].setInteger(300, 1000);
    values[5].setReal(81920);
    // 128 / 255 rounds to 0.5020, the same as for the captured variant with these two numbers.
    values[6].setInteger(128, 255);
    // The receiver goes last and is taken off before the handler runs, so seven of the eight
    // values are described.
    values[7].setInteger(int32_t(instance), -1);
    IoModulesAPI::broadcast(values);
    ASSERT_EQ(IoModulesAPI::refresh(3), 0);
    // The status keeps growing, so the broadcast's text follows the entries that the trigger left
    // earlier.
    EXPECT_EQ(noted(), "cond " + captured + ";action " + captured + ";broadcast int:12=12/-1 real:2.5=2.500 "
                       "text:abc=abc ip:192.168.1.20=-1062731500 int:300=300/1000=0.3000 real:1.25=1.250 "
                       "int:128=128/255=0.5020;");
    for (const auto &line : log.lines())
        EXPECT_EQ(line.text.find("attempt to index"), std::string::npos) << line.text;
}

// The end of Range is excluded, so this covers the versions 1 to 7.
INSTANTIATE_TEST_SUITE_P(ControllerVersions, IoMDefinitionsByVersion, ::testing::Range<quint16>(1, 8));

TEST_F(IoMDefinitions, BadHandlersAndFiresAreLoggedAndTheRuntimeServesOn)
{
    // The fires come before pressed.test is set, yet the handler still applies to them, because a
    // fire only queues an event and the test runs when that event is processed.
    build(R"(
local pressed = instance:trigger('pressed')
local loop = {} loop.self = loop
pressed:fire(true)
pressed:fire(print)
pressed:fire(loop)
pressed.test = 5
instance:condition('ready').handler = function(props, vars)
  vars[1] = 99
  return true
end
instance:action('show').handler = function() error('boom', 0) end
instance:trigger('any').test = function() error('no test', 0) end
instance:trigger('any'):fire()
local ok = pcall(function() pressed.nothing = 1 end)
note('write ' .. tostring(ok))
)");
    addProjectTrigger(1, PRESSED, true);
    addProjectTrigger(2, ANY, false);
    LogCapture log;
    startAll();
    // Logged at the fire itself, before any event is processed. The two lines belong to true and
    // print; the table that contains itself is of an accepted type and is not counted.
    EXPECT_EQ(iomruntimeCount(log, "Unsupported value passed to Trigger:fire. The match value must be of type "
                                   "table, string, number or nil"),
              2);
    settle();
    EXPECT_TRUE(log.contains(5, 2, "Test handler for trigger pressed of IO module Buttons must be a function."));
    EXPECT_TRUE(log.contains(5, 2, "Error calling Test handler for trigger any of IO module Buttons: no test"));
    // A test that is set but is no function means no match, in contrast to a trigger without any
    // test, which matches.
    EXPECT_EQ(iomruntimeCount(log, "Trigger 1 (IO Module): Matched"), 0);
    EXPECT_EQ(noted(), "write false;");

    // Now with a test that matches: the condition's change of an existing
    // variable is refused, the answer stays true and the action runs.
    iomruntimeOnIoThread([&] {
        // The Lua state and the trigger belong to the running IO thread, so replacing the handler
        // and firing from C++ has to happen in this callback.
        lua_State *state = IoModulesAPI::runtime()->runtime()->modules.begin()->second->state();
        IoMRuntimeTrigger *pressed = IoModulesAPI::runtime()->runtime()->instances.at(instance)->trigger("pressed");
        // The test handler gets the match value, the properties and the variables, so select(3,
        // ...) picks the variables. It captures two, of which the condition then tries to
        // overwrite the first.
        ASSERT_EQ(luaL_loadstring(state, "local vars = select(3, ...) vars[1] = 'a' vars[2] = 'b' return true"),
                  LUA_OK);
        pressed->setHandler(IoMLuaHandler::fromTop(state));
        lua_pushinteger(state, 3);
        // Reads the match value at the given stack index and leaves it there, so it is popped
        // afterwards.
        pressed->fire(-1);
        lua_pop(state, 1);
    });
    // Drops the lines of the first half, so the counts below belong to this one fire.
    log.reset();
    settle();
    EXPECT_TRUE(log.contains(5, 2, "Handler for condition ready of IO module Buttons: When updating captured "
                                   "variables, existing captured variables may not be modified."));
    EXPECT_TRUE(log.contains(5, 2, "Error calling Handler for action show of IO module Buttons: boom"));
    EXPECT_EQ(iomruntimeCount(log, "Trigger 1 (IO Module): Matched"), 1);
    // The ids are freed even though the action raised an error.
    EXPECT_EQ(pendingMatches("pressed"), 0u);
}

TEST_F(IoMDefinitions, FiresBeyondTheMatchIdsAreDroppedWithOneLineEach)
{
    build("instance:trigger('pressed') note('done')");
    LogCapture log;
    startAll();
    EXPECT_EQ(noted(), "done;");
    // Fired from the IO thread rather than from one script, whose call budget a
    // slow (sanitizer) build can spend before the pool runs out.
    iomruntimeOnIoThread([&] {
        lua_State *state = IoModulesAPI::runtime()->runtime()->modules.begin()->second->state();
        IoMRuntimeTrigger *pressed = IoModulesAPI::runtime()->runtime()->instances.at(instance)->trigger("pressed");
        // Nothing processes the queue meanwhile, so each fire keeps its id. The first 65535 fires
        // use up all ids and the other 4465 are dropped, each with a line of its own.
        for (int i = 1; i <= 70000; ++i) {
            lua_pushinteger(state, i);
            pressed->fire(-1);
            lua_pop(state, 1);
        }
    });
    // The dropped fires leave no queued event behind, so the queue and the held matches have the
    // same size.
    EXPECT_EQ(TriggerManager::instance().queueLength(), 65535u);
    EXPECT_EQ(pendingMatches("pressed"), 65535u);
    EXPECT_EQ(iomruntimeCount(log, "Trigger:fire: all 65535 match ids are in use; the fire is dropped."),
              70000 - 65535);
    // The trigger manager is shared by all tests in the process, so the remaining events are
    // removed before the next test can process them.
    TriggerManager::instance().clear();
}

} // namespace
