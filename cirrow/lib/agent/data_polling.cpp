#include "agent/data_polling.h"

#include "agent/json_utils.h"

#include <set>

namespace Cirrow {
namespace DataPolling {

namespace {

struct KindEntry {
    const char* key;
    PolledDataType type;
};

const KindEntry kKinds[] = {
    {"dmx_output_v1", PolledDmxOutput},     {"fixture_groups_v1", PolledFixtureGroups},
    {"io_modules_v1", PolledIoModules},     {"log_messages_v1", PolledLogMessages},
    {"snapshots_v1", PolledSnapshots},      {"static_scenes_v1", PolledStaticScenes},
    {"triggers_v1", PolledTriggers},        {"zones_v1", PolledZones},
    {"remote_devices_v1", PolledRemoteDevices}, {"timelines_v1", PolledTimelines},
    {"timelines_v2", PolledTimelinesV2},
};

using DmxAggregate = std::map<uint32_t, std::set<uint32_t>>;

// Reads an optional or required unsigned member; -5 for any other form.
bool read_unsigned(const rapidjson::Value& object, const char* name, uint32_t& out)
{
    return read_uint_member(object, name, out) == CIRROW_SUCCESS;
}

bool has_member(const rapidjson::Value& object, const char* name)
{
    return object.FindMember(name) != object.MemberEnd();
}

} // namespace

Cirrow_ResponseCode_t dmx_output_meta_parser(const rapidjson::Value& meta, PollParams& params)
{
    DMXUniverseKey key;
    if (!meta.IsObject() || !read_unsigned(meta, "protocol_id", key.protocol_id) ||
        !read_unsigned(meta, "universe_id", key.universe_id))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    params.meta = new DMXUniverseKey(key);
    return CIRROW_SUCCESS;
}

void dmx_output_meta_cleaner(PollParams& params)
{
    delete static_cast<DMXUniverseKey*>(params.meta);
    params.meta = nullptr;
}

void* create_dmx_output_poll_aggregate_context()
{
    return new DmxAggregate();
}

void destroy_dmx_output_poll_aggregate_context(void* aggregate)
{
    delete static_cast<DmxAggregate*>(aggregate);
}

void dmx_output_aggregate_poll(void* aggregate, const PollParams& params)
{
    if (!params.meta)
        return;
    const auto* key = static_cast<const DMXUniverseKey*>(params.meta);
    (*static_cast<DmxAggregate*>(aggregate))[key->protocol_id].insert(key->universe_id);
}

void do_dmx_output_aggregated_callbacks(void* aggregate, DeviceStatus::DataIs data_is,
                                        const DataPollCallbacks& callbacks, void* context)
{
    if (!callbacks.dmx_output)
        return;
    for (const auto& protocol : *static_cast<DmxAggregate*>(aggregate)) {
        for (uint32_t universe : protocol.second)
            callbacks.dmx_output(DMXUniverseKey{protocol.first, universe}, data_is, context);
    }
}

Cirrow_ResponseCode_t log_meta_parser(const rapidjson::Value& meta, PollParams& params)
{
    uint32_t lines = 0;
    if (!meta.IsObject() || !read_unsigned(meta, "lines", lines))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    params.meta = new uint32_t(lines);
    return CIRROW_SUCCESS;
}

void log_meta_cleaner(PollParams& params)
{
    delete static_cast<uint32_t*>(params.meta);
    params.meta = nullptr;
}

void* create_log_poll_aggregate_context()
{
    return new uint32_t(0);
}

void destroy_log_poll_aggregate_context(void* aggregate)
{
    delete static_cast<uint32_t*>(aggregate);
}

void log_aggregate_poll(void* aggregate, const PollParams& params)
{
    if (!params.meta)
        return;
    auto* largest = static_cast<uint32_t*>(aggregate);
    const uint32_t lines = *static_cast<const uint32_t*>(params.meta);
    if (lines > *largest)
        *largest = lines;
}

void do_log_aggregated_callbacks(void* aggregate, DeviceStatus::DataIs data_is, const DataPollCallbacks& callbacks,
                                 void* context)
{
    const uint32_t lines = *static_cast<uint32_t*>(aggregate);
    if (callbacks.log && lines != 0)
        callbacks.log(lines, data_is, context);
}

void* create_generic_poll_aggregate_context()
{
    return new PolledDataType(PolledNone);
}

void destroy_generic_poll_aggregate_context(void* aggregate)
{
    delete static_cast<PolledDataType*>(aggregate);
}

void generic_aggregate_poll(void* aggregate, const PollParams& params)
{
    auto* type = static_cast<PolledDataType*>(aggregate);
    if (*type == PolledNone)
        *type = params.type;
}

void do_generic_aggregated_callbacks(void* aggregate, DeviceStatus::DataIs data_is,
                                     const DataPollCallbacks& callbacks, void* context)
{
    const PolledDataType type = *static_cast<PolledDataType*>(aggregate);
    if (callbacks.generic && type != PolledNone)
        callbacks.generic(type, data_is, context);
}

PolledDataType str_to_polled_data_type(const std::string& key)
{
    for (const KindEntry& entry : kKinds) {
        if (key == entry.key)
            return entry.type;
    }
    return PolledNone;
}

PollFunctions get_poll_functions(PolledDataType type)
{
    switch (type) {
    case PolledDmxOutput:
        return {dmx_output_meta_parser,
                dmx_output_meta_cleaner,
                create_dmx_output_poll_aggregate_context,
                destroy_dmx_output_poll_aggregate_context,
                dmx_output_aggregate_poll,
                do_dmx_output_aggregated_callbacks};
    case PolledLogMessages:
        return {log_meta_parser,
                log_meta_cleaner,
                create_log_poll_aggregate_context,
                destroy_log_poll_aggregate_context,
                log_aggregate_poll,
                do_log_aggregated_callbacks};
    default:
        return PollFunctions{};
    }
}

namespace {

// A kind without its own functions takes the generic ones.
PollFunctions aggregate_functions(PolledDataType type)
{
    PollFunctions functions = get_poll_functions(type);
    if (!functions.create_aggregate_context) {
        functions.create_aggregate_context = create_generic_poll_aggregate_context;
        functions.destroy_aggregate_context = destroy_generic_poll_aggregate_context;
        functions.aggregate_poll = generic_aggregate_poll;
        functions.do_aggregated_callbacks = do_generic_aggregated_callbacks;
    }
    return functions;
}

} // namespace

void* create_aggregator_context(PolledDataType type)
{
    return aggregate_functions(type).create_aggregate_context();
}

void aggregate_poll(PolledDataType type, void* aggregate, const PollParams& params)
{
    aggregate_functions(type).aggregate_poll(aggregate, params);
}

void do_aggregated_callbacks(PolledDataType type, void* aggregate, DeviceStatus::DataIs data_is,
                             const DataPollCallbacks& callbacks, void* context)
{
    aggregate_functions(type).do_aggregated_callbacks(aggregate, data_is, callbacks, context);
}

void destroy_aggregator_context(PolledDataType type, void* aggregate)
{
    aggregate_functions(type).destroy_aggregate_context(aggregate);
}

void reset_poll_params(PollParams& params)
{
    params = PollParams{};
}

Cirrow_ResponseCode_t cleanup_poll_params(PollParams& params)
{
    Cirrow_ResponseCode_t rc = CIRROW_SUCCESS;
    if (params.meta) {
        PollFunctions functions = get_poll_functions(params.type);
        if (functions.meta_cleaner)
            functions.meta_cleaner(params);
        else
            rc = CIRROW_ERROR;
    }
    reset_poll_params(params);
    return rc;
}

Cirrow_ResponseCode_t parse_json_poll_params(const rapidjson::Value& entry, PollParams& params)
{
    if (!entry.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    std::string data_type;
    std::string version;
    if (read_string_member(entry, "data_type", data_type) != CIRROW_SUCCESS ||
        read_string_member(entry, "data_type_version", version) != CIRROW_SUCCESS)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    PollParams parsed;
    parsed.type = str_to_polled_data_type(data_type + "_" + version);
    if (parsed.type == PolledNone)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    if (has_member(entry, "delay") && !read_unsigned(entry, "delay", parsed.delay))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    if (!read_unsigned(entry, "interval", parsed.interval))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    if (read_unsigned(entry, "duration", parsed.duration)) {
        parsed.use_duration = 1;
    } else {
        parsed.duration = 0;
        if (!read_unsigned(entry, "repeat", parsed.repeat))
            return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    PollFunctions functions = get_poll_functions(parsed.type);
    if (functions.meta_parser) {
        auto meta = entry.FindMember("meta");
        if (meta == entry.MemberEnd())
            return CIRROW_ERROR_INVALID_ARGUMENT;
        Cirrow_ResponseCode_t rc = functions.meta_parser(meta->value, parsed);
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
    params = parsed;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t parse_json_polling(const std::string& text, std::vector<PollParams>& out)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError())
        return CIRROW_JSON_PARSE_ERROR;
    if (!document.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto polling = document.FindMember("polling");
    if (polling == document.MemberEnd() || !polling->value.IsArray())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    for (const auto& entry : polling->value.GetArray()) {
        PollParams params;
        Cirrow_ResponseCode_t rc = parse_json_poll_params(entry, params);
        if (rc != CIRROW_SUCCESS) {
            for (PollParams& parsed : out)
                cleanup_poll_params(parsed);
            out.clear();
            return rc;
        }
        out.push_back(params);
    }
    return CIRROW_SUCCESS;
}

void poll_timer_reset(PollTimer& timer)
{
    reset_poll_params(timer.params);
    cirrow_timer_init(&timer.interval_timer);
    cirrow_timer_init(&timer.end_timer);
    timer.remaining = 0;
}

void poll_timer_init(PollTimer& timer, const PollParams& params)
{
    poll_timer_reset(timer);
    timer.params = params;
    if (params.delay != 0)
        cirrow_timer_countdown_secs(&timer.interval_timer, params.delay);
    if (params.use_duration) {
        // Both counts are 32-bit; their sum is held so that it cannot wrap.
        const uint64_t end = static_cast<uint64_t>(params.delay) + params.duration;
        cirrow_timer_countdown_secs(&timer.end_timer, end > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(end));
    } else {
        timer.remaining = params.repeat == 0 ? 1 : static_cast<int32_t>(params.repeat > INT32_MAX ? INT32_MAX : params.repeat);
    }
}

void poll_timer_cleanup(PollTimer& timer)
{
    cleanup_poll_params(timer.params);
    poll_timer_reset(timer);
}

void check_poll_timers(PolledDataType type, std::vector<PollTimer>& timers, const DataPollCallbacks& callbacks,
                       void* context)
{
    void* aggregate = create_aggregator_context(type);
    DeviceStatus::DataIs data_is = 0;
    for (auto it = timers.begin(); it != timers.end();) {
        PollTimer& timer = *it;
        data_is = timer.params.use_duration;
        if (timer.params.use_duration && cirrow_timer_has_expired(&timer.end_timer)) {
            poll_timer_cleanup(timer);
            it = timers.erase(it);
            continue;
        }
        if (cirrow_timer_has_expired(&timer.interval_timer)) {
            aggregate_poll(type, aggregate, timer.params);
            if (!timer.params.use_duration) {
                if (--timer.remaining <= 0) {
                    poll_timer_cleanup(timer);
                    it = timers.erase(it);
                    continue;
                }
            }
            cirrow_timer_countdown_secs(&timer.interval_timer, timer.params.interval);
        }
        ++it;
    }
    do_aggregated_callbacks(type, aggregate, data_is, callbacks, context);
    destroy_aggregator_context(type, aggregate);
}

void check_poll_timer_map(PollTimerMap& map, const DataPollCallbacks& callbacks, void* context)
{
    for (auto it = map.begin(); it != map.end();) {
        check_poll_timers(it->first, it->second, callbacks, context);
        if (it->second.empty())
            it = map.erase(it);
        else
            ++it;
    }
}

void manager_rx_callback_handler(const std::string& payload, void* context)
{
    auto* manager = static_cast<DataPollManager*>(context);
    if (!manager || !manager->callbacks)
        return;
    std::vector<PollParams> schedules;
    if (parse_json_polling(payload, schedules) != CIRROW_SUCCESS)
        return;
    for (PollParams& params : schedules) {
        const bool immediate = params.use_duration == 0 && params.repeat == 1 && params.delay == 0;
        std::vector<PollTimer>& timers =
            (immediate ? manager->immediate_timers : manager->scheduled_timers)[params.type];
        if (timers.size() >= MAX_TIMERS_PER_KIND) {
            cleanup_poll_params(params);
            continue;
        }
        timers.emplace_back();
        poll_timer_init(timers.back(), params);
    }
    // A kind whose schedules were all dropped keeps no entry.
    for (PollTimerMap* map : {&manager->immediate_timers, &manager->scheduled_timers}) {
        for (auto it = map->begin(); it != map->end();)
            it = it->second.empty() ? map->erase(it) : std::next(it);
    }
}

Cirrow_ResponseCode_t manager_init(DataPollManager* manager, const std::string& device_id,
                                   const DataPollCallbacks& callbacks, void* context)
{
    if (!manager)
        return CIRROW_ERROR_NULL_ARGUMENT;
    cirrow_timer_init(&manager->tick_timer);
    delete manager->callbacks;
    manager->callbacks = new DataPollCallbacks(callbacks);
    manager->context = context;
    return owned_subscriber_init(manager, device_id, "data/poll", manager_rx_callback_handler);
}

Cirrow_ResponseCode_t manager_subscribe(DataPollManager* manager, Cirrow_MQTT_Client* client)
{
    return owned_subscriber_subscribe(manager, client);
}

Cirrow_ResponseCode_t manager_unsubscribe(DataPollManager* manager)
{
    return owned_subscriber_unsubscribe(manager);
}

void manager_yield(DataPollManager* manager)
{
    if (!manager || !manager->callbacks)
        return;
    check_poll_timer_map(manager->immediate_timers, *manager->callbacks, manager->context);
    if (cirrow_timer_has_expired(&manager->tick_timer)) {
        check_poll_timer_map(manager->scheduled_timers, *manager->callbacks, manager->context);
        cirrow_timer_countdown_secs(&manager->tick_timer, 1);
    }
}

void manager_reset(DataPollManager* manager)
{
    if (!manager)
        return;
    manager->device_subscriber = nullptr;
    manager->immediate_timers.clear();
    manager->scheduled_timers.clear();
    cirrow_timer_init(&manager->tick_timer);
    delete manager->callbacks;
    manager->callbacks = nullptr;
    manager->context = nullptr;
}

void manager_cleanup(DataPollManager* manager)
{
    if (!manager)
        return;
    for (PollTimerMap* map : {&manager->immediate_timers, &manager->scheduled_timers}) {
        for (auto& kind : *map) {
            for (PollTimer& timer : kind.second)
                poll_timer_cleanup(timer);
        }
    }
    device_subscriber_destroy(&manager->device_subscriber);
    manager_reset(manager);
}

} // namespace DataPolling
} // namespace Cirrow
