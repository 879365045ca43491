/*
 * Streams a layout as its user id, its canvas framed by the canvas type's own tag, and the id of
 * its space. Reading accepts older forms; writing produces the newest.
 */
#include "lx_objects/layout.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void Layout::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        id.readTagged(in);
    } else {
        quint32 number = 0;
        QString name;
        in >> number >> name;
        id = UserObjectId(number, name);
    }
    in.beginTag(LayoutProperties::TYPE_CODE);
    canvas.read(in);
    in.endTag(LayoutProperties::TYPE_CODE);
    // Reset first, so an object that is read again from a stream before version 300 does not keep
    // its former space.
    spaceId = 0xFFFFFFFF;
    if (v >= 300)
        in >> spaceId;
}

void Layout::write(OutStream &out) const
{
    id.writeTagged(out);
    out.beginTag(LayoutProperties::TYPE_CODE, true);
    canvas.write(out);
    out.endTag(LayoutProperties::TYPE_CODE);
    out << spaceId;
}
