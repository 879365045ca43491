#pragma once

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/node_pool.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Archive {

// What all handles share: the reserved addresses and the marker of an object
// removed inside the calling thread's pending edits.
class PointerBase
{
public:
    // The marker's shared count deletes nothing.
    struct CustomDeleter
    {
        void operator()(const void *) const {}
    };

    static constexpr uintptr_t RemovedMarker = 1;

    // Addresses 0, 1 and 2 are no object.
    static bool holdsObject(const void *address) { return reinterpret_cast<uintptr_t>(address) > 2; }
    static bool isRemovedMarker(const void *address)
    {
        return reinterpret_cast<uintptr_t>(address) == RemovedMarker;
    }
};

// The shared handle of a stored object with its slot's sequence word
// (24-bit change count, 8-bit generation) and commit time.
template <class T> class ObjectPtr : public PointerBase
{
public:
    using element_type = T;

    ObjectPtr() = default;
    ObjectPtr(const ObjectPtr &) = default;
    ObjectPtr(ObjectPtr &&) noexcept = default;
    ObjectPtr &operator=(const ObjectPtr &) = default;
    ObjectPtr &operator=(ObjectPtr &&) noexcept = default;

    // Takes ownership of a new object; the object is destroyed if the shared
    // count cannot be made. Counts come from the thread's node cache: every
    // commit frees one per replaced object.
    ObjectPtr(T *object, uint32_t sequence, uint32_t commitTime)
        : m_object(object, std::default_delete<T>(), Tarnix::NodeAllocator<void *>()), m_sequence(sequence),
          m_commitTime(commitTime)
    {}

    // Typed conversion: keeps the object when it is a T (or the removed
    // marker), else empty; sequence and commit time are always copied.
    template <class U, class = std::enable_if_t<!std::is_same<U, T>::value>>
    ObjectPtr(const ObjectPtr<U> &source)
        : m_object(convert(source.shared())), m_sequence(source.sequence()), m_commitTime(source.commitTime())
    {}

    template <class U, class = std::enable_if_t<!std::is_same<U, T>::value>>
    ObjectPtr &operator=(const ObjectPtr<U> &source)
    {
        m_object = convert(source.shared());
        m_sequence = source.sequence();
        m_commitTime = source.commitTime();
        return *this;
    }

    // The marker for an object removed in the calling thread's pending edits.
    static ObjectPtr removedMarker(uint32_t sequence = 0, uint32_t commitTime = 0)
    {
        ObjectPtr marker;
        marker.m_object = std::shared_ptr<T>(reinterpret_cast<T *>(RemovedMarker), CustomDeleter());
        marker.m_sequence = sequence;
        marker.m_commitTime = commitTime;
        return marker;
    }

    bool isValid() const { return holdsObject(m_object.get()); }
    explicit operator bool() const { return isValid(); }
    bool isRemovedMarker() const { return PointerBase::isRemovedMarker(m_object.get()); }

    T *get() const { return isValid() ? m_object.get() : nullptr; }
    T *object() const { return get(); }
    T *operator->() const { return m_object.get(); }
    T &operator*() const { return *m_object; }
    const std::shared_ptr<T> &shared() const { return m_object; }
    long useCount() const { return m_object.use_count(); }

    uint32_t sequence() const { return m_sequence; }
    uint32_t commitTime() const { return m_commitTime; }
    void setSequence(uint32_t sequence) { m_sequence = sequence; }
    void setCommitTime(uint32_t commitTime) { m_commitTime = commitTime; }
    // Drops the object, keeps sequence and commit time (an emptied slot).
    void resetObject() { m_object.reset(); }

private:
    template <class U> static std::shared_ptr<T> convert(const std::shared_ptr<U> &source)
    {
        U *address = source.get();
        if (holdsObject(address)) {
            if (T *typed = dynamic_cast<T *>(address))
                return std::shared_ptr<T>(source, typed);
            return std::shared_ptr<T>();
        }
        if (PointerBase::isRemovedMarker(address))
            return std::shared_ptr<T>(source, reinterpret_cast<T *>(RemovedMarker));
        return std::shared_ptr<T>();
    }

    std::shared_ptr<T> m_object;
    uint32_t m_sequence = 0;
    uint32_t m_commitTime = 0;
};

// The read-only form of the same handle.
template <class T> using ConstObjectPtr = ObjectPtr<const T>;

} // namespace Archive
