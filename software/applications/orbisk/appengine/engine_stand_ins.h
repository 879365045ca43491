#pragma once

// The engine's members whose own packages are still to come: each keeps its
// class name, takes the calls the engine makes, records them in the engine
// log and holds no project data. Their packages replace them here.

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dmx_channel_highlight_buffer.h"
#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include "tarnix_core/archive/change_signals.h"

#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/util/length_strategy.h"

#include <QColor>
#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class AnnouncementDatabase;
class LumekAppEngine;
class IdChangeSet;
class QAction;
class KinetPowerSupplyLibrary;
class LumekContextManager;
class LumekStateMachine;
class QSvgRenderer;

class StandIn
{
public:
    explicit StandIn(const char *name) : m_name(name) {}
    virtual ~StandIn() = default;

    // The theme and language fan-outs reach these.
    void applyTheme() { record("applyTheme"); }
    void retranslate() { record("retranslate"); }

    // What the project steps and the change handlers ask of a member.
    void reload() { record("reload"); }
    void refresh() { record("refresh"); }
    void clear() { record("clear"); }
    void reset() { record("reset"); }
    void loadProject() { record("loadProject"); }
    void unloadProject() { record("unloadProject"); }
    template <class Changes> void applyChanges(const Changes &) { record("applyChanges"); }
    void onArrayChanged(const Archive::ArrayChangeSignal &) { record("onArrayChanged"); }
    void onObjectChanged(const Archive::ObjectChangeSignal &) { record("onObjectChanged"); }

protected:
    void record(const char *operation) const;
    void record(const QString &operation) const;

private:
    const char *m_name;
};

// The wizards the notifications and new-release actions open, until the
// wizard package brings them: each records that it ran.
void runAnnouncementHelper(LumekAppEngine *engine);
void runUpdateSoftwareHelper(LumekAppEngine *engine);
void runConfigureCloudHelper(LumekAppEngine *engine);

// Keeps the place of an operation that an existing member lacks yet.
void pendingOperation(const char *entry);

// The process-wide values that the runtime takes from the project's
// properties while it runs; the engine services package gives them content.
void applyProjectServiceSettings();
void resetProjectServiceSettings();

// A disabled action with its text: what a member's menu or tool-bar entry is
// until the member's package gives it behaviour. Translated in the context
// of the class that owns it.
std::unique_ptr<QAction> placeholderAction(const char *context, const char *text);

// A stand-in that also takes the engine's selection fan-out.
class SelectionStandIn : public StandIn
{
public:
    using StandIn::StandIn;
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
};

class PropertyModelStandIn : public AbstractPropertyModel, public SelectionStandIn
{
    Q_OBJECT
public:
    explicit PropertyModelStandIn(const char *name);
    ~PropertyModelStandIn() override;
    void retranslateActions() override { record("retranslateActions"); }
    QAction *action(int32_t id) const override;

protected:
    // The model's action of that id: a placeholder with the text.
    void addPlaceholderAction(int32_t id, const char *context, const char *text);

private:
    std::map<int32_t, std::unique_ptr<QAction>> m_actions;
};

// The touch-panel themes of the open project, unpacked into temporary folders.
class ThemeLibrary : public StandIn
{
public:
    ThemeLibrary() : StandIn("ThemeLibrary") {}
    void setProjectFolder(const QString &folder)
    {
        themesFolder = folder;
        record("setProjectFolder");
    }
    void setSearchFolders(const QStringList &folders)
    {
        searchFolders = folders;
        record("setSearchFolders");
    }
    // The catalogue the theme model reads: what the themes are and where
    // their pictures lie.
    struct Skin
    {
        quint8 index = 0;
        QString name;
    };
    struct Theme
    {
        QUuid uuid;
        QString name;
        std::vector<Skin> skins;
    };
    struct Files
    {
        QString folder;
        QString previewFileName;
        std::map<quint8, QString> skinFileNames;
    };
    int count() const { return int(themes.size()); }
    const Theme *themeAt(int i) const { return i >= 0 && i < count() ? &themes[size_t(i)].first : nullptr; }
    Files themeFiles(const QUuid &uuid) const
    {
        for (const auto &theme : themes)
            if (theme.first.uuid == uuid)
                return theme.second;
        return Files();
    }
    static QString previewPath(const Files &files) { return files.folder + QLatin1Char('/') + files.previewFileName; }
    std::vector<std::pair<Theme, Files>> themes;

    QStringList searchFolders;
    const QString descriptionFileName = QStringLiteral("theme.json");
    const QString resourceFileName = QStringLiteral("theme.rcc");
    QString themesFolder;
    std::vector<std::unique_ptr<QTemporaryDir>> unpackedFolders;
};

class ArrayCreationToolPropertyModel : public PropertyModelStandIn
{
public:
    ArrayCreationToolPropertyModel() : PropertyModelStandIn("ArrayCreationToolPropertyModel") {}
};
class ProjectCanvasPropertyModel : public PropertyModelStandIn
{
public:
    enum Action { ShowGridAction = 1 };
    ProjectCanvasPropertyModel();
};
class ConfigureOutputsPropertyModel : public PropertyModelStandIn
{
public:
    ConfigureOutputsPropertyModel() : PropertyModelStandIn("ConfigureOutputsPropertyModel") {}
};
class ControllerPropertyModel : public PropertyModelStandIn
{
public:
    enum Action { UploadProjectAction = 2 };
    ControllerPropertyModel();
};
class FixtureSamplerPropertyModel : public PropertyModelStandIn
{
public:
    FixtureSamplerPropertyModel() : PropertyModelStandIn("FixtureSamplerPropertyModel") {}
};
class MediaClipPropertyModel : public PropertyModelStandIn
{
public:
    MediaClipPropertyModel() : PropertyModelStandIn("MediaClipPropertyModel") {}
};
class ProjectProfilePropertyModel : public PropertyModelStandIn
{
public:
    ProjectProfilePropertyModel() : PropertyModelStandIn("ProjectProfilePropertyModel") {}
    void setProfile(const QString &, const QString &, const QString &) { record("setProfile"); }
};
class ProjectSummaryPropertyModel : public PropertyModelStandIn
{
public:
    ProjectSummaryPropertyModel() : PropertyModelStandIn("ProjectSummaryPropertyModel") {}
};
class ScenePropertyModel : public PropertyModelStandIn
{
public:
    ScenePropertyModel() : PropertyModelStandIn("ScenePropertyModel") {}
};
class SceneTransitionPropertyModel : public PropertyModelStandIn
{
public:
    SceneTransitionPropertyModel() : PropertyModelStandIn("SceneTransitionPropertyModel") {}
};
class SpacePropertyModel : public PropertyModelStandIn
{
public:
    SpacePropertyModel() : PropertyModelStandIn("SpacePropertyModel") {}
};
class StationPropertyModel : public PropertyModelStandIn
{
public:
    StationPropertyModel() : PropertyModelStandIn("StationPropertyModel") {}
};

// The project's direct-connect controller addresses.
class DirectConnectAddressesModel : public StandIn
{
public:
    DirectConnectAddressesModel() : StandIn("DirectConnectAddressesModel") {}
    void setAddresses(const std::set<QString> &list)
    {
        addresses = list;
        record("setAddresses");
    }
    void clear()
    {
        addresses.clear();
        record("clear");
    }
    std::set<QString> addresses;
};
class OpeningTimesModel : public StandIn
{
public:
    OpeningTimesModel() : StandIn("OpeningTimesModel") {}
};

class CityModel : public StandIn
{
public:
    explicit CityModel(const QString &folder) : StandIn("CityModel"), folder(folder) {}
    QString folder;
};
class TimeZoneModel : public StandIn
{
public:
    explicit TimeZoneModel(const QString &folder) : StandIn("TimeZoneModel"), folder(folder) {}
    QString folder;
};
class DiscoveredDevicesModel : public StandIn
{
public:
    DiscoveredDevicesModel() : StandIn("DiscoveredDevicesModel") {}
};
class LumekItemColourModel : public QStandardItemModel
{
public:
    void applyTheme();
};
class LumekKinetPowerSupplyModel : public StandIn
{
public:
    LumekKinetPowerSupplyModel() : StandIn("LumekKinetPowerSupplyModel") {}
};
class NetworkModel : public StandIn
{
public:
    NetworkModel() : StandIn("NetworkModel") {}
};

// The patch model's record of one patched fixture: its first slot (0-based),
// its channel count and one highlight value per channel.
struct PatchModelEntry
{
    int startOffset = 0;
    int channelCount = 0;
    std::vector<quint8> highlightValues;
};
class PatchModel : public QObject, public SelectionStandIn
{
    Q_OBJECT
public:
    PatchModel() : SelectionStandIn("PatchModel") {}
    // The patch view's universe; -1 while none is shown.
    qint32 currentUniverse() const { return m_universe; }
    void setCurrentUniverse(qint32 universeId)
    {
        emit universeAboutToChange();
        m_universe = universeId;
        emit universeChanged(universeId);
    }

signals:
    void universeAboutToChange();
    void universeChanged(qint32 universeId);

private:
    qint32 m_universe = -1;
};


class TagModel : public QStandardItemModel, public StandIn
{
public:
    TagModel() : StandIn("TagModel") {}
    void clear()
    {
        QStandardItemModel::clear();
        record("clear");
    }
};
class TagSortFilterModel : public QSortFilterProxyModel
{
public:
    explicit TagSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}
    void setTagModel(QAbstractItemModel *model);
    void setFilterMode(int mode) { m_filterMode = mode; }
    int filterMode() const { return m_filterMode; }

private:
    int m_filterMode = 0;
};
class EnabledTagSetFilterModel : public QSortFilterProxyModel
{
public:
    explicit EnabledTagSetFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}
};
// Shows the tag states of the simulation over the filtered tag tree.
class TagSetSimulationProxyModel : public QIdentityProxyModel
{
public:
    static constexpr int TagStateRole = 512;
    // Every tag set's tag rows changed their state role.
    void signalTagStatesChanged();
    void loadActiveTags();
    void clearActiveTags();

    std::vector<uint8_t> tagStates;
    int counter = 0;
};

class UniverseModel : public StandIn
{
public:
    UniverseModel() : StandIn("UniverseModel") {}
};

// The read-me and the new-features page, looked up beside the program.
class ReadMeDocuments : public StandIn
{
public:
    explicit ReadMeDocuments(AnnouncementDatabase *announcements);
    QString readMePath;
    QString newFeaturesPath;
};
class DiscoveredKinetPowerSupplies : public StandIn
{
public:
    explicit DiscoveredKinetPowerSupplies(const KinetPowerSupplyLibrary *library)
        : StandIn("DiscoveredKinetPowerSupplies"), library(library)
    {
    }
    const KinetPowerSupplyLibrary *library;
};
class FixtureOrderEditor : public StandIn
{
public:
    FixtureOrderEditor() : StandIn("FixtureOrderEditor") {}
    void selectNextOrder() { record("selectNextOrder"); }
    void selectPreviousOrder() { record("selectPreviousOrder"); }
    // The title and tip of the tool's state.
    LumekStateText *stateText() { return &m_stateText; }

private:
    LumekStateText m_stateText;
};
class FixturePainter : public StandIn
{
public:
    FixturePainter() : StandIn("FixturePainter") {}
    // The title and tip of the tool's state.
    LumekStateText *stateText() { return &m_stateText; }

private:
    LumekStateText m_stateText;
};
class FixtureSamplerEditor : public SelectionStandIn
{
public:
    FixtureSamplerEditor() : SelectionStandIn("FixtureSamplerEditor") {}
    LumekStateText *stateText() { return &m_stateText; }

private:
    LumekStateText m_stateText;
};
// The wizard launch actions by index; 0 "Configure...", 2 the integration
// bindings wizard (no text), 5 the simple Ethernet API, 7 the project
// properties.
class HelperLaunchActions : public StandIn
{
public:
    static constexpr int ActionCount = 8;
    HelperLaunchActions();
    ~HelperLaunchActions() override;
    QAction *action(int index) const;
    void showProjectActions() { record("showProjectActions"); }
    void hideProjectActions() { record("hideProjectActions"); }

private:
    std::vector<std::unique_ptr<QAction>> m_actions;
};

class SceneEditor : public QObject, public StandIn
{
    Q_OBJECT
public:
    SceneEditor() : StandIn("SceneEditor") {}
    LumekStateText *stateText() { return &m_stateText; }
    // Whether the scene editor's state may be left by Escape; refuses while
    // no scene is loaded.
    bool confirmClose() { return closeCheck ? closeCheck() : editedScene >= 0; }
    std::function<bool()> closeCheck;
    // The loaded scene and its kind (255 while none is loaded).
    quint32 currentScene() const { return editedScene < 0 ? 0xFFFFFFFFu : quint32(editedScene); }
    quint8 currentSceneKind() const;
    // The fixture elements the scene may change, and the fixtures of its space.
    bitvector editableElements;
    bitvector fixturesInScope;
    // The rebuild-progress indicator while the build has work queued.
    void showRebuildProgress(bool busy)
    {
        rebuildProgressShown = busy;
        record(busy ? "showRebuildProgress" : "hideRebuildProgress");
    }
    bool rebuildProgressShown = false;
    // The scene a new scene's command asked to open; the editor's package
    // gives it a view.
    void editScene(quint32 sceneId)
    {
        editedScene = qint64(sceneId);
        record(QStringLiteral("editScene %1").arg(sceneId));
        emit currentSceneChanged(sceneId);
    }
    qint64 editedScene = -1;
    // The fixtures the scene being edited may change (bits by Fixture ObjectId).
    bitvector editableFixtures;

signals:
    void currentSceneChanged(quint32 sceneId);

private:
    LumekStateText m_stateText;
};
class ScenePainter : public StandIn
{
public:
    ScenePainter() : StandIn("ScenePainter") {}
    // The title and tip of the tool's state.
    LumekStateText *stateText() { return &m_stateText; }

private:
    LumekStateText m_stateText;
};
class ScheduleTagSetModel : public StandIn
{
public:
    ScheduleTagSetModel() : StandIn("ScheduleTagSetModel") {}
    void clearInstances() { record("clearInstances"); }
};
class PlanFeedbackResources : public StandIn
{
public:
    PlanFeedbackResources() : StandIn("PlanFeedbackResources") {}
};
class SpaceEditor : public StandIn
{
public:
    SpaceEditor() : StandIn("SpaceEditor") {}
    // No vertex drag runs here, so there is none to end.
    void cancelDragIfAffected(const bitvector &) { record("cancelDragIfAffected"); }
};
class SpaceMetaData : public StandIn
{
public:
    SpaceMetaData() : StandIn("SpaceMetaData") {}
};
class SpacePainter : public StandIn
{
public:
    SpacePainter() : StandIn("SpacePainter") {}
    void resetColourIndex()
    {
        colourIndex = 0;
        record("resetColourIndex");
    }
    // The rotation's colours in turn from where the last choice stopped,
    // passing over the parent's colour unless every colour is the parent's.
    quint32 nextColour(quint32 parentColour);
    int colourIndex = 0;
};
class StationPainter : public StandIn
{
public:
    StationPainter() : StandIn("StationPainter") {}
    // The title and tip of the tool's state.
    LumekStateText *stateText() { return &m_stateText; }

private:
    LumekStateText m_stateText;
};
// Hands the playback's state changes to every simulated station.
class StationSimulationManager : public StandIn
{
public:
    StationSimulationManager() : StandIn("StationSimulationManager") {}
    // key: scene ObjectId * 256 + space.
    void onSpaceStateChanged(quint16 key, quint8 state);
    // Only the overrides that are set: negative intensity and temperature and
    // an invalid colour mean none.
    void onSpaceOverrideChanged(quint32 space, double intensity, const QColor &colour, double temperature);
    void onGroupFaderChanged(quint32 space, double master);
    void onTagActive(quint32 tag);
    void onScenesChanged() { record("onScenesChanged"); }
    void onSpacesChanged() { record("onSpacesChanged"); }
    template <class Changes> void onStationsChanged(const Changes &) { record("onStationsChanged"); }
    void onTagsChanged() { record("onTagsChanged"); }
    void flushPending() { record("flushPending"); }
    void closeAll() { record("closeAll"); }
};
// The timeline views' shared time cursor: its time in milliseconds, its
// visibility and the user's drag of it.
class TimeCursor : public QObject, public StandIn
{
    Q_OBJECT
public:
    TimeCursor() : StandIn("TimeCursor") {}
    std::chrono::milliseconds time() const { return m_time; }
    // Also shows the cursor.
    void setTime(std::chrono::milliseconds time)
    {
        m_time = time;
        setVisible(true);
    }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible)
    {
        if (visible == m_visible)
            return;
        m_visible = visible;
        emit visibilityChanged(visible);
    }
    void setScrubbing(bool scrubbing) { emit scrubbingChanged(scrubbing); }

signals:
    void scrubbingChanged(bool scrubbing);
    void visibilityChanged(bool visible);

private:
    std::chrono::milliseconds m_time{0};
    bool m_visible = false;
};
class TimelineElementPainter : public StandIn
{
public:
    TimelineElementPainter() : StandIn("TimelineElementPainter") {}
};


