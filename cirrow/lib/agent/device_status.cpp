#include "agent/device_status.h"

#include <algorithm>
#include <utility>

namespace Cirrow {
namespace DeviceStatus {

namespace {

constexpr uint32_t kResponseTimeoutSecs = 10;
constexpr uint32_t kMaxRetries = 5;

void device_messages_response_handler(DeviceMessages::Response_t response, const rapidjson::Value& data,
                                      void* context)
{
    auto* pending = static_cast<PendingResponse*>(context);
    if (!pending)
        return;
    Response_t mapped = response == DeviceMessages::Accepted   ? Accepted
                        : response == DeviceMessages::TimedOut ? TimedOut
                                                               : Rejected;
    // The entry is erased below; keep what the callback needs.
    PendingResponse entry = *pending;
    if (entry.response_callback)
        entry.response_callback(entry.object, entry.operation, mapped, data, entry.callback_context);
    if (entry.owner)
        entry.owner->pending_responses.erase(entry.request_id);
}

void reset_retries(OperationsManager::OperationStatus& status)
{
    status.retry_count = 0;
    status.max_retries = kMaxRetries;
    cirrow_timer_init(&status.retry_timer);
}

void schedule(OperationsManager::OperationStatus& status, const std::string& key)
{
    auto it = status.operations.find(key);
    if (it == status.operations.end() || !it->second)
        return;
    if (status.data_is == 1 && it->second->empty())
        return;
    if (std::find(status.send_queue.begin(), status.send_queue.end(), key) == status.send_queue.end())
        status.send_queue.push_back(key);
    status.requested_keys.erase(key);
}

void report(const OperationsManager::OperationStatus& status, Cirrow_ResponseCode_t code)
{
    if (status.completion_callback && status.callback_context)
        status.completion_callback(code, status.callback_context);
}

// Puts the in-flight operation back at the front of the queue, folding a newer
// queued operation of the same data key into it.
void return_in_flight_to_queue(OperationsManager::OperationStatus& status)
{
    const std::string key = status.in_flight->data_key();
    auto queued = status.operations.find(key);
    if (queued != status.operations.end()) {
        if (queued->second)
            status.in_flight->merge(*queued->second);
        status.operations.erase(queued);
    }
    status.send_queue.remove(key);
    status.send_queue.push_front(key);
    status.operations[key] = std::move(status.in_flight);
}

} // namespace

void client_set_device_messages_client(Client* client, DeviceMessages::Client* messages_client)
{
    if (client)
        client->messages_client = messages_client;
}

void client_reset(Client* client)
{
    if (client)
        client->pending_responses.clear();
}

Cirrow_ResponseCode_t client_update(Client* client, const std::string& object, const std::string& operation,
                                    const rapidjson::Value& payload, ResponseCallback callback, void* context,
                                    uint32_t timeout_secs)
{
    if (!client || !client->messages_client)
        return CIRROW_DEVICE_STATUS_NO_MESSAGES_CLIENT;
    rapidjson::Document request(rapidjson::kObjectType);
    auto& allocator = request.GetAllocator();
    request.AddMember("object", rapidjson::Value(object.data(), static_cast<rapidjson::SizeType>(object.size()), allocator),
                      allocator);
    request.AddMember("operation",
                      rapidjson::Value(operation.data(), static_cast<rapidjson::SizeType>(operation.size()), allocator),
                      allocator);
    request.AddMember("payload", rapidjson::Value(payload, allocator), allocator);

    const uint64_t id = client->next_request_id++;
    PendingResponse& pending = client->pending_responses[id];
    pending = PendingResponse{object, operation, callback, context, client, id};
    Cirrow_ResponseCode_t rc = DeviceMessages::client_publish(client->messages_client, "device_objects/update", request,
                                                              true, device_messages_response_handler, &pending,
                                                              timeout_secs);
    if (rc != CIRROW_SUCCESS)
        client->pending_responses.erase(id);
    return rc;
}

void operations_manager_set_device_status_client(OperationsManager* manager, Client* client)
{
    if (manager)
        manager->status_client = client;
}

Cirrow_ResponseCode_t operations_manager_register_operation(OperationsManager* manager, const OperationType& type,
                                                            CompletionCallback callback, void* context)
{
    if (!manager)
        return CIRROW_ERROR_NULL_ARGUMENT;
    OperationsManager::OperationStatus& status = manager->statuses[type];
    status.data_is = 1;
    status.completion_callback = callback;
    status.callback_context = context;
    reset_retries(status);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t operations_manager_queue_operation(OperationsManager* manager,
                                                         std::unique_ptr<Operation> operation)
{
    if (!operation)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (!manager)
        return CIRROW_ERROR_NULL_ARGUMENT;
    auto found = manager->statuses.find(operation->operation_type());
    if (found == manager->statuses.end())
        return CIRROW_ERROR;
    OperationsManager::OperationStatus& status = found->second;
    const std::string key = operation->data_key();
    const bool polled = operation->polled();
    auto queued = status.operations.find(key);
    if (queued != status.operations.end() && queued->second)
        queued->second->merge(*operation);
    else
        status.operations[key] = std::move(operation);
    if (!polled || status.requested_keys.count(key))
        schedule(status, key);
    return CIRROW_SUCCESS;
}

void operations_manager_poll_operation(OperationsManager* manager, const OperationType& type, DataIs data_is,
                                       const std::string& data_key)
{
    if (!manager)
        return;
    auto found = manager->statuses.find(type);
    if (found == manager->statuses.end())
        return;
    found->second.requested_keys.insert(data_key);
    found->second.data_is = data_is;
    schedule(found->second, data_key);
}

Cirrow_ResponseCode_t operations_manager_yield(OperationsManager* manager)
{
    if (!manager)
        return CIRROW_ERROR_NULL_ARGUMENT;
    for (auto& entry : manager->statuses) {
        OperationsManager::OperationStatus& status = entry.second;
        if (status.send_queue.empty() || status.in_flight)
            continue;
        if (status.retry_count != 0 && !cirrow_timer_has_expired(&status.retry_timer))
            continue;
        const std::string key = status.send_queue.front();
        auto queued = status.operations.find(key);
        if (queued == status.operations.end() || !queued->second) {
            status.send_queue.pop_front();
            continue;
        }
        rapidjson::Document payload = queued->second->payload();
        Cirrow_ResponseCode_t rc = client_update(manager->status_client, entry.first.object, entry.first.operation,
                                                 payload, operation_callback, manager, kResponseTimeoutSecs);
        if (rc != CIRROW_SUCCESS)
            continue;
        status.in_flight = std::move(queued->second);
        status.operations.erase(queued);
        status.send_queue.pop_front();
    }
    return CIRROW_SUCCESS;
}

void operations_manager_requeue_in_flight(OperationsManager* manager)
{
    if (!manager)
        return;
    for (auto& entry : manager->statuses) {
        if (entry.second.in_flight)
            return_in_flight_to_queue(entry.second);
    }
}

void operation_callback(const std::string& object, const std::string& operation, Response_t response,
                        const rapidjson::Value& data, void* context)
{
    auto* manager = static_cast<OperationsManager*>(context);
    if (!manager)
        return;
    auto found = manager->statuses.find(OperationType{object, operation});
    if (found == manager->statuses.end())
        return;
    OperationsManager::OperationStatus& status = found->second;
    if (!status.in_flight)
        return;

    if (response == Accepted) {
        reset_retries(status);
        status.in_flight.reset();
        if (status.operations.empty())
            report(status, CIRROW_SUCCESS);
        return;
    }

    const bool retryable = response == Rejected && DeviceMessages::error_is_retryable(data);
    Cirrow_ResponseCode_t code = response == TimedOut ? CIRROW_ERROR_TIMEOUT : CIRROW_ERROR;
    if (retryable) {
        if (status.retry_count < status.max_retries) {
            return_in_flight_to_queue(status);
            cirrow_timer_countdown_secs(&status.retry_timer, manager->retry_base_secs << status.retry_count);
            ++status.retry_count;
            return;
        }
        code = CIRROW_ERROR_SERVICE_UNAVAILABLE;
    }
    reset_retries(status);
    status.operations.clear();
    status.send_queue.clear();
    status.in_flight.reset();
    report(status, code);
}

OperationType operation_type_from_polled_data_type(DataPolling::PolledDataType type)
{
    switch (type) {
    case DataPolling::PolledDmxOutput:
        return Types::DMXOutputSet;
    case DataPolling::PolledFixtureGroups:
        return Types::FixtureGroupsUpdate;
    case DataPolling::PolledIoModules:
        return Types::IOModulesUpdate;
    case DataPolling::PolledLogMessages:
        return Types::LogMessagesSet;
    case DataPolling::PolledSnapshots:
        return Types::SnapshotsUpdate;
    case DataPolling::PolledStaticScenes:
        return Types::StaticScenesUpdate;
    case DataPolling::PolledTriggers:
        return Types::TriggersSet;
    case DataPolling::PolledZones:
        return Types::ZonesUpdate;
    case DataPolling::PolledRemoteDevices:
        return Types::RemoteDevicesUpdate;
    case DataPolling::PolledTimelines:
    case DataPolling::PolledTimelinesV2:
        return Types::TimelinesUpdate;
    default:
        return OperationType{};
    }
}

std::string dmx_output_data_key_for_universe(const DMXUniverseKey& universe)
{
    return std::to_string(universe.protocol_id) + "-" + std::to_string(universe.universe_id);
}

} // namespace DeviceStatus
} // namespace Cirrow
