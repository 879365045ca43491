// The engine's project handling: the open and close step tables, the
// runtime they start and stop, the build around them, the theme and language
// fan-outs and the events the engine receives.
#include "orbisk/appengine/lumek_app_engine.h"

#include "hardware/controller_actions/dali_controller.h"
#include "orbisk/appengine/direct_nodes.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_definition_reader.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_gui.h"

#include "lx_gui/models/discovered_kinet_power_supplies.h"
#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "hardware/controller_network/node_controller.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/tag_engine.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/mapped_file.h"

#include "lx_objects/controller.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/function.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_gui/presets/lumek_preset_library.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/progress_handler.h"

#include <QColor>
#include <QCoreApplication>
#include <QTimer>

#include <memory>

// Carries the walkthrough's id from openProject, which posts the event, to LumekAppEngine::event,
// which starts the walkthrough.
StartWalkthroughEvent::StartWalkthroughEvent(const QUuid &walkthrough)
    : QEvent(eventType()), m_walkthrough(walkthrough)
{
}

QEvent::Type StartWalkthroughEvent::eventType()
{
    // Qt hands out a new number on each registration. The static keeps the first one for the life
    // of the process, so the type given to a posted event and the one compared in event() are the
    // same.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const QUuid &LumekAppEngine::firstProjectWalkthrough()
{
    // Built on the first call and kept, so the returned reference stays valid for as long as the
    // process runs.
    static const QUuid uuid(QStringLiteral("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"));
    return uuid;
}

QString LumekAppEngine::walkthroughSeenKey(const QUuid &walkthrough)
{
    // toString writes the id in lower case, so the key of firstProjectWalkthrough reads
    // Walkthrough/{9d1f2a2d-f578-429b-8c94-90e72396dbf6}/Seen. Keys already in a user's settings
    // have this form; changing it would make walkthroughs seen before count as new.
    return QStringLiteral("Walkthrough/") + walkthrough.toString(QUuid::WithBraces) + QStringLiteral("/Seen");
}


namespace {

// The project's triggers act on and test the process's one engine; the
// manager's hooks own what they call, so a scan still running keeps it.
void installTriggerHooks()
{
    // Held by a shared pointer that the lambda copies, so the object lives exactly as long as some
    // copy of the hook does. stopRuntime puts empty hooks in place of both.
    auto actions = std::make_shared<TriggerActionEngine>();
    TriggerManager::instance().setActionRun(
        [actions](const TriggerAction &action, TriggerEvent &event, bool startup, int32_t triggerNumber) {
            TriggerActions::run(*actions, action, event, startup, triggerNumber);
        });
    auto states = std::make_shared<TriggerConditionSource>();
    TriggerManager::instance().setConditionTest(
        [states](const TriggerCondition &condition, TriggerEvent &event, int32_t triggerNumber) {
            // The answer goes back to the manager as the result of testing that condition.
            return TriggerConditions::holds(*states, condition, event, triggerNumber);
        });
}

// The list models keep no log of their own; the engine notes what it asks.
template <class Call> void noted(const char *entry, Call &&call)
{
    // The entry is written before the call, so the log shows a step that then throws. Unlike
    // deliver, nothing is caught here: a failure leaves the step and reaches whoever runs it,
    // which for opening is the handler in openProject.
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(entry));
    call();
}

// A project without controller 0 has no DALI universe.
uint32_t firstControllerDaliInterface(uint32_t dbId)
{
    const Archive::ObjectPtr<Controller> controller(Archive::getObject(Controller::ARRAY_ID, 0, dbId));
    // The all-ones value stands for no universe, and the DALI step of openSteps hands it to
    // setInterface like any other number.
    return controller ? controller->linkedUniverseId() : 0xFFFFFFFFu;
}

// A project without the record has no direct-connect addresses.
std::set<QString> directConnectAddresses(uint32_t dbId)
{
    // The same record and the same empty fallback as in onDirectConnectAddressesChanged, so
    // opening a project and editing it lead to the same set.
    const Archive::ObjectPtr<DirectConnectAddresses> record(
        Archive::getObject(0, DirectConnectAddresses::OBJECT_ID, dbId));
    return record ? record->addresses : std::set<QString>();
}

} // namespace

void LumekAppEngine::setAstronomicalLocationFromProject(uint32_t dbId)
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("AstronomicalEventCalculator::setLocationFromProject"));
    // A project without its properties has no site.
    const Archive::ObjectPtr<ProjectProperties> properties(Archive::getObject(0, ProjectProperties::OBJECT_ID, dbId));
    // Clearing in the other case matters: otherwise the calculator would go on with a location set
    // earlier. openSteps passes the project's database, onProjectPropertiesChanged passes 0.
    if (properties)
        m_astronomicalEventCalculator->setLocation(properties->location);
    else
        m_astronomicalEventCalculator->clearLocation();
}

std::vector<std::function<void()>> LumekAppEngine::openSteps(VastelOrbiskProject &project, const QString &workingFolder)
{
    // The steps are only listed here and run later by ProgressHandler::runSteps. They therefore
    // capture the id and the folder by value and never the project itself; only the engine has to
    // outlive the list.
    const uint32_t dbId = uint32_t(project.dbId());
    // Each step is noted in the engine log in its place, so the order of the
    // steps can be checked.
    return {
        [this] { m_fixtureLibrary->openProject(); },
        [this] { m_kinetPowerSupplyLibrary->addProjectTypes(); },
        [this, workingFolder] {
            // Packed themes are unpacked below the project's working folder.
            noted("ThemeLibrary::setUnpackFolder", [&] { m_themeLibrary->setUnpackFolder(workingFolder); });
            // The order within this step is fixed: the folder must be known before packed themes
            // are unpacked, and the model is filled from the library once its themes are loaded.
            noted("ThemeLibrary::loadThemes", [this] { m_themeLibrary->loadThemes(QStringList{themesFolder()}); });
            noted("ThemeLibraryModel::rebuild", [this] { m_themeLibraryModel->populate(*m_themeLibrary); });
        },
        [this, workingFolder, dbId] {
            // One transaction spans the whole step, from registering the usage types to the
            // sampler index, and the commit is reached only if nothing in between throws.
            Archive::EditTransaction transaction(dbId);
            if (EngineLog::active())
                EngineLog::note(QStringLiteral("UsageTracker::registerUsageTypes"));
            UsageTracker::registerUsageTypes(dbId);
            // Needs the project opened in the fixture library, which the first step has done, and
            // the usage types registered just above.
            mapProjectFunctions();
            // Built-in templates the project has not numbered yet get their
            // numbers here; the library takes them from the project below.
            noted("LumekPresetLibrary::syncTemplateState", [this] { m_presetLibrary->assignNewTemplateIndexes(); });
            if (EngineLog::active())
                EngineLog::note(QStringLiteral("IntegrationPropertyLibrary::addBuiltInProperties"));
            // The catalogue lives only in memory: every open writes it anew.
            if (const auto library = IntegrationPropertyUpkeep::editLibrary(dbId))
                IntegrationPropertyUpkeep::addDefaults(*library, dbId);
            m_cloudFacade->loadProject(dbId);
            // The table of resource files is not stored: without this the
            // project's images and clips are not found, and the next save
            // leaves them out of the file.
            noted("VastelProjectResourceManager::open", [&] {
                // editObject may give nothing; the refresh is then left out and the step goes on.
                if (const auto resources = Archive::editObject<VastelProjectResourceManager>(
                        VastelProjectResourceManager::OBJECT_ID, dbId))
                    resources->refresh(workingFolder, dbId);
            });
            // The default grids are kept per sampler id for the process's
            // life: an earlier project's must not stand for this one's.
            noted("rebuildFixtureSamplerIndex", [dbId] { FixtureSamplers::rebuildFixtureSamplerIndex(dbId); });
            // The later steps, among them the start of playback and the reloads of the models,
            // work with the project as it stands after this commit.
            transaction.commit();
        },
        [this] { m_guiFeaturesManager->reload(); },
        [this, workingFolder] { startRuntime(workingFolder); },
        [this] { m_spaceMetaData->reload(); },
        [this] { noted("NetworkModel::reload", [this] { m_networkModel->reload(); }); },
        [this, dbId] {
            if (EngineLog::active())
                EngineLog::note(QStringLiteral("DaliController::setInterface"));
            // Without a controller 0 this passes the all-ones value, so the interface is set on
            // every open and none stays from before.
            m_daliController->setInterface(firstControllerDaliInterface(dbId));
        },
        [this] { m_liveOutputManager->onProjectOpened(); },
        [this] {
            // The cache is rebuilt first so that the patch usage and the two models after it
            // cannot draw on an empty one.
            patchCache()->rebuild();
            m_patchUsage->refresh();
            noted("UniverseModel::reload", [this] { m_universeModel->reload(); });
            noted("LumekKinetPowerSupplyModel::reload", [this] { m_kinetPowerSupplyModel->reload(); });
            // Supplies found before the project opened: those it uses are taken.
            noted("DiscoveredKinetPowerSupplies::refreshUsedFlags",
                  [this] { m_discoveredKinetPowerSupplies->refreshUsedFlags(); });
        },
        [this, dbId] {
            // Read once and given to both the node controller and the list, so the two start from
            // the same set.
            const std::set<QString> addresses = directConnectAddresses(dbId);
            applyDirectNodes(*m_nodeController, addresses);
            noted("DirectConnectAddressesModel::setAddresses",
                  [&] { m_directConnectAddressesModel->setAddresses(addresses); });
        },
        [this] { noted("ProjectSummaryPropertyModel::refreshAll", [this] { m_projectSummaryPropertyModel->refreshAll(); }); },
        [this, dbId] { setAstronomicalLocationFromProject(dbId); },
        [this] { noted("ScheduleTagSetModel::loadProject", [this] { m_scheduleTagSetModel->reload(); }); },
        [this] { noted("OpeningTimesModel::reload", [this] { m_openingTimesModel->reload(); }); },
        [this] {
            // The tags themselves are loaded before the proxy takes up which of them are active.
            noted("TagModel::reload", [this] { m_tagModel->reload(); });
            noted("TagSetSimulationProxyModel::reloadActiveTags",
                  [this] { m_tagSetSimulationProxyModel->reloadActiveTags(); });
        },
        [this] {
            noted("Fixtures::reload", [this] { m_fixtures->reload(); });
            noted("FixtureModelModel::reload", [this] { m_fixtureModelModel->reload(); });
        },
        [this] { noted("Stations::reload", [this] { m_stations->reload(); }); },
        [this] { noted("SceneModel::reload", [this] { m_sceneModel->reload(); }); },
        [this] { noted("SpaceModel::reload", [this] { m_spaceModel->reload(); }); },
        [this] { noted("MediaClips::reload", [this] { m_mediaClips->reload(); }); },
        [this] { noted("IntegrationBindings::reload", [this] { m_integrationBindings->reload(); }); },
        [this] {
            // Closing takes these three down the other way round: the plan scene first, then the
            // feedback, then the masks.
            m_planItemVisibilityMasks->onProjectOpened();
            m_planFeedback->loadProject();
            m_planScene->loadProject();
        },
        [this, workingFolder, dbId] {
            noted("MediaMetaDataProvider::setProjectFolder", [&] {
                // The database is set before the folder, so the provider already knows which
                // project it serves when the folder arrives.
                m_mediaMetaDataProvider->setDatabase(dbId);
                m_mediaMetaDataProvider->setProjectFolder(workingFolder);
            });
        },
        [this, dbId] {
            // This is the same kind of record setAstronomicalLocationFromProject reads. If it is
            // missing, the page gets three empty texts, so nothing of an earlier project stays on
            // show.
            const Archive::ObjectPtr<ProjectProperties> properties(Archive::getObject(0, 0, dbId));
            noted("ProjectProfilePropertyModel::setProfile", [&] {
                if (properties)
                    m_projectProfilePropertyModel->setProfile(properties->projectName, properties->author,
                                                              properties->notes);
                else
                    m_projectProfilePropertyModel->setProfile(QString(), QString(), QString());
            });
        },
        [this] {
            noted("ArrayCreationToolPropertyModel::refresh", [this] { m_arrayCreationToolPropertyModel->refresh(); });
            noted("ProjectCanvasPropertyModel::refresh", [this] { m_projectCanvasPropertyModel->refresh(); });
            noted("ConfigureOutputsPropertyModel::refresh", [this] { m_configureOutputsPropertyModel->refresh(); });
            noted("ControllerPropertyModel::refresh", [this] { m_controllerPropertyModel->onProjectOpened(); });
            noted("FixturePropertyModel::refresh", [this] {
                // The layout comes before the refresh, so the page's fields have the canvas limits
                // of this project when their values are read. While a project is open,
                // onLayoutsChanged makes this call; on opening, it has to be made here. The scene
                // and station pages follow the same order.
                m_fixturePropertyModel->onLayoutChanged();
                m_fixturePropertyModel->refresh();
            });
            noted("ScenePropertyModel::refresh", [this] {
                m_scenePropertyModel->onLayoutChanged();
                m_scenePropertyModel->refresh();
            });
            noted("StationPropertyModel::refresh", [this] {
                m_stationPropertyModel->reloadLayoutSize();
                m_stationPropertyModel->refresh();
            });
        },
        [this] {
            m_presetLibrary->addMediaTemplates();
            // The opened project's fixtures arrive without a change signal:
            // the editor reads them now, or it edits nothing until one changes.
            if (Editor *live = editor()) {
                // Drops what the editor held before it reads the fixtures. The other way round,
                // the reset would throw away what was just read.
                live->reset();
                live->reload();
            }
            noted("TimelineElementPainter::reloadTemplate", [this] { m_timelineElementPainter->reloadTemplate(); });
        },
        [this] {
            EngineLog::note(QStringLiteral("postOpenProjectEvent"));
            // Told only now, after the models, the plan and the property pages have been loaded,
            // so a state that reacts finds them filled.
            postOpenProject(m_stateMachine.get());
        },
        [this] { noted("SuggestionLibrary::loadProject", [this] { m_suggestionLibrary->loadProject(); }); },
        [this] {
            noted("HelperLaunchActions::showProjectActions", [this] { m_helperLaunchActions->showProjectActions(); });
            // The page is shown near the end, and the default selection is the one step after it.
            m_gui->showProjectPage();
        },
        [this] { m_selectionManager->selectProjectDefaults(); },
    };
}

// Takes the project down roughly from the outside in: selection, context and simulations first,
// then the views and models, then the runtime, and the fixture library near the end. The progress
// pointer is captured as it is for stopRuntime, so it must stay valid until the steps have run; it
// may be null.
std::vector<std::function<void()>> LumekAppEngine::closeSteps(ProgressHandler *progress)
{
    return {
        [this] { m_selectionManager->reset(); },
        [this] { m_contextManager->resetContext(); },
        [this] { m_stationSimulationManager->closeAll(); },
        [this] {
            m_gui->showLandingPage();
            noted("HelperLaunchActions::hideProjectActions", [this] { m_helperLaunchActions->hideProjectActions(); });
        },
        [this] { noted("SuggestionLibrary::unloadProject", [this] { m_suggestionLibrary->unloadProject(); }); },
        [this] {
            EngineLog::note(QStringLiteral("postCloseProjectEvents"));
            postCloseProject(m_stateMachine.get());
        },
        [this] { m_itemUnderMouse->clear(); },
        [this] {
            // The scene lets go of its contents before the feedback and the masks do, the reverse
            // of the open step.
            m_planScene->clear();
            m_planFeedback->clear();
            m_planItemVisibilityMasks->onProjectClosed();
        },
        [this] { m_spacePainter->resetColourIndex(); },
        [this] {
            // Done before the step that clears the media clips, which these templates were made
            // for when the project opened.
            m_presetLibrary->removeMediaTemplates();
            if (Editor *live = editor())
                live->reset();
        },
        [this] {
            noted("ArrayCreationToolPropertyModel::reset", [this] { m_arrayCreationToolPropertyModel->resetToDefaults(); });
            noted("ProjectCanvasPropertyModel::clear", [this] { m_projectCanvasPropertyModel->releaseLayout(); });
            noted("ControllerPropertyModel::reset", [this] { m_controllerPropertyModel->onProjectClosed(); });
            // -1 selects no sampler, so the page holds on to none from the closed project.
            noted("FixtureSamplerPropertyModel::clear", [this] { m_fixtureSamplerPropertyModel->setSampler(-1); });
        },
        [this] { noted("MediaMetaDataProvider::clear", [this] { m_mediaMetaDataProvider->clear(); }); },
        [this] { noted("IntegrationBindings::clear", [this] { m_integrationBindings->clear(); }); },
        [this] { noted("MediaClips::clear", [this] { m_mediaClips->clear(); }); },
        [this] { noted("SpaceModel::clear", [this] { m_spaceModel->clear(); }); },
        [this] { noted("SceneModel::clear", [this] { m_sceneModel->clear(); }); },
        [this] { noted("Stations::clear", [this] { m_stations->clear(); }); },
        [this] {
            noted("FixtureModelModel::clear", [this] { m_fixtureModelModel->clear(); });
            noted("Fixtures::clear", [this] { m_fixtures->clear(); });
        },
        [this] {
            noted("TagModel::clear", [this] { m_tagModel->clear(); });
            noted("TagSetSimulationProxyModel::clearActiveTags",
                  [this] { m_tagSetSimulationProxyModel->clearActiveTags(); });
        },
        [this] { noted("OpeningTimesModel::clear", [this] { m_openingTimesModel->clear(); }); },
        [this] {
            if (EngineLog::active())
                EngineLog::note(QStringLiteral("AstronomicalEventCalculator::reset"));
            m_astronomicalEventCalculator->clearLocation();
        },
        [this] { noted("ScheduleTagSetModel::clearInstances", [this] { m_scheduleTagSetModel->clear(); }); },
        [this] {
            noted("DirectConnectAddressesModel::clear", [this] { m_directConnectAddressesModel->clear(); });
            // The empty set takes the project's addresses back out of the node controller. Left
            // in, they would still be there when another project opens.
            applyDirectNodes(*m_nodeController, {});
        },
        [this] {
            // The cache goes before the usage and the two models, so none of them can take an old
            // entry from it while it is being cleared.
            patchCache()->clear();
            m_patchUsage->reset();
            noted("PatchModel::clear", [this] { m_patchModel->clear(); });
            noted("UniverseModel::clear", [this] { m_universeModel->clear(); });
        },
        [this] { m_spaceTransformCache->clear(); },
        [this] { m_liveOutputManager->onProjectClosed(); },
        [this] {
            if (EngineLog::active())
                EngineLog::note(QStringLiteral("DaliController::reset"));
            m_daliController->reset();
        },
        [this] { noted("NetworkModel::clear", [this] { m_networkModel->clear(); }); },
        [this] { m_spaceMetaData->clear(); },
        [this, progress] { stopRuntime(progress); },
        [this] { m_guiFeaturesManager->clear(); },
        [this] { m_cloudFacade->unloadProject(); },
        [this] {
            // The model was filled from the library, so it is emptied while the library still
            // holds the themes.
            noted("ThemeLibraryModel::clear", [this] { m_themeLibraryModel->clear(); });
            noted("ThemeLibrary::clear", [this] { m_themeLibrary->clear(); });
        },
        [this] {
            noted("LumekKinetPowerSupplyModel::clear", [this] { m_kinetPowerSupplyModel->clear(); });
            noted("DiscoveredKinetPowerSupplies::clearUsedFlags",
                  [this] { m_discoveredKinetPowerSupplies->clearUsedFlags(); });
            // Comes last in this step: the supply list and the used flags are gone before the
            // types the project brought along are removed.
            m_kinetPowerSupplyLibrary->removeProjectTypes();
        },
        [this] { m_fixtureLibrary->closeProject(); },
        [this] {
            // There may be no active stack. Commands left on it would still offer to undo edits to
            // a project that is no longer open.
            if (QUndoStack *active = m_undoManager->group()->activeStack())
                active->clear();
        },
    };
}

// Runs the open steps, then lets the timeline builder work and decides on the first walkthrough. A
// failure in a step is undone only as far as the runtime goes and is then passed on, so the caller
// has to deal with it; nothing after the try block happens in that case.
void LumekAppEngine::openProject(VastelOrbiskProject &project, const QString &workingFolder, ProgressHandler *progress)
{
    // The panels follow what the steps change (selection, models) as they did
    // when they were made with the window.
    if (m_gui)
        m_gui->ensureProjectPage();
    try {
        ProgressHandler::runSteps(progress, openSteps(project, workingFolder));
    } catch (...) {
        // The framework deletes the project's database next: nothing that
        // the steps started may go on using it.
        stopRuntime(nullptr);
        if (m_gui)
            m_gui->showLandingPage();
        // Rethrown so that the caller learns of the failure. stopRuntime needs no check before it:
        // it returns at once if no runtime step had finished.
        throw;
    }

    // The folder has to be set before the resume, or a waiting job could run against the folder of
    // an earlier project. Both come after the open steps, so no build starts for a project that
    // failed to open.
    TimelineBuilder::initialise(workingFolder);
    TimelineBuilder::resume();

    // Moves out what prepareInitialisationData left with the project. The result is null if
    // nothing was prepared, hence the test below.
    std::unique_ptr<VastelEditorProject::InitialisationData> data = project.takeInitialisationData();
    if (data && !data->pendingRebuild.empty()) {
        std::shared_ptr<VastelEditorProject::InitialisationData> shared(std::move(data));
        // With a delay of 0 the call waits for the event loop, so the rebuild is queued after
        // openProject has returned. The shared pointer keeps the data alive until then.
        QTimer::singleShot(0, [shared] { TimelineBuilder::enqueuePending(shared->pendingRebuild); });
    }

    const Archive::ObjectPtr<ProjectProvenance> provenance(
        Archive::getObject(0, ProjectProvenance::OBJECT_ID, uint32_t(project.dbId())));
    // Both a missing record and one without entries count as never saved; a single entry is enough
    // to rule the walkthrough out.
    const bool neverSaved = !provenance || provenance->records.empty();
    // A setting that does not exist reads as false, so the walkthrough is due for a new user. Qt
    // takes ownership of the posted event and delivers it to event() later, not within this call.
    if (neverSaved &&
        !m_versionedSettings->value(walkthroughSeenKey(firstProjectWalkthrough()), false).toBool())
        QCoreApplication::postEvent(this, new StartWalkthroughEvent(firstProjectWalkthrough()));
}

void LumekAppEngine::closeProject(ProgressHandler *progress)
{
    ProgressHandler::runSteps(progress, closeSteps(progress));
}

// Starts the project's services in a fixed order and counts each one that has started. stopRuntime
// reads that count to know what to undo, and its thresholds are positions in this list: adding,
// removing or moving a step means changing them too.
void LumekAppEngine::startRuntime(const QString &workingFolder)
{
    const std::vector<std::function<void()>> steps{
        [] { TriggerManager::instance().load(); },
        [&] { PlaybackAPI::reload(0, workingFolder, false); },
        [] { PlaybackAPI::loadIntegrations(); },
        [] {
            // The playback engine's default parts for these do nothing; they
            // can only be exchanged while its thread is down.
            PlaybackEngine &engine = PlaybackEngine::instance();
            // Both parts are set before PlaybackAPI::start below, the point from which the
            // engine's thread runs.
            engine.setTriggerManager(std::make_unique<TriggerManagerPart>(TriggerManager::instance()));
            engine.setIoModuleClock(std::make_unique<IoModuleRefreshClock>());
            // A reload leaves the engine suspended, and tag automation is
            // off until a restart. Done before the thread runs, the restart
            // needs no frames of its own: a posted one waits out frame
            // sleeps on every open.
            PlaybackAPI::resume();
            // Carried out directly on this thread, which is possible because the engine's own is
            // not running yet.
            engine.executeCommand(PlaybackCommand(PlaybackCommand::Restart));
            // Read before the start. Taken afterwards, it could already include the first frame,
            // and the wait below would last for a second one.
            const uint32_t before = engine.frameCount();
            PlaybackAPI::start();
            // The thread's first frame, which begins at once, takes the
            // start-up event without actions: start-up triggers run when a
            // simulation starts, never when a project opens. Without these
            // hooks the manager would match its triggers but run no action.
            engine.waitForFrameAfter(before);
            // Must stay behind the wait: with the hooks in place any earlier, the first frame's
            // start-up event would run the project's start-up actions.
            installTriggerHooks();
        },
        [] { applyProjectServiceSettings(); },
        [] { LuaController::instance().compileScripts(); },
        // The project's own certificate when it has one; never a key that
        // every copy of the program shares.
        [&] { IoModulesAPI::startForProject(workingFolder); },
        [this] { m_simulationController->onProjectOpened(); },
    };
    for (const auto &step : steps) {
        step();
        // Counted only after the step has returned. If the fifth step throws, the count is 4:
        // stopRuntime then stops, resets and unloads playback and clears the triggers, but leaves
        // alone the service settings, the scripts, the I/O modules and the simulation.
        ++m_runtimeSteps;
    }
}

// Undoes as many steps of startRuntime as were completed. It serves both a normal close and a
// failed open, where there is no progress to show and the pointer is null.
void LumekAppEngine::stopRuntime(ProgressHandler *progress)
{
    if (m_runtimeSteps == 0)
        return;
    // Jobs of this project must neither run against the next one nor commit
    // into a database that is about to go.
    if (progress)
        progress->setText(QCoreApplication::translate("LumekAppEngine", "Waiting for background tasks to finish..."));
    TimelineBuilder::suspend(progress, false);

    const int started = m_runtimeSteps;
    // Set back before anything is taken down, so a second call returns at the top and does not
    // stop the same services twice.
    m_runtimeSteps = 0;
    // The thresholds are the places of the steps in startRuntime: 1 triggers, 2 playback data, 4
    // playback thread, 5 service settings, 6 scripts, 7 I/O modules, 8 simulation.
    if (started >= 6)
        LuaController::instance().reset();
    if (started >= 5)
        resetProjectServiceSettings();
    // The thread is stopped before the reset and the unload below take away the data it plays
    // from.
    if (started >= 4)
        PlaybackAPI::stop();
    if (started >= 2)
        PlaybackAPI::reset(true);
    if (started >= 2)
        PlaybackAPI::unload();
    if (started >= 1) {
        TriggerManager::instance().clear();
        // Empty hooks release the engine and the condition source that installTriggerHooks
        // created, except while a running scan still holds a copy.
        TriggerManager::instance().setActionRun({});
        TriggerManager::instance().setConditionTest({});
    }
    // The modules were started after playback but are stopped after it as well, so the order here
    // is not simply the reverse of the start.
    if (started >= 7)
        IoModulesAPI::stop();
    // Waits until playback has been stopped, since a mapped file must not be closed while a frame
    // may still be read from it.
    MappedFile::closeAll();
    // The next project numbers its frame arrays from the start again: an
    // entry left from this one would name a file of this project's folder.
    FrameArrayRegistry::instance().clear();
    if (started >= 8)
        m_simulationController->onProjectClosed();
}

// Suspends the builder as stopRuntime does, but with the other flag, and leaves the rest of the
// runtime going. resumeAfterSave sets the builder to work again.
void LumekAppEngine::waitForBackgroundTasks(ProgressHandler *progress)
{
    if (progress)
        progress->setText(QCoreApplication::translate("LumekAppEngine", "Waiting for background tasks to finish..."));
    TimelineBuilder::suspend(progress, true);
}

void LumekAppEngine::resumeAfterSave(bool moved, const QString &workingFolder)
{
    // Only a project whose folder has changed needs new paths; otherwise the builder just carries
    // on.
    if (moved) {
        // Without a running I/O runtime there is nothing to redirect. A new folder /data/show
        // gives /data/show/io_modules.
        if (IoModulesAPI::runtime())
            IoModulesAPI::setModulesFolder(workingFolder + QStringLiteral("/io_modules"));
        PlaybackAPI::setFrameArrayFolder(workingFolder);
        // Set while the builder is still suspended, so its next job already writes to the new
        // folder.
        TimelineBuilder::initialise(workingFolder);
        m_liveOutputManager->refreshAvailability();
    }
    TimelineBuilder::resume();
}

// Repairs the timelines that were just read and leaves with the project a note of what has to be
// built again. It must run before openProject, which takes that note and queues the rebuild.
void LumekAppEngine::prepareInitialisationData(VastelOrbiskProject &project)
{
    auto data = std::make_unique<VastelEditorProject::InitialisationData>();
    // The stream keeps no sequence: until this pass rebuilds it from the
    // elements, a timeline just read shows and plays none of them.
    TimelineLoadReport report;
    repairTimelines(quint32(project.dbId()), report);
    // The pass emptied every cue list: the build makes them again, ending
    // each at its timeline's length as a new timeline's does.
    for (const auto &[timelineId, changes] : report.changes) {
        // The subscript creates the entry on first use. Being a set, it holds a key once even if
        // the timeline's length, added below, gives one that is already there. A timeline that
        // cannot be fetched keeps the reported keys alone.
        std::set<quint32> &keys = data->pendingRebuild[timelineId];
        keys.insert(changes.keys.begin(), changes.keys.end());
        if (const auto timeline = Archive::getLatestObject<Timeline>(timelineId, quint32(project.dbId())))
            keys.insert(TimelineChangeSet::timeKey(timeline->properties().getLength()));
    }
    // Walks the repairs by timeline, element and entry, and keeps the target keys of entries with
    // code 2. The subscripts are reached only for those, so an element without such an entry
    // leaves no empty list behind.
    for (const auto &[timeline, records] : report.repairs)
        for (const auto &[element, entries] : records)
            for (const TimelineRepairEntry &entry : entries)
                if (entry.code == 2)
                    data->removedTargets[timeline][quint32(element)].push_back(entry.targetKey);
    project.setInitialisationData(std::move(data));
}

// Asks every member that holds icons or colours of the theme to renew them. The names written to
// the log are fixed texts and need not match the method called: the first line notes applyTheme
// and calls refreshIcons.
void LumekAppEngine::onThemeChanged()
{
    noted("ProjectCanvasPropertyModel::applyTheme", [this] { m_projectCanvasPropertyModel->refreshIcons(); });
    noted("ControllerPropertyModel::applyTheme", [this] { m_controllerPropertyModel->reloadIcons(); });
    noted("FixturePropertyModel::applyTheme", [this] { m_fixturePropertyModel->reloadIcons(); });
    noted("FixtureSamplerPropertyModel::applyTheme", [this] { m_fixtureSamplerPropertyModel->reloadIcons(); });
    noted("LumekItemColourModel::applyTheme", [this] { m_itemColourModel->refreshIcons(); });
    noted("MediaClipPropertyModel::applyTheme", [this] { m_mediaClipPropertyModel->reloadIcons(); });
    noted("ScenePropertyModel::applyTheme", [this] { m_scenePropertyModel->reloadIcons(); });
    noted("SpacePropertyModel::applyTheme", [this] { m_spacePropertyModel->reloadIcons(); });
    noted("StationPropertyModel::applyTheme", [this] { m_stationPropertyModel->reloadIcons(); });
    noted("TimelineElementPainter::updateIcons", [this] { m_timelineElementPainter->updateIcons(); });
    m_announcementDatabase->applyTheme();
    m_cloudFacade->applyTheme();
    m_fixtureSamplerEditor->updateIcons();
    EngineLog::note(QStringLiteral("FixtureSamplerEditor::applyTheme"));
    noted("HelperLaunchActions::applyTheme", [this] { m_helperLaunchActions->updateIcons(); });
    m_liveOutputManager->updateIcons();
    m_planScene->applyTheme();
    m_stationSvgRenderers->applyTheme();
    m_preferences->updateIcons();
    noted("SceneEditor::updateIcons", [this] { m_sceneEditor->updateIcons(); });
    m_simulationController->updateIcons();
    // The list keeps finished icons; without this it would go on handing out those drawn for the
    // former theme.
    noted("SpaceModel::applyTheme", [this] { m_spaceModel->clearIconCache(); });
    m_spacePainter->applyTheme();
    m_stateMachine->updateStateIcons();
    noted("SuggestionLibrary::applyTheme", [this] { m_suggestionLibrary->updateIcons(); });
    m_undoManager->updateIcons();
}

// Texts set earlier do not follow a new language by themselves, so each member has to set its own
// again. The property pages come last and go through their common base class.
void LumekAppEngine::retranslate()
{
    m_announcementDatabase->retranslate();
    m_cloudFacade->retranslate();
    m_fixtureOrderEditor->retranslate();
    EngineLog::note(QStringLiteral("FixtureOrderEditor::retranslate"));
    noted("FixturePainter::retranslate", [this] { m_fixturePainter->retranslate(); });
    m_fixtureSamplerEditor->retranslate();
    EngineLog::note(QStringLiteral("FixtureSamplerEditor::retranslate"));
    noted("HelperLaunchActions::retranslate", [this] { m_helperLaunchActions->retranslate(); });
    m_liveOutputManager->retranslateActions();
    m_onlineNotificationMonitor->retranslate();
    m_preferences->retranslateActions();
    noted("SceneEditor::retranslate", [this] { m_sceneEditor->retranslate(); });
    m_scenePainter->retranslate();
    m_simulationController->retranslateActions();
    m_stateMachine->retranslateStates();
    noted("TimelineElementPainter::retranslate", [this] { m_timelineElementPainter->retranslate(); });
    noted("IntegrationBindings::retranslate", [this] { m_integrationBindings->retranslate(); });
    // In this order; the summary model's texts are not logged.
    const std::pair<AbstractPropertyModel *, const char *> models[] = {
        {m_projectCanvasPropertyModel.get(), "ProjectCanvasPropertyModel"},
        {m_configureOutputsPropertyModel.get(), "ConfigureOutputsPropertyModel"},
        {m_controllerPropertyModel.get(), "ControllerPropertyModel"},
        {m_fixturePropertyModel.get(), "FixturePropertyModel"},
        {m_fixtureSamplerPropertyModel.get(), "FixtureSamplerPropertyModel"},
        {m_mediaClipPropertyModel.get(), "MediaClipPropertyModel"},
        {m_scenePropertyModel.get(), "ScenePropertyModel"},
        {m_spacePropertyModel.get(), "SpacePropertyModel"},
        {m_stationPropertyModel.get(), "StationPropertyModel"},
        {m_projectSummaryPropertyModel.get(), nullptr},
    };
    for (const auto &[model, name] : models) {
        // A null name marks a model that is retranslated without a log entry.
        if (name)
            EngineLog::note(QLatin1String(name) + QStringLiteral("::retranslateActions"));
        model->retranslateActions();
    }
}

bool LumekAppEngine::event(QEvent *event)
{
    // The type number is only known at run time, so it is compared here and could not be a case
    // label. The match is also what makes the cast on the next line valid.
    if (event->type() == StartWalkthroughEvent::eventType()) {
        const QUuid &walkthrough = static_cast<StartWalkthroughEvent *>(event)->walkthrough();
        // An id the library has no sequence for gives null. Nothing is started then, and the
        // walkthrough is not marked as seen.
        if (std::unique_ptr<WalkthroughSequence> sequence = m_walkthroughLibrary->createSequence(walkthrough)) {
            // Marked before the start, so a walkthrough that is broken off is not offered again
            // with the next new project.
            setWalkthroughSeen(*m_versionedSettings, walkthrough);
            EngineLog::note(QStringLiteral("WalkthroughExecutor::start ") + walkthrough.toString(QUuid::WithBraces));
            m_walkthroughExecutor->start(std::move(sequence));
        }
    }
    // Every event goes on to the base class, the walkthrough's own included, since Qt's timers and
    // deferred calls depend on it.
    return QObject::event(event);
}

void LumekAppEngine::onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent &event)
{
    // The monitor gets the whole batch before the simulations get its changes one by one, so a
    // simulation that looks at the monitor sees all of them.
    m_sceneStateMonitor->onSpaceStatesChanged(event.sceneChanges);
    for (const SceneStateChange &change : event.sceneChanges)
        m_stationSimulationManager->onSpaceStateChanged(change.space, change.scene, change.state);
}

void LumekAppEngine::onSpaceOverridesChanged(const PlaybackAPI::SpaceOverrideChangeEvent &event)
{
    // All ones: that value has no override.
    for (const auto &[space, values] : event.overrides) {
        // Word 0 is the intensity, words 1 to 3 are the colour and word 4 is the temperature, each
        // as a fixed-point number in which 65536 means 1.0.
        const int32_t *w = values.words;
        const double intensity = w[0] == -1 ? -1.0 : w[0] / 65536.0;
        // The first colour word alone decides whether there is a colour; without one the QColor
        // stays invalid. The words 32768, -1, -1, -1, -1 give intensity 0.5, no colour and
        // temperature -1.0.
        const QColor colour = w[1] == -1 ? QColor() : QColor::fromRgbF(w[1] / 65536.0, w[2] / 65536.0, w[3] / 65536.0, 1.0);
        const double temperature = w[4] == -1 ? -1.0 : w[4] / 65536.0;
        // An intensity of 0 is an override too, hence the comparison with >= 0. A space in which
        // none of the three is set is not reported.
        if (intensity >= 0 || colour.isValid() || temperature >= 0)
            m_stationSimulationManager->onSpaceOverrideChanged(space, intensity, colour, temperature);
    }
}

void LumekAppEngine::onGroupFadersChanged(const PlaybackAPI::GroupFaderChangeEvent &event)
{
    // Only the spaces' intensity masters reach the stations.
    if (event.kind != 3)
        return;
    // The bits are space numbers in rising order, so the first one beyond the levels ends the
    // loop. With bits 1, 4 and 9 and six levels, spaces 1 and 4 are passed on. Full level is 65535
    // here, not 65536 as for the overrides, and becomes 1.0.
    for (auto bit = event.changed.find_first(); bit != bitvector::npos && bit < event.spaceLevels.size();
         bit = event.changed.find_next(bit))
        m_stationSimulationManager->onGroupFaderChanged(quint32(bit), event.spaceLevels[bit] / 65535.0);
}

void LumekAppEngine::onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent &event)
{
    // The proxy receives the complete set, so a tag that has gone off is simply absent from it.
    // The simulations are then told of each active tag in turn.
    m_tagSetSimulationProxyModel->setActiveTags(event.activeTags);
    for (auto bit = event.activeTags.find_first(); bit != bitvector::npos; bit = event.activeTags.find_next(bit))
        m_stationSimulationManager->onTagActive(quint32(bit));
}
