// The project upload wizard as a designer runs it against the fake
// controller in a network namespace of the test's own: a ready controller,
// its clock an hour off, a login refused and then accepted, a connection
// dropped half way and Retry, a package that cannot be written, a
// controller that needs preparing; and the controller page's action that
// opens the wizard.

#include "cloud_test_support.h"
#include "cloud_upload_test_support.h"
#include "file_test_support.h"
#include "remote_site_steps.h"
#include "s3_test_support.h"
#include "shown_window_fixture.h"
#include "orbisk/widgets/tests/helper_test_wizard.h"

#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/commands/project_settings_commands.h"

#include "orbisk/helpers/controller/configure_node_checklist_page.h"
#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/prepare_controller_helper_module.h"
#include "orbisk/helpers/controller/set_node_clock_page.h"
#include "orbisk/helpers/controller/upload_finished_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/upload_project/upload_project_helper.h"
#include "orbisk/helpers/upload_project/upload_project_pages.h"
#include "orbisk/helpers/upload_project/upload_project_progress_page.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "lx_objects/controller.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/io/project_folders.h"
#include "tarnix_core/archive/typed_access.h"

#include "found_node.h"
#include "network_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace upload_project_wizard {

using NetTest::waitUntil;


// Finds a button of the wizard's frame by its object name, since its label changes with the page:
// "nextButton" reads Upload Project on one page and Retry on another. Gives null when no child has
// that name; click() asserts this, while the callers that read a label use the result directly.
QPushButton *frameButton(HelperWidget &wizard, const char *name)
{
    return wizard.findChild<QPushButton *>(QLatin1String(name));
}

// Clicks through the widget as a person would. A disabled button would ignore the click and the
// test would fail later on a page that did not come, so its state is asserted here under its name.
// A failed ASSERT leaves this helper alone; the caller's steps go on to their own page check.
void click(HelperWidget &wizard, const char *name)
{
    QPushButton *b = frameButton(wizard, name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name << " shown and enabled";
    QTest::mouseClick(b, Qt::LeftButton);
}

// Packages are compared by digest so that a mismatch prints two lines of 64 hex digits and not
// whole archives.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The upload's waits (the resource list alone takes two seconds) get a
// generous bound.
int execWith(HelperWidget &wizard, const std::function<void()> &steps)
{
    // Longer than the longest single wait inside the steps, 60 s, so that a wait that runs out
    // reports its own failure before this bound is reached.
    return HelperTest::execWith(wizard, steps, 90000);
}

// Holds what an upload test needs besides the window: the fake controller, its serial and the file
// it writes. The usual order is spec(), startFake(), a wizard for the same serial, then the steps
// under execWith(); what the fake recorded is checked last. spec() and key() depend on SetUp()
// having filled Serial and uploadPath.
class UploadProjectWizard : public ShellTest::ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        // A serial of each test's own: the program's controller network
        // keeps an earlier test's controller for a while.
        const QByteArray name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The mask keeps 24 bits, which is at most six hex digits, and the padding makes it
        // exactly six: a hash ending in 0x001A2B gives "001A2B".
        Serial = QByteArray::number(qHash(name) & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
        ASSERT_TRUE(uploads.isValid());
        uploadPath = uploads.filePath(QStringLiteral("received.bin"));
        // Agrees with the utcOffsetMinutes of 0 in spec(), so that the offset a test passes is the
        // difference between the two clocks, without a time zone on top.
        qputenv("TZ", "UTC");
    }
    void TearDown() override
    {
        // Stopped while the window and engine are still up, in the reverse order of their start.
        // It also runs for the test that starts no fake.
        fake.stop();
        ShownWindowTest::TearDown();
    }

    NodeController *nodes() const { return engine()->nodeController(); }
    NodeKey key() const { return NetTest::controllerKey(Serial.constData()); }

    // The fake as the project's controller, its clock `offset` seconds off
    // the computer's.
    QJsonObject spec(int64_t offset = 0) const
    {
        // The clock is an absolute time taken at this call, so a spec is made shortly before it is
        // sent. An offset of -3540 puts the controller 59 minutes behind, 3660 puts it 61 minutes
        // ahead.
        QJsonObject s = NetTest::nodeSpec(Serial.constData());
        // toObject() gives a copy, so the changed config has to be put back into the spec below or
        // the fake would keep the default clock.
        QJsonObject config = s["config"].toObject();
        config["clockSeconds"] = double(QDateTime::currentSecsSinceEpoch() + offset);
        config["utcOffsetMinutes"] = 0;
        s["config"] = config;
        // With this value the wizard gets to the upload and the clock page without a login; the
        // login test replaces it with 0 and adds accounts.
        s["groups"] = 4;
        // The fake stores what it receives here, and the tests read it back to compare with the
        // packed file.
        s["upload_path"] = uploadPath;
        return s;
    }
    // Starts the fake, gives the project's controller the same serial and returns once the engine
    // has found it. The spec must be complete by then, with the resources held, the accounts or
    // the way a transfer breaks.
    void startFake(const QJsonObject &s)
    {
        nodes()->setLoginConstants(NetTest::testLoginConstants());
        ASSERT_TRUE(fake.startPeer());
        fake.command(s);
        {
            // The block ends the edit before the wait below, which lets the engine work on the
            // changed project.
            Archive::EditTransaction edit(db);
            auto controller = Archive::editObject<Controller>(0, db);
            ASSERT_TRUE(controller.isValid());
            controller->setKind(7);
            // The serial ties the three together: the project's controller, the fake and the
            // wizard, which is built with the same text.
            controller->setNameFor(0, QString::fromLatin1(Serial.constData()));
            edit.commit();
        }
        // Both conditions are needed: the name shows that the controller's configuration has
        // arrived, the flag that the connection stands. An upload started on one of them alone
        // could meet a controller that is still half known.
        ASSERT_TRUE(waitUntil(
            [&] { return nodes()->nodeInfo(key()).config.name == QLatin1String("Lobby") &&
                         (nodes()->nodeInfo(key()).flags & NodeInfo::NODE_CONNECTED); },
            20000))
            << "the fake controller was found";
    }
    // Counts the transfers the fake saw begin, finished or not: 0 shows that nothing was sent, 2
    // that a broken transfer was followed by another.
    size_t uploadBegins() const
    {
        size_t n = 0;
        for (const QJsonObject &e : fake.events())
            n += e.value("event") == QLatin1String("upload_begin") ? 1 : 0;
        return n;
    }
    // Compares page pointers and returns at once if the page is already the current one. It cannot
    // tell a second visit from the first, which is why the retry test also waits for the result to
    // change.
    bool waitForPage(UploadProjectHelper &w, HelperPage *page, int ms = 30000)
    {
        return waitUntil([&] { return w.currentPage() == page; }, ms);
    }
    // Pending events run first so that the page just reached is laid out and painted. The picture
    // is of the main window, and a failed save is reported without ending the steps.
    void shot(HelperWidget &w, const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath(name))) << name;
        (void)w;
    }

    // Returns void because it asserts inside; callers look at HasFatalFailure() before they go on.
    void joinSite(CloudTest::CloudFront &front);

    QByteArray Serial;
    NetTest::FakeNode fake;
    // Removed with the test object, together with the received file in it.
    QTemporaryDir uploads;
    QString uploadPath;
};

// A ready controller whose clock is 59 minutes off: the wizard opens on its
// start page, Upload Project packs and sends, and the controller receives
// exactly the packed file.
TEST_F(UploadProjectWizard, AReadyControllerGetsThePackedFile)
{
    NETTEST_IN_NAMESPACE();
    // 3540 seconds behind, just inside the tolerance; the clock test takes 3660 seconds ahead,
    // just outside it. Together they hold the limit from both sides.
    startFake(spec(-59 * 60));
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    QByteArray packed;
    // The steps run while the wizard is open. A failed ASSERT in them leaves the lambda and not
    // the test, so the checks after it still run and have to cope with `packed` being empty.
    const int result = execWith(wizard, [&] {
        ASSERT_EQ(wizard.currentPage(), wizard.startPage()) << "59 minutes is within the tolerance";
        EXPECT_EQ(wizard.startPage()->header()->title(), QStringLiteral("The project is ready to be uploaded"));
        EXPECT_EQ(wizard.startPage()->header()->subtitle(),
                  QStringLiteral("Press Upload Project to upload the project to %1.")
                      .arg(wizard.watcher()->displayName()));
        EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Upload Project"));
        shot(wizard, "upload_start_ready.png");
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage()));
        EXPECT_EQ(wizard.finishedPage()->header()->title(), QStringLiteral("Upload Succeeded"));
        // Finish alone: after a success there is nothing to retry or cancel. A failed upload shows
        // Next and Cancel instead.
        EXPECT_EQ(wizard.finishedPage()->buttonMask(), HelperButton::Finish);
        shot(wizard, "upload_result_0.png");
        // The finished page is the wizard's side of the transfer. Waiting for the fake's own end
        // event as well makes sure it has taken the whole upload before the file is read.
        ASSERT_FALSE(fake.waitForEvent("upload_end").isEmpty());
        // Read before Finish is clicked, so that the comparison does not depend on how long the
        // packed file is kept after the wizard closes.
        packed = TestSupport::readFile(wizard.progressPage()->packedFile()->fileName());
        click(wizard, "finishButton");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Two empty files have the same digest, so without this check an upload of nothing could pass.
    ASSERT_FALSE(packed.isEmpty());
    EXPECT_EQ(sha256(TestSupport::readFile(uploadPath)), sha256(packed)) << "the bytes on the wire are the packed file";
    EXPECT_EQ(uploadBegins(), 1u);
    const QJsonObject begin = fake.waitForEvent("upload_begin");
    // A missing "total" reads as 0 and fails here, since the package is known not to be empty.
    EXPECT_EQ(begin.value("total").toInt(), packed.size());
    // The 59 minutes are left alone: uploading does not set the clock on the quiet.
    EXPECT_EQ(fake.received("tcp", NetMessage::CLOCK_SET).size(), 0u);
}

// The package as a controller unpacks it, listed by bsdtar: the database
// folder whole, the resources of the kinds a controller plays, and the one
// the controller already holds as a name without content.
TEST_F(UploadProjectWizard, ThePackageListedByBsdtar)
{
    NETTEST_IN_NAMESPACE();
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    struct Resource
    {
        const char *file;
        quint8 kind;
        QByteArray bytes;
        QUuid uuid;
    };
    // The sizes all differ, so the size in the listing also shows which file's content went in
    // under a name. The uuids are empty until the project has taken the files.
    Resource resources[] = {
        {"backdrop.png", VastelProjectResourceManager::BackgroundImage, QByteArray(3000, 'b'), {}},
        {"clip.mp4", VastelProjectResourceManager::MediaClipFile, QByteArray(5000, 'm'), {}},
        {"panel.png", VastelProjectResourceManager::StationImage, QByteArray(700, 's'), {}},
        {"face.ttf", VastelProjectResourceManager::InterfaceFontFile, QByteArray(900, 'f'), {}},
        {"held.png", VastelProjectResourceManager::BackgroundImage, QByteArray(4000, 'h'), {}},
    };
    {
        Archive::EditTransaction edit(db);
        auto table = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        ASSERT_TRUE(table.isValid());
        // By reference, so that the uuid given by addFile() stays in the array for the checks on
        // the listing.
        for (Resource &r : resources) {
            QFile f(sources.filePath(QLatin1String(r.file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(r.bytes) == r.bytes.size());
            // Closed before the project takes the file; bytes still in the write buffer would
            // otherwise be missing from it.
            f.close();
            r.uuid = table->addFile(f.fileName());
            ASSERT_FALSE(r.uuid.isNull());
            table->setUsage(r.uuid, r.kind, true);
        }
        edit.commit();
    }
    QJsonObject s = spec();
    // The controller's list has the uuid without braces, while the package names the same resource
    // with them.
    const QString heldUuid = resources[4].uuid.toString(QUuid::WithoutBraces);
    // Tells the wizard that the controller already has the last picture, the one case where a name
    // without content is expected.
    s["resources"] = QJsonArray{QJsonObject{{"uuids", QJsonArray{heldUuid}}}};
    startFake(s);
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    const int result = execWith(wizard, [&] {
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage(), 60000));
        EXPECT_EQ(wizard.finishedPage()->header()->title(), QStringLiteral("Upload Succeeded"));
        ASSERT_FALSE(fake.waitForEvent("upload_end").isEmpty());
        click(wizard, "finishButton");
    });
    EXPECT_EQ(result, QDialog::Accepted);

    // What the controller received: the copy header, then the archive.
    QFile received(uploadPath);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    ProjectFileHeader header;
    QString error;
    // Reading the header moves the file position past it, so the readAll() below gives the archive
    // alone, which is what bsdtar can read.
    ASSERT_GT(header.read(received, error), 0) << error.toStdString();
    const QByteArray archive = received.readAll();
    QProcess bsdtar;
    // The dash makes bsdtar read the archive from its standard input.
    bsdtar.start(QStringLiteral("bsdtar"), {QStringLiteral("-tvf"), QStringLiteral("-")});
    ASSERT_TRUE(bsdtar.waitForStarted(10000)) << "bsdtar is needed";
    bsdtar.write(archive);
    // Closing the channel is the end of the file for bsdtar; without it the process would wait for
    // more input until the timeout.
    bsdtar.closeWriteChannel();
    ASSERT_TRUE(bsdtar.waitForFinished(30000));
    ASSERT_EQ(bsdtar.exitCode(), 0) << bsdtar.readAllStandardError().toStdString();
    // "-rw-r--r--  0 0 0 4000 Dec 30 12:00 resources/{...}.png": size, then the name.
    std::map<QString, qint64> listed;
    for (const QByteArray &line : bsdtar.readAllStandardOutput().split('\n')) {
        // The first eight fields are mode, links, owner, group, size, month, day and time, so the
        // size is field 4 and the name starts at field 8. Joining the rest again keeps a name with
        // a space in one piece.
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The blank last line has no fields and falls out by the count; folders fall out by the
        // leading "d", as only files are compared.
        if (fields.size() >= 9 && !fields[0].startsWith(QLatin1Char('d')))
            listed[fields.mid(8).join(QLatin1Char(' '))] = fields[4].toLongLong();
    }

    // Every file of the database folder, as large as it is there.
    const QString folder = app.project()->folderPath() + QLatin1Char('/') + DatabaseFolderName;
    // Hidden files are listed too, so one left out of the package is noticed.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // An empty folder would let the loop below pass without comparing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const auto entry = listed.find(DatabaseFolderName + QLatin1Char('/') + name);
        // Has to be fatal, since the entry is read on the next line.
        ASSERT_NE(entry, listed.end()) << "missing from the package";
        EXPECT_EQ(entry->second, QFileInfo(QDir(folder).filePath(name)).size());
    }

    // Gives the size listed for a resource, or -1 when the package does not name it. The -1 keeps
    // "left out" apart from 0, which is "named, without content"; the last two checks rest on that
    // difference.
    const auto resourceEntry = [&](const Resource &r) {
        const QString name = ResourcesFolderName + QLatin1Char('/') + r.uuid.toString(QUuid::WithBraces) +
                             QLatin1Char('.') + QFileInfo(QLatin1String(r.file)).suffix();
        const auto it = listed.find(name);
        return it == listed.end() ? qint64(-1) : it->second;
    };
    EXPECT_EQ(resourceEntry(resources[0]), 3000) << "a background image";
    EXPECT_EQ(resourceEntry(resources[1]), 5000) << "a media clip";
    EXPECT_EQ(resourceEntry(resources[2]), 700) << "a station image";
    EXPECT_EQ(resourceEntry(resources[3]), -1) << "fonts are not played by a controller";
    EXPECT_EQ(resourceEntry(resources[4]), 0) << "held by the controller: named, without content";
}

// 61 minutes off: the clock warning opens over the start page; setting the
// clock sends it once and comes back to the start, from where the upload
// runs. "Upload the project anyway" in a second run goes back to the start
// with no clock sent.
TEST_F(UploadProjectWizard, AClockAnHourOffIsSetOnceOrDismissed)
{
    NETTEST_IN_NAMESPACE();
    startFake(spec(61 * 60));
    {
        // A block of its own, so that the first wizard is gone before the second is made. The
        // second opens on the warning again: dismissing it counted for the first wizard alone.
        UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
        execWith(wizard, [&] {
            ASSERT_EQ(wizard.currentPage(), wizard.clockWarningPage());
            ASSERT_EQ(wizard.pageHistory().size(), 2u) << "the start page behind the warning";
            shot(wizard, "upload_clock_warning.png");
            // The card is found by the choice it stands for, so the wording can be checked
            // separately.
            CardButton *anyway = wizard.clockWarningPage()->findItem(QVariant::fromValue(UploadAnyway));
            ASSERT_NE(anyway, nullptr);
            EXPECT_EQ(anyway->text(), QStringLiteral("Upload the project anyway"));
            QTest::mouseClick(anyway, Qt::LeftButton);
            EXPECT_EQ(wizard.currentPage(), wizard.startPage());
            EXPECT_TRUE(wizard.clockDismissed());
            // Left without uploading; this run is about the way back to the start page.
            click(wizard, "cancelButton");
        });
        EXPECT_EQ(fake.received("tcp", NetMessage::CLOCK_SET).size(), 0u);
    }

    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    const int result = execWith(wizard, [&] {
        ASSERT_EQ(wizard.currentPage(), wizard.clockWarningPage());
        CardButton *set = wizard.clockWarningPage()->findItem(QVariant::fromValue(SetTheClock));
        ASSERT_NE(set, nullptr);
        QTest::mouseClick(set, Qt::LeftButton);
        ASSERT_EQ(wizard.currentPage(), wizard.setClockPage()) << "no login needed";
        EXPECT_EQ(frameButton(wizard, "finishButton")->text(), QStringLiteral("Commit"));
        // Cancel goes back to the warning and sends nothing.
        click(wizard, "cancelButton");
        ASSERT_EQ(wizard.currentPage(), wizard.clockWarningPage());
        // The same card as before: the warning page is the same object after Cancel, so the
        // pointer still holds.
        QTest::mouseClick(set, Qt::LeftButton);
        ASSERT_EQ(wizard.currentPage(), wizard.setClockPage());
        // Taken before Commit, so that the wait below looks at what the fake records from here on.
        const size_t before = fake.eventCount();
        click(wizard, "finishButton");
        // Sending the clock is not enough to go on. The wizard stays on this page until the
        // controller reports a time within the tolerance, which the test brings about with
        // push_config.
        ASSERT_EQ(wizard.currentPage(), wizard.clockWaitPage());
        ASSERT_FALSE(NetTest::waitForMessage(fake, "tcp", NetMessage::CLOCK_SET, before).isEmpty());
        // The controller reports its new clock.
        fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", QString::fromLatin1(Serial)}});
        // Back to the start page and not to the warning, because the clock now agrees.
        ASSERT_TRUE(waitForPage(wizard, wizard.startPage()));
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage()));
        EXPECT_EQ(wizard.finishedPage()->result(), 0);
        click(wizard, "finishButton");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The set clock page was opened twice, but Commit was clicked once; opening or cancelling the
    // page sends nothing.
    EXPECT_EQ(fake.received("tcp", NetMessage::CLOCK_SET).size(), 1u) << "set once";
    EXPECT_TRUE(wizard.watcher()->isClockInSync(UploadProjectHelper::ClockTolerance));
}

// A controller that asks for a login: the prompt, a refused password that
// keeps the page, the right one by Return, and only digests on the wire.
TEST_F(UploadProjectWizard, ARefusedThenAcceptedLoginUploads)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject s = spec();
    // No rights without an account, so the upload needs the login named in the next line. The
    // prompt comes with Next and not when the wizard opens.
    s["groups"] = 0;
    s["accounts"] = QJsonObject{{"admin", "secret"}};
    startFake(s);
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    const int result = execWith(wizard, [&] {
        ASSERT_EQ(wizard.currentPage(), wizard.startPage());
        click(wizard, "nextButton");
        ASSERT_EQ(wizard.currentPage(), wizard.loginPage());
        NodeLoginPage *login = wizard.loginPage();
        EXPECT_EQ(login->header()->subtitle(), QStringLiteral("You must log in to upload the project."));
        login->form()->setUsername(QStringLiteral("admin"));
        login->form()->passwordField()->setText(QStringLiteral("wrong"));
        QCoreApplication::processEvents();
        shot(wizard, "upload_login_prompt.png");
        click(wizard, "nextButton");
        // On its own this would also hold if the click had done nothing; the two AUTH messages
        // counted at the end show that the wrong password really was sent.
        EXPECT_EQ(wizard.currentPage(), wizard.loginPage()) << "refused";
        login->form()->passwordField()->setText(QStringLiteral("secret"));
        // The key goes to the line edit inside the password field, where a person's typing would
        // land.
        QTest::keyClick(login->form()->passwordField()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage()));
        EXPECT_EQ(wizard.finishedPage()->result(), 0);
        click(wizard, "finishButton");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const auto auth = fake.received("tcp", NetMessage::AUTH);
    // One for the refused password and one for the accepted one.
    ASSERT_EQ(auth.size(), 2u);
    // The raw message is searched for both passwords, the refused one as well, since a mistyped
    // password is often close to the real one.
    for (const QByteArray &m : auth)
        EXPECT_FALSE(m.contains("secret") || m.contains("wrong"));
    // The refused login did not start a transfer.
    EXPECT_EQ(uploadBegins(), 1u);
}

// The connection dropped half way: "Upload Failed" with Retry; Retry sends
// the same package again without packing it anew.
TEST_F(UploadProjectWizard, ADroppedConnectionIsRetriedWithTheSamePackage)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject s = spec();
    // These two settings make the fake break the connection during the transfer. A plain spec()
    // sent later takes them away again.
    s["ack"] = "reset";
    s["reset_after"] = 1;
    startFake(s);
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    QString firstPackage;
    const int result = execWith(wizard, [&] {
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage()));
        EXPECT_EQ(wizard.finishedPage()->header()->title(), QStringLiteral("Upload Failed"));
        EXPECT_EQ(wizard.finishedPage()->result(), 2);
        EXPECT_EQ(wizard.finishedPage()->header()->subtitle(), QStringLiteral("The connection failed."));
        // Retry is the Next button under another label, so the mask shows Next.
        EXPECT_EQ(wizard.finishedPage()->buttonMask(), HelperButton::Next | HelperButton::Cancel);
        // Kept to show later that Retry sent this very file: a package made anew would have
        // another temporary name.
        firstPackage = wizard.progressPage()->packedFile()->fileName();
        // The controller takes transfers whole again and is back online.
        QJsonObject whole = spec();
        fake.command(whole);
        // Retry must not be clicked while the controller still counts as lost, or the second
        // attempt would fail for that reason. The wizard's watcher and the engine's own state both
        // have to be back.
        ASSERT_TRUE(waitUntil([&] { return wizard.watcher()->isReachable() &&
                                           (nodes()->nodeInfo(key()).flags & NodeInfo::NODE_CONNECTED); },
                              20000));
        shot(wizard, "upload_result_2.png");
        EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Retry"));
        click(wizard, "nextButton");
        // The finished page with result 2 is still current when Retry is clicked, so waiting for
        // the page alone would end at once. The result turning 0 marks the second attempt.
        ASSERT_TRUE(waitUntil([&] { return wizard.currentPage() == wizard.finishedPage() &&
                                           wizard.finishedPage()->result() == 0; },
                              30000));
        click(wizard, "finishButton");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(uploadBegins(), 2u);
    EXPECT_EQ(wizard.progressPage()->packedFile()->fileName(), firstPackage) << "packed once";
    // The file holds the second transfer alone; bytes left from the broken one would change the
    // digest.
    EXPECT_EQ(sha256(TestSupport::readFile(uploadPath)), sha256(TestSupport::readFile(firstPackage)));
    // The list of held resources decides what is packed, so a retry with the same package has no
    // reason to ask again.
    EXPECT_EQ(fake.received("tcp", NetMessage::RESOURCE_LIST_REQUEST).size(), 1u) << "asked once";
}

// No temporary file can be made: the upload ends with code 2 and nothing
// is sent.
TEST_F(UploadProjectWizard, APackageThatCannotBeWrittenSendsNothing)
{
    NETTEST_IN_NAMESPACE();
    startFake(spec());
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    // Neither "missing" nor the folder in it exists, so no file can be created there. It is set
    // before the wizard runs, as packing starts with the first Next.
    wizard.progressPage()->setTemporaryFolder(uploads.filePath(QStringLiteral("missing/folder")));
    execWith(wizard, [&] {
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage()));
        // A dropped connection ends with the same code; here the missing packed file and the
        // detail text tell the two apart.
        EXPECT_EQ(wizard.finishedPage()->result(), 2);
        EXPECT_TRUE(wizard.progressPage()->packedFile().isNull());
        EXPECT_FALSE(wizard.progressPage()->detail().isEmpty());
        click(wizard, "cancelButton");
    });
    EXPECT_EQ(uploadBegins(), 0u);
}

// A controller on other firmware is not ready: the wizard opens on its
// checklist with the firmware card pending; Cancel closes it.
TEST_F(UploadProjectWizard, AControllerThatIsNotReadyOpensOnItsChecklist)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject s = spec();
    s["version"] = "1.0.2";
    // The steps of startFake() written out, because its wait asks for a connected controller and
    // this test needs one that has merely been seen.
    nodes()->setLoginConstants(NetTest::testLoginConstants());
    ASSERT_TRUE(fake.startPeer());
    fake.command(s);
    {
        Archive::EditTransaction edit(db);
        auto controller = Archive::editObject<Controller>(0, db);
        controller->setKind(7);
        controller->setNameFor(0, QString::fromLatin1(Serial.constData()));
        edit.commit();
    }
    // A known address is enough: the controller has been found on the network, whatever its state.
    ASSERT_TRUE(waitUntil([&] { return !nodes()->nodeInfo(key()).address.ip().isNull(); }, 20000));
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    const int result = execWith(wizard, [&] {
        ConfigureNodeChecklistPage *checklist = wizard.module()->checklistPage();
        // The message names the page shown instead, whether the module counts the controller as
        // ready and the tasks it requires; a missing page prints "none".
        ASSERT_EQ(wizard.currentPage(), checklist)
            << (wizard.currentPage() ? wizard.currentPage()->metaObject()->className() : "none") << " ready "
            << wizard.module()->isReady() << " tasks " << wizard.module()->checklist()->required();
        // isVisibleTo() asks whether the card would show with its page, so the answer does not
        // depend on the window around it. Security needs nothing here, so that card stays out.
        EXPECT_FALSE(checklist->card(InitialiseSecurity)->isVisibleTo(checklist));
        EXPECT_TRUE(checklist->card(UpdateFirmware)->isVisibleTo(checklist));
        EXPECT_EQ(checklist->card(UpdateFirmware)->text(), QStringLiteral("The firmware needs updating."));
        EXPECT_EQ(checklist->header()->title(),
                  QStringLiteral("%1 needs configuring").arg(wizard.watcher()->displayName()));
        EXPECT_EQ(checklist->buttonMask(), HelperButton::Next | HelperButton::Cancel);
        // Next is part of the page but disabled until the checklist is done, so a controller on
        // this firmware cannot be sent a project from here.
        EXPECT_FALSE(frameButton(wizard, "nextButton")->isEnabled()) << "not ready";
        shot(wizard, "upload_checklist.png");
        click(wizard, "cancelButton");
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(uploadBegins(), 0u);
}

// The controller page's "Upload project..." opens the wizard for the
// project's controller and stays disabled while it runs.
TEST_F(UploadProjectWizard, TheControllerPageActionOpensTheWizard)
{
    NETTEST_IN_NAMESPACE();
    {
        // The project gets a controller but no fake is started, so the wizard finds it offline.
        Archive::EditTransaction edit(db);
        auto controller = Archive::editObject<Controller>(0, db);
        controller->setKind(7);
        controller->setNameFor(0, QString::fromLatin1(Serial.constData()));
        edit.commit();
    }
    settle();
    QAction *action = engine()->controllerPropertyModel()->action(ControllerPropertyModel::UploadProjectAction);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    QString seenSerial;
    bool disabledWhileOpen = false;
    QString title;
    // trigger() does not return until the wizard closes, so the look at it is queued first. The
    // timer fires in the wizard's own event loop, while it is open.
    QTimer::singleShot(0, [&] {
        UploadProjectHelper *open = nullptr;
        // The wizard may be a window of its own or a child of one, so both are searched and the
        // first found is used.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!open)
                open = qobject_cast<UploadProjectHelper *>(w);
            if (!open)
                open = w->findChild<UploadProjectHelper *>();
        }
        if (!open)
            return;
        // Copied out now, as the wizard is gone by the time the checks below run. If none was
        // found the serial stays empty and the first check fails.
        seenSerial = open->nodeKey().serial;
        disabledWhileOpen = !action->isEnabled();
        title = open->startPage()->header()->title();
        shot(*open, "upload_start_offline.png");
        // Closes the wizard, which lets trigger() return.
        open->reject();
    });
    action->trigger();
    EXPECT_EQ(seenSerial, QString::fromLatin1(Serial.constData()));
    EXPECT_TRUE(disabledWhileOpen);
    EXPECT_EQ(title, QStringLiteral("The project cannot be uploaded")) << "the controller is offline";
    EXPECT_TRUE(action->isEnabled());
}

// Logs in behind the front, makes "site-1" the project's site and waits for
// the project's controller to appear there with its rights.
void UploadProjectWizard::joinSite(CloudTest::CloudFront &front)
{
    {
        Archive::EditTransaction edit(db);
        auto controller = Archive::editObject<Controller>(0, db);
        controller->setKind(7);
        controller->setNameFor(0, QString::fromLatin1(Serial.constData()));
        edit.commit();
    }
    const std::shared_ptr<CloudConnection> connection = RemoteSiteSteps::loggedIn(front);
    ASSERT_TRUE(connection->isConnected());
    // The site is attached by the same kind of undoable command as other project edits, so it has
    // to go through the undo manager and succeed there.
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(connection, engine())));
    ASSERT_TRUE(CloudTest::waitFor(
        [&] {
            // Both parts are needed: the device's id on the site and the lowest permission bit.
            // Permissions of 3 pass, permissions of 2 do not.
            const NodeInfo info = nodes()->nodeInfo(key());
            return !info.cloud.deviceId.isNull() && (info.cloud.cloudPermissions & 1);
        },
        20000))
        << "device " << nodes()->nodeInfo(key()).cloud.deviceId.toStdString() << " status "
        << nodes()->nodeInfo(key()).cloud.cloudStatus << " permissions "
        << nodes()->nodeInfo(key()).cloud.cloudPermissions << " known " << nodes()->hasNode(key());
}

// A controller reached only through the Remote Site: the start page names
// the site, the settings page stores its switch when left, and the slot is
// asked for under the project's and the controller's name; the service's
// refusal ends on "Upload Failed".
TEST_F(UploadProjectWizard, TheCloudRoadAsksForASlotUnderTheProjectsName)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject routes = RemoteSiteSteps::controllerOnSite(Serial);
    // The one answer added to the site's usual routes: a request for a slot is refused with 403.
    routes.insert("POST /logical_devices/dev-c/file_uploads",
                  CloudUploadTest::serviceRoute(R"({"errors":[{"detail":"not allowed"}]})", 403));
    CloudTest::CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    joinSite(front);
    // An ASSERT inside joinSite() ends that helper and not the test; without this check the wizard
    // would run against a project that has no site.
    if (HasFatalFailure())
        return;

    LumekCloudFacade *cloud = engine()->cloudFacade();
    // Set to a known value because the choice is kept outside the wizard. The test puts it back to
    // true at its end for the tests after it.
    cloud->setTransferProjectAfterUpload(true);
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    execWith(wizard, [&] {
        ASSERT_EQ(wizard.currentPage(), wizard.startPage());
        EXPECT_TRUE(wizard.startPage()->isComplete());
        // Online on the site only once the controller itself reports it.
        if (wizard.watcher()->isReachable()) {
            EXPECT_EQ(wizard.startPage()->header()->subtitle(),
                      QStringLiteral("The project will be uploaded to Harbour."));
        }
        EXPECT_FALSE(wizard.startPage()->projectStateLabel()->isVisibleTo(wizard.startPage()));
        click(wizard, "nextButton");
        // The cloud road has one page more than the local one: the settings come between the start
        // page and the upload.
        ASSERT_EQ(wizard.currentPage(), wizard.cloudSettingsPage());
        EXPECT_TRUE(wizard.cloudSettingsPage()->switchControl()->isChecked());
        EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Upload Project"));
        // Off, and Back: the choice is kept all the same.
        QTest::mouseClick(wizard.cloudSettingsPage()->switchControl(), Qt::LeftButton);
        click(wizard, "backButton");
        EXPECT_FALSE(cloud->transferProjectAfterUpload());
        click(wizard, "nextButton");
        // Reached a second time from the start page, the switch shows the stored choice and not
        // its first state.
        EXPECT_FALSE(wizard.cloudSettingsPage()->switchControl()->isChecked());
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage()));
        // A refusal by the service has a code of its own; a local transfer that breaks ends with
        // 2.
        EXPECT_EQ(wizard.finishedPage()->result(), 3);
        EXPECT_EQ(wizard.finishedPage()->header()->title(), QStringLiteral("Upload Failed"));
        click(wizard, "cancelButton");
    });
    const QString name = UploadProjectProgressPage::cloudFileName();
    // With a project called "Hall" and the serial 00A1B2 the name is "Hall.00A1B2.upload.kmproj".
    EXPECT_EQ(name, LumekApp::projectDisplayName() + QStringLiteral(".%1.upload.kmproj").arg(QString::fromLatin1(Serial)));
    // The filter also matches the longer path that ends in /transfer, so a single hit means one
    // request for a slot and no transfer after the refusal.
    const QStringList asked = front.log().filter(QStringLiteral("/logical_devices/dev-c/file_uploads"));
    ASSERT_EQ(asked.size(), 1) << front.log().join('\n').toStdString();
    EXPECT_TRUE(asked.front().contains(name)) << asked.front().toStdString();
    cloud->setTransferProjectAfterUpload(true);
}

// With the transfer switched off the package goes to the slot the service
// gave, whole, and the service is never asked to hand it to the controller.
TEST_F(UploadProjectWizard, UploadOnlyStoresThePackageAndAsksForNoTransfer)
{
    // The storage host's name is passed in as well, because the package goes to storage and not
    // through the front. The test ends here when the namespace cannot be entered.
    if (!CloudTest::enterNamespace({S3Test::bucketHost()}))
        return;
    ShellTest::allowLoopbackName(S3Test::bucketHost());
    // The route below hands this path out as the slot. Finding the package under it later shows
    // that the wizard stored it where the service said.
    const QString slot = QStringLiteral("sites/site-1/dev-c/") + UploadProjectProgressPage::cloudFileName();
    QJsonObject routes = RemoteSiteSteps::controllerOnSite(Serial);
    routes.insert("POST /logical_devices/dev-c/file_uploads",
                  CloudUploadTest::serviceRoute(
                      QStringLiteral(R"({"data":{"attributes":{"files":[{"bucket":"uploads","path":"%1"}]}}})")
                          .arg(slot)
                          .toUtf8()));
    // Answers normally, so that a transfer asked for by mistake would not show as a failed upload.
    // The log is what proves that none was asked for.
    routes.insert("POST /logical_devices/dev-c/file_uploads/transfer", CloudUploadTest::serviceRoute("{}"));
    S3Test::S3Peers peers(routes);
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    joinSite(peers.front());
    if (HasFatalFailure())
        return;

    LumekCloudFacade *cloud = engine()->cloudFacade();
    // Set before the wizard is made; the settings page then opens with the switch off.
    cloud->setTransferProjectAfterUpload(false);
    UploadProjectHelper wizard(engine(), QString::fromLatin1(Serial.constData()));
    QByteArray packed;
    execWith(wizard, [&] {
        click(wizard, "nextButton");
        ASSERT_EQ(wizard.currentPage(), wizard.cloudSettingsPage());
        EXPECT_FALSE(wizard.cloudSettingsPage()->switchControl()->isChecked());
        click(wizard, "nextButton");
        ASSERT_TRUE(waitForPage(wizard, wizard.finishedPage(), 60000));
        EXPECT_EQ(wizard.finishedPage()->header()->title(), QStringLiteral("Upload Succeeded"))
            << wizard.finishedPage()->header()->subtitle().toStdString() << "\n"
            << peers.log().join('\n').toStdString() << "\n"
            << peers.front().log().join('\n').toStdString();
        packed = TestSupport::readFile(wizard.progressPage()->packedFile()->fileName());
        click(wizard, "finishButton");
    });
    // Put back before the assertions below, which could leave the test early and let the changed
    // setting reach the next one.
    cloud->setTransferProjectAfterUpload(true);
    // Guards the digest check: an empty package and an empty slot would otherwise count as equal.
    ASSERT_FALSE(packed.isEmpty());
    const QByteArray stored = peers.stored(slot);
    EXPECT_EQ(sha256(stored), sha256(packed)) << "stored " << stored.size() << " of " << packed.size() << " bytes";
    EXPECT_TRUE(peers.front().log().filter(QStringLiteral("/transfer")).isEmpty())
        << peers.front().log().join('\n').toStdString();
}

} // namespace upload_project_wizard
