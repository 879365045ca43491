#include "lx_objects/space.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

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
