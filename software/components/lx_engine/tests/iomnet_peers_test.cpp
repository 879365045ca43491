/*
 * Drives Lua scripts over real loopback sockets and checks both what the scripts see and what the
 * process still holds afterwards. A test creates a Lua object by script, fetches its C++
 * counterpart through the environment's global of that name, and hands it a Qt device the test
 * created, so both sides can be watched. Handlers append to a Lua table that the test reads back
 * as one string, which makes the order of events part of each expectation. Waits must go through
 * the polling helper, because sockets and deferred deletions only advance while events are
 * handled.
 */
#include "iomnet_test_support.h"

#include "lx_engine/io_modules/io_m_servers.h"
#include "lx_engine/io_modules/io_m_sockets.h"

#include <QDir>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <malloc.h>

#include <memory>

// Module code against peers that misbehave: odd bytes and sizes, floods,
// half-closes, re-entrant handlers, and modules that go while their sockets
// still have work.

namespace {

using IoMNetTest::PythonPeer;
using TriggersTest::LogCapture;

// Counts the entries of /proc/self/fd, so it works on Linux only. The System filter is needed
// because descriptors of sockets and pipes appear as links with no real file behind them, which
// QDir otherwise leaves out. Listing may itself add an entry, so compare two counts instead of
// relying on one.
int iomPeersOpenDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// What the program's heap holds, mapped blocks included.
size_t iomPeersHeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and are not part of uordblks. Without hblkhd, a lost
    // buffer of several MiB could go unnoticed.
    return info.uordblks + info.hblkhd;
}

void iomPeersSettle()
{
    // The condition never holds, so the wait lasts its full 100 ms and gives closes and deferred
    // deletions time to happen before something is counted.
    IoMNetTest::waitFor([] { return false; }, 100);
}

// Runs code in an environment of a module of the test's own; "error: " and
// the message when it fails.
std::string iomPeersRunIn(lua_State *state, const QUuid &environment, const std::string &code)
{
    // The prefix shares the first line with the code, so line numbers in messages stay those of
    // the code passed in. Being a local, net does not become a global of the environment.
    const std::string full = "local net = iomodules.net " + code;
    if (luaL_loadbufferx(state, full.data(), full.size(), "=own", "t") != LUA_OK) {
        std::string message = lua_tostring(state, -1);
        lua_pop(state, 1);
        return "compile: " + message;
    }
    // The first upvalue of a freshly loaded chunk is its _ENV. Replacing it makes the code's
    // globals land in this environment, where a later call and iomPeersCountedIn find them.
    // lua_setupvalue pops the pushed table, leaving the function on top for the call.
    IoMEnvironment::push(state, environment);
    lua_setupvalue(state, -2, 1);
    QString message;
    if (!ioMGuardedCall(state, 0, 1, message))
        return "error: " + message.toStdString();
    // A nil result becomes the empty string, so callers compare with "" to check that a script
    // without a return value ran without error. Other values go through luaL_tolstring, so numbers
    // and booleans come back as text. The text is copied into the std::string before the stack is
    // cleared, since the Lua string may be collected afterwards.
    std::string result = lua_isnil(state, -1) ? "" : luaL_tolstring(state, -1, nullptr);
    // Empties the whole stack, not just the result, so a caller must not keep values of its own
    // there across this call.
    lua_settop(state, 0);
    return result;
}

// The object that the global name of the environment holds.
IoMNetCounted *iomPeersCountedIn(lua_State *state, const QUuid &environment, const char *name,
                                 std::initializer_list<const char *> classes)
{
    IoMEnvironment::push(state, environment);
    lua_getfield(state, -1, name);
    // The pointer is borrowed: it stays good only while the Lua value lives, here through the
    // global that names it.
    IoMNetCounted *found = IoMNetClass::testCounted(state, -1, classes);
    lua_pop(state, 2);
    return found;
}

class IoMNetPeers : public IoMNetTest::Lua
{
protected:
    void SetUp() override
    {
        IoMNetTest::Lua::SetUp();
        // The bind address is shared by the whole class, not held per module. The tests keep their
        // listeners on loopback, and TearDown sets the address to AnyIPv4 so that later tests do
        // not inherit this one.
        IoMNetClass::setBindAddress(QHostAddress::LocalHost);
        // record makes a handler that notes its name, with ":value" added when a second argument
        // is given, so an error 1 reads "error:1". It looks calls up at the time of the event, so
        // a test can assign a new table and keep its handlers. b joins a bytes table with commas.
        ASSERT_EQ(run("calls = {} function record(name) return function(s, v) "
                      "calls[#calls + 1] = name .. (v ~= nil and (':' .. tostring(v)) or '') end end "
                      "function b(t) local o = {} for i, v in ipairs(t) do o[i] = tostring(v) end "
                      "return table.concat(o, ',') end return 'ok'"),
                  "ok");
    }
    void TearDown() override { IoMNetClass::setBindAddress(QHostAddress::AnyIPv4); }

    IoMNetTcpSocket *tcp(const char *name)
    {
        IoMEnvironment::push(state(), environment());
        lua_getfield(state(), -1, name);
        auto *found = dynamic_cast<IoMNetTcpSocket *>(IoMStream::check(state(), -1, true));
        // When no socket comes back, three values are popped in place of two, to take off one more
        // that the check is expected to leave.
        lua_pop(state(), found ? 2 : 3);
        return found;
    }
    // The lookup accepts three Lua classes, and the cast then narrows to T. A global of another of
    // these classes gives null instead of a wrongly typed pointer.
    template <class T> T *counted(const char *name)
    {
        IoMEnvironment::push(state(), environment());
        lua_getfield(state(), -1, name);
        T *found = dynamic_cast<T *>(IoMNetClass::testCounted(
            state(), -1, {IoMNetUdpSocket::LUA_CLASS, IoMNetServer::LUA_CLASS, IoMNetSslServer::LUA_CLASS}));
        lua_pop(state(), 2);
        return found;
    }
    std::string calls() { return run("return table.concat(calls, ' ')"); }
};

TEST_F(IoMNetPeers, ReadsOfOddSizesAndBytesFromAPeerThatHalfCloses)
{
    // Bytes that are no UTF-8, a line, a zero inside the text; then the
    // peer shuts its sending side and waits for what the module writes.
    PythonPeer peer("import socket\n"
                    "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(20)\n"
                    "print(s.getsockname()[1], flush=True)\n"
                    "c, _ = s.accept(); c.settimeout(20)\n"
                    "c.sendall(b'\\x80\\xffA\\xc3(line\\r\\nrest\\x00tail'); c.shutdown(socket.SHUT_WR)\n"
                    "got = b''\n"
                    "try:\n"
                    "    while True:\n"
                    "        d = c.recv(100)\n"
                    "        if not d: break\n"
                    "        got += d\n"
                    "except Exception: pass\n"
                    "print(got.decode('latin-1'), flush=True)\n");
    ASSERT_NE(peer.port(), 0);
    run("sock = net.TcpSocket.new() sock.disconnected_handler = record('disconnected') "
        "sock.error_handler = record('error')");
    auto *device = new QTcpSocket;
    tcp("sock")->setDevice(device);
    device->connectToHost(QHostAddress::LocalHost, peer.port());
    // The peer sends 5 odd bytes, "line" with CR and LF, "rest", a zero and "tail": 5 + 6 + 4 + 1
    // + 4 = 20. Waiting for all of them keeps the reads below independent of how the data was
    // split on the way.
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return device->bytesAvailable() >= 20; }));
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // The order matters, as peeks leave the bytes and reads take them. Sizes of zero or less give
    // nothing, and a huge size gives the 20 bytes there are. Reading 5 bytes as a string turns
    // 0x80, 0xFF and the lone 0xC3 into U+FFFD each. A line limit of 0 means no limit. The last
    // read takes all 9 remaining bytes, but its string ends at the zero, hence "rest" with 0 bytes
    // available.
    const Case cases[] = {
        {"return #sock:read_bytes(0) .. #sock:read_bytes(-7) .. sock:read_string(0) .. #sock:peek_bytes(-1)", "000"},
        {"return b(sock:peek_bytes(2147483647))", "128,255,65,195,40,108,105,110,101,13,10,114,101,115,116,0,116,"
                                                  "97,105,108"},
        {"return sock:read_string(5)", "\xEF\xBF\xBD\xEF\xBF\xBD" "A\xEF\xBF\xBD("},
        {"return sock:read_line_string(0)", "line\r\n"},
        {"return sock:read_all_string() .. '|' .. sock.bytes_available", "rest|0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    // The peer's half-close ends the connection for the socket; what module code
    // writes afterwards is refused, not reported as sent.
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls().find("disconnected") != std::string::npos; })) << calls();
    // Error 1 is Qt's RemoteHostClosedError, and it is reported before the disconnect. State 0 in
    // the next check is UnconnectedState.
    EXPECT_EQ(calls(), "error:1 disconnected");
    EXPECT_EQ(run("return sock:write_string('late') .. ' ' .. sock.state"), "-1 0");
    device->abort();
    // The peer prints what it received once its reads end, so blank output shows that "late" never
    // reached it.
    EXPECT_EQ(peer.output().trimmed().toStdString(), "");
}

TEST_F(IoMNetPeers, AFloodIsReadInChunksAndAReadTooBigForTheModuleLeaksNothing)
{
    constexpr int FLOOD = 8 * 1024 * 1024;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // pause is still nil here, so the handler reads. Setting it later lets a whole flood gather in
    // the device's buffer.
    run("sock = net.TcpSocket.new() total = 0 sock.ready_read_handler = function(s) "
        "if pause then return end local n = #s:read_bytes(65536) total = total + n end");
    auto *device = new QTcpSocket;
    tcp("sock")->setDevice(device);
    device->connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    peer->write(QByteArray(FLOOD, 'x'));
    // Qt signals readyRead when new data arrives, not for data left in the buffer. Once the flood
    // is in, the remainder would wait forever, so the condition emits the signal itself on each
    // poll. With full chunks, 8 MiB takes 8388608 / 65536 = 128 notifications.
    ASSERT_TRUE(IoMNetTest::waitFor([&] {
        // Each notification reads one chunk; what is left waits for the next.
        if (device->bytesAvailable() > 0)
            emit device->readyRead();
        return run("return total") == std::to_string(FLOOD);
    }, 30000)) << run("return total");

    // A whole flood as one bytes table is more than the module may hold: the
    // script stops at its memory bound, and the program keeps none of what
    // the failed reads took.
    run("pause = true");
    // Taken after the first flood has been drained, so buffers that stay allocated for the
    // connection are mostly counted already.
    const size_t before = iomPeersHeapInUse();
    for (const char *read : {"read_all_bytes()", "read_bytes(2147483647)", "peek_bytes(2147483647)",
                             "read_line_bytes(0)", "read_line_bytes(2147483647)"}) {
        peer->write(QByteArray(FLOOD, 'y'));
        ASSERT_TRUE(IoMNetTest::waitFor([&] { return device->bytesAvailable() >= FLOOD; }, 30000));
        // At 16 bytes for a Lua value, the usual size, 8388608 entries need 128 MiB, twice the
        // bound of 65536 KiB.
        EXPECT_EQ(run(std::string("return #sock:") + read), "error: script used more than 65536 KiB") << read;
        // Empties the buffer for the next round, as a failed peek may leave the flood in place and
        // the wait above would then pass on old data. As a string the flood fits within the bound.
        run("sock:read_all_string()");
    }
    // Even one flood kept from the five reads would use up the whole allowance.
    EXPECT_LT(iomPeersHeapInUse(), before + size_t(FLOOD)) << "the failed reads' bytes were freed";
    EXPECT_EQ(run("sock:write_string('still') return #sock:read_all_string() .. ' ' .. sock.bytes_available"), "0 0");

    // Towards a peer that reads nothing, what waits to be sent counts against
    // the module's memory: the writes stop at the bound instead of piling up.
    EXPECT_EQ(run("local chunk = string.rep('z', 1024 * 1024) for i = 1, 200 do sock:write_string(chunk) end"),
              "error: script used more than 65536 KiB");
    // The script tries to queue 200 MiB. Staying below the cap shows that the bound stopped it,
    // and a count above 0 shows that writes were accepted before that.
    EXPECT_LT(device->bytesToWrite(), qint64(IoMLuaLimits::MEMORY_CAP));
    EXPECT_GT(device->bytesToWrite(), 0);
}

TEST_F(IoMNetPeers, AsyncCallbacksThatThrowOrReenterTheSameSocket)
{
    LogCapture log;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Callbacks run before the async call returns, so nested ones finish first. Of "abcdefgh" the
    // outer read takes "ab" and the inner one "cd". The inner error is logged and does not unwind
    // the outer callback, which goes on to "after inner". The peek without a function only logs
    // and takes nothing, so "efgh" is left for the read inside the write callback.
    run(R"(
sock = net.TcpSocket.new()
sock.ready_read_handler = function(s)
  s:read_string_async(2, function(view, text)
    calls[#calls + 1] = 'outer:' .. text
    view:read_string_async(2, function(inner, more)
      calls[#calls + 1] = 'inner:' .. more
      error('inner failed', 0)
    end)
    calls[#calls + 1] = 'after inner'
    view:peek_string_async(10, 'no function')
  end)
  s:write_string_async('ok', function(full, n)
    calls[#calls + 1] = 'wrote:' .. n
    full:read_all_string_async(function(view, rest) calls[#calls + 1] = 'rest:' .. rest end)
  end)
end
-- Closing from inside the close notification closes once.
sock.about_to_close_handler = function(s) calls[#calls + 1] = 'closing' s:close() end
sock.disconnected_handler = record('disconnected')
)");
    auto *device = new QTcpSocket;
    tcp("sock")->setDevice(device);
    device->connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    peer->write("abcdefgh");
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls().find("rest:") != std::string::npos; })) << calls();
    EXPECT_EQ(calls(), "outer:ab inner:cd after inner wrote:2 rest:efgh");
    EXPECT_TRUE(log.contains(5, 2, "Error calling read_string_async callback: inner failed"));
    EXPECT_TRUE(log.contains(5, 2, "peek_string_async callback must be a function."));
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return peer->bytesAvailable() == 2; }));
    EXPECT_EQ(peer->readAll(), QByteArray("ok"));

    // The handler's own close() must not start a second round, so "closing" may appear just once
    // and before "disconnected".
    run("calls = {} sock:close()");
    EXPECT_EQ(calls(), "closing disconnected");
    for (const std::string &line : log.texts())
        EXPECT_EQ(line.find("about to close"), std::string::npos) << line;
    EXPECT_EQ(run("return tostring(sock.is_open)"), "false");
}

TEST_F(IoMNetPeers, ManyConnectionsLeaveNoDescriptorsBehind)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Declared after the server so that it is destroyed first. Accepted sockets are children of
    // the server, which would otherwise delete them before their unique_ptrs do.
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // One notification can stand for several waiting connections, so the queue is emptied each
        // time.
        while (QTcpSocket *peer = server.nextPendingConnection())
            accepted.emplace_back(peer);
    });
    auto cycle = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            run("calls = {} sock = net.TcpSocket.new() sock.connected_handler = function(s) "
                "s:write_string('x') calls[1] = 'up' end");
            auto *device = new QTcpSocket;
            tcp("sock")->setDevice(device);
            device->connectToHost(QHostAddress::LocalHost, server.serverPort());
            ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls() == "up"; }));
            // Lua runs an object's finalizer in one collection and frees its memory in a later
            // one, hence two calls.
            run("sock = nil collectgarbage() collectgarbage()");
        }
        accepted.clear();
        iomPeersSettle();
    };
    // Warm-up rounds, so that descriptors opened once on first use are already in the baseline.
    // The 100 rounds that follow would exceed the margin of 10 even if one in five kept its
    // descriptor.
    cycle(5);
    // A margin for what other threads of the process open meanwhile; a leak
    // would keep one descriptor per round.
    const int before = iomPeersOpenDescriptors();
    cycle(100);
    EXPECT_LT(iomPeersOpenDescriptors(), before + 10);

    // A module's server with clients that come and go.
    run("srv = net.TcpServer.new() taken = 0 srv.new_connection_handler = function(s) "
        "while s.has_pending_connections do s:next_pending_connection() taken = taken + 1 end end");
    auto *listening = new QTcpServer;
    // The guard turns null when the server object is deleted, which shows below that it goes
    // together with the Lua object it was given to.
    QPointer<QTcpServer> listeningGone(listening);
    counted<IoMNetServer>("srv")->setServer(listening);
    ASSERT_EQ(run("return tostring(srv:listen(0))"), "true");
    const int serving = iomPeersOpenDescriptors();
    for (int round = 0; round < 5; ++round) {
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 20; ++i) {
            clients.emplace_back(new QTcpSocket);
            clients.back()->connectToHost(QHostAddress::LocalHost, listening->serverPort());
        }
        // taken is never reset, so the target grows by 20 a round: 20, 40, up to 100. Waiting for
        // it makes sure that the clients are accepted before they are dropped.
        const std::string expected = std::to_string((round + 1) * 20);
        ASSERT_TRUE(IoMNetTest::waitFor([&] { return run("return taken") == expected; })) << run("return taken");
        clients.clear();
        iomPeersSettle();
    }
    EXPECT_LT(iomPeersOpenDescriptors(), serving + 10);
    run("srv = nil collectgarbage() collectgarbage()");
    iomPeersSettle();
    EXPECT_TRUE(IoMNetTest::waitFor([&] { return listeningGone.isNull(); }, 3000)) << "the listening socket goes with it";

    // A handler that closes its server and drops the last reference to it.
    run("calls = {} srv = net.TcpServer.new() srv.new_connection_handler = function(s) s:close() srv = nil "
        "collectgarbage() collectgarbage() calls[1] = tostring(s.listening) .. tostring(s:next_pending_connection()) "
        "end");
    auto *closing = new QTcpServer;
    QPointer<QTcpServer> watch(closing);
    counted<IoMNetServer>("srv")->setServer(closing);
    ASSERT_EQ(run("return tostring(srv:listen(0))"), "true");
    const quint16 port = closing->serverPort();
    QTcpSocket first, second;
    first.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls() != ""; }));
    // Inside the handler the server is already closed: listening is false, and the connection that
    // caused the notification is no longer handed out, so the call gives nil.
    EXPECT_EQ(calls(), "falsenil");
    // The handler's own argument was the last Lua value holding it.
    run("collectgarbage() collectgarbage()");
    EXPECT_TRUE(IoMNetTest::waitFor([&] { return watch.isNull(); }, 3000));
    // With the server gone nobody listens on the port, so the connection is refused and the socket
    // falls back to unconnected.
    second.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(IoMNetTest::waitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(IoMNetPeers, UdpEmptyDatagramsAndAClosedPort)
{
    run("udp = net.UdpSocket.new() udp.error_handler = record('error')");
    auto *device = new QUdpSocket;
    counted<IoMNetUdpSocket>("udp")->setDevice(device);
    ASSERT_EQ(run("return tostring(udp:bind(0))"), "true");
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ASSERT_EQ(peer.writeDatagram(QByteArray(), QHostAddress::LocalHost, device->localPort()), 0);
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return device->hasPendingDatagrams(); }));
    // An empty datagram is still a datagram: valid is true with 0 bytes and the sender's port. The
    // next read finds the queue empty and reports valid as false, which is how a script tells the
    // two apart.
    EXPECT_EQ(run("local t = udp:read_datagram_bytes() return tostring(t.valid) .. ' ' .. #t.data .. ' ' .. "
                  "t.sender_port"),
              "true 0 " + std::to_string(peer.localPort()));
    EXPECT_EQ(run("return tostring(udp:read_datagram_string().valid)"), "false");

    // A port nobody holds: the send is done, and nothing comes back to read.
    QUdpSocket gone;
    // Binding and closing at once yields a port number that was free a moment ago.
    ASSERT_TRUE(gone.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const std::string port = std::to_string(gone.localPort());
    gone.close();
    EXPECT_EQ(run("return udp:write_datagram_string('anyone', '127.0.0.1', " + port + ")"), "6");
    iomPeersSettle();
    EXPECT_EQ(run("return tostring(udp:read_datagram_bytes().valid)"), "false");
    // The earlier send to the dead port must not make this one fail. The result is the number of
    // bytes sent, 2 here and 6 for "anyone" above.
    EXPECT_EQ(run("return udp:write_datagram_bytes({1, 2}, '127.0.0.1', " + port + ")"), "2");
}

TEST_F(IoMNetPeers, TlsAgainstASelfMadeCertificateWithVerificationOnAndOff)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    QTemporaryDir folder;
    const QString cert = folder.path() + "/cert.pem", key = folder.path() + "/key.pem";
    ASSERT_EQ(IoMNetTest::runProgram("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                                  "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
                                                  cert, "-subj", "/CN=localhost", "-addext",
                                                  "subjectAltName=IP:127.0.0.1", "-days", "2"}),
              0);
    // Serves one connection per case, one after another. A failed handshake is caught so that the
    // loop reaches the next client.
    PythonPeer peer(("import socket, ssl\n"
                     "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain('" +
                     cert + "', '" + key +
                     "')\n"
                     "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(3); s.settimeout(20)\n"
                     "print(s.getsockname()[1], flush=True)\n"
                     "for i in range(3):\n"
                     "    c, _ = s.accept(); c.settimeout(10)\n"
                     "    try:\n"
                     "        t = ctx.wrap_socket(c, server_side=True); t.sendall(b'secret'); t.recv(10); t.close()\n"
                     "    except Exception: c.close()\n"
                     "s.close()\n")
                        .toUtf8());
    ASSERT_NE(peer.port(), 0);
    const QList<QSslCertificate> own = QSslCertificate::fromPath(cert);
    ASSERT_EQ(own.size(), 1);
    struct Case
    {
        QSslSocket::PeerVerifyMode verify;
        bool trusted;
        const char *calls;
        const char *properties;
    };
    // Mode 1 is SslClientMode, error 13 is SslHandshakeFailedError and state 3 is ConnectedState.
    // Only the second case fails: it verifies the peer without knowing the certificate, so neither
    // encrypted nor read may show up. The last field of properties is the state when encrypted and
    // the error otherwise.
    const Case cases[] = {
        {QSslSocket::VerifyNone, false, "mode:1 encrypted read:secret", "true 1 3"},
        {QSslSocket::VerifyPeer, false, "mode:1 error:13", "false 1 13"},
        {QSslSocket::VerifyPeer, true, "mode:1 encrypted read:secret", "true 1 3"},
    };
    for (const Case &c : cases) {
        run("calls = {} tls = net.SslSocket.new() tls.encrypted_handler = record('encrypted') "
            "tls.mode_changed_handler = record('mode') tls.error_handler = record('error') "
            "tls.ready_read_handler = function(s) calls[#calls + 1] = 'read:' .. s:read_all_string() end");
        auto *device = new QSslSocket;
        device->setPeerVerifyMode(c.verify);
        if (c.trusted) {
            QSslConfiguration trusting = device->sslConfiguration();
            // Replaces the list of authorities with the test's own certificate, so verification
            // succeeds on that alone. It has to be set before the connection starts, since the
            // handshake uses the configuration.
            trusting.setCaCertificates(own);
            device->setSslConfiguration(trusting);
        }
        IoMNetSslSocket *socket = dynamic_cast<IoMNetSslSocket *>(tcp("tls"));
        ASSERT_NE(socket, nullptr);
        // The device is attached before it connects, otherwise the change to client mode would
        // pass unheard and "mode:1" would be missing.
        socket->setDevice(device);
        device->connectToHostEncrypted("127.0.0.1", peer.port());
        // Ends on either outcome, so the case that is meant to fail does not wait for its timeout.
        ASSERT_TRUE(IoMNetTest::waitFor([&] {
            const std::string seen = calls();
            return seen.find("read:") != std::string::npos || seen.find("error:") != std::string::npos;
        })) << calls();
        EXPECT_EQ(calls(), c.calls) << c.verify << c.trusted;
        EXPECT_EQ(run("return tostring(tls.encrypted) .. ' ' .. tls.mode .. ' ' .. "
                      "(tls.encrypted and tls.state or tls.error)"),
                  c.properties);
        // The peer sits in recv after sending. Dropping the connection releases it to accept the
        // next case, instead of holding it until its own timeout of 10 seconds.
        device->abort();
        run("tls = nil collectgarbage() collectgarbage()");
    }
}

TEST_F(IoMNetPeers, ADatagramTooBigForTheModuleLeaksNothing)
{
    IoMLuaLimits limits;
    // 3 MiB is the 3072 KiB of the expected message. The filler stops at 2672 KiB or just above,
    // leaving at most about 400 KiB. A datagram of 60000 bytes fits there as a string, but as a
    // table of 16-byte values it needs about 938 KiB.
    limits.memoryCap = 3u * 1024u * 1024u;
    IoMRuntimeModule module(3, QString(), limits);
    lua_State *L = module.state();
    const QUuid env = IoMEnvironment::create(L, SoftwareVersion(2, 4, 0), 1);
    // What the module already holds leaves no room for a large datagram as a bytes table.
    ASSERT_EQ(iomPeersRunIn(L, env, "filler = {} while collectgarbage('count') < 3072 - 400 do "
                                    "filler[#filler + 1] = string.rep('x', 16384) end udp = net.UdpSocket.new()"), "");
    auto *udp = dynamic_cast<IoMNetUdpSocket *>(iomPeersCountedIn(L, env, "udp", {IoMNetUdpSocket::LUA_CLASS}));
    ASSERT_NE(udp, nullptr);
    auto *device = new QUdpSocket;
    udp->setDevice(device);
    ASSERT_TRUE(device->bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket peer;
    constexpr int DATAGRAM = 60000, COUNT = 40;
    const size_t before = iomPeersHeapInUse();
    for (int i = 0; i < COUNT; ++i) {
        ASSERT_EQ(peer.writeDatagram(QByteArray(DATAGRAM, 'd'), QHostAddress::LocalHost, device->localPort()),
                  DATAGRAM);
        ASSERT_TRUE(IoMNetTest::waitFor([&] { return device->hasPendingDatagrams(); }));
        EXPECT_EQ(iomPeersRunIn(L, env, "return #udp:read_datagram_bytes().data"),
                  "error: script used more than 3072 KiB");
    }
    // Forty datagrams of 60000 bytes make 2400000 bytes. Half of that is allowed for other changes
    // of the heap, while keeping every datagram would go well past it.
    EXPECT_LT(iomPeersHeapInUse(), before + size_t(DATAGRAM) * COUNT / 2) << "the datagrams were freed";
    // The string form fits and reads the next one.
    peer.writeDatagram("fits", QHostAddress::LocalHost, device->localPort());
    // This datagram is the first one read, so each failed read before it did take its own datagram
    // off the queue.
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return device->hasPendingDatagrams(); }));
    EXPECT_EQ(iomPeersRunIn(L, env, "return udp:read_datagram_string().data"), "fits");
}

// A module of its own, closed while its sockets still wait for their peers.
TEST_F(IoMNetPeers, AClosedModuleHearsNothingFromItsSockets)
{
    LogCapture log;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Held by pointer so that the test can close the module in the middle, while the devices and
    // peers are still around.
    auto module = std::make_unique<IoMRuntimeModule>(2, QString());
    lua_State *L = module->state();
    const QUuid env = IoMEnvironment::create(L, SoftwareVersion(2, 4, 0), 1);
    ASSERT_EQ(iomPeersRunIn(L, env,
                            "sock = net.TcpSocket.new() udp = net.UdpSocket.new() srv = net.TcpServer.new() "
                            "local function mark(name) return function() marks = (marks or '') .. name end end "
                            "sock.ready_read_handler = function(s) s:read_all_string() marks = 'read' end "
                            "sock.disconnected_handler = mark('d') sock.error_handler = mark('e') "
                            "sock.state_changed_handler = mark('s') udp.ready_read_handler = mark('u') "
                            "srv.new_connection_handler = mark('n') "
                            // Handlers that hold their own objects keep them until the state goes.
                            "local held = sock sock.connected_handler = function() local keep = held end"),
              "");
    IoMEnvironment::push(L, env);
    lua_getfield(L, -1, "sock");
    auto *socket = dynamic_cast<IoMNetTcpSocket *>(IoMStream::check(L, -1, true));
    lua_pop(L, 2);
    ASSERT_NE(socket, nullptr);
    auto *udp = dynamic_cast<IoMNetUdpSocket *>(iomPeersCountedIn(L, env, "udp", {IoMNetUdpSocket::LUA_CLASS}));
    auto *srv = dynamic_cast<IoMNetServer *>(iomPeersCountedIn(L, env, "srv", {IoMNetServer::LUA_CLASS}));
    ASSERT_TRUE(udp && srv);

    // These guards are the only way to ask about the devices later, because the module's objects
    // delete them and plain pointers would dangle.
    QPointer<QTcpSocket> device(new QTcpSocket);
    QPointer<QUdpSocket> datagrams(new QUdpSocket);
    QPointer<QTcpServer> listening(new QTcpServer);
    socket->setDevice(device);
    udp->setDevice(datagrams);
    srv->setServer(listening);
    ASSERT_TRUE(datagrams->bind(QHostAddress(QHostAddress::LocalHost), 0));
    ASSERT_TRUE(listening->listen(QHostAddress::LocalHost));
    // The ports are noted now, since the devices can no longer be asked once the module is closed.
    const quint16 udpPort = datagrams->localPort(), serverPort = listening->serverPort();
    device->connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    // Both ends must be connected before the module closes, so that the data and the close sent
    // later have a live connection to arrive on.
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return device && device->state() == QAbstractSocket::ConnectedState; }));

    // From here on the Lua state is gone, and socket, udp and srv must not be used any more. The
    // marks table entry cannot be read either, so the log and the guards carry the checks.
    module.reset();
    // What the peers do now finds no handler of the closed state.
    peer->write("late data");
    peer->close();
    QUdpSocket sender;
    sender.writeDatagram("late", QHostAddress::LocalHost, udpPort);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, serverPort);
    iomPeersSettle();
    // Deletion may wait for the event loop, so this polls instead of checking once. It also covers
    // the socket whose own handler refers to it, which only the end of the state can release.
    EXPECT_TRUE(IoMNetTest::waitFor([&] { return device.isNull() && datagrams.isNull() && listening.isNull(); }, 3000));
    // A late call into a handler is expected to show as a log line that mentions one, so no line
    // may contain that word.
    for (const auto &line : log.lines())
        EXPECT_EQ(line.text.find("handler"), std::string::npos) << line.text;
}

} // namespace
