/*
 * Counts nested entries so that lock runs only on the step from 0 to 1 and unlock only on the step
 * back.
 */
#include "tarnix_core/archive/scope_lockable.h"

ScopeLockable::~ScopeLockable() = default;

void ScopeLockable::lock() {}

void ScopeLockable::unlock() {}

void ScopeLockable::enter()
{
    if (m_count++ == 0)
        lock();
}

uint32_t ScopeLockable::release()
{
    if (m_count == 0)
        return 0;
    if (--m_count == 0)
        unlock();
    return m_count;
}
