#ifndef CIRROW_CORE_TESTS_FAKE_CLOCK_H
#define CIRROW_CORE_TESTS_FAKE_CLOCK_H

#include "core/platform/time_source.h"

#include <cstdint>

// A settable wall clock installed through the library's time-source seam for
// the life of the object.
class FakeClock {
public:
    explicit FakeClock(int64_t seconds = 1000, int64_t microseconds = 0)
        : seconds_(seconds), microseconds_(microseconds)
    {
        cirrow_set_time_source(&FakeClock::read, this);
    }
    ~FakeClock() { cirrow_set_time_source(nullptr, nullptr); }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    void set(int64_t seconds, int64_t microseconds = 0)
    {
        seconds_ = seconds;
        microseconds_ = microseconds;
    }
    void advanceMs(int64_t ms)
    {
        int64_t total = seconds_ * 1000000 + microseconds_ + ms * 1000;
        seconds_ = total / 1000000;
        microseconds_ = total % 1000000;
    }

private:
    static int read(struct timeval *now, void *self)
    {
        auto *clock = static_cast<FakeClock *>(self);
        now->tv_sec = static_cast<time_t>(clock->seconds_);
        now->tv_usec = static_cast<suseconds_t>(clock->microseconds_);
        return 0;
    }
    int64_t seconds_;
    int64_t microseconds_;
};

#endif
