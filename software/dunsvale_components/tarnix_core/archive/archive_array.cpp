#include "tarnix_core/archive/archive_array.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/util/thread.h"

#include <algorithm>

namespace Archive {

namespace {

const ObjectPtr<ObjectBase> &emptyHandle()
{
    static const ObjectPtr<ObjectBase> empty;
    return empty;
}

} // namespace

ArchiveArray::ArchiveArray(ArrayId arrayId, int32_t capacity) : m_arrayId(arrayId), m_maxId(capacity - 1) {}

ArchiveArray::~ArchiveArray() = default;

uint32_t ArchiveArray::dbId() const
{
    return m_database ? m_database->dbId() : NoId;
}

bool ArchiveArray::reserveId(ObjectId &id)
{
    if (id == INVALID_OBJECT) {
        if (m_freeList.size() <= static_cast<size_t>(m_reuseThreshold) && m_nextFreshId <= m_maxId) {
            id = static_cast<ObjectId>(m_nextFreshId++);
            return true;
        }
        if (m_freeList.empty())
            return false;
        id = m_freeList.front();
        m_freeList.pop_front();
        return true;
    }
    if (isOccupied(id) || static_cast<int64_t>(id) > m_maxId)
        return false;
    if (static_cast<int64_t>(id) < m_nextFreshId) {
        auto found = std::find(m_freeList.begin(), m_freeList.end(), id);
        if (found == m_freeList.end())
            return false;
        m_freeList.erase(found);
        return true;
    }
    for (int64_t skipped = m_nextFreshId; skipped < static_cast<int64_t>(id); ++skipped)
        m_freeList.push_back(static_cast<ObjectId>(skipped));
    m_nextFreshId = static_cast<int32_t>(id) + 1;
    return true;
}

void ArchiveArray::releaseId(ObjectId id)
{
    if (isOccupied(id))
        throw archive_exception(10, id, m_arrayId, dbId());
    m_freeList.push_back(id);
}

const ObjectPtr<ObjectBase> &ArchiveArray::slot(ObjectId id) const
{
    return id < m_slots.size() ? m_slots[id] : emptyHandle();
}

bool ArchiveArray::isOccupied(ObjectId id) const
{
    return id < m_slots.size() && m_slots[id].isValid();
}

ObjectPtr<ObjectBase> ArchiveArray::committed(ObjectId id) const
{
    return slot(id);
}

ObjectPtr<ObjectBase> ArchiveArray::getObject(ObjectId id) const
{
    if (id == INVALID_OBJECT)
        return ObjectPtr<ObjectBase>();
    Tarnix::RecursiveLock::Guard guard(m_database->readLock());
    return committed(id);
}

ObjectPtr<ObjectBase> ArchiveArray::getLatestObject(ObjectId id) const
{
    if (id == INVALID_OBJECT)
        return ObjectPtr<ObjectBase>();
    Tarnix::RecursiveLock::Guard guard(m_database->editLock());
    if (const PendingView *view = pendingView()) {
        auto found = view->find(id);
        if (found != view->end())
            return found->second.isRemovedMarker() ? ObjectPtr<ObjectBase>() : found->second;
    }
    Tarnix::RecursiveLock::Guard read(m_database->readLock());
    return committed(id);
}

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
    Tarnix::RecursiveLock::Guard guard(m_database->readLock());
    return nextCommitted(after);
}

ObjectPtr<ObjectBase> ArchiveArray::nextMerged(ObjectId after, const PendingView &view) const
{
    if (after != INVALID_OBJECT && after >= m_slots.size() && view.lower_bound(after) == view.end())
        throw archive_exception(12, after, m_arrayId, dbId());
    uint64_t id = after == INVALID_OBJECT ? 0 : static_cast<uint64_t>(after) + 1;
    auto pending = view.lower_bound(static_cast<ObjectId>(std::min<uint64_t>(id, INVALID_OBJECT)));
    if (id > INVALID_OBJECT)
        pending = view.end();
    const uint64_t none = UINT64_MAX;
    uint64_t occupied = none;
    bool occupiedKnown = false;
    for (;;) {
        if (!occupiedKnown || (occupied != none && occupied < id)) {
            occupied = none;
            for (uint64_t s = id; s < m_slots.size(); ++s)
                if (m_slots[s].isValid()) {
                    occupied = s;
                    break;
                }
            occupiedKnown = true;
        }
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
    Tarnix::RecursiveLock::Guard guard(m_database->editLock());
    const PendingView *view = pendingView();
    Tarnix::RecursiveLock::Guard read(m_database->readLock());
    if (!view)
        return nextCommitted(after);
    return nextMerged(after, *view);
}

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
    std::lock_guard<std::mutex> guard(m_pendingViewsMutex);
    auto found = m_pendingViews.find(Tarnix::currentThreadId());
    return found != m_pendingViews.end() ? &found->second : nullptr;
}

const ArchiveArray::PendingView *ArchiveArray::pendingView() const
{
    std::lock_guard<std::mutex> guard(m_pendingViewsMutex);
    auto found = m_pendingViews.find(Tarnix::currentThreadId());
    return found != m_pendingViews.end() ? &found->second : nullptr;
}

ArchiveArray::PendingView &ArchiveArray::createPendingView()
{
    std::lock_guard<std::mutex> guard(m_pendingViewsMutex);
    return m_pendingViews[Tarnix::currentThreadId()];
}

void ArchiveArray::dropPendingView()
{
    std::lock_guard<std::mutex> guard(m_pendingViewsMutex);
    m_pendingViews.erase(Tarnix::currentThreadId());
}

} // namespace Archive
