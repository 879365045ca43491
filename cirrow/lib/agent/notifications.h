#pragma once

#include "agent/core_api.h"
#include "agent/device_messages.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <list>
#include <string>

namespace Cirrow {
namespace Notifications {

enum AlertType : int32_t
{
    AlertError = 0,
    AlertWarning = 1
};

struct AlertNotifyParams
{
    int32_t type = AlertError;
    int32_t occurred_at = 0;
    std::string message;
};

using CompletionCallback = void (*)(int32_t code, void *context);

// Sends the engine's alerts one at a time, retrying what the service could not take yet.
struct Client
{
    CompletionCallback completion_callback = nullptr;
    void *callback_context = nullptr;
    std::list<AlertNotifyParams> queue;
    size_t queue_count = 0;
    DeviceMessages::Client *messages_client = nullptr;
    const AlertNotifyParams *in_flight = nullptr;
    uint32_t retry_count = 0;
    uint32_t retry_limit = 5;
    Cirrow_Timer timer{};
    uint32_t base_delay_secs = 1;

    Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;
};

void client_set_device_messages_client(Client *client, DeviceMessages::Client *messages_client);
void client_set_callback(Client *client, CompletionCallback callback, void *context);
void client_alert_notify(Client *client, const AlertNotifyParams &params);
Cirrow_ResponseCode_t client_yield(Client *client);
void client_reset(Client *client);
void alert_notify_callback(DeviceMessages::Response_t response, const rapidjson::Value &data, void *client);
rapidjson::Document notify_payload(const AlertNotifyParams &params);

} // namespace Notifications
} // namespace Cirrow
