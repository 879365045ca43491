#include "agent/notifications.h"

#include "broker_fixture.h"
#include "json_text.h"

#include "core/platform/time_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::Notifications;
using agent_test::compact;

namespace {

struct Codes
{
    std::vector<int32_t> codes;
    static void take(int32_t code, void *self) { static_cast<Codes *>(self)->codes.push_back(code); }
};

struct StepClock
{
    static int now(struct timeval *tv, void *self)
    {
        *tv = static_cast<StepClock *>(self)->time;
        return 0;
    }
    StepClock() { cirrow_set_time_source(&StepClock::now, this); }
    ~StepClock() { cirrow_set_time_source(nullptr, nullptr); }
    void advance_ms(long ms)
    {
        long us = time.tv_usec + ms * 1000;
        time.tv_sec += us / 1000000;
        time.tv_usec = us % 1000000;
    }
    struct timeval time = {2000000, 0};
};

rapidjson::Document json(const char *text)
{
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

const char *const kRetryable = R"({"error":"API","data":{"status_code":503,"payload":null}})";
const char *const kFinal = R"({"error":"API","data":{"status_code":404,"payload":null}})";

// The queue's state machine without a connection: "sent" marks the head in
// flight as a successful publish would.
class NotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override { client_set_callback(&client, Codes::take, &codes); }
    bool may_send() const
    {
        return !client.in_flight && !client.queue.empty() &&
               (client.retry_count == 0 || cirrow_timer_has_expired(&client.timer));
    }
    void sent() { client.in_flight = &client.queue.front(); }
    void respond(DeviceMessages::Response_t response, const char *data = "null")
    {
        rapidjson::Document d = json(data);
        alert_notify_callback(response, d, &client);
    }

    StepClock clock;
    Client client;
    Codes codes;
};

} // namespace

TEST(NotificationPayload, EventObject)
{
    struct Case
    {
        AlertNotifyParams params;
        const char *expected;
    };
    const Case cases[] = {
        {{AlertError, 1700000000, "Fan failed"},
         R"({"event":{"type":"error","occurred_at":1700000000,"meta":{"message":"Fan failed"}}})"},
        {{AlertWarning, -5, ""}, R"({"event":{"type":"warning","occurred_at":-5,"meta":{"message":""}}})"},
        {{7, 0, "\"quoted\"\n"},
         R"({"event":{"type":"","occurred_at":0,"meta":{"message":"\"quoted\"\n"}}})"},
    };
    std::vector<std::string> texts;
    for (const Case &c : cases) {
        texts.push_back(compact(notify_payload(c.params)));
        EXPECT_EQ(texts.back(), c.expected);
    }
    std::string report;
    EXPECT_TRUE(agent_test::python_round_trips(texts, &report)) << report;
}

TEST_F(NotificationsTest, RetryableRejectionsBackOffThenReportAndStartAgain)
{
    client_alert_notify(&client, {AlertError, 1, "a"});
    const long delays[] = {1000, 2000, 4000, 8000, 16000};
    sent();
    for (long delay : delays) {
        respond(DeviceMessages::Rejected, kRetryable);
        EXPECT_FALSE(may_send());
        clock.advance_ms(delay - 10);
        EXPECT_FALSE(may_send()) << delay;
        clock.advance_ms(20);
        ASSERT_TRUE(may_send()) << delay;
        sent();
    }
    EXPECT_TRUE(codes.codes.empty());
    respond(DeviceMessages::Rejected, kRetryable);
    EXPECT_EQ(codes.codes, std::vector<int32_t>{CIRROW_ERROR});
    // The same alert starts a new series at once.
    EXPECT_TRUE(may_send());
    EXPECT_EQ(client.queue.size(), 1u);
    EXPECT_EQ(client.retry_count, 0u);
}

TEST_F(NotificationsTest, OutcomesOfOneAlert)
{
    client_alert_notify(&client, {AlertError, 1, "final"});
    client_alert_notify(&client, {AlertWarning, 2, "next"});
    sent();
    respond(DeviceMessages::Rejected, kFinal);
    EXPECT_EQ(codes.codes, std::vector<int32_t>{CIRROW_ERROR});
    ASSERT_EQ(client.queue.size(), 1u);
    EXPECT_EQ(client.queue.front().message, "next");
    EXPECT_EQ(client.queue_count, 1u);

    // A time-out does not leave the alert in flight; it waits like a retryable rejection.
    sent();
    respond(DeviceMessages::TimedOut);
    EXPECT_EQ(client.in_flight, nullptr);
    EXPECT_EQ(client.retry_count, 1u);
    clock.advance_ms(1001);
    ASSERT_TRUE(may_send());
    sent();
    respond(DeviceMessages::Accepted, "{}");
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{CIRROW_ERROR, CIRROW_SUCCESS}));
    EXPECT_TRUE(client.queue.empty());
    EXPECT_EQ(client.retry_count, 0u);

    // A response after a reset finds nothing in flight and changes nothing.
    client_alert_notify(&client, {AlertError, 3, "x"});
    sent();
    client_reset(&client);
    respond(DeviceMessages::Accepted, "{}");
    EXPECT_EQ(codes.codes.size(), 2u);
    EXPECT_TRUE(client.queue.empty());
}

TEST_F(NotificationsTest, RefusedSendIsNotLeftInFlight)
{
    DeviceMessages::Client messages; // no credentials: every publish is refused
    client_set_device_messages_client(&client, &messages);
    client_alert_notify(&client, {AlertError, 1, "a"});
    EXPECT_NE(client_yield(&client), CIRROW_SUCCESS);
    EXPECT_EQ(client.in_flight, nullptr);
    EXPECT_EQ(client.retry_count, 1u);
    EXPECT_EQ(client_yield(&client), CIRROW_SUCCESS) << "waits for the back-off";
    EXPECT_EQ(client.queue.size(), 1u);
}

TEST_F(NotificationsTest, NoReportWithoutContext)
{
    client_set_callback(&client, Codes::take, nullptr);
    client_alert_notify(&client, {AlertError, 1, "a"});
    sent();
    respond(DeviceMessages::Accepted, "{}");
    EXPECT_TRUE(codes.codes.empty());
}

namespace {

class NotificationsBrokerTest : public agent_test::BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        ASSERT_EQ(DeviceMessages::client_init(&messages, client.get(), "FP=="), CIRROW_SUCCESS);
        DeviceMessages::client_update_credentials(&messages, "eu-west-2:id", "api.test", "thing-1");
        client_set_device_messages_client(&notifications, &messages);
        client_set_callback(&notifications, Codes::take, &codes);
    }
    void TearDown() override
    {
        client_reset(&notifications);
        DeviceMessages::client_reset(&messages);
        BrokerTest::TearDown();
    }
    bool pump(std::function<bool()> done)
    {
        return pump_until([&] {
            client_yield(&notifications);
            DeviceMessages::client_yield(&messages);
            return done();
        });
    }
    const std::string topic = "cirrow/devices/thing-1/notifications/notify";
    DeviceMessages::Client messages;
    Client notifications;
    Codes codes;
};

} // namespace

TEST_F(NotificationsBrokerTest, AlertsGoOutOneAtATime)
{
    auto observer = observe(topic, 3, dir.file("sub.out"));
    agent_test::Inbox requests;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), topic.c_str(), uint16_t(topic.size()), 0,
                                    agent_test::Inbox::collect, &requests),
              CIRROW_SUCCESS);
    for (int i = 0; i < 3; ++i)
        client_alert_notify(&notifications, {AlertWarning, i, "alert " + std::to_string(i)});
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(pump([&] { return requests.payloads.size() == i + 1; })) << i;
        // Nothing further goes out until this one is answered.
        pump_until(
            [&] {
                client_yield(&notifications);
                return false;
            },
            0);
        EXPECT_EQ(requests.payloads.size(), i + 1);
        const std::string token = "thing-1" + std::to_string(i);
        EXPECT_NE(requests.payloads[i].find(R"("token":")" + token + "\""), std::string::npos)
            << requests.payloads[i];
        EXPECT_NE(requests.payloads[i].find(R"("data":{"event":{"type":"warning","occurred_at":)" +
                                            std::to_string(i) + R"(,"meta":{"message":"alert )" +
                                            std::to_string(i) + R"("}}})"),
                  std::string::npos)
            << requests.payloads[i];
        EXPECT_TRUE(codes.codes.empty());
        ASSERT_TRUE(publish(topic + "/accepted", R"({"token":")" + token + R"(","data":{}})"));
    }
    ASSERT_TRUE(pump([&] { return !codes.codes.empty(); }));
    EXPECT_EQ(codes.codes, std::vector<int32_t>{CIRROW_SUCCESS});
    const std::string seen = agent_test::wait_for_lines(dir.file("sub.out"), 3);
    EXPECT_NE(seen.find("alert 2"), std::string::npos) << seen;
}
