/*
 * Checks how playback elements turn a position in a cycle into a channel level, first as bare
 * arithmetic and then through live elements. A position is a fraction in which 0x10000 stands for
 * the whole cycle. The SequenceSteps and StepDivisor tests need no set-up, while the
 * PlaybacksSequence tests build an element on a timer or flicker holder and initialise it. Several
 * of them then move the element into param, set the clocks, call refresh and read the output. The
 * video tests first write a small frame file with computed bytes and open it, so each expected
 * level can be worked out by hand.
 */
#include "elements_test_support.h"

#include "lx_engine/playback/playel_video.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ElementsTest;

TEST(PlaybacksSequenceSteps, StepWidthsAndOneValueSequences)
{
    // The widths for three and five values fit 0x10000 / (count - 1) + 1: three values make two
    // steps of 0x8001. Two values would give 0x10001, which does not fit 16 bits, so 0xFFFF is
    // expected there and also for no value or one.
    const std::pair<int, uint16_t> widths[] = {{0, 0xFFFF}, {1, 0xFFFF}, {2, 0xFFFF}, {3, 0x8001}, {5, 0x4001}};
    for (const auto &w : widths)
        EXPECT_EQ(SequenceSteps::stepWidth(w.first), w.second) << w.first;
    const QVector<qint32> one{0x4000};
    // Fractions 0xFFFF and 0x10000 reach the full width of the only step, where a next value would
    // be looked up. With one value there is none, so the same value must come back.
    for (uint32_t f : {0u, 0x8000u, 0xFFFFu, 0x10000u})
        EXPECT_EQ(SequenceSteps::valueAt(one, f, SequenceSteps::stepWidth(1), 0), 0x4000) << f;
    const QVector<qint32> two{0, 0x10000};
    EXPECT_EQ(SequenceSteps::valueAt(two, 0x10000, 0xFFFF, 0), 0x10000) << "the end holds the last value";
    // An empty list yields 0 at any position tried here instead of an index into nothing.
    EXPECT_EQ(SequenceSteps::valueAt({}, 0x8000, 0xFFFF, 0), 0);
}

TEST(PlaybacksSequenceSteps, HoldShareThenLinearMove)
{
    // With three values the first step covers fractions 0 to 0x8000, because the width is 0x8001.
    // That is why the full-hold case needs 0x8001 to reach the second value.
    const QVector<qint32> values{0, 0x8000, 0x10000};
    const uint16_t w = SequenceSteps::stepWidth(3);
    struct Case
    {
        uint32_t fraction, hold;
        int32_t expected;
    };
    // Hold is the share of a step that stays on its value before moving. With hold 0x8000 the
    // first step rests until about 0x4000; fraction 0x6000 is then halfway through the moving
    // part, so the result is half of 0x8000, about 0x3FFF.
    const Case cases[] = {
        {0, 0, 0},           {0x4000, 0, 0x3FFF},        {0x8000, 0, 0x7FFF}, {0xC000, 0, 0xBFFF},
        {0x4000, 0x10000, 0}, {0x8001, 0x10000, 0x8000}, {0x2000, 0x8000, 0}, {0x6000, 0x8000, 0x3FFF},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(SequenceSteps::valueAt(values, c.fraction, w, c.hold), c.expected, 2)
            << std::hex << c.fraction << " hold " << c.hold;
    // The top raw hold, 4095, must map to exactly 0x10000 and not just below it, or a full hold
    // would still leave a short move at the end of each step.
    EXPECT_EQ(SequenceSteps::holdFraction(4095), 0x10000u);
    EXPECT_EQ(SequenceSteps::holdFraction(0), 0u);
}

// The frame walk's steps divide through precomputed divisors: they must give
// the plain quotients for every fraction of every step count and hold.
TEST(PlaybacksSequenceSteps, PrecomputedStepsMatchThePlainDivisionsEverywhere)
{
    for (int count : {1, 2, 3, 4, 5, 7, 16, 255, 4096}) {
        QVector<qint32> values;
        // The multiplier scatters neighbouring values so that moves go both up and down, and each
        // fifth value is lowered by 0x2000, which lets the list reach below zero.
        for (int i = 0; i < count; ++i)
            values.append(qint32((i * 0x9E37 + (i % 3) * 0x3000) % 0x10001) - (i % 5 == 4 ? 0x2000 : 0));
        const uint16_t width = SequenceSteps::stepWidth(count);
        // The holds include both ends, their close neighbours and 0x20000, which is more than a
        // whole step; the two forms must agree even there.
        for (uint32_t hold : {0u, 1u, 0x4000u, 0xFFFFu, 0x10000u, 0x20000u}) {
            const SequenceSteps::Steps steps(width, hold);
            for (uint32_t f = 0; f <= 0x10000; ++f)
                ASSERT_EQ(SequenceSteps::valueAt(values, f, steps), SequenceSteps::valueAt(values, f, width, hold))
                    << count << " values, hold " << hold << ", fraction " << f;
            // Fractions past the end, as a flicker's result may give.
            for (uint32_t f : {0x10001u, 0x1FFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu})
                ASSERT_EQ(SequenceSteps::valueAt(values, f, steps), SequenceSteps::valueAt(values, f, width, hold))
                    << count << " values, hold " << hold << ", fraction " << f;
        }
    }
}

TEST(PlaybacksSequenceSteps, StepDivisorIsExactOverItsRange)
{
    for (uint64_t d : std::initializer_list<uint64_t>{1ull, 2ull, 3ull, 7ull, 255ull, 0x8001ull, 0xFFFFull, 0x10000ull, 0x10001ull, 0x7FFFFFFFull}) {
        const StepDivisor divisor(d);
        // The numerators sit around the divisor, at 32-bit sized values and on both sides of 2^47.
        // From 2^47 upwards they leave the fast range, and the quotient must still be exact.
        for (uint64_t n : std::initializer_list<uint64_t>{0ull, 1ull, d - 1, d, d + 1, 0xFFFFull << 16, 0x10000ull << 16, (1ull << 47) - 1,
                           (1ull << 47) - d, (1ull << 47), (1ull << 62) + 5})
            ASSERT_EQ(divisor.divide(n), n / d) << n << " / " << d;
        // Near every multiple at the top of the fast range, where rounding
        // would show first.
        for (uint64_t q = ((1ull << 47) - 1) / d, k = 0; k < 2000 && q > 0; ++k, --q)
            for (uint64_t n : std::initializer_list<uint64_t>{q * d - 1, q * d})
                ASSERT_EQ(divisor.divide(n), n / d) << n << " / " << d;
    }
}

TEST(PlaybacksSequenceSteps, RangeMapping)
{
    ParamRange range;
    range.low = 10;
    range.high = 110;
    // The span is 110 - 10 = 100, so 0x8000 gives 10 + 50 = 60. Inverted swaps the ends, and the
    // full fraction then lands on low.
    EXPECT_EQ(SequenceSteps::mapIntoRange(0, range), 10);
    EXPECT_EQ(SequenceSteps::mapIntoRange(0x8000, range), 60);
    EXPECT_EQ(SequenceSteps::mapIntoRange(0x10000, range), 110);
    range.flags = ParamRange::Inverted;
    EXPECT_EQ(SequenceSteps::mapIntoRange(0x10000, range), 10);
}

namespace {

// Gives each test its own playback, parameter, timer and sequence, so user counts and inserted
// elements do not carry over from one test to the next.
class PlaybacksSequence : public Curves
{
protected:
    PlaybackBase playback{1};
    ChannelDescription description = channel(false, 0, 1);
    FakeFixture fixture;
    PlayParam param{3, &fixture, &description, 0, false};
    VideoTimer timer;
    LookSequence sequence;

    // Builds an element that refers to a sequence by function number. The cycle is in the timer's
    // units: with 1000, timer time 250 is a quarter of the way round.
    static Lkel reference(quint8 function, quint32 cycle, quint32 hold)
    {
        Lkel e(function, 0);
        e.setType(Lkel::LKEL_SEQUENCE_REF);
        e.setSourceFlags(1);
        e.setScaledValues(cycle, 0, hold);
        return e;
    }
};

} // namespace

// Three values spread over 0 to 255 make the output follow the timer almost in a straight line:
// time 250 of 1000 is fraction 0x4000, a value near 0x3FFF and a level near 64.
TEST_F(PlaybacksSequence, StepsThroughTheValuesOnTheVideoTimer)
{
    description.range.high = 0xFF;
    for (qint32 v : {0, 0x8000, 0x10000})
        sequence.append(3, v);
    {
        auto e = std::make_unique<SequencePlayEl<VideoTimer>>(&playback, 0, &timer, &sequence);
        // Constructing the element already counts as a user of the timer, before initialise is
        // called.
        EXPECT_EQ(timer.users, 1);
        const Lkel element = reference(3, 1000, 0);
        ASSERT_TRUE((SequencePlayEl<VideoTimer>::canInitialise(&sequence, element)));
        e->initialise(element, param, PlayElBuildContext());
        EXPECT_EQ(e->stepWidth(), 0x8001);
        // Ownership passes to param here and e is empty afterwards, so anything asked of the
        // element itself has to come before this line.
        param.insertElement(std::move(e), true);
        const std::pair<int32_t, int> frames[] = {{0, 0}, {250, 64}, {500, 128}, {750, 191}};
        for (const auto &f : frames) {
            // Two clocks are moved together: the timer gives the place in the sequence, and the
            // playback's time is what a fade runs on.
            timer.time = f.first;
            playback.setTime(f.first);
            param.refresh(fixture);
            EXPECT_NEAR(param.output(), f.second, 1) << f.first;
        }
        EXPECT_TRUE(playback.onStageNow());
        // Removing the playback destroys its element, which gives up its use of the timer; the
        // count after the block depends on it.
        param.removePlayback(&playback);
    }
    EXPECT_EQ(timer.users, 0);
    timer.removeUser();
    EXPECT_EQ(timer.users, 0) << "never below 0";
}

// The sequence holds a single full value, so any change in the output comes from the fade alone.
// It runs from 100 to 200, which puts time 150 at half of 255, about 128.
TEST_F(PlaybacksSequence, FadesInFromThePreviousLevelAndFinishesOnRelease)
{
    description.range.high = 0xFF;
    sequence.append(3, 0x10000);
    auto owned = std::make_unique<SequencePlayEl<VideoTimer>>(&playback, 0, &timer, &sequence);
    // Kept because the owning pointer is moved into param below. It may be used only as long as
    // param still holds the element.
    SequencePlayEl<VideoTimer> *e = owned.get();
    PlayElBuildContext context;
    context.baseTime = 100;
    context.fadeTime = 100;
    e->initialise(reference(3, 1000, 0), param, context);
    EXPECT_EQ(e->stepWidth(), 0xFFFF) << "one value is a constant";
    param.insertElement(std::move(owned), true);
    const std::pair<int32_t, int> frames[] = {{100, 0}, {150, 128}, {200, 255}, {900, 255}};
    for (const auto &f : frames) {
        timer.time = f.first;
        playback.setTime(f.first);
        param.refresh(fixture);
        EXPECT_NEAR(param.output(), f.second, 1) << f.first;
    }
    // Released after its fade: nothing left to crossfade from.
    e->setState(PlayEl::Releasing);
    // Setting the state only marks the element as releasing; Finished is looked for after the next
    // refresh.
    param.refresh(fixture);
    EXPECT_EQ(e->state(), PlayEl::Finished);
}

TEST_F(PlaybacksSequence, FlickerColourFollowsItsHolder)
{
    description.range.high = 0xFF;
    sequence.append(3, 0);
    sequence.append(3, 0x10000);
    FlickerResultHolder holder;
    SequencePlayEl<FlickerResultHolder> e(&playback, 0, &holder, &sequence);
    e.initialise(reference(3, 1000, 0), param, PlayElBuildContext());
    EXPECT_EQ(e.stepWidth(), 0xFFFF);
    // No clock is set in this test: the holder's result is itself the fraction, so 0x8000 lies
    // halfway between the two values and gives about 128.
    holder.flickerResult = 0x8000;
    EXPECT_NEAR(e.calculateCurrent(), 128, 1);
    holder.flickerResult = 0;
    EXPECT_EQ(e.calculateCurrent(), 0);
}

TEST_F(PlaybacksSequence, MissingSequenceIsRefusedBeforeTheInvariant)
{
    sequence.append(4, 1);
    // Indexing creates an empty list for function 5. Function 3 has no list at all, and both must
    // be refused in the same way.
    sequence.lists[5];
    for (quint8 function : {3, 5}) {
        const Lkel element = reference(function, 1000, 0);
        EXPECT_FALSE((SequencePlayEl<VideoTimer>::canInitialise(&sequence, element))) << int(function);
    }
    EXPECT_FALSE((SequencePlayEl<VideoTimer>::canInitialise(nullptr, reference(4, 1000, 0))));
    // Callers have to ask canInitialise first, since initialise stops the program when the
    // sequence is missing. The statement runs in a child process, so its element never touches
    // this test's timer count.
    EXPECT_DEATH(
        {
            SequencePlayEl<VideoTimer> e(&playback, 0, &timer, &sequence);
            e.initialise(reference(3, 1000, 0), param, PlayElBuildContext());
        },
        "Assert: 'pseq' is FALSE");
}

namespace {

const QUuid playbacksFramesUuid(QStringLiteral("{5b0e7c1a-3f52-4d8e-9a61-0c2d4b7e8f13}"));

// A frame file of P pixels and F frames, frame f pixel p component c holding
// (f * 16 + p * 4 + c), written with the header the renderer writes.
QString playbacksWriteFrames(const QString &folder, quint32 pixels, quint32 frames, qint64 truncateTo = -1)
{
    QByteArray bytes(int(MappedFile::fileSize(pixels, frames)), '\0');
    MappedFile::writeHeader(reinterpret_cast<uchar *>(bytes.data()), pixels, frames);
    // Pixels are three bytes each, stored frame after frame. With 3 pixels, frame 1, pixel 2,
    // component 1 is at (3 + 2) * 3 + 1 = 16 bytes past the header and holds 16 + 8 + 1 = 25.
    for (quint32 f = 0; f < frames; ++f)
        for (quint32 p = 0; p < pixels; ++p)
            for (int c = 0; c < 3; ++c)
                bytes[int(MappedFile::HEADER_SIZE + (f * pixels + p) * 3 + quint32(c))] = char(f * 16 + p * 4 + c);
    // The cut comes after the header was written, so the header still announces the full size. A
    // negative length keeps the whole file.
    if (truncateTo >= 0)
        bytes.truncate(int(truncateTo));
    const QString name = frameFileName(folder + QLatin1Char('/'), playbacksFramesUuid, false);
    QFile file(name);
    // A failed open or short write returns an empty name, which playbacksOpenFrames turns into a
    // null reference, so tests need to check only that.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return name;
}

// Only the folder is taken from the name; the file itself is found through the shared identifier.
// One folder can therefore hold just one of these files at a time.
MappedFileRefPtr playbacksOpenFrames(const QString &name)
{
    auto file = std::make_shared<MappedFile>();
    if (name.isEmpty() || !file->acquire(QFileInfo(name).path() + QLatin1Char('/'), playbacksFramesUuid))
        return nullptr;
    return std::make_shared<MappedFileRef>(file);
}

} // namespace

TEST_F(PlaybacksSequence, VideoReadsPixelBytesFromAMappedFrameFile)
{
    // Declared before the frames and elements so that it is destroyed after them, as some
    // platforms refuse to delete a file that is still mapped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = playbacksWriteFrames(dir.path(), 3, 2);
    ASSERT_FALSE(name.isEmpty());
    MappedFileRefPtr frames = playbacksOpenFrames(name);
    ASSERT_TRUE(frames);
    Lkel element(3, 0);
    element.setType(Lkel::LKEL_FRAME_REF);
    element.setSourceFlags(1);

    VideoPlayEl e(&playback, 0, false, &timer, frames);
    EXPECT_EQ(timer.users, 1);
    e.initialise(element, param, PlayElBuildContext(), 2, 1, 1000);
    timer.time = 0;
    playback.setTime(0);
    EXPECT_EQ(e.videoValue(), 2 * 4 + 1);
    // The last unit of the cycle still belongs to the second of two frames: 999 * 2 / 1000 is 1,
    // which adds 16 to the byte.
    timer.time = 999;
    EXPECT_EQ(e.videoValue(), 16 + 2 * 4 + 1);

    VideoPlayEl wide(&playback, 0, true, &timer, frames);
    wide.initialise(element, param, PlayElBuildContext(), 1, 2, 1000);
    timer.time = 0;
    // A wide channel repeats the byte in both halves of 16 bits: 6 * 257 is 0x0606, and 255 would
    // become the full 0xFFFF.
    EXPECT_EQ(wide.videoValue(), (4 + 2) * 257);

    // Outside the array there is nothing to read.
    VideoPlayEl outside(&playback, 0, false, &timer, frames);
    // Valid pixels are 0 to 2 in this file, so 3 is the first one outside.
    outside.initialise(element, param, PlayElBuildContext(), 3, 0, 1000);
    EXPECT_EQ(outside.videoValue(), 0);
    VideoPlayEl none(&playback, 0, false, &timer, nullptr);
    none.initialise(element, param, PlayElBuildContext(), 0, 0, 1000);
    EXPECT_TRUE(none.noFrameYet());
    EXPECT_EQ(none.videoValue(), 0);
}

TEST_F(PlaybacksSequence, VideoOwnsItsChannelAndShowsUnderAFade)
{
    QTemporaryDir dir;
    const QString name = playbacksWriteFrames(dir.path(), 1, 1);
    MappedFileRefPtr frames = playbacksOpenFrames(name);
    ASSERT_TRUE(frames);
    Lkel element(3, 0);
    element.setType(Lkel::LKEL_FRAME_REF);
    element.setSourceFlags(1);
    auto e = std::make_unique<VideoPlayEl>(&playback, 0, false, &timer, frames);
    e->initialise(element, param, PlayElBuildContext(), 0, 2, 1000);
    param.insertElement(std::move(e), true);
    playback.setTime(10);
    param.refresh(fixture);
    EXPECT_EQ(param.output(), 2);
    EXPECT_TRUE(playback.onStageNow());

    // A level fading in above: the picture shows through in proportion to
    // what is still uncovered, and is gone once the fade completes.
    PlaybackBase above(2);
    auto level = std::make_unique<LtpPlayEl<uint8_t>>(&above);
    // The level goes to 202, starting at time 10 and lasting 100, so it is complete at 110.
    level->initialiseLive(3, 202, param, 10, 100, 1, PlayElNuv::CrossfadeLit, &fixture);
    param.insertElement(std::move(level), true);
    std::vector<int> outputs;
    for (int32_t t : {10, 35, 60, 85, 110, 200}) {
        playback.setTime(t);
        above.setTime(t);
        param.refresh(fixture);
        outputs.push_back(param.output());
    }
    EXPECT_EQ(outputs.front(), 2);
    // A quarter in, the level alone would stand at 52; the picture keeps
    // three quarters of its weight.
    EXPECT_NEAR(outputs[1], 52 - (52 - 2) * 3 / 4, 2) << outputs[1];
    // Only times 35, 60 and 85 are checked here. The last two samples both stand at 202 and would
    // fail a strict rise.
    for (size_t i = 1; i + 2 < outputs.size(); ++i) {
        EXPECT_GT(outputs[i], outputs[i - 1]) << i;
        EXPECT_LT(outputs[i], 202) << i;
    }
    EXPECT_EQ(outputs[outputs.size() - 2], 202);
    EXPECT_EQ(outputs.back(), 202);
}

TEST_F(PlaybacksSequence, DamagedFrameFilesNeverMapOrReadPastTheEnd)
{
    QTemporaryDir dir;
    // Shorter than its header says: what is there reads, 0 beyond it.
    const QString shortName = playbacksWriteFrames(dir.path(), 4, 4, MappedFile::HEADER_SIZE + 10);
    MappedFileRefPtr cut = playbacksOpenFrames(shortName);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->value(3, 0, 0), 12);
    EXPECT_EQ(cut->value(3, 1, 0), 0);
    EXPECT_EQ(cut->value(0, 0, 0x10000), 0);
    // The reference is dropped before the file is removed, and the next file is written under the
    // same name.
    cut.reset();
    QFile::remove(shortName);
    const QString emptyName = playbacksWriteFrames(dir.path(), 0, 0);
    // Either refused or mapped with nothing in it: both read 0.
    MappedFileRefPtr empty = playbacksOpenFrames(emptyName);
    // The reference may be null here, which the element has to accept just like a file without
    // pixels.
    VideoPlayEl e(&playback, 0, false, &timer, empty);
    e.initialise(Lkel(3, 0), param, PlayElBuildContext(), 0, 0, 1000);
    EXPECT_EQ(e.videoValue(), 0);
}
