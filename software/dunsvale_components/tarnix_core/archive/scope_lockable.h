#pragma once

#include <cstdint>

// Work that nested scopes must run once: lock on entering the outermost
// scope, unlock when it ends.
class ScopeLockable
{
public:
    ScopeLockable() = default;
    ScopeLockable(const ScopeLockable &) = delete;
    ScopeLockable &operator=(const ScopeLockable &) = delete;
    virtual ~ScopeLockable();
    virtual void lock();
    virtual void unlock();

    void enter();
    // The remaining count; a surplus release answers 0 and calls nothing.
    uint32_t release();
    uint32_t lockCount() const { return m_count; }

    class Scope
    {
    public:
        explicit Scope(ScopeLockable &target) : m_target(target) { m_target.enter(); }
        ~Scope() { m_target.release(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ScopeLockable &m_target;
    };

private:
    uint32_t m_count = 0;
};
