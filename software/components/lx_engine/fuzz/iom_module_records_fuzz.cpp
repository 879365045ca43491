// An IO-module record of a project, with the fields the runtime reads to
// find, compile and run its main scripts, loaded by the real runtime
// manager over a modules folder that sits next to files it must never read.
// Nothing a record names may read or run a file outside its module's own
// folder, quote a token of such a file, or show the machine's paths.
//
// Input lines: module name, instance main script, module main script,
// package id ("A" and "B" for the two module folders, else a UUID text),
// API version text, controller API version; the rest is the content of
// module A's scripts (plain, enciphered and under a wrong suffix). Module B's
// folder is the neighbour, unless the record names it.

#include "fuzz_scratch.h"

#include "lx_engine/io_modules/io_m_runtime_manager.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/encrypted_file.h"
#include "tarnix_core/util/log.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QUuid RECORDS_FUZZ_A(QStringLiteral("{6f0c9a52-1d3e-4b7a-9c55-0e2a7d4f8b11}"));
const QUuid RECORDS_FUZZ_B(QStringLiteral("{a1b2c3d4-e5f6-4711-8899-aabbccddeeff}"));

// Texts that only files outside the module folders hold, and those that
// only module B's files hold.
const char *const RECORDS_FUZZ_OUTSIDE[] = {"OUTSIDE_READ", "LEAKED_TOKEN"};
const char *const RECORDS_FUZZ_NEIGHBOUR[] = {"NEIGHBOUR_READ", "NEIGHBOUR_TOKEN"};

struct RecordsFuzzFolders
{
    QString root, modules, own;
};

void recordsFuzzWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

const RecordsFuzzFolders &recordsFuzzFolders()
{
    static const RecordsFuzzFolders folders = [] {
        RecordsFuzzFolders f;
        f.root = FuzzScratch::folder() + QStringLiteral("records");
        f.modules = f.root + "/modules";
        f.own = f.modules + "/" + RECORDS_FUZZ_A.toString();
        const QString other = f.modules + "/" + RECORDS_FUZZ_B.toString();
        QDir().mkpath(f.own + "/sub");
        QDir().mkpath(other);
        // A run error's text is built at run time, so no file holds it; a
        // syntax error quotes a token of the file.
        const QByteArray runs = "error('OUTSIDE' .. '_READ', 0)";
        const QByteArray quotes = "local function LEAKED_TOKEN LEAKED_TOKEN";
        recordsFuzzWrite(f.root + "/outside.lua", runs);
        recordsFuzzWrite(f.modules + "/outside.lua", runs);
        recordsFuzzWrite(f.modules + "/broken.lua", quotes);
        recordsFuzzWrite(other + "/instance.lua", "error('NEIGHBOUR' .. '_READ', 0)");
        recordsFuzzWrite(other + "/module.lua", "local function NEIGHBOUR_TOKEN NEIGHBOUR_TOKEN");
        BasicEncryptedFile writer(nullptr);
        recordsFuzzWrite(other + "/hidden.lua.dat", writer.encode("error('NEIGHBOUR' .. '_READ', 0)"));
        recordsFuzzWrite(f.own + "/module.lua", "module.shared_table.ready = true");
        recordsFuzzWrite(f.own + "/sub/inner.lua", "return 1");
        QFile::link(f.root + "/outside.lua", f.own + "/link.lua");
        QFile::link(f.modules + "/broken.lua", f.own + "/quoted.lua");
        QFile::link(f.root, f.own + "/up");
        return f;
    }();
    return folders;
}

std::vector<std::string> recordsFuzzLines;

void recordsFuzzSink(uint32_t, int64_t, const char *text, void *)
{
    recordsFuzzLines.emplace_back(text ? text : "");
}

QUuid recordsFuzzPackage(const QByteArray &line)
{
    if (line == "A")
        return RECORDS_FUZZ_A;
    if (line == "B")
        return RECORDS_FUZZ_B;
    return QUuid(QString::fromUtf8(line));
}

void recordsFuzzCheck(const QByteArray &input, bool inNeighbour)
{
    std::vector<std::string> forbidden;
    for (const char *marker : RECORDS_FUZZ_OUTSIDE)
        if (!input.contains(marker))
            forbidden.emplace_back(marker);
    for (const char *marker : RECORDS_FUZZ_NEIGHBOUR)
        if (!inNeighbour && !input.contains(marker))
            forbidden.emplace_back(marker);
    const QByteArray root = recordsFuzzFolders().root.toUtf8();
    if (!input.contains(root))
        forbidden.emplace_back(root.constData());
    for (const std::string &line : recordsFuzzLines) {
        for (const std::string &text : forbidden) {
            if (line.find(text) != std::string::npos) {
                std::fprintf(stderr, "a log line shows what lies outside the module folder: %s\n", line.c_str());
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LxObjects::registrationCount();
    static QCoreApplication app(*argc, *argv);
    recordsFuzzFolders();
    Tarnix::addLogSink(&recordsFuzzSink, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> lines;
    int start = 0;
    while (lines.size() < 6) {
        const int end = input.indexOf('\n', start);
        if (end < 0)
            return 0;
        lines.append(input.mid(start, end - start));
        start = end + 1;
    }
    const QByteArray content = input.mid(start);
    const RecordsFuzzFolders &folders = recordsFuzzFolders();
    recordsFuzzWrite(folders.own + "/instance.lua", content);
    recordsFuzzWrite(folders.own + "/other.txt", content);
    BasicEncryptedFile writer(nullptr);
    recordsFuzzWrite(folders.own + "/enciphered.lua.dat", writer.encode(content));

    const QUuid package = recordsFuzzPackage(lines[3]);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    {
        auto *module = new IoModule;
        module->name = QString::fromUtf8(lines[0]);
        module->package.instanceMain = QString::fromUtf8(lines[1]);
        module->package.moduleMain = QString::fromUtf8(lines[2]);
        module->package.id = package;
        module->package.ioModuleApiVersion = SoftwareVersion::fromString(QString::fromUtf8(lines[4]));
        module->package.controllerApiVersion = quint16(lines[5].toUInt());
        Archive::EditTransaction edit(db);
        Archive::ObjectId moduleId = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> moduleHandle(module, 0, 0);
        Archive::addObject(IoModule::ARRAY_ID, moduleId, moduleHandle, db);
        auto *instance = new IoMInstance;
        instance->ioModuleId = quint32(moduleId);
        Archive::ObjectId instanceId = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> instanceHandle(instance, 0, 0);
        Archive::addObject(IoMInstance::ARRAY_ID, instanceId, instanceHandle, db);
        edit.commit();
    }
    recordsFuzzLines.clear();
    {
        IoMRuntimeManager manager;
        manager.load(folders.modules, QString(), QString());
    }
    recordsFuzzCheck(input, package == RECORDS_FUZZ_B);
    Archive::deleteDatabase(db);
    return 0;
}
