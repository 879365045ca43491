// The engine's answers to committed edits of the open project: one handler
// per watched array or object, each passing the change on to the members
// that follow it, and the hooks the application runs around every edit.
#include "orbisk/appengine/lumek_app_engine.h"

#include "hardware/controller_actions/dali_controller.h"
#include "lx_objects/controller.h"
#include "lx_objects/project_properties.h"
#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/direct_nodes.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/fixture_library/fixture_definition_reader.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/shell/lumek_gui.h"

#include "lx_gui/models/discovered_kinet_power_supplies.h"
#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_gui/presets/lumek_preset_library.h"

#include "lx_objects/project_properties.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/background_element.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/fixture.h"
#include "lx_objects/function.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "scheduling/event/event.h"

#include "tarnix_core/util/debug.h"

#include <QThread>
#include <QtDebug>

#include <exception>

namespace {

// One member's failure must not keep the later members from a change that
// stands committed.
template <class Call> void deliver(const char *member, Call &&call)
{
    // Whatever the call throws ends here and is only logged: a std::exception with its text,
    // anything else with the member's name alone. Nothing is rethrown, so the statement after a
    // deliver runs in either case. The call has finished or thrown before deliver returns, which
    // is why the handlers may let their lambdas capture the signal and their locals by reference.
    try {
        call();
    } catch (const std::exception &error) {
        qWarning("%s: a committed change was not taken: %s", member, error.what());
    } catch (...) {
        qWarning("%s: a committed change was not taken", member);
    }
}

// Which handler a change reached, for the engine log.
void noteRoute(const char *handler)
{
    // The log is asked first so that no QString is made from the handler's name while logging is
    // off.
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(handler));
}

// Turns a single object's signal into the shape of one array entry, the form GuiFeaturesManager
// takes from onGuiFeaturesChanged and onGuiFeatureUsageChanged. The new object goes before the old
// one; swapping the two would report the edit backwards.
Archive::ArrayObjectChange asEntry(const Archive::ObjectChangeSignal &signal)
{
    return Archive::ArrayObjectChange(signal.objectId, signal.newObject, signal.oldObject);
}

} // namespace

// Compares the running thread with the one this QObject lives in. Handlers call it right after
// noteRoute, so the log already names the route if the check fails. Of the array handlers,
// onPlaybackArraysChanged alone goes without it.
void LumekAppEngine::assertGuiThread() const
{
    // Only the programming build's cue lists and frame arrays are committed
    // off the GUI thread, and their handler touches nothing here.
    TARNIX_ASSERT(QThread::currentThread() == thread());
}

// Hands an array's change to playback, with a failure held back as for any other member. The
// handlers that use it call it last, so the models have been told by then. Array handlers without
// this call, such as those for layouts, media clips and stations, pass nothing to playback.
void LumekAppEngine::markPlaybackChanged(const Archive::ArrayChangeSignal &signal)
{
    deliver("PlaybackAPI", [&] { PlaybackAPI::onArrayChanged(signal); });
}

// May run on the thread that commits, so it makes no thread check. It reaches only the log and
// PlaybackAPI; a model call added here would touch GUI state from a build thread.
void LumekAppEngine::onPlaybackArraysChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onPlaybackArraysChanged");
    markPlaybackChanged(signal);
}

void LumekAppEngine::onBackgroundElementsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onBackgroundElementsChanged");
    assertGuiThread();
    // The typed view is made once per signal and shared by every delivery that wants objects of
    // this type. It is a local, which works because each deliver finishes its call before the
    // handler returns.
    const ArrayChanges<BackgroundElement> changes(signal);
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
}

void LumekAppEngine::onFixturesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onFixturesChanged");
    assertGuiThread();
    // The same change travels in two forms below: the typed view for the members that look at
    // Fixture objects, the raw signal for the editor and playback.
    const ArrayChanges<Fixture> changes(signal);
    deliver("Fixtures", [&] { m_fixtures->applyChanges(changes); });
    deliver("Editor", [&] {
        // There may be no editor at the moment. The delivery is then empty and the later ones
        // still run.
        if (Editor *live = editor())
            live->onFixturesChanged(signal);
    });
    deliver("FixturePainter", [&] { m_fixturePainter->applyChanges(changes); });
    // This page gets no list of what changed, only word that something did.
    // onFixtureInstancesChanged tells it in the same way.
    deliver("FixturePropertyModel", [&] { m_fixturePropertyModel->onObjectsChanged(); });
    deliver("PatchModel", [&] { m_patchModel->onFixturesChanged(changes); });
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onFixtureElementsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onFixtureElementsChanged");
    assertGuiThread();
    // No typed view is made in this handler, since the editor, the plan feedback and playback all
    // take the raw signal.
    deliver("Editor", [&] {
        if (Editor *live = editor())
            live->onFixtureElementsChanged(signal);
    });
    deliver("PlanFeedback", [&] { m_planFeedback->onArrayChanged(signal); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onFixtureInstancesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onFixtureInstancesChanged");
    assertGuiThread();
    const ArrayChanges<FixtureInstance> changes(signal);
    // An undo puts instances back without the sampler updates that forget
    // the fits; a grid left to fit its fixtures is refitted as they move.
    FixtureSamplers::forgetDefaults();
    // The changed objects are instances, not fixtures, so the list's rows stay as they are and a
    // single role is refreshed instead of applying the change.
    deliver("Fixtures", [&] { m_fixtures->refreshRole(LumekItemModels::Fixtures::SpaceColourRole); });
    deliver("FixturePainter", [&] { m_fixturePainter->applyChanges(changes); });
    deliver("FixturePropertyModel", [&] { m_fixturePropertyModel->onObjectsChanged(); });
    // Has to come after forgetDefaults: a refresh before it could still pick up a default grid
    // fitted to the instances' former places. The same goes for the sampler's property page in the
    // next delivery.
    deliver("FixtureSamplerEditor", [&] { m_fixtureSamplerEditor->refresh(); });
    deliver("FixtureSamplerPropertyModel", [&] { m_fixtureSamplerPropertyModel->refresh(); });
    deliver("PatchModel", [&] { m_patchModel->onFixtureInstancesChanged(changes); });
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
    // The space page has the same entry for changed instances as for changed scenes and spaces,
    // and it takes no argument, so it is not told which of the three arrays was edited.
    deliver("SpacePropertyModel", [&] { m_spacePropertyModel->onSpacesChanged(); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onFixtureModelsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onFixtureModelsChanged");
    assertGuiThread();
    const ArrayChanges<FixtureModel> changes(signal);
    // The painter takes fixtures, instances and models alike through applyChanges; each of the
    // three handlers gives it a view of its own object type.
    deliver("FixturePainter", [&] { m_fixturePainter->applyChanges(changes); });
    deliver("FixtureModelModel", [&] { m_fixtureModelModel->applyChanges(changes); });
}

void LumekAppEngine::onFixtureSamplersChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onFixtureSamplersChanged");
    assertGuiThread();
    const ArrayChanges<FixtureSampler> changes(signal);
    // Samplers and spaces reach this editor as typed changes, while a changed fixture instance
    // only makes it refresh.
    deliver("FixtureSamplerEditor", [&] { m_fixtureSamplerEditor->applyChanges(changes); });
    deliver("FixtureSamplerPropertyModel", [&] { m_fixtureSamplerPropertyModel->onSamplersChanged(changes); });
}

void LumekAppEngine::onIntegrationBindingsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onIntegrationBindingsChanged");
    assertGuiThread();
    // The bindings take the change before the summary page refreshes its interactions, so a
    // summary that reads them finds the new state.
    deliver("IntegrationBindings", [&] { m_integrationBindings->applyChanges(signal); });
    deliver("ProjectSummaryPropertyModel", [&] { m_projectSummaryPropertyModel->refreshInteractions(); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onKinetPowerSuppliesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onKinetPowerSuppliesChanged");
    assertGuiThread();
    // Which discovered supplies count as used depends on the project's own supplies, so the flags
    // are worked out again on every change to that array. openSteps sets them once as well, and
    // closeSteps drops them.
    deliver("DiscoveredKinetPowerSupplies", [&] { m_discoveredKinetPowerSupplies->refreshUsedFlags(); });
    deliver("LumekKinetPowerSupplyModel", [&] { m_kinetPowerSupplyModel->onPowerSuppliesChanged(signal); });
    deliver("DmxChannelHighlightBuffer", [&] { m_dmxChannelHighlightBuffer->onArrayChanged(signal); });
}

void LumekAppEngine::onLayoutsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onLayoutsChanged");
    assertGuiThread();
    const ArrayChanges<Layout> changes(signal);
    // Only the plan scene receives the change itself. The pages after it are merely told to
    // refresh what depends on the layout, so they do not learn which entry was edited.
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
    deliver("ArrayCreationToolPropertyModel", [&] { m_arrayCreationToolPropertyModel->refresh(); });
    deliver("ProjectCanvasPropertyModel", [&] { m_projectCanvasPropertyModel->refreshLayout(); });
    deliver("FixturePropertyModel", [&] { m_fixturePropertyModel->onLayoutChanged(); });
    // The scene and station pages' place fields reach as far as the canvas
    // does now.
    deliver("ScenePropertyModel", [&] { m_scenePropertyModel->onLayoutChanged(); });
    deliver("StationPropertyModel", [&] { m_stationPropertyModel->reloadLayoutSize(); });
}

void LumekAppEngine::onMediaClipsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onMediaClipsChanged");
    assertGuiThread();
    const ArrayChanges<MediaClip> changes(signal);
    deliver("MediaMetaDataProvider", [&] { m_mediaMetaDataProvider->onMediaClipsChanged(signal); });
    deliver("MediaClips", [&] { m_mediaClips->applyChanges(changes); });
    deliver("MediaClipPropertyModel", [&] { m_mediaClipPropertyModel->onMediaClipsChanged(); });
    // The preset library takes the bare list of changes, which a signal may lack. The test keeps
    // an absent list from being dereferenced; the provider, the clip list and the clip page have
    // been told by then either way.
    if (signal.changes)
        deliver("LumekPresetLibrary", [&] { m_presetLibrary->updateMediaTemplates(*signal.changes); });
}

void LumekAppEngine::onRemoteDevicesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onRemoteDevicesChanged");
    assertGuiThread();
    const ArrayChanges<RemoteDevice> changes(signal);
    // Changed devices go to the network list entry by entry, whereas a changed station or
    // controller makes that list refresh as a whole.
    deliver("NetworkModel", [&] { m_networkModel->onRemoteDevicesChanged(changes); });
    deliver("StationPropertyModel", [&] { m_stationPropertyModel->onNodesChanged(); });
}

void LumekAppEngine::onScenesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onScenesChanged");
    assertGuiThread();
    const ArrayChanges<Scene> changes(signal);
    // The monitor comes before the plan, the scene list and the pages, so a state they ask it for
    // already takes account of a scene that was just added or removed.
    deliver("SceneStateMonitor", [&] { m_sceneStateMonitor->onScenesChanged(changes); });
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
    deliver("SceneModel", [&] { m_sceneModel->applyChanges(changes); });
    deliver("ProjectSummaryPropertyModel", [&] { m_projectSummaryPropertyModel->refreshTaggedScenes(); });
    deliver("ScenePropertyModel", [&] { m_scenePropertyModel->onScenesChanged(); });
    deliver("SceneEditor", [&] { m_sceneEditor->onScenesChanged(); });
    deliver("SpacePropertyModel", [&] { m_spacePropertyModel->onSpacesChanged(); });
    // Scenes and spaces are announced to the simulations without details; only onStationsChanged
    // hands them the typed changes.
    deliver("StationSimulationManager", [&] { m_stationSimulationManager->onScenesChanged(); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onSpacesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onSpacesChanged");
    assertGuiThread();
    const ArrayChanges<Space> changes(signal);
    // Dropped before the sampler editor takes the change, as in onFixtureInstancesChanged, so that
    // the editor cannot go on with a grid fitted to the spaces as they were.
    FixtureSamplers::forgetDefaults();
    deliver("FixtureSamplerEditor", [&] { m_fixtureSamplerEditor->applyChanges(changes); });
    // Brought up to date ahead of the patch list, the plan and the space list, so a transform that
    // one of them takes from the cache belongs to the committed spaces.
    deliver("SpaceTransformCache", [&] { m_spaceTransformCache->applyChanges(changes); });
    // The bindings themselves have not changed, so only the names they show are read again.
    // onTagSetsChanged asks for the same.
    deliver("IntegrationBindings", [&] { m_integrationBindings->refreshNames(); });
    deliver("PatchModel", [&] { m_patchModel->onSpacesChanged(changes); });
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
    deliver("SpaceMetaData", [&] { m_spaceMetaData->applyChanges(changes); });
    deliver("SpaceModel", [&] { m_spaceModel->applyChanges(changes); });
    deliver("SpacePropertyModel", [&] { m_spacePropertyModel->onSpacesChanged(); });
    deliver("StationSimulationManager", [&] { m_stationSimulationManager->onSpacesChanged(); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onStaticScenesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onStaticScenesChanged");
    assertGuiThread();
    const ArrayChanges<StaticScene> changes(signal);
    // Scenes, static scenes and timelines share this one entry of the scene page, so an edit to
    // any of the three arrays refreshes it.
    deliver("ScenePropertyModel", [&] { m_scenePropertyModel->onScenesChanged(); });
    // The transition page works with two object types: a StaticScene view arrives here and a
    // Timeline view in onTimelinesChanged.
    deliver("SceneTransitionPropertyModel", [&] { m_sceneTransitionPropertyModel->applyChanges(changes); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onStationsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onStationsChanged");
    assertGuiThread();
    const ArrayChanges<Station> changes(signal);
    deliver("NetworkModel", [&] { m_networkModel->refresh(); });
    deliver("Stations", [&] { m_stations->applyChanges(changes); });
    deliver("LumekPlanScene", [&] { m_planScene->applyChanges(changes); });
    deliver("StationPropertyModel", [&] { m_stationPropertyModel->onStationsChanged(); });
    deliver("StationSimulationManager", [&] { m_stationSimulationManager->onStationsChanged(changes); });
}

void LumekAppEngine::onTagsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onTagsChanged");
    assertGuiThread();
    deliver("TagModel", [&] { m_tagModel->onTagsChanged(signal); });
    deliver("ProjectSummaryPropertyModel", [&] { m_projectSummaryPropertyModel->refreshTags(); });
    // The simulations have one entry for tags and tag sets, which onTagSetsChanged calls too.
    deliver("StationSimulationManager", [&] { m_stationSimulationManager->onTagsChanged(); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onTagSetsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onTagSetsChanged");
    assertGuiThread();
    const ArrayChanges<TagSet> changes(signal);
    deliver("IntegrationBindings", [&] { m_integrationBindings->refreshNames(); });
    deliver("TagModel", [&] { m_tagModel->onTagSetsChanged(signal); });
    deliver("OpeningTimesModel", [&] { m_openingTimesModel->onTagSetsChanged(changes); });
    deliver("ScheduleTagSetModel", [&] { m_scheduleTagSetModel->onTagSetsChanged(changes); });
    deliver("StationSimulationManager", [&] { m_stationSimulationManager->onTagsChanged(); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onTimelinesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onTimelinesChanged");
    assertGuiThread();
    const ArrayChanges<Timeline> changes(signal);
    deliver("SceneEditor", [&] { m_sceneEditor->onTimelinesChanged(); });
    deliver("ScenePropertyModel", [&] { m_scenePropertyModel->onScenesChanged(); });
    deliver("SceneTransitionPropertyModel", [&] { m_sceneTransitionPropertyModel->applyChanges(changes); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onUniversesChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onUniversesChanged");
    assertGuiThread();
    // The patch cache hears of the universes before the two models and playback do. It is told
    // here once for each signal, and onArchiveEdit has it flush the changes later. A signal
    // without a list of changes passes it by.
    if (signal.changes)
        deliver("PatchCache", [&] { patchCache()->onUniversesChanged(*signal.changes); });
    deliver("UniverseModel", [&] { m_universeModel->onUniversesChanged(signal); });
    deliver("LumekKinetPowerSupplyModel", [&] { m_kinetPowerSupplyModel->onUniversesChanged(signal); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onSchedulingEventsChanged(const Archive::ArrayChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onSchedulingEventsChanged");
    assertGuiThread();
    deliver("ProjectSummaryPropertyModel", [&] { m_projectSummaryPropertyModel->refreshEvents(); });
    // Events arrive in this model as the raw signal, while tag sets reach it as a typed view
    // through onTagSetsChanged.
    deliver("ScheduleTagSetModel", [&] { m_scheduleTagSetModel->applyChanges(signal); });
    markPlaybackChanged(signal);
}

void LumekAppEngine::onControllerChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onControllerChanged");
    assertGuiThread();
    deliver("DaliController", [&] { m_daliController->onControllerChanged(signal); });
    deliver("LiveOutputManager", [&] { m_liveOutputManager->refreshKey(); });
    deliver("NetworkModel", [&] { m_networkModel->refresh(); });
    deliver("PatchUsage", [&] { m_patchUsage->onControllerChanged(); });
    deliver("ConfigureOutputsPropertyModel", [&] {
        // Narrows the signal's new object to a Controller. A signal that carries none leaves this
        // null, and the page is then handed a null pointer.
        const Archive::ObjectPtr<Controller> changed(signal.newObject);
        m_configureOutputsPropertyModel->onControllersChanged(changed.get());
    });
    deliver("ControllerPropertyModel", [&] { m_controllerPropertyModel->refreshFromProject(); });
}

void LumekAppEngine::onGuiFeaturesChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onGuiFeaturesChanged");
    assertGuiThread();
    deliver("GuiFeaturesManager", [&] { m_guiFeaturesManager->onGuiFeaturesChanged(asEntry(signal)); });
}

void LumekAppEngine::onDirectConnectAddressesChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onDirectConnectAddressesChanged");
    assertGuiThread();
    const Archive::ObjectPtr<DirectConnectAddresses> record(signal.newObject);
    // A missing record, as after undoing its creation, gives the empty set. Both deliveries below
    // get the complete set and not a difference, so the empty one takes the former addresses away.
    const std::set<QString> addresses = record ? record->addresses : std::set<QString>();
    deliver("NodeController", [&] { applyDirectNodes(*m_nodeController, addresses); });
    deliver("DirectConnectAddressesModel", [&] {
        if (EngineLog::active())
            EngineLog::note(QStringLiteral("DirectConnectAddressesModel::setAddresses"));
        m_directConnectAddressesModel->setAddresses(addresses);
    });
}

void LumekAppEngine::onProjectPropertiesChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onProjectPropertiesChanged");
    assertGuiThread();
    deliver("ProjectCanvasPropertyModel", [&] {
        const Archive::ObjectPtr<ProjectProperties> changed(signal.newObject);
        m_projectCanvasPropertyModel->refreshUnits(changed.get());
    });
    deliver("ProjectSummaryPropertyModel", [&] { m_projectSummaryPropertyModel->onProjectPropertiesChanged(signal); });
    // Reads the properties from database 0 and not from the signal, so it depends on the edit
    // being committed when the handler runs.
    deliver("AstronomicalEventCalculator", [&] { setAstronomicalLocationFromProject(0); });
    deliver("ScheduleTagSetModel", [&] {
        // dynamic_cast yields null for a null pointer as well as for another type. The model
        // compares two states, so a signal that lacks either one, such as the record's creation,
        // is not passed on.
        const auto *before = dynamic_cast<const ProjectProperties *>(signal.oldObject.get());
        const auto *after = dynamic_cast<const ProjectProperties *>(signal.newObject.get());
        if (before && after)
            m_scheduleTagSetModel->onProjectPropertiesChanged(*before, *after);
    });
    deliver("ProjectProfilePropertyModel", [&] {
        // Only the new state is needed here, so a record that has just been created fills the
        // profile page too.
        if (const auto *after = dynamic_cast<const ProjectProperties *>(signal.newObject.get()))
            m_projectProfilePropertyModel->setProfile(after->projectName, after->author, after->notes);
    });
    // A single object's signal cannot go through markPlaybackChanged, which takes an array's, so
    // playback is told directly and again last.
    deliver("PlaybackAPI", [&] { PlaybackAPI::onObjectChanged(signal); });
}

void LumekAppEngine::onProjectProvenanceChanged(const Archive::ObjectChangeSignal &)
{
    noteRoute("LumekAppEngine::onProjectProvenanceChanged");
    assertGuiThread();
    // The signal is not used: the page is just told to update its view of the project's state.
    deliver("ControllerPropertyModel", [&] { m_controllerPropertyModel->updateProjectState(); });
}

void LumekAppEngine::onScheduleViewStateChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onScheduleViewStateChanged");
    assertGuiThread();
    deliver("ScheduleTagSetModel", [&] {
        // Without a new state, or with an object of another type, the schedule keeps the view it
        // has.
        if (const auto *state = dynamic_cast<const ScheduleViewState *>(signal.newObject.get()))
            m_scheduleTagSetModel->onViewStateChanged(*state);
    });
}

void LumekAppEngine::onOnboardingStateChanged(const Archive::ObjectChangeSignal &)
{
    noteRoute("LumekAppEngine::onOnboardingStateChanged");
    assertGuiThread();
    deliver("SuggestionLibrary", [&] { m_suggestionLibrary->reloadOnboardingState(); });
}

void LumekAppEngine::onPlanItemMaskStateChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onPlanItemMaskStateChanged");
    assertGuiThread();
    deliver("PlanItemVisibilityMasks", [&] { m_planItemVisibilityMasks->onViewStateChanged(signal); });
}

void LumekAppEngine::onGuiFeatureUsageChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onGuiFeatureUsageChanged");
    assertGuiThread();
    deliver("GuiFeaturesManager", [&] { m_guiFeaturesManager->onGuiFeatureUsageChanged(asEntry(signal)); });
}

void LumekAppEngine::onProjectCloudConnectionChanged(const Archive::ObjectChangeSignal &signal)
{
    noteRoute("LumekAppEngine::onProjectCloudConnectionChanged");
    assertGuiThread();
    deliver("LumekCloudFacade", [&] { m_cloudFacade->onObjectChanged(signal); });
}

// Finishes what the handlers have passed on during an edit: the patch cache, the plan scene and
// the simulations complete their pending work, the I/O modules are synchronised, and playback
// hears last that the commit is over. Flushing here and not in each handler lets an edit that
// touches several arrays be settled once. A failing member does not hold back the others.
void LumekAppEngine::onArchiveEdit()
{
    deliver("PatchCache", [] { patchCache()->flushChanges(); });
    deliver("LumekPlanScene", [&] { m_planScene->afterEdit(); });
    deliver("StationSimulationManager", [&] { m_stationSimulationManager->flushPending(); });
    deliver("IoModulesAPI", [] { IoModulesAPI::synchronise(); });
    deliver("PlaybackAPI", [] { PlaybackAPI::onCommitFinished(); });
}

void LumekAppEngine::onBuildQueueChanged(bool busy)
{
    // Not a committed change, so it goes without deliver: an exception from the scene editor
    // leaves through the caller.
    m_sceneEditor->onBuildQueueEvent(busy);
}

// Ties the project's own functions to the fixture library's by name, so that usage can be looked
// up by library index. openSteps calls it after registerUsageTypes, inside the same transaction,
// and after the step that opens the project in the fixture library, which is asked for the indexes
// here.
void LumekAppEngine::mapProjectFunctions()
{
    const uint32_t dbId = 0;
    // The iterator starts before the first object, so next() has to succeed before it is read; an
    // empty array ends the loop at once.
    for (Archive::ObjectIterator<Function> it(Archive::objects(1, dbId)); it.next();) {
        const quint16 index = m_fixtureLibrary->functionIndex(it->name());
        // A name the library does not know is left out and gets no entry. For example, a project
        // function with object id 7 whose name has library index 3 is recorded as (3, 7, 0).
        if (index != NO_FUNCTION)
            UsageTracker::setLibraryFunction(qint32(index), it->objectId(), dbId);
    }
}
