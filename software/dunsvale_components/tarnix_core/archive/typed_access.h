#pragma once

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

template <class T> ObjectPtr<T> getLatestObject(ObjectId objectId, uint32_t dbId)
{
    return ObjectPtr<T>(getLatestObject(ArrayOf<T>::value, objectId, dbId));
}

template <class T> ObjectIterator<T> objects(uint32_t dbId)
{
    return ObjectIterator<T>(objects(ArrayOf<T>::value, dbId));
}

} // namespace Archive
