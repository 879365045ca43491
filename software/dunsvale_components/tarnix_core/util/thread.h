#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Os {
class NativeThread;
}

namespace Tarnix {

// One native thread with the program's priority scale: 1 lowest, 2 below
// normal, 3 normal, 4 above normal, 5 highest.
class Thread
{
public:
    using EntryFunction = void (*)(void *);

    Thread();
    ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    void start(EntryFunction entry, void *argument, const std::string &name, int32_t priority);
    bool isRunning() const;
    void stop();
    uint32_t threadId() const { return m_threadId; }

private:
    static void routine(void *self);

    EntryFunction m_entry = nullptr;
    void *m_argument = nullptr;
    std::string m_name;
    uint32_t m_threadId = 0;
    std::unique_ptr<Os::NativeThread> m_handle;
};

uint32_t currentThreadId();
void yieldThread();
void sleepMilliseconds(int32_t ms);

} // namespace Tarnix
