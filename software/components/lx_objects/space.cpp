/*
 * Streams a space with its outline as a counted, tagged list of points, and walks up the parent
 * ids to test ancestry.
 */
#include "lx_objects/space.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <set>

namespace {
using ModelStreams::VECTOR_TAG;
} // namespace

void Space::read(InStream &in)
{
    id.readTagged(in);
    in >> colour;
    location.read(in);
    outline.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "space outline");
    // Sized once and then filled in place, so no points of an earlier outline remain.
    outline.resize(int(count));
    for (QPointF &point : outline)
        in >> point;
    in.endTag(VECTOR_TAG);
    in >> type >> pixelMatrixId;
}

void Space::write(OutStream &out) const
{
    id.writeTagged(out);
    out << colour;
    location.write(out);
    out.beginTag(VECTOR_TAG, true);
    out << quint32(outline.size());
    for (const QPointF &point : outline)
        out << point;
    out.endTag(VECTOR_TAG);
    out << type << pixelMatrixId;
}

bool Space::isBelow(quint32 target, quint32 dbId) const
{
    // Starting with its own id ends the walk when a cycle returns here: with 1 inside 2 and 2
    // inside 1, space 1 visits 2 and stops. A space is thus never below itself.
    std::set<quint32> visited{objectId()};
    quint32 parent = location.spaceId;
    while (parent != 0xFFFFFFFF && visited.insert(parent).second) {
        if (parent == target)
            return true;
        const auto record = Archive::getObject<Space>(parent, dbId);
        if (!record)
            return false;
        parent = record->location.spaceId;
    }
    return false;
}
