#pragma once

#include <atomic>
#include <cstdint>

namespace Os {
class CriticalSection;
}

namespace Tarnix {

class SharedRecursiveLock;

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
    friend class SharedRecursiveLock;

    // Read by other threads to decide re-entry, written only by the owner.
    std::atomic<int64_t> m_owner{-1};
    int32_t m_count = 0;
    Os::CriticalSection *m_section;
    // Set when this is the exclusive side of a shared lock: its owner then
    // also waits for the readers to leave.
    SharedRecursiveLock *m_shared = nullptr;
};

// A RecursiveLock that readers may also take shared: readers do not exclude
// one another, and the exclusive side (lock, unlock, RecursiveLock::Guard)
// excludes them all. Each reader counts itself in one of several counters,
// each on a cache line of its own, so that readers on different cores do not
// fight over one line. A reader that holds the lock exclusively, or already
// holds it shared, passes straight through. A thread that holds the lock
// shared must not take it exclusively.
class SharedRecursiveLock : public RecursiveLock
{
public:
    SharedRecursiveLock() { m_shared = this; }

    void lockShared();
    void unlockShared();

    class SharedGuard
    {
    public:
        explicit SharedGuard(SharedRecursiveLock &lock) : m_lock(lock) { m_lock.lockShared(); }
        ~SharedGuard() { m_lock.unlockShared(); }
        SharedGuard(const SharedGuard &) = delete;
        SharedGuard &operator=(const SharedGuard &) = delete;

    private:
        SharedRecursiveLock &m_lock;
    };

private:
    friend class RecursiveLock;

    static constexpr int ReaderSlots = 16;
    static constexpr int CacheLine = 64;
    struct ReaderSlot
    {
        std::atomic<uint32_t> readers{0};
        char padding[CacheLine - sizeof(std::atomic<uint32_t>)];
    };

    // Called by the exclusive owner right after taking the section, and
    // right before leaving it.
    void closeToReaders();
    void openToReaders();

    // The padding keeps the counters off the lines of the owner word that
    // every reader reads and of whatever lies around the lock.
    char m_before[CacheLine];
    ReaderSlot m_slots[ReaderSlots];
    std::atomic<bool> m_writing{false};
    char m_after[CacheLine];
};

} // namespace Tarnix
