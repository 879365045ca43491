#include "hardware/dali/dali_frames.h"
#include "hardware/dali/dali_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Frame
{
    const char *command;
    uint32_t kind;
    uint32_t address;
    uint32_t number;
    uint32_t parameter;
    uint16_t bytes;
    bool answer;
};

} // namespace

// One row per opcode family of the standard's command table, with the
// special commands and the control-device words.
TEST(DaliFrames, ForwardFramesOfEveryFamily)
{
    const Frame frames[] = {
        {"OFF broadcast", DALI_ADDRESS_BROADCAST, 0, 0, 0, 0xFF00, false},
        {"RECALL MAX LEVEL short 5", DALI_ADDRESS_SHORT, 5, 5, 0, 0x0B05, false},
        {"GO TO LAST ACTIVE LEVEL group 2", DALI_ADDRESS_GROUP, 2, 10, 0, 0x850A, false},
        {"GO TO SCENE 3 in the command", DALI_ADDRESS_SHORT, 1, 19, 0, 0x0313, false},
        {"GO TO SCENE 3 in the parameter", DALI_ADDRESS_SHORT, 1, 16, 3, 0x0313, false},
        {"RESET", DALI_ADDRESS_BROADCAST, 0, 32, 0, 0xFF20, false},
        {"SET FADE TIME", DALI_ADDRESS_SHORT, 63, 46, 0, 0x7F2E, false},
        {"SET SCENE 5", DALI_ADDRESS_SHORT, 2, 64, 5, 0x0545, false},
        {"REMOVE FROM SCENE 1", DALI_ADDRESS_SHORT, 2, 80, 1, 0x0551, false},
        {"ADD TO GROUP 0 to group 3", DALI_ADDRESS_GROUP, 3, 96, 0, 0x8760, false},
        {"ADD TO GROUP 7", DALI_ADDRESS_SHORT, 4, 96, 7, 0x0967, false},
        {"REMOVE FROM GROUP 15", DALI_ADDRESS_SHORT, 4, 112, 15, 0x097F, false},
        {"SET SHORT ADDRESS", DALI_ADDRESS_SHORT, 4, 128, 0, 0x0980, false},
        {"QUERY STATUS", DALI_ADDRESS_SHORT, 4, 144, 0, 0x0990, true},
        {"QUERY ACTUAL LEVEL", DALI_ADDRESS_BROADCAST, 0, 160, 0, 0xFFA0, true},
        {"QUERY SCENE LEVEL 9", DALI_ADDRESS_SHORT, 0, 176, 9, 0x01B9, true},
        {"QUERY RANDOM ADDRESS (H) short 5", DALI_ADDRESS_SHORT, 5, 194, 0, 0x0BC2, true},
        {"QUERY RANDOM ADDRESS (L)", DALI_ADDRESS_SHORT, 5, 196, 0, 0x0BC4, true},
        {"application extended: activate", DALI_ADDRESS_SHORT, 5, 226, 0, 0x0BE2, false},
        {"application extended: last set command", DALI_ADDRESS_SHORT, 5, 240, 0, 0x0BF0, false},
        {"application extended: first query", DALI_ADDRESS_SHORT, 5, 241, 0, 0x0BF1, true},
        {"application extended: last query", DALI_ADDRESS_SHORT, 5, 253, 0, 0x0BFD, true},
        {"TERMINATE", DALI_ADDRESS_BROADCAST, 0, DALI_TERMINATE, 0, 0xA100, false},
        {"DTR0", DALI_ADDRESS_BROADCAST, 0, DALI_DATA_TRANSFER_REGISTER, 0x42, 0xA342, false},
        {"INITIALISE unaddressed", DALI_ADDRESS_NONE, 0, DALI_INITIALISE, 0, 0xA5FF, false},
        {"INITIALISE all", DALI_ADDRESS_BROADCAST, 0, DALI_INITIALISE, 0, 0xA500, false},
        {"INITIALISE short 9", DALI_ADDRESS_SHORT, 9, DALI_INITIALISE, 0, 0xA513, false},
        {"RANDOMISE", DALI_ADDRESS_BROADCAST, 0, DALI_RANDOMISE, 0, 0xA700, false},
        {"COMPARE", DALI_ADDRESS_BROADCAST, 0, DALI_COMPARE, 0, 0xA900, true},
        {"WITHDRAW", DALI_ADDRESS_BROADCAST, 0, DALI_WITHDRAW, 0, 0xAB00, false},
        {"SEARCHADDRH", DALI_ADDRESS_BROADCAST, 0, DALI_SEARCHADDRH, 0x12, 0xB112, false},
        {"SEARCHADDRM", DALI_ADDRESS_BROADCAST, 0, DALI_SEARCHADDRM, 0x34, 0xB334, false},
        {"SEARCHADDRL", DALI_ADDRESS_BROADCAST, 0, DALI_SEARCHADDRL, 0x56, 0xB556, false},
        {"PROGRAM SHORT ADDRESS MASK", DALI_ADDRESS_BROADCAST, 0, DALI_PROGRAM_SHORT_ADDRESS, 255, 0xB7FF, false},
        {"PROGRAM SHORT ADDRESS 7", DALI_ADDRESS_BROADCAST, 0, DALI_PROGRAM_SHORT_ADDRESS, 7, 0xB70F, false},
        {"VERIFY SHORT ADDRESS 7", DALI_ADDRESS_BROADCAST, 0, DALI_VERIFY_SHORT_ADDRESS, 7, 0xB90F, true},
        {"QUERY SHORT ADDRESS", DALI_ADDRESS_BROADCAST, 0, DALI_QUERY_SHORT_ADDRESS, 0, 0xBB00, true},
        {"a reserved special command", DALI_ADDRESS_BROADCAST, 0, 262, 9, 0xAD00, false},
        {"ENABLE DEVICE TYPE 1", DALI_ADDRESS_BROADCAST, 0, DALI_ENABLE_DEVICE_TYPE, 1, 0xC101, false},
        {"DTR1", DALI_ADDRESS_BROADCAST, 0, DALI_DATA_TRANSFER_REGISTER_1, 0x80, 0xC380, false},
        {"DTR2", DALI_ADDRESS_BROADCAST, 0, DALI_DATA_TRANSFER_REGISTER_2, 0x81, 0xC581, false},
    };
    for (const Frame &f : frames) {
        const uint64_t frame = daliForwardFrame(f.kind, f.address, f.number, f.parameter);
        EXPECT_EQ(daliFrameWord(frame), f.bytes) << f.command;
        EXPECT_EQ(daliFrameExpectsAnswer(frame), f.answer) << f.command;
        EXPECT_EQ(frame >> 40, 0u) << f.command;
    }
}

TEST(DaliFrames, AddressBytesWordsOptionsAndDurations)
{
    EXPECT_EQ(daliAddressByte(DALI_ADDRESS_SHORT, 63), 0x7E);
    EXPECT_EQ(daliAddressByte(DALI_ADDRESS_SHORT, 64 + 5), 0x0A) << "six bits of short address";
    EXPECT_EQ(daliAddressByte(DALI_ADDRESS_GROUP, 15), 0x9E);
    EXPECT_EQ(daliAddressByte(DALI_ADDRESS_BROADCAST, 9), 254);

    EXPECT_EQ(daliDeviceWord(3, DALI_ADDRESS_BROADCAST, 0, 0x12), 0x7FF12u);
    EXPECT_EQ(daliDeviceWord(4, DALI_ADDRESS_BROADCAST, 0, 0x12), 0x9FF12u);
    EXPECT_EQ(daliDeviceWord(3, DALI_ADDRESS_SHORT, 2, 0), (3u << 17) | (4u << 9) | 0x300u);

    EXPECT_EQ(daliCommandOptions(255, 0), 16);
    EXPECT_EQ(daliCommandOptions(0, 1), 64);
    EXPECT_EQ(daliCommandOptions(7, 2), 0x87);
    EXPECT_EQ(daliCommandOptions(255, 3), 0xD0);

    struct Duration
    {
        uint8_t kind;
        int ms;
    };
    for (const Duration d : {Duration{7, 320}, Duration{8, 220}, Duration{9, 360}, Duration{0, 30}, Duration{6, 30}}) {
        EXPECT_EQ(daliCommandDuration(DaliCommandKey{DALI_ADDRESS_SHORT, 1, d.kind}), d.ms) << int(d.kind);
    }
    // Keys order by address kind, then address, then command kind.
    EXPECT_TRUE((DaliCommandKey{1, 9, 9} < DaliCommandKey{2, 0, 0}));
    EXPECT_TRUE((DaliCommandKey{1, 1, 9} < DaliCommandKey{1, 2, 0}));
    EXPECT_TRUE((DaliCommandKey{1, 1, 0} < DaliCommandKey{1, 1, 1}));
    EXPECT_FALSE((DaliCommandKey{1, 1, 1} < DaliCommandKey{1, 1, 1}));
}

TEST(DaliFramesDeathTest, BrokenInvariantsEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(daliAddressByte(DALI_ADDRESS_NONE, 1), "Unsupported DALI AddressType\\.");
    EXPECT_DEATH(daliForwardFrame(DALI_ADDRESS_GROUP, 1, DALI_INITIALISE, 0),
                 "Incorrect address type for Initialise command\\.");
    EXPECT_DEATH(daliForwardFrame(DALI_ADDRESS_SHORT, 1, 129, 0), "Unsupported DALI Command\\.");
    EXPECT_DEATH(daliForwardFrame(DALI_ADDRESS_SHORT, 1, 275, 0), "Unsupported DALI Command\\.");
}

TEST(DaliColour, CommonPartSplit)
{
    struct Case
    {
        uint8_t c1, c2, c3;
        bool subtract;
        uint8_t common, firstPair, r1, r2, r3;
    };
    const Case cases[] = {
        {200, 100, 50, false, 50, 100, 200, 100, 50},
        {200, 100, 50, true, 50, 100, 150, 50, 0},
        {10, 20, 0, true, 0, 10, 10, 20, 0},
        {255, 255, 255, true, 255, 255, 0, 0, 0},
    };
    for (const Case &c : cases) {
        uint8_t c1 = c.c1, c2 = c.c2, c3 = c.c3, common = 1, firstPair = 1;
        splitCommonColour(c1, c2, c3, common, firstPair, c.subtract);
        EXPECT_EQ(common, c.common);
        EXPECT_EQ(firstPair, c.firstPair);
        EXPECT_EQ(c1, c.r1);
        EXPECT_EQ(c2, c.r2);
        EXPECT_EQ(c3, c.r3);
    }
}
