// The remote-site registration wizard against the fake controller: for a
// project not connected to a site the start page says why it cannot go on
// and a run reports the failure; for a signed-in site (the service stub
// behind TLS) the controller page's action runs it to its end, and the
// device key the service gives reaches the controller, or the service's
// refusal, the controller's or a late reply ends it as the user expects.

#include "live_controller_support.h"
#include "remote_site_steps.h"
#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/password_widget.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/cloud/add_to_cloud_site_helper.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_core/util/progress_handler.h"

#include <QAction>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace add_to_cloud_site {

class AddToCloudSiteWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(ShellTest::app(), db, uuid));
        // Later suites of the process find the window as it was.
        windowSize = engine()->gui()->size();
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete wizard.data();
        engine()->gui()->hide();
        engine()->gui()->resize(windowSize);
        QCoreApplication::processEvents();
        ShellTest::closeProjectUnsaved();
    }
    LumekAppEngine *engine() const { return ShellTest::app().engine(); }
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    QList<QByteArray> provisioned(size_t from = 0) const { return RemoteSiteSteps::provisioned(fake, from); }
    void joinSite(const CloudTest::CloudFront &front) { RemoteSiteSteps::joinSite(engine(), front); }
    // The join undone: the project as it was, off the site.
    void leaveSite()
    {
        engine()->undoManager()->undo();
        EXPECT_TRUE(CloudTest::waitFor(
            [&] { return engine()->cloudFacade()->state() != LumekCloudFacade::ConnectedToSite; }));
    }

    uint32_t db = 0;
    QSize windowSize;
    QUuid uuid;
    NetTest::FakeNode fake;
    QPointer<AddToCloudSiteHelper> wizard;
};

TEST_F(AddToCloudSiteWizard, WithoutASiteTheStartPageSaysSoAndARunFails)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    const NodeKey key{7, QString::fromLatin1(ShellTest::FakeControllerSerial)};
    wizard = new AddToCloudSiteHelper(engine(), key);
    ASSERT_TRUE(wizard->start());
    wizard->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Add to Remote Site"));

    auto *start = static_cast<AddToCloudSiteStartPage *>(wizard->page(AddToCloudSiteHelper::StartPage));
    ASSERT_TRUE(NetTest::waitUntil([&] { return start->header()->subtitle().contains(QStringLiteral("Orbisk")); }, 10000))
        << start->header()->subtitle().toStdString();
    EXPECT_EQ(start->header()->subtitle(), QStringLiteral("Orbisk is not connected to a Remote Site."));
    EXPECT_TRUE(start->header()->title().endsWith(QStringLiteral(" cannot be added to a Remote Site")));
    EXPECT_FALSE(start->isComplete());
    EXPECT_FALSE(button("nextButton")->isEnabled());

    // The name page wants a name; the engine takes it when the page is left.
    auto *name = static_cast<AddToCloudSiteDeviceNamePage *>(wizard->page(AddToCloudSiteHelper::DeviceNamePage));
    EXPECT_FALSE(name->isComplete());
    name->nameEdit()->setText(QStringLiteral("Lobby"));
    EXPECT_TRUE(name->isComplete());
    EXPECT_TRUE(name->canLeave(HelperLeave::Next));
    EXPECT_EQ(wizard->engine()->deviceName(), QStringLiteral("Lobby"));

    // No site to create it on: the failure, and nothing sent to the controller.
    const size_t before = fake.eventCount();
    ProgressHandler progress(nullptr, nullptr, nullptr);
    wizard->engine()->run(progress);
    EXPECT_EQ(wizard->engine()->errorText(), QStringLiteral("Failed to provision device."));
    EXPECT_EQ(provisioned(before), QList<QByteArray>());
}

struct ProvisionCase
{
    const char *what;
    QJsonObject answer;
    // The controller's result code for the key (0: accepted).
    int controllerResult;
    // Cancel pressed while the service is still answering.
    bool cancelWhileWaiting;
    const char *title;
    QList<QByteArray> sent;
};

// A signed-in site: "Add to Remote Site..." on the controller page, the
// name typed, the run to the result page (or Cancel on the way); what the
// controller received, what the service was asked for, and nothing in the
// project changed.
TEST_F(AddToCloudSiteWizard, OnASignedInSiteTheControllerGetsTheDeviceKey)
{
    NETTEST_IN_NAMESPACE();
    const QList<ProvisionCase> cases = {
        {"the service's key accepted", {}, 0, false, "%1 was added to Harbour", {RemoteSiteSteps::DeviceKey}},
        {"the service refuses", CloudUploadTest::serviceRoute(R"({"errors":[{"detail":"name taken"}]})", 422), 0,
         false, "Failed to add %1 to Harbour", {}},
        {"the controller refuses the key", {}, 7, false, "Failed to add %1 to Harbour", {RemoteSiteSteps::DeviceKey}},
        {"a late reply after Cancel",
         QJsonObject{{"status", 200},
                     {"delay", 2},
                     {"body", QJsonDocument::fromJson(R"({"meta":{"deviceToken":"late"}})").object()}},
         0, true, nullptr, {}},
    };
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    const QString model = AddToCloudSiteHelperEngine::modelName();
    for (const ProvisionCase &c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
        QJsonObject config = spec["config"].toObject();
        config["uuid"] = uuid.toString();
        spec["config"] = config;
        spec["groups"] = 4;
        spec["results"] = QJsonObject{{QString::number(NetMessage::PROVISION), c.controllerResult}};
        fake.command(spec);
        CloudTest::CloudFront front(RemoteSiteSteps::siteRoutes(c.answer));
        ASSERT_TRUE(front.ok()) << front.errors().toStdString();
        joinSite(front);
        if (HasFatalFailure())
            return;
        const int steps = engine()->undoManager()->projectStack()->count();
        QAction *add = engine()->controllerPropertyModel()->action(ControllerPropertyModel::AddToRemoteSiteAction);
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(NetTest::waitUntil([&] { return add->isVisible() && add->isEnabled(); }, 20000));
        const size_t before = fake.eventCount();
        QString title;
        const bool ran = ShellTest::runWizardWhenShown<AddToCloudSiteHelper>(
            engine()->gui(), [&] { add->trigger(); },
            [&](AddToCloudSiteHelper *open) {
                wizard = open;
                auto *start = static_cast<AddToCloudSiteStartPage *>(open->page(AddToCloudSiteHelper::StartPage));
                ASSERT_TRUE(NetTest::waitUntil([&] { return start->isComplete(); }, 20000))
                    << start->header()->subtitle().toStdString();
                EXPECT_EQ(start->header()->title(), QStringLiteral("%1 is ready to be added to a Remote Site").arg(model));
                EXPECT_TRUE(start->header()->subtitle().isEmpty());
                ASSERT_TRUE(ShellTest::pressFrameButton(open, "nextButton"));
                ASSERT_EQ(open->currentPage(), open->page(AddToCloudSiteHelper::DeviceNamePage));
                auto *name = static_cast<AddToCloudSiteDeviceNamePage *>(open->currentPage());
                QTest::keyClicks(name->nameEdit(), QStringLiteral("Lobby rack"));
                // The run waits for the service in a loop of its own: Cancel
                // is pressed from a watch that runs inside that loop.
                bool cancelled = false;
                QTimer watch;
                watch.setInterval(20);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    if (cancelled || open->currentPage() != open->page(AddToCloudSiteHelper::ProgressPage) ||
                        !front.waitForArrival(QStringLiteral("POST /logical_devices/connection_data"), 0))
                        return;
                    cancelled = true;
                    EXPECT_EQ(open->currentPage()->findChild<LumekHeaderLabel *>()->title(),
                              QStringLiteral("Adding %1 to Harbour...").arg(model));
                    EXPECT_TRUE(ShellTest::pressFrameButton(open, "cancelButton"));
                });
                if (c.cancelWhileWaiting)
                    watch.start();
                ASSERT_TRUE(ShellTest::pressFrameButton(open, "nextButton"));
                if (open->currentPage() == open->page(AddToCloudSiteHelper::LoginPage)) {
                    auto *login = static_cast<NodeLoginPage *>(open->currentPage());
                    QTest::keyClicks(login->form()->usernameField(), QStringLiteral("admin"));
                    QTest::keyClicks(login->form()->passwordField()->lineEdit(), QStringLiteral("secret"));
                    ASSERT_TRUE(ShellTest::pressFrameButton(open, "nextButton"));
                }
                if (c.cancelWhileWaiting) {
                    ASSERT_TRUE(NetTest::waitUntil([&] { return cancelled && !open->isVisible(); }, 30000));
                    return;
                }
                ASSERT_TRUE(NetTest::waitUntil(
                    [&] { return open->currentPage() == open->page(AddToCloudSiteHelper::ResultPage); }, 30000));
                title = open->resultPage()->header()->title();
                EXPECT_TRUE(open->resultPage()->header()->subtitle().isEmpty());
                EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(
                    c.title && QByteArray(c.title).startsWith("Failed") ? "add_to_cloud_site_failed.png"
                                                                         : "add_to_cloud_site_added.png")));
                ASSERT_TRUE(ShellTest::pressFrameButton(open, "finishButton"));
            });
        ASSERT_TRUE(ran) << "the controller page's action showed the wizard";
        if (c.title) {
            EXPECT_EQ(title, QString::fromLatin1(c.title).arg(model));
        }
        // The service was asked for the named device on the project's site.
        const QStringList asked = front.log().filter(QStringLiteral("/logical_devices/connection_data"));
        if (c.cancelWhileWaiting) {
            // The request is over (answered or dropped) once the front logs
            // it; nothing reaches the controller after it.
            ASSERT_TRUE(CloudTest::waitFor(
                [&] { return !front.log().filter(QStringLiteral("/logical_devices/connection_data")).isEmpty(); }));
            CloudTest::settle(500);
        } else {
            ASSERT_EQ(asked.size(), 1) << front.log().join('\n').toStdString();
            EXPECT_TRUE(asked.front().contains(QStringLiteral("Lobby rack"))) << asked.front().toStdString();
            EXPECT_TRUE(asked.front().contains(QStringLiteral("site-1"))) << asked.front().toStdString();
        }
        EXPECT_EQ(provisioned(before), c.sent);
        EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps) << "nothing in the project changes";
        leaveSite();
    }
}

} // namespace add_to_cloud_site
