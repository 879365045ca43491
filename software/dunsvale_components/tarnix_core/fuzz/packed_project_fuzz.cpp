// The archive stream of a packed project file, unpacked into a fresh folder
// as opening a project does: from the file itself, right behind its header,
// where the unpack checks the gzip stream through a handle of its own.
// Whatever the archive says, nothing may land beside that folder: the folder
// around it must hold it alone afterwards.

#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/io/file_archive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int HeaderLength = ProjectFileHeader::CurrentLength;

std::unique_ptr<QTemporaryDir> scratch()
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
}

QTemporaryDir &outer()
{
    static std::unique_ptr<QTemporaryDir> dir = scratch();
    return *dir;
}

QTemporaryDir &files()
{
    static std::unique_ptr<QTemporaryDir> dir = scratch();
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
    // Kept apart, so that an entry that escapes cannot hide by landing on it.
    const QString packed = files().filePath(QStringLiteral("packed"));
    const QByteArray header(HeaderLength, 'h');
    {
        QFile out(packed);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(header) != HeaderLength
            || out.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    {
        QFile device(packed);
        if (!device.open(QIODevice::ReadOnly) || !device.seek(HeaderLength))
            std::abort();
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
