#include "lx_objects/interface/theme.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::VECTOR_TAG;

constexpr quint16 ENTRY_LIST_VERSION = 355;
constexpr quint16 IDENTITY_ONLY_VERSION = 372;

} // namespace

void Theme::read(InStream &in)
{
    const quint16 v = in.version();
    in >> uuid >> revision;
    if (v >= IDENTITY_ONLY_VERSION)
        return;
    readStreamValue<QString>(in);
    if (v < ENTRY_LIST_VERSION) {
        readStreamValue<QStringList>(in);
        readStreamValue<QString>(in);
        return;
    }
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "theme entries");
    for (quint32 i = 0; i < count; ++i) {
        in.beginTag(ThemeLegacyEntry::TYPE_CODE);
        readStreamValue<QString>(in);
        readStreamValue<quint8>(in);
        in.endTag(ThemeLegacyEntry::TYPE_CODE);
    }
    in.endTag(VECTOR_TAG);
    readStreamValue<quint8>(in);
}

void Theme::write(OutStream &out) const
{
    out << uuid << revision;
}
