// Arbitrary module code run in an IO-module sandbox of API version 2.4.0
// under a short time budget and a small memory cap: nothing it does may
// crash the program, hang past the bound or reach a file.

#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" {
#include <lua.h>
}

namespace {

const QString &sandboxFuzzFolder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto made = std::make_unique<QTemporaryDir>();
        QFile file(made->path() + "/util.lua");
        if (file.open(QIODevice::WriteOnly))
            file.write("return { answer = 42 }");
        return made;
    }();
    static const QString path = dir->path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IoMLuaLimits limits;
    limits.callBudget = std::chrono::milliseconds(100);
    limits.memoryCap = 8u * 1024u * 1024u;
    IoMRuntimeModule module(1, sandboxFuzzFolder(), limits);
    lua_State *state = module.state();
    if (!state)
        return 0;
    const QUuid id = IoMEnvironment::create(state, SoftwareVersion(2, 4, 0), 1);
    IoMEnvironment::push(state, id);
    IoMScriptLoader::pushRequire(state, sandboxFuzzFolder(), id);
    lua_setfield(state, -2, "require");
    IoMScriptLoader::pushPackageTable(state, nullptr, id);
    lua_setfield(state, -2, "package");
    lua_pop(state, 1);
    const QByteArray script(reinterpret_cast<const char *>(data), int(size));
    if (IoMScriptLoader::loadChunk(state, script, false, QStringLiteral("fuzz")) != LUA_OK) {
        lua_pop(state, 1);
        return 0;
    }
    IoMEnvironment::pushProxy(state, id);
    lua_setupvalue(state, -2, 1);
    QString message;
    ioMGuardedCall(state, 0, 0, message);
    ioMCollectGarbage(state, LUA_GCCOLLECT);
    return 0;
}
