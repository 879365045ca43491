/*
 * Packs the six fields into the low 48 bits of one integer and back, and streams them in the same
 * order; equality compares the packed form, mask included.
 */
#include "tarnix_core/util/rgb_data.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

quint64 RGBData::packed() const
{
    // Widened before shifting, since shifts by 32 and 40 would not fit an int.
    return quint64(red) | quint64(green) << 8 | quint64(blue) << 16 | quint64(alpha) << 24 |
           quint64(temperature) << 32 | quint64(mask) << 40;
}

RGBData RGBData::unpacked(quint64 bits)
{
    RGBData c;
    c.red = quint8(bits);
    c.green = quint8(bits >> 8);
    c.blue = quint8(bits >> 16);
    c.alpha = quint8(bits >> 24);
    c.temperature = quint8(bits >> 32);
    c.mask = quint8(bits >> 40);
    return c;
}

void RGBData::read(InStream &in)
{
    in >> red >> green >> blue >> alpha >> temperature >> mask;
    // Older streams kept a single colour flag in the mask byte.
    if (in.version() < 103)
        mask = mask == 1 ? 31 : 0;
}

void RGBData::write(OutStream &out) const
{
    out << red << green << blue << alpha << temperature << mask;
}
