/*
 * Keeps a commit's object changes sorted by id in a deque and folds two such sets into one.
 * Lookups are binary searches, which work because insert puts an element at its sorted place and
 * turns down an id that is already there. mergeChanges walks both sets in step, so it costs one
 * pass and builds its result by appending.
 */
#include "tarnix_core/archive/change_signals.h"

#include <algorithm>

namespace Archive {

ChangeSet::ChangeSet(std::initializer_list<ArrayObjectChange> changes)
{
    for (const ArrayObjectChange &change : changes)
        insert(end(), change);
}

ChangeSet::const_iterator ChangeSet::find(ObjectId id) const
{
    const auto found = std::lower_bound(m_changes.begin(), m_changes.end(), id,
                                        [](const ArrayObjectChange &change, ObjectId key) { return change.objectId < key; });
    return found != m_changes.end() && found->objectId == id ? const_iterator(found) : end();
}

std::pair<ChangeSet::const_iterator, bool> ChangeSet::insert(ArrayObjectChange change)
{
    const ObjectId id = change.objectId;
    if (m_changes.empty() || m_changes.back().objectId < id) {
        m_changes.push_back(std::move(change));
        return {m_changes.end() - 1, true};
    }
    const auto position = std::lower_bound(m_changes.begin(), m_changes.end(), id,
                                           [](const ArrayObjectChange &entry, ObjectId key) { return entry.objectId < key; });
    if (position != m_changes.end() && position->objectId == id)
        return {position, false};
    // Growing the deque invalidates the iterators a caller still holds; go on from the returned
    // one.
    return {m_changes.insert(position, std::move(change)), true};
}

ChangeSet::const_iterator ChangeSet::erase(const_iterator position)
{
    return m_changes.erase(position);
}

void mergeChanges(ChangeSet &earlier, const ChangeSet &later)
{
    // One pass over both, in id order.
    ChangeSet merged;
    auto before = earlier.begin();
    for (const ArrayObjectChange &change : later) {
        while (before != earlier.end() && before->objectId < change.objectId)
            merged.insert(merged.end(), *before++);
        if (before != earlier.end() && before->objectId == change.objectId) {
            // The new version comes from the later set, the old one from the earlier: A to B, then
            // B to C, becomes A to C. Added as A and then removed gives two empty handles, and the
            // entry is dropped.
            ArrayObjectChange both{change.objectId, change.newObject, before->oldObject};
            ++before;
            if (both.oldObject.isValid() || both.newObject.isValid())
                merged.insert(merged.end(), std::move(both));
        } else if (change.newObject.isValid() || change.oldObject.isValid()) {
            merged.insert(merged.end(), change);
        }
    }
    while (before != earlier.end())
        merged.insert(merged.end(), *before++);
    earlier.swap(merged);
}

} // namespace Archive
