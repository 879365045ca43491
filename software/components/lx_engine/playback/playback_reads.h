#pragma once

// Reads of the committed view for the engine's building steps: a missing
// database or array reads like an empty slot, so the engine plays what it
// can.

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <cstdint>

namespace PlaybackReads {

template <class T> Archive::ObjectPtr<T> read(uint32_t objectId)
{
    try {
        return Archive::getObject<T>(objectId, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

template <class T, class F> void forEach(F &&visit)
{
    try {
        Archive::ObjectIterator<T> it = Archive::objects<T>(0);
        while (it.next())
            visit(*it.current());
    } catch (const Archive::archive_exception &) {
    }
}

} // namespace PlaybackReads
