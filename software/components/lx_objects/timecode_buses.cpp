/*
 * Tracks which timecode buses are taken and streams the pool. acquire and release are meant to
 * alternate for a given index, and a call out of turn is reported. Both work only on the first
 * MIN_BUS_COUNT entries, so read makes sure that many exist.
 */
#include "lx_objects/timecode_buses.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

namespace {
using ModelStreams::VECTOR_TAG;
}

// An index of 12 or more is ignored without a report. A bus already in use is reported, yet still
// ends up marked as used.
void TimecodeBuses::acquire(quint32 index)
{
    if (index >= MIN_BUS_COUNT)
        return;
    if (settings[index].isUsed)
        Tarnix::reportError("Logic error: 'settings[index].isUsed' is TRUE", __LINE__, __FILE__);
    settings[index].isUsed = true;
}

void TimecodeBuses::release(quint32 index)
{
    if (index >= MIN_BUS_COUNT)
        return;
    if (!settings[index].isUsed)
        Tarnix::reportError("Logic error: 'settings[index].isUsed' is FALSE", __LINE__, __FILE__);
    settings[index].isUsed = false;
}

void TimecodeBuses::read(InStream &in)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "timecode buses");
    std::vector<Setting> stored(count);
    for (Setting &setting : stored) {
        in.beginTag(SETTING_TAG);
        in >> setting.isUsed >> setting.valueA >> setting.valueB;
        in.endTag(SETTING_TAG);
    }
    in.endTag(VECTOR_TAG);
    // acquire, release and isUsed index up to 11 without looking at the vector's size. A stored
    // list of 5 is padded to 12 with unused buses, while a list of 15 keeps all 15.
    if (stored.size() < MIN_BUS_COUNT)
        stored.resize(MIN_BUS_COUNT);
    // Assigned last, so an exception during reading leaves the old pool in place.
    settings = std::move(stored);
}

void TimecodeBuses::write(OutStream &out) const
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(settings.size());
    for (const Setting &setting : settings) {
        out.beginTag(SETTING_TAG, false);
        out << setting.isUsed << setting.valueA << setting.valueB;
        out.endTag(SETTING_TAG);
    }
    out.endTag(VECTOR_TAG);
}
