#include "agent/object_list_operations.h"

#include "agent/timeline_v2_payload.h"

namespace Cirrow {
namespace DeviceStatus {

const OperationType SetFixtureGroupsOperation::TYPE{"fixture_groups", "set"};
const OperationType SetSnapshotsOperation::TYPE{"snapshots", "set"};
const OperationType SetStaticScenesOperation::TYPE{"static_scenes", "set"};
const OperationType SetZonesOperation::TYPE{"zones", "set"};
const OperationType SetTimelinesOperation::TYPE{"timelines", "set"};
const OperationType SetTimelinesV2Operation::TYPE{"timelines", "set"};
const OperationType SetTriggersOperation::TYPE{"triggers", "set"};

namespace {

const char *const kFixtureGroupTypes[] = {"auto", "user"};

template <typename Params>
void fill_named(rapidjson::Value &entry, const Params &params, JsonAllocator &allocator)
{
    entry.AddMember("id", rapidjson::Value(params.id), allocator);
    entry.AddMember("name", json_string(params.name, allocator), allocator);
}

template <typename Map> rapidjson::Document named_list_payload(const char *key, const Map &list)
{
    return array_payload(key, list, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
        fill_named(entry, item.second, allocator);
    });
}

} // namespace

rapidjson::Document SetFixtureGroupsOperation::payload() const
{
    return array_payload(
        "fixture_groups", list_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            fill_named(entry, item.second, allocator);
            entry.AddMember("hide_id", rapidjson::Value(item.second.hide_id), allocator);
            entry.AddMember("type", rapidjson::StringRef(enum_text(item.second.type, kFixtureGroupTypes)),
                            allocator);
        });
}

rapidjson::Document SetSnapshotsOperation::payload() const
{
    return named_list_payload("snapshots", list_);
}

rapidjson::Document SetStaticScenesOperation::payload() const
{
    return named_list_payload("static_scenes", list_);
}

rapidjson::Document SetZonesOperation::payload() const
{
    return named_list_payload("zones", list_);
}

rapidjson::Document SetTimelinesOperation::payload() const
{
    return array_payload("timelines", list_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             fill_named(entry, item.second, allocator);
                             entry.AddMember("length", rapidjson::Value(item.second.length), allocator);
                         });
}

rapidjson::Document SetTimelinesV2Operation::payload() const
{
    return array_payload("timelines", list_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             entry = TimelineV2ParamsPayload::build(item.first, item.second, allocator);
                         });
}

rapidjson::Document SetTriggersOperation::payload() const
{
    return array_payload(
        "triggers", list_, [](rapidjson::Value &entry, const TriggerParams &item, JsonAllocator &allocator) {
            fill_named(entry, item, allocator);
            entry.AddMember("description", json_string(item.description, allocator), allocator);
        });
}

} // namespace DeviceStatus
} // namespace Cirrow
