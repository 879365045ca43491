#pragma once

#include <cstdint>

namespace Os {

// Milliseconds since the system started, time in suspend included.
uint64_t bootTimeMilliseconds();
// The high-resolution counter and its ticks per second; false when the
// system has no such counter.
bool performanceFrequency(uint64_t *ticksPerSecond);
bool performanceCounter(uint64_t *ticks);

} // namespace Os
