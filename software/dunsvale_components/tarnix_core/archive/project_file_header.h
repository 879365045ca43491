#pragma once

#include "tarnix_core/util/software_version.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>

class FileArchive;
class QIODevice;

// The fixed header in front of the packed working folder of a project file.
class ProjectFileHeader
{
public:
    static constexpr qint32 Magic = 0x5772656C; // "Wrel"
    static constexpr quint16 CurrentVersion = 4;
    static constexpr int CurrentLength = 29;
    static constexpr int Truncated = -2;

    // The header length (22 to 29 by version), -1 with error set, or
    // Truncated when the device ends inside the header (error untouched).
    // Leaves the device just after the header.
    int read(QIODevice &device, QString &error);
    // The 29-byte current header, whatever version was read.
    bool write(QIODevice &device) const;

    quint16 version = 0;
    QUuid uuid;
    qint8 flags = 0;
    qint32 revision = 0;
    quint8 kind = 0;
    quint8 edition = 0;
};

// What the database writes into the header of every array file: which build
// of the application wrote it.
struct CreatorBlock
{
    static constexpr qint32 CurrentVersion = 2;

    qint32 blockVersion = 0;
    SoftwareVersion applicationVersion;
    QString sourceRevision;
    QString buildDate;

    static QByteArray write(const SoftwareVersion &version, const QString &sourceRevision,
                            const QString &buildDate = compiledOn());
    // Fields the block's version does not hold, or that it ends before, stay empty.
    static CreatorBlock read(const QByteArray &block);
    // The date this file was compiled, as "Mar 31 2026".
    static QString compiledOn();
};

// The ".migration" entry of a controller package.
namespace MigrationManifest {
void write(FileArchive &archive, int32_t controllerNumber, int32_t secondNumber);
}
