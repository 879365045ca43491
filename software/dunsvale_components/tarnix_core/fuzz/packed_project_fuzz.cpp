// The archive stream of a packed project file, unpacked into a fresh folder
// as opening a project does. Whatever the archive says, nothing may land
// beside that folder: the folder around it must hold it alone afterwards.

#include "tarnix_core/io/file_archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir &outer()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    return *dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    const QString folder = outer().filePath(QStringLiteral("project"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    {
        FileArchive archive;
        if (archive.open(FileArchive::Read, &device, FileArchive::TarGz, 0))
            archive.extractAll(folder);
        archive.close();
    }
    const QStringList beside = QDir(outer().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("project")}) {
        std::fprintf(stderr, "unpacking wrote outside its folder: %s\n", qPrintable(beside.join(QLatin1Char(' '))));
        std::abort();
    }
    return 0;
}
