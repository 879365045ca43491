// Every wizard name the program hands its launcher (the launch actions, the
// property pages, the patch page, the station routes, the help panel) has a
// runner that opens a wizard over the window and ends on Cancel. Names whose
// wizards are still to come are listed with the work that brings them.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_info.h"

#include "lx_objects/universe.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

struct Name
{
    const char *wizard;
    // The work that brings its wizard; null once it is there.
    const char *waitingFor;
};

// The names outside the launch actions' own table.
const Name otherCallers[] = {
    {"AboutHelper", nullptr},
    {"AddToCloudSiteHelper", nullptr},
    {"AnnouncementHelper", nullptr},
    {"AssignControllerHelper", nullptr},
    {"AssignStationHelper", nullptr},
    {"AuthenticateUserHelper", nullptr},
    {"ConfigureCloudHelper", nullptr},
    {"ConfigureControllerGpioHelper", nullptr},
    {"ConfigureControllerHelper", nullptr},
    {"ConfigureStationHelper", nullptr},
    {"ConfigureTouchStationHelper", nullptr},
    {"ControllerLogViewerHelper", nullptr},
    {"DaliDiscoveryHelper", nullptr},
    {"DownloadProjectHelper", nullptr},
    {"HelpCenterHelper", nullptr},
    {"PreferencesHelper", nullptr},
    {"RdmDiscoveryHelper", nullptr},
    {"ReloadControllerFirmwareHelper", nullptr},
    {"ReloadRemoteDeviceFirmwareHelper", nullptr},
    {"StyleHelper", nullptr},
    {"UpdateSoftwareHelper", nullptr},
    {"UploadProjectHelper", nullptr},
    {"WalkthroughsHelper", nullptr},
};

// The launch actions' names and who brings them.
const Name launchActions[] = {
    {"ConfigureCanvasHelper", nullptr},
    {"FixtureModelHelper", nullptr},
    {"GuiFeatureHelper", nullptr},
    {"ConfigureIntegrationBindingsHelper", nullptr},
    {"ConfigureOutputsHelper", nullptr},
    {"ConfigureSimpleEthernetApiHelper", nullptr},
    // The least wizards the walkthroughs step through, until the tags and
    // schedule wizards are whole.
    {"ConfigureTagsHelper", nullptr},
    {"ProjectPropertiesHelper", nullptr},
    {"ScheduleHelper", nullptr},
    {"SetLocationHelper", nullptr},
    {"SceneTaggingHelper", nullptr},
};

// Cancels the first wizard shown over the window, answering a question it
// asks on the way; true once one was seen.
bool openAndCancel(LumekAppEngine *engine, const QString &name, const QVariantList &arguments)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto *overlay : engine->gui()->findChildren<LumekMessageOverlayDialog *>())
            if (overlay->isVisible() && !overlay->buttonBox()->buttons().isEmpty()) {
                overlay->buttonBox()->buttons().last()->click();
                return;
            }
        for (auto *wizard : engine->gui()->findChildren<HelperWidget *>()) {
            if (!wizard->isVisible())
                continue;
            seen = true;
            if (auto *cancel = wizard->findChild<QPushButton *>(QStringLiteral("cancelButton"));
                cancel && cancel->isVisible() && cancel->isEnabled())
                cancel->click();
            else
                wizard->reject();
            return;
        }
    });
    poll.start();
    WizardLauncher::exec(engine, name, arguments);
    poll.stop();
    QTest::qWait(0);
    return seen;
}

} // namespace

TEST(WizardNames, EveryNameTheProgramLaunchesHasItsWizard)
{
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    LumekAppEngine *engine = app.engine();
    // Later suites of the process find the window as it was.
    const QSize size = engine->gui()->size();
    const bool shown = engine->gui()->isVisible();
    engine->gui()->resize(1280, 800);
    engine->gui()->show();
    QCoreApplication::processEvents();

    // The table of launch actions names nothing this list lacks.
    std::set<QString> listed;
    for (const Name &n : launchActions)
        listed.insert(QString::fromLatin1(n.wizard));
    for (int index = 0; index < HelperLaunchActions::ActionCount; ++index)
        EXPECT_TRUE(listed.count(HelperLaunchActions::wizardName(index)))
            << HelperLaunchActions::wizardName(index).toStdString();

    NodeKey device;
    device.deviceType = 7;
    device.serial = QStringLiteral("0FF11E");
    const auto check = [&](const Name &n) {
        const QString name = QString::fromLatin1(n.wizard);
        SCOPED_TRACE(n.wizard);
        EXPECT_EQ(WizardLauncher::isRegistered(name), n.waitingFor == nullptr)
            << (n.waitingFor ? "registered before its package is marked landed here"
                             : "no runner for a landed package's wizard");
        if (!WizardLauncher::isRegistered(name))
            return;
        QVariantList arguments;
        if (name == QLatin1String("AuthenticateUserHelper") || name == QLatin1String("ReloadRemoteDeviceFirmwareHelper") ||
            name == QLatin1String("AddToCloudSiteHelper") ||
            name == QLatin1String("ConfigureStationHelper"))
            arguments = {QVariant::fromValue(device)};
        else if (name == QLatin1String("UploadProjectHelper") || name == QLatin1String("ConfigureControllerHelper") ||
                 name == QLatin1String("ReloadControllerFirmwareHelper"))
            arguments = {device.serial};
        else if (name == QLatin1String("RdmDiscoveryHelper"))
            arguments = {QVariant(QVariantList{int(UniverseKey::Dmx), 1, 0})};
        EXPECT_TRUE(openAndCancel(engine, name, arguments)) << "a wizard over the window";
        EXPECT_TRUE(engine->gui()->findChildren<HelperWidget *>().isEmpty()) << "destroyed after Cancel";
    };
    for (const Name &n : otherCallers)
        check(n);
    for (const Name &n : launchActions)
        check(n);
    engine->gui()->resize(size);
    QCoreApplication::processEvents();
    engine->gui()->setVisible(shown);
    ShellTest::closeProjectUnsaved();
}
