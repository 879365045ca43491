#pragma once

#include "agent/operation_payload.h"
#include "agent/reported_objects.h"
#include "agent/timeline_v2_params.h"

#include <map>

namespace Cirrow {
namespace DeviceStatus {

// Changes of single objects; sent only against a poll, merged while they wait.
template <typename Derived, typename Params> class MapUpdateOperation : public OperationOf<Derived>
{
public:
    using Map = std::map<uint32_t, Params>;
    explicit MapUpdateOperation(const Map &updates) : updates_(updates) {}
    bool empty() const override { return updates_.empty(); }
    bool polled() const override { return true; }
    // Insert or assign, key by key.
    void merge(Operation &newer) override
    {
        if (&newer == this)
            return;
        for (const auto &entry : static_cast<const Derived &>(newer).updates_)
            updates_[entry.first] = entry.second;
    }
    const Map &updates() const { return updates_; }

protected:
    Map updates_;
};

class UpdateFixtureGroupsOperation
    : public MapUpdateOperation<UpdateFixtureGroupsOperation, UpdateFixtureGroupParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    rapidjson::Document payload() const override;
};

class UpdateStaticScenesOperation
    : public MapUpdateOperation<UpdateStaticScenesOperation, UpdateStaticSceneParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    rapidjson::Document payload() const override;
};

class UpdateSnapshotsOperation : public MapUpdateOperation<UpdateSnapshotsOperation, UpdateSnapshotParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    rapidjson::Document payload() const override;
};

class UpdateZonesOperation : public MapUpdateOperation<UpdateZonesOperation, UpdateZoneParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    rapidjson::Document payload() const override;
};

class UpdateTimelinesOperation : public MapUpdateOperation<UpdateTimelinesOperation, UpdateTimelineParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    rapidjson::Document payload() const override;
};

// A newer entry replaces a queued one whole.
class UpdateRemoteDevicesOperation
    : public MapUpdateOperation<UpdateRemoteDevicesOperation, UpdateRemoteDeviceParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    rapidjson::Document payload() const override;
};

class UpdateTimelinesV2Operation : public MapUpdateOperation<UpdateTimelinesV2Operation, TimelineV2Update>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    // Queued new parameters stay unless the newer update carries its own.
    void merge(Operation &newer) override;
    rapidjson::Document payload() const override;
};

class UpdateIOModulesOperation
    : public MapUpdateOperation<UpdateIOModulesOperation, UpdateIOModuleInstanceParams>
{
public:
    static const OperationType TYPE;
    using MapUpdateOperation::MapUpdateOperation;
    // Attributes merge by name; those only the queued instance has stay.
    void merge(Operation &newer) override;
    rapidjson::Document payload() const override;
};

rapidjson::Value remote_device_status_json_value(const RemoteDeviceStatusParams &status,
                                                 JsonAllocator &allocator);

} // namespace DeviceStatus
} // namespace Cirrow
