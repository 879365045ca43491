/*
 * Reads Linux clocks and converts their timespec to plain integers: uptime in milliseconds, and a
 * nanosecond counter whose frequency is therefore a constant 1000000000.
 */
#include "os/clocks.h"

#include <time.h>

namespace Os {

uint64_t bootTimeMilliseconds()
{
    timespec now{};
    // Falls back to the monotonic clock, which stops during suspend, and then to 0.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

bool performanceFrequency(uint64_t *ticksPerSecond)
{
    timespec resolution{};
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
        return false;
    *ticksPerSecond = 1000000000u;
    return true;
}

bool performanceCounter(uint64_t *ticks)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    *ticks = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return true;
}

} // namespace Os
