#include "agent/status_update.h"

#include "json_text.h"

#include "core/shadow.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::Status;
using agent_test::compact;

namespace {

class StatusDomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cirrow_shadow_set_thing_name("thing-1");
        status_dom_init(dom);
    }
    void TearDown() override { cirrow_shadow_set_thing_name(nullptr); }

    // The "reported" section of the next update, or "none" when nothing is to be sent.
    std::string publish()
    {
        if (!status_dom_has_update(dom))
            return "none";
        const std::string text = generate_status_shadow_update(dom);
        texts.push_back(text);
        rapidjson::Document update;
        update.Parse(text.c_str());
        EXPECT_TRUE(update.IsObject()) << text;
        EXPECT_EQ(update.MemberCount(), 2u) << text;
        EXPECT_TRUE(std::regex_match(update["clientToken"].GetString(), std::regex("thing-1-[0-9]+")))
            << text;
        EXPECT_EQ(update["state"].MemberCount(), 1u) << text;
        EXPECT_EQ(text.rfind(R"({"state":{"reported":)", 0), 0u) << text;
        return compact(update["state"]["reported"]);
    }
    std::string new_document() const { return compact(status_dom_new(dom)); }

    StatusDom dom;
    std::vector<std::string> texts;
};

HardwareProperties hardware(std::set<HardwareProperty_t> present)
{
    HardwareProperties hw;
    hw.present = std::move(present);
    hw.mf = "Maker";
    hw.md = "Model";
    hw.sn = "SN-1";
    hw.memt = "512";
    hw.memu = "128";
    hw.memf = "384";
    hw.sd = "8G";
    hw.sdup = 1;
    hw.br = "power";
    hw.bl = 2;
    hw.up = 3600;
    hw.wd = true;
    hw.bc = false;
    hw.poe_u = 7;
    return hw;
}

ClockProperties clock_record(bool astro)
{
    ClockProperties clk;
    clk.now = 1700000000;
    clk.tz = 1.5f;
    clk.tzNm = "Europe/London";
    clk.astro = {astro, 25200, 68400};
    clk.ntp = {true, "pool.invalid"};
    return clk;
}

NetworkInterfaceMap interfaces()
{
    NetworkInterfaceProperties mgmt;
    mgmt.present = {NetIfName, NetIfIndex, NetIfIpv4, NetIfNameServers, NetIfIpMode};
    mgmt.idx = 1;
    mgmt.ipv4 = "10.0.0.2";
    mgmt.ns = {"10.0.0.1", "10.0.0.254"};
    mgmt.ip_mode = "dhcp";
    NetworkInterfaceProperties wifi;
    wifi.present = {NetIfMac, NetIfPassword, NetIfChannel};
    wifi.mac = "00:11:22:33:44:55";
    wifi.pw = "pass phrase";
    wifi.ch = 6;
    return {{NetManagement, mgmt}, {NetWifi, wifi}};
}

InterfaceProperties closures(std::vector<uint32_t> inputs)
{
    InterfaceProperties record;
    record.dmx = {4, 2};
    for (uint32_t number : inputs)
        record.cc[ClosuresIn][number] = {"In " + std::to_string(number), number % 2 == 1};
    record.cc[ClosuresOut][1] = {"Relay", false};
    return record;
}

OrbiskTagSetProperties tag_set(uint32_t id, std::vector<std::string> names)
{
    OrbiskTagSetProperties set;
    set.id = id;
    set.name = "Mood";
    for (size_t i = 0; i < names.size(); ++i)
        set.values.push_back({uint32_t(i + 1), names[i]});
    set.value_id = 1;
    set.hidden_value_id = 0;
    return set;
}

} // namespace

TEST_F(StatusDomTest, FullDocumentOnFirstPublish)
{
    update_properties(dom, hardware({HwManufacturer, HwModel, HwSerialNumber, HwMemoryTotal, HwMemoryUsed,
                                     HwMemoryFree, HwSdCard, HwSdCardUp, HwBootReason, HwBootloader, HwUptime,
                                     HwWatchdog, HwBootCount, HwPoeUsage}));
    update_properties(dom, SoftwareProperties{"2.1.0", "1.4"});
    update_properties(dom, clock_record(true));
    update_properties(dom, LogProperties{3, {true, "10.0.0.9"}});
    update_properties(dom, interfaces());
    update_properties(dom, closures({2}));
    ConfigProperties cfg{true, "Show", "show.tnl", "12 MB", "abc", "Ann", 1600000000, 2, "Lobby"};
    update_properties(dom, cfg);
    update_properties(dom, SupportedFileMap{{"proj", {"Project", FileConfig, {"tnl", "tnz"}}},
                                            {"fw", {"Firmware", FileFirmware, {}}}});
    update_properties(dom, TemperatureMap{{TempCpu1, 51}, {TempAmbient, 24}});
    PathwayProperties pathway;
    pathway.lldp_nm = "switch-1";
    pathway.vlan = true;
    pathway.dmx_p[1] = {"DMX 1", "Universe 1", "ok", "out", true, false, 3};
    pathway.net_p[2] = {"eth0", "port 7", 1, "up", true, 1000, true, 5, "lighting"};
    update_properties(dom, pathway);
    SettingsProperties settings;
    settings.present = {SetName,          SetTimedEvents,      SetRemoteAssistance,
                        SetLocation,      SetUseInputClosures, SetReleaseInputClosuresOnOpen,
                        SetUseRelayOutput};
    settings.nm = "Site";
    settings.timed_ev = true;
    settings.loc = {51.5, -0.125};
    update_properties(dom, settings);
    set_version(dom);

    const char *expected =
        R"({"hw":{"mf":"Maker","md":"Model","sn":"SN-1","memt":"512","memu":"128","memf":"384","sd":"8G","sdup":1,)"
        R"("br":"power","bl":2,"up":3600,"wd":true,"bc":false,"poe_u":7},)"
        R"("sw":{"fw":"2.1.0","bl":"1.4"},)"
        R"("clk":{"now":1700000000,"tz":1.5,"tzNm":"Europe/London","astro":{"sunr":25200,"suns":68400},)"
        R"("ntp":{"on":true,"addr":"pool.invalid"}},)"
        R"("log":{"lvl":3,"sys":{"on":true,"addr":"10.0.0.9"}},)"
        R"("net":{"mgmt":{"idx":1,"ipv4":"10.0.0.2","ns":["10.0.0.1","10.0.0.254"],"ip_mode":"dhcp"},)"
        R"("wifi":{"mac":"00:11:22:33:44:55","pw":"pass phrase","ch":6}},)"
        R"("if":{"dmx":{"ccmax":4,"ccuse":2},"cc":{"out":{"1":{"nm":"Relay","sts":false}},"in":{"2":{"nm":"In 2","sts":false}}}},)"
        R"("cfg":{"nm":"Show","fn":"show.tnl","sz":"12 MB","id":"abc","au":"Ann","up":1600000000,"ldnum":2,"ldnm":"Lobby"},)"
        R"("sf":{"fw":{"nm":"Firmware","type":"fw","ex":[]},"proj":{"nm":"Project","type":"cf","ex":["tnl","tnz"]}},)"
        R"("temp":{"amb":24,"cpu1":51},)"
        R"("pathway":{"lldp_nm":"switch-1","vlan":true,)"
        R"("dmx_p":{"1":{"nm":"DMX 1","patch_nm":"Universe 1","dmx_sts":"ok","dir":"out","rdm":true,"rdm_bg_dcvr":false,"rdm_devs":3}},)"
        R"("net_p":{"2":{"nm":"eth0","lldp_nm":"port 7","up":1,"sts":"up","link":true,"bw_u":1000,"poe":true,"poe_u":5,"vlan_nm":"lighting"}}},)"
        R"("set":{"nm":"Site","timed_ev":true,"remAss":false,"loc":{"lat":51.5,"long":-0.125},)"
        R"("useInClsrs":false,"relInClsrsOnOpen":false,"useRlyOut":false},)"
        R"("libcirrow_version":"1.0.6"})";
    EXPECT_EQ(publish(), expected);
    EXPECT_EQ(new_document(), expected) << "the new document is the whole status";

    // Nothing changed: only the fields sent every time go out again.
    set_version(dom);
    update_properties(dom, clock_record(true));
    EXPECT_EQ(publish(), "none");
    update_properties(dom, interfaces());
    update_properties(dom, SupportedFileMap{{"proj", {"Project", FileConfig, {"tnl", "tnz"}}}});
    // The unchanged clock leaves its empty object, which travels with the rest.
    EXPECT_EQ(publish(), R"({"clk":{},"net":{"mgmt":{"ns":["10.0.0.1","10.0.0.254"]}},)"
                         R"("sf":{"proj":{"nm":"Project","type":"cf","ex":["tnl","tnz"]},"fw":null}})");
    std::string report;
    EXPECT_TRUE(agent_test::python_round_trips(texts, &report)) << report;
}

TEST_F(StatusDomTest, OnlyChangedLeavesTravel)
{
    update_properties(dom, hardware({HwSerialNumber}));
    EXPECT_EQ(compact(dom.delta), R"({"hw":{"sn":"SN-1"}})");
    update_properties(dom, hardware({HwSerialNumber}));
    EXPECT_EQ(compact(dom.delta), R"({"hw":{"sn":"SN-1"}})") << "the same record twice changes nothing";
    EXPECT_EQ(publish(), R"({"hw":{"sn":"SN-1"}})");
    update_properties(dom, hardware({HwSerialNumber}));
    EXPECT_EQ(publish(), "none");
    update_properties(dom, hardware({HwSerialNumber, HwManufacturer}));
    EXPECT_EQ(publish(), R"({"hw":{"mf":"Maker"}})");
    EXPECT_EQ(new_document(), R"({"hw":{"sn":"SN-1","mf":"Maker"}})");

    // A value of another type in the current document counts as different.
    HardwareProperties up = hardware({HwUptime});
    update_properties(dom, up);
    publish();
    up.up = 7200;
    update_properties(dom, up);
    EXPECT_EQ(publish(), R"({"hw":{"up":7200}})");
}

TEST_F(StatusDomTest, AstronomicalTimesOnlyWhenValid)
{
    update_properties(dom, clock_record(false));
    EXPECT_EQ(
        publish(),
        R"({"clk":{"now":1700000000,"tz":1.5,"tzNm":"Europe/London","ntp":{"on":true,"addr":"pool.invalid"}}})");
    EXPECT_EQ(new_document(), R"({"clk":{"now":1700000000,"tz":1.5,"tzNm":"Europe/London","astro":null,)"
                              R"("ntp":{"on":true,"addr":"pool.invalid"}}})");
    update_properties(dom, clock_record(true));
    EXPECT_EQ(publish(), R"({"clk":{"astro":{"sunr":25200,"suns":68400}}})");
    update_properties(dom, clock_record(false));
    EXPECT_EQ(publish(), "none");
    EXPECT_NE(new_document().find(R"("astro":{"sunr":25200,"suns":68400})"), std::string::npos);

    ClockProperties other_zone = clock_record(true);
    other_zone.tz = -3.5f;
    update_properties(dom, other_zone);
    EXPECT_EQ(publish(), R"({"clk":{"tz":-3.5}})");
}

TEST_F(StatusDomTest, RemovedMembersAreNulledOnce)
{
    update_properties(dom, closures({1, 3}));
    publish();
    update_properties(dom, closures({1}));
    EXPECT_EQ(publish(), R"({"if":{"cc":{"in":{"3":null}}}})");
    update_properties(dom, closures({1}));
    EXPECT_EQ(publish(), "none");

    PathwayProperties pathway;
    pathway.dmx_p[1] = {"A", "", "", "", false, false, 0};
    pathway.dmx_p[2] = {"B", "", "", "", false, false, 0};
    update_properties(dom, pathway);
    publish();
    pathway.dmx_p.erase(1);
    pathway.dmx_p[2].rdm_devs = 4;
    update_properties(dom, pathway);
    EXPECT_EQ(publish(), R"({"pathway":{"dmx_p":{"2":{"rdm_devs":4},"1":null}}})");
    pathway.dmx_p.clear();
    update_properties(dom, pathway);
    EXPECT_EQ(publish(), R"({"pathway":{"dmx_p":{"2":null}}})");
    EXPECT_EQ(new_document().find("\"dmx_p\":null") != std::string::npos, true) << new_document();

    // Empty lists and absent records are nulled.
    update_properties(dom, ConfigProperties{});
    update_properties(dom, TemperatureMap{});
    EXPECT_EQ(publish(), R"({"cfg":null,"temp":null})");
}

TEST_F(StatusDomTest, ListsKeyedById)
{
    std::vector<OrbiskSpaceProperties> spaces{{1, 0, "Hall", 4, 255, false, true},
                                              {2, 1, "Bar", 0, 0, true, false}};
    update_properties(dom, spaces);
    EXPECT_EQ(
        publish(),
        R"({"spaces":{"1":{"parent_id":0,"name":"Hall","scene":4,"int_master":255,"modified":false,)"
        R"("overridden":true},"2":{"parent_id":1,"name":"Bar","scene":0,"int_master":0,"modified":true,)"
        R"("overridden":false}}})");
    spaces[0].scene = 5;
    spaces.pop_back();
    update_properties(dom, spaces);
    EXPECT_EQ(publish(), R"({"spaces":{"1":{"scene":5},"2":null}})");

    // A space added and removed again before a publish never reaches the cloud.
    spaces.push_back({9, 0, "Pop-up", 0, 0, false, false});
    update_properties(dom, spaces);
    spaces.pop_back();
    update_properties(dom, spaces);
    EXPECT_EQ(publish(), "none");
    EXPECT_EQ(new_document().find("Pop-up"), std::string::npos);

    update_properties(dom, std::vector<OrbiskSpaceProperties>{});
    EXPECT_EQ(publish(), R"({"spaces":null})");

    update_properties(dom, std::vector<OrbiskSceneProperties>{{7, 1, "Warm"}});
    EXPECT_EQ(publish(), R"({"scenes":{"7":{"parent_space_id":1,"name":"Warm"}}})");
}

TEST_F(StatusDomTest, TagSetValuesGoWhole)
{
    update_properties(dom, std::vector<OrbiskTagSetProperties>{tag_set(3, {"Calm", "Busy", "Event"})});
    EXPECT_EQ(publish(),
              R"({"tag_sets":{"3":{"value_id":1,"hidden_value_id":0,"name":"Mood",)"
              R"("values":[{"name":"Calm","id":1},{"name":"Busy","id":2},{"name":"Event","id":3}]}}})");
    update_properties(dom, std::vector<OrbiskTagSetProperties>{tag_set(3, {"Calm", "Busy", "Event"})});
    EXPECT_EQ(publish(), "none");
    update_properties(dom, std::vector<OrbiskTagSetProperties>{tag_set(3, {"Calm", "Crowded", "Event"})});
    EXPECT_EQ(
        publish(),
        R"({"tag_sets":{"3":{"values":[{"name":"Calm","id":1},{"name":"Crowded","id":2},{"name":"Event","id":3}]}}})");
    update_properties(dom, std::vector<OrbiskTagSetProperties>{tag_set(3, {"Calm"})});
    EXPECT_EQ(publish(), R"({"tag_sets":{"3":{"values":[{"name":"Calm","id":1}]}}})");
}

TEST_F(StatusDomTest, WhatCountsAsAnUpdate)
{
    struct Case
    {
        const char *delta;
        bool update;
    };
    const Case cases[] = {
        {"null", false},
        {"{}", false},
        {R"({"hw":{},"net":{"mgmt":{}}})", false},
        {R"({"hw":{},"net":{"mgmt":{"ch":1}}})", true},
        {R"({"spaces":null})", true},
        {R"({"a":[]})", true},
        {"1", true},
    };
    for (const Case &c : cases) {
        rapidjson::Document d;
        d.Parse(c.delta);
        dom.delta.CopyFrom(d, status_dom_delta_allocator(dom));
        EXPECT_EQ(status_dom_has_update(dom), c.update) << c.delta;
    }
}

TEST_F(StatusDomTest, StoreOperations)
{
    rapidjson::Value a("x");
    rapidjson::Value b("y");
    EXPECT_EQ(update_status_dom(dom, "", a, b), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(compact(status_dom_new(dom)), "{}");
    EXPECT_TRUE(dom.delta.IsNull());
    EXPECT_TRUE(status_dom_copy_new_value(dom, "k").IsNull());
    EXPECT_TRUE(status_dom_copy_delta_value(dom, "k").IsObject());
    EXPECT_FALSE(status_dom_current_has_key(dom, "k"));
    EXPECT_EQ(update_status_dom(dom, "k", a, b), CIRROW_SUCCESS);
    EXPECT_TRUE(a.IsNull()) << "values are moved in";
    EXPECT_EQ(compact(status_dom_copy_new_value(dom, "k")), "\"x\"");
    EXPECT_EQ(compact(status_dom_copy_delta_value(dom, "k")), "\"y\"");
    EXPECT_EQ(dom.selector, 1);
    publish();
    EXPECT_EQ(dom.selector, 0);
    EXPECT_TRUE(status_dom_current_has_key(dom, "k"));
    EXPECT_EQ(compact(status_dom_get_current_value(dom, "k")), "\"x\"");
    EXPECT_TRUE(status_dom_get_current_value(dom, "missing").IsNull());
    status_dom_reset(dom);
    EXPECT_TRUE(status_dom_new(dom).IsNull());
    EXPECT_TRUE(status_dom_current(dom).IsNull());
    EXPECT_EQ(dom.selector, 0) << "a reset keeps the selector";
}

TEST(StatusJson, MemberComparisons)
{
    rapidjson::Document d;
    d.Parse(R"({"u":5,"neg":-1,"b":true,"s":"abc","f":1.5,"i":2,"big":1e39})");
    EXPECT_EQ(Utils::rapidjson_uint64_member_exists_eq(d, "u", 5), CIRROW_JSON_MEMBER_EQUAL);
    EXPECT_EQ(Utils::rapidjson_uint64_member_exists_eq(d, "u", 6), CIRROW_JSON_MEMBER_NOT_EQUAL);
    EXPECT_EQ(Utils::rapidjson_uint64_member_exists_eq(d, "neg", 1), CIRROW_JSON_MEMBER_TYPE_MISMATCH);
    EXPECT_EQ(Utils::rapidjson_uint64_member_exists_eq(d, "x", 1), CIRROW_JSON_MEMBER_MISSING);
    EXPECT_EQ(Utils::rapidjson_uint64_member_exists_eq(d["u"], "x", 1), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Utils::rapidjson_bool_member_exists_eq(d, "b", true), CIRROW_JSON_MEMBER_EQUAL);
    EXPECT_EQ(Utils::rapidjson_bool_member_exists_eq(d, "u", true), CIRROW_JSON_MEMBER_TYPE_MISMATCH);
    EXPECT_EQ(Utils::rapidjson_string_member_exists_eq(d, "s", "abc"), CIRROW_JSON_MEMBER_EQUAL);
    EXPECT_EQ(Utils::rapidjson_string_member_exists_eq(d, "s", "abcd"), CIRROW_JSON_MEMBER_NOT_EQUAL);
    EXPECT_EQ(Utils::rapidjson_float_member_exists_eq(d, "f", 1.5f), CIRROW_JSON_MEMBER_EQUAL);
    EXPECT_EQ(Utils::rapidjson_float_member_exists_eq(d, "i", 2.0f), CIRROW_JSON_MEMBER_TYPE_MISMATCH);
    EXPECT_EQ(Utils::rapidjson_float_member_exists_eq(d, "big", 1.0f), CIRROW_JSON_MEMBER_TYPE_MISMATCH);
    EXPECT_EQ(Utils::rapidjson_double_member_exists_eq(d, "big", 1e39), CIRROW_JSON_MEMBER_EQUAL);
    EXPECT_EQ(Utils::rapidjson_double_member_exists_eq(d, "f", 1.25), CIRROW_JSON_MEMBER_NOT_EQUAL);

    rapidjson::Value object(7);
    rapidjson::Value value("v");
    Utils::rapidjson_upsert_value_in_object("k", value, object, d.GetAllocator());
    rapidjson::Value again(1);
    Utils::rapidjson_upsert_value_in_object("k", again, object, d.GetAllocator());
    EXPECT_EQ(compact(object), R"({"k":1})");
    EXPECT_EQ(compact(Utils::rapidjson_string_ref(nullptr)), "\"\"");

    const char *text = R"({"state":{"reported":{"id":"job-7"}},"other":3})";
    Cirrow_JSON_Token tokens[32];
    Cirrow_JSON_ParseCtx_t ctx{};
    ctx.tokens = tokens;
    ctx.num_tokens = 32;
    int32_t count = 0;
    ASSERT_EQ(cirrow_json_parse_document(&ctx, text, uint32_t(strlen(text)), &count), CIRROW_SUCCESS);
    std::string out;
    EXPECT_EQ(Utils::json_extract_string_from_document(&ctx, text, "id", count, out), CIRROW_SUCCESS);
    EXPECT_EQ(out, "job-7");
    EXPECT_EQ(Utils::json_extract_string_from_document(&ctx, text, nullptr, count, out),
              CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_NE(Utils::json_extract_string_from_document(&ctx, text, "other", count, out), CIRROW_SUCCESS);
}

TEST(StatusKeys, Tables)
{
    const std::string hw[] = {"mf",   "md", "sn", "memt", "memu", "memf", "sd",
                              "sdup", "br", "bl", "up",   "wd",   "bc",   "poe_u"};
    for (int32_t i = 0; i < 14; ++i)
        EXPECT_EQ(hardware_property_key(i), hw[i]);
    EXPECT_STREQ(hardware_property_key(14), "UNKNOWN");
    EXPECT_STREQ(net_if_name_key(0), "mgmt");
    EXPECT_STREQ(net_if_name_key(1), "prot");
    EXPECT_STREQ(net_if_name_key(2), "wifi");
    EXPECT_STREQ(net_if_name_key(-1), "UNKNOWN");
    EXPECT_STREQ(property_category_key(10), "set");
    EXPECT_STREQ(net_if_property_key(11), "pw");
    EXPECT_STREQ(settings_property_key(5), "relInClsrsOnOpen");
    EXPECT_STREQ(temperature_type_property_key(6), "sys");
    EXPECT_STREQ(network_port_property_key(8), "vlan_nm");
    EXPECT_STREQ(orbisk_tag_sets_property_key(3), "hidden_value_id");
    EXPECT_STREQ(device_location_property_key(1), "long");
    EXPECT_STREQ(clock_property_key(4), "tzNm");
}
