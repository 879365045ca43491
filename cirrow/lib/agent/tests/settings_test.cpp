#include "agent/settings.h"

#include "broker_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::Settings;

namespace {

// The engine's side: every slot writes what it got, with the context it saw.
struct Recorder {
    std::vector<std::string> calls;

    static Recorder& of(void* context) { return *static_cast<Recorder*>(context); }
    static void add(void* context, const std::string& text) { of(context).calls.push_back(text); }
    static std::string b(bool v) { return v ? "true" : "false"; }

    static SettingCallbacks all()
    {
        SettingCallbacks c{};
        c.beacon = [](bool v, void* x) { add(x, "beacon " + b(v)); };
        c.watchdog = [](bool v, void* x) { add(x, "watchdog " + b(v)); };
        c.log_level = [](uint32_t v, void* x) { add(x, "log " + std::to_string(v)); };
        c.clock = [](uint32_t v, void* x) { add(x, "clock " + std::to_string(v)); };
        c.dmx_port_status = [](uint32_t id, DMXPortStatus_t s, void* x) {
            add(x, "dmx_port_status " + std::to_string(id) + " " + std::to_string(s));
        };
        c.dmx_port_rdm_enabled = [](uint32_t id, bool v, void* x) {
            add(x, "rdm " + std::to_string(id) + " " + b(v));
        };
        c.dmx_port_rdm_background_discovery_enabled = [](uint32_t id, bool v, void* x) {
            add(x, "rdm_discovery " + std::to_string(id) + " " + b(v));
        };
        c.network_interface_poe_enabled = [](uint32_t id, bool v, void* x) {
            add(x, "poe " + std::to_string(id) + " " + b(v));
        };
        c.network_interface_link_enabled = [](uint32_t id, bool v, void* x) {
            add(x, "link " + std::to_string(id) + " " + b(v));
        };
        c.timed_events_enabled = [](bool v, void* x) { add(x, "timed_events " + b(v)); };
        c.device_name = [](const std::string& v, void* x) { add(x, "device_name " + v); };
        c.time_zone = [](const std::string& v, void* x) { add(x, "time_zone " + v); };
        c.ntp_enabled = [](bool v, void* x) { add(x, "ntp " + b(v)); };
        c.location = [](double lat, double lon, void* x) {
            add(x, "location " + std::to_string(lat) + " " + std::to_string(lon));
        };
        c.wifi_router = [](const std::string& p, uint32_t ch, void* x) {
            add(x, "wifi " + p + " " + std::to_string(ch));
        };
        c.remote_assistance = [](bool v, void* x) { add(x, "remote_assistance " + b(v)); };
        c.use_input_closures = [](bool v, void* x) { add(x, "input_closures " + b(v)); };
        c.release_input_closure_timelines_on_open = [](bool v, void* x) { add(x, "release_on_open " + b(v)); };
        c.use_relay_output = [](bool v, void* x) { add(x, "relay " + b(v)); };
        return c;
    }
};

std::string message(const std::string& setting, const std::string& meta)
{
    return R"({"setting":")" + setting + R"(","meta":)" + meta + "}";
}

} // namespace

TEST(Settings, NamesAndTypeValues)
{
    const char* names[] = {"beacon", "watchdog", "log", "time_set", "port_dmx_status", "port_rdm_enabled",
                           "port_rdm_background_discovery_enabled", "interface_poe_enabled",
                           "interface_net_link_enabled", "timed_events_enabled", "device_name", "time_zone",
                           "ntp_enabled", "device_location", "wifi_router", "remote_assistance",
                           "use_input_closures", "release_input_closure_timelines_on_open", "use_relay_output"};
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(str_to_setting_type(names[i]), i + 1) << names[i];
        EXPECT_NE(get_setting_functions(SettingType(i + 1)).meta_parser, nullptr);
    }
    for (const char* other : {"Beacon", "BEACON", "beacon ", "", "location"})
        EXPECT_EQ(str_to_setting_type(other), NoSetting) << other;
    EXPECT_EQ(get_setting_functions(SettingType(20)).do_callback, nullptr);
    EXPECT_STREQ(DMX_PORT_STATUS_NAMES[0], "enabled");
    EXPECT_STREQ(DMX_PORT_STATUS_NAMES[1], "disabled");
    EXPECT_STREQ(DMX_PORT_STATUS_NAMES[2], "hold");
}

// Each message through the manager's handler: its code and what the engine saw.
TEST(Settings, MessagesReachTheirSlotOrAreRefused)
{
    struct Case {
        std::string payload;
        Cirrow_ResponseCode_t code;
        std::string call;  // empty: the engine is not called
    };
    const Case cases[] = {
        {message("beacon", R"({"value":true})"), CIRROW_SUCCESS, "beacon true"},
        {message("watchdog", R"({"value":false})"), CIRROW_SUCCESS, "watchdog false"},
        {message("log", R"({"value":4294967295})"), CIRROW_SUCCESS, "log 4294967295"},
        {message("log", R"({"value":-1})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("log", R"({"value":4294967296})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("time_set", R"({"value":1700000000})"), CIRROW_SUCCESS, "clock 1700000000"},
        {message("port_dmx_status", R"({"port_id":3,"value":"hold"})"), CIRROW_SUCCESS, "dmx_port_status 3 2"},
        {message("port_dmx_status", R"({"port_id":1,"value":"disabled"})"), CIRROW_SUCCESS, "dmx_port_status 1 1"},
        {message("port_dmx_status", R"({"port_id":1,"value":"Enabled"})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("port_dmx_status", R"({"value":"enabled"})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("port_rdm_enabled", R"({"port_id":2,"value":true})"), CIRROW_SUCCESS, "rdm 2 true"},
        {message("port_rdm_background_discovery_enabled", R"({"port_id":2,"value":false})"), CIRROW_SUCCESS,
         "rdm_discovery 2 false"},
        {message("interface_poe_enabled", R"({"interface_id":0,"value":true})"), CIRROW_SUCCESS, "poe 0 true"},
        {message("interface_poe_enabled", R"({"port_id":0,"value":true})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("interface_net_link_enabled", R"({"interface_id":1,"value":false})"), CIRROW_SUCCESS,
         "link 1 false"},
        {message("timed_events_enabled", R"({"value":true})"), CIRROW_SUCCESS, "timed_events true"},
        {message("device_name", R"({"value":"Lobby"})"), CIRROW_SUCCESS, "device_name Lobby"},
        {message("device_name", R"({"value":7})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("time_zone", R"({"value":"Europe/London"})"), CIRROW_SUCCESS, "time_zone Europe/London"},
        {message("ntp_enabled", R"({"value":false})"), CIRROW_SUCCESS, "ntp false"},
        {message("device_location", R"({"value":{"latitude":51.0,"longitude":-0.5}})"), CIRROW_SUCCESS,
         "location 51.000000 -0.500000"},
        {message("device_location", R"({"value":{"latitude":51,"longitude":-0.5}})"),
         CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("device_location", R"({"value":{"latitude":5.1e1,"longitude":1E-1}})"), CIRROW_SUCCESS,
         "location 51.000000 0.100000"},
        {message("wifi_router", R"({"value":{"password":"pw","channel":11}})"), CIRROW_SUCCESS, "wifi pw 11"},
        {message("wifi_router", R"({"value":{"password":"pw","channel":1}})"), CIRROW_SUCCESS, "wifi pw 1"},
        {message("wifi_router", R"({"value":{"password":"pw","channel":12}})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("wifi_router", R"({"value":{"password":"pw","channel":0}})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("wifi_router", R"({"value":{"password":"pw","channel":6.0}})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("wifi_router", R"({"value":{"channel":6}})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("remote_assistance", R"({"value":true})"), CIRROW_SUCCESS, "remote_assistance true"},
        {message("use_input_closures", R"({"value":true})"), CIRROW_SUCCESS, "input_closures true"},
        {message("release_input_closure_timelines_on_open", R"({"value":false})"), CIRROW_SUCCESS,
         "release_on_open false"},
        {message("use_relay_output", R"({"value":true})"), CIRROW_SUCCESS, "relay true"},
        {message("beacon", R"({"value":1})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("beacon", R"(true)"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {message("Beacon", R"({"value":true})"), CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"({"setting":"beacon"})", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"({"setting":5,"meta":{"value":true}})", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"({"meta":{"value":true}})", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"([1,2])", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"({"setting":"beacon","meta":{"value":tru)", CIRROW_JSON_PARSE_ERROR, ""},
        {"", CIRROW_JSON_PARSE_ERROR, ""},
    };
    const SettingCallbacks callbacks = Recorder::all();
    Recorder recorder;
    void* context = &recorder;
    SettingManager manager;
    manager.callbacks = &callbacks;
    manager.context_slot = &context;
    for (const Case& c : cases) {
        recorder.calls.clear();
        EXPECT_EQ(manager_rx_callback_handler(c.payload, &manager), c.code) << c.payload;
        EXPECT_EQ(recorder.calls, c.call.empty() ? std::vector<std::string>() : std::vector<std::string>{c.call})
            << c.payload;
    }
}

TEST(Settings, EmptySlotsAndMissingCallbacksAreNoOps)
{
    SettingCallbacks callbacks{};
    Recorder recorder;
    void* context = &recorder;
    SettingManager manager;
    manager.context_slot = &context;
    // No table: nothing is parsed.
    EXPECT_EQ(manager_rx_callback_handler("not json", &manager), CIRROW_SUCCESS);
    manager.callbacks = &callbacks;
    EXPECT_EQ(manager_rx_callback_handler(message("device_name", R"({"value":"x"})"), &manager), CIRROW_SUCCESS);
    EXPECT_TRUE(recorder.calls.empty());

    Setting setting;
    ASSERT_EQ(parse_json_setting(message("wifi_router", R"({"value":{"password":"pw","channel":3}})"), setting),
              CIRROW_SUCCESS);
    EXPECT_EQ(setting.type, WifiRouter);
    ASSERT_NE(setting.value, nullptr);
    EXPECT_EQ(cleanup_setting(setting), CIRROW_SUCCESS);
    EXPECT_EQ(setting.type, NoSetting);
    EXPECT_EQ(setting.value, nullptr);
}

namespace {

class SettingsBrokerTest : public agent_test::BrokerTest {
protected:
    const std::string topic = "cirrow/devices/thing-1/settings/update";
};

} // namespace

// The manager on a real broker: the context is read at each message, and
// after cleanup nothing reaches the engine.
TEST_F(SettingsBrokerTest, UpdatesFromTheBrokerCallTheEngineUntilCleanup)
{
    const SettingCallbacks callbacks = Recorder::all();
    Recorder first;
    Recorder second;
    void* context = &first;
    SettingManager manager;
    ASSERT_EQ(manager_init(&manager, "thing-1", &callbacks, &context), CIRROW_SUCCESS);
    ASSERT_EQ(manager.device_subscriber->topic, topic);
    ASSERT_EQ(manager_start(&manager, client.get()), CIRROW_SUCCESS);

    ASSERT_TRUE(publish(topic, message("beacon", R"({"value":true})")));
    ASSERT_TRUE(pump_until([&] { return !first.calls.empty(); }));
    EXPECT_EQ(first.calls, std::vector<std::string>{"beacon true"});

    context = &second;
    ASSERT_TRUE(publish(topic, message("Beacon", R"({"value":true})")));
    ASSERT_TRUE(publish(topic, message("time_zone", R"({"value":"UTC"})")));
    ASSERT_TRUE(pump_until([&] { return !second.calls.empty(); }));
    EXPECT_EQ(second.calls, std::vector<std::string>{"time_zone UTC"});

    manager_cleanup(&manager);
    EXPECT_EQ(manager.device_subscriber, nullptr);
    ASSERT_TRUE(publish(topic, message("beacon", R"({"value":false})")));
    pump_until([] { return false; }, 1);
    EXPECT_EQ(first.calls.size() + second.calls.size(), 2u);
}
