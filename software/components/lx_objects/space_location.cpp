/*
 * Streams the space id and then the position. The tagged read and write wrap the untagged pair, so
 * the field order is set there alone.
 */
#include "lx_objects/space_location.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void SpaceLocation::stream(InStream &in)
{
    in >> spaceId >> position;
}

void SpaceLocation::stream(OutStream &out) const
{
    out << spaceId << position;
}

void SpaceLocation::read(InStream &in)
{
    in.beginTag(TYPE_CODE);
    stream(in);
    in.endTag(TYPE_CODE);
}

void SpaceLocation::write(OutStream &out) const
{
    out.beginTag(TYPE_CODE, false);
    stream(out);
    out.endTag(TYPE_CODE);
}
