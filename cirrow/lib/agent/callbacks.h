#pragma once

#include "agent/action_types.h"
#include "agent/data_poll_types.h"
#include "agent/setting_callbacks.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Cirrow {

struct LogicalDeviceAssociationParams {
    std::string company_id;
    std::string company_name;
    std::string company_origin;
    std::string company_subdomain;
    std::string project_id;
    std::string project_name;
    std::string logical_device_id;
    std::string logical_device_name;
};

} // namespace Cirrow

// The engine's callback table: 92 slots whose order is the engine's ABI.
struct Cirrow_Callbacks {
    void (*connection_changed)(int connected, void* user_data);                       // 0
    void (*device_registered)(void* user_data);                                       // 1
    void (*provisioning_failed)(int32_t code, void* user_data);                       // 2
    int (*store_credentials)(const char* text, uint32_t length, void* user_data);     // 3
    void (*status_published)(int32_t code, void* user_data);                          // 4
    void (*orbisk_spaces_published)(int32_t code, void* user_data);                   // 5
    void (*orbisk_scenes_published)(int32_t code, void* user_data);                   // 6
    void (*orbisk_tag_sets_published)(int32_t code, void* user_data);                 // 7
    void (*logical_device_association_result)(int32_t code, const Cirrow::LogicalDeviceAssociationParams* params,
                                              void* user_data);                       // 8
    void (*execute_device_tasks_result)(int32_t code, void* user_data);               // 9
    void (*triggers_set)(int32_t code, void* user_data);                              // 10
    void (*timelines_set)(int32_t code, void* user_data);                             // 11
    void (*timelines_updated)(int32_t code, void* user_data);                         // 12
    void (*fixture_groups_set)(int32_t code, void* user_data);                        // 13
    void (*fixture_groups_updated)(int32_t code, void* user_data);                    // 14
    void (*static_scenes_set)(int32_t code, void* user_data);                         // 15
    void (*static_scenes_updated)(int32_t code, void* user_data);                     // 16
    void (*patch_set)(int32_t code, void* user_data);                                 // 17
    void (*dmx_output_set)(int32_t code, void* user_data);                            // 18
    void (*log_messages_set)(int32_t code, void* user_data);                          // 19
    void (*io_modules_set)(int32_t code, void* user_data);                            // 20
    void (*io_modules_updated)(int32_t code, void* user_data);                        // 21
    void (*alert_notified)(int32_t code, void* user_data);                            // 22
    void (*zones_set)(int32_t code, void* user_data);                                 // 23
    void (*zones_updated)(int32_t code, void* user_data);                             // 24
    void (*snapshots_set)(int32_t code, void* user_data);                             // 25
    void (*snapshots_updated)(int32_t code, void* user_data);                         // 26
    void (*remote_devices_set)(int32_t code, void* user_data);                        // 27
    void (*remote_devices_updated)(int32_t code, void* user_data);                    // 28
    void (*unjoined_remote_devices_set)(int32_t code, void* user_data);               // 29
    FILE* (*open_transfer_file)(const char* job_id, uint32_t total_size, void* user_data);  // 30
    FILE* (*reopen_transfer_file)(const char* job_id, void* user_data);               // 31
    void (*transfer_file_complete)(const char* job_id, FILE* file, void* user_data);  // 32
    void (*transfer_job_finished)(const char* job_id, FILE* file, int32_t code, void* user_data);  // 33
    void (*transfer_progress)(FILE* file, void* user_data);                           // 34
    Cirrow::Actions::ActionCallbacks actions;                                         // 35-69
    Cirrow::Settings::SettingCallbacks settings;                                      // 70-88
    void (*data_polled)(Cirrow::DataPolling::PolledDataType type, void* user_data);   // 89
    void (*log_messages_polled)(uint32_t line_count, void* user_data);                // 90
    void (*dmx_output_polled)(const Cirrow::DMXUniverseKey* universe, void* user_data);  // 91
};

static_assert(sizeof(Cirrow_Callbacks) == 92 * sizeof(void (*)()), "Cirrow_Callbacks has 92 slots");

void cirrow_reset_callbacks(Cirrow_Callbacks* callbacks);
