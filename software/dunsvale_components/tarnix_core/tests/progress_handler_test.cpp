/*
 * Drives ProgressHandler with callbacks that record what they receive, then compares the record
 * with the expected sequence. Stages nest: one opened inside a counted stage fills the outer
 * stage's current step, and a report carries the combined fraction. Closing the outermost stage
 * sends the full report, and so does destroying the handler while it is open. The last tests cover
 * missing callbacks, cancel flags and runSteps.
 */
#include "tarnix_core/util/progress_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Report = std::pair<uint64_t, uint64_t>;
using Reports = std::vector<Report>;

// What the callbacks received.
struct Seen
{
    // Pairs of done and total; a total of 0 comes from a stage whose length is unknown.
    Reports progress;
    std::vector<std::pair<QString, QString>> texts;
};

void onProgress(uint64_t done, uint64_t total, void *user)
{
    // The handler passes back the pointer given to its constructor, which must be a Seen for this
    // cast to hold.
    static_cast<Seen *>(user)->progress.emplace_back(done, total);
}

void onText(const QString &text, const QString &detail, void *user)
{
    static_cast<Seen *>(user)->texts.emplace_back(text, detail);
}

class ProgressHandlerTest : public ::testing::Test
{
protected:
    // Declared before the handler and so destroyed after it: the handler's destructor can still
    // report into it.
    Seen seen;
    ProgressHandler handler{onProgress, onText, &seen};
};

TEST_F(ProgressHandlerTest, OneStageReportsEachStepAndOnlyEndCompletesIt)
{
    handler.beginStage(4);
    for (int i = 0; i < 4; ++i) {
        handler.advance(1);
    }
    handler.endStage();
    EXPECT_EQ(seen.progress, (Reports{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    seen.progress.clear();
    handler.beginStage(5);
    handler.setProgress(0);
    // Positions at or past the total bring no report, while advance(100) from 3 is cut to 4 of 5.
    // Reaching 5 of 5 is left to endStage.
    handler.setProgress(5);
    handler.setProgress(9);
    handler.setProgress(3);
    handler.advance(0);
    handler.advance(100);
    handler.endStage();
    EXPECT_EQ(seen.progress, (Reports{{0, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

TEST_F(ProgressHandlerTest, NestedAndWeightedStagesFoldIntoOneFraction)
{
    handler.beginStage(2);
    handler.beginStage(2);
    EXPECT_EQ(seen.progress, (Reports{{0, 2}})) << "an inner stage opening at 0 reports nothing";
    handler.endStage();
    handler.advance(1);
    handler.beginStage(2);
    // One outer step is done and half of the second: 1/2 + 1/2 * 1/2 = 3/4.
    handler.advance(1);
    EXPECT_EQ(seen.progress.back(), Report(3, 4));
    handler.endStage();
    handler.endStage();
    EXPECT_EQ(seen.progress.back(), Report(2, 2));

    seen.progress.clear();
    // The weights add up to 4, so the first step is worth 1/4 and the stage opened after it
    // spreads over the other 3/4. Half of that stage gives 1/4 + 3/8 = 5/8.
    handler.beginStage(std::vector<uint64_t>{1, 3});
    handler.advance(1);
    EXPECT_EQ(seen.progress.back(), Report(1, 4));
    handler.beginStage(2);
    handler.advance(1);
    EXPECT_EQ(seen.progress.back(), Report(5, 8));
    handler.endStage();
    handler.endStage();
    EXPECT_EQ(seen.progress.back(), Report(4, 4));

    // Three levels: 1/4 + 3/4 * 1/2 + 3/4 * 1/2 * 1/2 = 13/16.
    handler.beginStage(std::vector<uint64_t>{1, 3});
    handler.advance(1);
    handler.beginStage(2);
    handler.advance(1);
    handler.beginStage(2);
    handler.advance(1);
    EXPECT_EQ(seen.progress.back(), Report(13, 16));
    handler.endStage();
    handler.endStage();
    handler.endStage();
}

TEST_F(ProgressHandlerTest, IndeterminateStageCountsWithoutTotal)
{
    handler.beginIndeterminateStage();
    for (int i = 0; i < 5; ++i) {
        handler.advance(1);
    }
    // Opening this stage repeats the current count as {5, 0}, and closing it without a step adds
    // nothing. The outer end then uses the count as its own total, {5, 5}.
    handler.beginStage(3);
    handler.endStage();
    handler.endStage();
    EXPECT_EQ(seen.progress, (Reports{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 0}, {5, 5}}));

    // Steps of a stage inside it count as its own.
    seen.progress.clear();
    handler.beginIndeterminateStage();
    handler.beginStage(3);
    handler.advance(2);
    handler.endStage();
    handler.endStage();
    EXPECT_EQ(seen.progress, (Reports{{0, 0}, {0, 0}, {2, 0}, {2, 2}}));
}

TEST_F(ProgressHandlerTest, DestroyedWithAStageOpenReportsFull)
{
    Seen mine;
    {
        // Leaving the block with the stage open makes the destructor send {1, 1}. In the second
        // block the stage is already closed, so no further report follows.
        ProgressHandler local(onProgress, nullptr, &mine);
        local.beginStage(3);
        local.advance(1);
    }
    EXPECT_EQ(mine.progress, (Reports{{0, 3}, {1, 3}, {1, 1}}));

    Seen closed;
    {
        ProgressHandler local(onProgress, nullptr, &closed);
        local.beginStage(1);
        local.endStage();
    }
    EXPECT_EQ(closed.progress, (Reports{{0, 1}, {1, 1}}));
}

TEST_F(ProgressHandlerTest, DelayHoldsBackShortOperations)
{
    handler.setText("Opening");
    ASSERT_EQ(seen.texts.size(), 1u);
    seen.texts.clear();

    // This stage has to finish within its 1000 ms delay; then even its completion goes unreported.
    handler.beginStage(3, 1000);
    handler.setDetailText("step one");
    handler.advance(1);
    handler.endStage();
    EXPECT_TRUE(seen.progress.empty());
    EXPECT_TRUE(seen.texts.empty());

    handler.beginStage(3, 300);
    handler.setText("Loading");
    handler.advance(1);
    EXPECT_TRUE(seen.progress.empty());
    // Sleeps past the 300 ms delay. The next advance makes the report, and its count includes the
    // step taken in silence, hence {2, 3}.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    handler.advance(1);
    EXPECT_EQ(seen.progress, (Reports{{2, 3}}));
    ASSERT_EQ(seen.texts.size(), 1u) << "texts held back arrive with the first report after the delay";
    // The detail was set during the earlier silent stage and is still held, since setText replaces
    // just the main text.
    EXPECT_EQ(seen.texts[0], std::make_pair(QString("Loading"), QString("step one")));
    handler.setText("Saving");
    EXPECT_EQ(seen.texts.size(), 2u);
    handler.endStage();
}

TEST(ProgressHandlerEdgeTest, WithoutProgressCallbackOnlyTextsWork)
{
    Seen seen;
    ProgressHandler handler(nullptr, onText, &seen);
    // Zero steps and an empty weight list must both be accepted. One of the two stages stays open,
    // and the texts below still arrive at once.
    handler.beginStage(0);
    handler.beginStage(std::vector<uint64_t>{});
    handler.advance(1);
    handler.endStage();
    handler.setText("a");
    handler.setDetailText("b");
    EXPECT_EQ(seen.texts, (std::vector<std::pair<QString, QString>>{{"a", ""}, {"a", "b"}}));

    handler.setTextMuted(true);
    handler.setText("c");
    EXPECT_EQ(seen.texts.size(), 2u);
}

TEST(ProgressHandlerEdgeTest, CancelFlagIsShared)
{
    ProgressHandler handler(nullptr, nullptr, nullptr);
    EXPECT_FALSE(handler.isCancelled());
    handler.cancel();
    EXPECT_TRUE(handler.isCancelled());

    auto flag = std::make_shared<std::atomic<bool>>(false);
    // The new flag replaces the cancelled state from above. Cancelling through either handler then
    // shows in both, until null detaches this one and it reads as not cancelled.
    handler.setCancelFlag(flag);
    EXPECT_FALSE(handler.isCancelled());
    ProgressHandler other(nullptr, nullptr, nullptr);
    other.setCancelFlag(flag);
    other.cancel();
    EXPECT_TRUE(handler.isCancelled());
    handler.setCancelFlag(nullptr);
    EXPECT_FALSE(handler.isCancelled());
}

TEST(ProgressHandlerEdgeTest, RunStepsRunsEveryFunctionInOrder)
{
    std::vector<int> order;
    const std::vector<std::function<void()>> steps = {
        [&] { order.push_back(1); }, [&] { order.push_back(2); }, [&] { order.push_back(3); }};
    // The handler is optional: without one the steps still run, just unreported.
    ProgressHandler::runSteps(nullptr, steps);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    Seen seen;
    ProgressHandler handler(onProgress, nullptr, &seen);
    ProgressHandler::runSteps(&handler, steps);
    EXPECT_EQ(seen.progress, (Reports{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    // Inside an indeterminate stage the steps only count.
    seen.progress.clear();
    handler.beginIndeterminateStage();
    ProgressHandler::runSteps(&handler, steps);
    handler.endStage();
    EXPECT_EQ(seen.progress, (Reports{{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}}));
}

} // namespace
