#include "agent/timeline_v2_payload.h"

namespace Cirrow {
namespace DeviceStatus {

namespace {

rapidjson::Value copy_string(const std::string &text, rapidjson::Document::AllocatorType &allocator)
{
    return rapidjson::Value(text.c_str(), allocator);
}

} // namespace

const char *timeline_v2_start_method_type_text(uint32_t kind)
{
    static const char *const kTexts[] = {"manual",         "time",    "date",         "sunset",
                                         "sunset_date",    "sunrise", "sunrise_date", "closure_input_1",
                                         "closure_input_2"};
    return kind < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[kind] : "INVALID";
}

void TimelineV2ParamsPayload::add_timeline_v2_id_member(uint32_t id)
{
    object_.AddMember("id", rapidjson::Value(id), allocator_);
}

void TimelineV2ParamsPayload::add_timeline_v2_active_member(bool active)
{
    object_.AddMember("active", rapidjson::Value(active), allocator_);
}

void TimelineV2ParamsPayload::add_time_offset_start_method_member(rapidjson::Value &params, int32_t offset)
{
    params.AddMember("offset", rapidjson::Value(offset), allocator_);
}

void TimelineV2ParamsPayload::add_time_start_method_member(rapidjson::Value &params, const std::string &time)
{
    params.AddMember("time", copy_string(time, allocator_), allocator_);
}

void TimelineV2ParamsPayload::add_date_start_method_member(rapidjson::Value &params,
                                                           const std::string &start_date,
                                                           const std::string &end_date)
{
    params.AddMember("start_date", copy_string(start_date, allocator_), allocator_);
    params.AddMember("end_date", copy_string(end_date, allocator_), allocator_);
}

void TimelineV2ParamsPayload::build_start_method_params(rapidjson::Value &params,
                                                        const TimelineV2StartMethod &method)
{
    switch (method.get_type()) {
    case 1:
        add_time_start_method_member(params, static_cast<const TimelineV2TimeStartMethod &>(method).time);
        break;
    case 2: {
        const auto &date = static_cast<const TimelineV2DateStartMethod &>(method);
        add_date_start_method_member(params, date.start_date, date.end_date);
        add_time_start_method_member(params, date.time);
        break;
    }
    case 3:
        add_time_offset_start_method_member(params,
                                            static_cast<const TimelineV2SunsetStartMethod &>(method).offset);
        break;
    case 4: {
        const auto &sunset = static_cast<const TimelineV2SunsetDateStartMethod &>(method);
        add_time_offset_start_method_member(params, sunset.offset);
        add_date_start_method_member(params, sunset.start_date, sunset.end_date);
        break;
    }
    case 5:
        add_time_offset_start_method_member(params,
                                            static_cast<const TimelineV2SunriseStartMethod &>(method).offset);
        break;
    case 6: {
        const auto &sunrise = static_cast<const TimelineV2SunriseDateStartMethod &>(method);
        add_time_offset_start_method_member(params, sunrise.offset);
        add_date_start_method_member(params, sunrise.start_date, sunrise.end_date);
        break;
    }
    default:
        break;
    }
}

void TimelineV2ParamsPayload::build_start_method_object(rapidjson::Value &object,
                                                        const TimelineV2StartMethod &method)
{
    object.AddMember("type", rapidjson::StringRef(timeline_v2_start_method_type_text(method.get_type())),
                     allocator_);
    rapidjson::Value params(rapidjson::kObjectType);
    build_start_method_params(params, method);
    object.AddMember("params", params, allocator_);
}

void TimelineV2ParamsPayload::build_params_object(const TimelineV2Params &params)
{
    object_.AddMember("description", copy_string(params.description, allocator_), allocator_);
    object_.AddMember("repeat", rapidjson::Value(params.repeat), allocator_);
    object_.AddMember("relay_output", rapidjson::Value(params.relay_output), allocator_);
    rapidjson::Value start_method(rapidjson::kObjectType);
    build_start_method_object(start_method, params.get_start_method());
    object_.AddMember("start_method", start_method, allocator_);
}

void TimelineV2ParamsPayload::build_object(uint32_t id, const TimelineV2Params &params)
{
    add_timeline_v2_id_member(id);
    build_params_object(params);
}

void TimelineV2ParamsPayload::build_object(uint32_t id, const TimelineV2Update &update)
{
    add_timeline_v2_id_member(id);
    add_timeline_v2_active_member(update.active);
    if (update.has_new_params())
        build_params_object(update.get_new_params());
}

rapidjson::Value TimelineV2ParamsPayload::build(uint32_t id, const TimelineV2Params &params,
                                                Allocator &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    TimelineV2ParamsPayload(object, allocator).build_object(id, params);
    return object;
}

rapidjson::Value TimelineV2ParamsPayload::build(uint32_t id, const TimelineV2Update &update,
                                                Allocator &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    TimelineV2ParamsPayload(object, allocator).build_object(id, update);
    return object;
}

} // namespace DeviceStatus
} // namespace Cirrow
