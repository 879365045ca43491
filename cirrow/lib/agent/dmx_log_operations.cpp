#include "agent/dmx_log_operations.h"

namespace Cirrow {
namespace DeviceStatus {

const OperationType SetDMXOutputOperation::TYPE{"dmx_output", "set"};
const OperationType SetLogMessagesOperation::TYPE{"log_messages", "set"};

namespace {
const char *const kStatus[] = {"unpatched", "active", "parked", "live"};
}

void SetDMXOutputOperation::merge(Operation &newer)
{
    if (&newer == this)
        return;
    const auto &other = static_cast<const SetDMXOutputOperation &>(newer);
    universe_ = other.universe_;
    channels_ = other.channels_;
}

rapidjson::Document SetDMXOutputOperation::payload() const
{
    rapidjson::Document document = array_payload(
        "dmx_output", channels_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            entry.AddMember("id", rapidjson::Value(unsigned(item.second.id)), allocator);
            entry.AddMember("level", rapidjson::Value(unsigned(item.second.level)), allocator);
            entry.AddMember("status", rapidjson::StringRef(enum_text(item.second.status, kStatus)),
                            allocator);
        });
    JsonAllocator &allocator = document.GetAllocator();
    rapidjson::Value requested(rapidjson::kObjectType);
    requested.AddMember("protocol_id", rapidjson::Value(universe_.protocol_id), allocator);
    requested.AddMember("universe_id", rapidjson::Value(universe_.universe_id), allocator);
    rapidjson::Value root(rapidjson::kObjectType);
    root.AddMember("requested_params", requested, allocator);
    root.AddMember("dmx_output", document["dmx_output"], allocator);
    static_cast<rapidjson::Value &>(document).Swap(root);
    return document;
}

void SetLogMessagesOperation::merge(Operation &newer)
{
    if (&newer == this)
        return;
    const auto &other = static_cast<const SetLogMessagesOperation &>(newer);
    messages_ = other.messages_;
    lines_ = other.lines_;
}

rapidjson::Document SetLogMessagesOperation::payload() const
{
    rapidjson::Document document = array_payload(
        "log_messages", messages_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            const LogMessage &message = item.second;
            entry.AddMember("id", rapidjson::Value(message.id), allocator);
            entry.AddMember("category", json_string(message.category, allocator), allocator);
            entry.AddMember("severity_level", rapidjson::Value(message.severity_level), allocator);
            entry.AddMember("timestamp", rapidjson::Value(message.timestamp), allocator);
            entry.AddMember("message", json_string(message.message, allocator), allocator);
        });
    JsonAllocator &allocator = document.GetAllocator();
    rapidjson::Value requested(rapidjson::kObjectType);
    requested.AddMember("lines", rapidjson::Value(lines_), allocator);
    rapidjson::Value root(rapidjson::kObjectType);
    root.AddMember("requested_params", requested, allocator);
    root.AddMember("log_messages", document["log_messages"], allocator);
    static_cast<rapidjson::Value &>(document).Swap(root);
    return document;
}

} // namespace DeviceStatus
} // namespace Cirrow
