#pragma once

// The "ft" section of the device's unnamed shadow: jobs the service wants,
// learnt from shadow gets and delta messages, and the reports of their
// progress, sent one shadow update at a time.

#include "agent/core_api.h"
#include "agent/device_subscriber.h"
#include "agent/file_transfer_job.h"
#include "agent/status_json.h"

#include "core/shadow.h"

#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Cirrow {
namespace FileTransfer {

using JobMap = std::map<JobDescriptor, Job>;
using JobParser = Cirrow_ResponseCode_t (*)(const char* text, size_t length, const JobMap& previous, JobMap& out);
using JobProcessor = void (*)(const JobMap& jobs, void* context);
using CurrentMapFunction = const JobMap* (*)(void* context);

struct DeltaSubscriber {
    CurrentMapFunction current_map = nullptr;
    void* current_map_context = nullptr;
    JobParser parse = nullptr;
    JobProcessor job_processor = nullptr;
    void* callback_context = nullptr;
    // The topic, the MQTT client and the subscription, as every device topic has them.
    DeviceSubscriber channel;
};

DeltaSubscriber* delta_subscriber_create();
void delta_subscriber_reset(DeltaSubscriber* subscriber);
Cirrow_ResponseCode_t delta_subscriber_init(DeltaSubscriber* subscriber, const std::string& device_id,
                                            CurrentMapFunction current_map, void* current_map_context,
                                            JobParser parse, JobProcessor job_processor, void* context);
Cirrow_ResponseCode_t delta_subscriber_subscribe(DeltaSubscriber* subscriber, Cirrow_MQTT_Client* client);
Cirrow_ResponseCode_t delta_subscriber_unsubscribe(DeltaSubscriber* subscriber);
void delta_subscriber_cleanup(DeltaSubscriber* subscriber);
void delta_subscriber_destroy(DeltaSubscriber** subscriber);
void handle_delta_callback(DeltaSubscriber* subscriber, const char* topic, uint32_t topic_length,
                           const std::string& payload);

Cirrow_ResponseCode_t extract_ft_json_from_shadow(const std::string& document, Cirrow_ShadowState_t section,
                                                  std::string& out);
Cirrow_ResponseCode_t parse_jobs_from_shadow(const std::string& document, Cirrow_ShadowState_t section,
                                             JobParser parse, const JobMap& previous, JobMap& out);
Cirrow_ResponseCode_t parse_ft_json_object(const char* text, size_t length, const JobMap& previous, JobMap& out);
Cirrow_ResponseCode_t fetch_shadow_file_transfer_jobs(const std::string& document, JobParser parse,
                                                      JobProcessor job_processor, void* context);

struct FtDom {
    JobMap published;
    JobMap next;
    rapidjson::Value pending;
    std::unique_ptr<Utils::PoolAllocator> allocator;
    std::set<std::string> completed;
    std::set<std::string> cancelled;

    FtDom();
    FtDom(const FtDom&) = delete;
    FtDom& operator=(const FtDom&) = delete;
};

void ft_dom_init(FtDom& dom);
void ft_dom_reset(FtDom& dom);
const JobMap& ft_dom_current_map(const FtDom& dom);
bool ft_dom_has_update(const FtDom& dom);
void update_ft_dom(FtDom& dom, const JobMap& jobs);
std::string generate_file_transfer_shadow_update(FtDom& dom);

enum FtPublisherState : uint32_t {
    FT_PUBLISHER_OFF = 0,
    FT_PUBLISHER_IDLE = 1,
    FT_PUBLISHER_SEND_PENDING = 2,
    FT_PUBLISHER_AWAITING_ANSWER = 3,
    FT_PUBLISHER_WAITING_FOR_RECONNECTION = 4,
};

// A refused or unanswered update is sent again after 1, 2, 4, 8 and 16 s; once
// the last of those fails too, the failure is logged and a new series starts.
constexpr uint32_t FT_PUBLISHER_RETRY_LIMIT = 5;
constexpr uint32_t FT_PUBLISHER_RETRY_BASE_SECS = 1;
constexpr uint8_t FT_PUBLISHER_TIMEOUT_SECS = 5;

struct FtShadowPublisher {
    uint32_t state = FT_PUBLISHER_OFF;
    FtDom dom;
    std::string document;
    uint32_t retry_count = 0;
    Cirrow_Timer retry_timer{};
};

void ft_shadow_publisher_init(FtShadowPublisher& publisher);
void ft_shadow_publisher_reset(FtShadowPublisher& publisher);
void ft_shadow_publisher_update(FtShadowPublisher& publisher, const JobMap& jobs);
void ft_shadow_publisher_on_reconnection(FtShadowPublisher& publisher);
// Sends a document whose retry delay has passed; the agent calls it on each pump.
void ft_shadow_publisher_yield(FtShadowPublisher& publisher);
const JobMap& ft_shadow_publisher_current_map(const FtShadowPublisher& publisher);
void ft_shadow_publisher_answer_callback(int32_t action, int32_t status, const char* document, void* publisher);

} // namespace FileTransfer
} // namespace Cirrow
