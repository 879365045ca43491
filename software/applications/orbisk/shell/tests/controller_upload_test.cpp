// Getting a show onto the controllers as a designer does: a project of two
// controllers, each with its own universes and patch, the copy
// the program makes for the controllers, read back with the program's own
// reader, and that copy sent to two fake controllers at once, with a
// second upload, a cancel and a controller that goes away on the way.

#include "file_test_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_objects/controller.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/util/progress_handler.h"

#include "found_node.h"
#include "network_test_support.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace controller_upload {

using Archive::ObjectId;

// What a controller's part of the show is made of: its serial, its
// universes by protocol and number, and the fixture elements patched on them.
struct ControllerPart
{
    QString serial;
    std::set<std::pair<quint16, quint32>> universes;
    std::set<quint32> patched;
    bool operator==(const ControllerPart &o) const
    {
        return serial == o.serial && universes == o.universes && patched == o.patched;
    }
};

std::ostream &operator<<(std::ostream &out, const ControllerPart &p)
{
    out << p.serial.toStdString() << " universes";
    for (const auto &[kind, number] : p.universes)
        out << " " << kind << ":" << number;
    out << " patched";
    for (quint32 e : p.patched)
        out << " " << e;
    return out;
}

std::map<ObjectId, ControllerPart> partsOf(uint32_t db)
{
    std::map<ObjectId, ControllerPart> parts;
    for (Archive::ObjectIterator<Controller> it(Archive::objects<Controller>(db)); it.next();)
        parts[it.current()->objectId()].serial = it.current()->nameFor(0);
    for (Archive::ObjectIterator<Universe> it(Archive::objects<Universe>(db)); it.next();) {
        const Universe &u = *it.current();
        if (u.key().kind == UniverseKey::Dali)
            continue;
        ControllerPart &part = parts[u.controllerId()];
        part.universes.insert({u.key().kind, u.key().number});
        for (const PatchRecord &r : u.patchRecords())
            part.patched.insert(r.first);
    }
    return parts;
}

quint32 latestRevision(uint32_t db)
{
    const Archive::ObjectPtr<ProjectProvenance> provenance(Archive::getObject(0, ProjectProvenance::OBJECT_ID, db));
    return provenance ? provenance->latestKey() : 0;
}

class ControllerUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
    }
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    // Controller 0 is the new project's own; controller 1 joins it. Each
    // gets Art-Net universes of its own with elements patched on them.
    void buildTwoControllerShow()
    {
        Archive::EditTransaction edit(db);
        auto lobby = Archive::editObject<Controller>(0, db);
        ASSERT_TRUE(lobby.isValid());
        lobby->setKind(7);
        lobby->setNameFor(0, QStringLiteral("C0FFEE"));
        auto *atrium = new Controller;
        atrium->setKind(7);
        atrium->setNameFor(0, QStringLiteral("C0FFEF"));
        Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(atrium), 0, 0);
        ObjectId atriumId = 1;
        Archive::addObject(Controller::ARRAY_ID, atriumId, handle, db);
        addUniverse(0, 1, {100, 101});
        addUniverse(0, 2, {102});
        addUniverse(1, 3, {200, 201, 202});
        edit.commit();
        QCoreApplication::processEvents();
    }
    void addUniverse(quint32 controller, quint32 number, std::initializer_list<quint32> elements)
    {
        UniverseKey key;
        key.kind = UniverseKey::ArtNet;
        key.number = number;
        auto *universe = new Universe(controller, key);
        quint16 address = 1;
        for (quint32 element : elements) {
            PatchRecord record;
            record.first = element;
            record.third = address;
            address += 3;
            universe->addPatchRecord(record);
        }
        Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(universe), 0, 0);
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Universe::ARRAY_ID, id, handle, db);
    }

    // The copy as the upload sends it: the whole project, resources of the
    // kinds a controller plays, no header.
    bool writeUploadCopy(const QString &path)
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        SaveOptions options;
        options.resourceKinds = 38;
        int64_t total = 0;
        ProgressHandler silent(nullptr, nullptr, nullptr);
        return LumekApp::writeProjectForController(options, out, nullptr, total, &silent);
    }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
};

} // namespace controller_upload

using namespace controller_upload;

// "Save Project for ..." on a project with unsaved changes: the copy holds
// the show as it stands, both controllers with their own universes and
// patch, under a header that names the revision packed inside it; the
// project file on disk and the open project are left as they were.
TEST_F(ControllerUpload, TheControllersCopyHoldsTheShowAsItStandsAndChangesNothing)
{
    NETTEST_IN_NAMESPACE();
    buildTwoControllerShow();
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir folder;
    const QString projectPath = folder.filePath("hall.kmproj");
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, projectPath));
    db = uint32_t(app.project()->dbId());
    // An edit after the save: the copy must carry it, the file must not.
    {
        Archive::EditTransaction edit(db);
        addUniverse(1, 4, {203});
        edit.commit();
    }
    app.setProjectModified(true);
    QCoreApplication::processEvents();
    const std::map<ObjectId, ControllerPart> show = partsOf(db);
    ASSERT_EQ(show.size(), 2u);
    EXPECT_EQ(show.at(1).universes.size(), 2u);
    const QByteArray savedFile = TestSupport::readFile(projectPath);
    ASSERT_FALSE(savedFile.isEmpty());

    const QString copyPath = folder.filePath("hall.upload.kmproj");
    {
        AppTestSupport::ModalScript script;
        script.pick(copyPath);
        app.saveProjectForController();
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(script.missed.isEmpty());
    }
    ASSERT_TRUE(QFile::exists(copyPath));
    const QString uploadPath = folder.filePath("upload.pkg");
    ASSERT_TRUE(writeUploadCopy(uploadPath));

    EXPECT_EQ(TestSupport::readFile(projectPath), savedFile) << "the project file is not the controllers' copy";
    EXPECT_TRUE(app.project()->isModified()) << "the edit is still unsaved";
    EXPECT_EQ(partsOf(db), show);
    const QUuid projectUuid = Archive::databaseUuid(db);
    const quint32 revision = latestRevision(db);

    QFile copy(copyPath);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ProjectFileHeader header;
    QString error;
    ASSERT_GT(header.read(copy, error), 0) << error.toStdString();
    copy.close();
    EXPECT_EQ(header.uuid, projectUuid);
    // The controller reports this revision back; it must be the one packed.
    EXPECT_EQ(quint32(header.revision), revision);

    // Read back with the program's own reader: the same show, the
    // unsaved edit included, the same project and revision.
    ShellTest::closeProjectUnsaved();
    ASSERT_TRUE(app.openProjectFile(copyPath));
    const uint32_t copyDb = uint32_t(app.project()->dbId());
    EXPECT_EQ(partsOf(copyDb), show);
    EXPECT_EQ(Archive::databaseUuid(copyDb), projectUuid);
    EXPECT_EQ(latestRevision(copyDb), revision);
}

// The copy sent to both controllers at once over their sessions: each
// receives it byte for byte; a second upload to a controller that is still
// receiving is refused and spoils nothing; cancelling one controller's
// transfer leaves the other's whole; a controller that goes away on the
// way ends its upload with a failure. The open project stays as it was.
TEST_F(ControllerUpload, TheCopyReachesBothControllersWholeAndFailuresStayTheirOwn)
{
    NETTEST_IN_NAMESPACE();
    buildTwoControllerShow();
    ASSERT_FALSE(HasFatalFailure());
    app.setProjectModified(true);
    const std::map<ObjectId, ControllerPart> show = partsOf(db);
    QTemporaryDir folder;
    const QString copyPath = folder.filePath("upload.pkg");
    ASSERT_TRUE(writeUploadCopy(copyPath));
    const QByteArray copyBytes = TestSupport::readFile(copyPath);
    ASSERT_GT(copyBytes.size(), 0);

    NodeController *nodes = app.engine()->nodeController();
    ASSERT_NE(nodes, nullptr);
    nodes->setLoginConstants(NetTest::testLoginConstants());
    const NodeKey lobby = NetTest::controllerKey("C0FFEE");
    const NodeKey atrium = NetTest::controllerKey("C0FFEF");
    QJsonObject lobbySpec = NetTest::nodeSpec("C0FFEE", NetTest::NODE_PORT);
    lobbySpec["upload_path"] = folder.filePath("lobby.received");
    QJsonObject atriumSpec = NetTest::nodeSpec("C0FFEF", NetTest::NODE_PORT + 1);
    QJsonObject config = atriumSpec["config"].toObject();
    config["name"] = "Atrium";
    atriumSpec["config"] = config;
    atriumSpec["upload_path"] = folder.filePath("atrium.received");
    NetTest::FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    fake.command(lobbySpec);
    fake.command(atriumSpec);
    auto usable = [&] { return nodes->isNodeUsable(lobby) && nodes->isNodeUsable(atrium); };
    ASSERT_TRUE(NetTest::waitUntil(usable, 20000));

    QSignalSpy results(nodes, &NodeController::nodeUploadResult);
    auto resultFor = [&](const NodeKey &key) {
        for (int i = results.count() - 1; i >= 0; --i)
            if (results.at(i).at(0).value<NodeKey>().serial == key.serial)
                return results.at(i).at(1).toInt();
        return -1;
    };
    auto openCopy = [&] {
        auto file = QSharedPointer<QFile>::create(copyPath);
        EXPECT_TRUE(file->open(QIODevice::ReadOnly));
        return file;
    };
    auto bothEnded = [&] { return resultFor(lobby) >= 0 && resultFor(atrium) >= 0; };

    // Both at once; a second upload while the first runs is refused.
    ASSERT_TRUE(nodes->uploadFile(lobby, openCopy(), 1));
    ASSERT_TRUE(nodes->uploadFile(atrium, openCopy(), 1));
    EXPECT_FALSE(nodes->uploadFile(lobby, openCopy(), 1)) << "one transfer at a time per controller";
    ASSERT_TRUE(NetTest::waitUntil(bothEnded, 30000));
    EXPECT_EQ(resultFor(lobby), 0);
    EXPECT_EQ(resultFor(atrium), 0);
    EXPECT_EQ(TestSupport::readFile(folder.filePath("lobby.received")), copyBytes);
    EXPECT_EQ(TestSupport::readFile(folder.filePath("atrium.received")), copyBytes);
    EXPECT_TRUE(fake.waitForEvent("upload_gap", 0).isEmpty());

    // What the designer sees of it: the project's controller page and the
    // main menu's upload entries.
    {
        ControllerPropertyWidget page(app.engine()->controllerPropertyModel());
        page.resize(360, 640);
        page.show();
        ASSERT_TRUE(NetTest::waitUntil(
            [&] { return app.engine()->controllerPropertyModel()->value(ControllerPropertyModel::Online).toBool(); },
            10000));
        QCoreApplication::processEvents();
        const QDir out(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR));
        EXPECT_TRUE(page.grab().save(out.filePath(QStringLiteral("controller_upload_page.png"))));
        QMenu *menu = app.engine()->gui()->mainMenu();
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu->grab().save(out.filePath(QStringLiteral("controller_upload_menu.png"))));
        menu->hide();
    }

    // The atrium stops acknowledging and the designer cancels it; the lobby
    // goes on to the end.
    atriumSpec["ack"] = "never";
    fake.command(atriumSpec);
    lobbySpec["upload_path"] = folder.filePath("lobby.again");
    fake.command(lobbySpec);
    ASSERT_TRUE(NetTest::waitUntil(usable, 20000));
    results.clear();
    ASSERT_TRUE(nodes->uploadFile(atrium, openCopy(), 1));
    ASSERT_TRUE(nodes->uploadFile(lobby, openCopy(), 1));
    EXPECT_TRUE(nodes->cancelUpload(atrium));
    ASSERT_TRUE(NetTest::waitUntil(bothEnded, 30000));
    EXPECT_EQ(resultFor(atrium), 5);
    EXPECT_EQ(resultFor(lobby), 0);
    EXPECT_EQ(TestSupport::readFile(folder.filePath("lobby.again")), copyBytes);
    EXPECT_FALSE(nodes->nodeInfo(atrium).flags & (NodeInfo::NODE_UPLOADING | NodeInfo::NODE_DOWNLOADING));

    // The lobby goes away mid-transfer: its upload fails, in bounded time.
    lobbySpec["ack"] = "never";
    fake.command(lobbySpec);
    ASSERT_TRUE(NetTest::waitUntil(usable, 20000));
    results.clear();
    ASSERT_TRUE(nodes->uploadFile(lobby, openCopy(), 1));
    fake.stop();
    ASSERT_TRUE(NetTest::waitUntil([&] { return resultFor(lobby) >= 0; }, 20000));
    EXPECT_EQ(resultFor(lobby), 2) << "the session is gone";
    EXPECT_EQ(resultFor(atrium), -1) << "the idle controller has no upload to end";

    EXPECT_EQ(partsOf(db), show);
    EXPECT_TRUE(app.project()->isModified());

    // What the lobby received, behind the header a project file has, opens
    // in the program as the show it was sent from.
    const QString asFile = folder.filePath("received.kmproj");
    {
        QFile out(asFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(app.controllerCopyHeader().write(out));
        out.write(TestSupport::readFile(folder.filePath("lobby.received")));
    }
    ShellTest::closeProjectUnsaved();
    ASSERT_TRUE(app.openProjectFile(asFile));
    EXPECT_EQ(partsOf(uint32_t(app.project()->dbId())), show);
}
