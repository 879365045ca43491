#pragma once

#include "agent/actions.h"
#include "agent/callbacks.h"
#include "agent/cirrow.h"
#include "agent/device_messages.h"
#include "agent/data_polling.h"
#include "agent/device_status.h"
#include "agent/file_transfer_queue.h"
#include "agent/file_transfer_shadow.h"
#include "agent/notifications.h"
#include "agent/settings.h"
#include "agent/status_publisher.h"

#include "core/auth.h"
#include "core/credentials.h"
#include "core/http_api.h"
#include "core/mqtt_client.h"
#include "core/network.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Cirrow {

// The one object behind every exported function: owns the sub-clients and
// decides the order in which they are created, connected, pumped and torn down.
struct Client {
    ClientState state = Uninitialised;

    Cirrow_AppClientData* app_client_data = nullptr;
    uint32_t app_client_data_count = 0;
    Cirrow_AppClientData* selected_app_client_data = nullptr;

    Cirrow_DeviceProperties device_properties{};
    Cirrow_Auth auth{};

    char response_buffer[1024] = {};
    Cirrow_HTTP_API_Client http_api_client{};
    uint8_t http_api_client_in_use = 0;

    std::string mqtt_host;
    Cirrow_MQTT_DisconnectHandler mqtt_disconnect_handler = nullptr;
    Cirrow_Network network{};
    Cirrow_MQTT_Client mqtt_client{};

    DeviceMessages::Client device_messages;
    DeviceStatus::Client device_status;
    DeviceStatus::OperationsManager operations_manager;

    Actions::ActionManager action_manager;
    Settings::SettingManager setting_manager;
    DataPolling::DataPollManager data_poll_manager;

    FileTransfer::DeltaSubscriber* delta_subscriber = nullptr;
    FileTransfer::FtShadowPublisher ft_publisher;
    FileTransfer::JobQueue job_queue;

    Notifications::Client notifications;
    // Device status (the unnamed shadow), then "orbisk_spaces", "orbisk_scenes", "orbisk_tag_sets".
    StatusPublisher status_publishers[4];

    Cirrow_Callbacks callbacks{};
    void* user_data = nullptr;
};

// The process-wide client, built when the library is loaded.
Client* global_client();

Cirrow_ResponseCode_t client_init(Client* client, const Cirrow_InitParams* params);
Cirrow_ResponseCode_t client_cleanup(Client* client);
Cirrow_ResponseCode_t client_provision_device(Client* client, const char* text, uint32_t length);
Cirrow_ResponseCode_t client_logical_device_association(Client* client);
Cirrow_ResponseCode_t client_execute_device_tasks(Client* client, const std::vector<std::string>& task_ids);
Cirrow_ResponseCode_t client_yield(Client* client);
Cirrow_ResponseCode_t client_set_callbacks(Client* client, const Cirrow_Callbacks* callbacks, void* user_data);

Cirrow_ResponseCode_t client_change_state(Client* client, ClientState expected, ClientState next);
Cirrow_ResponseCode_t client_select_app_client_data(Client* client, const char* user_pool_id, uint32_t length);
Cirrow_ResponseCode_t client_init_http_api_client(Client* client);
Cirrow_ResponseCode_t client_connect(Client* client);
Cirrow_ResponseCode_t client_disconnect(Client* client);
Cirrow_ResponseCode_t client_reauthenticate(Client* client);
Cirrow_ResponseCode_t client_request_shadow(Client* client);
Cirrow_ResponseCode_t client_register_device_status_operation(Client* client, const DeviceStatus::OperationType& type,
                                                              void (*callback)(int32_t code, void* user_data));
std::string client_mqtt_host(const Client* client);

// Hooks the authentication client calls.
void client_auth_callback(int32_t code, int32_t auth_state, void* context);
int32_t client_store_credentials_hook(const Cirrow_StoredCredentials* credentials, void* context);

// The data-poll manager's callbacks: each records the request with the
// operations manager, then tells the engine.
void client_poll_generic_callback(DataPolling::PolledDataType type, DeviceStatus::DataIs data_is, void* context);
void client_poll_log_callback(uint32_t line_count, DeviceStatus::DataIs data_is, void* context);
void client_poll_dmx_output_callback(const DMXUniverseKey& universe, DeviceStatus::DataIs data_is, void* context);

// The file-transfer glue between the shadow documents, the job queue and the
// engine's slots 30 to 34.
void client_job_processor_callback(const FileTransfer::JobMap& jobs, void* context);
const FileTransfer::JobMap* client_ft_current_map(void* context);
FileTransfer::JobQueueCallbacks client_job_queue_callbacks(Client* client);
void client_fetch_file_transfer_jobs(Client* client, const char* document);

// The domain suffix of the public service endpoints that ends the MQTT host name.
extern const char* const kEndpointDomainSuffix;

} // namespace Cirrow
