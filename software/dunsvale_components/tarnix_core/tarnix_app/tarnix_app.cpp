#include "tarnix_core/tarnix_app/tarnix_app.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_initialiser.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/io/version_exception.h"
#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/message_box_message_handler.h"
#include "tarnix_core/tarnix_app/warning_box.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

const QString &shellEmptyPath()
{
    static const QString empty;
    return empty;
}

// Closes the stage a sequence opened, on every way out.
struct ShellStageCloser
{
    ProgressHandler &progress;
    ~ShellStageCloser() { progress.endStage(); }
};

QString shellIdText(uint32_t id)
{
    return id == 0xFFFFFFFFu ? TarnixApp::tr("INVALID") : QString::number(id);
}

// The open project's file reached through a link, "..", or a relative path
// is that project, not another one.
bool isSameFile(const QString &path, const QString &other)
{
    if (path == other)
        return true;
    if (path.isEmpty() || other.isEmpty())
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

} // namespace

ArchiveChangeHandler ArchiveChangeHandler::forArray(Archive::ArrayId arrayId,
                                                    std::function<void(const Archive::ArrayChangeSignal &)> handler)
{
    ArchiveChangeHandler entry;
    entry.arrayHandler = std::move(handler);
    entry.arrayId = arrayId;
    return entry;
}

ArchiveChangeHandler ArchiveChangeHandler::forObject(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                                     std::function<void(const Archive::ObjectChangeSignal &)> handler)
{
    ArchiveChangeHandler entry;
    entry.objectHandler = std::move(handler);
    entry.arrayId = arrayId;
    entry.objectId = objectId;
    return entry;
}

QEvent::Type RunOnMainEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type FileOpenedEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TarnixApp::TarnixApp(int &argc, char **argv) : QApplication(argc, argv)
{
    QDir::setSearchPaths(QStringLiteral("tarnix"), {QStringLiteral(":/")});

    EditHooks::success() = [this] {
        if (m_project)
            m_project->setModified(true);
        m_actions[SaveAction]->setEnabled(true);
        showProjectModified(true);
        emit projectModifiedChanged(true);
    };
    EditHooks::archiveError() = [this](const QString &text, const Archive::archive_exception &error) {
        showArchiveError(tr("Edit error"), tr("An internal error occurred when editing via %1").arg(text), error);
    };
    EditHooks::otherError() = [](const QString &text) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QObject::tr("Edit error"));
        box.setText(QObject::tr("An unknown error occurred when editing via:"));
        box.setInformativeText(text);
        box.exec();
    };
    setWarningSink(showWarningBox);

    m_callbacks[0] = [this, open = m_projectOpen](uint32_t) {
        if (!open->load())
            return;
        if (QThread::currentThread() == thread())
            onArchiveEdit();
        else
            QMetaObject::invokeMethod(this, "onArchiveEdit", Qt::QueuedConnection);
    };

    struct ActionSpec
    {
        QKeySequence shortcut;
        bool enabled;
        QAction::MenuRole role;
    };
    const ActionSpec specs[FileActionCount] = {
        {QKeySequence(QKeySequence::New), true, QAction::NoRole},
        {QKeySequence(QKeySequence::Open), true, QAction::NoRole},
        {QKeySequence(QKeySequence::Save), false, QAction::NoRole},
        {QKeySequence(QStringLiteral("Ctrl+Shift+S")), false, QAction::NoRole},
        {QKeySequence(), false, QAction::NoRole},
        {QKeySequence(QKeySequence::Close), false, QAction::NoRole},
        {QKeySequence(QKeySequence::Quit), true, QAction::QuitRole},
        {QKeySequence(QKeySequence::Preferences), true, QAction::PreferencesRole},
        {QKeySequence(), true, QAction::AboutRole},
        {QKeySequence(QKeySequence::HelpContents), true, QAction::NoRole},
    };
    for (int i = 0; i < FileActionCount; ++i) {
        auto *action = new QAction(this);
        action->setShortcut(specs[i].shortcut);
        action->setEnabled(specs[i].enabled);
        action->setMenuRole(specs[i].role);
        m_actions[i] = action;
    }
    connect(m_actions[NewAction], &QAction::triggered, this, [this] { newProject(); });
    connect(m_actions[OpenAction], &QAction::triggered, this, [this] { chooseAndOpenProject(); });
    connect(m_actions[SaveAction], &QAction::triggered, this, [this] { saveProject(); });
    connect(m_actions[SaveAsNewAction], &QAction::triggered, this, [this] { saveProjectAsNew(); });
    connect(m_actions[ArchiveAction], &QAction::triggered, this, [this] { archiveProject(); });
    connect(m_actions[CloseAction], &QAction::triggered, this, [this] { closeProject(); });
    connect(m_actions[ExitAction], &QAction::triggered, this, [this] { exitApplication(); });
    retranslateActions();
}

TarnixApp::~TarnixApp()
{
    EditHooks::success() = nullptr;
    EditHooks::archiveError() = nullptr;
    setWarningSink(nullptr);
    *m_projectOpen = false;
    m_project.reset();
    m_arrayTransponders.clear();
    m_objectTransponders.clear();
}

void TarnixApp::retranslateActions()
{
    m_actions[NewAction]->setText(uiText(0));
    m_actions[OpenAction]->setText(uiText(1));
    m_actions[SaveAction]->setText(uiText(2));
    m_actions[SaveAsNewAction]->setText(uiText(3));
    m_actions[ArchiveAction]->setText(uiText(4));
    m_actions[CloseAction]->setText(uiText(5));
    m_actions[ExitAction]->setText(tr("Exit"));
    m_actions[PreferencesAction]->setText(tr("Preferences..."));
    m_actions[HelpAction]->setText(tr("Help"));
    m_actions[AboutAction]->setText(tr("About"));
    for (int i = 0; i < FileActionCount; ++i) {
        if (i == AboutAction)
            continue;
        QAction *action = m_actions[i];
        // An action without a tool tip of its own derives one from its text.
        action->setToolTip(QString());
        QString tip = action->toolTip();
        const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
        if (!shortcut.isEmpty())
            tip += QStringLiteral("   ") + shortcut;
        action->setToolTip(tip);
    }
}

void TarnixApp::showProjectModified(bool) {}

QString TarnixApp::uiText(int kind) const
{
    switch (kind) {
    case 0: return tr("New Project...");
    case 1: return tr("Open Project...");
    case 2: return tr("Save Project");
    case 3: return tr("Save Project As New...");
    case 4: return tr("Archive Project");
    case 5: return tr("Close Project");
    case 6: return tr("Choose a project to open");
    case 7: return QCoreApplication::applicationName() + QStringLiteral(" projects");
    case 8: return tr("New project");
    case 9: return tr("Open project");
    case 10: return tr("Failed to create the project");
    case 11: return tr("Failed to open the project");
    case 12: return tr("Cannot open the project");
    case 13: return tr("The project %2 was saved in a newer version of %1.").arg(QCoreApplication::applicationName());
    case 14: return tr("There was an error detected while validating the project.");
    case 15: return tr("An error occurred while opening the project.");
    case 16: return tr("Closing previous project...");
    case 17: return tr("Choose a location for the project");
    case 18: return tr("Failed to save project");
    case 19: return tr("There was an error when saving the project.");
    case 20: return tr("Choose a location for the archive");
    case 21: return tr("Project archives");
    case 22: return tr("Project is modified");
    case 23: return tr("The project is modified. Do you want to save changes?");
    case 24: return tr("Revert project");
    case 25: return tr("The project, %1, is already open. Do you want to lose any changes and revert to the saved version?");
    case 26: return tr("The project %1 was last saved in an old software version (%2).");
    case 27: return tr("Saving project data...");
    default: return QStringLiteral("???");
    }
}

ProgressHandler &TarnixApp::silentProgressHandler()
{
    static ProgressHandler handler(nullptr, nullptr, nullptr);
    return handler;
}

std::unique_ptr<ProgressHandler> TarnixApp::createProgressHandler()
{
    return std::make_unique<ProgressHandler>(nullptr, nullptr, nullptr);
}

QString TarnixApp::archiveSuffix() const { return QStringLiteral("archive"); }
void TarnixApp::initialise(ProgressHandler &) {}

std::unique_ptr<ArchiveProjectInitialiser> TarnixApp::newProjectInitialiser()
{
    return std::make_unique<ArchiveProjectInitialiser>();
}

bool TarnixApp::handleOpenError(Archive::LoadSettings &, const Archive::archive_exception &, MessageHandler &)
{
    return false;
}

unsigned TarnixApp::backupCount() const { return 0; }

QString TarnixApp::chooseProjectToOpen()
{
    const QString filter = QStringLiteral("%1 (*.%2)").arg(uiText(7), projectFileSuffix());
    return chooseOpenFile(QApplication::activeWindow(), projectLocation(), QString(), uiText(6), filter, filter);
}

QString TarnixApp::defaultSaveAsName() { return projectPath(); }
void TarnixApp::moveDatabase(const QString &, const QUuid &, uint32_t) {}
int32_t TarnixApp::createArchiveDatabase(const QString &, const QUuid &, MessageHandler &) { return -1; }
void TarnixApp::prepareDatabase(uint32_t) {}
void TarnixApp::initialiseNewProject(uint32_t, ArchiveProjectInitialiser &) {}
int TarnixApp::validateProject(ArchiveProject &, uint16_t, ProgressHandler &, MessageHandler &) { return 0; }
void TarnixApp::waitForBackgroundTasks(ProgressHandler &) {}
void TarnixApp::saveAsNewFinished(bool) {}
void TarnixApp::archiveStarting(ProgressHandler &) {}
void TarnixApp::archiveFinished(bool) {}
void TarnixApp::beforeProjectReplaced() {}
void TarnixApp::afterProjectReplaced() {}
bool TarnixApp::preSave(int, const QString &, ArchiveProject &, MessageHandler &) { return true; }
void TarnixApp::projectIdentityChanged(const QString &, const QUuid &) {}
bool TarnixApp::startProject(uint32_t, ProgressHandler &) { return false; }
void TarnixApp::stopProject(uint32_t, ProgressHandler &) {}
void TarnixApp::currentProjectChanged(int32_t) {}
void TarnixApp::onArchiveEdit() {}

DialogLocation TarnixApp::projectLocation()
{
    return DialogLocation{QStringLiteral("File/LastProject"), QStandardPaths::DocumentsLocation, QString()};
}

SoftwareVersion TarnixApp::projectVersion(const ArchiveProject &project)
{
    const auto packed = static_cast<uint32_t>(project.writerVersion());
    return SoftwareVersion(uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed));
}

void TarnixApp::setProjectVersion(ArchiveProject &project, const SoftwareVersion &version)
{
    const uint32_t packed = (uint32_t(version.major) << 24) | (uint32_t(version.minor) << 16) |
                            (uint32_t(version.build) << 8) | uint32_t(version.release);
    project.setWriterVersion(static_cast<int32_t>(packed));
}

void TarnixApp::finishLaunch(ProgressHandler &progress)
{
    m_recentFiles = new PersistentRecentFiles(QStringLiteral("File/RecentFile"), 5, this);
    m_recentFiles->load();
    connect(m_recentFiles, &RecentFiles::triggered, this, &TarnixApp::openProjectFile);
    initialise(progress);
    m_launched = true;
}

const QString &TarnixApp::projectPath() const
{
    return m_project ? m_project->filePath() : shellEmptyPath();
}

const QString &TarnixApp::projectFolderPath() const
{
    return m_project ? m_project->folderPath() : shellEmptyPath();
}

void TarnixApp::setModifiedState(bool modified)
{
    if (m_project)
        m_project->setModified(modified);
    m_actions[SaveAction]->setEnabled(modified);
    showProjectModified(modified);
    emit projectModifiedChanged(modified);
}

void TarnixApp::setProjectModified(bool modified) { setModifiedState(modified); }

void TarnixApp::showBox(const QString &title, const QString &text, const QString &informative)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    box.exec();
}

void TarnixApp::projectClosed()
{
    m_actions[SaveAsNewAction]->setEnabled(false);
    m_actions[ArchiveAction]->setEnabled(false);
    m_actions[CloseAction]->setEnabled(false);
    currentProjectChanged(-1);
}

void TarnixApp::BusyGuard::unlock()
{
    // Files offered while busy open now, each through the event loop.
    const QStringList postponed = m_app.m_postponedOpens;
    m_app.m_postponedOpens.clear();
    for (const QString &path : postponed)
        QCoreApplication::postEvent(&m_app, new FileOpenedEvent(path));
}

bool TarnixApp::event(QEvent *event)
{
    if (event->type() == RunOnMainEvent::eventType()) {
        auto *run = static_cast<RunOnMainEvent *>(event);
        run->function();
        if (run->done)
            run->done->set_value();
        event->accept();
        return true;
    }
    if (event->type() == FileOpenedEvent::eventType()) {
        openPostedFile(static_cast<FileOpenedEvent *>(event)->path);
        event->accept();
        return true;
    }
    return QApplication::event(event);
}

void TarnixApp::openPostedFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // An open from outside waits for a running one and asks about unsaved
    // changes, as the shell's own operations do.
    if (m_busy.lockCount() != 0) {
        m_postponedOpens.append(path);
        return;
    }
    ScopeLockable::Scope busy(m_busy);
    if (!maybeSave())
        return;
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    if (!loadProject(path, nullptr, *progress) && !(m_project && m_project->dbId() >= 0))
        projectClosed();
}

bool TarnixApp::newProject()
{
    if (m_busy.lockCount() != 0)
        return false;
    ScopeLockable::Scope busy(m_busy);
    if (!maybeSave())
        return false;
    const std::unique_ptr<ArchiveProjectInitialiser> initialiser = newProjectInitialiser();
    if (!initialiser)
        return false;
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    if (!loadProject(QString(), initialiser.get(), *progress))
        return false;
    setProjectModified(true);
    return true;
}

bool TarnixApp::openProjectFile(const QString &path)
{
    if (m_busy.lockCount() != 0)
        return false;
    ScopeLockable::Scope busy(m_busy);
    if (m_project && m_project->dbId() >= 0 && isSameFile(path, m_project->filePath())) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(uiText(24));
        box.setText(uiText(25).arg(path));
        QPushButton *lose = box.addButton(tr("Lose Changes"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() != lose)
            return false;
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        unloadProject(*progress);
        projectClosed();
    }
    if (!maybeSave())
        return false;
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    return loadProject(path, nullptr, *progress);
}

bool TarnixApp::chooseAndOpenProject()
{
    if (m_busy.lockCount() != 0)
        return false;
    ScopeLockable::Scope busy(m_busy);
    if (!maybeSave())
        return false;
    const QString path = chooseProjectToOpen();
    if (path.isEmpty())
        return false;
    if (m_project && isSameFile(path, m_project->filePath())) {
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        unloadProject(*progress);
        projectClosed();
    }
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    return loadProject(path, nullptr, *progress);
}

bool TarnixApp::endHeldEdits()
{
    return true;
}

bool TarnixApp::maybeSave()
{
    if (!m_project || m_project->dbId() < 0)
        return true;
    // Asked first: keeping the held changes modifies the project.
    if (!endHeldEdits())
        return false;
    if (!m_project->isModified())
        return true;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(uiText(22));
    box.setText(uiText(23));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Save)
        return saveProject();
    return answer == QMessageBox::Discard;
}

bool TarnixApp::closeProject()
{
    if (!m_project || m_project->dbId() < 0)
        return true;
    if (!maybeSave())
        return false;
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    progress->setText(uiText(5));
    progress->beginStage(1, 1000);
    unloadProject(*progress);
    progress->endStage();
    projectClosed();
    return true;
}

bool TarnixApp::closeProjectWithPrompt()
{
    if (!m_project || m_project->dbId() < 0)
        return true;
    return closeProject();
}

bool TarnixApp::exitApplication()
{
    if (!closeProject())
        return false;
    QCoreApplication::exit(0);
    return true;
}

void TarnixApp::unloadProject(ProgressHandler &progress)
{
    m_arrayTransponders.clear();
    m_objectTransponders.clear();
    if (m_project) {
        const int32_t dbId = m_project->dbId();
        stopProject(uint32_t(dbId), progress);
        projectIdentityChanged(QString(), QUuid());
        *m_projectOpen = false;
        if (dbId >= 0) {
            Archive::clearDatabase(uint32_t(dbId));
            Archive::deleteDatabase(uint32_t(dbId));
            Archive::setCurrentDatabase(Archive::NoId);
        }
        m_project.reset();
    }
    m_actions[SaveAction]->setEnabled(false);
    showProjectModified(false);
    emit projectModifiedChanged(false);
}

int TarnixApp::validateLoadedProject(ArchiveProject &project, uint32_t dbId, ArchiveProjectInitialiser *initialiser,
                                     uint16_t storedFormatVersion, ProgressHandler &progress,
                                     MessageHandler &receiver)
{
    try {
        Archive::EditTransaction transaction(dbId);
        prepareDatabase(dbId);
        if (initialiser)
            initialiseNewProject(dbId, *initialiser);
        const int result = validateProject(project, storedFormatVersion, progress, receiver);
        if (result == 0)
            transaction.commit();
        else
            transaction.abandon();
        return result;
    } catch (const Archive::archive_exception &error) {
        receiver.message(QString::fromLatin1(error.what()));
        return 1;
    }
}

bool TarnixApp::loadProject(const QString &path, ArchiveProjectInitialiser *initialiser, ProgressHandler &progress)
{
    const bool creating = initialiser != nullptr;
    const QString title = uiText(creating ? 8 : 9);
    if (creating)
        progress.beginStage(std::vector<uint64_t>{2, 4, 1, 1}, 1000);
    else
        progress.beginStage(std::vector<uint64_t>{1, 2, 4, 1, 1}, 1000);
    ShellStageCloser stage{progress};
    progress.setText(title);
    progress.setDetailText(QString());

    std::unique_ptr<ArchiveProject> project = createProject(!creating);
    if (!creating) {
        progress.setDetailText(tr("Expanding file..."));
        const int opened = project->openFile(path, &progress);
        if (opened == WorkingFolder::OpenFailed) {
            showBox(title, uiText(11), project->lastError());
            return false;
        }
        if (opened != WorkingFolder::OpenOk)
            return false;
        progress.advance(1);
    } else if (!project->createNew(initialiser->uuid, QString())) {
        showBox(title, uiText(10), project->lastError());
        return false;
    }

    MessageBoxMessageHandler receiver(title, QString());
    Archive::LoadSettings setup = databaseSetup(project->folderPath(), !creating);
    setup.callbacks = &m_callbacks;
    setup.progress = &progress;

    const uint32_t previousCurrent = Archive::currentDatabaseId();
    const int32_t previousDb = m_project ? m_project->dbId() : -1;
    int32_t newDb = -1;
    bool markModified = false;
    auto rollBack = [&] {
        if (newDb >= 0) {
            Archive::clearDatabase(uint32_t(newDb));
            Archive::deleteDatabase(uint32_t(newDb));
        }
        if (previousCurrent == Archive::NoId)
            Archive::setCurrentDatabase(Archive::NoId);
        project.reset();
    };

    try {
        progress.setDetailText(tr("Opening database..."));
        newDb = int32_t(createDatabase());
        project->setDbId(newDb);
        project->setModified(false);
        Archive::loadDatabase(setup, uint32_t(newDb));
        if (!creating) {
            project->setProjectUuid(Archive::databaseUuid(uint32_t(newDb)));
            const SoftwareVersion stored = storedSoftwareVersion(setup);
            setProjectVersion(*project, stored);
            if (setup.foundVersion != databaseFormatVersion()) {
                if (!offerBackupOfOldProject(path, stored)) {
                    rollBack();
                    return false;
                }
                markModified = true;
            }
        } else {
            Archive::setDatabaseUuid(initialiser->uuid, uint32_t(newDb));
            project->setProjectUuid(initialiser->uuid);
            setProjectVersion(*project, runningSoftwareVersion());
        }
    } catch (const Archive::archive_exception &error) {
        if (creating) {
            showArchiveError(title, uiText(10), error);
        } else {
            const QString text = uiText(11) + QStringLiteral(": ") + path;
            receiver.text = text;
            if (!handleOpenError(setup, error, receiver))
                showArchiveError(title, text, error);
            if (m_recentFiles)
                m_recentFiles->remove(path);
        }
        rollBack();
        return false;
    } catch (const version_exception &) {
        const SoftwareVersion stored = storedSoftwareVersion(setup);
        showBox(uiText(12), uiText(13).arg(path),
                tr("You must use version %1 or later to open it.").arg(stored.toString(false)));
        if (m_recentFiles)
            m_recentFiles->remove(path);
        rollBack();
        return false;
    } catch (const std::exception &error) {
        // Damaged stored data that the readers reject in their own way.
        showBox(title, uiText(creating ? 10 : 11), QString::fromLocal8Bit(error.what()));
        rollBack();
        return false;
    }

    progress.advance(1);
    receiver.text = uiText(14);
    const int validated =
        validateLoadedProject(*project, uint32_t(newDb), initialiser, setup.foundVersion, progress, receiver);
    if (validated != 0) {
        if (!creating && validated == 1 && m_recentFiles)
            m_recentFiles->remove(path);
        rollBack();
        return false;
    }

    progress.advance(1);
    if (m_project) {
        progress.setText(uiText(16));
        progress.setDetailText(QString());
        progress.setTextMuted(true);
        unloadProject(progress);
        progress.setTextMuted(false);
    }
    m_project = std::move(project);
    *m_projectOpen = true;
    if (!path.isEmpty() && m_recentFiles)
        m_recentFiles->add(path);
    emit projectPathChanged(path);

    progress.advance(1);
    const int started = startProjectRuntime(progress);
    if (started == 0) {
        // A half-started runtime must not go on using a deleted database.
        stopProject(uint32_t(newDb), progress);
        m_arrayTransponders.clear();
        m_objectTransponders.clear();
        projectIdentityChanged(QString(), QUuid());
        *m_projectOpen = false;
        Archive::clearDatabase(uint32_t(newDb));
        Archive::deleteDatabase(uint32_t(newDb));
        if (previousCurrent == Archive::NoId)
            Archive::setCurrentDatabase(Archive::NoId);
        m_project.reset();
    } else if (started == 2) {
        markModified = true;
    }

    const int32_t nowDb = m_project ? m_project->dbId() : -1;
    if (nowDb != previousDb) {
        m_actions[SaveAsNewAction]->setEnabled(nowDb != -1);
        m_actions[ArchiveAction]->setEnabled(nowDb != -1);
        m_actions[CloseAction]->setEnabled(nowDb != -1);
        currentProjectChanged(nowDb);
    }
    setModifiedState(m_project && markModified);
    return m_project != nullptr;
}

int TarnixApp::startProjectRuntime(ProgressHandler &progress)
{
    const auto dbId = uint32_t(m_project->dbId());
    try {
        Archive::setCurrentDatabase(dbId);
        projectIdentityChanged(m_project->folderPath(), Archive::databaseUuid(dbId));
        const bool changed = startProject(dbId, progress);
        connectArchiveChangeHandlers();
        return changed ? 2 : 1;
    } catch (const Archive::archive_exception &error) {
        showArchiveError(tr("Error"), uiText(15), error);
        return 0;
    } catch (const std::exception &error) {
        // Any other failure of the application's start abandons the open the
        // same way, rather than leaving the event loop through the exception.
        showBox(tr("Error"), uiText(15), QString::fromLocal8Bit(error.what()));
        return 0;
    }
}

void TarnixApp::connectArchiveChangeHandlers()
{
    const QList<ArchiveChangeHandler> handlers = archiveChangeHandlers();
    for (const ArchiveChangeHandler &entry : handlers) {
        if (entry.objectId == Archive::INVALID_OBJECT) {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(entry.arrayId, 0);
            if (entry.slot)
                QObject::connect(transponder.get(), SIGNAL(arrayChanged(const Archive::ArrayChangeSignal &)), this,
                                 entry.slot);
            else if (entry.arrayHandler)
                transponder->callback = entry.arrayHandler;
            m_arrayTransponders[entry.arrayId] = std::move(transponder);
        } else {
            auto transponder = std::make_unique<Archive::ObjectTransponder>(entry.arrayId, entry.objectId, 0);
            if (entry.slot)
                QObject::connect(transponder.get(), SIGNAL(objectChanged(const Archive::ObjectChangeSignal &)), this,
                                 entry.slot);
            else if (entry.objectHandler)
                transponder->callback = entry.objectHandler;
            m_objectTransponders[std::make_tuple(0u, entry.arrayId, entry.objectId)] = std::move(transponder);
        }
    }
}

void TarnixApp::showArchiveError(const QString &title, const QString &text, const Archive::archive_exception &error)
{
    const QString message = Archive::errorText(error.code());
    const QString location = tr("Database %1 Array %2 Object %3")
                                 .arg(shellIdText(error.dbId()), shellIdText(error.arrayId()),
                                      shellIdText(error.objectId()));
    showBox(title, text, message + QLatin1Char('\n') + location);
}
