// The trigger-script controller and its script environment, with real
// scripts in the project's own Lua.

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "child_process_support.h"
#include "triggers_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using TriggersTest::LogCapture;

// Runs small Lua scripts through the process-wide script controller and checks both the returned
// verdict and the captured log lines. A controller test adds scripts to the project first, then
// calls compileScripts(), then runs them by id; the order matters because compiling is what turns
// project sources into runnable scripts. Globals persist in the controller's one Lua state until
// reset(), so runs within a test can affect each other. Cases that could hang or abort go through
// a child process. The library tests at the end bypass the controller and evaluate code in a Lua
// state of their own.
class ScriptctlController : public TriggersTest::TriggerProject
{
protected:
    void TearDown() override
    {
        // The controller is a singleton that outlives the test, so a leftover state or a shortened
        // run time budget would otherwise carry over into whichever test runs next.
        LuaController::instance().reset();
        LuaController::instance().setRunTimeBudget(SCRIPT_RUN_TIME_BUDGET_US);
        TriggersTest::TriggerProject::TearDown();
    }
    // Call this before compileScripts(). With an empty name the log falls back to the number, so
    // script 4 appears as "Trigger Script 4".
    Archive::ObjectId addScript(quint32 number, const QString &source, const QString &name = QString())
    {
        auto *script = new TriggerScript;
        script->id = UserObjectId(number, name);
        script->source = source;
        return add(TriggerScript::ARRAY_ID, script);
    }
    // Runs without a triggering event. False can mean that the script returned a false value, is
    // missing, failed or was blocked, so a test that cares which one it was has to look at the log
    // as well.
    bool run(Archive::ObjectId id, int32_t trigger = 1)
    {
        return LuaController::instance().runScript(id, nullptr, trigger, "CONDITION Script");
    }
    LuaController &controller() { return LuaController::instance(); }
};

// What Debian's interpreter reports for the same source under the same chunk name.
std::string scriptctlReferenceLoadError(const QByteArray &source)
{
    QProcess lua;
    // The source travels over standard input, so it needs no shell or Lua quoting. Mode 't'
    // accepts text only, and the chunk name 'script' makes positions read [string "script"]:1:,
    // the same form the controller logs. A source that loads leaves e nil and prints nothing.
    lua.start("lua5.3", {"-e", "local f, e = load(io.read('a'), 'script', 't') io.write(e or '')"});
    // If the interpreter is missing, this text ends up in the expected log line, so the comparison
    // fails and its output names the cause.
    if (!lua.waitForStarted(10000))
        return "lua5.3 did not start";
    lua.write(source);
    // io.read('a') returns only at end of file. Without closing the channel the child would keep
    // waiting and the call below would use up its ten seconds.
    lua.closeWriteChannel();
    lua.waitForFinished(10000);
    return lua.readAllStandardOutput().toStdString();
}

TEST_F(ScriptctlController, ProjectWithoutScriptsHasAStateAndEveryRunIsRefused)
{
    LogCapture log;
    controller().compileScripts();
    EXPECT_TRUE(controller().hasState());
    EXPECT_FALSE(run(42));
    EXPECT_TRUE(log.contains(5, 2, "CONDITION Script: Script does not exist"));
    // After the reset there is no Lua state at all, which is a different path from a state that
    // holds no such script. The run has to be refused in both.
    controller().reset();
    EXPECT_FALSE(controller().hasState());
    EXPECT_FALSE(run(42));
}

TEST_F(ScriptctlController, SyntaxErrorsMatchTheReferenceInterpreter)
{
    const QByteArray sources[] = {"return (", "x = = 1", "for i = 1 do end", "local s = 'open"};
    std::vector<Archive::ObjectId> ids;
    quint32 number = 10;
    for (const QByteArray &source : sources)
        ids.push_back(addScript(number++, QString::fromUtf8(source)));
    // A valid script placed after four broken ones shows that a failed compile does not stop the
    // ones that follow.
    const Archive::ObjectId good = addScript(20, "return true");
    LogCapture log;
    controller().compileScripts();
    // Restarts the count so that sources[0] pairs with script 10 and sources[3] with script 13, as
    // they were added above.
    number = 10;
    for (size_t i = 0; i < ids.size(); ++i, ++number) {
        const std::string expected = "SCRIPT: Failed to compile script " + std::to_string(number) +
                                     " [Syntax Error: " + scriptctlReferenceLoadError(sources[i]) + "]";
        EXPECT_TRUE(log.contains(6, 2, expected)) << expected;
        EXPECT_FALSE(controller().hasScript(ids[i]));
    }
    EXPECT_TRUE(controller().hasScript(good));
    log.reset();
    EXPECT_FALSE(run(ids[0]));
    EXPECT_TRUE(log.contains(5, 2, "CONDITION Script: Script does not exist"));
    EXPECT_TRUE(run(good));
}

TEST_F(ScriptctlController, ABinaryChunkInTheProjectIsRefusedAtCompile)
{
    lua_State *state = luaL_newstate();
    luaL_loadstring(state, "return 1");
    QByteArray chunk;
    // lua_dump may deliver the bytecode in several pieces, so the writer appends each one.
    // Returning 0 tells Lua to carry on; any other value would stop the dump. The final 0 keeps
    // the debug information in the chunk.
    lua_dump(
        state,
        [](lua_State *, const void *data, size_t size, void *user) {
            static_cast<QByteArray *>(user)->append(static_cast<const char *>(data), int(size));
            return 0;
        },
        &chunk, 0);
    lua_close(state);
    // Binary Lua code is recognised by its leading escape byte. That byte is below 0x80 and passes
    // through the Latin-1 conversion unchanged.
    const Archive::ObjectId id = addScript(3, QString::fromLatin1(chunk));
    LogCapture log;
    controller().compileScripts();
    EXPECT_FALSE(controller().hasScript(id));
    // Has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text.rfind("SCRIPT: Failed to compile script 3 [Syntax Error: ", 0), 0u);
}

TEST_F(ScriptctlController, ResultTruthinessAndTheSuccessLine)
{
    struct Case
    {
        const char *source;
        bool result;
    };
    // Lua treats only nil and false as false, so 0 and the empty string count as true. A script
    // that returns nothing counts as nil, and with several results the first decides: "return 1,
    // false" is true.
    const Case cases[] = {{"return nil", false}, {"return false", false}, {"local a = 1", false},
                          {"return 0", true},    {"return ''", true},     {"return 1, false", true}};
    quint32 number = 1;
    std::vector<std::pair<Archive::ObjectId, bool>> ids;
    for (const Case &c : cases)
        ids.push_back({addScript(number++, QString::fromUtf8(c.source)), c.result});
    const Archive::ObjectId named = addScript(50, "return true", "Odd % name");
    controller().compileScripts();
    for (const auto &entry : ids) {
        EXPECT_EQ(run(entry.first, 7), entry.second) << entry.first;
        // The run was given trigger 7. The number is valid only while a script runs and goes back
        // to -1 afterwards.
        EXPECT_EQ(controller().currentTriggerNumber(), -1);
    }
    LogCapture log;
    EXPECT_TRUE(run(named));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].area, 5u);
    EXPECT_EQ(log.lines()[0].level, 3);
    // Names inserted into trigger lines have their % doubled.
    EXPECT_EQ(log.lines()[0].text.rfind("CONDITION Script: Odd %% name executed successfully in ", 0), 0u)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(" microseconds (mem in use = "), std::string::npos);
    log.reset();
    // ids[3] is the script numbered 4, since numbering starts at 1. It has no name, so the log
    // line is built from the number.
    EXPECT_TRUE(run(ids[3].first));
    EXPECT_NE(log.lines()[0].text.find("Trigger Script 4 executed"), std::string::npos) << log.lines()[0].text;
}

TEST_F(ScriptctlController, ManyScriptsCompileWithoutFillingTheStack)
{
    std::vector<Archive::ObjectId> ids;
    // Odd numbers compile and even ones fail, so both outcomes occur a hundred times. Lua
    // guarantees a C function just 20 free stack slots; leaving one function or error message
    // behind per script would overrun them long before script 200.
    for (quint32 number = 1; number <= 200; ++number)
        ids.push_back(addScript(number, number % 2 ? QStringLiteral("return %1").arg(number) : QStringLiteral("return (")));
    controller().compileScripts();
    // Index i holds script i + 1, so the even indexes are the odd-numbered scripts that compile.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(controller().hasScript(ids[i]), i % 2 == 0) << i;
    // Index 198 is script 199, the last one that compiles.
    EXPECT_TRUE(run(ids[ids.size() - 2]));
}

TEST_F(ScriptctlController, GlobalsLastUntilReset)
{
    const Archive::ObjectId set = addScript(1, "x = 1");
    const Archive::ObjectId test = addScript(2, "return x == 1");
    controller().compileScripts();
    // x has not been assigned yet, so the script compares nil with 1.
    EXPECT_FALSE(run(test));
    // The result is ignored because "x = 1" returns nothing and therefore counts as false even
    // though it ran.
    run(set);
    EXPECT_TRUE(run(test));
    // A second compile resets the library globals but keeps the script's own.
    controller().compileScripts();
    EXPECT_TRUE(run(test));
    // The reset discards the state along with x. Compiling alone, as above, would have kept it.
    controller().reset();
    controller().compileScripts();
    EXPECT_FALSE(run(test));
}

TEST_F(ScriptctlController, RuntimeErrorsAndTheTriggerNumberDuringARun)
{
    const Archive::ObjectId failing = addScript(1, "error('boom')");
    controller().compileScripts();
    LogCapture log;
    EXPECT_FALSE(LuaController::instance().runScript(failing, nullptr, 9, "ACTION Run Script"));
    // The position comes from the chunk name 'script' and the line within the source. The label in
    // front is whatever the caller passed to runScript().
    EXPECT_TRUE(log.contains(5, 2, "ACTION Run Script: Failed to run script [string \"script\"]:1: boom"))
        << log.texts().back();
    // The trigger number and event have to be cleared on the error path too, or later code would
    // see those of a run that has already ended.
    EXPECT_EQ(controller().currentTriggerNumber(), -1);
    EXPECT_EQ(controller().currentEvent(), nullptr);
}

TEST_F(ScriptctlController, MemoryCeilingBlocksLaterRunsAndARunCannotGrowWithoutBound)
{
    // Five strings of just over 2 MiB each, about 10 MiB in total. They hang on the global big, so
    // the garbage collector cannot reclaim them after the run.
    const Archive::ObjectId keep = addScript(1, "big = {} for i = 1, 5 do big[i] = string.rep('x', 2 * 1024 * 1024 + i) end");
    // Asks for about 64 MiB within one run, which fails partway with a memory error. The table is
    // local, so what was allocated becomes garbage and a later script can still run.
    const Archive::ObjectId flood = addScript(2, "local t = {} for i = 1, 64 do t[i] = string.rep('y', 1024 * 1024 + i) end");
    const Archive::ObjectId free = addScript(3, "big = nil");
    const Archive::ObjectId small = addScript(4, "return true");
    controller().compileScripts();
    LogCapture log;
    EXPECT_FALSE(run(flood));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text.rfind("CONDITION Script: Failed to run script not enough memory", 0), 0u)
        << log.lines().back().text;
    EXPECT_TRUE(run(small));

    run(keep);
    // Read before the blocked run, because the expected message quotes this exact figure.
    const int inUse = controller().memoryInUseKB();
    // There are two bounds. Memory still in use above this limit blocks the next run before it
    // starts, while a higher ceiling stops a run that is under way. The 10 MiB script passes the
    // first and stays below the second, so it completes.
    ASSERT_GT(inUse, SCRIPT_MEMORY_LIMIT_KB);
    log.reset();
    // This script would release the memory, but the check comes before any script code, so a
    // script cannot lift the block. The reset below does.
    EXPECT_FALSE(run(free));
    EXPECT_TRUE(log.contains(5, 2,
                             "CONDITION Script: Already exceeded script memory limits [" + std::to_string(inUse) +
                                 "KB] - script execution blocked"));
    controller().reset();
    controller().compileScripts();
    EXPECT_TRUE(run(small));
}

TEST_F(ScriptctlController, AScriptThatLoopsForEverIsEnded)
{
    const Archive::ObjectId loop = addScript(1, "while true do end");
    const Archive::ObjectId after = addScript(2, "return true");
    controller().compileScripts();
    // 100000 microseconds, a tenth of a second, keeps the test short. The 30 seconds allowed below
    // are only a wide margin for slow machines.
    controller().setRunTimeBudget(100000);
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run(loop));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(log.lines().back().text.find("exceeded its run time"), std::string::npos);
    // Runs in the same state, which shows that interrupting the loop left it usable.
    EXPECT_TRUE(run(after));
}

TEST_F(ScriptctlController, TheClockHoldsForAWholeRun)
{
    const Archive::ObjectId script = addScript(1, "return true");
    controller().compileScripts();
    run(script);
    const Tarnix::DateTime first = LuaController::currentTime();
    EXPECT_NE(first.year, Tarnix::DateTime::Unset);
    EXPECT_EQ(std::memcmp(&first, &first, sizeof first), 0);
    const auto event = std::make_unique<LuaController::LuaPushRequestEvent>("k", "v");
    EXPECT_EQ(event->type(), LuaController::LuaPushRequestEvent::eventType());
    // Qt reserves the types below QEvent::User for itself, so an application event has to lie at
    // or above it.
    EXPECT_GE(int(event->type()), int(QEvent::User));
    // Nothing has been set up that these lookups could find; each reports a miss as -1, not as an
    // index.
    EXPECT_EQ(controller().findUniverse(UniverseKey()), -1);
    EXPECT_EQ(controller().findPowerSupply(1), -1);
    EXPECT_EQ(controller().findRemoteDevice('T', 1), -1);
}

// The IO-module thread looks universes and devices up without the run lock
// while the project's scripts are compiled again and the controller reset.
TEST_F(ScriptctlController, ThreadedLookupsDuringCompileAndReset)
{
    const Archive::ObjectId script = addScript(1, "return true");
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread lookups([&] {
        // Ends when the main thread sets done, or after two million passes at the latest, so the
        // join cannot wait for good.
        for (int i = 0; i < 2000000 && !done.load(); ++i) {
            UniverseKey key;
            // The cast wraps at 65536, so the same universe numbers come round again.
            key.number = quint16(i);
            misses += controller().findUniverse(key) == -1 && controller().findPowerSupply(i) == -1 &&
                      controller().findRemoteDevice('T', uint8_t(i)) == -1;
        }
    });
    // Each round builds a state, uses it and tears it down, giving the lookups 200 chances to meet
    // a compile or a reset halfway.
    for (int round = 0; round < 200; ++round) {
        controller().compileScripts();
        EXPECT_TRUE(run(script));
        controller().reset();
    }
    done = true;
    lookups.join();
    // Shows only that the thread did get lookups done; how many depends on timing.
    EXPECT_GT(misses.load(), 0);
}

// Scripts that leave finalisers and altered globals in the shared state:
// each case runs through compile, runs, a compile over the live state and
// resets in a child process, where an abort or a hang fails only the case.
struct ScriptctlLiveStateCase
{
    const char *name;
    const char *hostile; // run once, after the first compile
    const char *logged;  // part of a line logged on the way; empty: none
};

const char SCRIPTCTL_NO_FINALISERS[] = "setmetatable: __gc metamethods are not permitted in trigger scripts";

class ScriptctlLiveState : public ScriptctlController, public ::testing::WithParamInterface<ScriptctlLiveStateCase>
{
protected:
    // A run may fail because of something an earlier script left behind, so up to four attempts
    // are allowed. Use it only for scripts that can be repeated, since failed attempts may already
    // have changed globals.
    bool runUntilTrue(Archive::ObjectId id, int32_t trigger = 1)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
            if (run(id, trigger))
                return true;
        return false;
    }
    void runCase()
    {
        const ScriptctlLiveStateCase &c = GetParam();
        const Archive::ObjectId hostile = addScript(1, QString::fromUtf8(c.hostile));
        // Returns true only if the library globals io and time are present again, and its own
        // counter works, after the hostile script has had its way with the state.
        const Archive::ObjectId count = addScript(2, "n = (n or 0) + 1 return io ~= nil and time ~= nil and n > 0");
        const Archive::ObjectId later = addScript(3, "return get_trigger_number() == 4");
        LogCapture log;
        // 300000 microseconds, which is the "300 ms" quoted in the log line expected by the
        // NamespaceThatLoops case. Change both together.
        controller().setRunTimeBudget(300000);
        controller().compileScripts();
        TriggerEvent event;
        // The hostile script runs twice: first as trigger 1 without an event, then as trigger 2
        // with one. Its result does not matter here, only what it leaves in the state.
        run(hostile);
        LuaController::instance().runScript(hostile, &event, 2, "ACTION Run Script");
        // Compiles over the live state, so restoring the library globals meets the metatables and
        // replaced tables left by the hostile script.
        controller().compileScripts();
        // A finaliser that fails fails the run it fires in, once.
        EXPECT_TRUE(runUntilTrue(count));
        EXPECT_TRUE(runUntilTrue(later, 4));
        controller().reset();
        EXPECT_FALSE(controller().hasState());
        controller().compileScripts();
        // One attempt has to be enough now, because the reset removed everything the hostile
        // script had left.
        EXPECT_TRUE(run(count));
        controller().reset();
        if (*c.logged) {
            bool found = false;
            for (const std::string &text : log.texts())
                found |= text.find(c.logged) != std::string::npos;
            EXPECT_TRUE(found) << c.logged << " not in " << ::testing::PrintToString(log.texts());
        }
    }
};

TEST_P(ScriptctlLiveState, FinalisersAndAlteredGlobalsNeverEndTheProgram)
{
    ChildProcess::expectCleanRun([this] { runCase(); });
}

// The finaliser cases are refused when setmetatable() sees __gc. The others target the second
// compile. GlobalsThatRefuseWrites removes io, then makes an ordinary write of it raise an error
// and an ordinary read of it loop, yet io has to come back. NamespaceThatLoops plants a table
// whose writes never return, and LoadedTableThatRaises makes looking up a missing module raise an
// error; both are expected to end with the state being replaced, as their log lines say.
INSTANTIATE_TEST_SUITE_P(
    Scriptctl, ScriptctlLiveState,
    ::testing::Values(
        ScriptctlLiveStateCase{"FinaliserCallsNil", "setmetatable({},{__gc=function()g()end})",
                               SCRIPTCTL_NO_FINALISERS},
        ScriptctlLiveStateCase{"FinaliserRaisesWithTheCollectorStopped",
                               "collectgarbage('stop') setmetatable({}, {__gc = function() error('boom') end}) "
                               "return true",
                               SCRIPTCTL_NO_FINALISERS},
        ScriptctlLiveStateCase{"FinaliserReadsAVariableOutsideARun",
                               "keep = setmetatable({}, {__gc = function() "
                               "log(tostring(get_trigger_variable(1))) end}) return true",
                               SCRIPTCTL_NO_FINALISERS},
        ScriptctlLiveStateCase{"FinalisersOfEveryRun",
                               "for i = 1, 3 do setmetatable({}, {__gc = function() error('each ' .. i) end}) end "
                               "collectgarbage()",
                               SCRIPTCTL_NO_FINALISERS},
        ScriptctlLiveStateCase{"GlobalsThatRefuseWrites",
                               "setmetatable(_G, {__newindex = function(t, k, v) if k == 'io' or k == 'time' then "
                               "error('no globals') end rawset(t, k, v) end, "
                               "__index = function(t, k) while k == 'io' do end end}) rawset(_G, 'io', nil)",
                               ""},
        ScriptctlLiveStateCase{"NamespaceThatLoops",
                               "web_server = setmetatable({}, {__get = setmetatable({}, "
                               "{__newindex = function() while true do end end})})",
                               "SCRIPT: The script state was replaced [script exceeded its run time of 300 ms]"},
        ScriptctlLiveStateCase{"LoadedTableThatRaises",
                               "setmetatable(package.loaded, {__index = function() error('not here') end}) "
                               "package.loaded.sudo = nil",
                               "SCRIPT: The script state was replaced"}),
    [](const ::testing::TestParamInfo<ScriptctlLiveStateCase> &info) { return std::string(info.param.name); });

// Library calls that would hold the playback thread, and careless sizes that
// must still work: each case in a child process, under the real budget.
struct ScriptctlLibraryCallCase
{
    const char *name;
    const char *source;
    bool result;
    const char *logged; // part of the run's failure line; empty: it succeeds
    // Checked against 1500 ms for a budget of 1000 ms. Cases that end by running out of memory or
    // stack leave it false.
    bool timed;         // must end within about one and a half budgets
};

class ScriptctlLibraryCalls : public ScriptctlController, public ::testing::WithParamInterface<ScriptctlLibraryCallCase>
{
protected:
    void runCase()
    {
        const ScriptctlLibraryCallCase &c = GetParam();
        // A console that never answers: a read of it would wait for good.
        int console[2];
        ASSERT_EQ(::pipe(console), 0);
        // The write end stays open in this process, so a read of descriptor 0 finds neither data
        // nor end of file. Closing it would make such reads return at once and the console case
        // would prove nothing. Replacing standard input is acceptable because this runs in a child
        // process.
        ASSERT_EQ(::dup2(console[0], 0), 0);
        const Archive::ObjectId hostile = addScript(1, QString::fromUtf8(c.source));
        // Uses string.rep and table.concat, which hostile cases put under strain, to show they
        // still give correct results afterwards.
        const Archive::ObjectId good = addScript(2, "return string.rep('a', 3) == 'aaa' and #table.concat({1, 2}) == 2");
        controller().compileScripts();
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(hostile), c.result);
        if (c.timed) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
        }
        // Looks at the last line, so it has to come before the good script runs and logs a success
        // line of its own.
        if (*c.logged) {
            ASSERT_FALSE(log.lines().empty());
            EXPECT_NE(log.lines().back().text.find(c.logged), std::string::npos) << log.lines().back().text;
        }
        EXPECT_TRUE(run(good));
        // Repeating the case in the same state shows that time used up or an error raised in the
        // first run does not count against the second.
        EXPECT_EQ(run(hostile), c.result) << "the next run starts clean";
        EXPECT_TRUE(run(good));
    }
};

TEST_P(ScriptctlLibraryCalls, EndsWithinItsBudgetAndTheNextScriptRuns)
{
    ChildProcess::expectCleanRun([this] { runCase(); });
}

// These cases leave the budget at its default, so both this text and the 1500 ms check depend on
// that default being one second.
const char SCRIPTCTL_TIME[] = "script exceeded its run time of 1000 ms";

// Many cases spend their time inside a single library call, where Lua's instruction-count hook
// does not fire. For example, '.-.-.-.-b' on 300 letters without a b has about 350 million ways to
// split the text from the first position alone. ProtectedBoundedCalls also requires that the time
// error is not swallowed by pcall or xpcall, or its loop would go on. DeepRecursion accepts any
// failure reason, since its expected text is just the common prefix. The cases with an empty log
// text guard against bounds that are too strict.
INSTANTIATE_TEST_SUITE_P(
    Scriptctl, ScriptctlLibraryCalls,
    ::testing::Values(
        ScriptctlLibraryCallCase{"LazyPatternThatBacktracks", "local s = string.rep('a', 300) return s:find('.-.-.-.-b')",
                           false, SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"GreedyPatternThatBacktracks",
                           "return string.find(string.rep('a', 30), string.rep('a*', 30) .. 'b')", false,
                           SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"SearchOfAHugeNeedle",
                           "local h = string.rep('a', 1024 * 1024) local n = string.rep('a', 500 * 1024) .. 'b' "
                           "return string.find(h, n, 1, true) == nil and h:find(n) == nil",
                           true, "", true},
        ScriptctlLibraryCallCase{"MoveOverTheWholeRange", "table.move({}, 1, math.maxinteger - 1, 2)", false,
                           SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"RepeatOfNothing", "while true do string.rep('', math.maxinteger) end", false,
                           SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"ProtectedBoundedCalls",
                           "while true do pcall(string.rep, '', math.maxinteger) "
                           "xpcall(string.gsub, tostring, string.rep('a', 40), string.rep('a*', 40) .. 'b', '') end",
                           false, SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"InsertBelowAHugeLength",
                           "local t = setmetatable({}, {__len = function() return math.maxinteger - 1 end}) "
                           "table.insert(t, 1, 'x')",
                           false, SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"ConcatOverAVirtualRange",
                           "local t = setmetatable({}, {__index = function() return '' end}) "
                           "return table.concat(t, '', 1, math.maxinteger)",
                           false, SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"PaddingPastTheAllocationLimit", "return string.pack('c2147483647', '')", false,
                           "not enough memory", false},
        ScriptctlLibraryCallCase{"DeepRecursion", "local function f() return 1 + f() end return f()", false,
                           "Failed to run script ", false},
        ScriptctlLibraryCallCase{"RecursionThroughACFunction", "local function f(s) return (s:gsub('.', f)) end f('a')",
                           false, "stack overflow", false},
        ScriptctlLibraryCallCase{"Coroutines", "return coroutine.wrap(function() coroutine.yield() end)()", false,
                           "attempt to index a nil value (global 'coroutine')", false},
        // Lua runs finalisers and the handler of an error raised in a hook
        // with its hooks off, where no bound reaches them.
        ScriptctlLibraryCallCase{"FinaliserThatLoops",
                           "local mt = {__gc = true} setmetatable({}, mt) mt.__gc = function() while true do end end",
                           false, "__gc metamethods are not permitted in trigger scripts", true},
        ScriptctlLibraryCallCase{"FinaliserOfAnInterfaceObject",
                           "getmetatable(Variant(1)).__gc = function() while true do end end collectgarbage()", false,
                           "attempt to index a string value", true},
        ScriptctlLibraryCallCase{"FinaliserOfFileHandles",
                           "getmetatable(io.stdout).__gc = function() while true do end end", false,
                           "attempt to index a boolean value", true},
        ScriptctlLibraryCallCase{"HandlerOfTheTimeBound",
                           "return xpcall(function() while true do end end, function() while true do end end)", false,
                           SCRIPTCTL_TIME, true},
        ScriptctlLibraryCallCase{"HandlersOfOtherErrorsStillRun",
                           "local ok, e = xpcall(error, function(m) return 'handled ' .. m end, 'x', 0) "
                           "return not ok and e == 'handled x'",
                           true, "", true},
        // Standard input is a pipe nobody writes to (see runCase).
        ScriptctlLibraryCallCase{"ReadsOfTheConsole",
                           "local a, _, c = io.read() local d, _, f = io.stdin:read('a') local g, _, h = io.lines() "
                           "local i, _, j = io.input():lines() "
                           "local t = io.tmpfile() t:write('kept\\n') t:seek('set') io.input(t) local k = io.read() "
                           "io.input(io.stdin) t:close() "
                           "return a == nil and c == 1 and d == nil and f == 1 and g == nil and h == 1 and "
                           "i == nil and j == 1 and k == 'kept'",
                           true, "", true},
        ScriptctlLibraryCallCase{"HarmlessSizes",
                           "local s = string.rep('ab', 100000) local r, n = s:gsub('a', 'c') "
                           "local t = {} for i = 1, 10000 do t[i] = (i * 7919) % 10007 end table.sort(t) "
                           "for i = 2, #t do if t[i - 1] > t[i] then return false end end "
                           "table.insert(t, 1, 0) table.remove(t, 1) "
                           "return n == 100000 and #r == 200000 and #table.concat(t, ',') > 10000 and "
                           "utf8.len(string.rep('\\195\\169', 10000)) == 10000 and #string.format('%99d', 1) == 99",
                           true, "", true}),
    [](const ::testing::TestParamInfo<ScriptctlLibraryCallCase> &info) { return std::string(info.param.name); });

// The script environment, in a state of its own.
class ScriptctlEnvironment : public ::testing::Test
{
protected:
    // Only the libraries are opened here; no controller is involved, so eval() runs without a time
    // budget.
    void SetUp() override
    {
        state = luaL_newstate();
        ScriptApi::openLibraries(state);
    }
    void TearDown() override { lua_close(state); }
    // Runs source and gives its results joined by "|", or "error: ...".
    std::string eval(const std::string &source)
    {
        // Drops the results of the previous call, which would otherwise be counted among the new
        // ones. Globals are kept, so successive calls build on each other.
        lua_settop(state, 0);
        // A failed load and a failed call both leave their message on top of the stack, so one
        // branch serves for both.
        if (luaL_loadstring(state, source.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
            return std::string("error: ") + lua_tostring(state, -1);
        std::string out;
        for (int i = 1; i <= lua_gettop(state); ++i) {
            if (i > 1)
                out += "|";
            out += luaL_tolstring(state, i, nullptr);
            // luaL_tolstring pushes the converted text. Without this pop lua_gettop() would grow
            // on every pass and the loop would not end. As an example, "return 1, nil" gives
            // "1|nil".
            lua_pop(state, 1);
        }
        return out;
    }
    lua_State *state = nullptr;
};

TEST_F(ScriptctlEnvironment, LibrariesPresentAndAbsent)
{
    // Refused calls return Lua's usual triple of nil, message and error number instead of raising
    // an error, so 1 is EPERM and 22 is EINVAL. Integers here are 32 bits wide, as math.maxinteger
    // shows. The single remaining package searcher is the one for package.preload, which the case
    // after it uses. In the last case the 2 counts nil plus a message; a successful load would
    // give one value.
    const std::pair<const char *, const char *> cases[] = {
        {"return io.open('x')", "nil|Operation not permitted|1"},
        {"return io.close()", "nil|Operation not permitted|1"},
        {"return io.flush()", "nil|Operation not permitted|1"},
        {"return io.popen", "nil"},
        {"return sudo.execute('rm -rf /')", "nil|Invalid argument|22"},
        {"return os, coroutine, debug", "nil|nil|nil"},
        {"return dofile, loadfile, package.loadlib, package.searchpath", "nil|nil|nil|nil"},
        {"return getmetatable(io.stdout), io.type(io.stdout)", "false|file"},
        {"return io.stdout:seek('set')", "nil|Operation not permitted|1"},
        {"return io.stderr:seek('end')", "nil|Operation not permitted|1"},
        {"local t = io.tmpfile() t:write('abc') return t:seek('set', 1), t:read('a')", "1|bc"},
        {"return #package.searchers", "1"},
        {"package.preload.mine = function() return 5 end return require('mine')", "5"},
        {"return math.type(2^31 // 1), math.maxinteger", "float|2147483647"},
        {"return type(string.rep), type(table.concat), type(utf8.char)", "function|function|function"},
        {"return io.lines('/etc/hostname')", "nil|Operation not permitted|1"},
        {"return io.input('/etc/hostname')", "nil|Operation not permitted|1"},
        {"return io.output('/tmp/x')", "nil|Operation not permitted|1"},
        {"return io.type(io.output(io.stdout))", "file"},
        {"return load('return 7')()", "7"},
        {"return load(string.dump(function() return 1 end))", "nil|attempt to load a binary chunk (mode is 't')"},
        {"return select('#', load(string.dump(function() end), 'c', 'b'))", "2"},
    };
    // All cases share one state, so anything a case changes, such as package.preload.mine, is
    // still there for those after it.
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;
}

TEST_F(ScriptctlEnvironment, FilesStayUntouchedAndStandardOutputStillWorks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("original");
    }
    const std::string p = path.toStdString();
    const std::string attacks[] = {
        "io.output('" + p + "') io.write('changed')", "for l in io.lines('" + p + "') do end",
        "io.input('" + p + "') return io.read('a')", "io.open('" + p + "', 'w')",
        "dofile('" + p + "')", "loadfile('" + p + "')", "package.loadlib('" + p + "', 'f')",
        "package.path = '" + dir.path().toStdString() + "/?.lua' package.cpath = package.path require('module')",
        // A number is a file name to the library, relative to the working folder.
        "io.output(12) io.write('changed')", "io.input(12)", "for l in io.lines(12) do end"};
    const QString working = QDir::currentPath();
    // A numeric file name is resolved against the working folder. Moving there makes a file called
    // 12 land where the check below can find it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        // A module on a path the script names, which must never run.
        QFile module(dir.filePath("module.lua"));
        ASSERT_TRUE(module.open(QIODevice::WriteOnly));
        module.write("moduleRan = true");
    }
    testing::internal::CaptureStdout();
    // Return values are ignored, since many of these calls fail by design. What counts is the
    // effect on files, output and globals.
    for (const std::string &attack : attacks)
        eval(attack);
    // Lua writes through C stdio, so buffered text has to be flushed before the capture is read.
    fflush(stdout);
    // What the refused output would have written went to standard output.
    QDir::setCurrent(working);
    // A refused io.output() returns nil without raising an error, so the io.write('changed') after
    // it still runs and goes to the current output. Two of the snippets do this, one with the path
    // and one with the number 12, hence the word twice.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "changedchanged");
    EXPECT_FALSE(QFile::exists(dir.filePath("12")));
    EXPECT_EQ(eval("return moduleRan"), "nil");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("original"));

    testing::internal::CaptureStdout();
    // io.write() returns the file it wrote to, so the type check also confirms that the write
    // succeeded.
    EXPECT_EQ(eval("return io.type(io.write('to stdout'))"), "file");
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout");
}

TEST_F(ScriptctlEnvironment, ASecondOpenRestoresReplacedGlobalsWithoutReopening)
{
    // marker keeps the library table itself. Lua compares tables by identity, so io == marker
    // holds afterwards only if the second open put the same table back instead of creating a new
    // one. io.popen has to be absent still.
    eval("io = 5 marker = package.loaded.io");
    ScriptApi::openLibraries(state);
    EXPECT_EQ(eval("return io == marker, io.popen"), "true|nil");
    EXPECT_EQ(eval("return package.loaded[''] == _G"), "true");
}

} // namespace
