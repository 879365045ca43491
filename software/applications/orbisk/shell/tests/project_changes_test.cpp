// The open project's edits reaching the engine: the routing table, the
// typed change sets, the open and close steps and the undo manager, with
// the real application, engine and object database.
#include "shell_test_support.h"

#include "hardware/controller_actions/dali_controller.h"
#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/playback/playback_events.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_gui/operations/universe_operations.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/space_location.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/edit_hooks.h"

#include "lx_gui/widgets/rebuild_progress_action.h"

#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QUndoGroup>
#include <QWidget>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Joins the entries one per line, so that a failed comparison of two lists prints as a readable
// text difference. A list of one entry gives just that entry, which is why several tests compare
// the result with a bare handler name; an empty list gives an empty string.
std::string changeLines(const QStringList &list) { return list.join(QLatin1Char('\n')).toStdString(); }

// The engine handlers a log names, in order.
QStringList routes(const QStringList &log)
{
    QStringList found;
    // The filter wants "on" right after the class prefix, so other entries of the engine are
    // passed over, and mid() then cuts the prefix but keeps the "on".
    // "LumekAppEngine::onSpacesChanged" becomes "onSpacesChanged". Repeated calls stay repeated,
    // so a handler reached twice shows up twice.
    for (const QString &entry : log)
        if (entry.startsWith(QLatin1String("LumekAppEngine::on")))
            found << entry.mid(int(strlen("LumekAppEngine::")));
    return found;
}

// Runs each of its tests on a newly made project and closes whatever project the test leaves open.
// The application is held by reference and is not the fixture's own, so anything a test installs
// in it, such as a log, has to be taken out again.
class ProjectChanges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the bodies can rely on an open
        // project.
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
    }
    void TearDown() override
    {
        // This comes before the close because a test that stopped at a failed ASSERT may have left
        // a log installed that points at its own local list. That list is gone by now, and closing
        // the project writes log entries.
        EngineLog::install(nullptr);
        // A test may have closed the project itself; then there is nothing to close here.
        if (app.project() && app.project()->dbId() >= 0) {
            // The edits of the test may have marked the project as modified; the flag is cleared
            // so that the close starts from an unmodified project.
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        // Delivers what was posted but not yet handled, so that it does not run in the middle of
        // the next test.
        QCoreApplication::processEvents();
    }

    // Commits one edit of the open project and answers the handlers reached.
    template <class Edit> QStringList commit(Edit &&edit)
    {
        // The log is installed before the transaction begins and removed after the inner block has
        // ended it, so calls made while the transaction is destroyed are caught too. Handlers that
        // run later from the event loop are not in the answer.
        QStringList log;
        EngineLog::install(&log);
        {
            Archive::EditTransaction transaction(db);
            edit();
            transaction.commit();
        }
        EngineLog::install(nullptr);
        return routes(log);
    }

    // Being static, this can be called from the tests' lambdas that capture nothing. The handle
    // takes over the newly made object, so callers pass a fresh pointer and do not delete it. The
    // call belongs inside an edit, as in the functions given to commit; the answer is the id that
    // addObject fills in.
    static Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle);
        return id;
    }

    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine() const { return app.engine(); }
    // Read once in SetUp. A test that closes the project or opens another one must not go on using
    // this value.
    uint32_t db = 0;
};

TEST_F(ProjectChanges, TheRoutingTableSendsEachWatchedChangeToItsHandler)
{
    // One expected row. The flag says whether the entry watches a single object or a whole array;
    // objectId is compared for object rows alone, and array rows carry -1 as a filler.
    struct Route
    {
        bool object;
        Archive::ArrayId arrayId;
        int objectId;
        const char *handler;
    };
    // The rows are matched by position, so a handler added to the application needs its row at the
    // same place here. Handlers may repeat: arrays 15, 9 and 8 all lead to
    // onPlaybackArraysChanged.
    const Route table[] = {
        {true, 19, 0, "onControllerChanged"},
        {true, 0, 2, "onGuiFeaturesChanged"},
        {true, 0, 13, "onDirectConnectAddressesChanged"},
        {true, 0, 0, "onProjectPropertiesChanged"},
        {true, 0, 15, "onProjectProvenanceChanged"},
        {true, 35, 13, "onOnboardingStateChanged"},
        {true, 35, 14, "onPlanItemMaskStateChanged"},
        {true, 35, 12, "onScheduleViewStateChanged"},
        {true, 37, 10, "onGuiFeatureUsageChanged"},
        {true, 37, 34, "onProjectCloudConnectionChanged"},
        {false, 15, -1, "onPlaybackArraysChanged"},
        {false, 51, -1, "onBackgroundElementsChanged"},
        {false, 2, -1, "onFixturesChanged"},
        {false, 3, -1, "onFixtureElementsChanged"},
        {false, 4, -1, "onFixtureInstancesChanged"},
        {false, 34, -1, "onFixtureModelsChanged"},
        {false, 49, -1, "onFixtureSamplersChanged"},
        {false, 9, -1, "onPlaybackArraysChanged"},
        {false, 53, -1, "onIntegrationBindingsChanged"},
        {false, 21, -1, "onKinetPowerSuppliesChanged"},
        {false, 23, -1, "onLayoutsChanged"},
        {false, 7, -1, "onMediaClipsChanged"},
        {false, 20, -1, "onRemoteDevicesChanged"},
        {false, 48, -1, "onScenesChanged"},
        {false, 8, -1, "onPlaybackArraysChanged"},
        {false, 45, -1, "onSpacesChanged"},
        {false, 6, -1, "onStaticScenesChanged"},
        {false, 50, -1, "onStationsChanged"},
        {false, 14, -1, "onTimelinesChanged"},
        {false, 30, -1, "onUniversesChanged"},
        {false, 47, -1, "onTagsChanged"},
        {false, 46, -1, "onTagSetsChanged"},
        {false, 52, -1, "onSchedulingEventsChanged"},
    };
    const QList<ArchiveChangeHandler> &handlers = app.changeHandlers();
    // Has to be fatal, because the loop uses the same index for both lists and would read past the
    // end of the table if the application had more entries.
    ASSERT_EQ(handlers.size(), int(std::size(table)));
    for (int i = 0; i < handlers.size(); ++i) {
        const ArchiveChangeHandler &entry = handlers[i];
        const Route &row = table[i];
        SCOPED_TRACE(row.handler);
        // An entry carries exactly one of the two typed handlers and no slot; the next two checks
        // tell which one by the row's flag.
        EXPECT_EQ(entry.slot, nullptr);
        EXPECT_EQ(bool(entry.objectHandler), row.object);
        EXPECT_EQ(bool(entry.arrayHandler), !row.object);
        EXPECT_EQ(entry.arrayId, row.arrayId);
        if (row.object) {
            EXPECT_EQ(int(entry.objectId), row.objectId);
        }
        // An empty change of that array or object reaches that handler alone.
        QStringList log;
        EngineLog::install(&log);
        // The signals carry no objects: the object form gets two default values and the array form
        // an empty change set rather than a null one. Handlers must therefore cope with a change
        // that names nothing.
        if (row.object)
            entry.objectHandler(Archive::ObjectChangeSignal(db, row.arrayId, Archive::ObjectId(row.objectId), {}, {}));
        else
            entry.arrayHandler(
                Archive::ArrayChangeSignal(db, row.arrayId, std::make_shared<const Archive::ChangeSet>()));
        EngineLog::install(nullptr);
        // The joined text equals the bare name only if a single route was logged; a second handler
        // would add a line and fail the comparison.
        EXPECT_EQ(changeLines(routes(log)), row.handler);
    }
    // The framework ends every delivery so; the playback waits for it.
    engine()->onArchiveEdit();
}

// Checks real commits rather than hand-made signals: first several edits of one array, then one
// object among others of the same array, and last a commit made on another thread.
TEST_F(ProjectChanges, CommittedEditsReachTheirHandlersOncePerCommit)
{
    // Two spaces in one commit: one call.
    EXPECT_EQ(changeLines(commit([] {
                  add(Space::ARRAY_ID, new Space());
                  add(Space::ARRAY_ID, new Space());
              })),
              "onSpacesChanged");
    // The project properties, not the feature switches beside them.
    EXPECT_EQ(changeLines(commit([] {
                  Archive::ObjectPtr<ProjectProperties> properties(Archive::editObject(0, ProjectProperties::OBJECT_ID));
                  // A failed ASSERT leaves only this lambda, not the test. The commit then goes
                  // through without the change, and the outer comparison reports the missing
                  // route.
                  ASSERT_TRUE(properties);
                  properties->notes = QStringLiteral("changed");
              })),
              "onProjectPropertiesChanged");

    // A build worker's frame array reaches the playback route on that
    // worker, and nothing that touches the window.
    QStringList log;
    EngineLog::install(&log);
    // A local copy lets the worker's lambda capture a plain number instead of the fixture.
    const uint32_t database = db;
    std::unique_ptr<QThread> worker(QThread::create([database] {
        // The transaction is made, filled and committed all on the worker. The array call names
        // the database explicitly, unlike the add helper used on the main thread.
        Archive::EditTransaction transaction(database);
        Archive::ObjectPtr<Archive::ObjectBase> handle(new FrameArray(), 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FrameArray::ARRAY_ID, id, handle, database);
        transaction.commit();
    }));
    worker->start();
    // wait() blocks this thread without handling its events, so a handler that was merely queued
    // for the main thread could not be in the log yet. The route found below was thus reached on
    // the worker. Waiting also makes it sound to read the log here, since the worker has finished
    // writing to it.
    ASSERT_TRUE(worker->wait(10000));
    EngineLog::install(nullptr);
    EXPECT_EQ(changeLines(routes(log)), "onPlaybackArraysChanged");
}

TEST_F(ProjectChanges, TheListModelsFollowTheirArraysCommits)
{
    // The counts are taken first and compared as differences, so the test does not depend on what
    // a new project already contains.
    const int supplies = engine()->kinetPowerSupplyModel()->rowCount();
    const int universes = engine()->universeModel()->rowCount();
    const int tagSets = engine()->tagModel()->rowCount();
    const int shownSets = engine()->tagSetSimulationProxyModel()->rowCount();

    Archive::ObjectId supply = Archive::INVALID_OBJECT;
    commit([&] {
        VastelOperations::KinetPowerSupplyDescription description;
        description.type.name = QStringLiteral("PDS");
        description.type.portCount = 2;
        description.address = 0xC0A80105;
        supply = VastelOperations::createKinetPowerSupply(description, 0);
    });
    ASSERT_EQ(engine()->kinetPowerSupplyModel()->rowCount(), supplies + 1);
    const QModelIndex supplyRow = engine()->kinetPowerSupplyModel()->indexForKinetPowerSupply(supply);
    // With no universe on the supply the role answers an invalid value, not an empty bit set;
    // after the next commit the same index answers a set with bit 0 in it.
    EXPECT_FALSE(supplyRow.data(KinetPowerSupplyModel::ControllersRole).isValid());

    // A universe patched onto the supply: both lists follow.
    commit([&] {
        // The key ties the universe to its supply: the kind says what is meant and the number is
        // the id of the supply made by the commit before. Both steps are separate commits, so the
        // id is known here.
        UniverseKey key;
        key.kind = UniverseKey::Kinet;
        key.number = supply;
        VastelOperations::createUniverse(0, key);
    });
    EXPECT_EQ(engine()->universeModel()->rowCount(), universes + 1);
    EXPECT_TRUE(supplyRow.data(KinetPowerSupplyModel::ControllersRole).value<bitvector>().testBit(0));

    // A tag set with one tag: the tag tree and the engine's chain above it.
    Archive::ObjectId setId = Archive::INVALID_OBJECT;
    // All of this is one commit, and its order matters. The tag must be added before the set can
    // refer to its id, and the set must exist before it can be edited by id. The usage tracker is
    // told of both in the same commit, so the models see the set, the tag and their records
    // together.
    commit([&] {
        auto *set = new CustomTagSet;
        set->id = UserObjectId(90, QStringLiteral("Extra"));
        setId = add(TagSet::ARRAY_ID, set);
        // The raw pointer is still used after add, whose own handle has ended by then; the
        // reference held by the array keeps the object alive.
        UsageTracker::addTagSet(*set);
        auto *tag = new Tag;
        tag->id = UserObjectId(91, QStringLiteral("Only"));
        const Archive::ObjectId tagId = add(Tag::ARRAY_ID, tag);
        Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tagId), -1);
        UsageTracker::addTag(*tag, setId);
    });
    ASSERT_EQ(engine()->tagModel()->rowCount(), tagSets + 1);
    // Tags are child rows of their set in this model, so the count is asked below the set's index.
    EXPECT_EQ(engine()->tagModel()->rowCount(engine()->tagModel()->indexForTagSet(setId)), 1);
    EXPECT_EQ(engine()->tagSetSimulationProxyModel()->rowCount(), shownSets + 1);
}

// Builds a change signal by hand and reads it through the typed sets. The objects are never added
// to an array, and database 7 is just a number that has to come back unchanged, so the open
// project plays no part.
TEST_F(ProjectChanges, TheTypedChangeSetSortsOneCommitByClass)
{
    using Archive::ArrayObjectChange;
    using Archive::ObjectBase;
    using Archive::ObjectPtr;
    const ObjectPtr<ObjectBase> oldSpace(new Space(), 0, 0), newSpace(new Space(), 0, 0);
    const ObjectPtr<ObjectBase> removedSpace(new Space(), 0, 0), addedSpace(new Space(), 0, 0);
    const ObjectPtr<ObjectBase> scene(new Scene(), 0, 0);
    // The arguments are the object's id, its new value and its old value. An empty new value means
    // removed (1), an empty old value means added (2), and two values of the wanted class mean
    // modified (3).
    auto changes = std::make_shared<Archive::ChangeSet>(std::initializer_list<ArrayObjectChange>{
        ArrayObjectChange(1, ObjectPtr<ObjectBase>(), removedSpace),
        ArrayObjectChange(2, addedSpace, ObjectPtr<ObjectBase>()),
        ArrayObjectChange(3, newSpace, oldSpace),
        // A class change and an object of another class: in no list.
        ArrayObjectChange(4, scene, oldSpace),
        ArrayObjectChange(5, scene, ObjectPtr<ObjectBase>()),
        // A reserved slot value is no object.
        ArrayObjectChange(6, ObjectPtr<ObjectBase>::removedMarker(), ObjectPtr<ObjectBase>()),
    });
    const Archive::ArrayChangeSignal signal(7, Space::ARRAY_ID, changes);
    // The count already includes the handle above and the one inside the change set, so it is
    // compared as a difference rather than with a fixed number.
    const long before = addedSpace.useCount();
    {
        const ArrayChanges<Space> typed(signal);
        EXPECT_EQ(typed.arrayId, Space::ARRAY_ID);
        EXPECT_EQ(typed.dbId, 7u);
        // The size checks are fatal where the first element is read right after them.
        ASSERT_EQ(typed.removed.size(), 1u);
        EXPECT_EQ(typed.removed[0].get(), removedSpace.get());
        ASSERT_EQ(typed.added.size(), 1u);
        EXPECT_EQ(typed.added[0].get(), addedSpace.get());
        ASSERT_EQ(typed.modified.size(), 1u);
        EXPECT_EQ(typed.modified[0].first.get(), newSpace.get());
        EXPECT_EQ(typed.modified[0].second.get(), oldSpace.get());
        // The change set has six entries, so there is room for six even though a single one is
        // added.
        EXPECT_GE(typed.added.capacity(), changes->size()) << "room for every entry is taken up front";
        EXPECT_EQ(addedSpace.useCount(), before + 1) << "the set holds its own reference";

        // The class of the objects decides, not the array the signal names: the signal is for the
        // array of spaces, yet the scene of entry 5 is listed as added. Entry 4 turns from a space
        // into a scene and is not counted as added here either.
        const ArrayChanges<Scene> scenes(signal);
        EXPECT_TRUE(scenes.removed.empty());
        EXPECT_EQ(scenes.added.size(), 1u);
        EXPECT_TRUE(scenes.modified.empty());
    }
    // The typed sets ended with the block above, so the extra reference must be gone.
    EXPECT_EQ(addedSpace.useCount(), before);
    // A null change set is allowed and gives an empty result.
    EXPECT_TRUE(ArrayChanges<Space>(Archive::ArrayChangeSignal(7, Space::ARRAY_ID, nullptr)).empty());
}

// Sends the queue's events to the application object and watches the effect in the scene editor's
// progress action, which is reached through the engine.
TEST_F(ProjectChanges, ApplicationEventsReachTheEngineAndTheFramework)
{
    QStringList log;
    EngineLog::install(&log);
    TimelineBuilder::QueueEvent busy(true);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked on the next line.
    QCoreApplication::sendEvent(&app, &busy);
    RebuildProgressAction *progress = engine()->sceneEditor()->rebuildProgressAction();
    EXPECT_TRUE(progress->showDelay()->isActive()) << "a busy queue starts the show delay";
    TimelineBuilder::QueueEvent idle(false);
    // No events are processed between the two sends, so the delay cannot run out in between. The
    // idle event stops it first, and the action has never been shown.
    QCoreApplication::sendEvent(&app, &idle);
    EXPECT_FALSE(progress->showDelay()->isActive());
    EXPECT_FALSE(progress->isVisible());
    EngineLog::install(nullptr);
}

// The members' calls of a log, without creation, release and the routes.
QStringList memberCalls(const QStringList &log)
{
    QStringList calls;
    // Entries starting with plus or minus are left out, and so are the engine's own handlers,
    // which commits made during opening would otherwise mix in. Names without a class, such as
    // "rebuildFixtureSamplerIndex", are kept.
    for (const QString &entry : log)
        if (!entry.startsWith(QLatin1Char('+')) && !entry.startsWith(QLatin1Char('-')) &&
            !entry.startsWith(QLatin1String("LumekAppEngine::")))
            calls << entry;
    return calls;
}

// Closes the project from SetUp, then opens a new one, under one log that is emptied in between.
// Closing first also leaves an open project behind for TearDown.
TEST_F(ProjectChanges, OpenAndCloseStepsCallTheMembersInTheirOrder)
{
    QStringList log;
    EngineLog::install(&log);
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    // Has to be taken before the log is cleared for the opening.
    const QStringList closing = memberCalls(log);
    log.clear();
    ASSERT_TRUE(app.newProject());
    const QStringList opening = memberCalls(log);
    EngineLog::install(nullptr);

    // The whole sequence is compared, so a step added to the opening must be entered here at its
    // place. A commit made while opening brings its own pair of LumekPlanScene::afterEdit and
    // StationSimulationManager::flushPending, which is why the pair appears twice.
    const QStringList openOrder{
        "ThemeLibrary::setUnpackFolder", "ThemeLibrary::loadThemes", "ThemeLibraryModel::rebuild",
        "UsageTracker::registerUsageTypes", "LumekPresetLibrary::syncTemplateState",
        "IntegrationPropertyLibrary::addBuiltInProperties", "LumekCloudFacade::loadProject",
        "VastelProjectResourceManager::open", "rebuildFixtureSamplerIndex",
        // The set-up commit (usage records, the integration catalogue) is an edit like
        // any other: the post-edit step follows.
        "LumekPlanScene::afterEdit", "StationSimulationManager::flushPending",
        "applyProjectServiceSettings", "SimulationController::onProjectOpened",
        "SpaceMetaData::reload", "NetworkModel::reload", "DaliController::setInterface",
        "LiveOutputManager::onProjectOpened",
        // The patch total is cached by a commit of its own.
        "PatchUsage::refresh", "LumekPlanScene::afterEdit", "StationSimulationManager::flushPending",
        "UniverseModel::reload", "LumekKinetPowerSupplyModel::reload",
        "DiscoveredKinetPowerSupplies::refreshUsedFlags", "NodeController::setDirectNodes", "DirectConnectAddressesModel::setAddresses",
        "ProjectSummaryPropertyModel::refreshAll", "AstronomicalEventCalculator::setLocationFromProject",
        "ScheduleTagSetModel::loadProject", "OpeningTimesModel::reload",
        "TagModel::reload", "TagSetSimulationProxyModel::reloadActiveTags",
        "Fixtures::reload", "FixtureModelModel::reload", "Stations::reload", "SceneModel::reload",
        "SpaceModel::reload", "MediaClips::reload", "IntegrationBindings::reload",
        "PlanFeedback::loadProject", "LumekPlanScene::loadProject",
        "MediaMetaDataProvider::setProjectFolder", "ProjectProfilePropertyModel::setProfile",
        "ArrayCreationToolPropertyModel::refresh", "ProjectCanvasPropertyModel::refresh",
        "ConfigureOutputsPropertyModel::refresh", "ControllerPropertyModel::refresh",
        "FixturePropertyModel::refresh", "ScenePropertyModel::refresh", "StationPropertyModel::refresh",
        "TimelineElementPainter::reloadTemplate", "postOpenProjectEvent", "SuggestionLibrary::loadProject",
        "HelperLaunchActions::showProjectActions",
        // The project page's own steps.
        "LumekPlanView::zoomToFit", "Browser::showFixturesPage", "ContextWidget::showCurrentContextTab",
        "PainterWidget::scrollLibrariesToTop", "LumekSelectionManager::selectProjectDefaults",
        // Controller 0 becomes selected: one change reaches the receivers.
        "PatchModel::onSelectionChanged", "LumekPlanScene::onSelectionChanged",
        "FixtureSamplerEditor::onSelectionChanged", "FixturePropertyModel::onSelectionChanged",
        "MediaClipPropertyModel::onSelectionChanged", "ScenePropertyModel::onSelectionChanged",
        "SpacePropertyModel::onSelectionChanged", "StationPropertyModel::onSelectionChanged",
        "LumekGui::onSelectionChanged"};
    EXPECT_EQ(changeLines(opening), changeLines(openOrder));

    // The selection is reset first, so its receivers hear of the change while the models are still
    // filled. Much of the rest runs against the opening order: Fixtures is reloaded before
    // Stations and SceneModel, and is cleared after them.
    const QStringList closeOrder{
        "LumekSelectionManager::reset", "PatchModel::onSelectionChanged", "LumekPlanScene::onSelectionChanged",
        "FixtureSamplerEditor::onSelectionChanged", "FixturePropertyModel::onSelectionChanged",
        "MediaClipPropertyModel::onSelectionChanged", "ScenePropertyModel::onSelectionChanged",
        "SpacePropertyModel::onSelectionChanged", "StationPropertyModel::onSelectionChanged",
        "LumekGui::onSelectionChanged",
        "StationSimulationManager::closeAll",
        "ContextWidget::resetPatchView", "HelperLaunchActions::hideProjectActions", "SuggestionLibrary::unloadProject", "postCloseProjectEvents",
        "LumekPlanScene::clear", "PlanFeedback::clear",
        "SpacePainter::resetColourIndex",
        "ArrayCreationToolPropertyModel::reset", "ProjectCanvasPropertyModel::clear",
        "ControllerPropertyModel::reset", "FixtureSamplerPropertyModel::clear",
        "MediaMetaDataProvider::clear", "IntegrationBindings::clear", "MediaClips::clear", "SpaceModel::clear",
        "SceneModel::clear", "Stations::clear", "FixtureModelModel::clear", "Fixtures::clear", "TagModel::clear",
        "TagSetSimulationProxyModel::clearActiveTags", "OpeningTimesModel::clear",
        "AstronomicalEventCalculator::reset", "ScheduleTagSetModel::clearInstances",
        "DirectConnectAddressesModel::clear", "NodeController::setDirectNodes",
        "PatchUsage::reset", "PatchModel::clear", "UniverseModel::clear",
        "SpaceTransformCache::clear", "LiveOutputManager::onProjectClosed", "DaliController::reset",
        "NetworkModel::clear", "SpaceMetaData::clear",
        "resetProjectServiceSettings", "SimulationController::onProjectClosed",
        "LumekCloudFacade::unloadProject", "ThemeLibraryModel::clear", "ThemeLibrary::clear",
        "LumekKinetPowerSupplyModel::clear", "DiscoveredKinetPowerSupplies::clearUsedFlags"};
    EXPECT_EQ(changeLines(closing), changeLines(closeOrder));
}

TEST_F(ProjectChanges, ClosingEmptiesTheSelectionContextAndUndoHistory)
{
    // The stack belongs to the undo manager, not to the project, so the pointer can still be read
    // after the close.
    QUndoStack *project = engine()->undoManager()->projectStack();
    // Moves away from context 0 first; otherwise finding 0 after the close would show nothing.
    engine()->contextManager()->setContext(LumekContext(2));
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    EXPECT_EQ(engine()->contextManager()->context(), LumekContext(0));
    EXPECT_EQ(project->count(), 0);
    EXPECT_EQ(engine()->daliController()->interfaceId(), 0xFFFFFFFFu);
    EXPECT_TRUE(engine()->directConnectAddressesModel()->addresses().empty());
}


// Sets the project's notes; counts how often it is asked whether it may run
// and says when it is gone.
class NotesCommand : public ArchiveCommand
{
public:
    // Shared between the test and the command, so the test can still read it once the command has
    // been deleted.
    struct Trace
    {
        int asked = 0;
        int redone = 0;
        bool deleted = false;
    };
    // With allowed false the command is refused before it runs; with failing true it is accepted
    // but its first run throws.
    NotesCommand(const QString &notes, std::shared_ptr<Trace> trace, bool allowed = true, bool failing = false)
        : ArchiveCommand(QStringLiteral("Notes")), m_notes(notes), m_trace(std::move(trace)), m_allowed(allowed),
          m_failing(failing)
    {}
    ~NotesCommand() override { m_trace->deleted = true; }
    bool canExecute() override
    {
        ++m_trace->asked;
        return m_allowed;
    }

protected:
    void doRedo() override
    {
        // Counted before the throw, so a failed run still shows as one. The throw comes before the
        // swap, so the notes stay as they were.
        ++m_trace->redone;
        if (m_failing)
            throw std::runtime_error("refused by the model");
        swap();
    }
    void doUndo() override { swap(); }

private:
    // Redo and undo are the same exchange. With project notes "old" and a command for "first", a
    // redo leaves "first" in the project and "old" in the command, and an undo swaps them back.
    // This holds only while redo and undo alternate and nobody else changes the notes in between.
    void swap()
    {
        Archive::ObjectPtr<ProjectProperties> properties(Archive::editObject(0, ProjectProperties::OBJECT_ID));
        std::swap(properties->notes, m_notes);
    }
    QString m_notes;
    std::shared_ptr<Trace> m_trace;
    bool m_allowed;
    bool m_failing;
};

QString projectNotes()
{
    const Archive::ObjectPtr<ProjectProperties> properties(Archive::getObject(0, ProjectProperties::OBJECT_ID, 0));
    // A missing properties object gives a visible text instead of a null access.
    return properties ? properties->notes : QStringLiteral("(none)");
}

// Failures go to the test, not to a message box.
class QuietEditFailures
{
public:
    // Takes the installed hook out so it can be put back later. The hook set in the body keeps a
    // pointer to this object, so the object must stay in place, and alive, for as long as its hook
    // is installed; the destructor ends both together.
    QuietEditFailures() : m_kept(std::move(EditHooks::otherError()))
    {
        EditHooks::otherError() = [this](const QString &text) { failures << text; };
    }
    ~QuietEditFailures() { EditHooks::otherError() = std::move(m_kept); }
    QStringList failures;

private:
    std::function<void(const QString &)> m_kept;
};

// Walks one undo manager through a refused, an accepted and a failing command, then through nested
// stacks and a block. The parts build on each other: the "first" command stays on the project
// stack until the last undo.
TEST_F(ProjectChanges, TheUndoManagerRunsAcceptedCommandsAndDropsTheRest)
{
    LumekUndoManager &undo = *engine()->undoManager();
    QUndoStack *project = undo.projectStack();
    ASSERT_EQ(undo.group()->activeStack(), project);
    const QString before = projectNotes();

    auto refused = std::make_shared<NotesCommand::Trace>();
    // push takes the command over whatever the outcome, so only the trace can tell what became of
    // it.
    EXPECT_FALSE(undo.push(std::make_unique<NotesCommand>(QStringLiteral("no"), refused, false)));
    EXPECT_EQ(refused->asked, 1);
    EXPECT_EQ(refused->redone, 0);
    EXPECT_TRUE(refused->deleted) << "a refused command is gone";
    EXPECT_EQ(project->count(), 0);
    EXPECT_FALSE(undo.undoAction()->isEnabled());

    auto accepted = std::make_shared<NotesCommand::Trace>();
    EXPECT_TRUE(undo.push(std::make_unique<NotesCommand>(QStringLiteral("first"), accepted)));
    EXPECT_EQ(accepted->asked, 1) << "asked once, before its first run";
    EXPECT_EQ(accepted->redone, 1);
    EXPECT_EQ(projectNotes(), "first");
    EXPECT_TRUE(undo.undoAction()->isEnabled());
    // The undo action puts "Undo" before the text the command was given in its constructor.
    EXPECT_EQ(undo.undoAction()->text(), "Undo Notes");

    {
        // A first run that fails leaves no step behind, push says the edit
        // did not happen, and the failure is reported once.
        QuietEditFailures quiet;
        auto failing = std::make_shared<NotesCommand::Trace>();
        EXPECT_FALSE(undo.push(std::make_unique<NotesCommand>(QStringLiteral("x"), failing, true, true)));
        EXPECT_EQ(failing->redone, 1);
        EXPECT_TRUE(failing->deleted);
        // The one step left is the earlier "first", not the failing command.
        EXPECT_EQ(project->count(), 1);
        EXPECT_EQ(quiet.failures.size(), 1);
        EXPECT_EQ(projectNotes(), "first");
    }

    // Nested stacks close last-in first-out; the project's never closes.
    QUndoStack nestedA, nestedB;
    undo.pushStack(&nestedA);
    undo.pushStack(&nestedB);
    EXPECT_EQ(undo.group()->activeStack(), &nestedB);
    auto inner = std::make_shared<NotesCommand::Trace>();
    // The active stack gets the command: it goes to nestedB and leaves the project stack's count
    // alone, although it edits the same project notes.
    EXPECT_TRUE(undo.push(std::make_unique<NotesCommand>(QStringLiteral("inner"), inner)));
    EXPECT_EQ(nestedB.count(), 1);
    EXPECT_EQ(project->count(), 1);
    undo.popStack();
    EXPECT_EQ(undo.group()->activeStack(), &nestedA);
    EXPECT_EQ(nestedB.count(), 1) << "a popped stack keeps its commands";
    undo.popStack();
    EXPECT_EQ(undo.group()->activeStack(), project);
    // A pop with nothing nested left has no effect.
    undo.popStack();
    EXPECT_EQ(undo.group()->activeStack(), project);
    EXPECT_EQ(undo.group()->stacks().size(), 1);
    // Called on the stack itself, since the group no longer holds it. It turns the notes from
    // "inner" back to "first"; without it the command on the project stack would take "inner" in
    // as its redo text when it is undone below.
    nestedB.undo();
    EXPECT_EQ(projectNotes(), "first");

    // A raised block refuses everything and keeps nested stacks from
    // becoming active until it is lowered.
    undo.raiseBlock();
    auto blocked = std::make_shared<NotesCommand::Trace>();
    EXPECT_FALSE(undo.push(std::make_unique<NotesCommand>(QStringLiteral("blocked"), blocked)));
    EXPECT_TRUE(blocked->deleted);
    EXPECT_EQ(blocked->redone, 0);
    // A stack pushed during a block is not lost: it becomes active as soon as the block is
    // lowered, as the checks below show.
    undo.pushStack(&nestedA);
    EXPECT_NE(undo.group()->activeStack(), &nestedA);
    undo.lowerBlock();
    EXPECT_EQ(undo.group()->activeStack(), &nestedA);
    undo.popStack();
    EXPECT_EQ(undo.group()->activeStack(), project);

    project->undo();
    EXPECT_EQ(projectNotes(), before);
}

TEST_F(ProjectChanges, AnOpenedProjectOffersTheBuiltInIntegrationProperties)
{
    namespace U = IntegrationPropertyUpkeep;
    const auto key = [](const QUuid &type, quint32 array, quint32 object, quint32 index) {
        IntegrationPropertyKey k;
        k.propertyId = type;
        k.arrayId = array;
        k.objectId = object;
        k.index = index;
        return k;
    };
    // Nothing is added by the test itself; the catalogue comes from the opening of the project in
    // SetUp.
    const auto library = U::latestLibrary(db);
    ASSERT_TRUE(library);
    EXPECT_TRUE(U::hasProperty(*library, U::Sources, key(IntegrationProperties::PushButton, 19, 0, 0)));
    EXPECT_TRUE(U::hasProperty(*library, U::Targets, key(IntegrationProperties::DigitalOutput, 19, 0, 1)));
}

TEST_F(ProjectChanges, ANewSceneIsSelectedAndOpensInTheEnginesSceneEditor)
{
    SpaceLocation location;
    auto spaces = Archive::objects<Space>(db);
    // next() must be called before the iterator is read. A project without spaces is accepted too,
    // and the location then keeps its default space.
    if (spaces.next())
        location.spaceId = spaces->objectId();
    location.position = QPointF(1, 1);
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);

    auto command = std::make_unique<CreateSceneCommand>(quint8(Scene::Static), location, true, engine());
    // Keeps a plain pointer before the command moves into push. It stays valid because the undo
    // stack owns an accepted command; after a refusal it would dangle, hence the fatal check on
    // the next line.
    CreateSceneCommand *created = command.get();
    ASSERT_TRUE(engine()->undoManager()->push(std::move(command)));
    const qint32 scene = created->sceneId();
    ASSERT_GE(scene, 0);
    EXPECT_TRUE(engine()->selectionManager()->isSelected(Scene::ARRAY_ID, Archive::ObjectId(scene)));
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT) << "posted, not called";
    // Runs the posted opening. Before this line the scene is already selected but not yet in the
    // editor.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), Archive::ObjectId(scene));
    // Nothing was edited: cancelling asks nothing.
    engine()->sceneEditor()->cancelAction()->trigger();
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);

    // Undoing the creation has to remove the scene and also its selection, since the selection
    // refers to it by id.
    engine()->undoManager()->projectStack()->undo();
    EXPECT_FALSE(Archive::getObject<Scene>(Archive::ObjectId(scene), db));
    EXPECT_FALSE(engine()->selectionManager()->isSelected(Scene::ARRAY_ID, Archive::ObjectId(scene)));
}

// A touch panel and its network device are selected together and leave the
// project together; the selection lets go of both, however the panel goes
// (deleted from its properties, or its placing undone), so that no view
// shows a device selected whose panel is not.
TEST_F(ProjectChanges, APanelThatGoesTakesItsDeviceOutOfTheSelection)
{
    LumekSelectionManager &selection = *engine()->selectionManager();
    LumekUndoManager &undo = *engine()->undoManager();
    // Turns the bit set into a plain list of ids, so a failed comparison prints which ones were
    // selected.
    const auto selected = [&](Archive::ArrayId array) {
        std::vector<size_t> ids;
        const bitvector &bits = selection.selection(array);
        for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
            ids.push_back(id);
        return ids;
    };
    const auto placePanel = [&](qreal x) {
        auto place = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                            SpaceLocation{0, QPointF(x, 150)}, engine());
        CreateStationCommand *made = place.get();
        EXPECT_TRUE(undo.push(std::move(place)));
        QCoreApplication::processEvents();
        // Reading the id through the plain pointer relies on the push above having been accepted,
        // as the undo stack then owns the command.
        return Archive::ObjectId(made->stationId());
    };
    // Handles posted events after each edit, so the checks see the settled state rather than one
    // halfway through.
    const auto step = [](const std::function<void()> &edit) {
        edit();
        QCoreApplication::processEvents();
    };
    // Each way pairs a removal with its inverse. Deleting is itself a command, so undo brings the
    // panel back; when the removal was an undo, redo does.
    const struct
    {
        const char *how;
        std::function<void()> remove;
        std::function<void()> bringBack;
    } ways[] = {
        {"deleted from its properties",
         [&] { engine()->stationPropertyModel()->action(StationPropertyModel::DeleteAction)->trigger(); },
         [&] { undo.group()->undo(); }},
        {"its placing undone", [&] { undo.group()->undo(); }, [&] { undo.group()->redo(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        const Archive::ObjectId panel = placePanel(150);
        ASSERT_NE(panel, Archive::INVALID_OBJECT);
        const Archive::ObjectId device = UsageTracker::remoteDeviceFor(panel, db);
        ASSERT_NE(device, Archive::INVALID_OBJECT);
        // Only the panel is selected by hand; the checks below expect its device to be selected
        // with it.
        step([&] { selection.selectStation(panel, SelectionManager::Replace); });
        ASSERT_EQ(selected(Station::ARRAY_ID), std::vector<size_t>{panel});
        ASSERT_EQ(selected(RemoteDevice::ARRAY_ID), std::vector<size_t>{device});

        step(way.remove);
        ASSERT_FALSE(Archive::getObject<Station>(panel, db));
        ASSERT_FALSE(Archive::getObject<RemoteDevice>(device, db)) << "the device went with its panel";
        EXPECT_TRUE(selected(Station::ARRAY_ID).empty());
        EXPECT_TRUE(selected(RemoteDevice::ARRAY_ID).empty()) << "a device of no panel stays selected";

        // Brought back, the pair is there and neither is selected alone.
        step(way.bringBack);
        ASSERT_TRUE(Archive::getObject<Station>(panel, db));
        // The device has to come back under its former id, not as a new one.
        ASSERT_EQ(UsageTracker::remoteDeviceFor(panel, db), device);
        EXPECT_TRUE(selected(Station::ARRAY_ID).empty());
        EXPECT_TRUE(selected(RemoteDevice::ARRAY_ID).empty());

        step([&] { selection.clearSelection(Station::ARRAY_ID); });
        // Undoes whatever is left, so the project has no panel when the next way starts. The clear
        // afterwards drops the redo steps, so the next way begins with an empty history.
        while (undo.group()->canUndo())
            step([&] { undo.group()->undo(); });
        undo.projectStack()->clear();
    }
}

TEST_F(ProjectChanges, UndoAndRedoAnswerTheirShortcuts)
{
    LumekUndoManager &undo = *engine()->undoManager();
    EXPECT_EQ(undo.undoAction()->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    EXPECT_EQ(undo.redoAction()->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));

    // A shortcut fires only if its action belongs to a widget in the active window, so the actions
    // get a small window of their own that is shown and activated first.
    QWidget carrier;
    carrier.addAction(undo.undoAction());
    carrier.addAction(undo.redoAction());
    carrier.show();
    ASSERT_TRUE(ShellTest::activate(&carrier));

    const QString before = projectNotes();
    auto trace = std::make_shared<NotesCommand::Trace>();
    ASSERT_TRUE(undo.push(std::make_unique<NotesCommand>(QStringLiteral("typed"), trace)));
    // The notes go from "typed" to the old text with Ctrl+Z, back with Ctrl+Y, away again with
    // Ctrl+Z and back with Ctrl+Shift+Z. The step itself stays on the stack throughout, so the
    // count ends at one.
    QTest::keyClick(&carrier, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(projectNotes(), before);
    QTest::keyClick(&carrier, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(projectNotes(), "typed");
    QTest::keyClick(&carrier, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&carrier, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(projectNotes(), "typed");
    EXPECT_EQ(undo.projectStack()->count(), 1);
}

} // namespace

// A patch change queues its recount; when the project closes first, the
// recount finds no project and must neither count nor throw into whatever
// handles events next.
TEST(PatchUsageAcrossClose, ARecountQueuedBeforeTheCloseIsDropped)
{
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    PatchUsage *usage = app.engine()->patchUsage();
    ASSERT_NE(LumekAppEngine::patchCache(), nullptr);
    // Raises the cache's signal directly, so a recount is queued without a real patch edit. No
    // events may be processed before the close, or the recount would run while the project is
    // still open.
    emit LumekAppEngine::patchCache()->patchChanged({}, {0});
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    // The spy starts after the close, so a report made by the close itself is not counted, only
    // one from the late recount.
    QSignalSpy reports(usage, &PatchUsage::usageChanged);
    // This is where the queued recount gets its turn; without it the checks below would pass
    // without testing anything.
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(usage->used(), 0);
}
