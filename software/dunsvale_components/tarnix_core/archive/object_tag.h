#pragma once

#include "tarnix_core/archive/object_base.h"

namespace Archive {

// The address of one object anywhere: a plain 12-byte record.
struct ObjectTag
{
    static constexpr uint32_t TypeCode = 55;
    static uint32_t typeCode() { return TypeCode; }

    uint32_t dbId = NoId;
    ArrayId arrayId = NoId;
    ObjectId objectId = INVALID_OBJECT;

    // Streamed as ArrayId, ObjectId, dbId; callers frame it in tag 55.
    void stream(InStream &stream);
    void stream(OutStream &stream) const;

    bool operator==(const ObjectTag &other) const
    {
        return dbId == other.dbId && arrayId == other.arrayId && objectId == other.objectId;
    }
    bool operator!=(const ObjectTag &other) const { return !(*this == other); }
};

} // namespace Archive

// Callers outside the archive name the record without its namespace.
using Archive::ObjectTag;
