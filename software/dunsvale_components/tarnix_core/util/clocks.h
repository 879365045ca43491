#pragma once

#include <cstdint>

namespace Tarnix {

// Milliseconds since the system started.
uint64_t tickCount64();
// Milliseconds since the first call in this process (which answers 0).
uint64_t elapsedMilliseconds();
// Microseconds of the high-resolution counter; 0 when there is none.
uint64_t microsecondsNow();

} // namespace Tarnix
