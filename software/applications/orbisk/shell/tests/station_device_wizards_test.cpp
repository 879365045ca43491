// The touch station device wizards against a fake station beside the fake
// controller: the panel chosen for a project station as one undo step, and
// the station's display settings sent from the configuration wizard.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "project_station.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/assign_station/assign_station_helper.h"
#include "orbisk/helpers/configure_station/configure_station_helper.h"
#include "orbisk/helpers/controller/configure_device_network_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// The fake announces this serial, stationKey() looks it up and the assignment test reads it back
// from the archive, so all three must share one constant.
constexpr const char *StationSerial = "T8";

// Each test puts its helper into the wizard member right after creating it, because button(),
// usable(), click() and shoot() all work through that pointer, and TearDown cleans up through it.
class StationDeviceWizards : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        // The wizards open inside the main window, which the program shows on
        // start and an earlier test may have hidden.
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Also runs after a failed assertion, so a wizard may still be open here. It is rejected
        // and deleted before the project it works on is closed.
        if (wizard && wizard->isVisible())
            wizard->reject();
        delete wizard.data();
        ShellTest::closeProjectUnsaved();
    }
    // Looks the button up by object name among all descendants of the wizard and returns null if
    // there is none; the wizard member must be set before the call.
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    // A Qt widget counts as visible only when its parents are shown too, so this is false for
    // every button until the wizard itself has been shown.
    bool usable(const char *name) const { return button(name) && button(name)->isVisible() && button(name)->isEnabled(); }
    void click(const char *name)
    {
        // A fatal assertion in a helper function leaves only that function. The calling test runs
        // on, without the click having happened.
        ASSERT_TRUE(usable(name)) << name;
        button(name)->click();
        QCoreApplication::processEvents();
    }
    // A touch panel of the given device type on the fake, beside the controller.
    void startStation(quint8 deviceType, const QJsonArray &display = {1, 90, 10, 5, 30}, bool mute = false)
    {
        // The panels announce their kind by model code.
        const char *code = deviceType == 111 ? "ZUN5" : deviceType == 113 ? "ZUNA" : "ZUN8";
        // The display array is ordered as orientation, normal brightness, inactive brightness,
        // inactive timeout, off timeout. The default {1, 90, 10, 5, 30} therefore shows up on the
        // display page as index 1, 90, 10, 5 and "30mins". A type other than 111 and 113, such as
        // 112, announces itself as ZUN8.
        QJsonObject spec{{"cmd", "node"},       {"serial", StationSerial}, {"type", code},
                         {"port", 38200},       {"version", "1.0.1"},     {"subnet", 24},
                         {"device_type", deviceType}, {"type_byte", deviceType}, {"remote_settings", display}};
        if (mute)
            spec["mute"] = true;
        fake.command(spec);
    }
    Archive::ObjectId addProjectStation() { return ShellTest::addProjectStation(engine(), db).station; }
    void shoot(const char *name)
    {
        // Lets pending layout and paint events run first, so that the picture shows the state the
        // test has just set up.
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath(name))) << name;
    }
    // Reads the stored object from the archive and not from a wizard's model, so it also sees what
    // undo and redo do. The result is empty both for a device without a name and for an id with no
    // stored object.
    static QString serialOf(Archive::ObjectId device)
    {
        const auto stored = Archive::getObject<RemoteDevice>(device, 0);
        return stored ? stored->nameFor(0) : QString();
    }

    uint32_t db = 0;
    QUuid uuid;
    NetTest::FakeNode fake;
    // A QPointer turns null when its helper is deleted, so a test may delete the wizard itself and
    // TearDown then deletes a null pointer, which does nothing.
    QPointer<HelperWidget> wizard;
};

// Sets only the type and the serial; every other field keeps its default. The assignment test
// compares this whole key with the one the watcher holds.
NodeKey stationKey(quint8 type)
{
    NodeKey key;
    key.deviceType = type;
    key.serial = QString::fromLatin1(StationSerial);
    return key;
}

} // namespace

TEST(StationDisplaySummary, OrientationAndBrightnessInPercent)
{
    // The percentage is the second value out of 255: 128 gives 50.2 and shows as 50%, 1 gives 0.4
    // and shows as 0%. Orientation 2 is still valid while 3 is not, and 1441 in either of the last
    // two fields spoils the whole summary.
    const struct
    {
        RemoteDeviceSettings settings;
        const char *text;
    } rows[] = {
        {{0, 255, 1, 0, 1440}, "Landscape, Brightness: 100%"},
        {{1, 128, 1, 5, 5}, "Portrait, Brightness: 50%"},
        {{2, 1, 1, 0, 0}, "Unspecified, Brightness: 0%"},
        {{3, 128, 1, 5, 5}, "Invalid settings"},
        {{0, 128, 1, 1441, 5}, "Invalid settings"},
        {{0, 128, 1, 5, 1441}, "Invalid settings"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ConfigureStationMenuPage::displaySummary(row.settings), QString::fromLatin1(row.text));
}

TEST_F(StationDeviceWizards, AStationNotOnlineOrNeverAssignedOffersOnlyCancel)
{
    for (const bool assigned : {true, false}) {
        // No fake station is started in this test. A key with a serial thus stands for an assigned
        // but offline device, and a key without one for a device that was never assigned.
        NodeKey key = stationKey(112);
        if (!assigned)
            key.serial.clear();
        auto *helper = new ConfigureStationHelper(engine(), key);
        wizard = helper;
        ASSERT_TRUE(helper->start());
        helper->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(helper->currentPageId(), ConfigureStationHelper::StartPage);
        // The cast is unchecked and relies on the page id asserted just before it.
        auto *start = static_cast<ConfigureStationStartPage *>(helper->currentPage());
        EXPECT_EQ(start->header()->title(), "The device cannot be configured.");
        EXPECT_EQ(start->header()->subtitle(),
                  assigned ? "The device is not online." : "A device has not been assigned.");
        EXPECT_FALSE(usable("finishButton"));
        EXPECT_FALSE(usable("nextButton"));
        click("cancelButton");
        EXPECT_FALSE(helper->isVisible());
        // The next pass overwrites the pointer, and TearDown deletes only the last wizard, so each
        // pass has to delete its own.
        delete wizard.data();
    }

    // A station without a remote device: nothing to commit, Finish stays.
    auto *assign = new AssignStationHelper(engine(), 77);
    wizard = assign;
    EXPECT_EQ(assign->model()->remoteDeviceId(), -1);
    assign->undoManager()->open();
    ASSERT_TRUE(assign->start());
    assign->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(assign->navigationMask(), 0);
    // Called directly, so the refusal comes from the helper itself and not from a disabled button.
    EXPECT_FALSE(assign->finish());
}

TEST_F(StationDeviceWizards, TheDisplaySettingsGoToTheStationAndBackToTheMenu)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    startStation(112);
    auto *helper = new ConfigureStationHelper(engine(), stationKey(112));
    wizard = helper;
    RemoteDeviceEditor *device = helper->model()->deviceEditor();
    // Being reachable does not yet mean that the display settings have arrived, so the wait also
    // asks for the brightness of 90 that the fake was given. Both must hold before start(), which
    // picks the first page: without a reachable station it would be the start page.
    ASSERT_TRUE(NetTest::waitUntil(
        [&] { return helper->model()->nodeEditor()->isReachable() && device->remoteSettings().normalBrightness == 90; },
        20000));
    ASSERT_TRUE(helper->start());
    helper->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(helper->currentPageId(), ConfigureStationHelper::MenuPage) << "the menu at once";
    EXPECT_EQ(helper->headerLabel()->text(), QStringLiteral("Configure %1").arg(helper->model()->nodeEditor()->displayName()));
    EXPECT_EQ(button("finishButton")->text(), "Close");
    ConfigureStationMenuPage *menu = helper->menuPage();
    // 90 of 255 is 35.3 percent, shown without the fraction.
    EXPECT_EQ(menu->displayCard()->cardStyle.subtitle, "Portrait, Brightness: 35%");
    EXPECT_TRUE(menu->displayCard()->isEnabled());
    EXPECT_TRUE(menu->statusLabel()->isHidden());
    shoot("configure_station_menu.png");

    menu->displayCard()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(helper->currentPageId(), ConfigureStationHelper::DisplayPage);
    ConfigureStationDisplayPage *display = helper->displayPage();
    EXPECT_EQ(display->orientation()->currentIndex(), 1);
    EXPECT_EQ(display->normalBrightness()->value(), 90);
    EXPECT_EQ(display->inactiveBrightness()->value(), 10);
    EXPECT_EQ(display->inactiveTimeout()->value(), 5);
    EXPECT_EQ(display->offTimeout()->text(), "30mins");
    // One button has two roles: on the menu it closes the wizard, on the display page it commits
    // and leads back to the menu.
    EXPECT_EQ(button("finishButton")->text(), "Commit");
    EXPECT_FALSE(usable("finishButton")) << "nothing changed yet";

    // The sliders drag each other: inactive never above normal.
    display->normalBrightness()->setValue(5);
    // Lowering normal brightness to 5 pulls inactive brightness down from 10. The next step goes
    // the other way: raising inactive brightness to 60 pushes normal brightness up from 5.
    EXPECT_EQ(display->inactiveBrightness()->value(), 5);
    display->inactiveBrightness()->setValue(60);
    EXPECT_EQ(display->normalBrightness()->value(), 60);
    display->offTimeout()->setValue(0);
    EXPECT_EQ(display->offTimeout()->text(), "0mins");
    shoot("configure_station_display.png");
    click("finishButton");
    // There is no wait after the click: the commit is expected to be complete, with the editor
    // holding the new values, by the time click() returns.
    EXPECT_EQ(helper->currentPageId(), ConfigureStationHelper::MenuPage);
    EXPECT_EQ(device->remoteSettings().normalBrightness, 60);
    EXPECT_EQ(device->remoteSettings().inactiveBrightness, 60);
    EXPECT_EQ(device->remoteSettings().offTimeout, 0);

    // Back to the station's own values: Commit is disabled again.
    menu->displayCard()->click();
    QCoreApplication::processEvents();
    // The button follows a comparison of values, not the mere fact that a field was touched: going
    // from 5 to 6 enables it, and going back to 5 disables it.
    display->inactiveTimeout()->setValue(6);
    EXPECT_TRUE(usable("finishButton"));
    display->inactiveTimeout()->setValue(5);
    EXPECT_FALSE(usable("finishButton"));

    // A station that does not answer keeps the page, with the message.
    startStation(112, {1, 60, 60, 5, 0}, true);
    // Shortens the controller's timeouts so that the unanswered commit fails sooner. It is set
    // back to 1 further down, before the wizard closes.
    engine()->nodeController()->setTimeoutDivisor(10);
    display->inactiveTimeout()->setValue(9);
    click("finishButton");
    EXPECT_EQ(helper->currentPageId(), ConfigureStationHelper::DisplayPage);
    bool told = false;
    // Only an overlay that is visible and holds a label counts; the wording is not compared.
    for (auto *overlay : helper->findChildren<LumekMessageOverlayDialog *>())
        told = told || (overlay->isVisible() && overlay->findChild<QLabel *>() != nullptr);
    EXPECT_TRUE(told) << "Failed to set display settings";
    // On this page Cancel leads back to the menu and the wizard stays open, unlike on the start
    // page, where it closes the wizard.
    click("cancelButton");
    EXPECT_EQ(helper->currentPageId(), ConfigureStationHelper::MenuPage);
    EXPECT_FALSE(device->hasEdit()) << "Cancel discards the edit";
    engine()->nodeController()->setTimeoutDivisor(1);
    click("finishButton");
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(helper->result(), QDialog::Accepted);
}

TEST_F(StationDeviceWizards, ThePanelChosenIsStoredAsOneUndoStep)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    const Archive::ObjectId station = addProjectStation();
    // This helper is never shown. It only tells which device type and remote device belong to the
    // new project station, so that a matching panel can be started.
    auto *probe = new AssignStationHelper(engine(), int(station));
    const quint8 type = probe->model()->deviceType();
    const Archive::ObjectId device = Archive::ObjectId(probe->model()->remoteDeviceId());
    delete probe;
    ASSERT_NE(type, 255);
    startStation(type);
    QUndoStack *history = engine()->undoManager()->projectStack();
    // Counted after the project station was added, so that only the steps made by the wizard are
    // measured.
    const int before = history->count();

    // The first pass chooses a panel and commits it. The second opens a new wizard on the same
    // station and must find that panel already selected, with nothing left to commit.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again);
        auto *helper = new AssignStationHelper(engine(), int(station));
        wizard = helper;
        helper->undoManager()->open();
        ASSERT_TRUE(helper->start());
        helper->show();
        QCoreApplication::processEvents();
        AssignStationHelperPage *page = helper->stationPage();
        // The list fills as panels are found on the network. Exactly one fake panel is running,
        // which is why deviceAt(0) below can only be that one.
        ASSERT_TRUE(NetTest::waitUntil([&] { return page->deviceCount() == 1; }, 20000))
            << "the panel of type " << int(type);
        EXPECT_EQ(page->header()->title(), "Online touch stations");
        EXPECT_EQ(button("finishButton")->text(), "Commit");
        if (!again) {
            EXPECT_FALSE(usable("finishButton")) << "no panel chosen yet";
            page->selectDevice(page->deviceAt(0));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(helper->model()->watcher()->key(), stationKey(type));
        if (again) {
            EXPECT_FALSE(usable("finishButton")) << "the stored panel again";
            click("cancelButton");
            // Skips the delete at the end of the loop; TearDown removes this last wizard.
            break;
        }
        ASSERT_TRUE(usable("finishButton"));
        shoot("assign_station.png");
        click("finishButton");
        EXPECT_FALSE(helper->isVisible());
        // Fatal on purpose: the undo below takes back whatever is on top of the stack, so it
        // proves something only if the assignment is exactly one entry.
        ASSERT_EQ(history->count(), before + 1);
        EXPECT_EQ(serialOf(device), StationSerial);
        delete wizard.data();
    }
    // Reaches the assignment only because the cancelled second pass has added no step of its own.
    engine()->undoManager()->undo();
    EXPECT_TRUE(serialOf(device).isEmpty());
    engine()->undoManager()->redo();
    EXPECT_EQ(serialOf(device), StationSerial);
}

// Network Commit sends the block and waits until the station is heard from
// after it; Cancel on the wait returns to the menu at once.
TEST_F(StationDeviceWizards, NetworkCommitWaitsForTheStationsNextReport)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    startStation(112);
    auto *helper = new ConfigureStationHelper(engine(), stationKey(112));
    wizard = helper;
    ASSERT_TRUE(NetTest::waitUntil([&] { return helper->model()->nodeEditor()->isReachable(); }, 20000));
    ASSERT_TRUE(helper->start());
    helper->show();
    QCoreApplication::processEvents();
    // The first pass ends the wait with Cancel, the second lets the station's report end it. Both
    // use the same helper, so each has to finish on the menu for the next one to start from.
    for (const char *end : std::initializer_list<const char *>{"cancelButton", nullptr}) {
        SCOPED_TRACE(end ? end : "the station's report");
        helper->menuPage()->networkCard()->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(helper->currentPageId(), ConfigureStationHelper::NetworkPage);
        auto *network = static_cast<ConfigureDeviceNetworkPage *>(helper->currentPage());
        // Emits the field's signal directly in place of typing. Each pass uses a different
        // address, so the second is again a change even after the first has been sent.
        emit network->addressFields()->ipAddressChanged(QHostAddress(end ? QStringLiteral("10.38.0.77")
                                                                            : QStringLiteral("10.38.0.78")));
        QCoreApplication::processEvents();
        // The connection is made after the network page has opened, so the list holds only the
        // pages that follow Commit. The lambda refers to this local list while the helper outlives
        // it, hence the disconnect before the pass ends.
        QList<HelperPageId> shown;
        const auto watch = QObject::connect(helper, &HelperWidget::pageChanged, helper,
                                            [&](HelperPageId id) { shown << id; });
        // Queued before Commit is clicked, because the timer can fire only once events are
        // processed again, and by then the wait page should be up with its Cancel button usable.
        if (end)
            QTimer::singleShot(0, helper, [&] { click(end); });
        click("finishButton");
        ASSERT_TRUE(NetTest::waitUntil([&] { return helper->currentPageId() == ConfigureStationHelper::MenuPage; },
                                       30000));
        QObject::disconnect(watch);
        // The exact list also rules out detours, such as a return to the network page between the
        // wait and the menu.
        EXPECT_EQ(shown, (QList<HelperPageId>{ConfigureStationHelper::WaitPage, ConfigureStationHelper::MenuPage}));
        EXPECT_EQ(helper->waitPage()->text, "Configuring network...");
    }
}
