#pragma once

// Certificates, keys and TLS configurations that IO-module code builds from
// text and hands to requests, sockets and servers. Nothing here connects.

#include "lx_engine/io_modules/io_m_net_class.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

class IoMNetSslCertificate : public IoMNetCounted
{
public:
    static constexpr char LUA_CLASS[] = "IoM.SslCertificate";

    // encoding 0 is PEM, any other DER.
    IoMNetSslCertificate(const QByteArray &data, lua_Integer encoding);
    explicit IoMNetSslCertificate(QSslCertificate certificate) : m_certificate(std::move(certificate)) {}

    const QSslCertificate &certificate() const { return m_certificate; }
    static IoMNetSslCertificate *checkSelf(lua_State *state, int index);
    static void push(lua_State *state, const QSslCertificate &certificate);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);
    static void registerEncoding(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    QSslCertificate m_certificate;
};

class IoMNetSslKey : public IoMNetCounted
{
public:
    static constexpr char LUA_CLASS[] = "IoM.SslKey";
    enum Algorithm
    {
        RSA = 0,
        DSA = 1,
        EC = 2
    };
    enum KeyType
    {
        PRIVATE = 0,
        PUBLIC = 1
    };

    // algorithm 0 RSA, 1 DSA, other EC; encoding 0 PEM, other DER; type 0 private, other public.
    IoMNetSslKey(const QByteArray &data, lua_Integer algorithm, lua_Integer encoding, lua_Integer type);
    explicit IoMNetSslKey(QSslKey key) : m_key(std::move(key)) {}

    const QSslKey &key() const { return m_key; }
    static IoMNetSslKey *checkSelf(lua_State *state, int index);
    static void push(lua_State *state, const QSslKey &key);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    QSslKey m_key;
};

class IoMNetSslConfiguration : public IoMNetCounted
{
public:
    static constexpr char LUA_CLASS[] = "IoM.SslConfiguration";

    explicit IoMNetSslConfiguration(lua_State *state, QSslConfiguration configuration = QSslConfiguration());

    // What requests, sockets and servers copy.
    const QSslConfiguration &configuration() const { return m_configuration; }
    QSslConfiguration &configuration() { return m_configuration; }
    lua_State *state() const { return m_state; }

    static IoMNetSslConfiguration *checkSelf(lua_State *state, int index);
    // The configuration object at index, or null when the value is none.
    static IoMNetSslConfiguration *test(lua_State *state, int index);
    static void push(lua_State *state, IoMNetSslConfiguration *configuration);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    QSslConfiguration m_configuration;
    lua_State *m_state;
};
