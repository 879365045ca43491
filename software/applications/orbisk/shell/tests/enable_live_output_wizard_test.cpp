// Switching live output on while the project's controller runs another
// project: the wizard names it, moves on by itself once the controller runs
// this project, and the mode switches on only after Finish.

#include "live_controller_support.h"
#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/helpers/live_output/enable_live_output_helper.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "orbisk/helpers/controller/node_login_page.h"

#include <QAction>

#include <gtest/gtest.h>

using NetTest::waitUntil;

namespace {

class EnableLiveOutput : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The body ran in a namespace of its own; out here nothing was opened.
        if (!NetTest::insideNamespace())
            return;
        LumekAppEngine *engine = ShellTest::app().engine();
        engine->liveOutputManager()->liveOutputAction()->setChecked(false);
        engine->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }
};

} // namespace

TEST_F(EnableLiveOutput, WaitsForThisProjectThenSwitchesOn)
{
    NETTEST_IN_NAMESPACE();
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    uint32_t db = 0;
    QUuid project;
    ASSERT_TRUE(ShellTest::openNewProject(app, db, project));
    engine->gui()->resize(1200, 800);
    engine->gui()->show();
    NetTest::FakeNode fake;
    engine->nodeController()->setLoginConstants(NetTest::testLoginConstants());
    QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
    QJsonObject config = spec["config"].toObject();
    config["uuid"] = QUuid::createUuid().toString();
    spec["config"] = config;
    spec["groups"] = 4;
    ASSERT_TRUE(fake.startPeer());
    fake.command(spec);
    ASSERT_TRUE(ShellTest::bindProjectController(db));
    LiveOutputManager *live = engine->liveOutputManager();
    live->refreshKey();
    // The controller's configuration report, which names the project it
    // runs, comes after the controller is found: on a loaded machine the
    // wizard would otherwise open before it and say no project runs there.
    ASSERT_TRUE(waitUntil([&] {
        return live->watcher().hasDirectAddress() && live->watcher().isPresent() &&
               !live->watcher().nodeInfo().config.uuid.isNull();
    }, 20000));
    ASSERT_NE(live->availability(), 2) << "another project: not ready";

    QAction *action = live->liveOutputAction();
    bool movedOn = false;
    EXPECT_TRUE(ShellTest::runWizardWhenShown<EnableLiveOutputHelper>(
        engine->gui(), [&] { action->trigger(); },
        [&](EnableLiveOutputHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Live Output"));
            ASSERT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->startPage()));
            LumekHeaderLabel *header = wizard->startPage()->header();
            EXPECT_EQ(header->title(), QStringLiteral("Live output is unavailable."));
            EXPECT_EQ(header->subtitle(),
                      QStringLiteral("%1 is running a different project. Try uploading this project.")
                          .arg(wizard->watcher()->displayName()));
            EXPECT_FALSE(ShellTest::frameButton(wizard, "finishButton")->isVisible());
            EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("live_output_start.png")));
            EXPECT_EQ(live->mode(), LiveOutputManager::Off);

            // The controller now runs this project.
            QJsonObject same = spec;
            QJsonObject sameConfig = same["config"].toObject();
            sameConfig["uuid"] = project.toString();
            same["config"] = sameConfig;
            fake.command(same);
            fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", ShellTest::FakeControllerSerial}});
            movedOn = waitUntil([&] { return wizard->currentPage() != wizard->startPage(); }, 20000);
            ASSERT_TRUE(movedOn) << "moves on by itself";
            if (wizard->currentPage() == wizard->loginPage())
                return;
            EXPECT_EQ(wizard->currentPage(), wizard->finishPage());
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        }));
    EXPECT_TRUE(movedOn);
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(live->mode(), LiveOutputManager::LiveOutput) << "on once the wizard ended";
}
