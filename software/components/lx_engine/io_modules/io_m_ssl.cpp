#include "lx_engine/io_modules/io_m_ssl.h"

#include "lx_engine/io_modules/io_m_runtime.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QList>
#include <QSslSocket>

namespace {

QSsl::EncodingFormat ioMSslEncoding(lua_Integer code)
{
    return code == 0 ? QSsl::Pem : QSsl::Der;
}

QSsl::KeyAlgorithm ioMSslAlgorithm(lua_Integer code)
{
    if (code == IoMNetSslKey::RSA)
        return QSsl::Rsa;
    if (code == IoMNetSslKey::DSA)
        return QSsl::Dsa;
    return QSsl::Ec;
}

// --- SslCertificate

int ioMSslCertificateNew(lua_State *state)
{
    const QByteArray data = IoMNetClass::textUpToNul(state, 1);
    IoMNetSslCertificate::push(state, IoMNetSslCertificate(data, IoMNetClass::optionalNumber(state, 2)).certificate());
    return 1;
}

int ioMSslCertificateNull(lua_State *state)
{
    lua_pushboolean(state, IoMNetSslCertificate::checkSelf(state, 1)->certificate().isNull());
    return 1;
}

void ioMSslCertificateMetatable(lua_State *state)
{
    static const std::vector<IoMNetMember> members{{"null", nullptr, &ioMSslCertificateNull}};
    IoMNetClass::pushMetatable(state, IoMNetSslCertificate::LUA_CLASS, "SslCertificate", members, false);
}

// --- SslKey

int ioMSslKeyNew(lua_State *state)
{
    const QByteArray data = IoMNetClass::textUpToNul(state, 1);
    const IoMNetSslKey key(data, IoMNetClass::optionalNumber(state, 2), IoMNetClass::optionalNumber(state, 3),
                           IoMNetClass::optionalNumber(state, 4));
    IoMNetSslKey::push(state, key.key());
    return 1;
}

int ioMSslKeyNull(lua_State *state)
{
    lua_pushboolean(state, IoMNetSslKey::checkSelf(state, 1)->key().isNull());
    return 1;
}

int ioMSslKeyType(lua_State *state)
{
    const QSslKey &key = IoMNetSslKey::checkSelf(state, 1)->key();
    lua_pushinteger(state, key.type() == QSsl::PrivateKey ? IoMNetSslKey::PRIVATE : IoMNetSslKey::PUBLIC);
    return 1;
}

int ioMSslKeyAlgorithm(lua_State *state)
{
    const QSsl::KeyAlgorithm algorithm = IoMNetSslKey::checkSelf(state, 1)->key().algorithm();
    lua_pushinteger(state, algorithm == QSsl::Rsa   ? IoMNetSslKey::RSA
                           : algorithm == QSsl::Dsa ? IoMNetSslKey::DSA
                                                    : IoMNetSslKey::EC);
    return 1;
}

void ioMSslKeyMetatable(lua_State *state)
{
    static const std::vector<IoMNetMember> members{{"null", nullptr, &ioMSslKeyNull},
                                                   {"type", nullptr, &ioMSslKeyType},
                                                   {"algorithm", nullptr, &ioMSslKeyAlgorithm}};
    IoMNetClass::pushMetatable(state, IoMNetSslKey::LUA_CLASS, "SslKey", members, false);
}

// --- SslConfiguration

int ioMSslConfigurationNew(lua_State *state)
{
    IoMNetSslConfiguration::push(state, new IoMNetSslConfiguration(state));
    return 1;
}

int ioMSslConfigurationGetCertificate(lua_State *state)
{
    IoMNetSslCertificate::push(state, IoMNetSslConfiguration::checkSelf(state, 1)->configuration().localCertificate());
    return 1;
}

// nil clears, like a null certificate.
int ioMSslConfigurationSetCertificate(lua_State *state)
{
    IoMNetSslConfiguration *self = IoMNetSslConfiguration::checkSelf(state, 1);
    const QSslCertificate certificate =
        lua_isnil(state, 2) ? QSslCertificate() : IoMNetSslCertificate::checkSelf(state, 2)->certificate();
    self->configuration().setLocalCertificate(certificate);
    return 0;
}

int ioMSslConfigurationGetKey(lua_State *state)
{
    IoMNetSslKey::push(state, IoMNetSslConfiguration::checkSelf(state, 1)->configuration().privateKey());
    return 1;
}

int ioMSslConfigurationSetKey(lua_State *state)
{
    IoMNetSslConfiguration *self = IoMNetSslConfiguration::checkSelf(state, 1);
    const QSslKey key = lua_isnil(state, 2) ? QSslKey() : IoMNetSslKey::checkSelf(state, 2)->key();
    self->configuration().setPrivateKey(key);
    return 0;
}

int ioMSslConfigurationGetVerifyMode(lua_State *state)
{
    lua_pushinteger(state, int(IoMNetSslConfiguration::checkSelf(state, 1)->configuration().peerVerifyMode()));
    return 1;
}

int ioMSslConfigurationSetVerifyMode(lua_State *state)
{
    IoMNetSslConfiguration *self = IoMNetSslConfiguration::checkSelf(state, 1);
    self->configuration().setPeerVerifyMode(QSslSocket::PeerVerifyMode(int(IoMNetClass::checkInteger(state, 2))));
    return 0;
}

int ioMSslConfigurationGetChain(lua_State *state)
{
    const QList<QSslCertificate> chain =
        IoMNetSslConfiguration::checkSelf(state, 1)->configuration().localCertificateChain();
    lua_createtable(state, chain.size(), 0);
    for (int i = 0; i < chain.size(); ++i) {
        IoMNetSslCertificate::push(state, chain.at(i));
        lua_rawseti(state, -2, i + 1);
    }
    return 1;
}

// The certificates are collected in a Lua table first: a foreign userdata
// raises, and that error must not unwind past a list being built.
int ioMSslConfigurationSetChain(lua_State *state)
{
    IoMNetSslConfiguration *self = IoMNetSslConfiguration::checkSelf(state, 1);
    if (lua_type(state, 2) != LUA_TTABLE)
        return 0;
    const lua_Integer n = luaL_len(state, 2);
    lua_newtable(state);
    const int kept = lua_gettop(state);
    lua_Integer count = 0;
    for (lua_Integer i = 1; i <= n; ++i) {
        // A __len metamethod may claim any length.
        if ((i & 0xFFFF) == 0)
            ioMCheckBudget(state);
        lua_geti(state, 2, i);
        if (lua_type(state, -1) == LUA_TUSERDATA && !IoMNetSslCertificate::checkSelf(state, -1)->certificate().isNull())
            lua_rawseti(state, kept, ++count);
        else
            lua_pop(state, 1);
    }
    QList<QSslCertificate> chain;
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(state, kept, i);
        chain.append(static_cast<IoMNetSslCertificate *>(
                         IoMNetClass::testCounted(state, -1, {IoMNetSslCertificate::LUA_CLASS}))
                         ->certificate());
        lua_pop(state, 1);
    }
    self->configuration().setLocalCertificateChain(chain);
    return 0;
}

int ioMSslConfigurationAddCa(lua_State *state)
{
    IoMNetSslConfiguration *self = IoMNetSslConfiguration::checkSelf(state, 1);
    const QSslCertificate certificate = IoMNetSslCertificate::checkSelf(state, 2)->certificate();
    self->configuration().addCaCertificate(certificate);
    return 0;
}

void ioMSslConfigurationMetatable(lua_State *state)
{
    static const std::vector<IoMNetMember> members{
        {"local_certificate", nullptr, &ioMSslConfigurationGetCertificate, &ioMSslConfigurationSetCertificate},
        {"private_key", nullptr, &ioMSslConfigurationGetKey, &ioMSslConfigurationSetKey},
        {"peer_verify_mode", nullptr, &ioMSslConfigurationGetVerifyMode, &ioMSslConfigurationSetVerifyMode},
        {"local_certificate_chain", nullptr, &ioMSslConfigurationGetChain, &ioMSslConfigurationSetChain},
        {"add_ca_certificate", &ioMSslConfigurationAddCa}};
    IoMNetClass::pushMetatable(state, IoMNetSslConfiguration::LUA_CLASS, "SslConfiguration", members, false);
}

} // namespace

// --- SslCertificate

IoMNetSslCertificate::IoMNetSslCertificate(const QByteArray &data, lua_Integer encoding)
    : m_certificate(data, ioMSslEncoding(encoding))
{
}

IoMNetSslCertificate *IoMNetSslCertificate::checkSelf(lua_State *state, int index)
{
    return static_cast<IoMNetSslCertificate *>(
        IoMNetClass::checkCounted(state, index, {LUA_CLASS}, "SslCertificate"));
}

void IoMNetSslCertificate::push(lua_State *state, const QSslCertificate &certificate)
{
    IoMNetClass::pushCounted(state, new IoMNetSslCertificate(certificate), &ioMSslCertificateMetatable);
}

void IoMNetSslCertificate::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {{"new", &ioMSslCertificateNew}}, nullptr,
                               &ioMSslCertificateMetatable);
}

void IoMNetSslCertificate::registerEncoding(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {{"PEM", 0}, {"DER", 1}});
}

// --- SslKey

IoMNetSslKey::IoMNetSslKey(const QByteArray &data, lua_Integer algorithm, lua_Integer encoding, lua_Integer type)
    : m_key(data, ioMSslAlgorithm(algorithm), ioMSslEncoding(encoding),
            type == PRIVATE ? QSsl::PrivateKey : QSsl::PublicKey)
{
}

IoMNetSslKey *IoMNetSslKey::checkSelf(lua_State *state, int index)
{
    return static_cast<IoMNetSslKey *>(IoMNetClass::checkCounted(state, index, {LUA_CLASS}, "SslKey"));
}

void IoMNetSslKey::push(lua_State *state, const QSslKey &key)
{
    IoMNetClass::pushCounted(state, new IoMNetSslKey(key), &ioMSslKeyMetatable);
}

void IoMNetSslKey::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name,
                               {{"RSA", RSA}, {"DSA", DSA}, {"EC", EC}, {"PRIVATE", PRIVATE}, {"PUBLIC", PUBLIC}},
                               {{"new", &ioMSslKeyNew}}, nullptr, &ioMSslKeyMetatable);
}

// --- SslConfiguration

IoMNetSslConfiguration::IoMNetSslConfiguration(lua_State *state, QSslConfiguration configuration)
    : m_configuration(std::move(configuration)), m_state(state)
{
}

IoMNetSslConfiguration *IoMNetSslConfiguration::checkSelf(lua_State *state, int index)
{
    return static_cast<IoMNetSslConfiguration *>(
        IoMNetClass::checkCounted(state, index, {LUA_CLASS}, "SslConfiguration"));
}

IoMNetSslConfiguration *IoMNetSslConfiguration::test(lua_State *state, int index)
{
    return static_cast<IoMNetSslConfiguration *>(IoMNetClass::testCounted(state, index, {LUA_CLASS}));
}

void IoMNetSslConfiguration::push(lua_State *state, IoMNetSslConfiguration *configuration)
{
    IoMNetClass::pushCounted(state, configuration, &ioMSslConfigurationMetatable);
}

void IoMNetSslConfiguration::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {{"new", &ioMSslConfigurationNew}}, nullptr,
                               &ioMSslConfigurationMetatable);
}
