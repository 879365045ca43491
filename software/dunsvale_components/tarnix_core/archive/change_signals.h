#pragma once

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/node_pool.h"
#include "tarnix_core/util/transponder_set.h"

#include <QMetaType>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <deque>
#include <utility>

namespace Archive {

// One changed object of one commit: the version now stored (empty when it
// was removed) and the version before (empty when it was added or restored).
struct ArrayObjectChange
{
    ArrayObjectChange() = default;
    template <class New = ObjectPtr<ObjectBase>, class Old = ObjectPtr<ObjectBase>>
    ArrayObjectChange(ObjectId objectId, New &&newObject, Old &&oldObject)
        : objectId(objectId), newObject(std::forward<New>(newObject)), oldObject(std::forward<Old>(oldObject))
    {}

    ObjectId objectId = INVALID_OBJECT;
    ObjectPtr<ObjectBase> newObject;
    ObjectPtr<ObjectBase> oldObject;

    bool operator<(const ArrayObjectChange &other) const { return objectId < other.objectId; }
};

// Blocks of up to 512 bytes from the thread's cache, as the short blocks
// of a deque are: a commit's change set is built and freed in one go, and the
// general allocator would hand such runs back to the system each time. The
// deque's map of a few thousand changes comes from a cache of its own: freed
// to the general allocator, it would make that sweep all its small freed
// blocks on every commit.
template <class T> struct ChangeBlockAllocator
{
    using value_type = T;
    static constexpr std::size_t CachedBytes = 512;
    static constexpr std::size_t CachedMapBytes = 8192;
    // Maps are one per change set: a few are enough.
    static constexpr std::size_t CachedMaps = 32;

    ChangeBlockAllocator() noexcept = default;
    template <class U> ChangeBlockAllocator(const ChangeBlockAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n * sizeof(T) <= CachedBytes)
            return static_cast<T *>(Tarnix::NodeCache<CachedBytes>::take());
        if (n * sizeof(T) <= CachedMapBytes)
            return static_cast<T *>(Tarnix::NodeCache<CachedMapBytes, CachedMaps>::take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) <= CachedBytes)
            Tarnix::NodeCache<CachedBytes>::give(p);
        else if (n * sizeof(T) <= CachedMapBytes)
            Tarnix::NodeCache<CachedMapBytes, CachedMaps>::give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const ChangeBlockAllocator<U> &) const noexcept { return true; }
    template <class U> bool operator!=(const ChangeBlockAllocator<U> &) const noexcept { return false; }
};

// At most one element per id, in id order, read like a set. A commit appends
// in id order, so the elements are kept in order in short blocks rather than
// a node each.
class ChangeSet
{
public:
    using value_type = ArrayObjectChange;
    using Storage = std::deque<ArrayObjectChange, ChangeBlockAllocator<ArrayObjectChange>>;
    using const_iterator = Storage::const_iterator;
    using iterator = const_iterator;

    ChangeSet() = default;
    ChangeSet(std::initializer_list<ArrayObjectChange> changes);

    const_iterator begin() const { return m_changes.begin(); }
    const_iterator end() const { return m_changes.end(); }
    std::size_t size() const { return m_changes.size(); }
    bool empty() const { return m_changes.empty(); }
    void clear() { m_changes.clear(); }
    void swap(ChangeSet &other) noexcept { m_changes.swap(other.m_changes); }

    const_iterator find(ObjectId id) const;
    const_iterator find(const ArrayObjectChange &change) const { return find(change.objectId); }
    std::size_t count(const ArrayObjectChange &change) const { return find(change) != end() ? 1 : 0; }
    // An element whose id is there already is not inserted (as in a set);
    // the hint is only a hint.
    std::pair<const_iterator, bool> insert(ArrayObjectChange change);
    const_iterator insert(const_iterator hint, ArrayObjectChange change)
    {
        // The commit's case: each id above the last.
        if (hint == end() && (m_changes.empty() || m_changes.back().objectId < change.objectId)) {
            m_changes.push_back(std::move(change));
            return m_changes.end() - 1;
        }
        return insert(std::move(change)).first;
    }
    template <class... Args> const_iterator emplace_hint(const_iterator hint, Args &&...args)
    {
        return insert(hint, ArrayObjectChange{std::forward<Args>(args)...});
    }
    const_iterator erase(const_iterator position);
    // The commit's case, an id above the last, made in place; false, with
    // nothing taken from the handles, for any other id.
    bool appendInOrder(ObjectId id, ObjectPtr<ObjectBase> &&newObject, ObjectPtr<ObjectBase> &&oldObject)
    {
        if (!m_changes.empty() && !(m_changes.back().objectId < id))
            return false;
        m_changes.emplace_back(id, std::move(newObject), std::move(oldObject));
        return true;
    }

private:
    Storage m_changes;
};

// Every copy shares the one change set of its array and commit.
struct ArrayChangeSignal : Transponder::Signal
{
    ArrayChangeSignal() = default;
    ArrayChangeSignal(uint32_t dbId, ArrayId arrayId, std::shared_ptr<const ChangeSet> changes)
        : dbId(dbId), arrayId(arrayId), changes(std::move(changes))
    {}

    uint32_t dbId = NoId;
    ArrayId arrayId = NoId;
    std::shared_ptr<const ChangeSet> changes;
};

struct ObjectChangeSignal : Transponder::Signal
{
    ObjectChangeSignal() = default;
    ObjectChangeSignal(uint32_t dbId, ArrayId arrayId, ObjectId objectId, ObjectPtr<ObjectBase> newObject,
                       ObjectPtr<ObjectBase> oldObject)
        : dbId(dbId), arrayId(arrayId), objectId(objectId), newObject(std::move(newObject)),
          oldObject(std::move(oldObject))
    {}

    uint32_t dbId = NoId;
    ArrayId arrayId = NoId;
    ObjectId objectId = INVALID_OBJECT;
    ObjectPtr<ObjectBase> newObject;
    ObjectPtr<ObjectBase> oldObject;
};

// Merges the later changes into the earlier ones so that the result spans
// both periods; an object added and then removed leaves no trace.
void mergeChanges(ChangeSet &earlier, const ChangeSet &later);

} // namespace Archive

Q_DECLARE_METATYPE(Archive::ArrayChangeSignal)
Q_DECLARE_METATYPE(Archive::ObjectChangeSignal)
