#include "agent/json_utils.h"

#include "agent/action_types.h"

#include <cmath>
#include <limits>

namespace Cirrow {

namespace {

// Looks a member up; the code tells why there is none.
Cirrow_ResponseCode_t find_member(const rapidjson::Value& object, const char* name, const rapidjson::Value*& member)
{
    if (!object.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto it = object.FindMember(name);
    if (it == object.MemberEnd())
        return CIRROW_JSON_KEY_NOT_FOUND;
    member = &it->value;
    return CIRROW_SUCCESS;
}

template <typename Container>
Cirrow_ResponseCode_t read_uints(const rapidjson::Value& object, const char* name, Container& out)
{
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (!member->IsArray())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    Container values;
    for (const auto& element : member->GetArray()) {
        if (!element.IsUint())
            return CIRROW_JSON_INVALID_TYPE;
        values.push_back(element.GetUint());
    }
    out.insert(out.end(), values.begin(), values.end());
    return CIRROW_SUCCESS;
}

} // namespace

Cirrow_ResponseCode_t read_uint_member(const rapidjson::Value& object, const char* name, uint32_t& out)
{
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (!member->IsUint())
        return CIRROW_JSON_INVALID_TYPE;
    out = member->GetUint();
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t read_double_member(const rapidjson::Value& object, const char* name, double& out)
{
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc != CIRROW_SUCCESS)
        return rc;
    // Only a number written with a fraction or an exponent is a real.
    if (!member->IsDouble())
        return CIRROW_JSON_INVALID_TYPE;
    out = member->GetDouble();
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t read_bool_member(const rapidjson::Value& object, const char* name, bool& out)
{
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (!member->IsBool())
        return CIRROW_JSON_INVALID_TYPE;
    out = member->GetBool();
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t read_string_member(const rapidjson::Value& object, const char* name, std::string& out)
{
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (!member->IsString())
        return CIRROW_JSON_INVALID_TYPE;
    out.assign(member->GetString(), member->GetStringLength());
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t read_uint_array_member(const rapidjson::Value& object, const char* name, std::vector<uint32_t>& out)
{
    return read_uints(object, name, out);
}

Cirrow_ResponseCode_t read_percent_member(const rapidjson::Value& object, const char* name, Actions::PercentLevel& out)
{
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc == CIRROW_JSON_KEY_NOT_FOUND)
        return CIRROW_SUCCESS;
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (!member->IsDouble())
        return CIRROW_JSON_INVALID_TYPE;
    double value = member->GetDouble();
    if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        return CIRROW_JSON_INVALID_TYPE;
    float percent = static_cast<float>(value);
    if (percent < 0.0f || percent > 100.0f)
        return CIRROW_JSON_INVALID_TYPE;
    out.present = true;
    out.level = static_cast<uint8_t>(std::lround(percent / 100.0f * 255.0f));
    return CIRROW_SUCCESS;
}

namespace Utils {

Cirrow_ResponseCode_t rapidjson_parse_array_member(const rapidjson::Value& object, const char* name, std::list<uint32_t>& out)
{
    return read_uints(object, name, out);
}

Cirrow_ResponseCode_t rapidjson_find_object_member(const rapidjson::Value& object, const char* name,
                                                   const rapidjson::Value** out)
{
    if (!out)
        return CIRROW_ERROR_NULL_ARGUMENT;
    const rapidjson::Value* member = nullptr;
    Cirrow_ResponseCode_t rc = find_member(object, name, member);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (!member->IsObject())
        return CIRROW_JSON_KEY_NOT_FOUND;
    *out = member;
    return CIRROW_SUCCESS;
}

} // namespace Utils
} // namespace Cirrow
