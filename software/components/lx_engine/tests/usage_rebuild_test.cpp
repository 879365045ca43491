#include "lx_engine/programming/timeline_rebuild.h"
#include "lx_engine/programming/timeline_targets.h"
#include "lx_engine/tests/usage_test_support.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/typed_access.h"

using namespace UsageTestSupport;
using VastelOperations::PendingRebuild;

namespace {

quint32 timeKey(qint32 time, bool point)
{
    return TimelineChangeSet::timeKey(time, point);
}

// Timeline 1: element 0 (100-400 ms) plays a rendered effect on group 3 and
// fixture 7 with frame array 2; element 1 (500-900 ms) a plain look on group 3.
// Timeline 2: element 0 (50-60 ms) on timeline number 9. Timeline 4 is listed
// by the tracker but does not exist.
class UsageRebuild : public UsageDatabase
{
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        committed([&] {
            TimelineChangeSet changes;
            auto first = Archive::addNewObject<Timeline>(db);
            ASSERT_EQ(first->objectId(), 0u);
            auto one = Archive::addNewObject<Timeline>(db);
            one->setLength(1000);
            TimelineEl rendered;
            rendered.targets = {FixOrGroupKey(3, 3), FixOrGroupKey(1, 7)};
            rendered.setKind(200);
            one->createElement(rendered, 100, 400, 0, 0, 0, 2, changes);
            TimelineEl look;
            look.targets = {FixOrGroupKey(3, 3)};
            look.setKind(100);
            one->createElement(look, 500, 900, 0, 0, 1, -1, changes);
            auto two = Archive::addNewObject<Timeline>(db);
            two->setLength(1000);
            TimelineEl numbered;
            numbered.targets = {FixOrGroupKey(5, 9)};
            numbered.setKind(100);
            two->createElement(numbered, 50, 60, 0, 0, 0, -1, changes);
            for (int i = 0; i < 3; ++i)
                Archive::addNewObject<FrameArray>(db);
            updateTimelineTarget(FixOrGroupKey(3, 3), 1, 0, true, db);
            updateTimelineTarget(FixOrGroupKey(1, 7), 1, 0, true, db);
            updateTimelineTarget(FixOrGroupKey(3, 3), 1, 1, true, db);
            updateTimelineTarget(FixOrGroupKey(5, 9), 2, 0, true, db);
            updateTimelineTarget(FixOrGroupKey(3, 3), 4, 0, true, db);
            updateTimelineTarget(FixOrGroupKey(5, 9), 4, 0, true, db);
        });
    }

    PendingRebuild collect(FixOrGroupKey key, bool point, QUuid *frameUuid = nullptr)
    {
        PendingRebuild pending;
        committed([&] {
            VastelOperations::collectTimelineElementsUsing(key, pending, point, db);
            if (frameUuid)
                *frameUuid = Archive::getLatestObject<FrameArray>(2, db)->uuidAt(-1);
        });
        return pending;
    }
};

TEST_F(UsageRebuild, KeysOfEachTargetKindAndPointFlag)
{
    const quint32 frames = TimelineChangeSet::framesKey(2, 0);
    struct Case
    {
        const char *what;
        FixOrGroupKey key;
        bool point;
        PendingRebuild expected;
    } cases[] = {
        {"unused key", FixOrGroupKey(3, 40), false, {}},
        {"group: both elements' times, the rendered one's frames",
         FixOrGroupKey(3, 3),
         false,
         {{1, {timeKey(100, false), timeKey(400, false), timeKey(500, false), timeKey(900, false), frames}}}},
        {"group with the point flag: marked times",
         FixOrGroupKey(3, 3),
         true,
         {{1, {timeKey(100, true), timeKey(400, true), timeKey(500, true), timeKey(900, true), frames}}}},
        {"fixture without the point flag: frames only", FixOrGroupKey(1, 7), false, {{1, {frames}}}},
        {"fixture with the point flag: marked times and frames",
         FixOrGroupKey(1, 7),
         true,
         {{1, {timeKey(100, true), timeKey(400, true), frames}}}},
        {"timeline numbers: every number in use, whatever the key's id",
         FixOrGroupKey(5, 0),
         false,
         {{2, {timeKey(50, false), timeKey(60, false)}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(collect(c.key, c.point), c.expected);
    }
}

TEST_F(UsageRebuild, RenderedElementsGetANewFrameArrayUuidAndMissingOnesAreStillKeyed)
{
    const QUuid before = Archive::getObject<FrameArray>(2, db)->uuidAt(-1);
    QUuid after;
    collect(FixOrGroupKey(1, 7), false, &after);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after.isNull());

    committed([&] {
        Archive::removeObject(FrameArray::ARRAY_ID, Archive::editObject(FrameArray::ARRAY_ID, 2, db), db);
    });
    EXPECT_EQ(collect(FixOrGroupKey(1, 7), false),
              (PendingRebuild{{1, {TimelineChangeSet::framesKey(2, 0)}}}));
}

TEST_F(UsageRebuild, AddsToWhatThePendingMapHolds)
{
    PendingRebuild pending{{1, {7}}, {3, {8}}};
    committed(
        [&] { VastelOperations::collectTimelineElementsUsing(FixOrGroupKey(1, 7), pending, false, db); });
    EXPECT_EQ(pending, (PendingRebuild{{1, {7, TimelineChangeSet::framesKey(2, 0)}}, {3, {8}}}));
}

// Timeline 1's state and every key's uses, compared across a removal and
// its undo.
TEST_F(UsageRebuild, TargetRemovalTakesSharedKeysAndLoneElementsAndUndoPutsThemBack)
{
    const auto timelineBefore = Archive::getObject<Timeline>(1, db);
    const auto usesOf = [&](FixOrGroupKey key) { return elementsByTarget(key, db); };
    const auto groupUses = usesOf(FixOrGroupKey(3, 3));
    const auto fixtureUses = usesOf(FixOrGroupKey(1, 7));

    VastelOperations::TimelineTargetRemoval record;
    PendingRebuild pending;
    committed([&] {
        // Element 0 keeps fixture 7; element 1 played the group alone.
        VastelOperations::removeTargetFromTimelines(FixOrGroupKey(3, 3), record, pending, db);
        // Now fixture 7 is element 0's only target: it goes with frame array 2.
        VastelOperations::removeTargetFromTimelines(FixOrGroupKey(1, 7), record, pending, db);
    });
    const auto timeline = Archive::getObject<Timeline>(1, db);
    EXPECT_EQ(timeline->elementCount(), 0u);
    EXPECT_FALSE(Archive::getObject<FrameArray>(2, db));
    EXPECT_TRUE(pending.at(1).count(0u << 28 | 2));
    EXPECT_FALSE(usesOf(FixOrGroupKey(3, 3)).count(1));
    EXPECT_TRUE(usesOf(FixOrGroupKey(1, 7)).empty());
    // Timeline 4 is listed but missing: skipped, with no entry.
    EXPECT_FALSE(pending.count(4));

    PendingRebuild restored;
    committed([&] { VastelOperations::restoreTargetInTimelines(record, restored, db); });
    const auto back = Archive::getObject<Timeline>(1, db);
    ASSERT_EQ(back->elementCount(), 2u);
    EXPECT_EQ(back->elementContent(0).targets, timelineBefore->elementContent(0).targets);
    EXPECT_EQ(back->elementContent(1).targets, timelineBefore->elementContent(1).targets);
    EXPECT_EQ(back->elementFrameArray(0), 2);
    EXPECT_EQ(back->rows(), timelineBefore->rows());
    EXPECT_TRUE(Archive::getObject<FrameArray>(2, db));
    EXPECT_TRUE(restored.at(1).count(1u << 28 | 2));
    EXPECT_EQ(usesOf(FixOrGroupKey(3, 3)), groupUses);
    EXPECT_EQ(usesOf(FixOrGroupKey(1, 7)), fixtureUses);
}

} // namespace
