/*
 * Streams one placement and scales up old ones while reading, so other code sees a single unit;
 * writing stores the current layout alone.
 */
#include "lx_objects/fixture_instance.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void FixtureInstance::read(InStream &in)
{
    const quint16 v = in.version();
    in >> fixture;
    if (v >= 300) {
        location.read(in);
    } else {
        // Early plans were drawn at a tenth of the current scale.
        in >> location.spaceId;
        const QPoint stored = readStreamValue<QPoint>(in);
        location.position = QPointF(10.0 * stored.x(), 10.0 * stored.y());
    }
    in >> angle >> width >> height;
    // The size grows with the position: 3 becomes 30. Stored values up to 6553 still fit 16 bits
    // afterwards.
    if (v < 300) {
        width = quint16(width * 10);
        height = quint16(height * 10);
    }
    in >> shape >> flag >> reference >> text;
}

void FixtureInstance::write(OutStream &out) const
{
    out << fixture;
    location.write(out);
    out << angle << width << height << shape << flag << reference << text;
}
