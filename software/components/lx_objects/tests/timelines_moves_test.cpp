/*
 * Checks how timeline elements are moved, trimmed and given release times when neighbours on a
 * shared target are in the way. MovesTimeline builds a small timeline and collects the changes of
 * its calls in one change set. The move and trim calls take the wanted time by reference and, when
 * they succeed, hand back the old one, so the tests use a fresh variable or set it again before
 * the next call. After most edits the sequence of time points is compared with the elements' own
 * times.
 */
#include "lx_objects/frame_array.h"
#include "lx_objects/programming/timeline.h"
#include "timeline_targets.h"
#include "model_fixture.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <gtest/gtest.h>

namespace {


struct MovesTimeline
{
    Timeline t;
    TimelineChangeSet changes;

    explicit MovesTimeline(qint32 length = 10000) { t.setLength(length); }
    // The default kind and frame array of -1 make a plain element. Elements added without targets
    // share TARGET_A and so block each other, while one on TARGET_B can overlap them freely.
    quint32 add(qint32 start, qint32 end, std::initializer_list<quint64> targets = {TARGET_A}, qint32 kind = -1,
                qint32 frameArray = -1)
    {
        TimelineEl content;
        for (quint64 key : targets)
            content.targets.insert(FixOrGroupKey(key));
        content.setKind(kind);
        return t.createElement(content, start, end, 0, 0, -1, frameArray, changes);
    }
    std::pair<qint32, qint32> times(quint32 id) const { return t.elementTimes(id); }
    // Every element is listed once at its start and once at its end.
    void expectSequenceMatchesElements() const
    {
        size_t starts = 0, ends = 0;
        for (const auto &point : t.sequence()) {
            for (quint32 id : point.second.starting) {
                EXPECT_EQ(t.elementTimes(id).first, point.first);
                ++starts;
            }
            for (quint32 id : point.second.ending) {
                EXPECT_EQ(t.elementTimes(id).second, point.first);
                ++ends;
            }
        }
        // The loop checks just the ids it finds; the totals catch an element that is missing from
        // the sequence.
        EXPECT_EQ(starts, t.elementCount());
        EXPECT_EQ(ends, t.elementCount());
    }
};

using Times = std::pair<qint32, qint32>;

} // namespace

TEST(TimelineMoves, MovesClampToNeighboursAndLength)
{
    {
        MovesTimeline s(1500);
        const quint32 a = s.add(0, 1000);
        qint32 start = 2000;
        // The timeline is 1500 long, but the move is not cut short: the element goes to 2000-3000
        // and the length grows to 3000. start comes back as the old start, 0.
        EXPECT_EQ(s.t.moveElement(a, start, s.changes), 1);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(s.times(a), Times(2000, 3000));
        EXPECT_EQ(s.t.properties().getLength(), 3000);
        s.expectSequenceMatchesElements();
    }
    {
        MovesTimeline s;
        const quint32 a = s.add(0, 1000);
        qint32 start = 5;
        EXPECT_EQ(s.t.moveElement(a, start, s.changes), 0);
        EXPECT_EQ(s.times(a), Times(0, 1000));
    }
    {
        MovesTimeline s;
        const quint32 a = s.add(0, 1000), b = s.add(1500, 2500), other = s.add(500, 4000, {TARGET_B});
        qint32 start = 1000;
        // Moving a to 1000 would end it at 2000, inside b. It stops where its end meets b's start,
        // at 1500, so it starts at 500.
        EXPECT_EQ(s.t.moveElement(a, start, s.changes), 1);
        EXPECT_EQ(s.times(a), Times(500, 1500));
        quint32 blocker = 99;
        const TimelineFragment &moved = *s.t.getElementAt(a);
        qint32 end = 2000;
        // a already touches b, so there is no room to grow: the call returns false, cuts end back
        // to 1500 and names b as the blocker.
        EXPECT_FALSE(s.t.clampEnd(moved, end, &blocker));
        EXPECT_EQ(blocker, b);
        EXPECT_EQ(end, 1500);
        // Moving earlier stops at the end of the element before on a shared target.
        qint32 earlier = 1000;
        // a now ends at 1500, just where b starts, so b cannot go earlier. Once a is back at
        // 0-1000, the same kind of move takes b to 1000.
        EXPECT_EQ(s.t.moveElement(b, earlier, s.changes), 0);
        EXPECT_EQ(s.times(b), Times(1500, 2500));
        qint32 back = 0;
        EXPECT_EQ(s.t.moveElement(a, back, s.changes), 1);
        earlier = 200;
        EXPECT_EQ(s.t.moveElement(b, earlier, s.changes), 1);
        EXPECT_EQ(s.times(b), Times(1000, 2000));
        EXPECT_EQ(s.times(other), Times(500, 4000));
        s.expectSequenceMatchesElements();
    }
}

TEST(TimelineMoves, MovingSeveralElementsMovesBlockersFirst)
{
    MovesTimeline s;
    const quint32 a = s.add(0, 1000), b = s.add(1500, 2500);
    std::map<quint32, qint32> moves{{a, 1000}, {b, 2500}};
    std::map<quint32, int> results;
    qint32 earliest = 0;
    // Taken in id order, a would be stopped by b at 1500. With b moved away first, both reach the
    // times asked for. moves then holds the old starts, and earliest the smallest new start.
    s.t.moveElements(moves, results, earliest, s.changes);
    EXPECT_EQ(s.times(a), Times(1000, 2000));
    EXPECT_EQ(s.times(b), Times(2500, 3500));
    EXPECT_EQ(moves, (std::map<quint32, qint32>{{a, 0}, {b, 1500}}));
    EXPECT_EQ(results, (std::map<quint32, int>{{a, 1}, {b, 1}}));
    EXPECT_EQ(earliest, 1000);
    s.expectSequenceMatchesElements();

    // Two elements moved towards each other defer to each other once, then move as far as they can.
    MovesTimeline t;
    const quint32 c = t.add(0, 1000), d = t.add(1000, 2000);
    std::map<quint32, qint32> toward{{c, 500}, {d, 0}};
    t.t.moveElements(toward, results, earliest, t.changes);
    // Just the order of the two is checked, not where exactly they meet.
    EXPECT_LE(t.times(c).second, t.times(d).first);
    t.expectSequenceMatchesElements();
}

TEST(TimelineMoves, TrimsKeepAHundredMilliseconds)
{
    struct Case
    {
        bool end;
        Times element;
        qint32 requested;
        int result;
        Times after;
    };
    // An element of length 100 refuses to shrink, and a longer one stops at 100: a start of 950
    // becomes 900. A requested end of 1505 is stored as 1500, and an end of 20000 is accepted
    // although the timeline is 10000 long.
    const Case cases[] = {
        {true, {0, 100}, 50, 0, {0, 100}},       {true, {0, 1000}, 30, 1, {0, 100}},
        {false, {0, 100}, 50, 0, {0, 100}},      {false, {0, 1000}, 950, 1, {900, 1000}},
        {true, {0, 1000}, 1505, 1, {0, 1500}},   {false, {500, 1000}, 100, 1, {100, 1000}},
        {true, {0, 1000}, 20000, 1, {0, 20000}},
    };
    for (const Case &c : cases) {
        MovesTimeline s;
        const quint32 id = s.add(c.element.first, c.element.second);
        qint32 value = c.requested;
        const int result = c.end ? s.t.setElementEnd(id, value, s.changes) : s.t.setElementStart(id, value, s.changes);
        EXPECT_EQ(result, c.result) << c.requested;
        EXPECT_EQ(s.times(id), c.after) << c.requested;
        // The old time is handed back on success; the value after a refused trim is not checked.
        if (result) {
            EXPECT_EQ(value, c.end ? c.element.second : c.element.first);
        }
        s.expectSequenceMatchesElements();
    }
    // A direct neighbour on a shared target stops growth altogether.
    MovesTimeline s;
    const quint32 a = s.add(0, 1000);
    s.add(1000, 2000);
    qint32 end = 1500;
    EXPECT_FALSE(s.t.clampEnd(*s.t.getElementAt(a), end, nullptr));
    EXPECT_EQ(end, 1000);
}

TEST(TimelineMoves, StepTimesShrinkWithTheDuration)
{
    MovesTimeline s;
    const quint32 steps = s.add(0, 2000, {TARGET_A}, 2);
    TimelineEl content = s.t.elementContent(steps);
    content.parameters.setField(3, 10);
    content.parameters.setField(2, 200);
    s.t.modifyElementContent(steps, content, -1, s.changes);
    qint32 end = 1000;
    // Ten steps of 200 fill the 2000. Halving the duration leaves 1000 / 10 = 100 for a step, and
    // the result is 9 where a plain trim gives 1.
    EXPECT_EQ(s.t.setElementEnd(steps, end, s.changes), 9);
    EXPECT_EQ(s.t.elementContent(steps).parameters.field(2), 100u);

    // Mode 2 runs forwards and back: ten colours are eighteen steps.
    const quint32 sequence = s.add(3000, 8000, {TARGET_B}, 6);
    TimelineEl colours = s.t.elementContent(sequence);
    colours.parameters.setColourList(QVector<RGBData>(10));
    colours.parameters.setField(8, 2);
    colours.parameters.setField(2, 500);
    s.t.modifyElementContent(sequence, colours, -1, s.changes);
    end = 4800;
    EXPECT_EQ(s.t.setElementEnd(sequence, end, s.changes), 9);
    // The new duration is 4800 - 3000 = 1800, so each of the eighteen steps gets 100.
    EXPECT_EQ(s.t.elementContent(sequence).parameters.field(2), 1800u / 18u);
}

TEST(TimelineMoves, ReleaseTimesStopAtTheNextElement)
{
    struct Case
    {
        qint32 nextStart;
        qint32 requested;
        qint32 stored;
    };
    // The element ends at 9000 on a timeline of 10000. Without a neighbour (-1), 5000 is cut to
    // the 1000 left; a neighbour at 9500 leaves 500, and one at 9000 leaves none. The huge request
    // gives 0 instead of being cut to what is left.
    const Case cases[] = {{-1, 5000, 1000}, {9500, 5000, 500}, {9000, 5000, 0}, {-1, 90000000, 0}, {9800, 300, 300}};
    for (const Case &c : cases) {
        MovesTimeline s;
        const quint32 id = s.add(8000, 9000);
        if (c.nextStart >= 0)
            s.add(c.nextStart, c.nextStart + 100);
        qint32 release = c.requested;
        const bool changed = s.t.setElementReleaseTime(id, release, s.changes);
        // Unlike a move, this call hands back the time it stored, not the old one.
        EXPECT_EQ(release, c.stored) << c.nextStart;
        EXPECT_EQ(s.t.elementReleaseTime(id), c.stored) << c.nextStart;
        EXPECT_EQ(changed, c.stored != 0) << c.nextStart;
    }
}

class TimelineFrameMoves : public ModelFixture::Database
{
};

TEST_F(TimelineFrameMoves, TrimsRenewTheFrameArrayEvenWhenRefused)
{
    const Archive::ObjectId frames = add(FrameArray::ARRAY_ID, new FrameArray);
    // setElementEnd() is given no database, so the one holding the frame array is made current
    // before the trim.
    Archive::setCurrentDatabase(db);
    const QUuid before = Archive::getObject<FrameArray>(frames, db)->uuidAt(-1);
    MovesTimeline s;
    const quint32 a = s.add(0, 100, {TARGET_A}, 200, qint32(frames));
    // Creating the element may have recorded keys too. With the set emptied, the frames key found
    // at the end can come just from the trim.
    s.changes.keys.clear();
    {
        Archive::EditTransaction edit(db);
        qint32 end = 50;
        EXPECT_EQ(s.t.setElementEnd(a, end, s.changes), 0);
        edit.commit();
    }
    // The trim was refused with 0 because the element is already at the minimum length, yet the
    // frame array must still have a new id.
    EXPECT_NE(Archive::getObject<FrameArray>(frames, db)->uuidAt(-1), before);
    EXPECT_TRUE(s.changes.contains(TimelineChangeSet::framesKey(qint32(frames), a)));
}
