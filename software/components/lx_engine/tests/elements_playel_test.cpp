/*
 * Checks what playback elements share whatever their kind: timing, crossfades, fade levels,
 * releases and the choice of path, then the effect timer, the index assertions and the element
 * memory. A probe class makes the base concrete, so tests call its methods directly after setting
 * the timing and moving the playback's clock. The timer tests work without elements and move an
 * integer that the timer reads through a pointer. The memory test takes and gives raw blocks and
 * keeps its own record of what is held.
 */
#include "elements_test_support.h"

#include "lx_engine/playback/playel.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using namespace ElementsTest;

namespace {

// The base behaviour, seen through the smallest concrete element.
class ElementsProbe : public PlayElNuv
{
public:
    using PlayElNuv::PlayElNuv;
    // These overrides only make the class concrete. The tests call the base methods directly and
    // do not depend on the constants returned here.
    bool refreshReleasing(PlayParamBase &) override { return true; }
    bool refreshPlaying(PlayParamBase &) override { return true; }
    bool isTransparency() const override { return false; }
    int32_t calculateFx(PlayParamBase &) override { return 0; }
};

class ElementsBase : public Curves
{
protected:
    PlaybackBase playback{1};
    // The 4 is the parameter's default path, which an element takes when its own path is 0.
    ChannelDescription description = channel(false, 0, 4);
    FakeFixture fixture;
    PlayParam param{0, &fixture, &description, 0, false};
};

} // namespace

TEST_F(ElementsBase, CrossfadeBeforeDuringAndAtTheEnd)
{
    ElementsProbe e(&playback);
    // The fade runs from 100 to 300 along path 1. The argument after the fade time is a delay that
    // is added to the start.
    e.setTiming(8, param, 100, 200, 0, 1);
    int32_t out = -1, remaining = -1;
    // Before the start the result is the starting value, and the call still returns true and marks
    // the element active and its playback on stage.
    playback.setTime(99);
    EXPECT_TRUE(e.crossfade(out, remaining, 10, 250, 0));
    EXPECT_EQ(out, 10);
    EXPECT_TRUE(playback.onStageNow());
    EXPECT_TRUE(e.hasFlag(PlayEl::Active));

    playback.setTime(200);
    EXPECT_TRUE(e.crossfade(out, remaining, 0, 256, 0));
    EXPECT_EQ(remaining, 0x8000);
    EXPECT_EQ(out, 128) << "path 1 is linear";
    // The last argument replaces the element's own path for this call only when it is not 0.
    EXPECT_TRUE(e.crossfade(out, remaining, 0, 256, 3));
    EXPECT_EQ(out, 256) << "an explicit path wins: End jumps to the target";

    // At the end the call returns false and writes the target itself.
    playback.setTime(300);
    EXPECT_FALSE(e.crossfade(out, remaining, 10, 250, 0));
    EXPECT_EQ(out, 250);

    e.setTiming(8, param, 0, 100, 0, 1);
    playback.setTime(50);
    // Half of 0x20000 is 0x10000, one more than 16 bits hold.
    e.crossfade(out, remaining, 0, 0x20000, 0);
    EXPECT_EQ(out, 0xFFFF) << "clamped";
}

TEST_F(ElementsBase, FadeLevelPlayingReleasingAndWithoutFade)
{
    ElementsProbe e(&playback);
    e.setTiming(0, param, 100, 100, 0, 1);
    // Releasing mirrors playing: at each time the two add up to 0x10000. Times before the start
    // and after the end hold the outer values.
    const struct
    {
        int32_t time;
        int32_t playing;
        int32_t releasing;
    } cases[] = {
        {50, 0, 0x10000}, {100, 0, 0x10000}, {150, 0x8000, 0x8000}, {200, 0x10000, 0}, {900, 0x10000, 0}};
    for (const auto &c : cases) {
        playback.setTime(c.time);
        e.setState(PlayEl::Playing);
        EXPECT_EQ(e.fadeLevel(), c.playing) << c.time;
        e.setState(PlayEl::Releasing);
        EXPECT_EQ(e.fadeLevel(), c.releasing) << c.time;
    }
    e.setState(PlayEl::Playing);
    e.setTiming(0, param, 100, 0, 0, 1);
    // The start itself. With the fade of 100 above the same moment still reads 0; without a fade
    // there is no span to divide by, and the level is full.
    playback.setTime(100);
    EXPECT_EQ(e.fadeLevel(), 0x10000) << "a fade time of 0 is complete at once";
}

TEST_F(ElementsBase, ReleaseKeepsRemovesOrKills)
{
    ElementsProbe e(&playback);
    e.setTiming(0, param, 0, 100, 0, 0);
    EXPECT_TRUE(e.hasFlag(PlayEl::PathChosen));
    EXPECT_EQ(e.path(), 4) << "the parameter's default path";

    // False tells the caller to take the element out of the list, and true that it stays, either
    // fading or finished.
    EXPECT_FALSE(e.release(param, 10, 50, false)) << "never active: the caller removes it";
    EXPECT_TRUE(e.release(param, 10, 50, true));
    EXPECT_EQ(e.state(), PlayEl::Finished) << "forced: killed";
    EXPECT_EQ(e.path(), 4) << "kill keeps the path";

    ElementsProbe f(&playback);
    f.setTiming(0, param, 0, 100, 0, 5);
    // Set by hand because no frame has run. Active is what makes a release worth fading, and
    // Initialised is there to be seen cleared.
    f.setFlag(PlayEl::Active);
    f.setFlag(PlayEl::Initialised);
    EXPECT_FALSE(f.release(param, 10, 0, false)) << "no fade: removed";
    EXPECT_TRUE(f.release(param, 200, 100, false));
    EXPECT_EQ(f.state(), PlayEl::Releasing);
    EXPECT_EQ(f.startTime(), 200);
    EXPECT_EQ(f.fadeTime(), 100);
    EXPECT_FALSE(f.hasFlag(PlayEl::Initialised)) << "the value is captured again";
    // The running release ends at 200 + 100 = 300 and this one would end at 310, so it changes
    // nothing.
    EXPECT_TRUE(f.release(param, 250, 60, false));
    EXPECT_EQ(f.startTime(), 200) << "a release that would not end earlier keeps the running one";
    // Ends at 230, before the running one, and so replaces both start and fade time.
    EXPECT_TRUE(f.release(param, 210, 20, false));
    EXPECT_EQ(f.startTime(), 210);
    EXPECT_EQ(f.fadeTime(), 20);
}

TEST_F(ElementsBase, PathRemappingByFunction)
{
    // Function 0 swaps paths 12 and 13 and turns 8 and 9 into the linear path 1. Functions 1 to 4
    // keep 8, 12 and 13 in these rows but lose 10 and 11, while 8 and 27 fall back to 1. Paths 5
    // and 7 pass unchanged. In the last row only the low four bits count: 0x1C is 12, which then
    // becomes 13.
    const struct
    {
        uint32_t function;
        uint32_t path;
        uint32_t expected;
    } cases[] = {
        {0, 8, 1},   {0, 9, 1},   {0, 10, 10}, {0, 11, 11}, {0, 12, 13},   {0, 13, 12}, {0, 14, 14},
        {0, 15, 15}, {1, 8, 8},   {2, 10, 1},  {3, 11, 1},  {4, 12, 12},   {4, 13, 13}, {8, 8, 1},
        {8, 12, 1},  {27, 15, 1}, {0, 5, 5},   {8, 7, 7},   {0, 0x1C, 13},
    };
    for (const auto &c : cases) {
        ElementsProbe e(&playback);
        e.setTiming(c.function, param, 0, 10, 0, c.path);
        EXPECT_EQ(e.path(), c.expected) << c.function << " " << c.path;
        EXPECT_FALSE(e.hasFlag(PlayEl::PathChosen));
    }
    // The low four bits of 0x19 are 9. Given explicitly for function 0, path 9 would become 1, so
    // the expected 9 shows that the default takes another way.
    description.defaultPath = 0x19;
    ElementsProbe e(&playback);
    e.setTiming(0, param, 100, 10, 5, 0);
    EXPECT_EQ(e.path(), 9) << "the default path is not remapped";
    EXPECT_TRUE(e.hasFlag(PlayEl::PathChosen));
    EXPECT_EQ(e.startTime(), 105);
}

TEST_F(ElementsBase, PathOverrideByFadeKind)
{
    // An upward fade turns an ordinary path into 2 and a downward one into 3, but only for colour
    // or hue-table functions. A lit crossfade changes to 2 only when the fixture has the hue-table
    // flag and its hue map is empty.
    const struct
    {
        uint32_t function;
        uint32_t path;
        uint32_t kind;
        bool hueTable;
        uint32_t flags;
        bool hueMapEmpty;
        uint32_t expected;
    } cases[] = {
        {1, 1, PlayElNuv::FadeUp, false, 0, false, 2},
        {2, 5, PlayElNuv::FadeDown, false, 0, false, 3},
        {9, 1, PlayElNuv::FadeDown, true, 0, false, 3},  // a hue-table function
        {9, 1, PlayElNuv::FadeDown, false, 0, false, 1}, // neither colour nor hue
        {1, 2, PlayElNuv::FadeDown, false, 0, false, 2}, // paths 2, 3 and 8+ stay
        {1, 9, PlayElNuv::FadeUp, false, 0, false, 9},
        {3, 1, PlayElNuv::CrossfadeLit, false, 0, false, 1},
        {3, 1, PlayElNuv::CrossfadeLit, false, PlayFixContext::HueTableElement, true, 2},
        {3, 1, PlayElNuv::CrossfadeLit, false, PlayFixContext::HueTableElement, false, 1},
    };
    for (const auto &c : cases) {
        // The fixture is shared by all rows, so each one sets the functions, the flags and the map
        // afresh.
        fixture.hueFunctions = c.hueTable ? std::set<uint32_t>{c.function} : std::set<uint32_t>{};
        fixture.fixtureFlags = c.flags;
        fixture.hueMapEmpty = c.hueMapEmpty;
        ElementsProbe e(&playback);
        e.setTiming(c.function, param, 0, 10, 0, c.path);
        e.overridePathByFadeKind(c.function, &fixture, c.kind);
        EXPECT_EQ(e.path(), c.expected) << c.function << " " << c.path << " " << c.kind;
        // The flag records that the element did not keep the path it was given, so it has to agree
        // with the path row by row.
        EXPECT_EQ(e.hasFlag(PlayEl::PathChosen), c.expected != c.path);
    }
}

TEST(ElementsPathNames, NamesByIndex)
{
    EXPECT_EQ(crossfadePathName(0), QStringLiteral("Default"));
    EXPECT_EQ(crossfadePathName(8), QStringLiteral("Col At Start"));
    EXPECT_EQ(crossfadePathName(13), QStringLiteral("Intensity First"));
    // Only the names end at 13. Paths 14 and 15 are still kept as valid numbers by the remapping.
    EXPECT_EQ(crossfadePathName(14), QStringLiteral("Unknown"));
}

namespace {

class ElementsTimer : public ::testing::Test
{
protected:
    // A level element with an effect cycle of `cycle`, a ramp of `ramp` and
    // the given flag bits and loop count.
    static Lkel effect(quint32 cycle, quint32 ramp, quint8 flagBits, quint8 loops = 0, quint32 phase = 0)
    {
        Lkel e(0, 0);
        // The record takes cycle, phase and ramp in this order, while the helper's arguments put
        // the phase last.
        e.setScaledValues(cycle, phase, ramp);
        e.setLowBits(flagBits);
        e.setSmallField(loops);
        e.setFiveBitField(15);
        return e;
    }
    // A timer counts wraps from one reading to the next, so the times have to ascend, and each
    // case needs a fresh or newly initialised timer.
    std::vector<uint32_t> run(FxTimer &timer, const std::vector<int32_t> &times)
    {
        std::vector<uint32_t> values;
        for (int32_t t : times) {
            clock = t;
            values.push_back(timer.curve());
        }
        return values;
    }

    int32_t clock = 0;
};

} // namespace

TEST_F(ElementsTimer, ShapesAndVariants)
{
    const std::vector<int32_t> times{0, 25, 50, 75, 100, 125};
    // With a ramp of 50 the curve is full after half the cycle: 25 reads 0x8000, and 50 and 75
    // both read 0x10000. Flag 0x8 moves that ramp to the second half, so 75 is its middle. A
    // bounce runs every other cycle backwards, which is why 100 reads full and 125 reads 0xC000.
    const struct
    {
        quint32 ramp;
        quint8 flags;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0, 0, {0, 0x4000, 0x8000, 0xC000, 0, 0x4000}},               // saw
        {100, 0, {0, 0x4000, 0x8000, 0xC000, 0, 0x4000}},             // full width is a saw
        {50, 0, {0, 0x8000, 0x10000, 0x10000, 0, 0x8000}},            // rampStart
        {50, 0x8, {0, 0, 0, 0x8000, 0, 0}},                           // rampEnd
        {0, 0x2, {0x10000, 0xC000, 0x8000, 0x4000, 0x10000, 0xC000}}, // inverted
        {0, 0x4, {0, 0x4000, 0x8000, 0xC000, 0x10000, 0xC000}},       // bounce
        {0, 0x6, {0x10000, 0xC000, 0x8000, 0x4000, 0, 0x4000}},       // bounce, starting reversed
    };
    for (const auto &c : cases) {
        FxTimer timer;
        timer.clock = &clock;
        timer.initialise(effect(100, c.ramp, c.flags), 100, 0);
        EXPECT_EQ(run(timer, times), c.expected) << c.ramp << " " << int(c.flags);
    }
}

TEST_F(ElementsTimer, CountedTextCurvesCountWraps)
{
    Lkel text = effect(100, 0, 0x2);
    // Type 9 marks the effect as text. Its wraps are counted even though the loop field is 0, and
    // the readings at 100 and 200 bring the counter to 2.
    text.setType(9);
    FxTimer timer;
    timer.clock = &clock;
    timer.initialise(text, 100, 0);
    EXPECT_EQ(timer.counter, 0) << "text starts counting at 0";
    EXPECT_EQ(run(timer, {0, 50, 100, 150, 200}),
              (std::vector<uint32_t>{0x10000, 0x8000, 0x10000, 0x8000, 0x10000}));
    EXPECT_EQ(timer.counter, 2);
}

TEST_F(ElementsTimer, LoopLimitsEndOnTheEndValueAndHold)
{
    const struct
    {
        quint8 flags;
        uint32_t end;
    } cases[] = {{0, 0x10000}, {0x2, 0}, {0x4, 0}};
    for (const auto &c : cases) {
        FxTimer timer;
        timer.clock = &clock;
        timer.initialise(effect(100, 0, c.flags, 3), 100, 0);
        // Steps of 20 put time 300 at index 15 and 280, still inside the third cycle, at index 14.
        std::vector<int32_t> times;
        for (int32_t t = 0; t <= 500; t += 20)
            times.push_back(t);
        const std::vector<uint32_t> values = run(timer, times);
        // Cycles start at 0, 100 and 200; the wrap at 300 ends the third.
        EXPECT_EQ(values[15], c.end) << int(c.flags) << ": the third cycle ends exactly on its end value";
        EXPECT_NE(values[14], c.end) << int(c.flags);
        for (size_t i = 15; i < values.size(); ++i)
            EXPECT_EQ(values[i], c.end) << int(c.flags) << " at " << times[i];
    }
}

// The frame walk reads the phase through the cycle's divisor: every cycle,
// offset and clock reading gives the plain quotient, negative ones included,
// both in phase() and in the curve of the plain saw and of the inverted one
// (the curve's short and general paths).
TEST_F(ElementsTimer, PhaseThroughTheCycleDivisorIsThePlainQuotient)
{
    for (FxTimer::Variant variant : {FxTimer::Variant::Plain, FxTimer::Variant::Inverted}) {
        FxTimer timer;
        timer.clock = &clock;
        timer.variant = variant;
        // One is the shortest cycle possible, 0xFFFF to 0x10001 surround the 16-bit range of the
        // phase, and INT32_MAX is the longest cycle.
        for (int32_t cycle : {1, 3, 100, 4095, 0xFFFF, 0x10000, 0x10001, 2000000, INT32_MAX}) {
            timer.cycleLength = cycle;
            for (int32_t offset : {0, 17, cycle - 1}) {
                timer.offset = offset;
                // The last reading makes clock and offset add up to exactly INT32_MAX. Others,
                // such as 987654321 with the longest cycle's largest offset, go beyond 32 bits, so
                // the sum has to be formed in 64.
                for (int64_t c : std::initializer_list<int64_t>{-600000, -1, 0, 1, 99, 100, 12345, 1 << 20, 987654321,
                                  int64_t(INT32_MAX) - offset}) {
                    clock = int32_t(c);
                    // The division truncates towards zero and the mask then wraps negatives into
                    // the cycle. Clock -1 in a cycle of 100 gives -65536 / 100 = -655, which
                    // becomes 0xFD71.
                    const uint32_t plain = uint32_t(((c + offset) * 65536) / cycle) & 0xFFFF;
                    // Inverted, the start of a cycle reads 0x10000, a value the 16-bit phase
                    // itself never takes.
                    const uint32_t curve = variant == FxTimer::Variant::Plain ? plain : 0x10000 - plain;
                    ASSERT_EQ(timer.curve(), curve) << "cycle " << cycle << " offset " << offset << " clock " << c;
                    ASSERT_EQ(timer.phase(), plain) << "cycle " << cycle << " offset " << offset << " clock " << c;
                }
            }
        }
    }
}

TEST_F(ElementsTimer, ZeroCycleOffsetAndMissingClock)
{
    FxTimer timer;
    timer.clock = &clock;
    timer.initialise(effect(0, 0, 0), 0, 0);
    // A cycle of 0 becomes 1, since the phase is divided by it.
    EXPECT_EQ(timer.cycleLength, 1);
    EXPECT_EQ(timer.width, 0x10000) << "width 0 is a plain saw";

    // Phase 30 of 100, started at 120: the clock at 120 reads phase 0.3.
    timer.initialise(effect(100, 0, 0, 0, 30), 100, 120);
    // The offset is 30 - 120 wrapped into the cycle, which is 10. At clock 120 the sum 130 is 30
    // into the cycle, and 0.3 * 65536 cut to a whole number is 0x4CCC.
    EXPECT_EQ(timer.offset, 10);
    clock = 120;
    EXPECT_EQ(timer.phase(), 0x4CCC);

    FxTimer none;
    EXPECT_EQ(none.curve(), 0u) << "without a clock every shape reads 0";
}

using ElementsDeathTest = ElementsBase;

// GoogleTest runs suites whose name ends in DeathTest ahead of the others, which is why the
// fixture has an alias.
TEST_F(ElementsDeathTest, TableBoundsAndClockAreAssertions)
{
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which holds up when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The line number is matched as a pattern, so edits to the asserting code do not break the
    // test.
    EXPECT_DEATH(PlayElTables::crossfadePath(16),
                 "Error Assert: 'p < Vastel::MAX_CROSSFADEPATH_OBJECTS' is FALSE at line [0-9]+ in file");
    EXPECT_DEATH(PlayElTables::fxTable(32), "Assert: 'p < Vastel::MAX_FXTABLE_OBJECTS' is FALSE");
    EXPECT_DEATH(PlaybackEngine::instance().dimmerCurve(32),
                 "Assert: 'p < Vastel::MAX_DIMMERCURVE_OBJECTS' is FALSE");
    // Initialising needs a clock and asserts without one, unlike curve(), which simply reads 0.
    EXPECT_DEATH(
        {
            FxTimer timer;
            timer.initialise(Lkel(0, 0), 0, 0);
        },
        "Assert: 'pTimer' is FALSE");
    EXPECT_DEATH(
        {
            ElementsProbe e(&playback);
            e.reserved();
        },
        "Trap: 'true' is TRUE at line [0-9]+ in file .*playel");
}

// Elements of one build lie one after another, and memory is never handed
// out while an element still holds it: through builds whose elements partly
// outlive the next build, and builds released whole, as a loop's end does,
// before the next is made.
TEST(ElementsMemory, MadeInOrderAndNeverTakenWhileHeld)
{
    // One block still held, with the byte it was filled with. The size is kept because giving a
    // block back takes it again.
    struct Block
    {
        std::byte *data;
        size_t size;
        uint8_t mark;
    };
    // Clearing the low bits finds a block's chunk only if the chunk size is a power of two and
    // chunks start at multiples of it.
    const auto chunkOf = [](const std::byte *p) { return uintptr_t(p) & ~(PlayElMemory::CHUNK - 1); };
    const auto rounded = [](size_t size) {
        return (size + PlayElMemory::ALIGNMENT - 1) / PlayElMemory::ALIGNMENT * PlayElMemory::ALIGNMENT;
    };
    const size_t sizes[] = {72, 136, 200, 96, PlayElMemory::LARGEST};
    constexpr size_t BUILD = 700;
    std::vector<Block> live;
    uint8_t mark = 0;
    const auto build = [&](int round) {
        std::byte *previous = nullptr;
        size_t previousSize = 0;
        for (size_t i = 0; i < BUILD; ++i) {
            // The round shifts the sequence of sizes, so space freed by one build is asked for in
            // a different pattern by the next.
            const size_t size = sizes[(i + size_t(round)) % std::size(sizes)];
            auto *data = static_cast<std::byte *>(PlayElMemory::take(size));
            ASSERT_EQ(uintptr_t(data) % PlayElMemory::ALIGNMENT, 0u);
            // Blocks have to touch only inside one chunk; where a new chunk begins there is no
            // neighbour to compare with.
            if (previous && chunkOf(previous) == chunkOf(data)) {
                ASSERT_EQ(data, previous + rounded(previousSize)) << "round " << round << " block " << i;
            }
            for (const Block &b : live)
                ASSERT_TRUE(data + size <= b.data || b.data + b.size <= data) << "round " << round << " block " << i;
            // The mark wraps after 255 and repeats among held blocks, but neighbours in a build
            // always differ, so a write running into the next block shows up.
            std::memset(data, ++mark, size);
            live.push_back(Block{data, size, mark});
            previous = data;
            previousSize = size;
        }
    };
    // Gives back each block release picks, oldest first or newest first,
    // after checking that nothing wrote over it.
    const auto release = [&](int round, bool newestFirst, auto picks) {
        std::vector<Block> kept;
        for (size_t k = 0; k < live.size(); ++k) {
            const size_t i = newestFirst ? live.size() - 1 - k : k;
            // The index refers to the list as it was before this pass, because the survivors are
            // gathered in a separate vector.
            const Block &b = live[i];
            for (size_t j = 0; j < b.size; ++j)
                ASSERT_EQ(uint8_t(b.data[j]), b.mark) << "round " << round;
            if (picks(i))
                PlayElMemory::give(b.data, b.size);
            else
                kept.push_back(b);
        }
        // Newest first gathers the survivors backwards. Turning them round keeps the list by age,
        // which the caller relies on when it takes the last BUILD entries as the newest build.
        if (newestFirst)
            std::reverse(kept.begin(), kept.end());
        live = std::move(kept);
    };
    int round = 0;
    for (; round < 12; ++round) {
        // A failed ASSERT inside a lambda only leaves the lambda, so this wrapper is what ends the
        // test.
        ASSERT_NO_FATAL_FAILURE(build(round));
        // The last build's elements go but one in nine, which keeps its
        // chunk held.
        const size_t from = live.size() - BUILD;
        // Survivors of earlier builds lie before from and are never picked, so held blocks pile up
        // through these twelve rounds. The direction of release alternates with the round.
        ASSERT_NO_FATAL_FAILURE(release(round, round % 2, [&](size_t i) { return i >= from && i % 9 != 0; }));
    }
    for (; round < 16; ++round) {
        ASSERT_NO_FATAL_FAILURE(build(round));
        // The first of these rounds also gives back everything the earlier phase kept, so the
        // following builds start with no block held, and none is left at the end.
        ASSERT_NO_FATAL_FAILURE(release(round, true, [](size_t) { return true; }));
    }
}
