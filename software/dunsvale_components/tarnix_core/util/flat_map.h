#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tarnix {

// Fibonacci mixing: ids are dense and would otherwise crowd one end of the index.
struct IdHash
{
    std::size_t operator()(uint32_t id) const { return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32); }
};

struct IdPairHash
{
    std::size_t operator()(const std::pair<uint32_t, uint32_t> &key) const
    {
        const uint64_t both = (static_cast<uint64_t>(key.first) << 32) | key.second;
        return static_cast<std::size_t>((both * 0x9E3779B97F4A7C15ull) >> 32);
    }
};

// A map kept as one vector of entries with an open-addressed index beside
// it. Entries that arrive in key order stay in order; ordered access sorts
// the others in first. Cleared, it keeps its storage, so a map refilled for
// every transaction allocates nothing per entry, and clearing costs nothing
// per slot: index slots carry the round they were written in. Inserting
// invalidates iterators and references, as in a vector.
template <class Key, class Value, class Hash> class FlatMap
{
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using iterator = value_type *;
    using const_iterator = const value_type *;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // Walks in key order.
    iterator begin()
    {
        sort();
        return m_entries.data();
    }
    iterator end() { return m_entries.data() + m_entries.size(); }
    const_iterator begin() const
    {
        sort();
        return m_entries.data();
    }
    const_iterator end() const { return m_entries.data() + m_entries.size(); }

    iterator find(const Key &key) { return m_entries.data() + position(key); }
    const_iterator find(const Key &key) const { return m_entries.data() + position(key); }
    std::size_t count(const Key &key) const { return position(key) != m_entries.size() ? 1 : 0; }

    const_iterator lower_bound(const Key &key) const
    {
        return std::lower_bound(begin(), end(), key, [](const value_type &entry, const Key &k) { return entry.first < k; });
    }
    iterator lower_bound(const Key &key)
    {
        return std::lower_bound(begin(), end(), key, [](const value_type &entry, const Key &k) { return entry.first < k; });
    }

    // As in std::map: an entry already there is kept.
    std::pair<iterator, bool> emplace(const Key &key, Value value)
    {
        const std::size_t at = position(key);
        if (at != m_entries.size())
            return {m_entries.data() + at, false};
        return {append(key, std::move(value)), true};
    }
    Value &operator[](const Key &key)
    {
        const std::size_t at = position(key);
        if (at != m_entries.size())
            return m_entries[at].second;
        return append(key, Value())->second;
    }

    void clear()
    {
        m_entries.clear();
        m_sortedEnd = 0;
        m_indexStale = false;
        nextRound();
    }

private:
    uint64_t tagged(std::size_t position) const { return (static_cast<uint64_t>(m_round) << 32) | (position + 1); }
    bool current(uint64_t slot) const { return (slot >> 32) == m_round; }

    std::size_t slotOf(const Key &key) const
    {
        const std::size_t mask = m_index.size() - 1;
        std::size_t slot = Hash()(key) & mask;
        for (;;) {
            const uint64_t at = m_index[slot];
            if (!current(at) || m_entries[static_cast<uint32_t>(at) - 1].first == key)
                return slot;
            slot = (slot + 1) & mask;
        }
    }

    // The entry's position, or size() when the key is not there.
    std::size_t position(const Key &key) const
    {
        if (m_entries.empty())
            return 0;
        if (m_indexStale) {
            nextRound();
            reindex();
            m_indexStale = false;
        }
        const uint64_t at = m_index[slotOf(key)];
        return current(at) ? static_cast<uint32_t>(at) - 1 : m_entries.size();
    }

    iterator append(const Key &key, Value value)
    {
        if ((m_entries.size() + 1) * 2 > m_index.size()) {
            m_index.assign(std::max<std::size_t>(16, m_index.size() * 2), 0);
            m_round = 1;
            reindex();
            m_indexStale = false;
        }
        if (m_sortedEnd == m_entries.size() && (m_entries.empty() || m_entries.back().first < key))
            ++m_sortedEnd;
        m_entries.emplace_back(key, std::move(value));
        m_index[slotOf(key)] = tagged(m_entries.size() - 1);
        return &m_entries.back();
    }

    void reindex() const
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index[slotOf(m_entries[i].first)] = tagged(i);
    }

    // Slots of earlier rounds read as empty; only a wrap of the round sweeps them.
    void nextRound() const
    {
        if (++m_round == 0) {
            std::fill(m_index.begin(), m_index.end(), 0);
            m_round = 1;
        }
    }

    void sort() const
    {
        if (m_sortedEnd == m_entries.size())
            return;
        const auto byKey = [](const value_type &a, const value_type &b) { return a.first < b.first; };
        const auto middle = m_entries.begin() + static_cast<std::ptrdiff_t>(m_sortedEnd);
        std::sort(middle, m_entries.end(), byKey);
        std::inplace_merge(m_entries.begin(), middle, m_entries.end(), byKey);
        m_sortedEnd = m_entries.size();
        // A walk is often the map's last use (the commit's): the index is
        // rebuilt only when a lookup follows.
        m_indexStale = true;
    }

    // Sorting is not a change of content, so the const walk may do it.
    mutable std::vector<value_type> m_entries;
    mutable std::vector<uint64_t> m_index;
    mutable uint32_t m_round = 1;
    mutable std::size_t m_sortedEnd = 0;
    mutable bool m_indexStale = false;
};

} // namespace Tarnix
