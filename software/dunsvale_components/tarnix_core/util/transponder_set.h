#pragma once

#include "tarnix_core/util/recursive_lock.h"

#include <cstddef>
#include <set>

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
    void remove(Transponder *transponder);
    // A receiver may remove itself or add members during the broadcast; it
    // must not remove any other member. Every member receives the signal;
    // the first exception a receiver threw is rethrown afterwards.
    void broadcast(const Transponder::Signal &signal);
    bool contains(Transponder *transponder);
    std::size_t size();

private:
    friend class Transponder;
    Tarnix::RecursiveLock m_lock;
    std::set<Transponder *> m_members;
};
