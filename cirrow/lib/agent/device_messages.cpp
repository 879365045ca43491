#include "agent/device_messages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <utility>

namespace Cirrow {
namespace DeviceMessages {

namespace {

const char kTopicRoot[] = "cirrow/devices";

const rapidjson::Value& null_value()
{
    static const rapidjson::Value value;
    return value;
}

} // namespace

PendingResponse::PendingResponse(std::string operation_, ResponseCallback callback, void* context_,
                                 uint32_t timeout_ms)
    : operation(std::move(operation_)), response_callback(callback), context(context_)
{
    cirrow_timer_init(&timeout);
    cirrow_timer_countdown_ms(&timeout, timeout_ms);
}

Client::Client() : subscriber(client_response_handler, this) {}

std::string generate_topic(const std::string& device_id, const std::string& operation)
{
    return std::string(kTopicRoot) + "/" + device_id + "/" + operation;
}

std::string generate_response_topic(const std::string& request_topic, Response_t response)
{
    const char* suffix = response == Accepted ? "accepted" : response == Rejected ? "rejected" : "";
    return request_topic + "/" + suffix;
}

Response_t response_from_string(const std::string& text)
{
    if (text == "accepted")
        return Accepted;
    if (text == "rejected")
        return Rejected;
    return Unrecognised;
}

void request_token_generator_set_prefix(RequestTokenGenerator& generator, const std::string& prefix)
{
    generator.prefix = prefix;
}

std::string generate_request_token(RequestTokenGenerator& generator)
{
    return generator.prefix + std::to_string(generator.counter++);
}

std::string request_payload_to_json(const RequestPayload& payload)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto string = [&writer](const std::string& text) {
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    };
    writer.StartObject();
    writer.Key("vostrane_host");
    string(payload.vostrane_host);
    writer.Key("token");
    string(payload.token);
    writer.Key("cognito_identity");
    string(payload.cognito_identity);
    writer.Key("fingerprint");
    string(payload.fingerprint);
    writer.Key("data");
    if (payload.data)
        payload.data->Accept(writer);
    else
        writer.Null();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

Cirrow_ResponseCode_t response_payload_from_json(ResponsePayload& payload, const std::string& text)
{
    size_t offset = 0;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        offset = 3;
    rapidjson::Document document;
    document.Parse(text.data() + offset, text.size() - offset);
    if (document.HasParseError() || !document.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto token = document.FindMember("token");
    bool has_token = token != document.MemberEnd() && token->value.IsString();
    if (has_token)
        payload.token.assign(token->value.GetString(), token->value.GetStringLength());
    auto data = document.FindMember("data");
    if (!has_token || data == document.MemberEnd())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    payload.data.CopyFrom(data->value, payload.data.GetAllocator());
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t error_response_payload_from_json(ErrorResponsePayload& payload, const rapidjson::Value& value)
{
    payload.error = ErrorOther;
    if (!value.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto error = value.FindMember("error");
    auto data = value.FindMember("data");
    if (error == value.MemberEnd() || !error->value.IsString() || data == value.MemberEnd())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    static const char* const kKinds[] = {"Connection", "API", "Invalid data", "Unknown error"};
    std::string kind(error->value.GetString(), error->value.GetStringLength());
    for (int32_t i = 0; i < 4; ++i) {
        if (kind == kKinds[i])
            payload.error = static_cast<ErrorKind>(i);
    }
    payload.data.CopyFrom(data->value, payload.data.GetAllocator());
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t api_error_payload_from_json(APIErrorPayload& payload, const rapidjson::Value& value)
{
    if (!value.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto status = value.FindMember("status_code");
    auto inner = value.FindMember("payload");
    if (status == value.MemberEnd() || !status->value.IsUint() || inner == value.MemberEnd())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    payload.status_code = status->value.GetUint();
    payload.payload.CopyFrom(inner->value, payload.payload.GetAllocator());
    return CIRROW_SUCCESS;
}

bool api_error_is_retryable(const rapidjson::Value& data)
{
    APIErrorPayload payload;
    if (api_error_payload_from_json(payload, data) != CIRROW_SUCCESS)
        return false;
    return payload.status_code >= 500 && payload.status_code <= 599;
}

bool error_is_retryable(const rapidjson::Value& data)
{
    ErrorResponsePayload payload;
    if (error_response_payload_from_json(payload, data) != CIRROW_SUCCESS)
        return false;
    switch (payload.error) {
    case ErrorConnection:
        return true;
    case ErrorAPI:
        return api_error_is_retryable(payload.data);
    default:
        return false;
    }
}

void subscriber_set_mqtt_client(Subscriber& subscriber, Cirrow_MQTT_Client* client)
{
    subscriber.mqtt_client = client;
}

void subscription_record_add_subscriber(SubscriptionRecord& record)
{
    ++record.subscribers;
}

void subscription_record_remove_subscriber(SubscriptionRecord& record)
{
    --record.subscribers;
}

Cirrow_ResponseCode_t subscriber_subscribe_to_topic(Subscriber& subscriber, const std::string& topic, bool persistent)
{
    auto it = subscriber.subscriptions.find(topic);
    if (it != subscriber.subscriptions.end()) {
        subscription_record_add_subscriber(it->second);
        return CIRROW_SUCCESS;
    }
    subscriber.subscriptions.emplace(topic, SubscriptionRecord{topic, persistent, 1});
    Cirrow_ResponseCode_t rc = CIRROW_ERROR_NULL_ARGUMENT;
    if (subscriber.mqtt_client)
        rc = cirrow_mqtt_subscribe(subscriber.mqtt_client, topic.c_str(), static_cast<uint16_t>(topic.size()),
                                   CIRROW_MQTT_QOS0, subscriber.message_handler, subscriber.handler_context);
    if (rc != CIRROW_SUCCESS) {
        subscriber.subscriptions.erase(topic);
        return CIRROW_ERROR;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t subscriber_unsubscribe_from_topic(Subscriber& subscriber, const std::string& topic)
{
    auto it = subscriber.subscriptions.find(topic);
    if (it == subscriber.subscriptions.end())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    subscription_record_remove_subscriber(it->second);
    if (it->second.persistent || it->second.subscribers > 0)
        return CIRROW_SUCCESS;
    if (subscriber.mqtt_client)
        cirrow_mqtt_unsubscribe(subscriber.mqtt_client, topic.c_str(), static_cast<uint16_t>(topic.size()));
    subscriber.subscriptions.erase(it);
    return CIRROW_SUCCESS;
}

void subscriber_unsubscribe_from_all(Subscriber& subscriber)
{
    if (subscriber.mqtt_client) {
        for (const auto& entry : subscriber.subscriptions)
            cirrow_mqtt_unsubscribe(subscriber.mqtt_client, entry.first.c_str(),
                                    static_cast<uint16_t>(entry.first.size()));
    }
    subscriber.subscriptions.clear();
}

void pending_response_callback(PendingResponse& pending, Response_t response, const rapidjson::Value& data)
{
    if (pending.response_callback)
        pending.response_callback(response, data, pending.context);
}

bool pending_response_has_expired(const PendingResponse& pending)
{
    return cirrow_timer_has_expired(&pending.timeout) != 0;
}

Cirrow_ResponseCode_t client_init(Client* client, Cirrow_MQTT_Client* mqtt_client, const std::string& fingerprint)
{
    if (!client || !mqtt_client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client->mqtt_client = mqtt_client;
    subscriber_set_mqtt_client(client->subscriber, mqtt_client);
    client->fingerprint = fingerprint;
    return CIRROW_SUCCESS;
}

void client_update_credentials(Client* client, const std::string& identity, const std::string& host,
                               const std::string& device_id)
{
    if (!client)
        return;
    client_reset(client);
    client->cognito_identity = identity;
    client->vostrane_host = host;
    client->device_id = device_id;
    request_token_generator_set_prefix(client->token_generator, device_id);
}

void client_reset(Client* client)
{
    if (!client)
        return;
    subscriber_unsubscribe_from_all(client->subscriber);
    client->pending_responses.clear();
}

void unsubscribe_from_response_topics(Client* client, const std::string& request_topic)
{
    subscriber_unsubscribe_from_topic(client->subscriber, generate_response_topic(request_topic, Accepted));
    subscriber_unsubscribe_from_topic(client->subscriber, generate_response_topic(request_topic, Rejected));
}

Cirrow_ResponseCode_t client_publish(Client* client, const std::string& operation, const rapidjson::Value& data,
                                     bool persistent, ResponseCallback callback, void* context,
                                     uint32_t timeout_secs)
{
    if (!client || !client->mqtt_client || client->fingerprint.empty() || client->cognito_identity.empty() ||
        client->vostrane_host.empty())
        return CIRROW_DEVICE_MESSAGES_NO_CREDENTIALS;
    const std::string topic = generate_topic(client->device_id, operation);
    const std::string accepted = generate_response_topic(topic, Accepted);
    const std::string rejected = generate_response_topic(topic, Rejected);
    if (subscriber_subscribe_to_topic(client->subscriber, accepted, persistent) != CIRROW_SUCCESS)
        return CIRROW_ERROR;
    if (subscriber_subscribe_to_topic(client->subscriber, rejected, persistent) != CIRROW_SUCCESS) {
        subscriber_unsubscribe_from_topic(client->subscriber, accepted);
        return CIRROW_ERROR;
    }

    RequestPayload request;
    request.vostrane_host = client->vostrane_host;
    request.token = generate_request_token(client->token_generator);
    request.cognito_identity = client->cognito_identity;
    request.fingerprint = client->fingerprint;
    request.data = &data;
    std::string text = request_payload_to_json(request);

    Cirrow_MQTT_PublishMessageParams params{};
    params.qos = CIRROW_MQTT_QOS0;
    params.is_retained = 0;
    params.payload = const_cast<char*>(text.data());
    params.payload_len = static_cast<uint32_t>(text.size());
    if (cirrow_mqtt_publish(client->mqtt_client, topic.c_str(), static_cast<uint16_t>(topic.size()), &params) !=
        CIRROW_SUCCESS) {
        unsubscribe_from_response_topics(client, topic);
        return CIRROW_ERROR;
    }
    client->pending_responses[request.token] =
        PendingResponse(operation, callback, context, timeout_secs * 1000u);
    return CIRROW_SUCCESS;
}

void client_response_handler(Cirrow_MQTT_Client*, const char* topic, uint32_t topic_length,
                             Cirrow_MQTT_PublishMessageParams* params, void* context)
{
    auto* client = static_cast<Client*>(context);
    if (!client || !topic || !params)
        return;
    std::string text;
    if (params->payload && params->payload_len > 0)
        text.assign(static_cast<const char*>(params->payload), params->payload_len);
    ResponsePayload payload;
    if (response_payload_from_json(payload, text) != CIRROW_SUCCESS)
        return;
    std::string incoming(topic, topic_length);
    size_t slash = incoming.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string request_topic = incoming.substr(0, slash);
    const Response_t response = response_from_string(incoming.substr(slash + 1));
    auto it = client->pending_responses.find(payload.token);
    if (it == client->pending_responses.end())
        return;
    // The callback may queue new requests; work on a copy so the entry can go.
    PendingResponse pending = it->second;
    pending_response_callback(pending, response, payload.data);
    unsubscribe_from_response_topics(client, request_topic);
    client->pending_responses.erase(payload.token);
}

Cirrow_ResponseCode_t client_yield(Client* client)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    std::vector<std::string> expired;
    for (const auto& entry : client->pending_responses) {
        if (pending_response_has_expired(entry.second))
            expired.push_back(entry.first);
    }
    for (const std::string& token : expired) {
        auto it = client->pending_responses.find(token);
        if (it == client->pending_responses.end())
            continue;
        PendingResponse pending = it->second;
        pending_response_callback(pending, TimedOut, null_value());
    }
    for (const std::string& token : expired) {
        auto it = client->pending_responses.find(token);
        if (it == client->pending_responses.end())
            continue;
        const std::string topic = generate_topic(client->device_id, it->second.operation);
        client->pending_responses.erase(it);
        unsubscribe_from_response_topics(client, topic);
    }
    return CIRROW_SUCCESS;
}

rapidjson::Document execute_device_tasks_payload(const std::vector<std::string>& task_ids)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    rapidjson::Value ids(rapidjson::kArrayType);
    for (const std::string& id : task_ids) {
        if (!id.empty())
            ids.PushBack(rapidjson::Value(id.data(), static_cast<rapidjson::SizeType>(id.size()), allocator),
                         allocator);
    }
    document.AddMember("task_ids", ids, allocator);
    return document;
}

Cirrow_ResponseCode_t execute_device_tasks_publish(Client* client, const std::vector<std::string>& task_ids,
                                                   ResponseCallback callback, void* context, uint32_t timeout_secs)
{
    rapidjson::Document data = execute_device_tasks_payload(task_ids);
    return client_publish(client, "tasks/execute", data, false, callback, context, timeout_secs);
}

Cirrow_ResponseCode_t logical_device_association_publish(Client* client, ResponseCallback callback, void* context,
                                                         uint32_t timeout_secs)
{
    return client_publish(client, "logical_device_association/get", null_value(), false, callback, context,
                          timeout_secs);
}

namespace {

Cirrow_ResponseCode_t failure_code(Response_t response, const rapidjson::Value& data)
{
    switch (response) {
    case Rejected:
        return error_is_retryable(data) ? CIRROW_ERROR_SERVICE_UNAVAILABLE : CIRROW_ERROR;
    case TimedOut:
        return CIRROW_ERROR_TIMEOUT;
    default:
        return CIRROW_ERROR;
    }
}

void copy_string(const rapidjson::Value& object, const char* key, std::string& out)
{
    auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsString())
        out.assign(it->value.GetString(), it->value.GetStringLength());
}

const rapidjson::Value* object_member(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

} // namespace

Cirrow_ResponseCode_t execute_device_tasks_handle_response(Response_t response, const rapidjson::Value& data)
{
    return response == Accepted ? CIRROW_SUCCESS : failure_code(response, data);
}

Cirrow_ResponseCode_t logical_device_association_parse_response_payload(const rapidjson::Value& data,
                                                                        LogicalDeviceAssociationParams& params)
{
    if (!data.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    if (const rapidjson::Value* company = object_member(data, "company")) {
        copy_string(*company, "id", params.company_id);
        copy_string(*company, "name", params.company_name);
        copy_string(*company, "origin", params.company_origin);
        copy_string(*company, "subdomain", params.company_subdomain);
    }
    if (const rapidjson::Value* project = object_member(data, "project")) {
        copy_string(*project, "id", params.project_id);
        copy_string(*project, "name", params.project_name);
    }
    if (const rapidjson::Value* device = object_member(data, "logical_device")) {
        copy_string(*device, "id", params.logical_device_id);
        copy_string(*device, "name", params.logical_device_name);
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t logical_device_association_handle_response(Response_t response, const rapidjson::Value& data,
                                                                 LogicalDeviceAssociationParams& params)
{
    if (response != Accepted)
        return failure_code(response, data);
    return logical_device_association_parse_response_payload(data, params) == CIRROW_SUCCESS ? CIRROW_SUCCESS
                                                                                             : CIRROW_ERROR;
}

} // namespace DeviceMessages
} // namespace Cirrow
