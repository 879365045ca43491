#pragma once

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/archive/object_tag.h"
#include "tarnix_core/util/flat_map.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Archive {

enum class EditKind : uint32_t
{
    Edit = 0,
    Add = 1,
    Remove = 2,
    ReleaseId = 4,
    Restore = 5,
};

// One pending change of a transaction. expected: for Remove the sequence the
// slot must still have; for Restore the removed object's sequence, or
// 0xFFFFFFFF for no check.
struct PendingEdit
{
    EditKind kind = EditKind::Edit;
    ObjectPtr<ObjectBase> handle;
    uint32_t expected = 0;
};

using EditKey = std::pair<ArrayId, ObjectId>;

// A thread's transaction: at most one pending edit per (array, object),
// kept apart per array and walked in (array, object) order.
class PendingEdits
{
public:
    using ArrayEdits = Tarnix::FlatMap<ObjectId, PendingEdit, Tarnix::IdHash>;

    // One edit as the walk shows it.
    struct Entry
    {
        EditKey first;
        const PendingEdit &second;
    };

    class const_iterator
    {
    public:
        Entry operator*() const { return Entry{EditKey(m_array, m_at->first), m_at->second}; }
        const_iterator &operator++()
        {
            ++m_at;
            settle();
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_array == other.m_array && m_at == other.m_at; }
        bool operator!=(const const_iterator &other) const { return !(*this == other); }

    private:
        friend class PendingEdits;
        const_iterator(const PendingEdits &owner, ArrayId array) : m_owner(&owner), m_array(array)
        {
            if (m_array < m_owner->m_arrays.size())
                m_at = m_owner->m_arrays[m_array].begin();
            settle();
        }
        void settle()
        {
            const std::vector<ArrayEdits> &arrays = m_owner->m_arrays;
            while (m_array < arrays.size() && m_at == arrays[m_array].end()) {
                if (++m_array < arrays.size())
                    m_at = arrays[m_array].begin();
            }
            if (m_array >= arrays.size()) {
                m_array = static_cast<ArrayId>(arrays.size());
                m_at = nullptr;
            }
        }

        const PendingEdits *m_owner;
        ArrayId m_array;
        const std::pair<ObjectId, PendingEdit> *m_at = nullptr;
    };
    using iterator = const_iterator;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t count(const EditKey &key) const
    {
        return key.first < m_arrays.size() ? m_arrays[key.first].count(key.second) : 0;
    }
    // Null when the object has no edit.
    PendingEdit *find(const EditKey &key);
    // As in std::map: an edit already there is kept.
    bool emplace(const EditKey &key, PendingEdit edit);
    PendingEdit &operator[](const EditKey &key);
    void clear();

    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, static_cast<ArrayId>(m_arrays.size())); }
    // Indexed by array id; arrays without edits are empty.
    std::vector<ArrayEdits> &arrays() { return m_arrays; }

private:
    ArrayEdits &arrayEdits(ArrayId arrayId);

    std::vector<ArrayEdits> m_arrays;
    std::size_t m_size = 0;
};

// Starts the calling thread's transaction; abandons it on destruction unless
// committed.
class EditTransaction
{
public:
    explicit EditTransaction(uint32_t dbId = 0);
    ~EditTransaction();
    EditTransaction(const EditTransaction &) = delete;
    EditTransaction &operator=(const EditTransaction &) = delete;

    void commit();
    void abandon();
    bool committed() const { return m_committed; }

private:
    bool m_committed = false;
    uint32_t m_dbId;
};

// Runs the edit in a new transaction and commits it. An archive error
// (a failed start included) abandons what this call started, calls the
// failure callback and answers false.
bool runInEditTransaction(const std::function<void()> &edit, const std::function<void()> &failure = {},
                          const std::function<void()> &success = {}, uint32_t dbId = 0);
bool inEditTransaction(uint32_t dbId = 0);

ObjectPtr<ObjectBase> editObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId = 0);
ObjectPtr<ObjectBase> editObjectAt(const ObjectTag &tag);
// id INVALID_OBJECT asks for any free id; the chosen one is written back.
void addObject(ArrayId arrayId, ObjectId &id, ObjectPtr<ObjectBase> &object, uint32_t dbId = 0);
void removeObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t dbId = 0);
void restoreObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t expected, uint32_t dbId = 0);
EditIterator<ObjectBase> editObjects(ArrayId arrayId, uint32_t dbId = 0);

void startRecordingEdits(uint32_t dbId = 0);
EditUndoData stopRecordingEdits(uint32_t dbId = 0);
EditUndoData pendingUndoData(uint32_t dbId = 0);
void applyEditUndoData(const EditUndoData &data, uint32_t dbId = 0);

} // namespace Archive
