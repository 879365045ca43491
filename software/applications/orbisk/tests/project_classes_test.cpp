#include "orbisk/project/vastel_orbisk_project.h"

#include "orbisk_test_app.h"

#include "lock_holder.h"
#include "file_test_support.h"
#include "os/tests/scoped_environment.h"

#include "lx_objects/controller.h"
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/registrations.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/progress_handler.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using TestSupport::readFile;
using TestSupport::runTool;
using TestSupport::writeFile;

namespace {

// An edition of any number, for the open check.
class OrbiskTestEdition : public FlavourDefinition
{
public:
    explicit OrbiskTestEdition(quint8 number)
        : FlavourDefinition(std::make_unique<TirnelRotaryDialProperties>(), std::make_unique<TirnelGpioProperties>()),
          m_number(number)
    {
    }
    quint8 productCode() const override { return m_number; }

private:
    quint8 m_number;
};

// A private data location, so that pruning and locking touch only the test's folders.
class OrbiskProjectTest : public ::testing::Test
{
protected:
    OrbiskProjectTest() : data(temp.path().toUtf8() + "/data"), xdg("XDG_DATA_HOME", data)
    {
        OrbiskTest::application();
        LxObjects::registrationCount();
    }
    ~OrbiskProjectTest() override
    {
        for (uint32_t db : databases)
            Archive::deleteDatabase(db);
    }

    QString projects() const { return QString::fromUtf8(data) + "/Tirnel Controls/Orbisk/projects/"; }

    // Creates or opens the database in the project's working folder, as the
    // framework does, with the defaults of every project committed.
    uint32_t openDatabase(VastelOrbiskProject &project, bool existing, const QUuid &uuid = QUuid())
    {
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(
            project.folderPath(), existing, CreatorBlock::write(SoftwareVersion(3, 1), "1a2b3c4"));
        const uint32_t db = ProjectDatabase::open(settings);
        databases.push_back(db);
        if (!uuid.isNull())
            Archive::setDatabaseUuid(uuid, db);
        project.setDbId(int32_t(db));
        project.setProjectUuid(Archive::databaseUuid(db));
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        edit.commit();
        Archive::saveDatabase(db, Archive::SaveAll);
        return db;
    }

    // A saved project file holding the defaults; its working folder goes on close.
    QString makeProjectFile(const QUuid &uuid)
    {
        const QString file = temp.path() + "/show.kmproj";
        VastelOrbiskProject project(&edition, false);
        EXPECT_TRUE(project.createNew(uuid, QString()));
        openDatabase(project, false, uuid);
        EXPECT_TRUE(project.saveToFile(file, nullptr)) << project.lastError().toStdString();
        return file;
    }

    QTemporaryDir temp;
    QByteArray data;
    ScopedEnvironment xdg;
    TirnelFlavourDefinition edition;
    std::vector<uint32_t> databases;
};

// The texts a save shows, and how far the bar stood when each detail text came.
struct OrbiskTexts
{
    QStringList texts;
    QStringList details;
    std::map<QString, double> fractionAt;
    double fraction = 0;
    static void record(const QString &text, const QString &detail, void *user)
    {
        auto *self = static_cast<OrbiskTexts *>(user);
        if (self->texts.isEmpty() || self->texts.last() != text)
            self->texts << text;
        if (self->details.isEmpty() || self->details.last() != detail)
            self->details << detail;
        self->fractionAt.emplace(detail, self->fraction);
    }
    static void progress(uint64_t done, uint64_t total, void *user)
    {
        if (total != 0)
            static_cast<OrbiskTexts *>(user)->fraction = double(done) / double(total);
    }
};

// "name mode" lines of a packed body, read by Python's tarfile.
QStringList orbiskTarListing(const QString &body)
{
    const auto listed = runTool(TestSupport::python(),
                                {"-c", "import sys, tarfile\n"
                                       "for m in tarfile.open(sys.argv[1], 'r:gz'):\n"
                                       "    print(m.name, oct(m.mode), 'd' if m.isdir() else 'f')\n",
                                 body});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    return QString::fromUtf8(listed.output).split('\n', Qt::SkipEmptyParts);
}

QString orbiskBodyOf(const QString &file, const QString &folder, int headerLength = ProjectFileHeader::CurrentLength)
{
    const QString body = folder + "/body.tar.gz";
    writeFile(body, readFile(file).mid(headerLength));
    return body;
}

} // namespace

TEST_F(OrbiskProjectTest, NewProjectSavesHeaderAndPackedFolderAndReopens)
{
    const QUuid uuid = QUuid::createUuid();
    const QString file = temp.path() + "/show.kmproj";
    OrbiskTexts texts;
    {
        VastelOrbiskProject project(&edition, false);
        ASSERT_TRUE(project.createNew(uuid, QString())) << project.lastError().toStdString();
        EXPECT_EQ(project.folderPath(), projects() + uuid.toString(QUuid::WithBraces));
        EXPECT_TRUE(QFileInfo::exists(project.folderPath() + "/.lock"));
        openDatabase(project, false, uuid);
        EXPECT_EQ(project.projectUuid(), uuid);
        writeFile(project.folderPath() + "/framearrays/{0c5e8a1d-3a9f-4b2c-8d7e-6f5a4b3c2d1e}.ffa", "frames");

        ProgressHandler progress(OrbiskTexts::progress, OrbiskTexts::record, &texts);
        ASSERT_TRUE(project.saveToFile(file, &progress)) << project.lastError().toStdString();
        project.setFilePath(file);
    }
    EXPECT_TRUE(texts.texts.contains("Saving project")) << texts.texts.join("|").toStdString();
    EXPECT_TRUE(texts.details.contains("Saving archive...") && texts.details.contains("Saving resources..."))
        << texts.details.join('|').toStdString();
    // Steps weighing 2, 1, 1, 1: the archive is two fifths of the bar.
    EXPECT_NEAR(texts.fractionAt["Saving resources..."], 2.0 / 5, 1e-9);

    const QByteArray bytes = readFile(file);
    QByteArray expectedHeader;
    {
        QDataStream out(&expectedHeader, QIODevice::WriteOnly);
        out << qint32(0x5772656C) << quint16(4);
        out.writeRawData(uuid.toRfc4122().constData(), 16);
        out << qint8(0) << qint32(0) << quint8(2) << quint8(1);
    }
    EXPECT_EQ(bytes.left(29).toHex(), expectedHeader.toHex());

    const QString body = orbiskBodyOf(file, temp.path());
    EXPECT_EQ(runTool("gzip", {"-t", body}).exitCode, 0);
    const QStringList entries = orbiskTarListing(body);
    EXPECT_TRUE(entries.contains("archive.wrel 0o755 d")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("archive.wrel/.vastel_project 0o644 f") ||
                entries.filter("archive.wrel/.vastel_project ").size() == 1);
    EXPECT_FALSE(entries.filter(QRegularExpression("^archive\\.wrel/[a-z_0-9]+\\.wrel ")).isEmpty());
    EXPECT_TRUE(entries.filter("framearrays").isEmpty()) << "frame caches travel only in controller packages";
    EXPECT_TRUE(entries.filter(".lock").isEmpty());
    const auto gnu = runTool("tar", {"-tzf", body});
    EXPECT_EQ(gnu.exitCode, 0);

    // Closed after the save, the folder took the name of the file.
    const auto digest = runTool("md5sum", {}, file.toUtf8());
    const QString named = projects() + uuid.toString(QUuid::WithBraces) + "-" + QString::fromLatin1(digest.output.left(32));
    EXPECT_TRUE(QFileInfo(named).isDir());
    EXPECT_FALSE(QFileInfo::exists(projects() + uuid.toString(QUuid::WithBraces)));

    VastelOrbiskProject reopened(&edition, false);
    ASSERT_EQ(reopened.openFile(file, nullptr), WorkingFolder::OpenOk) << reopened.lastError().toStdString();
    EXPECT_EQ(reopened.folderPath(), named);
    EXPECT_TRUE(QFileInfo::exists(named + "/archive.wrel/.vastel_project"));
    EXPECT_EQ(readFile(named + "/framearrays/{0c5e8a1d-3a9f-4b2c-8d7e-6f5a4b3c2d1e}.ffa"), "frames")
        << "the folder of the same file is reused";
    openDatabase(reopened, true);
    EXPECT_EQ(reopened.projectUuid(), uuid);
}

TEST_F(OrbiskProjectTest, ReopeningReplacesOnlyTheDatabaseFolder)
{
    const QUuid uuid = QUuid::createUuid();
    const QString file = makeProjectFile(uuid);
    const QString folder = projects() + WorkingFolder::folderName(file, uuid);
    writeFile(folder + "/archive.wrel/stale.wrel", "old");
    writeFile(folder + "/resources/logo.png", "png");
    writeFile(folder + "/framearrays/{1d5e8a1d-3a9f-4b2c-8d7e-6f5a4b3c2d1e}.ffa", "ffa");

    VastelOrbiskProject project(&edition, true);
    ASSERT_EQ(project.openFile(file, nullptr), WorkingFolder::OpenOk) << project.lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/archive.wrel/stale.wrel"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/archive.wrel/.vastel_project"));
    EXPECT_EQ(readFile(folder + "/resources/logo.png"), "png");
    EXPECT_EQ(readFile(folder + "/framearrays/{1d5e8a1d-3a9f-4b2c-8d7e-6f5a4b3c2d1e}.ffa"), "ffa");
}

TEST_F(OrbiskProjectTest, OpenCheckOnKindAndEdition)
{
    struct Case
    {
        const char *name;
        quint16 version;
        quint8 kind;
        quint8 fileEdition;
        quint8 appEdition;
        bool developer;
        int result;
        const char *error;
    };
    const Case cases[] = {
        {"right kind and edition", 4, 2, 1, 1, false, 29, ""},
        {"other kind", 4, 1, 1, 1, false, -1, "Tirnel Orbisk cannot open Tirnel Plantrix projects"},
        {"other edition", 4, 2, 2, 1, false, -1, "Tirnel Orbisk cannot open Vardel Vimo projects"},
        {"a code-3 file in the code-1 flavour", 4, 2, 3, 1, false, -1,
         "Tirnel Orbisk cannot open Hadrel DMX Plantrix projects"},
        {"developer mode opens every edition", 4, 2, 3, 1, true, 29, ""},
        {"developer mode only for the main edition", 4, 2, 1, 3, true, -1,
         "Hadrel DMX Plantrix cannot open Tirnel Orbisk projects"},
        {"old header: edition message wins", 2, 0, 0, 1, false, -1, "Tirnel Orbisk cannot open unknown projects"},
        {"old header in developer mode", 2, 0, 0, 1, true, -1, "Tirnel Orbisk cannot open Tirnel Plantrix projects"},
        {"version 3 reads as edition 1", 3, 2, 0, 1, false, 28, ""},
        {"version 3 in another edition", 3, 2, 0, 2, false, -1, "Vardel Vimo cannot open Tirnel Orbisk projects"},
    };
    for (const Case &c : cases) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << qint32(0x5772656C) << c.version;
            out.writeRawData(QUuid::createUuid().toRfc4122().constData(), 16);
            out << qint8(0) << qint32(7);
            if (c.version >= 3)
                out << c.kind;
            if (c.version >= 4)
                out << c.fileEdition;
        }
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        OrbiskTestEdition app(c.appEdition);
        VastelOrbiskProject::setDeveloperMode(c.developer);
        VastelOrbiskProject project(&app, false);
        QString error;
        EXPECT_EQ(project.readFileHeader(device, error), c.result) << c.name;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.name;
    }
    VastelOrbiskProject::setDeveloperMode(false);

    VastelOrbiskProject project(&edition, false);
    for (const QByteArray &bad : {QByteArray("Wrel"), QByteArray("PK\x03\x04 not a project file at all.....")}) {
        QBuffer device;
        device.setData(bad);
        device.open(QIODevice::ReadOnly);
        QString error;
        const int result = project.readFileHeader(device, error);
        if (bad.size() == 4) {
            EXPECT_EQ(result, ProjectFileHeader::Truncated);
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(error, "Unrecognised file format");
        }
    }
}

TEST_F(OrbiskProjectTest, OldArrayFilesAreRenamedWithoutReplacing)
{
    VastelOrbiskProject project(&edition, false);
    const QString folder = temp.path() + "/layout";
    const QString db = folder + "/archive.wrel/";
    writeFile(db + "palette.wrel", "palette");
    writeFile(db + "scene.wrel", "scene");
    project.header().version = 2;
    EXPECT_TRUE(project.upgradeFileLayout(folder));
    EXPECT_EQ(readFile(db + "static_scene.wrel"), "palette");
    EXPECT_EQ(readFile(db + "scene.wrel"), "scene");

    QDir(folder).removeRecursively();
    writeFile(db + "scene.wrel", "scene");
    project.header().version = 3;
    EXPECT_TRUE(project.upgradeFileLayout(folder));
    EXPECT_FALSE(QFileInfo::exists(db + "static_scene.wrel")) << "from version 3 on, scene.wrel is another array";
    project.header().version = 1;
    EXPECT_TRUE(project.upgradeFileLayout(folder));
    EXPECT_EQ(readFile(db + "static_scene.wrel"), "scene");
}

TEST_F(OrbiskProjectTest, LockHeldByAnotherProcessAsksBeforeBreaking)
{
    const QUuid uuid = QUuid::createUuid();
    const QString file = makeProjectFile(uuid);
    const QString folder = projects() + WorkingFolder::folderName(file, uuid);
    ASSERT_TRUE(QDir().mkpath(folder));
    TestSupport::LockHolder holder(folder + "/.lock");
    ASSERT_TRUE(holder.locked());
    int asked = 0;
    {
        VastelOrbiskProject declining(&edition, true);
        declining.setBreakLockPrompt([&] { return ++asked, false; });
        EXPECT_EQ(declining.openFile(file, nullptr), 2);
        EXPECT_TRUE(declining.lastError().isEmpty());
    }
    {
        VastelOrbiskProject breaking(&edition, true);
        breaking.setBreakLockPrompt([&] { return ++asked, true; });
        EXPECT_EQ(breaking.openFile(file, nullptr), WorkingFolder::OpenFailed);
        EXPECT_EQ(breaking.lastError(), "The lock couldn't be broken.");
    }
    EXPECT_EQ(asked, 2);
    holder.crash();
    VastelOrbiskProject after(&edition, true);
    after.setBreakLockPrompt([&] { return ++asked, false; });
    EXPECT_EQ(after.openFile(file, nullptr), WorkingFolder::OpenOk) << after.lastError().toStdString();
    EXPECT_EQ(asked, 2) << "a dead holder's lock is taken without asking";
}

TEST_F(OrbiskProjectTest, BreakLockQuestionIsAMessageBox)
{
    for (const bool breakIt : {true, false}) {
        QStringList seen;
        QTimer poll;
        int rounds = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                if (++rounds > 500)
                    poll.stop();
                return;
            }
            poll.stop();
            seen << box->windowTitle() << box->text() << box->informativeText();
            for (QAbstractButton *button : box->buttons()) {
                const bool isBreak = button->text() == "Break Lock";
                seen << button->text();
                if (isBreak == breakIt) {
                    button->click();
                    break;
                }
            }
        });
        poll.start(10);
        EXPECT_EQ(askToBreakLock(), breakIt);
        ASSERT_GE(seen.size(), 4);
        EXPECT_EQ(seen[0], "Project is locked");
        EXPECT_EQ(seen[1], "This project is open in another instance of Tirnel Orbisk. Do you want to break the lock?");
        EXPECT_TRUE(seen[2].startsWith("Only break the lock if you are sure that the project is not in use."));
        EXPECT_TRUE(seen.contains("Break Lock"));
    }
}

TEST_F(OrbiskProjectTest, BadFilesAndTargetsAreReported)
{
    VastelOrbiskProject missing(&edition, false);
    EXPECT_EQ(missing.openFile(temp.path() + "/none.kmproj", nullptr), WorkingFolder::OpenFailed);
    EXPECT_EQ(missing.lastError(), "File doesn't exist");

    writeFile(temp.path() + "/notes.kmproj", "PK\x03\x04 some other file, long enough for a header");
    VastelOrbiskProject other(&edition, false);
    EXPECT_EQ(other.openFile(temp.path() + "/notes.kmproj", nullptr), WorkingFolder::OpenFailed);
    EXPECT_EQ(other.lastError(), "Unrecognised file format");
    EXPECT_FALSE(QFileInfo::exists(projects()) && !QDir(projects()).isEmpty()) << "no working folder for it";

    const QUuid uuid = QUuid::createUuid();
    const QString file = makeProjectFile(uuid);
    const QByteArray whole = readFile(file);
    for (const QByteArray &damaged : {whole.left(whole.size() / 2), whole.left(29) + QByteArray(400, 'x')}) {
        writeFile(temp.path() + "/damaged.kmproj", damaged);
        VastelOrbiskProject project(&edition, false);
        EXPECT_EQ(project.openFile(temp.path() + "/damaged.kmproj", nullptr), WorkingFolder::OpenFailed);
        EXPECT_FALSE(project.lastError().isEmpty());
        QDir(projects()).removeRecursively();
    }

    // A target that cannot be replaced keeps what was there.
    const QString target = temp.path() + "/taken.kmproj";
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    VastelOrbiskProject project(&edition, false);
    ASSERT_TRUE(project.createNew(uuid, QString()));
    openDatabase(project, false, uuid);
    EXPECT_FALSE(project.saveToFile(target, nullptr));
    EXPECT_EQ(project.lastError(), "Failed to save file. If it already exists, it might not be writable.");
    EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
}

TEST_F(OrbiskProjectTest, PrepareSaveUpdatesProvenanceOnlyWhenModified)
{
    const QUuid uuid = QUuid::createUuid();
    VastelOrbiskProject project(&edition, false);
    ASSERT_TRUE(project.createNew(uuid, QString()));
    const uint32_t db = openDatabase(project, false, uuid);
    project.setBuildIdentity({SoftwareVersion(3, 1, 2, 0), "1a2b3c4"});
    auto provenance = [&] {
        return dynamic_cast<const ProjectProvenance *>(Archive::getObject(0, ProjectProvenance::OBJECT_ID, db).get());
    };
    ASSERT_NE(provenance(), nullptr);
    const size_t before = provenance()->records.size();
    QStringList messages;
    auto handler = [&](const QString &text) { messages << text; };

    ASSERT_TRUE(project.prepareSave(temp.path() + "/first.kmproj", handler));
    EXPECT_EQ(provenance()->records.size(), before);
    EXPECT_EQ(project.header().revision, 0);
    EXPECT_EQ(Archive::getObject<ProjectReplication>(0, db)->uuid, uuid);
    EXPECT_EQ(Archive::getObject<ProjectProperties>(0, db)->fileName, "first.kmproj");

    project.setModifiedFlag(true);
    ASSERT_TRUE(project.prepareSave(temp.path() + "/second.kmproj", handler));
    ASSERT_EQ(provenance()->records.size(), before + 1);
    const ProvenanceRecord &latest = provenance()->records.rbegin()->second;
    EXPECT_EQ(latest.archiveVersion, 505);
    EXPECT_EQ(latest.buildRevision, "1a2b3c4");
    EXPECT_EQ(latest.softwareVersion, SoftwareVersion(3, 1, 2, 0));
    EXPECT_EQ(project.header().revision, qint32(provenance()->latestKey()));
    EXPECT_FALSE(project.modifiedFlag());
    EXPECT_TRUE(messages.isEmpty());

    VastelOrbiskProject unopened(&edition, false);
    unopened.setModifiedFlag(true);
    EXPECT_FALSE(unopened.prepareSave(temp.path() + "/x.kmproj", handler));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], Archive::errorText(3));
    EXPECT_TRUE(unopened.modifiedFlag());
}

// Packing reads the project's database; without one the save fails with a
// reason the user is shown, and no file is left.
TEST_F(OrbiskProjectTest, APackWithoutItsDatabaseFailsWithAReason)
{
    VastelOrbiskProject project(&edition, false);
    ASSERT_TRUE(project.createNew(QUuid::createUuid(), QString()));
    const QString file = temp.path() + "/gone.kmproj";
    EXPECT_FALSE(project.saveToFile(file, nullptr));
    EXPECT_EQ(project.lastError(), QStringLiteral("The project could not be written to the file."));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(OrbiskProjectTest, ControllerPackageCarriesItsOwnCueListAndManifest)
{
    const QUuid uuid = QUuid::createUuid();
    VastelOrbiskProject project(&edition, false);
    ASSERT_TRUE(project.createNew(uuid, QString()));
    const uint32_t db = openDatabase(project, false, uuid);
    writeFile(project.folderPath() + "/archive.wrel/cuelist.wrel", "the database's own cue list");
    // Controller 1 drives a pixel matrix whose built frames lie in the cache folder.
    QUuid frames;
    {
        Archive::EditTransaction edit(db);
        auto *controller = new Controller;
        controller->setKind(2);
        Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(controller), 0, 0);
        Archive::ObjectId id = 1;
        Archive::addObject(Controller::ARRAY_ID, id, handle, db);
        auto frameArray = Archive::addNewObject<FrameArray>(db);
        frameArray->renewUuid(1);
        frames = frameArray->uuidAt(1);
        edit.commit();
    }
    ASSERT_FALSE(frames.isNull());
    writeFile(project.folderPath() + "/framearrays/" + frames.toString(QUuid::WithBraces) + ".ffa", "built frames");

    const QString file = temp.path() + "/controller.pkg";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ProjectFileHeader header = project.header();
    header.flags = 4;
    SaveOptions options;
    options.controller = 1;
    int64_t total = 0;
    OrbiskTexts texts;
    ProgressHandler progress(OrbiskTexts::progress, OrbiskTexts::record, &texts);
    ASSERT_TRUE(project.writeControllerPackage(options, out, &header, total, &progress));
    out.close();
    EXPECT_GT(total, 0);
    EXPECT_EQ(total % 4096, 0);
    EXPECT_EQ(readFile(file).at(22), char(4));
    EXPECT_TRUE(texts.details.contains("Saving manifest...")) << texts.details.join('|').toStdString();
    // Six steps weighing 2, 1, 1, 1, 1, 1.
    EXPECT_NEAR(texts.fractionAt["Saving resources..."], 2.0 / 7, 1e-9);
    EXPECT_NEAR(texts.fractionAt["Saving manifest..."], 4.0 / 7, 1e-9);

    const QString body = orbiskBodyOf(file, temp.path());
    const QStringList entries = orbiskTarListing(body);
    EXPECT_EQ(entries.filter(QRegularExpression("^archive\\.wrel/cuelist\\.wrel ")).size(), 1);
    EXPECT_EQ(entries.filter(QRegularExpression("^\\.migration ")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(project.folderPath() + "/cuelist1.wrel")) << "the exported array goes again";
    const auto cueList = runTool("tar", {"-xzOf", body, "archive.wrel/cuelist.wrel"});
    EXPECT_EQ(cueList.exitCode, 0);
    EXPECT_NE(cueList.output, "the database's own cue list");
    const auto built = runTool("tar", {"-xzOf", body, "framearrays/" + frames.toString(QUuid::WithBraces) + ".fa"});
    EXPECT_EQ(built.output, "built frames");
    const auto manifest = runTool("tar", {"-xzOf", body, ".migration"});
    EXPECT_EQ(manifest.output.size(), 14);
}

TEST_F(OrbiskProjectTest, CopyProjectFoldersReplacesWholeFolders)
{
    VastelOrbiskProject source(&edition, false);
    VastelOrbiskProject target(&edition, false);
    ASSERT_TRUE(source.createNew(QUuid::createUuid(), QString()));
    ASSERT_TRUE(target.createNew(QUuid::createUuid(), QString()));
    writeFile(source.folderPath() + "/resources/a.png", "a");
    writeFile(source.folderPath() + "/framearrays/f.ffa", "f");
    writeFile(target.folderPath() + "/resources/old.png", "old");
    VastelOrbiskProject::copyProjectFolders(target, source);
    EXPECT_EQ(readFile(target.folderPath() + "/resources/a.png"), "a");
    EXPECT_EQ(readFile(target.folderPath() + "/framearrays/f.ffa"), "f");
    EXPECT_FALSE(QFileInfo::exists(target.folderPath() + "/resources/old.png"));
}

TEST_F(OrbiskProjectTest, ResourcesInUseAreCopiedAndPacked)
{
    const QUuid uuid = QUuid::createUuid();
    VastelOrbiskProject project(&edition, false);
    ASSERT_TRUE(project.createNew(uuid, QString()));
    const uint32_t db = openDatabase(project, false, uuid);
    const QString source = temp.path() + "/outside/plan.png";
    writeFile(source, "a floor plan");
    const QString unused = temp.path() + "/outside/other.png";
    writeFile(unused, "not in use");
    QUuid resource;
    {
        Archive::EditTransaction edit(db);
        auto resources = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        ASSERT_TRUE(resources.isValid());
        resource = resources->addFile(source);
        resources->setUsage(resource, 2, true);
        resources->addFile(unused);
        edit.commit();
    }
    const QString file = temp.path() + "/with_resources.kmproj";
    ASSERT_TRUE(project.prepareSave(file, {}));
    const QString stored = "resources/" + resource.toString(QUuid::WithBraces) + ".png";
    EXPECT_EQ(readFile(project.folderPath() + "/" + stored), "a floor plan");
    ASSERT_TRUE(project.saveToFile(file, nullptr)) << project.lastError().toStdString();

    const QString body = orbiskBodyOf(file, temp.path());
    const QStringList entries = orbiskTarListing(body);
    EXPECT_EQ(entries.filter(QRegularExpression("^resources/")).size(), 1) << entries.join('|').toStdString();
    EXPECT_EQ(runTool("tar", {"-xzOf", body, stored}).output, "a floor plan");
}
