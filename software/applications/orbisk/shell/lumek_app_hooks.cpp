// The application object's answers to the framework's project life cycle,
// and the copies of the open project for a controller.
#include "orbisk/shell/lumek_app.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/project/project_upgrade.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/helpers/new_project/new_project_helper.h"
#include "orbisk/shell/lumek_project_initialiser.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_objects/flavour_definition.h"
#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/simple_ethernet_api_settings.h"

#include "lx_engine/programming/build_queue.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/tarnix_app/file_dialogs.h"
#include "tarnix_core/util/crash_client.h"
#include "tarnix_core/util/message_handler.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include "os/durable_file.h"

#include <QFileInfo>
#include <QMessageBox>

#include <cstring>

namespace {

// Gives null for a null project as well as for a project of another class, so callers need a
// single test for both.
VastelOrbiskProject *hooksOrbiskProject(ArchiveProject *project) { return dynamic_cast<VastelOrbiskProject *>(project); }

} // namespace

// The modified state is shown in two places that do not depend on each other: the window, which
// can be missing even when there is an engine, and the project object, when it is an editor
// project.
void LumekApp::showProjectModified(bool modified)
{
    if (m_engine && m_engine->gui())
        m_engine->gui()->setProjectModified(modified);
    if (auto *editor = dynamic_cast<VastelEditorProject *>(project()))
        editor->setModifiedFlag(modified);
}

// The numbers are the framework's text kinds and must stay as they are. A kind not listed here,
// such as 4, 20 or 21, gets the framework's own text.
QString LumekApp::uiText(int kind) const
{
    switch (kind) {
    case 0: return tr("New Project...");
    case 1: return tr("Open Project...");
    case 2: return tr("Save Project");
    case 3: return tr("Save Project as New...");
    case 5: return tr("Close Project");
    case 6: return tr("Choose a project to open");
    case 7: return applicationName() + QStringLiteral(" projects");
    case 8: return tr("New project");
    case 9: return tr("Open project");
    case 10: return tr("Failed to create the project");
    case 11: return tr("Failed to open the project");
    case 12: return tr("Cannot open the project");
    // arg() fills the lowest-numbered marker, here %1, with the application's name and leaves %2
    // in the text for the caller to fill with the project. Kinds 25 and 26 go out with their
    // markers untouched.
    case 13: return tr("The project %2 was saved in a newer version of %1.").arg(applicationName());
    case 14: return tr("There was an error detected while validating the project.");
    case 15: return tr("An error occurred while opening the project.");
    case 16: return tr("Closing previous project...");
    case 17: return tr("Choose a disk location for this file");
    case 18: return tr("Failed to save project");
    case 19: return tr("There was an error when saving the project.");
    case 22: return tr("Project is modified");
    case 23: return tr("The project is modified. Do you want to save changes?");
    case 24: return tr("Revert project");
    case 25: return tr("The project, %1, is already open. Do you want to lose any changes and revert to the saved version?");
    case 26: return tr("The project %1 was last saved in an old software version (%2).");
    default: return TarnixApp::uiText(kind);
    }
}

// Progress is shown in the window once there is one; before that, or without an engine, the
// framework's handler serves.
std::unique_ptr<ProgressHandler> LumekApp::createProgressHandler()
{
    if (m_engine && m_engine->gui())
        return m_engine->gui()->createProgressHandler();
    return TarnixApp::createProgressHandler();
}

// Without the leading dot, since the open filter adds its own. controllerCopyName() spells the
// same suffix inside its literal, so the two have to change together.
QString LumekApp::projectFileSuffix() const { return QStringLiteral("kmproj"); }

// A null result means that the user cancelled. Without an engine there is no wizard to run, and a
// default-made initialiser is returned instead.
std::unique_ptr<ArchiveProjectInitialiser> LumekApp::newProjectInitialiser()
{
    if (!m_engine)
        return std::make_unique<LumekProjectInitialiser>();
    // Built here and gone when the step returns; a cancelled wizard makes
    // no project.
    NewProjectHelper wizard(m_engine.get());
    if (wizard.exec() != QDialog::Accepted)
        return nullptr;
    return wizard.makeInitialiser();
}

// The project gets a plain pointer to the flavour, which may be null; ownership stays with the
// application.
std::unique_ptr<ArchiveProject> LumekApp::createProject(bool opening)
{
    return std::make_unique<VastelOrbiskProject>(m_flavour.get(), opening);
}

// Puts the running version and build into a creator block that travels with the load settings.
// storedSoftwareVersion() reads such a block back out of the settings' stream data, so both must
// go through CreatorBlock.
Archive::LoadSettings LumekApp::databaseSetup(const QString &folderPath, bool opening)
{
    return ProjectDatabase::loadSettings(folderPath, opening,
                                         CreatorBlock::write(runningSoftwareVersion(), buildRevision()));
}

uint32_t LumekApp::createDatabase()
{
    return Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
}

SoftwareVersion LumekApp::storedSoftwareVersion(const Archive::LoadSettings &setup)
{
    return CreatorBlock::read(setup.streamData).applicationVersion;
}

// moveDatabase() writes with this same constant, which keeps the version announced here and the
// version written there equal.
uint16_t LumekApp::databaseFormatVersion() const { return CurrentStreamVersion; }

QString LumekApp::chooseProjectToOpen()
{
    // With the suffix above, the pattern reads "(*.kmproj)" after the application's name.
    const QString filter = QStringLiteral("%1 project (*.%2)").arg(applicationName(), projectFileSuffix());
    return chooseOpenFile(activeWindow(), projectLocation(), QString(), uiText(6), filter, filter);
}

// The database goes into its own subfolder of the project folder, not into folderPath itself, and
// is written under the uuid given here.
void LumekApp::moveDatabase(const QString &folderPath, const QUuid &uuid, uint32_t dbId)
{
    Archive::saveDatabaseAs(folderPath + QLatin1Char('/') + DatabaseFolderName, CurrentStreamVersion, 0, 0, &uuid,
                            dbId);
}

// Returns a copy of the list; it holds something only after buildChangeHandlers() has run.
QList<ArchiveChangeHandler> LumekApp::archiveChangeHandlers() { return m_changeHandlers; }

// Brings a database to the state the application relies on. The flavour's defaults go in first, so
// the general ones that follow find them already in place.
void LumekApp::prepareDatabase(uint32_t dbId)
{
    if (m_flavour)
        m_flavour->projectDefaults(dbId);
    ensureProjectDefaults(dbId);
    // Another class at one of these places counts as missing: the addition
    // then fails on the taken place and so does the preparation.
    ensureObject<IntegrationPropertyLibrary>(IntegrationPropertyLibrary::ARRAY_ID, IntegrationPropertyLibrary::OBJECT_ID,
                                             dbId);
    ensureObject<ProjectCloudConnection>(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, dbId);
    ensureObject<SimpleEthernetApiSettings>(0, SimpleEthernetApiSettings::OBJECT_ID, dbId);
}

// Writes the wizard's answers into the new database. An initialiser of another class makes the
// reference cast throw std::bad_cast, and a missing engine, fixture library or preferences throws
// std::logic_error, in both cases before anything is written to the database.
void LumekApp::initialiseNewProject(uint32_t dbId, ArchiveProjectInitialiser &initialiser)
{
    const auto &answers = dynamic_cast<const LumekProjectInitialiser &>(initialiser);
    if (!m_engine || !m_engine->fixtureLibrary() || !m_engine->preferences())
        throw std::logic_error("a new project needs the application engine");
    // The ticked behaviours become their preset tag sets.
    const auto buildTagSet = [](const FlavourDefinition *edition, uint32_t db, quint8 kind) {
        // A builder is made for each kind asked for and works on the database handed to the
        // callback, so nothing is carried over from one tag set to the next.
        return TagSetBuilder(edition, db).build(kind);
    };
    // The library and the preferences are dereferenced here on the strength of the test above. The
    // flavour is passed as a pointer and may be null.
    LumekProjectInitialiser::apply(dbId, answers, m_flavour.get(), *m_engine->fixtureLibrary(),
                                   *m_engine->preferences(), buildTagSet);
}

// Upgrades a stored project and then prepares the engine for it. The result is always 0, so
// trouble in these steps can leave this method only as an exception.
int LumekApp::validateProject(ArchiveProject &project, uint16_t storedFormatVersion, ProgressHandler &,
                              MessageHandler &)
{
    auto &opened = dynamic_cast<VastelOrbiskProject &>(project);
    // A stored format version of 0 skips the upgrade. The id is converted to unsigned, so the
    // project must have a database by now: an id of -1 would become 4294967295.
    if (storedFormatVersion != 0)
        ProjectUpgrade::upgradeProject(opened.folderPath(), quint32(opened.dbId()), storedFormatVersion, nullptr,
                                       m_engine ? m_engine->kinetPowerSupplyLibrary() : nullptr);
    // Comes after the upgrade, so that the engine prepares its data from the project in its
    // current form.
    if (m_engine)
        m_engine->prepareInitialisationData(opened);
    return 0;
}

void LumekApp::waitForBackgroundTasks(ProgressHandler &progress)
{
    if (m_engine)
        m_engine->waitForBackgroundTasks(&progress);
}

// Called for a failed save too: the engine must resume in either case and learns from ok which one
// it was.
void LumekApp::saveAsNewFinished(bool ok)
{
    if (m_engine)
        m_engine->resumeAfterSave(ok, projectFolderPath());
}

// Readies a project for writing and returns false when prepareSave() refuses, with the reasons
// sent to the receiver as they arise.
bool LumekApp::preSave(int kind, const QString &path, ArchiveProject &project, MessageHandler &receiver)
{
    auto &saved = dynamic_cast<VastelOrbiskProject &>(project);
    // The parameter hides the method of the same name, hence this->project() for the project that
    // is currently open. Folders are copied when the two are different objects; saving a project
    // onto itself has nothing to copy.
    if (kind == SaveKindSaveAsNew && this->project() && this->project() != &project)
        VastelOrbiskProject::copyProjectFolders(saved, *this->project());
    // Set before prepareSave(), so that the preparation already sees the version and build that
    // are doing the save.
    saved.setBuildIdentity(BuildIdentity{runningSoftwareVersion(), buildRevision()});
    return saved.prepareSave(path, [&receiver](const QString &text) { receiver.message(text); });
}

// Answers whether a close may go on: true when nothing is held or the editor has been finished,
// false when the user declined.
bool LumekApp::endHeldEdits()
{
    // The scene editor's changes reach the project only by its commit; a
    // close would drop them unasked, even right after a save.
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    // A clean undo stack means there are no uncommitted changes, so the user is not asked. The
    // same holds without an engine, an editor or a current scene.
    if (!editor || editor->currentScene() == Archive::INVALID_OBJECT || editor->undoStack()->isClean())
        return true;
    // Refusing returns before finishEditing(), so this method leaves the editing session as it
    // was.
    if (!editor->confirmClose())
        return false;
    editor->finishEditing();
    return true;
}

void LumekApp::projectIdentityChanged(const QString &folderPath, const QUuid &uuid)
{
    writeCrashInfoProject(folderPath, uuid);
}

// The unnamed id is not needed, as the project object carries its own. If the open project is of
// another class, nothing is started and the result is still false.
bool LumekApp::startProject(uint32_t, ProgressHandler &progress)
{
    auto *opened = hooksOrbiskProject(project());
    if (m_engine && opened)
        m_engine->openProject(*opened, opened->folderPath(), &progress);
    // Opening alone does not modify the project.
    return false;
}

void LumekApp::stopProject(uint32_t, ProgressHandler &progress)
{
    if (m_engine)
        m_engine->closeProject(&progress);
}

// An id of -1 stands for no project. Listeners then get an empty path; LumekGui uses the signal
// just as a prompt and reads the path from the application again.
void LumekApp::currentProjectChanged(int32_t dbId)
{
    if (dbId == -1)
        emit projectPathChanged(QString());
}

// An empty string means there is no application object, while a project without a path is called
// "unnamed". completeBaseName() cuts at the last dot: "hall.v2.kmproj" gives "hall.v2".
QString LumekApp::projectDisplayName()
{
    LumekApp *app = instance();
    if (!app)
        return QString();
    if (!app->projectPath().isEmpty())
        return QFileInfo(app->projectPath()).completeBaseName();
    return QObject::tr("unnamed");
}

// For "/shows/hall.v2.kmproj" this gives "hall.v2.upload.kmproj". A project never saved has no
// path and gets no suggested name.
QString LumekApp::controllerCopyName(const QString &projectPath)
{
    if (projectPath.isEmpty())
        return QString();
    return QFileInfo(projectPath).completeBaseName() + QStringLiteral(".upload.kmproj");
}

// Describes the project in database 0: the uuid and the provenance are both read from there. It
// reflects the provenance at the moment of the call, so it has to be called after the save has
// been prepared.
ProjectFileHeader LumekApp::controllerCopyHeader() const
{
    ProjectFileHeader header;
    header.version = ProjectFileHeader::CurrentVersion;
    header.uuid = Archive::databaseUuid(0);
    header.flags = 4;
    const Archive::ObjectPtr<ProjectProvenance> provenance(Archive::getObject(0, ProjectProvenance::OBJECT_ID, 0));
    // Without a provenance object the revision is 0, and without a flavour so is the edition.
    header.revision = provenance ? qint32(provenance->latestKey()) : 0;
    header.kind = VastelOrbiskProject::ProjectKind;
    header.edition = m_flavour ? m_flavour->edition() : 0;
    return header;
}

// This overload packs with the header the caller supplies, null included, and keeps the reasons
// for a failure to itself. Use the other one when the header must match the revision just prepared
// or the user is to see a message.
bool LumekApp::writeProjectForController(const SaveOptions &options, QIODevice &device,
                                         const ProjectFileHeader *header, int64_t &total, ProgressHandler *progress)
{
    LumekApp *app = instance();
    auto *current = app ? hooksOrbiskProject(app->project()) : nullptr;
    if (!current)
        return false;
    LastMessageHandler last;
    if (!current->prepareSave(app->projectPath(), [&last](const QString &text) { last.message(text); }))
        return false;
    return current->writeControllerPackage(options, device, header, total, progress);
}

// Prepares the save, builds the header from the result and packs. The message is written just when
// one of those steps fails; without an open project it is left untouched, so the caller should
// pass it in empty.
bool LumekApp::writeProjectForController(const SaveOptions &options, QIODevice &device, int64_t &total,
                                         ProgressHandler *progress, QString *message)
{
    LumekApp *app = instance();
    auto *current = app ? hooksOrbiskProject(app->project()) : nullptr;
    if (!current || current->dbId() < 0)
        return false;
    LastMessageHandler last;
    // A failed preparation skips the packing, and its last message becomes the reason reported
    // below.
    bool written = current->prepareSave(app->projectPath(), [&last](const QString &text) { last.message(text); });
    if (written) {
        // Only now does the provenance hold the revision that is packed; the
        // controller reports the header's back, so the two must agree.
        const ProjectFileHeader header = app->controllerCopyHeader();
        written = current->writeControllerPackage(options, device, &header, total, progress);
    }
    if (!written && message)
        *message = static_cast<const QString &>(last);
    return written;
}

// Asks for a path, opens the target, waits for the builds and then packs and commits. The target
// is opened before the long part, so a folder that cannot be written to is reported at once.
void LumekApp::saveProjectForController()
{
    auto *current = hooksOrbiskProject(project());
    if (!current || current->dbId() < 0)
        return;
    const DialogLocation location{QStringLiteral("File/LastControllerProject"), QStandardPaths::DocumentsLocation,
                                  QString()};
    const QString path = chooseSaveFile(activeWindow(), tr("Choose a file to save the project to"),
                                        tr("Project files"), projectFileSuffix(), controllerCopyName(projectPath()),
                                        location, ConfirmOverwrite);
    if (path.isEmpty())
        return;

    // A copy that could not be written whole must not pass for one: the
    // user hears of it, and a file of that name stays as it was.
    auto failed = [this](const QString &detail) {
        // Shared by the three ways to fail below. The detail line is left out when there is no
        // text for it.
        QMessageBox box(activeWindow());
        box.setWindowTitle(uiText(18));
        box.setText(uiText(19));
        if (!detail.isEmpty())
            box.setInformativeText(detail);
        box.exec();
    };
    // The durable writer: a last write that fails on a full disk must fail
    // the copy, which the commit of a QSaveFile lets pass.
    Os::DurableFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        failed(QString::fromLocal8Bit(std::strerror(file.systemError())));
        return;
    }
    Os::removeAbandonedTempFiles(path);
    // Blocks until the build queue is empty, so that no timeline is still being built while the
    // project is packed.
    TimelineBuilder::waitUntilIdle(nullptr);

    SaveOptions options;
    options.controller = 0;
    options.secondNumber = -1;
    options.resourceKinds = 38;
    // Three null arguments make a handler that reports to nobody; the window shows no progress for
    // this copy.
    ProgressHandler silent(nullptr, nullptr, nullptr);
    int64_t total = 0;
    QString message;
    // The message argument selects the overload that builds its own header after preparing the
    // save.
    if (!writeProjectForController(options, file, total, &silent, &message)) {
        // Drops what has been written so far before the dialog opens, so nothing half done waits
        // behind it. An empty message means that the packing gave no reason, and the file's own
        // error is shown instead.
        file.discard();
        failed(message.isEmpty() ? file.errorString() : message);
        return;
    }
    // The copy takes its final name here, so success is known only from this result and not from
    // the writes before it.
    if (!file.commit())
        failed(file.errorString());
}
