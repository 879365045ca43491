#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/lumek_scheduling_model.h"
#include "lx_objects/util/scheduling_event.h"

#include "model_fixture.h"

#include "os/tests/scoped_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace {

class TagSetModel : public LumekSchedulingModel
{
public:
    using LumekSchedulingModel::LumekSchedulingModel;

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

using Row = std::tuple<QDateTime, qint64, Archive::ObjectId>;

const QDate modelDay(2026, 6, 10);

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

    Lumek::SchedulingEvent *tagEvent(quint32 tag, const QDate &start, const QTime &time)
    {
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = start;
        event->extent.startTime = time;
        event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        event->targetId = tag;
        return event;
    }

    std::vector<Row> instancesOf(const QDate &date)
    {
        model.setRange(wall(date, 0), wall(date, 0));
        std::vector<Row> rows;
        for (const Scheduling::EventInstance &instance : model.getInstances())
            rows.emplace_back(instance.start, instance.duration, instance.eventId);
        return rows;
    }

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

    const std::vector<Row> expected{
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
    add(TagSet::ARRAY_ID, set, 0);
    const std::vector<Row> limited{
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
    moved->exceptions[modelDay.addDays(-3)] = late;
    add(Lumek::SchedulingEvent::ARRAY_ID, moved, 1);

    const std::vector<Row> rows = instancesOf(modelDay);
    auto has = [&](const Row &row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(Row{wall(modelDay.addDays(-1), 22), 4 * 3600, 0}));
    EXPECT_TRUE(has(Row{wall(modelDay, 22), 4 * 3600, 0}));
    EXPECT_TRUE(has(Row{wall(modelDay.addDays(-1), 23, 30), 2 * 3600, 1}));
    EXPECT_TRUE(has(Row{wall(modelDay, 9), 3600, 1}));
    EXPECT_FALSE(has(Row{wall(modelDay.addDays(-3), 9), 3600, 1}));

    // A cleared or reversed window holds nothing.
    model.clear();
    EXPECT_EQ(model.instanceCount(), 0);
    model.setRange(wall(modelDay, 0), wall(modelDay.addDays(-1), 0));
    EXPECT_EQ(model.instanceCount(), 0);
}

} // namespace
