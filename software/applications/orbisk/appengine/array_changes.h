#pragma once

// One array's committed changes reduced to the objects of one class, built
// once per signal and shared by reference with every member that follows it.

#include "tarnix_core/archive/change_signals.h"

#include <utility>
#include <vector>

template <class T> struct ArrayChanges
{
    explicit ArrayChanges(const Archive::ArrayChangeSignal &signal) : arrayId(signal.arrayId), dbId(signal.dbId)
    {
        if (!signal.changes)
            return;
        const size_t count = signal.changes->size();
        removed.reserve(count);
        added.reserve(count);
        modified.reserve(count);
        for (const Archive::ArrayObjectChange &change : *signal.changes) {
            const bool hasNew = change.newObject.isValid();
            const bool hasOld = change.oldObject.isValid();
            if (hasNew && hasOld) {
                Archive::ObjectPtr<T> newer(change.newObject);
                Archive::ObjectPtr<T> older(change.oldObject);
                // An entry that changed class belongs to none of the lists.
                if (newer && older)
                    modified.emplace_back(std::move(newer), std::move(older));
            } else if (hasNew) {
                Archive::ObjectPtr<T> newer(change.newObject);
                if (newer)
                    added.push_back(std::move(newer));
            } else if (hasOld) {
                Archive::ObjectPtr<T> older(change.oldObject);
                if (older)
                    removed.push_back(std::move(older));
            }
        }
    }
    ~ArrayChanges()
    {
        modified.clear();
        added.clear();
        removed.clear();
    }
    ArrayChanges(const ArrayChanges &) = delete;
    ArrayChanges &operator=(const ArrayChanges &) = delete;

    bool empty() const { return removed.empty() && added.empty() && modified.empty(); }

    Archive::ArrayId arrayId;
    uint32_t dbId;
    std::vector<Archive::ObjectPtr<T>> removed;
    std::vector<Archive::ObjectPtr<T>> added;
    std::vector<std::pair<Archive::ObjectPtr<T>, Archive::ObjectPtr<T>>> modified;
};
