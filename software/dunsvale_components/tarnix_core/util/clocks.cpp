#include "tarnix_core/util/clocks.h"

#include "os/clocks.h"

#include <atomic>

namespace Tarnix {

uint64_t tickCount64()
{
    return Os::bootTimeMilliseconds();
}

uint64_t elapsedMilliseconds()
{
    static const uint64_t origin = tickCount64();
    return tickCount64() - origin;
}

uint64_t microsecondsNow()
{
    // Two threads racing on first use both ask and keep the same answer.
    static std::atomic<uint64_t> frequency{0};
    uint64_t ticksPerSecond = frequency.load(std::memory_order_relaxed);
    if (ticksPerSecond == 0) {
        if (!Os::performanceFrequency(&ticksPerSecond))
            ticksPerSecond = 1;
        frequency.store(ticksPerSecond, std::memory_order_relaxed);
    }
    if (ticksPerSecond < 2)
        return 0;
    uint64_t counter = 0;
    if (!Os::performanceCounter(&counter))
        return 0;
    return counter / ticksPerSecond * 1000000u + counter % ticksPerSecond * 1000000u / ticksPerSecond;
}

} // namespace Tarnix
