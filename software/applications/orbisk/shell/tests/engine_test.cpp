/*
 * Checks how an application engine is put together and how calls travel between its members.
 * EngineLogScope installs a list that the engine's code writes to; entries marked + and - are
 * turned into plain names and compared with two fixed tables, and the same list shows which
 * receivers a selection change reaches and in what order. Two tests build a second engine beside
 * the one the test run already has, the other two use the running one. The list has to be
 * installed before the steps it should record and stay installed until they are over.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/space_painter.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/cloud/online_cloud_provider_library.h"
#include "lx_gui/models/city_model.h"
#include "lx_gui/models/time_zone_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_engine/editor/editor.h"

#include "lx_objects/integrations/integration_transform_library.h"

#include <QState>

#include <set>

#include <gtest/gtest.h>

namespace {

// Construction steps 2 to 94, one name per member made.
const char *const engineCreationOrder[] = {
    "FixtureLibrary", "OnlineFixtureLibrary", "StationLibrary", "LumekLengthStrategy", "KinetPowerSupplyLibrary",
    "DiscoveredKinetPowerSupplies", "ThemeLibrary", "ThemeLibraryModel", "LumekPreferences", "AnnouncementDatabase",
    "AboutDocuments", "AstronomicalEventCalculator", "HelpCenter", "GuiFeaturesManager", "LumekStateMachine",
    "LumekContextManager", "WalkthroughExecutor", "WalkthroughLibrary", "VersionedSettings", "SuggestionLibrary",
    "LumekUndoManager", "SpaceMetaData", "ItemUnderMouse", "SpaceModel", "SpaceTransformCache", "PatchUsage",
    "NodeController", "DaliController", "OnlineCloudProviderLibrary", "LumekCloudFacade", "FixturePainter",
    "SceneStateMonitor", "ArrayCreationToolPropertyModel", "ProjectCanvasPropertyModel",
    "ConfigureOutputsPropertyModel", "ControllerPropertyModel", "FixturePropertyModel", "FixtureSamplerPropertyModel",
    "MediaClipPropertyModel", "DirectConnectAddressesModel", "OpeningTimesModel", "ProjectProfilePropertyModel",
    "ProjectSummaryPropertyModel", "SceneTransitionPropertyModel", "SpacePropertyModel", "StationPropertyModel",
    "LumekSelectionManager", "MediaMetaDataProvider", "CityModel", "DiscoveredDevicesModel", "Fixtures",
    "FixtureModelModel", "IntegrationBindings", "LumekKinetPowerSupplyModel", "MediaClips", "NetworkModel",
    "PatchModel", "SceneModel", "ScheduleTagSetModel", "Stations", "TagModel", "TimeZoneModel", "UniverseModel",
    "TagSetSimulationProxyModel", "DmxChannelHighlightBuffer", "DaliBallastHighlightBuffer", "LiveOutputManager",
    "HelperLaunchActions", "Editor::create", "TimeCursor", "LumekPresetLibrary", "SceneEditor", "SpaceEditor",
    "FixtureOrderEditor", "ScenePropertyModel", "SimulationController", "ScenePainter", "SpacePainter",
    "StationPainter", "TimelineElementPainter", "StationSimulationManager", "PlanItemVisibilityMasks",
    "PlanFeedbackResources", "PlanFeedback", "LumekPlanScene", "StationSvgRenderers", "FixtureSamplerEditor",
    "IntegrationTransformLibrary", "OnlineNotificationMonitor", "LumekItemColourModel", "LumekGui",
    "NodeController::start"};

// Tear-down steps 1 to 11.
const char *const engineDestructionOrder[] = {
    "NodeController::stop", "LumekGui", "FixturePainter", "StationPainter", "SceneEditor", "LumekPlanScene",
    "TimelineBuilder::shutdown", "HelperLaunchActions", "ScenePropertyModel", "SpacePropertyModel",
    "VersionedSettings", "WalkthroughLibrary", "WalkthroughExecutor", "TimelineElementPainter", "TimeCursor",
    "SuggestionLibrary", "StationSimulationManager", "LumekUndoManager", "LumekStateMachine", "SpacePainter",
    "SpaceMetaData", "SpaceEditor", "PlanFeedbackResources", "SimulationController", "ScheduleTagSetModel",
    "SceneStateMonitor", "ScenePainter", "LumekSelectionManager", "LumekPreferences", "LumekPresetLibrary",
    "StationSvgRenderers", "PlanItemVisibilityMasks", "PlanFeedback", "PatchUsage", "OnlineNotificationMonitor",
    "NodeController", "MediaMetaDataProvider", "LiveOutputManager", "LumekLengthStrategy", "KinetPowerSupplyLibrary",
    "ItemUnderMouse", "HelpCenter", "GuiFeaturesManager", "SpaceTransformCache", "FixtureSamplerEditor",
    "FixtureOrderEditor", "DmxChannelHighlightBuffer", "DiscoveredKinetPowerSupplies", "DaliController",
    "DaliBallastHighlightBuffer", "LumekContextManager", "LumekCloudFacade", "AstronomicalEventCalculator",
    "AnnouncementDatabase", "AboutDocuments", "UniverseModel", "TimeZoneModel", "ThemeLibraryModel",
    "TagSetSimulationProxyModel", "TagModel", "Stations", "SpaceModel", "SceneModel", "PatchModel", "NetworkModel",
    "MediaClips", "LumekKinetPowerSupplyModel", "LumekItemColourModel", "IntegrationBindings", "FixtureModelModel",
    "Fixtures", "DiscoveredDevicesModel", "CityModel", "StationPropertyModel", "SceneTransitionPropertyModel",
    "ProjectSummaryPropertyModel", "ProjectProfilePropertyModel", "OpeningTimesModel", "MediaClipPropertyModel",
    "FixtureSamplerPropertyModel", "FixturePropertyModel", "DirectConnectAddressesModel", "ControllerPropertyModel",
    "ConfigureOutputsPropertyModel", "ProjectCanvasPropertyModel", "ArrayCreationToolPropertyModel", "ThemeLibrary",
    "StationLibrary", "OnlineFixtureLibrary", "OnlineCloudProviderLibrary", "IntegrationTransformLibrary",
    "FixtureLibrary"};

// The names of the entries with the given mark, operations kept as they are.
QStringList engineEntries(const QStringList &log, QChar mark)
{
    // With the mark + an entry "+TagModel" gives "TagModel". An entry without that mark is kept
    // whole if it contains "::", as "NodeController::start" does, so operations keep their place
    // among the members. Events of the state machine are dropped, since the tables don't list
    // them, and so is everything else.
    QStringList names;
    for (const QString &entry : log) {
        if (entry.startsWith(mark))
            names << entry.mid(1);
        else if (entry.contains(QStringLiteral("::")) && !entry.startsWith(QStringLiteral("LumekStateMachine::event")))
            names << entry;
    }
    return names;
}

// An array passed as a pointer loses its length, so the caller hands over the count from
// std::size.
QStringList engineNames(const char *const *names, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromLatin1(names[i]);
    return list;
}

class EngineLogScope
{
public:
    // EngineLog gets the address of the member list. The list is complete before this body runs
    // and is destroyed only after the destructor's body, so the address is taken back while it is
    // still valid. The destructor installs null and not an earlier list, so scopes must not be
    // nested.
    EngineLogScope() { EngineLog::install(&log); }
    ~EngineLogScope() { EngineLog::install(nullptr); }
    QStringList log;
};

} // namespace

TEST(AppEngine, MembersAreMadeAndReleasedInTheirFixedOrders)
{
    LumekApp &app = ShellTest::app();
    EngineLogScope scope;
    std::weak_ptr<LumekLengthStrategy> strategy;
    std::shared_ptr<LumekLengthStrategy> kept;
    // The run's application engine made the process's live editor; a second
    // engine works with it and leaves it alive.
    Editor *const liveEditor = LumekAppEngine::editor();
    ASSERT_NE(liveEditor, nullptr);
    {
        LumekAppEngine engine(&app, app.flavour());
        // The marker divides making from releasing. It starts with neither + nor - and has no
        // "::", so it can't turn up among the names.
        scope.log << QStringLiteral("=constructed");
        // This second owner outlives the engine. The release entry for the strategy therefore
        // records that the engine let go of it, not that the object was destroyed, and the object
        // is used again after the block.
        kept = engine.sharedLengthStrategy();
        strategy = kept;

        // Ready at once: the machine in its first state, discovery running.
        EXPECT_TRUE(engine.stateMachine()->isRunning());
        EXPECT_TRUE(engine.stateMachine()->configuration().contains(engine.stateMachine()->projectClosed()));
        EXPECT_TRUE(engine.nodeController()->isStarted());
        EXPECT_EQ(engine.contextManager()->context(), NoContext);
        EXPECT_EQ(engine.flavour(), app.flavour());
        EXPECT_EQ(LumekAppEngine::editor(), Editor::instance());
        EXPECT_EQ(LumekAppEngine::editor(), liveEditor);
        EXPECT_FALSE(engine.gui()->isVisible());
        // 0xFFFFFFFF is -1 read as an unsigned number, the id that stands for no object.
        EXPECT_EQ(engine.itemUnderMouse()->objectId(), 0xFFFFFFFFu);
        EXPECT_EQ(engine.themeLibrary()->metadataFileName(), "theme.json");
        EXPECT_EQ(engine.themeLibrary()->resourceFileName(), "theme.rcc");
        EXPECT_GT(engine.integrationTransformLibrary()->count(), 0);
        EXPECT_GT(engine.cityModel()->rowCount(), 0);
        EXPECT_EQ(engine.timeZoneModel()->rowCount(), 67);

        // The tag chain: tag model, sort filter, enabled filter, proxy.
        auto *enabled = qobject_cast<EnabledTagSetFilterModel *>(engine.tagSetSimulationProxyModel()->sourceModel());
        ASSERT_NE(enabled, nullptr);
        // The filter is a child of the proxy, so Qt deletes it along with the proxy. Neither it
        // nor the sort filter is a member of the engine, and neither has a name in the two tables.
        EXPECT_EQ(enabled->parent(), engine.tagSetSimulationProxyModel());
        auto *sorted = qobject_cast<TagSortFilterModel *>(enabled->sourceModel());
        ASSERT_NE(sorted, nullptr);
        EXPECT_EQ(sorted->sourceModel(), engine.tagModel());
        EXPECT_EQ(sorted->sortMode(), TagSortFilterModel::ByTagSetOrder);
        // Views on top of the chain still find rows by id.
        EXPECT_NE(qobject_cast<TagSetAndTagMapperInterface *>(enabled), nullptr);
    }
    EXPECT_EQ(LumekAppEngine::editor(), liveEditor);
    EXPECT_EQ(Editor::instance(), liveEditor);
    // Another holder keeps a working strategy.
    ASSERT_FALSE(strategy.expired());
    EXPECT_TRUE(kept->setUnit(3));
    EXPECT_EQ(kept->unit(), 3);

    // indexOf gives -1 if the marker is missing and 0 if nothing was logged before it; the
    // assertion rejects both before the list is cut in two.
    const int split = scope.log.indexOf(QStringLiteral("=constructed"));
    ASSERT_GT(split, 0);
    const QStringList made = engineEntries(scope.log.mid(0, split), QLatin1Char('+'));
    const QStringList released = engineEntries(scope.log.mid(split + 1), QLatin1Char('-'));
    // Each table has 92 names: 90 members and two operations. Those are Editor::create and
    // NodeController::start when making, NodeController::stop and TimelineBuilder::shutdown when
    // releasing. A new member of the engine therefore needs a place in both tables and a change to
    // the two counts below.
    EXPECT_EQ(made, engineNames(engineCreationOrder, std::size(engineCreationOrder)));
    EXPECT_EQ(released, engineNames(engineDestructionOrder, std::size(engineDestructionOrder)));
    // Every member made is released once: 90 members, the flavour borrowed.
    EXPECT_EQ(scope.log.filter(QRegularExpression(QStringLiteral("^\\+"))).size(), 90);
    EXPECT_EQ(scope.log.filter(QRegularExpression(QStringLiteral("^-"))).size(), 90);
}

TEST(AppEngine, ASelectionChangeReachesTenReceiversTheWindowLast)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    ASSERT_NE(engine, nullptr);
    EngineLogScope scope;
    // A selection is a set of bits indexed by object id, so setting bit 5 selects the object with
    // id 5 in array 2.
    bitvector one(2000);
    one.set(5);
    engine->selectionManager()->select(2, one, SelectionManager::Replace);
    const QStringList expected{"PatchModel::onSelectionChanged",         "LumekPlanScene::onSelectionChanged",
                               "FixtureSamplerEditor::onSelectionChanged", "FixturePropertyModel::onSelectionChanged",
                               "MediaClipPropertyModel::onSelectionChanged", "ScenePropertyModel::onSelectionChanged",
                               "SpacePropertyModel::onSelectionChanged",  "StationPropertyModel::onSelectionChanged",
                               "LumekGui::onSelectionChanged"};
    // The whole log is compared, without a filter: an extra entry, a missing one or another order
    // fails the test.
    EXPECT_EQ(scope.log, expected);
    // The engine is shared with other tests, so the selection is emptied again. What this adds to
    // the log comes after the comparison and doesn't count.
    engine->selectionManager()->clear(2);
}

TEST(AppEngine, TheDownloadsFolderIsTheDataLocations)
{
    LumekAppEngine *engine = ShellTest::app().engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->onlineCloudProviderLibrary()->cacheFolder(),
              ShellTest::root() + QStringLiteral("/data/Tirnel Controls/Orbisk/downloads"));
}

TEST(AppEngine, SpaceCommandsReachThePainterAndTheSelection)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine engine(&app, app.flavour());
    // The hooks take the engine as an argument, so they act on the second engine made here and not
    // on the running one. They are tested for being set before the calls below use them.
    const SpaceCommandHooks &hooks = SpaceCommandHooks::installed();
    ASSERT_TRUE(hooks.nextColour && hooks.activeSpace && hooks.setActiveSpace && hooks.cancelDragOf);

    // Ten colours in turn; the parent's is passed over, and the rotation
    // goes on from where it stopped.
    engine.spacePainter()->resetColourIndex();
    std::vector<quint32> colours;
    for (int i = 0; i < 10; ++i)
        colours.push_back(hooks.nextColour(&engine, 0));
    EXPECT_EQ(std::set<quint32>(colours.begin(), colours.end()).size(), 10u);
    // The eleventh call starts over at colours[0]. The next gives colours[1], as the parent has
    // colours[2]. The turn then comes to colours[2], which is the parent's, so colours[3] is given
    // instead.
    EXPECT_EQ(hooks.nextColour(&engine, 0), colours[0]);
    EXPECT_EQ(hooks.nextColour(&engine, colours[2]), colours[1]);
    EXPECT_EQ(hooks.nextColour(&engine, colours[2]), colours[3]) << "the parent's colour is passed over";

    hooks.setActiveSpace(&engine, 0);
    EXPECT_EQ(hooks.activeSpace(&engine), engine.selectionManager()->activeSpace());
}
