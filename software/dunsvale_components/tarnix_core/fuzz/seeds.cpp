// Writes the seed corpus of the archive layer's fuzz targets with its own
// writers: seeds <corpus folder>.

#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <cstdio>

namespace {

// A seed counts as saved only when write() takes every byte; a failed open or a short count gives
// false. Truncate lets a second run replace the seeds of the first.
bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Builds a gzipped tar in memory, with the entries in list order. The archive is closed before
// bytes is returned, so that what is written on closing is part of the result.
QByteArray packed(const QList<QPair<QString, QByteArray>> &entries)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    FileArchive archive;
    archive.open(FileArchive::Write, &device, FileArchive::TarGz, 0);
    for (const auto &entry : entries)
        archive.addData(entry.second, entry.first);
    archive.close();
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit status 2 means wrong usage; main ends with 1 when a seed could not be written and 0
    // otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString packs = corpus + QStringLiteral("/packed_project_fuzz");
    const QString scrambled = corpus + QStringLiteral("/scrambled_file_fuzz");
    QDir().mkpath(packs);
    QDir().mkpath(scrambled);
    bool ok = save(packs + QStringLiteral("/one-file.tgz"), packed({{QStringLiteral("Project.info"), "info"}}));
    // ok stands last in the condition, so save() still runs after an earlier failure and one bad
    // seed does not stop the rest.
    ok = save(packs + QStringLiteral("/folders.tgz"),
              packed({{QStringLiteral("Database/scene.wrel"), QByteArray(300, 'x')},
                      {QStringLiteral("Database/Project.info"), "info"},
                      {QStringLiteral("Media/clip.bin"), QByteArray(64, '\0')}}))
         && ok;
    ok = save(packs + QStringLiteral("/empty-file.tgz"), packed({{QStringLiteral("empty"), QByteArray()}})) && ok;
    BasicEncryptedFile scrambler(nullptr);
    ok = save(scrambled + QStringLiteral("/text.bin"), scrambler.encode("<StreamData version=\"505\"/>\n")) && ok;
    // A new object, so that this seed is scrambled from its own first byte, as the fuzz target
    // reads it.
    BasicEncryptedFile other(nullptr);
    ok = save(scrambled + QStringLiteral("/bytes.bin"), other.encode(QByteArray(200, char(0xA5)))) && ok;
    const QString headers = corpus + QStringLiteral("/project_header_fuzz");
    QDir().mkpath(headers);
    ProjectFileHeader header;
    header.uuid = QUuid(QStringLiteral("{6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b}"));
    header.revision = 1207;
    header.kind = 1;
    header.edition = 2;
    QByteArray headerBytes;
    QBuffer headerDevice(&headerBytes);
    headerDevice.open(QIODevice::WriteOnly);
    // The header has to be written first, since that fills headerBytes; if it fails, current.bin
    // is not saved.
    ok = header.write(headerDevice) && save(headers + QStringLiteral("/current.bin"), headerBytes) && ok;
    ok = save(headers + QStringLiteral("/creator.bin"),
              CreatorBlock::write(SoftwareVersion(2, 10, 3), QStringLiteral("r1207"), QStringLiteral("Mar 31 2026")))
         && ok;
    return ok ? 0 : 1;
}
