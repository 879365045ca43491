// The remote-site registration wizard against the fake controller, for a
// project not connected to a site: the start page says why it cannot go on,
// the name page needs a name, and a run without a site reports the failure.

#include "live_controller_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/cloud/add_to_cloud_site_helper.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_core/util/progress_handler.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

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
    for (size_t i = before; i < fake.eventCount(); ++i)
        EXPECT_NE(fake.events()[i].value("event").toString(), QStringLiteral("provision"));
}

} // namespace add_to_cloud_site
