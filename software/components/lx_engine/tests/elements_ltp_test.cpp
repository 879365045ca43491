/*
 * Drives one channel's element list through inserts, releases and frames, and checks the level,
 * effect sum, owner, list order and element states that result. A test creates playbacks, puts
 * elements on the shared parameter with live() or programmed(), then calls at(), which sets the
 * clocks and refreshes the list. The list owns the elements, while the elements point back to
 * playbacks the fixture owns. Time may also run backwards between frames, as it does when a
 * timeline wraps, and several tests depend on what the list remembers from the frames before.
 */
#include "elements_test_support.h"

#include "lx_engine/playback/text_slots.h"

using namespace ElementsTest;

namespace {

using Ltp8 = LtpPlayEl<unsigned char>;

class ElementsLtp : public Curves
{
protected:
    PlaybackBase *playback(int16_t priority)
    {
        // The object id is the index in the vector, so the first playback is 0. The unique_ptr
        // keeps each address stable while the vector grows, which matters because elements and
        // tests hold raw pointers.
        playbacks.push_back(std::make_unique<PlaybackBase>(int32_t(playbacks.size())));
        playbacks.back()->setPriority(priority);
        return playbacks.back().get();
    }

    // A plain level, started at `base` with a fade.
    template <class E = Ltp8>
    E *live(PlaybackBase *pb, uint8_t value, int32_t base, int32_t fade, uint16_t cueKey = 0,
            uint16_t layer = 0)
    {
        auto element = std::make_unique<E>(pb, cueKey, layer);
        element->initialiseLive(0, value, param, base, fade, 1, PlayElNuv::CrossfadeLit, nullptr);
        // Taken before the move, because afterwards the list owns the element. The pointer is good
        // only until the list drops it.
        E *raw = element.get();
        param.insertElement(std::move(element), true);
        return raw;
    }

    // Goes through initialise() with a cue record and a build context, the way to get effects,
    // text, flicker or table-driven transparency; live() hands over a bare level. Cue key and
    // layer keep their defaults here, so tests that need others build the element themselves.
    template <class E = Ltp8> E *programmed(PlaybackBase *pb, const Lkel &lkel, int32_t base, int32_t fade)
    {
        auto element = std::make_unique<E>(pb);
        PlayElBuildContext context;
        context.baseTime = base;
        context.fadeTime = fade;
        context.fixture = &fixture;
        element->initialise(lkel, param, context);
        E *raw = element.get();
        param.insertElement(std::move(element), true);
        return raw;
    }

    // A level with an effect on top: a cycle of 100 without phase or ramp, so the video time 50
    // falls exactly in the middle. Table 15 is the linear one, which makes the effect there half
    // its amplitude.
    static Lkel withEffect(quint16 value, quint8 amplitude, quint8 table = 15)
    {
        Lkel e = level(0, value);
        e.setFiveBitField(table);
        e.setParam(amplitude);
        e.setScaledValues(100, 0, 0);
        return e;
    }

    // One engine frame at time t (hundredths); the video clocks stay at 50,
    // half way through a 100-step effect cycle.
    void at(int32_t t)
    {
        // frame() counts ten times finer than the playback clocks, so t = 50 becomes 500.
        frame(uint64_t(t) * 10);
        for (auto &pb : playbacks) {
            pb->setTime(t);
            pb->setVideoTime(videoTime);
            // Elements raise this mark while they are refreshed, so it is cleared before each
            // frame to keep the last one's answer from lingering.
            pb->setOnStageNow(false);
        }
        param.refresh(fixture);
    }

    std::vector<int> order() const
    {
        std::vector<int> ids;
        // Playback 2 with cue key 7 reads 207. The code stays unambiguous as long as the cue keys
        // remain below 100.
        for (const auto &e : param.elements())
            ids.push_back(e->playback()->objectId() * 100 + e->cueKey());
        return ids;
    }

    // Declared ahead of param on purpose of lifetime: members are destroyed in reverse order, so
    // the list and its elements go before the playbacks, fixture and description they point to.
    std::vector<std::unique_ptr<PlaybackBase>> playbacks;
    ChannelDescription description = channel(false, 0, 1);
    FakeFixture fixture;
    OtherColourPlayParam unusedParam{1, &fixture, &description, 0, false};
    PlayParam param{0, &fixture, &description, 0, false};
    int32_t videoTime = 50;
};

} // namespace

TEST_F(ElementsLtp, OrderedByPriorityThenNewestThenDescendingCueKey)
{
    PlaybackBase *low = playback(1), *high = playback(5), *other = playback(1);
    live(low, 1, 0, 0, 3);
    live(high, 2, 0, 0, 1);
    live(other, 3, 0, 0, 7);
    live(low, 4, 0, 0, 5);
    live(low, 5, 0, 0, 1);
    live(low, 6, 0, 0, 4, 1);
    // The cues 5, 1 and 4 of low were inserted after 207 and still land behind it, so equal
    // priorities are ranked by playback and not by the age of the single element. Within low, the
    // layer decides first, which puts 4 in front, and then the cue key: 5, 3, 1.
    EXPECT_EQ(order(), (std::vector<int>{101, 207, 4, 5, 3, 1}))
        << "priority first; the newest of equal priority first; a new layer ahead of the older one";
    EXPECT_TRUE(param.hasPlayback(other));

    high->setPriority(0);
    // At priority 0 high ranks below both others, so its element 101 moves from the front to the
    // back and the rest keep their order.
    param.reorderPlayback(high);
    EXPECT_EQ(order(), (std::vector<int>{207, 4, 5, 3, 1, 101}));
    param.removePlayback(low);
    EXPECT_EQ(order(), (std::vector<int>{207, 101}));
    EXPECT_FALSE(param.hasPlayback(low));
}

TEST_F(ElementsLtp, ErasesAndInsertsInsideTheListKeepTheOthersInOrder)
{
    PlaybackBase *a = playback(4), *b = playback(3), *c = playback(2), *d = playback(1);
    // Inserted out of rank so that elements land at the back, at the front and in between. The ids
    // follow creation, so a to d read 0, 100, 200 and 300 once sorted.
    for (PlaybackBase *pb : {d, b, a, c})
        live(pb, 10, 0, 0);
    ASSERT_EQ(order(), (std::vector<int>{0, 100, 200, 300}));
    param.removePlayback(b);
    EXPECT_EQ(order(), (std::vector<int>{0, 200, 300}));
    // The playback of b stays in the vector although its element is gone, so this one gets id 4
    // and shows as 400, in the gap between priorities 4 and 2.
    PlaybackBase *e = playback(3);
    live(e, 20, 0, 0);
    EXPECT_EQ(order(), (std::vector<int>{0, 400, 200, 300}));
    param.removePlayback(e);
    param.removePlayback(a);
    EXPECT_EQ(order(), (std::vector<int>{200, 300}));
}

TEST_F(ElementsLtp, ReinsertReplacesFinishedAndKeepsActive)
{
    PlaybackBase *pb = playback(1);
    Ltp8 *first = live(pb, 100, 0, 0, 2);
    // A frame has to show the first element, since only an active one is kept beside its
    // replacement.
    at(10);
    ASSERT_TRUE(first->hasFlag(PlayEl::Active));
    Ltp8 *second = live(pb, 150, 10, 0, 2);
    ASSERT_EQ(param.elements().size(), 2u) << "the active one stays until replaced";
    EXPECT_EQ(param.elements()[0].get(), second);
    at(20);
    EXPECT_EQ(param.output(), 150);

    second->kill();
    Ltp8 *third = live(pb, 50, 20, 0, 2);
    ASSERT_EQ(param.elements().size(), 2u);
    EXPECT_EQ(param.elements()[0].get(), third) << "the finished one was replaced at once";
    at(30);
    EXPECT_EQ(param.output(), 50);
}

TEST_F(ElementsLtp, ReleasingHiddenElementsRemovesThemKeepingTheFirstKilled)
{
    PlaybackBase *top = playback(5), *below = playback(1);
    live(below, 10, 0, 0, 1);
    live(below, 20, 0, 0, 2);
    live(top, 200, 0, 0, 1);
    at(10);
    EXPECT_EQ(param.output(), 200);
    EXPECT_EQ(param.lastVisited(), param.elements()[0].get()) << "an owner without fade stops the walk";
    // Neither element of below was reached by the last frame, so the fade of 100 has nothing
    // visible to work on. One of the two leaves the list and the other stays behind as finished,
    // which brings three elements down to two.
    param.releasePlayback(below, 10, 100);
    ASSERT_EQ(param.elements().size(), 2u);
    EXPECT_EQ(param.elements()[1]->state(), PlayEl::Finished);

    param.releaseKey(top, 20, 1, 100);
    EXPECT_EQ(param.elements()[0]->state(), PlayEl::Releasing) << "it was visible: it fades";
}

TEST_F(ElementsLtp, FadeFromZeroAlongPathOneReachesHalfAtHalfTime)
{
    PlaybackBase *pb = playback(1);
    // Runs from 100 to 200. At 150 the linear path gives 255 / 2 = 127.5, which rounds up to 128.
    live(pb, 255, 100, 100);
    at(50);
    EXPECT_EQ(param.output(), 0) << "not yet started";
    at(150);
    EXPECT_EQ(param.output(), 128);
    at(200);
    EXPECT_EQ(param.output(), 255);
}

TEST_F(ElementsLtp, AnElementWaitingForItsStartLeavesTheChannelBelow)
{
    PlaybackBase *below = playback(1), *top = playback(5);
    live(below, 40, 0, 0);
    // Starts at 100 on top of a level that is already showing. Until then it is only recorded as
    // waiting, and the channel stays with the playback below.
    Ltp8 *late = live(top, 200, 100, 0);
    at(50);
    EXPECT_EQ(param.output(), 40);
    EXPECT_EQ(param.waiting, late);
    EXPECT_TRUE(top->waitingForDelay());
    at(100);
    EXPECT_EQ(param.output(), 200);
    EXPECT_EQ(param.previousOwner, top);
    // The clock steps back before the start at 100, as on a wrap.
    at(60);
    EXPECT_EQ(param.output(), 40) << "it took the channel from another playback: it waits again";

    at(120);
    // Added while top owns the channel, so it counts as a continuation of its own playback. That
    // is why stepping back to 130, before its start at 150, leaves the level at 90, where the late
    // element above gave way to 40.
    Ltp8 *next = live(top, 90, 150, 0, 2, 1);
    at(150);
    EXPECT_EQ(param.output(), 90);
    EXPECT_TRUE(next->hasFlag(PlayEl::Continuation)) << "its own playback owned the channel";
    at(130);
    EXPECT_EQ(param.output(), 90) << "a wrap no longer hands the channel back";
}

TEST_F(ElementsLtp, ACoveredEffectFadesDropsAndNeverRecovers)
{
    PlaybackBase *below = playback(1), *top = playback(5);
    Ltp8 *covered = programmed(below, withEffect(100, 100), 0, 0);
    // The cover has no effect of its own and fades in from 1000 to 2000, so whatever effect is
    // left in the sum comes from the element beneath it.
    live(top, 200, 1000, 1000);
    at(500);
    EXPECT_EQ(covered->ownFx(), 100);
    EXPECT_EQ(param.fxSum, 50) << "half way through the linear effect";

    // At 1800 the cover hides 80 %, leaving 20 of the amplitude 100. Going back to 1500 would
    // uncover half again, but the lowest visibility reached so far is kept.
    at(1000 + 800);
    EXPECT_EQ(covered->currentFx(), 20) << "the cover is 80 % in";
    at(1000 + 500);
    EXPECT_LE(covered->currentFx(), 20) << "the visibility does not recover while covered";
    // At 1990 a hundredth of 65536 is left, rounded to 656, and at 1991 only 590. The limit below
    // which a covered effect is dropped for good lies between the two.
    at(1000 + 990);
    EXPECT_TRUE(covered->hasFlag(PlayEl::Active)) << "656/65536 still shows";
    at(1000 + 991);
    EXPECT_FALSE(covered->hasFlag(PlayEl::Active)) << "590/65536 is dropped";
    EXPECT_EQ(param.fxSum, 0);
    at(1000 + 600);
    EXPECT_EQ(param.fxSum, 0) << "and it does not come back";
}

TEST_F(ElementsLtp, ReleasedEffectsFadeOnlyFromTwoUp)
{
    // Amplitudes 0 and 1 sit below the limit and 2 exactly on it, while 100 is an ordinary value.
    for (quint8 amplitude : {0, 1, 2, 100}) {
        // Takes the previous round's element out so that the effect sum belongs to one element
        // alone. In the first round there is no playback yet, hence the null.
        param.removePlayback(playbacks.empty() ? nullptr : playbacks.back().get());
        PlaybackBase *pb = playback(1);
        Ltp8 *e = programmed(pb, withEffect(100, amplitude), 0, 0);
        at(10);
        param.releasePlayback(pb, 20, 100);
        ASSERT_EQ(e->state(), PlayEl::Releasing) << int(amplitude);
        // The release runs from 20 to 120, so half of it is over.
        at(70);
        if (amplitude >= 2) {
            EXPECT_EQ(e->ownFx(), amplitude / 2) << "half way through the release";
            // The halved amplitude is multiplied by the table's 0x8000 and rounded. From 100 comes
            // 50 and then 25; from 2 comes 1, and (0x8000 + 0x8000) >> 16 is still 1. Without the
            // rounding term the smallest fading effect would read 0.
            EXPECT_EQ(param.fxSum, ((amplitude / 2) * 0x8000 + 0x8000) >> 16);
            EXPECT_EQ(e->state(), PlayEl::Releasing);
        } else {
            EXPECT_EQ(param.fxSum, 0) << int(amplitude);
        }
        at(200);
        EXPECT_EQ(param.fxSum, 0);
        EXPECT_EQ(param.output(), 0);
    }
}

TEST_F(ElementsLtp, AReleaseCrossfadesIntoTheOwnerBelow)
{
    PlaybackBase *below = playback(1), *top = playback(5);
    live(below, 0, 0, 0);
    live(top, 200, 0, 0);
    at(10);
    EXPECT_EQ(param.output(), 200);
    param.releasePlayback(top, 20, 100);
    // Half of the release has passed, so 200 and the 0 below mix to 100.
    at(70);
    EXPECT_EQ(param.output(), 100);
    at(120);
    EXPECT_EQ(param.output(), 0);
}

TEST_F(ElementsLtp, HoldsTheLastLevelForADelayedCueOnWrap)
{
    PlaybackBase *pb = playback(1);
    live(pb, 180, 0, 0, 1);
    at(10);
    // On its own this release would run from 20 to 70, and a fade towards 0 would read 144 at time
    // 30. Because the same playback has another cue due at 100, the level is held at 180 until
    // that cue starts, and the playback remains the owner.
    param.releasePlayback(pb, 20, 50);
    live<Ltp8>(pb, 30, 100, 0, 0, 1);
    at(30);
    EXPECT_EQ(param.output(), 180) << "holding for the delayed cue";
    EXPECT_EQ(param.owner, pb);
    at(100);
    EXPECT_EQ(param.output(), 30);
}

TEST_F(ElementsLtp, TransparencyMixesOverTheValueBelow)
{
    PlaybackBase *below = playback(1), *top = playback(5);
    live(below, 200, 0, 0);
    Lkel glass = level(0, 0);
    glass.setFiveBitField(15);
    glass.setScaledValues(100, 0, 0);
    // Fades in from 100 to 200 with the level 0 as its colour, so the output is the 200 below
    // times whatever the glass lets through.
    auto *t = programmed<TransparencyLtpPlayEl<unsigned char>>(top, glass, 100, 100);
    EXPECT_TRUE(t->isTransparency());
    at(50);
    EXPECT_EQ(param.output(), 200);
    at(150);
    // Half faded in, at half of the linear transparency table: a quarter.
    EXPECT_EQ(param.output(), 150);
    videoTime = 0;
    at(300);
    EXPECT_EQ(param.output(), 200) << "the table reads 0 at the cycle's start";
    // One step before the cycle ends the table is almost full, so about a hundredth of 200 comes
    // through.
    videoTime = 99;
    at(301);
    EXPECT_NEAR(param.output(), 2, 1);

    videoTime = 50;
    // Both panes belong to the same playback and cue. If the first were still mixing, two halves
    // would leave 50 of the 200, so the expected 100 also shows that the new pane has taken its
    // place.
    auto *instant = programmed<TransparencyLtpPlayEl<unsigned char>>(top, glass, 400, 0);
    at(400);
    EXPECT_EQ(instant->fadeLevel(), 0x8000) << "a fade time of 0 is complete at once";
    // The fade is complete, so the level is the table's half alone and 200 comes out as 100.
    EXPECT_EQ(param.output(), 100);
}

namespace {
uint32_t elementsTextSource(int32_t timeline, uint32_t options, uint32_t, uint8_t, uint16_t x, uint16_t y)
{
    // Answers half only for the exact timeline, options and position the test encodes. A wrong
    // unpacking of any of them reads 0 and leaves the level at 100.
    return timeline == -1 && options == 0x45 && x == 3 && y == 4 ? 0x8000 : 0;
}
} // namespace

TEST_F(ElementsLtp, TextLevelsReadTheTextSource)
{
    Lkel text = level(0, 100);
    text.setType(9);
    text.setParam(80);
    text.setScaledValues(100, 0, 0);
    text.setFiveBitField(0x05);
    text.setSmallField(2); // bits 5-7 of the flag word: 0x40
    // The low 16 bits carry x and the high 16 bits y.
    text.setPlainWordThree(3 | (4u << 16));
    // Without a source the level stays 100. With one, half of the amplitude 80 is added for 140,
    // or subtracted for 60 when inverted.
    const struct
    {
        bool inverted;
        bool installed;
        int expected;
    } cases[] = {{false, false, 100}, {false, true, 140}, {true, true, 60}};
    for (const auto &c : cases) {
        text.setLowBits(c.inverted ? 0x01 : 0);
        setPlayElTextSource(c.installed ? elementsTextSource : nullptr);
        // Each round gets a higher priority than the last, so its element covers those the earlier
        // rounds left in the list.
        PlaybackBase *pb = playback(int16_t(playbacks.size()));
        auto *e = programmed<TextLtpPlayEl<unsigned char>>(pb, text, 0, 0);
        EXPECT_EQ(e->textOptions(), 0x45u);
        EXPECT_EQ(e->textX(), 3);
        EXPECT_EQ(e->textY(), 4);
        EXPECT_TRUE(e->hasFlag(PlayEl::HasText));
        at(10);
        EXPECT_EQ(param.output(), c.expected) << c.inverted << c.installed;
    }
    // The source is set for the whole process, so the shared one goes back in place for the tests
    // that follow.
    setPlayElTextSource(sampleText);
}

TEST_F(ElementsLtp, FlickerUsesTableSeventeenWithFourVoices)
{
    PlaybackBase *pb = playback(1);
    Lkel flicker(0, 0xFF);
    flicker.setType(6);
    flicker.setScaledValues(100, 0, 0);
    // The four amplitudes are packed lowest byte first, so 0x10 belongs to the first voice.
    flicker.setPlainWordThree(0x40302010);
    auto *e = programmed<FlickerLtpPlayEl<unsigned char>>(pb, flicker, 0, 0);
    EXPECT_EQ(e->fxAmplitude(), 255);
    EXPECT_EQ(e->amplitudes(), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 0x40}));
    at(10);
    EXPECT_EQ(param.output(), 255) << "the flicker adds nothing to the intensity";
    EXPECT_EQ(param.fxSum, 0);

    // The frame's video time of 50 in a cycle of 100, as a 16-bit fraction.
    const uint32_t f = 0x8000;
    int64_t s = 0;
    const auto &table = BuiltInCurveSets::fxTables()[17].table;
    for (uint32_t k = 1; k <= 4; ++k) {
        // Each voice runs at twice the speed of the one before. From 0x8000 the second reaches
        // 0x10000, which wraps to 0, and so do the third and fourth; here only the first reads the
        // table away from its start.
        const uint32_t position = (f << (k - 1)) % 0x10000;
        s += (int64_t(e->amplitudes()[k - 1]) * sampleCurve(table, int32_t(position)) + 0x8000) >> 16;
    }
    // The product is scaled by 255 * 257 = 65535, rounded and capped at 255. The next line turns
    // the level into a fraction where 0x10000 stands for full.
    const int64_t flickerLevel = std::min<int64_t>(255, (s * 255 * 257 + 0x8000) >> 16);
    EXPECT_EQ(e->flickerResult, int32_t(flickerLevel * 0x10000 / 255));
}

// The flag word's small field carries bits of the flicker's random value,
// as the FX table field does, not a loop count: whatever they are, the
// flicker turns on through cycle after cycle.
TEST_F(ElementsLtp, FlickerRunsOnCycleAfterCycle)
{
    for (uint8_t bits : {0, 1, 3, 7}) {
        // Rising bits give rising priorities, so the flicker under test lies on top.
        PlaybackBase *pb = playback(int16_t(1 + bits));
        Lkel flicker(0, 0xFF);
        flicker.setType(6);
        flicker.setScaledValues(100, 0, 0);
        flicker.setPlainWordThree(0x40302010);
        flicker.setSmallField(bits);
        auto *e = programmed<FlickerLtpPlayEl<unsigned char>>(pb, flicker, 0, 0);
        std::vector<int32_t> first;
        // Records one whole cycle in 20 samples. The loop after it compares nine more against
        // them: time 235 is 35 into its cycle and goes with sample 7.
        for (int32_t t = 0; t < 100; t += 5) {
            videoTime = t;
            at(t);
            first.push_back(e->flickerResult);
        }
        for (int32_t t = 100; t < 1000; t += 5) {
            videoTime = t;
            at(t);
            ASSERT_EQ(e->flickerResult, first[size_t(t % 100 / 5)]) << "small field " << int(bits) << " at " << t;
        }
        // Released without a fade at the end of the round, since the next one starts again at time
        // 0.
        param.releasePlayback(pb, 1000, 0);
    }
    videoTime = 50;
}

TEST_F(ElementsLtp, TheStackHoldsFourFadingElements)
{
    Lkel glass = level(0, 0);
    glass.setFiveBitField(15);
    glass.setScaledValues(100, 0, 0);
    // The opaque level is created first, so it is playbacks[0] and lies beneath the panes with
    // priorities 10 to 14.
    live(playback(1), 200, 0, 0);
    for (int16_t i = 0; i < 5; ++i)
        programmed<TransparencyLtpPlayEl<unsigned char>>(playback(int16_t(10 + i)), glass, 0, 100);
    at(10);
    // The fifth pane finds no room on the stack. It still does not become the owner, which remains
    // the opaque level.
    EXPECT_EQ(param.stackCount, 4);
    EXPECT_EQ(param.owner, playbacks[0].get());
}

TEST_F(ElementsLtp, ATransparencyReleasesTheSameCueOfItsOldBuild)
{
    PlaybackBase *pb = playback(1);
    Ltp8 *old = live(pb, 200, 0, 0, 1, 0);
    // Carries the same cue key as old but belongs to another playback, so a release that matched
    // by key alone would end it too.
    Ltp8 *below = live(playback(0), 100, 0, 0, 1, 0);
    at(10);
    Lkel glass = level(0, 30);
    glass.setFiveBitField(15);
    glass.setScaledValues(100, 0, 0);
    // Built by hand because the cue key has to match old while the layer is a newer one, and
    // programmed() sets neither.
    auto element = std::make_unique<TransparencyLtpPlayEl<unsigned char>>(pb, 1, 1);
    PlayElBuildContext context;
    context.baseTime = 20;
    context.fadeTime = 100;
    element->initialise(glass, param, context);
    param.insertElement(std::move(element), true);
    ASSERT_EQ(param.elements().size(), 3u) << "a transparency keeps the active element of its cue";
    // The old element takes its release timing from the newcomer, start 20 and fade 100, so it
    // fades out over the same span in which the pane fades in.
    at(20);
    EXPECT_EQ(old->state(), PlayEl::Releasing);
    EXPECT_EQ(old->startTime(), 20);
    EXPECT_EQ(old->fadeTime(), 100);
    EXPECT_EQ(below->state(), PlayEl::Playing) << "only its own playback's cue";
}

// An element of the same cue that no frame showed yet gives way to a new
// level of that cue, but stays under a transparency, which mixes over it.
TEST_F(ElementsLtp, ANewElementOfTheCueReplacesOneNotYetShownUnlessItIsATransparency)
{
    struct Case
    {
        const char *name;
        bool transparency;
        size_t kept;
    };
    for (const Case &c : {Case{"level", false, 1}, Case{"transparency", true, 2}}) {
        SCOPED_TRACE(c.name);
        // Destroys the playbacks of the previous round. This is only valid because
        // removePlayback() at the end of each round has already taken out the elements pointing to
        // them.
        playbacks.clear();
        PlaybackBase *pb = playback(1);
        // No frame runs between this insert and the next, so the element never becomes active.
        // That separates this case from the reinsert test, where the shown element is kept.
        Ltp8 *old = live(pb, 200, 0, 0, 1, 0);
        ASSERT_FALSE(old->hasFlag(PlayEl::Active));
        Ltp8 *added = c.transparency ? live<TransparencyLtpPlayEl<unsigned char>>(pb, 30, 0, 100, 1, 1)
                                     : live(pb, 30, 0, 100, 1, 1);
        ASSERT_EQ(param.elements().size(), c.kept);
        EXPECT_EQ(param.elements().front().get(), added);
        param.removePlayback(pb);
    }
}

TEST_F(ElementsLtp, SixteenBitLevelsAndEffectsWiden)
{
    ChannelDescription wide = channel(true, 0, 1);
    // A second list with a 16-bit value, declared after the description it points to so that it
    // goes away first.
    PlayParam param16(8, &fixture, &wide, 0, false);
    PlaybackBase *pb = playback(1);
    Lkel e = withEffect(0xFFFF, 0x80);
    auto element = std::make_unique<LtpPlayEl<unsigned short>>(pb);
    PlayElBuildContext context;
    context.baseTime = 100;
    context.fadeTime = 100;
    element->initialise(e, param16, context);
    auto *raw = element.get();
    param16.insertElement(std::move(element), true);
    // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080, and 0xFF would
    // become 0xFFFF, so full stays full.
    EXPECT_EQ(raw->fxAmplitude(), 0x80 * 257) << "8-bit amplitudes widen";
    // at() refreshes only the fixture's own parameter, so this frame is set up by hand, with the
    // clocks in place before the refresh.
    frame(1500);
    pb->setTime(150);
    pb->setVideoTime(50);
    param16.refresh(fixture);
    // Half of 0xFFFF is 32767.5, which rounds up to 0x8000.
    EXPECT_EQ(param16.value, 0x8000);
    EXPECT_EQ(raw->currentFx(), 0x80 * 257 / 2) << "the effect fades in with the level";
}

// Cue changes as a timeline makes them, each on a list of its own: the level
// frame by frame and, after every change, the list's order and states. The
// traces were taken from the list code before its passes were inlined; a
// cue that waited while the released one held its level fades from that
// level, where it used to start from the channel's default.
TEST_F(ElementsLtp, CueChangesKeepTheLevelsAndTheListsTheyHad)
{
    enum Op
    {
        Cue,
        Frame,
        Release,
        ReleaseKey
    };
    // One line of a script. The time is the start of a cue, the moment of a release or the clock
    // of a frame; value counts only for a cue, and the key is left unused by a frame and by a
    // release of the whole playback.
    struct Step
    {
        Op op;
        int playback = 0;
        int32_t time = 0;
        int value = 0;
        int32_t fade = 0;
        uint16_t key = 0;
    };
    const auto cue = [](int pb, int32_t start, int value, int32_t fade, uint16_t key) {
        return Step{Cue, pb, start, value, fade, key};
    };
    const auto at = [](int32_t t) { return Step{Frame, 0, t}; };
    const auto release = [](int pb, int32_t t, int32_t fade) { return Step{Release, pb, t, 0, fade}; };
    const auto releaseKey = [](int pb, int32_t t, uint16_t key, int32_t fade) {
        return Step{ReleaseKey, pb, t, 0, fade, key};
    };
    // In a trace, brackets hold the list from front to back and time=level is a frame. In the
    // first case the second cue takes over at level 50 and heads for 200 over 100 steps, so time
    // 60 reads 50 + 15 = 65 and time 100 reads 125.
    const struct
    {
        const char *name;
        std::vector<Step> steps;
        const char *trace;
    } cases[] = {
        {"a new cue mid-fade, then one without fade",
         {cue(0, 0, 100, 100, 1), at(0), at(50), cue(0, 50, 200, 100, 1), at(60), at(100), at(160),
          cue(0, 160, 20, 0, 1), at(170)},
         "[1P ] 0=0 50=50 [1P 1Pa ] 60=65 100=125 160=200 [1P ] 170=20 "},
        {"the loop's end: a release, the first cue again at once",
         {cue(0, 0, 180, 0, 1), cue(0, 0, 60, 0, 2), at(10), release(0, 20, 50), cue(0, 20, 180, 50, 1), at(20),
          at(40), at(70), at(80), release(0, 90, 50), cue(0, 90, 180, 50, 1), at(90), at(120), at(150)},
         "[1P ] [2P 1P ] 10=60 [2Ra ] [2Ra 1P ] 20=60 40=79 70=180 80=180 [2Fa 1Ra ] [2Fa 1P 1Ra ] 90=180 120=180 150=180 "},
        {"a cue released while the next waits for its start: it fades from the held level",
         {cue(0, 0, 150, 0, 1), at(10), releaseKey(0, 20, 1, 40), cue(0, 60, 30, 20, 2), at(20), at(40), at(59),
          at(60), at(70), at(90)},
         "[1P ] 10=150 [1Ra ] [2P 1Ra ] 20=150 40=150 59=150 60=150 70=91 90=30 "},
        {"the playback above released mid-fade while the one below waits",
         {cue(1, 0, 50, 0, 1), cue(0, 0, 200, 100, 1), at(0), at(50), release(0, 50, 40), cue(1, 80, 90, 0, 2),
          at(60), at(79), at(80), at(100)},
         "[101P ] [1P 101P ] 0=0 50=100 [1Ra 101P ] [1Ra 102P 101P ] 60=88 79=64 80=93 100=90 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the parameter in this scope, so the playbacks outlive the elements that
        // point to them. Playback 0 ranks above playback 1, and the cues of the latter read 101
        // and 102.
        std::vector<std::unique_ptr<PlaybackBase>> own;
        own.push_back(std::make_unique<PlaybackBase>(0));
        own.back()->setPriority(5);
        own.push_back(std::make_unique<PlaybackBase>(1));
        own.back()->setPriority(1);
        PlayParam p{0, &fixture, &description, 0, false};
        std::string trace;
        const auto list = [&] {
            trace += '[';
            for (const auto &e : p.elements()) {
                trace += std::to_string(e->playback()->objectId() * 100 + e->cueKey());
                // Uses the state as an index, so playing, releasing and finished have to be
                // numbered 0, 1 and 2 in that order.
                trace += "PRF"[e->state()];
                // The mark tells an element that a frame has already shown from one only inserted
                // so far.
                if (e->hasFlag(PlayEl::Active))
                    trace += 'a';
                trace += ' ';
            }
            trace += "] ";
        };
        for (const Step &s : c.steps) {
            PlaybackBase *pb = own[size_t(s.playback)].get();
            switch (s.op) {
            case Cue: {
                auto e = std::make_unique<Ltp8>(pb, s.key, 0);
                e->initialiseLive(0, uint8_t(s.value), p, s.time, s.fade, 1, PlayElNuv::CrossfadeLit, nullptr);
                p.insertElement(std::move(e), true);
                list();
                break;
            }
            // A frame records the level alone; the list is written out only after a change. The
            // video clocks are left alone because these cues carry no effects.
            case Frame:
                frame(uint64_t(s.time) * 10);
                for (auto &each : own) {
                    each->setTime(s.time);
                    each->setOnStageNow(false);
                }
                p.refresh(fixture);
                trace += std::to_string(s.time) + '=' + std::to_string(p.output()) + ' ';
                break;
            case Release:
                p.releasePlayback(pb, s.time, s.fade);
                list();
                break;
            case ReleaseKey:
                p.releaseKey(pb, s.time, s.key, s.fade);
                list();
                break;
            }
        }
        EXPECT_EQ(trace, c.trace);
    }
}
