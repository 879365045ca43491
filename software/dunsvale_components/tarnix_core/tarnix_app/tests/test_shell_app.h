/*
 * Lets tests steer the shell through plain public fields and then check what it did. App's
 * overrides read those fields to choose a format, a refusal or an exception, and most record their
 * call in the calls member. Project writes and reads the project file, and Item is the value
 * stored in the database. One App serves all callers of app(), so reset() must run between tests
 * to clear both the switches and the record.
 */
#pragma once

// The shell under test: an application subclass that supplies the pure
// hooks over a real object database and real working folders, and counts
// what the shell called.

#include "app_test_support.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"
#include "tarnix_core/util/message_handler.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QThread>

#include <stdexcept>
#include <vector>

namespace ShellTest {

constexpr uint32_t ItemCode = 60571;
constexpr Archive::ArrayId ItemArray = 1;

// A stored value the tests edit, save and read back.
struct Item : Archive::ObjectBase
{
    explicit Item(int32_t value = 0) : value(value) {}
    Archive::ObjectBase *clone() const override { return new Item(*this); }
    uint32_t typeCode() const override { return ItemCode; }
    // write and read must stay mirror images: one int32_t goes out and the same one comes back.
    void write(OutStream &stream) const override { stream << value; }
    void read(InStream &stream) override { stream >> value; }
    int32_t value;
};

// The table is handed to createDatabase without a length, so the EndOfTable row must stay last.
inline const Archive::ArrayDefinition ItemTable[] = {
    {ItemArray, 0x80000000u, QStringLiteral("item"), 100},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

// A project file: "TSTP", the uuid, then the packed database folder.
// Packing fails while the application's flag says so.
class Project : public ArchiveProject
{
public:
    // The flag is held by pointer, not copied, so a test can flip it after the project exists. The
    // flag must therefore outlive the project.
    Project(const QString &projects, const bool *failPack) : ArchiveProject(false, 20), m_projects(projects), m_failPack(failPack) {}

    QString projectsFolder() const override { return m_projects; }
    bool writeFileHeader(QIODevice &device) override
    {
        // Four tag bytes plus the 16 bytes of the RFC 4122 uuid make 20; a short write or an error
        // value of -1 counts as failure.
        return device.write("TSTP" + projectUuid().toRfc4122()) == 20;
    }
    int readFileHeader(QIODevice &device, QString &error) override
    {
        const QByteArray header = device.read(20);
        // The size is checked too, because a truncated file can still start with the tag: "TSTP"
        // plus 8 bytes gives 12, which is refused before the uuid is touched.
        if (header.size() != 20 || !header.startsWith("TSTP")) {
            error = QStringLiteral("Not a project file");
            return -1;
        }
        setProjectUuid(QUuid::fromRfc4122(header.mid(4)));
        return 20;
    }
    bool writeContents(QIODevice &device, int64_t &storedSize, ProgressHandler *) override
    {
        if (*m_failPack)
            return false;
        // Packing reads the project's database, as the program's project
        // classes do: it must still be there.
        try {
            // Only the lookup matters, not its result: an archive_exception here becomes a plain
            // false, so packing fails instead of throwing.
            Archive::Database::find(uint32_t(dbId()));
        } catch (const Archive::archive_exception &) {
            return false;
        }
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGz, 0))
            return false;
        const bool added = archive.add(folderPath() + QLatin1Char('/') + DatabaseFolderName, DatabaseFolderName);
        // The archive is closed even when add failed, and both results are kept in variables so
        // that a failed add cannot skip the close. The stored size is read after closing.
        const bool closed = archive.close();
        storedSize = archive.storedSize();
        return added && closed;
    }

private:
    QString m_projects;
    const bool *m_failPack;
};

class App : public TarnixApp
{
    Q_OBJECT
public:
    App(int &argc, char **argv) : TarnixApp(argc, argv) {}

    QString projectFileSuffix() const override { return QStringLiteral("tstp"); }
    std::unique_ptr<ArchiveProject> createProject(bool) override
    {
        ++calls.createProject;
        // The project gets the address of this object's failPack, so setting the field later still
        // affects projects already created.
        return std::make_unique<Project>(projectsFolder, &failPack);
    }
    Archive::LoadSettings databaseSetup(const QString &folderPath, bool opening) override
    {
        Archive::LoadSettings setup;
        setup.path = folderPath + QLatin1Char('/') + DatabaseFolderName;
        setup.highestVersion = CurrentStreamVersion;
        setup.openExisting = opening;
        setup.streamData = runningSoftwareVersion().toByteArray();
        return setup;
    }
    uint32_t createDatabase() override
    {
        Archive::DatabaseSettings settings = projectDatabaseSettings();
        // Overrides the default format, so a test can create a database in whatever version
        // writeFormat names.
        settings.version = writeFormat;
        return Archive::createDatabase(settings, ItemTable, Archive::NoId);
    }
    SoftwareVersion storedSoftwareVersion(const Archive::LoadSettings &setup) override
    {
        // Stream data shorter than 4 bytes, including none at all, yields a default
        // SoftwareVersion rather than being parsed.
        return setup.streamData.size() >= 4 ? SoftwareVersion::fromByteArray(setup.streamData) : SoftwareVersion();
    }
    uint16_t databaseFormatVersion() const override { return formatVersion; }
    QList<ArchiveChangeHandler> archiveChangeHandlers() override { return handlers; }
    void moveDatabase(const QString &folderPath, const QUuid &uuid, uint32_t dbId) override
    {
        ++calls.moveDatabase;
        Archive::saveDatabaseAs(folderPath + QLatin1Char('/') + DatabaseFolderName, CurrentStreamVersion, 0, 0, &uuid,
                                dbId);
    }
    // With archiveCopies, the archive's database is a copy of the open one
    // saved into the archive's folder and loaded from there.
    int32_t createArchiveDatabase(const QString &folderPath, const QUuid &uuid, MessageHandler &receiver) override
    {
        if (!archiveCopies)
            return TarnixApp::createArchiveDatabase(folderPath, uuid, receiver);
        // The order matters: the open project's database is first saved under the new uuid, then a
        // new database is created to supply an id, and the saved copy is loaded under that id. The
        // open project keeps its own id throughout.
        Archive::LoadSettings setup = databaseSetup(folderPath, true);
        Archive::saveDatabaseAs(setup.path, CurrentStreamVersion, 0, 0, &uuid, uint32_t(project()->dbId()));
        const uint32_t dbId = createDatabase();
        Archive::loadDatabase(setup, dbId);
        calls.archiveDatabases.push_back(dbId);
        return int32_t(dbId);
    }
    unsigned backupCount() const override { return keepBackups; }
    bool preSave(int kind, const QString &path, ArchiveProject &, MessageHandler &) override
    {
        // Recorded before the throw and the answer, so that refused and throwing saves are counted
        // as well.
        calls.preSaveKinds.push_back(kind);
        (void)path;
        if (preSaveThrows)
            throw Archive::archive_exception(7, Archive::INVALID_OBJECT, ItemArray, uint32_t(project()->dbId()));
        return preSaveAgrees;
    }
    void saveAsNewFinished(bool ok) override { calls.saveAsNewFinished.push_back(ok); }
    int validateProject(ArchiveProject &, uint16_t, ProgressHandler &, MessageHandler &receiver) override
    {
        ++calls.validate;
        // Any nonzero result comes with a message; with zero the receiver hears nothing.
        if (validateResult != 0)
            receiver.message(QStringLiteral("validation refused"));
        return validateResult;
    }
    void projectIdentityChanged(const QString &folderPath, const QUuid &uuid) override
    {
        calls.identities.push_back({folderPath, uuid});
    }
    bool startProject(uint32_t dbId, ProgressHandler &) override
    {
        // The id is noted before either throw, so a failed start still shows up in the record. The
        // two switches give the caller different exception types to handle, and startThrows wins
        // if both are set.
        calls.started.push_back(dbId);
        if (startThrows)
            throw Archive::archive_exception(7, Archive::INVALID_OBJECT, ItemArray, dbId);
        if (startThrowsOther)
            throw std::runtime_error("the engine refused the project");
        return startChanges;
    }
    void stopProject(uint32_t dbId, ProgressHandler &) override { calls.stopped.push_back(dbId); }
    void currentProjectChanged(int32_t dbId) override { calls.current.push_back(dbId); }
    void onArchiveEdit() override
    {
        ++calls.archiveEdits;
        // Compares the running thread with the one this application object belongs to. Each call
        // overwrites the flag, so it describes the latest edit only.
        calls.editOnGuiThread = QThread::currentThread() == thread();
    }
    void showProjectModified(bool modified) override { calls.shownModified.push_back(modified); }

    // Puts the app back into its first state between tests.
    void reset(const QString &projects)
    {
        ProgressHandler silent(nullptr, nullptr, nullptr);
        // Unloading comes before the record is cleared, so any hooks it triggers, such as
        // stopProject, land in the old record and not in the next test's.
        unloadProject(silent);
        fileAction(SaveAsNewAction)->setEnabled(false);
        fileAction(ArchiveAction)->setEnabled(false);
        fileAction(CloseAction)->setEnabled(false);
        projectsFolder = projects;
        calls = Calls();
        handlers.clear();
        formatVersion = CurrentStreamVersion;
        writeFormat = CurrentStreamVersion;
        validateResult = 0;
        startThrows = false;
        startThrowsOther = false;
        startChanges = false;
        preSaveAgrees = true;
        preSaveThrows = false;
        failPack = false;
        archiveCopies = false;
        keepBackups = 0;
    }

    struct Identity
    {
        QString folder;
        QUuid uuid;
    };
    // The vectors gain one entry per call, in call order, so tests can check sequence and
    // repetition as well as counts.
    struct Calls
    {
        int createProject = 0;
        int moveDatabase = 0;
        int validate = 0;
        int archiveEdits = 0;
        bool editOnGuiThread = false;
        std::vector<int> preSaveKinds;
        std::vector<bool> saveAsNewFinished;
        std::vector<Identity> identities;
        std::vector<uint32_t> archiveDatabases;
        std::vector<uint32_t> started;
        std::vector<uint32_t> stopped;
        std::vector<int32_t> current;
        std::vector<bool> shownModified;
    };

    Calls calls;
    QList<ArchiveChangeHandler> handlers;
    QString projectsFolder;
    // formatVersion is what the application reports, while writeFormat is what createDatabase
    // uses; setting them apart produces a database whose format differs from the reported one.
    uint16_t formatVersion = CurrentStreamVersion;
    uint16_t writeFormat = CurrentStreamVersion;
    int validateResult = 0;
    bool startThrows = false;
    bool startThrowsOther = false;
    bool startChanges = false;
    bool preSaveAgrees = true;
    bool preSaveThrows = false;
    bool failPack = false;
    bool archiveCopies = false;
    unsigned keepBackups = 0;
};

App &app();

} // namespace ShellTest
