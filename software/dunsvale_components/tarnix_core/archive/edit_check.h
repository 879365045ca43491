#pragma once

// Whether an edit can take an object: a class that makes no copy of itself
// (a plain base class read from a file) is read but never changed, and its
// edit answers no object.

#include "tarnix_core/archive/typed_access.h"

#include <memory>

namespace Archive {

inline bool canEditObject(const ObjectBase &object)
{
    return std::unique_ptr<ObjectBase>(object.clone()) != nullptr;
}

template <class T> bool canEditObject(ObjectId objectId, uint32_t dbId)
{
    const ObjectPtr<T> latest = getLatestObject<T>(objectId, dbId);
    return latest.isValid() && canEditObject(*latest);
}

} // namespace Archive
