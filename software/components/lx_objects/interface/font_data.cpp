/*
 * Loads and saves a font as its id, family, size, style and options, followed by the glyphs inside
 * a BitmapFont tag; reading adapts to the stream's version, while writing has one layout.
 */
#include "lx_objects/interface/font_data.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

constexpr quint16 OPTIONS_VERSION = 137;
constexpr quint16 TAGGED_ID_VERSION = 300;

} // namespace

void FontData::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= TAGGED_ID_VERSION) {
        id.readTagged(in);
    } else {
        // The old form stores the name before the number, the reverse of the constructor's
        // arguments, so both are read into variables first.
        const QString name = readStreamValue<QString>(in);
        const quint32 number = readStreamValue<quint32>(in);
        id = UserObjectId(number, name);
    }
    in >> family >> size >> style;
    options = v >= OPTIONS_VERSION ? readStreamValue<quint8>(in) : 1;
    in.beginTag(BitmapFont::TYPE_CODE);
    glyphs.read(in);
    in.endTag(BitmapFont::TYPE_CODE);
}

void FontData::write(OutStream &out) const
{
    id.writeTagged(out);
    out << family << size << style << options;
    out.beginTag(BitmapFont::TYPE_CODE, true);
    glyphs.write(out);
    out.endTag(BitmapFont::TYPE_CODE);
}
