#pragma once

// The shared record of live input readings that the engine follows:
// twelve timecode buses, then four audio buses of band levels. Little-endian.
//
//   0 + 80 b      timecode bus b: state byte, rate code (int) at 4,
//                 position in frames (unsigned) at 8
//   960 + 125 a   audio bus a: four arrays of 31 band levels, at 0 and 31
//                 the first set's left and right, at 62 and 93 the second's
//
// Indexes outside the record read as 0 (a rate as 30 frames per second).

#include "lx_engine/playback/engine_parts.h"

#include <cstddef>
#include <cstdint>

namespace LiveInputReadings {

constexpr int TIMECODE_BUSES = 12;
constexpr int TIMECODE_ENTRY = 80;
constexpr int AUDIO_BUSES = 4;
constexpr int AUDIO_OFFSET = TIMECODE_BUSES * TIMECODE_ENTRY;
constexpr int AUDIO_ENTRY = 125;
constexpr int AUDIO_BANDS = 31;
constexpr size_t RECORD_SIZE = size_t(AUDIO_OFFSET + AUDIO_BUSES * AUDIO_ENTRY);

struct TimecodePosition
{
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;
};

// States 1 and 2 mean a usable bus.
uint8_t timecodeBusState(const uint8_t *record, int bus);
int timecodeFrameRate(const uint8_t *record, int bus);
TimecodePosition timecodePosition(const uint8_t *record, int bus);
// Channel 0 the set's first array, 2 the mean of both, others the second.
uint8_t audioBandLevel(const uint8_t *record, int bus, int band, int channel, int set);

} // namespace LiveInputReadings

// The engine's live inputs read from one such record, which the caller owns
// and keeps for the engine's life: input channels are audio bands (input
// bus, band, audio channel, set), sources are timecode buses.
class LiveInputRecord : public AbstractLiveInputs
{
public:
    explicit LiveInputRecord(const uint8_t *record) : m_record(record) {}

    uint8_t channelByte(int input, int channel, int bank, int mode) const override;
    bool timecode(int source, int &hours, int &minutes, int &seconds, int &frames, int &fps) const override;

private:
    const uint8_t *m_record;
};
