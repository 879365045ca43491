/*
 * Builds the application's long-lived members in dependency order, joins them with signals and
 * late look-ups, passes selection changes and events on to them, and takes them down in a set
 * order. The constructor hands a member plain pointers to what is already made and lambdas for
 * what comes later, so moving a create() call can turn a good pointer into null. Commands reach
 * the engine through process-wide hooks that receive it as an argument. The state machine and the
 * network start near the end of construction; the destructor stops live output and the network
 * before it releases members.
 */
#include "orbisk/appengine/lumek_app_engine.h"

#include "hardware/controller_actions/dali_controller.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_model_services.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/helpers/wizard_registry.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/space_editor.h"
#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/appengine/space_painter.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/cloud/online_cloud_provider_library.h"
#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/shell/about_documents.h"
#include "orbisk/shell/integration_texts.h"
#include "orbisk/shell/lumek_gui.h"

#include "lx_gui/models/city_model.h"
#include "lx_gui/models/discovered_kinet_power_supplies.h"
#include "lx_gui/models/time_zone_model.h"
#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/presets/lumek_preset_library.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_engine/appengine/station_library.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/playback/hue_components.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/plan/space_outline.h"
#include "lx_objects/integrations/integration_transform_library.h"
#include "lx_objects/util/astronomical_event_calculator.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/message_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <functional>
#include <vector>

namespace {

// The process-wide live editor, made by the engine.
std::unique_ptr<Editor> &processEditor()
{
    // A function-local static is built on the first call and starts empty. It belongs to the
    // process and not to an engine: the constructor fills it when it is empty, and the engine that
    // filled it empties it again in its destructor.
    static std::unique_ptr<Editor> editor;
    return editor;
}

// The 32-bit word the element's fixture holds; all ones when either is gone.
quint32 engineFixtureWordOfElement(quint32 elementId)
{
    // With no current database there is nothing to look the element up in, so this test comes
    // before any access. Two hops follow, from element to fixture and from fixture to word, and
    // either may find nothing.
    if (Archive::currentDatabaseId() == Archive::NoId)
        return 0xFFFFFFFFu;
    const Archive::ObjectPtr<FixtureElement> element(
        Archive::getObject(FixtureElement::ARRAY_ID, elementId, Archive::currentDatabaseId()));
    if (!element)
        return 0xFFFFFFFFu;
    const Archive::ObjectPtr<Fixture> fixture(
        Archive::getObject(Fixture::ARRAY_ID, element->fixtureId(), Archive::currentDatabaseId()));
    return fixture ? fixture->fixtureWord() : 0xFFFFFFFFu;
}

QString engineOnlineLibraryAddress()
{
    // The stored setting wins; the address written here is the fallback for a setting without a
    // value.
    return VersionedSettings::instance()
        .value(QLatin1String(OnlineFixtureLibrary::AddressSetting),
               QStringLiteral("https://library.tirnelcontrols.com"))
        .toString();
}

} // namespace

// T has to be written out in each call, since it cannot be deduced from the nested holder type.
// The object is complete before it is assigned, so while T's constructor runs the engine's member
// is still null and the log has no "+" line for it yet.
template <class T, class... Args>
void LumekAppEngine::create(typename LumekEngineHolder<T>::type &member, const char *name, Args &&...args)
{
    // The holder type decides at compile time between shared and unique ownership. A plain if
    // would not do: for a unique holder the assignment from a shared_ptr does not compile and has
    // to be discarded.
    if constexpr (std::is_same<typename LumekEngineHolder<T>::type, std::shared_ptr<T>>::value)
        member = std::make_shared<T>(std::forward<Args>(args)...);
    else
        member = std::make_unique<T>(std::forward<Args>(args)...);
    EngineLog::note(QLatin1Char('+') + QLatin1String(name));
}

// A null member is skipped without a log line. This lets the destructor release some members by
// name and releaseRemaining() meet them again without harm.
template <class T> void LumekAppEngine::release(T &member, const char *name)
{
    if (!member)
        return;
    // The holder is emptied before the object is deleted, so code that runs in T's destructor sees
    // null in the engine's member. A shared holder gives up just the engine's share: the object
    // lives on while someone else owns it, although the log has its "-" line.
    member.reset();
    EngineLog::note(QLatin1Char('-') + QLatin1String(name));
}

// The order of the create() calls is the rule to keep. A member passed with get(), or dereferenced
// for an argument, has to be made above that call: the context manager follows the state machine,
// and the DALI controller follows the node controller. A pointer taken too early is null and still
// compiles.
LumekAppEngine::LumekAppEngine(LumekApp *app, const FlavourDefinition *flavour) : m_flavour(flavour)
{
    const QString systemFolder = findInstalledFolder(QStringLiteral("system_library"));
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                               QStringLiteral("/Tirnel Controls/Orbisk");
    const QString downloadsFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/downloads");
    // Both fixture libraries and HueComponents::load() take these folders in the same order:
    // installed, the user's own, downloaded. All are plain strings, so a swapped pair would
    // compile unnoticed.
    create<FixtureLibrary>(m_fixtureLibrary, "FixtureLibrary", systemFolder, userFolder, downloadsFolder);
    create<OnlineFixtureLibrary>(m_onlineFixtureLibrary, "OnlineFixtureLibrary", engineOnlineLibraryAddress(),
                                 systemFolder, userFolder, downloadsFolder);
    create<StationLibrary>(m_stationLibrary, "StationLibrary");
    {
        // The start stays silent about a damaged library; the log keeps it.
        MultipleAnnotatedMessageHandler messages;
        // Loading comes ahead of the models, painters and hooks below, so whatever asks the
        // library later finds this step done.
        m_fixtureLibrary->load(&messages);
        for (const AnnotatedMessage &entry : messages.messages())
            Tarnix::debugPrintf("Fixture library: %s\n", entry.text.toLocal8Bit().constData());
        HueComponents::load(systemFolder, userFolder, downloadsFolder);
    }
    create<LumekLengthStrategy>(m_lengthStrategy, "LumekLengthStrategy");
    create<KinetPowerSupplyLibrary>(m_kinetPowerSupplyLibrary, "KinetPowerSupplyLibrary");
    create<DiscoveredKinetPowerSupplies>(m_discoveredKinetPowerSupplies, "DiscoveredKinetPowerSupplies",
                                         m_kinetPowerSupplyLibrary.get());
    create<Touch::ThemeLibrary>(m_themeLibrary, "ThemeLibrary");
    create<ThemeLibraryModel>(m_themeLibraryModel, "ThemeLibraryModel");
    create<LumekPreferences>(m_preferences, "LumekPreferences");
    // Members that take this get an engine that is still being built. Their constructors may keep
    // the pointer, but may use just the members made above; the holders of those made below are
    // still null.
    create<AnnouncementDatabase>(m_announcementDatabase, "AnnouncementDatabase", this);
    create<AboutDocuments>(m_aboutDocuments, "AboutDocuments", m_announcementDatabase.get());
    create<AstronomicalEventCalculator>(m_astronomicalEventCalculator, "AstronomicalEventCalculator");
    create<HelpCenter>(m_helpCenter, "HelpCenter", this);
    create<GuiFeaturesManager>(m_guiFeaturesManager, "GuiFeaturesManager");
    create<LumekStateMachine>(m_stateMachine, "LumekStateMachine", this);
    create<LumekContextManager>(m_contextManager, "LumekContextManager", m_stateMachine.get());
    create<WalkthroughExecutor>(m_walkthroughExecutor, "WalkthroughExecutor");
    create<WalkthroughLibrary>(m_walkthroughLibrary, "WalkthroughLibrary", this);
    create<VersionedSettings>(m_versionedSettings, "VersionedSettings", runningSoftwareVersion());
    create<SuggestionLibrary>(m_suggestionLibrary, "SuggestionLibrary", this);
    create<LumekUndoManager>(m_undoManager, "LumekUndoManager");
    create<SpaceMetaData>(m_spaceMetaData, "SpaceMetaData");
    create<ItemUnderMouse>(m_itemUnderMouse, "ItemUnderMouse");
    // Made without create(), so the log has no "+" line for it. The list models below take it as
    // their common services, which is why it precedes the first of them.
    m_modelServices = std::make_unique<EngineModelServices>(this);
    create<SpaceModel>(m_spaceModel, "SpaceModel", m_modelServices.get());
    create<EngineSpaceTransformCache>(m_spaceTransformCache, "SpaceTransformCache");
    create<PatchUsage>(m_patchUsage, "PatchUsage", this);
    create<NodeController>(m_nodeController, "NodeController");
    create<DaliController>(m_daliController, "DaliController", m_nodeController.get(), patchCache());
    create<OnlineCloudProviderLibrary>(m_onlineCloudProviderLibrary, "OnlineCloudProviderLibrary", downloadsFolder);
    create<LumekCloudFacade>(m_cloudFacade, "LumekCloudFacade", this);
    create<FixturePainter>(m_fixturePainter, "FixturePainter", this);
    create<SceneStateMonitor>(m_sceneStateMonitor, "SceneStateMonitor", this);
    // The list rows show the monitor's states (play buttons, glow).
    connect(m_sceneStateMonitor.get(), &SceneStateMonitor::sceneStateChanged, m_modelServices.get(),
            &ObjectModelServices::sceneStateChanged);
    create<ArrayCreationToolPropertyModel>(m_arrayCreationToolPropertyModel, "ArrayCreationToolPropertyModel");
    create<ProjectCanvasPropertyModel>(m_projectCanvasPropertyModel, "ProjectCanvasPropertyModel", this);
    create<ConfigureOutputsPropertyModel>(m_configureOutputsPropertyModel, "ConfigureOutputsPropertyModel", this);
    create<ControllerPropertyModel>(m_controllerPropertyModel, "ControllerPropertyModel", this);
    {
        FixturePropertyServices services;
        services.engine = this;
        // A look-up and not a pointer, because the selection manager is made further down and
        // would be null if it were read here. The transforms and the space list already exist and
        // are handed over directly. The same pattern holds for the other service structures in
        // this constructor.
        services.selection = [this] { return m_selectionManager.get(); };
        services.undo = [this] { return m_undoManager.get(); };
        services.transforms = m_spaceTransformCache.get();
        services.spaceList = m_spaceModel.get();
        // States are found by name, so this text has to match the name the state machine uses; the
        // compiler does not notice a misspelt one.
        services.selectState = m_stateMachine->state(QStringLiteral("Select"));
        services.editFixtureOrderState = m_stateMachine->state(QStringLiteral("EditFixtureOrder"));
        services.orderEditorOnEvent = ActivateFixtureOrderEditorType::eventType();
        services.orderEditorOffEvent = DeactivateFixtureOrderEditorEvent::eventType();
        services.startClone = [this](Archive::ObjectId instance) { m_fixturePainter->cloneInstance(instance); };
        // The editor comes later; it is asked only while its state runs.
        services.editedOrder = [this](Archive::ObjectId fixture) {
            return m_fixtureOrderEditor ? qint32(m_fixtureOrderEditor->orderOf(fixture)) : qint32(-1);
        };
        create<FixturePropertyModel>(m_fixturePropertyModel, "FixturePropertyModel", services);
    }
    {
        FixtureSamplerPropertyServices services;
        services.undo = [this] { return m_undoManager.get(); };
        // The pixel grid editor comes later; its actions are asked on use.
        services.commitAction = [this] { return m_fixtureSamplerEditor ? m_fixtureSamplerEditor->commitAction() : nullptr; };
        services.cancelAction = [this] { return m_fixtureSamplerEditor ? m_fixtureSamplerEditor->cancelAction() : nullptr; };
        create<FixtureSamplerPropertyModel>(m_fixtureSamplerPropertyModel, "FixtureSamplerPropertyModel", services);
    }
    {
        MediaClipPropertyServices services;
        services.engine = this;
        services.undo = [this] { return m_undoManager.get(); };
        services.selection = [this] { return m_selectionManager.get(); };
        // Returns null until the provider is made further down; the model is given its services
        // once more at that point.
        services.metaData = [this] { return m_mediaMetaDataProvider.get(); };
        create<MediaClipPropertyModel>(m_mediaClipPropertyModel, "MediaClipPropertyModel", services);
    }
    create<DirectConnectAddressesModel>(m_directConnectAddressesModel, "DirectConnectAddressesModel");
    create<OpeningTimesModel>(m_openingTimesModel, "OpeningTimesModel");
    create<ProjectProfilePropertyModel>(m_projectProfilePropertyModel, "ProjectProfilePropertyModel");
    create<ProjectSummaryPropertyModel>(m_projectSummaryPropertyModel, "ProjectSummaryPropertyModel", this);
    {
        // The scene editor comes later; it is asked only while a scene is open.
        SceneTransitionServices services;
        // Works on the process-wide live editor and captures nothing from the engine. With no live
        // editor the value is dropped silently.
        services.setStaticFadeTime = [](qint32 hundredths) {
            if (Editor *live = Editor::instance())
                live->setFadeTime(hundredths);
        };
        // The static setter counts in hundredths and this one in milliseconds, so a value must not
        // go from one to the other unconverted. The result is false when there is no scene editor
        // or no element editor, and otherwise what the element editor reports.
        services.setDynamicFadeTime = [this](qint64 milliseconds) {
            LumekTimelineElEditor *elements = m_sceneEditor ? m_sceneEditor->timelineElementEditor() : nullptr;
            return elements && elements->setSelectedFadeTimes(milliseconds);
        };
        create<SceneTransitionPropertyModel>(m_sceneTransitionPropertyModel, "SceneTransitionPropertyModel", services);
    }
    {
        SpacePropertyServices services;
        services.engine = this;
        services.selection = [this] { return m_selectionManager.get(); };
        services.undo = [this] { return m_undoManager.get(); };
        services.features = m_guiFeaturesManager.get();
        services.spaceEditState = m_stateMachine->state(QStringLiteral("SpaceEditActive"));
        services.editFixtureOrderState = m_stateMachine->state(QStringLiteral("EditFixtureOrder"));
        services.spaceEditOnEvent = ActivateSpaceEditorEvent::eventType();
        services.spaceEditOffEvent = DeactivateSpaceEditorType::eventType();
        services.orderEditorOnEvent = ActivateFixtureOrderEditorType::eventType();
        services.orderEditorOffEvent = DeactivateFixtureOrderEditorEvent::eventType();
        // Both belong to members made later, hence the late look-ups.
        services.editPixelGridAction = [this] {
            return m_fixtureSamplerEditor ? m_fixtureSamplerEditor->editAction() : nullptr;
        };
        services.tagScenesAction = [this] {
            return m_helperLaunchActions ? m_helperLaunchActions->action(HelperLaunchActions::TagSelectedSpaces) : nullptr;
        };
        create<SpacePropertyModel>(m_spacePropertyModel, "SpacePropertyModel", services);
    }
    {
        StationPropertyServices services;
        services.engine = this;
        services.selection = [this] { return m_selectionManager.get(); };
        services.undo = [this] { return m_undoManager.get(); };
        services.network = m_nodeController.get();
        services.transforms = m_spaceTransformCache.get();
        services.spaceList = m_spaceModel.get();
        // Turns the page's action into a wizard name and its one argument: the interface wizard
        // gets the whole set of stations, the assignment wizard a single station, and the other
        // two the network device. Unknown actions are ignored, and the wizard's result is not
        // passed back.
        services.runWizard = [this](int action, const bitvector &stations, const NodeKey &device) {
            switch (action) {
            case StationPropertyModel::EditInterfaceAction:
                WizardLauncher::exec(this, QStringLiteral("ConfigureTouchStationHelper"),
                                     {QVariant::fromValue(stations)});
                break;
            case StationPropertyModel::ChangeStationAction:
                // Takes the first id of the set alone: for stations 4 and 9 the wizard opens for
                // 4. An empty set opens nothing.
                if (const auto first = stations.find_first(); first != bitvector::npos)
                    WizardLauncher::exec(this, QStringLiteral("AssignStationHelper"),
                                         {QVariant::fromValue<uint>(uint(first))});
                break;
            case StationPropertyModel::ReloadFirmwareAction:
                WizardLauncher::exec(this, QStringLiteral("ReloadRemoteDeviceFirmwareHelper"),
                                     {QVariant::fromValue(device)});
                break;
            case StationPropertyModel::ConfigureStationAction:
                WizardLauncher::exec(this, QStringLiteral("ConfigureStationHelper"), {QVariant::fromValue(device)});
                break;
            default:
                break;
            }
        };
        // Does nothing until the simulation manager exists, which is made after this model.
        services.showStation = [this](Archive::ObjectId station) {
            if (m_stationSimulationManager)
                m_stationSimulationManager->openStation(station);
        };
        create<StationPropertyModel>(m_stationPropertyModel, "StationPropertyModel", services);
    }
    create<LumekSelectionManager>(m_selectionManager, "LumekSelectionManager", m_stateMachine.get(),
                                  m_contextManager.get());
    // The hook is shared by the whole process, so it captures no engine and takes the one it is
    // called with. A second engine that installs it again therefore changes nothing for the first.
    // The other command hooks set in this constructor follow the same rule and answer null, or do
    // nothing, when the engine is null.
    LumekUndoCommand::setSelectionSource([](LumekAppEngine *engine) -> SelectionManager * {
        return engine ? engine->selectionManager() : nullptr;
    });
    LumekUndoCommand::setFixtureLibrarySource([](LumekAppEngine *engine) -> const FixtureLibrary * {
        return engine ? engine->fixtureLibrary() : nullptr;
    });
    create<MediaMetaDataProvider>(m_mediaMetaDataProvider, "MediaMetaDataProvider", QString());
    // Its readings refresh the media page as they arrive.
    m_mediaClipPropertyModel->setServices(m_mediaClipPropertyModel->services());
    // A path that begins with ":/" names a Qt resource built into the program, so no installed
    // folder is needed here.
    create<CityModel>(m_cityModel, "CityModel", QStringLiteral(":/geo"));
    create<DiscoveredDevicesModel>(m_discoveredDevicesModel, "DiscoveredDevicesModel", m_nodeController.get(),
                                   m_cloudFacade.get());
    create<LumekItemModels::Fixtures>(m_fixtures, "Fixtures", m_modelServices.get());
    create<FixtureModelModel>(m_fixtureModelModel, "FixtureModelModel");
    // Both ends in words, with the edition's names of the controller's
    // inputs and outputs.
    create<LumekItemModels::IntegrationBindings>(m_integrationBindings, "IntegrationBindings",
                                                 [flavour = m_flavour](const IntegrationPropertyKey &key) {
                                                     // The flavour pointer is copied into the lambda, so
                                                     // the definition has to outlive the model. Without a
                                                     // flavour the description is empty.
                                                     return flavour ? integrationInputDescription(key, *flavour)
                                                                    : QString();
                                                 });
    create<LumekKinetPowerSupplyModel>(m_kinetPowerSupplyModel, "LumekKinetPowerSupplyModel", m_modelServices.get());
    create<LumekItemModels::MediaClips>(m_mediaClips, "MediaClips", m_modelServices.get());
    create<NetworkModel>(m_networkModel, "NetworkModel", m_modelServices.get(), m_nodeController.get());
    create<PatchModel>(m_patchModel, "PatchModel", this);
    create<SceneModel>(m_sceneModel, "SceneModel", m_modelServices.get());
    create<ScheduleTagSetModel>(m_scheduleTagSetModel, "ScheduleTagSetModel", *m_astronomicalEventCalculator);
    create<LumekItemModels::Stations>(m_stations, "Stations", m_modelServices.get());
    create<TagModel>(m_tagModel, "TagModel");
    create<TimeZoneModel>(m_timeZoneModel, "TimeZoneModel", QStringLiteral(":/geo"));
    create<UniverseModel>(m_universeModel, "UniverseModel", *patchCache(), 0);
    create<TagSetSimulationProxyModel>(m_tagSetSimulationProxyModel, "TagSetSimulationProxyModel");
    {
        // The rows run from the tag model through the sorting model, then through the filter for
        // enabled tag sets, and last into the simulation proxy. The views of the proxy thus get
        // rows that are already sorted and filtered.
        auto *sorted = new TagSortFilterModel(m_tagSetSimulationProxyModel.get());
        sorted->setTagModel(m_tagModel.get());
        sorted->setSortMode(TagSortFilterModel::ByTagSetOrder);
        auto *enabled = new EnabledTagSetFilterModel(m_tagSetSimulationProxyModel.get());
        enabled->setSourceModel(sorted);
        m_tagSetSimulationProxyModel->setSourceModel(enabled);
    }
    create<DmxChannelHighlightBuffer>(m_dmxChannelHighlightBuffer, "DmxChannelHighlightBuffer", m_patchModel.get());
    create<DaliBallastHighlightBuffer>(m_daliBallastHighlightBuffer, "DaliBallastHighlightBuffer", nullptr);
    // This buffer gets null where the channel buffer gets the patch model, so it is told of a
    // universe change from here. Emptying it beforehand keeps ballasts of the old universe from
    // staying in it.
    connect(m_patchModel.get(), &PatchModel::universeAboutToChange, m_daliBallastHighlightBuffer.get(),
            &DaliBallastHighlightBuffer::clear);
    create<LiveOutputManager>(m_liveOutputManager, "LiveOutputManager", m_nodeController.get(), m_stateMachine.get(),
                              m_patchModel.get(), m_dmxChannelHighlightBuffer.get(),
                              m_daliBallastHighlightBuffer.get());
    // The mode switches on only when its wizard was accepted.
    m_liveOutputManager->setWizardRunner([this](LiveOutputManager::Mode mode, const NodeKey &key) {
        const QString wizard = mode == LiveOutputManager::Highlight ? QStringLiteral("EnablePatchHighlightHelper")
                                                                    : QStringLiteral("EnableLiveOutputHelper");
        // A result other than 0 counts as accepted. The live output manager waits for this answer
        // inside its toggle handler and unchecks the action again when it is false.
        return WizardLauncher::exec(this, wizard, {QVariant::fromValue(key)}) != 0;
    });
    create<HelperLaunchActions>(m_helperLaunchActions, "HelperLaunchActions", this);
    // One live editor per process: replacing it would delete the editor that
    // an engine still alive (its scene editor, its colour editors) works with.
    if (!processEditor()) {
        // The first engine in the process supplies the selection manager; a later one finds the
        // editor in place and leaves it. The word look-up is a free function without captured
        // state, so it does not depend on the engine.
        processEditor() = Editor::create(m_selectionManager.get(), &engineFixtureWordOfElement);
        // Remembered so that the destructor drops the editor only if this engine made it.
        m_createdEditor = processEditor().get();
    }
    // Written whether or not an editor was made just now, so this line in the log does not prove a
    // new one.
    EngineLog::note(QStringLiteral("Editor::create"));
    create<TimeCursor>(m_timeCursor, "TimeCursor");
    // Takes a reference, so the provider has to exist by now; a null holder dereferenced here
    // would be undefined behaviour.
    create<PresetTemplates::LumekPresetLibrary>(m_presetLibrary, "LumekPresetLibrary", *m_mediaMetaDataProvider);
    LumekUndoCommand::setPresetLibrarySource([](LumekAppEngine *engine) -> PresetTemplates::Library * {
        return engine ? engine->presetLibrary() : nullptr;
    });
    create<SceneEditor>(m_sceneEditor, "SceneEditor", this);
    CreateSceneCommand::setSceneEditorHook([](LumekAppEngine *engine, quint32 sceneId) {
        if (engine && engine->sceneEditor())
            engine->sceneEditor()->editScene(sceneId);
    });
    create<SpaceEditor>(m_spaceEditor, "SpaceEditor", this);
    {
        FixtureOrderEditorServices services;
        services.undo = [this] { return m_undoManager.get(); };
        services.selection = [this] { return m_selectionManager.get(); };
        services.machine = m_stateMachine.get();
        // The cast gives null for a state of another class, so this state has to stay a
        // CommittableState for the editor to receive it.
        services.state = qobject_cast<CommittableState *>(m_stateMachine->editFixtureOrder());
        services.transforms = m_spaceTransformCache.get();
        // The plan comes later; until then the base step.
        services.snapStep = [this] { return m_planScene ? m_planScene->snapStep() : 1.0; };
        create<FixtureOrderEditor>(m_fixtureOrderEditor, "FixtureOrderEditor", services);
    }
    // The fixture page reads the edited order through its editedOrder look-up and needs this
    // signal to know when to read again. The connection stands here because the editor was not yet
    // made when the page was.
    connect(m_fixtureOrderEditor.get(), &FixtureOrderEditor::orderChanged, m_fixturePropertyModel.get(),
            &FixturePropertyModel::refresh);
    {
        ScenePropertyServices services;
        services.engine = this;
        services.selection = [this] { return m_selectionManager.get(); };
        services.undo = [this] { return m_undoManager.get(); };
        services.features = m_guiFeaturesManager.get();
        // INVALID_OBJECT stands for no scene being edited, also while there is no scene editor.
        services.editedScene = [this] {
            return m_sceneEditor ? m_sceneEditor->currentScene() : Archive::INVALID_OBJECT;
        };
        services.editScene = [this](Archive::ObjectId scene) {
            if (m_sceneEditor)
                m_sceneEditor->editScene(scene);
        };
        services.tagScenesAction = [this] {
            return m_helperLaunchActions ? m_helperLaunchActions->action(HelperLaunchActions::TagSelectedScenes)
                                         : nullptr;
        };
        create<ScenePropertyModel>(m_scenePropertyModel, "ScenePropertyModel", services);
        connect(m_sceneEditor.get(), &SceneEditor::currentSceneChanged, m_scenePropertyModel.get(),
                &ScenePropertyModel::refresh);
    }
    create<SimulationController>(m_simulationController, "SimulationController", this);
    create<ScenePainter>(m_scenePainter, "ScenePainter", this);
    create<SpacePainter>(m_spacePainter, "SpacePainter", this);
    {
        // Gathers what the space commands ask of an engine and installs it as one set for the
        // process. Each hook has a neutral answer for a null engine or member: colour 0,
        // INVALID_OBJECT, or no action.
        SpaceCommandHooks hooks;
        hooks.nextColour = [](LumekAppEngine *engine, quint32 parentColour) -> quint32 {
            return engine && engine->spacePainter() ? engine->spacePainter()->nextColourAfter(parentColour) : 0;
        };
        hooks.cancelDragOf = [](LumekAppEngine *engine, const bitvector &spaces) {
            if (engine && engine->spaceEditor())
                engine->spaceEditor()->cancelDragIfAffected(spaces);
        };
        hooks.activeSpace = [](LumekAppEngine *engine) {
            return engine && engine->selectionManager() ? engine->selectionManager()->activeSpace()
                                                        : Archive::INVALID_OBJECT;
        };
        hooks.setActiveSpace = [](LumekAppEngine *engine, Archive::ObjectId space) {
            if (engine && engine->selectionManager())
                engine->selectionManager()->setActiveSpace(space);
        };
        // The engine keeps no image of a pixel matrix yet.
        hooks.dropPixelMatrixImage = [](LumekAppEngine *, Archive::ObjectId) {};
        SpaceCommandHooks::install(std::move(hooks));
    }
    AbstractCreateStationCommand::setStationLibrarySource(
        [](LumekAppEngine *engine) -> const StationLibrary * { return engine ? engine->stationLibrary() : nullptr; });
    AbstractCreateStationCommand::setStationSelector([](LumekAppEngine *engine, Archive::ObjectId station) {
        if (engine && engine->selectionManager())
            engine->selectionManager()->selectStation(station, SelectionManager::Replace);
    });
    create<StationPainter>(m_stationPainter, "StationPainter", this);
    create<TimelineElementPainter>(m_timelineElementPainter, "TimelineElementPainter", this);
    create<StationSimulationManager>(m_stationSimulationManager, "StationSimulationManager", this);
    create<PlanItemVisibilityMasks>(m_planItemVisibilityMasks, "PlanItemVisibilityMasks", this);
    create<PlanFeedbackResources>(m_planFeedbackResources, "PlanFeedbackResources");
    create<EnginePlanFeedback>(m_planFeedback, "PlanFeedback", m_planFeedbackResources.get());
    // The scene gets the engine and not single members, so whatever its constructor asks for has
    // to be made above this line.
    create<EnginePlanScene>(m_planScene, "LumekPlanScene", this);
    wireArrayTool();
    create<StationSvgRenderers>(m_stationSvgRenderers, "StationSvgRenderers");
    {
        FixtureSamplerEditorServices services;
        services.undo = [this] { return m_undoManager.get(); };
        services.selection = [this] { return m_selectionManager.get(); };
        services.machine = m_stateMachine.get();
        services.spaceState = qobject_cast<CommittableState *>(m_stateMachine->editSpaceFixtureSampler());
        services.sceneState = qobject_cast<CommittableState *>(m_stateMachine->editSceneFixtureSampler());
        services.selectState = m_stateMachine->select();
        services.sceneEditor = m_sceneEditor.get();
        services.transforms = m_spaceTransformCache.get();
        // Lets the property page follow the sampler that the editor hands over. There is no null
        // test, as the page was made well before the editor.
        services.showSampler = [this](qint32 sampler) { m_fixtureSamplerPropertyModel->setSampler(sampler); };
        create<FixtureSamplerEditor>(m_fixtureSamplerEditor, "FixtureSamplerEditor", services);
    }
    create<IntegrationTransformLibrary>(m_integrationTransformLibrary, "IntegrationTransformLibrary");
    m_integrationTransformLibrary->build();
    create<OnlineNotificationMonitor>(m_onlineNotificationMonitor, "OnlineNotificationMonitor", this);
    create<LumekItemColourModel>(m_itemColourModel, "LumekItemColourModel");
    create<LumekGui>(m_gui, "LumekGui", app, this);
    // Connected only now because onSelectionChanged() uses the plan scene, the property models and
    // the GUI without a null test. A connection made right after the selection manager would let
    // an early change reach members that do not exist yet.
    connect(m_selectionManager.get(), &SelectionManager::selectionChanged, this,
            &LumekAppEngine::onSelectionChanged);
    m_stateMachine->start();
    // A Qt state machine enters its initial state through the event queue and not inside start().
    // Flushing the queued calls here means that the initial state need not wait for the
    // application's event loop.
    flushQueuedCalls(m_stateMachine.get());
    // Started after the models and the GUI are in place, so what the network reports finds its
    // receivers. The destructor has the matching stop().
    m_nodeController->start();
    EngineLog::note(QStringLiteral("NodeController::start"));
    registerWizards();
}

// Takes the engine down in stages: live output and network first, then the members released by
// name, then the live editor, then the rest. The selection manager has to survive until the live
// editor is gone, so it must not move up among the releases by name.
LumekAppEngine::~LumekAppEngine()
{
    // The playback thread must stop reading the node controller as its
    // live-output consumer before the controller goes.
    OutputLive::unregisterConsumer(m_nodeController.get());
    // Stops the network activity but keeps the object, which other members still hold by pointer.
    // It comes before the GUI and the models go, so nothing is reported to members that have been
    // deleted.
    m_nodeController->stop();
    EngineLog::note(QStringLiteral("NodeController::stop"));
    // These go ahead of the general order. Each release leaves a null holder behind, which
    // releaseRemaining() then passes over.
    release(m_gui, "LumekGui");
    release(m_fixturePainter, "FixturePainter");
    release(m_stationPainter, "StationPainter");
    release(m_sceneEditor, "SceneEditor");
    release(m_planScene, "LumekPlanScene");
    TimelineBuilder::shutdown();
    EngineLog::note(QStringLiteral("TimelineBuilder::shutdown"));
    release(m_helperLaunchActions, "HelperLaunchActions");
    release(m_scenePropertyModel, "ScenePropertyModel");
    release(m_spacePropertyModel, "SpacePropertyModel");
    // The live editor reads this engine's selection: it cannot outlive it.
    if (processEditor().get() == m_createdEditor)
        processEditor().reset();
    releaseRemaining();
}

void LumekAppEngine::releaseRemaining()
{
    // The member list can be expanded in one direction only, so each expansion stores a step and
    // the steps then run backwards. A list of A, B, C is released as C, B, A, so a member listed
    // after another goes before it.
    std::vector<std::function<void()>> releases;
// The accessor's name is pasted onto "m_", so spaceModel in the list stands for m_spaceModel; an
// entry without such a member does not compile. Name becomes the text in the log.
#define LUMEK_ENGINE_RELEASE(Name, Type, accessor) releases.push_back([this] { release(m_##accessor, #Name); });
    LUMEK_ENGINE_MEMBERS(LUMEK_ENGINE_RELEASE)
#undef LUMEK_ENGINE_RELEASE
    for (auto step = releases.rbegin(); step != releases.rend(); ++step)
        (*step)();
}

// May be null, so callers have to test the result as onSelectionChanged() does.
Editor *LumekAppEngine::editor() { return Editor::instance(); }

// One cache for the whole process, neither made nor released here: engines that live side by side
// share it.
PatchCache *LumekAppEngine::patchCache() { return &PatchCache::instance(); }

// Hands both sets on unchanged, in a fixed order: the patch model and the plan first, then the
// sampler editor and the property models, then the live editor. The notes are written before the
// calls they name, so whatever a call logs itself appears after its own line.
void LumekAppEngine::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    EngineLog::note(QStringLiteral("PatchModel::onSelectionChanged"));
    m_patchModel->onSelectionChanged(deselected, selected);
    m_planScene->onSelectionChanged(deselected, selected);
    EngineLog::note(QStringLiteral("FixtureSamplerEditor::onSelectionChanged"));
    m_fixtureSamplerEditor->onSelectionChanged(deselected, selected);
    EngineLog::note(QStringLiteral("FixturePropertyModel::onSelectionChanged"));
    m_fixturePropertyModel->onSelectionChanged(deselected, selected);
    EngineLog::note(QStringLiteral("MediaClipPropertyModel::onSelectionChanged"));
    m_mediaClipPropertyModel->onSelectionChanged(deselected, selected);
    EngineLog::note(QStringLiteral("ScenePropertyModel::onSelectionChanged"));
    m_scenePropertyModel->onSelectionChanged(deselected, selected);
    EngineLog::note(QStringLiteral("SpacePropertyModel::onSelectionChanged"));
    m_spacePropertyModel->onSelectionChanged(deselected, selected);
    EngineLog::note(QStringLiteral("StationPropertyModel::onSelectionChanged"));
    m_stationPropertyModel->onSelectionChanged(deselected, selected);
    if (Editor *live = editor())
        live->onSelectionChanged(deselected, selected);
    // Last, so that the models have already taken in the new selection when the GUI hears of it.
    m_gui->onSelectionChanged(deselected, selected);
}


bool LumekAppEngine::filterEvent(QObject *receiver, QEvent *event)
{
    // The executor is asked first, and an event it handles does not reach the GUI's walkthrough
    // filter.
    if (m_walkthroughExecutor->handleEvent(receiver, event))
        return true;
    // Without a GUI the answer is false, which reports the event as not handled.
    return m_gui && m_gui->filterWalkthroughEvent(receiver, event);
}

// Gives the array tool's property page its access to the plan, the fixture library and the spaces.
// The page is made early in the constructor, while this runs after the plan scene, the fixture
// painter and the state machine exist, since it connects to or reads from them.
void LumekAppEngine::wireArrayTool()
{
    ArrayCreationToolPropertyModel::Hooks hooks;
    hooks.transforms = m_spaceTransformCache.get();
    hooks.stateMachine = m_stateMachine.get();
    // Looks the tool up on each call, since it belongs to the plan scene, and the destructor
    // releases that scene ahead of most members. No scene or no tool counts as not active.
    hooks.undoActive = [this] {
        ArrayCreationTool *tool = m_planScene ? m_planScene->arrayCreationTool() : nullptr;
        return tool && tool->undoFramework()->isActive();
    };
    // Passes an edit made on the page to the undo framework of the running tool. False means that
    // there was no tool or that the framework did not take the change.
    hooks.pushChange = [this](const FixtureArrayTool::Values &change) {
        ArrayCreationTool *tool = m_planScene ? m_planScene->arrayCreationTool() : nullptr;
        return tool && tool->undoFramework()->setProperties(change);
    };
    auto libraryModel = [this](FixtureModelKey key) -> const FixtureModel * {
        return m_fixtureLibrary ? m_fixtureLibrary->findModelData(key) : nullptr;
    };
    // A key the library lacks takes the library's default spec.
    auto spec = [this](FixtureModelKey key) {
        return m_fixtureLibrary ? m_fixtureLibrary->getModelSpec(key) : FixtureModelSpec();
    };
    // The helper lambda is copied into the hook because it is a local: a capture by reference
    // would dangle as soon as this function returns.
    hooks.defaultSize = [spec](FixtureModelKey key) {
        const FixtureModelSpec found = spec(key);
        return QSize(found.elementWidth, found.elementHeight);
    };
    hooks.defaultShape = [spec](FixtureModelKey key) { return spec(key).shape; };
    hooks.elementGrid = [spec](FixtureModelKey key) { return fixtureElementGrid(spec(key)); };
    hooks.spaceList = m_spaceModel.get();
    hooks.errorHooks.remaining = [](quint32 arrayId) { return remainingCapacity(arrayId); };
    // The library's model: the project may not hold the key yet.
    hooks.errorHooks.elementCount = [libraryModel](FixtureModelKey key) -> unsigned {
        // A key the library lacks counts 0 elements, whereas the size and shape hooks above still
        // answer from the default spec.
        const FixtureModel *model = libraryModel(key);
        return model ? unsigned(model->elements.size()) : 0;
    };
    hooks.errorHooks.spaceContains = [](qint32 space, const QPointF &point) {
        // The sign is tested before the cast, because -1 would turn into 4294967295 and be looked
        // up as a space id. A negative id therefore contains no point.
        return space >= 0 && isPointInSpaceId(point, quint32(space));
    };
    // The hooks go in before the states are attached, so a state change finds them ready. The
    // local structure is moved from and must not be used after this.
    m_arrayCreationToolPropertyModel->setHooks(std::move(hooks));
    m_arrayCreationToolPropertyModel->attachStates(m_stateMachine->state(QStringLiteral("FixtureArrayPainter")),
                                                   m_stateMachine->state(QStringLiteral("RectangularFixtureArrayPainter")),
                                                   m_stateMachine->state(QStringLiteral("CircularFixtureArrayPainter")));
    // The property model is the context object, so the connection ends when the model is deleted.
    connect(m_fixturePainter.get(), &FixturePainter::policyChanged, m_arrayCreationToolPropertyModel.get(), [this] {
        // The key is null when the painter has no fixture model to paint; the page then keeps the
        // type it had.
        if (const FixtureModelKey *key = m_fixturePainter->paintedModelKey())
            m_arrayCreationToolPropertyModel->setFixtureType(*key);
    });
}
