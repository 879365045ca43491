// Writes the seed corpus of project_database_fuzz with the model's own
// writers, in that target's input form (a form byte, two version bytes,
// then the database): seeds <corpus folder>.

#include "lx_objects/composition.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_out_stream.h"

#include "stored_class_codes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace {

// Array ids as addObject takes them, not positions in ArchiveArrayTable; arrayIndex gives those.
constexpr Archive::ArrayId AnyClassArray = 24;
constexpr Archive::ArrayId AdjustmentArray = 43;

// The values are the form byte the target reads as data[0] & 3, so they must keep step with it.
// Its fourth form, 3 for a folder of text arrays, gets no seed here.
enum SeedForm : char { BinaryFile = 0, TextFile = 1, BinaryFolder = 2 };

// A file that can't be opened gives the same empty array as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Version 271 is stored as 270, bytes 1 and 14, and the target gets 1 + 270 = 271 back. This holds
// for versions from 1 to CurrentStreamVersion; a higher one would wrap round.
void writeSeed(const QString &path, SeedForm form, uint16_t version, const QByteArray &body)
{
    // The target reads the version as 1 + value % CurrentStreamVersion.
    const uint16_t value = uint16_t(version - 1);
    QByteArray bytes;
    bytes.append(char(form)).append(char(value >> 8)).append(char(value & 0xFF)).append(body);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Gives the position in the table, which the target's "@@@a<number>" lines use, or -1 for a name
// that is no array's.
int arrayIndex(const QString &name)
{
    for (int i = 0; ArchiveArrayTable[i].arrayId != Archive::ArrayDefinition::EndOfTable; ++i)
        if (ArchiveArrayTable[i].name == name)
            return i;
    return -1;
}

// A binary stream's bytes claiming another version.
QByteArray atVersion(QByteArray bytes, uint16_t version)
{
    // The version sits high byte first behind the stream's eight magic bytes, where the target's
    // projectFuzzVersioned writes it too. The bytes must therefore be a whole stream file.
    bytes[8] = char(version >> 8);
    bytes[9] = char(version & 0xFF);
    return bytes;
}

// True when the folder database with the info file and this one array file
// loads at the version: the readers of older versions expect other fields.
bool arrayLoadsAt(const QString &folder, const QFileInfo &array, uint16_t version, const QString &scratch)
{
    const QString probe = scratch + QStringLiteral("/probe");
    // The probe folder is shared by all calls. Emptying it keeps the last array out of this check,
    // and QFile::copy would not replace an info file already there.
    QDir(probe).removeRecursively();
    QDir().mkpath(probe);
    QFile::copy(folder + QStringLiteral("/.vastel_project"), probe + QStringLiteral("/.vastel_project"));
    QFile out(probe + QLatin1Char('/') + array.fileName());
    const QByteArray bytes = atVersion(readAll(array.filePath()), version);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    // Closing flushes the bytes to disk before loadDatabase reads the folder.
    out.close();
    Archive::LoadSettings settings;
    settings.path = probe;
    settings.highestVersion = CurrentStreamVersion;
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    bool loaded = true;
    // An exception is the expected answer for an array that the older readers reject, so it
    // becomes false, and the database is still released below.
    try {
        Archive::loadDatabase(settings, dbId);
    } catch (const std::exception &) {
        loaded = false;
    }
    Archive::clearDatabase(dbId);
    Archive::deleteDatabase(dbId);
    return loaded;
}

// A saved database folder as the target's parts: the info file, then each
// array's file that loads at the version.
QByteArray folderParts(const QString &folder, uint16_t version, const QString &scratch)
{
    QByteArray parts = "@@@i\n" + readAll(folder + QStringLiteral("/.vastel_project"));
    // Sorting by name keeps the order of the parts steady between runs. Without QDir::Hidden the
    // info file, whose name starts with a dot, is not listed again, and subfolders are not
    // entered.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        const int index = arrayIndex(info.completeBaseName());
        if (index < 0 || info.suffix() != QLatin1String("wrel"))
            continue;
        // Files for the current version are taken without a probe. The bytes go in with the
        // version they were saved at, as the target stamps the chosen one into each array file
        // when it unpacks the seed.
        if (version == CurrentStreamVersion || arrayLoadsAt(folder, info, version, scratch))
            parts += "\n@@@a" + QByteArray::number(index) + "\n" + readAll(info.filePath());
    }
    return parts;
}

// Starts a database that is not read from existing files. The caller has to pass the id to
// clearDatabase and deleteDatabase when done.
uint32_t newDatabase(const QString &path)
{
    Archive::LoadSettings settings;
    settings.path = path;
    settings.highestVersion = CurrentStreamVersion;
    settings.openExisting = false;
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::loadDatabase(settings, dbId);
    return dbId;
}

// Takes over the new object through an ObjectPtr, so callers don't delete it. They call this
// inside an open EditTransaction and commit afterwards.
void add(uint32_t dbId, Archive::ArrayId arrayId, Archive::ObjectBase *made)
{
    Archive::ObjectPtr<Archive::ObjectBase> object(made, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::Database::find(dbId).addObject(arrayId, id, object);
}

// One object of many stored classes, in both single-file forms.
void writeAnyClassDatabases(const QString &corpus, const QString &scratch)
{
    const std::vector<uint32_t> codes = FuzzSeeds::storedClassCodes();
    const uint32_t dbId = newDatabase(scratch + QStringLiteral("/classes"));
    {
        Archive::EditTransaction transaction(dbId);
        auto *adjustment = new Adjustment;
        // The size is set first because the mask on the next line is made from it.
        adjustment->size = QSize(4, 2);
        adjustment->mask.setLegacy(adjustment->size, 1, 0);
        add(dbId, AdjustmentArray, adjustment);
        add(dbId, AnyClassArray, Archive::Registry::createObject(codes.front()));
        transaction.commit();
    }
    // The text form is wordy: it keeps to two objects, to stay a few KB.
    Archive::saveDatabaseAs(scratch + QStringLiteral("/classes.wrelt"), CurrentStreamVersion, 2, 1, nullptr, dbId);
    writeSeed(corpus + QStringLiteral("/classes-text"), TextFile, CurrentStreamVersion,
              readAll(scratch + QStringLiteral("/classes.wrelt")));
    {
        Archive::EditTransaction transaction(dbId);
        // Takes evenly spaced codes, leaving out index 0, which is already stored. With 100 codes
        // the step is 13, giving indices 13, 26 and so on to 91. The step is always more than an
        // eighth of the list, so at most seven objects are added.
        for (size_t i = codes.size() / 8 + 1; i < codes.size(); i += codes.size() / 8 + 1)
            add(dbId, AnyClassArray, Archive::Registry::createObject(codes[i]));
        transaction.commit();
    }
    Archive::saveDatabaseAs(scratch + QStringLiteral("/classes.wrel"), CurrentStreamVersion, 1, 1, nullptr, dbId);
    writeSeed(corpus + QStringLiteral("/classes-binary"), BinaryFile, CurrentStreamVersion,
              readAll(scratch + QStringLiteral("/classes.wrel")));
    Archive::clearDatabase(dbId);
    Archive::deleteDatabase(dbId);
}

// A new project's defaults, at the current version and at older ones whose
// upgrade steps differ, single and as a folder.
void writeDefaultProjects(const QString &corpus, const QString &scratch)
{
    const uint32_t dbId = newDatabase(scratch + QStringLiteral("/defaults"));
    {
        Archive::EditTransaction transaction(dbId);
        ensureProjectDefaults(dbId);
        transaction.commit();
    }
    Archive::saveDatabaseAs(scratch + QStringLiteral("/defaults.wrel"), CurrentStreamVersion, 1, 1, nullptr, dbId);
    const QByteArray single = readAll(scratch + QStringLiteral("/defaults.wrel"));
    writeSeed(corpus + QStringLiteral("/defaults"), BinaryFile, CurrentStreamVersion, single);
    const QString folder = scratch + QStringLiteral("/defaults-folder");
    // The same database is saved again, now as a folder: the last number is 2 here and 1 for the
    // single files.
    Archive::saveDatabaseAs(folder, CurrentStreamVersion, 1, 2, nullptr, dbId);
    // The database can go now, since folderParts works from the saved files and each probe makes a
    // database of its own.
    Archive::clearDatabase(dbId);
    Archive::deleteDatabase(dbId);
    // The older versions keep the arrays their readers still take, so that
    // the open reaches the upgrade steps.
    for (uint16_t version : {uint16_t(CurrentStreamVersion), uint16_t(271), uint16_t(199), uint16_t(171)})
        writeSeed(corpus + QStringLiteral("/defaults-folder-v%1").arg(version), BinaryFolder, version,
                  folderParts(folder, version, scratch));
    const uint32_t empty = newDatabase(scratch + QStringLiteral("/empty"));
    Archive::saveDatabaseAs(scratch + QStringLiteral("/empty.wrel"), CurrentStreamVersion, 1, 1, nullptr, empty);
    // The stream was saved at the current version; only the seed's version bytes say 171, which
    // the target then stamps into it.
    writeSeed(corpus + QStringLiteral("/empty-v171"), BinaryFile, 171, readAll(scratch + QStringLiteral("/empty.wrel")));
    Archive::clearDatabase(empty);
    Archive::deleteDatabase(empty);
}

// An Adjustment of a version-6 stream asking for a 2 GiB legacy mask.
void writeHugeLegacyMask(const QString &corpus, const QString &scratch)
{
    // Written field by field instead of through saveDatabaseAs, so order and width matter: the
    // casts fix how many bytes each number takes, and the tags must close in the reverse of the
    // order they opened.
    BinaryOutStream out(6);
    out.open(scratch + QStringLiteral("/huge.wrel"));
    out.beginTag(56, true);
    out << QUuid(QStringLiteral("{6f1c2a3b-0000-4000-8000-000000000001}")) << QUuid();
    out << quint32(AdjustmentArray);
    out.beginTag(51, true);
    out << quint32(1);
    out.beginTag(52, true);
    out << quint32(0) << quint32(1) << quint32(0);
    out.beginTag(401, true);
    // 46340 x 46340 is 2,147,395,600, just below 2^31 = 2,147,483,648. A side of 46341 would
    // already pass the signed 32-bit limit.
    out << quint32(6) << QStringLiteral("A") << quint32(0) << QPointF() << QSize(46340, 46340) << qint32(0)
        << QPointF() << quint32(1) << quint32(0) << 1.0f << 1.0f << 1.0f << 1.0f;
    out.endTag(401);
    out.endTag(52);
    out.endTag(51);
    out << quint32(0xFFFFFFFF);
    out.endTag(56);
    // The file must be closed before readAll opens it, or buffered bytes could be missing from the
    // seed.
    out.close();
    writeSeed(corpus + QStringLiteral("/huge-legacy-mask"), BinaryFile, 6, readAll(scratch + QStringLiteral("/huge.wrel")));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Called for its effect, with the count ignored, before any database or registry object is
    // made; the target does the same in its setup.
    LxObjects::registrationCount();
    const QString corpus = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/project_database_fuzz");
    QDir().mkpath(corpus);
    // Shared by the three writers, which use different file names in it, and deleted when main
    // returns.
    QTemporaryDir scratch;
    writeAnyClassDatabases(corpus, scratch.path());
    writeDefaultProjects(corpus, scratch.path());
    writeHugeLegacyMask(corpus, scratch.path());
    return 0;
}
