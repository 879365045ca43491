#pragma once

#include "agent/core_api.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Cirrow {

namespace Actions {
struct PercentLevel;
}

// Member readers: on any failure the output is left as it was.
Cirrow_ResponseCode_t read_uint_member(const rapidjson::Value& object, const char* name, uint32_t& out);
Cirrow_ResponseCode_t read_double_member(const rapidjson::Value& object, const char* name, double& out);
Cirrow_ResponseCode_t read_bool_member(const rapidjson::Value& object, const char* name, bool& out);
Cirrow_ResponseCode_t read_string_member(const rapidjson::Value& object, const char* name, std::string& out);
Cirrow_ResponseCode_t read_uint_array_member(const rapidjson::Value& object, const char* name, std::vector<uint32_t>& out);
Cirrow_ResponseCode_t read_percent_member(const rapidjson::Value& object, const char* name, Actions::PercentLevel& out);

namespace Utils {

Cirrow_ResponseCode_t rapidjson_parse_array_member(const rapidjson::Value& object, const char* name, std::list<uint32_t>& out);
Cirrow_ResponseCode_t rapidjson_find_object_member(const rapidjson::Value& object, const char* name,
                                                   const rapidjson::Value** out);

inline rapidjson::Value::ConstValueIterator begin(const rapidjson::Value& array) { return array.Begin(); }
inline rapidjson::Value::ConstValueIterator end(const rapidjson::Value& array) { return array.End(); }

} // namespace Utils
} // namespace Cirrow
