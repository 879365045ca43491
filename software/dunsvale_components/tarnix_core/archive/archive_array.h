#pragma once

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/flat_map.h"
#include "tarnix_core/util/transponder_set.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

class InStream;
class OutStream;

namespace Archive {

class Database;

// One numbered array of a database: slots indexed by ObjectId, the id
// allocator, the storage mask and the array's transponder sets.
class ArchiveArray
{
public:
    static constexpr uint32_t BinaryBit = 0x80000000u;
    static constexpr uint32_t TextBit = 0x40000000u;
    static constexpr uint32_t ObjectsPerFileMask = 0x3FFFFFFFu;
    static constexpr uint32_t Transient = 0x3FFFFFFFu;
    static constexpr int32_t DefaultReuseThreshold = 100;

    // The calling thread's pending view: for each id its transaction touched,
    // the object that thread now sees there (or the removed marker).
    using PendingView = Tarnix::FlatMap<ObjectId, ObjectPtr<ObjectBase>, Tarnix::IdHash>;

    ArchiveArray(ArrayId arrayId, int32_t capacity);
    ArchiveArray(const ArchiveArray &) = delete;
    ArchiveArray &operator=(const ArchiveArray &) = delete;
    ~ArchiveArray();

    ArrayId arrayId() const { return m_arrayId; }
    uint32_t mask() const { return m_mask; }
    void setMask(uint32_t mask) { m_mask = mask; }
    bool isTransient() const { return (m_mask & ObjectsPerFileMask) == Transient; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Database &database() const { return *m_database; }
    void setDatabase(Database *database) { m_database = database; }
    uint32_t dbId() const;

    uint32_t capacity() const { return static_cast<uint32_t>(m_maxId + 1); }
    uint32_t count() const { return m_count; }
    uint32_t slotCount() const { return static_cast<uint32_t>(m_slots.size()); }

    // Id allocation: INVALID_OBJECT asks for any id (the chosen one is
    // written back). Callers hold the database's editLock.
    bool reserveId(ObjectId &id);
    void releaseId(ObjectId id);
    int32_t nextFreshId() const { return m_nextFreshId; }
    int32_t reuseThreshold() const { return m_reuseThreshold; }
    const std::deque<ObjectId> &freeList() const { return m_freeList; }

    ObjectPtr<ObjectBase> getObject(ObjectId id) const;
    ObjectPtr<ObjectBase> getLatestObject(ObjectId id) const;
    ObjectPtr<ObjectBase> nextObject(ObjectId after) const;
    ObjectPtr<ObjectBase> nextLatestObject(ObjectId after) const;

    // Committed slots, changed only by the commit and the loader while they
    // hold the data locks. Storing gives the object the slot's id.
    const ObjectPtr<ObjectBase> &slot(ObjectId id) const;
    bool isOccupied(ObjectId id) const { return id < m_slots.size() && m_slots[id].isValid(); }
    void storeObject(ObjectId id, const ObjectPtr<ObjectBase> &handle);
    // Empties the slot, keeping the given sequence word and commit time.
    void emptySlot(ObjectId id, uint32_t sequence, uint32_t commitTime);
    // Drops every slot and resets the allocator (clearing the database).
    void clearContents();

    // Pending views of the calling thread, kept with its other state in the
    // database; callers hold the editLock.
    PendingView *pendingView();
    const PendingView *pendingView() const;
    PendingView &createPendingView();
    void dropPendingView();

    // The writable copy in the calling thread's transaction.
    ObjectPtr<ObjectBase> editObject(ObjectId id);
    // Raises 14 unless the calling thread may edit (the edit cursor's step).
    void requireEditTransaction(ObjectId id) const;

    // The sequence word a committed edit or addition leaves behind: the
    // counter counts modulo 2^24 inside its generation.
    static uint32_t sequenceAfterEdit(uint32_t sequence)
    {
        return (sequence & 0xFF000000u) | ((sequence + 1) & 0x00FFFFFFu);
    }
    static uint32_t sequenceAfterAdd(uint32_t sequence)
    {
        return ((sequence & 0xFF000000u) + 0x01000000u) | ((sequence + 1) & 0x00FFFFFFu);
    }

    // The commit's checks and changes; callers hold the data locks.
    bool canEdit(ObjectId id, uint32_t sequence) const
    {
        return isOccupied(id) && sequenceAfterEdit(m_slots[id].sequence()) == sequence;
    }
    bool canAdd(ObjectId id, uint32_t sequence) const;
    bool canRemove(ObjectId id, uint32_t expected) const;
    bool canRestore(ObjectId id, uint32_t expected) const;
    ObjectPtr<ObjectBase> applyEdit(ObjectId id, ObjectPtr<ObjectBase> handle, uint32_t commitTime);
    void applyAdd(ObjectId id, ObjectPtr<ObjectBase> handle, uint32_t commitTime);
    ObjectPtr<ObjectBase> applyRemove(ObjectId id, uint32_t expected, uint32_t commitTime);
    void applyRestore(ObjectId id, ObjectPtr<ObjectBase> handle, uint32_t commitTime);
    // The commit's form of applyEdit: shown, when it holds the same object
    // (the pending view's copy), is moved into the change set instead of
    // copying the handle, and the old version is copied out only when before
    // is given. Each handle copy is an atomic count on the shared object.
    // Inline: the commit runs it once per edited object.
    void commitEdit(ObjectId id, ObjectPtr<ObjectBase> &&handle, ObjectPtr<ObjectBase> *shown, uint32_t commitTime,
                    ObjectPtr<ObjectBase> *before)
    {
        if (!canEdit(id, handle.sequence()))
            refuseEdit(id);
        // The slot stays occupied, so the count does not change.
        ObjectPtr<ObjectBase> &slot = m_slots[id];
        handle.setCommitTime(commitTime);
        if (handle.isValid())
            handle->setObjectId(id);
        if (before)
            *before = slot;
        // The change set takes the old version and the view's copy of the new
        // one, each moved; only without that copy is the handle copied.
        if (shown && shown->isValid() && shown->get() == handle.get()) {
            shown->setSequence(handle.sequence());
            shown->setCommitTime(commitTime);
            collect(id, std::move(*shown), std::move(slot));
        } else {
            collect(id, ObjectPtr<ObjectBase>(handle), std::move(slot));
        }
        slot = std::move(handle);
    }

    // The change set the running commit collects.
    ChangeSet takeChanges();
    void clearChanges() { m_changes.clear(); }
    const ChangeSet &changes() const { return m_changes; }
    // Object signals in id order, then the array signal; nothing for an
    // empty set. Every receiver is reached; the first failure is rethrown.
    void deliverChanges(ChangeSet &&changes);

    // Files: loading from the database's open single-file stream or from the
    // folder; writing into that stream or as files of the array's layout.
    void loadArray(InStream *stream, const QString &folder, uint16_t highestVersion, uint16_t *foundVersion);
    void read(InStream &stream);
    void writeArray(OutStream *stream, uint16_t version, const QString &folder, bool all);
    // One body of the slots first to end (exclusive).
    void writeBody(OutStream &stream, ObjectId first, ObjectId end) const;
    uint32_t objectsPerFile() const { return m_mask & ObjectsPerFileMask; }
    bool isBinary() const;

    bitvector &modifiedBits() { return m_modifiedBits; }
    TransponderSet &objectTransponders() { return m_objectTransponders; }
    TransponderSet &arrayTransponders() { return m_arrayTransponders; }

private:
    ObjectPtr<ObjectBase> committed(ObjectId id) const;
    ObjectPtr<ObjectBase> nextCommitted(ObjectId after) const;
    ObjectPtr<ObjectBase> nextMerged(ObjectId after, const PendingView &view) const;
    // Raises 11: the slot no longer holds the version the edit was made from.
    [[noreturn]] void refuseEdit(ObjectId id) const;
    void collect(ObjectId id, ObjectPtr<ObjectBase> &&newObject, ObjectPtr<ObjectBase> &&oldObject)
    {
        // The commit applies edits in id order: each change goes on the end.
        if (!m_changes.appendInOrder(id, std::move(newObject), std::move(oldObject)))
            m_changes.insert(ArrayObjectChange{id, std::move(newObject), std::move(oldObject)});
    }

    ArrayId m_arrayId;
    uint32_t m_mask = BinaryBit;
    QString m_name;
    std::vector<ObjectPtr<ObjectBase>> m_slots;
    uint32_t m_count = 0;
    int32_t m_nextFreshId = 0;
    int32_t m_maxId;
    int32_t m_reuseThreshold = DefaultReuseThreshold;
    std::deque<ObjectId> m_freeList;
    bitvector m_modifiedBits;
    ChangeSet m_changes;
    Database *m_database = nullptr;
    TransponderSet m_objectTransponders;
    TransponderSet m_arrayTransponders;
};

} // namespace Archive
