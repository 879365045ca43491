// The plan feedback: the gamma table and strobe timing, elements reading
// values through a reader, ticks that report only real changes, and marks
// from another thread while elements are replaced.

#include "lx_gui/plan/plan_feedback.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace Gui;

namespace {

struct Values
{
    std::map<std::pair<uint32_t, uint32_t>, FeedbackValue> table;
    FeedbackValueReader reader()
    {
        return [this](uint32_t element, uint32_t kind) {
            const auto found = table.find({element, kind});
            return found == table.end() ? FeedbackValue() : found->second;
        };
    }
    void set(uint32_t element, uint32_t kind, int percentage, const char *text = "")
    {
        table[{element, kind}] = FeedbackValue{percentage << 16, QString::fromLatin1(text)};
    }
};

TEST(PlanFeedbackTest, GammaTableAndStrobeIntervals)
{
    const auto &gamma = feedbackGammaTable();
    const std::pair<int, int> samples[] = {{0, 0}, {1, 12}, {10, 35}, {50, 73}, {99, 99}, {100, 100}};
    for (const auto &sample : samples)
        EXPECT_EQ(gamma[size_t(sample.first)], sample.second) << sample.first;
    EXPECT_EQ(strobeInterval(100), 1u);
    EXPECT_EQ(strobeInterval(0), 20u);
    EXPECT_EQ(strobeInterval(50), 10u);
}

TEST(PlanFeedbackTest, MoverStrobesAndClosesItsShutter)
{
    Values values;
    PlanFeedback feedback(values.reader());
    feedback.replaceElement(7, std::make_unique<FeedbackMoverElement>(7, 1u | (1u << 7), nullptr, nullptr));
    FeedbackValueReader reader = values.reader();
    bitvector animated(2000);
    FeedbackMoverElement mover(7, 1u << 7, &reader, &animated);
    values.set(7, 7, 100);
    mover.refresh();
    ASSERT_TRUE(mover.isStrobing());
    EXPECT_TRUE(animated.testBit(7));
    // One lit tick, then interval + 1 dark.
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        mover.animate();
        seen.push_back(mover.intensity());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 100, 0, 0, 100}));
    values.set(7, 7, 0, "closed");
    mover.markChanged(7);
    mover.refresh();
    EXPECT_FALSE(mover.isStrobing());
    EXPECT_FALSE(animated.testBit(7));
    EXPECT_EQ(mover.intensity(), 0);
    values.set(7, 7, 100, "open");
    mover.markChanged(7);
    mover.refresh();
    EXPECT_EQ(mover.intensity(), 100);
}

TEST(PlanFeedbackTest, ColourElementsNormaliseAndKeepMissingChannels)
{
    Values values;
    FeedbackValueReader reader = values.reader();
    FeedbackICMYElement element(3, 0xF, &reader, true, false, false);
    values.set(3, 0, 50);
    values.set(3, 1, 50);
    values.table[{3, 2}] = FeedbackValue{};
    values.set(3, 3, 100);
    element.refresh();
    EXPECT_EQ(element.intensity(), 50);
    ASSERT_TRUE(element.colour());
    // Cyan 50 % gives red 127, doubled by the normalise; magenta has no
    // value and keeps its channel.
    EXPECT_EQ(element.colour()->rgb(), qRgb(254, 255, 0));
}

TEST(PlanFeedbackTest, TicksReportChangesOnceAndIgnoreBadIds)
{
    Values values;
    PlanFeedback feedback(values.reader());
    QSignalSpy changed(&feedback, &PlanFeedback::feedbackChanged);
    FeedbackValueReader reader = values.reader();
    feedback.replaceElement(5, std::make_unique<FeedbackICMYElement>(5, 0, &reader, false, false, true));
    feedback.tick();
    EXPECT_EQ(changed.count(), 0);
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
        for (uint32_t round = 0; !done.load() && round < 2000000; ++round)
            feedback.onPlayParamChanged(round % 50, round % 8);
    });
    for (int round = 0; round < 200; ++round) {
        feedback.replaceElement(uint32_t(round % 50),
                                std::make_unique<FeedbackICMYElement>(uint32_t(round % 50), 0, &reader, false, false, true));
        feedback.tick();
    }
    done.store(true);
    marker.join();
    feedback.stop();
    EXPECT_EQ(feedback.retiredCount(), 0u);
}

} // namespace
