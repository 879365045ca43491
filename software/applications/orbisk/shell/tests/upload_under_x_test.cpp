// The project upload from the controller page on a real X server, against
// the fake controller: Ctrl+U on a controller not yet online, then the
// page's action on a ready one, uploaded to "Upload Succeeded"; and a
// controller whose clock is off and that asks for a login, the password
// typed and Return pressed, the clock set, then the upload.

#include "file_test_support.h"
#include "wizards_under_x.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/controller/configure_device_network_page.h"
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
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/password_widget.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_configuration_checklist.h"
#include "hardware/controller_network/node_controller.h"

#include "lx_objects/controller.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_widgets/input/ip_address_edit.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"
#include "tarnix_widgets/show_more_combo_box.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTemporaryDir>

using namespace wizards_under_x;

namespace upload_under_x {

namespace {

// Comparing digests keeps a failed check readable: it prints two strings of 64 hex characters
// instead of two whole packages.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Fixture for the upload cases. freshProject() comes first, because it sets the serial that key()
// and spec() read. The fake is then started from a spec, before or after controllerPage()
// depending on whether the case wants the controller offline at first. The helpers that use ASSERT
// leave just themselves on failure, so the cases check HasFatalFailure() or HasFailure() after
// them.
class UploadUnderX : public WizardsUnderX
{
protected:
    // A fresh project bound to a controller of the case's own serial: the
    // program's controller network keeps an earlier case's for a while.
    void freshProject(const char *serial)
    {
        // The project of an earlier case goes first, its changes dropped, so that db and uuid
        // below refer to the new one alone.
        ShellTest::closeProjectUnsaved();
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        m_serial = QString::fromLatin1(serial);
        // The kind and the name are set within one transaction and take effect together at
        // commit(). The name given to the controller is the serial itself, the same string from
        // which key() and spec() are built, and this is what ties the project to the fake.
        Archive::EditTransaction edit(db);
        auto controller = Archive::editObject<Controller>(0, db);
        ASSERT_TRUE(controller.isValid());
        controller->setKind(7);
        controller->setNameFor(0, m_serial);
        edit.commit();
    }
    // Built anew at each call, so it follows the serial last given to freshProject().
    NodeKey key() const { return NetTest::controllerKey(m_serial.toLatin1().constData()); }
    // The fake as the project's controller, its clock `offset` seconds off.
    QJsonObject spec(int64_t offset) const
    {
        // toObject() hands back a copy, so the changed config has to be written back into the spec
        // below; without that the clock settings would be lost.
        QJsonObject s = NetTest::nodeSpec(m_serial.toLatin1().constData());
        QJsonObject config = s["config"].toObject();
        // The offset is added to the time of this call, so a spec is best made just before it is
        // sent. A spec(-59 * 60) reports a clock 3540 seconds behind, a spec(61 * 60) one 3660
        // seconds ahead. Seconds since the epoch fit a double exactly.
        config["clockSeconds"] = double(QDateTime::currentSecsSinceEpoch() + offset);
        config["utcOffsetMinutes"] = 0;
        s["config"] = config;
        s["groups"] = 4;
        // The cases read this same path back to compare what arrived with what was packed.
        s["upload_path"] = uploads.filePath(QStringLiteral("received.bin"));
        return s;
    }
    // Suits a controller that can go fully online: it waits up to 30 seconds for both the reported
    // name and the connected flag. The cases with other firmware start the fake step by step
    // instead and wait for less.
    void startFake(const QJsonObject &s)
    {
        NodeController *nodes = engine()->nodeController();
        // Set before the peer starts, so that no exchange with it begins on other constants.
        nodes->setLoginConstants(NetTest::testLoginConstants());
        ASSERT_TRUE(fake.startPeer());
        fake.command(s);
        ASSERT_TRUE(Hand::within(
            [&] {
                return nodes->nodeInfo(key()).config.name == QLatin1String("Lobby") &&
                       (nodes->nodeInfo(key()).flags & NodeInfo::NODE_CONNECTED);
            },
            30000))
            << "the fake controller was found";
    }
    // The controller page shown, its upload action usable.
    QAction *controllerPage()
    {
        // The page is switched first, then the controller selected in place of whatever was
        // selected before. Its number 0 is the one freshProject() edited.
        engine()->contextManager()->setContext(StationContext);
        engine()->selectionManager()->selectController(0, SelectionManager::Replace);
        QAction *upload = engine()->controllerPropertyModel()->action(ControllerPropertyModel::UploadProjectAction);
        // An enabled action is not enough, since a case may click its button: there has to be one
        // in the window too. A method that returns a value cannot use ASSERT, so a failure here is
        // recorded and the action returned all the same; callers therefore check HasFailure(), not
        // HasFatalFailure().
        EXPECT_TRUE(Hand::within([&] { return upload->isEnabled() && Hand::buttonFor(upload, gui()); }))
            << "\"Upload project...\" on the controller page";
        EXPECT_EQ(upload->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
        return upload;
    }
    // An address typed over the one an address field holds, from its first
    // octet on, as a person clicks into it and types.
    static void typeAddress(IPAddressEdit *edit, const QString &address)
    {
        // Four pixels from the left edge, half way down, lands in the first octet; a click in the
        // middle of the field could start the typing in a later one.
        Hand::click(edit, QPoint(4, edit->height() / 2));
        Hand::type(edit, address);
    }
    // A row of a combo box's short list, chosen by pointer.
    static void chooseShortListed(ShowMoreComboBox *combo, const QString &text)
    {
        Hand::click(combo);
        // The popup may not exist before the box is opened, so the pointer is tested before its
        // visibility.
        ASSERT_TRUE(Hand::within([&] { return combo->popup() && combo->popup()->isVisible(); }, 5000))
            << "the list opens";
        QAbstractItemView *list = combo->popup()->view();
        // The row is found by its text, so the order of the list does not matter.
        clickRow(list, rowWhere(list, [&](const QModelIndex &row) { return row.data().toString() == text; }));
        EXPECT_EQ(combo->currentText(), text);
    }
    // Whether a card shows the icon of that theme name.
    static bool showsIcon(CardButton *card, const char *name)
    {
        // QIcon has no comparison of its own, so both icons are drawn at the same size and their
        // pixels compared.
        const QSize size(32, 32);
        return card->icon().pixmap(size).toImage() == themeIcon(QLatin1String(name)).pixmap(size).toImage();
    }
    static QPushButton *frameButton(QWidget *wizard, const char *name)
    {
        // Searches the whole wizard by object name and gives null when nothing matches. The
        // callers use the result directly, so the name has to be that of an existing button.
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }
    // Counts over the whole life of the fake, so an upload that was started and then broken off
    // counts as well as the one that follows it.
    size_t uploadBegins() const
    {
        size_t n = 0;
        for (const QJsonObject &e : fake.events())
            n += e.value("event") == QLatin1String("upload_begin") ? 1 : 0;
        return n;
    }

    // Filled in by openNewProject() and then used for the edit of the controller.
    uint32_t db = 0;
    QUuid uuid;
    QString m_serial;
    NetTest::FakeNode fake;
    // Deleted with its contents when the fixture goes, so the received file has to be read within
    // the case.
    QTemporaryDir uploads;
};

} // namespace

// Ctrl+U on a controller not yet online opens on a start page that offers
// nothing; once the controller is up, the page's action opens the wizard
// ready, and Upload Project ends on "Upload Succeeded" with the packed file
// on the controller byte for byte.
TEST_F(UploadUnderX, CtrlUOfflineThenThePagesActionUploads)
{
    // The case does its work just where inChild() holds; elsewhere it returns at once, before the
    // project or the window is touched.
    if (!inChild())
        return;
    freshProject("5EED01");
    ASSERT_FALSE(HasFatalFailure());
    // No fake runs yet, and the action is still expected to be usable: being offline is told by
    // the wizard, not by a disabled action.
    QAction *upload = controllerPage();
    ASSERT_FALSE(HasFailure());
    // The first function opens the wizard, the second drives it. An ASSERT that fails in the
    // second leaves that function alone, and the checks after the call still run.
    const bool cancelled = Hand::throughWizard<UploadProjectHelper>(
        [&] { Hand::keys(gui(), {QStringLiteral("ctrl+u")}); },
        [&](UploadProjectHelper *wizard) {
            EXPECT_EQ(wizard->nodeKey().serial, m_serial);
            EXPECT_FALSE(upload->isEnabled()) << "disabled while the wizard is open";
            EXPECT_EQ(wizard->startPage()->header()->title(), QStringLiteral("The project cannot be uploaded"));
            // Passes when the button is hidden or disabled; either way it cannot be pressed.
            EXPECT_FALSE(frameButton(wizard, "nextButton")->isEnabled() && frameButton(wizard, "nextButton")->isVisible());
            Hand::shot(shot("60_upload_start_offline"));
            Hand::press(wizard, "cancelButton");
        });
    EXPECT_TRUE(cancelled);
    // Waited for, as the action may be enabled again a little after the wizard has closed.
    EXPECT_TRUE(Hand::within([&] { return upload->isEnabled(); }));

    // 59 minutes off is within the tolerance: no clock warning.
    startFake(spec(-59 * 60));
    ASSERT_FALSE(HasFatalFailure());
    // This time the wizard is opened by a click on the button, so the case covers both ways in.
    QToolButton *opener = Hand::buttonFor(upload, gui());
    ASSERT_NE(opener, nullptr);
    QByteArray packed;
    const bool ended = Hand::throughWizard<UploadProjectHelper>(
        [&] { Hand::click(opener); },
        [&](UploadProjectHelper *wizard) {
            // The start page is also the one shown for an offline controller, so being on it
            // proves little; isComplete() tells that the upload can begin.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->startPage() &&
                                                  wizard->startPage()->isComplete(); }));
            EXPECT_EQ(wizard->startPage()->header()->title(), QStringLiteral("The project is ready to be uploaded"));
            EXPECT_EQ(wizard->startPage()->header()->subtitle(),
                      QStringLiteral("Press Upload Project to upload the project to %1.")
                          .arg(wizard->watcher()->displayName()));
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Upload Project"));
            Hand::shot(shot("61_upload_start_ready"));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->finishedPage(); }, 90000));
            EXPECT_EQ(wizard->finishedPage()->header()->title(), QStringLiteral("Upload Succeeded"));
            // After a success Finish is the sole button, with no Retry beside it.
            EXPECT_EQ(wizard->finishedPage()->buttonMask(), HelperButton::Finish);
            // The wizard showing its result does not by itself prove that the fake has finished
            // with the file, which is read after the wizard ends.
            ASSERT_FALSE(fake.waitForEvent("upload_end", 30000).isEmpty());
            // Read while the wizard is open, because the file name comes from its progress page.
            packed = TestSupport::readFile(wizard->progressPage()->packedFile()->fileName());
            Hand::shot(shot("62_upload_result_0"));
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
    // Without this, two empty files would have equal digests and the comparison below would pass
    // with nothing uploaded.
    ASSERT_FALSE(packed.isEmpty());
    EXPECT_EQ(sha256(TestSupport::readFile(uploads.filePath(QStringLiteral("received.bin")))), sha256(packed))
        << "the bytes on the wire are the packed file";
    EXPECT_EQ(uploadBegins(), 1u);
    EXPECT_TRUE(fake.received("tcp", NetMessage::CLOCK_SET).empty());
}

// A controller 61 minutes off that asks for a login: Ctrl+U opens on the
// clock warning; "Set the clock" asks for the login, the password typed and
// Return pressed; Commit sets the clock once, and the upload follows
// without a second login. Only the digest goes on the wire.
TEST_F(UploadUnderX, LoginTypedAndClockSetThenUploaded)
{
    if (!inChild())
        return;
    freshProject("5EED02");
    ASSERT_FALSE(HasFatalFailure());
    // 3660 seconds ahead, past the tolerance that the 3540 seconds of the case above stay within.
    QJsonObject s = spec(61 * 60);
    // The one case that changes the groups from 4 to 0 and gives the fake an account, and the one
    // that is led to the login page.
    s["groups"] = 0;
    s["accounts"] = QJsonObject{{"admin", "secret"}};
    startFake(s);
    ASSERT_FALSE(HasFatalFailure());
    controllerPage();
    ASSERT_FALSE(HasFailure());
    const bool ended = Hand::throughWizard<UploadProjectHelper>(
        [&] { Hand::keys(gui(), {QStringLiteral("ctrl+u")}); },
        [&](UploadProjectHelper *wizard) {
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->clockWarningPage(); }));
            // The card is found by the value it carries, not by its text.
            CardButton *set = wizard->clockWarningPage()->findItem(QVariant::fromValue(SetTheClock));
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(wizard->clockWarningPage()->findItem(QVariant::fromValue(UploadAnyway))->text(),
                      QStringLiteral("Upload the project anyway"));
            Hand::shot(shot("63_upload_clock_warning"));
            Hand::click(set);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->loginPage(); }));
            NodeLoginPage *login = wizard->loginPage();
            EXPECT_EQ(login->header()->subtitle(), QStringLiteral("You must log in to set the clock."));
            Hand::typeInto(login->form()->usernameField(), QStringLiteral("admin"));
            Hand::typeInto(login->form()->passwordField()->lineEdit(), QStringLiteral("secret"), false);
            Hand::shot(shot("64_upload_login_prompt"));
            // Sent as a key to the wizard with no button pressed, so the login has to be submitted
            // from the keyboard.
            Hand::keys(wizard, {QStringLiteral("Return")});
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->setClockPage(); }, 30000))
                << "logged in by Return";
            EXPECT_EQ(frameButton(wizard, "finishButton")->text(), QStringLiteral("Commit"));
            Hand::shot(shot("65_upload_set_clock"));
            // Taken before Commit is pressed, so that a message sent at once still counts as new
            // and is not missed by the wait.
            const size_t before = fake.eventCount();
            Hand::press(wizard, "finishButton");
            ASSERT_FALSE(NetTest::waitForMessage(fake, "tcp", NetMessage::CLOCK_SET, before, 30000).isEmpty());
            // The controller reports its new clock.
            fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", m_serial}});
            // Nothing is pressed between Commit and this point: the wizard has to come back to the
            // start page by itself and find the upload ready.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->startPage() &&
                                                  wizard->startPage()->isComplete(); }, 30000));
            Hand::press(wizard, "nextButton");
            // No further input is given after the press, so a login page on the way would hold the
            // wizard up until this wait ran out.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->finishedPage(); }, 90000))
                << "no second login on the way";
            EXPECT_EQ(wizard->finishedPage()->result(), 0);
            EXPECT_EQ(wizard->finishedPage()->header()->title(), QStringLiteral("Upload Succeeded"));
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
    EXPECT_EQ(fake.received("tcp", NetMessage::CLOCK_SET).size(), 1u) << "set once";
    const auto auth = fake.received("tcp", NetMessage::AUTH);
    // A single login message serves both the setting of the clock and the upload.
    EXPECT_EQ(auth.size(), 1u);
    for (const QByteArray &m : auth)
        EXPECT_FALSE(m.contains("secret")) << "the digest, never the password";
    EXPECT_EQ(uploadBegins(), 1u);
}

// The connection dropped half way: "Upload Failed" with code 2 and Retry;
// once the controller takes transfers whole again, Retry sends the same
// package and ends on "Upload Succeeded".
TEST_F(UploadUnderX, ADroppedConnectionRetriedByHand)
{
    if (!inChild())
        return;
    freshProject("5EED03");
    ASSERT_FALSE(HasFatalFailure());
    QJsonObject s = spec(0);
    // These two settings make the first transfer break off. The clock is exact, so no warning
    // comes before it.
    s["ack"] = "reset";
    s["reset_after"] = 1;
    startFake(s);
    ASSERT_FALSE(HasFatalFailure());
    controllerPage();
    ASSERT_FALSE(HasFailure());
    NodeController *nodes = engine()->nodeController();
    QByteArray packed;
    const bool ended = Hand::throughWizard<UploadProjectHelper>(
        [&] { Hand::keys(gui(), {QStringLiteral("ctrl+u")}); },
        [&](UploadProjectHelper *wizard) {
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->startPage() &&
                                                  wizard->startPage()->isComplete(); }));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->finishedPage(); }, 90000));
            // The same page shows the failure and, after Retry, the success, so this pointer
            // serves for both.
            UploadFinishedPage *result = wizard->finishedPage();
            EXPECT_EQ(result->header()->title(), QStringLiteral("Upload Failed"));
            EXPECT_EQ(result->result(), 2);
            EXPECT_EQ(result->header()->subtitle(), QStringLiteral("The connection failed."));
            EXPECT_FALSE(frameButton(wizard, "finishButton")->isVisible());
            // Kept to compare with the name after Retry.
            const QString first = wizard->progressPage()->packedFile()->fileName();
            // The controller takes transfers whole again and is back online.
            fake.command(spec(0));
            // The wizard's watcher and the node controller each have their own view of the
            // connection, and the button follows in its own time. All three are waited for, so
            // that Retry is not pressed while it is still disabled.
            ASSERT_TRUE(Hand::within([&] { return wizard->watcher()->isReachable() &&
                                                  (nodes->nodeInfo(key()).flags & NodeInfo::NODE_CONNECTED) &&
                                                  frameButton(wizard, "nextButton")->isEnabled(); },
                                     30000));
            // The same button that reads "Upload Project" on the start page.
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Retry"));
            Hand::shot(shot("66_upload_result_2"));
            Hand::press(wizard, "nextButton");
            // The finished page is already the current one when Retry is pressed, so waiting for
            // the page alone could end at once on the old result 2. Waiting for result 0 as well
            // makes sure that the second transfer is the one seen.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->finishedPage() && result->result() == 0; },
                                     90000));
            EXPECT_EQ(wizard->progressPage()->packedFile()->fileName(), first) << "packed once";
            packed = TestSupport::readFile(first);
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
    // The broken transfer and the retried one.
    EXPECT_EQ(uploadBegins(), 2u);
    ASSERT_FALSE(packed.isEmpty());
    // Has to match the whole package, so nothing of the broken transfer may be left over in the
    // file.
    EXPECT_EQ(sha256(TestSupport::readFile(uploads.filePath(QStringLiteral("received.bin")))), sha256(packed));
}

// A controller on other firmware is not ready: Ctrl+U opens on its
// checklist with the firmware card pending and Next refused; Cancel sends
// nothing.
TEST_F(UploadUnderX, AControllerOnOtherFirmwareOpensOnItsChecklist)
{
    if (!inChild())
        return;
    freshProject("5EED04");
    ASSERT_FALSE(HasFatalFailure());
    QJsonObject s = spec(0);
    s["version"] = "1.0.2";
    // startFake() is not used, because it waits for a connection; here it is enough that the
    // address of the controller is known.
    NodeController *nodes = engine()->nodeController();
    nodes->setLoginConstants(NetTest::testLoginConstants());
    ASSERT_TRUE(fake.startPeer());
    fake.command(s);
    ASSERT_TRUE(Hand::within([&] { return !nodes->nodeInfo(key()).address.ip().isNull(); }, 30000));
    controllerPage();
    ASSERT_FALSE(HasFailure());
    const bool ended = Hand::throughWizard<UploadProjectHelper>(
        [&] { Hand::keys(gui(), {QStringLiteral("ctrl+u")}); },
        [&](UploadProjectHelper *wizard) {
            ConfigureNodeChecklistPage *checklist = wizard->module()->checklistPage();
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == checklist; }));
            EXPECT_EQ(checklist->header()->title(),
                      QStringLiteral("%1 needs configuring").arg(wizard->watcher()->displayName()));
            EXPECT_TRUE(checklist->card(UpdateFirmware)->isVisible());
            EXPECT_EQ(checklist->card(UpdateFirmware)->text(), QStringLiteral("The firmware needs updating."));
            EXPECT_FALSE(checklist->card(InitialiseSecurity)->isVisible());
            // With a task still pending on the checklist, the wizard cannot go on to the upload.
            EXPECT_FALSE(frameButton(wizard, "nextButton")->isEnabled()) << "not ready";
            Hand::shot(shot("67_upload_checklist"));
            Hand::press(wizard, "cancelButton");
        });
    EXPECT_TRUE(ended);
    EXPECT_EQ(uploadBegins(), 0u);
}

// A controller whose mask leaves it off this network, on other firmware:
// Ctrl+U opens on its checklist with both tasks pending; the network card
// leads to its settings, where a loopback address typed is refused with
// the address field focused; the right address and mask go out over the
// multicast path, and once the controller announces itself on this network
// the checklist shows that task done and the firmware still pending.
TEST_F(UploadUnderX, TheNetworkCardOfTheChecklistRefusesALoopbackAddress)
{
    if (!inChild())
        return;
    freshProject("5EED05");
    ASSERT_FALSE(HasFatalFailure());
    QJsonObject s = spec(0);
    s["version"] = "1.0.2";
    // A 31-bit mask leaves a network of two addresses, which is what puts the controller off this
    // one.
    s["subnet"] = 31;
    NodeController *nodes = engine()->nodeController();
    nodes->setLoginConstants(NetTest::testLoginConstants());
    ASSERT_TRUE(fake.startPeer());
    fake.command(s);
    // The wait is for the off-subnet flag, not a connection, so the wizard opens with that state
    // already known.
    ASSERT_TRUE(Hand::within([&] { return nodes->nodeInfo(key()).flags & NodeInfo::NODE_OFF_SUBNET; }, 30000))
        << "found off this network";
    controllerPage();
    ASSERT_FALSE(HasFailure());
    const QString peer = QString::fromLatin1(NetTest::FakeNode::PEER_ADDRESS);
    const bool ended = Hand::throughWizard<UploadProjectHelper>(
        [&] { Hand::keys(gui(), {QStringLiteral("ctrl+u")}); },
        [&](UploadProjectHelper *wizard) {
            ConfigureNodeChecklistPage *checklist = wizard->module()->checklistPage();
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == checklist; }));
            CardButton *network = checklist->card(ConfigureNetwork);
            CardButton *firmware = checklist->card(UpdateFirmware);
            EXPECT_FALSE(checklist->card(InitialiseSecurity)->isVisible());
            EXPECT_EQ(network->text(), QStringLiteral("The network settings need configuring."));
            // In these cards "checkmark" stands for a task still to do and "checkmark_active" for
            // one that is done.
            EXPECT_TRUE(showsIcon(network, "checkmark") && showsIcon(firmware, "checkmark"))
                << "both pending";
            Hand::click(network);

            // Looked up by type after the click. The test for null comes first, so the wait is not
            // entered without a page.
            auto *page = wizard->findChild<ConfigureDeviceNetworkPage *>();
            ASSERT_TRUE(page && Hand::within([&] { return wizard->currentPage() == page; }))
                << "no login asked";
            const IpConfigurationForm &form = page->addressFields()->form();
            EXPECT_EQ(form.ipAddressEdit->text(), peer) << "the address the controller reports";
            EXPECT_EQ(frameButton(wizard, "finishButton")->text(), QStringLiteral("Commit"));
            typeAddress(form.ipAddressEdit, QStringLiteral("127.0.0.5"));
            // Makes sure that the refusal below is about this address and not about one half
            // typed.
            ASSERT_EQ(form.ipAddressEdit->text(), QStringLiteral("127.0.0.5"));
            // The message runs its own loop inside the press on Commit.
            QString title, text;
            // Taken before the first press on Commit. The refused attempt sends nothing, so the
            // same mark still serves the wait after the second press.
            const size_t before = fake.eventCount();
            // Has to be set up before Commit is pressed, since that press does not return until
            // the message is answered. The function gives no point until the overlay is shown and
            // has a button.
            RealXDrag::ClickWhenShown ok([&]() -> std::optional<QPoint> {
                LumekMessageOverlayDialog *overlay = ShellTest::shownOverlay(wizard);
                if (!overlay || overlay->buttonBox()->buttons().isEmpty())
                    return std::nullopt;
                // The function may be called several times while the message is up; the texts and
                // the picture are taken the first time.
                if (title.isEmpty()) {
                    title = overlay->header()->title();
                    text = overlay->header()->subtitle();
                    Hand::shot(shot("68_upload_network_loopback_refused"));
                }
                QAbstractButton *button = overlay->buttonBox()->buttons().front();
                // The click is made with the real pointer, so the centre of the button is given in
                // screen coordinates.
                return button->mapToGlobal(button->rect().center());
            });
            Hand::press(wizard, "finishButton");
            // The click having been made is not enough: the overlay also has to be gone before the
            // fields are used again.
            ASSERT_TRUE(Hand::within([&] { return ok.clicked() && !ShellTest::shownOverlay(wizard); }))
                << "the message was not answered";
            EXPECT_EQ(title, QStringLiteral("The settings are not valid."));
            EXPECT_EQ(text, QStringLiteral("The IP address is a loopback address."));
            EXPECT_EQ(QApplication::focusWidget(), form.ipAddressEdit) << "the address field focused";
            EXPECT_EQ(wizard->currentPage(), page);
            EXPECT_TRUE(fake.received("udp", NetMessage::ADDRESS_CONFIG).empty()) << "nothing sent";

            // The controller keeps the address it has; the mask is what changes and brings it onto
            // this network.
            typeAddress(form.ipAddressEdit, peer);
            chooseShortListed(form.subnetMaskEdit, QStringLiteral("255.255.255.0"));
            Hand::press(wizard, "finishButton");
            const QByteArray sent =
                NetTest::waitForMessage(fake, "udp", NetMessage::ADDRESS_CONFIG, before, 10000);
            ASSERT_EQ(sent.size(), 46) << "one block over the multicast path, without a login";
            EXPECT_EQ(sent.mid(34, 8).toHex(), QByteArray("0a260002ffffff00"));
            // The page is left without another press, once the controller is seen with its new
            // settings.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == checklist; }, 30000))
                << "back once the controller announces itself on this network";
            EXPECT_EQ(network->text(), QStringLiteral("The network settings have been configured."));
            EXPECT_EQ(firmware->text(), QStringLiteral("The firmware needs updating."));
            EXPECT_TRUE(showsIcon(network, "checkmark_active")) << "done";
            EXPECT_TRUE(showsIcon(firmware, "checkmark")) << "pending";
            // Also shows that the two icons differ as drawn; if they looked the same, the checks
            // above could not tell done from pending.
            EXPECT_FALSE(showsIcon(network, "checkmark"));
            EXPECT_FALSE(frameButton(wizard, "nextButton")->isEnabled()) << "the firmware is still to do";
            Hand::shot(shot("69_upload_checklist_one_done"));
            Hand::press(wizard, "cancelButton");
        });
    EXPECT_TRUE(ended);
    EXPECT_EQ(uploadBegins(), 0u);
}

} // namespace upload_under_x
