/*
 * Declares the Lua-facing socket objects and the companion that carries the handlers they have in
 * common. TCP and SSL sockets are streams and get their device through attachDevice and
 * detachDevice, while the UDP socket is a plain counted object with its own setDevice. Each socket
 * creates one companion and deletes it in its destructor; the companion points back to the socket
 * in order to push it as the handler's first argument.
 */
#pragma once

// TCP, SSL and UDP sockets of the IO-module Lua interface. In the program
// none of them holds a network socket; setDevice attaches one (tests do),
// which the object then owns.

#include "lx_engine/io_modules/io_m_net_class.h"
#include "lx_engine/io_modules/io_m_stream.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QSslConfiguration>

class QUdpSocket;

// The error and state-changed handlers of a socket and what it last
// reported. Owner pushes itself with its own class (TcpSocket or UdpSocket).
template <class Owner> class IoMNetSocketBase : public QObject
{
public:
    // The owner is only stored here, so it may pass its own pointer while it is still being
    // constructed.
    IoMNetSocketBase(Owner *owner, lua_State *state, const char *className)
        : m_errorHandler(state, IoMLuaHandler::NONE), m_stateHandler(state, IoMLuaHandler::NONE), m_owner(owner),
          m_className(className)
    {
    }
    ~IoMNetSocketBase() override
    {
        m_errorHandler.release();
        m_stateHandler.release();
    }

    void connectTo(QAbstractSocket *socket);
    // Cuts every connection from this socket to the companion, whichever signal it came from, so
    // it needs no change when connectTo gains one.
    void disconnectFrom(QAbstractSocket *socket) { disconnect(socket, nullptr, this, nullptr); }

    IoMLuaHandler &errorHandler() { return m_errorHandler; }
    IoMLuaHandler &stateHandler() { return m_stateHandler; }
    int lastError() const { return m_lastError; }
    int lastState() const { return m_lastState; }

    void onError(int code);
    void onStateChanged(int state);

private:
    // The text must contain %1, which is replaced by the class name.
    void call(IoMLuaHandler &handler, const char *text, int value);

    IoMLuaHandler m_errorHandler;
    IoMLuaHandler m_stateHandler;
    // Not counted: the owner deletes the companion, so a counted reference back would keep both
    // alive.
    Owner *m_owner;
    // Refers to the characters without copying them, so the name given to the constructor must
    // outlive the companion; both sockets pass string literals.
    QLatin1String m_className;
    // -1 is the value of UNKNOWN_ERROR; 0 would read as CONNECTION_REFUSED_ERROR.
    int m_lastError = -1;
    int m_lastState = 0;
};

class IoMNetTcpSocket : public IoMStream
{
public:
    static constexpr char LUA_CLASS[] = "IoM.TcpSocket";
    enum Handler
    {
        CONNECTED,
        DISCONNECTED,
        HOST_FOUND,
        ERROR,
        STATE_CHANGED,
        // Not a handler but the first free number, 5, from which the SSL handlers go on. New TCP
        // handlers belong before it.
        TCP_HANDLER_COUNT
    };

    explicit IoMNetTcpSocket(lua_State *state);
    ~IoMNetTcpSocket() override;

    // Not virtual: the static type decides, so the SSL handlers are reached only through an
    // IoMNetSslSocket.
    IoMLuaHandler &handlerRef(int which);
    const IoMNetSocketBase<IoMNetTcpSocket> &companion() const { return *m_companion; }
    QAbstractSocket *socket() const;
    // Pushes this object as its own class.
    virtual void pushSelf(lua_State *state);

    static IoMNetTcpSocket *checkSelf(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

protected:
    void attachDevice(QIODevice *device) override;
    void detachDevice(QIODevice *device) override;
    // Calls a handler with (this) and optionally one integer.
    void notify(IoMLuaHandler &handler, const char *name, bool withValue = false, int value = 0);

private:
    IoMLuaHandler m_connected;
    IoMLuaHandler m_disconnected;
    IoMLuaHandler m_hostFound;
    IoMNetSocketBase<IoMNetTcpSocket> *m_companion;
};

class IoMNetSslSocket : public IoMNetTcpSocket
{
public:
    static constexpr char LUA_CLASS[] = "IoM.SslSocket";
    enum SslHandler
    {
        ENCRYPTED = TCP_HANDLER_COUNT,
        MODE_CHANGED
    };

    explicit IoMNetSslSocket(lua_State *state);
    ~IoMNetSslSocket() override;

    // Hides the TCP version and passes on the numbers it does not know.
    IoMLuaHandler &handlerRef(int which);
    const QSslConfiguration &configuration() const { return m_configuration; }
    void setConfiguration(const QSslConfiguration &configuration) { m_configuration = configuration; }
    bool isEncrypted() const { return m_encrypted != 0; }
    int mode() const { return m_mode; }
    void pushSelf(lua_State *state) override;

    static IoMNetSslSocket *checkSelf(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

protected:
    void attachDevice(QIODevice *device) override;
    void detachDevice(QIODevice *device) override;

private:
    QSslConfiguration m_configuration;
    IoMLuaHandler m_encryptedHandler;
    IoMLuaHandler m_modeChanged;
    // Follows the device's signals, so it keeps the last report and is not read from the device.
    int32_t m_encrypted = 0;
    int32_t m_mode = 0;
};

// The QObject base lets the object be the context of its signal lambdas; the counted base governs
// its lifetime.
class IoMNetUdpSocket : public QObject, public IoMNetCounted
{
public:
    static constexpr char LUA_CLASS[] = "IoM.UdpSocket";
    enum Handler
    {
        READY_READ,
        BYTES_WRITTEN,
        ERROR,
        STATE_CHANGED
    };

    explicit IoMNetUdpSocket(lua_State *state);
    ~IoMNetUdpSocket() override;

    // The object owns the socket from now on.
    void setDevice(QUdpSocket *device);
    QUdpSocket *device() const { return m_device; }
    IoMLuaHandler &handlerRef(int which);
    const IoMNetSocketBase<IoMNetUdpSocket> &companion() const { return *m_companion; }
    lua_State *state() const { return m_state; }
    void pushSelf(lua_State *state);

    static IoMNetUdpSocket *checkSelf(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

    static constexpr int MULTICAST_TTL = 16;

private:
    void notify(IoMLuaHandler &handler, const char *name, bool withValue, int value);

    IoMLuaHandler m_readyRead;
    IoMLuaHandler m_bytesWritten;
    // Owned, but given up with deleteLater, so the device can outlive this object until the event
    // loop runs.
    QUdpSocket *m_device = nullptr;
    lua_State *m_state;
    IoMNetSocketBase<IoMNetUdpSocket> *m_companion;
};
