#pragma once

#include "agent/core_api.h"
#include "agent/data_poll_types.h"
#include "agent/device_messages.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Cirrow {
namespace DeviceStatus {

struct OperationType {
    std::string object;
    std::string operation;

    bool operator<(const OperationType& other) const
    {
        if (object != other.object)
            return object < other.object;
        return operation < other.operation;
    }
    bool operator==(const OperationType& other) const
    {
        return object == other.object && operation == other.operation;
    }
};

// The identities of the reported-object kinds; each operation class's TYPE is one of these.
namespace Types {
inline const OperationType DMXOutputSet{"dmx_output", "set"};
inline const OperationType FixtureGroupsSet{"fixture_groups", "set"};
inline const OperationType IOModulesSet{"io_modules", "set"};
inline const OperationType LogMessagesSet{"log_messages", "set"};
inline const OperationType PatchSet{"patch", "set"};
inline const OperationType RemoteDevicesSet{"remote_devices", "set"};
inline const OperationType SnapshotsSet{"snapshots", "set"};
inline const OperationType StaticScenesSet{"static_scenes", "set"};
inline const OperationType TimelinesSet{"timelines", "set"};
inline const OperationType TriggersSet{"triggers", "set"};
inline const OperationType UnjoinedRemoteDevicesSet{"unjoined_remote_devices", "set"};
inline const OperationType ZonesSet{"zones", "set"};
inline const OperationType FixtureGroupsUpdate{"fixture_groups", "update"};
inline const OperationType IOModulesUpdate{"io_modules", "update"};
inline const OperationType RemoteDevicesUpdate{"remote_devices", "update"};
inline const OperationType SnapshotsUpdate{"snapshots", "update"};
inline const OperationType StaticScenesUpdate{"static_scenes", "update"};
inline const OperationType TimelinesUpdate{"timelines", "update"};
inline const OperationType ZonesUpdate{"zones", "update"};
} // namespace Types

class Operation {
public:
    virtual ~Operation() = default;
    virtual OperationType operation_type() const = 0;
    virtual std::string data_key() const { return std::string(); }
    virtual bool empty() const = 0;
    virtual bool polled() const = 0;
    // The argument is always of the receiver's own class.
    virtual void merge(Operation& newer) = 0;
    virtual rapidjson::Document payload() const = 0;
};

using DataIs = uint32_t;

enum Response_t : int32_t { Accepted = 0, Rejected = 1, TimedOut = 2 };

using ResponseCallback = void (*)(const std::string& object, const std::string& operation, Response_t response,
                                  const rapidjson::Value& data, void* context);
using CompletionCallback = void (*)(int32_t code, void* context);

struct Client;

struct PendingResponse {
    std::string object;
    std::string operation;
    ResponseCallback response_callback = nullptr;
    void* callback_context = nullptr;
    Client* owner = nullptr;
    uint64_t request_id = 0;
};

struct Client {
    DeviceMessages::Client* messages_client = nullptr;
    uint64_t next_request_id = 0;
    std::map<uint64_t, PendingResponse> pending_responses;

    Client() = default;
    ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
};

void client_set_device_messages_client(Client* client, DeviceMessages::Client* messages_client);
void client_reset(Client* client);
Cirrow_ResponseCode_t client_update(Client* client, const std::string& object, const std::string& operation,
                                    const rapidjson::Value& payload, ResponseCallback callback, void* context,
                                    uint32_t timeout_secs);

struct OperationsManager {
    struct OperationStatus {
        uint32_t retry_count = 0;
        uint32_t max_retries = 0;
        Cirrow_Timer retry_timer{};
        std::set<std::string> requested_keys;
        DataIs data_is = 0;
        CompletionCallback completion_callback = nullptr;
        void* callback_context = nullptr;
        std::map<std::string, std::unique_ptr<Operation>> operations;
        std::list<std::string> send_queue;
        std::unique_ptr<Operation> in_flight;
    };

    Client* status_client = nullptr;
    std::map<OperationType, OperationStatus> statuses;
    uint32_t retry_base_secs = 1;
};

void operations_manager_set_device_status_client(OperationsManager* manager, Client* client);
Cirrow_ResponseCode_t operations_manager_register_operation(OperationsManager* manager, const OperationType& type,
                                                            CompletionCallback callback, void* context);
Cirrow_ResponseCode_t operations_manager_queue_operation(OperationsManager* manager,
                                                         std::unique_ptr<Operation> operation);
void operations_manager_poll_operation(OperationsManager* manager, const OperationType& type, DataIs data_is,
                                       const std::string& data_key);
Cirrow_ResponseCode_t operations_manager_yield(OperationsManager* manager);
// A dropped connection loses the responses of the requests in flight; this puts
// each such operation back at the front of its queue so its type is not blocked.
void operations_manager_requeue_in_flight(OperationsManager* manager);
void operation_callback(const std::string& object, const std::string& operation, Response_t response,
                        const rapidjson::Value& data, void* manager);

OperationType operation_type_from_polled_data_type(DataPolling::PolledDataType type);
std::string dmx_output_data_key_for_universe(const DMXUniverseKey& universe);

} // namespace DeviceStatus
} // namespace Cirrow
