/*
 * Builds one global Lua table per supported API version and fills it with the classes and
 * functions that version offers. registerAll() goes through versions() and entries(), skips
 * entries the version has not reached, opens a sub-table for a dotted path and calls the entry's
 * fill function with the last part of the name. Many classes end in setClassTable(), which makes
 * an empty table whose metatable serves the constants and refuses assignments. Fill functions get
 * absolute stack indexes and may leave values behind, as the stack is reset after each one.
 */
#include "lx_engine/io_modules/io_m_namespaces.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io_modules/io_m_gpio.h"
#include "lx_engine/io_modules/io_m_http.h"
#include "lx_engine/io_modules/io_m_payload.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_m_serial.h"
#include "lx_engine/io_modules/io_m_rdm.h"
#include "lx_engine/io_modules/io_m_servers.h"
#include "lx_engine/io_modules/io_m_sockets.h"
#include "lx_engine/io_modules/io_m_ssl.h"
#include "lx_engine/io_modules/io_m_stream.h"
#include "lx_engine/io_modules/io_m_timers.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QString>

#include <cstring>

namespace {

// Serves as __newindex of the class tables, with the class name in upvalue 1. Assigning NO_ERROR
// on the response class gives "'NO_ERROR' of class Response is read-only". A key that is not a
// string is shown as "?", which avoids passing lua_tostring's null to the format.
int ioMNamespacesReadOnly(lua_State *state)
{
    const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
    return luaL_error(state, "'%s' of class %s is read-only", key, lua_tostring(state, lua_upvalueindex(1)));
}

// Fits setClassTable() to the signature of the entry table, for classes registered without
// constants.
void ioMNamespacesClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNamespaces::setClassTable(state, table, name);
}

// Opens (or makes) the sub-namespace of that name inside the table at index.
int ioMNamespacesOpen(lua_State *state, int table, const char *name, size_t length)
{
    // The length is needed because the name runs on past the dot: "net.TcpSocket" with length 3
    // opens "net".
    lua_pushlstring(state, name, length);
    // An existing table is reused, so classes from several entries gather in one namespace. Any
    // other value, nil included, is replaced by a new table. Either way the table ends on top and
    // its absolute index is returned, which the caller must clear from the stack.
    if (lua_rawget(state, table) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushlstring(state, name, length);
        lua_pushvalue(state, -2);
        lua_rawset(state, table);
    }
    return lua_gettop(state);
}

} // namespace

namespace IoMNamespaces {

// Each version listed here gets its own global table, so adding one is enough to publish it with
// the entries it has reached.
const std::vector<SoftwareVersion> &versions()
{
    static const std::vector<SoftwareVersion> all{
        SoftwareVersion(1, 0, 0), SoftwareVersion(2, 0, 0), SoftwareVersion(2, 1, 0), SoftwareVersion(2, 2, 0),
        SoftwareVersion(2, 2, 1), SoftwareVersion(2, 3, 0), SoftwareVersion(2, 4, 0)};
    return all;
}

// Joins the three numbers without separators, so 2.2.1 gives "iomodulesV221". Versions must
// therefore differ in their digits: 1.10.0 and 11.0.0 would both end in 1100 and fill the same
// table.
QByteArray name(const SoftwareVersion &version)
{
    return QStringLiteral("iomodulesV%1%2%3").arg(version.major).arg(version.minor).arg(version.build).toUtf8();
}

// Each entry holds a path with at most one namespace before the dot, the first version that has
// it, whether it belongs to that version alone, and its fill function. Both "Module" rows share a
// name, but the first applies to 1.0.0 only and the second from 2.0.0 on, so they never meet in
// one table.
const std::vector<IoMNamespaceEntry> &entries()
{
    // In registration order. Below 2.0.0 the instance class is "Module".
    static const std::vector<IoMNamespaceEntry> all{
        {"Module", SoftwareVersion(1, 0, 0), true, &ioMNamespacesClass},
        {"Module", SoftwareVersion(2, 0, 0), false, &ioMNamespacesClass},
        {"InstanceEnvModule", SoftwareVersion(2, 0, 0), false, &ioMNamespacesClass},
        {"Instance", SoftwareVersion(2, 0, 0), false, &ioMNamespacesClass},
        {"Trigger", SoftwareVersion(1, 0, 0), false, &ioMNamespacesClass},
        {"Condition", SoftwareVersion(1, 0, 0), false, &ioMNamespacesClass},
        {"Action", SoftwareVersion(1, 0, 0), false, &ioMNamespacesClass},
        {"Mailgun", SoftwareVersion(1, 0, 0), false, &IoMMailgun::registerClass},
        {"Stream", SoftwareVersion(1, 0, 0), false, &IoMStream::registerClass},
        {"Timer", SoftwareVersion(1, 0, 0), false, &IoMTimers::registerTimer},
        {"Payload", SoftwareVersion(1, 0, 0), false, &IoMPayload::registerClass},
        {"http.Response", SoftwareVersion(1, 0, 0), false, &IoMHttpReply::registerClass},
        {"http.request", SoftwareVersion(1, 0, 0), false, &IoMHttpManager::registerFunctions},
        {"net.TcpSocket", SoftwareVersion(1, 0, 0), false, &IoMNetTcpSocket::registerClass},
        {"net.UdpSocket", SoftwareVersion(1, 0, 0), false, &IoMNetUdpSocket::registerClass},
        {"net.TcpServer", SoftwareVersion(1, 0, 0), false, &IoMNetServer::registerClass},
        {"net.SslSocket", SoftwareVersion(1, 0, 0), false, &IoMNetSslSocket::registerClass},
        {"net.SslServer", SoftwareVersion(1, 0, 0), false, &IoMNetSslServer::registerClass},
        {"Alarm", SoftwareVersion(2, 0, 0), false, &IoMTimers::registerAlarm},
        {"Serial", SoftwareVersion(2, 0, 0), false, &IoMSerial::registerClass},
        {"Stopwatch", SoftwareVersion(2, 0, 0), false, &IoMTimers::registerStopwatch},
        {"AnalogInput", SoftwareVersion(2, 0, 0), false, &IoMGpio::registerAnalogInput},
        {"DigitalInput", SoftwareVersion(2, 0, 0), false, &IoMGpio::registerDigitalInput},
        {"DigitalOutput", SoftwareVersion(2, 0, 0), false, &IoMGpio::registerDigitalOutput},
        {"SerialInterface", SoftwareVersion(2, 0, 0), false, &IoMResources::registerInterface},
        {"gpio.DigitalInputInterface", SoftwareVersion(2, 0, 0), false, &IoMResources::registerInterface},
        {"gpio.DigitalOutputInterface", SoftwareVersion(2, 0, 0), false, &IoMResources::registerInterface},
        {"gpio.AnalogInputInterface", SoftwareVersion(2, 0, 0), false, &IoMResources::registerInterface},
        {"net.SslCertificate", SoftwareVersion(2, 1, 0), false, &IoMNetSslCertificate::registerClass},
        {"net.SslConfiguration", SoftwareVersion(2, 1, 0), false, &IoMNetSslConfiguration::registerClass},
        {"net.SslEncoding", SoftwareVersion(2, 1, 0), false, &IoMNetSslCertificate::registerEncoding},
        {"net.SslKey", SoftwareVersion(2, 1, 0), false, &IoMNetSslKey::registerClass},
        {"rdm.DeviceId", SoftwareVersion(2, 3, 0), false, &IoMRdmLua::registerDeviceId},
        {"rdm.DeviceInfo", SoftwareVersion(2, 3, 0), false, &IoMRdmLua::registerDeviceInfo},
        {"rdm.UniverseKey", SoftwareVersion(2, 3, 0), false, &IoMRdmLua::registerUniverseKey},
        {"rdm.DiscoveryResponse", SoftwareVersion(2, 3, 0), false, &IoMRdmLua::registerDiscoveryResponse},
        {"rdm.Response", SoftwareVersion(2, 3, 0), false, &IoMRdmLua::registerResponse},
        {"rdm.functions", SoftwareVersion(2, 3, 0), false, &IoMRdmLua::registerFunctions},
        {"cloud", SoftwareVersion(2, 3, 0), false, &IoMCloud::registerTable},
        {"net.ICMP", SoftwareVersion(2, 4, 0), false, &IoMNetIcmp::registerClass},
    };
    return all;
}

void registerAll(lua_State *state)
{
    // Raises a Lua error if the stack cannot grow, before any global has been touched.
    luaL_checkstack(state, 8, "IO-module namespaces");
    const int base = lua_gettop(state);
    for (const SoftwareVersion &version : versions()) {
        const QByteArray global = name(version);
        // A table already stored under the name is kept and refilled, so references that scripts
        // hold to it stay valid when this runs again.
        if (lua_getglobal(state, global.constData()) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_newtable(state);
            // lua_setglobal pops its value; the copy leaves the new table on the stack for the
            // loop.
            lua_pushvalue(state, -1);
            lua_setglobal(state, global.constData());
        }
        const int space = lua_gettop(state);
        for (const IoMNamespaceEntry &entry : entries()) {
            // An ordinary entry appears in its first version and all later ones: "net.SslKey" from
            // 2.1.0 is left out of 2.0.0 and present in 2.2.1. An onlyFirst entry needs an exact
            // match.
            const bool reached = entry.onlyFirst
                                     ? version == entry.first
                                     : ioMApiAtLeast(version, entry.first.major, entry.first.minor, entry.first.build);
            if (!reached)
                continue;
            int table = space;
            const char *leaf = entry.path;
            // "net.SslKey" opens "net" and passes "SslKey" as the leaf; a path without a dot goes
            // straight into the version's table. Only the first dot splits.
            if (const char *dot = std::strchr(entry.path, '.')) {
                table = ioMNamespacesOpen(state, space, entry.path, size_t(dot - entry.path));
                leaf = dot + 1;
            }
            entry.fill(state, table, leaf, version);
            // Drops the opened sub-table and whatever the fill function left, so the stack does
            // not grow over the entries.
            lua_settop(state, space);
        }
        lua_settop(state, base);
    }
}

// The class table itself stays empty, with its constants behind __index. That is what makes them
// read-only: __newindex runs only for keys absent from the table, so constants stored directly in
// it could be overwritten. With a count of 0 the constants table is empty and unknown names read
// as nil.
void setClassTable(lua_State *state, int table, const char *name, const IoMClassConstant *constants, size_t count)
{
    // Needed because the pushes below would shift a relative index before the last lua_setfield
    // uses it.
    table = lua_absindex(state, table);
    lua_newtable(state);
    lua_createtable(state, 0, 3);
    lua_createtable(state, 0, int(count));
    for (size_t i = 0; i < count; ++i) {
        lua_pushinteger(state, lua_Integer(constants[i].value));
        lua_setfield(state, -2, constants[i].name);
    }
    lua_setfield(state, -2, "__index");
    lua_pushstring(state, name);
    // The name just pushed becomes upvalue 1, which the error message reads.
    LuaGuard::pushFunction(state, &ioMNamespacesReadOnly, 1);
    lua_setfield(state, -2, "__newindex");
    lua_pushstring(state, name);
    // With __metatable set, getmetatable in a script returns the class name and setmetatable
    // raises an error, so the script cannot swap out the protection.
    lua_setfield(state, -2, "__metatable");
    lua_setmetatable(state, -2);
    lua_setfield(state, table, name);
}

} // namespace IoMNamespaces
