#pragma once

// Poll schedules from the service's "data/poll" documents: fired as they fall
// due, merged per kind, and handed to the agent through three callbacks.

#include "agent/core_api.h"
#include "agent/data_poll_types.h"
#include "agent/device_status.h"
#include "agent/device_subscriber.h"

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace Cirrow {
namespace DataPolling {

constexpr size_t MAX_TIMERS_PER_KIND = 10;

struct PollParams {
    PolledDataType type = PolledNone;
    uint32_t use_duration = 0;
    uint32_t delay = 0;
    uint32_t interval = 0;
    uint32_t repeat = 0;
    uint32_t duration = 0;
    void* meta = nullptr;
};

struct PollTimer {
    PollParams params;
    Cirrow_Timer interval_timer{};
    Cirrow_Timer end_timer{};
    int32_t remaining = 0;
};

struct DataPollCallbacks {
    void (*generic)(PolledDataType type, DeviceStatus::DataIs data_is, void* context) = nullptr;
    void (*log)(uint32_t line_count, DeviceStatus::DataIs data_is, void* context) = nullptr;
    void (*dmx_output)(const DMXUniverseKey& universe, DeviceStatus::DataIs data_is, void* context) = nullptr;
};

struct PollFunctions {
    Cirrow_ResponseCode_t (*meta_parser)(const rapidjson::Value& meta, PollParams& params) = nullptr;
    void (*meta_cleaner)(PollParams& params) = nullptr;
    void* (*create_aggregate_context)() = nullptr;
    void (*destroy_aggregate_context)(void* aggregate) = nullptr;
    void (*aggregate_poll)(void* aggregate, const PollParams& params) = nullptr;
    void (*do_aggregated_callbacks)(void* aggregate, DeviceStatus::DataIs data_is, const DataPollCallbacks& callbacks,
                                    void* context) = nullptr;
};

using PollTimerMap = std::map<PolledDataType, std::vector<PollTimer>>;

struct DataPollManager {
    DeviceSubscriber* device_subscriber = nullptr;
    PollTimerMap immediate_timers;
    PollTimerMap scheduled_timers;
    Cirrow_Timer tick_timer{};
    DataPollCallbacks* callbacks = nullptr;
    void* context = nullptr;
};

Cirrow_ResponseCode_t manager_init(DataPollManager* manager, const std::string& device_id,
                                   const DataPollCallbacks& callbacks, void* context);
Cirrow_ResponseCode_t manager_subscribe(DataPollManager* manager, Cirrow_MQTT_Client* client);
Cirrow_ResponseCode_t manager_unsubscribe(DataPollManager* manager);
void manager_yield(DataPollManager* manager);
void manager_cleanup(DataPollManager* manager);
void manager_reset(DataPollManager* manager);
void manager_rx_callback_handler(const std::string& payload, void* manager);

Cirrow_ResponseCode_t parse_json_polling(const std::string& text, std::vector<PollParams>& out);
Cirrow_ResponseCode_t parse_json_poll_params(const rapidjson::Value& entry, PollParams& params);
PolledDataType str_to_polled_data_type(const std::string& key);
PollFunctions get_poll_functions(PolledDataType type);
void reset_poll_params(PollParams& params);
Cirrow_ResponseCode_t cleanup_poll_params(PollParams& params);

void poll_timer_init(PollTimer& timer, const PollParams& params);
void poll_timer_reset(PollTimer& timer);
void poll_timer_cleanup(PollTimer& timer);
void check_poll_timer_map(PollTimerMap& map, const DataPollCallbacks& callbacks, void* context);
void check_poll_timers(PolledDataType type, std::vector<PollTimer>& timers, const DataPollCallbacks& callbacks,
                       void* context);

void* create_aggregator_context(PolledDataType type);
void aggregate_poll(PolledDataType type, void* aggregate, const PollParams& params);
void do_aggregated_callbacks(PolledDataType type, void* aggregate, DeviceStatus::DataIs data_is,
                             const DataPollCallbacks& callbacks, void* context);
void destroy_aggregator_context(PolledDataType type, void* aggregate);

} // namespace DataPolling
} // namespace Cirrow
