#include "playback_project.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/schedule_engine.h"

#include "lx_objects/location_data.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "lx_objects/tests/model_fixture.h"

#include "os/tests/scoped_environment.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The tag engine as the schedule engine sees it: a fixed tag-to-set map and
// a record of every hand-over.
class RecordingTagEngine : public AbstractTagEngine
{
public:
    void sceneStarted(uint32_t scene, int32_t fade, int64_t requestTime) override
    {
        record("start scene " + std::to_string(scene), fade, requestTime);
    }
    void sceneReleased(uint32_t scene, int32_t fade, int64_t requestTime) override
    {
        record("release scene " + std::to_string(scene), fade, requestTime);
    }
    int32_t tagSetOf(uint32_t tag) const override
    {
        const auto found = tagSets.find(tag);
        return found == tagSets.end() ? -1 : found->second;
    }
    void activateTag(uint32_t tag, int32_t fade, int64_t requestTime) override
    {
        record("activate tag " + std::to_string(tag), fade, requestTime);
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::map<uint32_t, int32_t> tagSets;
    std::vector<std::string> calls;
    int64_t lastRequestTime = -1;

private:
    void record(const std::string &call, int32_t fade, int64_t requestTime)
    {
        EXPECT_EQ(fade, 0x7FFFFFFF) << call;
        lastRequestTime = requestTime;
        calls.push_back(call);
    }
};

// Trace (code 104) and engine lines, in the order they came.
class LineCapture
{
public:
    LineCapture() { Tarnix::addLogSink(&LineCapture::sink, this); }
    ~LineCapture() { Tarnix::removeLogSink(&LineCapture::sink); }

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }
    static bool has(const std::vector<std::string> &lines, const std::string &line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static int count(const std::vector<std::string> &lines, const std::string &line)
    {
        return int(std::count(lines.begin(), lines.end(), line));
    }

private:
    static void sink(uint32_t code, int64_t, const char *text, void *user)
    {
        auto *self = static_cast<LineCapture *>(user);
        std::string prefix;
        if (code == 104)
            prefix = "trace ";
        else if (code >= 130)
            prefix = "area " + std::to_string((code - 130) / 8) + " level " + std::to_string((code - 130) % 8) + " ";
        else
            return;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.push_back(prefix + text);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

const QDate day(2026, 5, 4);

class ScheduleEngineTest : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        Archive::setCurrentDatabase(db);
    }

    template <class Set> Archive::ObjectId addTagSet(Archive::ObjectId id, std::vector<quint32> tags)
    {
        auto *set = new Set;
        set->tagIds = tags;
        for (quint32 tag : tags)
            tagEngine.tagSets[tag] = int32_t(id);
        return add(TagSet::ARRAY_ID, set, id);
    }

    Archive::ObjectId addScene(Archive::ObjectId id, quint32 space)
    {
        auto *scene = new Scene;
        scene->location.spaceId = space;
        return add(Scene::ARRAY_ID, scene, id);
    }

    Archive::ObjectId addEvent(Archive::ObjectId id, quint32 targetArray, quint32 targetId, const QDate &date,
                               const QTime &start, qint64 seconds, bool daily = false)
    {
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = date;
        event->extent.startTime = start;
        event->extent.setDuration(seconds);
        if (daily)
            event->recurrence.setDaily(1);
        event->targetArray = targetArray;
        event->targetId = targetId;
        return add(Lumek::SchedulingEvent::ARRAY_ID, event, id);
    }

    Archive::ObjectId addTagEvent(Archive::ObjectId id, quint32 tag, const QTime &start, qint64 seconds)
    {
        return addEvent(id, Lumek::SchedulingEvent::TAG_ARRAY, tag, day, start, seconds);
    }

    // Every day from ten days before the test day, without an end.
    Archive::ObjectId addOpenEndedTagEvent(Archive::ObjectId id, quint32 tag, const QTime &start)
    {
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = day.addDays(-10);
        event->extent.startTime = start;
        event->recurrence.setDaily(1);
        event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        event->targetId = tag;
        return add(Lumek::SchedulingEvent::ARRAY_ID, event, id);
    }

    Archive::ObjectId addSceneEvent(Archive::ObjectId id, quint32 scene, const QTime &start, qint64 seconds)
    {
        return addEvent(id, Lumek::SchedulingEvent::SCENE_ARRAY, scene, day, start, seconds);
    }

    void remove(Archive::ArrayId array, Archive::ObjectId id)
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(array, Archive::getObject(array, id, db), db);
        edit.commit();
    }

    // The engine's moment, on the test day unless another date is given.
    void at(int hour, int minute = 0, int second = 0, const QDate &date = day, int64_t requestTime = 500)
    {
        engine.advance(date, QTime(hour, minute, second).msecsSinceStartOfDay(), requestTime);
    }

    ScopedEnvironment zone{"TZ", "UTC"};
    RecordingTagEngine tagEngine;
    AstronomicalEventCalculator calculator;
    ScheduleEngine engine{&tagEngine, calculator};
    LineCapture lines;
};

using Calls = std::vector<std::string>;

TEST_F(ScheduleEngineTest, NewestEventOfATagSetWinsAndTheDefaultTagReturns)
{
    addTagSet<DayNightTagSet>(0, {10, 11, 12});
    addTagEvent(0, 12, QTime(9, 0), 2 * 3600);
    addTagEvent(1, 11, QTime(9, 0), 3 * 3600);
    engine.load();
    EXPECT_EQ(engine.tagSetState(0).appliedTag, 10);

    at(8);
    EXPECT_EQ(tagEngine.take(), Calls{});
    const auto first = lines.take();
    EXPECT_TRUE(LineCapture::has(first, "trace [schedule] Recalculate from 2026/05/04 00:00:00 to 2026/05/05 00:00:00\n"));
    EXPECT_EQ(engine.windowStart().timeSpec(), Qt::UTC);
    EXPECT_EQ(engine.windowEnd(), engine.windowStart().addDays(1));

    // Same start: the higher tag id sorts later and wins.
    at(9, 0, 0, day, 700);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 12"});
    EXPECT_EQ(tagEngine.lastRequestTime, 700);
    const auto started = lines.take();
    EXPECT_EQ(LineCapture::count(started, "area 5 level 2 Scheduled event started\n"), 2);
    EXPECT_TRUE(LineCapture::has(started, "trace [schedule] Processed activation of tag 11\n"));
    EXPECT_TRUE(LineCapture::has(started, "trace [schedule] Activated tag 12\n"));

    at(11);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
    at(12);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 10"});
    const auto ended = lines.take();
    EXPECT_EQ(LineCapture::count(ended, "area 5 level 2 Scheduled event ended\n"), 2);
    EXPECT_TRUE(LineCapture::has(ended, "trace [schedule] Processed deactivation of tag 11\n"));

    // A later advance with nothing due hands nothing on and recalculates nothing.
    at(15);
    EXPECT_EQ(tagEngine.take(), Calls{});
    EXPECT_EQ(lines.take(), Calls{});
}

TEST_F(ScheduleEngineTest, TagSetWithoutDefaultKeepsItsLastTag)
{
    addTagSet<TwentyFourHourRhythmTagSet>(3, {20, 21});
    addTagEvent(0, 21, QTime(10, 0), 3600);
    engine.load();
    EXPECT_EQ(engine.tagSetState(3).appliedTag, -1);
    at(10, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 21"});
    at(12);
    EXPECT_EQ(tagEngine.take(), Calls{});
    EXPECT_EQ(engine.tagSetState(3).appliedTag, -1);
}

TEST_F(ScheduleEngineTest, OverlappingScenesOfOneSpace)
{
    addScene(1, 4);
    addScene(2, 4);
    addSceneEvent(0, 1, QTime(10, 0), 2 * 3600);
    addSceneEvent(1, 2, QTime(11, 0), 2 * 3600);
    engine.load();

    at(10);
    EXPECT_EQ(tagEngine.take(), Calls{"start scene 1"});
    ASSERT_EQ(engine.queue().size(), 4u);
    EXPECT_EQ(engine.queue()[0].slot, 4u);
    EXPECT_EQ(engine.queue()[0].targetArray, 48u);
    at(11);
    EXPECT_EQ(tagEngine.take(), Calls{"start scene 2"});
    at(12);
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(13);
    EXPECT_EQ(tagEngine.take(), Calls{"release scene 2"});
    EXPECT_TRUE(LineCapture::has(lines.take(), "trace [schedule] Deactivated scene 2\n"));
    EXPECT_EQ(engine.spaceState(4).appliedScene, -1);
}

TEST_F(ScheduleEngineTest, QueueOrderAtOneMoment)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    addScene(7, 2);
    addScene(3, 2);
    // At 11:00: the end of one occurrence and the start of the next of the same scene.
    addSceneEvent(0, 3, QTime(11, 0), 3600);
    addSceneEvent(1, 3, QTime(10, 0), 3600);
    addSceneEvent(2, 7, QTime(11, 0), 60);
    addTagEvent(3, 11, QTime(11, 0), 60);
    engine.load();
    at(0);

    std::vector<std::tuple<int, uint32_t, uint32_t, int>> order;
    for (const ScheduleEntry &entry : engine.queue())
        order.emplace_back(entry.time.time().hour() * 60 + entry.time.time().minute(), entry.targetArray,
                           entry.targetId, entry.isStart);
    const std::vector<std::tuple<int, uint32_t, uint32_t, int>> expected{
        {600, 48, 3, 1}, {660, 47, 11, 1}, {660, 48, 3, 0}, {660, 48, 3, 1},
        {660, 48, 7, 1}, {661, 47, 11, 0}, {661, 48, 7, 0}, {720, 48, 3, 0}};
    EXPECT_EQ(order, expected);

    at(10, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"start scene 3"});
    at(10, 59, 59);
    EXPECT_EQ(tagEngine.take(), Calls{});
    // Scene 7 starts later in the queue than the replayed scene 3, so it wins;
    // scene 3 itself is never released and restarted.
    at(11);
    EXPECT_EQ(tagEngine.take(), (Calls{"activate tag 11", "start scene 7"}));
    at(11, 1);
    EXPECT_EQ(tagEngine.take(), (Calls{"activate tag 10", "start scene 3"}));
}

TEST_F(ScheduleEngineTest, OvernightOccurrenceEndsAfterTheNextRecalculation)
{
    addTagSet<DayNightTagSet>(1, {30, 31});
    addTagEvent(0, 31, QTime(22, 0), 4 * 3600);
    engine.load();

    at(22);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 31"});
    ASSERT_EQ(engine.queue().size(), 1u);
    lines.take();

    // Midnight still belongs to the old day; the next moment opens the new one.
    at(0, 0, 0, day.addDays(1));
    EXPECT_EQ(engine.windowStart().date(), day);
    EXPECT_FALSE(LineCapture::has(lines.take(), "trace [schedule] Recalculate from 2026/05/05 00:00:00 to 2026/05/06 00:00:00\n"));
    at(0, 0, 1, day.addDays(1));
    EXPECT_EQ(engine.windowStart().date(), day.addDays(1));
    EXPECT_TRUE(LineCapture::has(lines.take(), "trace [schedule] Recalculate from 2026/05/05 00:00:00 to 2026/05/06 00:00:00\n"));
    // The replayed start changes no winner.
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(1, 59, 59, day.addDays(1));
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(2, 0, 0, day.addDays(1));
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 30"});
}

TEST_F(ScheduleEngineTest, JumpBackReplaysFromTheWindowStart)
{
    addTagSet<DayNightTagSet>(0, {10, 11, 12});
    addTagEvent(0, 11, QTime(9, 0), 4 * 3600);
    addTagEvent(1, 12, QTime(10, 0), 3600);
    engine.load();
    at(10, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 12"});
    at(11, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
    lines.take();

    at(10, 30);
    const auto jumped = lines.take();
    ASSERT_FALSE(jumped.empty());
    EXPECT_EQ(jumped.front(),
              "trace [schedule] Time jumped back from (2026/05/04 11:30:00) to (2026/05/04 10:30:00) - resetting state\n");
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 12"});
    at(9, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});

    // A jump to another day recalculates rather than rewinds.
    at(9, 30, 0, day.addDays(-1));
    const auto other = lines.take();
    EXPECT_TRUE(LineCapture::has(other, "trace [schedule] Recalculate from 2026/05/03 00:00:00 to 2026/05/04 00:00:00\n"));
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 10"});
}

TEST_F(ScheduleEngineTest, UnplayableOccurrencesAddNoEntries)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    tagEngine.tagSets[77] = 25; // a tag set beyond the table
    addScene(1, 0xFFFFFFFF);    // in no space
    addScene(2, 31);            // in a space beyond the table
    addScene(5, 3);
    struct Case
    {
        const char *name;
        quint32 targetArray;
        quint32 targetId;
        qint64 seconds;
    };
    const Case cases[] = {
        {"duration 0", 47, 11, 0},
        {"tag unknown to the tag engine", 47, 99, 3600},
        {"tag set beyond the table", 47, 77, 3600},
        {"neither tag nor scene", 50, 1, 3600},
        {"missing scene", 48, 40, 3600},
        {"scene in no space", 48, 1, 3600},
        {"space beyond the table", 48, 2, 3600},
    };
    Archive::ObjectId id = 0;
    for (const Case &c : cases)
        addEvent(id++, c.targetArray, c.targetId, day, QTime(10, 0), c.seconds);
    // Another class in the scheduled events' array.
    add(Lumek::SchedulingEvent::ARRAY_ID, new Scene, id++);
    // One playable event, to show the others are what is dropped.
    const Archive::ObjectId playable = addEvent(id++, 48, 5, day, QTime(10, 0), 3600);
    engine.load();

    at(10, 30);
    ASSERT_EQ(engine.queue().size(), 2u);
    for (const ScheduleEntry &entry : engine.queue())
        EXPECT_EQ(entry.eventId, playable);
    EXPECT_EQ(tagEngine.take(), Calls{"start scene 5"});
}

TEST_F(ScheduleEngineTest, ScheduleChangesReapplyAtTheLastMoment)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    engine.load();

    // Before the first moment: an empty window, nothing handed on.
    addTagEvent(0, 11, QTime(9, 0), 3600);
    engine.onScheduleChanged(100);
    EXPECT_TRUE(engine.queue().empty());
    EXPECT_FALSE(engine.windowStart().isValid());
    EXPECT_EQ(tagEngine.take(), Calls{});

    at(9, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
    addTagEvent(1, 10, QTime(9, 15), 3600);
    lines.take();
    engine.onScheduleChanged(900);
    const auto traced = lines.take();
    ASSERT_GE(traced.size(), 2u);
    EXPECT_EQ(traced[0], "trace [schedule] Process schedule archive changes\n");
    EXPECT_EQ(traced[1], "trace [schedule] Recalculate from 2026/05/04 00:00:00 to 2026/05/05 00:00:00\n");
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 10"});
    EXPECT_EQ(tagEngine.lastRequestTime, 900);

    remove(Lumek::SchedulingEvent::ARRAY_ID, 1);
    engine.onProjectPropertiesChanged(950);
    EXPECT_TRUE(LineCapture::has(lines.take(), "trace [schedule] Process project properties archive changes\n"));
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
}

TEST_F(ScheduleEngineTest, DeletedSpacesAndTagSetsResetTheirRecords)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    addScene(1, 6);
    addTagEvent(0, 11, QTime(9, 0), 3600);
    addSceneEvent(1, 1, QTime(9, 0), 3600);
    engine.load();
    at(9, 30);
    EXPECT_EQ(tagEngine.take(), (Calls{"activate tag 11", "start scene 1"}));

    ArchiveChanges<Space> spaces(2);
    spaces[0].id = 6;     // deleted: neither before nor now
    spaces[1].id = 4000;  // beyond the table: ignored
    engine.onSpacesChanged(spaces);
    EXPECT_EQ(engine.spaceState(6).appliedScene, -1);
    EXPECT_TRUE(engine.spaceState(6).activeEvents.empty());

    Archive::ObjectPtr<TagSet> old = Archive::getObject<TagSet>(0, db);
    ArchiveChanges<TagSet> sets(2);
    sets[0].id = 0;
    sets[0].before = old;
    sets[1].id = 20;
    sets[1].before = old;
    engine.onTagSetsChanged(sets);
    EXPECT_EQ(engine.tagSetState(0).defaultTag, -1);
    EXPECT_EQ(engine.tagSetState(0).appliedTag, -1);
    EXPECT_TRUE(engine.tagSetState(0).activeEvents.empty());
    // Neither deletion hands anything on.
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(9, 45);
    EXPECT_EQ(tagEngine.take(), Calls{});
}

TEST_F(ScheduleEngineTest, EnabledFlagChangeRecalculatesAndWaitsForTheNextMoment)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    addTagEvent(0, 11, QTime(9, 0), 3600);
    engine.load();
    at(9, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});

    // The tag engine no longer knows the tag of a disabled set.
    Archive::ObjectPtr<TagSet> before = Archive::getObject<TagSet>(0, db);
    auto *disabled = new DayNightTagSet;
    disabled->tagIds = {12, 11};
    disabled->enabled = false;
    tagEngine.tagSets.erase(11);
    tagEngine.tagSets.erase(10);
    ArchiveChanges<TagSet> sets(1);
    sets[0].id = 0;
    sets[0].before = before;
    sets[0].now = Archive::ObjectPtr<TagSet>(disabled, 0, 0);
    lines.take();
    engine.onTagSetsChanged(sets);
    EXPECT_EQ(engine.tagSetState(0).defaultTag, 12);
    EXPECT_TRUE(LineCapture::has(lines.take(), "trace [schedule] Recalculate from 2026/05/04 00:00:00 to 2026/05/05 00:00:00\n"));
    EXPECT_TRUE(engine.queue().empty());
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(9, 31);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 12"});
}

TEST_F(ScheduleEngineTest, ClearUnsetsTheWindowAndUnloadTheRecords)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    addTagEvent(0, 11, QTime(9, 0), 3600);
    engine.load();
    at(9, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});

    engine.clear();
    EXPECT_FALSE(engine.windowStart().isValid());
    EXPECT_FALSE(engine.lastTime().isValid());
    EXPECT_TRUE(engine.queue().empty());
    EXPECT_EQ(engine.tagSetState(0).appliedTag, 11);
    lines.take();
    at(9, 40);
    EXPECT_TRUE(LineCapture::has(lines.take(), "trace [schedule] Recalculate from 2026/05/04 00:00:00 to 2026/05/05 00:00:00\n"));
    EXPECT_EQ(tagEngine.take(), Calls{});

    engine.unload();
    EXPECT_EQ(engine.tagSetState(0).appliedTag, -1);
    EXPECT_EQ(engine.tagSetState(0).defaultTag, -1);
    EXPECT_TRUE(engine.tagSetState(0).activeEvents.empty());
    EXPECT_TRUE(engine.windowStart().isValid());

    // A moment that names no time of day is not placed.
    engine.advance(QDate(), 0, 1);
    engine.advance(day, -1, 1);
    engine.advance(day, 24 * 3600 * 1000, 1);
    EXPECT_EQ(engine.lastTime(), QDateTime(day, QTime(9, 40), Qt::UTC));
}

// Open-ended tag events stay in force until the next event on the same tag,
// also when the last one began the day before.
TEST_F(ScheduleEngineTest, OpenEndedTagEventsRunUntilTheNextOne)
{
    addTagSet<DayNightTagSet>(0, {10, 11, 12});
    addOpenEndedTagEvent(0, 11, QTime(8, 0));
    addTagEvent(1, 12, QTime(12, 0), 3600);
    engine.load();

    at(7);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
    at(12, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 12"});
    at(13, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
    at(23, 59);
    EXPECT_EQ(tagEngine.take(), Calls{});
}

// A new limit on how long the tag set's tags hold shortens the open-ended
// occurrence already in force: the default tag returns at the next moment.
TEST_F(ScheduleEngineTest, ALimitChangeCutsTheOpenEndedOccurrenceInForce)
{
    addTagSet<DayNightTagSet>(0, {10, 11});
    addOpenEndedTagEvent(0, 11, QTime(8, 0));
    engine.load();
    at(9, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});

    ArchiveChanges<TagSet> sets(1);
    sets[0].id = 0;
    sets[0].before = Archive::getObject<TagSet>(0, db);
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(0, db)->timeout = 3600;
        edit.commit();
    }
    sets[0].now = Archive::getObject<TagSet>(0, db);
    lines.take();
    engine.onTagSetsChanged(sets);
    EXPECT_TRUE(LineCapture::has(
        lines.take(), "trace [schedule] Recalculate from 2026/05/04 00:00:00 to 2026/05/05 00:00:00\n"));
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(9, 31);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 10"});
}

// An occurrence moved to the day before its own plays there: the day played
// lies before the date the series keeps it under.
TEST_F(ScheduleEngineTest, AnOccurrenceMovedToAnEarlierDayPlaysThere)
{
    addScene(5, 2);
    const Archive::ObjectId id =
        addEvent(0, Lumek::SchedulingEvent::SCENE_ARRAY, 5, day.addDays(-7), QTime(22, 0), 3600, true);
    {
        Archive::EditTransaction edit(db);
        auto event = Archive::editObject<Lumek::SchedulingEvent>(id, db);
        Scheduling::Extent moved = event->extentOnDate(day.addDays(1));
        moved.startDate = day;
        moved.startTime = QTime(20, 0);
        event->exceptions[day.addDays(1)] = moved;
        edit.commit();
    }
    engine.load();
    at(20, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"start scene 5"});
    at(21, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"release scene 5"});
    at(22, 30);
    EXPECT_EQ(tagEngine.take(), Calls{"start scene 5"});
    at(22, 30, 0, day.addDays(1));
    EXPECT_EQ(tagEngine.take(), Calls{"release scene 5"}) << "the next day's own occurrence was moved away";
}

// Local times are naive: a day with a change of the clocks runs on wall time,
// and sun times follow the site's zone rules.
TEST_F(ScheduleEngineTest, ClockChangeDayRunsOnWallTime)
{
    ScopedEnvironment berlin("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const QDate change(2026, 3, 29);
    LocationData site;
    site.latitude.hemisphere = 0;
    site.latitude.degrees = 52;
    site.longitude.hemisphere = 0;
    site.longitude.degrees = 13;
    site.utcOffsetMinutes = 60;
    site.dstStart.month = 3;
    site.dstStart.timeReference = 2;
    site.dstStart.minuteOfDay = 60;
    site.dstEnd.month = 10;
    site.dstEnd.timeReference = 2;
    site.dstEnd.minuteOfDay = 60;
    calculator.setLocation(site);

    addTagSet<DayNightTagSet>(0, {10, 11});
    addEvent(0, 47, 11, change, QTime(1, 0), 3 * 3600);
    auto *dusk = new Lumek::SchedulingEvent;
    dusk->extent.startDate = change.addDays(-5);
    dusk->extent.setStartAstroTime(Scheduling::makeAstroTime(Scheduling::astroTypeToTag(Scheduling::AstroType::Sunset), 0));
    dusk->extent.setDuration(1800);
    dusk->recurrence.setDaily(1);
    dusk->targetArray = 48;
    dusk->targetId = 2;
    add(Lumek::SchedulingEvent::ARRAY_ID, dusk, 1);
    addScene(2, 0);
    engine.load();

    // 02:30 does not exist on the local clock that day; the schedule still places it.
    at(2, 30, 0, change);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 11"});
    at(3, 59, 59, change);
    EXPECT_EQ(tagEngine.take(), Calls{});
    at(4, 0, 0, change);
    EXPECT_EQ(tagEngine.take(), Calls{"activate tag 10"});

    auto sunsetOf = [&](const QDate &date) {
        at(0, 0, 1, date);
        for (const ScheduleEntry &entry : engine.queue())
            if (entry.targetArray == 48 && entry.isStart && entry.time.date() == date)
                return entry.time;
        return QDateTime();
    };
    const QDateTime before = sunsetOf(change.addDays(-1));
    const QDateTime after = sunsetOf(change);
    ASSERT_TRUE(before.isValid());
    ASSERT_TRUE(after.isValid());
    // Berlin's sunset moves about two minutes a day at the equinox, plus the hour.
    EXPECT_NEAR(double(before.time().secsTo(after.time())), 3600.0 + 120.0, 90.0);
    EXPECT_GT(before.time(), QTime(18, 0));
    EXPECT_LT(before.time(), QTime(19, 0));
}

// The schedule inside the running engine: the schedule clock command moves it
// on at the engine clock, and the project load hands it the default tags.
class ScheduleEngineInEngine : public PlaybackTest::EngineProject
{
protected:
    void TearDown() override
    {
        // The schedule engine holds the tag engine: it goes first.
        engine().setScheduleEngine(nullptr);
        engine().setTagEngine(nullptr);
        PlaybackTest::EngineProject::TearDown();
    }
    ScopedEnvironment zone{"TZ", "UTC"};
};

TEST_F(ScheduleEngineInEngine, ScheduleClockCommandAdvancesTheSchedule)
{
    auto *set = new DayNightTagSet;
    set->tagIds = {10, 11};
    add(TagSet::ARRAY_ID, set, 0);
    auto *event = new Lumek::SchedulingEvent;
    event->extent.startDate = day;
    event->extent.startTime = QTime(9, 0);
    event->extent.setDuration(3600);
    event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
    event->targetId = 11;
    add(Lumek::SchedulingEvent::ARRAY_ID, event, 0);

    auto tags = std::make_unique<RecordingTagEngine>();
    RecordingTagEngine *tagEngine = tags.get();
    tagEngine->tagSets = {{10, 0}, {11, 0}};
    engine().setTagEngine(std::move(tags));
    auto schedule = std::make_unique<ScheduleEngine>(tagEngine, engine().astronomicalCalculator());
    const ScheduleEngine *scheduleEngine = schedule.get();
    engine().setScheduleEngine(std::move(schedule));
    load();
    EXPECT_EQ(scheduleEngine->tagSetState(0).appliedTag, 10);

    PlaybackAPI::setScheduleClock(QDateTime(day, QTime(9, 30)));
    EXPECT_EQ(tagEngine->take(), Calls{});
    runTo(300);
    EXPECT_EQ(tagEngine->take(), Calls{"activate tag 11"});
    EXPECT_EQ(tagEngine->lastRequestTime, engine().clock());
    EXPECT_EQ(scheduleEngine->lastTime(), QDateTime(day, QTime(9, 30), Qt::UTC));

    PlaybackAPI::setScheduleClock(QDateTime(day, QTime(10, 0)));
    runTo(360);
    EXPECT_EQ(tagEngine->take(), Calls{"activate tag 10"});
}

} // namespace
