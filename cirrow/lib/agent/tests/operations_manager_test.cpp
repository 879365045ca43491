#include "agent/device_status.h"

#include "core/platform/time_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::DeviceStatus;

namespace {

// A reported list of one kind: set operations replace, update operations add.
class TestOperation : public Operation {
public:
    TestOperation(OperationType type, std::vector<int> items, bool polled, std::string key = std::string())
        : type_(std::move(type)), items_(std::move(items)), polled_(polled), key_(std::move(key))
    {
    }
    OperationType operation_type() const override { return type_; }
    std::string data_key() const override { return key_; }
    bool empty() const override { return items_.empty(); }
    bool polled() const override { return polled_; }
    void merge(Operation& newer) override
    {
        auto& other = static_cast<TestOperation&>(newer);
        if (type_.operation == "set")
            items_ = other.items_;
        else
            items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    }
    rapidjson::Document payload() const override
    {
        rapidjson::Document d(rapidjson::kArrayType);
        for (int i : items_)
            d.PushBack(i, d.GetAllocator());
        return d;
    }
    const std::vector<int>& items() const { return items_; }

private:
    OperationType type_;
    std::vector<int> items_;
    bool polled_;
    std::string key_;
};

struct Completions {
    std::vector<int32_t> codes;
};

void on_complete(int32_t code, void* context)
{
    static_cast<Completions*>(context)->codes.push_back(code);
}

std::unique_ptr<Operation> set_op(std::vector<int> items)
{
    return std::make_unique<TestOperation>(Types::TriggersSet, std::move(items), false);
}
std::unique_ptr<Operation> dmx_op(std::vector<int> items, const std::string& key)
{
    return std::make_unique<TestOperation>(Types::DMXOutputSet, std::move(items), true, key);
}
std::unique_ptr<Operation> update_op(std::vector<int> items)
{
    return std::make_unique<TestOperation>(Types::ZonesUpdate, std::move(items), true);
}

// A clock that moves only when the test says so.
struct FakeClock {
    static int now(struct timeval* tv, void* self)
    {
        *tv = static_cast<FakeClock*>(self)->time;
        return 0;
    }
    FakeClock() { cirrow_set_time_source(&FakeClock::now, this); }
    ~FakeClock() { cirrow_set_time_source(nullptr, nullptr); }
    void advance_ms(long ms)
    {
        long us = time.tv_usec + ms * 1000;
        time.tv_sec += us / 1000000;
        time.tv_usec = us % 1000000;
    }
    struct timeval time = {1000000, 0};
};

std::vector<int> items_of(const Operation* op)
{
    return static_cast<const TestOperation*>(op)->items();
}

rapidjson::Document json(const char* text)
{
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

// The manager's queues, driven without a connection: "send" moves the front
// operation in flight as a successful pump would, and outcomes are fed to
// operation_callback as the device status client would deliver them.
class OperationsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const OperationType& t : {Types::TriggersSet, Types::DMXOutputSet, Types::ZonesUpdate})
            operations_manager_register_operation(&manager, t, on_complete, &completions);
    }

    OperationsManager::OperationStatus& status(const OperationType& t) { return manager.statuses[t]; }

    // What operations_manager_yield does after client_update returned 0.
    bool send(const OperationType& t)
    {
        auto& s = status(t);
        if (s.send_queue.empty() || s.in_flight)
            return false;
        if (s.retry_count != 0 && !cirrow_timer_has_expired(&s.retry_timer))
            return false;
        const std::string key = s.send_queue.front();
        s.in_flight = std::move(s.operations[key]);
        s.operations.erase(key);
        s.send_queue.pop_front();
        return true;
    }

    void respond(const OperationType& t, Response_t r, const char* data = "null")
    {
        rapidjson::Document d = json(data);
        operation_callback(t.object, t.operation, r, d, &manager);
    }

    OperationsManager manager;
    Completions completions;
};

TEST_F(OperationsManagerTest, QueueRefusesNullAndUnregistered)
{
    EXPECT_EQ(operations_manager_queue_operation(&manager, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(operations_manager_queue_operation(
                  &manager, std::make_unique<TestOperation>(Types::PatchSet, std::vector<int>{1}, false)),
              CIRROW_ERROR);
    EXPECT_EQ(manager.statuses.count(Types::PatchSet), 0u);
}

TEST_F(OperationsManagerTest, TwoSetsBeforeAPumpSendTheSecondList)
{
    ASSERT_EQ(operations_manager_queue_operation(&manager, set_op({1})), CIRROW_SUCCESS);
    ASSERT_EQ(operations_manager_queue_operation(&manager, set_op({2, 3})), CIRROW_SUCCESS);
    auto& s = status(Types::TriggersSet);
    EXPECT_EQ(s.send_queue.size(), 1u);
    ASSERT_TRUE(send(Types::TriggersSet));
    EXPECT_EQ(items_of(s.in_flight.get()), (std::vector<int>{2, 3}));
    EXPECT_FALSE(send(Types::TriggersSet));
}

TEST_F(OperationsManagerTest, CompletionReportedOnlyWhenNothingIsLeft)
{
    operations_manager_queue_operation(&manager, set_op({1}));
    ASSERT_TRUE(send(Types::TriggersSet));
    operations_manager_queue_operation(&manager, set_op({2}));
    EXPECT_FALSE(send(Types::TriggersSet)) << "one operation per type in flight";
    respond(Types::TriggersSet, Accepted);
    EXPECT_TRUE(completions.codes.empty());
    ASSERT_TRUE(send(Types::TriggersSet));
    EXPECT_EQ(items_of(status(Types::TriggersSet).in_flight.get()), (std::vector<int>{2}));
    respond(Types::TriggersSet, Accepted);
    EXPECT_EQ(completions.codes, (std::vector<int32_t>{CIRROW_SUCCESS}));
}

TEST_F(OperationsManagerTest, PolledDataWaitsForItsKey)
{
    auto& s = status(Types::DMXOutputSet);
    operations_manager_queue_operation(&manager, dmx_op({1}, "1-2"));
    operations_manager_queue_operation(&manager, dmx_op({7}, "1-3"));
    EXPECT_TRUE(s.send_queue.empty());
    operations_manager_poll_operation(&manager, Types::DMXOutputSet, 0, "1-2");
    EXPECT_EQ(s.send_queue, (std::list<std::string>{"1-2"}));
    ASSERT_TRUE(send(Types::DMXOutputSet));
    respond(Types::DMXOutputSet, Accepted);
    // A second operation for the same universe waits for the next poll.
    operations_manager_queue_operation(&manager, dmx_op({2}, "1-2"));
    EXPECT_TRUE(s.send_queue.empty());
    // A poll that comes first leaves the key requested until the data is queued.
    operations_manager_poll_operation(&manager, Types::DMXOutputSet, 0, "4-4");
    EXPECT_EQ(s.requested_keys.count("4-4"), 1u);
    operations_manager_queue_operation(&manager, dmx_op({3}, "4-4"));
    EXPECT_EQ(s.send_queue, (std::list<std::string>{"4-4"}));
    EXPECT_EQ(s.requested_keys.count("4-4"), 0u);
    EXPECT_EQ(s.operations.count("1-3"), 1u);
}

TEST_F(OperationsManagerTest, EmptyUpdateHeldBackWhileDataIsDuration)
{
    auto& s = status(Types::ZonesUpdate);
    operations_manager_queue_operation(&manager, update_op({}));
    operations_manager_poll_operation(&manager, Types::ZonesUpdate, 1, "");
    EXPECT_TRUE(s.send_queue.empty());
    EXPECT_EQ(s.requested_keys.count(""), 1u);
    operations_manager_poll_operation(&manager, Types::ZonesUpdate, 0, "");
    EXPECT_EQ(s.send_queue.size(), 1u);
}

TEST_F(OperationsManagerTest, RetryableRejectionsBackOffThenReportServiceUnavailable)
{
    FakeClock clock;
    const char* unavailable = R"({"error":"API","data":{"status_code":503,"payload":{}}})";
    auto& s = status(Types::TriggersSet);
    operations_manager_queue_operation(&manager, set_op({1}));
    ASSERT_TRUE(send(Types::TriggersSet));
    const uint32_t delays[] = {1, 2, 4, 8, 16};
    for (uint32_t i = 0; i < 5; ++i) {
        respond(Types::TriggersSet, Rejected, unavailable);
        ASSERT_EQ(s.retry_count, i + 1);
        EXPECT_EQ(s.send_queue.front(), "");
        clock.advance_ms(delays[i] * 1000 - 1);
        EXPECT_FALSE(send(Types::TriggersSet)) << "waits for the retry timer";
        if (i == 2) // A newer list queued meanwhile is merged into the resent one.
            operations_manager_queue_operation(&manager, set_op({9}));
        clock.advance_ms(1);
        ASSERT_TRUE(send(Types::TriggersSet));
        EXPECT_TRUE(s.operations.empty());
    }
    EXPECT_EQ(items_of(s.in_flight.get()), (std::vector<int>{9}));
    EXPECT_TRUE(completions.codes.empty());
    respond(Types::TriggersSet, Rejected, unavailable);
    EXPECT_EQ(completions.codes, (std::vector<int32_t>{CIRROW_ERROR_SERVICE_UNAVAILABLE}));
    EXPECT_TRUE(s.operations.empty());
    EXPECT_TRUE(s.send_queue.empty());
    EXPECT_FALSE(s.in_flight);
    EXPECT_EQ(s.retry_count, 0u);
}

TEST_F(OperationsManagerTest, FinalFailuresDiscardTheQueue)
{
    struct Case {
        Response_t response;
        const char* data;
        Cirrow_ResponseCode_t code;
    };
    const Case cases[] = {
        {TimedOut, "null", CIRROW_ERROR_TIMEOUT},
        {Rejected, R"({"error":"API","data":{"status_code":404,"payload":null}})", CIRROW_ERROR},
        {Rejected, R"({"error":"Invalid data","data":{}})", CIRROW_ERROR},
        {Rejected, R"({"error":"Connection"})", CIRROW_ERROR},
        {Rejected, "[]", CIRROW_ERROR},
    };
    for (const Case& c : cases) {
        completions.codes.clear();
        operations_manager_queue_operation(&manager, set_op({1}));
        ASSERT_TRUE(send(Types::TriggersSet));
        operations_manager_queue_operation(&manager, set_op({2}));
        respond(Types::TriggersSet, c.response, c.data);
        EXPECT_EQ(completions.codes, (std::vector<int32_t>{c.code})) << c.data;
        EXPECT_TRUE(status(Types::TriggersSet).operations.empty());
        EXPECT_FALSE(status(Types::TriggersSet).in_flight);
    }
}

TEST_F(OperationsManagerTest, NullContextIsNeverCalledAndReRegistrationKeepsTheQueue)
{
    operations_manager_queue_operation(&manager, set_op({1}));
    operations_manager_register_operation(&manager, Types::TriggersSet, on_complete, nullptr);
    EXPECT_EQ(status(Types::TriggersSet).operations.size(), 1u);
    ASSERT_TRUE(send(Types::TriggersSet));
    respond(Types::TriggersSet, Accepted);
    EXPECT_TRUE(completions.codes.empty());
}

TEST_F(OperationsManagerTest, DroppedConnectionRequeuesTheOperationInFlight)
{
    auto& s = status(Types::ZonesUpdate);
    operations_manager_queue_operation(&manager, update_op({1}));
    operations_manager_poll_operation(&manager, Types::ZonesUpdate, 0, "");
    ASSERT_TRUE(send(Types::ZonesUpdate));
    operations_manager_queue_operation(&manager, update_op({2}));
    operations_manager_requeue_in_flight(&manager);
    EXPECT_FALSE(s.in_flight);
    EXPECT_EQ(s.send_queue, (std::list<std::string>{""}));
    ASSERT_TRUE(send(Types::ZonesUpdate));
    EXPECT_EQ(items_of(s.in_flight.get()), (std::vector<int>{1, 2}));
}

TEST_F(OperationsManagerTest, FailedSendLeavesEverythingQueued)
{
    Client status_client; // no device messages client: every send fails with -1601
    operations_manager_set_device_status_client(&manager, &status_client);
    operations_manager_queue_operation(&manager, set_op({1}));
    EXPECT_EQ(operations_manager_yield(&manager), CIRROW_SUCCESS);
    EXPECT_EQ(status(Types::TriggersSet).send_queue.size(), 1u);
    EXPECT_FALSE(status(Types::TriggersSet).in_flight);
    EXPECT_EQ(client_update(&status_client, "a", "b", rapidjson::Value(), operation_callback, &manager, 10),
              CIRROW_DEVICE_STATUS_NO_MESSAGES_CLIENT);
}

TEST(OperationTypes, PolledDataTypesAndDataKeys)
{
    using namespace Cirrow::DataPolling;
    EXPECT_EQ(operation_type_from_polled_data_type(PolledDmxOutput), Types::DMXOutputSet);
    EXPECT_EQ(operation_type_from_polled_data_type(PolledLogMessages), Types::LogMessagesSet);
    EXPECT_EQ(operation_type_from_polled_data_type(PolledTriggers), Types::TriggersSet);
    EXPECT_EQ(operation_type_from_polled_data_type(PolledTimelinesV2), Types::TimelinesUpdate);
    EXPECT_EQ(operation_type_from_polled_data_type(PolledZones), (OperationType{"zones", "update"}));
    EXPECT_EQ(operation_type_from_polled_data_type(static_cast<PolledDataType>(12)), OperationType{});
    EXPECT_EQ(dmx_output_data_key_for_universe(DMXUniverseKey{3, 17}), "3-17");
    EXPECT_TRUE((OperationType{"a", "z"}) < (OperationType{"b", "a"}));
    EXPECT_TRUE((OperationType{"a", "set"}) < (OperationType{"a", "update"}));
}

} // namespace
