// Preparing a controller inside a wizard, against the fake controller in a
// network namespace of the test's own: the network settings as sent (and
// refused by their checks), the firmware transfer with its bad files, the
// outcome page's texts and the preparation module's waits.

#include "shell_test_support.h"

#include "orbisk/helpers/controller/configure_device_network_page.h"
#include "orbisk/helpers/controller/configure_node_checklist_page.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/prepare_controller_helper_module.h"
#include "orbisk/helpers/controller/reload_firmware_page.h"
#include "orbisk/helpers/controller/security_initialisation_page.h"
#include "orbisk/helpers/controller/upload_finished_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/net_message.h"

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"

#include "found_node.h"
#include "network_test_support.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace controller_prepare {

using NetTest::FoundNode;
using NetTest::nodeSpec;
using NetTest::waitUntil;

// A serial no other suite uses: the program's own controller network sees
// this fake too and keeps it for a while after the test.
constexpr const char *S = "5EED02";

// The key is fixed in the constructor, before the fake runs, so it has to name the serial the fake
// is started with. start() therefore defaults to nodeSpec(S). A test that adds its own fields must
// begin from nodeSpec(S) too, or its key would name a controller that is not there.
struct OwnNode : FoundNode
{
    OwnNode() { key = NetTest::controllerKey(S); }
    bool start(const QJsonObject &spec = nodeSpec(S)) { return FoundNode::start(spec); }
};

class Frame : public HelperWidget
{
public:
    Frame() : HelperWidget(nullptr, nullptr) { resize(900, 600); }
};

// Searches from the host's top-level window, so any widget inside that window will do as host.
// findChildren also returns hidden overlays, hence the visibility test. The result is null while
// no message is up.
LumekMessageOverlayDialog *shownOverlay(QWidget *host)
{
    for (auto *overlay : host->window()->findChildren<LumekMessageOverlayDialog *>())
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

// Answers the next message over the host with its first button, noting its
// title and text; gives up after a bounded number of looks.
struct MessageAnswer
{
    QString title;
    QString text;
    // A picture of the window with the message shown, when named.
    const char *shot = nullptr;
    // Arm this before the call that raises the message: the click comes from the event loop while
    // the message is up. With the default of 500 tries there are at most 501 looks 10 ms apart,
    // about five seconds. The host is the timer's context, so destroying it cancels a pending
    // look. The answer itself is captured by address and has to outlive the looks.
    void arm(QWidget *host, int tries = 500)
    {
        QTimer::singleShot(10, host, [this, host, tries] {
            if (LumekMessageOverlayDialog *overlay = shownOverlay(host)) {
                if (shot) {
                    // An EXPECT and not an ASSERT: a picture that cannot be saved is reported, but
                    // the lambda goes on to the click. Returning here would leave the message
                    // unanswered.
                    EXPECT_TRUE(host->window()->grab().save(ShellTest::shotPath(shot)));
                }
                // Title and text are copied before the click, since the click dismisses the
                // message and its header need not be there afterwards.
                title = overlay->header()->title();
                text = overlay->header()->subtitle();
                QTest::mouseClick(overlay->buttonBox()->buttons().value(0), Qt::LeftButton);
            } else if (tries > 0) {
                arm(host, tries - 1);
            }
        });
    }
};

quint32 ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// The page works on the editor's pending copy of the network block, so the tests change or inspect
// that copy through editor->editedConfig() and let the page check and send it.
class NetworkPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Outside the namespace nothing is built and page and editor stay null. Each test body
        // therefore has NETTEST_IN_NAMESPACE as its first statement, ahead of any use of them.
        if (!NetTest::insideNamespace())
            return;
        ASSERT_TRUE(node.start());
        editor = std::make_unique<NodeEditor>(&node.controller);
        editor->setKey(node.key);
        page = new ConfigureDeviceNetworkPage(&frame, editor.get());
        page->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
        frame.addPage(0, page);
        frame.show();
        ASSERT_TRUE(waitUntil([&] { return frame.currentPage() == page; }));
    }

    // Declared first and so destroyed last: the editor refers to this node's controller and has to
    // be gone before it.
    OwnNode node;
    Frame frame;
    std::unique_ptr<NodeEditor> editor;
    ConfigureDeviceNetworkPage *page = nullptr;
};

// An edited address is sent in the controller's own block, its untouched
// flag cleared; without a change Commit stays disabled.
TEST_F(NetworkPageTest, CommitSendsTheEditedBlock)
{
    NETTEST_IN_NAMESPACE();
    EXPECT_FALSE(page->isComplete()) << "no change yet";
    EXPECT_TRUE(editor->editedConfig().flags & NodeNetworkConfig::FLAG_UNTOUCHED);
    // Raising the field's signal stands in for typing the address. It exercises what the page does
    // with a changed address, not the field's own parsing.
    emit page->addressFields()->ipAddressChanged(QHostAddress(QStringLiteral("10.38.0.77")));
    EXPECT_TRUE(page->isComplete());
    EXPECT_FALSE(editor->editedConfig().flags & NodeNetworkConfig::FLAG_UNTOUCHED);
    // Counted before the commit, so the wait below looks at messages sent from here on and cannot
    // be satisfied by an earlier block.
    const size_t before = node.fake.eventCount();
    ASSERT_TRUE(page->canLeave(HelperLeave::Finish));
    const QByteArray sent = NetTest::waitForMessage(node.fake, "tcp", NetMessage::NETWORK_CONFIG, before);
    ASSERT_GE(sent.size(), 24);
    const auto word = [&](int offset) {
        return quint32(uchar(sent[offset])) << 24 | quint32(uchar(sent[offset + 1])) << 16 |
               quint32(uchar(sent[offset + 2])) << 8 | quint32(uchar(sent[offset + 3]));
    };
    EXPECT_EQ(word(12) & NodeNetworkConfig::FLAG_UNTOUCHED, 0u);
    EXPECT_EQ(word(16), ip("10.38.0.77"));
    EXPECT_FALSE(editor->hasEdit()) << "the sent copy is gone";
}

// The checks run in their order and stop at the first failure; a gateway
// outside the subnet becomes the address, 0 passes, DHCP skips them all.
TEST_F(NetworkPageTest, ValidationShowsTheFirstFailedCheck)
{
    NETTEST_IN_NAMESPACE();
    // A row is one set of static settings and the expected verdict. gatewayAfter is read for
    // passing rows alone, so failing rows leave it null.
    struct Row
    {
        const char *address;
        const char *mask;
        const char *gateway;
        const char *text; // null: passes
        const char *gatewayAfter;
    };
    const Row rows[] = {
        {"0.0.0.0", "255.255.255.0", "0.0.0.0", "The IP address is invalid.", nullptr},
        {"127.0.0.5", "255.0.0.0", "0.0.0.0", "The IP address is a loopback address.", nullptr},
        {"10.0.0.5", "255.0.255.0", "0.0.0.0", "The subnet mask is invalid.", nullptr},
        {"10.0.0.5", "255.255.255.255", "0.0.0.0", "The subnet mask is invalid.", nullptr},
        {"10.0.0.5", "0.0.0.0", "0.0.0.0", "The subnet mask is invalid.", nullptr},
        {"10.0.0.0", "255.255.255.0", "0.0.0.0", "The IP address is a local address.", nullptr},
        {"10.0.0.255", "255.255.255.0", "0.0.0.0", "The IP address is a broadcast address.", nullptr},
        {"10.0.0.5", "255.255.255.0", "10.0.0.255", "The default gateway address is invalid.", nullptr},
        {"10.0.0.5", "255.255.255.0", "10.0.0.0", "The default gateway address is invalid.", nullptr},
        {"10.0.0.5", "255.255.255.0", "0.0.0.0", nullptr, "0.0.0.0"},
        {"10.0.0.5", "255.255.255.0", "192.168.1.1", nullptr, "10.0.0.5"},
        {"10.0.0.5", "255.255.0.0", "10.0.7.1", nullptr, "10.0.7.1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.address) + "/" + row.mask + " via " + row.gateway);
        // A reference to the pending copy itself, not to a duplicate. The page may rewrite the
        // gateway in it, so each row sets all three fields again instead of relying on what the
        // row before left.
        NodeNetworkConfig &copy = editor->editedConfig();
        copy.address = ip(row.address);
        copy.netmask = ip(row.mask);
        copy.gateway = ip(row.gateway);
        MessageAnswer answer;
        // Both gateway rows use this name, so the picture that remains is from the later one.
        if (row.text && std::string(row.text) == "The default gateway address is invalid.")
            answer.shot = "network_page_invalid_gateway.png";
        // Armed ahead of validateSettings(), which has to get its answer before it returns, as
        // title and text are read straight after it. Passing rows raise no message and arm
        // nothing; a look left pending would outlive this row's answer.
        if (row.text)
            answer.arm(page);
        const bool valid = page->validateSettings();
        EXPECT_EQ(valid, row.text == nullptr);
        if (row.text) {
            EXPECT_EQ(answer.title, QStringLiteral("The settings are not valid."));
            EXPECT_EQ(answer.text, QString::fromLatin1(row.text));
        } else {
            EXPECT_EQ(copy.gateway, ip(row.gatewayAfter));
        }
    }
    // Invalid statics with DHCP on: no check, the block goes out.
    NodeNetworkConfig &copy = editor->editedConfig();
    // Address 0 is what the first row is refused for, so a commit that still ran the checks would
    // stop on a message here, and no answer is armed for one.
    copy.address = 0;
    copy.flags |= 1;
    const size_t before = node.fake.eventCount();
    EXPECT_TRUE(page->canLeave(HelperLeave::Finish));
    EXPECT_FALSE(NetTest::waitForMessage(node.fake, "tcp", NetMessage::NETWORK_CONFIG, before).isEmpty());
}

// There is no SetUp: each test starts the node itself, because the spec has to name an upload path
// inside this fixture's temporary directory.
class FirmwareTest : public ::testing::Test
{
protected:
    // Each page gets the next free id, as one test adds several to the same frame. The page comes
    // back without a target; the caller sets nodeKey before entering it.
    ReloadFirmwarePage *makePage(const QString &path)
    {
        auto *page = new ReloadFirmwarePage(&frame, &node.controller, path);
        page->setButtonMask(HelperButton::Back | HelperButton::Cancel);
        frame.addPage(next++, page);
        return page;
    }
    // Counts the uploads opened since the fake started, whatever they carried. Zero shows that no
    // transfer was even begun, which is stronger than finding no file written.
    size_t beginsOfFirmware() const
    {
        size_t n = 0;
        for (const QJsonObject &e : node.fake.events())
            n += e.value("event") == QLatin1String("upload_begin") ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the node outlives the frame, whose pages hold a
    // pointer to its controller.
    OwnNode node;
    Frame frame;
    QTemporaryDir dir;
    int next = 0;
};

// A missing, empty or unreadable image is never sent: "not found" and 5.
TEST_F(FirmwareTest, AFileThatCannotBeSentIsNotFound)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject spec = nodeSpec(S);
    spec["upload_path"] = dir.filePath(QStringLiteral("flashed.bin"));
    ASSERT_TRUE(node.start(spec));
    frame.show();
    QFile empty(dir.filePath(QStringLiteral("empty.app")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The three ways to fail: a name that was not created, a file of zero length, and the
    // directory itself, which exists but cannot be read as a file.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.app")), empty.fileName(), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        ReloadFirmwarePage *page = makePage(path);
        page->nodeKey = node.key;
        QSignalSpy complete(page, &AbstractHelperProgressPage::complete);
        MessageAnswer answer;
        // Armed before enter(), so that the message is answered whether it appears inside that
        // call or during the wait after it.
        answer.arm(page);
        page->enter();
        // The page is new in each round, so a 5 here cannot be left over from the path before.
        ASSERT_TRUE(waitUntil([&] { return page->result == 5; }, 20000));
        EXPECT_EQ(answer.title, QStringLiteral("The firmware file was not found."));
        EXPECT_EQ(answer.text, QStringLiteral("Try reinstalling %1").arg(ProductFullName));
        // The line above would hold for whatever the product constant says; this one pins the
        // wording the user reads.
        EXPECT_EQ(answer.text, QStringLiteral("Try reinstalling Tirnel Orbisk"));
    }
    EXPECT_EQ(beginsOfFirmware(), 0u);
}

// A good image is sent and reported with its percentage; a later run that
// cannot start reports 2 again, never the earlier success.
TEST_F(FirmwareTest, AnImageIsSentAndEachRunReportsItsOwnOutcome)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject spec = nodeSpec(S);
    const QString flashed = dir.filePath(QStringLiteral("flashed.bin"));
    spec["upload_path"] = flashed;
    ASSERT_TRUE(node.start(spec));
    frame.show();
    QFile image(dir.filePath(QStringLiteral("wob.app")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    QByteArray bytes(5000, '\0');
    // The values wrap at 256 (i = 37 gives 259, stored as 3) and, 7 being odd, repeat only after
    // 256 bytes. Zero bytes and values above 127 both occur, so a transfer that treats the image
    // as text, or drops a few bytes, fails the comparison below.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    image.write(bytes);
    // Closing writes out what QFile still buffers; the page opens the same path itself and would
    // otherwise find a short image.
    image.close();

    ReloadFirmwarePage *page = makePage(image.fileName());
    page->nodeKey = node.key;
    QSignalSpy complete(page, &AbstractHelperProgressPage::complete);
    page->enter();
    // QSignalSpy::wait counts signals that arrive while it waits. The page must therefore complete
    // from the event loop; a completion emitted inside enter() would not be seen here.
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(page->result, 0);
    EXPECT_EQ(page->header()->subtitle(), QStringLiteral("100% complete"));
    // The page's completion and the fake's end of upload are separate events. The file is read
    // after the second, when the fake has the whole transfer.
    ASSERT_FALSE(node.fake.waitForEvent("upload_end").isEmpty());
    // Expected length is 5016 bytes: 5000 of image and the 16 of the digest.
    QFile got(flashed);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // The image, then its MD5 for the controller to check.
    EXPECT_EQ(got.readAll(), bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Md5));

    // A device that is not there: the transfer does not start.
    page->nodeKey = NetTest::controllerKey("0FF11E");
    complete.clear();
    page->enter();
    ASSERT_TRUE(complete.wait(20000));
    // The result was 0 after the run before, so a 2 here was written by this run.
    EXPECT_EQ(page->result, 2);
    // No key at all: nothing is tried, and that is no success either.
    page->nodeKey = NodeKey();
    // The type is zeroed explicitly, so the key is empty whatever type a default-built NodeKey
    // starts with.
    page->nodeKey.deviceType = 0;
    complete.clear();
    page->enter();
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(page->result, 2);
}

// The node is not started and the watcher gets no key, so no controller is reachable in this test.
// That is why isComplete() is expected to be false for each failing code, even though Next, here
// Retry, is among the buttons.
TEST(UploadFinished, TextsFollowTheCode)
{
    OwnNode node;
    Frame frame;
    NodeWatcher watcher(&node.controller);
    auto *page = new UploadFinishedPage(&frame, &watcher);
    frame.addPage(0, page);
    page->retranslateUi();
    EXPECT_EQ(page->nextText(), QStringLiteral("Retry"));
    EXPECT_EQ(page->header()->title(), QStringLiteral("Upload Failed")) << "code 3 before any result";
    EXPECT_EQ(page->header()->subtitle(), QStringLiteral("There was a remote error."));
    struct Row
    {
        int code;
        const char *title;
        const char *subtitle;
        HelperNavigationMask mask;
    };
    // Codes 1 and 6 share one text. Code 5 has no subtitle; the firmware page reports it after its
    // own message that the file was not found. Code 2 is what that page reports for a transfer
    // that could not start.
    const Row rows[] = {
        {0, "Upload Succeeded", "", HelperButton::Finish},
        {5, "Upload Failed", "", HelperButton::Next | HelperButton::Cancel},
        {1, "Upload Failed", "The upload timed out.", HelperButton::Next | HelperButton::Cancel},
        {6, "Upload Failed", "The upload timed out.", HelperButton::Next | HelperButton::Cancel},
        {2, "Upload Failed", "The connection failed.", HelperButton::Next | HelperButton::Cancel},
        {3, "Upload Failed", "There was a remote error.", HelperButton::Next | HelperButton::Cancel},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        page->setResult(row.code);
        EXPECT_EQ(page->header()->title(), QString::fromLatin1(row.title));
        EXPECT_EQ(page->header()->subtitle(), QString::fromLatin1(row.subtitle));
        EXPECT_EQ(page->buttonMask(), row.mask);
        EXPECT_EQ(page->isComplete(), row.code == 0) << "Retry needs the controller reachable";
    }
}

// The module's eight pages under negative ids; ready without a key; the
// reboot and network waits complete only on an announcement stamped
// strictly after they were armed.
TEST(PrepareModule, PagesIdsAndTheStrictlyLaterAnnouncement)
{
    NETTEST_IN_NAMESPACE();
    OwnNode node;
    NetTest::ManualClock clock;
    // Set before the start, so the times noted for announcements come from this clock and move
    // when the test moves it.
    node.controller.setClock(clock.function());
    ASSERT_TRUE(node.start());
    Frame frame;
    PrepareControllerHelperModule module(&frame, &node.controller);
    EXPECT_TRUE(module.isReady()) << "no key";
    // Index 0 has id -1 and index 7 has id -8, which keeps the module's pages clear of a wizard's
    // own ids counted from 0.
    for (int index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(module.idOf(index).has_value());
        EXPECT_EQ(*module.idOf(index), -1 - index);
    }
    module.setNodeKey(node.key);
    EXPECT_TRUE(module.isReady()) << "a controller on this network and firmware";
    EXPECT_EQ(module.loginPage()->watcher()->key(), node.key);
    EXPECT_EQ(module.firmwarePage()->nodeKey, node.key);
    // Called once the key is set, since the reboot text contains the controller's display name.
    module.retranslate();
    EXPECT_EQ(module.waitPage(PrepareControllerHelperModule::NetworkWaitPage)->text,
              QStringLiteral("Configuring network..."));
    EXPECT_EQ(module.waitPage(PrepareControllerHelperModule::SecurityWaitPage)->text,
              QStringLiteral("Initialising security..."));
    EXPECT_EQ(module.waitPage(PrepareControllerHelperModule::RebootWaitPage)->text,
              QStringLiteral("Waiting for %1 to reboot...").arg(module.editor()->displayName()));
    EXPECT_EQ(module.waitPage(PrepareControllerHelperModule::RebootWaitPage)->detailText,
              QStringLiteral("This might take a little while."));
    EXPECT_EQ(module.firmwarePage()->flags() & HelperPage::NoBackTarget, HelperPage::NoBackTarget);
    EXPECT_EQ(module.loginPage()->flags() & HelperPage::NoBackTarget, HelperPage::NoBackTarget);

    // Arm the network wait from its page's Commit: the page refuses to be
    // left without a change, so the wait is armed and not shown.
    auto *network = frame.findChild<ConfigureDeviceNetworkPage *>();
    ASSERT_NE(network, nullptr);
    // The clock is held at the controller's last announcement, so the wait is armed at exactly
    // that time. If both are 1000, an announcement stamped 1000 must not end the wait, as it may
    // predate the commit; one stamped 1001 must.
    const int64_t stamp = node.controller.nodeInfo(node.key).lastSeen;
    clock.now = stamp;
    // finishHandler() returns the handler and the second pair of parentheses runs it. False means
    // the page is not left, but the handler has armed the wait by then, which the predicate check
    // below confirms.
    EXPECT_FALSE(network->finishHandler()());
    WaitForPredicatePage *wait = module.waitPage(PrepareControllerHelperModule::NetworkWaitPage);
    ASSERT_NE(wait->predicate(), nullptr);
    EXPECT_FALSE(wait->predicate()->evaluate()) << "an announcement of the same millisecond";
    clock.now = stamp + 1;
    // The wait page is not entered and so does not poll; the test evaluates the predicate itself
    // until the fake announces itself under the advanced clock.
    EXPECT_TRUE(waitUntil([&] { return wait->predicate()->evaluate(); }, 30000)) << "the next announcement";
}

// A controller whose security is uninitialised: its card opens the
// security page at once, though a login would otherwise be asked; Commit
// sends the first account, the wait ends when the controller announces
// itself initialised, and the card shows the task done.
TEST(PrepareModule, TheSecurityCardLeadsThroughItsTaskAndBack)
{
    NETTEST_IN_NAMESPACE();
    OwnNode node;
    QJsonObject spec = nodeSpec(S);
    // A list of name and value pairs, here with one pair. The inner array is wrapped in a
    // QJsonValue because bare nested braces can be taken as a copy of the inner array, which would
    // lose one level.
    spec["extra"] = QJsonArray{QJsonValue(QJsonArray{"uninitialised", "yes"})};
    ASSERT_TRUE(node.start(spec));
    Frame frame;
    PrepareControllerHelperModule module(&frame, &node.controller);
    module.setChecklistButtonMask(HelperButton::Next | HelperButton::Cancel);
    module.setNodeKey(node.key);
    module.retranslate();
    frame.show();
    ASSERT_TRUE(module.showChecklist());
    ConfigureNodeChecklistPage *checklist = module.checklistPage();
    ASSERT_EQ(frame.currentPage(), checklist);
    EXPECT_FALSE(module.isReady());
    CardButton *card = checklist->card(InitialiseSecurity);
    // isVisibleTo() asks whether the card would show if the checklist did, so it tests the card's
    // own state and not the window's.
    EXPECT_TRUE(card->isVisibleTo(checklist));
    EXPECT_FALSE(checklist->card(ConfigureNetwork)->isVisibleTo(checklist));
    EXPECT_EQ(card->text(), QStringLiteral("The security needs initialising."));
    EXPECT_TRUE(card->cardStyle.flags & CardStyle::ShowChevron) << "the next task";
    EXPECT_TRUE(card->cardStyle.flags & CardStyle::ShowSubtitle);
    EXPECT_TRUE(frame.grab().save(ShellTest::shotPath("checklist_security_pending.png")));

    QTest::mouseClick(card, Qt::LeftButton);
    // The cast gives null for any other page type, so a login page opened in between fails the
    // check that follows.
    auto *security = qobject_cast<SecurityInitialisationPage *>(frame.currentPage());
    ASSERT_NE(security, nullptr) << "no login before the security page";
    EXPECT_EQ(security->finishText(), QStringLiteral("Commit"));
    QTest::mouseClick(security->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(security->switchControl()->isChecked());
    security->usernameEdit()->lineEdit()->setText(QStringLiteral("owner"));
    security->passwordEdit()->passwordField()->setText(QStringLiteral("secret1"));
    security->passwordEdit()->confirmationField()->setText(QStringLiteral("secret1"));
    EXPECT_TRUE(security->isComplete());
    // Taken before the click, so the wait considers what the commit causes and nothing earlier.
    const size_t before = node.fake.eventCount();
    // Pressing the frame's own button takes the whole path: the page sends the account, the module
    // arms its wait and the wizard moves to the wait page.
    QTest::mouseClick(frame.findChild<QPushButton *>(QStringLiteral("finishButton")), Qt::LeftButton);
    // Gives an empty object if no such event arrives within ten seconds, which the next check
    // turns into a failure.
    const QJsonObject password = node.fake.waitFor(
        [](const QJsonObject &e) { return e.value("event") == QLatin1String("password"); }, 10000, before);
    ASSERT_FALSE(password.isEmpty()) << "the first account was sent";
    EXPECT_EQ(password.value("user").toString(), QStringLiteral("owner"));
    EXPECT_EQ(frame.currentPage(), module.waitPage(PrepareControllerHelperModule::SecurityWaitPage));

    // The controller now answers as initialised.
    spec.remove("extra");
    // Sent after the wait page has been seen. Any earlier, the wait could end before the test had
    // looked at it. The spec is otherwise unchanged, so the fake stays the same controller.
    node.fake.command(spec);
    ASSERT_TRUE(waitUntil([&] { return frame.currentPage() == checklist; }, 30000));
    // Still the pointer fetched before the task: the checklist updates its cards in place.
    EXPECT_EQ(card->text(), QStringLiteral("The security has been initialised."));
    EXPECT_FALSE(card->cardStyle.flags & CardStyle::ShowSubtitle) << "a done card has no description";
    EXPECT_TRUE(module.isReady());
    EXPECT_TRUE(checklist->isComplete());
    EXPECT_TRUE(frame.grab().save(ShellTest::shotPath("checklist_security_done.png")));
}

} // namespace controller_prepare
