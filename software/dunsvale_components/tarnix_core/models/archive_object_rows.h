#pragma once

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"

#include <QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace Tarnix {

// One row of a list of archive objects. The key is the owner's to choose:
// the object id in a flat list model, a row kind where one list feeds a
// model of several levels.
struct ArchiveObjectEntry
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    QString name;
    Archive::ObjectPtr<Archive::ObjectBase> object;
    uint32_t key = 0;
};

// Rows in order with at most one row per object id. Applying a commit never
// moves a row: changed rows stay, removed runs close up, new rows go last.
class ArchiveObjectRows
{
public:
    using Entry = ArchiveObjectEntry;
    using NameFunction = std::function<QString(Archive::ObjectId)>;
    using DataChangeTest = std::function<bool(const Archive::ObjectPtr<Archive::ObjectBase> &oldObject,
                                              const Archive::ObjectPtr<Archive::ObjectBase> &newObject)>;

    // How the owner announces what a commit does to its rows.
    struct Notifier
    {
        std::function<void(int row)> changed;
        std::function<void(int first, int last)> aboutToRemove;
        std::function<void(int first, int last)> removed;
        std::function<void(int first, int last)> aboutToInsert;
        std::function<void(int first, int last)> inserted;
    };

    int count() const { return int(m_entries.size()); }
    const Entry *entryAt(int row) const;
    int rowOf(Archive::ObjectId id) const;
    bool contains(Archive::ObjectId id) const;

    // Appends without announcing; an id that has a row already is skipped.
    bool push(Entry entry);
    void reserve(size_t n) { m_entries.reserve(n); }
    void update(int row, const QString &name, const Archive::ObjectPtr<Archive::ObjectBase> &object);
    void erase(int first, int last);
    void clear() { m_entries.clear(); }

    // Appends the entries whose ids have no row yet, announced as one run.
    void appendAnnounced(std::vector<Entry> entries, const Notifier &notify);
    // Removes every run of set rows, announcing each with the rows it has
    // at that moment.
    void removeAnnounced(const std::vector<bool> &rows, const Notifier &notify);
    // Changed rows first, then removed runs, then added rows; new rows take
    // the given key, or their id when the key follows the id.
    void applyChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                      const DataChangeTest &isDataChange, const Notifier &notify, bool keyIsId, uint32_t key);

private:
    struct ById {};
    using Entries = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::random_access<>,
                   boost::multi_index::ordered_unique<boost::multi_index::tag<ById>,
                                                      boost::multi_index::member<Entry, Archive::ObjectId, &Entry::id>>>>;
    Entries m_entries;
};

} // namespace Tarnix
