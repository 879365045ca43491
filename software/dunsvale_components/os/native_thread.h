#pragma once

#include <cstdint>
#include <memory>

namespace Os {

using ThreadRoutine = void (*)(void *);

// One native thread that is created held at a start gate, so that its
// priority can be set before it runs (the Linux form of a suspended thread).
class NativeThread
{
public:
    NativeThread();
    ~NativeThread();
    NativeThread(const NativeThread &) = delete;
    NativeThread &operator=(const NativeThread &) = delete;

    // Creates the thread held at the gate. On failure answers false with the
    // system error number in error.
    bool create(ThreadRoutine routine, void *argument, int *error);
    // Native priority -2 (lowest) to 2 (highest), 0 normal: a per-thread nice
    // offset from the creating thread's nice value. Raising it needs privilege.
    bool setPriority(int nativePriority, int *error);
    void setName(const char *name);
    // Opens the gate; the routine starts running.
    void resume();
    // Waits without limit for the routine to return (opens the gate first, so
    // that a held thread can never block the wait).
    void join();
    bool exists() const;
    bool finished() const;
    int64_t threadId() const;

private:
    struct State;
    static void *threadMain(void *raw);
    std::shared_ptr<State> m_state;
};

int64_t currentThreadId();
void yieldThread();
void sleepMilliseconds(int32_t ms);
// The nice value of one thread (by its id); false with the error number when
// the thread cannot be asked.
bool threadNiceValue(int64_t threadId, int *value, int *error);
// Gives the calling thread the weakest claim on the processor (the highest
// nice value), the Linux form of the lowest thread priority.
bool lowerCurrentThreadPriority(int *error);

} // namespace Os
