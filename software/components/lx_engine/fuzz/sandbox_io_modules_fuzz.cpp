// Arbitrary module code run in an IO-module sandbox under a short time
// budget and a small memory cap, with the API and controller versions and
// the files it may require chosen by the input: nothing it does may crash
// the program, hang past the bound or reach a file outside its folder.
//
// Input: byte 0 picks the API version, byte 1 the controller version
// (modulo 10), byte 2 holds flags (bits 0-2: required file a, b or c is
// enciphered; bits 3-5: its bytes are stored unchanged under the enciphered
// name; bit 6: the main chunk itself is enciphered). The rest is the main
// chunk and the contents of a.lua, b.lua and c.lua, separated by the first
// three NUL bytes.

#include "fuzz_scratch.h"

#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"

#include "tarnix_core/util/encrypted_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" {
#include <lua.h>
}

namespace {

const QString &sandboxFuzzFolder()
{
    static const QString path = [] {
        const QString folder = FuzzScratch::folder() + QStringLiteral("module");
        QDir().mkpath(folder);
        QFile file(folder + "/util.lua");
        if (file.open(QIODevice::WriteOnly))
            file.write("return { answer = 42 }");
        return folder;
    }();
    return path;
}

const SoftwareVersion &sandboxFuzzApi(uint8_t choice)
{
    static const SoftwareVersion versions[] = {
        SoftwareVersion(2, 4, 0), SoftwareVersion(2, 3, 0), SoftwareVersion(2, 2, 1),
        SoftwareVersion(2, 2, 0), SoftwareVersion(2, 1, 0), SoftwareVersion(2, 0, 0),
        SoftwareVersion(2, 0, 0, SoftwareVersion::RC | 1), SoftwareVersion(1, 2, 0), SoftwareVersion(2, 5, 0)};
    return versions[choice % (sizeof(versions) / sizeof(versions[0]))];
}

// The main chunk and up to three files: only the first three NUL bytes separate.
QList<QByteArray> sandboxFuzzParts(const char *data, int size)
{
    QList<QByteArray> parts;
    int start = 0;
    for (int at = 0; at < size && parts.size() < 3; ++at) {
        if (data[at] == '\0') {
            parts.append(QByteArray(data + start, at - start));
            start = at + 1;
        }
    }
    parts.append(QByteArray(data + start, size - start));
    return parts;
}

QByteArray sandboxFuzzEncipher(const QByteArray &text)
{
    BasicEncryptedFile writer(nullptr);
    return writer.encode(text);
}

void sandboxFuzzWrite(const QString &name, const QByteArray &bytes)
{
    QFile file(sandboxFuzzFolder() + "/" + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const SoftwareVersion &api = sandboxFuzzApi(data[0]);
    const quint16 controller = quint16(data[1] % 10);
    const uint8_t flags = data[2];
    const QList<QByteArray> parts = sandboxFuzzParts(reinterpret_cast<const char *>(data) + 3, int(size - 3));

    static const char *const names[] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
        const QString plain = QString::fromLatin1(names[k]) + ".lua";
        QFile::remove(sandboxFuzzFolder() + "/" + plain);
        QFile::remove(sandboxFuzzFolder() + "/" + plain + ".dat");
        if (k + 1 >= parts.size())
            continue;
        const QByteArray &content = parts[k + 1];
        if (flags & (8 << k))
            sandboxFuzzWrite(plain + ".dat", content);
        else if (flags & (1 << k))
            sandboxFuzzWrite(plain + ".dat", sandboxFuzzEncipher(content));
        else
            sandboxFuzzWrite(plain, content);
    }

    IoMLuaLimits limits;
    limits.callBudget = std::chrono::milliseconds(100);
    limits.memoryCap = 8u * 1024u * 1024u;
    IoMRuntimeModule module(1, sandboxFuzzFolder(), limits);
    lua_State *state = module.state();
    if (!state)
        return 0;
    const QUuid id = IoMEnvironment::create(state, api, controller);
    IoMEnvironment::push(state, id);
    IoMScriptLoader::pushRequire(state, sandboxFuzzFolder(), id);
    lua_setfield(state, -2, "require");
    IoMScriptLoader::pushPackageTable(state, nullptr, id);
    lua_setfield(state, -2, "package");
    lua_pop(state, 1);
    const bool enciphered = flags & 0x40;
    const QByteArray script = enciphered ? sandboxFuzzEncipher(parts[0]) : parts[0];
    if (IoMScriptLoader::loadChunk(state, script, enciphered, QStringLiteral("fuzz")) != LUA_OK) {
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
