#include "lx_objects/layout.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void Layout::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        in.beginTag(UserObjectId::TYPE_CODE);
        id.stream(in);
        in.endTag(UserObjectId::TYPE_CODE);
    } else {
        quint32 number = 0;
        QString name;
        in >> number >> name;
        id = UserObjectId(number, name);
    }
    in.beginTag(LayoutProperties::TYPE_CODE);
    canvas.read(in);
    in.endTag(LayoutProperties::TYPE_CODE);
    spaceId = 0xFFFFFFFF;
    if (v >= 300)
        in >> spaceId;
}

void Layout::write(OutStream &out) const
{
    out.beginTag(UserObjectId::TYPE_CODE, false);
    id.stream(out);
    out.endTag(UserObjectId::TYPE_CODE);
    out.beginTag(LayoutProperties::TYPE_CODE, true);
    canvas.write(out);
    out.endTag(LayoutProperties::TYPE_CODE);
    out << spaceId;
}
