#include "agent/status_publisher.h"
#include "agent/status_update.h"

#include "broker_fixture.h"
#include "json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::Status;
using agent_test::compact;

namespace {

// The cloud's side of the device shadows: takes every update request of the
// thing and answers it accepted or rejected, or not at all.
class ShadowService
{
public:
    enum Mode
    {
        Accept,
        Reject,
        Silent
    };

    explicit ShadowService(Cirrow_MQTT_Client *client) : client_(client)
    {
        for (const std::string &filter : {prefix + "/update", prefix + "/name/+/update"})
            EXPECT_EQ(cirrow_mqtt_subscribe(client_, filter.c_str(), uint16_t(filter.size()), 0,
                                            &ShadowService::take, this),
                      CIRROW_SUCCESS);
    }

    // Sends the answers to what arrived, outside the MQTT client's dispatch.
    void answer()
    {
        for (const Request &request : pending_) {
            const std::string topic = request.topic + (mode == Reject ? "/rejected" : "/accepted");
            const std::string body =
                mode == Reject ? R"({"code":400,"message":"bad","clientToken":")" + request.token + "\"}"
                               : R"({"state":{},"version":1,"clientToken":")" + request.token + "\"}";
            Cirrow_MQTT_PublishMessageParams params{
                0, 0, 0, 0, const_cast<char *>(body.data()), uint32_t(body.size())};
            EXPECT_EQ(cirrow_mqtt_publish(client_, topic.c_str(), uint16_t(topic.size()), &params),
                      CIRROW_SUCCESS);
        }
        pending_.clear();
    }

    const std::string prefix = "$aws/things/thing-1/shadow";
    Mode mode = Accept;
    std::vector<std::string> topics;
    std::vector<std::string> documents;

private:
    struct Request
    {
        std::string topic;
        std::string token;
    };

    static void take(Cirrow_MQTT_Client *, const char *topic, uint32_t topic_len,
                     Cirrow_MQTT_PublishMessageParams *p, void *self)
    {
        auto *service = static_cast<ShadowService *>(self);
        const std::string document(static_cast<const char *>(p->payload), p->payload_len);
        service->topics.emplace_back(topic, topic_len);
        service->documents.push_back(document);
        rapidjson::Document parsed;
        parsed.Parse(document.c_str());
        if (service->mode != Silent && parsed.IsObject() && parsed.HasMember("clientToken") &&
            parsed["clientToken"].IsString())
            service->pending_.push_back({service->topics.back(), parsed["clientToken"].GetString()});
    }

    Cirrow_MQTT_Client *client_;
    std::vector<Request> pending_;
};

struct Results
{
    std::vector<int32_t> codes;
    static void take(int32_t code, void *self) { static_cast<Results *>(self)->codes.push_back(code); }
};

class StatusShadowTest : public agent_test::BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        ASSERT_EQ(cirrow_shadow_init(client.get(), "thing-1"), CIRROW_SUCCESS);
        service = std::make_unique<ShadowService>(client.get());
        status_publisher_init(publisher);
        status_publisher_set_callback(publisher, Results::take, &results);
        status_publisher_enable(publisher);
    }
    void TearDown() override
    {
        status_publisher_reset(publisher);
        service.reset();
        cirrow_shadow_cleanup();
        BrokerTest::TearDown();
    }

    // Pumps with fast reads, so each pass returns as soon as nothing is pending.
    template <typename Pred> bool run_until(Pred done, int seconds = 10)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            cirrow_mqtt_yield(client.get(), 50, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Runs the pump as the agent does until the publisher is back to idle.
    bool settle(StatusPublisher &p)
    {
        return run_until([&] {
            service->answer();
            cirrow_shadow_yield();
            status_publisher_update(p);
            return p.state == PublisherIdle && !status_dom_has_update(p.dom);
        });
    }

    // The "reported" section of each update document that reached the service.
    std::vector<std::string> reported() const
    {
        std::vector<std::string> out;
        for (const auto &document : service->documents) {
            rapidjson::Document d;
            d.Parse(document.c_str());
            out.push_back(d.IsObject() && d.HasMember("state") ? compact(d["state"]["reported"]) : document);
        }
        return out;
    }

    std::unique_ptr<ShadowService> service;
    StatusPublisher publisher;
    Results results;
};

} // namespace

TEST_F(StatusShadowTest, PublishesDeltasOnTheUnnamedShadow)
{
    auto observer = observe(service->prefix + "/update", 2, dir.file("sub.out"));
    update_properties(publisher.dom, SoftwareProperties{"2.1.0", "1.4"});
    set_version(publisher.dom);
    ASSERT_TRUE(settle(publisher));
    SoftwareProperties newer{"2.2.0", "1.4"};
    update_properties(publisher.dom, newer);
    set_version(publisher.dom);
    ASSERT_TRUE(settle(publisher));

    EXPECT_EQ(reported(),
              (std::vector<std::string>{R"({"sw":{"fw":"2.1.0","bl":"1.4"},"libcirrow_version":"1.0.6"})",
                                        R"({"sw":{"fw":"2.2.0"}})"}));
    EXPECT_EQ(results.codes, (std::vector<int32_t>{CIRROW_SUCCESS, CIRROW_SUCCESS}));
    ASSERT_EQ(service->documents.size(), 2u);
    EXPECT_NE(service->documents[0].find(R"(,"clientToken":"thing-1-)"), std::string::npos)
        << service->documents[0];

    // mosquitto_sub saw exactly the documents that were sent, one per line.
    EXPECT_EQ(agent_test::wait_for_lines(dir.file("sub.out"), 2),
              service->documents[0] + "\n" + service->documents[1] + "\n");
    std::string report;
    EXPECT_TRUE(agent_test::python_round_trips(service->documents, &report)) << report;
}

TEST_F(StatusShadowTest, RejectedUpdateIsSentAgainUnchanged)
{
    service->mode = ShadowService::Reject;
    update_properties(publisher.dom, LogProperties{2, {false, ""}});
    ASSERT_EQ(status_publisher_update(publisher), CIRROW_SUCCESS);
    EXPECT_EQ(publisher.state, PublisherAwaitingAck);
    const std::string first = publisher.update_text;
    // The core shadow client retries a rejection itself before handing it over.
    ASSERT_TRUE(run_until([&] {
        service->answer();
        cirrow_shadow_yield();
        return publisher.state == PublisherSendPending;
    }));
    LogProperties changed{5, {false, ""}};
    update_properties(publisher.dom, changed);
    service->mode = ShadowService::Accept;
    ASSERT_TRUE(settle(publisher));
    const std::vector<std::string> seen = reported();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), R"({"log":{"lvl":2,"sys":{"on":false,"addr":""}}})");
    EXPECT_EQ(service->documents[seen.size() - 2], first) << "the rejected text itself goes again";
    EXPECT_EQ(seen.back(), R"({"log":{"lvl":5}})");
    EXPECT_EQ(results.codes, (std::vector<int32_t>{CIRROW_SUCCESS, CIRROW_SUCCESS}));
}

TEST_F(StatusShadowTest, UnansweredUpdateIsResentAfterSevenSeconds)
{
    service->mode = ShadowService::Silent;
    update_properties(publisher.dom, LogProperties{1, {false, ""}});
    ASSERT_EQ(status_publisher_update(publisher), CIRROW_SUCCESS);
    update_properties(publisher.dom, LogProperties{3, {false, ""}});
    EXPECT_EQ(status_publisher_update(publisher), CIRROW_SUCCESS);
    EXPECT_EQ(publisher.state, PublisherAwaitingAck) << "waits for the acknowledgement";
    {
        agent_test::ClockAhead later(8);
        service->mode = ShadowService::Accept;
        ASSERT_TRUE(settle(publisher));
    }
    const std::vector<std::string> seen = reported();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(service->documents[0], service->documents[1]);
    EXPECT_EQ(seen[2], R"({"log":{"lvl":3}})");
}

TEST_F(StatusShadowTest, NamedShadowAndDisabledPublishers)
{
    StatusPublisher spaces;
    status_publisher_init(spaces);
    status_publisher_set_named_shadow(spaces, cirrow_shadow_register_named_shadow("orbisk_spaces"));
    update_properties(spaces.dom, std::vector<OrbiskSpaceProperties>{{4, 0, "Hall", 1, 128, false, false}});
    EXPECT_EQ(status_publisher_update(spaces), 1) << "disabled: the document changes, nothing is sent";
    EXPECT_TRUE(service->documents.empty());

    auto observer = observe(service->prefix + "/name/orbisk_spaces/update", 2, dir.file("spaces.out"));
    status_publisher_enable(spaces);
    ASSERT_TRUE(settle(spaces));
    update_properties(spaces.dom, std::vector<OrbiskSpaceProperties>{});
    ASSERT_TRUE(settle(spaces));
    EXPECT_EQ(reported(),
              (std::vector<std::string>{R"({"spaces":{"4":{"parent_id":0,"name":"Hall","scene":1,)"
                                        R"("int_master":128,"modified":false,"overridden":false}}})",
                                        R"({"spaces":null})"}));
    EXPECT_EQ(service->topics, std::vector<std::string>(2, service->prefix + "/name/orbisk_spaces/update"));
    EXPECT_NE(agent_test::wait_for_lines(dir.file("spaces.out"), 2)
                  .find(R"({"state":{"reported":{"spaces":null}},"clientToken":)"),
              std::string::npos);
    status_publisher_reset(spaces);
    EXPECT_EQ(spaces.state, PublisherDisabled);
}

TEST_F(StatusShadowTest, ParkedWhileDisconnectedUntilReconnection)
{
    cirrow_shadow_set_mqtt_client(nullptr);
    update_properties(publisher.dom, SoftwareProperties{"3.0", ""});
    EXPECT_EQ(status_publisher_update(publisher), CIRROW_NETWORK_DISCONNECTED);
    EXPECT_EQ(publisher.state, PublisherWaitingForReconnection);
    update_properties(publisher.dom, SoftwareProperties{"3.1", ""});
    EXPECT_EQ(status_publisher_update(publisher), 1);
    ASSERT_EQ(cirrow_shadow_init(client.get(), "thing-1"), CIRROW_SUCCESS);
    EXPECT_EQ(status_publisher_on_reconnection(publisher), CIRROW_SUCCESS);
    ASSERT_TRUE(settle(publisher));
    EXPECT_EQ(reported(),
              (std::vector<std::string>{R"({"sw":{"fw":"3.0","bl":""}})", R"({"sw":{"fw":"3.1"}})"}));
}

TEST(StatusPublisherAck, Outcomes)
{
    struct Case
    {
        int32_t state;
        int32_t action;
        int32_t status;
        int32_t next_state;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {PublisherAwaitingAck,
         CIRROW_SHADOW_ACTION_UPDATE,
         CIRROW_SHADOW_ACK_ACCEPTED,
         PublisherIdle,
         {CIRROW_SUCCESS}},
        {PublisherAwaitingAck,
         CIRROW_SHADOW_ACTION_UPDATE,
         CIRROW_SHADOW_ACK_REJECTED,
         PublisherSendPending,
         {}},
        {PublisherAwaitingAck,
         CIRROW_SHADOW_ACTION_UPDATE,
         CIRROW_SHADOW_ACK_TIMEOUT,
         PublisherSendPending,
         {}},
        {PublisherAwaitingAck,
         CIRROW_SHADOW_ACTION_GET,
         CIRROW_SHADOW_ACK_REJECTED,
         PublisherAwaitingAck,
         {CIRROW_SHADOW_REJECTED}},
        {PublisherAwaitingAck, CIRROW_SHADOW_ACTION_UPDATE, 7, PublisherAwaitingAck, {CIRROW_ERROR}},
        {PublisherAwaitingAck, 3, CIRROW_SHADOW_ACK_ACCEPTED, PublisherAwaitingAck, {CIRROW_ERROR}},
        {PublisherIdle, CIRROW_SHADOW_ACTION_UPDATE, CIRROW_SHADOW_ACK_ACCEPTED, PublisherIdle, {}},
        {PublisherSendPending,
         CIRROW_SHADOW_ACTION_UPDATE,
         CIRROW_SHADOW_ACK_REJECTED,
         PublisherSendPending,
         {}},
    };
    for (const Case &c : cases) {
        StatusPublisher publisher;
        Results results;
        status_publisher_init(publisher);
        status_publisher_set_callback(publisher, Results::take, &results);
        publisher.state = c.state;
        status_publisher_ack_callback(c.action, c.status, "{}", &publisher);
        EXPECT_EQ(publisher.state, c.next_state) << c.state << " " << c.action << " " << c.status;
        EXPECT_EQ(results.codes, c.codes) << c.state << " " << c.action << " " << c.status;
    }
}

// Hours of engine reports while nothing is published must not grow the documents' memory.
TEST(StatusMemory, FlatWhileNothingIsPublished)
{
    cirrow_shadow_set_thing_name("thing-1");
    StatusPublisher publisher;
    status_publisher_init(publisher); // disabled, as while offline
    std::vector<OrbiskSpaceProperties> spaces;
    for (uint32_t id = 0; id < 300; ++id)
        spaces.push_back({id, 0, "Space " + std::to_string(id), id % 7, 200, false, false});
    NetworkInterfaceMap net;
    net[NetManagement].present = {NetIfIpv4, NetIfNameServers};
    net[NetManagement].ns = {"10.0.0.1"};
    // Compaction runs in cycles of a few rounds; a later window must peak no higher than an earlier one.
    size_t early_peak = 0;
    size_t late_peak = 0;
    const int rounds = 1500;
    for (int round = 0; round < rounds; ++round) {
        spaces[size_t(round) % spaces.size()].scene = uint32_t(round);
        net[NetManagement].ipv4 = "10.0." + std::to_string(round % 250) + ".2";
        update_properties(publisher.dom, spaces);
        update_properties(publisher.dom, net);
        EXPECT_EQ(status_publisher_update(publisher), 1);
        const size_t capacity = status_dom_pool_capacity(publisher.dom);
        if (round >= 100 && round < 500)
            early_peak = std::max(early_peak, capacity);
        else if (round >= 500)
            late_peak = std::max(late_peak, capacity);
    }
    EXPECT_LE(late_peak, early_peak) << "rounds 100-500 peaked at " << early_peak << " bytes";
    EXPECT_LT(early_peak, size_t(2) << 20);
    // The kept state is still complete and current.
    const rapidjson::Value &document = status_dom_new(publisher.dom);
    ASSERT_TRUE(document["spaces"].IsObject());
    EXPECT_EQ(document["spaces"].MemberCount(), 300u);
    EXPECT_EQ(document["spaces"]["299"]["scene"].GetUint(), 1499u);
    EXPECT_EQ(std::string(document["net"]["mgmt"]["ipv4"].GetString()), "10.0.249.2");
    status_publisher_reset(publisher);
    cirrow_shadow_set_thing_name(nullptr);
}
