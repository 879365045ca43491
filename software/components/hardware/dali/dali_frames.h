#pragma once

// DALI forward frames as the controllers carry them, and their reports.

#include <cstdint>

namespace Dali {

// A controller's report of one forward frame it put on its bus. Not answered
// with answer 4 means a garbled backward frame: several devices answered at once.
struct BackwardsMessage
{
    uint32_t frame = 0;
    uint8_t answer = 0;
    bool answered = false;
};

} // namespace Dali
