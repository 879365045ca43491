/*
 * Brings in the full definitions of the engine's member classes through one include, so that code
 * can call into members instead of just passing their pointers. The order has three steps: the
 * independent headers, then forward declarations, then the headers that need both. Moving a header
 * from the last group up can leave it without a type it relies on. The cost is that a file
 * including this one is rebuilt when one of these many headers changes.
 */
#pragma once

// The classes of the engine's members, for the engine's own files and the
// tests that reach its members.

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dmx_channel_highlight_buffer.h"
#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/appengine/plan_feedback_resources.h"
#include "orbisk/appengine/project_service_settings.h"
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
// The engine is only named here; a file that calls it includes lumek_app_engine.h as well, as
// engine_plan_members.cpp does.
class LumekAppEngine;
// A declaration is enough for the selection handlers, which take their two sets by const
// reference.
class IdChangeSet;
class QAction;
class QWidget;
class KinetPowerSupplyLibrary;
class LumekContextManager;
class LumekStateMachine;
// Enough for passing a renderer on by pointer, which is how the plan's station images travel;
// drawing with it needs the Qt SVG header.
class QSvgRenderer;

// Included last: these build on the classes above.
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
