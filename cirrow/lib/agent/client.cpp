#include "agent/client.h"

#include "agent/status_update.h"

#include "core/encoding.h"
#include "core/log.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/shadow.h"
#include "core/utils.h"
#include "core/wss.h"

#include <cstdlib>
#include <cstring>

namespace Cirrow {

const char* const kEndpointDomainSuffix = ".amazonaws.com";

namespace {

constexpr uint32_t kMqttCommandTimeoutMs = 2000;
constexpr uint16_t kMqttKeepAliveSecs = 60;
constexpr uint16_t kMqttPort = 443;
constexpr uint32_t kWssTimeoutMs = 2000;
constexpr uint32_t kWssReadTimeoutMs = 1000;
constexpr uint32_t kWssWriteTimeoutMs = 2000;
constexpr uint32_t kMqttYieldBudgetMs = 100;
constexpr uint32_t kShadowTimeoutSecs = 5;
constexpr uint32_t kDeviceMessageTimeoutSecs = 10;
const char* const kNamedShadows[] = {"orbisk_spaces", "orbisk_scenes", "orbisk_tag_sets"};

Client g_client;

void connection_changed(Client* client, int connected)
{
    if (client->callbacks.connection_changed)
        client->callbacks.connection_changed(connected, client->user_data);
}

void mqtt_disconnect_handler(Cirrow_MQTT_Client*, void* context)
{
    connection_changed(static_cast<Client*>(context), 0);
}

void free_app_client_data(Client* client)
{
    std::free(client->app_client_data);
    client->app_client_data = nullptr;
    client->app_client_data_count = 0;
    client->selected_app_client_data = nullptr;
}

// Exactly the given number of bytes, stopping early at a NUL, then a NUL.
void copy_property(char* field, const char* text, uint32_t length)
{
    uint32_t i = 0;
    for (; text && i < length && text[i] != '\0'; ++i)
        field[i] = text[i];
    field[i] = '\0';
}

void bind_auth_hooks(Client* client)
{
    client->auth.status_callback = client_auth_callback;
    client->auth.status_user_data = client;
    client->auth.provisioned_callback = client->callbacks.device_registered;
    client->auth.provisioned_user_data = client->user_data;
    client->auth.new_credentials_callback = client_store_credentials_hook;
    client->auth.new_credentials_user_data = client;
}

// The notifications client reports only with a context, so the client is that
// context and slot 22 gets the engine's user data, null or not.
void alert_outcome(int32_t code, void* context)
{
    auto* client = static_cast<Client*>(context);
    if (client->callbacks.alert_notified)
        client->callbacks.alert_notified(code, client->user_data);
}

void shadow_response_callback(int32_t action, int32_t status, const char* document, void* context)
{
    auto* client = static_cast<Client*>(context);
    if (!client || action != 0)
        return;
    if (status == 2)
        client_fetch_file_transfer_jobs(client, document);
    else if (status == 0 && client->state == Connected)
        client_request_shadow(client);
}

void logical_device_association_result(DeviceMessages::Response_t response, const rapidjson::Value& data,
                                       void* context)
{
    auto* client = static_cast<Client*>(context);
    if (!client->callbacks.logical_device_association_result)
        return;
    LogicalDeviceAssociationParams params;
    Cirrow_ResponseCode_t code = DeviceMessages::logical_device_association_handle_response(response, data, params);
    client->callbacks.logical_device_association_result(code, &params, client->user_data);
}

void execute_device_tasks_result(DeviceMessages::Response_t response, const rapidjson::Value& data, void* context)
{
    auto* client = static_cast<Client*>(context);
    if (!client->callbacks.execute_device_tasks_result)
        return;
    client->callbacks.execute_device_tasks_result(DeviceMessages::execute_device_tasks_handle_response(response, data),
                                                  client->user_data);
}

// Undoes a failed initialisation from step 4 on; leaves state 0.
Cirrow_ResponseCode_t fail_init(Client* client, Cirrow_ResponseCode_t code, bool auth_initialised,
                                bool http_api_initialised)
{
    free_app_client_data(client);
    FileTransfer::ft_shadow_publisher_reset(client->ft_publisher);
    FileTransfer::job_queue_destroy(client->job_queue);
    for (StatusPublisher& publisher : client->status_publishers)
        status_publisher_reset(publisher);
    if (auth_initialised)
        cirrow_auth_destroy(&client->auth);
    if (http_api_initialised)
        cirrow_http_api_client_destroy(&client->http_api_client);
    client->state = Uninitialised;
    return code;
}

} // namespace

Client* global_client()
{
    return &g_client;
}

Cirrow_ResponseCode_t client_change_state(Client* client, ClientState expected, ClientState next)
{
    if (client->state != expected)
        return CIRROW_CLIENT_STATE_MISMATCH;
    client->state = next;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_init(Client* client, const Cirrow_InitParams* params)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client->app_client_data = nullptr;
    if (!params)
        return CIRROW_ERROR_NULL_ARGUMENT;
    cirrow_http_api_init();
    if (params->app_client_data_count == 0 || !params->app_client_data)
        return CIRROW_ERROR_NULL_ARGUMENT;

    client->app_client_data =
        static_cast<Cirrow_AppClientData*>(std::calloc(params->app_client_data_count, sizeof(Cirrow_AppClientData)));
    if (!client->app_client_data)
        return fail_init(client, CIRROW_ERROR, false, false);
    client->app_client_data_count = params->app_client_data_count;
    client->selected_app_client_data = nullptr;
    Cirrow_ResponseCode_t rc = cirrow_parse_app_client_data_strings(client->app_client_data, params->app_client_data,
                                                                    params->app_client_data_count);
    if (rc != CIRROW_SUCCESS)
        return fail_init(client, rc, false, false);

    cirrow_wss_reset(&client->network);
    Actions::manager_reset(&client->action_manager);
    Settings::manager_reset(&client->setting_manager);
    DataPolling::manager_reset(&client->data_poll_manager);

    FileTransfer::ft_shadow_publisher_init(client->ft_publisher);
    rc = FileTransfer::job_queue_init(client->job_queue, client_job_queue_callbacks(client));
    if (rc != CIRROW_SUCCESS)
        return fail_init(client, rc, false, false);

    client->mqtt_disconnect_handler = mqtt_disconnect_handler;
    cirrow_reset_callbacks(&client->callbacks);
    client->user_data = nullptr;

    if (params->manufacturer_length > 31 || params->model_length > 31 || params->serial_number_length > 31 ||
        params->firmware_version_length > 63)
        return fail_init(client, CIRROW_ERROR_BUFFER_TOO_SHORT, false, false);
    copy_property(client->device_properties.manufacturer, params->manufacturer, params->manufacturer_length);
    copy_property(client->device_properties.model, params->model, params->model_length);
    copy_property(client->device_properties.serial_number, params->serial_number, params->serial_number_length);
    copy_property(client->device_properties.firmware_version, params->firmware_version,
                  params->firmware_version_length);

    if (!params->fingerprint_data && params->fingerprint_data_length != 0)
        return fail_init(client, CIRROW_ERROR_NULL_ARGUMENT, false, false);
    static const uint8_t kNothing = 0;
    uint8_t digest[32];
    char* fingerprint = client->device_properties.fingerprint;
    size_t fingerprint_length = sizeof(client->device_properties.fingerprint) - 1;
    if (!cirrow_sha256(params->fingerprint_data ? params->fingerprint_data : &kNothing,
                       params->fingerprint_data_length, digest) ||
        cirrow_base64_encode(digest, sizeof(digest), &fingerprint, &fingerprint_length) != 0)
        return fail_init(client, CIRROW_ERROR, false, false);

    if (DeviceMessages::client_init(&client->device_messages, &client->mqtt_client,
                                    client->device_properties.fingerprint) != CIRROW_SUCCESS)
        return fail_init(client, CIRROW_ERROR, false, false);
    DeviceStatus::client_set_device_messages_client(&client->device_status, &client->device_messages);
    DeviceStatus::operations_manager_set_device_status_client(&client->operations_manager, &client->device_status);
    Notifications::client_set_device_messages_client(&client->notifications, &client->device_messages);
    Notifications::client_set_callback(&client->notifications, alert_outcome, client);

    for (StatusPublisher& publisher : client->status_publishers)
        status_publisher_init(publisher);
    status_publisher_enable(client->status_publishers[0]);
    if (params->flags & CIRROW_FLAG_ORBISK_SCENES)
        status_publisher_enable(client->status_publishers[2]);
    if (params->flags & CIRROW_FLAG_ORBISK_SPACES)
        status_publisher_enable(client->status_publishers[1]);
    if (params->flags & CIRROW_FLAG_ORBISK_TAG_SETS)
        status_publisher_enable(client->status_publishers[3]);

    client->http_api_client_in_use = 0;
    rc = cirrow_auth_init(&client->auth, &client->device_properties);
    if (rc != CIRROW_SUCCESS)
        return fail_init(client, rc, false, false);
    bind_auth_hooks(client);

    bool http_api_initialised = false;
    if (params->stored_credentials && params->stored_credentials_length != 0) {
        Cirrow_StoredCredentials stored{};
        rc = cirrow_parse_stored_credentials(&stored, params->stored_credentials, params->stored_credentials_length);
        if (rc == CIRROW_SUCCESS)
            rc = client_select_app_client_data(client, stored.user_pool_id, stored.user_pool_id_len);
        if (rc == CIRROW_SUCCESS)
            rc = cirrow_auth_set_stored_credentials(&client->auth, &stored);
        if (rc == CIRROW_SUCCESS) {
            rc = client_init_http_api_client(client);
            http_api_initialised = rc == CIRROW_SUCCESS;
        }
        if (rc != CIRROW_SUCCESS)
            return fail_init(client, rc, true, http_api_initialised);
        client->state = Authenticating;
    } else {
        client->state = Idle;
    }

    Cirrow_MQTT_InitParams mqtt_params{};
    mqtt_params.enable_auto_reconnect = 1;
    mqtt_params.command_timeout_ms = kMqttCommandTimeoutMs;
    mqtt_params.disconnect_handler = client->mqtt_disconnect_handler;
    mqtt_params.disconnect_handler_data = client;
    rc = cirrow_mqtt_init(&client->mqtt_client, &mqtt_params, &client->network);
    if (rc != CIRROW_SUCCESS)
        return fail_init(client, rc, true, http_api_initialised);
    if (!client->delta_subscriber)
        client->delta_subscriber = FileTransfer::delta_subscriber_create();
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_set_callbacks(Client* client, const Cirrow_Callbacks* callbacks, void* user_data)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (!callbacks)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client->callbacks = *callbacks;
    client->user_data = user_data;
    bind_auth_hooks(client);
    const Cirrow_Callbacks& cb = client->callbacks;
    const StatusPublisherCallback publisher_slots[] = {cb.status_published, cb.orbisk_spaces_published,
                                                       cb.orbisk_scenes_published, cb.orbisk_tag_sets_published};
    for (int i = 0; i < 4; ++i)
        status_publisher_set_callback(client->status_publishers[i], publisher_slots[i], user_data);
    Notifications::client_set_callback(&client->notifications, alert_outcome, client);
    using namespace DeviceStatus;
    const std::pair<const OperationType*, void (*)(int32_t, void*)> registrations[] = {
        {&Types::TriggersSet, cb.triggers_set},
        {&Types::TimelinesSet, cb.timelines_set},
        {&Types::TimelinesUpdate, cb.timelines_updated},
        {&Types::FixtureGroupsSet, cb.fixture_groups_set},
        {&Types::FixtureGroupsUpdate, cb.fixture_groups_updated},
        {&Types::StaticScenesSet, cb.static_scenes_set},
        {&Types::StaticScenesUpdate, cb.static_scenes_updated},
        {&Types::PatchSet, cb.patch_set},
        {&Types::DMXOutputSet, cb.dmx_output_set},
        {&Types::LogMessagesSet, cb.log_messages_set},
        {&Types::IOModulesSet, cb.io_modules_set},
        {&Types::IOModulesUpdate, cb.io_modules_updated},
        {&Types::ZonesSet, cb.zones_set},
        {&Types::ZonesUpdate, cb.zones_updated},
        {&Types::SnapshotsSet, cb.snapshots_set},
        {&Types::SnapshotsUpdate, cb.snapshots_updated},
        {&Types::RemoteDevicesSet, cb.remote_devices_set},
        {&Types::RemoteDevicesUpdate, cb.remote_devices_updated},
        {&Types::UnjoinedRemoteDevicesSet, cb.unjoined_remote_devices_set},
        // The version-2 timeline operations share the timeline types.
        {&Types::TimelinesSet, cb.timelines_set},
        {&Types::TimelinesUpdate, cb.timelines_updated},
    };
    for (const auto& registration : registrations)
        client_register_device_status_operation(client, *registration.first, registration.second);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_register_device_status_operation(Client* client, const DeviceStatus::OperationType& type,
                                                              void (*callback)(int32_t code, void* user_data))
{
    return DeviceStatus::operations_manager_register_operation(&client->operations_manager, type, callback,
                                                               client->user_data);
}

Cirrow_ResponseCode_t client_select_app_client_data(Client* client, const char* user_pool_id, uint32_t length)
{
    if (!user_pool_id)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (client->selected_app_client_data) {
        if (client->state != Idle)
            return CIRROW_CLIENT_STATE_MISMATCH;
        cirrow_auth_set_app_client_data(&client->auth, nullptr);
        cirrow_http_api_client_destroy(&client->http_api_client);
        client->selected_app_client_data = nullptr;
    }
    for (uint32_t i = 0; i < client->app_client_data_count; ++i) {
        Cirrow_AppClientData* entry = &client->app_client_data[i];
        if (std::strlen(entry->user_pool_id) == length && std::memcmp(entry->user_pool_id, user_pool_id, length) == 0) {
            client->selected_app_client_data = entry;
            return cirrow_auth_set_app_client_data(&client->auth, entry);
        }
    }
    return CIRROW_ERROR;
}

Cirrow_ResponseCode_t client_init_http_api_client(Client* client)
{
    const char* host = cirrow_auth_get_cirrow_api_host(&client->auth);
    if (!host)
        return CIRROW_ERROR;
    client->http_api_client_in_use = 0;
    Cirrow_HTTP_API_ClientParams params{};
    params.tx_buffer = client->response_buffer;
    params.tx_size = sizeof(client->response_buffer);
    params.rx_buffer = client->response_buffer;
    params.rx_size = sizeof(client->response_buffer);
    params.api_host = host;
    return cirrow_http_api_client_init(&client->http_api_client, &params);
}

Cirrow_ResponseCode_t client_cleanup(Client* client)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client_disconnect(client);
    cirrow_mqtt_cleanup(&client->mqtt_client);
    client->state = Uninitialised;
    cirrow_auth_destroy(&client->auth);
    cirrow_http_api_client_destroy(&client->http_api_client);
    cirrow_reset_device_properties(&client->device_properties);
    client->mqtt_host.clear();
    client->mqtt_disconnect_handler = nullptr;
    cirrow_reset_callbacks(&client->callbacks);
    client->user_data = nullptr;
    FileTransfer::delta_subscriber_destroy(&client->delta_subscriber);
    FileTransfer::ft_shadow_publisher_reset(client->ft_publisher);
    FileTransfer::job_queue_destroy(client->job_queue);
    for (StatusPublisher& publisher : client->status_publishers)
        status_publisher_reset(publisher);
    free_app_client_data(client);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_provision_device(Client* client, const char* text, uint32_t length)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (!text)
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_ProvisioningParams params{};
    Cirrow_ResponseCode_t rc = cirrow_http_api_parse_provisioning_string(&params, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (client->state > Authenticated)
        client_disconnect(client);
    else if (client->state == Authenticating || client->state == Authenticated)
        client->state = Idle;
    bool selected = false;
    if (cirrow_auth_get_state(&client->auth) == 0 ||
        cirrow_auth_match_user_pool_id(&client->auth, params.user_pool_id, params.user_pool_id_len) != 1 ||
        cirrow_auth_match_cirrow_api_host(&client->auth, params.cirrow_api_host, params.cirrow_api_host_len) != 1) {
        rc = client_select_app_client_data(client, params.user_pool_id, params.user_pool_id_len);
        if (rc != CIRROW_SUCCESS)
            return rc;
        selected = true;
    }
    client->state = Authenticating;
    Cirrow_ResponseCode_t begin = cirrow_auth_begin_provisioning(&client->auth, &params);
    if (selected) {
        rc = client_init_http_api_client(client);
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
    if (begin != CIRROW_SUCCESS)
        cirrow_auth_restart(&client->auth);
    return begin;
}

Cirrow_ResponseCode_t client_logical_device_association(Client* client)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return DeviceMessages::logical_device_association_publish(&client->device_messages,
                                                              logical_device_association_result, client,
                                                              kDeviceMessageTimeoutSecs);
}

Cirrow_ResponseCode_t client_execute_device_tasks(Client* client, const std::vector<std::string>& task_ids)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return DeviceMessages::execute_device_tasks_publish(&client->device_messages, task_ids,
                                                        execute_device_tasks_result, client,
                                                        kDeviceMessageTimeoutSecs);
}

void client_auth_callback(int32_t code, int32_t auth_state, void* context)
{
    auto* client = static_cast<Client*>(context);
    if (!client)
        return;
    if (code == CIRROW_SUCCESS) {
        if (auth_state == 14)
            client_change_state(client, Authenticating, Authenticated);
        return;
    }
    if (auth_state == 0 || auth_state == 1)
        return;
    if (code == CIRROW_AUTH_CONNECTION_STRING_REJECTED && auth_state == 2) {
        client_change_state(client, Authenticating, Idle);
        if (client->callbacks.provisioning_failed)
            client->callbacks.provisioning_failed(CIRROW_ERROR_PROVISIONING_STRING_EXPIRED, client->user_data);
        return;
    }
    cirrow_auth_restart(&client->auth);
}

int32_t client_store_credentials_hook(const Cirrow_StoredCredentials* credentials, void* context)
{
    auto* client = static_cast<Client*>(context);
    if (!client || !client->callbacks.store_credentials)
        return CIRROW_SUCCESS;
    int32_t length = cirrow_stored_credentials_length(credentials);
    if (length < 0)
        return CIRROW_ERROR;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    uint32_t written = 0;
    Cirrow_ResponseCode_t rc =
        cirrow_write_stored_credentials(text.data(), static_cast<uint32_t>(text.size()), &written, credentials);
    if (rc != CIRROW_SUCCESS)
        return rc;
    int stored = client->callbacks.store_credentials(text.data(), written, client->user_data);
    return stored == 0 ? CIRROW_SUCCESS : CIRROW_AUTH_CREDENTIALS_CALLBACK_FAILED;
}

Cirrow_ResponseCode_t client_request_shadow(Client* client)
{
    return cirrow_shadow_get(cirrow_shadow_get_unnamed_shadow(), shadow_response_callback, client, kShadowTimeoutSecs);
}

std::string client_mqtt_host(const Client* client)
{
    std::string host = client->selected_app_client_data ? client->selected_app_client_data->iot_endpoint_prefix : "";
    return host + ".iot." + client->auth.session.region + kEndpointDomainSuffix;
}

Cirrow_ResponseCode_t client_connect(Client* client)
{
    const ClientState before = client->state;
    Cirrow_ResponseCode_t rc = client_change_state(client, before, Connecting);
    if (rc != CIRROW_SUCCESS)
        return rc;
    client->mqtt_host = client_mqtt_host(client);

    Cirrow_WSS_ConnectParams wss{};
    wss.host = client->mqtt_host.c_str();
    wss.port = kMqttPort;
    wss.connect_timeout_ms = kWssTimeoutMs;
    wss.read_timeout_ms = kWssReadTimeoutMs;
    wss.write_timeout_ms = kWssWriteTimeoutMs;
    wss.region = client->auth.session.region;
    wss.access_key_id = client->auth.session.access_key_id;
    wss.secret_access_key = client->auth.session.secret_access_key;
    wss.session_token = client->auth.session.session_token;
    if (cirrow_wss_init(&client->network, &wss) != 0) {
        client_change_state(client, Connecting, before);
        return CIRROW_ERROR;
    }

    const char* thing_name = client->auth.credentials.thing_name;
    Cirrow_MQTT_ConnectParams connect{};
    std::memcpy(connect.struct_id, "MQTC", 4);
    connect.mqtt_version = CIRROW_MQTT_VERSION_3_1_1;
    connect.client_id = thing_name;
    connect.client_id_len = static_cast<uint16_t>(std::strlen(thing_name));
    connect.keep_alive_interval_secs = kMqttKeepAliveSecs;
    connect.clean_session = 1;
    connect.will_flag = 0;
    rc = cirrow_mqtt_reset_connection(&client->mqtt_client);
    if (rc == CIRROW_SUCCESS)
        rc = cirrow_mqtt_connect(&client->mqtt_client, &connect);
    if (rc != CIRROW_SUCCESS) {
        cirrow_wss_destroy(&client->network);
        client_change_state(client, Connecting, before);
        return rc;
    }
    return client_change_state(client, Connecting, Connected);
}

Cirrow_ResponseCode_t client_reauthenticate(Client* client)
{
    if (client->state > Authenticated)
        client_disconnect(client);
    Cirrow_ResponseCode_t rc = client_change_state(client, client->state, Authenticating);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return cirrow_auth_restart(&client->auth);
}

Cirrow_ResponseCode_t client_disconnect(Client* client)
{
    client_change_state(client, client->state, Disconnecting);
    if (client->delta_subscriber)
        FileTransfer::delta_subscriber_cleanup(client->delta_subscriber);
    cirrow_shadow_cleanup();
    Actions::manager_cleanup(&client->action_manager);
    Settings::manager_cleanup(&client->setting_manager);
    DataPolling::manager_cleanup(&client->data_poll_manager);
    DeviceMessages::client_reset(&client->device_messages);
    Notifications::client_reset(&client->notifications);
    DeviceStatus::client_reset(&client->device_status);
    // The responses of requests in flight are gone with the connection.
    DeviceStatus::operations_manager_requeue_in_flight(&client->operations_manager);
    Cirrow_ResponseCode_t rc = cirrow_mqtt_disconnect(&client->mqtt_client);
    cirrow_wss_destroy(&client->network);
    cirrow_http_api_client_disconnect(&client->http_api_client);
    client->http_api_client_in_use = 0;
    connection_changed(client, 0);
    Cirrow_ResponseCode_t state_rc = client_change_state(client, Disconnecting, Idle);
    return rc != CIRROW_SUCCESS ? rc : state_rc;
}

namespace {

// Only after a read cycle has found the link up: a shadow update sent into a
// link that has just died makes the MQTT client try to reconnect at once,
// before the broker is back, and give up the session.
void update_status_publishers(Client* client)
{
    for (StatusPublisher& publisher : client->status_publishers) {
        Status::set_version(publisher.dom);
        status_publisher_update(publisher);
    }
}

void resume_status_publishers(Client* client)
{
    // After an automatic reconnection as after a full one, so that a parked
    // file-transfer report goes out.
    FileTransfer::ft_shadow_publisher_on_reconnection(client->ft_publisher);
    for (StatusPublisher& publisher : client->status_publishers)
        status_publisher_on_reconnection(publisher);
}

// Everything that runs once the MQTT session is up (state 3 pump).
Cirrow_ResponseCode_t connect_and_subscribe(Client* client)
{
    if (cirrow_auth_access_key_valid(&client->auth) != 1)
        return client_reauthenticate(client);
    Cirrow_ResponseCode_t rc = client_connect(client);
    if (rc == CIRROW_ERROR_NOT_AUTHORIZED)
        return client_reauthenticate(client);
    if (rc != CIRROW_SUCCESS)
        return rc;

    const char* thing_name = client->auth.credentials.thing_name;
    if (cirrow_shadow_init(&client->mqtt_client, thing_name) == CIRROW_SUCCESS) {
        for (int i = 0; i < 3; ++i)
            status_publisher_set_named_shadow(client->status_publishers[i + 1],
                                              cirrow_shadow_register_named_shadow(kNamedShadows[i]));
    }
    if (client->delta_subscriber &&
        FileTransfer::delta_subscriber_init(client->delta_subscriber, thing_name, client_ft_current_map, client,
                                            FileTransfer::parse_ft_json_object, client_job_processor_callback,
                                            client) == CIRROW_SUCCESS)
        FileTransfer::delta_subscriber_subscribe(client->delta_subscriber, &client->mqtt_client);
    if (cirrow_auth_get_cirrow_api_host(&client->auth)) {
        FileTransfer::JobExecutorSignerParams signer;
        signer.cognito_identity = client->auth.session.identity_id;
        signer.host = cirrow_auth_get_cirrow_api_host(&client->auth);
        signer.fingerprint = client->device_properties.fingerprint;
        FileTransfer::job_queue_update_signer_credentials(client->job_queue, signer);
        DeviceMessages::client_update_credentials(&client->device_messages, client->auth.session.identity_id,
                                                  cirrow_auth_get_cirrow_api_host(&client->auth), thing_name);
    }
    if (Actions::manager_init(&client->action_manager, thing_name, &client->callbacks.actions, &client->user_data) ==
        CIRROW_SUCCESS)
        Actions::manager_start(&client->action_manager, &client->mqtt_client);
    if (Settings::manager_init(&client->setting_manager, thing_name, &client->callbacks.settings,
                               &client->user_data) == CIRROW_SUCCESS)
        Settings::manager_start(&client->setting_manager, &client->mqtt_client);
    DataPolling::DataPollCallbacks poll_callbacks;
    poll_callbacks.generic = client_poll_generic_callback;
    poll_callbacks.log = client_poll_log_callback;
    poll_callbacks.dmx_output = client_poll_dmx_output_callback;
    if (DataPolling::manager_init(&client->data_poll_manager, thing_name, poll_callbacks, client) == CIRROW_SUCCESS)
        DataPolling::manager_subscribe(&client->data_poll_manager, &client->mqtt_client);

    rc = client_request_shadow(client);
    resume_status_publishers(client);
    connection_changed(client, 1);
    return rc;
}

Cirrow_ResponseCode_t running_pump(Client* client)
{
    Notifications::client_yield(&client->notifications);
    if (client->http_api_client_in_use)
        cirrow_http_api_client_yield(&client->http_api_client);
    const bool transferring = FileTransfer::job_queue_has_work(client->job_queue);
    if (transferring)
        FileTransfer::job_queue_yield(client->job_queue);
    cirrow_shadow_yield();
    DeviceMessages::client_yield(&client->device_messages);
    Cirrow_ResponseCode_t rc = cirrow_mqtt_yield(&client->mqtt_client, kMqttYieldBudgetMs, transferring ? 0 : 1);
    switch (rc) {
    case CIRROW_SUCCESS:
        update_status_publishers(client);
        FileTransfer::ft_shadow_publisher_yield(client->ft_publisher);
        DataPolling::manager_yield(&client->data_poll_manager);
        return DeviceStatus::operations_manager_yield(&client->operations_manager);
    case CIRROW_NETWORK_RECONNECTED: {
        Cirrow_ResponseCode_t shadow = client_request_shadow(client);
        resume_status_publishers(client);
        connection_changed(client, 1);
        return shadow != CIRROW_SUCCESS ? shadow : CIRROW_NETWORK_RECONNECTED;
    }
    case CIRROW_NETWORK_RECONNECTING:
        return CIRROW_NETWORK_RECONNECTING;
    case CIRROW_ERROR_NOT_AUTHORIZED:
        return client_reauthenticate(client);
    default:
        client_disconnect(client);
        return client_change_state(client, Idle, Authenticated);
    }
}

} // namespace

Cirrow_ResponseCode_t client_yield(Client* client)
{
    if (!client)
        return CIRROW_ERROR_NULL_ARGUMENT;
    switch (client->state) {
    case Authenticating:
        return cirrow_auth_yield(&client->auth);
    case Authenticated:
        return connect_and_subscribe(client);
    case Connected:
        return running_pump(client);
    default:
        return CIRROW_SUCCESS;
    }
}

void client_poll_generic_callback(DataPolling::PolledDataType type, DeviceStatus::DataIs data_is, void* context)
{
    auto* client = static_cast<Client*>(context);
    DeviceStatus::operations_manager_poll_operation(
        &client->operations_manager, DeviceStatus::operation_type_from_polled_data_type(type), data_is, "");
    if (client->callbacks.data_polled)
        client->callbacks.data_polled(type, client->user_data);
}

void client_poll_log_callback(uint32_t line_count, DeviceStatus::DataIs data_is, void* context)
{
    auto* client = static_cast<Client*>(context);
    DeviceStatus::operations_manager_poll_operation(
        &client->operations_manager, DeviceStatus::operation_type_from_polled_data_type(DataPolling::PolledLogMessages),
        data_is, "");
    if (client->callbacks.log_messages_polled)
        client->callbacks.log_messages_polled(line_count, client->user_data);
}

void client_poll_dmx_output_callback(const DMXUniverseKey& universe, DeviceStatus::DataIs data_is, void* context)
{
    auto* client = static_cast<Client*>(context);
    DeviceStatus::operations_manager_poll_operation(
        &client->operations_manager, DeviceStatus::operation_type_from_polled_data_type(DataPolling::PolledDmxOutput),
        data_is, DeviceStatus::dmx_output_data_key_for_universe(universe));
    if (client->callbacks.dmx_output_polled)
        client->callbacks.dmx_output_polled(&universe, client->user_data);
}

} // namespace Cirrow
