// A live input readings record as the inputs fill it, read at the buses,
// bands and channels that timelines ask for.

#include "lx_engine/playback/live_input_readings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes choose what to read; the rest is the record.
    if (size < 4)
        return 0;
    const int bus = int(int8_t(data[0]));
    const int band = int(int8_t(data[1]));
    const int channel = int(int8_t(data[2]));
    const int set = int(int8_t(data[3]));
    std::vector<uint8_t> record(LiveInputReadings::RECORD_SIZE, 0);
    std::memcpy(record.data(), data + 4, std::min(size - 4, record.size()));

    LiveInputRecord inputs(record.data());
    unsigned sum = 0;
    for (int b : {bus, bus & 15, -1, LiveInputReadings::TIMECODE_BUSES}) {
        sum += LiveInputReadings::timecodeBusState(record.data(), b);
        sum += unsigned(LiveInputReadings::timecodeFrameRate(record.data(), b));
        const LiveInputReadings::TimecodePosition p = LiveInputReadings::timecodePosition(record.data(), b);
        sum += p.hours + p.minutes + p.seconds + p.frames;
        int h, m, s, f, fps;
        sum += inputs.timecode(b, h, m, s, f, fps) ? unsigned(fps) : 0u;
    }
    sum += LiveInputReadings::audioBandLevel(record.data(), bus, band, channel, set);
    sum += LiveInputReadings::audioBandLevel(record.data(), bus & 3, band & 31, channel & 3, set & 1);
    sum += inputs.channelByte(bus, band, channel, set);
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
