#include "agent/status_json.h"

#include <cmath>
#include <cstring>

namespace Cirrow {
namespace Utils {

namespace {

// The member's value, or null with the code that says why there is none.
const rapidjson::Value *find_member(const rapidjson::Value &object, const char *name,
                                    Cirrow_ResponseCode_t &code)
{
    if (!object.IsObject()) {
        code = CIRROW_ERROR_INVALID_ARGUMENT;
        return nullptr;
    }
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) {
        code = CIRROW_JSON_MEMBER_MISSING;
        return nullptr;
    }
    return &it->value;
}

Cirrow_ResponseCode_t equality(bool equal)
{
    return equal ? CIRROW_JSON_MEMBER_EQUAL : CIRROW_JSON_MEMBER_NOT_EQUAL;
}

} // namespace

void rapidjson_upsert_value_in_object(const char *name, rapidjson::Value &value, rapidjson::Value &object,
                                      PoolAllocator &allocator)
{
    if (!object.IsObject())
        object.SetObject();
    auto it = object.FindMember(name);
    if (it != object.MemberEnd()) {
        it->value = value;
        return;
    }
    object.AddMember(rapidjson::Value(name, allocator), value, allocator);
}

Cirrow_ResponseCode_t rapidjson_uint64_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                        uint64_t value)
{
    Cirrow_ResponseCode_t code;
    const rapidjson::Value *member = find_member(object, name, code);
    if (!member)
        return code;
    if (!member->IsUint64())
        return CIRROW_JSON_MEMBER_TYPE_MISMATCH;
    return equality(member->GetUint64() == value);
}

Cirrow_ResponseCode_t rapidjson_bool_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                      bool value)
{
    Cirrow_ResponseCode_t code;
    const rapidjson::Value *member = find_member(object, name, code);
    if (!member)
        return code;
    if (!member->IsBool())
        return CIRROW_JSON_MEMBER_TYPE_MISMATCH;
    return equality(member->GetBool() == value);
}

Cirrow_ResponseCode_t rapidjson_string_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                        const std::string &value)
{
    Cirrow_ResponseCode_t code;
    const rapidjson::Value *member = find_member(object, name, code);
    if (!member)
        return code;
    if (!member->IsString())
        return CIRROW_JSON_MEMBER_TYPE_MISMATCH;
    // The document holds what was written: the text up to its first zero byte.
    const size_t length = std::strlen(value.c_str());
    return equality(member->GetStringLength() == length &&
                    std::memcmp(member->GetString(), value.c_str(), length) == 0);
}

Cirrow_ResponseCode_t rapidjson_float_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                       float value)
{
    Cirrow_ResponseCode_t code;
    const rapidjson::Value *member = find_member(object, name, code);
    if (!member)
        return code;
    if (!member->IsDouble() || std::fabs(member->GetDouble()) > 3.4028234e38)
        return CIRROW_JSON_MEMBER_TYPE_MISMATCH;
    return equality(static_cast<float>(member->GetDouble()) == value);
}

Cirrow_ResponseCode_t rapidjson_double_member_exists_eq(const rapidjson::Value &object, const char *name,
                                                        double value)
{
    Cirrow_ResponseCode_t code;
    const rapidjson::Value *member = find_member(object, name, code);
    if (!member)
        return code;
    if (!member->IsDouble())
        return CIRROW_JSON_MEMBER_TYPE_MISMATCH;
    return equality(member->GetDouble() == value);
}

rapidjson::Value rapidjson_string_value(const std::string &text, PoolAllocator &allocator)
{
    return rapidjson::Value(text.c_str(), allocator);
}

rapidjson::Value rapidjson_string_ref(const char *text)
{
    return text ? rapidjson::Value(rapidjson::StringRef(text)) : rapidjson::Value(rapidjson::StringRef(""));
}

Cirrow_ResponseCode_t json_extract_string_from_document(Cirrow_JSON_ParseCtx_t *ctx, const char *text,
                                                        const char *key, int32_t token_count,
                                                        std::string &out)
{
    if (!text || !key)
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_JSON_Value record;
    cirrow_json_init_string(&record, key, nullptr, 0, nullptr);
    uint32_t length = 0;
    uint32_t offset = 0;
    Cirrow_ResponseCode_t rc =
        cirrow_json_extract_data_from_document(ctx, text, token_count, &record, &length, &offset);
    if (rc == CIRROW_SUCCESS)
        out.assign(static_cast<const char *>(record.data), record.data_length);
    return rc;
}

} // namespace Utils
} // namespace Cirrow
