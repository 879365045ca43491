#include "agent/notifications.h"

namespace Cirrow {
namespace Notifications {

namespace {

constexpr uint32_t kNotificationTimeoutSecs = 10;
constexpr uint32_t kRetryLimit = 5;
const char *const kOperation = "notifications/notify";

void reset_retries(Client *client)
{
    client->retry_count = 0;
    client->retry_limit = kRetryLimit;
    cirrow_timer_init(&client->timer);
}

void report(const Client *client, Cirrow_ResponseCode_t code)
{
    if (client->completion_callback && client->callback_context)
        client->completion_callback(code, client->callback_context);
}

void drop_head(Client *client)
{
    if (!client->queue.empty()) {
        client->queue.pop_front();
        --client->queue_count;
    }
}

// The head stays; it goes again when the back-off has passed, and a series
// that has run out is reported and starts afresh.
void back_off(Client *client)
{
    if (client->retry_count < client->retry_limit) {
        cirrow_timer_countdown_secs(&client->timer, client->base_delay_secs << client->retry_count);
        ++client->retry_count;
        return;
    }
    report(client, CIRROW_ERROR);
    client->retry_count = 0;
    cirrow_timer_init(&client->timer);
}

} // namespace

Client::Client()
{
    cirrow_timer_init(&timer);
}

void client_set_device_messages_client(Client *client, DeviceMessages::Client *messages_client)
{
    client->messages_client = messages_client;
}

void client_set_callback(Client *client, CompletionCallback callback, void *context)
{
    client->completion_callback = callback;
    client->callback_context = context;
}

void client_alert_notify(Client *client, const AlertNotifyParams &params)
{
    client->queue.push_back(params);
    ++client->queue_count;
}

rapidjson::Document notify_payload(const AlertNotifyParams &params)
{
    static const char *const kTypes[] = {"error", "warning"};
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    rapidjson::Value meta(rapidjson::kObjectType);
    meta.AddMember("message", rapidjson::Value(params.message.c_str(), allocator), allocator);
    rapidjson::Value event(rapidjson::kObjectType);
    const char *type = params.type >= 0 && params.type < 2 ? kTypes[params.type] : "";
    event.AddMember("type", rapidjson::StringRef(type), allocator);
    event.AddMember("occurred_at", rapidjson::Value(params.occurred_at), allocator);
    event.AddMember("meta", meta, allocator);
    document.AddMember("event", event, allocator);
    return document;
}

Cirrow_ResponseCode_t client_yield(Client *client)
{
    if (client->in_flight || client->queue.empty())
        return CIRROW_SUCCESS;
    if (client->retry_count != 0 && !cirrow_timer_has_expired(&client->timer))
        return CIRROW_SUCCESS;
    if (!client->messages_client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client->in_flight = &client->queue.front();
    rapidjson::Document data = notify_payload(*client->in_flight);
    Cirrow_ResponseCode_t rc = DeviceMessages::client_publish(
        client->messages_client, kOperation, data, true, alert_notify_callback, client, kNotificationTimeoutSecs);
    if (rc != CIRROW_SUCCESS) {
        // Refused at once, so no response will come: wait as for a retryable rejection.
        client->in_flight = nullptr;
        back_off(client);
    }
    return rc;
}

void client_reset(Client *client)
{
    client->queue.clear();
    client->queue_count = 0;
    client->in_flight = nullptr;
    client->base_delay_secs = 1;
    reset_retries(client);
}

void alert_notify_callback(DeviceMessages::Response_t response, const rapidjson::Value &data, void *context)
{
    auto *client = static_cast<Client *>(context);
    if (!client || !client->in_flight)
        return;
    client->in_flight = nullptr;
    if (response == DeviceMessages::Accepted) {
        reset_retries(client);
        drop_head(client);
        if (client->queue.empty())
            report(client, CIRROW_SUCCESS);
        return;
    }
    // A time-out or an answer that is neither accepted nor rejected may still
    // be the service's passing trouble: it is retried like a retryable rejection.
    if (response != DeviceMessages::Rejected || DeviceMessages::error_is_retryable(data)) {
        back_off(client);
        return;
    }
    drop_head(client);
    reset_retries(client);
    report(client, CIRROW_ERROR);
}

} // namespace Notifications
} // namespace Cirrow
