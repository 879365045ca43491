// The opening periods in the reference week: placement and lengths against
// dates worked out with Python's datetime (date(1, 1, 1) is a Monday), and
// the engine's model following real commits of the tag-set array.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/opening_times_model.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Two groups of checks share the helper below. The first passes hand-made periods straight to
// OpeningTimesModel::instanceOf and compares start, date and length, with no project open. The
// second opens a new project for the fixture, empties it of opening-times sets, and then changes
// tag sets through committed transactions. After each commit pending events are run, and only then
// are the model's items and its count of itemsChanged signals compared. Weekdays count from 0 for
// Sunday, and event id 7 is the default that the first group expects back.
OpenPeriod period(quint8 openDay, QTime open, quint8 closeDay, QTime close, quint32 eventId = 7)
{
    OpenPeriod p;
    p.openDay = openDay;
    p.openTime = open;
    p.closeDay = closeDay;
    p.closeTime = close;
    p.scheduledEventId = eventId;
    return p;
}

TEST(OpeningTimesModel, PlacesPeriodsInTheReferenceWeek)
{
    struct Case
    {
        const char *name;
        OpenPeriod period;
        const char *start; // ISO, UTC
        qint64 duration;
    };
    // Lengths are in seconds and run forward from opening to the next closing. Friday 18:00 to
    // Monday 02:00 is 56 hours, 201600. A close earlier on the same weekday wraps round: Sunday
    // 17:00 to Sunday 09:00 is 168 - 8 = 160 hours, 576000. Equal ends give the whole week,
    // 604800, not zero. An invalid QTime counts as midnight, so Wednesday 10:00 with a close at
    // hour 25 lasts 168 - 10 = 158 hours, 568800.
    const Case cases[] = {
        {"Friday evening to Monday night", period(5, QTime(18, 0), 1, QTime(2, 0)), "0001-01-05T18:00:00Z", 201600},
        {"Sunday day", period(0, QTime(9, 0), 0, QTime(17, 0)), "0001-01-07T09:00:00Z", 28800},
        {"Sunday evening round the week", period(0, QTime(17, 0), 0, QTime(9, 0)), "0001-01-07T17:00:00Z", 576000},
        {"equal ends", period(1, QTime(8, 0), 1, QTime(8, 0)), "0001-01-01T08:00:00Z", 604800},
        {"Saturday to Sunday", period(6, QTime(22, 30), 0, QTime(1, 15)), "0001-01-06T22:30:00Z", 9900},
        {"weekday 7 is the first day", period(7, QTime(1, 0), 1, QTime(3, 0)), "0001-01-01T01:00:00Z", 93600},
        // Damaged records: placed somewhere in the week, never invalid.
        {"weekday 9, unreadable times", period(9, QTime(), 0, QTime()), "0001-01-02T00:00:00Z", 432000},
        {"unreadable close", period(3, QTime(10, 0), 3, QTime(25, 0)), "0001-01-03T10:00:00Z", 568800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Scheduling::EventInstance item = OpeningTimesModel::instanceOf(c.period);
        // A failed ASSERT leaves the whole test, so the cases after it do not run; the EXPECT
        // lines let the loop go on.
        ASSERT_TRUE(item.start.isValid());
        EXPECT_EQ(item.start.timeSpec(), Qt::UTC);
        EXPECT_EQ(item.start.toString(Qt::ISODate), QString::fromLatin1(c.start));
        EXPECT_EQ(item.date, item.start.date());
        EXPECT_EQ(item.duration, c.duration);
        EXPECT_GE(item.duration, 0);
        EXPECT_EQ(item.eventId, 7u);
        EXPECT_TRUE(item.valid);
    }
}

class OpeningTimesFollowing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        model = app.engine()->openingTimesModel();
        // A new project may bring its own opening times: start without.
        std::vector<Archive::ObjectId> existing;
        // Ids are gathered first and the sets removed afterwards, so nothing is deleted while the
        // iterator is walking the array.
        for (Archive::ObjectIterator<TagSet> it(Archive::objects<TagSet>(db)); it.next();)
            if (it->getType() == TagSet::OpeningTimes)
                existing.push_back(it->objectId());
        if (!existing.empty()) {
            Archive::EditTransaction transaction(db);
            for (Archive::ObjectId id : existing)
                Archive::removeObject(TagSet::ARRAY_ID, Archive::getLatestObject<TagSet>(id, db), db);
            transaction.commit();
            QCoreApplication::processEvents();
        }
        // The signal counts and id lists in the tests assume an empty start; if this fails, the
        // test body is skipped but TearDown still runs.
        ASSERT_TRUE(model->items().empty());
    }
    void TearDown() override
    {
        LumekApp &app = ShellTest::app();
        // The edits are never saved, so the modified mark is cleared before the project is closed.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Expects a newly allocated set, which the handle takes over; callers do not delete it. The
    // returned id is the one later edits and removals use.
    Archive::ObjectId addSet(TagSet *set)
    {
        Archive::EditTransaction transaction(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(set, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(TagSet::ARRAY_ID, id, handle, db);
        transaction.commit();
        QCoreApplication::processEvents();
        return id;
    }
    // The callback gets the base TagSet, so a change to periods must cast to OpeningTimesTagSet;
    // the reference cast throws if the id names another kind of set.
    template <class Edit> void edit(Archive::ObjectId id, Edit &&change)
    {
        Archive::EditTransaction transaction(db);
        const Archive::ObjectPtr<TagSet> set(Archive::editObject(TagSet::ARRAY_ID, id, db));
        change(*set);
        transaction.commit();
        QCoreApplication::processEvents();
    }
    static OpeningTimesTagSet *openingTimes(std::vector<OpenPeriod> periods)
    {
        auto *set = new OpeningTimesTagSet;
        set->openPeriods = std::move(periods);
        return set;
    }
    std::vector<quint32> eventIds() const
    {
        std::vector<quint32> ids;
        for (const auto &item : model->items())
            ids.push_back(item.eventId);
        return ids;
    }

    uint32_t db = 0;
    // Belongs to the application's engine; the fixture only borrows it between SetUp and TearDown.
    OpeningTimesModel *model = nullptr;
};

TEST_F(OpeningTimesFollowing, FollowsOneSetThroughAddsEditsAndDeletes)
{
    // Created after SetUp's removals, so those are not counted. The counts below are running
    // totals.
    QSignalSpy changed(model, &OpeningTimesModel::itemsChanged);
    const Archive::ObjectId first = addSet(openingTimes(
        {period(5, QTime(18, 0), 1, QTime(2, 0), 11), period(0, QTime(9, 0), 0, QTime(17, 0), 12)}));
    // Two periods in one commit give one signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(eventIds(), (std::vector<quint32>{11, 12}));
    ASSERT_TRUE(model->findItem(12));
    EXPECT_EQ(model->findItem(12)->duration, 28800);
    EXPECT_FALSE(model->findItem(99));

    // Another kind of set, and a rename of the followed one: nothing to show.
    const Archive::ObjectId other = addSet(new OccupancyTagSet);
    edit(other, [](TagSet &set) { set.enabled = false; });
    edit(first, [](TagSet &set) { set.id.setName(QStringLiteral("Shop hours")); });
    EXPECT_EQ(changed.count(), 1);

    // A changed period is shown.
    edit(first, [](TagSet &set) { dynamic_cast<OpeningTimesTagSet &>(set).openPeriods[1].closeTime = QTime(18, 0); });
    EXPECT_EQ(changed.count(), 2);
    // Event 12 now runs from 09:00 to 18:00, 9 hours or 32400 seconds.
    EXPECT_EQ(model->findItem(12)->duration, 32400);

    // A second opening-times set becomes the followed one.
    const Archive::ObjectId second = addSet(openingTimes({period(2, QTime(8, 0), 2, QTime(12, 0), 21)}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(eventIds(), (std::vector<quint32>{21}));
    edit(first, [](TagSet &set) { dynamic_cast<OpeningTimesTagSet &>(set).openPeriods.clear(); });
    EXPECT_EQ(changed.count(), 3) << "the first set is no longer followed";

    // Deleting the followed set empties the list.
    {
        Archive::EditTransaction transaction(db);
        Archive::removeObject(TagSet::ARRAY_ID, Archive::getLatestObject<TagSet>(second, db), db);
        transaction.commit();
        QCoreApplication::processEvents();
    }
    // The first set still exists, but the model does not fall back to it by itself; that takes the
    // reload below.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(model->items().empty());
    EXPECT_FALSE(model->tagSet());

    // Reload finds the remaining set (now without periods); clear empties.
    model->reload();
    // Reload signals even though the list was empty before and stays empty.
    EXPECT_EQ(changed.count(), 5);
    ASSERT_TRUE(model->tagSet());
    EXPECT_EQ(model->tagSet()->objectId(), first);
    edit(first, [](TagSet &set) { dynamic_cast<OpeningTimesTagSet &>(set).openPeriods = {period(4, QTime(7, 0), 4, QTime(9, 0), 31)}; });
    EXPECT_EQ(eventIds(), (std::vector<quint32>{31}));
    model->clear();
    EXPECT_TRUE(model->items().empty());
    EXPECT_FALSE(model->tagSet());
    // The edit that brought event 31 was the sixth signal and clear the seventh.
    EXPECT_EQ(changed.count(), 7);
}

} // namespace
