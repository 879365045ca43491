#pragma once

#include <cstdint>

// Bits 0-7 kind (1 group, 3 space; 2 is refused), 8-15 space index, 16-31 group id.
namespace GroupFaderKey {
enum Kind : uint32_t
{
    GroupKind = 1,
    ContentKind = 2,
    SpaceKind = 3,
};
constexpr uint32_t make(uint32_t kind, uint32_t space, uint32_t group)
{
    return (kind & 0xFF) | (space & 0xFF) << 8 | (group & 0xFFFF) << 16;
}
constexpr uint32_t groupKey(uint32_t group) { return make(GroupKind, 0, group); }
constexpr uint32_t spaceKey(uint32_t space) { return make(SpaceKind, space, 0); }
constexpr uint32_t kind(uint32_t key) { return key & 0xFF; }
constexpr uint32_t space(uint32_t key) { return (key >> 8) & 0xFF; }
constexpr uint32_t group(uint32_t key) { return key >> 16; }
} // namespace GroupFaderKey

// One fader's fade towards its target. Play elements keep pointers to it,
// so it stays at one address for its whole life.
struct GroupFaderState
{
    int32_t target = 0x10000;
    int32_t startLevel = 0x10000;
    int32_t level = 0x10000;
    int64_t startTime = 0;
    int32_t fadeTime = 0;
    int32_t delay = 0;
    int32_t users = 0;
};
