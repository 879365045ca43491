/*
 * Holds one array's committed objects by id, hands out ids and applies the changes of a commit.
 * Uncommitted changes live in a pending view kept by the database; the "latest" readers lay that
 * view over the committed slots, the others see only the slots. An emptied slot keeps its sequence
 * number, which lets later additions and restores be checked against the removal before them.
 * Readers that need both locks take the editLock before the readLock. Applied changes are
 * collected, then taken as one set and delivered to object receivers first and array receivers
 * after them.
 */
#include "tarnix_core/archive/archive_array.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

#include <algorithm>
#include <exception>

namespace Archive {

namespace {

// slot() returns a reference, so the empty answer needs an object that outlives the call.
const ObjectPtr<ObjectBase> &emptyHandle()
{
    static const ObjectPtr<ObjectBase> empty;
    return empty;
}

// The low 24 bits of a sequence are its counter. applyAdd compares only these, so the top byte may
// differ and the counter may wrap from 0xFFFFFF to 0.
constexpr uint32_t CounterMask = 0x00FFFFFFu;
constexpr uint32_t FirstAddition = 0x01000001u;

} // namespace

// Ids run from 0 to capacity - 1, so a capacity of 0 leaves none to hand out.
ArchiveArray::ArchiveArray(ArrayId arrayId, int32_t capacity) : m_arrayId(arrayId), m_maxId(capacity - 1) {}

ArchiveArray::~ArchiveArray() = default;

uint32_t ArchiveArray::dbId() const
{
    return m_database ? m_database->dbId() : NoId;
}

// INVALID_OBJECT asks for any id; another value asks for exactly that one. Returns false when the
// id cannot be had.
bool ArchiveArray::reserveId(ObjectId &id)
{
    if (id == INVALID_OBJECT) {
        // Fresh ids are preferred until more than the threshold are waiting for reuse, which
        // delays giving a removed object's id to another. Once the fresh ones run out, the free
        // list is used however short it is.
        if (m_freeList.size() <= static_cast<size_t>(m_reuseThreshold) && m_nextFreshId <= m_maxId) {
            id = static_cast<ObjectId>(m_nextFreshId++);
            return true;
        }
        if (m_freeList.empty())
            return false;
        // Releases append at the back, so taking the front reuses the id that has been free
        // longest.
        id = m_freeList.front();
        m_freeList.pop_front();
        return true;
    }
    if (isOccupied(id) || static_cast<int64_t>(id) > m_maxId)
        return false;
    if (static_cast<int64_t>(id) < m_nextFreshId) {
        // An id below the fresh mark that is neither occupied nor free has been reserved already
        // without being stored yet, so it is refused.
        auto found = std::find(m_freeList.begin(), m_freeList.end(), id);
        if (found == m_freeList.end())
            return false;
        m_freeList.erase(found);
        return true;
    }
    // Ids jumped over stay usable. With the next fresh id at 3, reserving 6 puts 3, 4 and 5 on the
    // free list and moves the mark to 7.
    for (int64_t skipped = m_nextFreshId; skipped < static_cast<int64_t>(id); ++skipped)
        m_freeList.push_back(static_cast<ObjectId>(skipped));
    m_nextFreshId = static_cast<int32_t>(id) + 1;
    return true;
}

// Gives back a reserved id that was not used; an id whose slot holds an object is refused by
// exception.
void ArchiveArray::releaseId(ObjectId id)
{
    if (isOccupied(id))
        throw archive_exception(10, id, m_arrayId, dbId());
    m_freeList.push_back(id);
}

// The reference points into m_slots and is valid only until that vector is resized or cleared.
// committed() therefore returns a copy, made while its callers hold the readLock.
const ObjectPtr<ObjectBase> &ArchiveArray::slot(ObjectId id) const
{
    return id < m_slots.size() ? m_slots[id] : emptyHandle();
}

ObjectPtr<ObjectBase> ArchiveArray::committed(ObjectId id) const
{
    return slot(id);
}

ObjectPtr<ObjectBase> ArchiveArray::getObject(ObjectId id) const
{
    if (id == INVALID_OBJECT)
        return ObjectPtr<ObjectBase>();
    Tarnix::SharedRecursiveLock::SharedGuard guard(m_database->readLock());
    return committed(id);
}

ObjectPtr<ObjectBase> ArchiveArray::getLatestObject(ObjectId id) const
{
    if (id == INVALID_OBJECT)
        return ObjectPtr<ObjectBase>();
    // A delivering thread reads what was committed, without the editLock
    // that a committer waiting on another thread may hold.
    if (m_database->isDelivering())
        return getObject(id);
    Tarnix::RecursiveLock::Guard guard(m_database->editLock());
    if (const PendingView *view = pendingView()) {
        auto found = view->find(id);
        // A removal marker must answer with nothing; falling through would bring back the
        // committed object that this transaction has removed.
        if (found != view->end())
            return found->second.isRemovedMarker() ? ObjectPtr<ObjectBase>() : found->second;
    }
    Tarnix::SharedRecursiveLock::SharedGuard read(m_database->readLock());
    return committed(id);
}

// Gives the first valid object after the given id, or an empty handle at the end; INVALID_OBJECT
// starts from 0. The given id need not be occupied, but one past the slots throws. Takes no lock
// itself: the caller holds the readLock.
ObjectPtr<ObjectBase> ArchiveArray::nextCommitted(ObjectId after) const
{
    if (after != INVALID_OBJECT && after >= m_slots.size())
        throw archive_exception(12, after, m_arrayId, dbId());
    const size_t start = after == INVALID_OBJECT ? 0 : static_cast<size_t>(after) + 1;
    for (size_t id = start; id < m_slots.size(); ++id)
        if (m_slots[id].isValid())
            return m_slots[id];
    return ObjectPtr<ObjectBase>();
}

ObjectPtr<ObjectBase> ArchiveArray::nextObject(ObjectId after) const
{
    Tarnix::SharedRecursiveLock::SharedGuard guard(m_database->readLock());
    return nextCommitted(after);
}

// Walks slots and pending view together in id order. With slots 2 and 5 occupied and a view that
// removes 2 and adds 3, a start from INVALID_OBJECT meets the removal of 2, goes on at 3 and
// returns the pending 3, as it comes before 5.
ObjectPtr<ObjectBase> ArchiveArray::nextMerged(ObjectId after, const PendingView &view) const
{
    // A start id past the slots is still valid while the view has an entry at or after it, so that
    // a walk can go on from an object this transaction has added.
    if (after != INVALID_OBJECT && after >= m_slots.size() && view.lower_bound(after) == view.end())
        throw archive_exception(12, after, m_arrayId, dbId());
    // Held in 64 bits so that the step past the largest id cannot wrap round to 0.
    uint64_t id = after == INVALID_OBJECT ? 0 : static_cast<uint64_t>(after) + 1;
    auto pending = view.lower_bound(static_cast<ObjectId>(std::min<uint64_t>(id, INVALID_OBJECT)));
    if (id > INVALID_OBJECT)
        pending = view.end();
    const uint64_t none = UINT64_MAX;
    uint64_t occupied = none;
    bool occupiedKnown = false;
    for (;;) {
        // Searches the slots again only when the slot found earlier lies behind id. Once none was
        // found there can be none later either.
        if (!occupiedKnown || (occupied != none && occupied < id)) {
            occupied = none;
            for (uint64_t s = id; s < m_slots.size(); ++s)
                if (m_slots[s].isValid()) {
                    occupied = s;
                    break;
                }
            occupiedKnown = true;
        }
        // On equal ids the pending entry wins, so an edited object hides its committed version.
        if (pending != view.end() && (occupied == none || pending->first <= occupied)) {
            if (pending->second.isValid())
                return pending->second;
            // A removal in this transaction: skip the id in both views.
            id = static_cast<uint64_t>(pending->first) + 1;
            ++pending;
            continue;
        }
        if (occupied == none)
            return ObjectPtr<ObjectBase>();
        return m_slots[occupied];
    }
}

ObjectPtr<ObjectBase> ArchiveArray::nextLatestObject(ObjectId after) const
{
    if (m_database->isDelivering())
        return nextObject(after);
    Tarnix::RecursiveLock::Guard guard(m_database->editLock());
    const PendingView *view = pendingView();
    Tarnix::SharedRecursiveLock::SharedGuard read(m_database->readLock());
    if (!view)
        return nextCommitted(after);
    return nextMerged(after, *view);
}

// Replaces a slot's handle, growing the slots when needed, and keeps m_count equal to the number
// of valid ones. Occupancy is read before the overwrite because the count depends on both states.
void ArchiveArray::storeObject(ObjectId id, const ObjectPtr<ObjectBase> &handle)
{
    if (id >= m_slots.size())
        m_slots.resize(static_cast<size_t>(id) + 1);
    const bool wasOccupied = m_slots[id].isValid();
    m_slots[id] = handle;
    if (handle.isValid())
        handle->setObjectId(id);
    if (wasOccupied && !handle.isValid())
        --m_count;
    else if (!wasOccupied && handle.isValid())
        ++m_count;
}

// Removes the object but leaves the slot with the sequence and time of its removal; canAdd,
// canRestore and applyAdd later compare with that sequence.
void ArchiveArray::emptySlot(ObjectId id, uint32_t sequence, uint32_t commitTime)
{
    if (id >= m_slots.size())
        m_slots.resize(static_cast<size_t>(id) + 1);
    ObjectPtr<ObjectBase> &target = m_slots[id];
    if (target.isValid())
        --m_count;
    target.resetObject();
    target.setSequence(sequence);
    target.setCommitTime(commitTime);
}

// Id assignment starts over as well: the next fresh id is 0 again.
void ArchiveArray::clearContents()
{
    m_slots.clear();
    m_count = 0;
    m_freeList.clear();
    m_nextFreshId = 0;
    m_modifiedBits.clear();
}

ArchiveArray::PendingView *ArchiveArray::pendingView()
{
    return m_database ? m_database->pendingView(m_arrayId) : nullptr;
}

const ArchiveArray::PendingView *ArchiveArray::pendingView() const
{
    return m_database ? m_database->pendingView(m_arrayId) : nullptr;
}

ArchiveArray::PendingView &ArchiveArray::createPendingView()
{
    return m_database->createPendingView(m_arrayId);
}

void ArchiveArray::dropPendingView()
{
    if (m_database)
        m_database->dropPendingView(m_arrayId);
}

ObjectPtr<ObjectBase> ArchiveArray::editObject(ObjectId id)
{
    return m_database->editObject(m_arrayId, id);
}

void ArchiveArray::requireEditTransaction(ObjectId id) const
{
    if (!m_database->inEditTransaction())
        throw archive_exception(14, id, m_arrayId, dbId());
}

// A slot that does not exist yet accepts only the first addition's sequence; an emptied one needs
// the sequence that follows the number its removal left.
bool ArchiveArray::canAdd(ObjectId id, uint32_t sequence) const
{
    if (id >= m_slots.size())
        return sequence == FirstAddition;
    return !m_slots[id].isValid() && sequenceAfterAdd(m_slots[id].sequence()) == sequence;
}

bool ArchiveArray::canRemove(ObjectId id, uint32_t expected) const
{
    return isOccupied(id) && m_slots[id].sequence() == expected;
}

// The removal left expected + 1 in the slot: an object removed at 5 can be restored with expected
// 5 while the slot still says 6. NoId skips this comparison.
bool ArchiveArray::canRestore(ObjectId id, uint32_t expected) const
{
    return id < m_slots.size() && !m_slots[id].isValid() &&
           (expected == NoId || m_slots[id].sequence() == expected + 1);
}

// Returns the object that the edit replaced, which commitEdit hands out through its last argument.
ObjectPtr<ObjectBase> ArchiveArray::applyEdit(ObjectId id, ObjectPtr<ObjectBase> handle, uint32_t commitTime)
{
    ObjectPtr<ObjectBase> before;
    commitEdit(id, std::move(handle), nullptr, commitTime, &before);
    return before;
}

void ArchiveArray::refuseEdit(ObjectId id) const
{
    throw archive_exception(11, id, m_arrayId, dbId());
}

void ArchiveArray::applyAdd(ObjectId id, ObjectPtr<ObjectBase> handle, uint32_t commitTime)
{
    if (id >= m_slots.size())
        m_slots.resize(static_cast<size_t>(id) + 1);
    if (m_slots[id].isValid())
        throw archive_exception(17, id, m_arrayId, dbId());
    if ((handle.sequence() & CounterMask) != ((m_slots[id].sequence() + 1) & CounterMask))
        throw archive_exception(18, id, m_arrayId, dbId());
    handle.setCommitTime(commitTime);
    // Stored before the next line moves the handle away.
    storeObject(id, handle);
    collect(id, std::move(handle), ObjectPtr<ObjectBase>());
}

ObjectPtr<ObjectBase> ArchiveArray::applyRemove(ObjectId id, uint32_t expected, uint32_t commitTime)
{
    if (!isOccupied(id) || m_slots[id].sequence() != expected)
        throw archive_exception(20, id, m_arrayId, dbId());
    // Copied before the slot is emptied, since both the change record and the caller still need
    // the removed object.
    ObjectPtr<ObjectBase> old = m_slots[id];
    emptySlot(id, expected + 1, commitTime);
    m_freeList.push_back(id);
    collect(id, ObjectPtr<ObjectBase>(), ObjectPtr<ObjectBase>(old));
    return old;
}

void ArchiveArray::applyRestore(ObjectId id, ObjectPtr<ObjectBase> handle, uint32_t commitTime)
{
    if (isOccupied(id))
        throw archive_exception(22, id, m_arrayId, dbId());
    if (!handle.isValid())
        throw archive_exception(23, id, m_arrayId, dbId());
    // The removal used up one number, so the restored object goes one beyond it: removed at 5, the
    // slot says 6 and the object returns with 7.
    handle.setSequence(handle.sequence() + 2);
    handle.setCommitTime(commitTime);
    storeObject(id, handle);
    collect(id, std::move(handle), ObjectPtr<ObjectBase>());
}

// Swapping leaves m_changes empty, so the next changes start a new set and none is handed out
// twice.
ChangeSet ArchiveArray::takeChanges()
{
    ChangeSet taken;
    taken.swap(m_changes);
    return taken;
}

// A receiver that throws does not keep the remaining changes or the array receivers from being
// served. The first exception is kept and rethrown at the end; later ones are dropped. An empty
// set reaches nobody.
void ArchiveArray::deliverChanges(ChangeSet &&changes)
{
    auto shared = std::make_shared<ChangeSet>(std::move(changes));
    const ArrayChangeSignal arraySignal(dbId(), m_arrayId, shared);
    if (shared->empty())
        return;
    std::exception_ptr first;
    {
        // Most changed objects have no receiver: they cost one lookup. Only a
        // receiver could add receivers, so with none at the start there are
        // none to reach.
        Tarnix::RecursiveLock::Guard hold(m_objectTransponders.lock());
        if (m_objectTransponders.hasKeyedMembers())
            for (const ArrayObjectChange &change : *shared) {
                try {
                    m_objectTransponders.broadcastMade(change.objectId, [&] {
                        return ObjectChangeSignal(dbId(), m_arrayId, change.objectId, change.newObject,
                                                  change.oldObject);
                    });
                } catch (...) {
                    if (!first)
                        first = std::current_exception();
                }
            }
    }
    try {
        m_arrayTransponders.broadcast(arraySignal);
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace Archive
