/*
 * Checks a row model that answers time queries about the elements of a timeline, and the editor
 * that selects and drags those elements. Elements are created by commands without a callback
 * before the model is given its timeline; later commands carry the model as their callback, so it
 * drops the touched rows and emits its signals. The editor reads its limits and snap points from
 * the model and passes finished drags to commit hooks, which are only recorded here. Times are in
 * milliseconds, and the scale argument turns them into pixels.
 */
#include "lx_gui/widgets/create_timeline_elements_command.h"
#include "lx_gui/widgets/delete_timeline_el_command.h"
#include "lx_gui/widgets/timeline_el_editor.h"
#include "lx_gui/widgets/timeline_el_time_commands.h"
#include "lx_gui/widgets/timeline_row_model.h"

#include "widgets_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using Archive::ObjectId;
using CommandTestSupport::push;

namespace RowModelTest {

// Row keys travel as plain 64-bit values; create() turns them back into a FixOrGroupKey to make
// the element's target.
const quint64 rowA = FixOrGroupKey(1, 7).value;
const quint64 rowB = FixOrGroupKey(1, 8).value;

// A row model whose rows are a fixed list, so a row exists whether or not an element targets it.
class Rows : public TimelineRowModel
{
public:
    std::vector<quint64> keys{rowA, rowB};
    std::vector<bitvector> selected;

protected:
    std::vector<quint64> rowKeys() override { return keys; }
    void selectElements(const bitvector &ids) override { selected.push_back(ids); }
};

// Records what the hooks are handed.
class RecordingEditor : public TimelineElEditor
{
public:
    using TimelineElEditor::TimelineElEditor;
    using TimelineElEditor::takeKeyFamily;

    // Off by default, which makes drags round to the time grid; a test switches it on to have
    // edges caught by other elements.
    bool snap = false;
    // Each entry holds the part that was dragged, 0 for the start, 1 for the body and 2 for the
    // end, the same numbers a hit test reports, with the previews handed over.
    std::vector<std::pair<int, std::vector<ElementPreview>>> commits;
    int selectionHooks = 0;
    int timelineHooks = 0;

protected:
    bool isSnapEnabled() override { return snap; }
    bool commitMove(const std::vector<ElementPreview> &p) override { return record(1, p); }
    bool commitSetStart(const std::vector<ElementPreview> &p) override { return record(0, p); }
    bool commitSetEnd(const std::vector<ElementPreview> &p) override { return record(2, p); }
    void selectionChangedHook() override { ++selectionHooks; }
    void timelineChangedHook() override { ++timelineHooks; }

private:
    // Stores a copy of the previews, since the list is only lent by reference for the length of
    // the call.
    bool record(int part, const std::vector<ElementPreview> &previews)
    {
        commits.emplace_back(part, previews);
        return true;
    }
};

// Lists the set bits in ascending order. Comparing ids instead of bit vectors keeps the checks
// independent of the vector's size, which differs between selections and signals.
std::vector<int> idsOf(const bitvector &bits)
{
    std::vector<int> ids;
    for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
        ids.push_back(int(id));
    return ids;
}

class TimelineRows : public WidgetsTestSupport::TimelineProject
{
protected:
    void SetUp() override
    {
        TimelineProject::SetUp();
        // Fixes the resolution, because the distance at which an edge counts as hit depends on it.
        rows.setLogicalDpi(96);
    }

    quint32 create(quint64 row, qint32 start, qint32 end)
    {
        TimelineElementDescription description;
        description.content.setKind(100);
        description.content.targets = {FixOrGroupKey(row)};
        description.start = start;
        description.end = end;
        // No callback is set, so the model hears nothing of this. Tests create first and call
        // setTimeline() afterwards to show the elements.
        auto command = std::make_unique<CreateTimelineElementsCommand>(timelineId, description);
        auto *raw = command.get();
        EXPECT_TRUE(push(stack, std::move(command)));
        const quint32 id = quint32(raw->snapshots().front().elementId);
        stack.clear();
        return id;
    }
    // Two adjacent elements on row A and one on row B, shown.
    void standardRows()
    {
        first = create(rowA, 1000, 2000);
        second = create(rowA, 2000, 3000);
        other = create(rowB, 4000, 4500);
        rows.setTimeline(timelineId);
    }
    // The callback must be attached before the push, because pushing already executes the command
    // and the model would miss its notices.
    template <class Command> void run(std::unique_ptr<Command> command)
    {
        command->setEditCallback(&rows);
        ASSERT_TRUE(push(stack, std::move(command)));
    }

    Rows rows;
    quint32 first = 0, second = 0, other = 0;
};

TEST_F(TimelineRows, TimesOfARowAnswerAtTheirBoundaries)
{
    standardRows();
    EXPECT_EQ(rows.timelineId(), timelineId);
    EXPECT_EQ(rows.timelineLength(), 60000);

    // An element owns its end but not its start: 1000 finds nothing, 2000 still belongs to the
    // first element and 3000 to the second.
    const struct
    {
        qint64 time;
        qint32 elementAt;
        qint64 next, previous;
    } times[] = {
        {500, -1, 2000, 0}, {1000, -1, 1000, 0}, {1500, qint32(first), 3000, 1000},
        {2000, qint32(first), 2000, 2000}, {2500, qint32(second), 60000, 2000}, {3000, qint32(second), 60000, 3000},
        {3500, -1, 60000, 3000},
    };
    for (const auto &t : times) {
        SCOPED_TRACE(t.time);
        EXPECT_EQ(rows.elementAt(rowA, t.time), t.elementAt);
        EXPECT_EQ(rows.nextBoundary(rowA, t.time), t.next);
        EXPECT_EQ(rows.previousBoundary(rowA, t.time), t.previous);
    }

    // Near an edge the result carries the edge's time and not the one asked for: 1998 gives the
    // end at 2000 and 2003 the start at 2000. On the shared boundary itself the earlier element's
    // end wins. In the middle, 2500 comes back unchanged as part 1, and 3010 is too far from the
    // last end to hit.
    const struct
    {
        qint64 time;
        std::optional<TimelineRowModel::HitResult> hit;
    } hits[] = {
        {1998, TimelineRowModel::HitResult{qint32(first), 2000, 2}},
        {2000, TimelineRowModel::HitResult{qint32(first), 2000, 2}},
        {2003, TimelineRowModel::HitResult{qint32(second), 2000, 0}},
        {2500, TimelineRowModel::HitResult{qint32(second), 2500, 1}},
        {997, TimelineRowModel::HitResult{qint32(first), 1000, 0}},
        {3010, std::nullopt},
    };
    for (const auto &h : hits) {
        SCOPED_TRACE(h.time);
        const auto hit = rows.hitTest(rowA, h.time, 1.0);
        // Stops the test if only one side has a value, so the comparisons below never read an
        // empty expected result.
        ASSERT_EQ(hit.has_value(), h.hit.has_value());
        if (hit) {
            EXPECT_EQ(hit->elementId, h.hit->elementId);
            EXPECT_EQ(hit->time, h.hit->time);
            EXPECT_EQ(hit->part, h.hit->part);
        }
    }
    rows.setLogicalDpi(192);
    EXPECT_EQ(rows.hitTest(rowA, 1992, 1.0)->part, 2) << "the near length scales with the screen";

    // Touching is not overlapping: 0 to 1000 is free although an element starts at 1000. A span
    // that lies wholly inside an element, such as 1200 to 1300, is occupied even though it
    // contains no boundary.
    EXPECT_FALSE(rows.isSpanOccupied(rowA, 3100, 3900));
    EXPECT_FALSE(rows.isSpanOccupied(rowA, 0, 1000));
    EXPECT_TRUE(rows.isSpanOccupied(rowA, 2900, 3100));
    EXPECT_TRUE(rows.isSpanOccupied(rowA, 1200, 1300));
    EXPECT_FALSE(rows.isSpanOccupied(rowB, 0, 4000));

    // Candidates come from all rows and the timeline's end: 3900 goes to row B's start. The last
    // argument leaves the timeline's end out, so 59000 falls back to 4500. With 2000 excluded,
    // 2100 is 1100 from 1000 and 900 from 3000, so 3000 wins.
    EXPECT_EQ(rows.nearestSnapPoint(3900), 4000);
    EXPECT_EQ(rows.nearestSnapPoint(2100), 2000);
    EXPECT_EQ(rows.nearestSnapPoint(59000), 60000);
    EXPECT_EQ(rows.nearestSnapPoint(59000, std::nullopt, true), 4500);
    EXPECT_EQ(rows.nearestSnapPoint(2100, qint64(2000)), 3000) << "an excluded boundary is no candidate";
    EXPECT_EQ(rows.clampToTimeline(-5), 0);
    EXPECT_EQ(rows.clampToTimeline(70000), 60000);
}

TEST_F(TimelineRows, KeysThatAreNoRowsAndTimelinesThatAreMissing)
{
    EXPECT_EQ(rows.timelineId(), 0xFFFFFFFFu);
    EXPECT_EQ(rows.timelineLength(), 0);
    standardRows();
    for (const quint64 key : {quint64(0), quint64(-1), FixOrGroupKey(3, 9).value}) {
        // An unknown key gives a null pointer, whereas a known row without elements gives an empty
        // list. Callers have to test for null before they read it.
        EXPECT_EQ(rows.rowBoundaries(key), nullptr);
        EXPECT_EQ(rows.elementAt(key, 1500), -1);
        EXPECT_FALSE(rows.hitTest(key, 1500, 1.0));
        EXPECT_FALSE(rows.rowIndexOf(key).first);
    }
    EXPECT_EQ(rows.rowIndexOf(rowB), std::make_pair(true, 1));
    EXPECT_EQ(*rows.rowKeyAt(0), rowA);
    EXPECT_EQ(rows.rowKeyAt(2), nullptr);
    EXPECT_EQ(rows.rowKeyAt(-1), nullptr);
    EXPECT_EQ(idsOf(rows.allElementIds()), (std::vector<int>{int(first), int(second), int(other)}));
    // The inner catch checks the message and throws again, so the outer macro can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                rows.elementStart(999);
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "element doesn't exist");
                throw;
            }
        },
        std::runtime_error);

    QSignalSpy changed(&rows, &TimelineRowModel::timelineChanged);
    QSignalSpy reset(&rows, &TimelineRowModel::modelReset);
    // An id without a timeline is accepted and leaves the model as if none were set: the length is
    // 0 and the element queries throw, but the rows themselves remain until clear().
    rows.setTimeline(4321);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows.timelineId(), 0xFFFFFFFFu);
    EXPECT_EQ(rows.timelineLength(), 0);
    EXPECT_TRUE(rows.rowBoundaries(rowA)->empty());
    EXPECT_THROW(rows.elementEnd(first), std::runtime_error);
    rows.clear();
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TimelineRows, CommandsDropTheRowsTheyTouchAndSignalTheirElements)
{
    standardRows();
    // Three boundaries for two elements, since the time 2000 they share is stored once. This call
    // also has the row built before the commands change it.
    ASSERT_EQ(rows.rowBoundaries(rowA)->size(), 3u);
    QSignalSpy changed(&rows, &TimelineRowModel::elementsChanged);
    QSignalSpy added(&rows, &TimelineRowModel::elementsAdded);
    QSignalSpy deleted(&rows, &TimelineRowModel::elementsDeleted);
    QSignalSpy reset(&rows, &TimelineRowModel::modelReset);

    run(std::make_unique<MoveTimelineElCommand>(timelineId, std::map<quint32, qint32>{{other, 5000}}, -1));
    ASSERT_EQ(changed.count(), 1);
    const bitvector bits = changed[0][0].value<bitvector>();
    // The vector has a fixed size far beyond the ids in use, so receivers must look at the set
    // bits and not at its length.
    EXPECT_EQ(bits.size(), 16384u);
    EXPECT_EQ(idsOf(bits), std::vector<int>{int(other)});
    EXPECT_EQ(rows.rowBoundaries(rowB)->begin()->first, 5000) << "row B was built again";
    EXPECT_EQ(reset.count(), 0);

    // Removal: the bits come from the timeline before the elements left it.
    run(std::make_unique<DeleteTimelineElCommand>(timelineId, std::set<quint32>{second}));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(idsOf(deleted[0][0].value<bitvector>()), std::vector<int>{int(second)});
    // Only 1000 and 2000 are left, which shows that the row was dropped and built again without
    // the second element.
    EXPECT_EQ(rows.rowBoundaries(rowA)->size(), 2u);
    EXPECT_EQ(rows.elementAt(rowA, 2500), -1);

    // The undo inserts it again.
    stack.undo();
    // The command kept its callback, so undoing the delete reaches the model as an insertion.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(idsOf(added[0][0].value<bitvector>()), std::vector<int>{int(second)});
    EXPECT_EQ(rows.elementAt(rowA, 2500), qint32(second));

    // While a command runs a reload changes nothing.
    rows.setEditInProgress(true);
    rows.reload();
    EXPECT_EQ(reset.count(), 0);
    rows.setEditInProgress(false);
    // A reload resets the rows but does not announce another timeline, unlike setTimeline(), which
    // does both.
    QSignalSpy timeline(&rows, &TimelineRowModel::timelineChanged);
    rows.reload();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(timeline.count(), 0);
}

TEST_F(TimelineRows, DragsKeepToTheirLimits)
{
    first = create(rowA, 1000, 1250);
    second = create(rowA, 2000, 3000);
    other = create(rowB, 300, 900);
    rows.setTimeline(timelineId);
    RecordingEditor editor(&rows);
    EXPECT_EQ(editor.takeKeyFamily(), 1);
    EXPECT_EQ(editor.takeKeyFamily(), 2);

    editor.select(first, 1);
    editor.select(second, 1);
    editor.startDrag(first, TimelineElEditor::StartEdge);
    // Each limit is the tightest one over the selection. The 250 ms element may shrink by 150,
    // leaving 100. To the left, the second element has 2000 - 1250 = 750 before it meets the
    // first, less than the 1000 the first has down to 0.
    EXPECT_EQ(editor.dragOperation()->highestDelta, 150) << "the shortest element is 250 ms";
    EXPECT_EQ(editor.dragOperation()->lowestDelta, -750) << "the second element has 750 ms before it";
    // The argument is a distance from the press and the result is the new time of the dragged
    // edge: 400 is cut to 150, and 1000 + 150 = 1150.
    EXPECT_EQ(editor.dragTo(400, 1.0), 1150);

    editor.startDrag(second, TimelineElEditor::EndEdge);
    EXPECT_EQ(editor.dragOperation()->anchor, 3000) << "a second press starts over";
    EXPECT_EQ(editor.dragOperation()->currentDelta, 0);
    // For end edges the limits mirror those above: the short element can lose 150, and the first
    // can grow by 750 before it reaches the second at 2000.
    EXPECT_EQ(editor.dragOperation()->lowestDelta, -150);
    EXPECT_EQ(editor.dragOperation()->highestDelta, 750);

    editor.startDrag(second, TimelineElEditor::Body);
    // The first element starts at 1000, so the whole selection can move back by 1000 at most. The
    // pressed element therefore stops at 2000 - 1000 = 1000 and the gap between the two is kept.
    EXPECT_EQ(editor.dragTo(-5000, 1.0), 1000) << "the earliest element stops at 0";
    EXPECT_TRUE(editor.isDragged(first));
    editor.finishDrag();
    ASSERT_EQ(editor.commits.size(), 1u);
    EXPECT_EQ(editor.commits[0].first, 1);
    EXPECT_EQ(editor.commits[0].second, (std::vector<TimelineElEditor::ElementPreview>{
                                             {qint32(first), 0, 250}, {qint32(second), 1000, 2000}}));
    EXPECT_FALSE(editor.isDragActive());

    editor.startDrag(first, TimelineElEditor::StartEdge);
    editor.dragTo(-100, 1.0);
    editor.cancelDrag();
    editor.finishDrag();
    EXPECT_EQ(editor.commits.size(), 1u) << "a cancelled drag commits nothing";

    // A press on an unselected element selects it alone.
    editor.startDrag(other, TimelineElEditor::Body);
    EXPECT_EQ(idsOf(editor.selection()), std::vector<int>{int(other)});
    editor.finishDrag();
    // The earlier commit held two previews, so a size of 1 shows that finishing without any
    // movement still commits the drag.
    EXPECT_EQ(editor.commits.back().second.size(), 1u);
}

TEST_F(TimelineRows, SnappingOrQuantising)
{
    first = create(rowA, 1000, 2000);
    other = create(rowB, 5000, 6000);
    rows.setTimeline(timelineId);
    RecordingEditor editor(&rows);

    // The grid gets finer as the scale grows: steps of 100 at 0.05, 50 at 0.2 and 10 at 1.0.
    // Halves round up, as 1250 to 1300 shows, and results are kept between 0 and the timeline's
    // end.
    const struct
    {
        double scale;
        qint64 time, quantised;
    } steps[] = {
        {0.05, 1249, 1200}, {0.05, 1250, 1300}, {0.2, 1224, 1200}, {0.2, 1226, 1250},
        {1.0, 1244, 1240}, {1.0, 1245, 1250}, {1.0, -30, 0}, {1.0, 70000, 60000},
    };
    for (const auto &s : steps)
        EXPECT_EQ(editor.snapTime(s.time, s.scale), s.quantised) << s.time << " at " << s.scale;

    editor.snap = true;
    editor.select(first, 1);
    editor.startDrag(first, TimelineElEditor::EndEdge);
    // The edge starts at 2000, so 2994 puts it at 4994, 6 from the other row's start, and it
    // rounds down to 4990 instead. The reach is measured in pixels: at scale 0.5 the 5 ms left
    // from 4995 are only 2.5 pixels.
    EXPECT_EQ(editor.dragTo(2994, 1.0), 4990) << "6 pixels from the other row's start: quantised";
    EXPECT_EQ(editor.dragTo(2996, 1.0), 5000) << "4 pixels from it: on it";
    EXPECT_EQ(editor.dragTo(2995, 0.5), 5000);
    editor.cancelDrag();
    editor.startDrag(first, TimelineElEditor::StartEdge);
    EXPECT_EQ(editor.dragTo(-1000, 1.0), 0);
    editor.cancelDrag();
}

TEST_F(TimelineRows, ATimelineChangeEmptiesTheSelectionOnce)
{
    standardRows();
    RecordingEditor editor(&rows);
    QSignalSpy changed(&editor, &TimelineElEditor::selectionChanged);
    editor.selectAll();
    EXPECT_EQ(idsOf(editor.selection()), (std::vector<int>{int(first), int(second), int(other)}));
    editor.select(second, 2);
    EXPECT_FALSE(editor.isSelected(second));
    editor.select(40, 1);
    // The selection grows to hold the highest id it was given, here bits 0 to 40.
    EXPECT_EQ(editor.selection().size(), 41u);
    editor.select(first, 4);
    EXPECT_EQ(editor.selection().size(), 41u) << "clearing keeps the bit count";
    // One signal and one hook call for selectAll() and for each of the three select() calls.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(editor.selectionHooks, 4);

    // Setting the same timeline again counts as a change: the hook runs each time, but
    // selectionChanged is sent only when there was a selection to drop.
    rows.setTimeline(timelineId);
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(editor.selection().size(), 0u);
    EXPECT_EQ(editor.timelineHooks, 1);
    rows.setTimeline(timelineId);
    EXPECT_EQ(changed.count(), 5) << "an empty selection changes nothing";
    EXPECT_EQ(editor.timelineHooks, 2);
}

} // namespace RowModelTest
