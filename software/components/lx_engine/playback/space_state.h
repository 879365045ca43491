#pragma once

// The per-space state records that the space engine keeps and reports.

#include <cstdint>
#include <vector>

struct SpaceState
{
    // The space's combined fader level, 0 to 100.
    uint8_t faderPercent = 0;
    int32_t activeScene = -1;
    bool overridden = false;
    bool overriddenByParent = false;

    bool operator==(const SpaceState &o) const
    {
        return faderPercent == o.faderPercent && activeScene == o.activeScene && overridden == o.overridden &&
               overriddenByParent == o.overriddenByParent;
    }
    bool operator!=(const SpaceState &o) const { return !(*this == o); }
};

namespace PlaybackAPI {

enum SceneState : uint8_t
{
    SceneInactive = 0,
    SceneActive = 1,
    SceneOverridden = 2,
    SceneOverriddenByParent = 3,
};

} // namespace PlaybackAPI

// One change of a scene's state; the scene travels as its id's low byte.
struct SceneStateChange
{
    uint8_t space = 0;
    uint8_t scene = 0;
    uint8_t state = 0;
};
static_assert(sizeof(SceneStateChange) == 3, "a scene state change is three bytes");
