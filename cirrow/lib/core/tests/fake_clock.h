#ifndef CIRROW_CORE_TESTS_FAKE_CLOCK_H
#define CIRROW_CORE_TESTS_FAKE_CLOCK_H

#include "core/platform/time_source.h"

#include <cstdint>

// A settable wall clock installed through the library's time-source seam for
// the life of the object. With a tick, every reading advances it, so that
// loops bounded by a budget still end.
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
    void setTickMicroseconds(int64_t tick) { tick_ = tick; }
    int64_t nowMs() const { return seconds_ * 1000 + microseconds_ / 1000; }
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
        if (clock->tick_ != 0) {
            int64_t total = clock->seconds_ * 1000000 + clock->microseconds_ + clock->tick_;
            clock->seconds_ = total / 1000000;
            clock->microseconds_ = total % 1000000;
        }
        return 0;
    }
    int64_t seconds_;
    int64_t microseconds_;
    int64_t tick_ = 0;
};

#endif
