/*
 * Drives playback parameters through engine frames and checks their output values, the change hook
 * and the bytes their output is read from. Elements reach a parameter through give(), which builds
 * one on the shared playback, and take effect in at(), which runs a frame, moves that playback and
 * refreshes the parameter. The colour and intensity derivations take a shorter path: tests set
 * outputs directly, list the parameters in the fake fixture's map and call the derivation. The
 * change hook is one global setting, so TearDown removes it after each test.
 */
#include "elements_test_support.h"

#include "lx_objects/programming/dimmer_curve.h"

#include <functional>

using namespace ElementsTest;

namespace {

// One playback and one fixture serve all parameters of a test. The parameters are locals of the
// test body, so they are gone before these members are destroyed.
class ElementsParams : public Curves
{
protected:
    void SetUp() override
    {
        Curves::SetUp();
        pb.setVideoTime(50);
    }
    void TearDown() override
    {
        // A test's log lives in its body and is gone by now, so the hook has to go first; a report
        // during the engine's unloading would write through a dangling context.
        setParamChangeHook(nullptr, nullptr);
        Curves::TearDown();
    }

    // T picks the element's width: unsigned char for 8-bit channels, unsigned short for 16-bit
    // ones. With fxAmplitude 0 the effect fields stay untouched. The parameter's output follows
    // the new element once at() has refreshed it.
    template <class T> void give(PlayParam &param, uint16_t value, quint8 fxAmplitude = 0)
    {
        Lkel e = level(0, value);
        if (fxAmplitude) {
            e.setFiveBitField(15);
            e.setParam(fxAmplitude);
            e.setScaledValues(100, 0, 0);
        }
        // Counting up before use gives each element of a test its own key, starting at 1. The
        // element is initialised while this function still owns it, because insertElement takes it
        // over.
        auto element = std::make_unique<LtpPlayEl<T>>(&pb, ++cueKey);
        PlayElBuildContext context;
        context.fixture = &fixture;
        element->initialise(e, param, context);
        param.insertElement(std::move(element), false);
    }
    // Engine clock and playback position move together, ten milliseconds of frame time for one
    // unit of t, so t = 10 runs the frame at 100 ms. The refresh comes last so that it works with
    // the new time. t must not be negative: the unsigned cast would turn it into a huge time.
    void at(PlayParam &param, int32_t t)
    {
        frame(uint64_t(t) * 10);
        pb.setTime(t);
        param.refresh(fixture);
    }

    PlaybackBase pb{1};
    FakeFixture fixture;
    uint16_t cueKey = 0;
};

struct ElementsHookLog
{
    std::vector<std::pair<int32_t, uint32_t>> calls;
};

// context must be the ElementsHookLog that was passed to setParamChangeHook with this function, as
// the cast checks nothing.
void elementsHook(int32_t fixture, uint32_t function, void *context)
{
    static_cast<ElementsHookLog *>(context)->calls.emplace_back(fixture, function);
}

} // namespace

TEST_F(ElementsParams, EffectSumClampsAndInversion)
{
    const struct
    {
        bool inverted;
        bool dimmed;
        quint8 fx;
        int expected;
    } cases[] = {
        {false, false, 200, 255}, // 200 + 100
        {true, false, 200, 0},    // 255 - 100 - 200 is negative
        {false, false, 0, 200},   {true, false, 0, 55}, {false, true, 200, 255}, {true, true, 200, 0},
    };
    // The dimmed rows expect the same ends of the range, 255 and 0, as the undimmed rows with the
    // same amplitude.
    for (const auto &c : cases) {
        ChannelDescription d = channel(false);
        d.dimmed = c.dimmed;
        PlayParam param(8, &fixture, &d, 0, c.inverted);
        give<unsigned char>(param, 200, c.fx);
        at(param, 10);
        // The effect adds half its amplitude: 200 gives 100, and 0 gives 0.
        EXPECT_EQ(param.fxSum, c.fx / 2);
        EXPECT_EQ(param.output(), c.expected) << c.inverted << c.dimmed << int(c.fx);
        EXPECT_EQ(param.published(), c.expected);
    }
}

// The curve comes first and the inversion is taken from its result. Inverting first would feed
// 0x7FFF to the square law and end at a different level. The 7 passed to the parameter is the id
// of the curve read back below.
TEST_F(ElementsParams, SixteenBitInvertedDimmedThroughTheCurve)
{
    ChannelDescription d = channel(true);
    d.dimmed = true;
    PlayParam param(8, &fixture, &d, 7, true);
    give<unsigned short>(param, 0x8000);
    at(param, 10);
    const auto curve = Archive::getObject<DimmerCurve>(7, db);
    ASSERT_TRUE(curve);
    EXPECT_EQ(param.output(), 0xFFFF - curve->apply(0x8000));
    EXPECT_NE(param.output(), 0x7FFF) << "square law, not linear";
}

TEST_F(ElementsParams, IntensityScaleAndVirtualIntensityPublishing)
{
    ChannelDescription d = channel(false);
    d.isVirtual = true;
    IntensityPlayParam intensity(0, &fixture, &d, 0);
    give<unsigned char>(intensity, 128);
    at(intensity, 10);
    EXPECT_EQ(intensity.output(), 128);
    // For 128 this is 32896 + 1 = 32897. The added top bit makes a full 255 come out as 65536, a
    // whole 0x10000, while 0 stays 0.
    EXPECT_EQ(fixture.scale, 128u * 257 + 1) << "x * 257 + (x >> 7)";

    ElementsHookLog log;
    ChannelDescription plain = channel(false);
    IntensityPlayParam deferred(0, &fixture, &plain, 0);
    // Installed after both parameters exist, since making one with a hook in place is itself
    // reported and would spoil the check for an empty log.
    setParamChangeHook(elementsHook, &log);
    fixture.fixtureFlags = PlayFixContext::VirtualIntensity;
    give<unsigned char>(deferred, 50);
    at(deferred, 20);
    EXPECT_TRUE(log.calls.empty()) << "the colour derivation publishes it";
    // Function 1 maps to null, which the fixture returns just as it does for a missing entry. With
    // no colour to weigh, doVirtualRGB still has to publish, and only once.
    fixture.params = {{1, nullptr}};
    deferred.doVirtualRGB(fixture);
    EXPECT_EQ(log.calls.size(), 1u);
}

// Keeps a running count of reports. A report latches the parameter until clearNotified, so steps
// that expect a new one clear it first, while the first change to output 5 leaves it set to test
// the latch.
TEST_F(ElementsParams, TheHookReportsChangesOnceUntilRead)
{
    ElementsHookLog log;
    setParamChangeHook(elementsHook, &log);
    ChannelDescription d = channel(false);
    PlayParam param(9, &fixture, &d, 0, false);
    // 7 is the fake fixture's object id and 9 the parameter's function.
    EXPECT_EQ(log.calls, (std::vector<std::pair<int32_t, uint32_t>>{{7, 9}})) << "reported when made";
    param.clearNotified();

    // The fixture element changes activity and outputs inside a frame.
    const auto frameWith = [&](const std::function<void()> &change) {
        param.beginRefresh();
        change();
        param.publish(fixture);
    };
    frameWith([&] { param.setActive(false); });
    EXPECT_EQ(log.calls.size(), 2u) << "turning inactive is reported";
    param.clearNotified();
    frameWith([&] { param.setOutput(99); });
    frameWith([&] { param.setOutput(98); });
    EXPECT_EQ(log.calls.size(), 2u) << "an inactive parameter is not reported when its output changes";

    frameWith([&] { param.setActive(true); });
    EXPECT_EQ(log.calls.size(), 3u);
    frameWith([&] { param.setOutput(5); });
    EXPECT_EQ(log.calls.size(), 3u) << "not read yet";
    param.clearNotified();
    // Output 5 was already set in the frame before, so clearing the latch alone must not bring a
    // report.
    frameWith([&] { param.setOutput(5); });
    EXPECT_EQ(log.calls.size(), 3u) << "nothing changed";
    frameWith([&] { param.setOutput(6); });
    EXPECT_EQ(log.calls.size(), 4u) << "an active parameter's new output";
    param.clearNotified();
    // A forced publish is reported without any change, hence the empty frame after it.
    param.forcePublish();
    frameWith([] {});
    EXPECT_EQ(log.calls.size(), 5u);
    param.clearNotified();
    // The new owner and the step from 6 to 99 fall into one refresh and count as one report.
    give<unsigned char>(param, 99);
    at(param, 10);
    EXPECT_EQ(log.calls.size(), 6u) << "a new owner";
    EXPECT_EQ(param.output(), 99);

    setParamChangeHook(nullptr, nullptr);
    param.clearNotified();
    // With the latch cleared and a publish forced, only the removed hook can keep the count at 6.
    param.forcePublish();
    at(param, 80);
    EXPECT_EQ(log.calls.size(), 6u) << "removed";
}

TEST_F(ElementsParams, WhiteAmberAndIntensityDerivations)
{
    ChannelDescription colour16 = channel(true), colour8 = channel(false), white8 = channel(false);
    OtherColourPlayParam cyan(1, &fixture, &colour16, 0, false), magenta(2, &fixture, &colour16, 0, false),
        yellow(3, &fixture, &colour16, 0, false), white(6, &fixture, &white8, 0, false),
        amber(5, &fixture, &colour8, 0, false), intensity(0, &fixture, &colour16, 0, false);
    fixture.params = {{0, &intensity}, {1, &cyan}, {2, &magenta}, {3, &yellow}};
    cyan.setOutput(0x4000);
    magenta.setOutput(0x8000);
    yellow.setOutput(0xC000);
    // The colours are held as cyan, magenta and yellow, so white is what the largest of them
    // leaves: 0xC000 leaves about 0x4000. That share is then taken out of the colours by raising
    // each one: 0x4000 to 0x8000, 0x8000 to 0xC000, and 0xC000 past the top, where it clamps to
    // 0xFFFF.
    white.refreshWhite(fixture);
    EXPECT_EQ(white.output(), colour8.range.valueAt(0x4000));
    EXPECT_EQ(cyan.output(), colour16.range.valueAt(0x8000));
    EXPECT_EQ(magenta.output(), colour16.range.valueAt(0xC000));
    EXPECT_EQ(yellow.output(), 0xFFFF);

    cyan.setOutput(0x4000);
    magenta.setOutput(0x8000);
    yellow.setOutput(0xC000);
    fixture.fixtureFlags = PlayFixContext::AdditiveWhite;
    white.refreshWhite(fixture);
    EXPECT_EQ(cyan.output(), 0x4000) << "additive white leaves the colours";
    yellow.setOutput(0xFFFF);
    white.refreshWhite(fixture);
    EXPECT_EQ(white.output(), 0);

    // Each expected value is the smaller of the two colours, held to amber's 8-bit range: 300
    // becomes 255, and 40 stays.
    const struct
    {
        uint16_t c, m;
        int expected;
    } amberCases[] = {{300, 500, 255}, {100, 40, 40}};
    for (const auto &c : amberCases) {
        cyan.setOutput(c.c);
        magenta.setOutput(c.m);
        amber.refreshAmber(fixture);
        EXPECT_EQ(amber.output(), c.expected);
    }
    white.setOutput(7);
    white.refreshAmber(fixture);
    EXPECT_EQ(white.output(), 7) << "only function 5";

    intensity.setOutput(0x8000);
    // The level travels as a fraction because the ranges differ in width: the middle of the 16-bit
    // range becomes the middle of the 8-bit one.
    white.whiteFromIntensity(fixture);
    EXPECT_EQ(white.output(), white8.range.valueAt(intensity.description().range.fractionOf(0x8000)));
}

TEST_F(ElementsParams, VirtualRgbScalesByTheColoursLuma)
{
    ChannelDescription i16 = channel(true), c8 = channel(false);
    OtherColourPlayParam cyan(1, &fixture, &c8, 0, false), magenta(2, &fixture, &c8, 0, false),
        yellow(3, &fixture, &c8, 0, false);
    IntensityPlayParam intensity(0, &fixture, &i16, 0);
    fixture.params = {{1, &cyan}, {2, &magenta}, {3, &yellow}};
    // The weights add up to 0x10000. Full magenta takes away the middle one, 0x8000, which leaves
    // 0x4000 + 0x4000.
    fixture.luma = {{0x4000, 0x8000, 0x4000}};
    cyan.setOutput(0);
    magenta.setOutput(0xFF);
    yellow.setOutput(0);
    intensity.setOutput(0xFFFF);
    intensity.doVirtualRGB(fixture);
    // Red and blue full, green none: half the light; 8-bit colours widen first.
    EXPECT_EQ(intensity.output(), 0x8000);
}

TEST_F(ElementsParams, HueTableModeFollowsTheOwnersTarget)
{
    ChannelDescription d = channel(false);
    HueTablePlayParam hue(1, &fixture, &d, 0);
    EXPECT_FALSE(hue.isActive());
    fixture.hueLevels[1] = 77;
    at(hue, 10);
    EXPECT_EQ(hue.output(), 77);
    give<unsigned char>(hue, 120);
    at(hue, 20);
    EXPECT_TRUE(hue.hueTableMode()) << "an owner with a real target keeps the hue-table value";
    EXPECT_EQ(hue.output(), 77);
    // Takes out the element with target 120, so that the next one given is the only candidate for
    // owner.
    hue.removePlayback(&pb);
    give<unsigned char>(hue, 0xFF);
    at(hue, 30);
    EXPECT_FALSE(hue.hueTableMode());
    EXPECT_EQ(hue.output(), 0xFF) << "an all-ones target takes the element's value";
}

// The drivers copy a patch's 8-bit channels as one stretch only when the
// parameters made one after another read consecutive bytes. Parameters made
// after others went, in whatever order those went, take the freed bytes in
// ascending order; an 8-bit one reads 0 in the second byte, though a 16-bit
// output lay there before (a batch writes only the first).
TEST_F(ElementsParams, ParametersMadeAfterOthersWentReadAscendingBytes)
{
    constexpr size_t kCount = 48;
    // With 48 parameters, evens first frees 0, 2 and so on to 46, then 1, 3 and so on to 47, which
    // leaves single gaps halfway through.
    const struct
    {
        const char *order;
        std::function<size_t(size_t)> nth;
    } orders[] = {
        {"as made", [](size_t i) { return i; }},
        {"reversed", [](size_t i) { return kCount - 1 - i; }},
        {"evens first", [](size_t i) { return i < kCount / 2 ? 2 * i : 2 * (i - kCount / 2) + 1; }},
    };
    ChannelDescription wide = channel(true), narrow = channel(false);
    // d is a reference because each parameter is given its address, which has to outlast this
    // call.
    const auto make = [&](ChannelDescription &d) {
        std::vector<std::unique_ptr<PlayParam>> params;
        for (size_t i = 0; i < kCount; ++i)
            params.push_back(std::make_unique<PlayParam>(uint32_t(i), &fixture, &d, 0, false));
        return params;
    };
    const auto bytes = [](const std::vector<std::unique_ptr<PlayParam>> &params) {
        std::vector<const uint8_t *> read;
        for (const auto &param : params)
            read.push_back(param->outputByte(false));
        return read;
    };
    for (const auto &o : orders) {
        auto first = make(wide);
        for (auto &param : first) {
            give<unsigned short>(*param, 0xABCD);
            at(*param, 10);
            ASSERT_EQ(*param->outputByte(true), 0xAB);
        }
        std::vector<const uint8_t *> freed = bytes(first);
        for (size_t i = 0; i < kCount; ++i)
            first[o.nth(i)].reset();
        // The addresses were taken while the parameters lived and are only compared from here on,
        // not read through. std::less<> orders pointers even when they belong to different blocks.
        std::sort(freed.begin(), freed.end(), std::less<>());
        const auto second = make(narrow);
        EXPECT_EQ(bytes(second), freed) << o.order;
        // A leftover 0xAB in the high byte would lift the combined value above the 8-bit output.
        for (const auto &param : second)
            EXPECT_EQ(*param->outputByte(true) << 8 | *param->outputByte(false), param->output()) << o.order;
    }
}
