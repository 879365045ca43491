#pragma once

#include "tarnix_core/util/flat_map.h"
#include "tarnix_core/util/recursive_lock.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // Whether any member was added under a key; callers hold lock().
    bool hasKeyedMembers() const { return !m_keyed.empty(); }
    // The same, making the signal only when the key has members; callers
    // hold lock() across their run of keys.
    template <class MakeSignal> void broadcastMade(uint32_t key, MakeSignal &&make)
    {
        const Keyed::const_iterator members = m_keyed.find(key);
        if (members == m_keyed.end())
            return;
        const auto signal = make();
        deliverKeyed(members->second, signal);
    }
    bool contains(Transponder *transponder);
    std::size_t size();
    // Held across a run of broadcasts, it keeps the members as they are for
    // the whole run and makes each broadcast's own locking a re-entry.
    Tarnix::RecursiveLock &lock() { return m_lock; }

private:
    friend class Transponder;
    // A delivery looks up every changed object: hashed, it costs the same
    // however many members other keys have.
    using Keyed = std::unordered_map<uint32_t, std::vector<Transponder *>, Tarnix::IdHash>;
    void erase(Transponder *transponder);
    void deliverKeyed(const std::vector<Transponder *> &members, const Transponder::Signal &signal);

    Tarnix::RecursiveLock m_lock;
    std::set<Transponder *> m_members;
    // Keyed members again, by key and in address order within a key.
    Keyed m_keyed;
};
