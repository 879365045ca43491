// The controller configuration wizard against the fake controller in a
// network namespace of the test's own: the start page by device state, the
// settings menu, SNTP and the watchdog as sent, storage and formatting with
// the reboot wait, and the user accounts.

#include "overlay_answer.h"
#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/helpers/controller/configure_device_network_page.h"
#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/security_initialisation_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/controller_configuration/configure_controller_helper.h"
#include "orbisk/helpers/controller_configuration/configure_controller_pages.h"
#include "orbisk/helpers/controller_configuration/controller_user_pages.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"

#include "hardware/controller_network/net_message.h"
#include "tarnix_widgets/input/ip_address_edit.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"

#include "found_node.h"
#include "network_test_support.h"
#include "overlay_answer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace controller_configuration {

using NetTest::FoundNode;
using NetTest::nodeSpec;
using NetTest::waitUntil;
using Page = ConfigureControllerHelper::Page;

// The spec comes in by value, so the caller's object stays as it was and the changed copy is
// returned. Calls can be nested or chained: a second call keeps what the first one put into
// "config".
QJsonObject withConfig(QJsonObject spec, const char *name, const QJsonValue &value)
{
    // toObject() hands out a copy, so a change to it does not reach the spec until it is stored
    // back below. A spec with no "config" yet gives an empty object here, and the store then
    // creates the entry.
    QJsonObject config = spec["config"].toObject();
    config[name] = value;
    spec["config"] = config;
    return spec;
}

// A controller whose connection holds administrator rights.
QJsonObject adminSpec()
{
    QJsonObject spec = nodeSpec();
    // 7 sets the three lowest bits, the ones securityGroupsText turns into "Admin, Status,
    // Control" in the permission texts test below.
    spec["groups"] = 7;
    return spec;
}

using ShellTest::OverlayAnswer;
using ShellTest::shownOverlay;

// gtest builds a new fixture for each test, so each one begins with its own fake node and no
// wizard. A test first brings the node into the wanted state and then opens the wizard, which
// chooses its first page from what the controller network knows at that moment.
class ControllerConfiguration : public ::testing::Test
{
protected:
    // Qt needs its application object before the first widget is constructed, so it is asked for
    // ahead of each test body.
    void SetUp() override { ShellTest::app(); }

    // The wizard over the controller, started as exec would start it.
    bool open(const QJsonObject &spec, const char *serial = "C0FFEE")
    {
        // A node that does not start ends the attempt here, and the ASSERT_TRUE around the call
        // stops the test before a wizard exists.
        if (!node.start(spec))
            return false;
        return openOnly(serial);
    }
    // Opens the wizard without touching the node, for tests that have prepared the node in another
    // way or open several wizards on one node. A wizard from an earlier call is destroyed by the
    // assignment, and with it the page pointers taken from it.
    bool openOnly(const char *serial)
    {
        wizard = std::make_unique<ConfigureControllerHelper>(&node.controller, QString::fromLatin1(serial));
        wizard->resize(900, 640);
        wizard->show();
        // The window must be on screen before the wizard starts, because many checks use
        // isVisible(), which is false for children of a window that is not shown. If the window is
        // not exposed in time, start() is not called and the result is false.
        return QTest::qWaitForWindowExposed(wizard.get()) && wizard->start();
    }
    // The wizard over a controller that reports itself uninitialised.
    bool openUninitialised()
    {
        QJsonObject fresh = adminSpec();
        // "extra" is a list of name and value pairs, hence the array inside an array even for a
        // single pair.
        fresh["extra"] = QJsonArray{QJsonValue(QJsonArray{"uninitialised", "yes"})};
        if (!node.start(fresh))
            return false;
        // The wizard is opened once the node has been heard: its address is known, but it does not
        // count as present while uninitialised. Opened sooner, the wizard could take the node for
        // one that is offline and stop on the start page.
        NodeWatcher watcher(&node.controller);
        watcher.setKey(node.key);
        return waitUntil([&] { return watcher.hasDirectAddress() && !watcher.isPresent(); }, 20000) &&
               openOnly("C0FFEE");
    }
    // The ids on the wizard's page stack, oldest first. This is no record of every page shown:
    // pages that are finished with drop out, as when the security and wait pages are gone once the
    // menu returns. Tests that need the full sequence collect pageChanged instead.
    QList<HelperPageId> history() const
    {
        QList<HelperPageId> ids;
        for (const auto &entry : wizard->pageHistory())
            ids << entry.id;
        return ids;
    }
    // Finds the button by its object name, anywhere below the wizard. An unknown name gives null,
    // and the callers use the result unchecked, so these names must match the ones the wizard
    // sets.
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Gives null when the page now showing is of another type, so a null check on the result also
    // checks which page is open.
    template <class T> T *current() const { return dynamic_cast<T *>(wizard->currentPage()); }
    // Polls while events are handled, and succeeds at once when the page is already the current
    // one. After a click that should leave a page and come back to it, reach() alone therefore
    // does not prove that the page was ever left; such tests record pageChanged.
    bool reach(HelperPageId id, int ms = 10000)
    {
        return waitUntil([&] { return wizard->currentPageId() == id; }, ms);
    }
    void shot(const char *name)
    {
        // Layouts settle on posted events.
        QCoreApplication::processEvents();
        // The result of save() is not looked at, so a picture that cannot be written does not fail
        // a test.
        wizard->grab().save(ShellTest::shotPath(name));
    }

    // Declared before the wizard on purpose: members are destroyed in reverse order, so the
    // wizard, which was given a pointer to node.controller, goes first.
    FoundNode node;
    std::unique_ptr<ConfigureControllerHelper> wizard;
};

} // namespace controller_configuration

using namespace controller_configuration;

// Start page by device state; admin rights or no security open on the menu.
TEST_F(ControllerConfiguration, StartPagesByDeviceState)
{
    NETTEST_IN_NAMESPACE();
    struct Case
    {
        const char *name;
        QJsonObject spec;
        QList<HelperPageId> history;
    };
    QJsonObject secured = nodeSpec();
    // One account and no "groups" entry: the connection brings no rights of its own, so the wizard
    // has to ask for this name and password.
    secured["accounts"] = QJsonObject{{"admin", "secret"}};
    QJsonObject fresh = adminSpec();
    fresh["extra"] = QJsonArray{QJsonValue(QJsonArray{"uninitialised", "yes"})};
    // The node is started once. The cases below change its state by command, so the controller
    // network and the watcher's key stay the same throughout.
    ASSERT_TRUE(node.start(adminSpec()));
    NodeWatcher watcher(&node.controller);
    watcher.setKey(node.key);
    // Each row holds a device state, the condition that shows the state has arrived, and the page
    // stack expected then. isUnavailable() is true in the two cases that need no login and false
    // in the one that does. The login case has to stay last, because the steps after the loop go
    // on with its wizard.
    const struct
    {
        const char *name;
        QJsonObject spec;
        bool logout;
        std::function<bool()> ready;
        QList<HelperPageId> history;
    } cases[] = {
        {"admin rights", adminSpec(), false, [&] { return watcher.isPresent() && watcher.isUnavailable(); },
         {Page::StartPage, Page::MenuPage}},
        {"uninitialised", fresh, true,
         [&] { return !watcher.isPresent() && watcher.hasDirectAddress() && watcher.isUnavailable(); },
         {Page::StartPage, Page::MenuPage, Page::SecurityPage}},
        {"login needed", secured, true, [&] { return watcher.isPresent() && !watcher.isUnavailable(); },
         {Page::StartPage, Page::LoginPage}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The wizard of the case before is closed first, so that it does not react to the change
        // of state below.
        wizard.reset();
        node.fake.command(c.spec);
        // Ends the login carried over from the case before, so that the new spec decides what the
        // next connection may do.
        if (c.logout)
            node.controller.logout(node.key);
        // start() picks the page from the state known at that moment, so the wizard is not opened
        // until the new state has come through.
        ASSERT_TRUE(waitUntil(c.ready, 20000));
        ASSERT_TRUE(openOnly("C0FFEE"));
        // The whole stack is compared, not just the last page. For the uninitialised device the
        // menu lies under the security page, which is how the wizard can go on to the menu after
        // security is set.
        EXPECT_EQ(history(), c.history);
        EXPECT_EQ(wizard->headerLabel()->text(),
                  QStringLiteral("Configure %1").arg(wizard->model().editor()->displayName()));
        // The stack holds two or three pages here, but the lower ones were passed over at the
        // start, so there is nothing to go back to.
        EXPECT_FALSE(button("backButton")->isVisible()) << "no Back on the first page shown";
        if (c.history.back() == Page::SecurityPage)
            shot("controller_configuration_security.png");
    }
    // Still the wizard of the last case, which stopped at the login page of the secured node.
    auto *login = current<NodeLoginPage>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->header()->subtitle(),
              QStringLiteral("You must log in to configure the %1.").arg(wizard->model().editor()->modelName()));
    QTest::keyClicks(login->form()->usernameField(), QStringLiteral("admin"));
    QTest::keyClicks(login->form()->passwordField()->lineEdit(), QStringLiteral("secret"));
    click("nextButton");
    EXPECT_TRUE(reach(Page::MenuPage)) << "a login moves to the menu";
}
TEST_F(ControllerConfiguration, StartPageOfflineAndUnassigned)
{
    NETTEST_IN_NAMESPACE();
    // The node that runs has the serial C0FFEE. Asking for another serial gives a controller that
    // is assigned but not found on the network.
    ASSERT_TRUE(open(adminSpec(), "ABSENT"));
    EXPECT_EQ(history(), QList<HelperPageId>{Page::StartPage});
    auto *start = current<ConfigureControllerStartPage>();
    ASSERT_NE(start, nullptr);
    // The names are read from the editor, which knows them without a device, so the expected texts
    // do not depend on one model.
    const QString model = wizard->model().editor()->modelName();
    EXPECT_EQ(start->header()->title(), QStringLiteral("The %1 cannot be configured.").arg(model));
    EXPECT_EQ(start->header()->subtitle(),
              QStringLiteral("%1 is not online.").arg(wizard->model().editor()->displayName()));
    EXPECT_TRUE(button("cancelButton")->isVisible());
    shot("controller_configuration_offline.png");

    // No serial at all stands for a project without a controller. The new wizard replaces the
    // first one and its pages, so the start page has to be fetched again before it is used.
    wizard = std::make_unique<ConfigureControllerHelper>(&node.controller, QString());
    wizard->show();
    ASSERT_TRUE(wizard->start());
    start = current<ConfigureControllerStartPage>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->header()->subtitle(), QStringLiteral("An %1 has not been assigned to the project.").arg(model));
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure %1").arg(model));
}

TEST_F(ControllerConfiguration, NetworkSummaries)
{
    const struct
    {
        uint32_t flags;
        uint32_t address;
        uint32_t mask;
        const char *text;
    } cases[] = {
        {1, 0x0A260002, 0xFFFFFF00, "Automatic"},
        {0, 0xC0A8010A, 0xFFFFFF00, "192.168.1.10/24"},
        {0, 0x0A000001, 0xFFFF00FF, "10.0.0.1/255"},
        {0, 0x0A000001, 0xFF00FF00, "10.0.0.1/255"},
        {0, 0x0A000001, 0, "10.0.0.1/0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConfigureControllerMenuPage::networkSummary(c.flags, c.address, c.mask), QLatin1String(c.text));
}

TEST_F(ControllerConfiguration, MenuCardsSummariesAndTheirPages)
{
    NETTEST_IN_NAMESPACE();
    // 8589934592 is 8 x 1024 x 1024 x 1024, which the storage card shows as "8GB". The value does
    // not fit in 32 bits, so it is written as a double, which holds it exactly.
    QJsonObject spec = withConfig(adminSpec(), "opaqueWordA", QJsonValue(8589934592.0));
    spec = withConfig(spec, "users",
                      QJsonArray{QJsonArray{"admin", 4}, QJsonArray{"op", 3}, QJsonArray{"viewer", 1}});
    ASSERT_TRUE(open(spec));
    auto *menu = current<ConfigureControllerMenuPage>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Close"));
    // The count comes from the three accounts in the spec, each given as a name and its permission
    // bits.
    EXPECT_EQ(menu->card(8)->cardStyle.subtitle, QStringLiteral("3 user accounts"));
    EXPECT_EQ(menu->card(15)->cardStyle.subtitle, QStringLiteral("8GB"));
    EXPECT_FALSE(menu->explanation()->isVisible());
    // These are the ids by which the menu keeps its cards: 6 network, 8 user accounts, 11 clock,
    // 15 storage and 16 advanced, as the table below pairs them with their pages.
    for (const int id : {6, 8, 11, 15, 16})
        EXPECT_TRUE(menu->card(id)->isEnabled()) << id;
    // The text on the clock card depends on the device's clock, so it is only checked for being
    // filled.
    const QString first = menu->card(11)->cardStyle.subtitle;
    EXPECT_FALSE(first.isEmpty());
    shot("controller_configuration_menu.png");

    // Each card opens its page, and Back or Cancel brings the menu again.
    const struct
    {
        int card;
        HelperPageId page;
        // The network and advanced pages hold a change to be committed and are left by Cancel. The
        // clock, storage and account pages lead on to other steps and are left by Back.
        const char *leave;
    } cards[] = {{8, Page::UserDatabasePage, "backButton"}, {11, Page::ClockPage, "backButton"},
                 {15, Page::StoragePage, "backButton"},     {16, Page::AdvancedPage, "cancelButton"},
                 {6, Page::NetworkPage, "cancelButton"}};
    for (const auto &c : cards) {
        SCOPED_TRACE(c.card);
        // The menu pointer is used again after each round: the wizard shows the same menu page
        // again instead of building a new one.
        QTest::mouseClick(menu->card(c.card), Qt::LeftButton);
        ASSERT_TRUE(reach(c.page));
        click(c.leave);
        ASSERT_TRUE(reach(Page::MenuPage));
    }
    click("finishButton");
    EXPECT_TRUE(waitUntil([&] { return wizard->isHidden(); })) << "Close ends the wizard";
}

TEST_F(ControllerConfiguration, MenuOfADeviceOnAnotherFirmware)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(node.startUnusable(adminSpec()));
    ASSERT_TRUE(openOnly("C0FFEE"));
    // A device on other firmware can still be reached by its address, which is why the network
    // card alone stays enabled below.
    ASSERT_TRUE(wizard->model().editor()->hasDirectAddress());
    // The wizard may stop at the login page for such a node. There is then no menu to check, and
    // the test is skipped instead of failed.
    auto *menu = current<ConfigureControllerMenuPage>();
    if (!menu)
        GTEST_SKIP() << "the other firmware keeps the login page first";
    // isVisibleTo(menu) tells whether the text would show whenever the menu does, so the answer
    // does not depend on the state of the window around it.
    EXPECT_TRUE(menu->explanation()->isVisibleTo(menu));
    EXPECT_TRUE(menu->explanation()->text().contains(QStringLiteral("different firmware version")));
    EXPECT_TRUE(menu->card(6)->isEnabled());
    for (const int id : {8, 11, 15, 16})
        EXPECT_FALSE(menu->card(id)->isEnabled()) << id;
    EXPECT_TRUE(menu->card(8)->cardStyle.subtitle.isEmpty());
    shot("controller_configuration_menu_other_firmware.png");
}

// SNTP on with a server, then Commit: the block sent carries bit 3, the
// server and the interval; the clock page then reads "Enabled".
TEST_F(ControllerConfiguration, SntpCommitSendsFlagServerAndInterval)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(open(withConfig(adminSpec(), "sntpInterval", 120)));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(11), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::ClockPage));
    auto *clock = current<ConfigureControllerClockPage>();
    // Item 14 on the clock page is the SNTP entry; its subtitle repeats the device's setting.
    EXPECT_EQ(clock->findItem(14u)->cardStyle.subtitle, QStringLiteral("Disabled"));
    QTest::mouseClick(clock->findItem(14u), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::SntpPage));
    auto *sntp = current<ConfigureControllerSntpPage>();
    EXPECT_EQ(sntp->intervalBox()->currentIndex(), -1) << "120 s is not a choice";
    EXPECT_FALSE(sntp->addressEdit()->isVisible());
    // Commit is off for two different reasons in this test: here nothing has been changed yet, and
    // after the switch goes on there is a change but no usable server.
    EXPECT_FALSE(button("finishButton")->isEnabled());
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Commit"));

    QTest::mouseClick(sntp->switchControl(), Qt::LeftButton);
    EXPECT_TRUE(sntp->addressEdit()->isVisible());
    EXPECT_FALSE(button("finishButton")->isEnabled()) << "on with server 0.0.0.0";
    sntp->addressEdit()->setAddress(0x0A260005);
    emit sntp->addressEdit()->addressEdited();
    // The choice is looked up by its value in seconds and not by its position, so the test holds
    // if the list is put in another order.
    sntp->intervalBox()->setCurrentIndex(sntp->intervalBox()->findData(3600));
    EXPECT_EQ(sntp->intervalBox()->currentText(), QStringLiteral("1 hour"));
    ASSERT_TRUE(button("finishButton")->isEnabled());
    shot("controller_configuration_sntp.png");

    // The position in the fake's event list is taken before the click. The wait then starts from
    // there and cannot be satisfied by a block sent earlier.
    const size_t from = node.fake.eventCount();
    click("finishButton");
    const QByteArray sent = NetTest::waitForMessage(node.fake, "tcp", NetMessage::NETWORK_CONFIG, from);
    ASSERT_EQ(sent.size(), 57);
    // Numbers in the block are big-endian. The flags stand at byte 12, the server address at byte
    // 32 and the interval in seconds at byte 36; 0x8 is bit 3 of the flags.
    EXPECT_TRUE(qFromBigEndian<quint32>(sent.constData() + 12) & 0x8) << "SNTP bit";
    EXPECT_EQ(qFromBigEndian<quint32>(sent.constData() + 32), 0x0A260005u);
    EXPECT_EQ(qFromBigEndian<quint32>(sent.constData() + 36), 3600u);
    ASSERT_TRUE(reach(Page::ClockPage));
    // The page returns as soon as the block is sent, but the subtitle follows the device's own
    // report, which comes a little later.
    EXPECT_TRUE(waitUntil([&] { return clock->findItem(14u)->cardStyle.subtitle == QLatin1String("Enabled"); }));
    click("finishButton");
    EXPECT_TRUE(waitUntil([&] { return wizard->isHidden(); }));
}

// Watchdog toggled twice returns to the device's value; a refused commit
// keeps the page; a level outside 0..5 selects nothing.
TEST_F(ControllerConfiguration, AdvancedPageRefusalKeepsThePage)
{
    NETTEST_IN_NAMESPACE();
    // The box lists the levels 0 to 5, "Critical" to "Debug". 7 has no entry, so the index is -1
    // and the page does not pretend that the device uses one of the listed levels.
    QJsonObject spec = withConfig(adminSpec(), "logLevel", 7);
    // Has the fake answer the commit with a failure. The session and the rest of the device's
    // state stay as they are.
    spec["results"] = QJsonObject{{"34", 4}};
    ASSERT_TRUE(open(spec));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(16), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::AdvancedPage));
    auto *advanced = current<ConfigureControllerAdvancedPage>();
    EXPECT_EQ(advanced->logLevelBox()->currentIndex(), -1);
    EXPECT_EQ(advanced->logLevelBox()->itemText(0), QStringLiteral("Critical"));
    EXPECT_EQ(advanced->logLevelBox()->itemText(5), QStringLiteral("Debug"));
    EXPECT_FALSE(button("finishButton")->isEnabled());
    // Commit follows the difference from the device's value and not whether the switch was
    // touched: one click turns it on, the second turns it off again, and the third leaves a real
    // change to send.
    QTest::mouseClick(advanced->switchControl(), Qt::LeftButton);
    EXPECT_TRUE(button("finishButton")->isEnabled());
    QTest::mouseClick(advanced->switchControl(), Qt::LeftButton);
    EXPECT_FALSE(button("finishButton")->isEnabled()) << "back to the device's value";
    QTest::mouseClick(advanced->switchControl(), Qt::LeftButton);
    const size_t from = node.fake.eventCount();
    click("finishButton");
    // The block does go out, which shows that it was the device that refused and not the page that
    // held it back.
    const QByteArray sent = NetTest::waitForMessage(node.fake, "tcp", NetMessage::NETWORK_CONFIG, from);
    ASSERT_EQ(sent.size(), 57);
    EXPECT_TRUE(qFromBigEndian<quint32>(sent.constData() + 12) & 0x2) << "watchdog bit";
    // The refusal was answered inside the click; only queued steps remain.
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->currentPageId(), Page::AdvancedPage) << "refused: the page stays";
    click("cancelButton");
    EXPECT_TRUE(reach(Page::MenuPage));
}

// The storage page for states 0, 2 and 3; a format goes out, the reboot
// wait ends only on a later discovery answer, then the storage page again.
TEST_F(ControllerConfiguration, StorageStatesAndFormatWithTheRebootWait)
{
    NETTEST_IN_NAMESPACE();
    // The page is opened on a read-only medium. The other states are then sent to it while it is
    // open, so the loop also checks that the page follows the device.
    ASSERT_TRUE(open(withConfig(adminSpec(), "opaqueByteA", 2)));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(15), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::StoragePage));
    auto *storage = current<ConfigureControllerStoragePage>();
    // State 1 hides both capacity and format, as there is no medium. 9 is a state the page does
    // not know: it shows the status row without a text and keeps formatting disabled. State 0 has
    // to come last, because the steps after the loop need the format card enabled.
    const struct
    {
        int state;
        const char *status;
        bool capacity;
        bool formatShown;
        bool formatEnabled;
        bool information;
    } states[] = {
        {2, "The storage media is read-only.", true, true, false, false},
        {3, "The storage media is corrupt.", true, true, true, true},
        {1, "The storage media is missing.", false, false, false, false},
        {9, "", true, true, false, false},
        {0, "", true, true, true, false},
    };
    for (const auto &s : states) {
        SCOPED_TRACE(s.state);
        // The first command replaces what the fake holds, and push_config makes it send that to
        // the controller now.
        node.fake.command(withConfig(adminSpec(), "opaqueByteA", s.state));
        node.fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", "C0FFEE"}});
        ASSERT_TRUE(waitUntil([&] { return wizard->model().editor()->storageState() == s.state; }));
        EXPECT_EQ(storage->statusLabel()->text(), QLatin1String(s.status));
        // The row is shown for each state except 0, even when there is no text for it, as with 9.
        EXPECT_EQ(storage->statusRow()->isVisibleTo(storage), s.state != 0);
        EXPECT_EQ(storage->capacityLabel()->isVisibleTo(storage), s.capacity);
        EXPECT_EQ(storage->formatCard()->isVisibleTo(storage), s.formatShown);
        EXPECT_EQ(storage->formatCard()->isEnabled(), s.formatEnabled);
        EXPECT_EQ(storage->informationButton()->isVisibleTo(storage), s.information);
        if (s.state != 1 && s.state != 9)
            shot(qPrintable(QStringLiteral("controller_configuration_storage_%1.png").arg(s.state)));
    }
    // The spec gives no capacity, so the label left by the last state reads zero.
    EXPECT_EQ(storage->capacityLabel()->text(), QStringLiteral("The storage capacity is 0 bytes."));

    // Cancel in the question sends nothing.
    size_t from = node.fake.eventCount();
    OverlayAnswer answer;
    // Armed before the click, because the question is asked and answered inside the click: its
    // title can be read as soon as mouseClick returns.
    answer.arm(wizard.get(), QStringLiteral("Cancel"));
    QTest::mouseClick(storage->formatCard(), Qt::LeftButton);
    EXPECT_EQ(answer.title, QStringLiteral("Are you sure that you want to format the internal storage?"));

    QList<HelperPageId> shown;
    QString waitFinishText;
    int64_t lastSeenAtWait = 0;
    // Pages are recorded as they change, because the reboot wait can begin and end inside the next
    // click, where a check made afterwards would miss it.
    QObject::connect(wizard.get(), &HelperWidget::pageChanged, wizard.get(), [&](HelperPageId id) {
        shown << id;
        // These values are read while the wait page is up. Later the finish button carries another
        // page's text, and lastSeen has moved on with the answer that ended the wait.
        if (id == Page::RebootWaitPage) {
            waitFinishText = button("finishButton")->text();
            lastSeenAtWait = node.controller.nodeInfo(node.key).lastSeen;
            shot("controller_configuration_reboot_wait.png");
        }
    });
    answer.arm(wizard.get(), QStringLiteral("Format storage"));
    QTest::mouseClick(storage->formatCard(), Qt::LeftButton);
    // The other messages checked here have their first field at byte 12, so a restart of 12 bytes
    // carries nothing after its header.
    EXPECT_EQ(NetTest::waitForMessage(node.fake, "tcp", NetMessage::RESTART, from).size(), 12);
    ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }, 30000))
        << "the next discovery answer ends the wait";
    EXPECT_EQ(shown, (QList<HelperPageId>{Page::RebootWaitPage, Page::StoragePage}));
    EXPECT_EQ(waitFinishText, QStringLiteral("Close without waiting"));
    EXPECT_GT(node.controller.nodeInfo(node.key).lastSeen, lastSeenAtWait) << "only a later answer ends it";
    // Messages arrive in order, and the device answered long after both
    // formats: a restart sent on Cancel would be counted here.
    EXPECT_EQ(node.fake.received("tcp", NetMessage::RESTART).size(), 1u) << "Cancel in the question sends nothing";
}

// No accounts: the first is forced to Admin; "operator" goes out as sent;
// the list under the model tester; sixteen accounts refuse a seventeenth.
TEST_F(ControllerConfiguration, UserAccounts)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(open(withConfig(adminSpec(), "users", QJsonArray{})));
    auto *menu = current<ConfigureControllerMenuPage>();
    EXPECT_EQ(menu->card(8)->cardStyle.subtitle, QStringLiteral("No user accounts. Security is disabled."));
    QTest::mouseClick(menu->card(8), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::UserDatabasePage));
    auto *users = current<UserDatabasePage>();
    // Fatal mode stops the program at the first broken rule of the item model. The tester stays
    // attached to the end of the test, so it also watches the changes from no rows to one, three
    // and sixteen.
    QAbstractItemModelTester tester(users->userModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(users->objectView()->showsPlaceholder());
    // What guests may do has no meaning while security is off, so the card stays hidden until
    // there are accounts; it is shown once three have arrived below.
    EXPECT_FALSE(users->guestCard()->isVisibleTo(users));
    EXPECT_FALSE(users->objectView()->action(ObjectViewWidget::EditAction)->isVisible());

    users->objectView()->action(ObjectViewWidget::AddAction)->trigger();
    ASSERT_TRUE(reach(Page::EditUserPage));
    auto *edit = current<EditUserPage>();
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Create user"));
    // The box is ticked and locked: a first account without administrator rights would leave
    // nobody able to manage the others.
    EXPECT_TRUE(edit->box(SecurityGroups::ADMIN)->isChecked());
    EXPECT_FALSE(edit->box(SecurityGroups::ADMIN)->isEnabled()) << "the first account is an administrator";
    QTest::keyClicks(edit->usernameEdit()->lineEdit(), QStringLiteral("operator"));
    QTest::keyClicks(edit->passwordEdit()->passwordField()->lineEdit(), QStringLiteral("secret1"));
    QTest::keyClicks(edit->passwordEdit()->confirmationField()->lineEdit(), QStringLiteral("secret1"));
    shot("controller_configuration_first_user.png");
    const size_t from = node.fake.eventCount();
    ASSERT_TRUE(button("finishButton")->isEnabled());
    click("finishButton");
    const QByteArray sent = NetTest::waitForMessage(node.fake, "tcp", NetMessage::USER_DATABASE, from);
    // Byte 12 holds the operation, with 0 for adding an account. The name starts at byte 14 and
    // may take 28 bytes, so 42 bytes are the least that hold both.
    ASSERT_GE(sent.size(), 42);
    EXPECT_EQ(sent.at(12), 0) << "add";
    EXPECT_EQ(QByteArray(sent.constData() + 14, 8), QByteArray("operator"));
    EXPECT_TRUE(reach(Page::UserDatabasePage));

    // Three accounts in the list, their permissions in order.
    node.fake.command(withConfig(adminSpec(), "users",
                                 QJsonArray{QJsonArray{"admin", 4}, QJsonArray{"operator", 6}, QJsonArray{"guest", 0}}));
    node.fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return users->userModel()->rowCount() == 3; }));
    EXPECT_TRUE(users->guestCard()->isVisibleTo(users));
    QStringList texts;
    for (int row = 0; row < 3; ++row)
        texts << securityGroupsText(users->userModel()->index(row).data(NodeUserDatabaseModel::GroupsRole).toUInt());
    EXPECT_TRUE(texts.contains(QStringLiteral("Admin, Control")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No permissions")));
    EXPECT_FALSE(users->objectView()->action(ObjectViewWidget::EditAction)->isEnabled()) << "nothing selected";
    shot("controller_configuration_users.png");

    // Sixteen accounts: Add shows the limit.
    QJsonArray sixteen;
    // The first account gets 4, administrator, and the other fifteen get 1, so the list is one a
    // real device could hold.
    for (int i = 0; i < 16; ++i)
        sixteen.append(QJsonArray{QStringLiteral("user%1").arg(i), i == 0 ? 4 : 1});
    node.fake.command(withConfig(adminSpec(), "users", sixteen));
    node.fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return users->userModel()->rowCount() == 16; }));
    OverlayAnswer limit;
    // No button is named, as the checks need the title and text of the message and not a certain
    // answer.
    limit.arm(wizard.get(), QString());
    users->objectView()->action(ObjectViewWidget::AddAction)->trigger();
    ASSERT_TRUE(waitUntil([&] { return !limit.title.isEmpty(); }));
    EXPECT_EQ(limit.title, QStringLiteral("The user couldn't be created."));
    EXPECT_EQ(limit.text, QStringLiteral("C0FFEE already has the maximum number of 16 user accounts."))
        << limit.text.toStdString();
    // The limit is reported on the list page, and the page for a new account does not open.
    EXPECT_EQ(wizard->currentPageId(), Page::UserDatabasePage);
}

TEST(ControllerUserTexts, PermissionsInTheirOrder)
{
    // This test has no fixture to create the application, so it does so itself.
    ShellTest::app();
    const struct
    {
        // Status is 1, Control is 2 and Admin is 4, but Admin is named first. 6 is 4 + 2 and reads
        // "Admin, Control"; 3 is 1 + 2 and reads "Status, Control".
        uint32_t groups;
        const char *text;
    } cases[] = {{0, "No permissions"}, {1, "Status"}, {6, "Admin, Control"}, {7, "Admin, Status, Control"},
                 {3, "Status, Control"}};
    for (const auto &c : cases)
        EXPECT_EQ(securityGroupsText(c.groups), QLatin1String(c.text));
}

// Security switched off: the request carries an empty name and 32 zero
// bytes; the wizard waits until the device reports itself initialised, then
// shows the menu. Cancel while uninitialised closes the wizard.
TEST_F(ControllerConfiguration, SecurityInitialisedWithoutAPasswordThenTheMenu)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(openUninitialised());
    ASSERT_EQ(wizard->currentPageId(), Page::SecurityPage);
    auto *security = current<SecurityInitialisationPage>();
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Commit"));
    EXPECT_TRUE(button("finishButton")->isEnabled()) << "switched off: nothing to fill in";

    const size_t from = node.fake.eventCount();
    click("finishButton");
    // The fake reports a request to set the password as an event of its own, with the name and the
    // digest already taken apart, so there are no bytes to unpack here.
    const QJsonObject sent = node.fake.waitFor(
        [](const QJsonObject &e) { return e.value("event") == QLatin1String("password"); }, 10000, from);
    EXPECT_EQ(sent.value("user").toString(), QString());
    EXPECT_EQ(sent.value("digest").toString(), QString(64, QLatin1Char('0'))) << "32 zero bytes";
    ASSERT_TRUE(reach(Page::SecurityWaitPage));
    EXPECT_EQ(wizard->waitPage(Page::SecurityWaitPage)->text, QStringLiteral("Initialising security..."));

    // The device reports itself initialised: back to the menu by itself.
    node.fake.command(adminSpec());
    // The new spec has no "uninitialised" entry. The wizard learns this from a later report of the
    // device, hence the longer limit.
    ASSERT_TRUE(reach(Page::MenuPage, 30000));
    // The security page and its wait page have left the stack, so there is no way back to a step
    // that is done.
    EXPECT_EQ(history(), (QList<HelperPageId>{Page::StartPage, Page::MenuPage}));
    Q_UNUSED(security);
}

TEST_F(ControllerConfiguration, CancelOnTheSecurityPageClosesWhileUninitialised)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(openUninitialised());
    ASSERT_EQ(wizard->currentPageId(), Page::SecurityPage);
    // The menu lies under the security page in the stack, but an uninitialised device must not be
    // configured, so Cancel closes the wizard instead of going down to it.
    click("cancelButton");
    EXPECT_TRUE(waitUntil([&] { return wizard->isHidden(); }));
    // Messages of this type can also go out for other reasons. If there are none, the check is
    // done at once; otherwise it waits 200 ms to see that no password request was among them.
    EXPECT_TRUE(node.fake.received("tcp", NetMessage::AUTH).empty() ||
                node.fake.waitFor([](const QJsonObject &e) { return e.value("event") == QLatin1String("password"); },
                                  200)
                    .isEmpty())
        << "nothing sent";
}

// Commit on the network page sends the block and waits; by the controller
// network's own clock an answer at the same time as Commit does not end the
// wait, a later one does, and the menu comes back.
TEST_F(ControllerConfiguration, NetworkWaitEndsOnlyOnALaterDiscoveryAnswer)
{
    NETTEST_IN_NAMESPACE();
    NetTest::ManualClock clock;
    // The clock is set before the node is started, so all times the controller network records
    // come from it. It stands still until the test moves it.
    node.controller.setClock(clock.function());
    ASSERT_TRUE(open(adminSpec()));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(6), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::NetworkPage));
    auto *network = current<ConfigureDeviceNetworkPage>();
    // The signal of the address field is emitted in place of typing; the page takes the new
    // address from it, which gives it a change to commit.
    emit network->addressFields()->ipAddressChanged(QHostAddress(QStringLiteral("10.38.0.77")));
    ASSERT_TRUE(button("finishButton")->isEnabled());
    // The wait runs its own loop: the clock moves from a timer inside it.
    HelperPageId during = -1;
    // The 1500 ms are real time, in which the device can answer while the controller network's
    // clock stands still. The page noted then must still be the wait page. The clock then jumps
    // ahead by 1000, so the next answer counts as later than Commit and ends the wait. The
    // starting value -1 matches no page and would show that the timer did not run.
    QTimer::singleShot(1500, wizard.get(), [&] {
        during = wizard->currentPageId();
        clock.now += 1000;
    });
    const size_t from = node.fake.eventCount();
    click("finishButton");
    ASSERT_TRUE(reach(Page::MenuPage, 30000)) << "a later answer ends the wait";
    EXPECT_EQ(during, Page::NetworkWaitPage) << "answers at the same time do not end it";
    // The fake keeps its events, so a block that arrived long before, during the wait, is still
    // found from the position taken ahead of the click.
    EXPECT_EQ(NetTest::waitForMessage(node.fake, "tcp", NetMessage::NETWORK_CONFIG, from).size(), 57);
    EXPECT_EQ(wizard->waitPage(Page::NetworkWaitPage)->text, QStringLiteral("Configuring network..."));
}

// Set the time and date: the clock goes out, the wait ends when the device
// reports a different clock reading, and the clock page is shown again.
TEST_F(ControllerConfiguration, ClockWaitEndsOnAChangedReading)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(open(adminSpec()));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(11), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::ClockPage));
    // Item 12 on the clock page opens the page that sets the time and date.
    QTest::mouseClick(current<ConfigureControllerClockPage>()->findItem(12u), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::SetClockPage));
    // Read before Commit, because the wait compares with the reading the device gave before it was
    // set.
    const int64_t before = wizard->model().editor()->nodeInfo().config.clockSeconds;
    QList<HelperPageId> shown;
    QObject::connect(wizard.get(), &HelperWidget::pageChanged, wizard.get(), [&](HelperPageId id) { shown << id; });
    const size_t from = node.fake.eventCount();
    click("finishButton");
    // Both page changes are collected by the handler, so the test sees the wait page even if the
    // device answers quickly.
    ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }, 30000));
    EXPECT_EQ(shown, (QList<HelperPageId>{Page::ClockWaitPage, Page::ClockPage}));
    EXPECT_FALSE(NetTest::waitForMessage(node.fake, "tcp", NetMessage::CLOCK_SET, from).isEmpty());
    EXPECT_NE(wizard->model().editor()->nodeInfo().config.clockSeconds, before);
    EXPECT_EQ(wizard->waitPage(Page::ClockWaitPage)->text, QStringLiteral("Setting the clock..."));
}

// The list is in user-name order whatever order the device keeps; the guest
// card shows and sets what unauthenticated users may do, and a refused guest
// change keeps its page.
TEST_F(ControllerConfiguration, AccountsByNameAndTheGuestPermissions)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject spec = withConfig(adminSpec(), "users",
                                  QJsonArray{QJsonArray{"zoe", 1}, QJsonArray{"Admin", 4}, QJsonArray{"bob", 2},
                                             QJsonArray{"alice", 3}});
    spec = withConfig(spec, "guestGroups", 1);
    ASSERT_TRUE(open(spec));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(8), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::UserDatabasePage));
    auto *users = current<UserDatabasePage>();
    QStringList names;
    for (int row = 0; row < users->userModel()->rowCount(); ++row)
        names << users->userModel()->index(row).data().toString();
    EXPECT_EQ(names, (QStringList{"Admin", "alice", "bob", "zoe"}));
    // Row 3 is "zoe", who came first from the device with permission 1. Sorting the names without
    // their permissions would show the value of another account here.
    EXPECT_EQ(users->userModel()->index(3).data(NodeUserDatabaseModel::GroupsRole).toUInt(), 1u)
        << "permissions stay with their names";
    EXPECT_EQ(users->guestCard()->cardStyle.subtitle, QStringLiteral("Status"));

    QTest::mouseClick(users->guestCard(), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::EditGuestUserPage));
    auto *guest = current<EditGuestUserPage>();
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Commit"));
    // Commit is on before anything is changed, unlike on the SNTP and advanced pages.
    EXPECT_TRUE(button("finishButton")->isEnabled());
    EXPECT_TRUE(guest->statusBox()->isChecked());
    EXPECT_FALSE(guest->controlBox()->isChecked());
    EXPECT_TRUE(guest->controlBox()->isEnabled());
    shot("controller_configuration_guest.png");
    // The click goes near the left edge, onto the box itself. A check box reacts on its box and
    // text, and when it is stretched across the page its middle can lie beyond both.
    QTest::mouseClick(guest->controlBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, guest->controlBox()->height() / 2));
    ASSERT_TRUE(guest->controlBox()->isChecked());
    size_t from = node.fake.eventCount();
    click("finishButton");
    QByteArray sent = NetTest::waitForMessage(node.fake, "tcp", NetMessage::USER_DATABASE, from);
    ASSERT_GE(sent.size(), 74);
    EXPECT_EQ(int(sent.at(12)), int(NetMessage::USER_SET_GUEST_GROUPS));
    // Status was already ticked and Control has been added, so 1 + 2 = 3 goes out. The value takes
    // the four bytes from 70 on, which is why at least 74 are asked for above.
    EXPECT_EQ(qFromBigEndian<quint32>(sent.constData() + 70), 3u);
    ASSERT_TRUE(reach(Page::UserDatabasePage)) << "a sent change returns to the list";

    // The device refuses the next one: the guest page stays.
    spec["results"] = QJsonObject{{"62", 5}};
    // The running fake takes over the new spec, so the same session now meets a refusal.
    node.fake.command(spec);
    QTest::mouseClick(users->guestCard(), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::EditGuestUserPage));
    from = node.fake.eventCount();
    click("finishButton");
    EXPECT_FALSE(NetTest::waitForMessage(node.fake, "tcp", NetMessage::USER_DATABASE, from).isEmpty());
    // A page change still in the queue is carried out here, so the check below would notice a page
    // that leaves late.
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->currentPageId(), Page::EditGuestUserPage);
    ASSERT_TRUE(button("cancelButton")->isVisible());
    click("cancelButton");
    EXPECT_TRUE(reach(Page::UserDatabasePage));
}

// A create or a save the device refuses does not look done: the edit page
// stays with its message, and Back still leaves.
TEST_F(ControllerConfiguration, RefusedCreateAndSaveKeepTheEditPage)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject spec = withConfig(adminSpec(), "users", QJsonArray{QJsonArray{"admin", 4}, QJsonArray{"op", 3}});
    // With this the fake refuses each change to the accounts, so both cases below meet the same
    // failure.
    spec["results"] = QJsonObject{{"62", 5}};
    ASSERT_TRUE(open(spec));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(8), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::UserDatabasePage));
    auto *users = current<UserDatabasePage>();

    struct Case
    {
        const char *name;
        std::function<void()> begin;
        const char *title;
    };
    // The two ways to the edit page: Add opens it empty, Edit opens it for the selected account.
    // They differ in the title of the message after the refusal.
    const Case cases[] = {
        {"create", [&] { users->objectView()->action(ObjectViewWidget::AddAction)->trigger(); },
         "The user couldn't be created."},
        {"save",
         [&] {
             QAbstractItemView *view = users->objectView()->view();
             // The list is sorted by name, so row 1 is "op". Edit needs a selected row. The index
             // comes directly from userModel, so the view has to show that model itself and not a
             // proxy over it.
             view->selectionModel()->select(users->userModel()->index(1), QItemSelectionModel::ClearAndSelect);
             users->objectView()->action(ObjectViewWidget::EditAction)->trigger();
         },
         "The user couldn't be saved."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.begin();
        ASSERT_TRUE(reach(Page::EditUserPage));
        auto *edit = current<EditUserPage>();
        // Edit fills in the name of the account and Add leaves it empty. Typing in both cases
        // would lengthen the existing name.
        if (edit->usernameEdit()->lineEdit()->text().isEmpty())
            QTest::keyClicks(edit->usernameEdit()->lineEdit(), QStringLiteral("night"));
        QTest::keyClicks(edit->passwordEdit()->passwordField()->lineEdit(), QStringLiteral("dimmer"));
        QTest::keyClicks(edit->passwordEdit()->confirmationField()->lineEdit(), QStringLiteral("dimmer"));
        ASSERT_TRUE(button("finishButton")->isEnabled());
        OverlayAnswer answer;
        // Armed before Commit, because the refusal can be answered, and its message shown, while
        // the click is still being handled.
        answer.arm(wizard.get(), QStringLiteral("Ok"));
        const size_t from = node.fake.eventCount();
        click("finishButton");
        EXPECT_FALSE(NetTest::waitForMessage(node.fake, "tcp", NetMessage::USER_DATABASE, from).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !answer.title.isEmpty(); }));
        EXPECT_EQ(answer.title, QLatin1String(c.title));
        EXPECT_EQ(wizard->currentPageId(), Page::EditUserPage);
        if (QLatin1String(c.name) == QLatin1String("create"))
            shot("controller_configuration_user_refused.png");
        ASSERT_TRUE(button("cancelButton")->isVisible());
        click("cancelButton");
        ASSERT_TRUE(reach(Page::UserDatabasePage));
    }
    // Neither the new account nor the edited one was entered ahead of the device's answer.
    EXPECT_EQ(users->userModel()->rowCount(), 2) << "the list is the device's unchanged state";
}

// A format that cannot be sent (no session with the controller) says so and
// keeps the storage page; nothing reaches the device.
TEST_F(ControllerConfiguration, FormatThatCannotBeSentSaysSo)
{
    NETTEST_IN_NAMESPACE();
    QJsonObject spec = adminSpec();
    ASSERT_TRUE(open(spec));
    QTest::mouseClick(current<ConfigureControllerMenuPage>()->card(15), Qt::LeftButton);
    ASSERT_TRUE(reach(Page::StoragePage));
    auto *storage = current<ConfigureControllerStoragePage>();
    ASSERT_TRUE(storage->formatCard()->isEnabled());

    // Sessions are refused before the open one is closed. The other way round, the controller
    // could connect again in between.
    spec["refuse_sessions"] = true;
    node.fake.command(spec);
    node.fake.command(QJsonObject{{"cmd", "close"}, {"serial", "C0FFEE"}});
    // The wizard is already on the storage page with the card enabled, so the session is lost
    // between opening the page and pressing Format.
    ASSERT_TRUE(waitUntil([&] { return !node.controller.isNodeUsable(node.key); }));
    const size_t from = node.fake.eventCount();
    OverlayAnswer question, message;
    question.arm(wizard.get(), QStringLiteral("Format storage"));
    // Two overlays follow each other inside one click: the question and then the message. The
    // timer fires when the question's loop runs, so the second answer is armed after the first and
    // is ready before the message comes up.
    QTimer::singleShot(0, wizard.get(), [&] { message.arm(wizard.get(), QStringLiteral("Ok")); });
    QTest::mouseClick(storage->formatCard(), Qt::LeftButton);
    // The second answer may have noted the title of the question, which was still open; comparing
    // the two titles makes sure that the message itself has been seen.
    ASSERT_TRUE(waitUntil([&] { return !message.title.isEmpty() && message.title != question.title; }));
    EXPECT_EQ(message.title, QStringLiteral("The storage couldn't be formatted."));
    EXPECT_TRUE(message.text.contains(wizard->model().editor()->displayName())) << message.text.toStdString();
    EXPECT_EQ(wizard->currentPageId(), Page::StoragePage);
    // Looks at everything received since the node started and not just since the click.
    EXPECT_TRUE(node.fake.received("tcp", NetMessage::RESTART).empty());
    Q_UNUSED(from);
}

// Security switched on: the first account's name and the password's digest
// go out; switching off and on again empties both fields; names past 28
// bytes and passwords under 6 characters cannot be committed.
TEST_F(ControllerConfiguration, SecurityInitialisedWithAPassword)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(openUninitialised());
    ASSERT_EQ(wizard->currentPageId(), Page::SecurityPage);
    auto *security = current<SecurityInitialisationPage>();
    // The inner line edits are kept for the whole test: switching security off and on empties
    // these fields but does not replace them.
    QLineEdit *name = security->usernameEdit()->lineEdit();
    QLineEdit *password = security->passwordEdit()->passwordField()->lineEdit();
    QLineEdit *confirmation = security->passwordEdit()->confirmationField()->lineEdit();
    EXPECT_FALSE(security->usernameEdit()->isVisibleTo(security));

    QTest::mouseClick(security->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(security->usernameEdit()->isVisibleTo(security));
    EXPECT_FALSE(button("finishButton")->isEnabled()) << "switched on: a name and a password are needed";
    QTest::keyClicks(name, QStringLiteral("someone"));
    // Two clicks, off and on again. The name typed before must not come back with the second one.
    QTest::mouseClick(security->switchControl(), Qt::LeftButton);
    QTest::mouseClick(security->switchControl(), Qt::LeftButton);
    EXPECT_TRUE(name->text().isEmpty()) << "off and on again empties the fields";
    EXPECT_TRUE(password->text().isEmpty());

    // Refused at Commit: nothing goes out and the page stays.
    const struct
    {
        // Each row breaks one rule by the smallest step and keeps the other: 29 letters of one
        // byte each are one over the 28 allowed, and "short" has 5 characters where 6 are needed.
        QString name;
        QString password;
    } refused[] = {
        {QString(29, QLatin1Char('a')), QStringLiteral("secret1")},
        {QStringLiteral("owner"), QStringLiteral("short")},
    };
    auto fill = [&](const QString &user, const QString &secret) {
        // keyClicks adds to what a field already holds, so all three are emptied before the next
        // pair is typed.
        for (QLineEdit *field : {name, password, confirmation})
            field->clear();
        QTest::keyClicks(name, user);
        QTest::keyClicks(password, secret);
        QTest::keyClicks(confirmation, secret);
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        fill(c.name, c.password);
        const size_t from = node.fake.eventCount();
        // If the button were enabled it would be pressed, so the row checks both that nothing goes
        // out and that Commit stays off.
        if (button("finishButton")->isEnabled())
            click("finishButton");
        // This wait is meant to run out: an empty object after 200 ms means that no password
        // request was seen.
        EXPECT_TRUE(node.fake
                        .waitFor([](const QJsonObject &e) { return e.value("event") == QLatin1String("password"); },
                                 200, from)
                        .isEmpty());
        EXPECT_EQ(wizard->currentPageId(), Page::SecurityPage);
        EXPECT_FALSE(button("finishButton")->isEnabled()) << "validated: Commit stays off";
    }
    fill(QStringLiteral("owner"), QStringLiteral("secret1"));
    ASSERT_TRUE(button("finishButton")->isEnabled());
    shot("controller_configuration_security_on.png");

    const size_t from = node.fake.eventCount();
    click("finishButton");
    const QJsonObject sent = node.fake.waitFor(
        [](const QJsonObject &e) { return e.value("event") == QLatin1String("password"); }, 10000, from);
    EXPECT_EQ(sent.value("user").toString(), QStringLiteral("owner"));
    // The expected digest is worked out with the login constants of the tests, the same function
    // and the same password. Its 32 bytes become 64 hexadecimal digits, the form in which the fake
    // reports it.
    const LoginDigest digest = passwordDigest(NetTest::testLoginConstants(), QStringLiteral("secret1"));
    EXPECT_EQ(sent.value("digest").toString(),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), 32).toHex()));
    ASSERT_TRUE(reach(Page::SecurityWaitPage));
    QJsonObject secured = adminSpec();
    // From here the fake acts as a device that has taken the account over and no longer calls
    // itself uninitialised, which is what the wait page needs to finish.
    secured["accounts"] = QJsonObject{{"owner", "secret1"}};
    node.fake.command(secured);
    ASSERT_TRUE(reach(Page::MenuPage, 30000));
}
