#pragma once

#include "tarnix_core/archive/archive_array.h"
#include "tarnix_core/archive/object_ptr.h"

#include <type_traits>

namespace Archive {

// The first object after the given one (from the start when it is empty)
// that is a T; empty at the end of the array.
template <class T, class U>
ObjectPtr<T> nextOfClass(const ArchiveArray &array, const ObjectPtr<U> &from, bool latestView)
{
    ObjectPtr<ObjectBase> position(from);
    do {
        const ObjectId after = position.isValid() ? position->objectId() : INVALID_OBJECT;
        position = latestView ? array.nextLatestObject(after) : array.nextObject(after);
    } while (position.isValid() && !dynamic_cast<const T *>(position.get()));
    return ObjectPtr<T>(position);
}

// A read cursor over one array: the committed view, or with the view flag
// the calling thread's latest view. It starts before the first object and
// skips objects that are not a T.
template <class T> class ObjectIterator
{
public:
    ObjectIterator(ArchiveArray &array, bool latestView) : m_array(&array), m_latest(latestView) {}

    template <class U, class = std::enable_if_t<!std::is_same<U, T>::value>>
    ObjectIterator(const ObjectIterator<U> &source)
        : m_current(source.current()), m_array(&source.array()), m_latest(source.latestView())
    {}

    // True when the cursor now stands on the next T; past the end the
    // current handle is empty and the next call starts from the first object.
    bool next()
    {
        m_current = nextOfClass<T>(*m_array, m_current, m_latest);
        return m_current.isValid();
    }

    const ObjectPtr<T> &current() const { return m_current; }
    const ObjectPtr<T> &operator*() const { return m_current; }
    T *operator->() const { return m_current.get(); }
    ArchiveArray &array() const { return *m_array; }
    bool latestView() const { return m_latest; }

private:
    ObjectPtr<T> m_current;
    ArchiveArray *m_array;
    bool m_latest;
};

// An edit cursor: walks the calling thread's latest view; the caller takes
// the writable copy of the current object through the cursor's array.
template <class T> class EditIterator
{
public:
    explicit EditIterator(ArchiveArray &array) : m_array(&array) {}

    template <class U, class = std::enable_if_t<!std::is_same<U, T>::value>>
    EditIterator(const EditIterator<U> &source) : m_current(source.current()), m_array(&source.array())
    {}

    // Raises 14 when it finds an object and the thread has no transaction.
    bool next()
    {
        m_current = nextOfClass<T>(*m_array, m_current, true);
        if (m_current.isValid())
            m_array->requireEditTransaction(m_current->objectId());
        return m_current.isValid();
    }

    const ObjectPtr<T> &current() const { return m_current; }
    const ObjectPtr<T> &operator*() const { return m_current; }
    T *operator->() const { return m_current.get(); }
    ArchiveArray &array() const { return *m_array; }

private:
    ObjectPtr<T> m_current;
    ArchiveArray *m_array;
};

} // namespace Archive
