/*
 * Tests the operations that edit a timeline and the walk that finds the targets a fixture belongs
 * to. The timeline tests build a list of four numbers, put elements on some of them, and check
 * that trimming, reserving and removing can be undone exactly. Elements and frame arrays pass
 * through a TimelineChangeSet that gathers the keys of what changed, and UsageTracker has to agree
 * after each commit. The last tests cover the rounding of times and the closure of groups and
 * pixel matrices around a fixture.
 */
#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/target_keys.h"
#include "lx_engine/programming/timeline_elements.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/group.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include "usage_test_support.h"

#include <gtest/gtest.h>

using Archive::ObjectId;
using namespace VastelOperations;

namespace {

// Takes the targets by value and moves them in, so callers can pass a braced list of keys.
TimelineEl elementsTestContent(qint32 kind, std::set<FixOrGroupKey> targets)
{
    TimelineEl content;
    content.setKind(kind);
    content.targets = std::move(targets);
    return content;
}

class TimelineElements : public UsageTestSupport::UsageDatabase
{
protected:
    // A timeline with four numbers in its list; elements on the numbers
    // given, each through the usage-keeping insert.
    void addTimelineUsing(std::initializer_list<int> usedRows)
    {
        auto *timeline = new Timeline;
        timeline->setLength(60000);
        // The numbers are appended to the member list, so a test that calls this more than once
        // has to clear rows first, or the indexes would point at the numbers of an earlier
        // timeline.
        for (int i = 0; i < 4; ++i)
            rows.push_back(timeline->allocateRowId());
        timelineId = add(Timeline::ARRAY_ID, timeline);
        committed([&] {
            auto edited = Archive::editObject<Timeline>(timelineId, db);
            TimelineChangeSet changes;
            qint32 start = 0;
            for (const int row : usedRows) {
                // An element uses a number through a target key of kind 5 that holds the row id.
                // The elements follow each other in steps of 1000, so two of them never overlap: 0
                // to 1000, then 1000 to 2000.
                addTimelineElement(*edited, elementsTestContent(100, {FixOrGroupKey(5, quint16(rows[row]))}),
                                   start, start + 1000, 0, 0, -1, -1, changes);
                start += 1000;
            }
        });
    }
    std::vector<quint32> currentRows() const { return Archive::getObject<Timeline>(timelineId, db)->rows(); }

    ObjectId timelineId = Archive::INVALID_OBJECT;
    // The four numbers as first allocated. Later trims and reservations do not touch this list,
    // which makes it the reference for what the timeline should return to.
    std::vector<quint32> rows;
};

TEST_F(TimelineElements, TrimmingTakesTheTrailingUnusedNumbersButTheLastAndRestoringPutsThemBack)
{
    const struct
    {
        std::initializer_list<int> used;
        std::vector<int> released;
    } cases[] = {
        {{1}, {2}}, {{0}, {1, 2}}, {{3}, {}}, {{2}, {}}, {{1, 3}, {}},
    };
    for (const auto &c : cases) {
        rows.clear();
        addTimelineUsing(c.used);
        const std::vector<quint32> before = currentRows();
        std::vector<qint32> released;
        committed([&] { trimTimelineNumbers(*Archive::editObject<Timeline>(timelineId, db), released); });
        std::vector<qint32> expected;
        for (const int row : c.released)
            expected.push_back(qint32(rows[row]));
        EXPECT_EQ(released, expected);
        EXPECT_EQ(currentRows().size(), before.size() - expected.size());
        EXPECT_EQ(currentRows().back(), before.back()) << "the last number stays";
        // The released list is all that the restore gets, so it must hold enough to rebuild the
        // rows with the same ids in the same order.
        committed([&] { restoreTimelineNumbers(*Archive::editObject<Timeline>(timelineId, db), released); });
        EXPECT_EQ(currentRows(), before);
    }
}

TEST_F(TimelineElements, ANumberIsReservedOnlyWhenTheLastIsInUse)
{
    addTimelineUsing({3});
    // The starting values are chosen against the expected ones: -1 here has to be replaced by a
    // real number, and the 0 of the second call has to become -1.
    qint32 reserved = -1;
    committed([&] { reserved = reserveTimelineNumber(*Archive::editObject<Timeline>(timelineId, db)); });
    ASSERT_NE(reserved, -1);
    EXPECT_EQ(currentRows().back(), quint32(reserved));
    qint32 again = 0;
    committed([&] { again = reserveTimelineNumber(*Archive::editObject<Timeline>(timelineId, db)); });
    EXPECT_EQ(again, -1) << "the new last number is not in use yet";
    // Releasing the reserved number brings the timeline back to its four original rows.
    committed([&] { releaseTimelineNumber(*Archive::editObject<Timeline>(timelineId, db), reserved); });
    EXPECT_EQ(currentRows(), rows);
}

TEST_F(TimelineElements, ElementsKeepTheirUsageEntriesAndFeatureUse)
{
    addTimelineUsing({});
    const FixOrGroupKey target(1, 7);
    quint32 element = 0;
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(38, db));
    committed([&] {
        TimelineChangeSet changes;
        // The 5 passed in comes back as the element's id, so the test can name the element later.
        // Content of kind 14 is what marks feature 38 as used.
        element = addTimelineElement(*Archive::editObject<Timeline>(timelineId, db),
                                     elementsTestContent(14, {target}), 0, 1000, 0, 0, 5, -1, changes);
        EXPECT_FALSE(changes.keys.empty());
    });
    EXPECT_EQ(element, 5u);
    EXPECT_EQ(UsageTracker::elementsByTargetInTimeline(target, timelineId, db), std::set<quint32>{element});
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(38, db));
    committed([&] {
        TimelineChangeSet changes;
        // Removing the element that was the sole user has to take back both the usage entry and
        // the feature mark, in the same commit.
        removeTimelineElement(*Archive::editObject<Timeline>(timelineId, db), element, changes);
    });
    EXPECT_TRUE(UsageTracker::elementsByTargetInTimeline(target, timelineId, db).empty());
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(38, db));
}

TEST_F(TimelineElements, AFrameArrayTakenOutComesBackUnderItsIdWithItsKeys)
{
    ObjectId id = Archive::INVALID_OBJECT;
    committed([&] { id = Archive::addNewObject<FrameArray>(db)->objectId(); });
    // Kept to compare addresses after the restore, which tells the same object from an equal copy.
    const FrameArray *object = Archive::getObject<FrameArray>(id, db).get();
    Archive::ObjectPtr<FrameArray> slot;
    TimelineChangeSet changes;
    // Removal moves the object into the slot, which keeps it alive while the database no longer
    // finds it. The restore empties the slot again and uses the id the object had before.
    committed([&] { removeFrameArray(qint32(id), slot, changes); });
    EXPECT_FALSE(Archive::getObject<FrameArray>(id, db));
    ASSERT_TRUE(slot);
    EXPECT_EQ(changes.keys, std::set<quint32>{frameArrayRemovedKey(qint32(id))});

    // Keys pile up in the change set, so it is emptied between the steps to see what the next one
    // adds.
    changes.keys.clear();
    qint32 restored = -1;
    committed([&] { restored = restoreFrameArray(slot, changes); });
    EXPECT_EQ(restored, qint32(id));
    EXPECT_FALSE(slot);
    EXPECT_EQ(Archive::getObject<FrameArray>(id, db).get(), object) << "the same object";
    EXPECT_EQ(changes.keys, std::set<quint32>{frameArrayRestoredKey(qint32(id))});

    changes.keys.clear();
    committed([&] {
        EXPECT_EQ(restoreFrameArray(slot, changes), -1) << "an empty slot";
        // An id without an object and the id -1 are both ignored: the slot stays empty and no key
        // is noted.
        removeFrameArray(qint32(id) + 1, slot, changes);
        removeFrameArray(-1, slot, changes);
    });
    EXPECT_FALSE(slot);
    EXPECT_TRUE(changes.keys.empty());
}

TEST(TimelineElementTimes, TimesSnapToTheGridOfTheScale)
{
    const struct
    {
        qint64 time;
        double scale;
        int dpi;
        qint32 snapped;
    } cases[] = {
        {1249, 0.05, 96, 1200}, {1250, 0.05, 96, 1300},   {1274, 0.2, 96, 1250},  {1276, 0.2, 96, 1300},
        {1234, 1.0, 96, 1230},  {1236, 1.0, 96, 1240},    {1234, 2.0, 192, 1230}, {1249, 0.1, 192, 1200},
        {1234, 0.0, 96, 1230},  {-1249, 0.05, 96, -1200}, {1234, 1e-30, 96, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(quantiseTime(c.time, c.scale, c.dpi), c.snapped)
            << c.time << " at " << c.scale << " px/ms on " << c.dpi << " dpi";
    }
}

class TargetClosure : public UsageTestSupport::UsageDatabase
{
};

TEST_F(TargetClosure, AFixtureBringsItsGroupsTheirParentsAndItsPixelMatrices)
{
    ObjectId fixture = Archive::INVALID_OBJECT, inner = Archive::INVALID_OBJECT,
             outer = Archive::INVALID_OBJECT, unrelated = Archive::INVALID_OBJECT,
             matrix = Archive::INVALID_OBJECT;
    committed([&] {
        fixture = Archive::addNewObject<Fixture>(db)->objectId();
        // Groups 0 and 1 are the project's own.
        Archive::addNewObject<Group>(db);
        Archive::addNewObject<Group>(db);
        // The objects are not committed yet at this point, so the fixture is read through
        // getLatestObject; after the commit the test uses getObject.
        const FixOrGroupKey fixtureKey = Archive::getLatestObject<Fixture>(fixture, db)->fixOrGroupKey();
        auto innerGroup = Archive::addNewObject<Group>(db);
        inner = innerGroup->objectId();
        innerGroup->members.append(fixtureKey.value);
        auto outerGroup = Archive::addNewObject<Group>(db);
        outer = outerGroup->objectId();
        outerGroup->members.append(groupKey(inner).value);
        // A cycle of a damaged project ends the walk.
        innerGroup->members.append(groupKey(outer).value);
        unrelated = Archive::addNewObject<Group>(db)->objectId();
        auto placed = Archive::addNewObject<PixelMatrix>(db);
        matrix = placed->objectId();
        PixmatFixtureInfo placement;
        placement.fixtureId = fixture;
        // The placement names the fixture with all bits set in place of an element id, and the
        // closure must still find the matrix by its fixture. The matrix added last has no
        // placement and must stay out.
        placement.elementId = 0xFFFFFFFFu;
        placed->addPlacement(placement, db);
        Archive::addNewObject<PixelMatrix>(db);
    });
    committed([&] { UsageTracker::registerUsageTypes(db); });
    std::set<FixOrGroupKey> keys;
    collectTargetClosure(fixture, -1, keys);
    const FixOrGroupKey fixtureKey = Archive::getObject<Fixture>(fixture, db)->fixOrGroupKey();
    // The walk goes upwards, from the fixture to the inner group that lists it and from there to
    // the outer group. Comparing the whole set also shows that the cycle adds nothing twice and
    // that the other groups stay out.
    EXPECT_EQ(keys, (std::set<FixOrGroupKey>{fixtureKey, groupKey(inner), groupKey(outer),
                                             FixOrGroupKey(4, quint16(matrix))}));
    EXPECT_EQ(keys.count(groupKey(unrelated)), 0u);

    std::set<FixOrGroupKey> seeded;
    seedTargetClosure(seeded);
    EXPECT_EQ(seeded.count(groupKey(1)), 1u) << "the group of every fixture";
    const auto before = seeded;
    // The fixture's key is put in before the walk starts. A key already present ends the walk
    // there, so its groups and matrix are not added and the set grows by this one key.
    seeded.insert(fixtureKey);
    collectTargetClosure(fixture, -1, seeded);
    EXPECT_EQ(seeded.size(), before.size() + 1) << "a key already in the set adds nothing";
}

} // namespace
