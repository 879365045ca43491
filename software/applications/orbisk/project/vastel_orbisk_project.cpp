/*
 * Opens and saves projects on top of VastelEditorProject. Opening checks the header's kind and
 * edition against the flavour and clears only the database from a reused folder. For a save,
 * prepareSave updates the live database and saves it; then writeContents or writeControllerPackage
 * packs the working folder into a gzipped tar, both through writeProject and packProject. The
 * order matters because packing takes the database files as they lie on disk.
 */
#include "orbisk/project/vastel_orbisk_project.h"

#include "lx_objects/controller.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/legacy_tables.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "os/file_system.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/frame_caches.h"
#include "tarnix_core/io/project_folders.h"
#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/progress_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <atomic>

namespace {

// One flag for the whole process, shared by the project objects. Being atomic, it can be set on
// one thread while another opens a project.
std::atomic<bool> g_orbiskDeveloperMode{false};

constexpr Archive::ArrayId OrbiskMiscArray = 0;
constexpr Archive::ObjectId OrbiskProvenanceId = 15;
constexpr Archive::ObjectId OrbiskReplicationId = 0;
// Each controller's cue list has its own array, counted from here by controller number.
constexpr Archive::ArrayId OrbiskFirstCueListArray = 100;
constexpr uint16_t OrbiskArchiveVersion = 505;

// The context has to match the one in QT_TRANSLATE_NOOP at the call; otherwise the lookup finds
// nothing and the source text is shown untranslated.
QString orbiskFolderTr(const char *text)
{
    return QCoreApplication::translate("WorkingFolder", text);
}

QString orbiskTr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Closes the stages a packing step opened when it stops early.
class OrbiskStageGuard
{
public:
    // The handler is held by reference and must outlive the guard.
    explicit OrbiskStageGuard(ProgressHandler &progress) : m_progress(progress) {}
    ~OrbiskStageGuard()
    {
        // Ends one stage for each begin() still open. A cancel inside the package's file loop
        // leaves two open, so endStage() runs twice; after a full run the count is 0 and nothing
        // is ended.
        while (m_open-- > 0)
            m_progress.endStage();
    }
    void begin(const std::vector<uint64_t> &weights)
    {
        m_progress.beginStage(weights);
        ++m_open;
    }
    void begin(uint64_t steps)
    {
        m_progress.beginStage(steps);
        ++m_open;
    }
    void end()
    {
        // An end() without a begin() of this guard is ignored, so stages opened by the caller are
        // not closed by mistake.
        if (m_open > 0) {
            --m_open;
            m_progress.endStage();
        }
    }

private:
    ProgressHandler &m_progress;
    int m_open = 0;
};

} // namespace

VastelOrbiskProject::VastelOrbiskProject(const FlavourDefinition *flavour, bool keepFolder)
    : VastelEditorProject(keepFolder, MaxWorkingFolders), m_flavour(flavour), m_breakLockPrompt(askToBreakLock)
{
    // Without a flavour the project counts as edition 0, the same number readFileHeader then
    // expects in a file.
    header() = ProjectFileHeader();
    header().kind = ProjectKind;
    header().edition = flavour ? flavour->edition() : 0;
}

void VastelOrbiskProject::setDeveloperMode(bool on)
{
    g_orbiskDeveloperMode = on;
}

bool VastelOrbiskProject::developerMode()
{
    return g_orbiskDeveloperMode;
}

uint32_t VastelOrbiskProject::databaseId() const
{
    return static_cast<uint32_t>(dbId());
}

int VastelOrbiskProject::readFileHeader(QIODevice &device, QString &error)
{
    // Every open starts here, before its database is read: nothing parked by
    // an earlier load may reach this one.
    LegacyTables::clearAll();
    int result = VastelBaseProject::readFileHeader(device, error);
    // Kind and edition are checked only on a header that was read; a zero or negative result goes
    // up unchanged.
    if (result <= 0)
        return result;
    const QString cannotOpen = orbiskFolderTr(QT_TRANSLATE_NOOP("WorkingFolder", "%1 cannot open %2 projects"));
    // A wrong kind does not return yet. If the edition matches, the -1 goes out below with this
    // text; if it differs too, the edition message replaces the text.
    if (header().kind != ProjectKind) {
        error = cannotOpen.arg(ProductFullName, OtherProductFullName);
        result = -1;
    }
    const int own = m_flavour ? m_flavour->edition() : 0;
    const int edition = header().edition;
    // In developer mode edition 1 accepts files of other editions: a file of edition 2 passes with
    // the mode on and is refused with it off. A wrong kind still gives -1 here.
    if (edition == own || (developerMode() && own == 1))
        return result;
    error = cannotOpen.arg(m_flavour ? m_flavour->productName() : productName(0), productName(quint8(edition)));
    return -1;
}

int VastelOrbiskProject::prepareExistingFolder(const QString &folder, QString &error)
{
    // The database is unpacked again from the file; frame caches and
    // resource copies stay for reuse.
    return FrameCaches::removeCachedFolders(folder, {DatabaseFolderName}, error) ? 1 : 0;
}

bool VastelOrbiskProject::confirmBreakLock()
{
    // An empty prompt counts as a refusal.
    return m_breakLockPrompt ? m_breakLockPrompt() : false;
}

bool VastelOrbiskProject::writeContents(QIODevice &device, int64_t &storedSize, ProgressHandler *progress)
{
    SaveOptions options;
    // This read happens before writeProject's own try block, so a database that is gone has to be
    // caught here as well. A project without properties is packed with resource flags 0.
    try {
        const auto properties = Archive::getObject<ProjectProperties>(0, databaseId());
        options.resourceKinds = properties ? properties->resourceFlags : 0;
    } catch (const Archive::archive_exception &) {
        return false;
    }
    return writeProject(device, options, storedSize, progress);
}

bool VastelOrbiskProject::writeProject(QIODevice &device, const SaveOptions &options, int64_t &total,
                                       ProgressHandler *progress)
{
    try {
        return packProject(device, options, total, progress);
    } catch (const Archive::archive_exception &) {
        // A database that is gone cannot be packed; the save file is not committed.
        return false;
    }
}

// A part that cannot be added sets failed and packing goes on, giving false at the end. A cancel
// or a failed matrix effects step returns at once, before close() and without setting total. After
// false, the device may hold part of an archive.
bool VastelOrbiskProject::packProject(QIODevice &device, const SaveOptions &options, int64_t &total,
                                      ProgressHandler *progress)
{
    // Stands in when the caller passes no handler, so the steps below need no null check. It is
    // declared before the archive and the stage guard, which refer to it, and so is destroyed
    // after them.
    ProgressHandler silent(nullptr, nullptr, nullptr);
    ProgressHandler &handler = progress ? *progress : silent;
    const uint32_t db = databaseId();
    // Controller -1 means the whole project; another number means a package for that controller.
    const bool package = options.controller != -1;

    FileArchive archive;
    archive.setProgressHandler(&handler);
    if (!archive.open(FileArchive::Write, &device, FileArchive::TarGz, 0))
        return false;
    handler.setText(orbiskTr(QT_TRANSLATE_NOOP("QObject", "Saving project")));
    OrbiskStageGuard stages(handler);
    if (package)
        stages.begin(std::vector<uint64_t>{2, 1, 1, 1, 1, 1});
    else
        stages.begin(std::vector<uint64_t>{2, 1, 1, 1});

    handler.setDetailText(orbiskTr(QT_TRANSLATE_NOOP("QObject", "Saving archive...")));
    const QString dbFolder = folderPath() + QLatin1Char('/') + DatabaseFolderName;
    const QString entryPrefix = DatabaseFolderName + QLatin1Char('/');
    const QString cueListFile = QStringLiteral("cuelist.wrel");
    bool failed = false;
    if (!package) {
        if (!archive.add(dbFolder, DatabaseFolderName))
            failed = true;
    } else {
        QStringList files;
        for (const QFileInfo &info :
             QDir(dbFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            // The database's cue list is left out because the controller's own goes in under the
            // same entry name.
            if (info.fileName() != cueListFile)
                files << info.fileName();
        }
        // One step per file and one for the cue list: 12 files give 13 steps.
        stages.begin(uint64_t(files.size() + 1));
        for (const QString &name : files) {
            if (!archive.add(dbFolder + QLatin1Char('/') + name, entryPrefix + name))
                failed = true;
            if (handler.isCancelled())
                return false;
            handler.advance(1);
        }
        // The controller's own cue list takes the database's cue list's place.
        const Archive::ArrayId cueArray = OrbiskFirstCueListArray + Archive::ArrayId(options.controller);
        // Controller 3 uses array 100 + 3 = 103. It is exported beside the database folder, packed
        // as cuelist.wrel and removed again, so the working database keeps its own cue list.
        try {
            Archive::exportArray(cueArray, folderPath(), db);
            const QString written =
                folderPath() + QLatin1Char('/') + Archive::arrayName(cueArray, db) + QStringLiteral(".wrel");
            if (!archive.add(written, entryPrefix + cueListFile))
                failed = true;
            QFile::remove(written);
        } catch (const Archive::archive_exception &) {
            failed = true;
        }
        if (handler.isCancelled())
            return false;
        handler.advance(1);
        // Closes the per-file stage, so that the advance() calls from here on count in the outer,
        // weighted one.
        stages.end();
    }
    if (handler.isCancelled())
        return false;
    handler.advance(1);

    handler.setDetailText(orbiskTr(QT_TRANSLATE_NOOP("QObject", "Saving resources...")));
    // A project without a resource manager has nothing to pack here, which is not a failure.
    const auto resources = Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
    // A resource that exists but did not go in whole would be lost with the
    // saved file; the save fails instead.
    if (resources && !resources->packResources(archive, ResourcesFolderName, options.resourceKinds,
                                                options.forcedResources, options.skippedResources, &handler))
        failed = true;
    if (handler.isCancelled())
        return false;
    handler.advance(1);

    if (package) {
        handler.setDetailText(orbiskTr(QT_TRANSLATE_NOOP("QObject", "Saving matrix effects...")));
        // These callbacks let FrameCaches query controllers and frame arrays without knowing their
        // classes. An object of another class gives -1 or a null uuid.
        FrameCaches::ModelAccess model;
        model.controllerKind = [](const Archive::ObjectBase &object) {
            const auto *controller = dynamic_cast<const Controller *>(&object);
            return controller ? int(controller->kind()) : -1;
        };
        model.uuidAt = [](const Archive::ObjectBase &object, int32_t controllerId) {
            const auto *frameArray = dynamic_cast<const FrameArray *>(&object);
            return frameArray ? frameArray->uuidAt(controllerId) : QUuid();
        };
        if (!FrameCaches::saveMatrixEffectCaches(folderPath(), archive, options.controller, QSet<QUuid>(), &handler,
                                                 model, db) ||
            handler.isCancelled())
            return false;
        handler.advance(1);
        handler.setDetailText(orbiskTr(QT_TRANSLATE_NOOP("QObject", "Saving manifest...")));
        FrameCaches::writeMigrationManifest(archive, options.controller, options.secondNumber);
        handler.advance(1);
    }

    // Closing writes out what the compressor still holds, so the size is read only afterwards. A
    // failed close fails the save even if each part went in.
    const bool closed = archive.close();
    total = archive.storedSize();
    stages.end();
    return closed && !failed;
}

bool VastelOrbiskProject::writeControllerPackage(const SaveOptions &options, QIODevice &device,
                                                 const ProjectFileHeader *packageHeader, int64_t &total,
                                                 ProgressHandler *progress)
{
    // The header, when given, goes ahead of the archive on the same device; with null, the archive
    // is written alone.
    if (packageHeader && !packageHeader->write(device))
        return false;
    return writeProject(device, options, total, progress);
}

// The edits form one transaction, committed before the database is saved. An archive exception on
// the way reports its text if there is a handler, returns false and leaves the modified flag as it
// was, so a second attempt is still treated as a modified save.
bool VastelOrbiskProject::prepareSave(const QString &filePath, const MessageHandler &messageHandler)
{
    const uint32_t db = databaseId();
    // Decides both the provenance record and SaveNewId: saving an unmodified project again adds no
    // record and passes 0.
    const bool modified = modifiedFlag();
    try {
        Archive::EditTransaction edit(db);
        // Another class at the provenance's slot is not entered in the transaction.
        if (modified && dynamic_cast<const ProjectProvenance *>(
                            Archive::getLatestObject(OrbiskMiscArray, OrbiskProvenanceId, db).get())) {
            auto *provenance = dynamic_cast<ProjectProvenance *>(
                Archive::editObject(OrbiskMiscArray, OrbiskProvenanceId, db).get());
            if (provenance) {
                ProvenanceRecord record;
                record.softwareVersion = m_build.version;
                record.buildRevision = m_build.sourceRevision;
                record.archiveVersion = OrbiskArchiveVersion;
                record.operatingSystem = QSysInfo::prettyProductName();
                provenance->addRecord(record);
                // Taken after addRecord(), so that the header refers to the new record and not to
                // the one before it.
                header().revision = qint32(provenance->latestKey());
            }
        }
        if (auto replication = Archive::editObject<ProjectReplication>(OrbiskReplicationId, db))
            replication->uuid = projectUuid();
        const QString fileName = QFileInfo(filePath).fileName();
        const auto properties = Archive::getLatestObject<ProjectProperties>(0, db);
        uint32_t kinds = 0;
        if (properties) {
            kinds = properties->resourceFlags;
            // The properties enter the transaction only when the name differs; saving again under
            // the same name leaves them alone.
            if (properties->fileName != fileName) {
                if (auto editable = Archive::editObject<ProjectProperties>(0, db))
                    editable->fileName = fileName;
            }
        }
        if (auto resources = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db)) {
            resources->setProjectPath(folderPath());
            resources->copyIntoFolder(folderPath() + QLatin1Char('/') + ResourcesFolderName, kinds);
        }
        edit.commit();
        // Has to follow commit(), so that the edits above are part of what is saved.
        Archive::saveDatabase(db, modified ? Archive::SaveNewId : 0u);
    } catch (const Archive::archive_exception &error) {
        if (messageHandler)
            messageHandler(Archive::errorText(error.code()));
        return false;
    }
    setModifiedFlag(false);
    return true;
}

void VastelOrbiskProject::copyProjectFolders(const WorkingFolder &target, const WorkingFolder &source)
{
    // Only resources and frame arrays are copied, not the database. Each target folder is removed
    // first, since copying over it would leave behind files that the source does not have.
    for (const QString &name : {ResourcesFolderName, FrameArraysFolderName}) {
        const QString to = target.folderPath() + QLatin1Char('/') + name;
        if (QFileInfo::exists(to))
            FileUtils::removeRecursively(to);
        FileUtils::copyRecursively(source.folderPath() + QLatin1Char('/') + name, to);
    }
}
