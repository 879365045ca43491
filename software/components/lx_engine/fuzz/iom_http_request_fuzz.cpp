// Module code builds the parameters of an HTTP request and, optionally, a
// payload (global p): whatever they hold, building the request and its body
// bytes must neither crash nor raise past the call.

#include "lx_engine/io_modules/io_m_http.h"
#include "lx_engine/io_modules/io_m_payload.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" {
#include <lua.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IoMLuaLimits limits;
    limits.callBudget = std::chrono::milliseconds(100);
    limits.memoryCap = 8u * 1024u * 1024u;
    IoMRuntimeModule module(1, QString(), limits);
    lua_State *state = module.state();
    if (!state)
        return 0;
    const QUuid id = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
    const QByteArray script(reinterpret_cast<const char *>(data), int(size));
    if (IoMScriptLoader::loadChunk(state, script, false, QStringLiteral("fuzz")) != LUA_OK) {
        lua_pop(state, 1);
        return 0;
    }
    IoMEnvironment::push(state, id);
    lua_setupvalue(state, -2, 1);
    QString message;
    if (!ioMGuardedCall(state, 0, 1, message))
        return 0;
    IoMHttpManager manager;
    QByteArray error;
    IoMHttpShared reply = manager.request(state, -1, IoMShared<IoMPayload>(), -1, error);
    lua_settop(state, 0);
    IoMEnvironment::push(state, id);
    lua_getfield(state, -1, "p");
    if (IoMCounted *payload = IoMObjects::check(state, -1, IoMPayload::luaClass()))
        static_cast<IoMPayload *>(payload)->buffer(state, &error);
    lua_settop(state, 0);
    reply = IoMHttpShared();
    IoMHttpManager::stateClosing(state);
    return 0;
}
