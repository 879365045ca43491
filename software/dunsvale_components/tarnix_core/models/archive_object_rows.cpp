#include "tarnix_core/models/archive_object_rows.h"

#include <memory>
#include <unordered_set>

namespace Tarnix {

const ArchiveObjectRows::Entry *ArchiveObjectRows::entryAt(int row) const
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)]->entry : nullptr;
}

void ArchiveObjectRows::renumber() const
{
    for (size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row]->row = int(row);
    m_stale = false;
}

int ArchiveObjectRows::rowOf(Archive::ObjectId id) const
{
    const auto found = m_byId.find(id);
    if (found == m_byId.end())
        return -1;
    if (m_stale)
        renumber();
    return found->second->row;
}

bool ArchiveObjectRows::contains(Archive::ObjectId id) const
{
    return m_byId.count(id) != 0;
}

bool ArchiveObjectRows::push(Entry entry)
{
    if (contains(entry.id))
        return false;
    const Archive::ObjectId id = entry.id;
    auto node = std::make_unique<Node>(Node{std::move(entry), count()});
    m_rows.push_back(node.get());
    try {
        m_byId.emplace(id, node.get());
    } catch (...) {
        m_rows.pop_back();
        throw;
    }
    node.release();
    return true;
}

void ArchiveObjectRows::reserve(size_t n)
{
    m_rows.reserve(n);
    m_byId.reserve(n);
}

void ArchiveObjectRows::update(int row, const QString &name, const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    if (row < 0 || row >= count())
        return;
    Entry &entry = m_rows[size_t(row)]->entry;
    entry.name = name;
    entry.object = object;
}

void ArchiveObjectRows::erase(int first, int last)
{
    if (first < 0 || last < first || last >= count())
        return;
    const auto from = m_rows.begin() + first;
    const auto to = m_rows.begin() + last + 1;
    for (auto it = from; it != to; ++it) {
        m_byId.erase((*it)->entry.id);
        delete *it;
    }
    m_rows.erase(from, to);
    if (first < count())
        m_stale = true;
}

void ArchiveObjectRows::clear()
{
    for (Node *node : m_rows)
        delete node;
    m_rows.clear();
    m_byId.clear();
    m_stale = false;
}

void ArchiveObjectRows::appendAnnounced(std::vector<Entry> entries, const Notifier &notify)
{
    // Announce only the rows that will really be inserted: ids already
    // present or repeated in the list are dropped first.
    std::unordered_set<Archive::ObjectId> seen;
    std::vector<Entry> fresh;
    fresh.reserve(entries.size());
    for (Entry &entry : entries) {
        if (contains(entry.id) || !seen.insert(entry.id).second)
            continue;
        fresh.push_back(std::move(entry));
    }
    if (fresh.empty())
        return;
    const int first = count();
    const int last = first + int(fresh.size()) - 1;
    if (notify.aboutToInsert)
        notify.aboutToInsert(first, last);
    reserve(m_rows.size() + fresh.size());
    for (Entry &entry : fresh)
        push(std::move(entry));
    if (notify.inserted)
        notify.inserted(first, last);
}

void ArchiveObjectRows::removeAnnounced(const std::vector<bool> &rows, const Notifier &notify)
{
    const int size = std::min(int(rows.size()), count());
    int removedSoFar = 0;
    for (int row = 0; row < size;) {
        if (!rows[size_t(row)]) {
            ++row;
            continue;
        }
        int end = row;
        while (end + 1 < size && rows[size_t(end + 1)])
            ++end;
        const int first = row - removedSoFar;
        const int last = end - removedSoFar;
        if (notify.aboutToRemove)
            notify.aboutToRemove(first, last);
        erase(first, last);
        if (notify.removed)
            notify.removed(first, last);
        removedSoFar += end - row + 1;
        row = end + 1;
    }
}

void ArchiveObjectRows::applyChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                                     const DataChangeTest &isDataChange, const Notifier &notify, bool keyIsId,
                                     uint32_t key)
{
    if (!changes.changes)
        return;
    std::vector<Entry> added;
    std::vector<bool> removals(size_t(count()), false);
    bool anyRemoval = false;
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const bool hasNew = change.newObject.isValid();
        const bool hasOld = change.oldObject.isValid();
        if (!hasOld) {
            if (hasNew)
                added.push_back(Entry{change.objectId, nameOf(change.objectId), change.newObject,
                                      keyIsId ? uint32_t(change.objectId) : key});
            continue;
        }
        const int row = rowOf(change.objectId);
        if (row < 0)
            continue;
        if (!hasNew) {
            removals[size_t(row)] = true;
            anyRemoval = true;
            continue;
        }
        update(row, nameOf(change.objectId), change.newObject);
        if ((!isDataChange || isDataChange(change.oldObject, change.newObject)) && notify.changed)
            notify.changed(row);
    }
    if (anyRemoval)
        removeAnnounced(removals, notify);
    appendAnnounced(std::move(added), notify);
}

} // namespace Tarnix
