#include "agent/client.h"
#include "agent/reporting.h"

#include "json_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::DeviceStatus;
using agent_test::compact;

namespace {

// Which engine slot reported what.
struct SlotLog
{
    std::vector<std::pair<int, int32_t>> calls;
};

template <int Slot> void slot(int32_t code, void *user_data)
{
    static_cast<SlotLog *>(user_data)->calls.emplace_back(Slot, code);
}

Cirrow_Callbacks slot_table()
{
    Cirrow_Callbacks cb{};
    cb.status_published = slot<4>;
    cb.orbisk_spaces_published = slot<5>;
    cb.orbisk_scenes_published = slot<6>;
    cb.orbisk_tag_sets_published = slot<7>;
    cb.triggers_set = slot<10>;
    cb.timelines_set = slot<11>;
    cb.timelines_updated = slot<12>;
    cb.fixture_groups_set = slot<13>;
    cb.fixture_groups_updated = slot<14>;
    cb.static_scenes_set = slot<15>;
    cb.static_scenes_updated = slot<16>;
    cb.patch_set = slot<17>;
    cb.dmx_output_set = slot<18>;
    cb.log_messages_set = slot<19>;
    cb.io_modules_set = slot<20>;
    cb.io_modules_updated = slot<21>;
    cb.alert_notified = slot<22>;
    cb.zones_set = slot<23>;
    cb.zones_updated = slot<24>;
    cb.snapshots_set = slot<25>;
    cb.snapshots_updated = slot<26>;
    cb.remote_devices_set = slot<27>;
    cb.remote_devices_updated = slot<28>;
    cb.unjoined_remote_devices_set = slot<29>;
    return cb;
}

struct Route
{
    const char *name;
    std::function<Cirrow_ResponseCode_t()> call;
    OperationType type;
    int slot;
};

std::vector<Route> routes()
{
    return {
        {"set triggers",
         [] {
             return cirrow_set_triggers({{1, "t", ""}});
         },
         {"triggers", "set"},
         10},
        {"set timelines v1",
         [] { return cirrow_set_timelines(std::map<uint32_t, SetTimelineParams>{}); },
         {"timelines", "set"},
         11},
        {"update timelines v1",
         [] {
             return cirrow_update_timelines(std::map<uint32_t, UpdateTimelineParams>{{1, {}}});
         },
         {"timelines", "update"},
         12},
        {"set timelines v2",
         [] {
             return cirrow_set_timelines(std::map<uint32_t, TimelineV2Params>{{1, {}}});
         },
         {"timelines", "set"},
         11},
        {"update timelines v2",
         [] {
             return cirrow_update_timelines(std::map<uint32_t, TimelineV2Update>{{1, {}}});
         },
         {"timelines", "update"},
         12},
        {"set fixture groups", [] { return cirrow_set_fixture_groups({}); }, {"fixture_groups", "set"}, 13},
        {"update fixture groups",
         [] {
             return cirrow_update_fixture_groups({{1, {1, "on"}}});
         },
         {"fixture_groups", "update"},
         14},
        {"set static scenes", [] { return cirrow_set_static_scenes({}); }, {"static_scenes", "set"}, 15},
        {"update static scenes",
         [] {
             return cirrow_update_static_scenes({{1, {1, "on"}}});
         },
         {"static_scenes", "update"},
         16},
        {"set patch", [] { return cirrow_set_patch({}); }, {"patch", "set"}, 17},
        {"set DMX output",
         [] {
             return cirrow_set_dmx_output({3, 17}, {});
         },
         {"dmx_output", "set"},
         18},
        {"set log messages", [] { return cirrow_set_log_messages(10, {}); }, {"log_messages", "set"}, 19},
        {"set IO modules", [] { return cirrow_set_io_modules({}, {}); }, {"io_modules", "set"}, 20},
        {"update IO modules",
         [] {
             return cirrow_update_io_modules({{1, {}}});
         },
         {"io_modules", "update"},
         21},
        {"set zones", [] { return cirrow_set_zones({}); }, {"zones", "set"}, 23},
        {"update zones",
         [] {
             return cirrow_update_zones({{1, {1, 5}}});
         },
         {"zones", "update"},
         24},
        {"set snapshots", [] { return cirrow_set_snapshots({}); }, {"snapshots", "set"}, 25},
        {"update snapshots",
         [] {
             return cirrow_update_snapshots({{1, {1, true}}});
         },
         {"snapshots", "update"},
         26},
        {"set remote devices", [] { return cirrow_set_remote_devices({}); }, {"remote_devices", "set"}, 27},
        {"update remote devices",
         [] {
             return cirrow_update_remote_devices({{1, {}}});
         },
         {"remote_devices", "update"},
         28},
        {"set unjoined remote devices",
         [] { return cirrow_set_unjoined_remote_devices({}); },
         {"unjoined_remote_devices", "set"},
         29},
    };
}

// The global client without a connection; what a test touches is put back.
class ReportingTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear()
    {
        Cirrow::Client *client = global_client();
        client->operations_manager.statuses.clear();
        Notifications::client_reset(&client->notifications);
        Notifications::client_set_callback(&client->notifications, nullptr, nullptr);
        for (StatusPublisher &publisher : client->status_publishers)
            status_publisher_reset(publisher);
        cirrow_reset_callbacks(&client->callbacks);
        client->user_data = nullptr;
    }

    // What the pump and the service would do: send the queued operation and accept it.
    static void accept(const OperationType &type, const std::string &key = "")
    {
        auto &status = global_client()->operations_manager.statuses.at(type);
        ASSERT_EQ(status.operations.count(key), 1u) << type.object << " " << type.operation;
        status.in_flight = std::move(status.operations[key]);
        status.operations.erase(key);
        status.send_queue.remove(key);
        rapidjson::Value data(rapidjson::kObjectType);
        operation_callback(type.object, type.operation, DeviceStatus::Accepted, data,
                           &global_client()->operations_manager);
    }

    SlotLog log;
};

} // namespace

TEST_F(ReportingTest, NothingQueuesBeforeTheCallbacksAreSet)
{
    for (const Route &route : routes())
        EXPECT_EQ(route.call(), CIRROW_ERROR) << route.name;
    EXPECT_TRUE(global_client()->operations_manager.statuses.empty());
}

TEST_F(ReportingTest, SetAndUpdateCallsCompleteThroughTheirSlots)
{
    Cirrow_Callbacks table = slot_table();
    ASSERT_EQ(cirrow_set_callbacks(&table, &log), CIRROW_SUCCESS);
    for (const Route &route : routes()) {
        SCOPED_TRACE(route.name);
        log.calls.clear();
        ASSERT_EQ(route.call(), CIRROW_SUCCESS);
        accept(route.type, route.type.object == "dmx_output" ? "3-17" : "");
        EXPECT_EQ(log.calls, (std::vector<std::pair<int, int32_t>>{{route.slot, CIRROW_SUCCESS}}));
    }
}

TEST_F(ReportingTest, SetCallsBeforeAPumpMergeIntoOne)
{
    Cirrow_Callbacks table = slot_table();
    ASSERT_EQ(cirrow_set_callbacks(&table, &log), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_set_zones({{1, {1, "Old"}}, {2, {2, "Gone"}}}), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_set_zones({{1, {1, "New"}}}), CIRROW_SUCCESS);
    const auto &status = global_client()->operations_manager.statuses.at(SetZonesOperation::TYPE);
    ASSERT_EQ(status.operations.size(), 1u);
    EXPECT_EQ(compact(status.operations.begin()->second->payload()), R"({"zones":[{"id":1,"name":"New"}]})");

    // Update operations wait for a poll; two snapshot reports become one.
    ASSERT_EQ(cirrow_update_snapshots({{4, {4, true}}}), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_update_snapshots({{4, {4, false}}}), CIRROW_SUCCESS);
    const auto &snapshots = global_client()->operations_manager.statuses.at(UpdateSnapshotsOperation::TYPE);
    EXPECT_TRUE(snapshots.send_queue.empty());
    EXPECT_EQ(compact(snapshots.operations.at("")->payload()), R"({"snapshots":[{"id":4,"active":false}]})");
}

TEST_F(ReportingTest, NoCompletionsWithoutUserData)
{
    Cirrow_Callbacks table = slot_table();
    ASSERT_EQ(cirrow_set_callbacks(&table, nullptr), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_set_triggers({}), CIRROW_SUCCESS);
    accept(SetTriggersOperation::TYPE);
    EXPECT_TRUE(
        global_client()->operations_manager.statuses.at(SetTriggersOperation::TYPE).operations.empty());
}

TEST_F(ReportingTest, PublishCallsApplyToTheirDocuments)
{
    Cirrow_Callbacks table = slot_table();
    ASSERT_EQ(cirrow_set_callbacks(&table, &log), CIRROW_SUCCESS);
    Cirrow::Client *client = global_client();
    for (StatusPublisher &publisher : client->status_publishers)
        status_dom_init(publisher.dom);

    EXPECT_EQ(cirrow_publish_status_properties(Status::SoftwareProperties{"1.0", "2.0"}), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_publish_status_properties(Status::TemperatureMap{{Status::TempCpu1, 40}}),
              CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_publish_orbisk_spaces({{1, 0, "Hall", 0, 0, false, false}}), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_publish_orbisk_scenes({{2, 1, "Warm"}}), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_publish_orbisk_tag_sets({{3, "Mood", {}, 0, 0}}), CIRROW_SUCCESS);
    EXPECT_EQ(compact(status_dom_new(client->status_publishers[0].dom)),
              R"({"sw":{"fw":"1.0","bl":"2.0"},"temp":{"cpu1":40}})");
    EXPECT_EQ(
        compact(status_dom_new(client->status_publishers[1].dom)),
        R"({"spaces":{"1":{"parent_id":0,"name":"Hall","scene":0,"int_master":0,"modified":false,"overridden":false}}})");
    EXPECT_EQ(compact(status_dom_new(client->status_publishers[2].dom)),
              R"({"scenes":{"2":{"parent_space_id":1,"name":"Warm"}}})");
    EXPECT_EQ(compact(status_dom_new(client->status_publishers[3].dom)),
              R"({"tag_sets":{"3":{"value_id":0,"hidden_value_id":0,"name":"Mood","values":[]}}})");

    EXPECT_EQ(cirrow_clear_orbisk_spaces(), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_clear_orbisk_scenes(), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_clear_orbisk_tag_sets(), CIRROW_SUCCESS);
    EXPECT_EQ(compact(status_dom_new(client->status_publishers[1].dom)), R"({"spaces":null})");
    EXPECT_EQ(compact(status_dom_new(client->status_publishers[2].dom)), R"({"scenes":null})");
    EXPECT_EQ(compact(status_dom_new(client->status_publishers[3].dom)), R"({"tag_sets":null})");

    // Each publisher reports through its own slot.
    for (int i = 0; i < 4; ++i) {
        client->status_publishers[i].state = PublisherAwaitingAck;
        status_publisher_ack_callback(CIRROW_SHADOW_ACTION_UPDATE, CIRROW_SHADOW_ACK_ACCEPTED, "{}",
                                      &client->status_publishers[i]);
    }
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int32_t>>{{4, 0}, {5, 0}, {6, 0}, {7, 0}}));
}

TEST_F(ReportingTest, AlertsReportThroughSlot22)
{
    Cirrow_Callbacks table = slot_table();
    ASSERT_EQ(cirrow_set_callbacks(&table, &log), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_alert_notify({Notifications::AlertWarning, 5, "Door open"}), CIRROW_SUCCESS);
    Notifications::Client &notifications = global_client()->notifications;
    ASSERT_EQ(notifications.queue.size(), 1u);
    EXPECT_EQ(notifications.queue.front().message, "Door open");
    notifications.in_flight = &notifications.queue.front();
    rapidjson::Value data(rapidjson::kObjectType);
    Notifications::alert_notify_callback(DeviceMessages::Accepted, data, &notifications);
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int32_t>>{{22, CIRROW_SUCCESS}}));
}

// An engine that keeps its state elsewhere passes no user data; its alerts
// still report, accepted and refused alike.
namespace {
std::vector<std::pair<void *, int32_t>> g_null_context_alerts;
void record_alert(int32_t code, void *user_data) { g_null_context_alerts.emplace_back(user_data, code); }
} // namespace

TEST_F(ReportingTest, AlertsReportWithNullUserData)
{
    g_null_context_alerts.clear();
    Cirrow_Callbacks table{};
    table.alert_notified = record_alert;
    ASSERT_EQ(cirrow_set_callbacks(&table, nullptr), CIRROW_SUCCESS);
    Notifications::Client &notifications = global_client()->notifications;
    ASSERT_EQ(cirrow_alert_notify({Notifications::AlertError, 1, "accepted"}), CIRROW_SUCCESS);
    rapidjson::Value accepted(rapidjson::kObjectType);
    notifications.in_flight = &notifications.queue.front();
    Notifications::alert_notify_callback(DeviceMessages::Accepted, accepted, &notifications);
    ASSERT_EQ(cirrow_alert_notify({Notifications::AlertError, 2, "refused"}), CIRROW_SUCCESS);
    rapidjson::Document refused;
    refused.Parse(R"({"error":"API","data":{"status_code":404,"payload":null}})");
    notifications.in_flight = &notifications.queue.front();
    Notifications::alert_notify_callback(DeviceMessages::Rejected, refused, &notifications);
    EXPECT_TRUE(notifications.queue.empty());
    EXPECT_EQ(g_null_context_alerts,
              (std::vector<std::pair<void *, int32_t>>{{nullptr, CIRROW_SUCCESS}, {nullptr, CIRROW_ERROR}}));
}

namespace {

Cirrow_InitParams offline_params(uint32_t flags)
{
    static const char *const kAppClientData[] = {
        "eu-west-2_AbCdEf123;eu-west-2:11111111-2222-3333-4444-555555555555;clientid123;clientsecret;a1b2c3;"
        "api.cirrow.test"};
    Cirrow_InitParams p{};
    p.app_client_data = kAppClientData;
    p.app_client_data_count = 1;
    p.fingerprint_data = reinterpret_cast<const uint8_t *>("board-id");
    p.fingerprint_data_length = 8;
    p.flags = flags;
    return p;
}

} // namespace

TEST_F(ReportingTest, FlagsEnableTheNamedShadowPublishers)
{
    struct Case
    {
        uint32_t flags;
        int32_t states[4];
    };
    const Case cases[] = {
        {0, {PublisherIdle, PublisherDisabled, PublisherDisabled, PublisherDisabled}},
        {CIRROW_FLAG_ORBISK_SCENES, {PublisherIdle, PublisherDisabled, PublisherIdle, PublisherDisabled}},
        {7, {PublisherIdle, PublisherIdle, PublisherIdle, PublisherIdle}},
    };
    for (const Case &c : cases) {
        const Cirrow_InitParams params = offline_params(c.flags);
        ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
        Cirrow::Client *client = global_client();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(client->status_publishers[i].state, c.states[i]) << c.flags << " publisher " << i;
        // A disabled publisher's document still takes the engine's lists.
        EXPECT_EQ(cirrow_publish_orbisk_spaces({{1, 0, "Hall", 0, 0, false, false}}), CIRROW_SUCCESS);
        EXPECT_TRUE(status_dom_has_update(client->status_publishers[1].dom));
        if (c.flags == 0) {
            EXPECT_EQ(status_publisher_update(client->status_publishers[1]), 1);
        }
        EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
        EXPECT_EQ(client->status_publishers[0].state, PublisherDisabled);
    }
}
