#pragma once

#include "orbisk/appengine/engine_members.h"

#include "tarnix_core/archive/change_signals.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class Editor;
class FlavourDefinition;
class IdChangeSet;
class LumekApp;
class ProgressHandler;
class QEvent;
class QPoint;
class QUuid;
class VastelOrbiskProject;

namespace PlaybackAPI {
class ActiveTagsChangeEvent;
class GroupFaderChangeEvent;
class SpaceOverrideChangeEvent;
class SpaceStatesChangeEvent;
} // namespace PlaybackAPI

class AnnouncementDatabase;
class ArrayCreationToolPropertyModel;
class AstronomicalEventCalculator;
class CityModel;
class ConfigureOutputsPropertyModel;
class ControllerPropertyModel;
class DaliBallastHighlightBuffer;
class DaliController;
class DirectConnectAddressesModel;
class DiscoveredDevicesModel;
class DiscoveredKinetPowerSupplies;
class DmxChannelHighlightBuffer;
class FixtureLibrary;
class FixtureModelModel;
class FixtureOrderEditor;
class FixturePainter;
class FixturePropertyModel;
class FixtureSamplerEditor;
class FixtureSamplerPropertyModel;
class GuiFeaturesManager;
class HelpCenter;
class HelperLaunchActions;
class IntegrationTransformLibrary;
class ItemUnderMouse;
class KinetPowerSupplyLibrary;
class LiveOutputManager;
class LumekCloudFacade;
class LumekContextManager;
class LumekGui;
class LumekItemColourModel;
class LumekKinetPowerSupplyModel;
class LumekLengthStrategy;
class EnginePlanScene;
class LumekPreferences;
class LumekSelectionManager;
class PatchCache;
class LumekStateMachine;
class LumekUndoManager;
class MediaClipPropertyModel;
class MediaMetaDataProvider;
class NetworkModel;
class NodeController;
class OnlineCloudProviderLibrary;
class OnlineFixtureLibrary;
class OnlineNotificationMonitor;
class OpeningTimesModel;
class PatchModel;
class PatchUsage;
class PlanFeedbackResources;
class PlanItemVisibilityMasks;
class StationSvgRenderers;
class ProjectCanvasPropertyModel;
class ProjectProfilePropertyModel;
class ProjectSummaryPropertyModel;
class AboutDocuments;
class SceneEditor;
class SceneModel;
class ScenePainter;
class ScenePropertyModel;
class SceneStateMonitor;
class SceneTransitionPropertyModel;
class ScheduleTagSetModel;
class SimulationController;
class SpaceEditor;
class SpaceMetaData;
class SpaceModel;
class SpacePainter;
class SpacePropertyModel;
class EngineSpaceTransformCache;
class StationLibrary;
class StationPainter;
class StationPropertyModel;
class StationSimulationManager;
class SuggestionLibrary;
class TagModel;
class TagSetSimulationProxyModel;
namespace Touch {
class ThemeLibrary;
}
class ThemeLibraryModel;
class TimeCursor;
class TimeZoneModel;
class TimelineElementPainter;
class UniverseModel;
class VersionedSettings;
class WalkthroughExecutor;
class WalkthroughLibrary;

namespace LumekItemModels {
class Fixtures;
class IntegrationBindings;
class MediaClips;
class Stations;
} // namespace LumekItemModels
class EngineModelServices;
namespace PresetTemplates {
class LumekPresetLibrary;
} // namespace PresetTemplates

class EnginePlanFeedback;

// How the engine holds a member: exclusively, except the length strategy,
// which other holders may keep after the engine has gone.
template <class T> struct LumekEngineHolder
{
    using type = std::unique_ptr<T>;
};
template <> struct LumekEngineHolder<LumekLengthStrategy>
{
    using type = std::shared_ptr<LumekLengthStrategy>;
};

// Asks the engine to start a walkthrough once the event loop runs.
class StartWalkthroughEvent : public QEvent
{
public:
    explicit StartWalkthroughEvent(const QUuid &walkthrough);
    static QEvent::Type eventType();
    const QUuid &walkthrough() const { return m_walkthrough; }

private:
    QUuid m_walkthrough;
};

// The owner of every long-lived service, model, editor, painter and library
// of the desktop application, and of the main window. Members are made in a
// fixed order with no project open; the project steps load and clear them.
class LumekAppEngine : public QObject
{
public:
    // The flavour is borrowed: the application object owns it.
    LumekAppEngine(LumekApp *app, const FlavourDefinition *flavour);
    ~LumekAppEngine() override;

#define LUMEK_ENGINE_ACCESSOR(Name, Type, accessor)                                                                 \
    Type *accessor() const { return m_##accessor.get(); }
    LUMEK_ENGINE_MEMBERS(LUMEK_ENGINE_ACCESSOR)
#undef LUMEK_ENGINE_ACCESSOR

    const FlavourDefinition *flavour() const { return m_flavour; }
    std::shared_ptr<LumekLengthStrategy> sharedLengthStrategy() const { return m_lengthStrategy; }

    // Process-wide, not owned by any engine.
    static Editor *editor();
    static PatchCache *patchCache();

    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onThemeChanged();
    void retranslate();
    // The engine's part of the application's event filter: true consumes.
    bool filterEvent(QObject *receiver, QEvent *event);

    // The right-click menus of the project's objects, run modally at a
    // global position from the property models' own actions.
    static constexpr quint32 NoReferenceInstance = 0xFFFFFFFFu;
    void execNetworkContextMenu(const QPoint &globalPos);
    void execFixtureContextMenu(const QPoint &globalPos, bool shortForm, quint32 fixtureId, quint32 referenceInstance);
    void execMediaClipContextMenu(const QPoint &globalPos, quint32 clipId);
    void execSceneContextMenu(const QPoint &globalPos, quint32 sceneId);
    void execSpaceContextMenu(const QPoint &globalPos);
    void execStationContextMenu(const QPoint &globalPos);

    static constexpr int OpenStepCount = 32;
    static constexpr int CloseStepCount = 36;
    static const QUuid &firstProjectWalkthrough();
    static QString walkthroughSeenKey(const QUuid &walkthrough);

    // After the framework has opened the project: the open steps, then the
    // build and the first-project walkthrough. An exception in a step stops
    // and unloads what the open had started before it passes on.
    void openProject(VastelOrbiskProject &project, const QString &workingFolder, ProgressHandler *progress);
    // Before the framework closes the project; safe after a failed open.
    void closeProject(ProgressHandler *progress);
    void waitForBackgroundTasks(ProgressHandler *progress);
    // moved: the project now lives in the working folder given.
    void resumeAfterSave(bool moved, const QString &workingFolder);
    void prepareInitialisationData(VastelOrbiskProject &project);
    void startRuntime(const QString &workingFolder);
    bool runtimeRunning() const { return m_runtimeSteps != 0; }

    bool event(QEvent *event) override;
    void onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent &event);
    void onSpaceOverridesChanged(const PlaybackAPI::SpaceOverrideChangeEvent &event);
    void onGroupFadersChanged(const PlaybackAPI::GroupFaderChangeEvent &event);
    void onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent &event);

    // Committed edits of the open project, on the committing thread: frame
    // arrays may come from a build worker, everything else from this thread.
    void onPlaybackArraysChanged(const Archive::ArrayChangeSignal &signal);
    void onBackgroundElementsChanged(const Archive::ArrayChangeSignal &signal);
    void onFixturesChanged(const Archive::ArrayChangeSignal &signal);
    void onFixtureElementsChanged(const Archive::ArrayChangeSignal &signal);
    void onFixtureInstancesChanged(const Archive::ArrayChangeSignal &signal);
    void onFixtureModelsChanged(const Archive::ArrayChangeSignal &signal);
    void onFixtureSamplersChanged(const Archive::ArrayChangeSignal &signal);
    void onIntegrationBindingsChanged(const Archive::ArrayChangeSignal &signal);
    void onKinetPowerSuppliesChanged(const Archive::ArrayChangeSignal &signal);
    void wireArrayTool();
    void onLayoutsChanged(const Archive::ArrayChangeSignal &signal);
    void onMediaClipsChanged(const Archive::ArrayChangeSignal &signal);
    void onRemoteDevicesChanged(const Archive::ArrayChangeSignal &signal);
    void onScenesChanged(const Archive::ArrayChangeSignal &signal);
    void onSpacesChanged(const Archive::ArrayChangeSignal &signal);
    void onStaticScenesChanged(const Archive::ArrayChangeSignal &signal);
    void onStationsChanged(const Archive::ArrayChangeSignal &signal);
    void onTagsChanged(const Archive::ArrayChangeSignal &signal);
    void onTagSetsChanged(const Archive::ArrayChangeSignal &signal);
    void onTimelinesChanged(const Archive::ArrayChangeSignal &signal);
    void onUniversesChanged(const Archive::ArrayChangeSignal &signal);
    void onSchedulingEventsChanged(const Archive::ArrayChangeSignal &signal);
    void onControllerChanged(const Archive::ObjectChangeSignal &signal);
    void onGuiFeaturesChanged(const Archive::ObjectChangeSignal &signal);
    void onDirectConnectAddressesChanged(const Archive::ObjectChangeSignal &signal);
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal &signal);
    void onProjectProvenanceChanged(const Archive::ObjectChangeSignal &signal);
    void onScheduleViewStateChanged(const Archive::ObjectChangeSignal &signal);
    void onOnboardingStateChanged(const Archive::ObjectChangeSignal &signal);
    void onPlanItemMaskStateChanged(const Archive::ObjectChangeSignal &signal);
    void onGuiFeatureUsageChanged(const Archive::ObjectChangeSignal &signal);
    void onProjectCloudConnectionChanged(const Archive::ObjectChangeSignal &signal);
    // After every edit of the open project, on this thread.
    void onArchiveEdit();
    void onBuildQueueChanged(bool busy);
    // Every project function whose name the fixture library knows, noted
    // with its library number.
    void mapProjectFunctions();

private:
    // The node controller and its list model share one address list.
    void setAstronomicalLocationFromProject(uint32_t dbId);
    std::vector<std::function<void()>> openSteps(VastelOrbiskProject &project, const QString &workingFolder);
    std::vector<std::function<void()>> closeSteps(ProgressHandler *progress);
    void stopRuntime(ProgressHandler *progress);
    void assertGuiThread() const;
    void markPlaybackChanged(const Archive::ArrayChangeSignal &signal);

    template <class T, class... Args> void create(typename LumekEngineHolder<T>::type &member, const char *name,
                                                  Args &&...args);
    template <class T> void release(T &member, const char *name);
    void releaseRemaining();

    const FlavourDefinition *m_flavour;
    Editor *m_createdEditor = nullptr;
    // Before the members, so that it outlives the list models that read it.
    std::unique_ptr<EngineModelServices> m_modelServices;
    // How many of the runtime's start steps have run (0: stopped).
    int m_runtimeSteps = 0;
#define LUMEK_ENGINE_MEMBER(Name, Type, accessor) typename LumekEngineHolder<Type>::type m_##accessor;
    LUMEK_ENGINE_MEMBERS(LUMEK_ENGINE_MEMBER)
#undef LUMEK_ENGINE_MEMBER
};
