// The pictures of the mode tool bar's popups and of the control dashboard's
// cards, in both themes, on the run's application; pictures for the eye.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/tests/widget_shots.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

TEST(ThemedIcons, ThePopupsAndTheCardsShowTheirPictures)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    LumekPreferences *preferences = engine->preferences();
    const QVariant theme = preferences->value(LumekPreferences::Theme);
    LumekStateMachine *machine = engine->stateMachine();
    HelperLaunchActions *launch = engine->helperLaunchActions();
    struct Entry
    {
        const char *name;
        QAction *action;
    };
    auto *scenePainter = dynamic_cast<FinishableState *>(machine->scenePainter());
    auto *arrayPainter = dynamic_cast<CommittableState *>(machine->fixtureArrayPainter());
    ASSERT_NE(scenePainter, nullptr);
    ASSERT_NE(arrayPainter, nullptr);
    const std::vector<Entry> entries = {
        {"finish", scenePainter->finishAction()},
        {"commit", arrayPainter->commitAction()},
        {"cancel", arrayPainter->cancelAction()},
        {"reset", engine->simulationController()->simulatedTime()->resetAction()},
        {"configure", launch->action(HelperLaunchActions::ConfigureCanvas)},
        {"tags card", launch->action(HelperLaunchActions::ConfigureTags)},
        {"schedule card", launch->action(HelperLaunchActions::ConfigureSchedule)},
        {"interactions card", launch->action(HelperLaunchActions::ConfigureInteractions)},
        {"tag scenes card", launch->action(HelperLaunchActions::TagScenes)},
        {"location card", launch->action(HelperLaunchActions::SetLocation)},
    };
    for (const char *name : {"light", "dark"}) {
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(name));
        QCoreApplication::processEvents();
        const int side = 32;
        QImage strip(int(entries.size()) * (side + 8), side + 8, QImage::Format_ARGB32);
        strip.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&strip);
        int x = 4;
        for (const Entry &entry : entries) {
            ASSERT_NE(entry.action, nullptr) << entry.name;
            const QPixmap picture = entry.action->icon().pixmap(QSize(side, side));
            EXPECT_FALSE(picture.isNull()) << entry.name << " in the " << name << " theme";
            painter.drawPixmap(x, 4, picture);
            x += side + 8;
        }
        painter.end();
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR");
        if (!folder.isEmpty())
            strip.save(folder + QStringLiteral("/themed_icons_") + QLatin1String(name) + QStringLiteral(".png"));
        if (app.newProject()) {
            ControlContextWidget dashboard(engine);
            dashboard.resize(620, 320);
            dashboard.show();
            QCoreApplication::processEvents();
            keepWidgetShot(dashboard, name[0] == 'l' ? "themed_icons_dashboard_light" : "themed_icons_dashboard_dark");
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
    }
    preferences->setValue(LumekPreferences::Theme, theme);
    QCoreApplication::processEvents();
}
