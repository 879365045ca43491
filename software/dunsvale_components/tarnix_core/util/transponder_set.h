#pragma once

#include "tarnix_core/util/recursive_lock.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

class TransponderSet;

// A receiver of change signals; it belongs to at most one set.
class Transponder
{
public:
    // Base of the delivered signals.
    class Signal
    {
    public:
        virtual ~Signal() = default;
    };

    Transponder() = default;
    Transponder(const Transponder &) = delete;
    Transponder &operator=(const Transponder &) = delete;
    virtual ~Transponder();
    virtual void deliver(const Signal &signal);

    void detach();
    TransponderSet *set() const { return m_set; }

private:
    friend class TransponderSet;
    TransponderSet *m_set = nullptr;
    bool m_keyed = false;
    uint32_t m_key = 0;
};

// The lock-protected set of the transponders of one array, ordered by
// address. A broadcast runs every delivery inside the (re-entrant) lock.
class TransponderSet
{
public:
    TransponderSet() = default;
    TransponderSet(const TransponderSet &) = delete;
    TransponderSet &operator=(const TransponderSet &) = delete;
    ~TransponderSet();

    void add(Transponder *transponder);
    // A member that also receives the broadcasts to its key.
    void add(Transponder *transponder, uint32_t key);
    void remove(Transponder *transponder);
    // A receiver may remove itself or add members during the broadcast; it
    // must not remove any other member. Every member receives the signal;
    // the first exception a receiver threw is rethrown afterwards.
    void broadcast(const Transponder::Signal &signal);
    // The same for the members added under the key alone, so a signal meant
    // for one receiver costs nothing for the others.
    void broadcast(uint32_t key, const Transponder::Signal &signal);
    bool contains(Transponder *transponder);
    std::size_t size();

private:
    friend class Transponder;
    void erase(Transponder *transponder);

    Tarnix::RecursiveLock m_lock;
    std::set<Transponder *> m_members;
    // Keyed members again, in key order and by address within a key.
    std::set<std::pair<uint32_t, Transponder *>> m_keyed;
};
