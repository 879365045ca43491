#include "tarnix_core/util/bitvector_runs.h"
#include "tarnix_core/util/gated_editor.h"
#include "tarnix_core/util/start_corner.h"

#include "qt_test_app.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(StartCornerIndex, MapsEdgeFlagsToCorners)
{
    const std::pair<int, int> corners[] = {{1, 0}, {2, 0}, {3, 0}, {9, 1}, {6, 2}, {4, 3}, {8, 3}, {12, 3}};
    for (const auto &c : corners)
        EXPECT_EQ(startCornerIndex(c.first), std::optional<int>(c.second)) << c.first;
    for (int edges : {0, 5, 7, 10, 11, 13, 14, 15, 16, -1})
        EXPECT_FALSE(startCornerIndex(edges).has_value()) << edges;
}

std::vector<std::pair<uint64_t, uint64_t>> shiftedRuns(const bitvector &bits)
{
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    bitvectorForEachRunShifted(bits, [&](uint64_t first, uint64_t last) { runs.emplace_back(first, last); });
    return runs;
}

TEST(BitvectorForEachRunShifted, RunsComeShiftedByEarlierRemovals)
{
    bitvector bits(10);
    for (uint32_t b : {2u, 3u, 7u})
        bits.setBit(b, false);
    EXPECT_EQ(shiftedRuns(bits), (std::vector<std::pair<uint64_t, uint64_t>>{{2, 3}, {5, 5}}));

    bitvector edges(64);
    for (uint32_t b : {0u, 31u, 32u, 33u, 63u})
        edges.setBit(b, false);
    EXPECT_EQ(shiftedRuns(edges), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {30, 32}, {59, 59}}));

    EXPECT_TRUE(shiftedRuns(bitvector(40)).empty());
    EXPECT_TRUE(shiftedRuns(bitvector()).empty());
}

class RecordingGatedEditor : public Tarnix::Deprecated::GatedEditor
{
public:
    std::vector<std::pair<int, int>> applied;
    void startGate(int ms) { gateTimer().start(ms); }

protected:
    void apply(int target, int sequence) override { applied.emplace_back(target, sequence); }
};

void gatedWait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    TestSupport::spinUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

TEST(GatedEditor, CommitsWithinFiveSecondsShareASequence)
{
    TestSupport::application();
    RecordingGatedEditor editor;
    editor.setTarget(4);
    const int first = editor.sequence();
    editor.commit();
    gatedWait(1000);
    editor.commit();
    gatedWait(5600);
    editor.commit();
    ASSERT_EQ(editor.applied.size(), 3u);
    EXPECT_EQ(editor.applied[0], std::make_pair(4, first));
    EXPECT_EQ(editor.applied[1], std::make_pair(4, first));
    EXPECT_EQ(editor.applied[2], std::make_pair(4, first + 1));
}

TEST(GatedEditor, ANewTargetAdvancesTheSequence)
{
    TestSupport::application();
    RecordingGatedEditor editor;
    EXPECT_EQ(editor.sequence(), 0);
    editor.setTarget(0);
    EXPECT_EQ(editor.sequence(), 0);
    editor.commit();
    editor.setTarget(9);
    editor.commit();
    editor.noteEdit();
    editor.commit();
    EXPECT_EQ(editor.applied,
              (std::vector<std::pair<int, int>>{{0, 0}, {9, 1}, {9, 2}}));
}

TEST(GatedEditor, PendingGateIsAppliedToTheOldTargetBeforeSwitching)
{
    TestSupport::application();
    RecordingGatedEditor editor;
    editor.setTarget(3);
    editor.startGate(10000);
    editor.setTarget(5);
    editor.commit();
    EXPECT_EQ(editor.applied, (std::vector<std::pair<int, int>>{{3, 1}, {5, 2}}));

    // A gate that runs out applies by itself.
    editor.startGate(0);
    TestSupport::spinUntil([&] { return editor.applied.size() == 3; }, 2000);
    ASSERT_EQ(editor.applied.size(), 3u);
    EXPECT_EQ(editor.applied.back(), std::make_pair(5, 2));
}

} // namespace
