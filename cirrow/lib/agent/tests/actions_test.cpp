#include "agent/actions.h"
#include "agent/callbacks.h"
#include "agent/json_utils.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::Actions;

namespace {

// Every callback renders its arguments into one line, so a table of documents
// can state exactly what the engine receives.
struct Recorder {
    std::vector<std::string> calls;
    void* last_context = nullptr;
};

template <typename C> std::string join(const C& ids)
{
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (auto id : ids) {
        out << (first ? "" : ",") << id;
        first = false;
    }
    out << "]";
    return out.str();
}

std::string release(const ReleaseParams& r)
{
    std::ostringstream out;
    out << "rel(" << r.filter_by_type << "," << r.filter_by_group << "," << r.has_playback_group << ","
        << int(r.playback_group) << "," << r.release_milli_secs << ")";
    return out.str();
}

std::string intensity(const IntensityParams& p)
{
    std::ostringstream out;
    out << "int(" << p.value << "," << p.fade_milli_secs << "," << p.delay_milli_secs << ")";
    return out.str();
}

std::string level(const PercentLevel& l)
{
    return l.present ? std::to_string(l.level) : std::string("-");
}

void record(void* ctx, const std::string& line)
{
    auto* r = static_cast<Recorder*>(ctx);
    r->calls.push_back(line);
    r->last_context = ctx;
}

ActionCallbacks make_callbacks()
{
    ActionCallbacks cb{};
    cb.triggers = [](const IdList& ids, void* c) { record(c, "triggers " + join(ids)); };
    cb.triggers_cond = [](const IdList& ids, bool t, void* c) {
        record(c, "triggers_cond " + join(ids) + " " + std::to_string(t));
    };
    cb.format = [](void* c) { record(c, "format"); };
    cb.reset = [](void* c) { record(c, "reset"); };
    cb.rdm_discover = [](uint32_t p, void* c) { record(c, "rdm_discover " + std::to_string(p)); };
    cb.interface_poe_power_cycle = [](uint32_t p, void* c) { record(c, "poe " + std::to_string(p)); };
    cb.set_zone_state = [](uint32_t z, bool v, void* c) {
        record(c, "zone " + std::to_string(z) + " " + std::to_string(v));
    };
    cb.fire_snapshot = [](uint32_t s, void* c) { record(c, "snapshot " + std::to_string(s)); };
    cb.reload_remote_device_firmware = [](const RemoteDeviceSerials& d, void* c) {
        std::string line = "firmware";
        for (const auto& e : d)
            line += " " + std::to_string(e.first) + ":" + join(e.second);
        record(c, line);
    };
    cb.toggle_timeline = [](uint32_t t, void* c) { record(c, "toggle_timeline " + std::to_string(t)); };
    cb.toggle_timelines = [](const IdVector& ids, uint32_t r, void* c) {
        record(c, "toggle_timelines " + join(ids) + " " + std::to_string(r));
    };
    cb.release_timelines = [](const IdVector& ids, uint32_t r, void* c) {
        record(c, "release_timelines " + join(ids) + " " + std::to_string(r));
    };
    cb.set_timelines_rate = [](const IdVector& ids, double r, void* c) {
        std::ostringstream out;
        out << "rate " << join(ids) << " " << r;
        record(c, out.str());
    };
    cb.set_timelines_position = [](const IdVector& ids, double p, void* c) {
        std::ostringstream out;
        out << "position " << join(ids) << " " << p;
        record(c, out.str());
    };
    cb.start_timelines = [](const IdVector& ids, bool o, const ReleaseParams& r, void* c) {
        record(c, "start_timelines " + join(ids) + " " + std::to_string(o) + " " + release(r));
    };
    cb.pause_timelines = [](const IdVector& ids, void* c) { record(c, "pause_timelines " + join(ids)); };
    cb.resume_timelines = [](const IdVector& ids, void* c) { record(c, "resume_timelines " + join(ids)); };
    cb.pause_all_timelines = [](void* c) { record(c, "pause_all"); };
    cb.resume_all_timelines = [](void* c) { record(c, "resume_all"); };
    cb.start_scenes = [](const IdVector& ids, bool o, const ReleaseParams& r, void* c) {
        record(c, "start_scenes " + join(ids) + " " + std::to_string(o) + " " + release(r));
    };
    cb.toggle_scenes = [](const IdVector& ids, uint32_t r, void* c) {
        record(c, "toggle_scenes " + join(ids) + " " + std::to_string(r));
    };
    cb.release_scenes = [](const IdVector& ids, uint32_t r, void* c) {
        record(c, "release_scenes " + join(ids) + " " + std::to_string(r));
    };
    cb.release_all = [](const ReleaseParams& r, void* c) { record(c, "release_all " + release(r)); };
    cb.set_groups_intensity = [](bool f, const IdVector& g, const IntensityParams& p, void* c) {
        record(c, "set_groups " + std::to_string(f) + " " + join(g) + " " + intensity(p));
    };
    cb.increase_groups_intensity = [](bool f, const IdVector& g, const IntensityParams& p, void* c) {
        record(c, "inc_groups " + std::to_string(f) + " " + join(g) + " " + intensity(p));
    };
    cb.decrease_groups_intensity = [](bool f, const IdVector& g, const IntensityParams& p, void* c) {
        record(c, "dec_groups " + std::to_string(f) + " " + join(g) + " " + intensity(p));
    };
    cb.set_content_target_intensity = [](bool f, ContentTarget t, const IntensityParams& p, void* c) {
        record(c, "set_ct " + std::to_string(f) + " " + std::to_string(t) + " " + intensity(p));
    };
    cb.increase_content_target_intensity = [](bool f, ContentTarget t, const IntensityParams& p, void* c) {
        record(c, "inc_ct " + std::to_string(f) + " " + std::to_string(t) + " " + intensity(p));
    };
    cb.decrease_content_target_intensity = [](bool f, ContentTarget t, const IntensityParams& p, void* c) {
        record(c, "dec_ct " + std::to_string(f) + " " + std::to_string(t) + " " + intensity(p));
    };
    cb.set_rgb_override = [](OverrideTarget t, const IdVector& ids, uint32_t fade, const ColourOverrideParams& o,
                             void* c) {
        record(c, "rgb " + std::to_string(t) + " " + join(ids) + " " + std::to_string(fade) + " " +
                      std::to_string(o.path) + " " + level(o.intensity) + "/" + level(o.red) + "/" +
                      level(o.green) + "/" + level(o.blue) + "/" + level(o.temperature));
    };
    cb.clear_rgb_override = [](OverrideTarget t, const IdVector& ids, uint32_t fade, void* c) {
        record(c, "clear_rgb " + std::to_string(t) + " " + join(ids) + " " + std::to_string(fade));
    };
    cb.start_orbisk_scenes = [](const IdVector& ids, void* c) { record(c, "orbisk_scenes " + join(ids)); };
    cb.activate_orbisk_tag = [](uint32_t s, uint32_t t, void* c) {
        record(c, "tag " + std::to_string(s) + " " + std::to_string(t));
    };
    cb.activate_orbisk_space_off = [](const IdVector& ids, void* c) { record(c, "space_off " + join(ids)); };
    cb.activate_set_space_intensity_master = [](const IdVector& ids, double v, void* c) {
        std::ostringstream out;
        out << "space_master " << join(ids) << " " << v;
        record(c, out.str());
    };
    return cb;
}

// Runs a document through the manager's handler, as the action topic would.
std::vector<std::string> dispatch(const std::string& document, const ActionCallbacks& callbacks)
{
    Recorder recorder;
    void* context = &recorder;
    ActionManager manager;
    manager.callbacks = &callbacks;
    manager.context_slot = &context;
    manager_rx_callback_handler(document, &manager);
    return recorder.calls;
}

std::string doc(const std::string& action, const std::string& meta)
{
    return R"({"id":"a1","action":")" + action + R"(","meta":)" + meta + "}";
}

struct DispatchCase {
    std::string document;
    std::string expected; // empty: the document is dropped
};

void PrintTo(const DispatchCase& c, std::ostream* out)
{
    *out << c.document;
}

class ActionDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ActionDispatch, CallsOneSlotWithTypedParameters)
{
    const ActionCallbacks callbacks = make_callbacks();
    std::vector<std::string> calls = dispatch(GetParam().document, callbacks);
    if (GetParam().expected.empty()) {
        EXPECT_TRUE(calls.empty()) << calls.front();
    } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ActionDispatch,
    ::testing::Values(
        // No parameters: "meta" is not looked at.
        DispatchCase{R"({"id":"x","action":"reset"})", "reset"},
        DispatchCase{R"({"id":"x","action":"format","meta":42})", "format"},
        DispatchCase{R"({"id":"x","action":"pause_all_timelines"})", "pause_all"},
        DispatchCase{R"({"id":"x","action":"resume_all_timelines"})", "resume_all"},
        // Envelope errors.
        DispatchCase{R"({"id":"x","action":"reset")", ""},
        DispatchCase{R"({"action":"reset"})", ""},
        DispatchCase{R"({"id":7,"action":"reset"})", ""},
        DispatchCase{R"({"id":"x","action":"explode"})", ""},
        DispatchCase{R"({"id":"x","action":"triggers"})", ""},
        DispatchCase{R"({"id":"x","action":"triggers","meta":[1]})", ""},
        DispatchCase{R"([1,2])", ""},
        // Ids and plain members.
        DispatchCase{doc("triggers", R"({"trigger_ids":[3,1,2]})"), "triggers [3,1,2]"},
        DispatchCase{doc("triggers", R"({"trigger_ids":[3,-1]})"), ""},
        DispatchCase{doc("triggers", R"({"trigger_ids":[4294967295]})"), "triggers [4294967295]"},
        DispatchCase{doc("triggers", R"({"trigger_ids":[4294967296]})"), ""},
        DispatchCase{doc("triggers_cond", R"({"test_conditions":true,"trigger_ids":[9]})"), "triggers_cond [9] 1"},
        DispatchCase{doc("triggers_cond", R"({"trigger_ids":[9]})"), ""},
        DispatchCase{doc("rdm_discover", R"({"port_id":2})"), "rdm_discover 2"},
        DispatchCase{doc("rdm_discover", R"({"port_id":2.0})"), ""},
        DispatchCase{doc("interface_poe_power_cycle", R"({"interface_id":1})"), "poe 1"},
        DispatchCase{doc("set_zone_state", R"({"zone_id":5,"value":false})"), "zone 5 0"},
        DispatchCase{doc("set_zone_state", R"({"zone_id":5,"value":0})"), ""},
        DispatchCase{doc("fire_snapshot", R"({"snapshot_id":8})"), "snapshot 8"},
        DispatchCase{doc("toggle_timeline", R"({"timeline_id":4})"), "toggle_timeline 4"},
        DispatchCase{doc("toggle_timelines", R"({"timeline_ids":[1],"release_milli_secs":300})"),
                     "toggle_timelines [1] 300"},
        DispatchCase{doc("release_timelines", R"({"timeline_ids":[],"release_milli_secs":0})"),
                     "release_timelines [] 0"},
        DispatchCase{doc("release_timelines", R"({"timeline_ids":[1]})"), ""},
        // Reals: an integer literal is refused.
        DispatchCase{doc("set_timelines_rate", R"({"timeline_ids":[1],"rate":2.0})"), "rate [1] 2"},
        DispatchCase{doc("set_timelines_rate", R"({"timeline_ids":[1],"rate":2})"), ""},
        DispatchCase{doc("set_timelines_position", R"({"timeline_ids":[1],"position":1e1})"), "position [1] 10"},
        DispatchCase{doc("activate_set_space_intensity_master", R"({"space_ids":[2],"intensity":0.5})"),
                     "space_master [2] 0.5"},
        // Release members.
        DispatchCase{doc("start_timelines", R"({"timeline_ids":[1,2],"release_others":false,"filter_by_type":"x"})"),
                     "start_timelines [1,2] 0 rel(0,0,0,0,0)"},
        DispatchCase{doc("start_timelines",
                         R"({"timeline_ids":[1],"release_others":true,"filter_by_type":"scenes","release_milli_secs":5})"),
                     "start_timelines [1] 1 rel(3,0,0,0,5)"},
        DispatchCase{doc("start_timelines", R"({"timeline_ids":[1],"release_others":true,"release_milli_secs":5})"),
                     ""},
        DispatchCase{doc("start_scenes",
                         R"({"scene_ids":[7],"release_others":true,"filter_by_type":"timelines","filter_by_group":"except_group","playback_group":"Z","release_milli_secs":1})"),
                     "start_scenes [7] 1 rel(2,2,1,25,1)"},
        DispatchCase{doc("release_all", R"({"filter_by_type":"all","filter_by_group":"same_group","release_milli_secs":9})"),
                     "release_all rel(1,3,0,0,9)"},
        DispatchCase{doc("release_all",
                         R"({"filter_by_type":"all","filter_by_group":"only_group","playback_group":"c","release_milli_secs":9})"),
                     "release_all rel(1,1,1,2,9)"},
        DispatchCase{doc("release_all", R"({"filter_by_type":"all","filter_by_group":"off","release_milli_secs":9})"),
                     "release_all rel(1,0,0,0,9)"},
        DispatchCase{doc("release_all",
                         R"({"filter_by_type":"all","filter_by_group":"only_group","playback_group":"cd","release_milli_secs":9})"),
                     ""},
        DispatchCase{doc("release_all",
                         R"({"filter_by_type":"all","filter_by_group":"only_group","playback_group":"4","release_milli_secs":9})"),
                     ""},
        DispatchCase{doc("release_all",
                         R"({"filter_by_type":"all","filter_by_group":"only_group","release_milli_secs":9})"),
                     ""},
        DispatchCase{doc("release_all", R"({"filter_by_type":"all","filter_by_group":"some","release_milli_secs":9})"),
                     ""},
        DispatchCase{doc("release_all", R"({"filter_by_type":"everything","release_milli_secs":9})"), ""},
        DispatchCase{doc("toggle_scenes", R"({"scene_ids":[1,2],"release_milli_secs":10})"), "toggle_scenes [1,2] 10"},
        DispatchCase{doc("release_scenes", R"({"scene_ids":[3],"release_milli_secs":10})"), "release_scenes [3] 10"},
        DispatchCase{doc("pause_timelines", R"({"timeline_ids":[5]})"), "pause_timelines [5]"},
        DispatchCase{doc("resume_timelines", R"({"timeline_ids":[6]})"), "resume_timelines [6]"},
        // Group filter and content target.
        DispatchCase{doc("set_groups_intensity", R"({"intensity":50.5,"fade_milli_secs":10,"delay_milli_secs":20})"),
                     "set_groups 0 [] int(50.5,10,20)"},
        DispatchCase{doc("set_groups_intensity",
                         R"({"filter_by_groups":false,"group_ids":"ignored","intensity":1.0,"fade_milli_secs":0,"delay_milli_secs":0})"),
                     "set_groups 0 [] int(1,0,0)"},
        DispatchCase{doc("increase_groups_intensity",
                         R"({"filter_by_groups":true,"group_ids":[4,5],"step":5.0,"fade_milli_secs":1,"delay_milli_secs":2})"),
                     "inc_groups 1 [4,5] int(5,1,2)"},
        DispatchCase{doc("decrease_groups_intensity",
                         R"({"filter_by_groups":true,"step":5.0,"fade_milli_secs":1,"delay_milli_secs":2})"),
                     ""},
        DispatchCase{doc("decrease_groups_intensity", R"({"step":5,"fade_milli_secs":1,"delay_milli_secs":2})"), ""},
        DispatchCase{doc("set_content_target_intensity_filtered",
                         R"({"filter_by_content_target":true,"content_target":"secondary","intensity":20.0,"fade_milli_secs":3,"delay_milli_secs":4})"),
                     "set_ct 1 2 int(20,3,4)"},
        DispatchCase{doc("set_content_target_intensity",
                         R"({"filter_by_content_target":true,"content_target":"secondary","intensity":20.0,"fade_milli_secs":3,"delay_milli_secs":4})"),
                     "set_ct 1 2 int(20,3,4)"},
        DispatchCase{doc("increase_content_target_intensity_filtered",
                         R"({"filter_by_content_target":false,"content_target":"bogus","step":1.5,"fade_milli_secs":3,"delay_milli_secs":4})"),
                     "inc_ct 0 0 int(1.5,3,4)"},
        DispatchCase{doc("decrease_content_target_intensity",
                         R"({"filter_by_content_target":true,"content_target":"tertiary","step":1.5,"fade_milli_secs":3,"delay_milli_secs":4})"),
                     ""},
        // Colour override and percentages.
        DispatchCase{doc("set_rgb_override",
                         R"({"target":"group","group_ids":[1],"fade_milli_secs":100,"path":"overshoot","red":100.0})"),
                     "rgb 1 [1] 100 7 -/255/-/-/-"},
        DispatchCase{doc("set_rgb_override",
                         R"({"target":"space","space_ids":[1],"fade_milli_secs":0,"path":"intensity_first","intensity":50.0,"green":0.0,"blue":0.2,"temperature":99.9})"),
                     "rgb 2 [1] 0 13 128/-/0/1/255"},
        DispatchCase{doc("set_rgb_override",
                         R"({"target":"group","group_ids":[1],"fade_milli_secs":100,"path":"linear","red":100.5})"),
                     ""},
        DispatchCase{doc("set_rgb_override",
                         R"({"target":"group","group_ids":[1],"fade_milli_secs":100,"path":"linear","red":-0.5})"),
                     ""},
        DispatchCase{doc("set_rgb_override",
                         R"({"target":"group","group_ids":[1],"fade_milli_secs":100,"path":"linear","red":50})"),
                     ""},
        DispatchCase{doc("set_rgb_override",
                         R"({"target":"group","group_ids":[1],"fade_milli_secs":100,"path":"linear","red":1e300})"),
                     ""},
        DispatchCase{doc("set_rgb_override", R"({"target":"group","group_ids":[1],"fade_milli_secs":100,"path":"zigzag"})"),
                     ""},
        DispatchCase{doc("set_rgb_override", R"({"target":"fixture","group_ids":[1],"fade_milli_secs":100,"path":"linear"})"),
                     ""},
        DispatchCase{doc("clear_rgb_override", R"({"target":"fixture","fixture_ids":[8,9],"fade_milli_secs":5})"),
                     "clear_rgb 0 [8,9] 5"},
        DispatchCase{doc("clear_rgb_override", R"({"target":"zone","fixture_ids":[8,9],"fade_milli_secs":5})"), ""},
        // Remote devices: unknown types left out, the first of a type kept.
        DispatchCase{doc("reload_remote_device_firmware",
                         R"({"remote_devices":[{"remote_device_type":"WUX","serial_numbers":["a","b"]},{"remote_device_type":"WUX","serial_numbers":["c"]},{"remote_device_type":"NOPE","serial_numbers":["d"]},{"remote_device_type":"TEM 08","serial_numbers":["e",1]},{"serial_numbers":["f"]}]})"),
                     "firmware 0:[] 6:[a,b]"},
        DispatchCase{doc("reload_remote_device_firmware", R"({"remote_devices":[{"remote_device_type":"ZUN 8"},5]})"),
                     ""},
        DispatchCase{doc("reload_remote_device_firmware", R"({"remote_devices":{}})"), ""},
        DispatchCase{doc("reload_remote_device_firmware", R"({})"), ""},
        DispatchCase{doc("start_orbisk_scenes", R"({"scene_ids":[11]})"), "orbisk_scenes [11]"},
        DispatchCase{doc("activate_orbisk_tag", R"({"tagset_id":1,"tag_id":2})"), "tag 1 2"},
        DispatchCase{doc("activate_orbisk_space_off", R"({"space_ids":[3,4]})"), "space_off [3,4]"}));

TEST(Actions, NameTableCoversTheThirtyEightNames)
{
    EXPECT_EQ(str_to_action_type("triggers"), Triggers);
    EXPECT_EQ(str_to_action_type("reset"), Reset);
    EXPECT_EQ(str_to_action_type("decrease_content_target_intensity_filtered"), DecreaseContentTargetIntensity);
    EXPECT_EQ(str_to_action_type("activate_set_space_intensity_master"), ActivateSetSpaceIntensityMaster);
    EXPECT_EQ(str_to_action_type("Reset"), NoAction);
    EXPECT_EQ(str_to_action_type(""), NoAction);
    for (ActionType type : {Format, Reset, PauseAllTimelines, ResumeAllTimelines}) {
        ActionFunctions f = get_action_functions(type);
        EXPECT_EQ(f.meta_parser, nullptr);
        EXPECT_NE(f.do_callback, nullptr);
        EXPECT_EQ(f.meta_cleaner, nullptr);
    }
    EXPECT_EQ(get_action_functions(static_cast<ActionType>(36)).do_callback, nullptr);
    EXPECT_EQ(get_action_functions(NoAction).do_callback, nullptr);
}

TEST(Actions, EmptySlotParsesAndFreesOnly)
{
    ActionCallbacks callbacks{};
    EXPECT_TRUE(dispatch(doc("triggers", R"({"trigger_ids":[1]})"), callbacks).empty());
    Action action;
    ASSERT_EQ(parse_json_action(doc("triggers", R"({"trigger_ids":[1]})"), action), CIRROW_SUCCESS);
    EXPECT_EQ(action.id, "a1");
    EXPECT_NE(action.meta, nullptr);
    EXPECT_EQ(cleanup_action(action), CIRROW_SUCCESS);
    EXPECT_EQ(action.meta, nullptr);
    EXPECT_EQ(action.type, NoAction);
    EXPECT_TRUE(action.id.empty());
}

TEST(Actions, ParseCodes)
{
    Action action;
    EXPECT_EQ(parse_json_action("{", action), CIRROW_JSON_PARSE_ERROR);
    EXPECT_EQ(parse_json_action(R"({"id":"x"})", action), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(parse_json_action(R"({"id":"x","action":"triggers","meta":{}})", action), CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(parse_json_action(R"({"id":"x","action":"triggers","meta":{"trigger_ids":[true]}})", action),
              CIRROW_JSON_INVALID_TYPE);
    EXPECT_EQ(action.meta, nullptr);
}

TEST(Actions, ContextIsReadAtDispatch)
{
    const ActionCallbacks callbacks = make_callbacks();
    Recorder first, second;
    void* context = &first;
    ActionManager manager;
    manager.callbacks = &callbacks;
    manager.context_slot = &context;
    manager_rx_callback_handler(R"({"id":"x","action":"reset"})", &manager);
    context = &second;
    manager_rx_callback_handler(R"({"id":"x","action":"reset"})", &manager);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    manager.callbacks = nullptr;
    manager_rx_callback_handler(R"({"id":"x","action":"reset"})", &manager);
    EXPECT_EQ(second.calls.size(), 1u);
}

TEST(MemberReaders, CodesByKind)
{
    rapidjson::Document d;
    d.Parse(R"({"u":7,"neg":-1,"r":0.25,"i":3,"b":true,"s":"t","a":[1,2],"bad":[1,"x"],"o":{}})");
    rapidjson::Value not_object(5);
    uint32_t u = 99;
    EXPECT_EQ(read_uint_member(d, "u", u), CIRROW_SUCCESS);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(read_uint_member(d, "neg", u), CIRROW_JSON_INVALID_TYPE);
    EXPECT_EQ(read_uint_member(d, "none", u), CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(read_uint_member(not_object, "u", u), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(u, 7u);
    double r = 0;
    EXPECT_EQ(read_double_member(d, "r", r), CIRROW_SUCCESS);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(read_double_member(d, "i", r), CIRROW_JSON_INVALID_TYPE);
    bool b = false;
    EXPECT_EQ(read_bool_member(d, "b", b), CIRROW_SUCCESS);
    EXPECT_TRUE(b);
    EXPECT_EQ(read_bool_member(d, "s", b), CIRROW_JSON_INVALID_TYPE);
    std::string s;
    EXPECT_EQ(read_string_member(d, "s", s), CIRROW_SUCCESS);
    EXPECT_EQ(s, "t");
    std::vector<uint32_t> a{9};
    EXPECT_EQ(read_uint_array_member(d, "a", a), CIRROW_SUCCESS);
    EXPECT_EQ(a, (std::vector<uint32_t>{9, 1, 2}));
    EXPECT_EQ(read_uint_array_member(d, "bad", a), CIRROW_JSON_INVALID_TYPE);
    EXPECT_EQ(read_uint_array_member(d, "s", a), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(read_uint_array_member(d, "none", a), CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(a.size(), 3u);
    std::list<uint32_t> l;
    EXPECT_EQ(Utils::rapidjson_parse_array_member(d, "a", l), CIRROW_SUCCESS);
    EXPECT_EQ(l, (std::list<uint32_t>{1, 2}));
    const rapidjson::Value* o = nullptr;
    EXPECT_EQ(Utils::rapidjson_find_object_member(d, "o", &o), CIRROW_SUCCESS);
    EXPECT_TRUE(o && o->IsObject());
    EXPECT_EQ(Utils::rapidjson_find_object_member(d, "s", &o), CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(Utils::rapidjson_find_object_member(not_object, "o", &o), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Utils::rapidjson_find_object_member(d, "o", nullptr), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST(CallbackTable, ResetLeavesEverySlotNull)
{
    cirrow_reset_callbacks(nullptr);
    Cirrow_Callbacks table;
    std::memset(&table, 0xAB, sizeof(table));
    cirrow_reset_callbacks(&table);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&table);
    for (size_t i = 0; i < sizeof(table); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    // Slot positions that the engine relies on.
    EXPECT_EQ(offsetof(Cirrow_Callbacks, actions), 35 * sizeof(void*));
    EXPECT_EQ(offsetof(Cirrow_Callbacks, settings), 70 * sizeof(void*));
    EXPECT_EQ(offsetof(Cirrow_Callbacks, dmx_output_polled), 91 * sizeof(void*));
    EXPECT_EQ(offsetof(ActionCallbacks, reset), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(ActionCallbacks, rdm_discover), 4 * sizeof(void*));
    EXPECT_EQ(offsetof(ActionCallbacks, reload_remote_device_firmware), 8 * sizeof(void*));
}

} // namespace
