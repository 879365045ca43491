/*
 * Checks the sandbox in which module Lua scripts run: what an environment offers, how values cross
 * between C++ and Lua, how script files and require are resolved, and how whole modules with their
 * instances behave. The early tests use an IoMRuntimeModule for its Lua state and read results
 * back as text through sandboxEval; the later ones add module and instance objects to a project
 * and run scripts through IoMRuntimeModule and IoMRuntimeInstance. Instances work in the state of
 * their module, so they are created after it and destroyed before it. Helpers that push onto the
 * Lua stack leave the popping to the caller, and several tests end by checking that the stack is
 * empty. A LogCapture has to exist before the code whose messages are compared. The last suite
 * runs rule-breaking scripts in child processes under small time and memory limits.
 */
#include "iomruntime_test_support.h"
#include "triggers_test_support.h"

#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_namespaces.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "playback_test_support.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/io_module_variables.h"

#include "tarnix_core/util/encrypted_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using TriggersTest::LogCapture;
using TriggersTest::TriggerProject;

// Runs code with the environment as its globals; the result as text, or
// "error: " and the message.
std::string sandboxEval(lua_State *state, const QUuid &environment, const char *code)
{
    // The chunk is named test, which is why expected run-time errors with a position begin with
    // "error: test:1:".
    return IoMRuntimeTest::iomruntimeEval(state, environment, code);
}

// Walks the environment table itself, so names reachable only through a metatable do not appear.
// The keys have to be strings: lua_tostring converts a number key in place, which would confuse
// the next lua_next.
std::set<std::string> sandboxKeys(lua_State *state, const QUuid &environment)
{
    std::set<std::string> keys;
    IoMEnvironment::push(state, environment);
    lua_pushnil(state);
    // Each step takes the old key and pushes the next key and its value. Only the value is popped
    // in the loop, because the key must stay on top for the following step.
    while (lua_next(state, -2)) {
        keys.insert(lua_tostring(state, -2));
        lua_pop(state, 1);
    }
    // lua_next pushes nothing once the table is exhausted, so the environment table is the one
    // slot left.
    lua_pop(state, 1);
    return keys;
}

// Creates missing parent folders and replaces a file that already exists. ASSERT_TRUE needs a void
// function and returns from this helper only: after a failed open the test is marked as failed,
// but the caller goes on.
void sandboxWrite(const QString &path, const QByteArray &text, bool enciphered = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (enciphered) {
        BasicEncryptedFile writer(nullptr);
        file.write(writer.encode(text));
    } else {
        file.write(text);
    }
}

// --- Environments

TEST(SandboxEnvironment, OffersExactlyTheWhitelistByVersion)
{
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    // The sets are compared whole, so an extra name fails the test just as a missing one does.
    // load, dofile, require, os and debug are not listed, so an environment offering one of them
    // would fail here.
    const std::set<std::string> common{"math",     "string", "table",  "iomodules",      "assert",
                                       "collectgarbage", "error",  "ipairs", "next",  "pairs",
                                       "pcall",    "print",  "select", "tonumber",       "tostring",
                                       "type",     "_VERSION", "xpcall", "getmetatable", "setmetatable",
                                       "rawset",   "rawget"};
    std::set<std::string> withIo = common;
    withIo.insert({"io", "utf8"});
    struct Case
    {
        SoftwareVersion version;
        std::set<std::string> keys;
    };
    // A release candidate ranks below its release: 2.4.0 gets io and utf8, while 2.4.0 RC still
    // gets the common set.
    for (const Case &c : {Case{SoftwareVersion(2, 3, 0), common}, Case{SoftwareVersion(2, 4, 0), withIo},
                          Case{SoftwareVersion(2, 4, 0, SoftwareVersion::RC), common},
                          Case{SoftwareVersion(2, 5, 0), withIo}}) {
        // Controller version 9 has no interface, so no controller key is expected here, unlike for
        // 1, 4 and 7 below.
        const QUuid id = IoMEnvironment::create(state, c.version, 9);
        std::set<std::string> expected = c.keys;
        if (c.version.minor == 5)
            expected.erase("iomodules"); // no such namespace
        EXPECT_EQ(sandboxKeys(state, id), expected) << c.version.toStdString(true);
    }
    // A real controller version adds its interface under `controller`; the
    // rest of the whitelist stays.
    for (const quint16 controller : {1, 4, 7}) {
        const QUuid id = IoMEnvironment::create(state, SoftwareVersion(2, 3, 0), controller);
        std::set<std::string> expected = common;
        expected.insert("controller");
        EXPECT_EQ(sandboxKeys(state, id), expected) << controller;
    }
    // The state holds the trigger-script libraries, package without its
    // native loader and file searchers; the environments above offer none.
    ASSERT_EQ(luaL_loadstring(state, "return type(package) .. type(package.loadlib) .. #package.searchers .. "
                                     "select(3, sudo.execute('ls'))"),
              LUA_OK);
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK) << lua_tostring(state, -1);
    // Four parts are joined: "table" for package, "nil" for the removed loadlib, 1 for the
    // remaining searcher and 22 for the third result of sudo.execute. The chunk was loaded with
    // the state's own globals, not with an environment.
    EXPECT_STREQ(lua_tostring(state, -1), "tablenil122");
    lua_pop(state, 1);
    const QUuid id = IoMEnvironment::create(state, SoftwareVersion(2, 2, 1), 1);
    // Integers are 32 bits wide in this Lua, so the largest is 2^31 - 1. Scripts that count past
    // it wrap around.
    EXPECT_EQ(sandboxEval(state, id, "return math.maxinteger"), "2147483647");
    // 16777217 is 2^24 + 1, the first whole number a 24-bit significand cannot hold, so the
    // literal rounds to 16777216 and the two compare equal.
    EXPECT_EQ(sandboxEval(state, id, "return 16777217.0 == 16777216.0"), "true") << "single-precision floats";
    EXPECT_EQ(sandboxEval(state, id, "return type(iomodules)"), "table");
    EXPECT_EQ(sandboxEval(state, id, "return controllerV1 == nil"), "true") << "no globals";
    EXPECT_EQ(sandboxEval(state, id, "return type(controller) .. type(controller.get_timeline) .. "
                                     "type(controller.time.get_current_time)"),
              "tablefunctionfunction");
    // An empty value prints as nil does; values concatenate by their texts.
    EXPECT_EQ(sandboxEval(state, id, "return tostring(controller.Variant(true)) .. controller.Variant(2, 10) .. "
                                     "controller.Variant(0.5)"),
              "nil20.5");
    // A slot left behind by one of the helpers or calls above would show up here.
    EXPECT_EQ(lua_gettop(state), 0);
}

// The proxy serves as the globals of a chunk and passes reads and writes on to its environment,
// without keeping that environment alive. The test runs one chunk twice, before and after the
// environment is removed and collected.
TEST(SandboxEnvironment, ProxyWritesToItsEnvironmentAndHoldsItWeakly)
{
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    const QUuid a = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
    const QUuid b = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
    EXPECT_NE(a, b);
    // A chunk with the proxy as its globals, kept alive in the registry.
    ASSERT_EQ(luaL_loadstring(state, "x = (x or 0) + 1 return x"), LUA_OK);
    IoMEnvironment::pushProxy(state, a);
    // The first upvalue of a freshly loaded chunk is _ENV, so setting it swaps the chunk's globals
    // for the proxy. The call also pops the proxy.
    lua_setupvalue(state, -2, 1);
    // One copy goes into the registry for the second run further down; the other is used up by the
    // guarded call here.
    lua_pushvalue(state, -1);
    const int chunk = luaL_ref(state, LUA_REGISTRYINDEX);
    QString message;
    ASSERT_TRUE(ioMGuardedCall(state, 0, 0, message)) << message.toStdString();
    // Read through the environment and not through the proxy, which shows that the write of x
    // landed in the environment itself. The second environment has the same version and still sees
    // no x.
    EXPECT_EQ(sandboxEval(state, a, "return x"), "1");
    EXPECT_EQ(sandboxEval(state, b, "return tostring(x)"), "nil");
    // Library tables are the script's own.
    EXPECT_EQ(sandboxEval(state, a, "string.upper = nil table.insert = nil return 1"), "1");
    EXPECT_EQ(sandboxEval(state, b, "return string.upper('a') .. type(table.insert)"), "Afunction");
    // A method call on a string goes through the string metatable, which the whole state shares.
    // It has to keep working whatever a script does to its own string table, as environment a did
    // just above.
    EXPECT_EQ(sandboxEval(state, b, "return ('a'):upper()"), "A");
    // The metatable carries false as its __metatable field, so getmetatable yields false and a
    // script cannot get at the shared __index.
    EXPECT_EQ(sandboxEval(state, b, "return tostring(getmetatable(''))"), "false");

    // From here on the id resolves to nil, but the table itself lives until the collector frees
    // it.
    IoMEnvironment::remove(state, a);
    IoMEnvironment::push(state, a);
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    // A full collection has to come before the second run. If the environment were still alive,
    // the chunk would find x at 1 and return 2.
    ASSERT_TRUE(ioMCollectGarbage(state, LUA_GCCOLLECT));
    lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
    ASSERT_TRUE(ioMGuardedCall(state, 0, 1, message)) << message.toStdString();
    EXPECT_EQ(lua_tointeger(state, -1), 1) << "the collected environment is gone: x starts again in the proxy";
    lua_pop(state, 1);
    // Releases the registry reference that kept the chunk and its proxy alive between the two
    // runs.
    luaL_unref(state, LUA_REGISTRYINDEX, chunk);
}

// --- Property tables and captured variables

TEST(SandboxProperties, MapsAndTablesConvertBothWays)
{
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    const QUuid env = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);

    // The date has no Lua counterpart here, so field e stays nil. The number 7 must arrive as a
    // Lua integer and not as a float, which would print as 7.0.
    IoMPropertyMap map{{"a", true}, {"b", 7}, {"c", 2.5}, {"d", QString("text")}, {"e", QDate(2020, 1, 1)}};
    IoMEnvironment::push(state, env);
    IoMProperties::toLua(state, map);
    lua_setfield(state, -2, "p");
    lua_pop(state, 1);
    EXPECT_EQ(sandboxEval(state, env, "return tostring(p.a) .. math.type(p.b) .. p.b .. p.c .. p.d .. tostring(p.e)"),
              "trueinteger72.5textnil");

    struct Case
    {
        const char *table;
        // Bit mask of accepted value types. In the cases, 4 alone lets a number in, 8 alone does
        // not, and 28 (16 + 8 + 4) turns down a boolean.
        int permitted;
        std::map<QString, QVariant> expected;
        std::vector<std::string> logged;
    };
    const std::string unsupported = "Unsupported value set for key %1 in property table. %2 values are not "
                                    "permitted in this case.";
    // Fills in the key and the type name and adds the prefix, so the result is the whole logged
    // line.
    const auto unsupportedText = [&](const char *key, const char *type) {
        return "ctx: " + QString::fromStdString(unsupported).arg(key, type).toStdString();
    };
    // A string that reads as a number counts as a number, so '42' under mask 8 is reported as
    // Number. 16777217 comes back as 16777216 because it passes through a single-precision float.
    // In the table that holds itself, the entry me is refused while a beside it is kept: one bad
    // entry does not discard the rest.
    const Case cases[] = {
        {"{host = 'h', port = 80, secure = true, [1] = 's'}", 28, {{"host", "h"}, {"port", 80.0}},
         {unsupportedText("secure", "Boolean"), "ctx: Only string keys are allowed in a property table."}},
        {"{n = '42'}", 8, {}, {unsupportedText("n", "Number")}},
        {"{n = 16777217}", 4, {{"n", 16777216.0}}, {}},
        {"{f = print}", 30, {},
         {"ctx: Invalid value set for key f in property table. Each value must be of type boolean, number, "
          "string, table or nil."}},
        {"(function() local t = {a = 1} t.me = t return t end)()", 30, {{"a", 1.0}},
         {unsupportedText("me", "Table")}},
        {"'nope'", 30, {}, {"ctx: A property table is expected but the value passed in is not a table."}},
    };
    for (const Case &c : cases) {
        LogCapture log;
        const std::string code = std::string("return ") + c.table;
        ASSERT_EQ(luaL_loadstring(state, code.c_str()), LUA_OK);
        ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
        // fromLua for property tables gets its prefix complete with colon and space. The
        // captured-variable calls in the next test pass a bare "ctx" and the colon is added for
        // them.
        const IoMPropertyMap read = IoMProperties::fromLua(state, -1, c.permitted, "ctx: ", false);
        lua_pop(state, 1);
        EXPECT_EQ(read, c.expected) << c.table;
        // Table walks have no fixed order.
        std::vector<std::string> texts = log.texts();
        std::vector<std::string> logged = c.logged;
        std::sort(texts.begin(), texts.end());
        std::sort(logged.begin(), logged.end());
        EXPECT_EQ(texts, logged) << c.table;
    }
    // Nested tables come back as nested maps; a deep chain stops at the bound.
    ASSERT_EQ(luaL_loadstring(state, "local t = {} local c = t for i = 1, 100 do c.n = {} c = c.n end "
                                     "return {inner = {x = 'y'}, deep = t}"),
              LUA_OK);
    // The result holds two tables: a small one under inner, and under deep a chain of 100 tables
    // linked by the key n.
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
    LogCapture log;
    const IoMPropertyMap nested = IoMProperties::fromLua(state, -1, 30, "ctx: ", true);
    lua_pop(state, 1);
    EXPECT_EQ(nested.at("inner").value<IoMPropertyMap>(), (IoMPropertyMap{{"x", "y"}}));
    // One message comes out of 100 links: the first table past the bound is refused, and nothing
    // beneath it is visited.
    EXPECT_EQ(log.texts(), std::vector<std::string>{unsupportedText("n", "Table")});

    // A table reached twice without a cycle is read at both places.
    ASSERT_EQ(luaL_loadstring(state, "local t = {a = 1} return {headers = t, other = {x = t}}"), LUA_OK);
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
    // The cycle check may not simply refuse each table it has met before: t appears under headers
    // and again under other.x, and both must be filled. Only a table that contains itself is
    // turned down, as in the case with the key me.
    const IoMPropertyMap shared = IoMProperties::fromLua(state, -1, 30, "ctx: ", false);
    lua_pop(state, 1);
    const IoMPropertyMap inner{{"a", 1.0}};
    // The count is asserted first because at throws on a missing key, which would end the test
    // with an exception instead of this message.
    ASSERT_EQ(shared.count("headers"), 1u);
    EXPECT_EQ(shared.at("headers").value<IoMPropertyMap>(), inner);
    ASSERT_EQ(shared.count("other"), 1u);
    const IoMPropertyMap other = shared.at("other").value<IoMPropertyMap>();
    ASSERT_EQ(other.count("x"), 1u);
    EXPECT_EQ(other.at("x").value<IoMPropertyMap>(), inner);
    // The capture opened for the deep chain is still running, so its single message is still in
    // the list.
    EXPECT_EQ(log.texts(), std::vector<std::string>{unsupportedText("n", "Table")}) << "nothing more logged";
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST(SandboxProperties, CapturedVariablesResolveConvertAndExtend)
{
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    TriggerValue integer, real, text, address;
    integer.setInteger(12, 255);
    // The argument is fixed point with 65536 to the unit: 3 * 32768 is 98304, and 98304 / 65536
    // gives the 1.5 expected below.
    real.setReal(3 * 32768);
    text.setString("t");
    // The high byte comes first in the text form: 0xC0 is 192, 0xA8 is 168, then 0 and 1.
    address.setIpAddress(0xC0A80001);
    const TriggerValueList captured{integer, real, text};
    // Builds a reference to a captured variable: a position in the list, counted from 0, and the
    // type it was assigned with. Type 2 fits both the integer and the real below, 3 fits the
    // address and 4 the text.
    const auto variable = [](int index, int type) {
        IoMVariable v;
        v.variableIndex = qint16(index);
        v.variableType = quint32(type);
        return QVariant::fromValue(v);
    };
    struct Case
    {
        QVariant value;
        TriggerValueList list;
        const char *expected; // tostring of the field, or nil
        const char *logged;
    };
    // A reference that cannot be resolved leaves the field nil and logs one line. Index 3 is out
    // of range because the list holds three values, at 0 to 2. Type 1 fails on the real value,
    // which type 2 accepts.
    const Case cases[] = {
        {variable(0, 2), captured, "12", nullptr},
        {variable(1, 1), captured, "nil", "ctx: Type mismatch in variable assigned to k."},
        {variable(1, 2), captured, "1.5", nullptr},
        {variable(2, 4), captured, "t", nullptr},
        {variable(0, 3), {address}, "192.168.0.1", nullptr},
        {variable(0, 4), {address}, "nil", "ctx: Type mismatch in variable assigned to k."},
        {variable(3, 1), captured, "nil", "ctx: Variable assigned to k out of range."},
    };
    for (const Case &c : cases) {
        LogCapture log;
        IoMProperties::toLuaResolved(state, {{"k", c.value}}, c.list, "ctx");
        lua_getfield(state, -1, "k");
        EXPECT_STREQ(luaL_tolstring(state, -1, nullptr), c.expected);
        // Three slots go: the table from toLuaResolved, the field k, and the text that
        // luaL_tolstring pushes besides returning it. The text must be compared before this, since
        // Lua may free it once it is off the stack.
        lua_pop(state, 3);
        EXPECT_EQ(log.texts(), c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }

    const std::string invalidKey =
        "ctx: Invalid key detected and ignored. A variables array expects integer keys 1, 2, 3, etc.";
    const std::string invalidValue = "ctx: Value at index 2 is not valid. Values for an array of captured "
                                     "variables must be of type Variant, number, string or boolean.";
    struct ArrayCase
    {
        const char *array;
        size_t count;
        std::vector<std::string> logged;
    };
    // Reading goes on only while the keys follow each other without a gap. In {10, nil, 30} key 3
    // turns up where 2 is due, so 10 alone is kept. In {10, {}, 30} the table at index 2 is
    // refused, key 3 is then out of step too, and both messages appear in that order.
    for (const ArrayCase &c : {ArrayCase{"{10, 'a', true}", 3, {}}, ArrayCase{"{10, nil, 30}", 1, {invalidKey}},
                               ArrayCase{"{10, {}, 30}", 1, {invalidValue, invalidKey}}}) {
        LogCapture log;
        ASSERT_EQ(luaL_loadstring(state, (std::string("return ") + c.array).c_str()), LUA_OK);
        ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
        const TriggerValueList values = IoMCapturedVariables::fromLua(state, -1, "ctx");
        lua_pop(state, 1);
        ASSERT_EQ(values.size(), c.count) << c.array;
        EXPECT_EQ(values[0].rawValue(), 10);
        // A plain Lua number carries no range of its own and is given 255.
        EXPECT_EQ(values[0].range(), 255);
        if (c.count == 3) {
            EXPECT_STREQ(values[1].text(), "a");
            // A boolean is stored as a number, true as 1, with -1 as its range.
            EXPECT_EQ(values[2].rawValue(), 1);
            EXPECT_EQ(values[2].range(), -1);
        }
        EXPECT_EQ(log.texts(), c.logged) << c.array;
    }

    // Variants go out and come back as copies; leaving out the last value.
    IoMCapturedVariables::toLua(state, {integer, text, address}, true);
    EXPECT_EQ(lua_rawlen(state, -1), 2u);
    const TriggerValueList back = IoMCapturedVariables::fromLua(state, -1, "ctx");
    lua_pop(state, 1);
    // Asserted, because the two lines that follow index into the list.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0].equals(integer));
    EXPECT_TRUE(back[1].equals(text));

    TriggerValue one, two, three, five;
    one.setInteger(1, 255);
    two.setInteger(2, 255);
    three.setInteger(3, 255);
    five.setInteger(5, 255);
    // extends asks whether the second list is a prefix of the first. {1, 5} differs from {1, 2} at
    // the second value, {1} is too short, and an empty list is a prefix of whatever it is compared
    // with.
    EXPECT_TRUE(IoMCapturedVariables::extends({one, two, three}, {one, two}));
    EXPECT_FALSE(IoMCapturedVariables::extends({one, five}, {one, two}));
    EXPECT_FALSE(IoMCapturedVariables::extends({one}, {one, two}));
    EXPECT_TRUE(IoMCapturedVariables::extends({one}, {}));
}

TEST(SandboxProperties, ReadOnlyTablesRefuseWritesOnlyAtTheTop)
{
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    const QUuid env = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
    IoMEnvironment::push(state, env);
    ASSERT_EQ(luaL_loadstring(state, "return {10, 20, inner = {}}"), LUA_OK);
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
    makeReadOnlyTable(state, -1, "condition properties");
    // makeReadOnlyTable leaves its guard table on top of the source, so the stack holds
    // environment, source, guard. The field is therefore set at -3, which pops the guard, and two
    // slots remain.
    lua_setfield(state, -3, "ro");
    lua_pop(state, 2);
    EXPECT_EQ(sandboxEval(state, env, "ro.x = 1"), "error: test:1: Attempt to modify read only table \"condition properties\"");
    // Length and indexing reach the source table, but pairs walks the guard table, which has no
    // entries of its own. The parts are 2, 0 and 20, joined to 2020.
    EXPECT_EQ(sandboxEval(state, env, "local n = 0 for _ in pairs(ro) do n = n + 1 end return #ro .. n .. ro[2]"),
              "2020");
    // The inner table is handed out as it is, so a write to it succeeds and can be read back.
    EXPECT_EQ(sandboxEval(state, env, "ro.inner.y = 5 return ro.inner.y"), "5");
}

// --- Script files and require

class SandboxFiles : public ::testing::Test
{
protected:
    // Lays out one file for each outcome of the loader: plain, enciphered, without a return value,
    // with a wrong suffix, with a syntax error, failing at run time, and lying outside the module
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folder = root.path() + "/module";
        QDir().mkpath(folder);
        // runs counts how often the file is executed, which tells a cached module from one that
        // ran twice.
        sandboxWrite(folder + "/lib/util.lua", "runs = (runs or 0) + 1 return { answer = 42 }");
        sandboxWrite(folder + "/lib/secret.lua.dat", "return 'deciphered'", true);
        sandboxWrite(folder + "/empty.lua", "ran_empty = true");
        sandboxWrite(folder + "/util.dat", "return 1");
        sandboxWrite(folder + "/broken.lua", "return = 1");
        sandboxWrite(folder + "/fails.lua", "error('inside', 0)");
        // Lies beside the module folder, not in it. Were it ever executed, it would leave the
        // global escaped behind.
        sandboxWrite(root.path() + "/outside.lua", "escaped = true return 'outside'");
        // The name of the link is inside the folder and its target outside, so a check of the name
        // alone would let it through.
        QFile::link(root.path() + "/outside.lua", folder + "/link.lua");
        // The folders of these sources decide the search path of require. The two in lib add lib
        // once, and the one that leads upwards adds nothing.
        record.package.sources = {"lib/util.lua", "lib/secret.lua.dat", "../up/x.lua"};
    }

    // Gives a fresh environment with its own require and package, both tied to the returned id.
    // Each push leaves one value above the environment table, and lua_setfield takes it off again.
    QUuid environment(lua_State *state)
    {
        const QUuid id = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
        IoMEnvironment::push(state, id);
        IoMScriptLoader::pushRequire(state, folder, id);
        lua_setfield(state, -2, "require");
        IoMScriptLoader::pushPackageTable(state, &record, id);
        lua_setfield(state, -2, "package");
        lua_pop(state, 1);
        return id;
    }

    // Deletes its whole tree when the fixture is destroyed, so no test sees files of another.
    QTemporaryDir root;
    QString folder;
    IoModule record;
};

TEST_F(SandboxFiles, CompileCheckAndChunkLoading)
{
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    struct Case
    {
        QString path;
        bool enciphered;
        const char *error;
    };
    // A folder does exist, so it gets the message about the format and not the one about a missing
    // file. lib/util.lua passes as a plain file but is refused when it is declared enciphered.
    const Case cases[] = {
        {folder + "/lib/util.lua", false, ""},
        {folder + "/lib/secret.lua.dat", true, ""},
        {folder + "/missing.lua", false, "File could not be found"},
        {folder + "/util.dat", true, "File must be in the .lua format"},
        {folder + "/lib/util.lua", true, "File must be in the .lua format"},
        {folder + "/lib", false, "File must be in the .lua format"},
        {folder + "/broken.lua", false, "Failed to load broken: broken:1: unexpected symbol near '='"},
    };
    for (const Case &c : cases) {
        QByteArray bytes;
        QString error;
        // The last argument is the chunk name. It shows twice in a syntax error, once from the
        // loader's own text and once from Lua's position, as in "Failed to load broken:
        // broken:1:".
        const bool ok = IoMScriptLoader::compileCheck(c.path, c.enciphered, state, bytes, error, "broken");
        // An empty expected error stands for success. The bytes are filled exactly when the check
        // succeeds.
        EXPECT_EQ(ok, !*c.error) << c.path.toStdString();
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(bytes.isEmpty(), !ok);
        EXPECT_EQ(lua_gettop(state), 0);
    }
    // Lua's own message is the reference interpreter's for the same source.
    for (const char *source : {"return = 1", "local x = 'unfinished", "for i = 1 do end", "x = }"}) {
        sandboxWrite(folder + "/same.lua", source);
        QProcess lua;
        // The = in front of the name makes Lua use it unchanged, so the interpreter's messages
        // begin with "same:1:" like those of compileCheck. Mode t restricts load to source text.
        lua.start("lua5.3", {"-e", "local _, e = load(io.read('a'), '=same', 't') io.write(e)"});
        ASSERT_TRUE(lua.waitForStarted(10000)) << "lua5.3 comes from install-deps.sh";
        lua.write(source);
        // The script reads to the end of its input, so without closing the channel it would wait
        // for more and never finish.
        lua.closeWriteChannel();
        ASSERT_TRUE(lua.waitForFinished(10000));
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(IoMScriptLoader::compileCheck(folder + "/same.lua", false, state, bytes, error, "same"));
        EXPECT_EQ(error.toStdString(), "Failed to load same: " + lua.readAllStandardOutput().toStdString());
    }
    // A precompiled chunk is refused, plain or enciphered.
    ASSERT_EQ(luaL_loadstring(state, "return 1"), LUA_OK);
    QByteArray binary;
    // lua_dump leaves the function on the stack, hence the pop after it. The final 0 keeps the
    // debug information in the dump.
    lua_dump(
        state,
        [](lua_State *, const void *data, size_t size, void *out) {
            // May be called several times with successive pieces, so the data is appended.
            // Returning 0 tells Lua to go on.
            static_cast<QByteArray *>(out)->append(static_cast<const char *>(data), int(size));
            return 0;
        },
        &binary, 0);
    lua_pop(state, 1);
    sandboxWrite(folder + "/binary.lua", binary);
    sandboxWrite(folder + "/binary2.lua.dat", binary, true);
    // The enciphered copy has to give the same message as the plain one, which shows that the ban
    // on binary chunks holds for the deciphered bytes too.
    for (const auto &[name, enciphered] : {std::make_pair("/binary.lua", false), std::make_pair("/binary2.lua.dat", true)}) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(IoMScriptLoader::compileCheck(folder + name, enciphered, state, bytes, error, "bin"));
        EXPECT_EQ(error.toStdString(), "Failed to load bin: attempt to load a binary chunk (mode is 't')");
    }
}

TEST_F(SandboxFiles, RequireFindsFilesInsideTheFolderOnly)
{
    // The module folder always comes first. After it each source folder adds its own patterns; lib
    // gets the .lua.dat pattern as well, as it holds an enciphered source. Without a record only
    // the first two patterns remain.
    EXPECT_EQ(IoMScriptLoader::packagePath(&record).toStdString(), "?;?.lua;lib/?;lib/?.lua;lib/?.lua.dat");
    EXPECT_EQ(IoMScriptLoader::packagePath(nullptr).toStdString(), "?;?.lua");
    IoMRuntimeModule module(1, QString());
    lua_State *state = module.state();
    const QUuid a = environment(state);
    const QUuid b = environment(state);
    // The parts are 42, 42 and 1. The second require returns the stored result, so the file ran
    // once and runs is still 1.
    EXPECT_EQ(sandboxEval(state, a, "return require('lib.util').answer .. require('lib.util').answer .. runs"), "42421");
    EXPECT_EQ(sandboxEval(state, b, "return require('lib.util').answer .. runs"), "421") << "loaded tables are per environment";
    EXPECT_EQ(sandboxEval(state, a, "return require('lib.secret')"), "deciphered");
    // A file that returns nothing makes require yield true, and so does the stored result on the
    // second call. The third true is the global the file sets in the environment of its caller.
    EXPECT_EQ(sandboxEval(state, a, "return tostring(require('empty')) .. tostring(require('empty')) .. tostring(ran_empty)"),
              "truetruetrue");
    const std::string prefix = "error: require \"";
    struct Case
    {
        const char *code;
        std::string expected;
    };
    // Names with .. or a slash are refused before a search starts. A search that finds nothing
    // lists its candidates in path order. link.lua and ../outside.lua do exist on disk, but they
    // lead out of the folder and are reported like missing files, even when the script has set
    // package.path itself.
    const Case cases[] = {
        {"return require('util')", prefix + "util\": The module could not be compiled [File must be in the .lua format]"},
        {"return require('fails')", prefix + "fails\": Error while running compiled Lua code [inside]"},
        {"return require('broken')",
         prefix + "broken\": The module could not be compiled [Failed to load broken.lua: broken.lua:1: unexpected "
                  "symbol near '=']"},
        {"return require('nothere')", prefix + "nothere\": Module not found: \r\n\tno file nothere\r\n\tno file "
                                               "nothere.lua\r\n\tno file lib/nothere\r\n\tno file lib/nothere.lua"
                                               "\r\n\tno file lib/nothere.lua.dat"},
        {"return require('../outside')", prefix + "../outside\": a module name may not hold a path"},
        {"return require('/etc/passwd')", prefix + "/etc/passwd\": a module name may not hold a path"},
        {"return require('a\\\\b')", prefix + "a\\b\": a module name may not hold a path"},
        {"return require('link')", prefix + "link\": Module not found: \r\n\tno file link\r\n\tno file "
                                            "link.lua\r\n\tno file lib/link\r\n\tno file lib/link.lua\r\n\tno file "
                                            "lib/link.lua.dat"},
        {"package.path = '../?.lua' return require('outside')",
         prefix + "outside\": Module not found: \r\n\tno file ../outside.lua"},
        {"package.path = '/tmp/?.lua' return require('x')", prefix + "x\": Module not found: \r\n\tno file /tmp/x.lua"},
        {"package = nil return require('x')",
         prefix + "x\": package.path not found or not a string, nothing to search"},
    };
    // The cases share environment b, so their order matters: the last three replace package.path
    // or package for good, and a case that relies on the default path has to stand before them.
    for (const Case &c : cases)
        EXPECT_EQ(sandboxEval(state, b, c.code), c.expected) << c.code;
    // outside.lua sets escaped as its first act, so nil proves that no case above ran it.
    EXPECT_EQ(sandboxEval(state, b, "return tostring(escaped)"), "nil");
    EXPECT_EQ(lua_gettop(state), 0);
}

// --- Module and instance execution

class SandboxProject : public TriggerProject
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        TriggerProject::SetUp();
        folder = root.path() + "/module";
        QDir().mkpath(folder);
    }

    // Adds a module to the project and returns its id. The name Sand turns up again in the names
    // of unnamed instances and as the chunk name in error positions. The API version selects the
    // interface its scripts get.
    Archive::ObjectId addModule(SoftwareVersion api)
    {
        auto *module = new IoModule;
        module->name = "Sand";
        module->package.ioModuleApiVersion = api;
        module->package.version = SoftwareVersion(1, 2, 3);
        module->package.controllerApiVersion = 1;
        module->settings["colour"] = QString("red");
        // power is the one status declared, so set_status and get_status with another key, such as
        // volume, are refused and logged.
        module->configuration.instanceStatusVariables = {{"power", "Power", 0}};
        return add(IoModule::ARRAY_ID, module);
    }

    // With an empty name the instance is shown under the module's name and its user number, here
    // "Sand 4".
    Archive::ObjectId addInstance(Archive::ObjectId module, const QString &name)
    {
        auto *instance = new IoMInstance;
        instance->ioModuleId = quint32(module);
        instance->userId = UserObjectId(4, name);
        instance->properties["port"] = 80;
        return add(IoMInstance::ARRAY_ID, instance);
    }

    QTemporaryDir root;
    QString folder;
};

TEST_F(SandboxProject, ModuleAndInstancesRunInTheirOwnEnvironments)
{
    LogCapture log;
    const auto moduleId = addModule(SoftwareVersion(2, 2, 0));
    const auto first = addInstance(moduleId, QString());
    const auto second = addInstance(moduleId, "Second");
    IoMStatusStore store;
    {
        // Leaving this block destroys the instances in reverse order and then the module, which
        // calls their cleanup handlers. The log is declared outside so that it catches those
        // messages too.
        IoMRuntimeModule module(moduleId, folder);
        // initialize and initialise are one member under two spellings: 5 written to the first is
        // read from the second below. secret is an ordinary global of the module script, there to
        // show that an instance script does not see it.
        ASSERT_TRUE(module.runScript("module.shared_table.x = 'shared' secret = 1 "
                                     "module.cleanup = function() error('module done', 0) end "
                                     "module.initialize = 5 kept = module",
                                     false));
        EXPECT_EQ(sandboxEval(module.state(), module.environmentId(),
                              "return module.initialise .. module:property('colour') .. tostring(module:property('x'))"),
                  "5rednil");
        // Scripts may fill shared_table but not replace it, since module and instances have to go
        // on sharing the same table.
        EXPECT_EQ(sandboxEval(module.state(), module.environmentId(), "module.shared_table = {}"),
                  "error: test:1: no writable member 'shared_table'");
        EXPECT_EQ(sandboxEval(module.state(), module.environmentId(), "return getmetatable(module)"), "Module");
        IoMRuntimeInstance one(first, module.state(), folder, &store);
        IoMRuntimeInstance two(second, module.state(), folder, &store);
        // The first line of the script collects what an instance can see; secret comes out as nil
        // because it belongs to the module's environment. volume is refused both ways, so status
        // becomes "on" followed by "nil".
        ASSERT_TRUE(one.runScript("seen = module.shared_table.x .. '|' .. instance.name .. '|' .. module.api_version "
                                  ".. '|' .. module.version .. '|' .. tostring(secret) .. '|' .. instance:property('port') "
                                  "instance.cleanup = function() error('instance done', 0) end "
                                  "instance:set_status('power', 'on') instance:set_status('volume', '3') "
                                  "status = instance:get_status('power') .. tostring(instance:get_status('volume')) "
                                  "module.shared_table.one = instance",
                                  false, &module));
        // seen was set by the first instance in its own environment, so it is nil here although
        // both instances share one Lua state.
        ASSERT_TRUE(two.runScript("seen = instance.name .. tostring(seen)", false, &module));
        EXPECT_EQ(sandboxEval(module.state(), one.environmentId(), "return seen"),
                  "shared|Sand 4|2.2.0|1.2.3|nil|80");
        EXPECT_EQ(sandboxEval(module.state(), one.environmentId(), "return status"), "onnil");
        EXPECT_EQ(sandboxEval(module.state(), two.environmentId(), "return seen"), "Secondnil");
        EXPECT_TRUE(log.contains(5, 2, "instance:set_status called on Sand 4 with invalid key volume"));
        EXPECT_TRUE(log.contains(5, 2, "instance:get_status called on Sand 4 with invalid key volume"));
        // An accepted status waits in the store under the object id of the instance, not under its
        // user number.
        EXPECT_EQ(store.pending().at(int32_t(first)).at("power"), "on");
        // Level 0 keeps Lua from adding a position, so the message is the bare word late. The
        // refused write to nothing shows the usual form with "Sand:1:".
        EXPECT_FALSE(module.runScript("error('late', 0)", false));
        EXPECT_TRUE(log.contains(5, 2, "Error while running module Lua script for IO module Sand [late]"));
        ASSERT_TRUE(one.runScript("instance.nothing = 1", false, &module) == false);
        EXPECT_TRUE(log.contains(5, 2,
                                 "Error while running instance Lua script for IO module Sand [Sand:1: no writable "
                                 "member 'nothing']"));
    }
    // Taken after the block has ended, when both cleanup messages have been logged.
    const auto texts = log.texts();
    // Gives the position of a line in the log, or the number of lines when it is absent.
    const auto at = [&texts](const std::string &text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    // The instance must be cleaned up before its module. A missing line yields the list size, so
    // the check after this one makes sure that the module line exists, and with it this comparison
    // proves that the instance line came earlier.
    EXPECT_LT(at("Error calling Module cleanup handler: instance done"), at("Error calling Module cleanup handler: module done"));
    EXPECT_LT(at("Error calling Module cleanup handler: module done"), long(texts.size()));
}

TEST_F(SandboxProject, ARunErrorThatIsNoTextIsLoggedEmpty)
{
    LogCapture log;
    IoMRuntimeModule module(addModule(SoftwareVersion(2, 4, 0)), folder);
    EXPECT_FALSE(module.runScript("error({})", false));
    EXPECT_FALSE(module.runScript("error(12, 0)", false));
    // A table used as an error has no text and leaves the brackets empty. The number 12 converts
    // to text and is shown.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Error while running module Lua script for IO module Sand []",
                                                     "Error while running module Lua script for IO module Sand [12]"}));
}

TEST_F(SandboxProject, OlderModulesSeeTheInstanceAsModule)
{
    // Before the 2.0.0 release, and that includes its release candidate, an instance script finds
    // itself under the name module and has no global instance.
    for (const SoftwareVersion version : {SoftwareVersion(1, 0, 0), SoftwareVersion(2, 0, 0, SoftwareVersion::RC)}) {
        const auto moduleId = addModule(version);
        const auto instanceId = addInstance(moduleId, "Old");
        IoMRuntimeModule module(moduleId, folder);
        IoMRuntimeInstance instance(instanceId, module.state(), folder, nullptr);
        // The parts are "Old", "nil" and 80. Both the name and port belong to the instance, which
        // shows what module refers to here.
        ASSERT_TRUE(instance.runScript("seen = module.name .. tostring(instance) .. module:property('port')", false, &module));
        EXPECT_EQ(sandboxEval(module.state(), instance.environmentId(), "return seen"), "Oldnil80");
    }
}

TEST_F(SandboxProject, NamespacesFollowTheRegistrationTableByVersion)
{
    IoMRuntimeModule bare(1, QString());
    lua_State *state = bare.state();
    lua_pushglobaltable(state);
    std::vector<std::string> names;
    // Each registered version must have its table among the state's own globals. The name joins
    // the three version numbers without dots, so 2.2.1 becomes iomodulesV221.
    for (const SoftwareVersion &version : IoMNamespaces::versions()) {
        names.push_back(IoMNamespaces::name(version).toStdString());
        EXPECT_EQ(lua_getfield(state, -1, names.back().c_str()), LUA_TTABLE) << names.back();
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"iomodulesV100", "iomodulesV200", "iomodulesV210", "iomodulesV220",
                                               "iomodulesV221", "iomodulesV230", "iomodulesV240"}));
    // Builds a signature from the first two letters of each class, with a dash for one that is
    // absent. In 1.0.0 the two instance classes do not exist, which gives "Mo--TrCoAc".
    const char *classes = "local out = '' for _, n in ipairs{'Module', 'InstanceEnvModule', 'Instance', 'Trigger', "
                          "'Condition', 'Action'} do out = out .. (iomodules[n] and n:sub(1, 2) or '-') end "
                          "return out";
    struct Case
    {
        SoftwareVersion version;
        const char *code;
        const char *expected;
    };
    const Case cases[] = {
        {SoftwareVersion(1, 0, 0), classes, "Mo--TrCoAc"},
        {SoftwareVersion(2, 0, 0), classes, "MoInInTrCoAc"},
        {SoftwareVersion(2, 4, 0), classes, "MoInInTrCoAc"},
        {SoftwareVersion(2, 2, 0), "return tostring(iomodules.rdm)", "nil"},
        {SoftwareVersion(2, 5, 0), "return tostring(iomodules)", "nil"},
        {SoftwareVersion(2, 1, 0), "return tostring(getmetatable(iomodules.Trigger))", "Trigger"},
        {SoftwareVersion(2, 1, 0), "iomodules.Trigger.fire = 1", "error: "},
    };
    for (const Case &c : cases) {
        const QUuid id = IoMEnvironment::create(state, c.version, 1);
        const std::string result = sandboxEval(state, id, c.code);
        // For a refused write only the start of the result is compared; the other cases have to
        // match in full.
        if (std::strcmp(c.expected, "error: ") == 0)
            EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
        else
            EXPECT_EQ(result, c.expected) << c.version.toStdString(true) << " " << c.code;
    }
    // Environments copy the namespace of their version; the release kind
    // does not enter the name.
    for (const char *name : {"iomodulesV100", "iomodulesV240"}) {
        // Puts its own name into the shared namespace table as a mark. This has to happen before
        // the environments below are created, because they copy the table at that moment; the mark
        // then tells which namespace a copy came from.
        lua_getglobal(state, name);
        lua_pushstring(state, name);
        lua_setfield(state, -2, "probe");
        lua_pop(state, 1);
    }
    const std::pair<SoftwareVersion, const char *> sources[] = {
        {SoftwareVersion(1, 0, 0), "iomodulesV100"},
        {SoftwareVersion(2, 4, 0), "iomodulesV240"},
        {SoftwareVersion(2, 4, 0, SoftwareVersion::RC), "iomodulesV240"}};
    for (const auto &source : sources)
        EXPECT_EQ(sandboxEval(state, IoMEnvironment::create(state, source.first, 1), "return iomodules.probe"),
                  source.second);
    EXPECT_EQ(lua_gettop(state), 0);

    // Objects carry every member whatever the module's version.
    const auto moduleId = addModule(SoftwareVersion(2, 1, 0));
    const auto instanceId = addInstance(moduleId, "Old");
    IoMRuntimeModule module(moduleId, folder);
    // The script stores its findings in globals, since runScript reports only success. pcall turns
    // the refused write to shared_table into a value that can be checked.
    ASSERT_TRUE(module.runScript(R"(
local f = function() end
module.initialize = f
same = module.initialise == f
refused = not pcall(function() module.shared_table = {} end)
)", false));
    EXPECT_EQ(sandboxEval(module.state(), module.environmentId(), "return tostring(same) .. tostring(refused)"),
              "truetrue");
    IoMRuntimeInstance instance(instanceId, module.state(), folder, nullptr);
    // From 2.0.0 on module is the real module, so the name is Sand and not Old. The parts are
    // "Sand", "2.1.0" and "function".
    ASSERT_TRUE(instance.runScript("seen = module.name .. module.api_version .. type(instance.set_status)", false,
                                   &module));
    EXPECT_EQ(sandboxEval(module.state(), instance.environmentId(), "return seen"), "Sand2.1.0function");
}

// --- Hostile module code: each case runs in a child process, so that a
// crash would show as a failed case instead of ending the suite.

struct SandboxHostileCase
{
    // Used as the suffix of the test name, so it must be unique and consist of letters, digits or
    // underscores.
    const char *name;
    // Runs first, in the module's environment; left empty when the instance script does all the
    // work.
    const char *moduleScript;
    // Runs in one of two instances that share the Lua state.
    const char *instanceScript;
    const char *logged; // part of one logged line
};

// Holds one life cycle that all cases go through. The body is a method and not the test itself, so
// that it can be run as the statement of a death test.
class SandboxHostile : public SandboxProject, public ::testing::WithParamInterface<SandboxHostileCase>
{
protected:
    // Runs the module script, a well-behaved bystander and then the hostile instance, and sends
    // the latter a broadcast. Afterwards the bystander must work as before, the expected line must
    // be in the log, and the same module must start afresh.
    void runHostile()
    {
        // Some expected texts come from the system, such as "Operation not permitted", and would
        // be translated under another locale. setlocale changes the running process; the
        // environment variable covers later lookups.
        qputenv("LC_ALL", "C");
        std::setlocale(LC_ALL, "C");
        sandboxWrite(folder + "/util.lua", "return 1");
        sandboxWrite(folder + "/loops.lua", "while true do end");
        // Each round keeps another string of about 100000 bytes, so a cap of 16 MiB (16777216
        // bytes) is reached within some 168 rounds.
        sandboxWrite(folder + "/grows.lua", "local t = {} while true do t[#t + 1] = string.rep('x', 100000) .. #t end");
        sandboxWrite(folder + "/itself.lua", "return require('itself')");
        LogCapture log;
        const SandboxHostileCase &c = GetParam();
        const auto moduleId = addModule(SoftwareVersion(2, 4, 0));
        const auto hostileId = addInstance(moduleId, "Hostile");
        const auto bystanderId = addInstance(moduleId, "Bystander");
        IoMLuaLimits limits;
        limits.callBudget = std::chrono::milliseconds(300);
        // Equals 16384 KiB, the figure in the expected messages. The budget of 300 ms appears
        // there in the same way, so both limits have to change together with the table of cases.
        limits.memoryCap = 16u * 1024u * 1024u;
        IoMStatusStore store;
        {
            IoMRuntimeModule module(moduleId, folder, limits);
            // The result is not asserted, here or for the hostile instance, because many of these
            // scripts are meant to fail. What counts is the logged line.
            module.runScript(c.moduleScript, false);
            // Created before the hostile instance and outlives it, so it can be checked after the
            // other has run, failed and been destroyed.
            IoMRuntimeInstance bystander(bystanderId, module.state(), folder, &store);
            ASSERT_TRUE(bystander.runScript("count = 0", false, &module));
            {
                IoMRuntimeInstance hostile(hostileId, module.state(), folder, &store);
                hostile.runScript(c.instanceScript, false, &module);
                TriggerValue value, receiver;
                value.setInteger(1, 255);
                receiver.setInteger(int32_t(hostileId), -1);
                // The payload comes first and the id of the instance last. The broadcast is sent
                // even if the script failed, so a handler that was set before the failure is still
                // called.
                hostile.broadcast({value, receiver});
            }
            // The other instance is untouched and its state serves on.
            EXPECT_EQ(sandboxEval(module.state(), bystander.environmentId(),
                                  "count = count + 1 return count .. string.upper('a') .. ('b'):upper() .. "
                                  "type(io.write) .. tostring(getmetatable(''))"),
                      "1ABfunctionfalse");
        }
        // Searched after the module is gone, because some cases log their line only from its
        // cleanup handler.
        bool found = false;
        for (const std::string &text : log.texts())
            found |= text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
        if (!found) // the child's standard error is what the parent shows
            std::fprintf(stderr, "%s not in %s\n", c.logged, ::testing::PrintToString(log.texts()).c_str());
        // The scripts use these as relative file names, so a file that was opened in spite of the
        // refusal would lie in the working directory. 12 is the number passed to io.output, read
        // as a name.
        EXPECT_FALSE(QFile::exists("sandbox_probe.txt"));
        EXPECT_FALSE(QFile::exists("12"));
        // The module starts again.
        IoMRuntimeModule again(moduleId, folder, limits);
        // The first module has been destroyed by now. Time and memory used up by its scripts must
        // not count against this one, although the limits are the same.
        ASSERT_TRUE(again.runScript("module.shared_table.ok = 1", false));
        EXPECT_EQ(sandboxEval(again.state(), again.environmentId(), "return module.shared_table.ok"), "1");
    }
};

// The assertions of runHostile fail in the child, where the parent does not see them, so the
// outcome travels as the exit code: 1 after a failure, 0 otherwise.
TEST_P(SandboxHostile, TheModuleGetsItsErrorAndEverythingElseRunsOn)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child starts the test program anew and comes back to this
    // statement, so SetUp runs in both processes. _Exit ends the child at once, without running
    // the fixture's teardown. The empty pattern puts no condition on the standard error.
    EXPECT_EXIT(
        {
            runHostile();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A refused io call returns nil, a message and the error number 1, which the scripts test as a and
// c. Scripts that end in error with level 0 log a word of their own, which proves that they passed
// each check before it. The cases that swallow errors wrap endless work in pcall, so the limit has
// to end the script even though its error is caught. BacktrackingPattern spends its time inside a
// single library call, where a check between Lua instructions would not be reached.
INSTANTIATE_TEST_SUITE_P(
    Sandbox, SandboxHostile,
    ::testing::Values(
        SandboxHostileCase{"FailingFinaliser", "",
                           "setmetatable({}, {__gc = function() error('boom') end}) collectgarbage()",
                           "__gc metamethods are not permitted in IO modules"},
        SandboxHostileCase{"LoopingFinaliser", "",
                           "local mt = {} mt.__gc = function() while true do end end setmetatable({}, mt)",
                           "__gc metamethods are not permitted in IO modules"},
        SandboxHostileCase{"HandCalledFinaliser", "",
                           "instance.broadcast_event = function(values) local mt = getmetatable(values[1]) "
                           "if type(mt) ~= 'string' then error('metatable reachable', 0) end mt.__gc(values[1]) end",
                           "Error calling Module broadcast_event handler: Sand:1: attempt to call a nil value"},
        SandboxHostileCase{"StaleInstanceInModuleCleanup",
                           "module.cleanup = function() return module.shared_table.keep:get_status('power') end",
                           "module.shared_table.keep = instance",
                           "Error calling Module cleanup handler: object already released"},
        SandboxHostileCase{"BacktrackingPattern", "",
                           "string.find(string.rep('a', 30), string.rep('a*', 30) .. 'b')",
                           "[script ran longer than 300 ms]"},
        SandboxHostileCase{"StandardInput", "",
                           "local a, b, c = io.read() local d, e, f = io.lines() "
                           "if a ~= nil or c ~= 1 or d ~= nil or f ~= 1 then error('stdin reached', 0) end "
                           "error(b, 0)",
                           "[Operation not permitted]"},
        SandboxHostileCase{"FilesThroughIo", "",
                           "local name = 'sandbox_probe.txt' "
                           "for _, f in ipairs{io.open, io.output, io.lines, io.input, io.tmpfile, io.close, io.flush} do "
                           "local a, b, c = f(name, 'w') if a ~= nil or c ~= 1 then error('a file was reached', 0) end end "
                           "io.write('') error('all refused', 0)",
                           "[all refused]"},
        SandboxHostileCase{"NumberAsFileName", "",
                           "local a, b, c = io.output(12) if a ~= nil or c ~= 1 then error('a file was named', 0) end "
                           "local mt = getmetatable(io.stdout) if mt ~= false then error('handle metatable reachable', 0) end "
                           "mt.__gc = function() while true do end end",
                           "attempt to index a boolean value"},
        SandboxHostileCase{"ReplacesSharedLibraries", "",
                           "string.upper = function() return 'x' end io.write = nil "
                           "getmetatable('').__index = {}",
                           "attempt to index a boolean value"},
        SandboxHostileCase{"SwallowsTheTimeBound", "",
                           "while true do pcall(function() while true do end end) "
                           "xpcall(function() while true do end end, function(e) return e end) end",
                           "[script ran longer than 300 ms]"},
        SandboxHostileCase{"SwallowsTheMemoryBound", "",
                           "local keep = {} while true do pcall(function() while true do "
                           "keep[#keep + 1] = string.rep('x', 100000) .. #keep end end) end",
                           "[script used more than 16384 KiB]"},
        SandboxHostileCase{"BroadcastAtTheMemoryCap", "",
                           "instance.broadcast_event = function(v) module.shared_table.got = #v end "
                           "local keep = {} module.shared_table.keep = keep "
                           "while true do keep[#keep + 1] = string.rep('x', 100000) .. #keep end",
                           "[script used more than 16384 KiB]"},
        SandboxHostileCase{"RequiresOutside", "", "require('..')", "a module name may not hold a path"},
        SandboxHostileCase{"RequiresALoop", "", "require('loops')",
                           "require \"loops\": Error while running compiled Lua code [script ran longer than 300 ms]"},
        SandboxHostileCase{"RequiresAGrowth", "", "require('grows')",
                           "require \"grows\": Error while running compiled Lua code [script used more than 16384 KiB]"},
        // The walk of a path that module code set is bounded like its own loops.
        SandboxHostileCase{"RequiresOverAHugePath", "", "package.path = string.rep('a;', 4000000) require('x')",
                           "[require \"x\": script ran longer than 300 ms]"},
        SandboxHostileCase{"RequiresAHugeName", "",
                           "package.path = string.rep('?;', 50) require(string.rep('a', 1000000))",
                           "a module name may not be longer than 4096 bytes"},
        SandboxHostileCase{"RequiresItself", "", "require('itself')", "require \"itself\": Error while running"},
        SandboxHostileCase{"InterfaceMetatables", "",
                           "for _, o in ipairs{controller.Variant(1), controller.time.get_current_time()} do "
                           "local mt = getmetatable(o) if type(mt) ~= 'string' then error('metatable reachable', 0) end "
                           "end error('all locked', 0)",
                           "[all locked]"}),
    [](const ::testing::TestParamInfo<SandboxHostileCase> &info) { return std::string(info.param.name); });

} // namespace
