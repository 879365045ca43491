#include "tarnix_core/util/transponder_set.h"

#include <exception>

Transponder::~Transponder()
{
    detach();
}

void Transponder::deliver(const Signal &) {}

void Transponder::detach()
{
    TransponderSet *owner = m_set;
    if (!owner)
        return;
    Tarnix::RecursiveLock::Guard guard(owner->m_lock);
    owner->erase(this);
    m_set = nullptr;
}

TransponderSet::~TransponderSet()
{
    // Members outlive the set only by mistake; leave them without a dangling set.
    for (Transponder *member : m_members)
        member->m_set = nullptr;
}

void TransponderSet::add(Transponder *transponder)
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    if (m_members.insert(transponder).second) {
        transponder->m_set = this;
        transponder->m_keyed = false;
    }
}

void TransponderSet::add(Transponder *transponder, uint32_t key)
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    if (!m_members.insert(transponder).second)
        return;
    transponder->m_set = this;
    transponder->m_keyed = true;
    transponder->m_key = key;
    m_keyed.emplace(key, transponder);
}

void TransponderSet::erase(Transponder *transponder)
{
    if (m_members.erase(transponder) == 0)
        return;
    if (transponder->m_keyed)
        m_keyed.erase({transponder->m_key, transponder});
    transponder->m_keyed = false;
}

void TransponderSet::remove(Transponder *transponder)
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    if (m_members.count(transponder) == 0)
        return;
    erase(transponder);
    if (transponder->m_set == this)
        transponder->m_set = nullptr;
}

void TransponderSet::broadcast(const Transponder::Signal &signal)
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    // One failing receiver must not keep the others uninformed.
    std::exception_ptr first;
    auto it = m_members.begin();
    while (it != m_members.end()) {
        Transponder *member = *it;
        ++it;
        try {
            member->deliver(signal);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TransponderSet::broadcast(uint32_t key, const Transponder::Signal &signal)
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    deliverKeyed(m_keyed.lower_bound({key, nullptr}), key, signal);
}

void TransponderSet::deliverKeyed(Keyed::iterator it, uint32_t key, const Transponder::Signal &signal)
{
    std::exception_ptr first;
    while (it != m_keyed.end() && it->first == key) {
        Transponder *member = it->second;
        ++it;
        try {
            member->deliver(signal);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

bool TransponderSet::contains(Transponder *transponder)
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    return m_members.count(transponder) != 0;
}

std::size_t TransponderSet::size()
{
    Tarnix::RecursiveLock::Guard guard(m_lock);
    return m_members.size();
}
