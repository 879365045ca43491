/*
 * Checks which event instances the scheduling model lists for a window of days, how long each
 * lasts, and which signals follow a committed change. A small subclass supplies tag sets from a
 * map and counts what the model reports. The first tests set a window and compare the rows; the
 * last one keeps its window, feeds changes in by hand through applyChanges and watches rows and
 * signal counts. Its steps build on the schedule left by the ones before, so their order matters.
 */
#include "lx_objects/project_properties.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/lumek_scheduling_model.h"
#include "lx_objects/util/scheduling_event.h"

#include "model_fixture.h"

#include "os/tests/scoped_environment.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <tuple>
#include <vector>

namespace {

class TagSetModel : public LumekSchedulingModel
{
public:
    using LumekSchedulingModel::LumekSchedulingModel;

    // Filled by the tests: tag id to tag set id. A tag that is absent belongs to no set and yields
    // INVALID_OBJECT.
    std::map<Archive::ObjectId, Archive::ObjectId> tagSets;
    int created = 0;

protected:
    Archive::ObjectId tagSetOfTag(Archive::ObjectId tagId) override
    {
        const auto found = tagSets.find(tagId);
        return found == tagSets.end() ? Archive::INVALID_OBJECT : found->second;
    }
    void instanceCreated(Scheduling::EventInstance &, const Lumek::SchedulingEvent &) override { ++created; }
};

using ScheduleRow = std::tuple<QDateTime, qint64, Archive::ObjectId>;

const QDate modelDay(2026, 6, 10);

// Built in UTC, matching the TZ that the fixture sets, so no expected time depends on the
// machine's zone.
QDateTime wall(const QDate &date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute), Qt::UTC);
}

class LumekSchedulingModelTest : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        Archive::setCurrentDatabase(db);
    }

    // Leaves the duration unset, which makes the event open-ended: its length follows from the
    // next event. A recurrence can be added before the event goes into the archive.
    Lumek::SchedulingEvent *tagEvent(quint32 tag, const QDate &start, const QTime &time)
    {
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = start;
        event->extent.startTime = time;
        event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        event->targetId = tag;
        return event;
    }

    std::vector<ScheduleRow> instancesOf(const QDate &date)
    {
        // Both ends are the same midnight, yet the whole day counts: an instance at 22:00 is still
        // found.
        model.setRange(wall(date, 0), wall(date, 0));
        std::vector<ScheduleRow> rows;
        for (const Scheduling::EventInstance &instance : model.getInstances())
            rows.emplace_back(instance.start, instance.duration, instance.eventId);
        return rows;
    }

    // Members are built in this order: the zone has to be in force before the calculator and the
    // model exist, and the model takes the calculator in its constructor.
    ScopedEnvironment zone{"TZ", "UTC"};
    AstronomicalEventCalculator calculator;
    TagSetModel model{calculator};
};

TEST_F(LumekSchedulingModelTest, OpenEndedTagEventsLastUntilTheNextOnTheirTag)
{
    model.tagSets = {{5, 0}, {6, 0}};
    auto *daily = tagEvent(5, modelDay.addDays(-30), QTime(8, 0));
    daily->recurrence.setDaily(1);
    add(Lumek::SchedulingEvent::ARRAY_ID, daily, 0);
    // Another tag of the same set does not cut the first one short.
    add(Lumek::SchedulingEvent::ARRAY_ID, tagEvent(6, modelDay, QTime(12, 0)), 1);

    // The occurrence of the day before lasts until 8:00 on the model day, 86400 seconds, and so
    // runs into the window. The one on the model day has no successor inside the window and gets
    // the long duration 63072000000, as does the single event of tag 6.
    const std::vector<ScheduleRow> expected{
        {wall(modelDay.addDays(-1), 8), 86400, 0},
        {wall(modelDay, 8), 63072000000, 0},
        {wall(modelDay, 12), 63072000000, 1},
    };
    EXPECT_EQ(instancesOf(modelDay), expected);
    EXPECT_EQ(model.created, 3);

    // A tag set that limits how long its tags stay in force.
    auto *set = new DayNightTagSet;
    set->timeout = 3600;
    set->tagIds = {5, 6};
    // Stored under id 0, the id that the map above gives for both tags.
    add(TagSet::ARRAY_ID, set, 0);
    const std::vector<ScheduleRow> limited{
        {wall(modelDay.addDays(-1), 8), 3600, 0},
        {wall(modelDay, 8), 3600, 0},
        {wall(modelDay, 12), 3600, 1},
    };
    EXPECT_EQ(instancesOf(modelDay), limited);
}

TEST_F(LumekSchedulingModelTest, EarlierOccurrencesThatRunIntoTheWindow)
{
    auto *night = new Lumek::SchedulingEvent;
    night->extent.startDate = modelDay.addDays(-20);
    night->extent.startTime = QTime(22, 0);
    // 4 hours from 22:00 end at 2:00, so the occurrence of the day before reaches two hours into
    // the window.
    night->extent.setDuration(4 * 3600);
    night->recurrence.setDaily(1);
    night->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
    night->targetId = 3;
    add(Lumek::SchedulingEvent::ARRAY_ID, night, 0);

    // One occurrence moved from three days back to the late evening before the window.
    auto *moved = new Lumek::SchedulingEvent;
    moved->extent.startDate = modelDay.addDays(-10);
    moved->extent.startTime = QTime(9, 0);
    moved->extent.setDuration(3600);
    moved->recurrence.setDaily(1);
    moved->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
    moved->targetId = 4;
    Scheduling::Extent late;
    late.startDate = modelDay.addDays(-1);
    late.startTime = QTime(23, 30);
    late.setDuration(2 * 3600);
    // The key is the original day, three days back; the value is where the occurrence takes place
    // instead, 23:30 to 1:30. A search by original dates close to the window would miss it.
    moved->exceptions[modelDay.addDays(-3)] = late;
    add(Lumek::SchedulingEvent::ARRAY_ID, moved, 1);

    const std::vector<ScheduleRow> rows = instancesOf(modelDay);
    // Looks for single rows, so neither their order nor further rows matter.
    auto has = [&](const ScheduleRow &row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(ScheduleRow{wall(modelDay.addDays(-1), 22), 4 * 3600, 0}));
    EXPECT_TRUE(has(ScheduleRow{wall(modelDay, 22), 4 * 3600, 0}));
    EXPECT_TRUE(has(ScheduleRow{wall(modelDay.addDays(-1), 23, 30), 2 * 3600, 1}));
    EXPECT_TRUE(has(ScheduleRow{wall(modelDay, 9), 3600, 1}));
    EXPECT_FALSE(has(ScheduleRow{wall(modelDay.addDays(-3), 9), 3600, 1}));

    // A cleared or reversed window holds nothing.
    model.clear();
    EXPECT_EQ(model.instanceCount(), 0);
    model.setRange(wall(modelDay, 0), wall(modelDay.addDays(-1), 0));
    EXPECT_EQ(model.instanceCount(), 0);
}

} // namespace

namespace {

// Counts the in-place changes it is asked about and reports those that
// change the target.
class ChangeModel : public TagSetModel
{
public:
    using TagSetModel::TagSetModel;
    int askedInPlace = 0;

protected:
    // A true answer leads to scheduleObjectsChanged, a false one to no signal. Events of another
    // class give a null cast and count as unchanged.
    bool eventChangedInPlace(const Scheduling::Event &before, const Scheduling::Event &after) override
    {
        ++askedInPlace;
        const auto *a = dynamic_cast<const Lumek::SchedulingEvent *>(&before);
        const auto *b = dynamic_cast<const Lumek::SchedulingEvent *>(&after);
        return a && b && a->targetId != b->targetId;
    }
};

struct Counter
{
    int n = 0;
    int count() const { return n; }
};

class ScheduleChangesTest : public LumekSchedulingModelTest
{
protected:
    // The committed object before and after an edit, as one change.
    Archive::ArrayChangeSignal edit(Archive::ObjectId id, const std::function<void(Lumek::SchedulingEvent &)> &how)
    {
        // Read before the transaction; afterwards the same call returns the edited object, and the
        // change needs both.
        const Archive::ObjectPtr<Archive::ObjectBase> before =
            Archive::getObject(Lumek::SchedulingEvent::ARRAY_ID, id, db);
        {
            Archive::EditTransaction transaction(db);
            how(*Archive::editObject<Lumek::SchedulingEvent>(id, db));
            transaction.commit();
        }
        // The new state comes first, then the old. An addition passes an empty old state and a
        // removal an empty new one, as the test below does.
        return signal({Archive::ArrayObjectChange(id, Archive::getObject(Lumek::SchedulingEvent::ARRAY_ID, id, db),
                                                  before)});
    }
    Archive::ArrayChangeSignal signal(std::initializer_list<Archive::ArrayObjectChange> changes)
    {
        return Archive::ArrayChangeSignal(db, Lumek::SchedulingEvent::ARRAY_ID,
                                          std::make_shared<Archive::ChangeSet>(changes));
    }
    // Reads the model as it stands, without setting a range as instancesOf does, so the rows show
    // what applyChanges has left.
    std::vector<ScheduleRow> rows() const
    {
        std::vector<ScheduleRow> out;
        for (const Scheduling::EventInstance &instance : changes.getInstances())
            out.emplace_back(instance.start, instance.duration, instance.eventId);
        return out;
    }

    ChangeModel changes{calculator};
};

} // namespace

TEST_F(ScheduleChangesTest, CommittedChangesFollowTheWindow)
{
    changes.tagSets = {{5, 0}};
    add(Lumek::SchedulingEvent::ARRAY_ID, tagEvent(5, modelDay, QTime(8, 0)), 0);
    changes.setDates(modelDay, modelDay.addDays(1));
    ASSERT_EQ(rows(), (std::vector<ScheduleRow>{{wall(modelDay, 8), 63072000000, 0}}));
    Counter rebuilt, objects;
    // Connected after the first setDates, so that the counters start with the changes and not with
    // the first build.
    QObject::connect(&changes, &Scheduling::AbstractModel::scheduleChanged, [&] { ++rebuilt.n; });
    QObject::connect(&changes, &Scheduling::AbstractModel::scheduleObjectsChanged, [&] { ++objects.n; });

    // An added event on the same tag cuts the open end short.
    const Archive::ObjectId later = add(Lumek::SchedulingEvent::ARRAY_ID, tagEvent(5, modelDay, QTime(20, 0)), 1);
    // The new event at 20:00 ends the one from 8:00 after 12 hours. Two rows are affected, but the
    // rebuild is signalled once.
    changes.applyChanges(
        signal({Archive::ArrayObjectChange(later, Archive::getObject(Lumek::SchedulingEvent::ARRAY_ID, later, db),
                                           Archive::ObjectPtr<Archive::ObjectBase>())}));
    EXPECT_EQ(rows(), (std::vector<ScheduleRow>{{wall(modelDay, 8), 12 * 3600, 0}, {wall(modelDay, 20), 63072000000, 1}}));
    EXPECT_EQ(rebuilt.count(), 1);

    // A change that keeps every occurrence is asked about, and rebuilds nothing.
    changes.applyChanges(edit(later, [](Lumek::SchedulingEvent &e) { e.targetId = 5; }));
    EXPECT_EQ(changes.askedInPlace, 1);
    EXPECT_EQ(objects.count(), 0) << "nothing it shows changed";
    // The times stay, so only the object signal rises.
    changes.applyChanges(edit(later, [](Lumek::SchedulingEvent &e) { e.targetId = 6; }));
    EXPECT_EQ(objects.count(), 1);
    EXPECT_EQ(rebuilt.count(), 1);
    // Back to tag 5, since the next step expects this event to cut the first one short at 18:00,
    // after 10 hours.
    changes.applyChanges(edit(later, [](Lumek::SchedulingEvent &e) { e.targetId = 5; }));

    // A moved start rebuilds the event's instances.
    changes.applyChanges(edit(later, [](Lumek::SchedulingEvent &e) { e.extent.startTime = QTime(18, 0); }));
    EXPECT_EQ(rows(), (std::vector<ScheduleRow>{{wall(modelDay, 8), 10 * 3600, 0}, {wall(modelDay, 18), 63072000000, 1}}));
    EXPECT_EQ(rebuilt.count(), 2);

    // A removed event lets the earlier one run open again.
    const Archive::ObjectPtr<Archive::ObjectBase> gone = Archive::getObject(Lumek::SchedulingEvent::ARRAY_ID, later, db);
    {
        Archive::EditTransaction transaction(db);
        Archive::removeObject(Lumek::SchedulingEvent::ARRAY_ID,
                              Archive::getLatestObject(Lumek::SchedulingEvent::ARRAY_ID, later, db), db);
        transaction.commit();
    }
    changes.applyChanges(signal({Archive::ArrayObjectChange(later, Archive::ObjectPtr<Archive::ObjectBase>(), gone)}));
    EXPECT_EQ(rows(), (std::vector<ScheduleRow>{{wall(modelDay, 8), 63072000000, 0}}));
    EXPECT_EQ(rebuilt.count(), 3);

    // Objects of another class in the array are ignored.
    const Archive::ObjectId foreign = add(Lumek::SchedulingEvent::ARRAY_ID, new DayNightTagSet, 7);
    changes.applyChanges(
        signal({Archive::ArrayObjectChange(foreign, Archive::getObject(Lumek::SchedulingEvent::ARRAY_ID, foreign, db),
                                           Archive::ObjectPtr<Archive::ObjectBase>())}));
    EXPECT_EQ(rebuilt.count(), 3);
    // Setting the window again meets the foreign object too and must skip it as well.
    changes.setDates(modelDay, modelDay.addDays(1));
    EXPECT_EQ(rows().size(), 1u);

    // A changed site moves astronomical times: the window is worked out again; other
    // property changes leave it.
    ProjectProperties before, after;
    after.projectName = QStringLiteral("Renamed");
    // Taken afresh, because setDates above may have raised the count.
    const int windows = rebuilt.count();
    changes.onProjectPropertiesChanged(before, after);
    EXPECT_EQ(rebuilt.count(), windows);
    after.location.latitude = GeoCoord::fromDegrees(52.5);
    changes.onProjectPropertiesChanged(before, after);
    EXPECT_EQ(rebuilt.count(), windows + 1);
    // clear drops the window, and neither it nor the changed site may raise the count.
    changes.clear();
    changes.onProjectPropertiesChanged(before, after);
    EXPECT_EQ(rebuilt.count(), windows + 1) << "no window, nothing to do";
}
