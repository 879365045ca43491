/*
 * Pushes the commands that create, delete, retype and time timeline elements onto an undo stack
 * and compares the project before, after, undone and redone. The elements a test starts from are
 * mostly made with create(), which empties the stack, so undo counts begin at zero. A recorder
 * attached to a command logs the notices it sends while it runs, and a second recorder counts
 * successes and collects error labels. Two outcomes must be kept apart: a command refused for lack
 * of room makes push() return false, while one whose edit fails makes push() return true but
 * leaves no undo step.
 */
#include "lx_gui/widgets/create_timeline_elements_command.h"
#include "lx_gui/widgets/delete_timeline_el_command.h"
#include "lx_gui/widgets/modify_timeline_el_command.h"
#include "lx_gui/widgets/timeline_el_time_commands.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/archive/typed_access.h"

#include "widgets_test_support.h"

#include <gtest/gtest.h>

using Archive::ObjectId;
using CommandTestSupport::push;
using WidgetsTestSupport::EditCallbackRecorder;

namespace {

// Gives the cases their contents, elements and recorders. plain() is content that gets no frame
// array and effect() is content that does, so a test chooses between them to decide whether a
// command needs room for one.
class TimelineCommands : public WidgetsTestSupport::TimelineProject
{
protected:
    // The default target (1, 7) lets a test replace just the targets and then look the element up
    // under both the old and the new key.
    static TimelineEl plain(std::set<FixOrGroupKey> targets = {FixOrGroupKey(1, 7)})
    {
        TimelineEl content;
        content.setKind(100);
        content.targets = std::move(targets);
        return content;
    }

    // An element made through the create command, left off the stack.
    quint32 create(const TimelineEl &content, qint32 start, qint32 end)
    {
        TimelineElementDescription description;
        description.content = content;
        description.start = start;
        description.end = end;
        auto command = std::make_unique<CreateTimelineElementsCommand>(timelineId, description);
        // The stack owns the command after the push, so this pointer is the way back to its
        // snapshots. It dangles once the stack is cleared, which is why the id is copied out
        // before that.
        auto *raw = command.get();
        EXPECT_TRUE(push(stack, std::move(command)));
        const quint32 id = quint32(raw->snapshots().front().elementId);
        // Clearing drops the command without undoing it. The element stays in the project, and a
        // later stack.undo() reaches the command under test instead of this one.
        stack.clear();
        return id;
    }

    // Fetched again on each call instead of being held, so a check made after an undo or redo
    // reads the state of that moment.
    Archive::ObjectPtr<Timeline> timeline() const { return Archive::getObject<Timeline>(timelineId, db); }
    qint32 frameArrayOf(quint32 element) const { return timeline()->elementFrameArray(element); }
    // Null stands for two cases: a negative id, which marks an element without a frame array, and
    // an array that is no longer in the database. Tests also compare the returned address to tell
    // the same object from an equal copy.
    static const FrameArray *frameArray(qint32 id)
    {
        return id < 0 ? nullptr : Archive::getObject<FrameArray>(ObjectId(id), 0).get();
    }
    // Leaves room for no more frame arrays.
    void fillFrameArrays()
    {
        // The room left counts committed objects only.
        const quint64 room = remainingCapacity(FrameArray::ARRAY_ID);
        // The loop bound was read before the first object is added, so it does not shrink while
        // the loop runs. After the commit the remaining capacity is 0, the number the refusal text
        // quotes.
        committed([&] {
            for (quint64 i = 0; i < room; ++i)
                Archive::addNewObject<FrameArray>(db);
        });
    }

    // Fade and release get different values, so a command that swapped the two would fail the
    // check for the pair (100, 200).
    static TimelineElementDescription described(const TimelineEl &content, qint32 start, qint32 end)
    {
        TimelineElementDescription description;
        description.content = content;
        description.start = start;
        description.end = end;
        description.fade = 100;
        description.release = 200;
        return description;
    }

    // Logs the notices a command sends. calls holds them all, including the "begin" and "end"
    // around a run; changes() leaves those two out and is used where only the edits matter.
    EditCallbackRecorder callback;
    // A push, its undo and its redo each count as one success, so one command taken through all
    // three gives 3.
    CommandTestSupport::EditHookRecorder hooks;
};

TEST_F(TimelineCommands, ACreatedElementComesBackWithItsIdAndFrameArrayAndSelectsNothingOnTheRedo)
{
    auto command =
        std::make_unique<CreateTimelineElementsCommand>(timelineId, described(effect(), 1000, 3000));
    command->setEditCallback(&callback);
    const auto *raw = command.get();
    EXPECT_EQ(raw->text(), "New Timeline Element");
    // Taken after the command is constructed but before it is pushed, so it is exactly the state
    // the undo has to reach.
    const auto before = projectDumpOf({9});
    ASSERT_TRUE(push(stack, std::move(command)));
    const auto created = projectDumpOf({9});
    const quint32 id = quint32(raw->snapshots().front().elementId);
    const qint32 frames = frameArrayOf(id);
    ASSERT_NE(frames, -1);
    // The address is remembered because the id alone could not show whether the redo restores this
    // object or builds a new one with the same number.
    const FrameArray *object = frameArray(frames);
    ASSERT_TRUE(object);
    EXPECT_EQ(timeline()->elementFadeAndRelease(id), std::make_pair(100, 200));

    stack.undo();
    expectSameProject(projectDumpOf({9}), before);
    EXPECT_FALSE(frameArray(frames)) << "the frame array left the database";
    stack.redo();
    expectSameProject(projectDumpOf({9}), created);
    EXPECT_EQ(frameArrayOf(id), frames);
    EXPECT_EQ(frameArray(frames), object) << "the same frame array object";

    const QString t = QString::number(timelineId), e = QString::number(id);
    // Each run is enclosed in "begin" and "end", with the notice between them. The first run asks
    // for the new element to be selected; the redo says "keep", so stepping through the history
    // does not disturb the user's selection.
    EXPECT_EQ(callback.calls, QStringList({"begin", "inserted " + t + ": " + e + " select", "end", "begin",
                                           "removed " + t + ": " + e, "end", "begin",
                                           "inserted " + t + ": " + e + " keep", "end"}));
    EXPECT_EQ(hooks.successes, 3);
}

TEST_F(TimelineCommands, ACreateAsksForItsFrameArrayIdAndIsRefusedWithoutRoom)
{
    // An id set in the description is a request for that very frame array number. It has to show
    // up both in the snapshot, which undo and redo work from, and in the element itself.
    TimelineElementDescription asked = described(effect(), 0, 1000);
    asked.frameArrayId = 7;
    auto command = std::make_unique<CreateTimelineElementsCommand>(timelineId, asked);
    const auto *raw = command.get();
    ASSERT_TRUE(push(stack, std::move(command)));
    EXPECT_EQ(raw->snapshots().front().frameArrayId, 7);
    EXPECT_EQ(frameArrayOf(quint32(raw->snapshots().front().elementId)), 7);

    // Filled only after the first create has succeeded, so array 7 is already counted and the next
    // effect element is the one that finds no room.
    fillFrameArrays();
    const auto before = projectDumpOf({});
    const int steps = stack.count();
    // The refusal comes before anything is edited: push() returns false, the step count stays, one
    // warning is shown and the dump is unchanged.
    EXPECT_FALSE(push(
        stack, std::make_unique<CreateTimelineElementsCommand>(timelineId, described(effect(), 2000, 3000))));
    EXPECT_EQ(stack.count(), steps);
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create these frame arrays.");
    EXPECT_EQ(capture.warnings[0].informativeText,
              "You can only create 0 more frame array(s) in this project.");
    EXPECT_EQ(projectDumpOf({}), before);

    EXPECT_TRUE(push(
        stack, std::make_unique<CreateTimelineElementsCommand>(timelineId, described(plain(), 2000, 3000))))
        << "content without a frame array needs no room";
    EXPECT_EQ(capture.warnings.size(), 1u);
}

TEST_F(TimelineCommands, DeletingPutsElementsFrameArraysAndTrimmedNumbersBackUnderTheirIds)
{
    // Keeps rows[0] in use, so the delete below frees rows[1] alone. rows[2] survives although no
    // element made here targets it, because only unused numbers before the last one are trimmed.
    create(plain({FixOrGroupKey(5, quint16(rows[0]))}), 3000, 4000);
    const quint32 rendered = create(effect(), 0, 1000);
    const quint32 numbered = create(plain({FixOrGroupKey(5, quint16(rows[1]))}), 1000, 2000);
    const qint32 frames = frameArrayOf(rendered);
    const FrameArray *object = frameArray(frames);

    // The set mixes two real elements with an unknown id. The command filters when it is built: 99
    // is already gone from elementIds() before the push, and the other two come in ascending
    // order.
    auto command =
        std::make_unique<DeleteTimelineElCommand>(timelineId, std::set<quint32>{numbered, rendered, 99});
    command->setEditCallback(&callback);
    EXPECT_EQ(command->text(), "Delete Timeline Element");
    EXPECT_EQ(command->elementIds(), (std::vector<quint32>{rendered, numbered})) << "99 is no element";
    // The round trip pushes, undoes and redoes, leaving the command done. That is why the notices
    // checked at the end read removed, inserted, removed, and the explicit undo adds the fourth.
    const auto trip = roundTrip(std::move(command), {9});
    expectExactRoundTrip(trip);
    EXPECT_EQ(timeline()->rows(), (std::vector<quint32>{rows[0], rows[2]}))
        << "the unused number before the last";
    EXPECT_FALSE(frameArray(frames));
    stack.undo();
    EXPECT_EQ(timeline()->rows(), rows);
    EXPECT_EQ(frameArrayOf(rendered), frames);
    EXPECT_EQ(frameArray(frames), object);
    // The content must still name rows[1], so the trimmed number has to return under its old
    // value; a renumbered row would leave this target pointing elsewhere.
    EXPECT_EQ(timeline()->elementContent(numbered), plain({FixOrGroupKey(5, quint16(rows[1]))}));

    const QString ids = QStringLiteral("%1: %2 %3").arg(timelineId).arg(rendered).arg(numbered);
    EXPECT_EQ(callback.changes(), QStringList({"removed " + ids, "inserted " + ids + " keep",
                                               "removed " + ids, "inserted " + ids + " keep"}));
}

TEST_F(TimelineCommands, AModifyMovesTheFrameArrayNeedAndAsksForRoomOnlyForAGain)
{
    const quint32 first = create(effect(), 0, 1000);
    const quint32 second = create(effect(), 1000, 2000);
    const quint32 third = create(plain(), 2000, 3000);
    const qint32 firstFrames = frameArrayOf(first), secondFrames = frameArrayOf(second);
    // Two elements lose their frame array and one gains one, so the whole change needs 1 - 2 = -1
    // arrays. The room check has to look at this sum and not at each element by itself.
    const std::map<quint32, TimelineEl> moved = {{first, plain()}, {second, plain()}, {third, effect()}};

    auto command =
        std::make_unique<ModifyTimelineElCommand>(timelineId, moved, QStringLiteral("Change Content"), -1);
    command->setEditCallback(&callback);
    EXPECT_EQ(command->text(), "Change Content");
    const auto trip = roundTrip(std::move(command), {9});
    expectExactRoundTrip(trip);
    const QString ids =
        QStringLiteral("contents %1: %2 %3 %4").arg(timelineId).arg(first).arg(second).arg(third);
    // One notice covers the three elements together, and it is the same for the run, the undo and
    // the redo because a content change has no separate reverse form.
    EXPECT_EQ(callback.changes(), QStringList({ids, ids, ids}));
    EXPECT_EQ(frameArrayOf(first), -1);
    EXPECT_EQ(frameArrayOf(second), -1);
    const qint32 thirdFrames = frameArrayOf(third);
    EXPECT_NE(thirdFrames, -1);
    EXPECT_EQ(timeline()->elementContent(third), effect());
    stack.undo();
    EXPECT_EQ(frameArrayOf(first), firstFrames);
    EXPECT_EQ(frameArrayOf(second), secondFrames);
    EXPECT_EQ(frameArrayOf(third), -1);
    stack.redo();
    EXPECT_EQ(frameArrayOf(third), thirdFrames) << "the kept frame array came back";

    // Without room, the same change (one fewer in all) is not refused; a
    // gain is.
    stack.undo();
    // Must follow the undo: in this state the first two elements hold their arrays again and the
    // third has none, so the change still frees two and takes one.
    fillFrameArrays();
    // Only the check is called. The temporary command is never pushed, so the project stays as it
    // is for the refused gain that follows.
    EXPECT_TRUE(ModifyTimelineElCommand(timelineId, moved, QString(), -1).canExecute());
    EXPECT_TRUE(capture.warnings.empty()) << "one fewer frame array in all";
    const int steps = stack.count();
    EXPECT_FALSE(push(
        stack, std::make_unique<ModifyTimelineElCommand>(
                   timelineId, std::map<quint32, TimelineEl>{{third, effect()}}, QStringLiteral("x"), -1)));
    EXPECT_EQ(stack.count(), steps);
    EXPECT_EQ(capture.warnings.size(), 1u);
}

TEST_F(TimelineCommands, ModifiesOfOneKeyMergeAndOneUndoGivesTheContentBack)
{
    const quint32 element = create(plain(), 0, 1000);
    // Both commands carry the key 4, which lets the second merge into the first even though their
    // texts differ.
    expectMergedRoundTrip(
        std::make_unique<ModifyTimelineElCommand>(
            timelineId, std::map<quint32, TimelineEl>{{element, plain({FixOrGroupKey(1, 8)})}},
            QStringLiteral("a"), 4),
        std::make_unique<ModifyTimelineElCommand>(
            timelineId, std::map<quint32, TimelineEl>{{element, plain({FixOrGroupKey(1, 9)})}},
            QStringLiteral("b"), 4));
    // The usage index has to follow the merged result: the element is found under the last target
    // (1, 9) and no longer under the (1, 7) it was created with.
    EXPECT_EQ(UsageTracker::elementsByTargetInTimeline(FixOrGroupKey(1, 9), timelineId, db),
              std::set<quint32>{element});
    EXPECT_TRUE(UsageTracker::elementsByTargetInTimeline(FixOrGroupKey(1, 7), timelineId, db).empty());
}

TEST_F(TimelineCommands, ADragOfMovesIsOneUndoStep)
{
    const quint32 element = create(plain(), 1000, 2000);
    const quint32 other = create(plain(), 5000, 6000);
    expectMergedRoundTrip(
        std::make_unique<MoveTimelineElCommand>(timelineId, std::map<quint32, qint32>{{element, 1500}}, 3),
        std::make_unique<MoveTimelineElCommand>(timelineId, std::map<quint32, qint32>{{element, 2500}}, 3));
    // A move keeps the length: the start goes from 1000 through 1500 to 2500, so the end goes from
    // 2000 to 3500. One undo returns to 1000 and not to the halfway 1500.
    EXPECT_EQ(timeline()->elementTimes(element), std::make_pair(2500, 3500));
    stack.undo();
    EXPECT_EQ(timeline()->elementTimes(element), std::make_pair(1000, 2000)) << "the start before the drag";
    stack.redo();

    // Key -1, another key or another kind of command never merges.
    const int steps = stack.count();
    // Each of the five pushes must add a step. The first two share the key -1, the next two have
    // the different keys 5 and 6, and the last repeats key 6 but is a start edit, not a move. That
    // edit is valid because the element then spans 9500 to 10500 and 9000 lies before its end.
    ASSERT_TRUE(push(stack, std::make_unique<MoveTimelineElCommand>(
                                timelineId, std::map<quint32, qint32>{{other, 7000}}, -1)));
    ASSERT_TRUE(push(stack, std::make_unique<MoveTimelineElCommand>(
                                timelineId, std::map<quint32, qint32>{{other, 8000}}, -1)));
    ASSERT_TRUE(push(stack, std::make_unique<MoveTimelineElCommand>(
                                timelineId, std::map<quint32, qint32>{{other, 9000}}, 5)));
    ASSERT_TRUE(push(stack, std::make_unique<MoveTimelineElCommand>(
                                timelineId, std::map<quint32, qint32>{{other, 9500}}, 6)));
    ASSERT_TRUE(push(stack, std::make_unique<SetTimelineElStartTimeCommand>(
                                timelineId, std::map<quint32, qint32>{{other, 9000}}, 6)));
    EXPECT_EQ(stack.count(), steps + 5);
}

TEST_F(TimelineCommands, FadeAndReleaseCommandsOfOneKeyDoNotMergeWithEachOther)
{
    const quint32 element = create(plain(), 1000, 2000);
    // The same class serves both times and the flag picks which. The key is fixed at 8, so the
    // flag is all that can keep a fade and a release command apart.
    const auto fade = [&](qint32 time, bool isFade) {
        return std::make_unique<SetTimelineElFadeOrReleaseTimeCommand>(
            timelineId, std::map<quint32, qint32>{{element, time}}, isFade, 8);
    };
    EXPECT_EQ(fade(10, true)->text(), "Set Timeline Element Fade Time");
    EXPECT_EQ(fade(10, false)->text(), "Set Timeline Element Release Time");
    expectMergedRoundTrip(fade(100, true), fade(200, true));
    const int steps = stack.count();
    ASSERT_TRUE(push(stack, fade(300, false)));
    EXPECT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(timeline()->elementFadeAndRelease(element), std::make_pair(200, 300));
    stack.undo();
    // Only the release goes back, to the 0 the element was created with. The merged fade of 200 is
    // a step of its own below it.
    EXPECT_EQ(timeline()->elementFadeAndRelease(element), std::make_pair(200, 0));
}

TEST_F(TimelineCommands, EdgeEditsReportOnlyTheElementsTheyChanged)
{
    const quint32 moved = create(plain(), 1000, 2000);
    const quint32 kept = create(plain(), 3000, 4000);
    // The second entry sets the start that element already has. It is accepted but must not appear
    // in the notice, neither on the run nor on the undo or redo.
    auto starts = std::make_unique<SetTimelineElStartTimeCommand>(
        timelineId, std::map<quint32, qint32>{{moved, 500}, {kept, 3000}}, -1);
    starts->setEditCallback(&callback);
    EXPECT_EQ(starts->text(), "Set Timeline Element Start Time");
    expectExactRoundTrip(roundTrip(std::move(starts)));
    // The end of the first element is still 2000, since a start edit leaves the end alone. Its
    // entry therefore changes nothing, and only the second element is reported.
    auto ends = std::make_unique<SetTimelineElEndTimeCommand>(
        timelineId, std::map<quint32, qint32>{{moved, 2000}, {kept, 4500}}, -1);
    ends->setEditCallback(&callback);
    ASSERT_TRUE(push(stack, std::move(ends)));
    EXPECT_EQ(timeline()->elementTimes(kept), std::make_pair(3000, 4500));

    const QString t = QString::number(timelineId);
    const QString m = QString::number(moved), k = QString::number(kept);
    EXPECT_EQ(callback.changes(), QStringList({"starts " + t + ": " + m, "starts " + t + ": " + m,
                                               "starts " + t + ": " + m, "ends " + t + ": " + k}));
}

TEST_F(TimelineCommands, WithoutItsTimelineACommandChangesNothingAndStillTellsTheRowModel)
{
    // No timeline has this id. That is not treated as an error: the commands are pushed, the dump
    // stays the same and the error hook is silent. An unknown element in an existing timeline, by
    // contrast, is a failed edit.
    const ObjectId missing = 140;
    const auto before = projectDumpOf({});
    auto move = std::make_unique<MoveTimelineElCommand>(missing, std::map<quint32, qint32>{{0, 100}}, -1);
    move->setEditCallback(&callback);
    ASSERT_TRUE(push(stack, std::move(move)));
    auto deleted = std::make_unique<DeleteTimelineElCommand>(missing, std::set<quint32>{0});
    EXPECT_TRUE(deleted->elementIds().empty());
    deleted->setEditCallback(&callback);
    ASSERT_TRUE(push(stack, std::move(deleted)));
    EXPECT_EQ(projectDumpOf({}), before);
    // The notices are sent even so, with no element ids in them, and the move carries
    // Timeline::NO_TIME because there was no element to take a time from.
    EXPECT_EQ(callback.changes(),
              QStringList({"moved 140: from " + QString::number(Timeline::NO_TIME), "removed 140:"}));
    EXPECT_TRUE(hooks.otherErrors.empty());
}

TEST_F(TimelineCommands, AFailedEditIsReportedLeavesTheProjectAndIsDropped)
{
    const quint32 element = create(plain(), 0, 1000);
    // Every dynamic text slot of the timeline taken.
    committed([&] {
        auto edited = Archive::editObject<Timeline>(timelineId, db);
        TimelineChangeSet changes;
        // Short elements are laid end to end from 2000, the first at 2000 to 2010 and the next at
        // 2010 to 2020, until each slot is held and one more element of this kind cannot get one.
        for (quint32 i = 0; i < Timeline::DYNAMIC_TEXT_SLOTS; ++i) {
            TimelineEl text;
            text.setKind(208);
            edited->createElement(text, 2000 + qint32(i) * 10, 2010 + qint32(i) * 10, 0, 0, -1, -1, changes);
        }
    });
    // The elements above were created directly on the timeline and not by a command, so the index
    // is built anew before the cases run.
    buildIndex();
    TimelineEl dynamicText;
    dynamicText.setKind(208);

    // Pairs the label the error hook should receive, which is the command's text followed by "
    // command", with a factory. A factory is needed because push() takes the command over.
    struct Case
    {
        const char *label;
        std::function<std::unique_ptr<TimelineElCommand>()> make;
    };
    // The first four cases name element 900, which does not exist. The last two ask for a further
    // dynamic text when no slot is left, once by retyping an element and once by creating one.
    const std::vector<Case> cases = {
        {"Move Timeline Element command",
         [&] {
             return std::make_unique<MoveTimelineElCommand>(timelineId, std::map<quint32, qint32>{{900, 0}},
                                                            -1);
         }},
        {"Set Timeline Element End Time command",
         [&] {
             return std::make_unique<SetTimelineElEndTimeCommand>(timelineId,
                                                                  std::map<quint32, qint32>{{900, 0}}, -1);
         }},
        {"Set Timeline Element Release Time command",
         [&] {
             return std::make_unique<SetTimelineElFadeOrReleaseTimeCommand>(
                 timelineId, std::map<quint32, qint32>{{900, 0}}, false, -1);
         }},
        {"Retype command",
         [&] {
             return std::make_unique<ModifyTimelineElCommand>(
                 timelineId, std::map<quint32, TimelineEl>{{900, plain()}}, QStringLiteral("Retype"), -1);
         }},
        {"Retype command",
         [&] {
             return std::make_unique<ModifyTimelineElCommand>(
                 timelineId, std::map<quint32, TimelineEl>{{element, dynamicText}}, QStringLiteral("Retype"),
                 -1);
         }},
        {"New Timeline Element command",
         [&] {
             return std::make_unique<CreateTimelineElementsCommand>(timelineId,
                                                                    described(dynamicText, 5000, 6000));
         }},
    };
    // Taken once for the whole loop, so anything a failed case left behind would also show in the
    // cases after it.
    const auto before = projectDumpOf({});
    for (const Case &c : cases) {
        hooks.otherErrors.clear();
        auto command = c.make();
        command->setEditCallback(&callback);
        callback.calls.clear();
        // True here does not mean the edit worked. The command was allowed to start, failed while
        // running, and was then dropped from the stack.
        EXPECT_TRUE(push(stack, std::move(command)));
        EXPECT_EQ(stack.count(), 0) << c.label << ": a first run that failed is no undo step";
        EXPECT_EQ(hooks.otherErrors, std::vector<QString>{QString::fromLatin1(c.label)});
        // Row models still need the closing "end" after a failure, or they would stay in the
        // editing state; no change notice may come between the two.
        EXPECT_EQ(callback.calls, QStringList({"begin", "end"})) << c.label;
        EXPECT_EQ(projectDumpOf({}), before) << c.label;
    }
}

// Qt offers a command for merging only to one with the same id, and -1 rules merging out. Fade and
// release share a class but need two ids, and delete and create never merge.
TEST_F(TimelineCommands, TheCommandIdsOfTheFamilyDiffer)
{
    const std::map<quint32, qint32> none;
    const std::set<int> ids = {
        MoveTimelineElCommand(timelineId, none, 1).id(),
        SetTimelineElStartTimeCommand(timelineId, none, 1).id(),
        SetTimelineElEndTimeCommand(timelineId, none, 1).id(),
        SetTimelineElFadeOrReleaseTimeCommand(timelineId, none, true, 1).id(),
        SetTimelineElFadeOrReleaseTimeCommand(timelineId, none, false, 1).id(),
        ModifyTimelineElCommand(timelineId, {}, QString(), 1).id(),
    };
    // Six entries went into the set, so a size of 6 proves them distinct; one shared id would give
    // 5.
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids.count(-1), 0u);
    EXPECT_EQ(DeleteTimelineElCommand(timelineId, {}).id(), -1);
    EXPECT_EQ(CreateTimelineElementsCommand(timelineId, described(plain(), 0, 10)).id(), -1);
}

} // namespace
