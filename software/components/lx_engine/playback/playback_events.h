#pragma once

#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/space_state.h"

#include "tarnix_core/util/bitvector.h"

#include <QEvent>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace PlaybackAPI {

// Which group faders (kind 1, 64 group ids) or space faders (kind 3, 30
// spaces, with their 16-bit levels) moved in one frame.
class GroupFaderChangeEvent : public QEvent
{
public:
    GroupFaderChangeEvent(int32_t kind, const bitvector &changed);

    static QEvent::Type eventType();

    bitvector changed;
    int32_t kind;
    std::array<uint16_t, 30> spaceLevels{};
};

// The spaces whose state changed in one frame and the scene state changes,
// at most one per scene.
class SpaceStatesChangeEvent : public QEvent
{
public:
    SpaceStatesChangeEvent(bitvector spaces, std::vector<SceneStateChange> changes);

    static QEvent::Type eventType();

    bitvector changed;
    std::vector<SceneStateChange> sceneChanges;
};

// The override words last applied per space in one frame.
class SpaceOverrideChangeEvent : public QEvent
{
public:
    explicit SpaceOverrideChangeEvent(std::map<uint32_t, OverrideValues> overrides);

    static QEvent::Type eventType();

    std::map<uint32_t, OverrideValues> overrides;
};

} // namespace PlaybackAPI
