#pragma once

#include "agent/action_types.h"
#include "agent/core_api.h"
#include "agent/device_subscriber.h"

#include <rapidjson/document.h>

#include <string>

namespace Cirrow {
namespace Actions {

struct Action {
    std::string id;
    ActionType type = NoAction;
    void* meta = nullptr;
};

struct ActionFunctions {
    Cirrow_ResponseCode_t (*meta_parser)(const rapidjson::Value& meta, Action& action) = nullptr;
    void (*do_callback)(const Action& action, const ActionCallbacks& callbacks, void* context) = nullptr;
    void (*meta_cleaner)(Action& action) = nullptr;
};

struct ActionManager {
    DeviceSubscriber* device_subscriber = nullptr;
    const ActionCallbacks* callbacks = nullptr;
    void* const* context_slot = nullptr;
};

Cirrow_ResponseCode_t manager_init(ActionManager* manager, const std::string& device_id,
                                   const ActionCallbacks* callbacks, void* const* context_slot);
Cirrow_ResponseCode_t manager_start(ActionManager* manager, Cirrow_MQTT_Client* client);
Cirrow_ResponseCode_t manager_stop(ActionManager* manager);
void manager_cleanup(ActionManager* manager);
void manager_reset(ActionManager* manager);
void manager_rx_callback_handler(const std::string& payload, void* manager);

Cirrow_ResponseCode_t parse_json_action(const std::string& text, Action& action);
ActionType str_to_action_type(const std::string& name);
ActionFunctions get_action_functions(ActionType type);
void do_action_callback(const Action& action, const ActionCallbacks& callbacks, void* context);
Cirrow_ResponseCode_t cleanup_action(Action& action);
void reset_action(Action& action);

} // namespace Actions
} // namespace Cirrow
