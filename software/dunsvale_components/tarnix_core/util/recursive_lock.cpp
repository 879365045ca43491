#include "tarnix_core/util/recursive_lock.h"

#include "os/critical_section.h"
#include "os/native_thread.h"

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
}

void RecursiveLock::unlock()
{
    if (m_owner.load(std::memory_order_relaxed) != Os::currentThreadId())
        return;
    if (--m_count == 0) {
        m_owner.store(-1, std::memory_order_relaxed);
        m_section->leave();
    }
}

bool RecursiveLock::isHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == Os::currentThreadId();
}

} // namespace Tarnix
