// The firmware reload wizards against the fake controller: the start page
// by the controller's state, the image sent with its checksum, the wait for
// the controller's return and the outcome with its version comparison; the
// station wizard's refusal of a device never chosen.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/reload_firmware_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/firmware/reload_firmware_helpers.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FirmwareReloadWizards : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
    }
    void TearDown() override
    {
        delete wizard.data();
        ShellTest::closeProjectUnsaved();
    }
    QString image(const QByteArray &bytes)
    {
        QFile file(dir.filePath(QStringLiteral("wob.app")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    bool usable(const char *name) const { return button(name) && button(name)->isVisible() && button(name)->isEnabled(); }

    QTemporaryDir dir;
    uint32_t db = 0;
    QUuid uuid;
    NetTest::FakeNode fake;
    QPointer<HelperWidget> wizard;
};

} // namespace

TEST_F(FirmwareReloadWizards, TheControllerGetsTheImageAndIsWaitedFor)
{
    NETTEST_IN_NAMESPACE();
    QByteArray bytes(3000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    const QString path = image(bytes);
    const QString flashed = dir.filePath(QStringLiteral("flashed.bin"));
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db, QJsonObject{{"upload_path", flashed}}));
    auto *helper = new ReloadControllerFirmwareHelper(engine(), QString::fromLatin1(ShellTest::FakeControllerSerial),
                                                      nullptr, path);
    wizard = helper;
    ASSERT_TRUE(helper->start());
    helper->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(helper->headerLabel()->text(), QStringLiteral("Reload Firmware"));
    ReloadControllerFirmwareStartPage *start = helper->startPage();
    ASSERT_TRUE(NetTest::waitUntil([&] { return start->isComplete(); }, 10000));
    EXPECT_EQ(start->header()->title(), QStringLiteral("The firmware is ready to be reloaded."));
    EXPECT_EQ(start->header()->subtitle(),
              QStringLiteral("Press Reload Firmware to reload the firmware on %1.").arg(helper->watcher()->displayName()));
    EXPECT_TRUE(start->versionBox()->isVisibleTo(start));
    EXPECT_EQ(button("nextButton")->text(), QStringLiteral("Reload Firmware"));

    button("nextButton")->click();
    ASSERT_TRUE(NetTest::waitUntil([&] { return helper->currentPage() == helper->finishPage() ||
                                                 helper->currentPage() == helper->rebootPage(); },
                                   30000));
    EXPECT_EQ(helper->firmwarePage()->result, 0);
    ASSERT_FALSE(fake.waitForEvent("upload_end").isEmpty());
    QFile got(flashed);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
    EXPECT_EQ(helper->rebootPage()->text, QStringLiteral("Waiting for %1 to reboot...").arg(ShellTest::FakeControllerSerial));
    // The controller is heard from again after the transfer.
    fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", ShellTest::FakeControllerSerial}});
    ASSERT_TRUE(NetTest::waitUntil([&] { return helper->currentPage() == helper->finishPage(); }, 30000));
    EXPECT_EQ(helper->finishPage()->header()->title(), QStringLiteral("Upload Succeeded"));
    EXPECT_TRUE(usable("finishButton"));
    EXPECT_FALSE(helper->finishPage()->comparisonBox()->isVisibleTo(helper->finishPage())) << "the same firmware";
}

// The outcome's texts and buttons by code, also after a success while the
// controller still runs another firmware.
TEST_F(FirmwareReloadWizards, TheOutcomeFollowsTheCodeAndTheVersions)
{
    auto *helper = new ReloadControllerFirmwareHelper(engine(), QStringLiteral("0FF11E"), nullptr, dir.filePath("none"));
    wizard = helper;
    ReloadControllerFirmwareFinishPage *finish = helper->finishPage();
    finish->retranslateUi();
    struct Row
    {
        int code;
        const char *title;
        const char *subtitle;
    };
    const Row rows[] = {{1, "Upload Failed", "The upload timed out."},
                        {2, "Upload Failed", "The connection failed."},
                        {3, "Upload Failed", "There was a remote error."},
                        {5, "Upload Failed", "There was a remote error."}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        finish->setResult(row.code);
        EXPECT_EQ(finish->header()->title(), QString::fromLatin1(row.title));
        EXPECT_EQ(finish->header()->subtitle(), QString::fromLatin1(row.subtitle)) << "5 keeps the text it had";
        EXPECT_EQ(finish->buttonMask(), HelperButton::Next | HelperButton::Cancel);
        EXPECT_FALSE(finish->isComplete()) << "Retry needs the controller reachable";
    }
    // An unknown controller runs no firmware of ours: success, but Retry.
    finish->setResult(0);
    EXPECT_EQ(finish->header()->title(), QStringLiteral("Upload Succeeded"));
    EXPECT_EQ(finish->header()->subtitle(), QStringLiteral("However, the firmware versions don't match."));
    EXPECT_TRUE(finish->comparisonBox()->isVisibleTo(finish));
    EXPECT_EQ(finish->buttonMask(), HelperButton::Next | HelperButton::Cancel);
    // Without the controller the start page says so and offers nothing.
    helper->startPage()->retranslateUi();
    EXPECT_EQ(helper->startPage()->header()->title(), QStringLiteral("The firmware cannot be reloaded."));
    EXPECT_EQ(helper->startPage()->header()->subtitle(),
              QStringLiteral("%1 is not online.").arg(helper->watcher()->displayName()));
    EXPECT_FALSE(helper->startPage()->isComplete());
}

TEST_F(FirmwareReloadWizards, AStationNeverChosenIsNotOffered)
{
    // Launched as the station page launches it, with a device of no type.
    NodeKey none;
    none.deviceType = 255;
    auto *helper = new ReloadRemoteDeviceFirmwareHelper(engine(), none, nullptr, image("station"));
    wizard = helper;
    helper->startPage()->retranslateUi();
    EXPECT_EQ(helper->startPage()->header()->subtitle(), QStringLiteral("A device has not been selected."));
    EXPECT_FALSE(helper->startPage()->isComplete());
    EXPECT_EQ(helper->headerLabel()->text(), QStringLiteral("Reload Firmware"));
}
