#include "agent/device_subscriber.h"

#include <cstring>

namespace Cirrow {

namespace {

void device_subscriber_message_handler(Cirrow_MQTT_Client*, const char* topic, uint32_t topic_length,
                                       Cirrow_MQTT_PublishMessageParams* params, void* user_data)
{
    auto* subscriber = static_cast<DeviceSubscriber*>(user_data);
    if (!subscriber || !params)
        return;
    std::string payload;
    if (params->payload && params->payload_len > 0)
        payload.assign(static_cast<const char*>(params->payload), params->payload_len);
    device_subscriber_handle_callback(subscriber, topic, topic_length, payload);
}

} // namespace

DeviceSubscriber* device_subscriber_create()
{
    return new DeviceSubscriber();
}

void device_subscriber_reset(DeviceSubscriber* subscriber)
{
    if (!subscriber)
        return;
    subscriber->callback = nullptr;
    subscriber->callback_context = nullptr;
    subscriber->mqtt_client = nullptr;
    subscriber->topic.clear();
    subscriber->subscribed = false;
}

Cirrow_ResponseCode_t device_subscriber_init(DeviceSubscriber* subscriber, const std::string& device_id,
                                             const std::string& suffix,
                                             void (*callback)(const std::string& payload, void* context),
                                             void* context)
{
    if (!subscriber || !callback || device_id.empty() || suffix.empty())
        return CIRROW_ERROR_NULL_ARGUMENT;
    subscriber->callback = callback;
    subscriber->callback_context = context;
    subscriber->topic = "cirrow/devices/" + device_id + "/" + suffix;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t device_subscriber_subscribe(DeviceSubscriber* subscriber, Cirrow_MQTT_Client* client)
{
    if (!subscriber || !client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (subscriber->subscribed || subscriber->topic.empty())
        return CIRROW_ERROR;
    subscriber->mqtt_client = client;
    Cirrow_ResponseCode_t rc =
        cirrow_mqtt_subscribe(client, subscriber->topic.c_str(), static_cast<uint16_t>(subscriber->topic.size()),
                              CIRROW_MQTT_QOS0, device_subscriber_message_handler, subscriber);
    if (rc == CIRROW_SUCCESS)
        subscriber->subscribed = true;
    return rc;
}

Cirrow_ResponseCode_t device_subscriber_unsubscribe(DeviceSubscriber* subscriber)
{
    if (!subscriber || subscriber->topic.empty())
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (!subscriber->mqtt_client)
        return CIRROW_SUCCESS;
    if (subscriber->subscribed) {
        Cirrow_ResponseCode_t rc = cirrow_mqtt_unsubscribe(subscriber->mqtt_client, subscriber->topic.c_str(),
                                                           static_cast<uint16_t>(subscriber->topic.size()));
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
    subscriber->subscribed = false;
    subscriber->mqtt_client = nullptr;
    return CIRROW_SUCCESS;
}

void device_subscriber_cleanup(DeviceSubscriber* subscriber)
{
    if (!subscriber)
        return;
    if (subscriber->subscribed)
        device_subscriber_unsubscribe(subscriber);
    device_subscriber_reset(subscriber);
}

void device_subscriber_destroy(DeviceSubscriber** subscriber)
{
    if (!subscriber || !*subscriber)
        return;
    device_subscriber_cleanup(*subscriber);
    delete *subscriber;
    *subscriber = nullptr;
}

void device_subscriber_handle_callback(DeviceSubscriber* subscriber, const char* topic, uint32_t topic_length,
                                       const std::string& payload)
{
    if (!subscriber || !subscriber->callback || !topic)
        return;
    if (topic_length != subscriber->topic.size() || std::memcmp(topic, subscriber->topic.data(), topic_length) != 0)
        return;
    subscriber->callback(payload, subscriber->callback_context);
}

} // namespace Cirrow
