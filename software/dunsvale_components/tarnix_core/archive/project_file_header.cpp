/*
 * Reads and writes the versioned header of a project file and the creator block that names the
 * writing build. Reading accepts the older layouts and fills in kind and edition where they lack
 * them, while writing produces only the current one. QDataStream's default big-endian order holds
 * in both directions, so the magic number stands in the file as the letters Wrel.
 */
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/util/running_version.h"

#include "tarnix_core/io/frame_caches.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

namespace {

QString headerText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

int ProjectFileHeader::read(QIODevice &device, QString &error)
{
    QDataStream in(&device);
    // The read-past-end status means a short file; anything else is damage.
    auto failed = [&](int *result) {
        if (in.status() == QDataStream::Ok)
            return false;
        if (in.status() == QDataStream::ReadPastEnd) {
            *result = Truncated;
        } else {
            error = headerText(QT_TRANSLATE_NOOP("QObject", "Error parsing file header"));
            *result = -1;
        }
        return true;
    };
    int result = 0;

    qint32 magic = 0;
    in >> magic;
    if (failed(&result))
        return result;
    if (magic != Magic) {
        error = headerText(QT_TRANSLATE_NOOP("QObject", "Unrecognised file format"));
        return -1;
    }
    qint16 storedVersion = 0;
    in >> storedVersion;
    if (failed(&result))
        return result;
    // The version is stored signed but compared unsigned: a stored -1 becomes 65535 and is refused
    // as too new.
    version = quint16(storedVersion);
    if (version > CurrentVersion) {
        error = headerText(QT_TRANSLATE_NOOP("QObject", "File format is too new"));
        return -1;
    }
    char bytes[16];
    const int got = in.readRawData(bytes, int(sizeof bytes));
    if (got < 0) {
        error = headerText(QT_TRANSLATE_NOOP("QObject", "Error parsing file header"));
        return -1;
    }
    // readRawData reports a short read by its count, so this check stands in for failed.
    if (got < int(sizeof bytes))
        return Truncated;
    uuid = QUuid::fromRfc4122(QByteArray(bytes, int(sizeof bytes)));
    // 4 bytes of magic, 2 of version and 16 of UUID make 22; flags add 1 and revision 4, giving 27
    // for version 2.
    int length = 22;
    if (version >= 1) {
        in >> flags;
        if (failed(&result))
            return result;
        length = 23;
    }
    if (version >= 2) {
        in >> revision;
        if (failed(&result))
            return result;
        length = 27;
    }
    if (version < 3) {
        kind = 1;
        edition = 0;
        return length;
    }
    in >> kind;
    if (failed(&result))
        return result;
    // Version 3 stores kind but not edition, which is derived: kind 2 gives edition 1, any other
    // kind 0. The length is 27 + 1.
    if (version == 3) {
        edition = kind == 2 ? 1 : 0;
        return 28;
    }
    in >> edition;
    if (failed(&result))
        return result;
    return CurrentLength;
}

bool ProjectFileHeader::write(QIODevice &device) const
{
    // Stream errors surface when the save file that carries the header is committed.
    QDataStream out(&device);
    // The version written is CurrentVersion, not the member, because the fields that follow are
    // always the full current set.
    out << Magic << qint16(CurrentVersion);
    const QByteArray bytes = uuid.toRfc4122();
    out.writeRawData(bytes.constData(), bytes.size());
    out << flags << revision << qint8(kind) << qint8(edition);
    return true;
}

QByteArray CreatorBlock::write(const SoftwareVersion &version, const QString &sourceRevision,
                               const QString &buildDate)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << CurrentVersion << version.toByteArray() << sourceRevision << buildDate;
    return block;
}

CreatorBlock CreatorBlock::read(const QByteArray &block)
{
    CreatorBlock creator;
    QDataStream in(block);
    in >> creator.blockVersion;
    QByteArray word;
    in >> word;
    // The version word is taken only at exactly four bytes, one per component; otherwise
    // applicationVersion keeps its default.
    if (in.status() == QDataStream::Ok && word.size() == 4) {
        creator.applicationVersion =
            SoftwareVersion(quint8(word[0]), quint8(word[1]), quint8(word[2]), quint8(word[3]));
    }
    if (creator.blockVersion >= 1 && in.status() == QDataStream::Ok)
        in >> creator.sourceRevision;
    if (creator.blockVersion >= 2 && in.status() == QDataStream::Ok)
        in >> creator.buildDate;
    return creator;
}

QString CreatorBlock::compiledOn()
{
    // The :: reaches the free function; plain buildDate would name the field here.
    return ::buildDate();
}

namespace MigrationManifest {

void write(FileArchive &archive, int32_t controllerNumber, int32_t secondNumber)
{
    FrameCaches::writeMigrationManifest(archive, controllerNumber, secondNumber);
}

} // namespace MigrationManifest
