/*
 * Streams the three ids with dbId last, although it comes first in memory, so both functions must
 * keep the same order.
 */
#include "tarnix_core/archive/object_tag.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

static_assert(sizeof(Archive::ObjectTag) == 12, "ObjectTag is a 12-byte record");

namespace Archive {

void ObjectTag::stream(InStream &stream)
{
    stream >> arrayId >> objectId >> dbId;
}

void ObjectTag::stream(OutStream &stream) const
{
    stream << arrayId << objectId << dbId;
}

} // namespace Archive
