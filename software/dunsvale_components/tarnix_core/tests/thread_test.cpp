#include "tarnix_core/util/clocks.h"
#include "tarnix_core/util/thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// Holds the started thread until the test has looked at it.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    static void run(void *self)
    {
        auto *gate = static_cast<Gate *>(self);
        std::unique_lock<std::mutex> guard(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait(guard, [&] { return gate->open; });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        changed.notify_all();
    }
};

int niceOf(uint32_t tid)
{
    errno = 0;
    int value = getpriority(PRIO_PROCESS, tid);
    EXPECT_EQ(errno, 0);
    return value;
}

int ownNice()
{
    return getpriority(PRIO_PROCESS, 0);
}

void throwing(void *)
{
    throw std::runtime_error("boom");
}

} // namespace

TEST(Thread, PrioritiesChangeTheNativeThread)
{
    const int base = ownNice();
    struct Case
    {
        int32_t priority;
        int expectedNice;
    };
    // Raising the priority needs privilege; without it the thread runs at the
    // inherited priority and the failure is reported.
    const bool privileged = geteuid() == 0;
    for (const Case &c :
         {Case{1, base + 2}, Case{2, base + 1}, Case{3, base}, Case{4, base - 1}, Case{5, base - 2}}) {
        Gate gate;
        Tarnix::Thread thread;
        testing::internal::CaptureStderr();
        thread.start(&Gate::run, &gate, "prio", c.priority);
        ASSERT_TRUE(gate.waitEntered()) << c.priority;
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_NE(thread.threadId(), 0u);
        if (c.priority <= 3 || privileged) {
            EXPECT_EQ(niceOf(thread.threadId()), c.expectedNice) << c.priority;
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(niceOf(thread.threadId()), base);
            EXPECT_EQ(printed.rfind("Couldn't set thread priority, error ", 0), 0u) << printed;
        }
        EXPECT_TRUE(thread.isRunning());
        gate.release();
        thread.stop();
        EXPECT_EQ(thread.threadId(), 0u);
    }
}

TEST(Thread, UnprivilegedRaiseIsReportedAndTheThreadStillRuns)
{
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0)
                _exit(3);
            Gate gate;
            Tarnix::Thread thread;
            thread.start(&Gate::run, &gate, "raised", 5);
            if (!gate.waitEntered())
                _exit(4);
            gate.release();
            thread.stop();
            _exit(thread.isRunning() ? 5 : 0);
        },
        testing::ExitedWithCode(0), "^Couldn't set thread priority, error 13\nCouldn't get thread status");
}

TEST(Thread, CreationFailureIsReportedAndLeavesNoThread)
{
    // A user allowed no further processes cannot create a thread.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0)
                _exit(3);
            rlimit none = {};
            if (setrlimit(RLIMIT_NPROC, &none) != 0)
                _exit(4);
            Gate gate;
            Tarnix::Thread thread;
            thread.start(&Gate::run, &gate, "never", 3);
            const bool noThread = thread.threadId() == 0;
            thread.stop();
            _exit(noThread && !thread.isRunning() ? 0 : 5);
        },
        testing::ExitedWithCode(0),
        "^Couldn't create thread, error 11\nCouldn't get thread status, error 3\n$");
}

TEST(Thread, UncaughtExceptionIsReportedWithTheName)
{
    Tarnix::Thread thread;
    testing::internal::CaptureStderr();
    thread.start(&throwing, nullptr, "playback", 3);
    for (int i = 0; i < 1000 && thread.isRunning(); ++i)
        Tarnix::sleepMilliseconds(5);
    EXPECT_FALSE(thread.isRunning());
    thread.stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Thread playback exited due to uncaught exception\n");
}

TEST(Thread, StopWithoutStartAndStatusWithoutThread)
{
    Tarnix::Thread thread;
    thread.stop();
    EXPECT_EQ(thread.threadId(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Couldn't get thread status, error ", 0), 0u);
}

TEST(Thread, DestructorWaitsForTheThread)
{
    std::atomic<bool> done{false};
    {
        Tarnix::Thread thread;
        thread.start(
            [](void *flag) {
                Tarnix::sleepMilliseconds(20);
                static_cast<std::atomic<bool> *>(flag)->store(true);
            },
            &done, "waiter", 3);
    }
    EXPECT_TRUE(done.load());
}

TEST(Thread, CurrentThreadIdIsTheNativeId)
{
    EXPECT_EQ(Tarnix::currentThreadId(), static_cast<uint32_t>(getpid()));
}

TEST(Clocks, ElapsedStartsAtZeroAndTicksAdvance)
{
    EXPECT_EQ(Tarnix::elapsedMilliseconds(), 0u);
    const uint64_t tick = Tarnix::tickCount64();
    const uint64_t micro = Tarnix::microsecondsNow();
    EXPECT_GT(tick, 0u);
    EXPECT_GT(micro, 0u);
    Tarnix::sleepMilliseconds(15);
    EXPECT_GE(Tarnix::tickCount64(), tick + 10);
    EXPECT_GE(Tarnix::microsecondsNow(), micro + 10000);
    EXPECT_GE(Tarnix::elapsedMilliseconds(), 10u);
}
