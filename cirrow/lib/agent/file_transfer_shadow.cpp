#include "agent/file_transfer_shadow.h"

#include "agent/status_dom.h"

#include "core/log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>


namespace Cirrow {
namespace FileTransfer {

namespace {

constexpr size_t kPoolChunkSize = 65536;

std::string to_compact_text(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The channel has matched the topic already.
void delta_payload(const std::string& payload, void* context)
{
    auto* subscriber = static_cast<DeltaSubscriber*>(context);
    if (!subscriber->parse || !subscriber->job_processor)
        return;
    std::string ft;
    if (extract_ft_json_from_shadow(payload, CIRROW_SHADOW_STATE_NONE, ft) != CIRROW_SUCCESS)
        return;
    JobMap previous;
    if (subscriber->current_map) {
        const JobMap* current = subscriber->current_map(subscriber->current_map_context);
        if (current)
            previous = *current;
    }
    JobMap jobs;
    if (subscriber->parse(ft.data(), ft.size(), previous, jobs) == CIRROW_SUCCESS)
        subscriber->job_processor(jobs, subscriber->callback_context);
}

} // namespace

DeltaSubscriber* delta_subscriber_create()
{
    return new DeltaSubscriber();
}

void delta_subscriber_reset(DeltaSubscriber* subscriber)
{
    if (subscriber)
        *subscriber = DeltaSubscriber();
}

Cirrow_ResponseCode_t delta_subscriber_init(DeltaSubscriber* subscriber, const std::string& device_id,
                                            CurrentMapFunction current_map, void* current_map_context,
                                            JobParser parse, JobProcessor job_processor, void* context)
{
    if (!subscriber || !parse || !job_processor || device_id.empty())
        return CIRROW_ERROR_NULL_ARGUMENT;
    subscriber->current_map = current_map;
    subscriber->current_map_context = current_map_context;
    subscriber->parse = parse;
    subscriber->job_processor = job_processor;
    subscriber->callback_context = context;
    return device_subscriber_init(&subscriber->channel, device_id, "files/transfer/delta", delta_payload, subscriber);
}

Cirrow_ResponseCode_t delta_subscriber_subscribe(DeltaSubscriber* subscriber, Cirrow_MQTT_Client* client)
{
    if (!subscriber)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return device_subscriber_subscribe(&subscriber->channel, client);
}

Cirrow_ResponseCode_t delta_subscriber_unsubscribe(DeltaSubscriber* subscriber)
{
    if (!subscriber)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return device_subscriber_unsubscribe(&subscriber->channel);
}

void delta_subscriber_cleanup(DeltaSubscriber* subscriber)
{
    if (!subscriber)
        return;
    device_subscriber_cleanup(&subscriber->channel);
    delta_subscriber_reset(subscriber);
}

void delta_subscriber_destroy(DeltaSubscriber** subscriber)
{
    if (!subscriber || !*subscriber)
        return;
    delta_subscriber_cleanup(*subscriber);
    delete *subscriber;
    *subscriber = nullptr;
}

void handle_delta_callback(DeltaSubscriber* subscriber, const char* topic, uint32_t topic_length,
                           const std::string& payload)
{
    if (subscriber)
        device_subscriber_handle_callback(&subscriber->channel, topic, topic_length, payload);
}

Cirrow_ResponseCode_t extract_ft_json_from_shadow(const std::string& document, Cirrow_ShadowState_t section,
                                                  std::string& out)
{
    rapidjson::Document parsed;
    parsed.Parse(document.c_str(), document.size());
    if (parsed.HasParseError() || !parsed.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    const rapidjson::Value* state = nullptr;
    if (Utils::rapidjson_find_object_member(parsed, "state", &state) != CIRROW_SUCCESS)
        return CIRROW_JSON_KEY_NOT_FOUND;
    const rapidjson::Value* holder = state;
    if (section != CIRROW_SHADOW_STATE_NONE) {
        const char* key = cirrow_shadow_state_key(section);
        if (!key || Utils::rapidjson_find_object_member(*state, key, &holder) != CIRROW_SUCCESS)
            return CIRROW_JSON_KEY_NOT_FOUND;
    }
    const rapidjson::Value* ft = nullptr;
    if (Utils::rapidjson_find_object_member(*holder, "ft", &ft) != CIRROW_SUCCESS)
        return CIRROW_JSON_KEY_NOT_FOUND;
    out = to_compact_text(*ft);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t parse_jobs_from_shadow(const std::string& document, Cirrow_ShadowState_t section,
                                             JobParser parse, const JobMap& previous, JobMap& out)
{
    if (!parse)
        return CIRROW_ERROR_NULL_ARGUMENT;
    std::string ft;
    Cirrow_ResponseCode_t rc = extract_ft_json_from_shadow(document, section, ft);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return parse(ft.data(), ft.size(), previous, out);
}

Cirrow_ResponseCode_t parse_ft_json_object(const char* text, size_t length, const JobMap& previous, JobMap& out)
{
    if (!text)
        return CIRROW_ERROR_NULL_ARGUMENT;
    rapidjson::Document document;
    document.Parse(text, length);
    if (document.HasParseError() || !document.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    for (const auto& member : document.GetObject()) {
        const JobDescriptor descriptor(std::string(member.name.GetString(), member.name.GetStringLength()));
        auto known = previous.find(descriptor);
        const Job before = known != previous.end() ? known->second : Job();
        const std::string value = to_compact_text(member.value);
        Job job;
        Cirrow_ResponseCode_t rc = job_from_json(&job, before, value.data(), value.size());
        if (rc != CIRROW_SUCCESS)
            return rc;
        out[descriptor] = job;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t fetch_shadow_file_transfer_jobs(const std::string& document, JobParser parse,
                                                      JobProcessor job_processor, void* context)
{
    if (!parse || !job_processor)
        return CIRROW_ERROR_NULL_ARGUMENT;
    JobMap reported;
    Cirrow_ResponseCode_t rc = parse_jobs_from_shadow(document, CIRROW_SHADOW_STATE_REPORTED, parse, JobMap(), reported);
    if (rc != CIRROW_SUCCESS && rc != CIRROW_JSON_KEY_NOT_FOUND)
        return rc;
    JobMap delta;
    rc = parse_jobs_from_shadow(document, CIRROW_SHADOW_STATE_DELTA, parse, reported, delta);
    if (rc != CIRROW_SUCCESS && rc != CIRROW_JSON_KEY_NOT_FOUND)
        return rc;
    if (!reported.empty())
        job_processor(reported, context);
    if (!delta.empty())
        job_processor(delta, context);
    return CIRROW_SUCCESS;
}

FtDom::FtDom() : allocator(new Utils::PoolAllocator(kPoolChunkSize)) {}

void ft_dom_init(FtDom& dom)
{
    ft_dom_reset(dom);
}

void ft_dom_reset(FtDom& dom)
{
    dom.published.clear();
    dom.next.clear();
    dom.pending.SetNull();
    dom.allocator->Clear();
    dom.completed.clear();
    dom.cancelled.clear();
}

const JobMap& ft_dom_current_map(const FtDom& dom)
{
    return dom.published;
}

bool ft_dom_has_update(const FtDom& dom)
{
    return !dom.pending.IsNull() || !dom.completed.empty() || !dom.cancelled.empty();
}

void update_ft_dom(FtDom& dom, const JobMap& jobs)
{
    for (const auto& entry : jobs) {
        const std::string id = entry.first.to_std_string();
        const Job& job = entry.second;
        rapidjson::Value report;
        bool completed = false;
        bool cancelled = false;
        auto published = dom.published.find(entry.first);
        if (published == dom.published.end()) {
            job_json_delta(job, Job(), report, *dom.allocator);
            completed = job.state == JOB_COMPLETE;
            cancelled = job.state == JOB_CANCELLED;
        } else {
            job_json_delta(job, published->second, report, *dom.allocator);
            completed = job.state == JOB_COMPLETE && published->second.state != JOB_COMPLETE;
            cancelled = job.state == JOB_CANCELLED && published->second.state != JOB_CANCELLED;
        }
        dom.next[entry.first] = job;
        if (completed) {
            dom.completed.insert(id);
            if (!report.IsObject())
                report.SetObject();
            auto e_tag = report.FindMember(E_TAG_FIELD);
            if (e_tag != report.MemberEnd())
                e_tag->value.SetNull();
            else
                report.AddMember(rapidjson::Value(E_TAG_FIELD, *dom.allocator), rapidjson::Value(), *dom.allocator);
            dom.next[entry.first].parameters.e_tag.clear();
        }
        if (cancelled)
            dom.cancelled.insert(id);
        if (!report.IsNull()) {
            Utils::rapidjson_upsert_value_in_object(id.c_str(), report, dom.pending, *dom.allocator);
        } else if (dom.pending.IsObject()) {
            dom.pending.RemoveMember(id.c_str());
        }
    }
}

std::string generate_file_transfer_shadow_update(FtDom& dom)
{
    if (!ft_dom_has_update(dom))
        return std::string();
    Utils::PoolAllocator allocator(1024);
    rapidjson::Value reported_ft(rapidjson::kObjectType);
    // Null "ft" in a report would erase every reported job.
    if (dom.pending.IsObject())
        reported_ft.CopyFrom(dom.pending, allocator);
    rapidjson::Value reported(rapidjson::kObjectType);
    reported.AddMember("ft", reported_ft, allocator);
    rapidjson::Value state(rapidjson::kObjectType);
    state.AddMember("reported", reported, allocator);
    if (!dom.completed.empty() || !dom.cancelled.empty()) {
        rapidjson::Value desired_ft(rapidjson::kObjectType);
        for (const std::set<std::string>* ids : {&dom.completed, &dom.cancelled}) {
            for (const std::string& id : *ids) {
                if (!desired_ft.HasMember(id.c_str()))
                    desired_ft.AddMember(rapidjson::Value(id.c_str(), allocator), rapidjson::Value(), allocator);
            }
        }
        rapidjson::Value desired(rapidjson::kObjectType);
        desired.AddMember("ft", desired_ft, allocator);
        state.AddMember("desired", desired, allocator);
    }
    rapidjson::Value update(rapidjson::kObjectType);
    update.AddMember("state", state, allocator);
    Shadow::add_client_token(update, allocator);
    const std::string text = to_compact_text(update);

    dom.published = dom.next;
    dom.completed.clear();
    dom.cancelled.clear();
    dom.pending.SetNull();
    dom.allocator->Clear();
    return text;
}

namespace {

void send(FtShadowPublisher& publisher)
{
    if (!cirrow_timer_has_expired(&publisher.retry_timer))
        return;
    Cirrow_ResponseCode_t rc = cirrow_shadow_update(publisher.document.c_str(), cirrow_shadow_get_unnamed_shadow(),
                                                    ft_shadow_publisher_answer_callback, &publisher,
                                                    FT_PUBLISHER_TIMEOUT_SECS);
    if (rc == CIRROW_SUCCESS)
        publisher.state = FT_PUBLISHER_AWAITING_ANSWER;
    else if (rc == CIRROW_NETWORK_DISCONNECTED)
        publisher.state = FT_PUBLISHER_WAITING_FOR_RECONNECTION;
}

void step(FtShadowPublisher& publisher)
{
    if (publisher.state == FT_PUBLISHER_IDLE) {
        if (!ft_dom_has_update(publisher.dom))
            return;
        publisher.document = generate_file_transfer_shadow_update(publisher.dom);
        publisher.state = FT_PUBLISHER_SEND_PENDING;
        send(publisher);
    } else if (publisher.state == FT_PUBLISHER_SEND_PENDING) {
        send(publisher);
    }
}

void schedule_retry(FtShadowPublisher& publisher, int32_t status)
{
    publisher.state = FT_PUBLISHER_SEND_PENDING;
    if (publisher.retry_count < FT_PUBLISHER_RETRY_LIMIT) {
        cirrow_timer_countdown_secs(&publisher.retry_timer, FT_PUBLISHER_RETRY_BASE_SECS << publisher.retry_count);
        ++publisher.retry_count;
        return;
    }
    CIRROW_LOG_ERROR("File-transfer shadow update %s %u times; trying again",
                     status == CIRROW_SHADOW_ACK_REJECTED ? "rejected" : "unanswered", publisher.retry_count + 1);
    publisher.retry_count = 0;
    cirrow_timer_init(&publisher.retry_timer);
}

} // namespace

void ft_shadow_publisher_init(FtShadowPublisher& publisher)
{
    publisher.state = FT_PUBLISHER_IDLE;
    publisher.document.clear();
    publisher.retry_count = 0;
    cirrow_timer_init(&publisher.retry_timer);
    ft_dom_init(publisher.dom);
}

void ft_shadow_publisher_reset(FtShadowPublisher& publisher)
{
    publisher.state = FT_PUBLISHER_OFF;
    publisher.document.clear();
    publisher.retry_count = 0;
    cirrow_timer_init(&publisher.retry_timer);
    ft_dom_reset(publisher.dom);
}

void ft_shadow_publisher_update(FtShadowPublisher& publisher, const JobMap& jobs)
{
    if (publisher.state == FT_PUBLISHER_OFF)
        return;
    update_ft_dom(publisher.dom, jobs);
    step(publisher);
}

void ft_shadow_publisher_on_reconnection(FtShadowPublisher& publisher)
{
    if (publisher.state != FT_PUBLISHER_WAITING_FOR_RECONNECTION)
        return;
    publisher.state = FT_PUBLISHER_SEND_PENDING;
    send(publisher);
}

void ft_shadow_publisher_yield(FtShadowPublisher& publisher)
{
    if (publisher.state == FT_PUBLISHER_SEND_PENDING)
        send(publisher);
}

const JobMap& ft_shadow_publisher_current_map(const FtShadowPublisher& publisher)
{
    return ft_dom_current_map(publisher.dom);
}

void ft_shadow_publisher_answer_callback(int32_t action, int32_t status, const char*, void* context)
{
    auto* publisher = static_cast<FtShadowPublisher*>(context);
    if (!publisher || action > CIRROW_SHADOW_ACTION_DELETE)
        return;
    if (publisher->state != FT_PUBLISHER_AWAITING_ANSWER)
        return;
    if (status == CIRROW_SHADOW_ACK_TIMEOUT || status == CIRROW_SHADOW_ACK_REJECTED) {
        schedule_retry(*publisher, status);
        return;
    }
    if (status == CIRROW_SHADOW_ACK_ACCEPTED && action == CIRROW_SHADOW_ACTION_UPDATE) {
        publisher->state = FT_PUBLISHER_IDLE;
        publisher->retry_count = 0;
        cirrow_timer_init(&publisher->retry_timer);
        publisher->document.clear();
        step(*publisher);
    }
}

} // namespace FileTransfer
} // namespace Cirrow
