/*
 * Keeps a fixed array of bus settings that callers claim, configure and give back by index. An
 * index past the array is ignored by the setters and reads as 0 channels. The stream holds a count
 * byte and then the flag and channel number of each bus, in array order.
 */
#include "lx_objects/audio_buses.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

quint8 AudioBuses::channels(quint32 index) const
{
    return index < BUS_COUNT ? settings[index].channels : 0;
}

void AudioBuses::setChannels(quint32 index, quint8 value)
{
    if (index < BUS_COUNT)
        settings[index].channels = value;
}

void AudioBuses::acquire(quint32 index)
{
    if (index >= BUS_COUNT)
        return;
    if (settings[index].isUsed)
        Tarnix::reportError("Logic error: 'settings[index].isUsed' is TRUE", __LINE__, __FILE__);
    settings[index].isUsed = true;
}

void AudioBuses::release(quint32 index)
{
    if (index >= BUS_COUNT)
        return;
    if (!settings[index].isUsed)
        Tarnix::reportError("Logic error: 'settings[index].isUsed' is FALSE", __LINE__, __FILE__);
    // Resets the whole setting, so the channel number returns to 0 along with the used flag and
    // the next holder starts clean.
    settings[index] = Setting();
}

void AudioBuses::read(InStream &in)
{
    // The stored count is not trusted: the pool always has four buses.
    quint8 ignoredCount = 0;
    in >> ignoredCount;
    for (Setting &setting : settings)
        in >> setting.isUsed >> setting.channels;
}

void AudioBuses::write(OutStream &out) const
{
    out << quint8(BUS_COUNT);
    for (const Setting &setting : settings)
        out << setting.isUsed << setting.channels;
}
