#pragma once

// JSON helpers of the status documents: upserting members and comparing a
// member with a record's value.

#include "agent/core_api.h"
#include "agent/json_utils.h"

#include "core/json.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace Cirrow {
namespace Utils {

using PoolAllocator = rapidjson::MemoryPoolAllocator<>;

// Makes `object` an object when it is not; the value is moved (left null).
void rapidjson_upsert_value_in_object(const char *name, rapidjson::Value &value, rapidjson::Value &object,
                                      PoolAllocator &allocator);

// -5 not an object; 404 missing; 403 other type; 401 equal; 402 not equal.
Cirrow_ResponseCode_t rapidjson_uint64_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                        uint64_t value);
Cirrow_ResponseCode_t rapidjson_bool_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                      bool value);
Cirrow_ResponseCode_t rapidjson_string_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                        const std::string &value);
Cirrow_ResponseCode_t rapidjson_float_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                       float value);
Cirrow_ResponseCode_t rapidjson_double_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                        double value);

rapidjson::Value rapidjson_string_value(const std::string &text, PoolAllocator &allocator);
rapidjson::Value rapidjson_string_ref(const char *text);

Cirrow_ResponseCode_t json_extract_string_from_document(Cirrow_JSON_ParseCtx_t *ctx, const char *text,
                                                        const char *key, int32_t token_count,
                                                        std::string &out);

} // namespace Utils
} // namespace Cirrow
