// The trigger-script interface: the binding layer, the registration of each
// version, script values, digests, texts and the fixed answers, run as real
// scripts in the project's own Lua.

#include "lx_engine/io/lua_bind.h"
#include "lx_engine/io/script_api.h"

#include "bad_argument_sweep.h"
#include "child_process_support.h"
#include "triggers_test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TriggersTest::LogCapture;

// Runs source and gives its results joined by "|", or "error: ...".
std::string scriptapiEval(lua_State *state, const std::string &source)
{
    // Anything left on the stack would be counted as a result below, since the loop runs from
    // index 1 to the top.
    lua_settop(state, 0);
    // Loading and running both leave their message on top of the stack when they fail, so one exit
    // serves both. LUA_MULTRET keeps every result of the script; a script that gives none yields
    // empty text.
    if (luaL_loadstring(state, source.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
        return std::string("error: ") + lua_tostring(state, -1);
    std::string out;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (i > 1)
            out += "|";
        // Honours __tostring, so script values print as their text and nil prints as "nil". It
        // also pushes the string it made, which must be popped before the next gettop().
        out += luaL_tolstring(state, i, nullptr);
        lua_pop(state, 1);
    }
    lua_settop(state, 0);
    return out;
}

// Owns one Lua state, null until a test opens it. Tests call open() to get the interface of one
// version, or build a bare state themselves when only the binding layer matters.
class ScriptapiState : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (state)
            lua_close(state);
    }
    // Replaces any earlier state, so one test can step through versions without names left over
    // from the last. Without a space the interface lands in the globals; with one it goes into a
    // table of that name.
    void open(uint16_t version, const char *space = nullptr)
    {
        if (state)
            lua_close(state);
        state = luaL_newstate();
        ScriptApi::openLibraries(state);
        ScriptApi::registerApi(state, version, space);
        defineErr();
    }
    void defineErr()
    {
        // Gives pcall's status and the message without its [string "..."]:1: prefix, so
        // expectations don't depend on the chunk's text. The parentheres around gsub drop its
        // second result, the number of replacements.
        eval("function err(f, ...) local ok, e = pcall(f, ...) "
             "return ok, (tostring(e):gsub('^%[string [^%]]*%]:%d+: ', '')) end");
    }
    std::string eval(const std::string &source) { return scriptapiEval(state, source); }
    lua_State *state = nullptr;
};

int scriptapiAnswerSeven(lua_State *state)
{
    lua_pushinteger(state, 7);
    return 1;
}

int scriptapiStoreSeven(lua_State *state)
{
    // A property setter gets the table at index 1 and the new value at index 2. Storing it in a
    // global lets the script see that it arrived.
    lua_pushvalue(state, 2);
    lua_setglobal(state, "stored");
    return 0;
}

int scriptapiMakeThing(lua_State *state)
{
    // The first constructor argument is at index 2. lua_tostring gives null for a missing
    // argument, and a std::string must not be built from null, hence the fallback.
    LuaBind::push(state, "Thing", std::string(lua_tostring(state, 2) ? lua_tostring(state, 2) : ""));
    return 1;
}

int scriptapiThingText(lua_State *state)
{
    // Raises a Lua error unless index 1 holds a Thing. The test binds this one function as method,
    // property getter and __tostring, all of which receive the object first.
    const std::string &text = LuaBind::check<std::string>(state, 1, "Thing");
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

TEST_F(ScriptapiState, BindingLayerKindsAndErrors)
{
    // A bare state with only the standard libraries, so that nothing but the names bound here can
    // answer.
    state = luaL_newstate();
    luaL_openlibs(state);
    defineErr();
    {
        LuaBind::Namespace space(state, "test bind", "space");
        space.addFunction("seven", scriptapiAnswerSeven)
            .addProperty("ro", scriptapiAnswerSeven)
            .addProperty("rw", scriptapiAnswerSeven, scriptapiStoreSeven)
            .addConstant("K", 3);
        LuaBind::Class(space, "Thing", LuaBind::destroy<std::string>)
            .addConstructor(scriptapiMakeThing)
            .addMethod("text", scriptapiThingText)
            .addProperty("value", scriptapiThingText)
            .addStaticConstant("S", 9)
            .addMetamethod("__tostring", scriptapiThingText);
    }
    // The builders' scope has ended. An entry still on the stack here would shift the indexes of
    // whatever used the state next.
    EXPECT_EQ(lua_gettop(state), 0);
    // Reading an unknown member gives nil, but writing one is an error, as is writing a property
    // without a setter or a constant. io.stdout is userdata of a foreign class, which shows that
    // check() tests for the class and not just for userdata.
    const std::pair<const char *, const char *> cases[] = {
        {"return space.seven(), space.ro, space.rw, space.K, space.missing", "7|7|7|3|nil"},
        {"space.rw = 'x' return stored", "x"},
        {"return err(function() space.ro = 1 end)", "false|'ro' is a read-only property"},
        {"return err(function() space.K = 1 end)", "false|'K' is a read-only property"},
        {"return err(function() space.nothing = 1 end)", "false|no writable member 'nothing'"},
        {"local t = space.Thing('abc') return t:text(), t.value, tostring(t), t.unknown, space.Thing.S",
         "abc|abc|abc|nil|9"},
        {"local t = space.Thing('a') return err(function() t.value = 2 end)", "false|'value' is a read-only property"},
        {"local t = space.Thing('a') return err(function() t.other = 2 end)", "false|no writable member 'other'"},
        {"return err(function() space.Thing.S = 2 end)", "false|'S' is a read-only property"},
        {"local t = space.Thing('a') return err(t.text, {})", "false|bad argument #1 to '?' (Thing expected, got table)"},
        {"local t = space.Thing('a') return err(t.text, io.stdout)",
         "false|bad argument #1 to '?' (Thing expected, got userdata)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;

    {
        LuaBind::Namespace global(state, "test bind", nullptr);
        try {
            // Plain globals have no table of accessors in this layer, so a property there is
            // refused with an exception. ADD_FAILURE is reached only when nothing was thrown.
            global.addProperty("x", scriptapiAnswerSeven);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error &error) {
            EXPECT_STREQ(error.what(), "Unsupported addProperty on global namespace");
        }
        // One stray value is enough to make the builder refuse, since it relies on its own entries
        // being at the top.
        lua_pushnil(state);
        try {
            global.addFunction("y", scriptapiAnswerSeven);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error &error) {
            EXPECT_STREQ(error.what(), "invalid stack");
        }
        // The stray value goes before the builder is destroyed and before the last check, which
        // wants an empty stack.
        lua_pop(state, 1);
    }
    EXPECT_EQ(lua_gettop(state), 0);
}

// What each version exposes, one row per name: the versions where it exists.
TEST_F(ScriptapiState, VersionsGateTheirNames)
{
    // The expression is Lua source compared with nil. "(system and system.memory_free)" guards
    // against indexing system in version 0, where it doesn't exist and the error text would match
    // neither answer.
    struct Case
    {
        const char *expression;
        std::set<int> present;
    };
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7};
    const Case cases[] = {
        {"hardware", {0}},
        {"stop_all", {0}},
        {"inject_trigger", {0}},
        {"system", {1, 2, 3, 4, 5, 6, 7}},
        {"release_all", {1, 2, 3, 4, 5, 6, 7}},
        {"Replication", {1, 2, 3, 4, 5, 6, 7}},
        {"web_server", {7}},
        {"hash_string", {7}},
        {"ANALOG", {7}},
        {"HASH_SHA512", {7}},
        {"WVK", {4}},
        {"WVK_SPI", {4, 5, 6, 7}},
        {"OVERLAY_1", {0, 1, 2}},
        {"OVERLAY_2", {0, 1, 2}},
        {"OVERLAY_3", {2}},
        {"OVERLAY_4", {2}},
        {"TARGET_3", {3, 4, 5, 6, 7}},
        {"TARGET_8", {3, 4, 5, 6, 7}},
        {"Adjustment", {3, 4, 5, 6, 7}},
        {"protocol_interface", {3, 4, 5, 6, 7}},
        {"get_trigger_number", {5, 6, 7}},
        {"format_raw_data", {4, 5, 6, 7}},
        {"get_location", {3, 4, 5, 6, 7}},
        {"get_fan_speed", {1, 2, 3, 4, 5, 6, 7}},
        {"LOG_DEBUG", {1, 2, 3, 4, 5, 6, 7}},
        {"SNAP", {2, 3, 4, 5, 6, 7}},
        {"get_trigger_variable", all},
        {"enqueue_trigger", all},
        {"Variant", all},
        {"time", all},
        {"output", all},
        {"(system and system.memory_free)", {1, 2, 3, 4}},
        {"(system and system.memory_available)", {5, 6, 7}},
        {"(system and system.dns_servers)", {5, 6, 7}},
        {"(system and system.broadcast_address)", {3, 4, 5, 6, 7}},
        {"Scene.STARTED", {1, 2, 3, 4, 5, 6, 7}},
        {"Timeline.HOLDING_AT_END", {1, 2, 3, 4, 5, 6, 7}},
    };
    for (int version = 0; version <= 7; ++version) {
        // A fresh state for each version: a name registered by version 2 and gone in version 3
        // would otherwise still be found.
        open(uint16_t(version));
        for (const Case &c : cases)
            EXPECT_EQ(eval(std::string("return ") + c.expression + " ~= nil"),
                      c.present.count(version) ? "true" : "false")
                << c.expression << " in version " << version;
    }
    // The same function can answer differently by version: get_dmx_input(1) gives 0 in version 0
    // and nil in version 4.
    open(0);
    EXPECT_EQ(eval("return get_dmx_input(1), hardware.type, hardware.serial_number, hardware.memory_card_size"),
              "0|Unknown||Unknown");
    open(4);
    EXPECT_EQ(eval("return get_dmx_input(1), system.memory_free, WVK, WVK_DMX"), "nil|Unknown|128|128");
}

TEST_F(ScriptapiState, ConstantsAndTheNamespacedInterface)
{
    open(7);
    EXPECT_EQ(eval("return BELOW_NORMAL_PRIORITY, LOW_PRIORITY, RELEASED, LOG_DEBUG, SACN, WVK_SPI, WUD, SECONDARY"),
              "-5|-10|3|5|16|256|104|1");
    // Among the globals a constant is an ordinary variable, so a script can overwrite it. The
    // namespaced form further down refuses the same kind of write.
    EXPECT_EQ(eval("RELEASED = 9 return RELEASED"), "9");

    open(7, "controllerV7");
    // With a namespace the global ANALOG is absent. get_trigger_variable is missing from the table
    // too, although the global form of this version has it.
    EXPECT_EQ(eval("return controllerV7.ANALOG, controllerV7.HASH_SHA512, ANALOG, controllerV7.get_trigger_variable"),
              "0|6|nil|nil");
    EXPECT_EQ(eval("return err(function() controllerV7.ANALOG = 1 end)"), "false|'ANALOG' is a read-only property");
    EXPECT_EQ(eval("return controllerV7.Variant(3, 10).range, controllerV7.system.hardware_type"), "10|Unknown");

    // The IO-module runtime registers every version into one state.
    for (int version = 0; version <= 7; ++version)
        ScriptApi::registerApi(state, uint16_t(version), ("controllerV" + std::to_string(version)).c_str());
    // Each version keeps a table of its own, so the differences survive side by side in one state:
    // version 4 still has WVK, version 5 doesn't, and OVERLAY_4 stays with version 2.
    EXPECT_EQ(eval("return controllerV0.hardware ~= nil, controllerV0.system, controllerV7.system ~= nil, "
                   "controllerV4.WVK, controllerV5.WVK, controllerV2.OVERLAY_4"),
              "true|nil|true|128|nil|5");
    EXPECT_EQ(eval("return controllerV0.Scene.STARTED, controllerV1.Scene.STARTED"), "nil|1");
    // Version 7 names WUD both as a class and as a constant; the constant,
    // registered last, wins in both modes. Earlier versions keep the class.
    EXPECT_EQ(eval("return controllerV7.WUD, type(controllerV6.WUD)"),
              "104|table");
}

TEST_F(ScriptapiState, VariantValuesAndOperators)
{
    LogCapture log;
    open(7);
    const std::pair<const char *, const char *> cases[] = {
        {"local v = Variant(300, 1000) return v:is_integer(), v.integer, v.range", "true|300|1000"},
        {"local v = Variant(2.5) return v:is_real(), v.real", "true|2.5"},
        {"local v = Variant(true) return v:is_integer(), v:is_real(), v:is_string(), getmetatable(v).__tostring(v)",
         "false|false|false|nil"},
        {"return tostring(Variant(7)), tostring(Variant('t')), tostring(Variant(4, 9))", "7.0|t|4"},
        {"return tostring(Variant()), pcall(print, Variant(true))", "nil|true"},
        {"local v = Variant('12') return v:is_string(), v.string", "true|12"},
        {"return Variant(1.5) + Variant(1.25), Variant(1.5) * Variant(1.25)", "2.0|1.875"},
        {"return math.type(Variant(1.5) + 1), math.type(Variant(2, 255) + 1)", "float|integer"},
        {"return Variant(2, 255) + Variant('x'), Variant(2, 255) .. Variant(0.5)", "2|20.5"},
        {"return Variant(7, 100) - 10, Variant(7, 100) * 3, Variant(7, 100) / 2, 2 .. Variant('a')", "-3|21|3|2a"},
        {"return Variant(2147483647, 255) + 1", "-2147483648"},
        {"local v = Variant(3.7) v.range = 10 return v:is_integer(), v.integer, v.range", "true|3|10"},
        {"local v = Variant('s') v.range = 5 return v.integer, v.range", "0|5"},
        {"local v = Variant(7, 255) v.integer = 9 return v.range, v.fraction > 0.035 and v.fraction < 0.036",
         "255|true"},
        {"local v = Variant(7, 255) return err(function() v.integer = 1.5 end)",
         "false|bad argument #2 to '?' (number has no integer representation)"},
        {"local v = Variant(0) v.ip_address = '10.0.0.1' return v:is_ip_address(), v.ip_address, v.string",
         "true|167772161|10.0.0.1"},
        {"local v = Variant(5, 255) v.ip_address = '192.168.1.300' return v:is_integer(), v.integer", "true|5"},
        {"local v = Variant(5, 255) v.ip_address = '1.2.3' v.ip_address = '1.2.3.4.5' v.ip_address = '1..3.4' "
         "return v:is_integer()",
         "true"},
        {"local v = Variant(0) return err(function() v.ip_address = {} end)",
         "false|bad argument #2 to '?' (string expected, got table)"},
        {"local v = Variant(0) v.real = 1.25 v.string = 'z' return v.string, v.real", "z|0.0"},
        {"return err(function() return Variant(1, 2) + io.stdout end)",
         "false|bad argument #2 to '__add' (Variant expected, got userdata)"},
        {"return err(function() return Variant(1.5, 2) end)",
         "false|bad argument #2 to 'Variant' (number has no integer representation)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;
    EXPECT_TRUE(log.contains(6, 2, "Script API: Cannot set IP address from string 192.168.1.300"));

    // Integer division that would trap the processor is an error instead.
    for (const char *source : {"return Variant(1, 255) / 0", "return Variant(-2147483647 - 1, 255) / -1",
                               "return 5 / Variant('x')"})
        EXPECT_EQ(eval(std::string("return pcall(function() ") + source + " end)").substr(0, 6), "false|")
            << source;
    // Reals follow floating-point rules, where dividing by zero gives infinity, so only the
    // integer form needs the error.
    EXPECT_EQ(eval("return 1 / Variant(0.0)"), "inf");
}

// A finaliser called by hand, on its own object or on others, destroys each
// object of its class once: not again when the collector runs, and never an
// object of another kind.
TEST_F(ScriptapiState, AFinaliserCalledByHandDestroysOnce)
{
    // Destroying an object twice can bring the whole process down, so the body runs in a child and
    // only its clean end is judged here.
    ChildProcess::expectCleanRun([this] {
        open(7);
        // The text is 200 characters long, so the string needs memory of its own and a second
        // destruction wouldn't pass unnoticed. After the first call the object has lost its
        // metatable, so later calls find no Variant and indexing it is a plain Lua error.
        EXPECT_EQ(eval("local v = Variant(string.rep('long text ', 20)) local gc = getmetatable(v).__gc "
                       "gc(v) gc(v) gc(io.stdout) gc('x') gc() gc(Variant(1)) "
                       "local ok, e = pcall(function() return v.string end) "
                       "return ok, getmetatable(v), io.stdout ~= nil and io.type(io.stdout), "
                       "(tostring(e):gsub('^.*: ', ''))"),
                  "false|nil|file|attempt to index a userdata value (upvalue 'v')");
        // Stays reachable through a global after being finalised by hand, so two full collections,
        // and later the closing of the state, get their chance to destroy it again.
        eval("kept = Variant('kept') getmetatable(kept).__gc(kept) collectgarbage() collectgarbage()");
        EXPECT_EQ(eval("local v = Variant('after') collectgarbage() return v.string, type(kept)"), "after|userdata");
        // Closing here puts the final round of finalisers inside the watched run. The null pointer
        // keeps TearDown from closing the same state again.
        lua_close(state);
        state = nullptr;
    });
}

TEST_F(ScriptapiState, DefaultingAccessors)
{
    TriggerValue real;
    // Reals are stored as 16.16 fixed point, so 2.5 becomes 163840.
    real.setReal(int32_t(2.5 * 65536));
    TriggerValue text;
    text.setString("x");
    TriggerValue integer;
    integer.setInteger(3, 255);
    // Each accessor converts where the value allows it and otherwise gives back the caller's
    // default. 2.5 becomes 250 hundredths and the integer 3 becomes 300, while the text "x" has no
    // number in it and yields the default.
    EXPECT_EQ(ScriptApi::valueAsHundredths(real, 0x7FFFFFFF), 250);
    EXPECT_EQ(ScriptApi::valueAsHundredths(text, 0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_EQ(ScriptApi::valueAsHundredths(integer, 0), 300);
    EXPECT_EQ(ScriptApi::valueAsInt(text, -4), -4);
    EXPECT_TRUE(ScriptApi::valueAsBool(integer, false));
    EXPECT_TRUE(ScriptApi::valueAsBool(TriggerValue(), true));
    EXPECT_FLOAT_EQ(ScriptApi::valueAsReal(real, 0), 2.5f);
    EXPECT_EQ(ScriptApi::valueAsText(TriggerValue(), "d"), "d");
    EXPECT_EQ(ScriptApi::valueAsText(integer, "d"), "3");
}

std::string scriptapiHex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a plain char of 0x80 or more can be negative, and the shift would
    // then index outside digits. Byte 0xab gives 10 and 11, hence "ab".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string scriptapiOpenssl(const char *digest, const QByteArray &data)
{
    QProcess openssl;
    openssl.start("openssl", {"dgst", QString("-") + digest, "-r"});
    // The message takes the digest's place, so the failed comparison itself tells that the tool is
    // missing.
    if (!openssl.waitForStarted(10000))
        return "openssl did not start";
    openssl.write(data);
    // openssl reads its input to the end, so without closing the channel it would go on waiting.
    // With -r the digest comes first on the line, ahead of a space.
    openssl.closeWriteChannel();
    openssl.waitForFinished(20000);
    return openssl.readAllStandardOutput().split(' ').value(0).toStdString();
}

TEST_F(ScriptapiState, DigestsAgainstTheReferenceTool)
{
    open(7);
    // The order has to follow the interface's method numbers, because method m is compared with
    // entry m - 1. MD4 isn't among them and is tested against fixed values below.
    const char *digests[] = {"md5", "sha1", "sha224", "sha256", "sha384", "sha512"};
    // The explicit length counts the zero byte: 9 + 1 + 11 = 21. Without it the data would end at
    // the zero. For the same reason it's pushed through the C interface and not written into a
    // script, whose source is passed as a C string.
    const QByteArray data("any bytes\0with a zero", 21);
    lua_pushlstring(state, data.constData(), size_t(data.size()));
    lua_setglobal(state, "data");
    for (int method = 1; method <= 6; ++method) {
        lua_getglobal(state, "hash_string");
        lua_getglobal(state, "data");
        lua_pushinteger(state, method);
        ASSERT_EQ(lua_pcall(state, 2, 1, 0), LUA_OK) << lua_tostring(state, -1);
        size_t length = 0;
        // A raw digest may contain zero bytes, so its length is taken along. The pointer is good
        // only while the string is on the stack, so the pop waits until after the comparison.
        const char *digest = lua_tolstring(state, -1, &length);
        EXPECT_EQ(scriptapiHex(std::string(digest, length)), scriptapiOpenssl(digests[method - 1], data))
            << digests[method - 1];
        lua_pop(state, 1);
    }
    // RFC 1320's MD4 test suite.
    const std::pair<const char *, const char *> md4[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const auto &c : md4)
        EXPECT_EQ(eval(std::string("return format_raw_data(hash_string('") + c.first + "', HASH_MD4))"), c.second)
            << c.first;
    // hash_table reads numbers up to the first element that isn't one, so {97, 98, 99, 'x', 100}
    // is hashed as "abc": its SHA-1 starts with a9 (169) and ends in 9d (157). Elements are cut to
    // a byte, and 353 - 256 = 97 gives the same digest. The method is checked before the table, as
    // the case with both wrong shows.
    const std::pair<const char *, const char *> cases[] = {
        {"return #hash_string('', HASH_MD5), format_raw_data(hash_string('', HASH_MD5))",
         "16|d41d8cd98f00b204e9800998ecf8427e"},
        {"return err(hash_string, 'x', 99)", "false|Invalid hash method"},
        {"return err(hash_string, 'x', -1)", "false|Invalid hash method"},
        {"local t = hash_table({97, 98, 99, 'x', 100}, HASH_SHA1) return #t, t[1], t[20]", "20|169|157"},
        {"return #hash_table({}, HASH_SHA256)", "32"},
        {"return err(hash_table, 'abc', HASH_SHA1)", "false|Argument #1 not a table"},
        {"return err(hash_table, 'abc', 99)", "false|Invalid hash method"},
        {"return err(hash_table, {1.5}, HASH_SHA1)", "false|number has no integer representation"},
        {"return format_raw_data(string.char(table.unpack(hash_table({353, 98, 99}, HASH_SHA1))))",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;
}

TEST_F(ScriptapiState, LogFormatAndLargeInput)
{
    LogCapture log;
    open(7);
    // A separator goes between bytes only, so 1048576 bytes give 3 * 1048576 - 1 = 3145727
    // characters. The number 12 is taken as the text "12". In log(), a single argument is the
    // message and goes out at level 2; with two, the first is the level.
    const std::pair<const char *, const char *> cases[] = {
        {"return format_raw_data(string.char(1, 171), ':')", "01:ab"},
        {"return format_raw_data('A')", "41"},
        {"return format_raw_data(''), format_raw_data(12, '-')", "|31-32"},
        {"return err(function() format_raw_data({}) end)",
         "false|bad argument #1 to 'format_raw_data' (string expected, got table)"},
        {"return #format_raw_data(string.rep('x', 1024 * 1024), ' ')", "3145727"},
        {"return #hash_string(string.rep('y', 1024 * 1024), HASH_SHA256)", "32"},
        {"log(4, 'four') log(4) log('x', 'never') log('3', 'three') log(nil) log('') log(1.5, 'half') log(9, 'nine') log(-300, 'low')", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;
    EXPECT_TRUE(log.contains(6, 4, "four"));
    // A lone 4 is a message here, not a level.
    EXPECT_TRUE(log.contains(6, 2, "4"));
    EXPECT_TRUE(log.contains(6, 2, "Script API: Invalid log level [x]."));
    // An unusable level drops the message altogether; it isn't logged at a default level.
    EXPECT_FALSE(log.contains(6, 2, "never"));
    EXPECT_TRUE(log.contains(6, 3, "three"));
    EXPECT_TRUE(log.contains(6, 2, "nil"));
    EXPECT_TRUE(log.contains(6, 0, "half"));
    // Levels outside the range are held to its ends: 9 becomes 7 and -300 becomes 0. A numeric
    // string such as '3' is a valid level.
    EXPECT_TRUE(log.contains(6, 7, "nine"));
    EXPECT_TRUE(log.contains(6, 0, "low"));
}

TEST_F(ScriptapiState, FixedAnswersOfTheDesktop)
{
    open(7);
    // No project or engine is set up in this fixture, so these answers come from the interface
    // itself. Numbers without a name, such as button state 4, give empty text, but an argument of
    // the wrong type is still an error.
    const std::pair<const char *, const char *> cases[] = {
        {"return protocol_interface.ip_address, protocol_interface.subnet_mask, protocol_interface.gateway, "
         "protocol_interface.broadcast_address",
         "0.0.0.0|0.0.0.0|0.0.0.0|255.255.255.255"},
        {"return system.ip_address, system.broadcast_address, #system.dns_servers, system.serial_number",
         "0.0.0.0|255.255.255.255|0|"},
        {"return web_server.is_enabled, web_server.http_port, get_log_level(), is_touch_button_pressed(1)",
         "false|0|5|true"},
        {"return get_resource_path(1), get_current_controller(), get_network_primary(), get_current_replication()",
         "Unknown|nil|nil|nil"},
        {"local d = time.get_full_moon() return d.month, d.year, d.weekday, d.time_string, d.date_string",
         "256|2255|7||"},
        {"local d = system.last_boot_time return d.hour, d.monthday", "255|256"},
        {"return get_input_count(), get_input_type(1), get_temperature(), output.force_sacn_output(1)", "0|nil|nil"},
        {"return digital_input_to_string(0), digital_input_to_string(1), digital_input_to_string(-1)", "low|high|"},
        {"return button_state_to_string(0), button_state_to_string(3), button_state_to_string(4)", "press|release|"},
        {"return err(digital_input_to_string, 'low')", "false|Script API: Can't convert string to integer"},
        {"local t = get_tem(TEM80 + 256, 300) return t:get_input(1), t:get_output(1), t:get_input_count(), "
         "t:get_output_count()",
         "false|false|8|0"},
        {"return type(time.is_dst), time.gmt_offset", "boolean|0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;
}

TEST_F(ScriptapiState, DeviceAndUniverseLookupsLogTheirLines)
{
    LogCapture log;
    open(7);
    // set_led(9, 10) has both a bad button and a bad effect and logs only the button, so that
    // check comes first. get_state('x') raises an error, which reaches the caller and adds no line
    // to the log.
    const std::pair<const char *, const char *> cases[] = {
        {"local w = get_wud(300) return w:get_state(0), w:get_state(8), w:get_state(1), w:set_led(1, 10), "
         "w:set_led(9, 10), w:set_led(2, 9)",
         "0|3|3|nil|nil"},
        {"return err(function() get_wud(1):get_state('x') end)", "false|Script API: Can't convert string to integer"},
        {"return get_dmx_universe(1), get_artnet_universe(0), get_sacn_universe(70000), get_kinet_universe(2, 3)",
         "nil|nil|nil|nil"},
        {"return get_wvk_universe(111, 1, 1), get_wvk_universe(365, 4, 1)", "nil|nil"},
        {"return get_tem(TEM80, 1):get_input_type(1), get_tem(TEM80, 1):get_input_threshold(9)", "nil|nil"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.first), c.second) << c.first;
    const std::vector<std::string> expected = {
        "Script API: Out of range button for WUD [0].",
        "Script API: Invalid value for LED effect.",
        "Script API: Out of range button for WUD [9].",
        "Script API: Could not match index to a universe [1].",
        "Script API: Could not match index to a universe [0].",
        "Script API: Could not match index to a universe [70000].",
        "Script API: Could not match arguments to a KiNET universe [2/3].",
        "Script API: Invalid WVK type [111].",
        "Script API: Invalid WVK number [4].",
        "Script API: TEM is not present on this controller [1].",
        "Script API: TEM is not present on this controller [1].",
    };
    // Compares the whole log in order, so an additional line fails the test just as a missing one
    // does. get_state(8) and set_led(2, 9) are in range and must stay silent.
    EXPECT_EQ(log.texts(), expected);
}

} // namespace

namespace {

TEST_F(ScriptapiState, EveryBoundFunctionTakesBadArguments)
{
    // A bad argument that crashes or hangs a function ends only the child, and the time limit of
    // 120 seconds covers the sweep over both versions.
    ChildProcess::expectCleanRun(
        [this] {
            for (uint16_t version : {1, 7}) {
                open(version);
                // The sweep's script calls this helper by name. open() has just created a new
                // state, so it must be registered again for each version.
                lua_register(state, "rawupvalues", &BadArgumentSweep::rawUpvalues);
                LogCapture log;
                // Some functions print what they are given.
                testing::internal::CaptureStdout();
                const std::string result = eval(BadArgumentSweep::script("getmetatable"));
                // Output is released before the checks, so that a failure message isn't swallowed
                // along with what the functions printed.
                testing::internal::GetCapturedStdout();
                // The result starts with "true" when the sweep got to its end; otherwise the whole
                // text is shown. The line after it makes sure that the script values and the
                // string library still work in the same state.
                EXPECT_EQ(result.rfind("true|", 0), 0u) << result;
                EXPECT_EQ(eval("return Variant(3).integer, string.rep('a', 2)"), "3|aa");
            }
        },
        std::chrono::seconds(120));
}

} // namespace
