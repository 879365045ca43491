#include "hardware/device_records.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <ctime>

namespace {

int framesPerSecond(int rate)
{
    switch (rate) {
    case TIMECODE_FILM24:
        return 24;
    case TIMECODE_EBU25:
        return 25;
    default:
        return 30;
    }
}

} // namespace

void timecodeFromMilliseconds(Timecode &code, int milliseconds, int rate)
{
    const int ms = milliseconds < 0 ? 0 : milliseconds;
    const int fps = framesPerSecond(rate);
    int seconds = ms / 1000;
    int frames = ((ms % 1000) * fps + 999) / 1000;
    if (frames >= fps) {
        frames = 0;
        ++seconds;
    }
    code.hours = uint8_t(seconds / 3600);
    code.minutes = uint8_t((seconds / 60) % 60);
    code.seconds = uint8_t(seconds % 60);
    code.frames = uint8_t(frames);
}

void clearTimecode(Timecode &code)
{
    code = Timecode();
}

QString timecodeText(const Timecode &code)
{
    return QString::asprintf("%02d:%02d:%02d.%02d", code.hours, code.minutes, code.seconds, code.frames & 0x3F);
}

bool isDaylightSavingTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return false;
    return local.tm_isdst > 0;
}

bool sameRemoteDeviceSettings(const RemoteDeviceSettings &a, const RemoteDeviceSettings &b)
{
    return a.orientation == b.orientation && a.normalBrightness == b.normalBrightness &&
           a.inactiveBrightness == b.inactiveBrightness && a.inactiveTimeout == b.inactiveTimeout &&
           a.offTimeout == b.offTimeout;
}

bool sameGpioInputSettings(const GpioInputSettings &a, const GpioInputSettings &b)
{
    return a == b;
}

void TriggerByteSequence::write(OutStream &out) const
{
    out << first << second;
    out.beginTag(LIST_TAG, false);
    out << uint32_t(bytes.size());
    for (uint8_t byte : bytes)
        out << byte;
    out.endTag(LIST_TAG);
}

void TriggerByteSequence::read(InStream &in)
{
    in >> first >> second;
    in.beginTag(LIST_TAG);
    uint32_t count = 0;
    in >> count;
    bytes.clear();
    // One byte of stream at the least for each.
    if (in.isOk() && count <= in.bytesRemaining()) {
        bytes.resize(count);
        for (uint8_t &byte : bytes)
            in >> byte;
    }
    in.endTag(LIST_TAG);
}
