#include "agent/data_polling.h"

#include "broker_fixture.h"
#include "fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::DataPolling;

namespace {

// What the agent got, stamped with the seconds since the document arrived.
struct Calls {
    std::vector<std::string> seen;
    int64_t now = 0;

    static Calls& of(void* context) { return *static_cast<Calls*>(context); }
    static void add(void* context, const std::string& text)
    {
        Calls& calls = of(context);
        calls.seen.push_back(std::to_string(calls.now) + " " + text);
    }
    static DataPollCallbacks all()
    {
        DataPollCallbacks c;
        c.generic = [](PolledDataType type, DeviceStatus::DataIs data_is, void* x) {
            add(x, "generic " + std::to_string(type) + " d" + std::to_string(data_is));
        };
        c.log = [](uint32_t lines, DeviceStatus::DataIs data_is, void* x) {
            add(x, "log " + std::to_string(lines) + " d" + std::to_string(data_is));
        };
        c.dmx_output = [](const DMXUniverseKey& key, DeviceStatus::DataIs data_is, void* x) {
            add(x, "dmx " + std::to_string(key.protocol_id) + "-" + std::to_string(key.universe_id) + " d" +
                       std::to_string(data_is));
        };
        return c;
    }
};

std::string entry(const std::string& kind, const std::string& version, const std::string& rest)
{
    return R"({"data_type":")" + kind + R"(","data_type_version":")" + version + "\"" + (rest.empty() ? "" : ",") +
           rest + "}";
}

std::string document(const std::vector<std::string>& entries)
{
    std::string text = R"({"polling":[)";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + entries[i];
    return text + "]}";
}

size_t timers(const PollTimerMap& map)
{
    size_t count = 0;
    for (const auto& kind : map)
        count += kind.second.size();
    return count;
}

class DataPollingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.callbacks = new DataPollCallbacks(Calls::all());
        manager.context = &calls;
        cirrow_timer_init(&manager.tick_timer);
    }
    void TearDown() override { manager_cleanup(&manager); }

    void receive(const std::string& text) { manager_rx_callback_handler(text, &manager); }
    // One pump per second of the fake clock, for the given seconds.
    void run(int seconds)
    {
        for (int i = 0; i <= seconds; ++i) {
            manager_yield(&manager);
            if (i < seconds) {
                clock.advanceMs(1000);
                ++calls.now;
            }
        }
    }

    FakeClock clock;
    Calls calls;
    DataPollManager manager;
};

} // namespace

TEST(DataPollingKinds, KeyTableAndPollFunctions)
{
    const char* keys[] = {"dmx_output_v1",  "fixture_groups_v1", "io_modules_v1",     "log_messages_v1",
                          "snapshots_v1",   "static_scenes_v1",  "triggers_v1",       "zones_v1",
                          "remote_devices_v1", "timelines_v1",   "timelines_v2"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(str_to_polled_data_type(keys[i]), i + 1) << keys[i];
    for (const char* other : {"dmx_output_v2", "DMX_OUTPUT_v1", "timelines", ""})
        EXPECT_EQ(str_to_polled_data_type(other), PolledNone) << other;
    EXPECT_NE(get_poll_functions(PolledDmxOutput).meta_parser, nullptr);
    EXPECT_NE(get_poll_functions(PolledLogMessages).meta_parser, nullptr);
    EXPECT_EQ(get_poll_functions(PolledZones).meta_parser, nullptr);
    EXPECT_EQ(get_poll_functions(PolledNone).create_aggregate_context, nullptr);
}

TEST(DataPollingParse, DocumentsAndEntries)
{
    struct Case {
        std::string text;
        Cirrow_ResponseCode_t code;
        size_t schedules;
    };
    const std::string dmx_meta = R"("meta":{"protocol_id":2,"universe_id":3})";
    const Case cases[] = {
        {document({entry("zones", "v1", R"("interval":0,"repeat":1)")}), CIRROW_SUCCESS, 1},
        {document({entry("zones", "v1", R"("delay":5,"interval":10,"duration":30)"),
                   entry("dmx_output", "v1", R"("interval":1,"repeat":2,)" + dmx_meta),
                   entry("log_messages", "v1", R"("interval":1,"repeat":2,"meta":{"lines":20})")}),
         CIRROW_SUCCESS, 3},
        {document({}), CIRROW_SUCCESS, 0},
        {"{", CIRROW_JSON_PARSE_ERROR, 0},
        {R"({"polling":{}})", CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {R"({"poll":[]})", CIRROW_ERROR_INVALID_ARGUMENT, 0},
        // The third entry forms no known key: the first two go as well.
        {document({entry("zones", "v1", R"("interval":1,"repeat":1)"),
                   entry("triggers", "v1", R"("interval":1,"repeat":1)"),
                   entry("zones", "v9", R"("interval":1,"repeat":1)")}),
         CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("zones", "v1", R"("repeat":1)")}), CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("zones", "v1", R"("interval":-1,"repeat":1)")}), CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("zones", "v1", R"("delay":"5","interval":1,"repeat":1)")}), CIRROW_ERROR_INVALID_ARGUMENT,
         0},
        {document({entry("zones", "v1", R"("interval":1,"duration":"30")")}), CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("zones", "v1", R"("interval":1,"duration":"30","repeat":2)")}), CIRROW_SUCCESS, 1},
        {document({entry("zones", "v1", R"("interval":4294967295,"repeat":4294967295)")}), CIRROW_SUCCESS, 1},
        {document({entry("zones", "v1", R"("interval":4294967296,"repeat":1)")}), CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("dmx_output", "v1", R"("interval":1,"repeat":1)")}), CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("dmx_output", "v1", R"("interval":1,"repeat":1,"meta":{"protocol_id":2})")}),
         CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("log_messages", "v1", R"("interval":1,"repeat":1,"meta":{"lines":-3})")}),
         CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {document({entry("zones", "v1", R"("interval":1,"repeat":1,"meta":7)")}), CIRROW_SUCCESS, 1},
        {R"({"polling":[{"data_type":"zones","interval":1,"repeat":1}]})", CIRROW_ERROR_INVALID_ARGUMENT, 0},
        {R"({"polling":[3]})", CIRROW_ERROR_INVALID_ARGUMENT, 0},
    };
    for (const Case& c : cases) {
        std::vector<PollParams> out;
        EXPECT_EQ(parse_json_polling(c.text, out), c.code) << c.text;
        EXPECT_EQ(out.size(), c.schedules) << c.text;
        for (PollParams& params : out)
            cleanup_poll_params(params);
    }

    std::vector<PollParams> out;
    ASSERT_EQ(parse_json_polling(document({entry("log_messages", "v1",
                                                 R"("delay":2,"interval":3,"duration":9,"meta":{"lines":20})")}),
                                 out),
              CIRROW_SUCCESS);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, PolledLogMessages);
    EXPECT_EQ(out[0].use_duration, 1u);
    EXPECT_EQ(out[0].delay, 2u);
    EXPECT_EQ(out[0].interval, 3u);
    EXPECT_EQ(out[0].duration, 9u);
    ASSERT_NE(out[0].meta, nullptr);
    EXPECT_EQ(*static_cast<uint32_t*>(out[0].meta), 20u);
    EXPECT_EQ(cleanup_poll_params(out[0]), CIRROW_SUCCESS);
    EXPECT_EQ(out[0].meta, nullptr);
}

TEST_F(DataPollingTest, ImmediateAndRepeatedSchedules)
{
    receive(document({entry("zones", "v1", R"("interval":0,"repeat":1)"),
                      entry("triggers", "v1", R"("interval":0,"repeat":0)"),
                      entry("snapshots", "v1", R"("interval":2,"repeat":3)")}));
    EXPECT_EQ(timers(manager.immediate_timers), 1u);
    EXPECT_EQ(timers(manager.scheduled_timers), 2u);
    run(6);
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"0 generic 8 d0", "0 generic 5 d0", "0 generic 7 d0",
                                                    "2 generic 5 d0", "4 generic 5 d0"}));
    EXPECT_TRUE(manager.immediate_timers.empty());
    EXPECT_TRUE(manager.scheduled_timers.empty());
}

TEST_F(DataPollingTest, DurationScheduleStartsAfterItsDelayAndEndsOnTime)
{
    receive(document({entry("zones", "v1", R"("delay":5,"interval":10,"duration":30)")}));
    run(34);
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"5 generic 8 d1", "15 generic 8 d1", "25 generic 8 d1"}));
    EXPECT_EQ(timers(manager.scheduled_timers), 1u);
    clock.advanceMs(1000);
    manager_yield(&manager);
    EXPECT_TRUE(manager.scheduled_timers.empty());
    EXPECT_EQ(calls.seen.size(), 3u);
}

TEST_F(DataPollingTest, PollsOfOneKindDueTogetherAreMerged)
{
    const auto dmx = [](int protocol, int universe) {
        return entry("dmx_output", "v1",
                     R"("interval":1,"repeat":1,"delay":1,"meta":{"protocol_id":)" + std::to_string(protocol) +
                         R"(,"universe_id":)" + std::to_string(universe) + "}");
    };
    const auto log = [](int lines) {
        return entry("log_messages", "v1",
                     R"("interval":1,"repeat":1,"delay":1,"meta":{"lines":)" + std::to_string(lines) + "}");
    };
    receive(document({dmx(2, 3), dmx(2, 1), dmx(2, 3), dmx(1, 9), log(20), log(50),
                      entry("zones", "v1", R"("interval":1,"repeat":1,"delay":1)"),
                      entry("zones", "v1", R"("interval":1,"repeat":1,"delay":1)")}));
    run(2);
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"1 dmx 1-9 d0", "1 dmx 2-1 d0", "1 dmx 2-3 d0", "1 log 50 d0",
                                                    "1 generic 8 d0"}));
}

TEST_F(DataPollingTest, AtMostTenSchedulesPerKindAndMap)
{
    std::vector<std::string> entries;
    for (int i = 0; i < 12; ++i) {
        entries.push_back(entry("zones", "v1", R"("interval":0,"repeat":1)"));
        entries.push_back(entry("zones", "v1", R"("interval":5,"repeat":2)"));
    }
    entries.push_back(entry("triggers", "v1", R"("interval":5,"repeat":2)"));
    receive(document(entries));
    EXPECT_EQ(manager.immediate_timers[PolledZones].size(), 10u);
    EXPECT_EQ(manager.scheduled_timers[PolledZones].size(), 10u);
    EXPECT_EQ(manager.scheduled_timers[PolledTriggers].size(), 1u);
    // A later document adds beside them, up to the same limit.
    receive(document({entry("zones", "v1", R"("interval":5,"repeat":2)"),
                      entry("triggers", "v1", R"("interval":5,"repeat":2)")}));
    EXPECT_EQ(manager.scheduled_timers[PolledZones].size(), 10u);
    EXPECT_EQ(manager.scheduled_timers[PolledTriggers].size(), 2u);
}

TEST_F(DataPollingTest, AnEmptyCallbackSkipsItsKindButSchedulesStillEnd)
{
    manager.callbacks->log = nullptr;
    receive(document({entry("log_messages", "v1", R"("interval":1,"repeat":2,"meta":{"lines":5})"),
                      entry("zones", "v1", R"("interval":1,"repeat":2)")}));
    run(3);
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"0 generic 8 d0", "1 generic 8 d0"}));
    EXPECT_TRUE(manager.scheduled_timers.empty());
}

TEST_F(DataPollingTest, WithoutCallbacksNothingIsKeptOrRun)
{
    delete manager.callbacks;
    manager.callbacks = nullptr;
    receive(document({entry("zones", "v1", R"("interval":0,"repeat":1)")}));
    EXPECT_TRUE(manager.immediate_timers.empty());
    run(1);
    EXPECT_TRUE(calls.seen.empty());
}

namespace {

class DataPollingBrokerTest : public agent_test::BrokerTest {};

} // namespace

TEST_F(DataPollingBrokerTest, DocumentsFromTheBrokerBecomeSchedules)
{
    Calls calls;
    DataPollManager manager;
    ASSERT_EQ(manager_init(&manager, "thing-1", Calls::all(), &calls), CIRROW_SUCCESS);
    EXPECT_EQ(manager.device_subscriber->topic, "cirrow/devices/thing-1/data/poll");
    ASSERT_EQ(manager_subscribe(&manager, client.get()), CIRROW_SUCCESS);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/data/poll",
                        document({entry("dmx_output", "v1",
                                        R"("interval":0,"repeat":1,"meta":{"protocol_id":4,"universe_id":2})")})));
    ASSERT_TRUE(pump_until([&] {
        manager_yield(&manager);
        return !calls.seen.empty();
    }));
    EXPECT_EQ(calls.seen, std::vector<std::string>{"0 dmx 4-2 d0"});
    EXPECT_EQ(manager_unsubscribe(&manager), CIRROW_SUCCESS);
    manager_cleanup(&manager);
    EXPECT_EQ(manager.callbacks, nullptr);
}
