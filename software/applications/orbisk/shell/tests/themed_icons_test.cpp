// The pictures of the mode tool bar's popups and of the control dashboard's
// cards, in both themes, on the run's application; pictures for the eye.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/property_models/media_clip_property_model.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/tests/widget_shots.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

// Switches the shared application to each theme in turn, reads the icons from the live actions,
// draws them side by side on a strip, then shows the dashboard over a fresh project. The checks
// only ask that a picture exists; whether it looks right is left to whoever opens the saved
// images.
TEST(ThemedIcons, ThePopupsAndTheCardsShowTheirPictures)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    LumekPreferences *preferences = engine->preferences();
    // The application outlives this test, so the theme in force at the start is kept here and put
    // back at the end. Otherwise later tests would run in the last theme of the loop, dark.
    const QVariant theme = preferences->value(LumekPreferences::Theme);
    LumekStateMachine *machine = engine->stateMachine();
    HelperLaunchActions *launch = engine->helperLaunchActions();
    // Here the name is just a label for failure messages and is not used to look up a picture.
    struct Entry
    {
        const char *name;
        QAction *action;
    };
    // The finish, commit and cancel actions are reached through these state types, so each painter
    // is cast first. A failed cast gives null, and the asserts must come before the table below,
    // which dereferences both pointers.
    auto *scenePainter = dynamic_cast<FinishableState *>(machine->scenePainter());
    auto *arrayPainter = dynamic_cast<CommittableState *>(machine->fixtureArrayPainter());
    ASSERT_NE(scenePainter, nullptr);
    ASSERT_NE(arrayPainter, nullptr);
    // The actions are collected once, before any change of theme. The loop asks the same action
    // objects for their icons again in each theme, so the test also covers actions that already
    // existed when the theme changed.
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
        // Lets events queued by the change of theme run before any palette or icon is read.
        QCoreApplication::processEvents();
        const int side = 32;
        // Each picture gets a cell of 40 pixels, 32 for itself and 8 for spacing. The ten entries
        // therefore make a strip 400 wide and 40 high.
        QImage strip(int(entries.size()) * (side + 8), side + 8, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it has to be filled before drawing. The
        // window colour is read after the switch, which puts the pictures on the background of the
        // current theme.
        strip.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&strip);
        // Starting at 4 centres each picture in its cell: they land at 4, 44, 84 and so on, and
        // the tenth spans 364 to 396 of the 400 pixels.
        int x = 4;
        for (const Entry &entry : entries) {
            // A null action ends the test here, since the next line would dereference it. A
            // missing picture is only an expectation, so the remaining entries are still checked.
            ASSERT_NE(entry.action, nullptr) << entry.name;
            const QPixmap picture = entry.action->icon().pixmap(QSize(side, side));
            EXPECT_FALSE(picture.isNull()) << entry.name << " in the " << name << " theme";
            painter.drawPixmap(x, 4, picture);
            x += side + 8;
        }
        // The painter must let go of the strip before the image is saved.
        painter.end();
        // An unset variable reads as an empty string, and then no strip is written; the checks
        // above run either way.
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR");
        if (!folder.isEmpty())
            strip.save(folder + QStringLiteral("/themed_icons_") + QLatin1String(name) + QStringLiteral(".png"));
        if (app.newProject()) {
            // The dashboard is built anew in each pass, after the theme is set, and lives to the
            // end of this block. It therefore still exists while the project below is closed.
            ControlContextWidget dashboard(engine);
            dashboard.resize(620, 320);
            dashboard.show();
            QCoreApplication::processEvents();
            // The first letter is enough to tell the two names of the loop apart, 'l' for light
            // and anything else for dark. A third theme name would need a proper comparison here.
            keepWidgetShot(dashboard, name[0] == 'l' ? "themed_icons_dashboard_light" : "themed_icons_dashboard_dark");
            // The modified flag is cleared before the close, and the close must succeed so that
            // the next pass can start with a new project of its own.
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
    }
    preferences->setValue(LumekPreferences::Theme, theme);
    QCoreApplication::processEvents();
}

namespace {

// Every picture the program's actions, menus, plan items and style ask the
// theme for by name; a name missing here shows as an empty button.
const char *const RequestedIcons[] = {
    // tool bars, menus and the plan view
    "close_tooltip", "add", "hamburger_menu", "toggle_theme", "undo", "redo", "zoom_in", "zoom_out", "zoom_fit", "filter",
    "filter_active", "browser", "properties", "tools", "snap", "live_output", "highlight_fixtures",
    // browser pages and painters
    "fixtures", "stations", "scenes", "spaces", "media",
    // simulation and media
    "media_play", "media_pause", "media_stop", "media_fast_backward", "media_fast_forward", "reset",
    "randomise",
    // editors and their popups
    "finish", "commit", "cancel", "delete", "edit", "edit_fixture_order", "edit_fixture_sampler", "magic_wand",
    "show_grid", "show_password", "show_password_active", "checkmark", "checkmark_active", "close_popover",
    // helpers and dashboard cards
    "settings", "information", "configure_bindings", "configure_tags", "configure_schedule", "location_pin", "tag",
    // controller and station actions
    "beacon", "upload_firmware", "upload_project", "upload_project_dirty", "configure_controller", "view_log",
    "view_web_interface", "log_in", "log_out", "discover_fixtures",
    // fixture arrangement
    "align_left", "align_h_center", "align_right", "align_top", "align_v_center", "align_bottom",
    "distribute_horizontally", "distribute_vertically", "reflect_horizontally", "reflect_vertically",
    // fixture order and arrays
    "start_corner_top_left", "start_corner_top_right", "start_corner_bottom_left", "start_corner_bottom_right",
    "scan_order_down", "scan_order_down_up", "scan_order_left", "scan_order_left_right", "scan_order_right",
    "scan_order_right_left", "scan_order_up", "scan_order_up_down", "fixture_array_tool/rect",
    "fixture_array_tool/circle", "fixture_array_tool/clockwise_array", "fixture_array_tool/anti_clockwise_array",
    // scene items on the plan, drawn straight from the file
    "scene_static", "scene_dynamic", "scene_timeline",
    // the style's standard pictures
    "folder", "clear_edit",
    // notifications, suggestions and the cloud connection
    "notifications", "notifications_new", "suggestion_ignored", "cloud_connected", "cloud_not_authenticated",
    "cloud_not_configured",
    // the calendar's recurring event blocks
    "repeat", "broken_recurrence",
};

// Tells a visible picture from a blank one, because a pixmap can have the right size and still be
// fully transparent. One pixel with an alpha above zero is enough and ends the scan; an image
// without pixels gives false.
bool drawsSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// Follows each name of the table from its path to its pixels: the file exists, it parses as SVG,
// and the icon made from the name draws something. These are expectations rather than asserts, so
// one run reports all the broken names in both themes.
TEST(ThemedIcons, EveryRequestedNameResolvesInBothThemes)
{
    LumekApp &app = ShellTest::app();
    LumekPreferences *preferences = app.engine()->preferences();
    const QVariant theme = preferences->value(LumekPreferences::Theme);
    // Taken from the array itself, so a name added to the table is checked and given a cell on the
    // sheet without further changes.
    const int count = int(sizeof(RequestedIcons) / sizeof(RequestedIcons[0]));
    const int columns = 12, side = 24, cell = side + 8;
    for (const char *themeName : {"light", "dark"}) {
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(themeName));
        QCoreApplication::processEvents();
        // Adding columns - 1 before the division rounds the number of rows up, and the division
        // has to happen before the multiplication by the cell size. For example, 25 names give 36
        // / 12 = 3 rows, 96 pixels high, while 24 names give 35 / 12 = 2.
        QImage sheet(columns * cell, (count + columns - 1) / columns * cell, QImage::Format_ARGB32);
        sheet.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&sheet);
        for (int index = 0; index < count; ++index) {
            const QString name = QLatin1String(RequestedIcons[index]);
            // The path is asked for again in each pass, after the switch, so that it is the one
            // for the current theme.
            const QString path = themeIconPath(name);
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString() << " in the " << themeName << " theme";
            EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString() << " in the " << themeName << " theme";
            const QPixmap picture = themeIcon(name).pixmap(QSize(side, side));
            EXPECT_TRUE(!picture.isNull() && drawsSomething(picture.toImage()))
                << name.toStdString() << " in the " << themeName << " theme";
            // Cells fill from left to right, then downwards. Index 14 falls in column 2 of row 1
            // and is drawn at x 68, y 36.
            painter.drawPixmap((index % columns) * cell + 4, (index / columns) * cell + 4, picture);
        }
        // The style hands out the same files for its standard pictures.
        QStyle *style = QApplication::style();
        for (const QStyle::StandardPixmap standard : {QStyle::SP_DirIcon, QStyle::SP_LineEditClearButton}) {
            const QString file = themeIconPath(QLatin1String(standard == QStyle::SP_DirIcon ? "folder" : "clear_edit"));
            const QImage picture = style->standardIcon(standard).pixmap(QSize(side, side)).toImage();
            // The expected picture is built straight from the theme's file, without the style, at
            // the same size. Both images are then brought to one format, because QImage compares
            // unequal when the formats differ, even if the pixels look alike.
            const QImage expected = QIcon(file).pixmap(QSize(side, side)).toImage();
            EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
                << int(standard) << " in the " << themeName << " theme";
        }
        painter.end();
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR");
        // The window and menu are only shown for pictures, so without a folder this test opens no
        // project at all.
        if (!folder.isEmpty()) {
            sheet.save(folder + QStringLiteral("/themed_icon_sheet_") + QLatin1String(themeName) +
                       QStringLiteral(".png"));
            LumekGui *gui = app.engine()->gui();
            if (app.newProject()) {
                gui->resize(1280, 800);
                QCoreApplication::processEvents();
                keepWidgetShot(*gui, themeName[0] == 'l' ? "themed_icons_window_light" : "themed_icons_window_dark");
                if (QMenu *menu = gui->mainMenu()) {
                    // popup() returns at once, where exec() would wait for the user. The events
                    // processed next let the menu appear before its picture is taken.
                    menu->popup(gui->mapToGlobal(QPoint(0, 0)));
                    QCoreApplication::processEvents();
                    keepWidgetShot(*menu, themeName[0] == 'l' ? "themed_icons_menu_light" : "themed_icons_menu_dark");
                    menu->hide();
                }
                app.setProjectModified(false);
                EXPECT_TRUE(app.closeProject());
            }
        }
    }
    preferences->setValue(LumekPreferences::Theme, theme);
    QCoreApplication::processEvents();
}

// The engine's own actions carry the picture of their name, in both themes,
// after each change of theme; menus of them for the eye.
TEST(ThemedIcons, TheEngineActionsCarryTheirThemePictures)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    LumekPreferences *preferences = engine->preferences();
    const QVariant theme = preferences->value(LumekPreferences::Theme);
    struct Entry
    {
        const char *name;
        QAction *action;
    };
    FixturePropertyModel *fixtures = engine->fixturePropertyModel();
    ControllerPropertyModel *controller = engine->controllerPropertyModel();
    StationPropertyModel *station = engine->stationPropertyModel();
    SpacePropertyModel *space = engine->spacePropertyModel();
    ScenePropertyModel *scene = engine->scenePropertyModel();
    SimulatorActions &simulator = engine->simulationController()->actions();
    // The name is the theme icon that the action must show, and it also labels the entry in the
    // menu. Names may repeat where several actions share one picture: "delete" stands here five
    // times, for five different models.
    const std::vector<Entry> entries = {
        {"live_output", engine->liveOutputManager()->liveOutputAction()},
        {"highlight_fixtures", engine->liveOutputManager()->highlightAction()},
        {"toggle_theme", engine->gui()->themeAction()},
        {"show_grid", engine->projectCanvasPropertyModel()->action(ProjectCanvasPropertyModel::ShowGridAction)},
        {"edit_fixture_sampler", engine->fixtureSamplerEditor()->editAction()},
        {"media_play", simulator.action(SimulatorActions::Play)},
        {"media_pause", simulator.action(SimulatorActions::Pause)},
        {"media_fast_backward", simulator.action(SimulatorActions::Backward)},
        {"media_fast_forward", simulator.action(SimulatorActions::Forward)},
        {"media_stop", simulator.action(SimulatorActions::Stop)},
        {"delete", fixtures->action(FixturePropertyModel::DeleteAction)},
        {"align_left", fixtures->action(FixturePropertyModel::AlignLeftAction)},
        {"align_h_center", fixtures->action(FixturePropertyModel::AlignHorizontalCentreAction)},
        {"align_right", fixtures->action(FixturePropertyModel::AlignRightAction)},
        {"align_top", fixtures->action(FixturePropertyModel::AlignTopAction)},
        {"align_v_center", fixtures->action(FixturePropertyModel::AlignVerticalCentreAction)},
        {"align_bottom", fixtures->action(FixturePropertyModel::AlignBottomAction)},
        {"distribute_horizontally", fixtures->action(FixturePropertyModel::DistributeHorizontallyAction)},
        {"distribute_vertically", fixtures->action(FixturePropertyModel::DistributeVerticallyAction)},
        {"reflect_horizontally", fixtures->action(FixturePropertyModel::ReflectHorizontallyAction)},
        {"reflect_vertically", fixtures->action(FixturePropertyModel::ReflectVerticallyAction)},
        {"edit_fixture_order", fixtures->action(FixturePropertyModel::EditFixtureOrderAction)},
        {"beacon", controller->action(ControllerPropertyModel::BeaconAction)},
        {"upload_firmware", controller->action(ControllerPropertyModel::ReloadFirmwareAction)},
        {"configure_controller", controller->action(ControllerPropertyModel::ConfigureControllerAction)},
        {"view_log", controller->action(ControllerPropertyModel::ViewLogAction)},
        {"view_web_interface", controller->action(ControllerPropertyModel::ViewWebInterfaceAction)},
        {"log_in", controller->action(ControllerPropertyModel::LogInAction)},
        {"log_out", controller->action(ControllerPropertyModel::ChangeAuthenticationActionId)},
        {"edit", station->action(StationPropertyModel::EditInterfaceAction)},
        {"upload_firmware", station->action(StationPropertyModel::ReloadFirmwareAction)},
        {"configure_controller", station->action(StationPropertyModel::ConfigureStationAction)},
        {"delete", station->action(StationPropertyModel::DeleteAction)},
        {"edit", space->action(SpacePropertyModel::EditSpacesAction)},
        {"edit_fixture_order", space->action(SpacePropertyModel::EditFixtureOrderAction)},
        {"delete", space->action(SpacePropertyModel::DeleteAction)},
        {"edit", scene->action(ScenePropertyModel::EditAction)},
        {"delete", scene->action(ScenePropertyModel::DeleteAction)},
        {"delete", engine->mediaClipPropertyModel()->action(MediaClipPropertyModel::DeleteAction)},
    };
    const QSize side(24, 24);
    for (const char *themeName : {"light", "dark"}) {
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(themeName));
        QCoreApplication::processEvents();
        // A new menu for each pass. It gets entries of its own, made from an icon and a text, so
        // the engine's actions are neither added to it nor affected when it is destroyed.
        QMenu menu;
        for (const Entry &entry : entries) {
            ASSERT_NE(entry.action, nullptr) << entry.name;
            // Called with a size alone, pixmap() gives the picture for the normal mode and the off
            // state. An action that happens to be disabled or checked is therefore compared on the
            // same terms as the others.
            const QImage shown = entry.action->icon().pixmap(side).toImage();
            const QImage expected = themeIcon(QLatin1String(entry.name)).pixmap(side).toImage();
            // Needed beside the comparison below, because two null images count as equal: an
            // action without an icon would match a name that yields no picture.
            EXPECT_FALSE(shown.isNull()) << entry.name << " in the " << themeName << " theme";
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
                << entry.name << " in the " << themeName << " theme";
            menu.addAction(entry.action->icon(), QLatin1String(entry.name));
        }
        menu.popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        keepWidgetShot(menu, themeName[0] == 'l' ? "themed_icons_actions_light" : "themed_icons_actions_dark");
        menu.hide();
    }
    // Puts back the theme saved at the start, and lets the change take effect before the next test
    // uses the same application.
    preferences->setValue(LumekPreferences::Theme, theme);
    QCoreApplication::processEvents();
}
