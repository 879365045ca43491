// Module code against the bounds of its state: library calls that would run
// for good, C++ memory that module code makes the program hold, exceptions
// thrown below bound functions, and instances that try to reach each other.

#include "bad_argument_sweep.h"
#include "child_process_support.h"
#include "iomruntime_test_support.h"
#include "triggers_test_support.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_m_status_store.h"
#include "lx_engine/io_modules/io_m_stream.h"

#include "os/tests/network_namespace.h"

#include <QDir>
#include <QIODevice>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <stdexcept>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using IoMRuntimeTest::IoMRuntimeProject;
using IoMRuntimeTest::iomruntimeEval;
using IoMRuntimeTest::iomruntimeOnIoThread;
using TriggersTest::LogCapture;

// Gives every test one module with a folder of its own and tight limits. The tests build the
// runtime objects themselves from moduleId, folder and limits, so a test can change the limits
// before it does so.
class SandboxBounds : public IoMRuntimeProject
{
protected:
    void SetUp() override
    {
        IoMRuntimeProject::SetUp();
        uuid = QUuid::createUuid();
        // The folder carries the module's UUID as its name, so two tests never share one.
        folder = modules + "/" + uuid.toString();
        ASSERT_TRUE(QDir().mkpath(folder));
        IoModule *module = makeModule("Bound", uuid);
        module->package.controllerApiVersion = 7;
        moduleId = add(IoModule::ARRAY_ID, module);
        // Both limits are quoted in the expected messages, as 1000 ms and as 16 * 1024 = 16384
        // KiB. Change them here and the texts below, the 1500 ms check and the flood test's sizes
        // must follow.
        limits.callBudget = std::chrono::milliseconds(1000);
        limits.memoryCap = 16u * 1024u * 1024u;
    }

    QUuid uuid;
    QString folder;
    Archive::ObjectId moduleId = Archive::INVALID_OBJECT;
    IoMLuaLimits limits;
};

// --- Hostile and careless module code, one child process per case

struct SandboxBoundsCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char *name;
    const char *script; // an instance script
    // Searched for as a substring. Where it begins with a bracket, it also shows that nothing,
    // such as a script position, stands before the message.
    const char *logged; // part of the logged line
    bool timed;         // must end within about one and a half budgets
};

// Runs a hostile instance beside a bystander in the same Lua state, then checks the error, the
// hostile instance's next run and the bystander.
class SandboxBoundsHostile : public SandboxBounds, public ::testing::WithParamInterface<SandboxBoundsCase>
{
protected:
    // Meant for the child process: it changes the process's locale and may run code that does not
    // end.
    void runCase()
    {
        // The variable covers code that reads the locale from the environment later, and setlocale
        // the current process. string.upper and the texts of system errors depend on it.
        qputenv("LC_ALL", "C");
        std::setlocale(LC_ALL, "C");
        const SandboxBoundsCase &c = GetParam();
        const auto hostileId = addInstance(moduleId);
        const auto bystanderId = addInstance(moduleId);
        // Must exist before the scripts run, as the hostile script's outcome is read from the log
        // alone.
        LogCapture log;
        IoMStatusStore store;
        // Declared before both instances, which use its Lua state, and so destroyed after them.
        IoMRuntimeModule module(moduleId, folder, limits);
        IoMRuntimeInstance bystander(bystanderId, module.state(), folder, &store);
        // Leaves a value in the bystander's environment that must survive what the hostile script
        // does.
        ASSERT_TRUE(bystander.runScript("count = 0", false, &module));
        IoMRuntimeInstance hostile(hostileId, module.state(), folder, &store);
        const auto start = std::chrono::steady_clock::now();
        // The result is not looked at; the logged text tells how the script ended.
        hostile.runScript(c.script, false, &module);
        const auto spent = std::chrono::steady_clock::now() - start;
        // The budget of 1000 ms plus half as much again for stopping the script. Cases that end on
        // memory or on their own error are not timed.
        if (c.timed) {
            EXPECT_LT(spent, std::chrono::milliseconds(1500));
        }
        bool found = false;
        for (const std::string &text : log.texts())
            found |= text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged << " not in " << ::testing::PrintToString(log.texts());
        // The next run starts clean, and the other instance serves on.
        EXPECT_TRUE(hostile.runScript("again = string.rep('a', 3) .. #string.rep('', 10)", false, &module));
        // Three letters, then the length of an empty repeat: "aaa" and 0. Both forms of string.rep
        // must work again after a script that was stopped inside it.
        EXPECT_EQ(iomruntimeEval(module.state(), hostile.environmentId(), "return again"), "aaa0");
        // Traced: count goes from 0 to 1, upper gives A, gsub reports 100 replacements, and a new
        // payload is a userdata. Together they show that state, library calls and C++ objects
        // still work.
        EXPECT_EQ(iomruntimeEval(module.state(), bystander.environmentId(),
                                 "count = count + 1 return count .. string.upper('a') .. "
                                 "select(2, ('x'):rep(100):gsub('x', 'y')) .. type(iomodules.Payload.new())"),
                  "1A100userdata");
    }
};

TEST_P(SandboxBoundsHostile, EndsWithItsErrorAndTheModuleServesOn)
{
    // A hang or a crash takes down only the child, and is then reported as this case's failure.
    ChildProcess::expectCleanRun([this] { runCase(); });
}

// The exact text for limits.callBudget, in the brackets the log puts around a script's error.
const char SANDBOX_BOUNDS_TIME[] = "[script ran longer than 1000 ms]";
const char SANDBOX_BOUNDS_MEMORY[] = "[script used more than 16384 KiB]";

// Cases that are meant to succeed end in error(..., 0), because success has to show in the log;
// level 0 leaves out the script position, so "[searched]" matches whole. HarmlessSizes counts
// 100000 replaced letters in a text of 200000. PayloadTextsDropped sends 100 texts of 1 MiB
// through a cap of 16 MiB, which works only if the memory of dropped payloads is given back.
INSTANTIATE_TEST_SUITE_P(
    Sandbox, SandboxBoundsHostile,
    ::testing::Values(
        SandboxBoundsCase{"LazyPatternThatBacktracks", "local s = string.rep('a', 300) return s:find('.-.-.-.-b')",
                          SANDBOX_BOUNDS_TIME, true},
        // A search for text free of specials is linear: it answers in time.
        SandboxBoundsCase{"SearchOfAHugeNeedle",
                          "local h = string.rep('a', 1024 * 1024) local n = string.rep('a', 500 * 1024) .. 'b' "
                          "if string.find(h, n, 1, true) == nil and h:find(n) == nil and h:find(n:sub(2, -2)) == 1 "
                          "then error('searched', 0) end",
                          "[searched]", true},
        SandboxBoundsCase{"MoveOverTheWholeRange", "table.move({}, 1, math.maxinteger - 1, 2)", SANDBOX_BOUNDS_TIME,
                          true},
        SandboxBoundsCase{"RepeatOfNothing", "while true do string.rep('', math.maxinteger) end",
                          SANDBOX_BOUNDS_TIME, true},
        SandboxBoundsCase{"ProtectedBoundedCalls", "while true do pcall(string.rep, '', math.maxinteger) end",
                          SANDBOX_BOUNDS_TIME, true},
        SandboxBoundsCase{"InsertBelowAHugeLength",
                          "local t = setmetatable({}, {__len = function() return math.maxinteger - 1 end}) "
                          "table.insert(t, 1, 'x')",
                          SANDBOX_BOUNDS_TIME, true},
        // Lua calls the handler of an error raised in a hook with its hooks off.
        SandboxBoundsCase{"HandlerOfTheTimeBound",
                          "xpcall(function() while true do end end, function() while true do end end)",
                          SANDBOX_BOUNDS_TIME, true},
        SandboxBoundsCase{"PayloadTextsKept",
                          "local keep, big = {}, string.rep('x', 1024 * 1024) "
                          "while true do local p = iomodules.Payload.new() p.string = big keep[#keep + 1] = p end",
                          SANDBOX_BOUNDS_MEMORY, false},
        SandboxBoundsCase{"ObjectsKept",
                          "local keep = {} while true do keep[#keep + 1] = iomodules.Payload.new() end",
                          SANDBOX_BOUNDS_MEMORY, false},
        SandboxBoundsCase{"PayloadTextsDropped",
                          "local big = string.rep('x', 1024 * 1024) "
                          "for i = 1, 100 do local p = iomodules.Payload.new() p.string = big end "
                          "error('all made', 0)",
                          "[all made]", false},
        // The stack outgrows the cap before Lua's own depth limit.
        SandboxBoundsCase{"DeepRecursion", "local function f() return 1 + f() end f()", SANDBOX_BOUNDS_MEMORY, false},
        SandboxBoundsCase{"RecursionThroughACFunction", "local function f(s) return (s:gsub('.', f)) end f('a')",
                          "stack overflow", false},
        SandboxBoundsCase{"Coroutines", "coroutine.wrap(function() coroutine.yield() end)()",
                          "attempt to index a nil value (global 'coroutine')", false},
        SandboxBoundsCase{"StandardHandlesOnlyWrite",
                          "io.write('') io.stdout:write('') io.stderr:write('') "
                          "for _, f in ipairs{io.stdout, io.stderr} do "
                          "if f.read or f.lines or f.seek then error('readable', 0) end end "
                          "error('write only', 0)",
                          "[write only]", false},
        SandboxBoundsCase{"HarmlessSizes",
                          "local s = string.rep('ab', 100000) local r, n = s:gsub('a', 'c') "
                          "local t = {} for i = 1, 10000 do t[i] = (i * 7919) % 10007 end table.sort(t) "
                          "for i = 2, #t do if t[i - 1] > t[i] then error('unsorted', 0) end end "
                          "table.insert(t, 1, 0) table.remove(t, 1) "
                          "error('harmless ' .. n .. ' ' .. #r .. ' ' .. #table.concat(t, ',', 1, 10), 0)",
                          "[harmless 100000 200000 ", false}),
    [](const ::testing::TestParamInfo<SandboxBoundsCase> &info) { return std::string(info.param.name); });

// Whatever the sweep makes (sockets, servers, pings) stays inside a network
// namespace of its own.
TEST_F(SandboxBounds, EveryNamespaceFunctionTakesBadArguments)
{
    // Outside a namespace the test only starts itself again inside one and returns; the sweep
    // below belongs to that inner run. The loopback interface of a new namespace starts down,
    // hence the command.
    if (!NetNamespace::insideNamespace()) {
        NetNamespace::rerunInNamespace("ip link set lo up");
        return;
    }
    ChildProcess::expectCleanRun(
        [this] {
            // The sweep is one script making a great many calls, so it needs far more than the
            // usual second. The child's own limit of 150 s is longer, so a sweep that runs on
            // meets the script's bound first and reports its error.
            limits.callBudget = std::chrono::seconds(100);
            const auto instanceId = addInstance(moduleId);
            LogCapture log;
            IoMStatusStore store;
            IoMRuntimeModule module(moduleId, folder, limits);
            IoMRuntimeInstance instance(instanceId, module.state(), folder, &store);
            // Collects the tables that the sweep starts from in one global of this instance.
            ASSERT_TRUE(instance.runScript("ROOTS = {iomodules = iomodules, controller = controller, "
                                           "module = module, instance = instance}",
                                           false, &module));
            lua_State *state = module.state();
            // The environment table stays on the stack while both helpers are stored in it, each
            // setfield taking its function off again. The final pop leaves the stack as it was.
            IoMEnvironment::push(state, instance.environmentId());
            lua_pushcfunction(state, &BadArgumentSweep::rawMetatable);
            lua_setfield(state, -2, "rawmetatable");
            lua_pushcfunction(state, &BadArgumentSweep::rawUpvalues);
            lua_setfield(state, -2, "rawupvalues");
            lua_pop(state, 1);
            // The sweep also calls functions that print. What they write is taken and dropped, and
            // capturing ends before the checks, so that their failure messages are shown.
            testing::internal::CaptureStdout();
            const std::string sweep = BadArgumentSweep::script("rawmetatable");
            const std::string result = iomruntimeEval(state, instance.environmentId(), sweep.c_str());
            testing::internal::GetCapturedStdout();
            // rfind from position 0 tests for a prefix: the result must begin with "true", and
            // what follows is shown if it does not.
            EXPECT_EQ(result.rfind("true", 0), 0u) << result;
            // An ordinary call afterwards shows that the state is still usable.
            EXPECT_EQ(iomruntimeEval(state, instance.environmentId(), "return string.rep('a', 2)"), "aa");
        },
        std::chrono::seconds(150));
}

// --- One instance against another

TEST_F(SandboxBounds, WritesAndRawSetsStayInTheirInstance)
{
    // Both instances live in one Lua state, so only their environments keep them apart.
    const auto firstId = addInstance(moduleId);
    const auto secondId = addInstance(moduleId);
    IoMStatusStore store;
    IoMRuntimeModule module(moduleId, folder, limits);
    IoMRuntimeInstance first(firstId, module.state(), folder, &store);
    IoMRuntimeInstance second(secondId, module.state(), folder, &store);
    // The second instance has run before the first one tampers, so a change to anything the two
    // share would show in it.
    ASSERT_TRUE(second.runScript("", false, &module));
    // Tries each way round in turn: plain assignment, which must be refused for Payload.new, then
    // rawset, new keys, replaced library functions, and last the tables inside the metatables and
    // __index itself.
    ASSERT_TRUE(first.runScript(R"(
local evil = function() return 'evil' end
refused = not pcall(function() iomodules.Payload.new = evil end)
rawset(iomodules.net.TcpSocket, 'new', evil)
rawset(iomodules.Payload, 'new', evil)
iomodules.net.extra = 1
iomodules.http.request = evil
iomodules.Timer = evil
string.rep = evil
rawset(controller, 'get_timeline', evil)
controller.time.get_current_time = evil
for _, t in ipairs{controller, controller.time, iomodules, iomodules.net, iomodules.rdm, iomodules.Payload} do
  local m = getmetatable(t)
  if type(m) == 'table' then
    for _, v in pairs(m) do
      if type(v) == 'table' then for k in pairs(v) do v[k] = evil end end
    end
    m.__index = evil
  end
end
)",
                                false, &module));
    // The first instance sees its own changes: six results, each "evil" but the fourth, where
    // refused is true.
    EXPECT_EQ(iomruntimeEval(module.state(), first.environmentId(),
                             "return iomodules.net.TcpSocket.new() .. iomodules.Payload.new() .. "
                             "iomodules.http.request() .. tostring(refused) .. controller.get_timeline() .. "
                             "controller.time.get_current_time()"),
              "evilevileviltrueevilevil");
    // The second instance still has the real functions, and the request with an empty table gives
    // nil. The unknown key must be nil as well; had the replaced __index leaked, it would have
    // answered with text.
    EXPECT_EQ(iomruntimeEval(module.state(), second.environmentId(),
                             "return type(iomodules.net.TcpSocket.new()) .. type(iomodules.Payload.new()) .. "
                             "tostring(iomodules.net.extra) .. tostring(iomodules.http.request({})) .. "
                             "type(iomodules.Timer) .. string.rep('a', 2) .. type(controller.get_timeline) .. "
                             "type(controller.time.get_current_time) .. type(controller.DMX) .. "
                             "tostring(controller.unknown)"),
              "userdatauserdatanilniltableaafunctionfunctionnumbernil");
}

// --- What module code makes the program hold

// Keeps what is written until drained, as a socket does with a peer that
// does not read.
class SandboxBoundsHoldingDevice : public QIODevice
{
public:
    // A QIODevice takes no writes until it is open, so the constructor opens it.
    SandboxBoundsHoldingDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Reports all that is kept as still waiting to be sent.
    qint64 bytesToWrite() const override { return kept.size(); }
    void drain()
    {
        // The count is taken before clearing, as the signal has to tell how much went out.
        // Clearing comes before the signal, so a slot that asks bytesToWrite() sees 0.
        const qint64 count = kept.size();
        kept.clear();
        emit bytesWritten(count);
    }
    QByteArray kept;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Takes everything and never refuses, so whatever stops a flood of writes is not the device.
    qint64 writeData(const char *data, qint64 size) override
    {
        kept.append(data, int(size));
        return size;
    }
};

// Shows that bytes held in a device outside Lua's own memory stop the script as Lua memory would,
// and that draining makes room again.
TEST_F(SandboxBounds, WritesWaitingInADeviceCountAgainstTheCap)
{
    IoMRuntimeModule module(moduleId, folder, limits);
    lua_State *state = module.state();
    const QUuid environment = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
    SandboxBoundsHoldingDevice device;
    auto *stream = new IoMStream(state);
    stream->setDevice(&device);
    // Puts the stream into the environment as the global s: setfield takes the stream off the
    // stack, and the pop removes the environment.
    IoMEnvironment::push(state, environment);
    IoMStream::push(state, stream, false);
    lua_setfield(state, -2, "s");
    lua_pop(state, 1);
    // chunk is a global on purpose, since it is written once more after the drain.
    const char *flood = "chunk = string.rep('x', 1024 * 1024) while true do s:write_string(chunk) end";
    EXPECT_EQ(iomruntimeEval(state, environment, flood), "error: script used more than 16384 KiB");
    // Kept bytes must stay below the 16 MiB cap, which also has to hold the script's own memory.
    // The lower bound of 4 MiB shows that several chunks were accepted first, so the script was
    // not merely refused from the start.
    EXPECT_LT(device.kept.size(), 16 * 1024 * 1024);
    EXPECT_GT(device.kept.size(), 4 * 1024 * 1024);
    // Once the device has sent it, the module may write again.
    device.drain();
    // The whole chunk of 1024 * 1024 = 1048576 bytes is accepted, and then the two single bytes.
    EXPECT_EQ(iomruntimeEval(state, environment, "return s:write_string(chunk) .. ' ' .. s:write_bytes{1, 2}"),
              "1048576 2");
    // Drops the global and collects while the device still exists. The device is declared after
    // the module and so is destroyed before the module's Lua state.
    EXPECT_EQ(iomruntimeEval(state, environment, "s = nil collectgarbage() return 1"), "1");
}

// --- Exceptions below Lua and modules that fail to load

TEST_F(SandboxBounds, ModulesAroundOnesThatThrowStillLoadAndRun)
{
    // Modules 0 and 3 are sound and stand on either side of the two that fail: 1 throws from a
    // function its script calls, 2 while its state is being set up.
    const QUuid names[] = {QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    // Each sound script leaves its own instance's id in its module's shared table, where the end
    // of the test looks for it.
    const QByteArray reporting = "module.shared_table.ran = instance:property('me')";
    writeScript(names[0], "instance.lua", reporting);
    writeScript(names[1], "instance.lua", "iomodules.explode() module.shared_table.ran = 0");
    writeScript(names[2], "instance.lua", reporting);
    writeScript(names[3], "instance.lua", reporting);
    Archive::ObjectId ids[4];
    Archive::ObjectId instances[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = add(IoModule::ARRAY_ID, makeModule(QStringLiteral("M%1").arg(i), names[i]));
        instances[i] = addInstance(ids[i]);
    }
    const Archive::ObjectId throwing = ids[1], failing = ids[2];
    // Called with each module's state. The ids are captured by value, so the hook does not depend
    // on this function's variables.
    ioMStateHookForTests() = [throwing, failing](lua_State *state, Archive::ObjectId module) {
        if (module == failing)
            throw std::runtime_error("no state for this one");
        if (module != throwing)
            return;
        lua_getglobal(state, "iomodulesV240");
        // The guard turns the C++ exception into a Lua error, so that it does not unwind through
        // Lua's C frames and its text reaches the log.
        LuaGuard::pushFunction(state, [](lua_State *) -> int { throw std::runtime_error("thrown below Lua"); });
        lua_setfield(state, -2, "explode");
        lua_pop(state, 1);
    };
    // Set up before the start, because both errors are logged while the modules load.
    LogCapture log;
    IoModulesAPI::start(modules, "", "");
    IoModulesAPI::refresh(1);
    // The hook is global and would otherwise act on the modules of later tests.
    ioMStateHookForTests() = nullptr;
    // Only module 2 is absent. Module 1 still counts as running although its instance script
    // failed, and so does the fixture's own module, which has no instance here.
    EXPECT_EQ(runningModules(), (std::set<Archive::ObjectId>{moduleId, ids[0], ids[1], ids[3]}));
    EXPECT_TRUE(log.contains(5, 2, "Error while running instance Lua script for IO module M1 [thrown below Lua]"))
        << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(log.contains(5, 2, "IO module " + std::to_string(failing) + " could not be loaded [no state for this one]"))
        << ::testing::PrintToString(log.texts());
    for (const int i : {0, 3}) {
        std::string ran;
        // The Lua state is read on the IO thread, where it is in use. ran is filled through a
        // reference, which relies on the call returning only once the function has run.
        iomruntimeOnIoThread([&] {
            IoMRuntime *runtime = IoModulesAPI::runtime()->runtime();
            ran = iomruntimeEval(runtime->modules.at(ids[i])->state(),
                                 runtime->instances.at(instances[i])->environmentId(),
                                 "return module.shared_table.ran");
        });
        // Each module holds the id of its own instance, so the scripts ran to their end and the
        // two shared tables are separate.
        EXPECT_EQ(ran, std::to_string(instances[i])) << i;
    }
}

} // namespace
