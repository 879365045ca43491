#pragma once

// TCP and SSL servers and the ICMP ping of the IO-module Lua interface. In
// the program no server listens and no ping leaves the machine; setServer
// attaches a listening server (tests do), which the object then owns.

#include "lx_engine/io_modules/io_m_net_class.h"

#include <QObject>
#include <QString>

class QTcpServer;

class IoMNetServer : public QObject, public IoMNetCounted
{
public:
    static constexpr char LUA_CLASS[] = "IoM.TcpServer";
    enum Handler
    {
        ACCEPT_ERROR,
        NEW_CONNECTION
    };

    explicit IoMNetServer(lua_State *state);
    ~IoMNetServer() override;

    void setServer(QTcpServer *server);
    QTcpServer *server() const { return m_server; }
    lua_State *state() const { return m_state; }
    IoMLuaHandler &handlerRef(int which) { return which == ACCEPT_ERROR ? m_acceptError : m_newConnection; }
    virtual void pushSelf(lua_State *state);

    static IoMNetServer *checkSelf(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    void notify(IoMLuaHandler &handler, const char *name, bool withValue, int value);

    IoMLuaHandler m_acceptError;
    IoMLuaHandler m_newConnection;
    QString m_errorString;
    QTcpServer *m_server = nullptr;
    lua_State *m_state;
};

class IoMNetSslServer : public IoMNetServer
{
public:
    static constexpr char LUA_CLASS[] = "IoM.SslServer";

    // The certificate and key paths are those of the running runtime; the
    // server keeps neither.
    IoMNetSslServer(lua_State *state, const std::pair<QString, QString> &certificateAndKey);

    lua_State *secureState() const { return m_secureState; }
    void pushSelf(lua_State *state) override;

    static IoMNetSslServer *checkSelf(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    lua_State *m_secureState;
};

class IoMNetIcmp : public IoMNetCounted
{
public:
    static constexpr char LUA_CLASS[] = "IoM.ICMP";
    enum Handler
    {
        ERROR,
        PING_REPLY,
        TIMEOUT
    };

    explicit IoMNetIcmp(lua_State *state);
    ~IoMNetIcmp() override;

    int error() const { return m_error; }
    const QByteArray &errorString() const { return m_errorString; }
    IoMLuaHandler &handlerRef(int which);

    static IoMNetIcmp *checkSelf(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    int32_t m_error = 0;
    IoMLuaHandler m_errorHandler;
    IoMLuaHandler m_pingReply;
    IoMLuaHandler m_timeout;
    QByteArray m_errorString;
};
