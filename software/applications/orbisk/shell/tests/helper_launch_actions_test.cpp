/*
 * Checks the engine's shared launch actions: their texts, when they are visible, which wizard they
 * start with which arguments, and their pictures across theme switches. The fixture opens a new
 * project and puts an observer into WizardLauncher that notes each launch in a list; the tests
 * trigger actions and compare that list with a table of expected rows. Visibility is driven by
 * handing altered feature records to the engine's features manager. Application, engine and
 * actions outlive a single test, so what a test changes on them has to be put back before the next
 * one.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "hardware/controller_network/node_info.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/archive_project.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

class LaunchActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        // Borrowed from the engine, which keeps ownership; the same actions come back in each
        // test.
        actions = app.engine()->helperLaunchActions();
        // The observer captures the fixture, so it may not stay installed after the fixture is
        // gone; TearDown removes it first.
        WizardLauncher::setObserver([this](const WizardLauncher::Launch &launch) {
            launches.push_back(launch);
            return 0;
        });
    }
    void TearDown() override
    {
        WizardLauncher::setObserver({});
        // Nothing but a new engine shows the panels' tagging entries again.
        for (int index : {10, 11})
            actions->action(index)->setVisible(true);
        LumekApp &app = ShellTest::app();
        // A test may have closed the project itself, as the one for the project actions does, and
        // then there is nothing left to restore.
        if (app.project() && app.project()->dbId() >= 0) {
            // features() gives the manager an altered copy without storing it, so the manager is
            // reloaded before the project closes. The modified flag is cleared so that closing has
            // no unsaved changes to ask about.
            app.engine()->guiFeaturesManager()->reload();
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        // Work still queued by the test or by closing runs now and not in the middle of the next
        // test.
        QCoreApplication::processEvents();
    }
    // Works on a copy of the project's stored record, or on a default one if there is none, and
    // passes it to the manager. The archive itself is not changed, and features other than these
    // two keep their stored values.
    void features(int tags, int scheduling)
    {
        const Archive::ObjectPtr<GuiFeatures> stored(
            Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
        GuiFeatures record = stored ? *stored : GuiFeatures();
        record.setFeature(42, tags);
        record.setFeature(43, scheduling);
        ShellTest::app().engine()->guiFeaturesManager()->recompute(record);
    }
    // The indexes come out in ascending order, so a plain vector comparison shows both missing and
    // surplus actions. It reads the action's own flag, which does not depend on a widget showing
    // it.
    std::vector<int> visible() const
    {
        std::vector<int> shown;
        for (int i = 0; i < HelperLaunchActions::ActionCount; ++i)
            if (actions->action(i)->isVisible())
                shown.push_back(i);
        return shown;
    }
    HelperLaunchActions *actions = nullptr;
    std::vector<WizardLauncher::Launch> launches;
};

} // namespace

TEST_F(LaunchActions, TextsAndTheProjectActions)
{
    const struct
    {
        int index;
        const char *text, *description;
    } rows[] = {
        {0, "Configure...", "Modify canvas properties and settings"},
        {2, "", ""},
        {4, "Configure outputs", "Select which lighting protocols to output"},
        {5, "Configure Simple Ethernet API...", ""},
        {7, "Edit Project Properties...", ""},
        {10, "Tag Scenes...", "Apply tags to scenes"},
        {12, "Tag Scenes...", "Apply tags to scenes"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        QAction *action = actions->action(row.index);
        EXPECT_EQ(action->text(), QLatin1String(row.text));
        EXPECT_TRUE(action->toolTip().contains(QLatin1String(row.description)));
    }
    // A "..." text keeps its dots where a tool bar shows the icon text.
    EXPECT_EQ(actions->action(0)->iconText(), QStringLiteral("Configure..."));

    // Open now: the three project actions are shown; closing hides them.
    for (int index : {3, 5, 7})
        EXPECT_TRUE(actions->action(index)->isVisible()) << index;
    // The test closes the project itself to see the actions disappear, so TearDown finds none
    // open.
    ShellTest::app().setProjectModified(false);
    ASSERT_TRUE(ShellTest::app().closeProject());
    for (int index : {3, 5, 7})
        EXPECT_FALSE(actions->action(index)->isVisible()) << index;
}

// The three steps build on each other: the last result depends on the panels' entries having been
// hidden by the step before.
TEST_F(LaunchActions, FeatureSwitchesHideWhatTheyTurnOff)
{
    features(GuiFeatures::Enabled, GuiFeatures::Enabled);
    EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    features(GuiFeatures::Disabled, GuiFeatures::Enabled);
    // Turning tagging off removes 6, 10, 11 and 12 from the full row, while the scheduling entries
    // 8 and 9 stay.
    EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9}));
    // Back on: the general tagging entry returns, the panels' own do not.
    features(GuiFeatures::Auto, GuiFeatures::Disabled);
    // With tagging on Auto, 6 and 12 are back while 10 and 11 remain hidden; 8 and 9 are now
    // missing because scheduling is disabled.
    EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 12}));
}

TEST_F(LaunchActions, WizardsStartFromTheEventLoopWithTheirArguments)
{
    // Rows 10, 11 and 12 start the same wizard and differ only in the argument, so the arguments
    // have to be compared along with the name.
    const struct
    {
        int index;
        const char *wizard;
        QVariantList arguments;
    } rows[] = {
        {1, "FixtureModelHelper", {}},
        {4, "ConfigureOutputsHelper", {}},
        {10, "SceneTaggingHelper", {48}},
        {11, "SceneTaggingHelper", {45}},
        {12, "SceneTaggingHelper", {-1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        launches.clear();
        actions->action(row.index)->trigger();
        // Triggering only queues the launch: the list is still empty here, and the entry appears
        // once the events have been processed.
        EXPECT_TRUE(launches.empty());
        QCoreApplication::processEvents();
        // Fatal on purpose, as the lines below read the first entry.
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].wizard, QLatin1String(row.wizard));
        EXPECT_EQ(launches[0].arguments, row.arguments);
    }
}

// The space page lends the pixel grid editor's action and the spaces'
// tagging launch; the station page starts its four wizards through the
// launcher, with the stations or the station's device.
TEST_F(LaunchActions, TheSpaceAndStationPagesStartTheirWizardsThroughTheLauncher)
{
    LumekAppEngine *engine = ShellTest::app().engine();
    SpacePropertyModel *spaces = engine->spacePropertyModel();
    ASSERT_NE(engine->fixtureSamplerEditor()->editAction(), nullptr);
    // The pages hand out the very same action objects, not copies, so state such as visibility is
    // shared with the owner.
    EXPECT_EQ(spaces->action(SpacePropertyModel::EditPixelGridAction), engine->fixtureSamplerEditor()->editAction());
    EXPECT_EQ(spaces->action(SpacePropertyModel::TagScenesAction),
              actions->action(HelperLaunchActions::TagSelectedSpaces));
    EXPECT_EQ(spaces->action(5), nullptr);

    const uint32_t db = uint32_t(ShellTest::app().project()->dbId());
    Archive::ObjectId station = Archive::INVALID_OBJECT;
    {
        // The new station is committed and the transaction closed before the selection below
        // refers to it. addObject fills in the station's id, and the handle takes over the record
        // made with new.
        Archive::EditTransaction edit(db);
        auto *record = new TouchStation;
        record->location.spaceId = 0;
        Archive::ObjectPtr<Archive::ObjectBase> handle(record, 0, 0);
        Archive::addObject(Station::ARRAY_ID, station, handle, db);
        edit.commit();
    }
    // The station page follows the selection, so the station is selected and the events processed
    // before its actions are used.
    engine->selectionManager()->selectStation(station, SelectionManager::Replace);
    QCoreApplication::processEvents();
    StationPropertyModel *stations = engine->stationPropertyModel();
    // The editor is expected to receive a set of stations, here with the bit of the one selected
    // station; the assignment wizard gets the plain id instead.
    bitvector selected(100);
    selected.set(station);
    // A station without a device: no kind, no serial.
    NodeKey none;
    none.deviceType = 255;
    const struct
    {
        int action;
        const char *wizard;
        QVariant argument;
    } rows[] = {
        {StationPropertyModel::EditInterfaceAction, "ConfigureTouchStationHelper", QVariant::fromValue(selected)},
        {StationPropertyModel::ChangeStationAction, "AssignStationHelper", QVariant::fromValue<uint>(station)},
        {StationPropertyModel::ReloadFirmwareAction, "ReloadRemoteDeviceFirmwareHelper", QVariant::fromValue(none)},
        {StationPropertyModel::ConfigureStationAction, "ConfigureStationHelper", QVariant::fromValue(none)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.wizard);
        launches.clear();
        QAction *action = stations->action(row.action);
        // Triggering a disabled action does nothing, so this tells a disabled action apart from a
        // launch that failed.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        // No events are processed in between: unlike the shared launch actions above, the station
        // page launches within the trigger itself.
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].wizard, QLatin1String(row.wizard));
        ASSERT_EQ(launches[0].arguments.size(), 1);
        const QVariant &argument = launches[0].arguments[0];
        // The type is settled first, because value<T>() on a variant of another type may just
        // yield a default value. The branches below then compare by type, with the plain station
        // id as the remaining case.
        ASSERT_EQ(argument.userType(), row.argument.userType());
        if (argument.userType() == qMetaTypeId<bitvector>())
            EXPECT_EQ(argument.value<bitvector>(), row.argument.value<bitvector>());
        else if (argument.userType() == qMetaTypeId<NodeKey>())
            EXPECT_TRUE(argument.value<NodeKey>() == row.argument.value<NodeKey>());
        else
            EXPECT_EQ(argument.toUInt(), row.argument.toUInt());
    }
    // The selection manager is shared, so the station is deselected before its project goes away.
    engine->selectionManager()->clear(Station::ARRAY_ID);
}

// A pass in the theme the pictures came from keeps them; a switch builds
// them anew from the other theme's folders, and the way back gives the first
// ones again.
TEST_F(LaunchActions, ThePicturesFollowAThemeSwitchAndSurviveARepeatedPass)
{
    LumekPreferences *preferences = ShellTest::app().engine()->preferences();
    // The theme is a preference of the shared application; its value is kept here and set again at
    // the end.
    const QVariant theme = preferences->value(LumekPreferences::Theme);
    // Renders each icon at one fixed size, so the comparison is about what the pictures show.
    const auto pictures = [&] {
        std::vector<QImage> out;
        for (int i = 0; i < HelperLaunchActions::ActionCount; ++i)
            out.push_back(actions->action(i)->icon().pixmap(QSize(32, 32)).toImage());
        return out;
    };
    // The cache key identifies the icon's data, not its look, so it changes when an icon is built
    // again even from the same file. Keys therefore tell whether a rebuild took place, and the
    // images tell what it produced.
    const auto keys = [&] {
        std::vector<qint64> out;
        for (int i = 0; i < HelperLaunchActions::ActionCount; ++i)
            out.push_back(actions->action(i)->icon().cacheKey());
        return out;
    };
    // Starts from a known theme, whatever the preference held before; the pictures follow once the
    // events have run.
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    QCoreApplication::processEvents();
    const std::vector<qint64> built = keys();
    const std::vector<QImage> dark = pictures();
    actions->updateIcons();
    EXPECT_EQ(keys(), built) << "the same theme keeps its pictures";

    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_NE(keys(), built) << "built anew from the light theme's folders";
    const std::vector<QImage> light = pictures();
    // Some actions may have no picture in either theme. What must not happen is that a picture
    // present in one theme is missing in the other.
    for (size_t i = 0; i < light.size(); ++i)
        EXPECT_EQ(light[i].isNull(), dark[i].isNull()) << "action " << i << " keeps a picture";

    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    QCoreApplication::processEvents();
    // Images are compared here and not keys, because icons built again carry new keys even when
    // they look the same.
    EXPECT_EQ(pictures(), dark);
    preferences->setValue(LumekPreferences::Theme, theme);
    QCoreApplication::processEvents();
}
