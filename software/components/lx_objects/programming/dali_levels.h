#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

// The DALI levels a look sets on one element, by function id, in the order
// they were first given.
class DaliLevels
{
public:
    using Entry = std::pair<quint32, quint32>;

    // Adds the level unless the function already has one; answers whether it did.
    bool insert(quint32 functionId, quint32 level)
    {
        if (find(functionId))
            return false;
        m_entries.emplace_back(functionId, level);
        return true;
    }
    const quint32 *find(quint32 functionId) const
    {
        for (const Entry &entry : m_entries)
            if (entry.first == functionId)
                return &entry.second;
        return nullptr;
    }
    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    bool operator==(const DaliLevels &o) const { return m_entries == o.m_entries; }

private:
    std::vector<Entry> m_entries;
};
