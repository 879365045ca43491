#pragma once

// The agent's exported interface, called by the controller engine from the one
// thread that pumps it.

#include "agent/callbacks.h"
#include "core/response_code.h"

#include <cstdint>
#include <string>
#include <vector>

struct Cirrow_InitParams {
    const char* stored_credentials;
    uint32_t stored_credentials_length;
    const char* const* app_client_data;
    uint32_t app_client_data_count;
    uint32_t reserved[2];
    const char* manufacturer;
    uint32_t manufacturer_length;
    const char* model;
    uint32_t model_length;
    const char* serial_number;
    uint32_t serial_number_length;
    const uint8_t* fingerprint_data;
    uint32_t fingerprint_data_length;
    const char* firmware_version;
    uint32_t firmware_version_length;
    uint32_t flags;
};

enum : uint32_t {
    CIRROW_FLAG_ORBISK_SPACES = 1u << 0,
    CIRROW_FLAG_ORBISK_SCENES = 1u << 1,
    CIRROW_FLAG_ORBISK_TAG_SETS = 1u << 2,
};

namespace Cirrow {

enum ClientState : int32_t {
    Uninitialised = 0,
    Idle = 1,
    Authenticating = 2,
    Authenticated = 3,
    Connecting = 4,
    Connected = 5,
    Disconnecting = 6,
};

enum LogLevel : int32_t { LogNone = 0, LogError = 2, LogWarning = 3, LogInfo = 4, LogDebug = 5, LogTrace = 6 };

} // namespace Cirrow

using Cirrow_DebugLogCallback = void (*)(Cirrow::LogLevel level, const char* text, void* user_data);

Cirrow_ResponseCode_t cirrow_init(const Cirrow_InitParams* params);
Cirrow_ResponseCode_t cirrow_cleanup();
Cirrow_ResponseCode_t cirrow_provision_device(const char* text, uint32_t length);
Cirrow_ResponseCode_t cirrow_logical_device_association();
Cirrow_ResponseCode_t cirrow_execute_device_tasks(const std::vector<std::string>& task_ids);
Cirrow_ResponseCode_t cirrow_yield();
Cirrow_ResponseCode_t cirrow_set_callbacks(const Cirrow_Callbacks* callbacks, void* user_data);
void cirrow_set_debug_log_callback(Cirrow_DebugLogCallback callback, void* user_data);
Cirrow::LogLevel cirrow_get_log_level();
void cirrow_set_log_level(Cirrow::LogLevel level);
