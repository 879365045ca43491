/*
 * Decodes timecode positions and audio band levels from a raw byte record, and offers them to the
 * engine through LiveInputRecord. The free functions do the bounds checks and hold no state, so a
 * reading reflects what the record contains at the moment of the call.
 */
#include "lx_engine/playback/live_input_readings.h"

namespace {

// Put together byte by byte, so neither the host's byte order nor the alignment of the address
// matters.
uint32_t liveInputWord(const uint8_t *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

const uint8_t *liveInputTimecode(const uint8_t *record, int bus)
{
    if (!record || bus < 0 || bus >= LiveInputReadings::TIMECODE_BUSES)
        return nullptr;
    return record + bus * LiveInputReadings::TIMECODE_ENTRY;
}

} // namespace

uint8_t LiveInputReadings::timecodeBusState(const uint8_t *record, int bus)
{
    const uint8_t *entry = liveInputTimecode(record, bus);
    return entry ? entry[0] : 0;
}

int LiveInputReadings::timecodeFrameRate(const uint8_t *record, int bus)
{
    static const int rates[] = {24, 25, 30, 30, 30};
    const uint8_t *entry = liveInputTimecode(record, bus);
    // A missing entry takes code 2, which the table turns into 30, the same rate as for a code
    // beyond the table.
    const uint32_t code = entry ? liveInputWord(entry + 4) : 2;
    return code < sizeof(rates) / sizeof(rates[0]) ? rates[code] : 30;
}

LiveInputReadings::TimecodePosition LiveInputReadings::timecodePosition(const uint8_t *record, int bus)
{
    TimecodePosition position;
    const uint8_t *entry = liveInputTimecode(record, bus);
    if (!entry)
        return position;
    // At 25 frames per second, position 91532 gives 3661 seconds and 7 frames, so 1 hour, 1
    // minute, 1 second, frame 7. Hours do not wrap at 24.
    const uint32_t p = liveInputWord(entry + 8);
    const uint32_t f = uint32_t(timecodeFrameRate(record, bus));
    uint32_t s = p / f;
    position.frames = uint8_t(p % f);
    position.hours = uint8_t(s / 3600);
    s -= (s / 3600) * 3600;
    position.minutes = uint8_t(s / 60);
    position.seconds = uint8_t(s % 60);
    return position;
}

uint8_t LiveInputReadings::audioBandLevel(const uint8_t *record, int bus, int band, int channel, int set)
{
    if (!record || bus < 0 || bus >= AUDIO_BUSES || band < 0 || band >= AUDIO_BANDS)
        return 0;
    const uint8_t *entry = record + AUDIO_OFFSET + bus * AUDIO_ENTRY;
    const uint8_t *left = entry + (set == 0 ? 0 : 2 * AUDIO_BANDS);
    const uint8_t *right = left + AUDIO_BANDS;
    if (channel == 2)
        return uint8_t((unsigned(left[band]) + unsigned(right[band])) / 2);
    return channel == 0 ? left[band] : right[band];
}

uint8_t LiveInputRecord::channelByte(int input, int channel, int bank, int mode) const
{
    return LiveInputReadings::audioBandLevel(m_record, input, channel, bank, mode);
}

bool LiveInputRecord::timecode(int source, int &hours, int &minutes, int &seconds, int &frames, int &fps) const
{
    const LiveInputReadings::TimecodePosition position = LiveInputReadings::timecodePosition(m_record, source);
    hours = position.hours;
    minutes = position.minutes;
    seconds = position.seconds;
    frames = position.frames;
    fps = LiveInputReadings::timecodeFrameRate(m_record, source);
    // The outputs are filled before the state is tested, so they change even when the answer is
    // false.
    const uint8_t state = LiveInputReadings::timecodeBusState(m_record, source);
    return state == 1 || state == 2;
}
