// The pages on which a wizard picks a device: the status line of each row,
// the controller page's title and Remote Site card, and the address page
// whose edits are kept by Next and dropped by Back.
#include "engine_edit_steps.h"
#include "live_controller_support.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_status.h"
#include "orbisk/helpers/controller/discovered_device_helper_page.h"
#include "orbisk/helpers/controller/find_device_page.h"
#include "orbisk/helpers/new_project/new_project_controller_page.h"
#include "orbisk/helpers/new_project/new_project_helper.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/direct_connect_addresses.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DevicePages, EachRowSaysWhatTheDeviceNeeds)
{
    Cloud::registerDeviceStatusMetaType();
    struct Case
    {
        bool online, security, configured, firmware;
        quint32 cloud;
        const char *site;
        const char *status;
    };
    const Case cases[] = {
        {false, true, true, true, 0, "", "Offline"},
        {false, true, true, true, 1, "Harbour", "Offline - Connected to Harbour"},
        {false, true, true, true, 1, "", "Offline - Connected to Remote Site"},
        {true, true, true, true, 8, "Harbour", "Connected to Harbour"},
        {true, true, true, true, 0, "", ""},
        {true, true, true, false, 0, "", "Requires firmware reload"},
        {true, false, false, false, 0, "",
         "Security is uninitialised, Requires configuration, Requires firmware reload"},
        {true, true, false, true, 0, "", "Requires configuration"},
    };
    QStandardItemModel rows(0, 7);
    for (const Case &c : cases) {
        QList<QStandardItem *> row;
        for (int column = 0; column < 7; ++column)
            row << new QStandardItem;
        row[0]->setData(c.online, DiscoveredDevicesModel::OnlineRole);
        row[0]->setData(c.configured, DiscoveredDevicesModel::ConfiguredRole);
        row[0]->setData(c.firmware, DiscoveredDevicesModel::FirmwareCurrentRole);
        row[0]->setData(c.security, DiscoveredDevicesModel::SecurityInitialisedRole);
        row[0]->setData(QVariant::fromValue(Cloud::DeviceStatus(c.cloud)), DiscoveredDevicesModel::CloudStatusRole);
        row[6]->setText(QString::fromLatin1(c.site));
        rows.appendRow(row);
    }
    for (int i = 0; i < rows.rowCount(); ++i)
        EXPECT_EQ(CheckedDeviceItemDelegate::statusText(rows.index(i, 0)), QString::fromLatin1(cases[i].status))
            << i;
    // A status stored as a plain number reads the same.
    rows.item(1, 0)->setData(1u, DiscoveredDevicesModel::CloudStatusRole);
    EXPECT_EQ(CheckedDeviceItemDelegate::statusText(rows.index(1, 0)), QStringLiteral("Offline - Connected to Harbour"));
}

class DevicePagesInTheWindow : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        wasShown = engine()->gui()->isVisible();
        engine()->gui()->show();
        wizard = new HelperWidget;
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete wizard.data();
        engine()->gui()->setVisible(wasShown);
        ShellTest::closeProjectUnsaved();
    }
    bool wasShown = false;
    static std::set<QString> addresses()
    {
        const Archive::ObjectPtr<Archive::ObjectBase> object =
            Archive::getLatestObject(0, DirectConnectAddresses::OBJECT_ID, 0);
        const auto *stored = dynamic_cast<const DirectConnectAddresses *>(object.get());
        return stored ? stored->addresses : std::set<QString>();
    }
    QPointer<HelperWidget> wizard;
};

TEST_F(DevicePagesInTheWindow, TheControllerPageNamesTheModelAndShowsTheRemoteSiteCardOnlyWithAConnection)
{
    auto *page = new NewProjectControllerPage(wizard, engine());
    wizard->addPage(0, page);
    wizard->show();
    QCoreApplication::processEvents();
    page->retranslateUi();
    if (page->deviceCount() == 0) {
        EXPECT_EQ(page->header()->title(), QStringLiteral("No Orbisk Controls online"));
        EXPECT_TRUE(page->header()->subtitle().isEmpty());
    }
    EXPECT_FALSE(page->cloudBox()->isVisibleTo(page));
    auto connection = std::make_shared<CloudConnection>();
    page->setCloudConnection(connection);
    EXPECT_TRUE(page->cloudBox()->isVisibleTo(page));
    EXPECT_EQ(page->remoteSiteCard()->text(), QStringLiteral("Connect to a Remote Site"));
    EXPECT_EQ(page->remoteSiteLabel()->text(), QStringLiteral("Can't see your Orbisk Control?"));
    page->setCloudConnection(nullptr);
    EXPECT_FALSE(page->cloudBox()->isVisibleTo(page));
}

TEST_F(DevicePagesInTheWindow, TheAddressDialogTakesOnlyAddressesTheProjectTakes)
{
    auto *start = new HelperPage(wizard);
    auto *find = new FindDevicePage(wizard, engine());
    wizard->addPage(0, start);
    wizard->addPage(1, find);
    wizard->show();
    wizard->setCurrentPage(0);
    ASSERT_TRUE(wizard->setCurrentPage(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(find->header()->subtitle(), QStringLiteral("Add an address at which Orbisk should look for devices."));
    EXPECT_FALSE(find->addressList()->action(ObjectViewWidget::DeleteAction)->isEnabled());

    FindDevicePage::AddressInputDialog *dialog = find->addressDialog();
    find->openAddressDialog();
    ASSERT_TRUE(dialog->isVisible());
    for (const char *bad : {"host", "1.2.3.4:65536", "a b.c", "1.2.3.4:"}) {
        dialog->addressField()->setText(QString::fromLatin1(bad));
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible()) << bad;
        EXPECT_TRUE(dialog->errorLabel()->isVisibleTo(dialog)) << bad;
        EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("The IP address or hostname is not valid."));
    }
    QTest::qWait(0);
    EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath("find_device_invalid_address.png")));
    // Typing on re-checks: a valid text hides the error before Ok.
    dialog->addressField()->setText(QStringLiteral("192.168.1.10:8080"));
    EXPECT_FALSE(dialog->errorLabel()->isVisibleTo(dialog));
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->addressField()->text().isEmpty());
    EXPECT_EQ(addresses(), (std::set<QString>{QStringLiteral("192.168.1.10:8080")}));
    EXPECT_TRUE(find->hasChanges());

    // Cancel adds nothing and empties the field.
    find->openAddressDialog();
    dialog->addressField()->setText(QStringLiteral("10.0.0.1"));
    dialog->reject();
    EXPECT_TRUE(dialog->addressField()->text().isEmpty());
    EXPECT_EQ(addresses().size(), 1u);

    // Back rolls the page's scope back.
    ASSERT_TRUE(wizard->returnToPage(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(addresses().empty());

    // Next keeps them.
    ASSERT_TRUE(wizard->setCurrentPage(1));
    ASSERT_TRUE(find->addAddress(QStringLiteral("10.0.0.9")));
    ASSERT_TRUE(wizard->setCurrentPage(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(addresses(), (std::set<QString>{QStringLiteral("10.0.0.9")}));
}

// The controller page fed by the program's own controller network and the
// fake controllers beside it: the only one listed is taken by itself; with
// two, the user chooses, and each row says what its controller needs.
TEST_F(DevicePagesInTheWindow, TheNewProjectsControllerPageOverTheFakeControllers)
{
    NetTest::FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    fake.command(NetTest::nodeSpec("C0FFEE"));
    NodeWatcher first(engine()->nodeController());
    first.setKey(NetTest::controllerKey("C0FFEE"));
    // Found, and its configuration read: the capacity is what the new
    // controller record receives.
    ASSERT_TRUE(NetTest::waitUntil(
        [&] { return first.hasDirectAddress() && first.nodeInfo().config.patchCapacity == 512; }, 20000));

    auto one = std::make_unique<NewProjectHelper>(engine());
    ASSERT_TRUE(one->start());
    one->show();
    NewProjectControllerPage *page = one->controllerPage();
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return page->deviceCount() == 1;
        },
        20000));
    ASSERT_TRUE(one->setCurrentPage(NewProjectHelper::ControllerPage));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->currentDevice().serial, QStringLiteral("C0FFEE"));
    EXPECT_EQ(one->controllerSerial(), QStringLiteral("C0FFEE"));
    EXPECT_EQ(one->controllerValue(), 512u) << "the node's patch capacity";
    EXPECT_EQ(page->header()->title(), QStringLiteral("Online Orbisk Controls"));
    EXPECT_EQ(page->header()->subtitle(), QStringLiteral("Touch stations can be added to the project later."));
    one.reset();

    // A second one, on other firmware.
    QJsonObject second = NetTest::nodeSpec("BEEF01", NetTest::NODE_PORT + 10);
    second["version"] = "0.9.0";
    fake.command(second);
    NodeWatcher other(engine()->nodeController());
    other.setKey(NetTest::controllerKey("BEEF01"));
    ASSERT_TRUE(NetTest::waitUntil([&] { return other.hasDirectAddress(); }, 20000));

    auto two = std::make_unique<NewProjectHelper>(engine());
    ASSERT_TRUE(two->start());
    two->show();
    page = two->controllerPage();
    ASSERT_TRUE(NetTest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return page->deviceCount() == 2;
        },
        20000));
    ASSERT_TRUE(two->setCurrentPage(NewProjectHelper::ControllerPage));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->currentDevice().isEmpty()) << "two controllers: the user chooses";
    EXPECT_TRUE(two->controllerSerial().isEmpty());
    int beef = -1;
    for (int row = 0; row < page->deviceCount(); ++row)
        if (page->deviceAt(row).serial == QStringLiteral("BEEF01"))
            beef = row;
    ASSERT_GE(beef, 0);
    const QString status = CheckedDeviceItemDelegate::statusText(page->deviceModel()->index(beef, 0));
    EXPECT_EQ(status, QStringLiteral("Requires firmware reload"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(two->grab().save(ShellTest::shotPath("new_project_two_controllers.png")));
    two.reset();

    // An address typed on the address page: the controller network asks the
    // controller there who it is, straight over its own connection.
    auto *find = new FindDevicePage(wizard, engine());
    wizard->addPage(0, find);
    wizard->show();
    if (wizard->currentPage() != find) {
        ASSERT_TRUE(wizard->setCurrentPage(0));
    }
    // Found by discovery, the controllers were never asked directly.
    const size_t asked = fake.received("tcp", NetMessage::IDENTIFY).size();
    EXPECT_EQ(asked, 0u);
    find->openAddressDialog();
    find->addressDialog()->addressField()->setText(
        QStringLiteral("%1:%2").arg(QLatin1String(NetTest::FakeNode::PEER_ADDRESS)).arg(NetTest::NODE_PORT + 10));
    find->addressDialog()->accept();
    EXPECT_TRUE(find->hasChanges());
    EXPECT_TRUE(NetTest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return fake.received("tcp", NetMessage::IDENTIFY).size() > asked;
        },
        20000))
        << "no IDENTIFY reached the controller at the typed address";
    EXPECT_EQ(addresses(), (std::set<QString>{QStringLiteral("%1:%2")
                                                  .arg(QLatin1String(NetTest::FakeNode::PEER_ADDRESS))
                                                  .arg(NetTest::NODE_PORT + 10)}));
}

} // namespace
