/*
 * Runs Lua snippets against stream objects that wrap Qt devices and compares the text they return.
 * Each test puts a device behind a global with expose and then calls run, once or many times;
 * globals and the device position carry over from one call to the next. The devices belong to the
 * tests, while the stream objects belong to Lua and go with garbage collection. Mistakes in
 * callbacks and handlers do not come back as results, so those are looked up in the captured log.
 */
#include "triggers_test_support.h"

#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_m_stream.h"
#include "playback_test_support.h"

#include <QBuffer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using TriggersTest::LogCapture;

// A module state with one environment in which streams are globals.
class IoMStreamLua : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        environment = IoMEnvironment::create(state(), SoftwareVersion(2, 4, 0), 1);
    }

    lua_State *state() { return module.state(); }

    // A new stream over the device, held by Lua only, as the global name.
    QPointer<IoMStream> expose(const char *name, QIODevice *device)
    {
        // The returned QPointer does not keep the stream alive. It turns null when Lua's last
        // reference is collected and the stream is deleted, which is how the tests see the
        // deletion.
        auto *stream = new IoMStream(state());
        if (device)
            stream->setDevice(device);
        // The environment table lies below the stream; lua_setfield takes the stream off and the
        // last pop removes the table.
        IoMEnvironment::push(state(), environment);
        IoMStream::push(state(), stream, false);
        lua_setfield(state(), -2, name);
        lua_pop(state(), 1);
        return stream;
    }

    // The result as text, or "error: " and the message.
    std::string run(const char *code)
    {
        if (luaL_loadbufferx(state(), code, std::strlen(code), "=stream", "t") != LUA_OK) {
            std::string message = std::string("compile: ") + lua_tostring(state(), -1);
            lua_pop(state(), 1);
            return message;
        }
        IoMEnvironment::push(state(), environment);
        lua_setupvalue(state(), -2, 1);
        QString message;
        // One result is asked for, so a snippet ending in "return pcall(...)" yields just the true
        // or false and drops the message behind it.
        if (!ioMGuardedCall(state(), 0, 1, message))
            return "error: " + message.toStdString();
        const char *text = luaL_tolstring(state(), -1, nullptr);
        std::string result = text ? text : "";
        lua_pop(state(), 2);
        return result;
    }

    IoMRuntimeModule module{1, QString()};
    QUuid environment;
};

// Puts a Lua function b before a snippet, which joins a list with commas: {0, 127} becomes
// "0,127". It uses ipairs, so it stops at the first nil.
const char *const IOMSTREAM_BYTES = "local function b(t) local o = {} for i, v in ipairs(t) do o[i] = "
                                    "tostring(v) end return table.concat(o, ',') end ";

std::string iomstreamWith(const char *code)
{
    return std::string(IOMSTREAM_BYTES) + code;
}

// The cases share one buffer and must run in this order. The first read leaves the position at 4,
// and the writes then add 65 and 66, 321 - 256 = 65, and 90 for 'Z', where the zero byte ends the
// string. That makes the eight bytes which the later seek and read expect.
TEST_F(IoMStreamLua, DirectFormsOverABuffer)
{
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once. The buffer works on this array in place, so writes from Lua show up in it.
    QByteArray data("\x00\x7F\x80\xFF", 4);
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    expose("s", &buffer);
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // Two results need unpacking. The open mode 35 is read-write, 3, plus the unbuffered bit, 32,
    // which QBuffer adds when it opens. In the sum of modes "+" binds before "..", so 0 + 2 + 4 +
    // 8 = 14 is followed by the 3 of read-write, giving "143".
    const Case cases[] = {
        {"return b(s:peek_bytes(4)) .. '|' .. s.pos", "0,127,128,255|0"},
        {"return b(s:read_bytes(4)) .. '|' .. tostring(s.at_end) .. s.pos", "0,127,128,255|true4"},
        {"return s:write_bytes{65, 66, true, 67}", "2"},
        {"return s:write_bytes{321}", "1"},
        {"return s:write_bytes{} .. s:write_bytes('AB') .. s:write_bytes(nil)", "000"},
        {"return s:write_string('Z\\0ignored')", "1"},
        {"return s:write_bytes{1.5}", "error: "},
        {"return s:write_bytes({70, 2^40})", "error: "},
        {"return s:read_bytes(1.5)", "error: "},
        {"return s.open_mode .. tostring(s.readable) .. tostring(s.writeable) .. tostring(s.sequential) .. "
         "tostring(s.is_open) .. s.bytes_to_write .. s.error_string",
         "35truetruefalsetrue0Unknown error"},
        {"return tostring(s:seek(0)) .. b(s:read_bytes(2147483647))", "true0,127,128,255,65,66,65,90"},
        {"return tostring(s:reset()) .. s.bytes_available .. tostring(s.can_read_line)", "true8false"},
        {"s:close() return tostring(s.is_open) .. s.open_mode .. tostring(s:open(iomodules.Stream.READ_ONLY_MODE))",
         "false0true"},
        {"return pcall(s.write_string, {}, 'x')", "false"},
        {"return pcall(function() iomodules.Stream.READ_ONLY_MODE = 5 end)", "false"},
        {"return iomodules.Stream.NOT_OPEN_MODE + iomodules.Stream.WRITE_ONLY_MODE + iomodules.Stream.APPEND_MODE "
         "+ iomodules.Stream.TRUNCATE_MODE .. iomodules.Stream.READ_WRITE_MODE",
         "143"},
        {"return tostring(s.write_string_async) .. tostring(s.close_async)", "nilnil"},
    };
    for (const Case &c : cases) {
        const std::string result = run(iomstreamWith(c.code).c_str());
        // "error: " stands for any error and is compared as a prefix. "nilnil" is turned round:
        // the case passes when the result is something else.
        if (std::strcmp(c.expected, "error: ") == 0)
            EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.code << " gave " << result;
        else if (std::string(c.expected) == "nilnil")
            EXPECT_NE(result, "nilnil") << "the full object has the async writes";
        else
            EXPECT_EQ(result, c.expected) << c.code;
    }
    // The literal is split because a hex escape takes as many hex digits as follow, and A and B
    // are hex digits. The 70 in front of 2^40 is absent here, so a bad number stops the whole
    // write and not just the rest of it.
    EXPECT_EQ(data, QByteArray("\x00\x7F\x80\xFF" "ABAZ", 8)) << "failed writes wrote nothing";
    EXPECT_NE(run("return pcall(function() s:write_bytes{1.5} end)"), "true");
    EXPECT_NE(run("local ok, e = pcall(function() s:write_bytes{1.5} end) return e")
                  .find("number has no integer representation"),
              std::string::npos);
    // A huge table is written whole; its holes end it like any non-number.
    buffer.close();
    // The last open in the table was read-only, so the buffer is opened again for writing. Opening
    // puts the position at 0, and without the seek the million bytes would overwrite the first
    // eight.
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(buffer.seek(buffer.size()));
    EXPECT_EQ(run("local t = {} for i = 1, 1000000 do t[i] = i end return s:write_bytes(t)"), "1000000");
    EXPECT_EQ(data.size(), 8 + 1000000);
    EXPECT_EQ(data.at(8 + 255), char(0)) << "256 wraps to 0";
    EXPECT_EQ(run("return s:write_bytes({1, 2, nil, 4})"), "2");
}

TEST_F(IoMStreamLua, TextAndLinesOverAFile)
{
    QTemporaryDir folder;
    QFile file(folder.path() + "/lines.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length of 40 is spelled out, 6 + 12 + 11 + 11, so that the zero byte and the text after
    // it reach the file too.
    file.write("first\nsecond line\nbad \xFF byte\nzero\0after\n", 40);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    expose("f", &file);
    EXPECT_EQ(run("return f:read_line_string(0)"), "first\n");
    // A limit cuts the line without losing anything: 3 gives "sec" and the next call goes on with
    // "ond line". A limit of 0, as above, reads to the end of the line.
    EXPECT_EQ(run("return f:read_line_string(3) .. '|' .. f:read_line_string(100)"), "sec|ond line\n");
    // 0xFF cannot occur in UTF-8, so it arrives as the replacement character U+FFFD, whose bytes
    // are EF BF BD.
    EXPECT_EQ(run("return f:read_line_string(0)"), "bad \xEF\xBF\xBD byte\n");
    // The string form stops at the zero byte, but peeking does not move the position, so the byte
    // form still counts all 11: "zero", the zero byte and "after" with its newline.
    EXPECT_EQ(run("return f:peek_string(100) .. '|' .. #f:read_all_bytes()"), "zero|11");
    EXPECT_EQ(run("return f:write_string('x') .. tostring(f.at_end)"), "-1true") << "a read-only device refuses";
}

TEST_F(IoMStreamLua, WithoutADeviceEveryMemberGivesItsDefault)
{
    expose("s", nullptr);
    // The five zeros are the read length, both writes, the position and the open mode. The 0 after
    // "[]" counts the results of close, which returns none. Even without a device the async seek
    // calls back, with a stream object and false.
    EXPECT_EQ(run(iomstreamWith(R"(
local seen
s:seek_async(0, function(obj, result) seen = tostring(obj.read_bytes ~= nil) .. tostring(result) end)
return tostring(s.at_end) .. '[' .. s:read_string(10) .. ']' .. tostring(s:open(1)) .. #s:read_bytes(3) ..
  s:write_string('x') .. s:write_bytes{1} .. s.pos .. s.open_mode .. tostring(s.is_open) .. tostring(s:reset()) ..
  '[' .. s.error_string .. ']' .. select('#', s:close()) .. seen)").c_str()),
              "true[]false00000falsefalse[]0truefalse");
}

TEST_F(IoMStreamLua, AsyncFormsCallBackBeforeReturningWithTheirForm)
{
    QByteArray data("hello world");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    expose("s", &buffer);
    LogCapture log;
    // The object handed to a read callback can read but has no write_string and refuses a new
    // handler; the one handed to a write callback has write_string. What the callback returns is
    // dropped, so r is nil. Reading all leaves the position at 11, where '!' goes, hence "pos12".
    EXPECT_EQ(run(R"(
local out = {}
local r = s:read_string_async(5, function(obj, text)
  out[#out + 1] = text .. ':' .. tostring(obj.read_bytes ~= nil) .. tostring(obj.write_string ~= nil)
  return 'ignored'
end)
out[#out + 1] = tostring(r)
s:read_all_string_async(function(obj, text)
  out[#out + 1] = text .. ':' .. tostring(obj.write_string) .. tostring(pcall(function() obj.ready_read_handler = 1 end))
end)
s:write_string_async('!', function(obj, n) out[#out + 1] = n .. ':' .. tostring(obj.write_string ~= nil) end)
s:pos_async(function(obj, p) out[#out + 1] = 'pos' .. p end)
s:read_bytes_async(5, 'not a function')
s:read_bytes_async(5, nil)
s:is_open_async(function() error('callback failed', 0) end)
return table.concat(out, ';')
)"),
              "hello:truefalse;nil; world:nilfalse;1:true;pos12");
    EXPECT_TRUE(log.contains(5, 2, "read_bytes_async callback must be a function."));
    // The snippet raises its error with level 0, so Lua puts no chunk name or line before the
    // message and the logged text can be matched exactly.
    EXPECT_TRUE(log.contains(5, 2, "Error calling is_open_async callback: callback failed"));
    EXPECT_EQ(data, QByteArray("hello world!"));
}

TEST_F(IoMStreamLua, AHandlerThatDropsItsStreamFinishesFirst)
{
    QByteArray data("payload");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const QPointer<IoMStream> stream = expose("s", &buffer);
    // The handler removes the only global reference to its stream and collects twice, yet its
    // argument me still holds the stream and must go on working. The result goes into the global
    // seen, which the next run can read.
    ASSERT_EQ(run(R"(
s.ready_read_handler = function(me)
  s = nil
  collectgarbage()
  collectgarbage()
  seen = me:read_all_string() .. tostring(me.is_open)
end
return 'set'
)"),
              "set");
    // The signal is emitted by hand and the handler has finished when emit returns, so no event
    // loop is needed.
    emit buffer.readyRead();
    EXPECT_EQ(run("return seen"), "payloadtrue");
    // An object with a finalizer needs one collection to be finalized and another to be freed,
    // hence two calls.
    ASSERT_EQ(run("collectgarbage() collectgarbage() return 'collected'"), "collected");
    EXPECT_TRUE(stream.isNull()) << "the last release deleted the stream";
    // A number as handler is reported when data arrives.
    LogCapture log;
    const QPointer<IoMStream> other = expose("t", &buffer);
    // The assignment takes a number and gives it back unchanged; the complaint appears only when
    // data arrives.
    ASSERT_EQ(run("t.ready_read_handler = 5 return t.ready_read_handler"), "5");
    emit buffer.readyRead();
    EXPECT_TRUE(log.contains(5, 2, "Stream ready read handler must be a function."));
    run("t = nil collectgarbage() collectgarbage() return 1");
    EXPECT_TRUE(other.isNull());
}

TEST_F(IoMStreamLua, NotificationsOfALocalSocketArriveInOrder)
{
    QLocalServer server;
    // A random name keeps test runs at the same time from listening on the same socket.
    const QString name = "iomstream-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(server.listen(name));
    QLocalSocket client;
    client.connectToServer(name);
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket *peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    expose("s", &client);
    ASSERT_EQ(run(R"(
log = {}
s.ready_read_handler = function(me) log[#log + 1] = 'read ' .. me:read_all_string() end
s.bytes_written_handler = function(me, n) log[#log + 1] = 'written ' .. n end
s.about_to_close_handler = function(me) log[#log + 1] = 'closing ' .. tostring(me.is_open) end
return s:write_string('abc')
)"),
              "3");
    // The wait functions drive the socket without an event loop. Each loop ends as soon as its log
    // entry is there and gives up after 100 waits of 50 ms, about five seconds.
    for (int i = 0; i < 100 && run("return #log") == "0"; ++i)
        client.waitForBytesWritten(50);
    ASSERT_TRUE(peer->waitForReadyRead(5000));
    EXPECT_EQ(peer->readAll(), QByteArray("abc"));
    peer->write("hi");
    ASSERT_TRUE(peer->waitForBytesWritten(5000));
    for (int i = 0; i < 100 && run("return #log") == "1"; ++i)
        client.waitForReadyRead(50);
    run("s:close() return 1");
    // The socket may report its closing more than once; the first comes while it is open.
    EXPECT_EQ(run("return table.concat(log, ';')").rfind("written 3;read hi;closing true", 0), 0u)
        << run("return table.concat(log, ';')");
}

} // namespace
