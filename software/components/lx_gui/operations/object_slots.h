#pragma once

// Adding, taking for change and removing objects of the calling thread's edit
// by id, for the project operations.

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

namespace VastelOperations {

// Adds the object under the id (INVALID_OBJECT: the next free one), which
// comes back in id, and answers it writable.
template <class T> Archive::ObjectPtr<T> addProjectObject(Archive::ArrayId array, T *object, Archive::ObjectId &id)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::addObject(array, id, handle, 0);
    return Archive::ObjectPtr<T>(Archive::Database::find(0).editObject(array, id));
}

// The object for change; null when the array holds no T at the id (an
// untyped edit of another class would be stored as changed).
template <class T> Archive::ObjectPtr<T> editProjectObject(Archive::ArrayId array, Archive::ObjectId id)
{
    if (!Archive::ObjectPtr<T>(Archive::getLatestObject(array, id, 0)))
        return Archive::ObjectPtr<T>();
    return Archive::ObjectPtr<T>(Archive::Database::find(0).editObject(array, id));
}

// Removes the object of the latest view and answers it; null when there is none.
template <class T> Archive::ObjectPtr<T> removeProjectObject(Archive::ArrayId array, Archive::ObjectId id)
{
    const Archive::ObjectPtr<Archive::ObjectBase> latest = Archive::getLatestObject(array, id, 0);
    Archive::ObjectPtr<T> typed(latest);
    if (typed)
        Archive::removeObject(array, latest, 0);
    return typed;
}

} // namespace VastelOperations
