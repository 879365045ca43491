/*
 * Exercises the Lua sockets, servers and ping of the net table, first with no Qt object behind
 * them and then with real ones on the loopback interface. In the attached tests a snippet creates
 * the Lua object in a global, C++ fetches its wrapper and hands it a Qt socket or server, and only
 * then starts the traffic, so that no early notification is missed. Handlers append to a shared
 * Lua list, whose joined text proves both which calls came and in what order. Since everything is
 * asynchronous, tests wait on a condition before comparing. Remote ends are Python child processes
 * or Qt servers.
 */
#include "iomnet_test_support.h"

#include "lx_engine/io_modules/io_m_servers.h"
#include "lx_engine/io_modules/io_m_sockets.h"

#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

namespace {

using TriggersTest::LogCapture;

using IoMNetTest::PythonPeer;

// Adds the shared call list, a loopback bind address and access to the C++ object behind a Lua
// global to the plain Lua fixture.
class IoMNetSockets : public IoMNetTest::Lua
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the run call below needs its Lua state.
        IoMNetTest::Lua::SetUp();
        IoMNetClass::setBindAddress(QHostAddress::LocalHost);
        // Handlers append "name:arguments" to the global list calls.
        ASSERT_EQ(run("calls = {} function record(name) return function(s, v) "
                      "calls[#calls + 1] = name .. (v ~= nil and (':' .. tostring(v)) or '') end end return 'ok'"),
                  "ok");
    }
    // The bind address is set through a static call and outlives the fixture, so it is put back
    // for whatever test runs next.
    void TearDown() override { IoMNetClass::setBindAddress(QHostAddress::AnyIPv4); }

    // The object held by the global name.
    template <class T> T *global(const char *name)
    {
        // The environment and the field are now two values on the Lua stack, and both must be gone
        // again on return, or each call would leave the stack higher.
        IoMEnvironment::push(state(), environment());
        lua_getfield(state(), -1, name);
        T *found = nullptr;
        // This is an ordinary run-time test, so both branches are compiled for every T and each
        // must be valid for stream and non-stream classes alike. Sockets that are streams go
        // through the stream check; UDP sockets and servers are looked up by class name.
        if (std::is_base_of<IoMStream, T>::value) {
            IoMStream *stream = IoMStream::check(state(), -1, true);
            found = dynamic_cast<T *>(stream);
            // A failed check leaves one more value on the stack. Dropping it here lets the final
            // pop of two remove just the field and the environment.
            if (!stream)
                lua_pop(state(), 1);
        } else {
            found = dynamic_cast<T *>(IoMNetClass::testCounted(
                state(), -1, {IoMNetUdpSocket::LUA_CLASS, IoMNetServer::LUA_CLASS, IoMNetSslServer::LUA_CLASS}));
        }
        lua_pop(state(), 2);
        return found;
    }
    // The entries are joined with single spaces, and the result is an empty string as long as no
    // handler has run.
    std::string calls() { return run("return table.concat(calls, ' ')"); }
};

// --- Without a device

TEST_F(IoMNetSockets, TcpSocketWithoutDevice)
{
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // Without a Qt socket the object still answers everything with neutral values: state 0, error
    // -1, no addresses and failed operations. Callbacks of the async forms run before the call
    // returns, which is why the local seen can be returned straight away. Handler slots take any
    // value, even 5, because the type is checked when the handler is due. The constants are joined
    // without separators, so "33322-12" reads as 3, 3, 3, 22, -1 and 2.
    const Case cases[] = {
        {"local s = net.TcpSocket.new() return s.state .. ' ' .. s.error .. ' ' .. tostring(s.valid) .. ' [' .. "
         "s.local_address .. s.remote_address .. '] ' .. s.local_port .. s.remote_port",
         "0 -1 false [] 00"},
        {"local s = net.TcpSocket.new() local r = s:connect('192.0.2.1', 80, Stream.READ_WRITE_MODE) "
         "s:disconnect() s:abort() return tostring(r) .. ' ' .. s.state .. ' ' .. #calls",
         "nil 0 0"},
        {"return tostring(net.TcpSocket.new():bind(5000))", "false"},
        {"local s = net.TcpSocket.new() local seen s:bind_async(5000, function(o, r) seen = o == s "
         "and tostring(r) end) return seen",
         "false"},
        // Stream members and constants reach the socket classes.
        {"local s = net.SslSocket.new() return s:read_string(10) .. '|' .. tostring(s.at_end) .. '|' .. "
         "s:write_string('x') .. '|' .. tostring(s:open(Stream.READ_ONLY_MODE))",
         "|true|0|false"},
        {"return net.TcpSocket.CONNECTED_STATE .. net.SslSocket.CONNECTED_STATE .. net.SslSocket.READ_WRITE_MODE .. "
         "net.TcpSocket.TEMPORARY_ERROR .. net.TcpSocket.UNKNOWN_ERROR .. net.SslSocket.SSL_SERVER_MODE",
         "33322-12"},
        {"local s = net.TcpSocket.new() s.connected_handler = 5 s.ready_read_handler = print "
         "return type(s.connected_handler) .. type(s.ready_read_handler)",
         "numberfunction"},
        {"local s = net.SslSocket.new() local r = s.peer_verify_mode s.peer_verify_mode = net.SslSocket.VERIFY_PEER "
         "return r .. s.peer_verify_mode .. tostring(s.encrypted) .. s.mode",
         "00false0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;

    struct Bad
    {
        const char *code;
        const char *error;
    };
    // Arguments are checked strictly even with no socket attached. The string '80' is not turned
    // into a number, 1.5 is not rounded, and a left-out argument counts as a wrong one. The object
    // before the colon is checked too, so a method of one class can't be called on another.
    const Bad bad[] = {
        {"net.TcpSocket.new():connect(5, 80, 3)", "string expected"},
        {"net.TcpSocket.new():connect('h', 1.5, 3)", "number has no integer representation"},
        {"net.TcpSocket.new():connect('h', '80', 3)", "integer expected"},
        {"net.TcpSocket.new():connect('h', 80)", "integer expected"},
        {"net.SslSocket.new():connect_encrypted('h', 80, nil)", "integer expected"},
        {"net.TcpSocket.new():bind('x')", "integer expected"},
        {"net.TcpSocket.new().bind(net.UdpSocket.new(), 1)", "TcpSocket expected"},
        {"net.TcpSocket.new().connect(nil, 'h', 1, 3)", "TcpSocket expected"},
        {"net.TcpSocket.new().no_such = 1", "no writable member"},
        {"net.TcpSocket.CONNECTED_STATE = 1", "read-only"},
    };
    for (const Bad &b : bad)
        EXPECT_NE(run(b.code).find(b.error), std::string::npos) << b.code << " gave " << run(b.code);
}

TEST_F(IoMNetSockets, SslSocketConfigurationIsCopied)
{
    // Each read of the configuration makes a new object, so changing a alters nothing until it is
    // assigned back: the socket still reports 3 after a was set to 0, and 0 only after the
    // assignment. Assigning nil or an object of another class raises an error and leaves the
    // stored value at 0.
    EXPECT_EQ(run("local s = net.SslSocket.new() local a, b = s.configuration, s.configuration "
                  "local r = tostring(a == b) .. ' ' .. a.peer_verify_mode "
                  "a.peer_verify_mode = 0 r = r .. ' ' .. s.configuration.peer_verify_mode "
                  "s.configuration = a r = r .. ' ' .. s.configuration.peer_verify_mode "
                  "local ok = pcall(function() s.configuration = nil end) "
                  "local ok2 = pcall(function() s.configuration = net.SslCertificate.new('x') end) "
                  "return r .. ' ' .. tostring(ok) .. tostring(ok2) .. ' ' .. s.configuration.peer_verify_mode"),
              "false 3 3 0 falsefalse 0");
    // The four verify constants exist from 2.2.1 on and are absent at 2.2.0, so both sides of that
    // boundary are run.
    EXPECT_EQ(run("return tostring(net.SslSocket.VERIFY_PEER)", SoftwareVersion(2, 2, 0)), "nil");
    EXPECT_EQ(run("return net.SslSocket.VERIFY_NONE .. net.SslSocket.QUERY_PEER .. net.SslSocket.VERIFY_PEER .. "
                  "net.SslSocket.AUTO_VERIFY_PEER",
                  SoftwareVersion(2, 2, 1)),
              "0123");
}

TEST_F(IoMNetSockets, UdpSocketWithoutDevice)
{
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // A read with nothing to deliver still returns a table, holding valid = false and no other
    // key, so a script can test t.valid without checking for nil first. Failed writes return -1.
    // The last row names constants with separate presence: two are nil for this class, and the
    // digits after them read as 13, 20, 21, 0, 4 and 6.
    const Case cases[] = {
        {"local t = net.UdpSocket.new():read_datagram_bytes() local keys = {} for k, v in pairs(t) do "
         "keys[#keys + 1] = k .. '=' .. tostring(v) end return table.concat(keys, ',')",
         "valid=false"},
        {"local t = net.UdpSocket.new():read_datagram_string() return tostring(t.valid) .. tostring(t.data)",
         "falsenil"},
        {"return net.UdpSocket.new():write_datagram_string('hello', '127.0.0.1', 9)", "-1"},
        {"return net.UdpSocket.new():write_datagram_bytes({104, 105}, '127.0.0.1', 9)", "-1"},
        {"local s = net.UdpSocket.new() local seen s:join_multicast_group_async('239.255.0.1', function(o, r) "
         "seen = o == s and tostring(r) end) return seen",
         "false"},
        {"local s = net.UdpSocket.new() local seen s:read_datagram_bytes_async(function(o, t) seen = t.valid end) "
         "return tostring(seen)",
         "false"},
        {"local s = net.UdpSocket.new() s:close() return tostring(s:bind(0)) .. s.error .. s.state .. '[' .. "
         "s.error_string .. s.local_address .. ']' .. s.local_port",
         "false-10[]0"},
        {"local U = net.UdpSocket return tostring(U.CONNECTION_REFUSED_ERROR) .. tostring(U.TEMPORARY_ERROR) .. "
         "U.SSL_HANDSHAKE_FAILED_ERROR .. U.SSL_INTERNAL_ERROR .. U.SSL_INVALID_USERDATA_ERROR .. U.UNBOUND_STATE .. "
         "U.BOUND_STATE .. U.DATAGRAM_TOO_LARGE_ERROR",
         "nilnil13202104" "6"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    // Wrongly typed arguments raise an error, in contrast to the calls above, which merely fail.
    // Calling rfind with position 0 tests for a prefix, so the text must begin with "error: ".
    for (const char *code : {"net.UdpSocket.new():write_datagram_string('x', 5, 9)",
                             "net.UdpSocket.new():write_datagram_string('x', '127.0.0.1', 9.5)",
                             "net.UdpSocket.new():write_datagram_bytes({1.5}, '127.0.0.1', 9)",
                             "net.UdpSocket.new():join_multicast_group(nil)"})
        EXPECT_EQ(run(code).rfind("error: ", 0), 0u) << code;
}

TEST_F(IoMNetSockets, ServersAndPingWithoutDevice)
{
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // Writes to an unattached server are accepted but not remembered: max_pending_connections
    // reads 0 after being set to 10. A ping object likewise reports no error and calls no handler.
    // Using Lua's own error function as the handler would make an unexpected synchronous call
    // visible as an error text.
    const Case cases[] = {
        {"local s = net.TcpServer.new() local r = tostring(s:listen(8080)) s.max_pending_connections = 10 "
         "s:pause_accepting() s:resume_accepting() s:close() "
         "return r .. tostring(s.listening) .. s.port .. s.max_pending_connections .. '[' .. s.error_string .. ']' .. "
         "tostring(s.has_pending_connections) .. tostring(s:next_pending_connection())",
         "falsefalse00[]falsenil"},
        {"local s = net.TcpServer.new() local seen s:next_pending_connection_async(function(o, c) "
         "seen = o == s and tostring(c) end) return seen",
         "nil"},
        {"local s = net.SslServer.new() local seen s:listen_async(1, function(o, r) seen = r end) "
         "return tostring(seen) .. s.port .. tostring(s:next_pending_secure_connection())",
         "false0nil"},
        {"local p = net.ICMP.new(0) local r = p:send_ping('192.0.2.1', 1000) "
         "return tostring(r) .. p.error .. '[' .. p.error_string .. ']' .. net.ICMP.HOST_NOT_FOUND .. "
         "net.ICMP.UNKNOWN_ERROR",
         "nil0[]12"},
        // A name that does not resolve is looked up no more than an address is reached.
        {"local p = net.ICMP.new(0) p.error_handler = error p.timeout_handler = error "
         "p:send_ping('no-such-host.invalid', 1) return p.error .. '[' .. p.error_string .. ']'",
         "0[]"},
        {"local p = net.ICMP.new(3) p.ping_reply_handler = print return tostring(p.ping_reply_handler == "
         "print) .. tostring(p.timeout_handler)",
         "truenil"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    // ICMP is missing at 2.3.0, while the calls below run at the fixture's default version and
    // find it.
    EXPECT_EQ(run("return tostring(net.ICMP)", SoftwareVersion(2, 3, 0)), "nil");
    // The constructor of ICMP demands an integer, so leaving it out, passing text and passing 0.5
    // all fail. The last entry shows that a TcpServer is not accepted where an SslServer is
    // required.
    for (const char *code : {"net.ICMP.new()", "net.ICMP.new('x')", "net.ICMP.new(0.5)",
                             "net.ICMP.new(0):send_ping(5, 1000)", "net.ICMP.new(0):send_ping('h', 'x')",
                             "net.TcpServer.new():listen('x')", "net.SslServer.new().next_pending_secure_connection("
                                                                "net.TcpServer.new())"})
        EXPECT_EQ(run(code).rfind("error: ", 0), 0u) << code;
    EXPECT_EQ(calls(), "");
}

// --- With loopback devices attached

TEST_F(IoMNetSockets, TcpHandlersSeeQtCodesAndTheStreamReads)
{
    // The peer announces its port on the first line, which the test reads through port(). It sends
    // its greeting on accept and prints what it receives. The short sleep before closing leaves
    // time for the reply to be handled, so that the closing notifications come last in the list.
    PythonPeer peer("import socket, time\n"
                    "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(20)\n"
                    "print(s.getsockname()[1], flush=True)\n"
                    "c, _ = s.accept(); c.sendall(b'hello\\n'); print(c.recv(100).decode(), flush=True)\n"
                    "time.sleep(0.2); c.close(); s.close()\n");
    ASSERT_NE(peer.port(), 0);
    ASSERT_EQ(run("sock = net.TcpSocket.new() sock.connected_handler = function(s) calls[#calls + 1] = "
                  "'connected ' .. tostring(s.valid) .. ' ' .. s.remote_address .. ' ' .. s.local_address end "
                  "sock.disconnected_handler = record('disconnected') sock.host_found_handler = record('found') "
                  "sock.error_handler = record('error') sock.state_changed_handler = record('state') "
                  "sock.ready_read_handler = function(s) calls[#calls + 1] = 'read:' .. s:read_line_string(0) "
                  "s:write_string('ping') end return 'ok'"),
              "ok");
    auto *device = new QTcpSocket;
    // These pointers turn null when their objects are deleted, which allows the end of the test to
    // check lifetimes without touching freed memory.
    QPointer<QTcpSocket> watch(device);
    IoMNetTcpSocket *socket = global<IoMNetTcpSocket>("sock");
    ASSERT_NE(socket, nullptr);
    QPointer<QObject> watchSocket(socket);
    // The device is attached while still unconnected; attached later, the socket would miss the
    // first state changes.
    socket->setDevice(device);
    device->connectToHost(QHostAddress::LocalHost, peer.port());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls().find("disconnected") != std::string::npos; }))
        << calls();
    // Qt's order: the state changes before the notification it belongs to.
    EXPECT_EQ(calls(), "state:1 state:2 found state:3 connected true 127.0.0.1 127.0.0.1 read:hello\n error:1 "
                       "state:6 state:0 disconnected");
    // The error stays readable after the connection has ended: 1 is Qt's code for a connection
    // closed by the remote host. The state is back at 0 and the remote port is cleared.
    EXPECT_EQ(run("return sock.error .. ' ' .. sock.state .. ' ' .. sock.remote_port"), "1 0 0");
    EXPECT_EQ(peer.output().trimmed().toStdString(), "ping");

    // The device goes with the socket.
    run("sock = nil collectgarbage() collectgarbage()");
    // Garbage collection destroys the wrapper at once, but the Qt socket may go later through the
    // event loop, hence the wait before the second check.
    EXPECT_TRUE(watchSocket.isNull());
    IoMNetTest::waitFor([&] { return watch.isNull(); }, 2000);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(IoMNetSockets, TcpRefusedAndResetConnections)
{
    // A port held bound without listening refuses, and no other program can take it meanwhile.
    PythonPeer holder("import socket, time\n"
                      "s = socket.socket(); s.bind(('127.0.0.1', 0))\n"
                      "print(s.getsockname()[1], flush=True)\n"
                      "time.sleep(4)\n");
    const quint16 refused = holder.port();
    ASSERT_NE(refused, 0);

    // The reset waits a moment after the accept: a reset that arrives before
    // the client has seen its connect finish reads as a refusal.
    PythonPeer reset("import socket, struct, time\n"
                     "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(20)\n"
                     "print(s.getsockname()[1], flush=True)\n"
                     "c, _ = s.accept(); time.sleep(0.5)\n"
                     "c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0)); c.close()\n");
    ASSERT_NE(reset.port(), 0);

    struct Case
    {
        quint16 port;
        const char *calls;
        const char *properties;
    };
    // The refused connection never reaches state 3 and so has neither a connected nor a
    // disconnected call; its error 0 is Qt's code for a refusal, not the absence of an error. The
    // reset one connects first and then ends like a remote close, with error 1.
    const Case cases[] = {{refused, "state:1 state:2 state:0 error:0", "0 0"},
                          {reset.port(), "state:1 state:2 state:3 connected error:1 state:6 state:0 disconnected",
                           "1 0"}};
    for (const Case &c : cases) {
        // Each round starts with an empty list and a new socket. Handlers made by record look up
        // the global calls when they run, so they write to the new list.
        run("calls = {} sock = net.TcpSocket.new() sock.connected_handler = record('connected') "
            "sock.disconnected_handler = record('disconnected') sock.error_handler = record('error') "
            "sock.state_changed_handler = record('state')");
        auto *device = new QTcpSocket;
        global<IoMNetTcpSocket>("sock")->setDevice(device);
        device->connectToHost(QHostAddress::LocalHost, c.port);
        // The Lua view, the recorded error and the Qt socket must all have settled. Waiting for
        // one alone could stop between two notifications and compare an unfinished list.
        EXPECT_TRUE(IoMNetTest::waitFor([&] { return run("return sock.state") == "0" && calls().find("error") != std::string::npos &&
                                                     device->state() == QAbstractSocket::UnconnectedState; }))
            << calls();
        // The condition is never true, so this simply lets events run for a moment. A late or
        // repeated notification would then appear in the exact comparison below.
        IoMNetTest::waitFor([] { return false; }, 100);
        EXPECT_EQ(calls(), c.calls) << c.port;
        EXPECT_EQ(run("return sock.error .. ' ' .. sock.state"), c.properties);
    }
}

TEST_F(IoMNetSockets, HandlersThatAreNoFunctionsAreLoggedByName)
{
    // The capture has to exist before the first handler is due, or the early messages would be
    // lost.
    LogCapture log;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    run("tls = net.SslSocket.new() for _, h in ipairs({'connected', 'disconnected', 'host_found', 'error', "
        "'state_changed', 'mode_changed', 'encrypted'}) do tls[h .. '_handler'] = 1 end");
    // The client asks for TLS from a server that speaks none. This drives it through lookup,
    // connection, mode change and failure in one go, reaching many handlers with a single
    // connection.
    auto *device = new QSslSocket;
    global<IoMNetSslSocket>("tls")->setDevice(device);
    device->connectToHostEncrypted("127.0.0.1", server.serverPort());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return server.hasPendingConnections(); }));
    // The plain peer closes at once: the handshake cannot finish.
    server.nextPendingConnection()->close();
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return device->state() == QAbstractSocket::UnconnectedState; }));
    // Handlers shared with the plain socket are reported under the name TcpSocket even on an SSL
    // object; the mode change carries the SslSocket name. The encrypted handler is left out,
    // because the handshake never completes and so nothing tries to call it.
    for (const char *name : {"TcpSocket connected handler", "TcpSocket disconnected handler",
                             "TcpSocket host found handler", "TcpSocket error handler",
                             "TcpSocket state changed handler", "SslSocket mode changed handler"})
        EXPECT_TRUE(log.contains(5, 2, std::string(name) + " must be a function.")) << name;
    // The socket had already switched to client mode, 1, before the connection broke, and it keeps
    // that mode without ever becoming encrypted.
    EXPECT_EQ(run("return tostring(tls.encrypted) .. ' ' .. tls.mode .. ' ' .. tls.error"), "false 1 1");
}

TEST_F(IoMNetSockets, TcpBindWithADevice)
{
    run("sock = net.TcpSocket.new()");
    auto *device = new QTcpSocket;
    global<IoMNetTcpSocket>("sock")->setDevice(device);
    // The port is cut to 16 bits: 65536 becomes 0, which asks the system for any free port. The
    // actual number can't be predicted, so the snippet checks only that it is above zero.
    EXPECT_EQ(run("local seen sock:bind_async(65536, function(s, r) seen = r end) "
                  "return tostring(seen) .. ' ' .. sock.local_address .. ' ' .. tostring(sock.local_port > 0)"),
              "true 127.0.0.1 true");
    EXPECT_EQ(device->state(), QAbstractSocket::BoundState);
    // The second bind fails, yet the socket stays in state 4, which is Qt's bound state.
    EXPECT_EQ(run("return tostring(sock:bind(0)) .. ' ' .. sock.state"), "false 4") << "bound once only";
    EXPECT_NE(run("return sock:bind(nil)").find("integer expected"), std::string::npos);
}

TEST_F(IoMNetSockets, HandlerFailuresAreLoggedAndTheSocketLivesThroughTheCall)
{
    LogCapture log;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The connected handler removes the only global reference and forces a collection while it is
    // still running. Reading s.state afterwards proves that the argument on the Lua stack keeps
    // the object alive until the handler returns. The number 5 as another handler must be logged
    // without stopping the later calls.
    run("sock = net.TcpSocket.new() sock.state_changed_handler = 5 "
        "sock.connected_handler = function(s) sock = nil collectgarbage() collectgarbage() "
        "calls[#calls + 1] = 'still ' .. s.state end "
        "sock.error_handler = function() error('boom') end");
    auto *device = new QTcpSocket;
    QPointer<QTcpSocket> watch(device);
    // Only weak pointers are kept here; a plain one would dangle once the handler and the
    // collection below have let the socket go.
    QPointer<QObject> watchSocket(global<IoMNetTcpSocket>("sock"));
    global<IoMNetTcpSocket>("sock")->setDevice(device);
    device->connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls() != ""; })) << calls();
    EXPECT_EQ(calls(), "still 3");
    EXPECT_TRUE(log.contains(5, 2, "TcpSocket state changed handler must be a function."));
    // The handler's own argument was the last Lua value holding it.
    run("collectgarbage() collectgarbage()");
    EXPECT_TRUE(watchSocket.isNull());
    IoMNetTest::waitFor([&] { return watch.isNull(); }, 2000);
    EXPECT_TRUE(watch.isNull());

    // A raising handler is logged with its display name.
    run("sock = net.TcpSocket.new() sock.error_handler = function() error('boom', 0) end");
    // Level 0 in the Lua error call above leaves out the source position, so the logged text ends
    // in plain "boom" right after the handler's name.
    auto *second = new QTcpSocket;
    global<IoMNetTcpSocket>("sock")->setDevice(second);
    // Listening briefly yields a port number that was free a moment ago. After the close nothing
    // answers there, and the connection is refused, which triggers the raising handler.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    second->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(IoMNetTest::waitFor([&] { return log.contains(5, 2, "Error calling TcpSocket error handler: boom"); }));
}

TEST_F(IoMNetSockets, TlsHandshakeSetsEncryptedAndMode)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    // The folder must outlive the peer's start, because the Python script loads the certificate
    // and key from it. Declared before the peer, it is also destroyed after it.
    QTemporaryDir folder;
    const QString cert = folder.path() + "/cert.pem", key = folder.path() + "/key.pem";
    // The certificate is self-signed and made anew for each run, so no key needs to be stored with
    // the tests.
    ASSERT_EQ(IoMNetTest::runProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                                  cert, "-subj", "/CN=localhost", "-days", "2"}),
              0);
    PythonPeer peer(("import socket, ssl\n"
                     "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain('" +
                     cert + "', '" + key +
                     "')\n"
                     "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(20)\n"
                     "print(s.getsockname()[1], flush=True)\n"
                     "c, _ = s.accept(); t = ctx.wrap_socket(c, server_side=True); t.sendall(b'secret')\n"
                     "t.recv(10); t.close(); s.close()\n")
                        .toUtf8());
    ASSERT_NE(peer.port(), 0);
    run("tls = net.SslSocket.new() tls.encrypted_handler = function(s) calls[#calls + 1] = 'encrypted ' .. "
        "tostring(s.encrypted) .. ' ' .. s.mode end tls.mode_changed_handler = record('mode') "
        "tls.connected_handler = record('connected') "
        "tls.ready_read_handler = function(s) calls[#calls + 1] = 'read:' .. s:read_all_string() end");
    auto *device = new QSslSocket;
    // Nothing vouches for a self-signed certificate, so verification has to be off, or the
    // handshake would be rejected.
    device->setPeerVerifyMode(QSslSocket::VerifyNone);
    IoMNetSslSocket *socket = global<IoMNetSslSocket>("tls");
    ASSERT_NE(socket, nullptr);
    socket->setDevice(device);
    device->connectToHostEncrypted("127.0.0.1", peer.port());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls().find("read:secret") != std::string::npos; })) << calls();
    // The mode changes when encryption is requested, ahead of the connection itself. The connected
    // call means only that the TCP connection stands; the encrypted one follows the handshake, and
    // decrypted data can arrive only after that.
    EXPECT_EQ(calls(), "mode:1 connected encrypted true 1 read:secret");
    EXPECT_EQ(run("return tostring(tls.encrypted) .. tls.mode .. tls.state"), "true13");
    // The peer is still waiting in recv; closing the connection ends that wait and lets the script
    // finish.
    device->disconnectFromHost();
}

TEST_F(IoMNetSockets, UdpDatagramsThroughAPeer)
{
    // The peer sends back exactly two datagrams to their sender, one for the text form and one for
    // the bytes form, and then ends by printing a line.
    PythonPeer peer("import socket\n"
                    "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 0)); s.settimeout(20)\n"
                    "print(s.getsockname()[1], flush=True)\n"
                    "for i in range(2):\n"
                    "    d, a = s.recvfrom(70000); s.sendto(d, a)\n"
                    "print(s.getsockname()[1], flush=True)\n");
    ASSERT_NE(peer.port(), 0);
    run("udp = net.UdpSocket.new() udp.state_changed_handler = record('state') udp.error_handler = record('error') "
        "udp.ready_read_handler = function(s) local t = s:read_datagram_string() "
        "calls[#calls + 1] = 'got:' .. tostring(t.data) .. '@' .. t.sender_address .. ':' .. t.sender_port end");
    auto *device = new QUdpSocket;
    IoMNetUdpSocket *udp = global<IoMNetUdpSocket>("udp");
    ASSERT_NE(udp, nullptr);
    udp->setDevice(device);
    EXPECT_EQ(run("return tostring(udp:bind(0)) .. ' ' .. udp.state .. ' ' .. udp.local_address"),
              "true 4 127.0.0.1");
    const std::string port = std::to_string(peer.port());
    // The text ends at the first zero byte, so only "hello" is sent and the result is 5, not the
    // length of the whole Lua string.
    EXPECT_EQ(run("return udp:write_datagram_string('hello\\0ignored', '127.0.0.1', " + port + ")"), "5");
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls().find("got:") != std::string::npos; })) << calls();
    // The bind accounts for state:4. The sender's address and port show that the echo came from
    // the peer.
    EXPECT_EQ(calls(), "state:4 got:hello@127.0.0.1:" + port);

    // The bytes form reads the echo of a bytes write.
    run("calls = {} udp.ready_read_handler = function(s) local t = s:read_datagram_bytes() "
        "calls[#calls + 1] = table.concat(t.data, ',') .. ' ' .. tostring(t.valid) end");
    // Numbers are reduced to 8 bits: 300 becomes 44 and -1 becomes 255. The first element that is
    // not a number ends the list, so the 7 after 'stop' is not sent and four bytes are written.
    EXPECT_EQ(run("return udp:write_datagram_bytes({0, 255, 300, -1, 'stop', 7}, '127.0.0.1', " + port + ")"), "4");
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return calls() != ""; }));
    EXPECT_EQ(calls(), "0,255,44,255 true");
    peer.output();

    // Sizes at the edges: nothing to send, the largest IPv4 datagram, one byte more.
    QUdpSocket sink;
    // A separate socket receives the edge cases, because the peer has done its two echoes and
    // would no longer answer.
    ASSERT_TRUE(sink.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const std::string sinkPort = std::to_string(sink.localPort());
    // The two forms differ on empty input: an empty table is reported as a failure with -1, while
    // an empty string sends a valid datagram of 0 bytes.
    EXPECT_EQ(run("return udp:write_datagram_bytes({}, '127.0.0.1', " + sinkPort + ")"), "-1");
    EXPECT_EQ(run("return udp:write_datagram_string('', '127.0.0.1', " + sinkPort + ")"), "0");
    // An IPv4 packet holds 65535 bytes, and the 20 byte IP header and 8 byte UDP header leave
    // 65507 for data.
    EXPECT_EQ(run("return udp:write_datagram_string(string.rep('x', 65507), '127.0.0.1', " + sinkPort + ")"),
              "65507");
    EXPECT_EQ(run("return udp:write_datagram_string('x', 'not an address', " + sinkPort + ")"), "-1");
    // The list is cleared so that only the oversized write can account for the error entry that
    // follows.
    run("calls = {}");
    EXPECT_EQ(run("return udp:write_datagram_string(string.rep('x', 65508), '127.0.0.1', " + sinkPort + ")"), "-1");
    // Error 6 is Qt's code for a datagram that is too large. It reaches the handler before the
    // write call returns, so no wait is needed here.
    EXPECT_EQ(calls(), "error:6");
    EXPECT_EQ(run("return udp.error"), "6");
    EXPECT_NE(run("return udp.error_string"), "");
}

TEST_F(IoMNetSockets, MulticastJoinSetsTheTimeToLive)
{
    run("udp = net.UdpSocket.new()");
    auto *device = new QUdpSocket;
    // A multicast join needs a bound socket, so the device is bound in C++ before it is attached.
    ASSERT_TRUE(device->bind(QHostAddress(QHostAddress::LocalHost), 0));
    global<IoMNetUdpSocket>("udp")->setDevice(device);
    // Starting from a value other than 16 proves that the join itself changes the option. The
    // second join starts from 3 for the same reason.
    device->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    // Whether the join succeeds depends on the machine's multicast route; the option is set before it.
    run("udp:join_multicast_group('239.255.42.1')");
    EXPECT_EQ(device->socketOption(QAbstractSocket::MulticastTtlOption).toInt(), 16);
    device->setSocketOption(QAbstractSocket::MulticastTtlOption, 3);
    run("udp:join_multicast_group_async('239.255.42.2', record('joined'))");
    EXPECT_EQ(device->socketOption(QAbstractSocket::MulticastTtlOption).toInt(), 16) << "set again on every join";
    // Only the prefix is compared, since true or false after the colon depends on the network
    // set-up of the machine.
    EXPECT_EQ(calls().rfind("joined:", 0), 0u);
}

// Hands its connections out as SSL sockets, as a TLS server does.
class SslWrappingServer : public QTcpServer
{
protected:
    // Qt calls this with the raw descriptor of each accepted connection. Overriding it changes the
    // type of socket that comes out of the queue, with no handshake started here.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // A replaced handler must queue the socket itself; otherwise the server would never report
        // it as pending.
        addPendingConnection(socket);
    }
};

TEST_F(IoMNetSockets, ServersHandOutNewSocketsForPendingConnections)
{
    struct Case
    {
        bool wrapping;
        const char *take;
        const char *expected;
    };
    // The socket handed out shows the neutral values of one with no device: state 0, error -1, not
    // valid. In the last row an SslServer object sits on a plain Qt server, so the queued socket
    // is no SSL socket and the secure call answers nil.
    const Case cases[] = {
        {false, "srv:next_pending_connection()", "TcpSocket 0 -1 false"},
        {true, "srv:next_pending_secure_connection()", "SslSocket 0 -1 false"},
        {false, "srv:next_pending_secure_connection()", "nil"},
    };
    for (const Case &c : cases) {
        // The Lua class follows from the method to be called, while wrapping picks the Qt server.
        // This is what allows the mixed case in the last row.
        run(std::string("calls = {} srv = ") + (c.wrapping || std::strstr(c.take, "secure") ? "net.SslServer.new()"
                                                                                          : "net.TcpServer.new()") +
            " srv.new_connection_handler = record('new')");
        QTcpServer *server = c.wrapping ? new SslWrappingServer : new QTcpServer;
        IoMNetServer *object = global<IoMNetServer>("srv");
        ASSERT_NE(object, nullptr);
        object->setServer(server);
        // Ports are taken as 16 bits: 65536 is port 0, any free port.
        EXPECT_EQ(run("local r = tostring(srv:listen(65536)) srv.max_pending_connections = 7 "
                      "return r .. ' ' .. tostring(srv.listening) .. ' ' .. srv.max_pending_connections"),
                  "true true 7");
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->serverPort());
        // Polling through the Lua property also runs the event loop, which accepts the connection
        // and calls the handler.
        ASSERT_TRUE(IoMNetTest::waitFor([&] { return run("return tostring(srv.has_pending_connections)") == "true"; }));
        EXPECT_EQ(calls(), "new");
        // Calling getmetatable gives a string here, because the metatable has its __metatable
        // field set, which hides the real table and names the class.
        EXPECT_EQ(run("local s = " + std::string(c.take) +
                      " if not s then return 'nil' end "
                      "return getmetatable(s) .. ' ' .. s.state .. ' ' .. s.error .. ' ' .. tostring(s.valid)"),
                  c.expected);
        // Taking a connection removes it from the queue in all three cases, even when the secure
        // call answered nil because the type did not fit.
        EXPECT_EQ(run("return tostring(srv:next_pending_connection()) .. tostring(srv.has_pending_connections)"),
                  "nilfalse");
        // The Qt server is asked directly, so the Lua property must match the port the system
        // really chose.
        EXPECT_EQ(std::to_string(server->serverPort()), run("return srv.port"));
        run("srv:close()");
        EXPECT_FALSE(server->isListening());
        // A server that is not listening has nothing to pause or resume.
        EXPECT_EQ(run("srv:pause_accepting() srv:resume_accepting() return tostring(srv.listening)"), "false");
        // Each round lets its server object go before the next one takes over the same global
        // name.
        run("srv = nil collectgarbage() collectgarbage()");
    }
    // The async form keeps the new socket only as long as the callback holds it.
    run("srv = net.TcpServer.new()");
    auto *server = new QTcpServer;
    global<IoMNetServer>("srv")->setServer(server);
    ASSERT_EQ(run("return tostring(srv:listen(0))"), "true");
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->serverPort());
    ASSERT_TRUE(IoMNetTest::waitFor([&] { return server->hasPendingConnections(); }));
    // The callback has run by the time the call returns, so got is already set. The new socket is
    // reachable only through the parameter s, which is why the class name is kept rather than the
    // object.
    EXPECT_EQ(run("local got srv:next_pending_connection_async(function(o, s) got = getmetatable(s) end) return got"),
              "TcpSocket");
}

} // namespace
