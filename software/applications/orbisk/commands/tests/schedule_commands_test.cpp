/*
 * Checks the commands that edit scheduled events: moving, resizing and deleting occurrences,
 * setting properties, recurrence, exceptions and the target object. A typical test adds an event
 * in a committed edit, runs a command through a round trip on the undo stack, then reads the event
 * back. After a round trip the command stands applied, so the assertions see its result and a
 * following undo takes it away. Overrides are keyed by the date the series gives an occurrence,
 * which is why many tests compare those keys. The last test compares whole lists of occurrences
 * with a table computed outside the program.
 */
#include "orbisk/commands/operations/schedule_operations.h"
#include "orbisk/commands/schedule_commands.h"

#include "lx_gui/tests/command_round_trip.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tests/command_test_support.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

using Archive::ObjectId;
using Lumek::SchedulingEvent;
using OperationsTestSupport::CommandDatabase;
using Scheduling::DateRange;
using Scheduling::EventEndType;
using Scheduling::Extent;

namespace ScheduleCommandsTest {

constexpr ObjectId noId = Archive::INVALID_OBJECT;

// Takes ISO text such as 2027-03-01. Text that does not parse gives an invalid QDate and not an
// error.
QDate day(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}
// The UTC spec keeps the hour as written: a local 01:30 on the night of a clock change could be
// shifted by Qt, while this one stays 01:30 in either test zone.
QDateTime at(const char *date, const char *time)
{
    return QDateTime(day(date), QTime::fromString(QString::fromLatin1(time), Qt::ISODate), Qt::UTC);
}

// Naive wall times must not depend on the zone of the machine.
class ZoneSetting
{
public:
    explicit ZoneSetting(const char *zone)
    {
        const char *old = std::getenv("TZ");
        // An unset variable and an empty one are different states, so a flag records which it was.
        // The value is copied before setenv, because setenv may invalidate the pointer that getenv
        // returned.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library caches the zone, so a change of TZ is made known to it here and again
        // after the old value is put back.
        tzset();
    }
    ~ZoneSetting()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// The parameter is the name of a time zone. Tests of this suite run once under UTC and once under
// Europe/London, and must give the same wall times in both.
class ScheduleCommands : public CommandDatabase, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        // The zone is set before the database is opened and restored after it is closed, so all
        // the work on the project happens under one zone.
        zone = std::make_unique<ZoneSetting>(GetParam());
        CommandDatabase::SetUp();
        committed([&] {
            // A position in London. The astronomical calculator reads its location from these
            // properties, and the sunrise test depends on it.
            auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
            properties->location.latitude = GeoCoord::fromDegrees(51.5);
            properties->location.longitude = GeoCoord::fromDegrees(-0.1);
        });
    }
    void TearDown() override
    {
        CommandDatabase::TearDown();
        zone.reset();
    }

    // An hour from 10:00 on the date, repeating as the setup makes it.
    ObjectId addEvent(const char *start, const std::function<void(SchedulingEvent &)> &setup = {})
    {
        auto *event = new SchedulingEvent;
        event->extent.startDate = day(start);
        event->extent.setStartTime(QTime(10, 0));
        event->extent.setDuration(3600);
        // Each event points at tag 5 unless its setup says otherwise. The usage tests look the
        // event up under that number, and the index is built after the commit so that the lookup
        // finds it.
        event->targetArray = SchedulingEvent::TAG_ARRAY;
        event->targetId = 5;
        // The setup runs last, so it can replace any of the defaults above, and before the event
        // enters the database, so its changes are no undo step.
        if (setup)
            setup(*event);
        ObjectId id = 0;
        committed([&] { id = addObject(SchedulingEvent::ARRAY_ID, event); });
        buildIndex();
        return id;
    }
    // days is a bit mask that starts at Monday: 0x01 is Monday, 0x04 Wednesday, and 0x01 | 0x04
    // both. A count of zero or less makes a series without an end.
    static void weekly(SchedulingEvent &event, quint8 days, qint32 count = -1)
    {
        event.recurrence.setWeekly(days);
        if (count > 0)
            event.recurrenceEnd.setCount(count);
        else
            event.recurrenceEnd.setNever();
    }
    // The result is null once the event has been removed; the deletion test relies on that to see
    // whether the event exists.
    Archive::ConstObjectPtr<SchedulingEvent> event(ObjectId id) const
    {
        return Archive::getObject<SchedulingEvent>(id, db);
    }
    // The dates are the keys of the overrides, that is, the days the series gives. An occurrence
    // moved from 8 to 9 March is still listed under 8 March.
    std::vector<QDate> overrideDates(ObjectId id) const
    {
        std::vector<QDate> dates;
        for (const auto &entry : event(id)->exceptions)
            dates.push_back(entry.first);
        return dates;
    }
    void addOverrides(ObjectId id, std::initializer_list<const char *> dates)
    {
        committed([&] {
            auto edited = Archive::editObject<SchedulingEvent>(id, db);
            // occurrenceExtent makes the override when the date has none yet. The 18:00 start
            // differs from the 10:00 of the series, so each override holds a real change.
            for (const char *date : dates)
                edited->occurrenceExtent(day(date)).setStartTime(QTime(18, 0));
        });
    }
    // Computes the dates from the stored event on each call, so the result shows the state after
    // the latest run or undo.
    QList<QDate> occurrences(ObjectId id) const
    {
        AstronomicalEventCalculator calculator;
        calculator.setLocationFromProject(0);
        return Scheduling::OccurrenceQuery(*event(id), calculator).allOccurrenceDates();
    }
    // Hands the command over to the stack. The result tells whether it was accepted: false means
    // that the command refused to run.
    template <class Command> bool push(std::unique_ptr<Command> command)
    {
        return CommandTestSupport::push(stack, std::move(command));
    }

    std::unique_ptr<ZoneSetting> zone;
};

// This Monday matches weekday bit 0x01, so a weekly Monday series that starts here falls on 1, 8,
// 15, 22 and 29 March.
const QDate monday = QDate(2027, 3, 1);

TEST_P(ScheduleCommands, TheCalculatorTakesTheProjectsLocation)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    ASSERT_TRUE(calculator.hasLocation());
    const QDateTime sunrise = calculator.sunrise(at("2027-06-21", "12:00"));
    ASSERT_TRUE(sunrise.isValid());
    EXPECT_EQ(sunrise.date(), day("2027-06-21"));
    // Midsummer sunrise in London is at about 03:43 UTC, or 04:43 by summer time. The bound of
    // 07:00 leaves room for both zones and still fails for a result from the wrong part of the
    // day.
    EXPECT_LT(sunrise.time(), QTime(7, 0));
}

TEST_P(ScheduleCommands, MovingAnOccurrenceOverridesItUnderTheSeriesDate)
{
    const ObjectId id = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01); });
    const Extent series = event(id)->extent;
    // The last argument is the series date, which identifies the occurrence. The first is the time
    // it currently starts, and the two differ once an occurrence has been moved.
    Scheduling::EventInstance instance(at("2027-03-08", "10:00"), 3600, id, day("2027-03-08"));
    const auto trip = roundTrip(std::make_unique<MoveScheduledEventInstanceCommand>(instance, at("2027-03-09", "12:30")));
    expectExactRoundTrip(trip);
    EXPECT_EQ(event(id)->extent, series);
    // The override stays under 8 March although the occurrence now starts on the 9th. Keyed by the
    // new date, it would no longer replace the Monday it came from. The length is kept, so it runs
    // from 12:30 to 13:30.
    ASSERT_EQ(overrideDates(id), std::vector<QDate>{day("2027-03-08")});
    const Extent &moved = event(id)->exceptions.at(day("2027-03-08"));
    EXPECT_EQ(moved.startDate, day("2027-03-09"));
    EXPECT_EQ(moved.getStartTime(), QTime(12, 30));
    EXPECT_EQ(moved.getDuration(), 3600);
    EXPECT_EQ(stack.text(0), "Move Event instance");
}

TEST_P(ScheduleCommands, MovingAOneOffEventMovesTheSeriesAcrossTheClockChange)
{
    // 01:30 on the last Sunday of March does not exist in London: the wall
    // time is kept all the same.
    const ObjectId dated = addEvent("2027-03-27", [](SchedulingEvent &e) {
        e.extent.setStartTime(QTime(1, 30));
        e.extent.setEndDateTime(at("2027-03-28", "03:00"));
    });
    // This event starts at 10:00 although the instance below says 01:30. It still ends up at
    // 01:30, because the new start is taken from the target time and not added as a difference to
    // the old one.
    const ObjectId open = addEvent("2027-03-27", [](SchedulingEvent &e) { e.extent.endType = EventEndType::None; });
    for (const ObjectId id : {dated, open}) {
        Scheduling::EventInstance instance(at("2027-03-27", "01:30"), 0, id, day("2027-03-27"));
        expectExactRoundTrip(
            roundTrip(std::make_unique<MoveScheduledEventInstanceCommand>(instance, at("2027-03-28", "01:30"))));
        // An event that does not repeat has no series to protect, so the move changes its own
        // extent and leaves no override behind.
        EXPECT_TRUE(event(id)->exceptions.empty());
        EXPECT_EQ(event(id)->extent.startDate, day("2027-03-28"));
        EXPECT_EQ(event(id)->extent.getStartTime(), QTime(1, 30));
    }
    EXPECT_EQ(event(dated)->extent.getEndType(), EventEndType::Duration);
    // From 01:30 on the 27th to 03:00 on the 28th is 25 and a half hours by the wall clock, or
    // 91800 seconds. The hour London skips that night is not taken off, and the end comes back as
    // a duration in place of a date and time.
    EXPECT_EQ(event(dated)->extent.getDuration(), 25 * 3600 + 1800);
    EXPECT_EQ(event(open)->extent.getEndType(), EventEndType::None);
    // An invalid target time is refused at the push, so no step is added to the stack.
    EXPECT_FALSE(push(std::make_unique<MoveScheduledEventInstanceCommand>(
        Scheduling::EventInstance(at("2027-03-27", "01:30"), 0, dated), QDateTime())));
}

TEST_P(ScheduleCommands, AnOccurrencesStartKeepsItsEndAndANewEndIsADateTime)
{
    const ObjectId once = addEvent("2027-05-01", [](SchedulingEvent &e) { e.extent.setDuration(7200); });
    const ObjectId repeating = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01); });

    expectExactRoundTrip(roundTrip(std::make_unique<SetEventInstanceStartCommand>(
        Scheduling::EventInstance(at("2027-05-01", "10:00"), 7200, once, day("2027-05-01")), at("2027-05-01", "11:00"))));
    EXPECT_EQ(event(once)->extent.getStartTime(), QTime(11, 0));
    // The event ran from 10:00 to 12:00. Starting at 11:00 with the end fixed cuts 7200 seconds to
    // 3600, whereas a move would have kept the 7200.
    EXPECT_EQ(event(once)->extent.getDuration(), 3600) << "the end stays at 12:00";
    EXPECT_EQ(stack.text(0), "Set event instance start");

    expectExactRoundTrip(roundTrip(std::make_unique<SetEventInstanceEndCommand>(
        Scheduling::EventInstance(at("2027-03-15", "10:00"), 3600, repeating, day("2027-03-15")),
        at("2027-03-16", "01:00"))));
    // The new end lies past midnight, so it is stored as the date and time of 16 March, 01:00. It
    // goes into the override of the 15th, and the series keeps its duration.
    const Extent &changed = event(repeating)->exceptions.at(day("2027-03-15"));
    EXPECT_EQ(changed.getEndType(), EventEndType::DateTime);
    EXPECT_EQ(changed.getEndDate(), day("2027-03-16"));
    EXPECT_EQ(changed.getEndTime(), QTime(1, 0));
    EXPECT_EQ(event(repeating)->extent.getEndType(), EventEndType::Duration);
    EXPECT_EQ(stack.text(1), "Set event instance end");
    // Neither a start nor a series date is valid here, so there is no occurrence to edit and the
    // push fails.
    EXPECT_FALSE(push(std::make_unique<SetEventInstanceEndCommand>(
        Scheduling::EventInstance(QDateTime(), 0, repeating, QDate()), at("2027-03-16", "01:00"))));
}

TEST_P(ScheduleCommands, PropertyCreatorsCarryTheirFlagsAndTexts)
{
    using namespace LumekOperations;
    // The commands below are built and inspected but not run, so event 1 need not exist in the
    // project.
    const Scheduling::AstroTime sunset{Scheduling::AstroType::Sunset, 600};
    const QDate d = day("2027-04-01");
    const QTime t(20, 0);
    const struct
    {
        LumekOperations::PropertyCommand series, occurrence;
        // Combined edits carry the bits of their parts: end date 0x40 and end time 0x80 give 0xC0,
        // and end date with astronomical time 0x100 gives 0x140.
        quint32 flags;
        const char *text;
    } cases[] = {
        {setEventStartDate(1, d), setEventStartDate(1, monday, d), 0x4, "Set event start date"},
        {setEventStartTime(1, t), setEventStartTime(1, monday, t), 0x8, "Set event start time"},
        {setEventStartAstroTime(1, sunset), setEventStartAstroTime(1, monday, sunset), 0x10,
         "Set event start astronomical time"},
        {setEventEndTypeAuto(1), setEventEndTypeAuto(1, monday), 0x20, "Set event end type to auto"},
        {setEventEndDate(1, d), setEventEndDate(1, monday, d), 0x40, "Set event end date"},
        {setEventEndTime(1, t), setEventEndTime(1, monday, t), 0x80, "Set event end time"},
        {setEventEndDateAndTime(1, d, t), setEventEndDateAndTime(1, monday, d, t), 0xC0, "Set event end date and time"},
        {setEventEndAstroTime(1, sunset), setEventEndAstroTime(1, monday, sunset), 0x100,
         "Set event end astronomical time"},
        {setEventEndDateAndAstroTime(1, d, sunset), setEventEndDateAndAstroTime(1, monday, d, sunset), 0x140,
         "Set event end date and astronomical time"},
        {setEventDuration(1, 90), setEventDuration(1, monday, 90), 0x200, "Set event duration"},
        {setEventRecurrenceForever(1), nullptr, 0x8000, "Set event recurrence end type to forever"},
        {setEventRecurrenceEndDate(1, d), nullptr, 0x10000, "Set event recurrence end date"},
        {setEventOccurrenceCount(1, 3), nullptr, 0x20000, "Set event number of occurrences"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.series->flags(), c.flags);
        EXPECT_EQ(c.series->text(), c.text);
        EXPECT_FALSE(c.series->occurrenceDate().isValid());
        // The recurrence creators have no occurrence form, since an end of the repetition belongs
        // to the whole series; their entries are null and are skipped here.
        if (c.occurrence) {
            EXPECT_EQ(c.occurrence->flags(), c.flags);
            EXPECT_EQ(c.occurrence->text(), c.text);
            EXPECT_EQ(c.occurrence->occurrenceDate(), monday);
        }
    }
    EXPECT_FALSE(setEventStartTime(noId, t)->canExecute());
    EXPECT_FALSE(SetEventPropertyCommand(1).canExecute()) << "no flags";
}

TEST_P(ScheduleCommands, PropertyChangesRunInBitOrderAndPruneOverrides)
{
    using namespace LumekOperations;
    const ObjectId id = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01); });
    // Three overrides on later Mondays, one week apart, so each cut below shows exactly on which
    // side of its limit an override falls.
    addOverrides(id, {"2027-03-08", "2027-03-15", "2027-03-22"});

    // The end date first makes an end at midnight, then the time lands on it.
    expectExactRoundTrip(roundTrip(setEventEndDateAndTime(id, day("2027-03-22"), day("2027-03-23"), QTime(2, 0))));
    const Extent &occurrence = event(id)->exceptions.at(day("2027-03-22"));
    EXPECT_EQ(occurrence.getEndType(), EventEndType::DateTime);
    EXPECT_EQ(occurrence.getEndDate(), day("2027-03-23"));
    EXPECT_EQ(occurrence.getEndTime(), QTime(2, 0));
    EXPECT_EQ(event(id)->extent.getEndType(), EventEndType::Duration);

    const Scheduling::AstroTime dusk{Scheduling::AstroType::CivilDusk, 0};
    // With no occurrence date this form edits the series itself, so 1 March is the end date here
    // and the result is read from the event's own extent.
    expectExactRoundTrip(roundTrip(setEventEndDateAndAstroTime(id, day("2027-03-01"), dusk)));
    EXPECT_EQ(event(id)->extent.getEndType(), EventEndType::Astronomical);
    EXPECT_EQ(event(id)->extent.getEndAstroTime(), dusk);
    EXPECT_EQ(event(id)->extent.endDate, day("2027-03-01"));

    expectExactRoundTrip(roundTrip(setEventStartDate(id, day("2027-03-15"))));
    // The override of 8 March lies before the new start and goes; the one on the start date itself
    // stays. The undo brings the 8th back, so the next case starts from three overrides again.
    EXPECT_EQ(overrideDates(id), (std::vector<QDate>{day("2027-03-15"), day("2027-03-22")}));
    stack.undo();
    expectExactRoundTrip(roundTrip(setEventRecurrenceEndDate(id, day("2027-03-15"))));
    EXPECT_EQ(event(id)->recurrenceEnd.getEndDate(), day("2027-03-15"));
    // The end date is inclusive: the override on 15 March stays and the one on the 22nd goes.
    EXPECT_EQ(overrideDates(id), (std::vector<QDate>{day("2027-03-08"), day("2027-03-15")}));
    stack.undo();
    expectExactRoundTrip(roundTrip(setEventOccurrenceCount(id, 2)));
    EXPECT_EQ(event(id)->recurrenceEnd.getCount(), 2);
    // Two occurrences are 1 and 8 March, so the overrides of the 15th and 22nd have nothing left
    // to replace.
    EXPECT_EQ(overrideDates(id), std::vector<QDate>{day("2027-03-08")});
    stack.undo();
    // Ten Mondays reach to 3 May and cover all three overrides. The finite count gives the next
    // command a real end to replace.
    ASSERT_TRUE(push(setEventOccurrenceCount(id, 10)));
    expectExactRoundTrip(roundTrip(setEventRecurrenceForever(id)));
    EXPECT_EQ(event(id)->recurrenceEnd.kind, Scheduling::RecurrenceEnd::Never);
    EXPECT_EQ(overrideDates(id).size(), 3u) << "an end that never comes removes no override";
}

TEST_P(ScheduleCommands, PropertyEditsMergeOnlyForTheSameEventAndFlags)
{
    using namespace LumekOperations;
    const ObjectId a = addEvent("2027-03-01");
    const ObjectId b = addEvent("2027-03-02");
    // Two edits of the start time of one event become a single step, with the later value, 12:00,
    // as its result.
    expectMergedRoundTrip(setEventStartTime(a, QTime(11, 0)), setEventStartTime(a, QTime(12, 0)));
    EXPECT_EQ(event(a)->extent.getStartTime(), QTime(12, 0));

    // Another event's edit, or another occurrence's, stays a step of its
    // own, so that each undo reverts one.
    const int steps = stack.count();
    ASSERT_TRUE(push(setEventStartTime(b, QTime(14, 0))));
    ASSERT_TRUE(push(setEventStartTime(a, QTime(13, 0))));
    ASSERT_TRUE(push(setEventDuration(b, 60)));
    // The same event and the same flag as the edit before, but for one occurrence. The occurrence
    // date keeps the two apart, which gives the fourth new step.
    ASSERT_TRUE(push(setEventDuration(b, day("2027-03-02"), 120)));
    EXPECT_EQ(stack.count(), steps + 4);
    stack.undo();
    stack.undo();
    // Three undos take back the 120 seconds, the 60 seconds and the 13:00 of event a. Had two
    // neighbours merged, the third would have reached the 14:00 of event b too.
    stack.undo();
    EXPECT_EQ(event(a)->extent.getStartTime(), QTime(12, 0));
    EXPECT_EQ(event(b)->extent.getStartTime(), QTime(14, 0));
    stack.undo();
    EXPECT_EQ(event(b)->extent.getStartTime(), QTime(10, 0));
}

TEST_P(ScheduleCommands, DeletingAnOccurrenceSplitsTheSeriesByCase)
{
    using namespace LumekOperations;
    const ObjectId once = addEvent("2027-03-01");
    // Removing the sole occurrence of a one-off event would leave an empty event, so the factory
    // returns the command that removes the event itself.
    auto removal = makeDeleteOccurrenceCommand(once, monday);
    EXPECT_EQ(removal->text(), "Remove scheduled event");
    ASSERT_TRUE(UsageTracker::eventsForTag(5, db).testBit(once));
    expectExactRoundTrip(roundTrip(std::move(removal)));
    EXPECT_FALSE(event(once));
    // The usage entry of tag 5 has to go with the event and return on undo, or a lookup by tag
    // would name an event that is not there.
    EXPECT_FALSE(UsageTracker::eventsForTag(5, db).testBit(once));
    stack.undo();
    EXPECT_TRUE(event(once));
    EXPECT_TRUE(UsageTracker::eventsForTag(5, db).testBit(once));

    // A count: the start moves to the second occurrence and the last stays.
    const ObjectId counted = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01, 4); });
    auto first = makeDeleteOccurrenceCommand(counted, monday);
    EXPECT_NE(dynamic_cast<DeleteFirstInstanceCommand *>(first.get()), nullptr);
    EXPECT_EQ(first->text(), "Delete event instance");
    expectExactRoundTrip(roundTrip(std::move(first)));
    EXPECT_EQ(event(counted)->extent.startDate, day("2027-03-08"));
    // The series was 1, 8, 15 and 22 March. With the start on the 8th the count must drop from 4
    // to 3; left at 4, it would add an occurrence on 29 March.
    EXPECT_EQ(event(counted)->recurrenceEnd.getCount(), 3);
    EXPECT_EQ(occurrences(counted).last(), day("2027-03-22"));

    auto middle = makeDeleteOccurrenceCommand(counted, day("2027-03-15"));
    EXPECT_EQ(middle->text(), "Add schedule exception");
    expectExactRoundTrip(roundTrip(std::move(middle)));
    // An occurrence in the middle cannot be cut off by moving an end, so its day becomes an
    // excluded range that starts and ends on 15 March.
    EXPECT_EQ(event(counted)->excludedRanges, (std::set<DateRange>{{day("2027-03-15"), day("2027-03-15")}}));
    stack.undo();
    EXPECT_TRUE(event(counted)->excludedRanges.empty());
    stack.redo();

    // A start on a day the rule does not give is the first occurrence too.
    const ObjectId offRule = addEvent("2027-03-02", [](SchedulingEvent &e) { weekly(e, 0x01, 2); });
    expectExactRoundTrip(roundTrip(makeDeleteOccurrenceCommand(offRule, day("2027-03-02"))));
    EXPECT_EQ(event(offRule)->extent.startDate, day("2027-03-08"));
}

TEST_P(ScheduleCommands, DeletingTheFutureEndsTheRepetitionTheDayBefore)
{
    using namespace LumekOperations;
    const ObjectId id = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01); });
    addOverrides(id, {"2027-03-08", "2027-03-15"});
    auto future = makeDeleteFutureOccurrencesCommand(id, day("2027-03-15"));
    EXPECT_EQ(future->text(), "Delete this and all future event instances");
    expectExactRoundTrip(roundTrip(std::move(future)));
    EXPECT_EQ(event(id)->recurrenceEnd.kind, Scheduling::RecurrenceEnd::OnDate);
    // The last day allowed is 14 March, one before the chosen occurrence, since the end date is
    // inclusive. The override of the 15th goes with the dates that are cut.
    EXPECT_EQ(event(id)->recurrenceEnd.endDate, day("2027-03-14"));
    EXPECT_EQ(overrideDates(id), std::vector<QDate>{day("2027-03-08")});

    // A cut at the start date or before it would leave no occurrence, so the whole event is
    // removed instead. The commands are just inspected here, which lets both dates use the same
    // event.
    for (const char *date : {"2027-03-01", "2027-02-01"}) {
        auto all = makeDeleteFutureOccurrencesCommand(id, day(date));
        EXPECT_EQ(all->text(), "Remove scheduled event");
        EXPECT_NE(dynamic_cast<RemoveScheduledEventCommand *>(all.get()), nullptr);
    }
}

using ScheduleCommandsDeathTest = ScheduleCommands;

// Each statement runs in a child process that is expected to abort, so the project of this process
// is left as it was. The expected text is a regular expression, hence the escaped brackets.
TEST_P(ScheduleCommandsDeathTest, InvariantsEndTheProcess)
{
    EXPECT_DEATH(LumekOperations::makeDeleteOccurrenceCommand(99, monday), "Assert: 'oEvent' is FALSE");
    SchedulingEvent once;
    once.extent.startDate = monday;
    AstronomicalEventCalculator calculator;
    // The function needs the first occurrence and the one after it as the new start. An event that
    // does not repeat yields fewer than two, which breaks the asserted size.
    EXPECT_DEATH(LumekOperations::deleteFirstOccurrence(once, calculator),
                 "Assert: 'instances.size\\(\\) == 2' is FALSE");
}

TEST_P(ScheduleCommands, RecurrenceChangesPruneOverridesAndUndoBringsThemBack)
{
    Scheduling::Recurrence mondays;
    mondays.setWeekly(0x01);
    Scheduling::Recurrence daily;
    daily.setDaily(1);
    const ObjectId id = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01 | 0x04); });
    addOverrides(id, {"2027-03-03", "2027-03-08", "2027-03-10"});

    auto toMondays = std::make_unique<SetEventRecurrenceCommand>(id, mondays);
    EXPECT_EQ(toMondays->text(), "Set event weekly recurrence");
    const auto trip = roundTrip(std::move(toMondays));
    expectExactRoundTrip(trip);
    // 3 and 10 March are Wednesdays, which the new rule no longer gives. The Monday override fits
    // both the old rule and the new one, so it is kept.
    EXPECT_EQ(overrideDates(id), std::vector<QDate>{day("2027-03-08")});
    stack.undo();
    EXPECT_EQ(overrideDates(id).size(), 3u) << "undo restores the overrides it removed";

    ASSERT_TRUE(push(std::make_unique<SetEventRecurrenceCommand>(id, daily)));
    // Going from weekly to daily clears the overrides even though a daily rule gives all three
    // dates. In the daily case further down, where the kind of rule stays the same, matching dates
    // are kept.
    EXPECT_TRUE(overrideDates(id).empty());
    stack.undo();

    // Counting from 1 March, the overrides of the first case lie 2, 4 and 6 days on, and of these
    // 3 divides just 6, so 7 March stays. In the case of the Mondays, 12 April is the second and
    // 26 April the last of its month, so the latter is kept; so is 1 March, the start date itself.
    const struct
    {
        const char *name;
        std::function<void(Scheduling::Recurrence &)> from, to;
        std::initializer_list<const char *> overrides;
        std::vector<QDate> kept;
    } cases[] = {
        {"daily every 2 to every 3", [](auto &r) { r.setDaily(2); }, [](auto &r) { r.setDaily(3); },
         {"2027-03-03", "2027-03-05", "2027-03-07"}, {day("2027-03-07")}},
        {"daily interval 0 divides nothing", [](auto &r) { r.setDaily(2); }, [](auto &r) { r.setDaily(0); },
         {"2027-03-03", "2027-03-05"}, {day("2027-03-03"), day("2027-03-05")}},
        {"second Mondays to last Mondays", [](auto &r) { r.setMonthlyByDay(0x01, 0x02); },
         [](auto &r) { r.setMonthlyByDay(0x01, 0x10); }, {"2027-03-01", "2027-04-12", "2027-04-26"},
         {day("2027-03-01"), day("2027-04-26")}},
        {"monthly by date", [](auto &r) { r.setMonthlyByDate(1); }, [](auto &r) { r.setMonthlyByDate(2); },
         {"2027-02-20", "2027-03-01", "2027-04-01"}, {day("2027-02-20"), day("2027-03-01")}},
        {"yearly", [](auto &r) { r.setType(Scheduling::RecurrenceType::Yearly); },
         [](auto &r) { r.setType(Scheduling::RecurrenceType::Yearly); }, {"2027-03-01", "2028-03-01"},
         {day("2027-03-01")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId changed = addEvent("2027-03-01", [&](SchedulingEvent &e) { c.from(e.recurrence); });
        addOverrides(changed, c.overrides);
        // The new rule is built on a fresh object and not on the event's own, so the comparison at
        // the end shows that the whole rule was replaced.
        Scheduling::Recurrence next;
        c.to(next);
        expectExactRoundTrip(roundTrip(std::make_unique<SetEventRecurrenceCommand>(changed, next)));
        EXPECT_EQ(overrideDates(changed), c.kept);
        EXPECT_EQ(event(changed)->recurrence, next);
    }
}

TEST_P(ScheduleCommands, RecurrenceTextsAndTheMissingEndDate)
{
    const struct
    {
        Scheduling::RecurrenceType type;
        const char *text;
    } texts[] = {
        {Scheduling::RecurrenceType::Daily, "Set event daily recurrence"},
        {Scheduling::RecurrenceType::Weekly, "Set event weekly recurrence"},
        {Scheduling::RecurrenceType::MonthlyByDay, "Set event monthly recurrence"},
        {Scheduling::RecurrenceType::MonthlyByDate, "Set event monthly recurrence"},
        {Scheduling::RecurrenceType::Yearly, "Set event annual recurrence"},
        {Scheduling::RecurrenceType::Once, "Set event not to recur"},
    };
    for (const auto &t : texts) {
        Scheduling::Recurrence recurrence;
        recurrence.setType(t.type);
        // The text depends on the type of the rule alone, and both monthly forms share one. The
        // command is not run, so no event is needed.
        EXPECT_EQ(SetEventRecurrenceCommand(1, recurrence).text(), t.text);
    }

    // The repetition is said to end on a date, but the date is invalid. Setting a rule fills it in
    // with the day after the start, 2 March, so the series has a usable end.
    const ObjectId id = addEvent("2027-03-01", [](SchedulingEvent &e) {
        e.recurrenceEnd.kind = Scheduling::RecurrenceEnd::OnDate;
        e.recurrenceEnd.endDate = QDate();
    });
    Scheduling::Recurrence weeklyRule;
    weeklyRule.setWeekly(0x01);
    expectExactRoundTrip(roundTrip(std::make_unique<SetEventRecurrenceCommand>(id, weeklyRule)));
    EXPECT_EQ(event(id)->recurrenceEnd.getEndDate(), day("2027-03-02"));
}

TEST_P(ScheduleCommands, ExceptionRunsReverseOnlyWhatTheyChanged)
{
    const DateRange held{day("2027-03-08"), day("2027-03-08")};
    const DateRange added{day("2027-03-15"), day("2027-03-22")};
    const DateRange absent{day("2027-04-05"), day("2027-04-05")};
    const ObjectId id = addEvent("2027-03-01", [&](SchedulingEvent &e) {
        weekly(e, 0x01);
        e.addExcludedRange(held);
    });
    auto add = std::make_unique<AddOrRemoveExceptionsCommand>(id, QList<DateRange>{held, added}, true);
    EXPECT_EQ(add->text(), "Add schedule exception");
    expectExactRoundTrip(roundTrip(std::move(add)));
    // One of the two ranges was already excluded, so the command must remember that it added just
    // the other. An undo that removed both would lose an exception made earlier.
    EXPECT_EQ(event(id)->excludedRanges, (std::set<DateRange>{held, added}));
    stack.undo();
    EXPECT_EQ(event(id)->excludedRanges, std::set<DateRange>{held}) << "the older exception stays";
    stack.redo();

    // The second range is not in the event. Removal passes over it, and the undo must put back no
    // more than was really taken out.
    auto remove = std::make_unique<AddOrRemoveExceptionsCommand>(id, QList<DateRange>{added, absent}, false);
    EXPECT_EQ(remove->text(), "Remove schedule exception");
    expectExactRoundTrip(roundTrip(std::move(remove)));
    EXPECT_EQ(event(id)->excludedRanges, std::set<DateRange>{held});
    stack.undo();
    EXPECT_EQ(event(id)->excludedRanges, (std::set<DateRange>{held, added})) << "no range appears from nothing";
    EXPECT_FALSE(AddOrRemoveExceptionsCommand(noId, held, true).canExecute());
}

TEST_P(ScheduleCommands, TheDataObjectMovesItsUsageEntry)
{
    committed([&] {
        auto *scene = new Scene;
        scene->type = Scene::Static;
        // The scene is placed at index 7, so that the target set below refers to an object that
        // exists.
        addObject(Scene::ARRAY_ID, scene, 7);
    });
    const ObjectId id = addEvent("2027-03-01");
    ASSERT_TRUE(UsageTracker::eventsForTag(5, db).testBit(id));
    // The two numbers are the target array and the object in it. Array 48 is recorded as a scene
    // and 47 as a tag; another array, such as 30 further down, gives a command without a text.
    auto toScene = std::make_unique<SetEventDataObjectCommand>(id, 48, 7);
    EXPECT_EQ(toScene->text(), "Set event scene");
    // A swap: the usage records may keep an emptied set where there was
    // none, so the records are compared by what they hold.
    const auto trip = roundTrip(std::move(toScene));
    ASSERT_TRUE(trip.pushed);
    EXPECT_EQ(changedArrays(trip.before.arrays, trip.undone.arrays), std::vector<quint32>{});
    EXPECT_EQ(changedArrays(trip.redone.arrays, trip.redoneAgain.arrays), std::vector<quint32>{});
    // Both sides of the swap are checked: the entry under tag 5 must go and the one under scene 7
    // appear. With a stale entry left, the event would be found under both.
    EXPECT_FALSE(UsageTracker::eventsForTag(5, db).testBit(id));
    EXPECT_TRUE(UsageTracker::eventsOfScene(7, db).testBit(id));
    EXPECT_EQ(event(id)->targetArray, 48u);
    stack.undo();
    EXPECT_TRUE(UsageTracker::eventsForTag(5, db).testBit(id));
    EXPECT_FALSE(UsageTracker::eventsOfScene(7, db).testBit(id));

    EXPECT_EQ(SetEventDataObjectCommand(id, 47, 5).text(), "Set event tag");
    EXPECT_EQ(SetEventDataObjectCommand(id, 30, 5).text(), "");
    EXPECT_FALSE(SetEventDataObjectCommand(id, -1, 5).canExecute());
    EXPECT_FALSE(SetEventDataObjectCommand(id, 47, noId).canExecute());
    EXPECT_FALSE(SetEventDataObjectCommand(noId, 47, 5).canExecute());
}

TEST_P(ScheduleCommands, AnEventGoneAtTheFirstRedoChangesNothing)
{
    const ObjectId gone = 99;
    Scheduling::Recurrence daily;
    daily.setDaily(1);
    CommandTestSupport::EditHookRecorder hooks;
    // The dump is taken once, and the project is compared with it after each command, so a change
    // left by one command shows before the next one is tried.
    const auto before = projectDump();
    std::vector<std::unique_ptr<ArchiveCommand>> commands;
    commands.push_back(std::make_unique<MoveScheduledEventInstanceCommand>(
        Scheduling::EventInstance(at("2027-03-01", "10:00"), 0, gone, monday), at("2027-03-02", "10:00")));
    commands.push_back(std::make_unique<SetEventInstanceStartCommand>(
        Scheduling::EventInstance(at("2027-03-01", "10:00"), 0, gone, monday), at("2027-03-02", "10:00")));
    commands.push_back(std::make_unique<SetEventInstanceEndCommand>(
        Scheduling::EventInstance(at("2027-03-01", "10:00"), 0, gone, monday), at("2027-03-02", "10:00")));
    commands.push_back(std::make_unique<RemoveScheduledEventCommand>(gone));
    commands.push_back(LumekOperations::setEventOccurrenceCount(gone, 3));
    commands.push_back(std::make_unique<SetEventRecurrenceCommand>(gone, daily));
    commands.push_back(std::make_unique<SetEventDataObjectCommand>(gone, 48, 7));
    commands.push_back(std::make_unique<AddOrRemoveExceptionsCommand>(gone, DateRange{monday, monday}, true));
    // This one is left out of the list because it already refuses an event that does not exist.
    // The others accept the push and then have nothing to do.
    EXPECT_FALSE(DeleteFirstInstanceCommand(gone).canExecute());
    for (auto &command : commands) {
        // The text is read before the command is moved into the stack, as the pointer is empty
        // after that.
        SCOPED_TRACE(command->text().toStdString());
        ASSERT_TRUE(push(std::move(command)));
        stack.undo();
        stack.redo();
        expectSameProject(projectDump(), before);
    }
    EXPECT_TRUE(hooks.archiveErrors.empty());
    EXPECT_TRUE(hooks.otherErrors.empty());
}

// The expected occurrence dates come from the recurrence reference of the
// system's Python, written into a table file.
class RecurrenceTable
{
public:
    explicit RecurrenceTable(const QStringList &rules)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("table.txt");
        QProcess python;
        python.start("python3", {QStringLiteral(TIRNEL_RRULE_TABLE_SCRIPT), path});
        python.write(rules.join('\n').toUtf8());
        // Closing the channel gives the script the end of its input; a script that reads its rules
        // to the end would wait without it, until the time limit of 30 seconds.
        python.closeWriteChannel();
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int colon = line.indexOf(':');
            // Each useful line is a name, a colon and dates separated by spaces. The split also
            // yields an empty piece after the final line break, which has no colon and is passed
            // over.
            if (colon < 0)
                continue;
            QList<QDate> dates;
            // Splitting an empty text gives one empty piece, so a rule without dates yields a list
            // with one invalid date and not an empty list.
            for (const QByteArray &date : line.mid(colon + 1).trimmed().split(' '))
                dates.append(QDate::fromString(QString::fromLatin1(date), Qt::ISODate));
            m_dates[QString::fromLatin1(line.left(colon))] = dates;
        }
    }
    // An unknown name gives an empty list and adds no entry.
    QList<QDate> operator[](const char *name) const { return m_dates.value(QString::fromLatin1(name)); }

private:
    QMap<QString, QList<QDate>> m_dates;
};

TEST_P(ScheduleCommands, OccurrencesMatchTheReferenceAfterEveryRunAndUndo)
{
    using namespace LumekOperations;
    // The fields are name, frequency, start, interval, weekdays, position in the month, an empty
    // field, count and end date. Rows come in pairs: the series before a command and the series
    // expected after it, written as a rule of its own.
    const RecurrenceTable table({
        "weekly6|WEEKLY|2027-03-01|1|MO,WE|||6|",
        "weekly4|WEEKLY|2027-03-01|1|MO,WE|||4|",
        "daily|DAILY|2027-03-20|2|||||2027-04-05",
        "daily22|DAILY|2027-03-22|2|||||2027-04-05",
        "monthly|MONTHLY|2027-01-11|1|MO|2||5|",
        "monthlyFeb|MONTHLY|2027-02-08|1|MO|2||4|",
        "lastSundays|MONTHLY|2027-03-28|1|SU|-1||4|",
        "lastSundays2|MONTHLY|2027-03-28|1|SU|-1||2|",
        "yearly|YEARLY|2027-02-28|1||||3|",
        "yearlyCut|YEARLY|2027-02-28|1|||||2028-02-27",
    });
    // The expectations in the constructor do not stop the test when the script fails. This check
    // does, before an empty table can produce a mismatch in each case.
    ASSERT_EQ(table["weekly6"].size(), 6);

    const ObjectId weeklyEvent = addEvent("2027-03-01", [](SchedulingEvent &e) { weekly(e, 0x01 | 0x04, 6); });
    const ObjectId dailyEvent = addEvent("2027-03-20", [](SchedulingEvent &e) {
        e.recurrence.setDaily(2);
        e.recurrenceEnd.setEndDate(day("2027-04-05"));
    });
    const ObjectId monthlyEvent = addEvent("2027-01-11", [](SchedulingEvent &e) {
        e.recurrence.setMonthlyByDay(0x01, 0x02);
        e.recurrenceEnd.setCount(5);
    });
    const ObjectId lastSundayEvent = addEvent("2027-03-28", [](SchedulingEvent &e) {
        // Weekday bit 0x40 is Sunday and position 0x10 the last one of the month, which the table
        // writes as SU and -1.
        e.recurrence.setMonthlyByDay(0x40, 0x10);
        e.recurrenceEnd.setCount(4);
    });
    const ObjectId yearlyEvent = addEvent("2027-02-28", [](SchedulingEvent &e) {
        e.recurrence.setType(Scheduling::RecurrenceType::Yearly);
        e.recurrenceEnd.setCount(3);
    });

    const struct
    {
        const char *name;
        ObjectId event;
        // A function and not a finished command, so that it is built in the loop right before its
        // push, from the event as it then stands.
        std::function<std::unique_ptr<ArchiveCommand>()> command;
        const char *before, *after;
    } cases[] = {
        {"count", weeklyEvent, [&] { return setEventOccurrenceCount(weeklyEvent, 4); }, "weekly6", "weekly4"},
        {"first of a daily", dailyEvent, [&] { return makeDeleteOccurrenceCommand(dailyEvent, day("2027-03-20")); },
         "daily", "daily22"},
        {"first of a counted monthly", monthlyEvent,
         [&] { return makeDeleteOccurrenceCommand(monthlyEvent, day("2027-01-11")); }, "monthly", "monthlyFeb"},
        {"count of last Sundays", lastSundayEvent, [&] { return setEventOccurrenceCount(lastSundayEvent, 2); },
         "lastSundays", "lastSundays2"},
        {"future of a yearly", yearlyEvent,
         [&] { return makeDeleteFutureOccurrencesCommand(yearlyEvent, day("2028-02-28")); }, "yearly", "yearlyCut"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(occurrences(c.event), table[c.before]);
        ASSERT_TRUE(push(c.command()));
        // Deleting 20 March from the daily event moves its start to the 22nd, so the step of two
        // days still lands on 5 April. A start on the 21st would shift every later date. Cutting
        // the yearly event at 28 February 2028 leaves 2027 alone, although it ended by count
        // before and by date after.
        EXPECT_EQ(occurrences(c.event), table[c.after]);
        stack.undo();
        EXPECT_EQ(occurrences(c.event), table[c.before]);
        stack.redo();
        EXPECT_EQ(occurrences(c.event), table[c.after]);
    }
}

// Test names may hold letters, digits and underscores, so the slash in Europe/London cannot appear
// in one; the first letter of the zone picks a plain name.
INSTANTIATE_TEST_SUITE_P(Zones, ScheduleCommands, ::testing::Values("UTC", "Europe/London"),
                         [](const auto &info) { return std::string(info.param[0] == 'U' ? "Utc" : "London"); });
// The suites share one fixture class but are registered by name, so this one needs its own
// instantiation. One zone is enough, as the assertions do not depend on the clock.
INSTANTIATE_TEST_SUITE_P(Zones, ScheduleCommandsDeathTest, ::testing::Values("UTC"));

} // namespace ScheduleCommandsTest
