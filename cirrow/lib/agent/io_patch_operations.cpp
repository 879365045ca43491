#include "agent/io_patch_operations.h"

namespace Cirrow {
namespace DeviceStatus {

const OperationType SetIOModulesOperation::TYPE{"io_modules", "set"};
const OperationType SetPatchOperation::TYPE{"patch", "set"};

const char *patch_protocol_text(int32_t protocol)
{
    static const char *const kProtocols[] = {"DMX",  "WVK DMX", "WVK SDI",  "Art-Net",
                                             "Net2", "KiNET",   "Pathport", "sACN"};
    return enum_text(protocol, kProtocols);
}

void SetIOModulesOperation::merge(Operation &newer)
{
    if (&newer == this)
        return;
    const auto &other = static_cast<const SetIOModulesOperation &>(newer);
    modules_ = other.modules_;
    instances_ = other.instances_;
}

rapidjson::Document SetIOModulesOperation::payload() const
{
    static const char *const kAttributeTypes[] = {"string"};
    rapidjson::Document document(rapidjson::kObjectType);
    JsonAllocator &allocator = document.GetAllocator();

    rapidjson::Value instances(rapidjson::kArrayType);
    for (const auto &instance : instances_) {
        rapidjson::Value attributes(rapidjson::kArrayType);
        for (const auto &attribute : instance.second.attributes) {
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("key", json_string(attribute.first, allocator), allocator);
            entry.AddMember("label", json_string(attribute.second.label, allocator), allocator);
            entry.AddMember("type", rapidjson::StringRef(enum_text(attribute.second.type, kAttributeTypes)),
                            allocator);
            attributes.PushBack(entry, allocator);
        }
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("instance_id", rapidjson::Value(instance.first), allocator);
        entry.AddMember("module_id", rapidjson::Value(instance.second.module_id), allocator);
        entry.AddMember("title", json_string(instance.second.title, allocator), allocator);
        entry.AddMember("attributes", attributes, allocator);
        instances.PushBack(entry, allocator);
    }

    rapidjson::Value modules(rapidjson::kArrayType);
    for (const auto &module : modules_) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("id", rapidjson::Value(module.first), allocator);
        entry.AddMember("label", json_string(module.second, allocator), allocator);
        modules.PushBack(entry, allocator);
    }

    rapidjson::Value io_modules(rapidjson::kObjectType);
    io_modules.AddMember("instances", instances, allocator);
    io_modules.AddMember("modules", modules, allocator);
    document.AddMember("io_modules", io_modules, allocator);
    return document;
}

rapidjson::Document SetPatchOperation::payload() const
{
    return array_payload(
        "patch", list_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            const ProtocolPatch &patch = item.second;
            entry.AddMember("id", rapidjson::Value(patch.id), allocator);
            entry.AddMember("protocol", rapidjson::StringRef(patch_protocol_text(patch.protocol)), allocator);
            rapidjson::Value universes(rapidjson::kArrayType);
            for (const auto &universe : patch.universes) {
                rapidjson::Value u(rapidjson::kObjectType);
                u.AddMember("id", rapidjson::Value(universe.second.id), allocator);
                u.AddMember("name", json_string(universe.second.name, allocator), allocator);
                universes.PushBack(u, allocator);
            }
            entry.AddMember("universes", universes, allocator);
        });
}

} // namespace DeviceStatus
} // namespace Cirrow
