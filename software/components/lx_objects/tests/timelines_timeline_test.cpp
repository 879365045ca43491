/*
 * Pins down how the Timeline model hands out element ids, text slots and row ids, keeps its
 * sequence points, corrects times and reports edits as change keys. Small builders make a content,
 * a timeline or an element in one call; tests that care about the keys call createElement with
 * their own change set. Tables are read back after refused edits as well as successful ones,
 * because a refusal must leave them as they were. Steps within a test build on each other: ids are
 * taken lowest first, so moving a create or delete shifts the ids expected later.
 */
#include "lx_objects/programming/timeline.h"
#include "timeline_targets.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {


// Kind -1 serves as plain content in these tests, while kind 208 takes a dynamic text slot when an
// element is created from it.
TimelineEl contentOf(qint32 kind, std::initializer_list<quint64> targets = {TARGET_A})
{
    TimelineEl content;
    for (quint64 t : targets)
        content.targets.insert(FixOrGroupKey(t));
    content.setKind(kind);
    return content;
}

// An element that ends beyond the timeline's length traps, so a bare Timeline, whose length is 0,
// needs a length before anything is added. 60000 covers the times used by most callers.
Timeline timelineOf(qint32 length = 60000)
{
    Timeline t;
    t.setLength(length);
    return t;
}

// createElement takes the content by reference and can write a slot number into it, so this helper
// passes its own copy and the caller's object stays untouched. An id of -1 asks for the lowest
// free id. The change set is discarded.
quint32 add(Timeline &t, qint32 start, qint32 end, TimelineEl content = contentOf(-1), int id = -1)
{
    TimelineChangeSet changes;
    return t.createElement(content, start, end, 0, 0, id, -1, changes);
}

// The message must match in full, and a call that returns normally counts as a failure too. An
// exception of another type isn't caught here, so it fails the test through GoogleTest.
void expectRuntimeError(const std::function<void()> &f, const char *text)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), text);
    }
}

} // namespace

TEST(TimelineModel, NewTimelineDefaults)
{
    const Timeline t;
    EXPECT_EQ(t.elementCount(), 0u);
    EXPECT_EQ(t.elements().slotCount(), 256u);
    EXPECT_EQ(t.properties().getLength(), 0);
    EXPECT_EQ(t.properties().auxId, 0xFFFFFFFFu);
    EXPECT_EQ(t.properties().auxCode, 5);
    EXPECT_EQ(t.options().optionFlags, 0u);
    EXPECT_EQ(t.options().priority, 0);
    EXPECT_EQ(t.options().defaultReleaseTime, 200);
    EXPECT_EQ(t.options().audioChannel, 2);
    EXPECT_EQ(t.group(), 0xFFFFFFFFu);
    EXPECT_EQ(t.freeDynamicTextSlots().size(), 100u);
    EXPECT_EQ(t.freeDynamicTextSlots().count(), 100u);
    // The minimum length is 1000 although the length itself is still 0.
    EXPECT_EQ(t.minimumLength(), 1000);
    EXPECT_EQ(t.lastTimePoint(), 0);
    EXPECT_EQ(t.lastRow(), 0xFFFFFFFFu);
    // Asking for a flag that isn't set gives the largest qint32, not an error.
    EXPECT_EQ(t.flagTime(3), 0x7FFFFFFF);
    EXPECT_EQ(t.objectId(), Archive::INVALID_OBJECT);
    const TimelineFragment fragment;
    EXPECT_EQ(fragment.start, 0x7FFFFFFF);
    EXPECT_EQ(fragment.frameArrayId, -1);
    EXPECT_EQ(fragment.auxValue, 30u);
    EXPECT_EQ(Timeline::groupName(0), QStringLiteral("A"));
    EXPECT_EQ(Timeline::groupName(7), QStringLiteral("H"));
    // Groups 0 to 7 have the letters A to H; 8 is the first to fall back to its number.
    EXPECT_EQ(Timeline::groupName(8), QStringLiteral("Group 8"));
}

TEST(TimelineModel, ElementIdsFillGrowAndStopAtTheMaximum)
{
    Timeline t = timelineOf(86400000);
    EXPECT_EQ(add(t, 0, 100), 0u);
    EXPECT_EQ(add(t, 0, 100), 1u);
    EXPECT_EQ(add(t, 0, 100), 2u);
    TimelineChangeSet changes;
    t.deleteElement(1, changes);
    EXPECT_FALSE(t.hasElement(1));
    EXPECT_EQ(t.getElementAt(1), nullptr);
    // The id freed by the delete is the lowest gap, so it is taken before 3.
    EXPECT_EQ(add(t, 0, 100), 1u);
    while (t.elementCount() < 256)
        add(t, 0, 100);
    EXPECT_EQ(t.elements().slotCount(), 256u);
    // Ids 0 to 255 fill the first 256 slots. The next element gets id 256 and makes the table grow
    // by another 256.
    EXPECT_EQ(add(t, 0, 100), 256u);
    EXPECT_EQ(t.elements().slotCount(), 512u);
    while (t.elementCount() < Timeline::MAX_ELEMENTS)
        add(t, 0, 100);
    EXPECT_EQ(t.elements().slotCount(), 16384u);
    expectRuntimeError([&] { add(t, 0, 100); }, "Unable to create any more elements on timeline");
    EXPECT_EQ(t.elementCount(), Timeline::MAX_ELEMENTS);
    // The refused creation must not have entered an id at time 0, so the starting list is exactly
    // as long as the element count.
    EXPECT_EQ(t.timePointAt(0)->starting.size(), Timeline::MAX_ELEMENTS);
    // The list stays in id order whatever order the ids were taken in.
    quint32 expected = 0;
    // Counting up from 0 also proves that the ids have no gaps.
    for (const TimelineFragment &e : t.elements())
        EXPECT_EQ(e.getId(), expected++);
}

TEST(TimelineModel, RequestedIdsAndTheirRefusal)
{
    Timeline t = timelineOf();
    EXPECT_EQ(add(t, 0, 100, contentOf(-1), 700), 700u);
    // The table grows in blocks of 256 until the id fits: 700 lies in the third block, so there
    // are 3 * 256 = 768 slots. The skipped ids stay free, which is why the next automatic id is 0.
    EXPECT_EQ(t.elements().slotCount(), 768u);
    EXPECT_EQ(t.elements().highestId(), 700);
    EXPECT_EQ(add(t, 0, 100), 0u);
    TimelineEl text = contentOf(208);
    TimelineChangeSet changes;
    // Id 700 is taken and 16384 lies past the largest table. Text content is used so that a slot
    // reserved before the refusal would show up in the counts below.
    EXPECT_THROW(t.createElement(text, 0, 100, 0, 0, 700, -1, changes), std::runtime_error);
    EXPECT_THROW(t.createElement(text, 0, 100, 0, 0, 16384, -1, changes), std::runtime_error);
    // A refused id leaves no slot and no sequence entry behind.
    EXPECT_EQ(t.freeDynamicTextSlots().count(), 100u);
    EXPECT_EQ(t.timePointAt(0)->starting.size(), 2u);
    t.deleteElement(700, changes);
    // Removing the highest element moves the mark down to the next one present, here id 0.
    EXPECT_EQ(t.elements().highestId(), 0);
    // Covers ids inside the table whose slot is empty (5, 3 and 1) and one far beyond its end
    // (99999); both give the same error.
    for (auto call : std::vector<std::function<void()>>{
             [&] { t.deleteElement(5, changes); }, [&] { t.elementTimes(99999); },
             [&] { t.addToElement(3, TARGET_A, changes); }, [&] { t.elementFadeAndRelease(1); }})
        expectRuntimeError(call, "element doesn't exist");
}

TEST(TimelineModel, ChangeKeysOfCreateAndDelete)
{
    Timeline t = timelineOf();
    TimelineEl media = contentOf(200);
    TimelineChangeSet changes;
    const quint32 id = t.createElement(media, 120, 990, 10, 20, -1, 7, changes);
    // The top hex digit of a key tells its sort: 2 carries a time, 3 a frame array and element.
    // With frame array 7 and id 0 the last key is 0x30070000.
    EXPECT_EQ(changes.keys, (std::set<quint32>{0x20000000u + 120, 0x20000000u + 990, 0x30000000u + (7u << 16) + id}));
    TimelineChangeSet set;
    set.addElement(3);
    set.addTime(-10, true);
    set.addKey(0x40000005);
    // A negative time is cut to its low 28 bits so that it can't spill into the top digit: -10
    // becomes 0x0FFFFFF6, and the whole key 0x5FFFFFF6.
    EXPECT_EQ(set.keys, (std::set<quint32>{0x10000003u, 0x50000000u + 0x0FFFFFF6u, 0x40000005u}));
    changes.keys.clear();
    t.deleteElement(id, changes);
    // Deleting reports the two times but no frame array key. The set is cleared first because keys
    // accumulate across calls.
    EXPECT_EQ(changes.keys, (std::set<quint32>{0x20000000u + 120, 0x20000000u + 990}));
    EXPECT_TRUE(t.sequence().empty());
}

TEST(TimelineModel, DynamicTextSlots)
{
    Timeline t = timelineOf();
    TimelineEl text = contentOf(208);
    TimelineChangeSet changes;
    const quint32 first = t.createElement(text, 0, 100, 0, 0, -1, -1, changes);
    // The slot number is written back into the caller's content as well as the stored element, and
    // reported as key 0x40000000 plus the slot.
    EXPECT_EQ(text.parameters.field(4), 0u);
    EXPECT_TRUE(changes.contains(0x40000000));
    const quint32 second = t.createElement(text, 0, 100, 0, 0, -1, -1, changes);
    EXPECT_EQ(t.elementContent(second).parameters.field(4), 1u);
    EXPECT_EQ(t.dynamicTextSlots().at(1), qint32(second));
    while (t.dynamicTextSlots().size() < 100)
        t.createElement(text, 0, 100, 0, 0, -1, -1, changes);
    const quint32 count = t.elementCount();
    expectRuntimeError([&] { t.createElement(text, 0, 100, 0, 0, -1, -1, changes); },
                       "Unable to create any more dynamic text elements on timeline");
    EXPECT_EQ(t.elementCount(), count);
    t.deleteElement(first, changes);
    // The delete freed both the lowest id and slot 0, so the new element gets both again.
    EXPECT_EQ(t.createElement(text, 0, 100, 0, 0, -1, -1, changes), first);
    EXPECT_EQ(text.parameters.field(4), 0u);

    // Replacing content: text by text keeps the slot, text by other content frees it,
    // and other content by text takes the lowest free slot.
    TimelineEl other = contentOf(-1);
    t.modifyElementContent(second, other, -1, changes);
    EXPECT_TRUE(t.freeDynamicTextSlots().testBit(1));
    EXPECT_EQ(t.dynamicTextSlots().count(1), 0u);
    TimelineEl again = contentOf(208);
    // A slot number supplied by the caller is ignored: 55 is overwritten by slot 1, the lowest
    // free one.
    again.parameters.setField(4, 55);
    t.modifyElementContent(second, again, -1, changes);
    EXPECT_EQ(again.parameters.field(4), 1u);
    EXPECT_EQ(t.dynamicTextSlots().at(1), qint32(second));
    TimelineEl kept = contentOf(208);
    t.modifyElementContent(second, kept, -1, changes);
    EXPECT_EQ(t.elementContent(second).parameters.field(4), 1u);
    // Full: other content cannot become text, and nothing changes.
    const quint32 plain = add(t, 0, 100);
    TimelineEl third = contentOf(208, {TARGET_B});
    // Slot 1 went back to the second element above, so all 100 are in use again when this change
    // is tried.
    EXPECT_THROW(t.modifyElementContent(plain, third, -1, changes), std::runtime_error);
    EXPECT_EQ(t.elementContent(plain).parameters.kind(), -1);
}

TEST(TimelineModel, SequencePointsAreSharedAndRemovedWhenEmpty)
{
    Timeline t = timelineOf();
    const quint32 a = add(t, 1000, 2000), b = add(t, 1000, 3000);
    ASSERT_NE(t.timePointAt(1000), nullptr);
    EXPECT_EQ(t.timePointAt(1000)->starting, (std::vector<quint32>{a, b}));
    TimelineChangeSet changes;
    // The flag shares the point at 3000 with the end of b, and must keep that point alive once b
    // is gone.
    t.setFlagAt(3000, 4, changes);
    t.deleteElement(a, changes);
    EXPECT_EQ(t.timePointAt(1000)->starting, (std::vector<quint32>{b}));
    // Only a used 2000, so its point goes with it, while 1000 stays until b is deleted too.
    EXPECT_EQ(t.timePointAt(2000), nullptr);
    t.deleteElement(b, changes);
    EXPECT_EQ(t.timePointAt(1000), nullptr);
    ASSERT_NE(t.timePointAt(3000), nullptr);
    EXPECT_EQ(t.timePointAt(3000)->flagNumber, 4);
    EXPECT_EQ(t.timePointAt(3000)->waypointRef, -1);
    EXPECT_TRUE(t.timePointAt(3000)->ending.empty());
    EXPECT_EQ(t.lastTimePoint(), 3000);
    EXPECT_EQ(t.minimumLength(), 3000);
}

TEST(TimelineModel, LengthRowsAndFadeTimes)
{
    Timeline t;
    // Lengths are held between 100 and 86400000 and rounded down to a multiple of ten, so 123456
    // becomes 123450, not 123460.
    const std::pair<qint32, qint32> lengths[] = {{55, 100}, {123456, 123450}, {90000000, 86400000}, {-5, 100}};
    for (const auto &c : lengths) {
        t.setLength(c.first);
        EXPECT_EQ(t.properties().getLength(), c.second) << c.first;
    }

    EXPECT_EQ(t.allocateRowId(), 0u);
    EXPECT_EQ(t.allocateRowId(), 1u);
    EXPECT_EQ(t.rows(), (std::vector<quint32>{0, 1}));
    t.insertRowBeforeLast(7);
    EXPECT_EQ(t.rows(), (std::vector<quint32>{0, 7, 1}));
    t.removeRow(7);
    // Removing an unknown row is ignored.
    t.removeRow(99);
    EXPECT_EQ(t.rows(), (std::vector<quint32>{0, 1}));
    t.insertRowBeforeLast(1023);
    t.removeRow(1);
    // With row 1023 present no new id is given, although 1 is free again: gaps aren't refilled.
    // The invalid id comes back and the rows stay unchanged.
    EXPECT_EQ(t.allocateRowId(), 0xFFFFFFFFu);
    EXPECT_EQ(t.rows(), (std::vector<quint32>{0, 1023}));

    const quint32 id = add(t, 0, 100);
    TimelineChangeSet changes;
    qint32 fade = 90000000;
    // An out-of-range fade is replaced by 0 in the caller's variable. The result tells whether the
    // stored time changed: false here because it was already 0, true further down where 500 is
    // replaced.
    EXPECT_FALSE(t.setElementTime(id, fade, changes));
    EXPECT_EQ(fade, 0);
    fade = 500;
    EXPECT_TRUE(t.setElementTime(id, fade, changes));
    EXPECT_EQ(t.elementFadeTime(id), 500);
    fade = 90000000;
    EXPECT_TRUE(t.setElementTime(id, fade, changes));
    EXPECT_EQ(t.elementFadeTime(id), 0);
    // Both changes report the element's start time, 0, so the set holds one key.
    EXPECT_EQ(changes.keys, std::set<quint32>{0x20000000u});

    // The setter touches bit 2 alone: with 4 added the flags read 6, and clearing it leaves 4.
    t.setOptionsFlag2(true);
    t.options().optionFlags |= 4;
    EXPECT_EQ(t.options().optionFlags, 6u);
    t.setOptionsFlag2(false);
    EXPECT_EQ(t.options().optionFlags, 4u);
}

TEST(TimelineModel, DaliFadeTimesReplaceTheElementTimes)
{
    Timeline t = timelineOf();
    struct Case
    {
        qint32 kind;
        int field;
        quint32 code;
        std::pair<qint32, qint32> expected;
    };
    // Kinds 300 to 303 take their fade from a DALI code held in a parameter field, and their
    // release becomes 0. The fade is half the square root of 2^code seconds, rounded to 100 ms:
    // code 9 gives 0.5 * 22.63 = 11.3 s, so 11300. Codes 0 and 16 give 0. Kind -1 keeps the 40 and
    // 60 passed in.
    const Case cases[] = {{300, 1, 1, {700, 0}},   {301, 1, 15, {90500, 0}}, {302, 1, 16, {0, 0}},
                          {303, 2, 9, {11300, 0}}, {303, 2, 0, {0, 0}},      {-1, -1, 0, {40, 60}}};
    for (const Case &c : cases) {
        TimelineEl content = contentOf(c.kind);
        if (c.field >= 0)
            content.parameters.setField(c.field, c.code);
        TimelineChangeSet changes;
        const quint32 id = t.createElement(content, 0, 1000, 40, 60, -1, -1, changes);
        EXPECT_EQ(t.elementFadeAndRelease(id), c.expected) << c.kind << " " << c.code;
    }
}

TEST(TimelineModel, QueriesOverTargetsAndFrames)
{
    Timeline t = timelineOf();
    TimelineChangeSet changes;
    TimelineEl media = contentOf(200);
    const quint32 a = t.createElement(media, 0, 1000, 0, 0, -1, 3, changes);
    TimelineEl both = contentOf(-1, {TARGET_A, TARGET_B});
    const quint32 b = t.createElement(both, 1000, 2000, 0, 0, -1, -1, changes);
    TimelineEl onB = contentOf(-1, {TARGET_B});
    const quint32 c = t.createElement(onB, 2000, 3000, 0, 0, -1, 9, changes);

    // The stale entry at 5 shows that the map is emptied before it is filled.
    std::map<qint32, std::pair<qint32, qint32>> transitions{{5, {1, 1}}};
    t.rowBoundaries(TARGET_A, transitions);
    using P = std::pair<qint32, qint32>;
    // Each time maps to the element starting and the element ending there, with -1 for none. At
    // 1000 b takes over from a; c doesn't appear because it has only TARGET_B.
    EXPECT_EQ(transitions, (std::map<qint32, P>{{0, {qint32(a), -1}}, {1000, {qint32(b), qint32(a)}}, {2000, {-1, qint32(b)}}}));

    const bitvector frames = t.frameArraysInUse(10);
    EXPECT_EQ(frames.size(), 10u);
    EXPECT_TRUE(frames.testBit(3));
    EXPECT_FALSE(frames.testBit(9)); // content c renders no frames
    // Frame array 3 doesn't fit in two bits and is left out, with no growth of the result.
    EXPECT_EQ(t.frameArraysInUse(2).count(), 0u);
    EXPECT_EQ(t.elementIds().size(), 3u);
    EXPECT_EQ(t.elementIds().count(), 3u);

    std::vector<std::pair<qint32, qint32>> frameElements;
    t.forEachFrameArrayElement([&](qint32 frameArray, qint32 target) { frameElements.push_back({frameArray, target}); });
    // Unlike frameArraysInUse, this walk doesn't look at the kind, so the frame array of c is
    // visited too.
    EXPECT_EQ(frameElements, (std::vector<std::pair<qint32, qint32>>{{3, -1}, {9, -1}}));
    std::vector<quint32> starting;
    t.forEachStartingElement([&](quint32 id) { starting.push_back(id); });
    EXPECT_EQ(starting, (std::vector<quint32>{a, b, c}));

    // Inserted straight into the flag list, without setFlagAt, yet both flagTime and
    // markAllChanged must find it.
    t.flags().insert(TimedNumber{2500, 8});
    EXPECT_EQ(t.flagTime(8), 2500);
    TimelineChangeSet all;
    t.markAllChanged(all);
    EXPECT_EQ(all.keys, (std::set<quint32>{0x20000000u, 0x20000000u + 1000, 0x20000000u + 2000, 0x20000000u + 2500,
                                           0x20000000u + 3000, 0x30000000u + (3u << 16) + a}));

    t.addToElement(c, TARGET_A, changes);
    // Adding a target twice leaves one entry, so c ends up with two targets.
    t.addToElement(c, TARGET_A, changes);
    EXPECT_EQ(t.elementContent(c).targets.size(), 2u);
    t.removeFromElement(c, TARGET_B, changes);
    EXPECT_EQ(t.elementContent(c).targets.size(), 1u);

    // The upgrade map names legacy targets of kind 10 by their 16-bit id.
    TimelineEl legacy = contentOf(-1, {FixOrGroupKey(10, 0x0203).value});
    const quint32 d = t.createElement(legacy, 0, 100, 0, 0, -1, -1, changes);
    // The entry for 0x0203 stores 44 in the matching element. The entry for 5 matches nothing, and
    // elements without such a target keep -1.
    t.applyTargetIdMap({{0x0203, 44}, {5, 6}});
    EXPECT_EQ(t.elementContent(d).valueB, 44);
    EXPECT_EQ(t.elementContent(a).valueB, -1);
}

TEST(TimelineModel, CloneIsDeepAndKeepsIds)
{
    Timeline t = timelineOf();
    t.setObjectId(4);
    t.setUserId(UserObjectId(3, QStringLiteral("Show")));
    add(t, 0, 1000, contentOf(-1), 5);
    TimelineEl text = contentOf(208);
    TimelineChangeSet changes;
    t.createElement(text, 100, 200, 0, 0, -1, -1, changes);
    t.waypointSections()[2].start = 10;
    std::unique_ptr<Timeline> copy(t.clone());
    // The copy gets no object id of its own, while the user id is carried over.
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->userId(), t.userId());
    EXPECT_TRUE(copy->hasElement(5));
    EXPECT_TRUE(copy->hasElement(0));
    EXPECT_EQ(copy->elements().highestId(), 5);
    EXPECT_EQ(copy->elements().slotCount(), 256u);
    EXPECT_NE(copy->getElementAt(5), t.getElementAt(5));
    // Two elements with no time in common give four points: 0, 100, 200 and 1000.
    EXPECT_EQ(copy->sequence().size(), 4u);
    EXPECT_EQ(copy->dynamicTextSlots(), t.dynamicTextSlots());
    EXPECT_EQ(copy->waypointSections().at(2).start, 10);
    copy->deleteElement(5, changes);
    EXPECT_TRUE(t.hasElement(5));
    EXPECT_EQ(t.timePointAt(0)->starting.size(), 1u);

    Timeline assigned = timelineOf();
    add(assigned, 0, 100, contentOf(-1), 40);
    // Assignment replaces the old elements instead of merging: 40 must vanish, and the highest id
    // and next free id must follow the copied table.
    assigned = *copy;
    EXPECT_FALSE(assigned.hasElement(40));
    EXPECT_FALSE(assigned.hasElement(5));
    EXPECT_TRUE(assigned.hasElement(0));
    EXPECT_EQ(assigned.elementCount(), 1u);
    EXPECT_EQ(assigned.elements().highestId(), 0);
    EXPECT_EQ(add(assigned, 0, 100), 1u);
}

TEST(TimelineModelDeathTest, BrokenCallerInvariantsAreFatal)
{
    // The threadsafe style runs the test again in a fresh process for each death check, so the
    // parent's timeline is unaffected by the calls that die.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Timeline t = timelineOf(1000);
    // The expected text is a regular expression matched against the error output, hence the
    // escaped parentheses.
    EXPECT_DEATH(add(t, 0, 2000), "Trap: 'end > properties.getLength\\(\\)' is TRUE");
    const quint32 dali = add(t, 0, 500, contentOf(-1, {FixOrGroupKey(6, 0).value}));
    TimelineChangeSet changes;
    qint32 start = 100;
    // Moving the start of an element on a DALI interface target is a caller error that traps, not
    // an exception to catch.
    EXPECT_DEATH(t.setElementStart(dali, start, changes), "isDaliInterface\\(\\)' is TRUE");
}
