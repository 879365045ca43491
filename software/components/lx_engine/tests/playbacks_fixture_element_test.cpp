/*
 * Checks how a fixture element turns default values, played levels, masters, scale and curves into
 * channel outputs. Tests write a small model and fixture to the project's database, build a play
 * element from the objects read back, call compute() and compare outputs, feedback or sent
 * messages. The later tests also load the playback engine and advance its clock and the playback's
 * time before computing. Many of them compare a frame run without the change hook to one run with
 * it, so the order in which the hook is set and cleared decides which path is under test. The hook
 * is global state and has to be cleared before the vector or reader it points to goes away.
 */
#include "playback_project.h"

#include "lx_engine/playback/dali_play_param.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_core/archive/typed_access.h"

#include <climits>
#include <functional>

namespace {

// One parameter of a model under test. The member defaults let a test write {0} for a 16-bit
// parameter with default value 0 and no ranges of its own.
struct PlaybacksFixParam
{
    quint32 function;
    quint16 defaultValue = 0;
    bool sixteenBit = true;
    ParamRangeList ranges = {};
    bool linked = false;
};

// Keeps handles to the fixture and model made last. Each further call of fixtureWith() replaces
// both, which is how the update tests swap in a new description for an element that is already
// built.
class PlaybacksFixElement : public PlaybackTest::Project
{
protected:
    // A fixture of one element with these parameters and flags.
    Archive::ObjectPtr<FixtureElement> fixtureWith(const std::vector<PlaybacksFixParam> &params, quint16 flags)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        FixtureModelElement element;
        element.flags = flags;
        quint16 offset = 0;
        for (const PlaybacksFixParam &p : params) {
            Parameter parameter;
            parameter.type = p.sixteenBit ? Parameter::Ltp16 : Parameter::Ltp8;
            parameter.offset = offset;
            // Parameters are packed without gaps in the order given: a 16-bit one followed by an
            // 8-bit one sit at offsets 0 and 2, and the offset ends at 3.
            offset = quint16(offset + (p.sixteenBit ? 2 : 1));
            parameter.defaultValue = p.defaultValue;
            parameter.linked = p.linked;
            parameter.ranges = p.ranges;
            // A parameter without ranges gets a single one over its full scale. The feedback test
            // relies on its name, "All".
            if (parameter.ranges.isEmpty()) {
                ParamRange all;
                all.low = 0;
                all.high = parameter.fullScale();
                all.name = QStringLiteral("All");
                parameter.ranges.append(all);
            }
            element.parameters.insert(p.function, parameter);
        }
        // The offset has passed the last parameter by now, so it is the number of bytes the
        // element's parameters take.
        element.patchPoints.append(PatchPointData{0, offset});
        model->elements.append(element);
        const Archive::ObjectId modelId = add(34, model);

        Archive::ObjectId id = Archive::INVALID_OBJECT;
        // The fixture is added and tied to its model in one transaction. The element id is picked
        // up inside it, but the objects the tests use are read back only after the commit.
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        fixture->setFixtureModel(modelId, db);
        const quint32 elementId = fixture->elementIds().value(0);
        edit.commit();
        fixtureObject = Archive::getObject<Fixture>(id, 0);
        modelObject = Archive::getObject<FixtureModel>(modelId, 0);
        return Archive::getObject<FixtureElement>(elementId, 0);
    }

    // Every call writes a new model and fixture, so two elements built in one test share no
    // description even when their parameters are equal.
    std::unique_ptr<PlayFixElement> elementWith(const std::vector<PlaybacksFixParam> &params, quint16 flags)
    {
        const auto element = fixtureWith(params, flags);
        return std::make_unique<PlayFixElement>(*element, *fixtureObject, modelObject);
    }

    Archive::ObjectPtr<Fixture> fixtureObject;
    Archive::ObjectPtr<FixtureModel> modelObject;
};

// Both bounds belong to the range: in the wheel used below, 0 to 99 is followed directly by 100 to
// 199.
ParamRange playbacksRange(quint16 low, quint16 high, const char *name, quint16 flags = 0, quint16 mode = 0)
{
    ParamRange r;
    r.low = low;
    r.high = high;
    r.name = QString::fromLatin1(name);
    r.flags = flags;
    r.mode = mode;
    return r;
}

// The drivers read each output's copy, whichever frame or derivation wrote it.
void expectCopiesMatch(const PlayFixElement &e)
{
    // The high byte shifted up and joined with the low byte has to equal the output: 0x1234 needs
    // 0x12 and 0x34, and an 8-bit output of 200 needs a high byte of 0.
    for (const auto &entry : e.params())
        EXPECT_EQ(*entry.second->outputByte(true) << 8 | *entry.second->outputByte(false), entry.second->output())
            << "the drivers' copy of function " << entry.first;
}

// The context is the test's own vector, passed as a plain pointer, so it must outlive the time the
// hook is set. Repeated reports are kept, which lets the tests check how often a function was
// reported as well as which.
void playbacksHook(int32_t, uint32_t function, void *context)
{
    static_cast<std::vector<uint32_t> *>(context)->push_back(function);
}

} // namespace

TEST_F(PlaybacksFixElement, ParametersFollowTheModelElementAndTheirKinds)
{
    const auto e = elementWith({{0}, {1}, {2}, {3}, {5}, {8}, {9}, {23}}, 0x0200);
    std::vector<uint32_t> ids;
    for (const auto &entry : e->params())
        ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 2, 3, 5, 8, 9, 23}));
    EXPECT_NE(dynamic_cast<IntensityPlayParam *>(e->param(0)), nullptr);
    EXPECT_NE(dynamic_cast<OtherColourPlayParam *>(e->param(5)), nullptr);
    EXPECT_NE(dynamic_cast<OtherColourPlayParam *>(e->param(23)), nullptr);
    EXPECT_EQ(dynamic_cast<OtherColourPlayParam *>(e->param(8)), nullptr);
    // Asking for a function the model doesn't declare gives null and adds no parameter, so callers
    // have to test the pointer.
    EXPECT_EQ(e->param(4), nullptr);
    // Hue, saturation and brightness are declared but not all present.
    EXPECT_EQ(e->flags() & 0x0200, 0u);
    // Levels of masters are fractions of 0x10000, which stands for full; a new element starts
    // there.
    EXPECT_EQ(e->masterLevel(), 0x10000);
    // The three weights add up to 65536, the same unit, so weighting three equal levels gives back
    // that level.
    EXPECT_EQ(e->lumaWeight(0) + e->lumaWeight(1) + e->lumaWeight(2), 65536u);

    // A lookup moves the cursor forward through the ascending function ids. After finding 3, a
    // search for 2 can't succeed and leaves the cursor at the end, so a caller using one cursor
    // must ask in ascending order.
    PlayFixElement::ParamCursor cursor = e->firstParam();
    EXPECT_TRUE(e->findParam(3, cursor));
    EXPECT_EQ(cursor->first, 3u);
    EXPECT_FALSE(e->findParam(2, cursor)) << "the cursor never goes back";
    EXPECT_EQ(cursor, e->endParams());

    // The same flag survives here because functions 25, 26 and 27 are present beside 1, 2 and 3;
    // the element above had none of the three and lost it.
    const auto hsb = elementWith({{1}, {2}, {3}, {25}, {26}, {27}}, 0x0200);
    EXPECT_EQ(hsb->flags() & 0x0200, 0x0200u);
}

TEST_F(PlaybacksFixElement, ColourTemperatureMixesIntoWarmAndCool)
{
    // The value of function 4 and the expected outputs of functions 23 and 24. With 0x0020 each
    // side reaches full at the middle: 0x4000 gives warm 0xFFFF and cool twice 0x4000, 0x8000.
    // With 0x00A0 the two share one total, so 0x8000 gives about half on each.
    struct Case
    {
        quint16 flags;
        quint16 u;
        uint16_t warm;
        uint16_t cool;
    };
    // Without a virtual intensity the level is full and no curve applies.
    const Case cases[] = {
        {0x0020, 0x0000, 0xFFFF, 0x0000}, {0x0020, 0x8000, 0xFFFF, 0xFFFF}, {0x0020, 0xFFFF, 0x0000, 0xFFFF},
        {0x0020, 0x4000, 0xFFFF, 0x8000}, {0x00A0, 0x8000, 0x8000, 0x8000}, {0x00A0, 0x0000, 0xFFFF, 0x0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.u);
        // Nothing is played into the element, so compute() works from the default values and the
        // case's input can be given as a default.
        const auto e = elementWith({{4, c.u}, {23}, {24}}, c.flags);
        e->compute();
        // One step of tolerance covers rounding: 0xFFFF - 0x8000 is 0x7FFF, while the table says
        // 0x8000.
        EXPECT_NEAR(e->param(23)->output(), c.warm, 1);
        EXPECT_NEAR(e->param(24)->output(), c.cool, 1);
        expectCopiesMatch(*e);
    }
}

TEST_F(PlaybacksFixElement, WhiteThirdChannelAndDerivedHueSaturationBrightness)
{
    // With White as the third channel the pair only carries the tint.
    const auto e = elementWith({{4, 0x0000}, {6, 0xFFFF}, {23}, {24}}, 0x0420);
    // White's own default is full, so an output of 0 can only come from the mix overriding it.
    e->compute();
    EXPECT_EQ(e->param(6)->output(), 0u) << "white at the warm end";
    expectCopiesMatch(*e);

    // Pure red: hue 0, saturation full, brightness full.
    const auto hsb = elementWith({{1, 0}, {2, 0xFFFF}, {3, 0xFFFF}, {25}, {26}, {27}}, 0x0200);
    // The inputs are subtractive: function 1 at zero with 2 and 3 full leaves red.
    hsb->compute();
    EXPECT_EQ(hsb->param(25)->output(), 0u);
    EXPECT_EQ(hsb->param(26)->output(), 0xFFFFu);
    EXPECT_EQ(hsb->param(27)->output(), 0xFFFFu);
    expectCopiesMatch(*hsb);
}

TEST_F(PlaybacksFixElement, ScaleAndMastersAndTheirUserCounts)
{
    auto e = elementWith({{0}}, 0x0100);
    e->setScale(0x8000);
    // A scale below full lifts the value towards the top instead of only shrinking it: half of 200
    // is 100, and the missing half of the scale adds half the 8-bit range, 128.
    EXPECT_EQ(e->scaleValue(200, false), 100 + 128);
    // The sum may pass 16 bits: 0xFFFF at half scale rounds to 0x8000, and 0x8000 more makes
    // 0x10000. The result has to be held in a wider type.
    EXPECT_EQ(e->scaleValue(0xFFFF, true), 0x8000 + 0x8000);

    GroupFaderState half, quarter;
    half.level = 0x8000;
    quarter.level = 0x4000;
    e->addMaster(&half);
    // Adding the same master again must change nothing. With half and quarter counted once each,
    // 0xFF00 becomes 0xFF00 / 8 = 0x1FE0; counting half twice would give 0x0FF0.
    e->addMaster(&half);
    e->addMaster(&quarter);
    EXPECT_EQ(half.users, 1);
    EXPECT_EQ(e->masteredLevel(0xFF00), 0x1FE0);
    // The element's own master level multiplies with the faders: 0x1FE0 halved is 0x0FF0.
    e->setMasterLevel(0x8000);
    EXPECT_EQ(e->masteredLevel(0xFF00), 0x0FF0);
    e->removeMaster(&quarter);
    EXPECT_EQ(quarter.users, 0);
    // Both faders are declared after the element and would be destroyed before it. Destroying the
    // element here lets it drop its count while they still exist.
    e.reset();
    EXPECT_EQ(half.users, 0) << "a destroyed element lets go of its masters";

    // Hue, saturation and brightness fixtures are not scaled.
    const auto hsb = elementWith({{1}, {2}, {3}, {25}, {26}, {27}}, 0x0200);
    hsb->setScale(0x8000);
    EXPECT_EQ(hsb->scaleValue(200, false), 200);
}

TEST_F(PlaybacksFixElement, FeedbackOfPercentRangesAndWheelSlots)
{
    // One list serves functions 15 and 9, so the difference in their feedback comes from the
    // function and not from the ranges.
    const ParamRangeList wheel = {playbacksRange(0, 99, "Open"), playbacksRange(100, 199, "Red", ParamRange::Wrap),
                                  playbacksRange(200, 255, "Blue")};
    const auto e = elementWith({{0, 0xFFFF}, {15, 150, false, wheel}, {9, 100, false, wheel}}, 0);
    e->compute();

    PlanFeedback record;
    e->feedback(0, record);
    // The value is a percentage with 16 fraction bits: 100 * 0x10000 is 0x640000.
    EXPECT_EQ(record.value, 0x640000) << "100 %";
    EXPECT_EQ(record.name, QStringLiteral("All"));

    e->feedback(15, record);
    EXPECT_EQ(record.name, QStringLiteral("Open"));
    EXPECT_EQ(record.name2, QStringLiteral("Red"));
    // Value 150 lies 50 steps into Red, whose span is 99 steps, so f is 33098, about half. The
    // expected position is 50 % less half of f's percentage, about 24.7 %. The channel percentage
    // ignores slots: 150 of 255 is 59 %.
    const int32_t f = int32_t((50 * 65536) / 99);
    EXPECT_EQ(record.value, 0x320000 - f * 100 / 2);
    EXPECT_EQ(record.channelPercent, 59);

    // Not a wheel: the plain range name and its percentage.
    e->feedback(9, record);
    // The record still holds the wheel's two names, so feedback() has to clear the second one.
    // Value 100 is the bottom of Red and therefore 0 % of that range.
    EXPECT_EQ(record.name, QStringLiteral("Red"));
    EXPECT_TRUE(record.name2.isEmpty());
    EXPECT_EQ(record.value, 0);

    // The element has no function 7. The record must come back empty rather than keep "Red" from
    // the call before.
    e->feedback(7, record);
    EXPECT_EQ(record.value, 0);
    EXPECT_TRUE(record.name.isEmpty());
}

TEST_F(PlaybacksFixElement, DaliElementResendsMasteredLevelAtMostEvery250ms)
{
    const auto element = fixtureWith({{0, 0, false}}, 0x2000);
    // The clock counts nanoseconds and moves only when the test adds to it, so the 250 ms limit
    // can be hit exactly without waiting.
    uint64_t now = 1000000000ull;
    std::vector<DaliAddress> sent;
    DaliPlayFixElement e(
        *element, *fixtureObject, modelObject, [&sent](const DaliAddress &a) { sent.push_back(a); },
        [&now] { return now; });
    EXPECT_NE(dynamic_cast<DaliPlayParam *>(e.param(0)), nullptr);
    e.addDaliCommand(0, 3, 0);
    ASSERT_FALSE(e.daliGroup().entries().empty());

    DaliLevels request;
    request.levels[0] = 200;
    request.fadeCode = 255;
    // An explicit request goes out at once and carries the unmastered level; the time of this send
    // is what later frames are measured against.
    e.sendLevels(request);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[4], 200);
    EXPECT_EQ(e.lastLevel(), 200);

    GroupFaderState half;
    half.level = 0x8000;
    e.addMaster(&half);
    // 100 ms after the send. The halved level is already due, but compute() must hold it back
    // until a later frame.
    now += 100000000ull;
    e.compute();
    EXPECT_EQ(sent.size(), 1u) << "too soon after the last send";
    // Now exactly 250 ms have passed, which is enough. The level sent is 200 * 0x8000 / 0x10000 =
    // 100, while the requested 200 stays the base for later masters.
    now += 150000000ull;
    e.compute();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].bytes[4], 100);
    EXPECT_EQ(e.lastScaledLevel(), 100);
    now += 300000000ull;
    e.compute();
    EXPECT_EQ(sent.size(), 2u) << "no change, nothing re-sent";
    // The fader is declared after the element and is destroyed first, so the element has to let go
    // of it here.
    e.clearMasters();
}

TEST_F(PlaybacksFixElement, UpdateKeepsSurvivingParametersAndDropsTheRest)
{
    const auto element = fixtureWith({{0}, {8}, {9, 0x1234}}, 0);
    PlayFixElement e(*element, *fixtureObject, modelObject);
    PlayParam *intensity = e.param(0);
    std::vector<uint32_t> unbound;
    // The hook reads the function id from the parameter itself, so it must be called before the
    // parameter is destroyed.
    e.setParamEraseHook([&unbound](const PlayParam &param) { unbound.push_back(param.functionId()); });
    // Called for its effect on fixtureObject and modelObject. The element handle passed to
    // update() stays the first one, and the new parameters come from the replaced model.
    fixtureWith({{0, 0x4000}, {1}}, 0x0004);
    e.update(*element, *fixtureObject, modelObject);
    EXPECT_EQ(unbound, (std::vector<uint32_t>{8, 9})) << "told while the parameters still live";
    EXPECT_EQ(e.param(0), intensity) << "kept, with the new description";
    EXPECT_EQ(e.param(0)->description().defaultValue, 0x4000);
    EXPECT_EQ(e.param(8), nullptr);
    EXPECT_EQ(e.param(9), nullptr);
    ASSERT_NE(e.param(1), nullptr);
    EXPECT_EQ(e.flags(), 0x0004u);
    // A frame after the update runs over kept and added parameters together.
    e.compute();
}

// Frames without the change hook skip what only the hook compares; the
// first frame with it still compares with the frame just before.
TEST_F(PlaybacksFixElement, HookInstalledAfterFramesWithoutItReportsOnlyChanges)
{
    const auto e = elementWith({{0, 200, false}, {1, 0, false}, {2, 30, false}}, 0);
    // These frames run without the hook but still have to leave the values that the first hooked
    // frame compares with.
    for (int i = 0; i < 3; ++i)
        e->compute();
    std::vector<uint32_t> reported;
    setParamChangeHook(playbacksHook, &reported);
    e->compute();
    EXPECT_TRUE(reported.empty()) << "no output changed since the previous frame";

    // Halving the master level moves only the intensity, from 200 to 100. Functions 1 and 2 are
    // not mastered in this element and must stay unreported.
    e->setMasterLevel(0x8000);
    e->compute();
    EXPECT_EQ(reported, std::vector<uint32_t>{0}) << "the mastered intensity alone";
    setParamChangeHook(nullptr, nullptr);

    // Changes made while no hook ran are compared from the next frame on.
    e->setMasterLevel(0x4000);
    e->compute();
    setParamChangeHook(playbacksHook, &reported);
    // Clears the mark left by the earlier report. With it still set, the hook's silence might come
    // from the mark and not from an unchanged output.
    e->param(0)->clearNotified();
    e->compute();
    setParamChangeHook(nullptr, nullptr);
    // The vector was not cleared, so its one entry is the earlier report; a false report would
    // have added a second.
    EXPECT_EQ(reported, std::vector<uint32_t>{0}) << "unchanged since the frame before";
}

// The plan feedback reads a parameter on its own thread once the hook has
// marked it, so its read may land before the frame is done with the
// parameter: a read inside the hook's call leaves every later change
// reported, each read taking the level just published.
TEST_F(PlaybacksFixElement, AFeedbackReadInsideTheHooksCallLeavesLaterChangesReported)
{
    const auto e = elementWith({{0, 0xFF, false}}, 0);
    struct Reader
    {
        PlayFixElement *element;
        std::vector<int32_t> values;
    } reader{e.get(), {}};
    e->compute();
    // Set after the first frame, so the starting level isn't reported. The lambda captures nothing
    // and reaches the reader through the context pointer.
    setParamChangeHook(
        [](int32_t, uint32_t function, void *context) {
            auto *r = static_cast<Reader *>(context);
            PlanFeedback record;
            r->element->feedback(function, record);
            r->values.push_back(record.value);
        },
        &reader);
    // Each change gets two frames: the first has to report it and the second has to stay quiet.
    // Four changes therefore leave four readings, alternating between 0 and 100 %.
    for (int32_t master : {0, 0x10000, 0, 0x10000}) {
        e->setMasterLevel(master);
        e->compute();
        e->compute();
    }
    setParamChangeHook(nullptr, nullptr);
    EXPECT_EQ(reader.values, (std::vector<int32_t>{0, 0x640000, 0, 0x640000}));
}

namespace {

// Dimmer curves and effect tables loaded into the engine, and a playback whose time the test
// sets, to play levels and effects into real fixture elements.
class PlaybacksSteadyFrame : public PlaybacksFixElement
{
protected:
    void SetUp() override
    {
        PlaybacksFixElement::SetUp();
        Archive::EditTransaction edit(db);
        ensureDefaultDimmerCurves(db);
        ensureDefaultCrossfadePaths(db);
        ensureDefaultFxTables(db);
        // The curves, paths and tables have to be committed before reload(), which takes them into
        // the engine.
        edit.commit();
        PlaybackEngine::instance().reload(QString(), false);
        driver = std::make_unique<EngineFrameDriver>(PlaybackEngine::instance());
    }
    void TearDown() override
    {
        // An ASSERT that leaves a test early skips the test's own reset, and the hook would keep
        // pointing at a local that is gone.
        setParamChangeHook(nullptr, nullptr);
        // The driver was built on the engine, so it goes before the engine is unloaded.
        driver.reset();
        PlaybackEngine::instance().unload();
        PlaybacksFixElement::TearDown();
    }

    // Plays one level, with an effect on it when the amplitude isn't 0. T has to match the width
    // of the parameter, and the element must have the function, since the parameter is
    // dereferenced without a test.
    template <class T> void give(PlayFixElement &e, uint32_t function, uint16_t value, quint8 fxAmplitude)
    {
        Lkel lkel(quint8(function), value);
        lkel.setSourceFlags(1);
        if (fxAmplitude) {
            lkel.setFiveBitField(15);
            lkel.setParam(fxAmplitude);
            lkel.setScaledValues(100, 0, 0);
        }
        PlayParam &param = *e.param(function);
        // Every play element gets a key of its own, so a later level can't be taken for an earlier
        // one of the same playback.
        auto element = std::make_unique<LtpPlayEl<T>>(&pb, ++cueKey);
        PlayElBuildContext context;
        context.fixture = &e;
        // Initialised while this function still owns it; inserting then hands ownership to the
        // parameter.
        element->initialise(lkel, param, context);
        param.insertElement(std::move(element), false);
    }

    // The play elements keep a pointer to this playback. The fixture elements are locals of the
    // tests and so are destroyed before it.
    PlaybackBase pb{1};
    uint16_t cueKey = 0;
    // The effects' clock is the engine's.
    std::unique_ptr<EngineFrameDriver> driver;
};

// A level for give(); an amplitude of 0 means no effect, which is what makes a channel eligible
// for a batch.
struct SteadyLevel
{
    uint32_t function;
    uint16_t value;
    quint8 fxAmplitude;
};

} // namespace

// Without the change hook, elements of plain channels and a real intensity
// take a shorter frame than with it: both give the same channel states.
TEST_F(PlaybacksSteadyFrame, FramesWithoutTheHookGiveTheOutputsOfFramesWithIt)
{
    GroupFaderState half;
    half.level = 0x8000;
    // Each case pairs a model with levels and settings that the shorter frame has to reproduce.
    // The settings are functions because they are applied alike to three separate elements.
    const struct
    {
        const char *name;
        std::vector<PlaybacksFixParam> params;
        quint16 flags;
        std::vector<SteadyLevel> levels;
        std::function<void(PlayFixElement &)> adjust;
        // Channels of the shorter frame that batches play; -1: not counted.
        int batched = -1;
        // Done to every element after the frames' first half.
        std::function<void(PlayFixElement &)> midway = nullptr;
    } cases[] = {
        {"8-bit colour pixel under a master, a group and a curve",
         {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}},
         0,
         {{0, 200, 60}, {1, 250, 100}, {2, 10, 0}, {3, 128, 40}},
         [&](PlayFixElement &e) {
             e.setDimmerCurve(1);
             e.setMasterLevel(0xB000);
             e.addMaster(&half);
         }},
        {"16-bit, square-law curve, an unplayed default",
         {{0, 0, true}, {1, 0, true}, {2, 0x1234, true}},
         0,
         {{0, 0xC000, 90}, {1, 0xFF00, 120}},
         [](PlayFixElement &e) { e.setDimmerCurve(7); }},
        {"inverted pan and tilt with effects past the top",
         {{8, 0, true}, {9, 0, false}},
         0,
         {{8, 0x3000, 200}, {9, 250, 100}},
         [](PlayFixElement &e) {
             e.param(8)->setInverted(true);
             e.param(9)->setInverted(true);
         }},
        {"dimmed colour under an inverted intensity's scale",
         {{0, 0, false}, {1, 0, false, {}, true}, {2, 0, true, {}, true}, {3, 40, false, {}, true}},
         PlayFixElement::InvertIntensity,
         {{0, 180, 0}, {1, 200, 70}, {2, 0x9000, 0}},
         [](PlayFixElement &e) {
             e.setScale(0x9000);
             e.param(3)->setInverted(true);
         }},
        // Levels without effects are played by batches, those with effects
        // walk: one element's frame takes both kinds.
        {"batched and walked channels in one element, under a master",
         {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}, {4, 0, true}},
         0,
         {{0, 220, 0}, {1, 250, 90}, {2, 10, 0}, {3, 128, 0}, {4, 0xFFF0, 60}},
         [&](PlayFixElement &e) {
             e.setDimmerCurve(1);
             e.setMasterLevel(0xC000);
             e.addMaster(&half);
         },
         3},
        {"8-bit pixel under a unit master and a curve, until a group joins and leaves",
         {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}},
         0,
         {{0, 200, 0}, {1, 250, 0}, {2, 10, 0}, {3, 128, 0}},
         [](PlayFixElement &e) { e.setDimmerCurve(7); },
         -1,
         [&](PlayFixElement &e) {
             // Runs twice during a case, so the group joins at the first call and leaves at the
             // second, covering both changes of form.
             if (e.masters().empty())
                 e.addMaster(&half);
             else
                 e.removeMaster(&half);
         }},
        // Eight curves are built in: none lies at 20.
        {"8-bit pixel at a curve index without a curve, then with one and without again",
         {{0, 0, false}, {1, 0, false}, {2, 0, false}},
         0,
         {{0, 200, 0}, {1, 250, 0}, {2, 10, 0}},
         [](PlayFixElement &e) { e.setDimmerCurve(20); },
         -1,
         [](PlayFixElement &e) { e.setDimmerCurve(e.param(0)->dimmerCurve() == 20 ? 4 : 20); }},
        {"16-bit intensity under a unit master, until its master level drops",
         {{0, 0, true}, {1, 0, false}, {2, 0, false}},
         0,
         {{0, 0xC123, 0}, {1, 250, 0}, {2, 10, 0}},
         [](PlayFixElement &e) { e.setDimmerCurve(7); },
         -1,
         [](PlayFixElement &e) { e.setMasterLevel(0x9000); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pb.setVideoTime(50);
        std::unique_ptr<PlayFixElement> steady = elementWith(c.params, c.flags);
        std::unique_ptr<PlayFixElement> full = elementWith(c.params, c.flags);
        // Played as the engine's frame plays it, with the curves it took.
        std::unique_ptr<PlayFixElement> framed = elementWith(c.params, c.flags);
        // All three elements get the same settings and levels in the same order, so the way their
        // frames are run is the only difference left.
        for (PlayFixElement *e : {steady.get(), full.get(), framed.get()}) {
            c.adjust(*e);
            for (const SteadyLevel &l : c.levels) {
                // The width is read from the built parameter, not from the case, so the play
                // element's type can't disagree with it.
                if (e->param(l.function)->description().sixteenBit)
                    give<unsigned short>(*e, l.function, l.value, l.fxAmplitude);
                else
                    give<unsigned char>(*e, l.function, l.value, l.fxAmplitude);
            }
        }
        std::vector<uint32_t> reported;
        size_t batched = 0;
        // Time advances in steps of 7, and the midway times 56 and 91 are multiples of 7; other
        // values would never be met and the change would be skipped silently.
        for (int32_t t = 0; t < 120; t += 7) {
            if (c.midway && (t == 56 || t == 91))
                for (PlayFixElement *e : {steady.get(), full.get(), framed.get()})
                    c.midway(*e);
            // The engine's frame comes first because effects take their time from it. The three
            // elements then compute at the same effect time and playback time.
            driver->runFrame(uint64_t(t) * 10);
            pb.setTime(t);
            pb.setVideoTime(50 + t);
            setParamChangeHook(nullptr, nullptr);
            steady->compute();
            // Checked while no hook is set. If this element didn't qualify, the comparison below
            // would say nothing about the engine's way of playing it.
            ASSERT_TRUE(framed->runsSteadyFrame());
            PlaybackEngine::FrameCurves tables;
            PlaybackEngine::instance().takeFrameCurves(tables);
            PlayFixElement::engineFrame(*framed, PlaybackEngine::instance(), tables, PlayBatches::frameStamp());
            // The hook is set for this one element's frame only, which puts it on the full path
            // while the other two keep the shorter one.
            setParamChangeHook(playbacksHook, &reported);
            full->compute();
            setParamChangeHook(nullptr, nullptr);
            batched = std::max(batched, PlayBatches::memberCount());
            for (PlayFixElement *e : {steady.get(), full.get(), framed.get()}) {
                SCOPED_TRACE(testing::Message() << "at " << t);
                expectCopiesMatch(*e);
            }
            for (const auto &entry : full->params()) {
                const PlayParam &f = *entry.second;
                for (PlayFixElement *e : {steady.get(), framed.get()}) {
                    const char *kind = e == steady.get() ? "steady" : "framed";
                    const PlayParam &s = *e->param(entry.first);
                    EXPECT_EQ(s.output(), f.output()) << kind << " function " << entry.first << " at " << t;
                    // Beyond the output, the remembered values and owner have to agree as well,
                    // since a frame that switches to the other path continues from them.
                    EXPECT_EQ(s.published(), f.published()) << kind << " function " << entry.first << " at " << t;
                    EXPECT_EQ(s.lastValue, f.lastValue) << kind << " function " << entry.first << " at " << t;
                    EXPECT_EQ(s.previousValue, f.previousValue) << kind << " function " << entry.first << " at " << t;
                    EXPECT_EQ(s.previousOwner, f.previousOwner) << kind << " function " << entry.first << " at " << t;
                }
            }
        }
        if (c.batched >= 0) {
            // Only the steady and framed elements use batches. In the case with 3, functions 0, 2
            // and 3 have no effect and 1 and 4 do, which makes 2 * 3 = 6 members.
            EXPECT_EQ(batched, 2 * size_t(c.batched)) << "the two steady elements' channels in batches";
        }
        steady->clearMasters();
        full->clearMasters();
        framed->clearMasters();
    }
}

// A pixel's steady frame (intensity first, linear colours) tests its form
// once per frame: inverting a colour after frames ran, and back, takes the
// element out of that form and into it again.
TEST_F(PlaybacksSteadyFrame, AnInversionAfterFramesRanChangesThePixelsFrame)
{
    const std::vector<PlaybacksFixParam> params{{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}};
    std::unique_ptr<PlayFixElement> steady = elementWith(params, 0);
    std::unique_ptr<PlayFixElement> full = elementWith(params, 0);
    pb.setVideoTime(50);
    for (PlayFixElement *e : {steady.get(), full.get()})
        for (const SteadyLevel &l : {SteadyLevel{0, 200, 0}, SteadyLevel{1, 250, 0}, SteadyLevel{2, 10, 0},
                                     SteadyLevel{3, 128, 40}})
            give<unsigned char>(*e, l.function, l.value, l.fxAmplitude);
    std::vector<uint32_t> reported;
    // Runs six frames from the given time. The stages start at 0, 40 and 80, so time goes forward
    // across them and the effect on function 3 continues.
    const auto frames = [&](int32_t from, const char *stage) {
        for (int32_t t = from; t < from + 40; t += 7) {
            driver->runFrame(uint64_t(t) * 10);
            pb.setTime(t);
            pb.setVideoTime(50 + t);
            setParamChangeHook(nullptr, nullptr);
            // This thread's batches: the engine's frame plays its own.
            PlayBatches::runFrame();
            steady->compute();
            setParamChangeHook(playbacksHook, &reported);
            full->compute();
            setParamChangeHook(nullptr, nullptr);
            for (uint32_t f = 0; f < 4; ++f)
                EXPECT_EQ(steady->param(f)->output(), full->param(f)->output())
                    << stage << ": function " << f << " at " << t;
        }
    };
    frames(0, "linear");
    EXPECT_EQ(steady->param(2)->output(), 10);
    // Functions 0, 1 and 2 of the steady element are batched. Function 3 has an effect, and the
    // full element runs with the hook, so neither adds a member.
    EXPECT_EQ(PlayBatches::memberCount(), size_t(3)) << "the intensity and the levels without effects";
    // Both elements are inverted together, so they stay comparable while the steady one leaves its
    // pixel form.
    for (PlayFixElement *e : {steady.get(), full.get()})
        e->param(2)->setInverted(true);
    frames(40, "inverted");
    EXPECT_EQ(steady->param(2)->output(), 255 - 10) << "the inverted level, not the batch's";
    for (PlayFixElement *e : {steady.get(), full.get()})
        e->param(2)->setInverted(false);
    // Back in the linear form, the output has to return to 10 and not keep the inverted 245.
    frames(80, "linear again");
    EXPECT_EQ(steady->param(2)->output(), 10);
}

// The steady frame reads constants taken from the description: an update
// that dims a kept channel changes them too.
TEST_F(PlaybacksSteadyFrame, AKeptChannelTakesItsUpdatedDescription)
{
    const auto element = fixtureWith({{1, 0, false}}, 0);
    PlayFixElement e(*element, *fixtureObject, modelObject);
    give<unsigned char>(e, 1, 200, 0);
    e.compute();
    EXPECT_EQ(e.param(1)->output(), 200u);

    // The new description links function 1 to the intensity's scale and sets the inverting flag.
    // The channel itself is kept with its level of 200, so any constant cached from the old
    // description would show.
    fixtureWith({{1, 0, false, {}, true}}, PlayFixElement::InvertIntensity);
    e.update(*element, *fixtureObject, modelObject);
    e.setScale(0x8000);
    e.compute();
    // Taken before the hooked frame, which writes the output of the same parameter again.
    const uint16_t steady = e.param(1)->output();
    std::vector<uint32_t> reported;
    setParamChangeHook(playbacksHook, &reported);
    e.compute();
    setParamChangeHook(nullptr, nullptr);
    EXPECT_EQ(steady, e.param(1)->output()) << "the full frame's output";
    EXPECT_NE(steady, 200u) << "dimmed under the scale";
}

// An update that erases a channel and adds others puts the new parameters in
// the erased one's storage and beyond the element's first block; the kept
// ones stay where output slots found them, and a neighbouring element built
// after it, or in the storage of one destroyed, plays on undisturbed.
TEST_F(PlaybacksSteadyFrame, ChannelsAnUpdateAddsTakeStorageOfTheirOwn)
{
    // The update erases function 1, keeps 0 and 2 and adds five, so seven parameters replace three
    // and one freed place can't hold them all.
    const std::vector<PlaybacksFixParam> before = {{0, 0, false}, {1, 0, false}, {2, 0, false}};
    const std::vector<PlaybacksFixParam> after = {{0, 0, false}, {2, 0, false}, {3, 0, false}, {8, 0, false},
                                                  {9, 0, false}, {15, 0, false}, {19, 0, false}};
    const std::vector<SteadyLevel> levels = {{0, 210, 0}, {1, 90, 0},  {2, 33, 40}, {3, 170, 0},
                                             {8, 250, 90}, {9, 5, 0}, {15, 128, 0}, {19, 77, 0}};
    const auto play = [this, &levels](PlayFixElement &e) {
        // One table of levels serves both models; functions an element lacks are skipped.
        for (const SteadyLevel &l : levels)
            if (e.param(l.function))
                give<unsigned char>(e, l.function, l.value, l.fxAmplitude);
    };
    const auto element = fixtureWith(before, 0);
    PlayFixElement updated(*element, *fixtureObject, modelObject);
    auto neighbour = elementWith(before, 0);
    play(updated);
    play(*neighbour);
    // The addresses are noted before the update, since output slots may hold on to them.
    PlayParam *const intensity = updated.param(0);
    PlayParam *const magenta = updated.param(2);

    fixtureWith(after, 0);
    updated.update(*element, *fixtureObject, modelObject);
    EXPECT_EQ(updated.param(0), intensity);
    EXPECT_EQ(updated.param(2), magenta);
    ASSERT_EQ(updated.param(1), nullptr);
    // Only added functions are played. 0 and 2 kept their levels through the update and would
    // otherwise get a second play element each.
    for (const SteadyLevel &l : levels)
        if (l.function != 0 && l.function != 2 && l.function != 1)
            give<unsigned char>(updated, l.function, l.value, l.fxAmplitude);
    auto fresh = elementWith(after, 0);
    play(*fresh);
    // In the storage the neighbour leaves.
    auto reference = elementWith(before, 0);
    play(*reference);
    // The reference was built while the neighbour still existed and so has storage of its own. The
    // successor is built right after the neighbour is gone and may land in its place; both have
    // the same levels and must give the same outputs.
    neighbour.reset();
    auto successor = elementWith(before, 0);
    play(*successor);

    for (int32_t t = 0; t < 90; t += 9) {
        SCOPED_TRACE(t);
        driver->runFrame(uint64_t(t) * 10);
        pb.setTime(t);
        pb.setVideoTime(50 + t);
        for (PlayFixElement *e : {&updated, fresh.get(), reference.get(), successor.get()})
            e->compute();
        // An element brought to this model by an update has to play like one built from it
        // directly.
        for (const auto &entry : fresh->params()) {
            EXPECT_EQ(updated.param(entry.first)->output(), entry.second->output()) << "function " << entry.first;
            EXPECT_EQ(updated.param(entry.first)->lastValue, entry.second->lastValue) << "function " << entry.first;
        }
        for (const auto &entry : reference->params())
            EXPECT_EQ(successor->param(entry.first)->output(), entry.second->output()) << "function " << entry.first;
    }
}

// Releasing a playback from an element fades every channel it holds, those
// an update added after the first build among them, and leaves another
// playback's level on a channel as it was.
TEST_F(PlaybacksSteadyFrame, ReleasingAPlaybackFadesEveryChannelOfTheElement)
{
    const auto element = fixtureWith({{0, 0, false}, {1, 0, false}, {2, 0, false}}, 0);
    PlayFixElement e(*element, *fixtureObject, modelObject);
    // Function 1 goes and 3, 8 and 9 are added, so the release below has to reach parameters that
    // weren't there at construction.
    fixtureWith({{0, 0, false}, {2, 0, false}, {3, 0, false}, {8, 0, false}, {9, 0, false}}, 0);
    e.update(*element, *fixtureObject, modelObject);
    const std::vector<uint32_t> functions = {0, 2, 3, 8, 9};
    for (uint32_t f : functions)
        give<unsigned char>(e, f, uint16_t(40 + 30 * f), 0);
    PlaybackBase other{2};
    // The lower priority places this playback's level beneath the first one's: it is at the back
    // of the list and shows only once the level above has gone.
    other.setPriority(-1);
    {
        Lkel lkel(2, 99);
        lkel.setSourceFlags(1);
        auto below = std::make_unique<LtpPlayEl<unsigned char>>(&other, 1);
        PlayElBuildContext context;
        context.fixture = &e;
        below->initialise(lkel, *e.param(2), context);
        e.param(2)->insertElement(std::move(below), false);
    }
    // The release takes the playback's time as the start of its fade, which is why 10 is expected
    // below.
    pb.setTime(10);
    for (int frame = 0; frame < 2; ++frame) {
        driver->runFrame(uint64_t(frame) * 10);
        e.compute();
    }

    e.releasePlayback(&pb, 30);
    for (uint32_t f : functions) {
        SCOPED_TRACE(f);
        const auto &elements = e.param(f)->elements();
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements.front()->playback(), &pb);
        EXPECT_EQ(elements.front()->state(), PlayEl::Releasing);
        EXPECT_EQ(elements.front()->startTime(), 10);
        EXPECT_EQ(elements.front()->fadeTime(), 30);
    }
    // The release ends nothing at once: the fading element stays in the list above the other
    // playback's, whose state is untouched.
    ASSERT_EQ(e.param(2)->elements().size(), 2u);
    EXPECT_EQ(e.param(2)->elements().back()->state(), PlayEl::Playing) << "the other playback's level";

    // The fade began at 10 and lasts 30, so it is over at 40. At 60, function 2 shows the other
    // playback's 99 and the rest fall back to their default of 0.
    pb.setTime(60);
    other.setTime(60);
    driver->runFrame(60);
    e.compute();
    for (uint32_t f : functions)
        EXPECT_EQ(e.param(f)->output(), f == 2 ? 99 : 0) << "function " << f;
}
