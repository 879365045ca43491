/*
 * Holds the channel levels of a DALI element, resolves them to output values and converts them
 * from several stream layouts. Reading fills the level map by version, then takes the option byte
 * and the colour flag, which come after the levels in each layout. Writing produces the newest
 * layout alone.
 */
#include "lx_objects/programming/dali_el.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
constexpr quint32 LEVEL_TAG = 408;
} // namespace

quint8 DaliEl::level(quint8 channel) const
{
    const auto given = levels.constFind(channel);
    if (given != levels.cend())
        return given.value();
    if (channel >= 1 && channel <= 3)
        return 255;
    return channel == 4 ? 128 : 0;
}

quint8 DaliEl::outputLevel(quint8 channel, bool invert) const
{
    // Inversion also applies to default levels and comes before the cap: an unset channel 0
    // inverts from 0 to 255 and leaves as 254.
    const quint8 value = invert ? quint8(255 - level(channel)) : level(channel);
    return value == 255 ? 254 : value;
}

void DaliEl::mergeFrom(const DaliEl &other)
{
    // On shared channels the other element's level wins; option and colourChannels stay as they
    // are.
    for (auto it = other.levels.cbegin(); it != other.levels.cend(); ++it)
        levels[it.key()] = it.value();
}

void DaliEl::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 120) {
        levels[0] = readStreamValue<quint8>(in);
    } else if (v <= 172) {
        // The mode byte tells which channels follow: 0 a plain level, 1 channels 1-3, 2 channels 0
        // and 4.
        const quint8 mode = readStreamValue<quint8>(in);
        if (mode == 0) {
            levels[0] = readStreamValue<quint8>(in);
        } else if (mode == 1) {
            for (quint8 channel : {1, 2, 3})
                levels[channel] = readStreamValue<quint8>(in);
        } else if (mode == 2) {
            levels[0] = readStreamValue<quint8>(in);
            levels[4] = readStreamValue<quint8>(in);
        }
    } else if (v == 194) {
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "DALI levels");
        for (quint32 i = 0; i < count; ++i) {
            const quint8 channel = readStreamValue<quint8>(in);
            in.beginTag(LEVEL_TAG);
            const quint8 level = readStreamValue<quint8>(in);
            // Read just to reach the end tag; the value is dropped.
            readStreamValue<bool>(in);
            in.endTag(LEVEL_TAG);
            // The first entry for a channel wins here, whereas the layout below lets the last one
            // win.
            if (!levels.contains(channel))
                levels.insert(channel, level);
        }
        in.endTag(MAP_TAG);
    } else {
        levels.clear();
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "DALI levels");
        for (quint32 i = 0; i < count; ++i) {
            const quint8 channel = readStreamValue<quint8>(in);
            levels[channel] = readStreamValue<quint8>(in);
        }
        in.endTag(MAP_TAG);
    }
    in >> option;
    // Streams before 195 lack the flag, so it is derived from the presence of channel 4, 5 or 6.
    if (v >= 195)
        in >> colourChannels;
    else
        colourChannels = levels.contains(4) || levels.contains(5) || levels.contains(6);
}

void DaliEl::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, false);
    out << quint32(levels.size());
    // QMap iterates by ascending channel, so equal maps give equal output.
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        out << it.key() << it.value();
    out.endTag(MAP_TAG);
    out << option << colourChannels;
}
