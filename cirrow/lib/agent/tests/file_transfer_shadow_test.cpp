#include "agent/client.h"
#include "agent/file_transfer_shadow.h"

#include "fake_clock.h"
#include "json_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::FileTransfer;
using agent_test::compact;

namespace {

const std::string kJ1 = R"({"bn":"B","ok":"K","et":"E","rg":"R","sz":100})";

Job job_of(const std::string& json, const Job& previous = Job())
{
    Job job;
    EXPECT_EQ(job_from_json(&job, previous, json.data(), json.size()), CIRROW_SUCCESS) << json;
    return job;
}

// The "state" of an update document, and whether it carries a client token.
std::string state_of(const std::string& document)
{
    rapidjson::Document parsed;
    parsed.Parse(document.c_str());
    if (!parsed.IsObject() || !parsed.HasMember("state") || !parsed.HasMember("clientToken"))
        return "not an update: " + document;
    return compact(parsed["state"]);
}

std::vector<std::string> ids(const JobMap& jobs)
{
    std::vector<std::string> out;
    for (const auto& entry : jobs)
        out.push_back(entry.first.to_std_string());
    return out;
}

} // namespace

TEST(FileTransferShadowParse, ExtractsTheFtSectionOfEachState)
{
    struct Case {
        std::string document;
        Cirrow_ShadowState_t section;
        Cirrow_ResponseCode_t code;
        std::string ft;
    };
    const std::string doc = R"({"state":{"reported":{"ft":{"a":{"by":1}}},"delta":{"ft":{"b":{}}},"ft":{"c":{}}}})";
    const Case cases[] = {
        {doc, CIRROW_SHADOW_STATE_REPORTED, CIRROW_SUCCESS, R"({"a":{"by":1}})"},
        {doc, CIRROW_SHADOW_STATE_DELTA, CIRROW_SUCCESS, R"({"b":{}})"},
        {doc, CIRROW_SHADOW_STATE_NONE, CIRROW_SUCCESS, R"({"c":{}})"},
        {doc, CIRROW_SHADOW_STATE_DESIRED, CIRROW_JSON_KEY_NOT_FOUND, ""},
        {R"({"state":{"reported":{"other":1}}})", CIRROW_SHADOW_STATE_REPORTED, CIRROW_JSON_KEY_NOT_FOUND, ""},
        {R"({"state":{"reported":{"ft":[1]}}})", CIRROW_SHADOW_STATE_REPORTED, CIRROW_JSON_KEY_NOT_FOUND, ""},
        {R"({"state":7})", CIRROW_SHADOW_STATE_NONE, CIRROW_JSON_KEY_NOT_FOUND, ""},
        {R"({"version":3})", CIRROW_SHADOW_STATE_NONE, CIRROW_JSON_KEY_NOT_FOUND, ""},
        {R"([1])", CIRROW_SHADOW_STATE_NONE, CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"({"state":)", CIRROW_SHADOW_STATE_NONE, CIRROW_ERROR_INVALID_ARGUMENT, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(extract_ft_json_from_shadow(c.document, c.section, out), c.code) << c.document;
        EXPECT_EQ(out, c.ft) << c.document;
    }
}

TEST(FileTransferShadowParse, JobObjectsTakeMissingFieldsFromThePreviousMap)
{
    JobMap previous;
    Job reported = job_of(R"({"bn":"B","ok":"K","et":"E","rg":"R","sz":100,"by":40})");
    previous[JobDescriptor("j1")] = reported;

    // Only "et" changed: the rest comes from j1 as reported, and without "by" it starts from 0.
    JobMap out;
    const std::string text = R"({"j1":{"et":"F"},"j2":)" + kJ1 + R"(,"j3":{}})";
    ASSERT_EQ(parse_ft_json_object(text.data(), text.size(), previous, out), CIRROW_SUCCESS);
    ASSERT_EQ(ids(out), (std::vector<std::string>{"j1", "j2", "j3"}));
    const Job& j1 = out[JobDescriptor("j1")];
    EXPECT_EQ(j1.parameters.bucket_name, "B");
    EXPECT_EQ(j1.parameters.e_tag, "F");
    EXPECT_EQ(j1.parameters.size, 100u);
    EXPECT_EQ(j1.progress.transferred_bytes, 0u);
    EXPECT_EQ(j1.state, JOB_PENDING);
    EXPECT_EQ(out[JobDescriptor("j3")].state, JOB_CANCELLED);

    for (const std::string& bad : std::vector<std::string>{R"({"j1":null})", R"({"j2":)" + kJ1 + R"(,"j1":7})", R"({"j1":{"et":"F"}})",
                                  std::string("[]"), std::string("{")}) {
        JobMap none;
        EXPECT_EQ(parse_ft_json_object(bad.data(), bad.size(), JobMap(), none), CIRROW_ERROR_INVALID_ARGUMENT) << bad;
    }
}

namespace {

struct Processed {
    std::vector<std::vector<std::string>> batches;
    std::vector<JobMap> maps;
    static void take(const JobMap& jobs, void* self)
    {
        static_cast<Processed*>(self)->batches.push_back(ids(jobs));
        static_cast<Processed*>(self)->maps.push_back(jobs);
    }
};

} // namespace

TEST(FileTransferShadowParse, FetchProcessesReportedJobsThenTheDelta)
{
    struct Case {
        std::string document;
        Cirrow_ResponseCode_t code;
        std::vector<std::vector<std::string>> batches;
    };
    const Case cases[] = {
        {R"({"state":{"reported":{"ft":{"r1":{"bn":"B","ok":"K","et":"E","rg":"R","sz":100,"by":40}}},)"
         R"("delta":{"ft":{"r1":{"et":"E2"},"n1":)" + kJ1 + "}}}}",
         CIRROW_SUCCESS, {{"r1"}, {"n1", "r1"}}},
        {R"({"state":{"delta":{"ft":{"n1":)" + kJ1 + "}}}}", CIRROW_SUCCESS, {{"n1"}}},
        {R"({"state":{"desired":{"x":1}}})", CIRROW_SUCCESS, {}},
        {R"({"state":{"reported":{"ft":{"r1":null}},"delta":{"ft":{"n1":)" + kJ1 + "}}}}",
         CIRROW_ERROR_INVALID_ARGUMENT, {}},
        {R"({"state":{"reported":{"ft":{"r1":)" + kJ1 + R"(}},"delta":{"ft":{"n1":5}}}})",
         CIRROW_ERROR_INVALID_ARGUMENT, {}},
        {"nonsense", CIRROW_ERROR_INVALID_ARGUMENT, {}},
    };
    for (const Case& c : cases) {
        Processed processed;
        EXPECT_EQ(fetch_shadow_file_transfer_jobs(c.document, parse_ft_json_object, Processed::take, &processed),
                  c.code)
            << c.document;
        EXPECT_EQ(processed.batches, c.batches) << c.document;
    }
    Processed processed;
    EXPECT_EQ(fetch_shadow_file_transfer_jobs("{}", nullptr, Processed::take, &processed), CIRROW_ERROR_NULL_ARGUMENT);
    ASSERT_EQ(fetch_shadow_file_transfer_jobs(cases[0].document, parse_ft_json_object, Processed::take, &processed),
              CIRROW_SUCCESS);
    // The delta's r1 keeps the reported bucket and size; its progress restarts.
    const Job& r1 = processed.maps[1][JobDescriptor("r1")];
    EXPECT_EQ(r1.parameters.size, 100u);
    EXPECT_EQ(r1.parameters.e_tag, "E2");
    EXPECT_EQ(processed.maps[0][JobDescriptor("r1")].progress.transferred_bytes, 40u);
}

TEST(FileTransferShadowParse, DeltaMessagesOnTheirTopicOnly)
{
    DeltaSubscriber* subscriber = delta_subscriber_create();
    Processed processed;
    EXPECT_EQ(delta_subscriber_init(subscriber, "", nullptr, nullptr, parse_ft_json_object, Processed::take, &processed),
              CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(delta_subscriber_init(subscriber, "D1", nullptr, nullptr, nullptr, Processed::take, &processed),
              CIRROW_ERROR_NULL_ARGUMENT);
    ASSERT_EQ(delta_subscriber_init(subscriber, "D1", nullptr, nullptr, parse_ft_json_object, Processed::take,
                                    &processed),
              CIRROW_SUCCESS);
    const std::string topic = "cirrow/devices/D1/files/transfer/delta";
    EXPECT_EQ(subscriber->channel.topic, topic);
    const auto deliver = [&](const std::string& on, const std::string& payload) {
        handle_delta_callback(subscriber, on.data(), uint32_t(on.size()), payload);
    };
    const std::string good = R"({"state":{"ft":{"j1":)" + kJ1 + "}}}";
    deliver(topic, R"({"state":{"other":{}}})");
    deliver(topic, R"({"state":{"ft":{"j1":)" + kJ1 + R"(,"j2":null}}})");
    deliver(topic + "/x", good);
    deliver("cirrow/devices/D2/files/transfer/delta", good);
    EXPECT_TRUE(processed.batches.empty());
    deliver(topic, good);
    EXPECT_EQ(processed.batches, std::vector<std::vector<std::string>>{{"j1"}});
    EXPECT_EQ(delta_subscriber_subscribe(subscriber, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    delta_subscriber_destroy(&subscriber);
    EXPECT_EQ(subscriber, nullptr);
}

// The example documents of one job: new, progress, completion; and a failure.
TEST(FileTransferShadowDom, ReportsOfOneJobFromStartToEnd)
{
    FtDom dom;
    ft_dom_init(dom);
    EXPECT_FALSE(ft_dom_has_update(dom));
    EXPECT_EQ(generate_file_transfer_shadow_update(dom), "");

    Job job = job_of(kJ1);
    const JobDescriptor j1("j1");
    update_ft_dom(dom, {{j1, job}});
    EXPECT_EQ(state_of(generate_file_transfer_shadow_update(dom)),
              R"({"reported":{"ft":{"j1":{"bn":"B","ok":"K","et":"E","rg":"R","sz":100,"by":0}}}})");
    EXPECT_EQ(ft_dom_current_map(dom).count(j1), 1u);

    update_job_progress(&job, JobProgress{20});
    update_ft_dom(dom, {{j1, job}});
    update_job_progress(&job, JobProgress{40});
    update_ft_dom(dom, {{j1, job}});
    EXPECT_EQ(state_of(generate_file_transfer_shadow_update(dom)), R"({"reported":{"ft":{"j1":{"by":40}}}})");

    // The same job again changes nothing.
    update_ft_dom(dom, {{j1, job}});
    EXPECT_FALSE(ft_dom_has_update(dom));

    update_job_progress(&job, JobProgress{100});
    update_ft_dom(dom, {{j1, job}});
    EXPECT_EQ(state_of(generate_file_transfer_shadow_update(dom)),
              R"({"reported":{"ft":{"j1":{"by":100,"et":null}}},"desired":{"ft":{"j1":null}}})");
    EXPECT_EQ(ft_dom_current_map(dom).at(j1).parameters.e_tag, "");

    Job other = job_of(kJ1);
    const JobDescriptor j2("j2");
    update_ft_dom(dom, {{j2, other}});
    generate_file_transfer_shadow_update(dom);
    cancel_job(&other);
    update_ft_dom(dom, {{j2, other}});
    EXPECT_EQ(state_of(generate_file_transfer_shadow_update(dom)),
              R"({"reported":{"ft":{"j2":{"bn":null,"ok":null,"et":null,"rg":null,"by":null,"sz":null}}},)"
              R"("desired":{"ft":{"j2":null}}})");
}

TEST(FileTransferShadowDom, AJobSeenCompleteFirstIsOnlyReported)
{
    FtDom dom;
    Job done = job_of(R"({"bn":"B","ok":"K","rg":"R","sz":100,"by":100})");
    ASSERT_EQ(done.state, JOB_COMPLETE);
    update_ft_dom(dom, {{JobDescriptor("j9"), done}});
    EXPECT_EQ(state_of(generate_file_transfer_shadow_update(dom)),
              R"({"reported":{"ft":{"j9":{"bn":"B","ok":"K","et":null,"rg":"R","sz":100,"by":100}}},)"
              R"("desired":{"ft":{"j9":null}}})");
}

namespace {

// A client with the file-transfer glue of the agent and the engine's five
// file slots recorded; the shadow is unreachable, so documents stay parked.
class FileTransferClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cirrow_shadow_set_mqtt_client(nullptr);
        cirrow_shadow_set_thing_name("D1");
        client = std::make_unique<Client>();
        ft_shadow_publisher_init(client->ft_publisher);
        ASSERT_EQ(job_queue_init(client->job_queue, client_job_queue_callbacks(client.get())), CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        job_queue_destroy(client->job_queue);
        ft_shadow_publisher_reset(client->ft_publisher);
    }

    void process(const std::string& ft)
    {
        JobMap jobs;
        ASSERT_EQ(parse_ft_json_object(ft.data(), ft.size(), ft_shadow_publisher_current_map(client->ft_publisher),
                                       jobs),
                  CIRROW_SUCCESS)
            << ft;
        client_job_processor_callback(jobs, client.get());
    }
    // What the next update would say, or "" when there is nothing.
    std::string next_report()
    {
        const std::string document = generate_file_transfer_shadow_update(client->ft_publisher.dom);
        return document.empty() ? "" : state_of(document);
    }
    std::vector<std::string> queued() const
    {
        std::vector<std::string> out;
        for (const auto& d : client->job_queue.order)
            out.push_back(d.to_std_string());
        return out;
    }

    std::unique_ptr<Client> client;
};

} // namespace

TEST_F(FileTransferClientTest, ReconciliationWithTheQueue)
{
    process(R"({"j1":)" + kJ1 + "}");
    EXPECT_EQ(queued(), std::vector<std::string>{"j1"});
    // The first document went to the unreachable shadow and waits for the connection.
    EXPECT_EQ(client->ft_publisher.state, FT_PUBLISHER_WAITING_FOR_RECONNECTION);
    EXPECT_EQ(state_of(client->ft_publisher.document),
              R"({"reported":{"ft":{"j1":{"bn":"B","ok":"K","et":"E","rg":"R","sz":100,"by":0}}}})");

    process(R"({"j1":)" + kJ1 + "}");
    EXPECT_EQ(queued(), std::vector<std::string>{"j1"});
    EXPECT_EQ(next_report(), "") << "the same parameters change nothing";

    process(R"({"j1":{"et":"F"}})");
    EXPECT_EQ(queued(), std::vector<std::string>{"j1"});
    EXPECT_EQ(client->job_queue.jobs.at(JobDescriptor("j1")).parameters.e_tag, "F");
    EXPECT_EQ(next_report(), R"({"reported":{"ft":{"j1":{"et":"F"}}}})");

    process(R"({"j1":{},"j2":{"bn":"B","ok":"K2","rg":"R","sz":10,"by":10}})");
    EXPECT_TRUE(queued().empty()) << "cancelled j1 leaves the queue, complete j2 never enters it";
    EXPECT_EQ(next_report(),
              R"({"reported":{"ft":{"j2":{"bn":"B","ok":"K2","et":null,"rg":"R","sz":10,"by":10}}},)"
              R"("desired":{"ft":{"j2":null}}})");
}

TEST_F(FileTransferClientTest, AShadowGetQueuesReportedJobsFirstAtTheirProgress)
{
    const std::string shadow = R"({"state":{"reported":{"ft":{"r1":{"bn":"B","ok":"K","et":"E","rg":"R","sz":100,"by":40}}},)"
                               R"("delta":{"ft":{"a0":)" + kJ1 + "}}}}";
    client_fetch_file_transfer_jobs(client.get(), shadow.c_str());
    EXPECT_EQ(queued(), (std::vector<std::string>{"r1", "a0"}));
    EXPECT_EQ(client->job_queue.jobs.at(JobDescriptor("r1")).progress.transferred_bytes, 40u);
}

TEST_F(FileTransferClientTest, EngineSlotsForOpeningAFile)
{
    struct Engine {
        std::vector<std::string> calls;
        static FILE* open(const char* id, uint32_t size, void* self)
        {
            static_cast<Engine*>(self)->calls.push_back(std::string("open ") + id + " " + std::to_string(size));
            return nullptr;
        }
        static FILE* reopen(const char* id, void* self)
        {
            static_cast<Engine*>(self)->calls.push_back(std::string("reopen ") + id);
            return nullptr;
        }
        static void finished(const char* id, FILE*, int32_t code, void* self)
        {
            static_cast<Engine*>(self)->calls.push_back(std::string("finished ") + id + " " + std::to_string(code));
        }
    } engine;
    client->callbacks.open_transfer_file = Engine::open;
    client->callbacks.reopen_transfer_file = Engine::reopen;
    client->callbacks.transfer_job_finished = Engine::finished;
    client->user_data = &engine;
    process(R"({"a":)" + kJ1 + R"(,"b":{"bn":"B","ok":"K","et":"E","rg":"R","sz":100,"by":50}})");
    next_report();
    while (job_queue_has_work(client->job_queue))
        job_queue_yield(client->job_queue);
    // No file from the engine fails each job with -2, reported with all fields null.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"open a 100", "finished a -2", "reopen b", "finished b -2"}));
    EXPECT_EQ(next_report(), R"({"reported":{"ft":{"a":{"bn":null,"ok":null,"et":null,"rg":null,"by":null,"sz":null},)"
                             R"("b":{"bn":null,"ok":null,"et":null,"rg":null,"by":null,"sz":null}}},)"
                             R"("desired":{"ft":{"a":null,"b":null}}})");
}

// Refused or unanswered updates go out again after 1, 2, 4, 8 and 16 s, then a
// new series starts; an accepted one lets the changes gathered meanwhile out.
TEST_F(FileTransferClientTest, PublisherRetriesWithBackOffAndSendsOneDocumentAtATime)
{
    FakeClock clock;
    FtShadowPublisher& publisher = client->ft_publisher;
    Job job = job_of(kJ1);
    ft_shadow_publisher_update(publisher, {{JobDescriptor("j1"), job}});
    ASSERT_EQ(publisher.state, FT_PUBLISHER_WAITING_FOR_RECONNECTION);
    const std::string first = publisher.document;

    const uint32_t delays[] = {1, 2, 4, 8, 16, 0, 1};
    for (uint32_t delay : delays) {
        publisher.state = FT_PUBLISHER_AWAITING_ANSWER;
        ft_shadow_publisher_answer_callback(CIRROW_SHADOW_ACTION_UPDATE, CIRROW_SHADOW_ACK_REJECTED, nullptr,
                                            &publisher);
        ASSERT_EQ(publisher.state, FT_PUBLISHER_SEND_PENDING);
        if (delay > 0) {
            clock.advanceMs(int64_t(delay) * 1000 - 1);
            ft_shadow_publisher_yield(publisher);
            ASSERT_EQ(publisher.state, FT_PUBLISHER_SEND_PENDING) << "resent before " << delay << " s";
            clock.advanceMs(1);
        }
        ft_shadow_publisher_yield(publisher);
        ASSERT_EQ(publisher.state, FT_PUBLISHER_WAITING_FOR_RECONNECTION) << "not resent after " << delay << " s";
        EXPECT_EQ(publisher.document, first);
    }

    // Two progress reports while the document awaits its answer make one next document.
    publisher.state = FT_PUBLISHER_AWAITING_ANSWER;
    update_job_progress(&job, JobProgress{30});
    ft_shadow_publisher_update(publisher, {{JobDescriptor("j1"), job}});
    update_job_progress(&job, JobProgress{60});
    ft_shadow_publisher_update(publisher, {{JobDescriptor("j1"), job}});
    EXPECT_EQ(publisher.document, first);
    ft_shadow_publisher_answer_callback(CIRROW_SHADOW_ACTION_UPDATE, CIRROW_SHADOW_ACK_ACCEPTED, nullptr, &publisher);
    EXPECT_EQ(state_of(publisher.document), R"({"reported":{"ft":{"j1":{"by":60}}}})");
    EXPECT_EQ(publisher.retry_count, 0u);

    // Off: updates are ignored.
    ft_shadow_publisher_reset(publisher);
    ft_shadow_publisher_update(publisher, {{JobDescriptor("j1"), job}});
    EXPECT_FALSE(ft_dom_has_update(publisher.dom));
    EXPECT_EQ(publisher.state, FT_PUBLISHER_OFF);
}
