#pragma once

// Reads of the current project database for the engine's pieces. A missing
// database or array reads as a missing object: the engine plays what it can.

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ProjectReads {

template <class T> Archive::ObjectPtr<T> object(uint32_t id)
{
    try {
        return Archive::getObject<T>(id, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Every object of T's array, in ascending ObjectId order.
template <class T> std::vector<Archive::ObjectPtr<T>> all()
{
    std::vector<Archive::ObjectPtr<T>> found;
    try {
        Archive::ObjectIterator<T> it = Archive::objects<T>(0);
        while (it.next())
            found.push_back(it.current());
    } catch (const Archive::archive_exception &) {
        return {};
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a->objectId() < b->objectId(); });
    return found;
}

} // namespace ProjectReads
