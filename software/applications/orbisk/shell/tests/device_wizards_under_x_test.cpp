// The device wizards of the Network tab on a real X server, every press and
// key from xdotool: "Add to Remote Site..." on the controller's page against
// the fake controller and the service stub, and a touch panel's page with
// "Change station..." and "Configure station..." against a fake panel;
// what each leaves is checked on the devices and in the project.

#include "project_station.h"
#include "remote_site_steps.h"
#include "wizards_under_x.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/assign_station/assign_station_helper.h"
#include "orbisk/helpers/cloud/add_to_cloud_site_helper.h"
#include "orbisk/helpers/configure_station/configure_station_helper.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/models/network_model.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/context/system_context_widget.h"
#include "orbisk/widgets/properties/controller_property_widget.h"
#include "orbisk/widgets/properties/station_property_widget.h"

#include "hardware/controller_network/node_watcher.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_objects/controller.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <QSlider>

using namespace wizards_under_x;

namespace {

constexpr const char *PanelSerial = "T8";

class DeviceWizardsUnderX : public WizardsUnderX
{
protected:
    // A fresh project whose controller is the fake's, online.
    void startController(NetTest::FakeNode &fake)
    {
        ShellTest::closeProjectUnsaved();
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    }
    // The Network tab raised by pointer, and the tile the test picks clicked.
    void clickTile(const std::function<bool(const QModelIndex &)> &matches)
    {
        contextTab(SelectionContextWidget::NetworkTab);
        auto *strip = qobject_cast<SystemContextWidget *>(
            gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::NetworkTab));
        ASSERT_NE(strip, nullptr);
        QModelIndex tile;
        ASSERT_TRUE(Hand::within([&] { return (tile = rowWhere(strip->view(), matches)).isValid(); }))
            << "the device's tile";
        clickRow(strip->view(), tile);
    }
    template <class Page> Page *shownPage(PropertiesWidget::Editor editor)
    {
        Page *page = qobject_cast<Page *>(gui()->propertiesWidget()->editor(editor));
        EXPECT_TRUE(page && Hand::within([&] { return page->isVisible(); })) << "the device's page";
        return page;
    }
    // The station's remote device: its type (the station model's) and the
    // serial of the panel assigned to it.
    static quint8 deviceType(Archive::ObjectId device, uint32_t db)
    {
        const auto stored = Archive::getObject<RemoteDevice>(device, db);
        return stored ? stored->key().type : quint8(255);
    }
    static QString assignedSerial(Archive::ObjectId device, uint32_t db)
    {
        const auto stored = Archive::getObject<RemoteDevice>(device, db);
        return stored ? stored->nameFor(0) : QString();
    }

    uint32_t db = 0;
    QUuid uuid;
};

} // namespace

// The controller's tile, "Add to Remote Site..." on its page, the device's
// name typed, and the run to "%1 was added to Harbour": the key the service
// gave reaches the controller, and the project has no new step.
TEST_F(DeviceWizardsUnderX, AddToRemoteSiteFromTheControllerPage)
{
    if (!inChild())
        return;
    NetTest::FakeNode fake;
    startController(fake);
    if (HasFatalFailure())
        return;
    CloudTest::CloudFront front(RemoteSiteSteps::siteRoutes());
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    RemoteSiteSteps::joinSite(engine(), front);
    if (HasFatalFailure())
        return;
    const int stepsBefore = stack()->count();
    clickTile([](const QModelIndex &index) { return index.data(NetworkModel::ArrayRole).toUInt() == Controller::ARRAY_ID; });
    auto *page = shownPage<ControllerPropertyWidget>(PropertiesWidget::ControllerProperties);
    ASSERT_NE(page, nullptr);
    QToolButton *site = page->button(ControllerPropertyWidget::SiteButton);
    ASSERT_TRUE(Hand::within([&] { return site->isVisible() && site->isEnabled(); })) << "the page's site button";
    EXPECT_EQ(site->text(), QStringLiteral("Add to Remote Site..."));
    const QString model = AddToCloudSiteHelperEngine::modelName();
    const size_t before = fake.eventCount();
    QString result;
    const bool ended = Hand::throughWizard<AddToCloudSiteHelper>(
        [&] { Hand::click(site); },
        [&](AddToCloudSiteHelper *wizard) {
            auto *start = static_cast<AddToCloudSiteStartPage *>(wizard->page(AddToCloudSiteHelper::StartPage));
            ASSERT_TRUE(Hand::within([&] { return start->isComplete(); })) << start->header()->subtitle().toStdString();
            EXPECT_EQ(start->header()->title(), QStringLiteral("%1 is ready to be added to a Remote Site").arg(model));
            Hand::shot(shot("50_remote_site_start"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPage(), wizard->page(AddToCloudSiteHelper::DeviceNamePage));
            auto *name = static_cast<AddToCloudSiteDeviceNamePage *>(wizard->currentPage());
            EXPECT_FALSE(wizard->findChild<QPushButton *>(QStringLiteral("nextButton"))->isEnabled()) << "no name yet";
            Hand::typeInto(name->nameEdit(), QStringLiteral("Lobby rack"), false);
            EXPECT_EQ(name->nameEdit()->text(), QStringLiteral("Lobby rack"));
            Hand::shot(shot("51_remote_site_name"));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within(
                [&] { return wizard->currentPage() == wizard->page(AddToCloudSiteHelper::ResultPage); }, 30000));
            result = wizard->resultPage()->header()->title();
            Hand::shot(shot("52_remote_site_added"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), QStringLiteral("Finish"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the page's button showed the wizard and Finish ended it";
    EXPECT_EQ(result, QStringLiteral("%1 was added to Harbour").arg(model));
    EXPECT_EQ(RemoteSiteSteps::provisioned(fake, before), QList<QByteArray>{RemoteSiteSteps::DeviceKey});
    const QStringList asked = front.log().filter(QStringLiteral("/logical_devices/connection_data"));
    ASSERT_EQ(asked.size(), 1) << front.log().join('\n').toStdString();
    EXPECT_TRUE(asked.front().contains(QStringLiteral("Lobby rack")));
    EXPECT_EQ(stack()->count(), stepsBefore) << "nothing in the project changes";
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return engine()->cloudFacade()->state() != LumekCloudFacade::ConnectedToSite; }))
        << "Ctrl+Z takes the project off the site";
}

// A project station and a fake panel of its type: the station's tile,
// "Change station..." and the panel's row, Commit as one step; then
// "Configure station...", the display page's timeout typed and committed to
// the panel, Close; Ctrl+Z takes the assignment back.
TEST_F(DeviceWizardsUnderX, StationAssignedThenConfiguredFromItsPage)
{
    if (!inChild())
        return;
    NetTest::FakeNode fake;
    startController(fake);
    if (HasFatalFailure())
        return;
    const ShellTest::ProjectStation made = ShellTest::addProjectStation(engine(), db);
    const Archive::ObjectId station = made.station, device = made.device;
    const quint8 type = deviceType(device, db);
    ASSERT_NE(type, 255);
    fake.command(QJsonObject{{"cmd", "node"},       {"serial", PanelSerial},  {"type", type == 111 ? "ZUN5" : type == 113 ? "ZUNA" : "ZUN8"},
                             {"port", 38200},       {"version", "1.0.1"},     {"subnet", 24},
                             {"device_type", type}, {"type_byte", type},      {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}});
    const int stepsBefore = stack()->count();
    const auto stationTile = [&](const QModelIndex &index) {
        // A station's tile is its remote device's.
        return index.data(NetworkModel::ArrayRole).toUInt() == RemoteDevice::ARRAY_ID &&
               index.data(NetworkModel::StationIdRole).toUInt() == station;
    };
    clickTile(stationTile);
    auto *page = shownPage<StationPropertyWidget>(PropertiesWidget::StationProperties);
    ASSERT_NE(page, nullptr);
    QToolButton *change = page->stationButton();
    ASSERT_TRUE(Hand::within([&] { return change->isVisible() && change->isEnabled(); }));
    EXPECT_EQ(change->text(), QStringLiteral("Change station..."));
    bool ended = Hand::throughWizard<AssignStationHelper>(
        [&] { Hand::click(change); },
        [&](AssignStationHelper *wizard) {
            AssignStationHelperPage *list = wizard->stationPage();
            ASSERT_TRUE(Hand::within([&] { return list->deviceCount() == 1; }, 30000)) << "the fake panel online";
            EXPECT_EQ(list->header()->title(), QStringLiteral("Online touch stations"));
            clickRow(list->view(), list->view()->model()->index(0, 0));
            ASSERT_TRUE(Hand::within([&] { return list->checkedDevice().serial == QLatin1String(PanelSerial); }));
            Hand::shot(shot("53_assign_station"));
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), QStringLiteral("Commit"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "\"Change station...\" showed the wizard and Commit ended it";
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(assignedSerial(device, db), QLatin1String(PanelSerial));

    QAction *configureAction = engine()->stationPropertyModel()->action(StationPropertyModel::ConfigureStationAction);
    QToolButton *configure = nullptr;
    ASSERT_TRUE(Hand::within([&] { return (configure = Hand::buttonFor(configureAction, gui())) && configure->isEnabled(); }))
        << "\"Configure station...\" on the page";
    ended = Hand::throughWizard<ConfigureStationHelper>(
        [&] { Hand::click(configure); },
        [&](ConfigureStationHelper *wizard) {
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == ConfigureStationHelper::MenuPage; }, 30000))
                << "the menu once the panel is reached";
            ConfigureStationMenuPage *menu = wizard->menuPage();
            ASSERT_TRUE(Hand::within([&] { return menu->displayCard()->isEnabled(); }));
            EXPECT_EQ(menu->displayCard()->cardStyle.subtitle, QStringLiteral("Portrait, Brightness: 35%"));
            Hand::shot(shot("54_configure_station_menu"));
            Hand::click(menu->displayCard());
            ASSERT_EQ(wizard->currentPageId(), ConfigureStationHelper::DisplayPage);
            ConfigureStationDisplayPage *display = wizard->displayPage();
            EXPECT_EQ(display->inactiveTimeout()->value(), 5);
            Hand::typeInto(display->inactiveTimeout(), QStringLiteral("9"));
            EXPECT_EQ(display->inactiveTimeout()->value(), 9);
            Hand::shot(shot("55_configure_station_display"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == ConfigureStationHelper::MenuPage; }))
                << "Commit goes back to the menu";
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), QStringLiteral("Close"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "\"Configure station...\" showed the wizard and Close ended it";
    // Stored as the panel's once the panel answered the block.
    const NodeKey panel{type, QString::fromLatin1(PanelSerial)};
    EXPECT_EQ(engine()->nodeController()->nodeInfo(panel).remoteSettings.inactiveTimeout, 9);
    EXPECT_EQ(engine()->nodeController()->nodeInfo(panel).remoteSettings.normalBrightness, 90);
    EXPECT_EQ(stack()->count(), stepsBefore + 1) << "the panel's settings are not the project's";

    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return assignedSerial(device, db).isEmpty(); })) << "Ctrl+Z unassigns";
}
