#include "tarnix_core/tarnix_app/tarnix_app.h"

#include "os/durable_file.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/message_box_message_handler.h"
#include "tarnix_core/util/dated_backups.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>


namespace {

struct SaveStageCloser
{
    ProgressHandler &progress;
    ~SaveStageCloser() { progress.endStage(); }
};

// Project files are replaced whole through the durable writer, never
// removed first: a refused or failed save must leave the old file.
constexpr int SaveDialogFlags = ConfirmOverwrite;

} // namespace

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
    if (m_project->dbId() < 0)
        return true;
    QString path = m_project->filePath();
    if (!path.isEmpty()) {
        const unsigned keep = backupCount();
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
    try {
        std::unique_ptr<ArchiveProject> copy = createProject(true);
        MessageBoxMessageHandler receiver(uiText(3), uiText(19));
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(std::vector<uint64_t>{1, 4}, 1000);
        SaveStageCloser stage{*progress};
        waitForBackgroundTasks(*progress);
        progress->advance(1);
        if (!writeProjectCopy(*copy, path, false, *progress, receiver)) {
            saveAsNewFinished(false);
            return;
        }
        beforeProjectReplaced();
        std::unique_ptr<ArchiveProject> old = std::move(m_project);
        m_project = std::move(copy);
        // The database now belongs to the new project object.
        old->setDbId(-1);
        setProjectVersion(*m_project, projectVersion(*old));
        afterProjectReplaced();
        saveAsNewFinished(true);
        finishSave(path);
        projectIdentityChanged(m_project->folderPath(), m_project->projectUuid());
        setModifiedState(false);
        emit saveOperationCompleted();
    } catch (const Archive::archive_exception &error) {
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
        archiveDatabase.copy = &copy;
    } else {
        copy.setDbId(m_project->dbId());
        moveDatabase(copy.folderPath(), uuid, uint32_t(copy.dbId()));
    }
    copy.setModified(false);
    progress.advance(1);
    copy.setModified(true);
    if (!preSave(archive ? SaveKindArchive : SaveKindSaveAsNew, path, copy, receiver))
        return false;
    Archive::saveDatabase(uint32_t(copy.dbId()), 0);
    progress.advance(1);
    if (copy.saveToFile(path, &progress))
        return true;
    receiver.message(copy.lastError());
    return false;
}

bool TarnixApp::copyFileDurably(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    Os::DurableFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            out.commit();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            out.commit();
            return false;
        }
    }
    return out.commit();
}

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
    const QString defaultName = QFileInfo(path).completeBaseName() + QStringLiteral(".bck_") +
                                storedVersion.toString(false) + QLatin1Char('.') + projectFileSuffix();
    for (;;) {
        int code = SaveFileCancelled;
        const QString target = chooseSaveFile(QApplication::activeWindow(), uiText(17), uiText(7), projectFileSuffix(),
                                              defaultName, projectLocation(), SaveDialogFlags, &code);
        if (code == SaveFileCancelled)
            break;
        if (code == SaveFileChosen && copyFileDurably(path, target))
            break;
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
    const QString path = m_project->filePath();
    const QString target = datedBackupPath(path, QDateTime::currentDateTime());
    // A copy rather than a rename: should the save then fail, the project
    // file is still where the user expects it. A failed copy is no reason to
    // stop the save.
    copyFileDurably(path, target);
}
