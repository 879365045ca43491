#pragma once

#include "agent/operation_payload.h"
#include "agent/reported_objects.h"

#include <map>
#include <string>

namespace Cirrow {
namespace DeviceStatus {

class SetIOModulesOperation : public OperationOf<SetIOModulesOperation>
{
public:
    static const OperationType TYPE;
    SetIOModulesOperation(const std::map<uint32_t, std::string> &modules,
                          const std::map<uint32_t, SetIOModuleInstanceParams> &instances)
        : modules_(modules), instances_(instances)
    {}
    bool empty() const override { return false; }
    bool polled() const override { return false; }
    void merge(Operation &newer) override;
    rapidjson::Document payload() const override;

private:
    std::map<uint32_t, std::string> modules_;
    std::map<uint32_t, SetIOModuleInstanceParams> instances_;
};

class SetPatchOperation : public ListSetOperation<SetPatchOperation, std::map<uint32_t, ProtocolPatch>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

const char *patch_protocol_text(int32_t protocol);

} // namespace DeviceStatus
} // namespace Cirrow
