/*
 * Streams a preset as name, detail and a tagged parameter section, in the same order for reading
 * and writing.
 */
#include "lx_objects/custom_preset.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

constexpr quint16 FIRST_VERSION_WITHOUT_BYTES = 70;

} // namespace

void CustomPreset::read(InStream &in)
{
    in >> name >> detail;
    // Older streams hold a byte array here. It is read and dropped so that the tag after it lines
    // up.
    if (in.version() < FIRST_VERSION_WITHOUT_BYTES)
        readStreamValue<QByteArray>(in);
    in.beginTag(CustomPresetMap::PRESET_TAG);
    parameters.read(in);
    in.endTag(CustomPresetMap::PRESET_TAG);
}

void CustomPreset::write(OutStream &out) const
{
    out << name << detail;
    out.beginTag(CustomPresetMap::PRESET_TAG, true);
    parameters.write(out);
    out.endTag(CustomPresetMap::PRESET_TAG);
}
