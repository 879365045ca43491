#include "tarnix_core/util/recursive_lock.h"

#include "os/critical_section.h"
#include "os/native_thread.h"

#include <stdexcept>
#include <thread>

namespace Tarnix {

RecursiveLock::RecursiveLock() : m_section(new Os::CriticalSection) {}

RecursiveLock::~RecursiveLock()
{
    delete m_section;
}

void RecursiveLock::lock()
{
    const int64_t self = Os::currentThreadId();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_count;
        return;
    }
    m_section->enter();
    m_owner.store(self, std::memory_order_relaxed);
    m_count = 1;
    if (m_shared)
        m_shared->closeToReaders();
}

void RecursiveLock::unlock()
{
    if (m_owner.load(std::memory_order_relaxed) != Os::currentThreadId())
        return;
    if (--m_count == 0) {
        if (m_shared)
            m_shared->openToReaders();
        m_owner.store(-1, std::memory_order_relaxed);
        m_section->leave();
    }
}

bool RecursiveLock::isHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == Os::currentThreadId();
}

namespace {

// The shared locks the calling thread holds, with their depth; a thread
// holds one or two at a time.
struct HeldShared
{
    const SharedRecursiveLock *lock;
    uint32_t depth;
    // Null when the thread held the lock exclusively as it took it shared.
    std::atomic<uint32_t> *counter;
};
constexpr int MaxHeldShared = 16;
thread_local HeldShared t_held[MaxHeldShared];
thread_local int t_heldCount = 0;
// The thread's reader counter, plus one; 0 until first used.
thread_local uint32_t t_slot = 0;
std::atomic<uint32_t> g_nextSlot{0};

HeldShared *heldEntry(const SharedRecursiveLock *lock)
{
    for (int i = t_heldCount - 1; i >= 0; --i)
        if (t_held[i].lock == lock)
            return &t_held[i];
    return nullptr;
}

} // namespace

void SharedRecursiveLock::lockShared()
{
    if (HeldShared *held = heldEntry(this)) {
        ++held->depth;
        return;
    }
    if (t_heldCount == MaxHeldShared)
        throw std::logic_error("SharedRecursiveLock: too many shared locks held by one thread");
    HeldShared &held = t_held[t_heldCount];
    held.lock = this;
    held.depth = 1;
    held.counter = nullptr;
    if (!isHeldByCurrentThread()) {
        if (t_slot == 0)
            t_slot = g_nextSlot.fetch_add(1, std::memory_order_relaxed) % ReaderSlots + 1;
        std::atomic<uint32_t> &counter = m_slots[t_slot - 1].readers;
        // Counted first, then the writer flag read: a writer that sets its
        // flag and then reads the counters sees this reader, or this reader
        // sees the flag (both sequentially consistent).
        for (;;) {
            counter.fetch_add(1, std::memory_order_seq_cst);
            if (!m_writing.load(std::memory_order_seq_cst))
                break;
            counter.fetch_sub(1, std::memory_order_release);
            // Wait for the writer by passing through its section.
            m_section->enter();
            m_section->leave();
        }
        held.counter = &counter;
    }
    ++t_heldCount;
}

void SharedRecursiveLock::unlockShared()
{
    HeldShared *held = heldEntry(this);
    if (!held || --held->depth != 0)
        return;
    if (held->counter)
        held->counter->fetch_sub(1, std::memory_order_release);
    *held = t_held[--t_heldCount];
}

void SharedRecursiveLock::closeToReaders()
{
    m_writing.store(true, std::memory_order_seq_cst);
    for (ReaderSlot &slot : m_slots) {
        // Readers stay for a few loads; one preempted inside is waited out.
        for (int spin = 0; slot.readers.load(std::memory_order_seq_cst) != 0; ++spin)
            if (spin >= 64)
                std::this_thread::yield();
    }
}

void SharedRecursiveLock::openToReaders()
{
    m_writing.store(false, std::memory_order_release);
}

} // namespace Tarnix
