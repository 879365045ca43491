/*
 * Builds agent operations from hand-made parameters and compares the JSON they produce, character
 * for character, with expected text. A table of named cases pairs a factory with its expected
 * text, and one test runs them all, then passes the collected texts to a Python round-trip check.
 * Further tests cover what surrounds the payload: operation type, polling flag, data key and
 * emptiness, and how merge treats set and update operations differently. The last ones check that
 * start methods and remote device parameters are copied deeply, so that a copy outlives its source
 * and does not follow later changes to it.
 */
#include "agent/dmx_log_operations.h"
#include "agent/io_patch_operations.h"
#include "agent/object_list_operations.h"
#include "agent/remote_device_operations.h"
#include "agent/timeline_v2_payload.h"
#include "agent/update_operations.h"

#include "json_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::DeviceStatus;
using agent_test::compact;

namespace {

// One row of the payload table. The operation is built only when the row is run, so a row holds a
// recipe rather than a live object, and the rows stay copyable as the vector needs.
struct PayloadCase
{
    // Shown in the trace of a failing check, which is the only way to tell which row of the loop
    // failed.
    const char *name;
    // The lambdas return a unique_ptr to the concrete operation, which converts to the base
    // pointer here. They capture nothing, so a row can be copied and run at any time.
    std::function<std::unique_ptr<Operation>()> make;
    // Compared as plain text, so member order, the lack of spaces and the spelling of numbers all
    // count, not just the JSON meaning.
    const char *expected;
};

// Builds version 2 parameters around a start method. The concrete type is deduced and passed on as
// it is, so a derived method reaches set_start_method without being cut down to its base.
// relay_output keeps its default, which the expected texts show as false; cases that care set it
// afterwards.
template <typename Method>
TimelineV2Params timeline(const char *description, bool repeat, const Method &method)
{
    TimelineV2Params params;
    params.description = description;
    params.repeat = repeat;
    params.set_start_method(method);
    return params;
}

// Fills the start method that has the most fields, an offset and two dates, so that a copy which
// loses any one of them shows up in the tests.
TimelineV2SunsetDateStartMethod sunset_date(int32_t offset, const char *start, const char *end)
{
    TimelineV2SunsetDateStartMethod method;
    method.offset = offset;
    method.start_date = start;
    method.end_date = end;
    return method;
}

// A start method of a kind the payload does not know.
class StrangeStartMethod : public TimelineV2StartMethod
{
protected:
    // The known kinds run from 0 to 8, as the CloneAndKinds test checks, so 9 is the first number
    // outside them. The payload must then say "INVALID" with empty params.
    uint32_t get_type_impl() const override { return 9; }
    // Returns a new object that the caller owns. A derived class has to supply this itself,
    // because the copy is made through the base class, which cannot know the full type.
    TimelineV2StartMethod *clone_impl() const override { return new StrangeStartMethod(*this); }
};

// Builds the table afresh on each call. To add a case, push a name, a lambda and the exact compact
// text; where the input is a map, entries are expected in ascending key order, however the
// initializer lists them.
std::vector<PayloadCase> payload_cases()
{
    std::vector<PayloadCase> cases;
    cases.push_back({"fixture groups, unknown type empty",
                     [] {
                         // The map key only decides the order, and the id comes from the value:
                         // key 1 carries id 10 and is written first. Type 0 becomes "auto", 1
                         // becomes "user", and the unknown 7 becomes an empty string instead of
                         // dropping the member. The id 4294967295 is the largest 32-bit value and
                         // must not turn negative.
                         std::map<uint32_t, SetFixtureGroupParams> groups{
                             {2, {20, true, "Facade", 1}},
                             {1, {10, false, "Auto", 0}},
                             {3, {4294967295u, false, "Odd", 7}}};
                         return std::make_unique<SetFixtureGroupsOperation>(groups);
                     },
                     R"({"fixture_groups":[{"id":10,"name":"Auto","hide_id":false,"type":"auto"},)"
                     R"({"id":20,"name":"Facade","hide_id":true,"type":"user"},)"
                     R"({"id":4294967295,"name":"Odd","hide_id":false,"type":""}]})"});
    cases.push_back({"empty fixture groups",
                     [] {
                         // An empty map must still give the member with an empty array, not leave
                         // it out.
                         return std::make_unique<SetFixtureGroupsOperation>(
                             std::map<uint32_t, SetFixtureGroupParams>{});
                     },
                     R"({"fixture_groups":[]})"});
    cases.push_back(
        {"snapshots keyed 5, 1, 3",
         [] {
             std::map<uint32_t, SetSnapshotParams> list{{5, {50, "e"}}, {1, {10, "a"}}, {3, {30, "c"}}};
             return std::make_unique<SetSnapshotsOperation>(list);
         },
         R"({"snapshots":[{"id":10,"name":"a"},{"id":30,"name":"c"},{"id":50,"name":"e"}]})"});
    cases.push_back({"static scenes with text to escape",
                     [] {
                         // The name holds real quotes, one backslash and a newline. The expected
                         // text looks the same only because it is a raw string: there the
                         // backslashes are the JSON escapes themselves, which the writer has to
                         // add.
                         std::map<uint32_t, SetStaticSceneParams> list{{1, {1, "Say \"hi\"\\\n"}}};
                         return std::make_unique<SetStaticScenesOperation>(list);
                     },
                     R"({"static_scenes":[{"id":1,"name":"Say \"hi\"\\\n"}]})"});
    cases.push_back({"zones",
                     [] {
                         std::map<uint32_t, SetZoneParams> list{{1, {10, "Lobby"}}, {2, {11, "Foyer"}}};
                         return std::make_unique<SetZonesOperation>(list);
                     },
                     R"({"zones":[{"id":10,"name":"Lobby"},{"id":11,"name":"Foyer"}]})"});
    cases.push_back({"timelines version 1",
                     [] {
                         std::map<uint32_t, SetTimelineParams> list{{1, {3, "Show", 6000}}};
                         return std::make_unique<SetTimelinesOperation>(list);
                     },
                     R"({"timelines":[{"id":3,"name":"Show","length":6000}]})"});
    cases.push_back(
        {"triggers in the engine's order, duplicates kept",
         [] {
             // Triggers come in a vector, not a map, so nothing sorts or merges them: 9, 1, 9 goes
             // out as 9, 1, 9, with the repeated entry written twice.
             std::vector<TriggerParams> list{{9, "Dusk", "at dusk"}, {1, "Dawn", ""}, {9, "Dusk", "at dusk"}};
             return std::make_unique<SetTriggersOperation>(list);
         },
         R"({"triggers":[{"id":9,"name":"Dusk","description":"at dusk"},)"
         R"({"id":1,"name":"Dawn","description":""},{"id":9,"name":"Dusk","description":"at dusk"}]})"});
    cases.push_back(
        {"timelines version 2, every start method",
         [] {
             // Version 2 parameters carry no id of their own, so the map key is written as the id.
             // The entries are filled out of order and are expected sorted, from 1 up to
             // 4294967295.
             std::map<uint32_t, TimelineV2Params> list;
             list[7] = timeline("Evening", true, sunset_date(-15, "2021-01-01", "2021-03-31"));
             // A default-constructed entry has no start method set by hand and must come out as
             // "manual" with empty params.
             list[1] = TimelineV2Params();
             TimelineV2TimeStartMethod at;
             at.time = "18:30";
             list[2] = timeline("", false, at);
             TimelineV2DateStartMethod date;
             date.start_date = "2021-12-01";
             date.end_date = "2021-12-31";
             date.time = "17:00";
             list[3] = timeline("Advent", false, date);
             TimelineV2SunsetStartMethod sunset;
             // An offset of zero is still written; zero does not mean absent. The entries with -15
             // and -30 check that the sign survives.
             sunset.offset = 0;
             list[4] = timeline("", false, sunset);
             TimelineV2SunriseStartMethod sunrise;
             sunrise.offset = -30;
             list[5] = timeline("", false, sunrise);
             TimelineV2SunriseDateStartMethod sunrise_date;
             // Only the offset is set, so the two dates must appear as empty strings and not be
             // left out.
             sunrise_date.offset = 5;
             list[6] = timeline("", false, sunrise_date);
             list[8] = timeline("", false, TimelineV2ClosureInput1StartMethod());
             list[9] = timeline("", false, TimelineV2ClosureInput2StartMethod());
             // Joins the unknown start method with the largest possible key, so the last entry
             // covers both limits at once.
             list[4294967295u] = timeline("", false, StrangeStartMethod());
             // Set after the entry was stored, which works because operator[] returns a reference
             // into the map. Entry 1 gets true so that relay_output is seen with both values in
             // the expected text.
             list[7].relay_output = false;
             list[1].relay_output = true;
             return std::make_unique<SetTimelinesV2Operation>(list);
         },
         R"({"timelines":[)"
         R"({"id":1,"description":"","repeat":false,"relay_output":true,"start_method":{"type":"manual","params":{}}},)"
         R"({"id":2,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"time","params":{"time":"18:30"}}},)"
         R"({"id":3,"description":"Advent","repeat":false,"relay_output":false,"start_method":{"type":"date","params":{"start_date":"2021-12-01","end_date":"2021-12-31","time":"17:00"}}},)"
         R"({"id":4,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"sunset","params":{"offset":0}}},)"
         R"({"id":5,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"sunrise","params":{"offset":-30}}},)"
         R"({"id":6,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"sunrise_date","params":{"offset":5,"start_date":"","end_date":""}}},)"
         R"({"id":7,"description":"Evening","repeat":true,"relay_output":false,"start_method":{"type":"sunset_date","params":{"offset":-15,"start_date":"2021-01-01","end_date":"2021-03-31"}}},)"
         R"({"id":8,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"closure_input_1","params":{}}},)"
         R"({"id":9,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"closure_input_2","params":{}}},)"
         R"({"id":4294967295,"description":"","repeat":false,"relay_output":false,"start_method":{"type":"INVALID","params":{}}}]})"});
    cases.push_back(
        {"DMX output",
         [] {
             // Each channel number appears as the map key and again as the first field of the
             // value. Channel 3 has status 9, which matches no name, and must keep its level of 7
             // while its status text becomes empty.
             std::map<uint16_t, DMXChannelOutput> channels{{2, {2, 255, ChannelLive}},
                                                           {1, {1, 0, ChannelUnpatched}},
                                                           {3, {3, 7, 9}},
                                                           {4, {4, 1, ChannelActive}},
                                                           {5, {5, 2, ChannelParked}}};
             // The universe key is echoed under requested_params, so 2 and 5 become protocol_id 2
             // and universe_id 5 beside the channel list.
             return std::make_unique<SetDMXOutputOperation>(DMXUniverseKey{2, 5}, channels);
         },
         R"({"requested_params":{"protocol_id":2,"universe_id":5},"dmx_output":[)"
         R"({"id":1,"level":0,"status":"unpatched"},{"id":2,"level":255,"status":"live"},)"
         R"({"id":3,"level":7,"status":""},{"id":4,"level":1,"status":"active"},{"id":5,"level":2,"status":"parked"}]})"});
    cases.push_back({"DMX output without channels",
                     [] {
                         // The requested universe is still named when it has no channels.
                         return std::make_unique<SetDMXOutputOperation>(
                             DMXUniverseKey{1, 2}, std::map<uint16_t, DMXChannelOutput>{});
                     },
                     R"({"requested_params":{"protocol_id":1,"universe_id":2},"dmx_output":[]})"});
    cases.push_back(
        {"log messages with a 64-bit time stamp",
         [] {
             // The time stamp 5000000000 is above 4294967295, the 32-bit limit, so a narrowing
             // step anywhere on the way to the text would change the number. Message 3 checks that
             // zeros and empty strings are written out.
             std::map<uint32_t, LogMessage> messages{{2, {2, "net", 3, 5000000000ull, "link up"}},
                                                     {1, {1, "sys", 1, 17, "boot"}},
                                                     {3, {3, "", 0, 0, ""}}};
             // The 50 is the line count echoed under requested_params; it does not have to match
             // the three messages held here.
             return std::make_unique<SetLogMessagesOperation>(50, messages);
         },
         R"({"requested_params":{"lines":50},"log_messages":[)"
         R"({"id":1,"category":"sys","severity_level":1,"timestamp":17,"message":"boot"},)"
         R"({"id":2,"category":"net","severity_level":3,"timestamp":5000000000,"message":"link up"},)"
         R"({"id":3,"category":"","severity_level":0,"timestamp":0,"message":""}]})"});
    cases.push_back(
        {"IO modules",
         [] {
             SetIOModuleInstanceParams instance;
             instance.module_id = 4;
             instance.title = "Door";
             // Attributes are expected in key order, so "Alpha" comes before "zeta" although it is
             // added second. Its type 3 has no name and gives an empty string, while the label is
             // kept.
             instance.attributes["zeta"] = {"Zeta", IOModuleAttributeString};
             instance.attributes["Alpha"] = {"Alpha", 3};
             std::map<uint32_t, std::string> modules{{4, "Contacts"}, {2, "HTTP"}};
             // Modules and instances are separate maps. Instance 12 gets its id from the map key
             // and names its module through module_id 4; in the text the instances come before the
             // modules, the reverse of the argument order.
             return std::make_unique<SetIOModulesOperation>(
                 modules, std::map<uint32_t, SetIOModuleInstanceParams>{{12, instance}});
         },
         R"({"io_modules":{"instances":[{"instance_id":12,"module_id":4,"title":"Door","attributes":[)"
         R"({"key":"Alpha","label":"Alpha","type":""},{"key":"zeta","label":"Zeta","type":"string"}]}],)"
         R"("modules":[{"id":2,"label":"HTTP"},{"id":4,"label":"Contacts"}]}})"});
    cases.push_back({"IO modules, nothing",
                     [] {
                         return std::make_unique<SetIOModulesOperation>(
                             std::map<uint32_t, std::string>{},
                             std::map<uint32_t, SetIOModuleInstanceParams>{});
                     },
                     R"({"io_modules":{"instances":[],"modules":[]}})"});
    cases.push_back(
        {"patch with every protocol text",
         [] {
             std::map<uint32_t, ProtocolPatch> patch;
             // Walks protocols 0 to 7 and swaps the last one for 12, which has no name. Round p
             // gives id 100 + p, so p = 5 is id 105 with "KiNET", and p = 8 is id 108 with an
             // empty protocol text.
             for (int32_t p = 0; p <= 8; ++p)
                 patch[uint32_t(p)] = ProtocolPatch{uint32_t(100 + p), p == 8 ? 12 : p, {}};
             // Gives universes to one protocol only, so filled and empty lists are checked side by
             // side. Keys 2 and 1 must come out as 1 and 2, that is, ids 11 and 22.
             patch[5].universes = {{2, {22, "Two"}}, {1, {11, "One"}}};
             return std::make_unique<SetPatchOperation>(patch);
         },
         R"({"patch":[{"id":100,"protocol":"DMX","universes":[]},{"id":101,"protocol":"WVK DMX","universes":[]},)"
         R"({"id":102,"protocol":"WVK SDI","universes":[]},{"id":103,"protocol":"Art-Net","universes":[]},)"
         R"({"id":104,"protocol":"Net2","universes":[]},)"
         R"({"id":105,"protocol":"KiNET","universes":[{"id":11,"name":"One"},{"id":22,"name":"Two"}]},)"
         R"({"id":106,"protocol":"Pathport","universes":[]},{"id":107,"protocol":"sACN","universes":[]},)"
         R"({"id":108,"protocol":"","universes":[]}]})"});
    cases.push_back(
        {"remote devices",
         [] {
             // Here the map key is the id and the first field is num: key 3 with num 1 becomes
             // "id":3,"num":1. Device type 11 has no name, so key 1 gets an empty type text.
             std::map<uint32_t, SetRemoteDeviceParams> devices{
                 {3, {1, ZUN_5, "Wall"}}, {1, {7, 11, "New"}}, {2, {2, TEM_44, "IO"}}};
             return std::make_unique<SetRemoteDevicesOperation>(devices);
         },
         R"({"remote_devices":[{"id":1,"num":7,"type":"","name":"New"},{"id":2,"num":2,"type":"TEM 44","name":"IO"},)"
         R"({"id":3,"num":1,"type":"ZUN 5","name":"Wall"}]})"});
    cases.push_back({"unjoined remote devices",
                     [] {
                         // The nested braces are the firmware state in the order correct,
                         // reloading, progress. The address is the last field of the struct but is
                         // written before the firmware object.
                         std::map<uint32_t, SetUnjoinedRemoteDeviceParams> devices{
                             {1, {"S-1", WVK_20, {false, true, 40}, 513}}};
                         return std::make_unique<SetUnjoinedRemoteDevicesOperation>(devices);
                     },
                     R"({"unjoined_remote_devices":[{"id":1,"serial":"S-1","type":"WVK 20","address":513,)"
                     R"("firmware":{"correct":false,"reloading":true,"reload_progress":40}}]})"});
    cases.push_back({"empty remote devices",
                     [] {
                         return std::make_unique<SetUnjoinedRemoteDevicesOperation>(
                             std::map<uint32_t, SetUnjoinedRemoteDeviceParams>{});
                     },
                     R"({"unjoined_remote_devices":[]})"});
    cases.push_back({"fixture group and static scene updates",
                     [] {
                         // The id 3000000000 does not fit a signed 32-bit integer, so it would
                         // come out negative if it were written as one.
                         return std::make_unique<UpdateFixtureGroupsOperation>(
                             std::map<uint32_t, UpdateFixtureGroupParams>{{1, {3000000000u, "on"}}});
                     },
                     R"({"fixture_groups":[{"id":3000000000,"status":"on"}]})"});
    cases.push_back({"static scene updates",
                     [] {
                         // Order follows the map key and not the id: key 1 holds id 9 and key 2
                         // holds id 8, so 9 is written first.
                         return std::make_unique<UpdateStaticScenesOperation>(
                             std::map<uint32_t, UpdateStaticSceneParams>{{2, {8, "playing"}}, {1, {9, ""}}});
                     },
                     R"({"static_scenes":[{"id":9,"status":""},{"id":8,"status":"playing"}]})"});
    cases.push_back({"zone updates",
                     [] {
                         // 65535 is the largest 16-bit value and must be written unchanged as a
                         // number.
                         return std::make_unique<UpdateZonesOperation>(
                             std::map<uint32_t, UpdateZoneParams>{{1, {1, 65535}}});
                     },
                     R"({"zones":[{"id":1,"level":65535}]})"});
    cases.push_back(
        {"timeline updates, time null when absent",
         [] {
             // The bool says whether a time is present. When it is false the member stays but
             // holds null, whatever the number beside it, so a real time of 0 can be told apart
             // from no time.
             return std::make_unique<UpdateTimelinesOperation>(std::map<uint32_t, UpdateTimelineParams>{
                 {1, {1, false, 0, "stopped"}}, {2, {2, true, 120, "running"}}});
         },
         R"({"timelines":[{"id":1,"time":null,"status":"stopped"},{"id":2,"time":120,"status":"running"}]})"});
    cases.push_back(
        {"version-2 timeline updates",
         [] {
             // An update without new parameters writes only id and active, as entry 7 shows. Once
             // parameters are set, their members follow in the same object instead of in a nested
             // one.
             TimelineV2Update with;
             with.active = true;
             with.set_new_params(timeline("Evening", false, TimelineV2ClosureInput1StartMethod()));
             return std::make_unique<UpdateTimelinesV2Operation>(
                 std::map<uint32_t, TimelineV2Update>{{7, TimelineV2Update()}, {8, with}});
         },
         R"({"timelines":[{"id":7,"active":false},{"id":8,"active":true,"description":"Evening",)"
         R"("repeat":false,"relay_output":false,"start_method":{"type":"closure_input_1","params":{}}}]})"});
    cases.push_back(
        {"IO module updates",
         [] {
             UpdateIOModuleInstanceParams instance{4, {{"b", "2"}, {"a", "1"}}};
             return std::make_unique<UpdateIOModulesOperation>(
                 std::map<uint32_t, UpdateIOModuleInstanceParams>{{9, instance}});
         },
         R"({"io_modules":[{"instance_id":9,"module_id":4,"attributes":[{"key":"a","value":"1"},{"key":"b","value":"2"}]}]})"});
    cases.push_back(
        {"remote device updates by status kind",
         [] {
             std::map<uint32_t, UpdateRemoteDeviceParams> updates;
             // No devices and no status set, so nothing but the id may be written.
             updates[1] = UpdateRemoteDeviceParams();
             // Devices are keyed by serial, and their presence is tracked separately from the
             // status: this entry has a devices list but no status member.
             updates[2].set_devices_params({{"A1", {true, false, 0}}, {"B2", {false, true, 40}}});
             RemoteDeviceTEM08StatusParams tem08;
             // Output indexes count from 0 but the JSON keys count from 1, so indexes 0 and 7
             // become "1" and "8". The untouched outputs in between are written as false.
             tem08.outputs[0] = true;
             tem08.outputs[7] = true;
             updates[3].set_status_params(tem08);
             RemoteDeviceTEM80StatusParams tem80;
             // The input type decides how the value is read: analog as a number, digital and
             // contact closure as a bool.
             tem80.inputs[0] = {InputAnalog, RemoteDeviceStatusInputValue(uint16_t(513))};
             tem80.inputs[1] = {InputDigital, RemoteDeviceStatusInputValue(true)};
             // A number stored under a contact closure is read as a bool, and a value holding a
             // number answers false to that, so the 3 is written as false.
             tem80.inputs[2] = {InputContactClosure, RemoteDeviceStatusInputValue(uint16_t(3))};
             // Type 5 is unknown: its type text is empty, and its value is still written as a
             // bool.
             tem80.inputs[3] = {5, RemoteDeviceStatusInputValue(true)};
             updates[4].set_status_params(tem80);
             RemoteDeviceTEM44StatusParams tem44;
             tem44.outputs[3] = true;
             // The reverse mismatch: a bool stored under an analog input is read as a number and
             // gives 0, not 1.
             tem44.inputs[0] = {InputAnalog, RemoteDeviceStatusInputValue(true)};
             // An empty devices map counts as set, so the entry must show "devices":[] together
             // with its status. Entry 3, which never sets it, has no such member.
             updates[5].set_devices_params({});
             updates[5].set_status_params(tem44);
             return std::make_unique<UpdateRemoteDevicesOperation>(updates);
         },
         R"({"remote_devices":[{"id":1},)"
         R"({"id":2,"devices":[{"serial":"A1","firmware":{"correct":true,"reloading":false,"reload_progress":0}},)"
         R"({"serial":"B2","firmware":{"correct":false,"reloading":true,"reload_progress":40}}]},)"
         R"({"id":3,"status":{"outputs":{"1":true,"2":false,"3":false,"4":false,"5":false,"6":false,"7":false,"8":true}}},)"
         R"({"id":4,"status":{"inputs":{"1":{"type":"analog","value":513},"2":{"type":"digital","value":true},)"
         R"("3":{"type":"cc","value":false},"4":{"type":"","value":true},"5":{"type":"digital","value":false},)"
         R"("6":{"type":"digital","value":false},"7":{"type":"digital","value":false},"8":{"type":"digital","value":false}}}},)"
         R"({"id":5,"devices":[],"status":{"inputs":{"1":{"type":"analog","value":0},"2":{"type":"digital","value":false},)"
         R"("3":{"type":"digital","value":false},"4":{"type":"digital","value":false}},)"
         R"("outputs":{"1":false,"2":false,"3":false,"4":true}}}]})"});
    cases.push_back({"empty update",
                     [] {
                         return std::make_unique<UpdateSnapshotsOperation>(
                             std::map<uint32_t, UpdateSnapshotParams>{});
                     },
                     R"({"snapshots":[]})"});
    return cases;
}

} // namespace

// Runs the whole table. The checks inside the loop do not stop the test, so one bad case still
// lets the others run and be reported.
TEST(Payloads, AreTheSpecifiedCompactJson)
{
    std::vector<std::string> texts;
    for (const auto &c : payload_cases()) {
        // Adds the case name to failures until the end of this round of the loop.
        SCOPED_TRACE(c.name);
        std::unique_ptr<Operation> operation = c.make();
        rapidjson::Document document = operation->payload();
        const std::string text = compact(document);
        EXPECT_EQ(text, c.expected);
        // Keeps the text that was produced, not the expected one, so the Python check judges real
        // output even when the comparison above failed.
        texts.push_back(text);
    }
    std::string report;
    // One call covers all the texts. The report is streamed into the failure message, so it is
    // seen only when the check fails.
    EXPECT_TRUE(agent_test::python_round_trips(texts, &report)) << report;
}

// Checks the answers an operation gives besides its payload. The rows hold empty operations, which
// lets emptiness be tested by kind: a set operation with no entries still has something to say,
// namely that the list is empty.
TEST(Payloads, TypesAndSmallAnswers)
{
    struct Row
    {
        std::unique_ptr<Operation> operation;
        OperationType type;
        bool polled;
    };
    // A plain array, because a row owns its operation through a unique_ptr and cannot be copied,
    // which filling a vector from an initializer list would require.
    Row rows[] = {
        {std::make_unique<SetFixtureGroupsOperation>(std::map<uint32_t, SetFixtureGroupParams>{}),
         {"fixture_groups", "set"},
         false},
        {std::make_unique<SetTimelinesV2Operation>(std::map<uint32_t, TimelineV2Params>{}),
         {"timelines", "set"},
         false},
        {std::make_unique<SetTimelinesOperation>(std::map<uint32_t, SetTimelineParams>{}),
         {"timelines", "set"},
         false},
        {std::make_unique<SetLogMessagesOperation>(1, std::map<uint32_t, LogMessage>{}),
         {"log_messages", "set"},
         true},
        {std::make_unique<SetUnjoinedRemoteDevicesOperation>(
             std::map<uint32_t, SetUnjoinedRemoteDeviceParams>{}),
         {"unjoined_remote_devices", "set"},
         false},
        {std::make_unique<UpdateTimelinesV2Operation>(std::map<uint32_t, TimelineV2Update>{}),
         {"timelines", "update"},
         true},
        {std::make_unique<UpdateRemoteDevicesOperation>(std::map<uint32_t, UpdateRemoteDeviceParams>{}),
         {"remote_devices", "update"},
         true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.operation->operation_type(), row.type);
        EXPECT_EQ(row.operation->polled(), row.polled);
        EXPECT_EQ(row.operation->data_key(), "");
        // Set operations are never empty; update operations are while their map is.
        EXPECT_EQ(row.operation->empty(), row.type.operation == "update");
    }
    // Unlike the operations in the table, DMX output has a data key, built from the protocol and
    // universe numbers joined by a dash: 3 and 17 give "3-17".
    SetDMXOutputOperation dmx(DMXUniverseKey{3, 17}, {});
    EXPECT_EQ(dmx.data_key(), "3-17");
    EXPECT_TRUE(dmx.polled());
    EXPECT_FALSE(dmx.empty());
    // Both timeline versions share one type, so the type alone cannot tell which version a payload
    // has.
    EXPECT_EQ(SetTimelinesV2Operation::TYPE, SetTimelinesOperation::TYPE);
    EXPECT_EQ(remote_device_type_to_string(ZUN_8), std::string("ZUN 8"));
    // A number outside the known device types gives an empty string, not a null pointer.
    EXPECT_EQ(remote_device_type_to_string(-1), std::string(""));
}

// Merging a newer set operation throws away the older content entirely, since a set describes the
// full list. Anything missing from the newer one must be gone afterwards.
TEST(Payloads, SetOperationsReplaceWholesale)
{
    SetZonesOperation older(std::map<uint32_t, SetZoneParams>{{1, {1, "Old"}}, {2, {2, "Gone"}}});
    SetZonesOperation newer(std::map<uint32_t, SetZoneParams>{{1, {1, "New"}}});
    older.merge(newer);
    EXPECT_EQ(compact(older.payload()), R"({"zones":[{"id":1,"name":"New"}]})");
    // Merging an operation into itself must change nothing. A merge that cleared its own entries
    // before copying the others would leave the list empty here.
    older.merge(older);
    EXPECT_EQ(compact(older.payload()), R"({"zones":[{"id":1,"name":"New"}]})");

    // Both operations are for universe 1-2 but hold different channels. Channel 1 must disappear
    // instead of being kept beside channel 2.
    SetDMXOutputOperation dmx_old(DMXUniverseKey{1, 2}, {{1, {1, 10, ChannelActive}}});
    SetDMXOutputOperation dmx_new(DMXUniverseKey{1, 2}, {{2, {2, 20, ChannelActive}}});
    dmx_old.merge(dmx_new);
    EXPECT_EQ(
        compact(dmx_old.payload()),
        R"({"requested_params":{"protocol_id":1,"universe_id":2},"dmx_output":[{"id":2,"level":20,"status":"active"}]})");

    // The requested line count is replaced along with the messages, from 10 to 20, and an empty
    // newer list still wipes out the old message.
    SetLogMessagesOperation log_old(10, {{1, {1, "a", 1, 1, "x"}}});
    SetLogMessagesOperation log_new(20, {});
    log_old.merge(log_new);
    EXPECT_EQ(compact(log_old.payload()), R"({"requested_params":{"lines":20},"log_messages":[]})");

    // Both maps are replaced, even when the newer one is empty: instance 1 must not survive just
    // because the newer operation lists no instances.
    SetIOModulesOperation io_old({{1, "A"}}, {{1, SetIOModuleInstanceParams{1, "t", {}}}});
    SetIOModulesOperation io_new({{2, "B"}}, {});
    io_old.merge(io_new);
    EXPECT_EQ(compact(io_old.payload()),
              R"({"io_modules":{"instances":[],"modules":[{"id":2,"label":"B"}]}})");

    // The vector must be replaced too; appending would leave three triggers where one is expected.
    SetTriggersOperation triggers_old({{1, "a", ""}, {2, "b", ""}});
    SetTriggersOperation triggers_new({{3, "c", ""}});
    triggers_old.merge(triggers_new);
    EXPECT_EQ(compact(triggers_old.payload()), R"({"triggers":[{"id":3,"name":"c","description":""}]})");
}

// Updates carry only what changed, so a merge keeps older entries whose key the newer one lacks
// and overwrites the rest. How deep this goes depends on the kind: IO module attributes and
// timeline parameters are merged within an entry, while remote device entries are swapped whole.
TEST(Payloads, UpdateOperationsMergeByKey)
{
    UpdateSnapshotsOperation snapshots({{4, {4, true}}});
    // The newer operation is a temporary that is destroyed at the end of this statement, so the
    // merged entries must be copies for the next line to read them.
    snapshots.merge(*std::make_unique<UpdateSnapshotsOperation>(
        std::map<uint32_t, UpdateSnapshotParams>{{4, {4, false}}, {1, {1, true}}}));
    EXPECT_EQ(compact(snapshots.payload()),
              R"({"snapshots":[{"id":1,"active":true},{"id":4,"active":false}]})");

    // A newer report without a time takes the time away.
    UpdateTimelinesOperation timelines({{1, {1, true, 50, "running"}}});
    UpdateTimelinesOperation no_time({{1, {1, false, 0, "stopped"}}});
    timelines.merge(no_time);
    EXPECT_EQ(compact(timelines.payload()), R"({"timelines":[{"id":1,"time":null,"status":"stopped"}]})");

    // Merges on two levels. Instance 9 takes the newer module id 4, and its attributes are joined
    // by key: "a" stays from the older one, "b" is added, "c" changes from "old" to "new".
    // Instance 2 is new and is added as it is.
    UpdateIOModulesOperation io({{9, {3, {{"a", "1"}, {"c", "old"}}}}});
    UpdateIOModulesOperation io_newer({{9, {4, {{"b", "2"}, {"c", "new"}}}}, {2, {1, {}}}});
    io.merge(io_newer);
    EXPECT_EQ(
        compact(io.payload()),
        R"({"io_modules":[{"instance_id":2,"module_id":1,"attributes":[]},)"
        R"({"instance_id":9,"module_id":4,"attributes":[{"key":"a","value":"1"},{"key":"b","value":"2"},{"key":"c","value":"new"}]}]})");

    TimelineV2Update with_params;
    with_params.active = true;
    TimelineV2SunsetStartMethod sunset;
    sunset.offset = 10;
    with_params.set_new_params(timeline("Night", true, sunset));
    // The newer update for timeline 7 has no parameters, so it turns active to false but must
    // leave the queued "Night" parameters in place. Dropping them would lose a change that has not
    // been sent yet.
    UpdateTimelinesV2Operation v2({{7, with_params}});
    TimelineV2Update inactive;
    UpdateTimelinesV2Operation v2_newer({{7, inactive}, {3, inactive}});
    v2.merge(v2_newer);
    EXPECT_EQ(
        compact(v2.payload()),
        R"({"timelines":[{"id":3,"active":false},{"id":7,"active":false,"description":"Night","repeat":true,)"
        R"("relay_output":false,"start_method":{"type":"sunset","params":{"offset":10}}}]})");

    // A newer remote-device entry replaces the queued one whole.
    std::map<uint32_t, UpdateRemoteDeviceParams> first;
    first[1].set_devices_params({{"A", {}}});
    first[2].set_devices_params({});
    // The newer map has key 1 with a status and nothing for key 2. Entry 1 must therefore lose
    // device "A", since its devices and status are not combined, and entry 2 must stay with its
    // empty list.
    std::map<uint32_t, UpdateRemoteDeviceParams> second;
    second[1].set_status_params(RemoteDeviceTEM08StatusParams());
    UpdateRemoteDevicesOperation devices(first);
    UpdateRemoteDevicesOperation devices_newer(second);
    devices.merge(devices_newer);
    const std::string text = compact(devices.payload());
    EXPECT_EQ(text.find("\"serial\":\"A\""), std::string::npos) << text;
    EXPECT_NE(text.find(R"({"id":2,"devices":[]})"), std::string::npos) << text;
}

TEST(StartMethods, CloneAndKinds)
{
    TimelineV2Params params;
    EXPECT_EQ(params.get_start_method().get_type(), 0u);

    auto source =
        std::make_unique<TimelineV2SunsetDateStartMethod>(sunset_date(-15, "2021-01-01", "2021-03-31"));
    std::unique_ptr<TimelineV2StartMethod> copy(source->clone());
    // Destroys the original before the copy is read, so a clone that shared anything with it would
    // fail below.
    source.reset();
    // Stops the test here on a wrong kind, because the cast to a reference on the next line throws
    // if the type does not match.
    ASSERT_EQ(copy->get_type(), 4u);
    const auto &clone = dynamic_cast<const TimelineV2SunsetDateStartMethod &>(*copy);
    EXPECT_EQ(clone.offset, -15);
    EXPECT_EQ(clone.start_date, "2021-01-01");
    EXPECT_EQ(clone.end_date, "2021-03-31");

    // The position in this list is the expected kind number, from manual at 0 to the second
    // closure input at 8, so the entries must stay in this order.
    std::vector<std::unique_ptr<TimelineV2StartMethod>> all;
    all.emplace_back(new TimelineV2ManualStartMethod);
    all.emplace_back(new TimelineV2TimeStartMethod);
    all.emplace_back(new TimelineV2DateStartMethod);
    all.emplace_back(new TimelineV2SunsetStartMethod);
    all.emplace_back(new TimelineV2SunsetDateStartMethod);
    all.emplace_back(new TimelineV2SunriseStartMethod);
    all.emplace_back(new TimelineV2SunriseDateStartMethod);
    all.emplace_back(new TimelineV2ClosureInput1StartMethod);
    all.emplace_back(new TimelineV2ClosureInput2StartMethod);
    for (uint32_t kind = 0; kind < all.size(); ++kind) {
        const TimelineV2StartMethod &base = *all[kind];
        EXPECT_EQ(base.get_type(), kind);
        // Cloned through the base reference, so a class that failed to override the clone would be
        // caught by a wrong kind number.
        std::unique_ptr<TimelineV2StartMethod> c(base.clone());
        EXPECT_EQ(c->get_type(), kind);
    }
}

TEST(StartMethods, ParamsCopyTheirStartMethod)
{
    TimelineV2Params a = timeline("A", true, sunset_date(1, "x", "y"));
    TimelineV2Params b(a);
    // Changes the original after copying. The copy must still report kind 4, the sunset date
    // method, which shows that the two do not share one object.
    a.set_start_method(TimelineV2ManualStartMethod());
    EXPECT_EQ(b.get_start_method().get_type(), 4u);
    // Assigning an object to itself must keep its start method; releasing the old one before
    // cloning would lose it.
    b = b;
    EXPECT_EQ(b.get_start_method().get_type(), 4u);
    // The first object is manual at this point, so the assignment has to replace an existing start
    // method with one of another kind. The address check below shows that it received its own
    // object.
    a = b;
    EXPECT_EQ(a.get_start_method().get_type(), 4u);
    EXPECT_NE(&a.get_start_method(), &b.get_start_method());
    EXPECT_EQ(a.description, "A");

    TimelineV2Update update;
    EXPECT_FALSE(update.active);
    EXPECT_FALSE(update.has_new_params());
    // Reading the parameters when none were set is allowed and gives defaults with a manual start
    // method. Only has_new_params tells this apart from real parameters that are manual.
    EXPECT_EQ(update.get_new_params().get_start_method().get_type(), 0u);
}

TEST(RemoteDeviceParams, CopiesAndValues)
{
    UpdateRemoteDeviceParams params;
    EXPECT_FALSE(params.has_devices_params());
    EXPECT_FALSE(params.has_status_params());
    // Setting an empty map is different from never setting one: the devices now count as present,
    // though there are none.
    params.set_devices_params({});
    EXPECT_TRUE(params.has_devices_params());
    EXPECT_TRUE(params.get_devices_params().empty());

    RemoteDeviceTEM44StatusParams host;
    host.outputs[0] = true;
    params.set_status_params(host);
    // Changed after the status was handed over. The stored output must still be true, so
    // set_status_params has to keep a copy.
    host.outputs[0] = false;
    // Confirms kind 3 before the static_cast below, which does no check of its own and would
    // misread any other status type.
    ASSERT_EQ(params.get_status_params()->get_type(), 3u);
    EXPECT_TRUE(static_cast<const RemoteDeviceTEM44StatusParams *>(params.get_status_params())->outputs[0]);

    UpdateRemoteDeviceParams copy(params);
    // Each object owns its status, so a copy must point to a different one.
    EXPECT_NE(copy.get_status_params(), params.get_status_params());
    copy = copy;
    EXPECT_TRUE(copy.has_status_params());
    // Assigning an object without a status has to remove the one held so far, not merely skip the
    // copy.
    copy = UpdateRemoteDeviceParams();
    EXPECT_FALSE(copy.has_status_params());

    // A value holds either a bool or a number and never converts between them: asking for the
    // other kind gives 0 or false, so even 300 reads as false. The payload relies on this when an
    // input type and its value do not match.
    RemoteDeviceStatusInputValue flag(true), number(uint16_t(300));
    EXPECT_EQ(flag.to_uint(), 0u);
    EXPECT_TRUE(flag.to_bool());
    EXPECT_EQ(number.to_uint(), 300u);
    EXPECT_FALSE(number.to_bool());
}
