#pragma once

// The record a controller engine hands to cirrow_init, for one test device.

#include "agent/cirrow.h"

namespace agent_test {

inline Cirrow_InitParams device_init_params(const char* const* app_client_data, uint32_t count)
{
    Cirrow_InitParams p{};
    p.app_client_data = app_client_data;
    p.app_client_data_count = count;
    p.manufacturer = "Tirnel";
    p.manufacturer_length = 6;
    p.model = "LC-1";
    p.model_length = 4;
    p.serial_number = "SN0001";
    p.serial_number_length = 6;
    p.fingerprint_data = reinterpret_cast<const uint8_t*>("board-id");
    p.fingerprint_data_length = 8;
    p.firmware_version = "2.4.0";
    p.firmware_version_length = 5;
    return p;
}

} // namespace agent_test
