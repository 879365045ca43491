#pragma once

#include "agent/core_api.h"

#include <string>

namespace Cirrow {

// One request channel below the device's topic tree: builds the topic, holds
// the subscription and hands matching payloads to its owner.
struct DeviceSubscriber {
    void (*callback)(const std::string& payload, void* context) = nullptr;
    void* callback_context = nullptr;
    Cirrow_MQTT_Client* mqtt_client = nullptr;
    std::string topic;
    bool subscribed = false;
};

DeviceSubscriber* device_subscriber_create();
void device_subscriber_reset(DeviceSubscriber* subscriber);
Cirrow_ResponseCode_t device_subscriber_init(DeviceSubscriber* subscriber, const std::string& device_id,
                                             const std::string& suffix,
                                             void (*callback)(const std::string& payload, void* context),
                                             void* context);
Cirrow_ResponseCode_t device_subscriber_subscribe(DeviceSubscriber* subscriber, Cirrow_MQTT_Client* client);
Cirrow_ResponseCode_t device_subscriber_unsubscribe(DeviceSubscriber* subscriber);
void device_subscriber_cleanup(DeviceSubscriber* subscriber);
void device_subscriber_destroy(DeviceSubscriber** subscriber);
void device_subscriber_handle_callback(DeviceSubscriber* subscriber, const char* topic, uint32_t topic_length,
                                       const std::string& payload);

// The managers that listen on one device topic keep their subscriber in
// `device_subscriber`; these are the steps they share.
template <class Manager>
Cirrow_ResponseCode_t owned_subscriber_init(Manager* manager, const std::string& device_id, const std::string& suffix,
                                            void (*callback)(const std::string& payload, void* context))
{
    if (!manager->device_subscriber)
        manager->device_subscriber = device_subscriber_create();
    return device_subscriber_init(manager->device_subscriber, device_id, suffix, callback, manager);
}

template <class Manager>
Cirrow_ResponseCode_t owned_subscriber_subscribe(Manager* manager, Cirrow_MQTT_Client* client)
{
    if (!manager || !manager->device_subscriber)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return device_subscriber_subscribe(manager->device_subscriber, client);
}

template <class Manager>
Cirrow_ResponseCode_t owned_subscriber_unsubscribe(Manager* manager)
{
    if (!manager || !manager->device_subscriber)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return device_subscriber_unsubscribe(manager->device_subscriber);
}

} // namespace Cirrow
