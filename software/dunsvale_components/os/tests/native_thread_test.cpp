/*
 * Checks the thread wrapper, the clocks and the local time helpers. A thread is created held and
 * runs its function only after resume or join; the probe function records its id, name and the
 * fact that it ran in a Probe the test reads afterwards.
 */
#include "os/clocks.h"
#include "os/local_time.h"
#include "os/native_thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <pthread.h>

namespace {

struct Probe
{
    std::atomic<bool> ran{false};
    std::atomic<int64_t> tid{0};
    char name[32] = {};
};

void probe(void *raw)
{
    auto *p = static_cast<Probe *>(raw);
    p->tid = Os::currentThreadId();
    pthread_getname_np(pthread_self(), p->name, sizeof p->name);
    p->ran = true;
}

} // namespace

TEST(NativeThread, HeldUntilResumedThenRuns)
{
    Probe p;
    Os::NativeThread thread;
    int error = 0;
    ASSERT_TRUE(thread.create(&probe, &p, &error));
    thread.setName("a-very-long-thread-name");
    Os::sleepMilliseconds(20);
    // The pause gives a thread that wrongly started at once time to show itself.
    EXPECT_FALSE(p.ran.load());
    EXPECT_FALSE(thread.finished());
    EXPECT_GT(thread.threadId(), 0);
    thread.resume();
    thread.join();
    EXPECT_TRUE(p.ran.load());
    EXPECT_EQ(p.tid.load() != 0, true);
    // Linux keeps at most 15 characters of a thread name plus the ending null, so the rest is cut.
    EXPECT_EQ(std::string(p.name), "a-very-long-thr");
    EXPECT_FALSE(thread.exists());
}

TEST(NativeThread, JoinOfAHeldThreadDoesNotHang)
{
    Probe p;
    {
        Os::NativeThread thread;
        ASSERT_TRUE(thread.create(&probe, &p, nullptr));
    }
    // The thread was never resumed: its destructor lets it run to the end. The Probe sits outside
    // the block because it must outlive the thread.
    EXPECT_TRUE(p.ran.load());
}

TEST(NativeThread, PriorityIsANiceOffset)
{
    Probe p;
    Os::NativeThread thread;
    ASSERT_TRUE(thread.create(&probe, &p, nullptr));
    int error = 0;
    ASSERT_TRUE(thread.setPriority(-2, &error)) << error;
    int nice = 0;
    ASSERT_TRUE(Os::threadNiceValue(thread.threadId(), &nice, &error));
    // The sign is reversed: priority -2 becomes a nice value two above the process's own.
    EXPECT_EQ(nice, getpriority(PRIO_PROCESS, 0) + 2);
    thread.join();
}

TEST(Clocks, CountersAdvance)
{
    uint64_t frequency = 0;
    ASSERT_TRUE(Os::performanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000000u);
    uint64_t a = 0, b = 0;
    ASSERT_TRUE(Os::performanceCounter(&a));
    const uint64_t boot = Os::bootTimeMilliseconds();
    Os::sleepMilliseconds(5);
    ASSERT_TRUE(Os::performanceCounter(&b));
    // At 1,000,000,000 counts a second, 5 ms are 5,000,000 counts.
    EXPECT_GE(b - a, 5000000u);
    EXPECT_GE(Os::bootTimeMilliseconds(), boot + 5);
}

TEST(LocalTime, FormatsInTheCLocale)
{
    // A fixed zone makes time 0 fall on 1 January 1970 on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm time{};
    ASSERT_TRUE(Os::localTime(0, &time));
    EXPECT_EQ(time.tm_year, 70);
    char buffer[64];
    EXPECT_GT(Os::formatTimeC(buffer, sizeof buffer, "%d %b %Y", &time), 0u);
    EXPECT_STREQ(buffer, "01 Jan 1970");
    EXPECT_EQ(Os::makeLocalTime(&time), 0);
}
