/*
 * Saves the open project in place, as a new project or as an archive, and offers backup copies of
 * project files. All three ways first write the database, then pack the project into the chosen
 * file, reporting progress and showing errors in a box. Save as new and archive share
 * writeProjectCopy: the first lends the open project's database to a new project object and tries
 * to take it back on failure, the second works on a temporary database. The recent list and the
 * modified state are updated only after the file is written.
 */
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include "os/durable_file.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/message_box_message_handler.h"
#include "tarnix_core/util/message_handler.h"
#include "tarnix_core/util/dated_backups.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include "os/file_system.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstring>


namespace {

// Ends the progress stage on every way out of a scope, by return or exception. It holds a
// reference, so it must be declared after the handler it closes.
struct SaveStageCloser
{
    ProgressHandler &progress;
    ~SaveStageCloser() { progress.endStage(); }
};

// Project files are replaced whole through the durable writer, never
// removed first: a refused or failed save must leave the old file.
constexpr int SaveDialogFlags = ConfirmOverwrite;

// Where the open project's database lived before a save as new re-homed it
// into the copy's folder. Unless the copy was written, the database goes back
// there whole, under its own uuid: the open project packs that folder, and a
// database left in the copy's folder would have every later edit saved where
// no save of the project ever looks.
class DatabaseHome
{
public:
    // Reads the path, uuid and version now, since moveDatabase changes where the database lives
    // and which uuid it has.
    DatabaseHome(uint32_t dbId, const WorkingFolder &copy, MessageHandler &receiver)
        : m_dbId(dbId), m_copyFolder(copy.folderPath()), m_receiver(receiver)
    {
        const Archive::Database &database = Archive::Database::find(dbId);
        m_path = database.path();
        m_uuid = database.uuid();
        m_version = database.version();
    }
    // Runs as writeProjectCopy leaves, before its caller's clean-up looks at where the database
    // is.
    ~DatabaseHome()
    {
        if (!m_moved)
            return;
        if (bringBack())
            return;
        m_receiver.message(QCoreApplication::translate(
                               "TarnixApp", "The project's data could not be moved back into its working folder: "
                                            "it is kept in %1.")
                               .arg(m_copyFolder));
    }
    DatabaseHome(const DatabaseHome &) = delete;
    DatabaseHome &operator=(const DatabaseHome &) = delete;

    void moved() { m_moved = true; }
    void keep() { m_moved = false; }

private:
    // The old files step aside until the whole database is written again.
    bool bringBack() const
    {
        const QFileInfo home(m_path);
        // For a database at /w/data the old files wait at /w/.data.aside; a leftover of that name
        // is deleted first, as it could make the rename fail.
        const QString aside = home.path() + QStringLiteral("/.") + home.fileName() + QStringLiteral(".aside");
        if (QFileInfo::exists(aside))
            FileUtils::removeRecursively(aside);
        if (home.exists() && !QDir().rename(m_path, aside))
            return false;
        try {
            Archive::saveDatabaseAs(m_path, m_version, 0, 0, &m_uuid, m_dbId);
        } catch (...) {
            // Drops the partial write, then renames the old files back to their place.
            FileUtils::removeRecursively(m_path);
            QDir().rename(aside, m_path);
            return false;
        }
        FileUtils::removeRecursively(aside);
        return true;
    }

    uint32_t m_dbId;
    QString m_copyFolder;
    MessageHandler &m_receiver;
    QString m_path;
    QUuid m_uuid;
    uint16_t m_version = 0;
    bool m_moved = false;
};

} // namespace

// Shared end of a save: projectVersionChanged is emitted only if the project still carried another
// version than the running program.
void TarnixApp::finishSave(const QString &path)
{
    if (m_recentFiles)
        m_recentFiles->add(path);
    emit projectPathChanged(path);
    if (projectVersion(*m_project) != runningSoftwareVersion()) {
        setProjectVersion(*m_project, runningSoftwareVersion());
        emit projectVersionChanged(runningSoftwareVersion());
    }
}

bool TarnixApp::saveProject()
{
    if (!m_project)
        return false;
    // A project without a database has nothing to write, which counts as success.
    if (m_project->dbId() < 0)
        return true;
    QString path = m_project->filePath();
    if (!path.isEmpty()) {
        const unsigned keep = backupCount();
        // Comes before the save, so the backup holds the file's previous content. Pruning also
        // runs with keep at 0, when no new backup is made.
        pruneDatedBackups(path, keep);
        if (keep != 0)
            moveToDatedBackup();
    } else {
        path = chooseSaveFile(QApplication::activeWindow(), uiText(17), uiText(7), projectFileSuffix(), QString(),
                              projectLocation(), SaveDialogFlags);
        if (path.isEmpty())
            return false;
    }
    MessageBoxMessageHandler receiver(uiText(2), uiText(19));
    if (!preSave(SaveKindSave, path, *m_project, receiver))
        return false;
    bool saved = false;
    try {
        // The database goes to its files first, because saveToFile packs the working folder and
        // would otherwise pack older data.
        Archive::saveDatabase(uint32_t(m_project->dbId()), 0);
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(1, 1000);
        SaveStageCloser stage{*progress};
        saved = m_project->saveToFile(path, progress.get());
    } catch (const Archive::archive_exception &error) {
        showArchiveError(uiText(2), uiText(18), error);
        return false;
    }
    if (!saved) {
        // Shown also without a reason: a silent failure would pass for a save.
        receiver.message(m_project->lastError());
        return false;
    }
    // Set only now: after a failed first save the path stays empty, and the next save asks for one
    // again.
    m_project->setFilePath(path);
    finishSave(path);
    setModifiedState(false);
    emit saveOperationCompleted();
    return true;
}

void TarnixApp::saveProjectAsNew()
{
    if (!m_project || m_project->dbId() < 0)
        return;
    const QString path = chooseSaveFile(QApplication::activeWindow(), uiText(17), uiText(7), projectFileSuffix(),
                                        defaultSaveAsName(), projectLocation(), SaveDialogFlags);
    if (path.isEmpty())
        return;
    std::unique_ptr<ArchiveProject> copy;
    bool suspended = false;
    // A copy that was not written, by a failure or an archive error: the
    // background work goes on, and a copy's folder that no longer holds the
    // project's data is only a half-made copy.
    const auto abandon = [&] {
        if (suspended)
            saveAsNewFinished(false);
        if (!copy)
            return;
        // Copied out before copy is destroyed, as the folder name is needed after that.
        const QString folder = copy->folderPath();
        QString database;
        try {
            database = Archive::Database::find(uint32_t(m_project->dbId())).path();
        } catch (const Archive::archive_exception &) {
        }
        copy.reset();
        // The slash keeps /w/p10/db from counting as inside /w/p1. If the database path is unknown
        // the folder stays, since it may hold the project's only data.
        if (!folder.isEmpty() && !database.isEmpty() && !database.startsWith(folder + QLatin1Char('/')))
            FileUtils::removeRecursively(folder);
    };
    try {
        copy = createProject(true);
        MessageBoxMessageHandler receiver(uiText(3), uiText(19));
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(std::vector<uint64_t>{1, 4}, 1000);
        SaveStageCloser stage{*progress};
        waitForBackgroundTasks(*progress);
        // Set after the wait returns, so an exception from the wait leads to no saveAsNewFinished
        // call.
        suspended = true;
        progress->advance(1);
        if (!writeProjectCopy(*copy, path, false, *progress, receiver)) {
            // By now writeProjectCopy has tried to move the database back, so abandon can judge by
            // its path whether the folder is still needed.
            abandon();
            return;
        }
        beforeProjectReplaced();
        // The old object lives until the end of the block, for its version is still read below and
        // afterProjectReplaced runs before it is destroyed.
        std::unique_ptr<ArchiveProject> old = std::move(m_project);
        m_project = std::move(copy);
        // The database now belongs to the new project object.
        old->setDbId(-1);
        setProjectVersion(*m_project, projectVersion(*old));
        afterProjectReplaced();
        // Cleared first, so an archive error thrown later does not report the same save as failed
        // too.
        suspended = false;
        saveAsNewFinished(true);
        finishSave(path);
        projectIdentityChanged(m_project->folderPath(), m_project->projectUuid());
        setModifiedState(false);
        emit saveOperationCompleted();
    } catch (const Archive::archive_exception &error) {
        abandon();
        showArchiveError(uiText(3), uiText(18), error);
    }
}

void TarnixApp::archiveProject()
{
    if (!m_project || m_project->dbId() < 0)
        return;
    QString defaultName;
    if (!m_project->filePath().isEmpty()) {
        defaultName = QFileInfo(m_project->filePath()).completeBaseName();
        // With archive suffix arc and project suffix prj, plan.prj gives plan.arc.prj, and
        // plan.arc.prj stays as it is instead of gaining a second arc.
        if (!defaultName.endsWith(QLatin1Char('.') + archiveSuffix()))
            defaultName += QLatin1Char('.') + archiveSuffix();
        defaultName += QLatin1Char('.') + projectFileSuffix();
    }
    const QString path = chooseSaveFile(QApplication::activeWindow(), uiText(20), uiText(21),
                                        archiveSuffix() + QLatin1Char('.') + projectFileSuffix(), defaultName,
                                        projectLocation(), SaveDialogFlags);
    if (path.isEmpty())
        return;
    try {
        // This copy is dropped at the end of the block; the open project keeps its object, path
        // and database.
        std::unique_ptr<ArchiveProject> copy = createProject(false);
        MessageBoxMessageHandler receiver(uiText(4), uiText(19));
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(std::vector<uint64_t>{1, 4}, 1000);
        SaveStageCloser stage{*progress};
        archiveStarting(*progress);
        progress->advance(1);
        archiveFinished(writeProjectCopy(*copy, path, true, *progress, receiver));
    } catch (const Archive::archive_exception &error) {
        showArchiveError(uiText(4), uiText(18), error);
    }
}

// Builds the copy in its own folder, gives it a database, then saves and packs it. An archive gets
// a new database that is deleted on leaving; otherwise the open project's database is moved over,
// and copy and m_project share one id until the caller replaces or drops one of them. False means
// the copy was not written.
bool TarnixApp::writeProjectCopy(ArchiveProject &copy, const QString &path, bool archive, ProgressHandler &progress,
                                 MessageHandler &receiver)
{
    progress.setText(uiText(27));
    progress.beginStage(4, 1000);
    SaveStageCloser stage{progress};
    const QUuid uuid = QUuid::createUuid();
    copy.setProjectUuid(uuid);
    if (!copy.createNew(uuid, path)) {
        receiver.message(copy.lastError());
        return false;
    }
    progress.advance(1);
    // The archive's own database lives only for this copy. A project class
    // may read it while packing, so it goes once the file is written, and
    // also when any step fails or throws.
    struct ArchiveDatabaseCloser
    {
        ArchiveProject *copy = nullptr;
        ~ArchiveDatabaseCloser()
        {
            if (!copy || copy->dbId() < 0)
                return;
            Archive::clearDatabase(uint32_t(copy->dbId()));
            Archive::deleteDatabase(uint32_t(copy->dbId()));
            copy->setDbId(-1);
        }
    } archiveDatabase;
    if (archive) {
        const int32_t dbId = createArchiveDatabase(copy.folderPath(), uuid, receiver);
        if (dbId == -1)
            return false;
        copy.setDbId(dbId);
        // Arms the closer only once there is a database to delete.
        archiveDatabase.copy = &copy;
    }
    std::unique_ptr<DatabaseHome> home;
    if (!archive) {
        home = std::make_unique<DatabaseHome>(uint32_t(m_project->dbId()), copy, receiver);
        copy.setDbId(m_project->dbId());
        moveDatabase(copy.folderPath(), uuid, uint32_t(copy.dbId()));
        // From here on, any return or exception before keep() makes home try to send the database
        // back.
        home->moved();
    }
    copy.setModified(false);
    progress.advance(1);
    copy.setModified(true);
    if (!preSave(archive ? SaveKindArchive : SaveKindSaveAsNew, path, copy, receiver))
        return false;
    Archive::saveDatabase(uint32_t(copy.dbId()), 0);
    progress.advance(1);
    if (copy.saveToFile(path, &progress)) {
        if (home)
            home->keep();
        return true;
    }
    receiver.message(copy.lastError());
    return false;
}

bool TarnixApp::copyFileDurably(const QString &source, const QString &target, QString *reason)
{
    const auto failed = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const auto systemText = [](int number) { return QString::fromLocal8Bit(std::strerror(number)); };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in.errorString());
    Os::DurableFile out(target);
    // Cleared so that a failed open does not report an error number left by an earlier call.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return failed(systemText(errno));
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            out.commit();
            return failed(in.errorString());
        }
        if (n == 0)
            break;
        // A short write counts as a failure: a target missing its tail would pass for a complete
        // copy.
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            out.commit();
            return failed(systemText(out.systemError()));
        }
    }
    if (!out.commit())
        return failed(systemText(out.systemError()));
    return true;
}

// Answers whether to go on with the project: true for Ignore and after the backup dialog, false
// when the first box is cancelled or closed.
bool TarnixApp::offerBackupOfOldProject(const QString &path, const SoftwareVersion &storedVersion)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(tr("Save a backup"));
    box.setText(uiText(26).arg(path, storedVersion.toString(false)));
    box.setInformativeText(tr("Do you want to save a backup of the current file before making any changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Ignore)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    // For plan.prj stored by version V the suggestion is plan.bck_V.prj.
    const QString defaultName = QFileInfo(path).completeBaseName() + QStringLiteral(".bck_") +
                                storedVersion.toString(false) + QLatin1Char('.') + projectFileSuffix();
    for (;;) {
        int code = SaveFileCancelled;
        const QString target = chooseSaveFile(QApplication::activeWindow(), uiText(17), uiText(7), projectFileSuffix(),
                                              defaultName, projectLocation(), SaveDialogFlags, &code);
        if (code == SaveFileCancelled)
            break;
        // A refused overwrite brings the dialog up again instead of ending the offer.
        if (code != SaveFileChosen)
            continue;
        QString reason;
        if (copyFileDurably(path, target, &reason))
            break;
        // Otherwise the question for a place would come back without a word.
        showBox(tr("Save a backup"),
                tr("The backup could not be written to %1.").arg(QDir::toNativeSeparators(target)), reason);
    }
    return true;
}

void TarnixApp::pruneDatedBackups(const QString &path, unsigned keep)
{
    if (m_project)
        pruneDatedBackupFiles(path, keep);
}

void TarnixApp::moveToDatedBackup()
{
    if (!m_project)
        return;
    // saveProject calls this only with a file path set; the project keeps that path, and just a
    // copy goes to the dated name.
    const QString path = m_project->filePath();
    const QString target = datedBackupPath(path, QDateTime::currentDateTime());
    // A copy rather than a rename: should the save then fail, the project
    // file is still where the user expects it. A failed copy is no reason to
    // stop the save.
    copyFileDurably(path, target);
}
