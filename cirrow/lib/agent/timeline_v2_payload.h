#pragma once

#include "agent/timeline_v2_params.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace Cirrow {
namespace DeviceStatus {

// Fills one version-2 timeline object in place.
class TimelineV2ParamsPayload
{
public:
    using Allocator = rapidjson::Document::AllocatorType;

    TimelineV2ParamsPayload(rapidjson::Value &object, Allocator &allocator)
        : object_(object), allocator_(allocator)
    {}

    void add_timeline_v2_id_member(uint32_t id);
    void add_timeline_v2_active_member(bool active);
    void add_time_offset_start_method_member(rapidjson::Value &params, int32_t offset);
    void add_time_start_method_member(rapidjson::Value &params, const std::string &time);
    void add_date_start_method_member(rapidjson::Value &params, const std::string &start_date,
                                      const std::string &end_date);
    void build_start_method_params(rapidjson::Value &params, const TimelineV2StartMethod &method);
    void build_start_method_object(rapidjson::Value &object, const TimelineV2StartMethod &method);
    void build_params_object(const TimelineV2Params &params);
    void build_object(uint32_t id, const TimelineV2Params &params);
    void build_object(uint32_t id, const TimelineV2Update &update);

    static rapidjson::Value build(uint32_t id, const TimelineV2Params &params, Allocator &allocator);
    static rapidjson::Value build(uint32_t id, const TimelineV2Update &update, Allocator &allocator);

private:
    rapidjson::Value &object_;
    Allocator &allocator_;
};

const char *timeline_v2_start_method_type_text(uint32_t kind);

} // namespace DeviceStatus
} // namespace Cirrow
