/*
 * Exposes TCP servers, SSL servers and ICMP objects to module scripts. Script calls pass through
 * small static functions that check the object and its arguments, then act on the QTcpServer
 * behind it; member lists tie those functions to script names. Events run the other way: the
 * signals connected in setServer reach notify, which calls the Lua handler stored in the object. A
 * server object starts without a QTcpServer, so each function has an answer for that case.
 * Handlers are released in the destructors.
 */
#include "lx_engine/io_modules/io_m_servers.h"

#include "lx_engine/io_modules/io_m_sockets.h"
#include "lx_engine/io_modules/io_modules_api.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

IoMNetServer *ioMNetServerSelf(lua_State *state)
{
    return IoMNetServer::checkSelf(state, 1);
}

int ioMNetServerNew(lua_State *state)
{
    (new IoMNetServer(state))->pushSelf(state);
    return 1;
}

int ioMNetSslServerNew(lua_State *state)
{
    std::pair<QString, QString> paths;
    // Without a running runtime (a bare module state) there are no paths to hand on.
    if (IoModulesAPI::runtime())
        paths = {IoModulesAPI::certificatePath(), IoModulesAPI::privateKeyPath()};
    (new IoMNetSslServer(state, paths))->pushSelf(state);
    return 1;
}

int ioMNetServerListen(lua_State *state)
{
    IoMNetServer *self = ioMNetServerSelf(state);
    // The port is read before the server is looked at, so the argument is checked even for an
    // object without a server, which then answers false. Port 0 lets Qt choose a free one.
    const quint16 port = quint16(IoMNetClass::checkInteger(state, 2));
    lua_pushboolean(state, self->server() && self->server()->listen(IoMNetClass::bindAddress(), port));
    return 1;
}

enum class IoMNetServerAction
{
    Pause,
    Resume,
    Close
};

// One instance per action, so each has the plain function signature that the member list stores.
// Close is let through for a server that isn't listening, where QTcpServer has nothing to do.
template <IoMNetServerAction Kind> int ioMNetServerAct(lua_State *state)
{
    QTcpServer *server = ioMNetServerSelf(state)->server();
    // A server that is not listening has no socket to pause or resume, and
    // Qt dereferences the missing one.
    if (!server || (Kind != IoMNetServerAction::Close && !server->isListening()))
        return 0;
    switch (Kind) {
    case IoMNetServerAction::Pause:
        server->pauseAccepting();
        break;
    case IoMNetServerAction::Resume:
        server->resumeAccepting();
        break;
    case IoMNetServerAction::Close:
        server->close();
        break;
    }
    return 0;
}

// The taken connection is not handed on: the new object has no device.
int ioMNetServerNextPending(lua_State *state)
{
    IoMNetServer *self = ioMNetServerSelf(state);
    QTcpSocket *taken = self->server() ? self->server()->nextPendingConnection() : nullptr;
    if (!taken) {
        lua_pushnil(state);
        return 1;
    }
    // The connection has left the server's queue and nobody else will use it, so it is disposed of
    // here; deleteLater puts that off until the event loop runs.
    taken->deleteLater();
    (new IoMNetTcpSocket(self->state()))->pushSelf(state);
    return 1;
}

int ioMNetServerNextPendingSecure(lua_State *state)
{
    // Accepts just the SSL class, unlike the shared functions, because the new socket needs the
    // secure state that a plain server lacks.
    IoMNetSslServer *self = IoMNetSslServer::checkSelf(state, 1);
    QTcpSocket *taken = self->server() ? self->server()->nextPendingConnection() : nullptr;
    if (!taken) {
        lua_pushnil(state);
        return 1;
    }
    taken->deleteLater();
    // The type is tested after the connection was taken, so a connection that isn't an SSL socket
    // is used up and gives nil, the same answer as an empty queue.
    if (!qobject_cast<QSslSocket *>(taken)) {
        lua_pushnil(state);
        return 1;
    }
    (new IoMNetSslSocket(self->secureState()))->pushSelf(state);
    return 1;
}

enum class IoMNetServerQuery
{
    Listening,
    Port,
    MaxPending,
    HasPending,
    ErrorString
};

// Each property has a fixed answer for an object without a server: false for listening and
// has_pending_connections, 0 for port and max_pending_connections.
template <IoMNetServerQuery Kind> int ioMNetServerQuery(lua_State *state)
{
    QTcpServer *server = ioMNetServerSelf(state)->server();
    switch (Kind) {
    case IoMNetServerQuery::Listening:
        lua_pushboolean(state, server && server->isListening());
        break;
    case IoMNetServerQuery::Port:
        lua_pushinteger(state, server ? server->serverPort() : 0);
        break;
    case IoMNetServerQuery::MaxPending:
        lua_pushinteger(state, server ? server->maxPendingConnections() : 0);
        break;
    case IoMNetServerQuery::HasPending:
        lua_pushboolean(state, server && server->hasPendingConnections());
        break;
    case IoMNetServerQuery::ErrorString:
        // The object's own text, which nothing sets.
        lua_pushliteral(state, "");
        break;
    }
    return 1;
}

int ioMNetServerSetMaxPending(lua_State *state)
{
    QTcpServer *server = ioMNetServerSelf(state)->server();
    // Read before the server test, so the argument is checked even when there is no server to
    // apply it to.
    const lua_Integer limit = IoMNetClass::checkInteger(state, 2);
    if (server)
        server->setMaxPendingConnections(int(limit));
    return 0;
}

// Each row gives the script name, then a method, a getter and a setter; properties leave the
// method null, and max_pending_connections has both getter and setter where port has a getter
// alone. The list is built on first use and shared by later calls. Its functions also serve SSL
// servers, since checkSelf accepts both classes.
const std::vector<IoMNetMember> &ioMNetServerMembers()
{
    using S = IoMNetServer;
    static const std::vector<IoMNetMember> members{
        {"accept_error_handler", nullptr, &IoMNetClass::getHandler<S, S::ACCEPT_ERROR>,
         &IoMNetClass::setHandler<S, S::ACCEPT_ERROR>},
        {"new_connection_handler", nullptr, &IoMNetClass::getHandler<S, S::NEW_CONNECTION>,
         &IoMNetClass::setHandler<S, S::NEW_CONNECTION>},
        {"listen", &ioMNetServerListen, nullptr, nullptr, true},
        {"pause_accepting", &ioMNetServerAct<IoMNetServerAction::Pause>},
        {"resume_accepting", &ioMNetServerAct<IoMNetServerAction::Resume>},
        {"close", &ioMNetServerAct<IoMNetServerAction::Close>},
        {"next_pending_connection", &ioMNetServerNextPending, nullptr, nullptr, true},
        {"listening", nullptr, &ioMNetServerQuery<IoMNetServerQuery::Listening>},
        {"port", nullptr, &ioMNetServerQuery<IoMNetServerQuery::Port>},
        {"max_pending_connections", nullptr, &ioMNetServerQuery<IoMNetServerQuery::MaxPending>,
         &ioMNetServerSetMaxPending},
        {"has_pending_connections", nullptr, &ioMNetServerQuery<IoMNetServerQuery::HasPending>},
        {"error_string", nullptr, &ioMNetServerQuery<IoMNetServerQuery::ErrorString>}};
    return members;
}

void ioMNetServerMetatable(lua_State *state)
{
    IoMNetClass::pushMetatable(state, IoMNetServer::LUA_CLASS, "TcpServer", ioMNetServerMembers(), false);
}

void ioMNetSslServerMetatable(lua_State *state)
{
    // Works on a copy of the plain server's list, so the added method doesn't show up on TcpServer
    // objects. The lambda runs once, when the static is initialised.
    static const std::vector<IoMNetMember> members = [] {
        std::vector<IoMNetMember> all = ioMNetServerMembers();
        all.push_back({"next_pending_secure_connection", &ioMNetServerNextPendingSecure, nullptr, nullptr, true});
        return all;
    }();
    IoMNetClass::pushMetatable(state, IoMNetSslServer::LUA_CLASS, "SslServer", members, false);
}

// --- ICMP

void ioMNetIcmpMetatable(lua_State *state)
{
    using I = IoMNetIcmp;
    static const std::vector<IoMNetMember> members{
        {"ping_reply_handler", nullptr, &IoMNetClass::getHandler<I, I::PING_REPLY>,
         &IoMNetClass::setHandler<I, I::PING_REPLY>},
        {"timeout_handler", nullptr, &IoMNetClass::getHandler<I, I::TIMEOUT>, &IoMNetClass::setHandler<I, I::TIMEOUT>},
        {"error_handler", nullptr, &IoMNetClass::getHandler<I, I::ERROR>, &IoMNetClass::setHandler<I, I::ERROR>},
        // No request leaves the machine; the arguments are still checked.
        {"send_ping",
         [](lua_State *L) {
             // The three checks are the whole effect: object, then text, then integer, in the
             // order of the script's arguments.
             IoMNetIcmp::checkSelf(L, 1);
             IoMNetClass::checkText(L, 2);
             IoMNetClass::checkInteger(L, 3);
             return 0;
         }},
        {"error", nullptr,
         [](lua_State *L) {
             lua_pushinteger(L, IoMNetIcmp::checkSelf(L, 1)->error());
             return 1;
         }},
        {"error_string", nullptr, [](lua_State *L) {
             const QByteArray &text = IoMNetIcmp::checkSelf(L, 1)->errorString();
             // Passing the length keeps text with zero bytes whole.
             lua_pushlstring(L, text.constData(), size_t(text.size()));
             return 1;
         }}};
    IoMNetClass::pushMetatable(state, I::LUA_CLASS, "ICMP", members, false);
}

int ioMNetIcmpNew(lua_State *state)
{
    // The integer is required but its value isn't used or stored.
    IoMNetClass::checkInteger(state, 1);
    IoMNetClass::pushCounted(state, new IoMNetIcmp(state), &ioMNetIcmpMetatable);
    return 1;
}

} // namespace

// --- TcpServer

IoMNetServer::IoMNetServer(lua_State *state)
    : m_acceptError(state, IoMLuaHandler::NONE), m_newConnection(state, IoMLuaHandler::NONE), m_state(state)
{
}

IoMNetServer::~IoMNetServer()
{
    if (m_server) {
        // Deletion is deferred, so the server can outlive this object for a while; cutting its
        // signals first keeps it from calling back into an object that is gone.
        m_server->disconnect();
        m_server->deleteLater();
    }
    m_acceptError.release();
    m_newConnection.release();
}

// Takes over the server: it is deleted later, when another replaces it or this object is
// destroyed. Passing null just drops the current one. The previous server is disconnected first,
// so its late signals can't be reported as coming from the new one.
void IoMNetServer::setServer(QTcpServer *server)
{
    if (m_server) {
        m_server->disconnect();
        m_server->deleteLater();
    }
    m_server = server;
    if (!server)
        return;
    // The lambdas refer to the handler members, not to copies, so a handler that the script
    // assigns after this point is the one called.
    connect(server, &QTcpServer::newConnection, this,
            [this] { notify(m_newConnection, "TcpServer new connection handler", false, 0); });
    connect(server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError code) {
        notify(m_acceptError, "TcpServer accept error handler", true, int(code));
    });
}

void IoMNetServer::notify(IoMLuaHandler &handler, const char *name, bool withValue, int value)
{
    // This runs from a Qt signal rather than a call by Lua, so stack room must be asked for. If
    // Lua can't grant it, the event is dropped.
    if (!lua_checkstack(m_state, 4))
        return;
    // The handler may give up the script's last reference to this object. The extra count keeps it
    // alive during the call, and since the release may end its life, nothing may touch a member
    // afterwards.
    IoMNetCounted::retain(this);
    pushSelf(m_state);
    if (withValue)
        lua_pushinteger(m_state, value);
    // The count must match what was pushed: 2 for an accept error, the object and its code, and 1
    // for a new connection, where the value passed in is ignored.
    IoMNetClass::callHandler(m_state, handler, name, withValue ? 2 : 1);
    IoMNetCounted::release(this);
}

void IoMNetServer::pushSelf(lua_State *state)
{
    IoMNetClass::pushCounted(state, this, &ioMNetServerMetatable);
}

// Takes objects of either class, so an SSL server can use all the methods of the plain one.
IoMNetServer *IoMNetServer::checkSelf(lua_State *state, int index)
{
    return dynamic_cast<IoMNetServer *>(
        IoMNetClass::checkCounted(state, index, {LUA_CLASS, IoMNetSslServer::LUA_CLASS}, "TcpServer"));
}

void IoMNetServer::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {{"new", &ioMNetServerNew}}, nullptr, &ioMNetServerMetatable);
}

// --- SslServer

IoMNetSslServer::IoMNetSslServer(lua_State *state, const std::pair<QString, QString> &)
    : IoMNetServer(state), m_secureState(state)
{
}

void IoMNetSslServer::pushSelf(lua_State *state)
{
    // Uses the SSL metatable, which is how scripts get next_pending_secure_connection on top of
    // the shared members.
    IoMNetClass::pushCounted(state, this, &ioMNetSslServerMetatable);
}

IoMNetSslServer *IoMNetSslServer::checkSelf(lua_State *state, int index)
{
    return dynamic_cast<IoMNetSslServer *>(IoMNetClass::checkCounted(state, index, {LUA_CLASS}, "SslServer"));
}

void IoMNetSslServer::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {{"new", &ioMNetSslServerNew}}, "TcpServer",
                               &ioMNetSslServerMetatable);
}

// --- ICMP

IoMNetIcmp::IoMNetIcmp(lua_State *state)
    : m_errorHandler(state, IoMLuaHandler::NONE), m_pingReply(state, IoMLuaHandler::NONE),
      m_timeout(state, IoMLuaHandler::NONE)
{
}

IoMNetIcmp::~IoMNetIcmp()
{
    m_errorHandler.release();
    m_pingReply.release();
    m_timeout.release();
}

// Whatever is neither ERROR nor PING_REPLY selects the timeout handler, so a new handler kind
// needs its own case here.
IoMLuaHandler &IoMNetIcmp::handlerRef(int which)
{
    return which == ERROR ? m_errorHandler : which == PING_REPLY ? m_pingReply : m_timeout;
}

IoMNetIcmp *IoMNetIcmp::checkSelf(lua_State *state, int index)
{
    // One accepted class name makes a static cast enough here; the server check admits two classes
    // and casts dynamically.
    return static_cast<IoMNetIcmp *>(IoMNetClass::checkCounted(state, index, {LUA_CLASS}, "ICMP"));
}

void IoMNetIcmp::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    // The two constants are the class's named error codes for scripts, set beside "new" in the
    // class table.
    IoMNetClass::setClassTable(state, table, name, {{"HOST_NOT_FOUND", 1}, {"UNKNOWN_ERROR", 2}},
                               {{"new", &ioMNetIcmpNew}}, nullptr, &ioMNetIcmpMetatable);
}
