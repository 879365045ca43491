#pragma once

#include "agent/operation_payload.h"
#include "agent/reported_objects.h"
#include "agent/timeline_v2_params.h"

#include <map>
#include <vector>

namespace Cirrow {
namespace DeviceStatus {

class SetFixtureGroupsOperation
    : public ListSetOperation<SetFixtureGroupsOperation, std::map<uint32_t, SetFixtureGroupParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetSnapshotsOperation
    : public ListSetOperation<SetSnapshotsOperation, std::map<uint32_t, SetSnapshotParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetStaticScenesOperation
    : public ListSetOperation<SetStaticScenesOperation, std::map<uint32_t, SetStaticSceneParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetZonesOperation : public ListSetOperation<SetZonesOperation, std::map<uint32_t, SetZoneParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetTimelinesOperation
    : public ListSetOperation<SetTimelinesOperation, std::map<uint32_t, SetTimelineParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetTimelinesV2Operation
    : public ListSetOperation<SetTimelinesV2Operation, std::map<uint32_t, TimelineV2Params>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetTriggersOperation : public ListSetOperation<SetTriggersOperation, std::vector<TriggerParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

} // namespace DeviceStatus
} // namespace Cirrow
