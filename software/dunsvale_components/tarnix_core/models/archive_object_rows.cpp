#include "tarnix_core/models/archive_object_rows.h"

#include <unordered_set>

namespace Tarnix {

const ArchiveObjectRows::Entry *ArchiveObjectRows::entryAt(int row) const
{
    return row >= 0 && row < count() ? &m_entries[size_t(row)] : nullptr;
}

int ArchiveObjectRows::rowOf(Archive::ObjectId id) const
{
    const auto &byId = m_entries.get<ById>();
    const auto found = byId.find(id);
    if (found == byId.end())
        return -1;
    return int(m_entries.project<0>(found) - m_entries.begin());
}

bool ArchiveObjectRows::contains(Archive::ObjectId id) const
{
    return m_entries.get<ById>().count(id) != 0;
}

bool ArchiveObjectRows::push(Entry entry)
{
    return m_entries.push_back(std::move(entry)).second;
}

void ArchiveObjectRows::update(int row, const QString &name, const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    if (row < 0 || row >= count())
        return;
    m_entries.modify(m_entries.begin() + row, [&](Entry &entry) {
        entry.name = name;
        entry.object = object;
    });
}

void ArchiveObjectRows::erase(int first, int last)
{
    if (first < 0 || last < first || last >= count())
        return;
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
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
    m_entries.reserve(m_entries.size() + fresh.size());
    for (Entry &entry : fresh)
        m_entries.push_back(std::move(entry));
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
