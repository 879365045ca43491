#pragma once

#include "tarnix_core/archive/object_base.h"

// A clone copies every field but belongs to no array yet.
template <class T> T *cloneWithoutId(const T &object)
{
    T *copy = new T(object);
    copy->setObjectId(Archive::INVALID_OBJECT);
    return copy;
}
