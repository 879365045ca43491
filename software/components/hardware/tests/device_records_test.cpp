#include "hardware/device_records.h"

#include "lx_objects/tests/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(Timecode, FromMillisecondsAndAsText)
{
    struct Case
    {
        int ms;
        int rate;
        const char *text;
    };
    const Case cases[] = {
        {999, TIMECODE_FILM24, "00:00:01.00"},   // 24 frames roll over into a second
        {3723040, TIMECODE_EBU25, "01:02:03.01"},
        {1, TIMECODE_NTSC30, "00:00:00.01"},     // frames round up
        {0, TIMECODE_SMPTE30, "00:00:00.00"},
        {59999, 9, "00:01:00.00"},               // any other rate counts 30
        {-500, TIMECODE_EBU25, "00:00:00.00"},
        {2147483647, TIMECODE_FILM24, "84:31:23.16"},
        {90000000, TIMECODE_EBU25, "25:00:00.00"},               // past a day
        {921599999, TIMECODE_NTSC30, "00:00:00.00"},             // 256 h: hours keep 8 bits
        {86399999, TIMECODE_FILM24, "24:00:00.00"},              // the last frame rolls into the next hour
    };
    for (const Case &c : cases) {
        Timecode code;
        timecodeFromMilliseconds(code, c.ms, c.rate);
        EXPECT_EQ(timecodeText(code), QString::fromLatin1(c.text)) << c.ms;
    }
    Timecode flagged{1, 2, 3, 0x45};
    EXPECT_EQ(timecodeText(flagged), QStringLiteral("01:02:03.05")) << "flag bits are not frames";
    clearTimecode(flagged);
    EXPECT_EQ(timecodeText(flagged), QStringLiteral("00:00:00.00"));
}

TEST(LocalClock, DaylightSavingFollowsTheZone)
{
    const char *old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // Summer time from the first to the last day of every year.
    setenv("TZ", "XST-1XDT,J1/0,J365/24", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(isDaylightSavingTimeNow(), local.tm_isdst > 0);
    // The C library picks the rule's year from universal time, so for the last hours of
    // the year by that clock (the first local ones) summer time is already over.
    std::tm universal{};
    gmtime_r(&now, &universal);
    const bool turnOfTheYear =
        universal.tm_yday >= 364 || universal.tm_yday == 0 || local.tm_yday >= 364 || local.tm_yday == 0;
    EXPECT_TRUE(turnOfTheYear || isDaylightSavingTimeNow());
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_FALSE(isDaylightSavingTimeNow());
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DeviceRecords, SettingsCompareByEveryField)
{
    const RemoteDeviceSettings base{1, 80, 20, 5, 30};
    EXPECT_TRUE(sameRemoteDeviceSettings(base, base));
    for (int field = 0; field < 5; ++field) {
        RemoteDeviceSettings other = base;
        switch (field) {
        case 0: other.orientation = 0; break;
        case 1: other.normalBrightness = 81; break;
        case 2: other.inactiveBrightness = 21; break;
        case 3: other.inactiveTimeout = 6; break;
        default: other.offTimeout = 31; break;
        }
        EXPECT_FALSE(sameRemoteDeviceSettings(base, other)) << field;
    }
    EXPECT_TRUE(sameGpioInputSettings({{1, 2, 3}}, {{1, 2, 3}}));
    EXPECT_FALSE(sameGpioInputSettings({{1, 2, 3}}, {{1, 2, 4}}));
}

TEST(TriggerByteSequence, StreamsAsAByteList)
{
    TriggerByteSequence sequence;
    EXPECT_EQ(sequence.first, 255);
    EXPECT_EQ(sequence.second, 0);
    sequence.first = 2;
    sequence.second = 9;
    sequence.bytes = {0x10, 0x20, 0x30};
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    sequence.write(out);
    QStringList layout;
    for (const auto &t : out.tokens())
        layout << (t.kind == TestStreams::Kind::Tag ? "<" : t.kind == TestStreams::Kind::EndTag ? ">" : "") +
                      QString::number(t.value.toUInt());
    EXPECT_EQ(layout.join(' ').toStdString(), "2 9 <6 3 16 32 48 >6");

    TestStreams::MemoryInStream in(CurrentStreamVersion, out.tokens());
    TriggerByteSequence read;
    read.bytes = {1, 2, 3, 4, 5};
    read.read(in);
    EXPECT_TRUE(read == sequence);

    // A count beyond what the stream holds reads no bytes.
    TestStreams::MemoryOutStream bad(CurrentStreamVersion);
    bad << uint8_t(1) << uint8_t(2);
    bad.beginTag(6, false);
    bad << uint32_t(0xFFFFFFFF) << uint8_t(7);
    bad.endTag(6);
    TestStreams::MemoryInStream badIn(CurrentStreamVersion, bad.tokens());
    TriggerByteSequence cut;
    cut.bytes = {1};
    try {
        cut.read(badIn);
    } catch (const std::exception &) {
    }
    EXPECT_TRUE(cut.bytes.empty());
}
