#pragma once

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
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
    ArchiveObjectRows() = default;
    ArchiveObjectRows(const ArchiveObjectRows &) = delete;
    ArchiveObjectRows &operator=(const ArchiveObjectRows &) = delete;
    ~ArchiveObjectRows() { clear(); }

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

    int count() const { return int(m_rows.size()); }
    const Entry *entryAt(int row) const;
    int rowOf(Archive::ObjectId id) const;
    bool contains(Archive::ObjectId id) const;

    // Appends without announcing; an id that has a row already is skipped.
    bool push(Entry entry);
    void reserve(size_t n);
    void update(int row, const QString &name, const Archive::ObjectPtr<Archive::ObjectBase> &object);
    void erase(int first, int last);
    void clear();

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
    struct Node
    {
        Entry entry;
        // Renumbered lazily after a removal: a commit removes many runs
        // and asks for rows only afterwards.
        int row = 0;
    };
    void renumber() const;

    // Nodes stay where they are, so entries can be pointed at; the row list
    // holds plain pointers so that closing a gap is one memory move.
    std::vector<Node *> m_rows;
    std::unordered_map<Archive::ObjectId, Node *> m_byId;
    mutable bool m_stale = false;
};

} // namespace Tarnix
