#pragma once

#include <cstdint>

namespace Cirrow {

// Names one universe of one output protocol.
struct DMXUniverseKey {
    uint32_t protocol_id = 0;
    uint32_t universe_id = 0;
};

namespace DataPolling {

enum PolledDataType : int32_t {
    PolledNone = 0,
    PolledDmxOutput = 1,
    PolledFixtureGroups = 2,
    PolledIoModules = 3,
    PolledLogMessages = 4,
    PolledSnapshots = 5,
    PolledStaticScenes = 6,
    PolledTriggers = 7,
    PolledZones = 8,
    PolledRemoteDevices = 9,
    PolledTimelines = 10,
    PolledTimelinesV2 = 11,
};

} // namespace DataPolling
} // namespace Cirrow
