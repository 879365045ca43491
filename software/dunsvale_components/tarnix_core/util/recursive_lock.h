#pragma once

#include <atomic>
#include <cstdint>

namespace Os {
class CriticalSection;
}

namespace Tarnix {

// The program's re-entrant lock. An unlock by a thread that does not own it
// does nothing.
class RecursiveLock
{
public:
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock &) = delete;
    RecursiveLock &operator=(const RecursiveLock &) = delete;

    void lock();
    void unlock();
    // True when the calling thread holds the lock.
    bool isHeldByCurrentThread() const;

    class Guard
    {
    public:
        explicit Guard(RecursiveLock &lock) : m_lock(lock) { m_lock.lock(); }
        ~Guard() { m_lock.unlock(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        RecursiveLock &m_lock;
    };

private:
    // Read by other threads to decide re-entry, written only by the owner.
    std::atomic<int64_t> m_owner{-1};
    int32_t m_count = 0;
    Os::CriticalSection *m_section;
};

} // namespace Tarnix
