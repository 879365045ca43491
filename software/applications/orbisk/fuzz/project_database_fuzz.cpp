// A project's database opened as the program opens one: loaded from the
// project's working folder, its missing defaults added and the upgrade steps
// of the stream version it was written at run, in one edit transaction.
//
// Input: one byte choosing the form (0 binary file, 1 text file, 2 folder of
// binary arrays, 3 folder of text arrays), two bytes choosing the stream
// version (1 + value % CurrentStreamVersion, big-endian), then the database.
// A single file is the rest of the input. A folder is a set of files, each
// started by a line "@@@<kind><number>": kind 'i' the folder's info file,
// 'c' its commit record, 'a' the file of array table entry <number>, 'r'
// file <number> of that array's run folder (the entry is the number's last
// two digits). Every stream file is given the chosen version.

#include "orbisk/project/project_upgrade.h"
#include "orbisk/project/vastel_orbisk_project.h"

#include "lx_objects/legacy_tables.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/registrations.h"

#include "os/file_system.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/folder_commit.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/project_names.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

struct ProjectFuzzSetup
{
    std::unique_ptr<QTemporaryDir> root = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    // The working folder lies in the data location, settings beside it.
    bool data = qputenv("XDG_DATA_HOME", (root->path() + QStringLiteral("/data")).toLocal8Bit());
    bool config = qputenv("XDG_CONFIG_HOME", (root->path() + QStringLiteral("/config")).toLocal8Bit());
    int argc = 1;
    char name[24] = "project_database_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<VastelOrbiskProject> project;
    // Files beside the working folder that no open may touch.
    QStringList sentinels;

    ProjectFuzzSetup()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tirnel Controls"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbisk"));
        LxObjects::registrationCount();
        project = std::make_unique<VastelOrbiskProject>(nullptr, false);
        if (!project->createNew(QUuid::createUuid(), QString()))
            abort();
        const QString beside = QFileInfo(project->folderPath()).path();
        sentinels << root->path() + QStringLiteral("/sentinel") << beside + QStringLiteral("/sentinel");
        for (const QString &path : sentinels) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("keep") != 4)
                abort();
        }
    }
};

ProjectFuzzSetup &projectFuzzSetup()
{
    static ProjectFuzzSetup setup;
    return setup;
}

// The stream's own version field, set to the chosen version.
QByteArray projectFuzzVersioned(QByteArray bytes, bool binary, uint16_t version)
{
    static const QByteArray magic("\x5C\x5C\xFF\x33\x5C\x5C\x33\xFF", 8);
    if (binary) {
        if (bytes.startsWith(magic) && bytes.size() >= 10) {
            bytes[8] = char(version >> 8);
            bytes[9] = char(version & 0xFF);
        }
        return bytes;
    }
    static const QRegularExpression field(QStringLiteral("<ArchiveStream version=\"[0-9]*\""));
    QString text = QString::fromUtf8(bytes);
    const QRegularExpressionMatch match = field.match(text);
    if (!match.hasMatch())
        return bytes;
    text.replace(match.capturedStart(), match.capturedLength(),
                 QStringLiteral("<ArchiveStream version=\"%1\"").arg(version));
    return text.toUtf8();
}

void projectFuzzWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
}

int projectFuzzArrayCount()
{
    int count = 0;
    while (ArchiveArrayTable[count].arrayId != Archive::ArrayDefinition::EndOfTable)
        ++count;
    return count;
}

// The folder form's files, from the parts of the input.
void projectFuzzWriteFolder(const QString &folder, const QByteArray &input, bool binary, uint16_t version)
{
    static const int arrays = projectFuzzArrayCount();
    const Archive::DatabaseSettings &settings = projectDatabaseSettings();
    const QString suffix = QLatin1Char('.') + (binary ? settings.binarySuffix : settings.textSuffix);
    static const QByteArray header("@@@");
    QDir().mkpath(folder);
    int at = input.startsWith(header) ? 0 : input.indexOf("\n" + header);
    while (at >= 0) {
        at += input[at] == '\n' ? 1 + header.size() : header.size();
        const int lineEnd = input.indexOf('\n', at);
        if (lineEnd < 0 || lineEnd == at)
            return;
        const char kind = input[at];
        const uint32_t number = input.mid(at + 1, lineEnd - at - 1).toUInt();
        const int next = input.indexOf("\n" + header, lineEnd);
        const QByteArray part = input.mid(lineEnd + 1, next < 0 ? -1 : next - lineEnd);
        const QString name = ArchiveArrayTable[number % 100 % uint32_t(arrays)].name;
        if (kind == 'i')
            projectFuzzWrite(folder + QLatin1Char('/') + settings.infoFileName, part);
        else if (kind == 'c')
            projectFuzzWrite(Archive::FolderCommit::recordPath(folder, settings.infoFileName), part);
        else if (kind == 'a')
            projectFuzzWrite(folder + QLatin1Char('/') + name + suffix, projectFuzzVersioned(part, binary, version));
        else if (kind == 'r')
            projectFuzzWrite(folder + QLatin1Char('/') + name + QLatin1Char('/') + QString::number(number / 100) + suffix,
                             projectFuzzVersioned(part, binary, version));
        at = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    projectFuzzSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    ProjectFuzzSetup &setup = projectFuzzSetup();
    VastelOrbiskProject &project = *setup.project;
    const QString folder = project.folderPath();
    const int form = data[0] & 3;
    const bool binary = form == 0 || form == 2;
    const uint16_t version = uint16_t(1 + ((data[1] << 8) | data[2]) % CurrentStreamVersion);
    const QByteArray body(reinterpret_cast<const char *>(data) + 3, int(size - 3));

    // What an earlier input left behind is gone, as after an unpack.
    for (const QString &entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry != QLatin1String(".lock"))
            FileUtils::removeRecursively(folder + QLatin1Char('/') + entry);
    Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder, true, QByteArray());
    if (form == 0) {
        projectFuzzWrite(settings.path, projectFuzzVersioned(body, true, version));
    } else if (form == 1) {
        settings.path = folder + QStringLiteral("/archive.wrelt");
        projectFuzzWrite(settings.path, projectFuzzVersioned(body, false, version));
    } else {
        projectFuzzWriteFolder(settings.path, body, binary, version);
    }

    // Every open starts with nothing parked by an earlier one.
    LegacyTables::clearAll();
    uint32_t db = 0;
    try {
        db = ProjectDatabase::open(settings);
    } catch (const std::exception &) {
        return 0;
    }
    project.setDbId(int32_t(db));
    project.setProjectUuid(Archive::databaseUuid(db));
    ProjectUpgrade::finishProjectOpen(
        db, [db] { ensureProjectDefaults(db); },
        [&] { return ProjectUpgrade::projectOpened(project, settings.foundVersion, nullptr); }, {});
    (void)project.takeInitialisationData();
    Archive::clearDatabase(db);
    Archive::deleteDatabase(db);
    project.setDbId(-1);

    for (const QString &path : setup.sentinels)
        if (!QFileInfo::exists(path))
            abort();
    return 0;
}
