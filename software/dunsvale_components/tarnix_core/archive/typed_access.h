#pragma once

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

namespace Archive {

// The array that holds a persistent class: each class the application reads
// through the typed operations specialises this with its ArrayId, e.g.
//   template <> struct ArrayOf<Fixture> { static constexpr ArrayId value = 2; };
template <class T> struct ArrayOf;

template <class T> ObjectPtr<T> getObject(ObjectId objectId, uint32_t dbId)
{
    return ObjectPtr<T>(getObject(ArrayOf<T>::value, objectId, dbId));
}

// As getObject, but an id the array cannot hold or a database that is gone
// reads as no object: for readers that treat stale ids as absent.
template <class T> ObjectPtr<T> findObject(ObjectId objectId, uint32_t dbId)
{
    try {
        return getObject<T>(objectId, dbId);
    } catch (const archive_exception &) {
        return {};
    }
}

template <class T> ObjectPtr<T> getLatestObject(ObjectId objectId, uint32_t dbId)
{
    return ObjectPtr<T>(getLatestObject(ArrayOf<T>::value, objectId, dbId));
}

template <class T> ObjectIterator<T> objects(uint32_t dbId)
{
    return ObjectIterator<T>(objects(ArrayOf<T>::value, dbId));
}

// The class is tested on the latest view first: the untyped edit would
// otherwise enter a writable copy of another class's object in the
// transaction, and the commit would store it as changed.
template <class T> ObjectPtr<T> editObject(ObjectId objectId, uint32_t dbId)
{
    const ObjectPtr<ObjectBase> latest = getLatestObject(ArrayOf<T>::value, objectId, dbId);
    if (latest.isValid() && !dynamic_cast<const T *>(latest.get())) {
        ObjectPtr<T> none;
        none.setSequence(latest.sequence());
        none.setCommitTime(latest.commitTime());
        return none;
    }
    return ObjectPtr<T>(editObject(ArrayOf<T>::value, objectId, dbId));
}

template <class T> EditIterator<T> editObjects(uint32_t dbId)
{
    return EditIterator<T>(editObjects(ArrayOf<T>::value, dbId));
}

// A new T in its default state, added under the next free id.
template <class T> ObjectPtr<T> addNewObject(uint32_t dbId)
{
    ObjectPtr<ObjectBase> object(static_cast<ObjectBase *>(new T), 0, 0);
    ObjectId id = INVALID_OBJECT;
    addObject(ArrayOf<T>::value, id, object, dbId);
    return ObjectPtr<T>(object);
}

} // namespace Archive
