/*
 * Checks two stages of DALI output: turning a fixture's levels into ten-byte commands, and fading
 * a single level over time. The group tests build a small fixture model, register short addresses
 * for its blocks and compare the commands that a level request yields. The element tests put
 * elements into a parameter, set the time of the playbacks that own them, refresh the parameter
 * and only then read its output. A fade code runs through both halves: the commands carry it as a
 * byte, while the elements turn it into a duration.
 */
#include "elements_test_support.h"

#include "lx_engine/playback/dali_address_group.h"
#include "lx_engine/playback/dali_play_param.h"
#include "lx_engine/playback/playel_dali.h"

#include "lx_objects/fixture_model.h"

using namespace ElementsTest;

namespace {

// One block per list entry: {block key, functions in it}; each function takes
// one channel, in order.
FixtureModelElement playbacksDaliModel(std::initializer_list<std::pair<int, std::vector<quint32>>> blocks,
                              quint16 flags = 0)
{
    FixtureModelElement m;
    m.flags = flags;
    // The channel count runs on across blocks, so a block's functions are found by offset range.
    // For {{3, {7}}, {5, {0, 4}}}, function 7 takes channel 0 and block 5 covers channels 1 and 2.
    quint16 channel = 0;
    for (const auto &block : blocks) {
        PatchPointData point;
        point.patchGroup = block.first;
        point.channelCount = quint16(block.second.size());
        m.patchPoints.append(point);
        for (quint32 f : block.second) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = channel++;
            m.parameters.insert(f, p);
        }
    }
    return m;
}

// The levels are keyed by function number. The default fade code 255 means no fade when an element
// is set up with it.
DaliLevels playbacksDaliRequest(std::map<uint32_t, uint8_t> levels, uint8_t fade = 255)
{
    DaliLevels r;
    r.levels = std::move(levels);
    r.fadeCode = fade;
    return r;
}

// The copy includes every byte of the command, so comparing it with a ten-value list also checks
// its length and the zeros at the end.
std::vector<uint8_t> playbacksDaliBytes(const DaliAddress &a)
{
    return std::vector<uint8_t>(a.bytes.begin(), a.bytes.end());
}

} // namespace

TEST(PlaybacksDaliGroup, BlocksGiveTheColourKindOfTheirFunctions)
{
    struct Case
    {
        std::vector<quint32> functions;
        uint8_t kind;
        uint8_t function;
    };
    // A block with one intensity or colour function keeps that function's number; the others
    // report 255. The last case still gets an entry, only without a colour kind.
    const Case cases[] = {
        {{0}, DaliAddressGroup::Plain, 0},           {{2}, DaliAddressGroup::Plain, 2},
        {{0, 4}, DaliAddressGroup::ColourTemperature, 255}, {{0, 1, 2, 3, 6}, DaliAddressGroup::Rgbwaf, 255},
        {{0, 1, 2, 3}, DaliAddressGroup::Xy, 255},   {{0, 9}, DaliAddressGroup::Plain, 255},
        {{8, 9}, DaliAddressGroup::None, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.functions.size());
        // Block 3 comes first so that the tested block starts at channel 1, not 0; reading the
        // model from its start would pick up function 7.
        DaliAddressGroup group(playbacksDaliModel({{3, {7}}, {5, c.functions}}));
        group.addDaliCommand(1, 4, 5);
        ASSERT_EQ(group.entries().size(), 1u);
        EXPECT_EQ(group.entries()[0].colourKind, c.kind);
        EXPECT_EQ(group.entries()[0].functionId, c.function);
    }
}

TEST(PlaybacksDaliGroup, UnknownOrEmptyBlocksAddNothingAndRemoveTakesEveryCopy)
{
    FixtureModelElement model = playbacksDaliModel({{1, {0}}, {2, {}}});
    // The virtual parameter sits at offset 1, just where the empty block 2 begins, and must not
    // make that block count as filled.
    model.parameters[9].isVirtual = true;
    model.parameters[9].offset = 1;
    DaliAddressGroup group(model);
    group.addDaliCommand(0, 1, 99);
    group.addDaliCommand(0, 1, 2);
    EXPECT_TRUE(group.entries().empty());
    group.addDaliCommand(0, 1, 1);
    group.addDaliCommand(0, 2, 1);
    group.addDaliCommand(0, 1, 1);
    // Address 1 was added twice, so a single removal has to drop both entries and leave address 2.
    group.removeDaliCommand(0, 1, 1);
    ASSERT_EQ(group.entries().size(), 1u);
    EXPECT_EQ(group.entries()[0].shortAddress, 2);
}

TEST(PlaybacksDaliGroup, LevelCommandsNeverWrite255)
{
    DaliAddressGroup group(playbacksDaliModel({{1, {0}}}));
    // Only the low byte of 0x102 reaches the command, as 0x02. The address byte is 0x40 plus the
    // short address: 5 gives 0x45 and 63 gives 0x7F.
    group.addDaliCommand(0x102, 5, 1);
    group.addDaliCommand(3, 63, 1);
    const auto commands = group.commands(playbacksDaliRequest({{0, 255}}, 4));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(playbacksDaliBytes(commands[0]), (std::vector<uint8_t>{0x02, 0x45, 0, 4, 254, 0, 0, 0, 0, 0}));
    EXPECT_EQ(playbacksDaliBytes(commands[1]), (std::vector<uint8_t>{3, 0x7F, 0, 4, 254, 0, 0, 0, 0, 0}));
    EXPECT_EQ(group.commands(playbacksDaliRequest({{0, 100}}))[0].bytes[4], 100);
}

TEST(PlaybacksDaliGroup, ColourCommandsOfEachKind)
{
    DaliAddressGroup xy(playbacksDaliModel({{1, {0, 1, 2, 3}}}));
    xy.addDaliCommand(2, 1, 1);
    // Pure red.
    auto c = xy.commands(playbacksDaliRequest({{0, 200}, {1, 0}, {2, 255}, {3, 255}}));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(playbacksDaliBytes(c[0]), (std::vector<uint8_t>{2, 0x41, 7, 255, 163, 84, 200, 254, 0, 0}));
    // Black has no chromaticity but must not fault.
    c = xy.commands(playbacksDaliRequest({{0, 10}, {1, 255}, {2, 255}, {3, 255}}));
    EXPECT_EQ(playbacksDaliBytes(c[0]), (std::vector<uint8_t>{2, 0x41, 7, 255, 0, 0, 10, 0, 0, 0}));

    DaliAddressGroup temperature(playbacksDaliModel({{1, {0, 4}}}));
    temperature.addDaliCommand(0, 1, 1);
    c = temperature.commands(playbacksDaliRequest({{0, 90}, {4, 255}}));
    EXPECT_EQ(playbacksDaliBytes(c[0]), (std::vector<uint8_t>{0, 0x41, 8, 255, 90, 254, 0, 0, 0, 0}));
    // A missing balance reads as the middle.
    c = temperature.commands(playbacksDaliRequest({{0, 90}, {7, 1}}));
    EXPECT_EQ(c[0].bytes[5], 128);

    DaliAddressGroup rgbwaf(playbacksDaliModel({{1, {0, 1, 2, 3, 5, 6}}}));
    rgbwaf.addDaliCommand(0, 1, 1);
    // The colours are inverted: 55, 155 and 205 become 200, 100 and 50. Function 6 is written
    // before function 5, hence 9 and then 7, and the intensity comes last.
    c = rgbwaf.commands(playbacksDaliRequest({{0, 50}, {1, 55}, {2, 155}, {3, 205}, {5, 7}, {6, 9}}));
    EXPECT_EQ(playbacksDaliBytes(c[0]), (std::vector<uint8_t>{0, 0x41, 9, 255, 200, 100, 50, 9, 7, 50}));
    // Without white and amber levels the colour split derives them.
    c = rgbwaf.commands(playbacksDaliRequest({{0, 50}, {1, 55}, {2, 155}, {3, 205}}));
    EXPECT_EQ(playbacksDaliBytes(c[0]), (std::vector<uint8_t>{0, 0x41, 9, 255, 200, 100, 50, 50, 100, 50}));
    // With the flag 0x400 the split still derives white, 50 being the smallest of 200, 100 and 50,
    // but leaves amber at 0.
    DaliAddressGroup whiteOnly(playbacksDaliModel({{1, {0, 1, 2, 3, 5, 6}}}, 0x400));
    whiteOnly.addDaliCommand(0, 1, 1);
    c = whiteOnly.commands(playbacksDaliRequest({{0, 50}, {1, 55}, {2, 155}, {3, 205}}));
    EXPECT_EQ(c[0].bytes[7], 50);
    EXPECT_EQ(c[0].bytes[8], 0);

    // A request of intensity alone is a level command, whatever the block.
    c = rgbwaf.commands(playbacksDaliRequest({{0, 77}}));
    EXPECT_EQ(playbacksDaliBytes(c[0]), (std::vector<uint8_t>{0, 0x41, 0, 255, 77, 0, 0, 0, 0, 0}));
}

TEST(PlaybacksDaliGroup, SplitColourTemperatureWeighsTheTwoWhites)
{
    DaliAddressGroup group(playbacksDaliModel({{1, {23}}, {2, {24}}}, 0x20));
    group.addDaliCommand(0, 1, 1);
    group.addDaliCommand(0, 2, 2);
    // Each white's weight is capped at 0x10000, so both are near full in the middle. Balance 128
    // scales to 32897: the cool weight 65794 is capped and gives 200, while the warm weight 131072
    // - 65794 = 65278 gives 199.
    const int64_t half = 0x20000 - 2 * ((128 * 65536 + 128) / 255);
    struct Case
    {
        uint8_t balance;
        uint8_t warm, cool;
    };
    const Case cases[] = {{0, 200, 0}, {255, 0, 200}, {128, uint8_t((200 * half + 0x8000) >> 16), 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.balance));
        const auto commands = group.commands(playbacksDaliRequest({{0, 200}, {4, c.balance}}));
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[0].bytes[4], c.warm);
        EXPECT_EQ(commands[1].bytes[4], c.cool);
    }
    // Makes sure the middle case lies below the cap; otherwise it would not test the warm
    // weighting at all.
    EXPECT_LT(half, 0x10000);
}

namespace {

class PlaybacksDaliElements : public ::testing::Test
{
protected:
    PlaybackBase playback{1};
    PlaybackBase other{2};
    ChannelDescription description = channel(false, 0, 1);
    FakeFixture fixture;
    // Declared last because it takes the addresses of the fixture and the description. It is also
    // destroyed first, while the playbacks its elements point to still exist.
    DaliPlayParam param{0, &fixture, &description, 0, false};

    DaliPlayEl *add(PlaybackBase &owner, uint8_t level, uint8_t fadeCode, int32_t baseTime)
    {
        auto e = std::make_unique<DaliPlayEl>(&owner);
        e->setUp(0, param, level, fadeCode, baseTime);
        // Taken before the move empties the unique_ptr. The pointer is usable only as long as the
        // parameter keeps the element.
        DaliPlayEl *raw = e.get();
        param.insertElement(std::move(e), true);
        return raw;
    }
    uint16_t frameAt(int32_t t)
    {
        // Both playbacks get the same time, since the parameter may hold elements of either. The
        // parameter carries its level from frame to frame, so a test's calls go forwards in time.
        playback.setTime(t);
        other.setTime(t);
        param.refresh(fixture);
        return param.output();
    }
};

} // namespace

TEST_F(PlaybacksDaliElements, FadeTimesOfTheCodesInHundredths)
{
    // From code 1 on, the values follow half the square root of 2^code seconds, cut to tenths:
    // code 4 gives 2.0 s, or 200, and code 7 gives 5.65 s, or 560.
    const int32_t expected[] = {0, 70, 100, 140, 200, 280, 400, 560, 800, 1130, 1600, 2260, 3200, 4520, 6400, 9050};
    for (uint8_t code = 0; code < 16; ++code) {
        DaliPlayEl e(&playback);
        e.setUp(0, param, 10, code, 0);
        EXPECT_EQ(e.fadeTime(), expected[code]) << int(code);
        EXPECT_EQ(e.path(), 1);
    }
    DaliPlayEl jump(&playback);
    jump.setUp(0, param, 10, 255, 30);
    EXPECT_EQ(jump.fadeTime(), 0);
    EXPECT_EQ(jump.startTime(), 30);
}

TEST_F(PlaybacksDaliElements, LinearFadeFromThePreviousLevel)
{
    // The fade runs from 1000 to 1200, starting at the parameter's initial 0. At 1150 three
    // quarters have passed, so the level is 150; before the start and after the end it stays put.
    add(playback, 200, 4, 1000); // 2.0 s
    EXPECT_EQ(frameAt(900), 0);
    EXPECT_EQ(frameAt(1000), 0);
    EXPECT_EQ(frameAt(1100), 100);
    EXPECT_EQ(frameAt(1150), 150);
    EXPECT_EQ(frameAt(1200), 200);
    EXPECT_EQ(frameAt(5000), 200);
    EXPECT_TRUE(playback.onStageNow());

    // The next look fades down from where this one stands.
    param.removePlayback(&playback);
    add(other, 0, 255, 6000);
    EXPECT_EQ(frameAt(6000), 0);
}

TEST_F(PlaybacksDaliElements, LastLevelHeldUntilTheLastElementGoes)
{
    DaliPlayEl *e = add(playback, 120, 255, 0);
    EXPECT_EQ(frameAt(10), 120);
    // Released: the walk skips it, and DALI keeps the level.
    e->setState(PlayEl::Releasing);
    EXPECT_EQ(frameAt(20), 120);
    EXPECT_EQ(param.elements().size(), 1u);
    param.removePlayback(&playback);
    EXPECT_EQ(frameAt(30), 0);
}

TEST_F(PlaybacksDaliElements, IntensityIsMasteredAndClamped)
{
    struct Mastered : FakeFixture
    {
        // Doubling makes the master visible: intensity 100 comes out as 200, while function 4
        // stays at 100 because only function 0 is mastered.
        int32_t masteredLevel(int32_t value) const override { return value * 2; }
    } mastered;
    DaliPlayParam intensity{0, &mastered, &description, 0, false};
    DaliPlayParam colour{4, &mastered, &description, 0, false};
    for (DaliPlayParam *p : {&intensity, &colour}) {
        auto e = std::make_unique<DaliPlayEl>(&playback);
        e->setUp(p->functionId(), *p, 100, 255, 0);
        p->insertElement(std::move(e), true);
    }
    playback.setTime(5);
    intensity.refresh(mastered);
    colour.refresh(mastered);
    EXPECT_EQ(intensity.output(), 200);
    EXPECT_EQ(colour.output(), 100);
    auto e = std::make_unique<DaliPlayEl>(&playback);
    // The newer element decides the output: 200 doubled is 400, which is clamped to 255. The older
    // one alone would still give 200.
    e->setUp(0, intensity, 200, 255, 0);
    intensity.insertElement(std::move(e), true);
    // Both elements of the same playback stay.
    EXPECT_EQ(intensity.elements().size(), 2u);
    intensity.refresh(mastered);
    EXPECT_EQ(intensity.output(), 255);
}
