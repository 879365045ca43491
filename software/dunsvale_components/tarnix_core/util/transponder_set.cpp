/*
 * Registers receivers and delivers signals to them. Adding links both sides, the set's member
 * entry and the receiver's m_set, and a keyed receiver is listed a second time under its key.
 * detach() and remove() undo this through erase(). A plain broadcast walks the members, while a
 * keyed one finds the key's list and passes it to deliverKeyed(). Receivers run under the set's
 * lock, so one that detaches itself inside deliver() takes that lock again.
 */
#include "tarnix_core/util/transponder_set.h"

#include <algorithm>
#include <exception>
#include <functional>

Transponder::~Transponder()
{
    detach();
}

// A receiver that does not override this ignores its signals.
void Transponder::deliver(const Signal &) {}

void Transponder::detach()
{
    TransponderSet *owner = m_set;
    if (!owner)
        return;
    Tarnix::RecursiveLock::Guard guard(owner->m_lock);
    owner->erase(this);
    // erase() leaves m_set alone, so the link back is cleared here, still under the owner's lock.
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
    // A repeated add changes nothing: the member keeps the key, or the lack of one, that it first
    // came with.
    if (!m_members.insert(transponder).second)
        return;
    transponder->m_set = this;
    transponder->m_keyed = true;
    transponder->m_key = key;
    std::vector<Transponder *> &members = m_keyed[key];
    // std::less gives a total order over unrelated pointers, which the built-in comparison does
    // not promise.
    members.insert(std::lower_bound(members.begin(), members.end(), transponder, std::less<Transponder *>()),
                   transponder);
}

// Takes a member out of both containers. The caller holds the lock and clears m_set itself.
void TransponderSet::erase(Transponder *transponder)
{
    if (m_members.erase(transponder) == 0)
        return;
    if (transponder->m_keyed) {
        const Keyed::iterator found = m_keyed.find(transponder->m_key);
        if (found != m_keyed.end()) {
            std::vector<Transponder *> &members = found->second;
            members.erase(std::remove(members.begin(), members.end(), transponder), members.end());
            // The last member takes its key's entry along, because hasKeyedMembers() only tests
            // whether the map is empty.
            if (members.empty())
                m_keyed.erase(found);
        }
    }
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
        // Stepping on before the delivery keeps the iterator valid when the receiver removes
        // itself; a std::set leaves iterators to other elements intact on insert and erase.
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
    const Keyed::const_iterator members = m_keyed.find(key);
    if (members != m_keyed.end())
        deliverKeyed(members->second, signal);
}

void TransponderSet::deliverKeyed(const std::vector<Transponder *> &members,
                                  const Transponder::Signal &signal)
{
    // A receiver may remove itself or add members, which changes or moves
    // the list: a lone member is read before it is reached, several are
    // copied first.
    if (members.size() == 1) {
        members.front()->deliver(signal);
        return;
    }
    const std::vector<Transponder *> reached(members);
    std::exception_ptr first;
    for (Transponder *member : reached) {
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
