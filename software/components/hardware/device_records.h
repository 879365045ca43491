#pragma once

// Small records the controllers and their triggers share: time codes with
// their text, the local daylight-saving state, the display settings of touch
// stations, the settings of a GPIO input and the byte sequences of triggers.
// Pure functions, usable from any thread.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class InStream;
class OutStream;

// Bits 6-7 of `frames` may carry a caller's flags; the text leaves them out.
struct Timecode
{
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;
};

enum TimecodeRate
{
    TIMECODE_FILM24 = 0,
    TIMECODE_EBU25 = 1,
    TIMECODE_NTSC30 = 2,
    TIMECODE_SMPTE30 = 3,
};

// Frames round up; a full second of them carries into the seconds. A
// negative time counts as 0.
void timecodeFromMilliseconds(Timecode &code, int milliseconds, int rate);
void clearTimecode(Timecode &code);
// "hh:mm:ss.ff".
QString timecodeText(const Timecode &code);

// False as well when the local time cannot be had.
bool isDaylightSavingTimeNow();

// A touch station's display settings, in their wire order.
struct RemoteDeviceSettings
{
    uint8_t orientation = 0;
    uint8_t normalBrightness = 0;
    uint8_t inactiveBrightness = 0;
    // Minutes.
    uint16_t inactiveTimeout = 0;
    uint16_t offTimeout = 0;
};
bool sameRemoteDeviceSettings(const RemoteDeviceSettings &a, const RemoteDeviceSettings &b);

// The settings of one GPIO input of a controller.
using GpioInputSettings = std::array<uint8_t, 3>;
bool sameGpioInputSettings(const GpioInputSettings &a, const GpioInputSettings &b);

// A byte sequence that a trigger waits for or an action sends.
struct TriggerByteSequence
{
    static constexpr uint32_t LIST_TAG = 6;

    uint8_t first = 255;
    uint8_t second = 0;
    std::vector<uint8_t> bytes;

    void write(OutStream &out) const;
    // Replaces the bytes; a count beyond what the stream holds reads none.
    void read(InStream &in);

    bool operator==(const TriggerByteSequence &o) const
    {
        return first == o.first && second == o.second && bytes == o.bytes;
    }
};
