// Bytes that a peer sends to an IO module's TCP or UDP socket, over
// loopback, read by module handlers through the socket's read functions
// and written back: nothing a peer sends may crash the program or keep the
// handlers busy past the call budget.
//
// Input: byte 0 bit 0 picks TCP (0) or UDP (1); byte 1 the read function;
// byte 2 the size it is asked for; the rest is what the peer sends (for
// UDP, datagrams separated by NUL bytes, at most 16).

#include "lx_engine/io_modules/io_m_net_class.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_m_sockets.h"
#include "lx_engine/io_modules/io_m_stream.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

constexpr int SOCKET_FUZZ_WAIT_MS = 300;

const lua_Integer SOCKET_FUZZ_SIZES[] = {0, 1, 2, 3, 16, 100, 65536, -1, 2147483647, -2147483647 - 1};

// The handlers count what they read in `got` and set `done` at the end of
// the connection; `how` and `size` pick the read.
const char SOCKET_FUZZ_TCP[] = R"(
local reads = {'read_bytes', 'read_string', 'read_line_bytes', 'read_line_string', 'read_all_bytes',
               'read_all_string', 'peek_bytes', 'peek_string'}
local read = reads[how % #reads + 1]
got, done = 0, false
sock = iomodules.net.TcpSocket.new()
sock.ready_read_handler = function(s)
  local r = s[read](s, size)
  if type(r) == 'table' then
    got = got + #r
    for i = 1, #r do if r[i] < 0 or r[i] > 255 then error('byte out of range') end end
    s:write_bytes(r)
  elseif type(r) == 'string' then
    got = got + #r
    s:write_string(r)
  end
  local _ = s.bytes_available, s.can_read_line, s.at_end, s.pos
end
sock.disconnected_handler = function() done = true end
sock.error_handler = function() end
)";

// Run once the socket `udp` has its device; answers the port it bound.
const char SOCKET_FUZZ_UDP[] = R"(
local read = how % 2 == 0 and 'read_datagram_bytes' or 'read_datagram_string'
got = 0
udp.ready_read_handler = function(s)
  local t = s[read](s)
  got = got + 1
  if t.valid and t.data then
    if type(t.data) == 'table' then s:write_datagram_bytes(t.data, t.sender_address, t.sender_port)
    else s:write_datagram_string(t.data, t.sender_address, t.sender_port) end
  end
end
udp.error_handler = function() end
return udp:bind(0) and udp.local_port or 0
)";

struct SocketFuzzPeers
{
    QTcpServer server;
    QUdpSocket sender;
};

SocketFuzzPeers &socketFuzzPeers()
{
    static SocketFuzzPeers *peers = [] {
        auto *made = new SocketFuzzPeers;
        made->server.listen(QHostAddress::LocalHost, 0);
        made->sender.bind(QHostAddress(QHostAddress::LocalHost), 0);
        return made;
    }();
    return *peers;
}

// Runs code in the environment; the first result as an integer, or -1.
lua_Integer socketFuzzRun(lua_State *state, const QUuid &environment, const char *code)
{
    if (luaL_loadbufferx(state, code, std::strlen(code), "=socket", "t") != LUA_OK) {
        lua_pop(state, 1);
        return -1;
    }
    IoMEnvironment::pushProxy(state, environment);
    lua_setupvalue(state, -2, 1);
    QString message;
    if (!ioMGuardedCall(state, 0, 1, message))
        return -1;
    const lua_Integer result = lua_isinteger(state, -1) ? lua_tointeger(state, -1) : -1;
    lua_pop(state, 1);
    return result;
}

bool socketFuzzGlobal(lua_State *state, const QUuid &environment, const char *name, lua_Integer &value)
{
    IoMEnvironment::push(state, environment);
    lua_getfield(state, -1, name);
    const bool known = lua_type(state, -1) != LUA_TNIL;
    value = lua_isinteger(state, -1) ? lua_tointeger(state, -1) : lua_toboolean(state, -1);
    lua_pop(state, 2);
    return known;
}

template <class Done> void socketFuzzWait(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < SOCKET_FUZZ_WAIT_MS)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void socketFuzzTcp(lua_State *state, const QUuid &environment, const QByteArray &payload)
{
    SocketFuzzPeers &peers = socketFuzzPeers();
    socketFuzzRun(state, environment, SOCKET_FUZZ_TCP);
    IoMEnvironment::push(state, environment);
    lua_getfield(state, -1, "sock");
    auto *socket = dynamic_cast<IoMNetTcpSocket *>(IoMStream::check(state, -1, true));
    lua_settop(state, 0);
    if (!socket)
        return;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, peers.server.serverPort());
    if (!peers.server.waitForNewConnection(1000) || !client.waitForConnected(1000))
        return;
    QTcpSocket *accepted = peers.server.nextPendingConnection();
    accepted->setParent(nullptr);
    socket->setDevice(accepted);
    client.write(payload);
    client.flush();
    client.disconnectFromHost();
    socketFuzzWait([&] {
        lua_Integer done = 0;
        socketFuzzGlobal(state, environment, "done", done);
        return done != 0;
    });
    client.abort();
}

void socketFuzzUdp(lua_State *state, const QUuid &environment, const QByteArray &payload)
{
    SocketFuzzPeers &peers = socketFuzzPeers();
    socketFuzzRun(state, environment, "udp = iomodules.net.UdpSocket.new() return 0");
    IoMEnvironment::push(state, environment);
    lua_getfield(state, -1, "udp");
    auto *udp = dynamic_cast<IoMNetUdpSocket *>(IoMNetClass::testCounted(state, -1, {IoMNetUdpSocket::LUA_CLASS}));
    lua_settop(state, 0);
    if (!udp)
        return;
    udp->setDevice(new QUdpSocket);
    const lua_Integer port = socketFuzzRun(state, environment, SOCKET_FUZZ_UDP);
    if (port <= 0)
        return;
    int sent = 0;
    for (const QByteArray &datagram : payload.split('\0')) {
        if (sent == 16)
            break;
        if (peers.sender.writeDatagram(datagram, QHostAddress::LocalHost, quint16(port)) >= 0)
            ++sent;
    }
    socketFuzzWait([&] {
        lua_Integer got = 0;
        socketFuzzGlobal(state, environment, "got", got);
        while (peers.sender.hasPendingDatagrams())
            peers.sender.receiveDatagram();
        return got >= sent;
    });
}

// One module state serves every input (making one costs more than the rest
// of a run); each input gets fresh sockets and handlers, and the sockets
// are collected before the next.
struct SocketFuzzModule
{
    SocketFuzzModule()
    {
        IoMLuaLimits limits;
        limits.callBudget = std::chrono::milliseconds(100);
        limits.memoryCap = 8u * 1024u * 1024u;
        module = std::make_unique<IoMRuntimeModule>(1, QString(), limits);
        if (module->state())
            environment = IoMEnvironment::create(module->state(), SoftwareVersion(2, 4, 0), 7);
    }
    std::unique_ptr<IoMRuntimeModule> module;
    QUuid environment;
};

SocketFuzzModule *socketFuzzModule;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    IoMNetClass::setBindAddress(QHostAddress::LocalHost);
    socketFuzzPeers();
    static SocketFuzzModule module;
    socketFuzzModule = &module;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lua_State *state = socketFuzzModule->module->state();
    if (size < 3 || !state)
        return 0;
    const QUuid &environment = socketFuzzModule->environment;
    IoMEnvironment::push(state, environment);
    lua_pushinteger(state, data[1]);
    lua_setfield(state, -2, "how");
    lua_pushinteger(state, SOCKET_FUZZ_SIZES[data[2] % (sizeof(SOCKET_FUZZ_SIZES) / sizeof(SOCKET_FUZZ_SIZES[0]))]);
    lua_setfield(state, -2, "size");
    lua_pop(state, 1);
    const QByteArray payload(reinterpret_cast<const char *>(data) + 3, int(size - 3));
    if (data[0] & 1)
        socketFuzzUdp(state, environment, payload);
    else
        socketFuzzTcp(state, environment, payload);
    socketFuzzRun(state, environment, "sock, udp = nil, nil return 0");
    ioMCollectGarbage(state, LUA_GCCOLLECT);
    // Sockets the module state let go are deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
