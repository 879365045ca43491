#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QEvent>

#include <array>
#include <cstdint>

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

} // namespace PlaybackAPI
