// The agent's request channels against a real mosquitto: mosquitto_pub injects
// what the cloud service would send, mosquitto_sub sees what the agent sends.

#include "agent/actions.h"
#include "agent/device_messages.h"
#include "agent/device_status.h"
#include "agent/device_subscriber.h"

#include "broker_fixture.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

using namespace Cirrow;
using agent_test::BrokerTest;
using agent_test::Inbox;

namespace {

struct Payloads {
    std::vector<std::string> received;
    static void take(const std::string& payload, void* self) { static_cast<Payloads*>(self)->received.push_back(payload); }
};

using DeviceSubscriberTest = BrokerTest;

TEST_F(DeviceSubscriberTest, DeliversOnlyItsOwnTopic)
{
    Payloads payloads;
    DeviceSubscriber* subscriber = device_subscriber_create();
    EXPECT_EQ(device_subscriber_init(subscriber, "", "data/poll", Payloads::take, &payloads), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(device_subscriber_init(subscriber, "D1", "data/poll", nullptr, &payloads), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_TRUE(subscriber->topic.empty());
    EXPECT_EQ(device_subscriber_subscribe(subscriber, client.get()), CIRROW_ERROR) << "not initialised";
    ASSERT_EQ(device_subscriber_init(subscriber, "D1", "data/poll", Payloads::take, &payloads), CIRROW_SUCCESS);
    EXPECT_EQ(subscriber->topic, "cirrow/devices/D1/data/poll");
    EXPECT_EQ(device_subscriber_subscribe(subscriber, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    ASSERT_EQ(device_subscriber_subscribe(subscriber, client.get()), CIRROW_SUCCESS);
    EXPECT_EQ(device_subscriber_subscribe(subscriber, client.get()), CIRROW_ERROR);
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 1u) << "the second subscribe sent nothing";

    // A catch-all handler on the same client sees a one byte longer topic that the subscriber must not take.
    Inbox all;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "cirrow/devices/D1/#", 19, 0, Inbox::collect, &all), CIRROW_SUCCESS);
    ASSERT_TRUE(publish("cirrow/devices/D1/data/polls", "longer"));
    ASSERT_TRUE(publish("cirrow/devices/D1/data/poll", ""));
    ASSERT_TRUE(publish("cirrow/devices/D1/data/poll", R"({"k":1})"));
    ASSERT_TRUE(pump_until([&] { return all.payloads.size() == 3; }));
    EXPECT_EQ(payloads.received, (std::vector<std::string>{"", R"({"k":1})"}));

    device_subscriber_destroy(&subscriber);
    EXPECT_EQ(subscriber, nullptr);
    device_subscriber_destroy(&subscriber);
    device_subscriber_destroy(nullptr);
    ASSERT_TRUE(publish("cirrow/devices/D1/data/poll", "after"));
    ASSERT_TRUE(pump_until([&] { return all.payloads.size() == 4; }));
    EXPECT_EQ(payloads.received.size(), 2u) << "destroy unsubscribed first";
}

TEST_F(DeviceSubscriberTest, UnsubscribeStates)
{
    Payloads payloads;
    DeviceSubscriber* subscriber = device_subscriber_create();
    EXPECT_EQ(device_subscriber_unsubscribe(subscriber), CIRROW_ERROR_NULL_ARGUMENT) << "no topic yet";
    ASSERT_EQ(device_subscriber_init(subscriber, "D2", "settings/update", Payloads::take, &payloads), CIRROW_SUCCESS);
    EXPECT_EQ(device_subscriber_unsubscribe(subscriber), CIRROW_SUCCESS) << "never subscribed";
    ASSERT_EQ(device_subscriber_subscribe(subscriber, client.get()), CIRROW_SUCCESS);
    EXPECT_EQ(device_subscriber_unsubscribe(subscriber), CIRROW_SUCCESS);
    EXPECT_FALSE(subscriber->subscribed);
    EXPECT_EQ(subscriber->mqtt_client, nullptr);
    EXPECT_EQ(device_subscriber_subscribe(subscriber, client.get()), CIRROW_SUCCESS) << "can subscribe again";
    device_subscriber_destroy(&subscriber);
}

void on_reset(void* context)
{
    ++*static_cast<int*>(context);
}

TEST_F(DeviceSubscriberTest, ActionTopicReachesTheEngineSlot)
{
    Actions::ActionCallbacks callbacks{};
    callbacks.reset = on_reset;
    int resets = 0;
    void* context = &resets;
    Actions::ActionManager manager;
    EXPECT_EQ(Actions::manager_init(&manager, "", &callbacks, &context), CIRROW_ERROR_NULL_ARGUMENT);
    ASSERT_EQ(Actions::manager_init(&manager, "thing-1", &callbacks, &context), CIRROW_SUCCESS);
    ASSERT_EQ(Actions::manager_start(&manager, client.get()), CIRROW_SUCCESS);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/action/do", R"({"id":"1","action":"reset"})"));
    ASSERT_TRUE(publish("cirrow/devices/thing-1/action/do", R"({"id":"2","action":"reset")"));
    ASSERT_TRUE(publish("cirrow/devices/thing-1/action/do", R"({"id":"3","action":"reset","meta":{}})"));
    ASSERT_TRUE(pump_until([&] { return resets == 2; }));
    Actions::manager_cleanup(&manager);
    EXPECT_EQ(manager.device_subscriber, nullptr);
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 0u);
}

// Records how each device request ended.
struct Outcomes {
    std::vector<DeviceMessages::Response_t> responses;
    std::vector<std::string> data;
    static void take(DeviceMessages::Response_t response, const rapidjson::Value& data, void* self)
    {
        auto* outcomes = static_cast<Outcomes*>(self);
        outcomes->responses.push_back(response);
        outcomes->data.push_back(data.IsNull() ? "null" : data.IsObject() ? "object" : "other");
    }
};

class DeviceMessagesBrokerTest : public BrokerTest {
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        ASSERT_EQ(DeviceMessages::client_init(&messages, client.get(), "FP=="), CIRROW_SUCCESS);
        DeviceMessages::client_update_credentials(&messages, "eu-west-2:id", "api.test", "thing-1");
    }
    void TearDown() override
    {
        DeviceMessages::client_reset(&messages);
        BrokerTest::TearDown();
    }
    int subscribers(const std::string& topic)
    {
        auto it = messages.subscriber.subscriptions.find(topic);
        return it == messages.subscriber.subscriptions.end() ? 0 : it->second.subscribers;
    }
    const std::string tasks = "cirrow/devices/thing-1/tasks/execute";
    DeviceMessages::Client messages;
};

TEST_F(DeviceMessagesBrokerTest, RequestDocumentOnTheWire)
{
    auto observer = observe(tasks, 1, dir.file("sub.out"));
    Outcomes outcomes;
    ASSERT_EQ(DeviceMessages::execute_device_tasks_publish(&messages, {"x", "", "y"}, Outcomes::take, &outcomes, 10),
              CIRROW_SUCCESS);
    ASSERT_TRUE(pump_until([&] { return !peers::readFile(dir.file("sub.out")).empty(); }));
    EXPECT_EQ(peers::readFile(dir.file("sub.out")),
              R"({"vostrane_host":"api.test","token":"thing-10","cognito_identity":"eu-west-2:id",)"
              R"("fingerprint":"FP==","data":{"task_ids":["x","y"]}})"
              "\n");
}

TEST_F(DeviceMessagesBrokerTest, SharedResponseTopicsAreCountedAndReleased)
{
    Outcomes outcomes;
    ASSERT_EQ(DeviceMessages::execute_device_tasks_publish(&messages, {"a"}, Outcomes::take, &outcomes, 10),
              CIRROW_SUCCESS);
    ASSERT_EQ(DeviceMessages::execute_device_tasks_publish(&messages, {"b"}, Outcomes::take, &outcomes, 10),
              CIRROW_SUCCESS);
    EXPECT_EQ(subscribers(tasks + "/accepted"), 2);
    EXPECT_EQ(subscribers(tasks + "/rejected"), 2);
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 2u) << "one MQTT subscription per topic";

    // An unknown token and a document without data are dropped.
    ASSERT_TRUE(publish(tasks + "/accepted", R"({"token":"thing-19","data":{}})"));
    ASSERT_TRUE(publish(tasks + "/accepted", R"({"token":"thing-10"})"));
    ASSERT_TRUE(publish(tasks + "/accepted", R"({"token":"thing-10","data":{}})"));
    ASSERT_TRUE(pump_until([&] { return outcomes.responses.size() == 1; }));
    EXPECT_EQ(outcomes.responses[0], DeviceMessages::Accepted);
    EXPECT_EQ(outcomes.data[0], "object");
    EXPECT_EQ(subscribers(tasks + "/accepted"), 1);

    ASSERT_TRUE(publish(tasks + "/rejected", "\xEF\xBB\xBF" R"({"token":"thing-11","data":{"error":"Connection","data":null}})"));
    ASSERT_TRUE(pump_until([&] { return outcomes.responses.size() == 2; }));
    EXPECT_EQ(outcomes.responses[1], DeviceMessages::Rejected);
    EXPECT_TRUE(messages.subscriber.subscriptions.empty());
    EXPECT_TRUE(messages.pending_responses.empty());
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 0u);
}

TEST_F(DeviceMessagesBrokerTest, PersistentTopicsStayUntilReset)
{
    Outcomes outcomes;
    rapidjson::Document data(rapidjson::kObjectType);
    ASSERT_EQ(DeviceMessages::client_publish(&messages, "device_objects/update", data, true, Outcomes::take, &outcomes,
                                             10),
              CIRROW_SUCCESS);
    const std::string topic = "cirrow/devices/thing-1/device_objects/update";
    ASSERT_TRUE(publish(topic + "/accepted", R"({"token":"thing-10","data":null})"));
    ASSERT_TRUE(pump_until([&] { return outcomes.responses.size() == 1; }));
    EXPECT_EQ(subscribers(topic + "/accepted"), 0);
    EXPECT_EQ(messages.subscriber.subscriptions.size(), 2u);
    DeviceMessages::client_reset(&messages);
    EXPECT_TRUE(messages.subscriber.subscriptions.empty());
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 0u);
}

TEST_F(DeviceMessagesBrokerTest, ExpiredRequestTimesOutAndIsForgotten)
{
    Outcomes outcomes;
    ASSERT_EQ(DeviceMessages::logical_device_association_publish(&messages, Outcomes::take, &outcomes, 10),
              CIRROW_SUCCESS);
    DeviceMessages::client_yield(&messages);
    EXPECT_TRUE(outcomes.responses.empty());
    {
        agent_test::ClockAhead later(11);
        DeviceMessages::client_yield(&messages);
    }
    ASSERT_EQ(outcomes.responses.size(), 1u);
    EXPECT_EQ(outcomes.responses[0], DeviceMessages::TimedOut);
    EXPECT_EQ(outcomes.data[0], "null");
    EXPECT_TRUE(messages.subscriber.subscriptions.empty());
    // The late answer finds nothing pending.
    const std::string topic = "cirrow/devices/thing-1/logical_device_association/get";
    Inbox late;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "cirrow/devices/#", 16, 0, Inbox::collect, &late), CIRROW_SUCCESS);
    ASSERT_TRUE(publish(topic + "/accepted", R"({"token":"thing-10","data":{}})"));
    ASSERT_TRUE(pump_until([&] { return late.payloads.size() == 1; }));
    EXPECT_EQ(outcomes.responses.size(), 1u);
}

TEST_F(DeviceMessagesBrokerTest, DisconnectedClientTakesNoSubscription)
{
    cirrow_mqtt_disconnect(client.get());
    Outcomes outcomes;
    EXPECT_EQ(DeviceMessages::execute_device_tasks_publish(&messages, {"a"}, Outcomes::take, &outcomes, 10),
              CIRROW_ERROR);
    EXPECT_TRUE(messages.subscriber.subscriptions.empty());
    EXPECT_TRUE(messages.pending_responses.empty());
}

// A reported list as the engine would hand it over.
class ListOperation : public DeviceStatus::Operation {
public:
    explicit ListOperation(std::vector<int> items) : items_(std::move(items)) {}
    DeviceStatus::OperationType operation_type() const override { return DeviceStatus::Types::TriggersSet; }
    bool empty() const override { return false; }
    bool polled() const override { return false; }
    void merge(Operation& newer) override { items_ = static_cast<ListOperation&>(newer).items_; }
    rapidjson::Document payload() const override
    {
        rapidjson::Document d(rapidjson::kArrayType);
        for (int i : items_)
            d.PushBack(i, d.GetAllocator());
        return d;
    }

private:
    std::vector<int> items_;
};

void completed(int32_t code, void* context)
{
    static_cast<std::vector<int32_t>*>(context)->push_back(code);
}

TEST_F(DeviceMessagesBrokerTest, OperationsAreSentMergedAndRetried)
{
    DeviceStatus::Client status;
    DeviceStatus::OperationsManager manager;
    DeviceStatus::client_set_device_messages_client(&status, &messages);
    DeviceStatus::operations_manager_set_device_status_client(&manager, &status);
    std::vector<int32_t> codes;
    DeviceStatus::operations_manager_register_operation(&manager, DeviceStatus::Types::TriggersSet, completed, &codes);

    const std::string topic = "cirrow/devices/thing-1/device_objects/update";
    Inbox requests;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), topic.c_str(), uint16_t(topic.size()), 0, Inbox::collect, &requests),
              CIRROW_SUCCESS);
    ASSERT_EQ(DeviceStatus::operations_manager_queue_operation(&manager, std::make_unique<ListOperation>(std::vector<int>{1})),
              CIRROW_SUCCESS);
    ASSERT_EQ(DeviceStatus::operations_manager_queue_operation(&manager, std::make_unique<ListOperation>(std::vector<int>{2, 3})),
              CIRROW_SUCCESS);
    DeviceStatus::operations_manager_yield(&manager);
    DeviceStatus::operations_manager_yield(&manager);
    ASSERT_TRUE(pump_until([&] { return requests.payloads.size() == 1; }));
    EXPECT_EQ(requests.payloads[0],
              R"({"vostrane_host":"api.test","token":"thing-10","cognito_identity":"eu-west-2:id","fingerprint":"FP==",)"
              R"("data":{"object":"triggers","operation":"set","payload":[2,3]}})");

    // A retryable rejection sends the operation again after a second, with what was queued meanwhile.
    ASSERT_TRUE(publish(topic + "/rejected",
                        R"({"token":"thing-10","data":{"error":"API","data":{"status_code":502,"payload":null}}})"));
    ASSERT_TRUE(pump_until([&] { return manager.statuses[DeviceStatus::Types::TriggersSet].retry_count == 1; }));
    ASSERT_EQ(DeviceStatus::operations_manager_queue_operation(&manager, std::make_unique<ListOperation>(std::vector<int>{4})),
              CIRROW_SUCCESS);
    ASSERT_TRUE(pump_until([&] {
        DeviceStatus::operations_manager_yield(&manager);
        return requests.payloads.size() == 2;
    }));
    EXPECT_NE(requests.payloads[1].find(R"("token":"thing-11")"), std::string::npos);
    EXPECT_NE(requests.payloads[1].find(R"("payload":[4])"), std::string::npos);
    EXPECT_TRUE(codes.empty());

    ASSERT_TRUE(publish(topic + "/accepted", R"({"token":"thing-11","data":{}})"));
    ASSERT_TRUE(pump_until([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, (std::vector<int32_t>{CIRROW_SUCCESS}));
    EXPECT_EQ(messages.subscriber.subscriptions.size(), 2u) << "device object topics are persistent";
}

} // namespace
