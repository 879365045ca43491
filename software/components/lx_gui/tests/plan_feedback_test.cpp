// The plan feedback: the gamma table and strobe timing, elements reading
// values through a reader, ticks that report only real changes, and marks
// from another thread while elements are replaced.

#include "lx_gui/plan/plan_feedback.h"

#include "lx_engine/playback/hue_components.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/hue_table.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace Gui;

namespace {

// Stands in for the engine's values: a test fills the table and elements read from it through the
// reader. The reader captures this object's address, so a Values has to outlive each reader made
// from it, which is why the tests declare it first.
struct Values
{
    std::map<std::pair<uint32_t, uint32_t>, FeedbackValue> table;
    FeedbackValueReader reader()
    {
        return [this](uint32_t element, uint32_t kind) {
            // A pair that was never set gives a default FeedbackValue, which the elements treat as
            // having no value. That is different from a stored 0.
            const auto found = table.find({element, kind});
            return found == table.end() ? FeedbackValue() : found->second;
        };
    }
    void set(uint32_t element, uint32_t kind, int percentage, const char *text = "")
    {
        // The percentage sits in the upper 16 bits, so 50 is stored as 50 << 16 = 3276800. Setting
        // the same pair again overwrites the earlier value.
        table[{element, kind}] = FeedbackValue{percentage << 16, QString::fromLatin1(text)};
    }
};

TEST(PlanFeedbackTest, GammaTableAndStrobeIntervals)
{
    const auto &gamma = feedbackGammaTable();
    // The curve lifts the low and middle range, as 10 gives 35 and 50 gives 73, while both ends
    // stay fixed at 0 and 100.
    const std::pair<int, int> samples[] = {{0, 0}, {1, 12}, {10, 35}, {50, 73}, {99, 99}, {100, 100}};
    for (const auto &sample : samples)
        EXPECT_EQ(gamma[size_t(sample.first)], sample.second) << sample.first;
    // A higher percentage means a shorter interval: 100 gives 1, 50 gives 10 and 0 gives 20.
    EXPECT_EQ(strobeInterval(100), 1u);
    EXPECT_EQ(strobeInterval(0), 20u);
    EXPECT_EQ(strobeInterval(50), 10u);
}

TEST(PlanFeedbackTest, MoverStrobesAndClosesItsShutter)
{
    Values values;
    PlanFeedback feedback(values.reader());
    // The feedback takes ownership of this mover, which has neither a reader nor an animation set.
    // The mover checked below is a separate object on the stack.
    feedback.replaceElement(7, std::make_unique<FeedbackMoverElement>(7, 1u | (1u << 7), nullptr, nullptr));
    FeedbackValueReader reader = values.reader();
    bitvector animated(2000);
    // The mover gets the addresses of the reader and of the animation bits, so both are declared
    // before it.
    FeedbackMoverElement mover(7, 1u << 7, &reader, &animated);
    values.set(7, 7, 100);
    mover.refresh();
    ASSERT_TRUE(mover.isStrobing());
    EXPECT_TRUE(animated.testBit(7));
    // One lit tick, then interval + 1 dark.
    std::vector<int> seen;
    // At 100 the interval is 1, so a cycle is one lit and two dark calls. Six calls cover two
    // whole cycles, each starting with its dark part.
    for (int i = 0; i < 6; ++i) {
        mover.animate();
        seen.push_back(mover.intensity());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 100, 0, 0, 100}));
    // Closing ends the strobe as well as the light: the refresh takes the element out of the
    // animation set, so the intensity stays 0 without another call to animate.
    values.set(7, 7, 0, "closed");
    mover.markChanged(7);
    mover.refresh();
    EXPECT_FALSE(mover.isStrobing());
    EXPECT_FALSE(animated.testBit(7));
    EXPECT_EQ(mover.intensity(), 0);
    // The 100 that started the strobe now comes with the text "open", and the full intensity shows
    // straight after the refresh.
    values.set(7, 7, 100, "open");
    mover.markChanged(7);
    mover.refresh();
    EXPECT_EQ(mover.intensity(), 100);
}

TEST(PlanFeedbackTest, ColourElementsNormaliseAndKeepMissingChannels)
{
    Values values;
    FeedbackValueReader reader = values.reader();
    // The mask 0xF covers kinds 0 to 3, which this test fills as intensity, cyan, magenta and
    // yellow.
    FeedbackICMYElement element(3, 0xF, &reader, true, false, false);
    values.set(3, 0, 50);
    values.set(3, 1, 50);
    values.table[{3, 2}] = FeedbackValue{};
    values.set(3, 3, 100);
    element.refresh();
    // The level comes through as 50 and not as 73, the gamma entry of 50, so this element does not
    // apply the display curve.
    EXPECT_EQ(element.intensity(), 50);
    ASSERT_TRUE(element.colour());
    // Cyan 50 % gives red 127, doubled by the normalise; magenta has no
    // value and keeps its channel.
    EXPECT_EQ(element.colour()->rgb(), qRgb(254, 255, 0));
}

TEST(PlanFeedbackTest, HueEmittersMixTheirComponents)
{
    Values values;
    FeedbackValueReader reader = values.reader();
    const std::array<double, 3> red{0.64, 0.33, 0.03};
    const std::array<double, 3> green{0.3, 0.6, 0.1};
    // Each emitter pairs a kind with a pointer to its components. The arrays are not copied into
    // the list, so they must outlive the element. Kind 31 has no components, to cover an emitter
    // whose colour is unknown.
    const FeedbackElement::Emitters emitters{{29, &red}, {30, &green}, {31, nullptr}};
    FeedbackICMYElement element(6, 0, &reader, false, false, true, emitters);
    // Emitter kinds mark bit 28; a kind that is neither a function nor an
    // emitter marks nothing.
    EXPECT_TRUE(element.markChanged(29));
    EXPECT_TRUE(element.markChanged(31));
    EXPECT_FALSE(element.markChanged(27 + 100));
    // Only the two accepted marks count; the refused one leaves the counter alone.
    EXPECT_EQ(element.changeCount(), 2u);

    values.set(6, 29, 100);
    values.set(6, 30, 0);
    // Kind 31 is at full but has no components, so it must add nothing: the expected colour is
    // that of red alone.
    values.set(6, 31, 100);
    element.refresh();
    ASSERT_TRUE(element.colour());
    EXPECT_EQ(element.colour()->rgb(), HueComponents::displayColour(red).rgb());

    // Half of both: the mix of the two, scaled by the gamma entry of 50.
    values.set(6, 29, 50);
    values.set(6, 30, 50);
    // Both values changed but only one kind is marked. The expected mix uses both new values, so
    // one mark is enough for the refresh to pick up all emitters.
    element.markChanged(30);
    element.refresh();
    const QColor mixed = HueComponents::displayColour({0.5 * red[0] + 0.5 * green[0], 0.5 * red[1] + 0.5 * green[1],
                                                       0.5 * red[2] + 0.5 * green[2]});
    EXPECT_EQ(element.colour()->rgb(), qRgb(mixed.red() * 73 / 100, mixed.green() * 73 / 100, mixed.blue() * 73 / 100));

    // One emitter without a value keeps the last mix.
    const QRgb before = element.colour()->rgb();
    // If the missing value were read as 0, kind 29 at 100 would give plain red. The unchanged
    // colour shows that the whole update is skipped.
    values.table[{6, 30}] = FeedbackValue{};
    values.set(6, 29, 100);
    element.markChanged(29);
    element.refresh();
    EXPECT_EQ(element.colour()->rgb(), before);

    // The model's hue tables name the emitters of an element that mixes
    // from them; others have none.
    PlanFeedback feedback(values.reader());
    FixtureModelElement model;
    model.flags = FixtureModelElement::HueTableElement;
    HueTable table;
    table.functionId = 29;
    table.name = QStringLiteral("no such component");
    // A table whose name matches no component still yields its emitter instead of being dropped.
    EXPECT_EQ(feedback.createFeedbackElement(1, model, 4, {table})->emitters().size(), 1u);
    model.flags = 0;
    EXPECT_TRUE(feedback.createFeedbackElement(1, model, 4, {table})->emitters().empty());
}

TEST(PlanFeedbackTest, TicksReportChangesOnceAndIgnoreBadIds)
{
    Values values;
    PlanFeedback feedback(values.reader());
    QSignalSpy changed(&feedback, &PlanFeedback::feedbackChanged);
    FeedbackValueReader reader = values.reader();
    feedback.replaceElement(5, std::make_unique<FeedbackICMYElement>(5, 0, &reader, false, false, true));
    // Placing an element is not a change in itself, so this tick stays silent.
    feedback.tick();
    EXPECT_EQ(changed.count(), 0);
    // Only the first two of these five marks count. Ids 2000 and 0xFFFFFFFF have no element, and
    // kind 40 is refused by element 5. The two good marks share one signal on the next tick, and
    // the tick after that has nothing to report.
    feedback.onPlayParamChanged(5, 0);
    feedback.onPlayParamChanged(5, 3);
    feedback.onPlayParamChanged(2000, 0);
    feedback.onPlayParamChanged(0xFFFFFFFF, 0);
    feedback.onPlayParamChanged(5, 40);
    feedback.tick();
    feedback.tick();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(feedback.element(5)->changeCount(), 2u);

    // A replaced element keeps its count and lives on until stop.
    feedback.replaceElement(5, std::make_unique<FeedbackICMYElement>(5, 0, &reader, false, false, true));
    EXPECT_EQ(feedback.element(5)->changeCount(), 2u);
    EXPECT_EQ(feedback.retiredCount(), 1u);
    // Passing null removes the entry, and the removed element joins the one replaced before it, so
    // two wait for stop.
    feedback.replaceElement(5, nullptr);
    EXPECT_EQ(feedback.element(5), nullptr);
    EXPECT_EQ(feedback.retiredCount(), 2u);
    feedback.stop();
    EXPECT_EQ(feedback.retiredCount(), 0u);
}

TEST(PlanFeedbackTest, MarksFromAnotherThreadWhileElementsAreReplaced)
{
    Values values;
    PlanFeedback feedback(values.reader());
    FeedbackValueReader reader = values.reader();
    for (uint32_t id = 0; id < 50; ++id)
        feedback.replaceElement(id, std::make_unique<FeedbackICMYElement>(id, 0, &reader, false, false, true));
    std::atomic<bool> done{false};
    std::thread marker([&] {
        // The round limit ends the thread even if the flag is never set. The marks go round all 50
        // ids, so they keep hitting elements that are being replaced.
        for (uint32_t round = 0; !done.load() && round < 2000000; ++round)
            feedback.onPlayParamChanged(round % 50, round % 8);
    });
    // With 200 rounds over 50 ids, each element is replaced four times while marks arrive.
    for (int round = 0; round < 200; ++round) {
        feedback.replaceElement(uint32_t(round % 50),
                                std::make_unique<FeedbackICMYElement>(uint32_t(round % 50), 0, &reader, false, false, true));
        feedback.tick();
    }
    done.store(true);
    // The join has to come before stop, because stop frees the retired elements and the marker
    // could still be using one of them.
    marker.join();
    feedback.stop();
    EXPECT_EQ(feedback.retiredCount(), 0u);
}

} // namespace
