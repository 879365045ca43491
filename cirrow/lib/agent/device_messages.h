#pragma once

#include "agent/callbacks.h"
#include "agent/core_api.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Cirrow {
namespace DeviceMessages {

enum Response_t : int32_t { Accepted = 0, Rejected = 1, TimedOut = 2, Unrecognised = 3 };

enum ErrorKind : int32_t { ErrorConnection = 0, ErrorAPI = 1, ErrorInvalidData = 2, ErrorUnknown = 3, ErrorOther = 4 };

using ResponseCallback = void (*)(Response_t response, const rapidjson::Value& data, void* context);
using MessageHandler = void (*)(Cirrow_MQTT_Client* client, const char* topic, uint32_t topic_length,
                                Cirrow_MQTT_PublishMessageParams* params, void* context);

struct PendingResponse {
    std::string operation;
    ResponseCallback response_callback = nullptr;
    void* context = nullptr;
    Cirrow_Timer timeout{};

    PendingResponse() = default;
    PendingResponse(std::string operation, ResponseCallback callback, void* context, uint32_t timeout_ms);
};

struct SubscriptionRecord {
    std::string topic;
    bool persistent = false;
    int32_t subscribers = 1;
};

struct Subscriber {
    MessageHandler message_handler = nullptr;
    void* handler_context = nullptr;
    Cirrow_MQTT_Client* mqtt_client = nullptr;
    std::map<std::string, SubscriptionRecord> subscriptions;

    Subscriber() = default;
    Subscriber(MessageHandler handler, void* context) : message_handler(handler), handler_context(context) {}
};

struct RequestTokenGenerator {
    std::string prefix;
    uint64_t counter = 0;
};

struct RequestPayload {
    std::string vostrane_host;
    std::string token;
    std::string cognito_identity;
    std::string fingerprint;
    const rapidjson::Value* data = nullptr;
};

struct ResponsePayload {
    std::string token;
    rapidjson::Document data;
};

struct ErrorResponsePayload {
    ErrorKind error = ErrorOther;
    rapidjson::Document data;
};

struct APIErrorPayload {
    uint32_t status_code = 0;
    rapidjson::Document payload;
};

struct Client {
    Cirrow_MQTT_Client* mqtt_client = nullptr;
    std::string cognito_identity;
    std::string fingerprint;
    std::string vostrane_host;
    std::string device_id;
    std::map<std::string, PendingResponse> pending_responses;
    Subscriber subscriber;
    RequestTokenGenerator token_generator;

    Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
};

Cirrow_ResponseCode_t client_init(Client* client, Cirrow_MQTT_Client* mqtt_client, const std::string& fingerprint);
void client_update_credentials(Client* client, const std::string& identity, const std::string& host,
                               const std::string& device_id);
void client_reset(Client* client);
Cirrow_ResponseCode_t client_publish(Client* client, const std::string& operation, const rapidjson::Value& data,
                                     bool persistent, ResponseCallback callback, void* context,
                                     uint32_t timeout_secs);
Cirrow_ResponseCode_t client_yield(Client* client);
void client_response_handler(Cirrow_MQTT_Client* mqtt_client, const char* topic, uint32_t topic_length,
                             Cirrow_MQTT_PublishMessageParams* params, void* context);
void unsubscribe_from_response_topics(Client* client, const std::string& request_topic);

std::string generate_topic(const std::string& device_id, const std::string& operation);
std::string generate_response_topic(const std::string& request_topic, Response_t response);
Response_t response_from_string(const std::string& text);
void request_token_generator_set_prefix(RequestTokenGenerator& generator, const std::string& prefix);
std::string generate_request_token(RequestTokenGenerator& generator);

std::string request_payload_to_json(const RequestPayload& payload);
Cirrow_ResponseCode_t response_payload_from_json(ResponsePayload& payload, const std::string& text);
Cirrow_ResponseCode_t error_response_payload_from_json(ErrorResponsePayload& payload, const rapidjson::Value& value);
Cirrow_ResponseCode_t api_error_payload_from_json(APIErrorPayload& payload, const rapidjson::Value& value);
bool error_is_retryable(const rapidjson::Value& data);
bool api_error_is_retryable(const rapidjson::Value& data);

void subscriber_set_mqtt_client(Subscriber& subscriber, Cirrow_MQTT_Client* client);
Cirrow_ResponseCode_t subscriber_subscribe_to_topic(Subscriber& subscriber, const std::string& topic, bool persistent);
Cirrow_ResponseCode_t subscriber_unsubscribe_from_topic(Subscriber& subscriber, const std::string& topic);
void subscriber_unsubscribe_from_all(Subscriber& subscriber);
void subscription_record_add_subscriber(SubscriptionRecord& record);
void subscription_record_remove_subscriber(SubscriptionRecord& record);

void pending_response_callback(PendingResponse& pending, Response_t response, const rapidjson::Value& data);
bool pending_response_has_expired(const PendingResponse& pending);

rapidjson::Document execute_device_tasks_payload(const std::vector<std::string>& task_ids);
Cirrow_ResponseCode_t execute_device_tasks_publish(Client* client, const std::vector<std::string>& task_ids,
                                                   ResponseCallback callback, void* context, uint32_t timeout_secs);
Cirrow_ResponseCode_t logical_device_association_publish(Client* client, ResponseCallback callback, void* context,
                                                         uint32_t timeout_secs);
Cirrow_ResponseCode_t execute_device_tasks_handle_response(Response_t response, const rapidjson::Value& data);
Cirrow_ResponseCode_t logical_device_association_handle_response(Response_t response, const rapidjson::Value& data,
                                                                 LogicalDeviceAssociationParams& params);
Cirrow_ResponseCode_t logical_device_association_parse_response_payload(const rapidjson::Value& data,
                                                                        LogicalDeviceAssociationParams& params);

} // namespace DeviceMessages
} // namespace Cirrow
