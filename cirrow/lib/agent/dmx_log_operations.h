#pragma once

#include "agent/operation_payload.h"
#include "agent/reported_objects.h"

#include <map>

namespace Cirrow {
namespace DeviceStatus {

// The levels of one universe; sent only against a poll for that universe.
class SetDMXOutputOperation : public OperationOf<SetDMXOutputOperation>
{
public:
    static const OperationType TYPE;
    SetDMXOutputOperation(const DMXUniverseKey &universe,
                          const std::map<uint16_t, DMXChannelOutput> &channels)
        : universe_(universe), channels_(channels)
    {}
    std::string data_key() const override { return dmx_output_data_key_for_universe(universe_); }
    bool empty() const override { return false; }
    bool polled() const override { return true; }
    void merge(Operation &newer) override;
    rapidjson::Document payload() const override;

private:
    DMXUniverseKey universe_;
    std::map<uint16_t, DMXChannelOutput> channels_;
};

class SetLogMessagesOperation : public OperationOf<SetLogMessagesOperation>
{
public:
    static const OperationType TYPE;
    SetLogMessagesOperation(uint32_t lines, const std::map<uint32_t, LogMessage> &messages)
        : messages_(messages), lines_(lines)
    {}
    bool empty() const override { return false; }
    bool polled() const override { return true; }
    void merge(Operation &newer) override;
    rapidjson::Document payload() const override;

private:
    std::map<uint32_t, LogMessage> messages_;
    uint32_t lines_;
};

} // namespace DeviceStatus
} // namespace Cirrow
