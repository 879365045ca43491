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
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/models/lumek_kinet_power_supply_model.h"
#include "orbisk/models/network_model.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/fixture_sampler_property_model.h"
#include "orbisk/property_models/media_clip_property_model.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"
#include "lx_gui/models/universe_model.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include "touch_engine/appengine/theme_library.h"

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
class QWidget;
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

class PlanFeedbackResources : public StandIn
{
public:
    PlanFeedbackResources() : StandIn("PlanFeedbackResources") {}
};

// The members that have their own packages; included last, since some of
// them build on the stand-ins above.
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/models/lumek_item_colour_model.h"
#include "orbisk/models/opening_times_model.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/configure_outputs_property_model.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/scene_transition_property_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"
