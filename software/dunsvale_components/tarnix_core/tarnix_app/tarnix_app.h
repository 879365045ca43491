#pragma once

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/scope_lockable.h"
#include "tarnix_core/tarnix_app/file_dialogs.h"
#include "tarnix_core/util/software_version.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <tuple>

class ArchiveProject;
class ArchiveProjectInitialiser;
class MessageHandler;
class PersistentRecentFiles;
class ProgressHandler;
class QAction;

namespace Archive {
class ArrayTransponder;
class ObjectTransponder;
class archive_exception;
} // namespace Archive

// One entry of the table of archive change handlers that the application
// hands to the shell for every started project.
struct ArchiveChangeHandler
{
    const char *slot = nullptr;
    std::function<void(const Archive::ArrayChangeSignal &)> arrayHandler;
    std::function<void(const Archive::ObjectChangeSignal &)> objectHandler;
    Archive::ArrayId arrayId = 0;
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;

    static ArchiveChangeHandler forArray(Archive::ArrayId arrayId,
                                         std::function<void(const Archive::ArrayChangeSignal &)> handler);
    static ArchiveChangeHandler forObject(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                          std::function<void(const Archive::ObjectChangeSignal &)> handler);
};

// A function to run on the application's thread.
class RunOnMainEvent : public QEvent
{
public:
    explicit RunOnMainEvent(std::function<void()> function, std::promise<void> *done = nullptr)
        : QEvent(eventType()), function(std::move(function)), done(done)
    {
    }
    static QEvent::Type eventType();

    std::function<void()> function;
    std::promise<void> *done;
};

// A project file to open from outside the shell's own operations: the
// command line, a recent-projects list, a download.
class FileOpenedEvent : public QEvent
{
public:
    explicit FileOpenedEvent(const QString &path) : QEvent(eventType()), path(path) {}
    static QEvent::Type eventType();

    QString path;
};

// The framework's application object: owns the one open project, runs the
// new, open, revert, save and close sequences around the hooks that the
// application supplies, and routes committed database changes.
class TarnixApp : public QApplication
{
    Q_OBJECT
public:
    enum FileAction {
        NewAction,
        OpenAction,
        SaveAction,
        SaveAsNewAction,
        ArchiveAction,
        CloseAction,
        ExitAction,
        PreferencesAction,
        AboutAction,
        HelpAction,
        FileActionCount
    };
    enum SaveKind { SaveKindSave = 0, SaveKindSaveAsNew = 1, SaveKindArchive = 2 };

    TarnixApp(int &argc, char **argv);
    ~TarnixApp() override;

    virtual void showProjectModified(bool modified);
    virtual QString uiText(int kind) const;
    virtual ProgressHandler &silentProgressHandler();
    virtual std::unique_ptr<ProgressHandler> createProgressHandler();
    virtual QString projectFileSuffix() const = 0;
    virtual QString archiveSuffix() const;
    virtual void initialise(ProgressHandler &progress);
    virtual std::unique_ptr<ArchiveProjectInitialiser> newProjectInitialiser();
    virtual std::unique_ptr<ArchiveProject> createProject(bool opening) = 0;
    virtual Archive::LoadSettings databaseSetup(const QString &folderPath, bool opening) = 0;
    virtual uint32_t createDatabase() = 0;
    virtual bool handleOpenError(Archive::LoadSettings &setup, const Archive::archive_exception &error,
                                 MessageHandler &receiver);
    virtual SoftwareVersion storedSoftwareVersion(const Archive::LoadSettings &setup) = 0;
    virtual uint16_t databaseFormatVersion() const = 0;
    virtual unsigned backupCount() const;
    virtual QString chooseProjectToOpen();
    virtual QString defaultSaveAsName();
    virtual void moveDatabase(const QString &folderPath, const QUuid &uuid, uint32_t dbId);
    virtual int32_t createArchiveDatabase(const QString &folderPath, const QUuid &uuid, MessageHandler &receiver);
    virtual QList<ArchiveChangeHandler> archiveChangeHandlers() = 0;
    virtual void prepareDatabase(uint32_t dbId);
    virtual void initialiseNewProject(uint32_t dbId, ArchiveProjectInitialiser &initialiser);
    virtual int validateProject(ArchiveProject &project, uint16_t storedFormatVersion, ProgressHandler &progress,
                                MessageHandler &receiver);
    virtual void waitForBackgroundTasks(ProgressHandler &progress);
    virtual void saveAsNewFinished(bool ok);
    virtual void archiveStarting(ProgressHandler &progress);
    virtual void archiveFinished(bool ok);
    virtual void beforeProjectReplaced();
    virtual void afterProjectReplaced();
    virtual bool preSave(int kind, const QString &path, ArchiveProject &project, MessageHandler &receiver);
    // Before the open project closes: changes an editor still holds outside
    // the project (and so outside its modified state) are kept or dropped as
    // the user chooses; false keeps the project open.
    virtual bool endHeldEdits();
    virtual void projectIdentityChanged(const QString &folderPath, const QUuid &uuid);
    virtual bool startProject(uint32_t dbId, ProgressHandler &progress);
    virtual void stopProject(uint32_t dbId, ProgressHandler &progress);
    virtual void currentProjectChanged(int32_t dbId);

    void retranslateActions();
    QAction *fileAction(FileAction action) const { return m_actions[action]; }

    void finishLaunch(ProgressHandler &progress);
    bool isLaunched() const { return m_launched; }
    const QString &projectPath() const;
    const QString &projectFolderPath() const;
    ArchiveProject *project() const { return m_project.get(); }
    PersistentRecentFiles *recentFiles() const { return m_recentFiles; }
    void setProjectModified(bool modified);

    bool newProject();
    bool openProjectFile(const QString &path);
    bool chooseAndOpenProject();
    bool closeProject();
    // For a window that is about to close: true at once without a project;
    // otherwise asks about unsaved changes (false when the user cancels)
    // and closes the project.
    bool closeProjectWithPrompt();
    bool exitApplication();
    bool maybeSave();
    bool loadProject(const QString &path, ArchiveProjectInitialiser *initialiser, ProgressHandler &progress);
    void unloadProject(ProgressHandler &progress);
    void showArchiveError(const QString &title, const QString &text, const Archive::archive_exception &error);

    bool saveProject();
    void saveProjectAsNew();
    void archiveProject();
    bool writeProjectCopy(ArchiveProject &copy, const QString &path, bool archive, ProgressHandler &progress,
                          MessageHandler &receiver);
    bool offerBackupOfOldProject(const QString &path, const SoftwareVersion &storedVersion);
    void pruneDatedBackups(const QString &path, unsigned keep);
    void moveToDatedBackup();

    // The dialog memory shared by every project dialog.
    static DialogLocation projectLocation();
    // A project's stored software version, packed into its version field.
    static SoftwareVersion projectVersion(const ArchiveProject &project);
    static void setProjectVersion(ArchiveProject &project, const SoftwareVersion &version);

    bool event(QEvent *event) override;

signals:
    void projectPathChanged(const QString &path);
    void projectVersionChanged(const SoftwareVersion &version);
    void projectModifiedChanged(bool modified);
    void saveOperationCompleted();

public slots:
    virtual void onArchiveEdit();

protected:
    void connectArchiveChangeHandlers();

private:
    // The re-entrancy guard of the interactive file operations; files
    // offered while it is held open once the running operation has ended.
    class BusyGuard : public ScopeLockable
    {
    public:
        explicit BusyGuard(TarnixApp &app) : m_app(app) {}
        void unlock() override;

    private:
        TarnixApp &m_app;
    };

    int startProjectRuntime(ProgressHandler &progress);
    int validateLoadedProject(ArchiveProject &project, uint32_t dbId, ArchiveProjectInitialiser *initialiser,
                              uint16_t storedFormatVersion, ProgressHandler &progress, MessageHandler &receiver);
    void projectClosed();
    void setModifiedState(bool modified);
    void finishSave(const QString &path);
    // On failure, reason (when given) says why.
    bool copyFileDurably(const QString &source, const QString &target, QString *reason = nullptr);
    void showBox(const QString &title, const QString &text, const QString &informative);
    void openPostedFile(const QString &path);

    Archive::CommitCallbacks m_callbacks;
    std::map<Archive::ArrayId, std::unique_ptr<Archive::ArrayTransponder>> m_arrayTransponders;
    std::map<std::tuple<uint32_t, Archive::ArrayId, Archive::ObjectId>, std::unique_ptr<Archive::ObjectTransponder>>
        m_objectTransponders;
    std::unique_ptr<ArchiveProject> m_project;
    // Shared with the callbacks that databases keep, which may outlive the shell.
    std::shared_ptr<std::atomic<bool>> m_projectOpen = std::make_shared<std::atomic<bool>>(false);
    PersistentRecentFiles *m_recentFiles = nullptr;
    BusyGuard m_busy{*this};
    QStringList m_postponedOpens;
    bool m_launched = false;
    QAction *m_actions[FileActionCount] = {};
};
