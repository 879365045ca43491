#pragma once

#include "agent/core_api.h"
#include "agent/status_json.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Cirrow {

// One shadow's status in three documents: what the cloud last got (current),
// the complete status with unsent changes (new), and those changes (delta).
// The selector says which of the two documents is current.
struct StatusDom
{
    static constexpr size_t kChunkSize = 65536;

    uint8_t selector = 1;
    rapidjson::Value documents[2];
    rapidjson::Value delta;
    std::unique_ptr<Utils::PoolAllocator> pools[2];
    // Applying records leaves superseded copies in the pools until the next
    // publish; while nothing is published a pool is rebuilt from its live
    // documents once it outgrows these marks.
    size_t compact_at[2] = {0, 0};

    StatusDom();
    StatusDom(const StatusDom &) = delete;
    StatusDom &operator=(const StatusDom &) = delete;
};

void status_dom_init(StatusDom &store);
void status_dom_reset(StatusDom &store);
bool status_dom_has_update(const StatusDom &store);
const rapidjson::Value &status_dom_get_current_value(const StatusDom &store, const char *key);
bool status_dom_current_has_key(const StatusDom &store, const char *key);
rapidjson::Value status_dom_copy_new_value(StatusDom &store, const char *key);
rapidjson::Value status_dom_copy_delta_value(StatusDom &store, const char *key);
Cirrow_ResponseCode_t update_status_dom(StatusDom &store, const char *key, rapidjson::Value &new_value,
                                        rapidjson::Value &delta_value);
std::string generate_status_shadow_update(StatusDom &store);

const rapidjson::Value &status_dom_current(const StatusDom &store);
const rapidjson::Value &status_dom_new(const StatusDom &store);
Utils::PoolAllocator &status_dom_new_allocator(StatusDom &store);
Utils::PoolAllocator &status_dom_delta_allocator(StatusDom &store);
// Bytes the two pools hold, for watching the documents' memory.
size_t status_dom_pool_capacity(const StatusDom &store);

namespace Shadow {
void add_client_token(rapidjson::Value &object, Utils::PoolAllocator &allocator);
}

} // namespace Cirrow
