/*
 * Exposes TCP, SSL and UDP sockets to Lua and turns their Qt signals into Lua handler calls. A
 * script call enters through a static member function, which checks argument 1 with checkSelf and
 * then works on the attached device or on stored state. In the other direction a device signal
 * runs a lambda, which first stores what a property reports, then pushes the object and calls its
 * handler. Error and state changes take that path through a companion object, whose template
 * serves TCP and UDP alike. Without a device the properties still answer, with defaults.
 */
#include "lx_engine/io_modules/io_m_sockets.h"

#include "lx_engine/io_modules/io_m_ssl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QCoreApplication>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cstring>

namespace {

// Keeps an object alive across a handler call that may drop its last Lua reference.
void ioMNetSocketsHold(IoMStream *stream, bool hold)
{
    // A hold with true must be matched by one with false on every path, or the count stays one too
    // high and the object outlives its last Lua reference.
    if (hold)
        IoMStream::retain(stream);
    else
        IoMStream::release(stream);
}

// Second overload, for the UDP socket, which is counted through IoMNetCounted and not through
// IoMStream. With both in place the companion template can hold either owner by the same call.
void ioMNetSocketsHold(IoMNetCounted *object, bool hold)
{
    if (hold)
        IoMNetCounted::retain(object);
    else
        IoMNetCounted::release(object);
}

// A missing or unbound socket has a null address, which goes to Lua as an empty text, so a script
// gets a string in both cases.
void ioMNetSocketsPushAddress(lua_State *state, const QHostAddress &address)
{
    IoMNetClass::pushText(state, address.isNull() ? QString() : address.toString());
}

// Error names common to the TcpSocket and UdpSocket tables. The numbers are those of
// QAbstractSocket::SocketError, because onError hands Qt's code to Lua without mapping it; a
// changed number here would no longer match what handlers and the error property deliver.
const std::vector<IoMClassConstant> &ioMNetSocketErrorConstants()
{
    static const std::vector<IoMClassConstant> constants{{"SOCKET_RESOURCE_ERROR", 4},
                                                         {"SOCKET_TIMEOUT_ERROR", 5},
                                                         {"DATAGRAM_TOO_LARGE_ERROR", 6},
                                                         {"NETWORK_ERROR", 7},
                                                         {"UNSUPPORTED_SOCKET_OPERATION_ERROR", 10},
                                                         {"UNFINISHED_SOCKET_OPERATION_ERROR", 11},
                                                         {"OPERATION_ERROR", 19},
                                                         {"UNKNOWN_ERROR", -1}};
    return constants;
}

// --- TcpSocket members

IoMNetTcpSocket *ioMNetTcpSelf(lua_State *state)
{
    return IoMNetTcpSocket::checkSelf(state, 1);
}

// The new object is handed to Lua by pushSelf, which picks the metatable of its class; the
// function keeps no pointer of its own.
int ioMNetTcpNew(lua_State *state)
{
    auto *socket = new IoMNetTcpSocket(state);
    socket->pushSelf(state);
    return 1;
}

// connect and connect_encrypted reach nothing here; their arguments are still checked.
int ioMNetTcpConnect(lua_State *state)
{
    ioMNetTcpSelf(state);
    IoMNetClass::checkText(state, 2);
    IoMNetClass::checkInteger(state, 3);
    IoMNetClass::checkInteger(state, 4);
    return 0;
}

int ioMNetTcpNothing(lua_State *state)
{
    ioMNetTcpSelf(state);
    return 0;
}

// The script chooses only the port; the address comes from IoMNetClass::bindAddress(). The port is
// reduced to 16 bits, so 65616 becomes 80. Without a TCP device the result is false and no Lua
// error is raised.
int ioMNetTcpBind(lua_State *state)
{
    IoMNetTcpSocket *self = ioMNetTcpSelf(state);
    const quint16 port = quint16(IoMNetClass::checkInteger(state, 2));
    auto *socket = qobject_cast<QTcpSocket *>(self->device());
    lua_pushboolean(state, socket && socket->bind(IoMNetClass::bindAddress(), port));
    return 1;
}

enum class IoMNetTcpQuery
{
    Error,
    State,
    Valid,
    LocalAddress,
    LocalPort,
    RemoteAddress,
    RemotePort
};

// The kind is a template argument because the member table holds plain function pointers: each
// property gets its own instantiation with nothing to look up at run time.
template <IoMNetTcpQuery Kind> int ioMNetTcpQuery(lua_State *state)
{
    IoMNetTcpSocket *self = ioMNetTcpSelf(state);
    QAbstractSocket *socket = self->socket();
    switch (Kind) {
    // Error and state are what the companion last recorded, not a question to the device. They can
    // therefore be read with no device attached, and then give -1 and 0 until a signal has come
    // in.
    case IoMNetTcpQuery::Error:
        lua_pushinteger(state, self->companion().lastError());
        break;
    case IoMNetTcpQuery::State:
        lua_pushinteger(state, self->companion().lastState());
        break;
    // From here on the values are read live from the socket, with false, an empty address or port
    // 0 standing in when there is none.
    case IoMNetTcpQuery::Valid:
        lua_pushboolean(state, socket && socket->isValid());
        break;
    case IoMNetTcpQuery::LocalAddress:
        ioMNetSocketsPushAddress(state, socket ? socket->localAddress() : QHostAddress());
        break;
    case IoMNetTcpQuery::LocalPort:
        lua_pushinteger(state, socket ? socket->localPort() : 0);
        break;
    case IoMNetTcpQuery::RemoteAddress:
        ioMNetSocketsPushAddress(state, socket ? socket->peerAddress() : QHostAddress());
        break;
    case IoMNetTcpQuery::RemotePort:
        lua_pushinteger(state, socket ? socket->peerPort() : 0);
        break;
    }
    return 1;
}

// The table is built on the first call and then shared. Handler properties name their slot by enum
// value, which handlerRef resolves, so a new handler needs an enum entry, a handlerRef case and a
// line here.
const std::vector<IoMNetMember> &ioMNetTcpMembers()
{
    using T = IoMNetTcpSocket;
    static const std::vector<IoMNetMember> members{
        {"connected_handler", nullptr, &IoMNetClass::getHandler<T, T::CONNECTED>,
         &IoMNetClass::setHandler<T, T::CONNECTED>},
        {"disconnected_handler", nullptr, &IoMNetClass::getHandler<T, T::DISCONNECTED>,
         &IoMNetClass::setHandler<T, T::DISCONNECTED>},
        {"host_found_handler", nullptr, &IoMNetClass::getHandler<T, T::HOST_FOUND>,
         &IoMNetClass::setHandler<T, T::HOST_FOUND>},
        {"error_handler", nullptr, &IoMNetClass::getHandler<T, T::ERROR>, &IoMNetClass::setHandler<T, T::ERROR>},
        {"state_changed_handler", nullptr, &IoMNetClass::getHandler<T, T::STATE_CHANGED>,
         &IoMNetClass::setHandler<T, T::STATE_CHANGED>},
        {"connect", &ioMNetTcpConnect},
        {"disconnect", &ioMNetTcpNothing},
        {"abort", &ioMNetTcpNothing},
        {"bind", &ioMNetTcpBind, nullptr, nullptr, true},
        {"error", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::Error>},
        {"state", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::State>},
        {"valid", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::Valid>},
        {"local_address", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::LocalAddress>},
        {"local_port", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::LocalPort>},
        {"remote_address", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::RemoteAddress>},
        {"remote_port", nullptr, &ioMNetTcpQuery<IoMNetTcpQuery::RemotePort>}};
    return members;
}

// Passed as a function pointer to pushStream and setStreamClassTable, so pushing an object and
// registering the class use the same member list.
void ioMNetTcpMetatable(lua_State *state)
{
    IoMNetClass::pushMetatable(state, IoMNetTcpSocket::LUA_CLASS, "TcpSocket", ioMNetTcpMembers(), true);
}

// --- SslSocket members

IoMNetSslSocket *ioMNetSslSelf(lua_State *state)
{
    return IoMNetSslSocket::checkSelf(state, 1);
}

int ioMNetSslNew(lua_State *state)
{
    auto *socket = new IoMNetSslSocket(state);
    socket->pushSelf(state);
    return 1;
}

int ioMNetSslConnectEncrypted(lua_State *state)
{
    ioMNetSslSelf(state);
    IoMNetClass::checkText(state, 2);
    IoMNetClass::checkInteger(state, 3);
    IoMNetClass::checkInteger(state, 4);
    return 0;
}

// Serves both as the start_client_encryption method and as the setter of peer_verify_mode. It
// returns no values, and an assigned value is left unread.
int ioMNetSslNothing(lua_State *state)
{
    ioMNetSslSelf(state);
    return 0;
}

// Every read of the property makes a new configuration object from the stored one, so two reads
// give Lua two distinct objects.
int ioMNetSslGetConfiguration(lua_State *state)
{
    IoMNetSslSocket *self = ioMNetSslSelf(state);
    IoMNetSslConfiguration::push(state, new IoMNetSslConfiguration(self->state(), self->configuration()));
    return 1;
}

int ioMNetSslSetConfiguration(lua_State *state)
{
    IoMNetSslSocket *self = ioMNetSslSelf(state);
    // The static_cast relies on the class list given here: argument 2 has to be an object pushed
    // under IoMNetSslConfiguration::LUA_CLASS.
    auto *configuration = static_cast<IoMNetSslConfiguration *>(
        IoMNetClass::checkCounted(state, 2, {IoMNetSslConfiguration::LUA_CLASS}, "SslConfiguration"));
    self->setConfiguration(configuration->configuration());
    return 0;
}

// Reads the flag kept by the signal lambdas in attachDevice, not the device, so it is false before
// any device is attached.
int ioMNetSslEncrypted(lua_State *state)
{
    lua_pushboolean(state, ioMNetSslSelf(state)->isEncrypted());
    return 1;
}

int ioMNetSslMode(lua_State *state)
{
    lua_pushinteger(state, ioMNetSslSelf(state)->mode());
    return 1;
}

int ioMNetSslVerifyMode(lua_State *state)
{
    ioMNetSslSelf(state);
    lua_pushinteger(state, 0);
    return 1;
}

const std::vector<IoMNetMember> &ioMNetSslMembers()
{
    using S = IoMNetSslSocket;
    // The TCP members are copied and the SSL ones appended, so a member added to the TCP table
    // appears here too. The copied entries still go through IoMNetTcpSocket::checkSelf, which is
    // why that function accepts the SslSocket class as well.
    static const std::vector<IoMNetMember> members = [] {
        std::vector<IoMNetMember> all = ioMNetTcpMembers();
        all.insert(all.end(),
                   {{"encrypted_handler", nullptr, &IoMNetClass::getHandler<S, S::ENCRYPTED>,
                     &IoMNetClass::setHandler<S, S::ENCRYPTED>},
                    {"mode_changed_handler", nullptr, &IoMNetClass::getHandler<S, S::MODE_CHANGED>,
                     &IoMNetClass::setHandler<S, S::MODE_CHANGED>},
                    {"configuration", nullptr, &ioMNetSslGetConfiguration, &ioMNetSslSetConfiguration},
                    {"connect_encrypted", &ioMNetSslConnectEncrypted},
                    {"start_client_encryption", &ioMNetSslNothing},
                    {"encrypted", nullptr, &ioMNetSslEncrypted},
                    {"mode", nullptr, &ioMNetSslMode},
                    // Reads as VERIFY_NONE whatever is assigned.
                    {"peer_verify_mode", nullptr, &ioMNetSslVerifyMode, &ioMNetSslNothing}});
        return all;
    }();
    return members;
}

void ioMNetSslMetatable(lua_State *state)
{
    IoMNetClass::pushMetatable(state, IoMNetSslSocket::LUA_CLASS, "SslSocket", ioMNetSslMembers(), true);
}

// --- UdpSocket members

IoMNetUdpSocket *ioMNetUdpSelf(lua_State *state)
{
    return IoMNetUdpSocket::checkSelf(state, 1);
}

int ioMNetUdpNew(lua_State *state)
{
    auto *socket = new IoMNetUdpSocket(state);
    socket->pushSelf(state);
    return 1;
}

int ioMNetUdpBind(lua_State *state)
{
    IoMNetUdpSocket *self = ioMNetUdpSelf(state);
    const quint16 port = quint16(IoMNetClass::checkInteger(state, 2));
    lua_pushboolean(state, self->device() && self->device()->bind(IoMNetClass::bindAddress(), port));
    return 1;
}

int ioMNetUdpClose(lua_State *state)
{
    ioMNetUdpSelf(state);
    return 0;
}

// Returns a table in which valid tells whether a datagram was read. For 5 bytes "hello" it holds
// data, sender_address, sender_port and valid = true; with nothing pending it holds only valid =
// false. The self check comes before the block with the Qt objects, since a Lua argument error
// would jump past their destructors.
template <bool AsText> int ioMNetUdpRead(lua_State *state)
{
    IoMNetUdpSocket *self = ioMNetUdpSelf(state);
    int status = LUA_OK;
    {
        // -1 means that nothing was read, and this value alone decides below whether the data
        // fields are set. An empty datagram gives size 0, so it counts as valid with an empty data
        // string.
        qint64 size = -1;
        QByteArray data;
        QHostAddress sender;
        quint16 senderPort = 0;
        if (QUdpSocket *device = self->device()) {
            const qint64 pending = device->pendingDatagramSize();
            if (pending != -1) {
                // The buffer must have its full size before the read, because readDatagram writes
                // through the raw pointer and Qt discards whatever part of a datagram does not
                // fit.
                data.fill('\0', int(pending));
                size = device->readDatagram(data.data(), pending, &sender, &senderPort);
                // Fewer bytes than announced may arrive; without the cut the zero filling would be
                // passed to Lua as data. On failure size is negative and the length is left alone.
                if (size >= 0)
                    data.truncate(int(size));
            }
        }
        if (AsText)
            data = IoMNetClass::decodedText(data);
        const QByteArray address = sender.isNull() ? QByteArray() : sender.toString().toUtf8();
        // The datagram is freed before an error of the table's making goes on.
        status = IoMNetClass::protectedPush(state, [&](lua_State *L) {
            lua_createtable(L, 0, 4);
            if (size != -1) {
                if (AsText)
                    lua_pushlstring(L, data.constData(), size_t(data.size()));
                else
                    IoMNetClass::pushBytes(L, data);
                lua_setfield(L, -2, "data");
                lua_pushlstring(L, address.constData(), size_t(address.size()));
                lua_setfield(L, -2, "sender_address");
                lua_pushinteger(L, senderPort);
                lua_setfield(L, -2, "sender_port");
            }
            lua_pushboolean(L, size != -1);
            lua_setfield(L, -2, "valid");
        });
    }
    // protectedPush leaves the error value on the stack top, where lua_error takes it from.
    // Raising it here, outside the block, means that no local with a destructor is still alive.
    if (status != LUA_OK)
        return lua_error(state);
    return 1;
}

// Lua passes the payload as argument 2, the address as 3 and the port as 4. All arguments are
// checked before the QHostAddress is made, because a Lua error would skip its destructor. The
// result is the number of bytes sent, or -1.
template <bool AsText> int ioMNetUdpWrite(lua_State *state)
{
    IoMNetUdpSocket *self = ioMNetUdpSelf(state);
    const char *address = IoMNetClass::checkText(state, 3);
    const quint16 port = quint16(IoMNetClass::checkInteger(state, 4));
    if (AsText) {
        const char *text = IoMNetClass::checkText(state, 2);
        // Either branch leaves the payload on the stack top, where it is fetched below. A text is
        // measured up to its first zero byte, while the bytes variant keeps the length that the
        // Lua string carries.
        lua_pushlstring(state, text, std::strlen(text));
    } else {
        IoMNetClass::pushBytesArgument(state, 2);
    }
    size_t length = 0;
    // The pointer belongs to the Lua string, which stays on the stack until the datagram is
    // written and so cannot be collected before that.
    const char *bytes = lua_tolstring(state, -1, &length);
    QUdpSocket *device = self->device();
    const QHostAddress target(QString::fromUtf8(address));
    // A text that is no address would send to the null address, which the
    // system takes as this host.
    if (!device || !bytes || target.isNull()) {
        lua_pushinteger(state, -1);
        return 1;
    }
    const qint64 sent = device->writeDatagram(bytes, qint64(length), target, port);
    // A failed write gives -1, which passes through the 32-bit step unchanged, so a script tests
    // for the same value as in the early return above.
    lua_pushinteger(state, lua_Integer(int32_t(sent)));
    return 1;
}

// The result is false without a device; otherwise it is what Qt reports for joining or leaving the
// group.
template <bool Join> int ioMNetUdpMulticast(lua_State *state)
{
    IoMNetUdpSocket *self = ioMNetUdpSelf(state);
    const QHostAddress group(QString::fromUtf8(IoMNetClass::checkText(state, 2)));
    QUdpSocket *device = self->device();
    bool done = false;
    if (device) {
        if (Join) {
            // Set on the socket before the join. The option governs datagrams this socket sends to
            // multicast groups, which may then pass a limited number of routers; leaving the group
            // does not set it back.
            device->setSocketOption(QAbstractSocket::MulticastTtlOption, IoMNetUdpSocket::MULTICAST_TTL);
            done = device->joinMulticastGroup(group);
        } else {
            done = device->leaveMulticastGroup(group);
        }
    }
    lua_pushboolean(state, done);
    return 1;
}

enum class IoMNetUdpQuery
{
    Error,
    ErrorString,
    State,
    LocalAddress,
    LocalPort
};

// Same split as for TCP: error and state come from the companion's record, the other values from
// the device as it is now.
template <IoMNetUdpQuery Kind> int ioMNetUdpQuery(lua_State *state)
{
    IoMNetUdpSocket *self = ioMNetUdpSelf(state);
    QUdpSocket *device = self->device();
    switch (Kind) {
    case IoMNetUdpQuery::Error:
        lua_pushinteger(state, self->companion().lastError());
        break;
    case IoMNetUdpQuery::ErrorString:
        IoMNetClass::pushText(state, device ? device->errorString() : QString());
        break;
    case IoMNetUdpQuery::State:
        lua_pushinteger(state, self->companion().lastState());
        break;
    case IoMNetUdpQuery::LocalAddress:
        ioMNetSocketsPushAddress(state, device ? device->localAddress() : QHostAddress());
        break;
    case IoMNetUdpQuery::LocalPort:
        lua_pushinteger(state, device ? device->localPort() : 0);
        break;
    }
    return 1;
}

void ioMNetUdpMetatable(lua_State *state)
{
    using U = IoMNetUdpSocket;
    static const std::vector<IoMNetMember> members{
        {"ready_read_handler", nullptr, &IoMNetClass::getHandler<U, U::READY_READ>,
         &IoMNetClass::setHandler<U, U::READY_READ>},
        {"bytes_written_handler", nullptr, &IoMNetClass::getHandler<U, U::BYTES_WRITTEN>,
         &IoMNetClass::setHandler<U, U::BYTES_WRITTEN>},
        {"error_handler", nullptr, &IoMNetClass::getHandler<U, U::ERROR>, &IoMNetClass::setHandler<U, U::ERROR>},
        {"state_changed_handler", nullptr, &IoMNetClass::getHandler<U, U::STATE_CHANGED>,
         &IoMNetClass::setHandler<U, U::STATE_CHANGED>},
        {"bind", &ioMNetUdpBind, nullptr, nullptr, true},
        {"close", &ioMNetUdpClose},
        {"read_datagram_bytes", &ioMNetUdpRead<false>, nullptr, nullptr, true},
        {"read_datagram_string", &ioMNetUdpRead<true>, nullptr, nullptr, true},
        {"write_datagram_bytes", &ioMNetUdpWrite<false>, nullptr, nullptr, true},
        {"write_datagram_string", &ioMNetUdpWrite<true>, nullptr, nullptr, true},
        {"join_multicast_group", &ioMNetUdpMulticast<true>, nullptr, nullptr, true},
        {"leave_multicast_group", &ioMNetUdpMulticast<false>, nullptr, nullptr, true},
        {"error", nullptr, &ioMNetUdpQuery<IoMNetUdpQuery::Error>},
        {"error_string", nullptr, &ioMNetUdpQuery<IoMNetUdpQuery::ErrorString>},
        {"state", nullptr, &ioMNetUdpQuery<IoMNetUdpQuery::State>},
        {"local_address", nullptr, &ioMNetUdpQuery<IoMNetUdpQuery::LocalAddress>},
        {"local_port", nullptr, &ioMNetUdpQuery<IoMNetUdpQuery::LocalPort>}};
    // The last argument is false here and true for the two stream-based classes; the UDP object is
    // counted but is no IoMStream.
    IoMNetClass::pushMetatable(state, U::LUA_CLASS, "UdpSocket", members, false);
}

} // namespace

// --- Companion

template <class Owner> void IoMNetSocketBase<Owner>::connectTo(QAbstractSocket *socket)
{
    // The companion is the context object of both connections, so Qt drops them when it is
    // deleted. Each call adds a further pair: connecting one socket twice without disconnectFrom
    // in between would run every handler twice.
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError code) { onError(int(code)); });
    connect(socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) { onStateChanged(int(state)); });
}

template <class Owner> void IoMNetSocketBase<Owner>::onError(int code)
{
    // Stored before the call, so a handler that reads the error property sees the code it was just
    // given. A refused connection, for instance, sets 0 and then calls the handler with the object
    // and 0.
    m_lastError = code;
    call(m_errorHandler, QT_TRANSLATE_NOOP("IoMNetSocketBase", "%1 error handler"), code);
}

template <class Owner> void IoMNetSocketBase<Owner>::onStateChanged(int state)
{
    // As with the error, the record comes first, so that the state property and the handler's
    // argument agree during the call.
    m_lastState = state;
    call(m_stateHandler, QT_TRANSLATE_NOOP("IoMNetSocketBase", "%1 state changed handler"), state);
}

template <class Owner> void IoMNetSocketBase<Owner>::call(IoMLuaHandler &handler, const char *text, int value)
{
    // Everything used after the handler call is a local: the owner pointer is copied because the
    // release at the end may destroy this companion, and no member may be touched after it. If Lua
    // cannot grow its stack, the call is dropped but the stored value remains.
    lua_State *state = handler.state();
    if (!state || !lua_checkstack(state, 4))
        return;
    // The class name is filled in after translation, so one translated text serves all classes:
    // "%1 error handler" becomes "TcpSocket error handler". An SslSocket is named TcpSocket here
    // too, since its companion is made by the TCP constructor.
    const QByteArray name = QCoreApplication::translate("IoMNetSocketBase", text).arg(m_className).toUtf8();
    Owner *owner = m_owner;
    ioMNetSocketsHold(owner, true);
    owner->pushSelf(state);
    lua_pushinteger(state, value);
    // The 2 is the number of arguments pushed above, the object and the integer.
    IoMNetClass::callHandler(state, handler, name.constData(), 2);
    // May delete the owner, and this companion with it.
    ioMNetSocketsHold(owner, false);
}

// The member functions are defined in this source file and not in the header, so other files that
// use them can link only because both owners are instantiated here.
template class IoMNetSocketBase<IoMNetTcpSocket>;
template class IoMNetSocketBase<IoMNetUdpSocket>;

// --- TcpSocket

IoMNetTcpSocket::IoMNetTcpSocket(lua_State *state)
    : IoMStream(state), m_connected(state, IoMLuaHandler::NONE), m_disconnected(state, IoMLuaHandler::NONE),
      m_hostFound(state, IoMLuaHandler::NONE),
      m_companion(new IoMNetSocketBase<IoMNetTcpSocket>(this, state, "TcpSocket"))
{
}

IoMNetTcpSocket::~IoMNetTcpSocket()
{
    // The socket owns its device.
    if (auto *tcp = qobject_cast<QTcpSocket *>(device())) {
        // All signals are cut first, so nothing can call into the object while it is being
        // destroyed. Deletion is left to the event loop because this destructor may run inside a
        // signal of that very socket, when a handler drops the last reference.
        tcp->disconnect();
        tcp->deleteLater();
    }
    // The companion has no QObject parent and has to be deleted by hand; it releases the error and
    // state handlers itself.
    delete m_companion;
    m_connected.release();
    m_disconnected.release();
    m_hostFound.release();
}

// Two of the handlers live in the companion. STATE_CHANGED has no case of its own: it and any
// number not listed end in the default branch.
IoMLuaHandler &IoMNetTcpSocket::handlerRef(int which)
{
    switch (which) {
    case CONNECTED:
        return m_connected;
    case DISCONNECTED:
        return m_disconnected;
    case HOST_FOUND:
        return m_hostFound;
    case ERROR:
        return m_companion->errorHandler();
    default:
        return m_companion->stateHandler();
    }
}

QAbstractSocket *IoMNetTcpSocket::socket() const
{
    return qobject_cast<QAbstractSocket *>(device());
}

void IoMNetTcpSocket::pushSelf(lua_State *state)
{
    IoMNetClass::pushStream(state, this, &ioMNetTcpMetatable);
}

// Both class names are accepted because an SslSocket is a TcpSocket in C++ as well, which makes
// the cast valid for either.
IoMNetTcpSocket *IoMNetTcpSocket::checkSelf(lua_State *state, int index)
{
    return static_cast<IoMNetTcpSocket *>(
        IoMNetClass::checkStream(state, index, {LUA_CLASS, IoMNetSslSocket::LUA_CLASS}, "TcpSocket"));
}

// A device that is no QTcpSocket is ignored. A QSslSocket passes the cast, so SSL sockets get
// their connected, disconnected and host found signals from here.
void IoMNetTcpSocket::attachDevice(QIODevice *device)
{
    auto *tcp = qobject_cast<QTcpSocket *>(device);
    if (!tcp)
        return;
    connect(tcp, &QAbstractSocket::connected, this,
            [this] { notify(m_connected, "TcpSocket connected handler"); });
    connect(tcp, &QAbstractSocket::disconnected, this,
            [this] { notify(m_disconnected, "TcpSocket disconnected handler"); });
    connect(tcp, &QAbstractSocket::hostFound, this,
            [this] { notify(m_hostFound, "TcpSocket host found handler"); });
    m_companion->connectTo(tcp);
}

void IoMNetTcpSocket::detachDevice(QIODevice *device)
{
    auto *tcp = qobject_cast<QTcpSocket *>(device);
    if (!tcp)
        return;
    // The signals are cut one by one, mirroring attachDevice, so other connections from the device
    // to this object survive. A signal added there must be added here.
    disconnect(tcp, &QAbstractSocket::connected, this, nullptr);
    disconnect(tcp, &QAbstractSocket::disconnected, this, nullptr);
    disconnect(tcp, &QAbstractSocket::hostFound, this, nullptr);
    m_companion->disconnectFrom(tcp);
}

void IoMNetTcpSocket::notify(IoMLuaHandler &handler, const char *name, bool withValue, int value)
{
    // The state is copied to a local before the call. After the final release the object may be
    // gone, so nothing of it may be used from there on.
    lua_State *L = state();
    if (!lua_checkstack(L, 4))
        return;
    ioMNetSocketsHold(this, true);
    pushSelf(L);
    if (withValue)
        lua_pushinteger(L, value);
    IoMNetClass::callHandler(L, handler, name, withValue ? 2 : 1);
    ioMNetSocketsHold(this, false);
}

void IoMNetTcpSocket::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version)
{
    // The state numbers are those of QAbstractSocket::SocketState, since onStateChanged passes
    // them on as they come. The gap at 5 is Qt's ListeningState, which has no name here.
    std::vector<IoMClassConstant> constants{{"CONNECTION_REFUSED_ERROR", 0},
                                            {"REMOTE_HOST_CLOSED_ERROR", 1},
                                            {"HOST_NOT_FOUND_ERROR", 2},
                                            {"TEMPORARY_ERROR", 22},
                                            {"UNCONNECTED_STATE", 0},
                                            {"HOST_LOOKUP_STATE", 1},
                                            {"CONNECTING_STATE", 2},
                                            {"CONNECTED_STATE", 3},
                                            {"BOUND_STATE", 4},
                                            {"CLOSING_STATE", 6}};
    const std::vector<IoMClassConstant> &errors = ioMNetSocketErrorConstants();
    constants.insert(constants.end(), errors.begin(), errors.end());
    IoMNetClass::setStreamClassTable(state, table, name, version, constants, {{"new", &ioMNetTcpNew}}, nullptr,
                                     &ioMNetTcpMetatable);
}

// --- SslSocket

IoMNetSslSocket::IoMNetSslSocket(lua_State *state)
    : IoMNetTcpSocket(state), m_encryptedHandler(state, IoMLuaHandler::NONE),
      m_modeChanged(state, IoMLuaHandler::NONE)
{
}

IoMNetSslSocket::~IoMNetSslSocket()
{
    m_encryptedHandler.release();
    m_modeChanged.release();
}

// Numbers below 5 belong to the TCP class: 3 (ERROR) falls through to the base and ends at the
// companion's error handler, while 5 and 6 are answered here.
IoMLuaHandler &IoMNetSslSocket::handlerRef(int which)
{
    if (which == ENCRYPTED)
        return m_encryptedHandler;
    if (which == MODE_CHANGED)
        return m_modeChanged;
    return IoMNetTcpSocket::handlerRef(which);
}

// Because this is virtual, the TCP notifications and the companion also push an SSL object with
// the SslSocket metatable, and a connected handler can use the SSL members.
void IoMNetSslSocket::pushSelf(lua_State *state)
{
    IoMNetClass::pushStream(state, this, &ioMNetSslMetatable);
}

IoMNetSslSocket *IoMNetSslSocket::checkSelf(lua_State *state, int index)
{
    return static_cast<IoMNetSslSocket *>(IoMNetClass::checkStream(state, index, {LUA_CLASS}, "SslSocket"));
}

void IoMNetSslSocket::attachDevice(QIODevice *device)
{
    // The base runs first and handles any TCP device; a plain QTcpSocket then stops at the cast
    // below and reports no SSL events.
    IoMNetTcpSocket::attachDevice(device);
    auto *ssl = qobject_cast<QSslSocket *>(device);
    if (!ssl)
        return;
    connect(ssl, &QSslSocket::encrypted, this, [this] {
        m_encrypted = 1;
        notify(m_encryptedHandler, "SslSocket encrypted handler");
    });
    connect(ssl, &QSslSocket::modeChanged, this, [this](QSslSocket::SslMode mode) {
        // Only the return to unencrypted mode clears the flag. Entering client mode stores mode 1
        // while encrypted stays false until the handshake is done and the encrypted signal sets
        // it.
        if (mode == QSslSocket::UnencryptedMode)
            m_encrypted = 0;
        m_mode = int(mode);
        notify(m_modeChanged, "SslSocket mode changed handler", true, m_mode);
    });
}

void IoMNetSslSocket::detachDevice(QIODevice *device)
{
    IoMNetTcpSocket::detachDevice(device);
    if (auto *ssl = qobject_cast<QSslSocket *>(device)) {
        disconnect(ssl, &QSslSocket::encrypted, this, nullptr);
        disconnect(ssl, &QSslSocket::modeChanged, this, nullptr);
    }
}

void IoMNetSslSocket::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version)
{
    std::vector<IoMClassConstant> constants{{"UNENCRYPTED_MODE", 0}, {"SSL_CLIENT_MODE", 1}, {"SSL_SERVER_MODE", 2}};
    // The VERIFY names exist only for scripts whose interface version passes this check; their
    // numbers are those of QSslSocket::PeerVerifyMode.
    if (ioMApiAtLeast(version, 2, 2, 1))
        constants.insert(constants.end(),
                         {{"VERIFY_NONE", 0}, {"QUERY_PEER", 1}, {"VERIFY_PEER", 2}, {"AUTO_VERIFY_PEER", 3}});
    IoMNetClass::setStreamClassTable(state, table, name, version, constants, {{"new", &ioMNetSslNew}},
                                     "TcpSocket", &ioMNetSslMetatable);
}

// --- UdpSocket

IoMNetUdpSocket::IoMNetUdpSocket(lua_State *state)
    : m_readyRead(state, IoMLuaHandler::NONE), m_bytesWritten(state, IoMLuaHandler::NONE), m_state(state),
      m_companion(new IoMNetSocketBase<IoMNetUdpSocket>(this, state, "UdpSocket"))
{
}

IoMNetUdpSocket::~IoMNetUdpSocket()
{
    // Same order as in the TCP destructor: silence the device, leave its deletion to the event
    // loop, then delete the companion.
    if (m_device) {
        m_device->disconnect();
        m_device->deleteLater();
    }
    delete m_companion;
    m_readyRead.release();
    m_bytesWritten.release();
}

void IoMNetUdpSocket::setDevice(QUdpSocket *device)
{
    // The previous device is silenced and given up before the new one is stored, so its late
    // signals cannot reach the handlers. A null device just detaches and leaves the object usable.
    if (m_device) {
        m_device->disconnect();
        m_device->deleteLater();
    }
    m_device = device;
    if (!device)
        return;
    connect(device, &QIODevice::readyRead, this, [this] { notify(m_readyRead, "UdpSocket ready read handler", false, 0); });
    connect(device, &QIODevice::bytesWritten, this, [this](qint64 count) {
        // The handler gets a 32-bit integer. The count is cut to its low 32 bits, which changes
        // nothing for sizes a UDP datagram can have: 1500 stays 1500.
        notify(m_bytesWritten, "UdpSocket bytes written handler", true, int(int32_t(quint64(count))));
    });
    m_companion->connectTo(device);
}

IoMLuaHandler &IoMNetUdpSocket::handlerRef(int which)
{
    switch (which) {
    case READY_READ:
        return m_readyRead;
    case BYTES_WRITTEN:
        return m_bytesWritten;
    case ERROR:
        return m_companion->errorHandler();
    default:
        return m_companion->stateHandler();
    }
}

void IoMNetUdpSocket::pushSelf(lua_State *state)
{
    IoMNetClass::pushCounted(state, this, &ioMNetUdpMetatable);
}

IoMNetUdpSocket *IoMNetUdpSocket::checkSelf(lua_State *state, int index)
{
    return static_cast<IoMNetUdpSocket *>(IoMNetClass::checkCounted(state, index, {LUA_CLASS}, "UdpSocket"));
}

// UDP counterpart of the TCP notify, working on m_state. The argument count has to follow
// withValue: ready read passes the object alone, bytes written the object and the count.
void IoMNetUdpSocket::notify(IoMLuaHandler &handler, const char *name, bool withValue, int value)
{
    if (!lua_checkstack(m_state, 4))
        return;
    ioMNetSocketsHold(this, true);
    pushSelf(m_state);
    if (withValue)
        lua_pushinteger(m_state, value);
    IoMNetClass::callHandler(m_state, handler, name, withValue ? 2 : 1);
    ioMNetSocketsHold(this, false);
}

void IoMNetUdpSocket::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    std::vector<IoMClassConstant> constants = ioMNetSocketErrorConstants();
    // State 0 is Qt's UnconnectedState, named UNBOUND_STATE for UDP, and is also what the state
    // property gives before the first change.
    constants.insert(constants.end(), {{"SSL_HANDSHAKE_FAILED_ERROR", 13},
                                       {"SSL_INTERNAL_ERROR", 20},
                                       {"SSL_INVALID_USERDATA_ERROR", 21},
                                       {"UNBOUND_STATE", 0},
                                       {"BOUND_STATE", 4}});
    IoMNetClass::setClassTable(state, table, name, constants, {{"new", &ioMNetUdpNew}}, nullptr, &ioMNetUdpMetatable);
}
