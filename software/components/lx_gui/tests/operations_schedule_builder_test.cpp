/*
 * Stores small tag sets in a test database, runs the schedule builder on them and compares the
 * resulting events with dates, times and weekday masks worked out by hand. The fixture's tests
 * share one path: add tags, add a set whose tag order matters, build inside a committed edit, then
 * follow the event id left on the tag back to the stored event. The checks therefore see what was
 * persisted, not the builder's own state. Expected dates count from 1 January 2000, a Saturday,
 * and sun events use the coordinates in the project properties. Two tests without a database cover
 * the key that sorts fixed and sun-based times within a day.
 */
#include "operations_test_support.h"

#include "lx_gui/operations/schedule_builder.h"

#include "lx_objects/project_properties.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using Archive::ObjectId;
using UsageTracker::committedUsageRecord;
using UsageTracker::TagUsage;
using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;
using Scheduling::RecurrenceType;

namespace {

AstroOrActualTimeTag *fixedTag(int hour, int minute)
{
    auto *tag = new AstroOrActualTimeTag;
    tag->setActualTime(QTime(hour, minute));
    return tag;
}

// The offset is given in minutes, whereas AstroTime counts seconds: a 15 passed here is expected
// back as 900 in the built event.
AstroOrActualTimeTag *astroTag(quint8 kind, qint32 offsetMinutes = 0)
{
    auto *tag = new AstroOrActualTimeTag;
    tag->setAstroType(kind);
    tag->setAstroOffset(offsetMinutes);
    return tag;
}

// The casts to quint8 narrow without a check, so pass plain calendar numbers: annualTag(6, 21) is
// 21 June.
AnnualEventTag *annualTag(int month, int day)
{
    auto *tag = new AnnualEventTag;
    tag->month = quint8(month);
    tag->day = quint8(day);
    return tag;
}

// Day 0 is Sunday and 1 to 5 are Monday to Friday. The recurrence mask counts differently, with
// Monday in bit 0 and Sunday in bit 6, so {1, 2, 3, 4, 5} becomes 0x1F. An empty list gives a tag
// with no day selected.
DaysOfWeekTag *daysTag(const QList<int> &days)
{
    auto *tag = new DaysOfWeekTag;
    tag->setDays(days, true);
    return tag;
}

// Adds a location to the base database and wraps the steps the tests repeat. Its readers fetch
// from the database again on every call, so a test can compare results before and after a second
// build.
class ScheduleBuilderTest : public OperationsDatabase
{
protected:
    void SetUp() override
    {
        OperationsDatabase::SetUp();
        // London, for the sun events that decide end dates.
        auto *properties = new ProjectProperties;
        properties->location.latitude = GeoCoord::fromDegrees(51.5);
        properties->location.longitude = GeoCoord::fromDegrees(-0.12);
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(properties, 0, 0);
        ObjectId id = ProjectProperties::OBJECT_ID;
        // Properties that are already in the database stay as they are; the new object is added
        // only when there are none.
        if (!Archive::getObject<ProjectProperties>(id, db))
            Archive::addObject(0, id, handle, db);
        edit.commit();
    }

    quint32 addTag(Tag *tag) { return add(Tag::ARRAY_ID, tag); }

    // The order of the ids is kept and carries meaning: a day-night set lists night before day, an
    // opening times set lists closed before open, and among tags with equal keys the first one
    // listed wins.
    template <class Set> quint32 addSet(Set *set, const std::vector<quint32> &tags)
    {
        set->tagIds = tags;
        return add(TagSet::ARRAY_ID, set);
    }

    // One builder run in its own committed edit.
    void build(quint32 setId, uint32_t builderDb = 0)
    {
        // The edit is opened on the test database whatever number the builder gets. A builderDb of
        // 0 means the current database, and only then do the events reach the usage index, so a
        // test that expects trackerKnows to be true must leave the default in place.
        Archive::EditTransaction edit(db);
        ScheduleBuilder builder(builderDb);
        builder.rebuildTagSet(setId);
        edit.commit();
    }

    // Returns 0xFFFFFFFF both for a tag that has no event and for an id that names no tag or a tag
    // of a kind that holds no single event. A ComplexScheduleTag keeps a list of ids instead and
    // is read directly in its test.
    quint32 eventOf(quint32 tagId) const
    {
        const auto tag = Archive::getObject<Tag>(tagId, db);
        const auto *scheduled = dynamic_cast<const AutoScheduledObject *>(tag.get());
        return scheduled ? scheduled->scheduledEventId : 0xFFFFFFFF;
    }

    Archive::ObjectPtr<Lumek::SchedulingEvent> event(quint32 id) const
    {
        return Archive::getObject<Lumek::SchedulingEvent>(id, db);
    }

    int eventCount() const { return int(Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, db)); }

    // Reads the committed usage record, so it must be called after the build has committed. A
    // missing record or an unlisted tag counts as not known; otherwise the tag's entry is a bit
    // set indexed by event id.
    bool trackerKnows(quint32 tagId, quint32 eventId) const
    {
        const auto usage = committedUsageRecord<TagUsage>(db);
        if (!usage)
            return false;
        const auto found = usage->eventsForTagLookup.find(tagId);
        return found != usage->eventsForTagLookup.end() && found->second.testBit(eventId);
    }
};

} // namespace

// Keys compare by milliseconds first; at the same time of day the larger order byte comes first.
// Sunrise counts as 06:00 with order 1 and so precedes a fixed 06:00 with order 0, while sunset
// counts as 18:00 with order -1 and follows a fixed 18:00.
TEST(TimeSortKeyOrder, DawnBeforeAndDuskAfterAFixedTime)
{
    const TimeSortKey sunrise = TimeSortKey::fromAstroTime({AstroType::Sunrise, 0});
    const TimeSortKey sunset = TimeSortKey::fromAstroTime({AstroType::Sunset, 0});
    EXPECT_LT(sunrise, TimeSortKey::fromTime(QTime(6, 0)));
    EXPECT_LT(TimeSortKey::fromTime(QTime(18, 0)), sunset);
    EXPECT_LT(TimeSortKey::fromAstroTime({AstroType::NauticalDawn, 3600}), sunrise) << "06:00 nautical dawn first";
    // Past midnight the key wraps to the start of the day.
    const TimeSortKey late = TimeSortKey::fromAstroTime({AstroType::Sunset, 7 * 3600});
    // 18:00 plus seven hours is 25:00, which wraps to 01:00. In the other direction, 06:00 minus
    // seven hours wraps to 23:00.
    EXPECT_EQ(late.msecs, 3600 * 1000);
    EXPECT_LT(late, TimeSortKey::fromTime(QTime(2, 0)));
    EXPECT_EQ(TimeSortKey::fromAstroTime({AstroType::Sunrise, -7 * 3600}).msecs, 23 * 3600 * 1000);
    EXPECT_EQ(TimeSortKey::fromAstroTime({AstroType::None, 0}).order, -128);
}

TEST_F(ScheduleBuilderTest, DayNightSchedulesTheDaytimeTagOnlyAndRebuildsWithoutChanges)
{
    const quint32 night = addTag(astroTag(AstroOrActualTimeTag::Sunset));
    const quint32 day = addTag(fixedTag(20, 0));
    const quint32 set = addSet(new DayNightTagSet, {night, day});
    // The event belongs to the day tag: it starts at that tag's time and ends at the night tag's
    // time, so one event describes both halves and the night tag keeps no id.
    build(set);

    ASSERT_EQ(eventCount(), 1);
    EXPECT_EQ(eventOf(night), 0xFFFFFFFFu);
    const quint32 id = eventOf(day);
    const auto ev = event(id);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->targetArray, 47u);
    EXPECT_EQ(ev->targetId, day);
    EXPECT_EQ(ev->recurrence.type, RecurrenceType::Daily);
    EXPECT_EQ(ev->recurrence.getDayInterval(), 1);
    EXPECT_EQ(ev->recurrenceEnd.kind, Scheduling::RecurrenceEnd::Never);
    EXPECT_EQ(ev->extent.startDate, QDate(2000, 1, 1));
    EXPECT_EQ(ev->extent.getStartTime(), QTime(20, 0));
    EXPECT_EQ(ev->extent.getEndType(), EventEndType::Astronomical);
    EXPECT_EQ(ev->extent.getEndAstroTime(), (AstroTime{AstroType::Sunset, 0}));
    // London's January sunset is long before 20:00: the end falls on the next day.
    EXPECT_EQ(ev->extent.endDate, QDate(2000, 1, 2));
    EXPECT_TRUE(trackerKnows(day, id));

    // Taken before the second build, because any rewrite of the event would change the sequence
    // even if the values came out the same.
    const quint64 sequence = ev.sequence();
    build(set);
    EXPECT_EQ(eventCount(), 1);
    EXPECT_EQ(event(id).sequence(), sequence) << "an unchanged set commits nothing";

    // A stored id that names no event gets a fresh event instead of ending the program.
    {
        Archive::EditTransaction edit(db);
        // Removes the event but leaves its id on the day tag, which is the dangling reference the
        // next build has to cope with.
        Archive::removeObject(Lumek::SchedulingEvent::ARRAY_ID, Archive::getObject(52, id, db), db);
        edit.commit();
    }
    build(set);
    EXPECT_EQ(eventCount(), 1);
    EXPECT_NE(eventOf(day), 0xFFFFFFFFu);
    // The new event may or may not get the old id, so the check is that the tag's id resolves, not
    // that it differs.
    EXPECT_TRUE(event(eventOf(day)));
}

// With a fixed night time no sun calculation is needed: sunrise plus 15 minutes counts as 06:15,
// 22:30 is later that day, and the event ends on its start date with a plain date and time.
TEST_F(ScheduleBuilderTest, DayNightWithAFixedNightEndsOnTheStartDate)
{
    const quint32 night = addTag(fixedTag(22, 30));
    const quint32 day = addTag(astroTag(AstroOrActualTimeTag::Sunrise, 15));
    build(addSet(new DayNightTagSet, {night, day}));
    const auto ev = event(eventOf(day));
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->extent.getStartAstroTime(), (AstroTime{AstroType::Sunrise, 900}));
    EXPECT_EQ(ev->extent.getEndType(), EventEndType::DateTime);
    EXPECT_EQ(ev->extent.getEndDate(), QDate(2000, 1, 1));
    EXPECT_EQ(ev->extent.getEndTime(), QTime(22, 30));
}

TEST_F(ScheduleBuilderTest, RhythmOrdersByTimeOfDayAndWrapsTheLastTag)
{
    const quint32 evening = addTag(fixedTag(18, 0));
    const quint32 sunset = addTag(astroTag(AstroOrActualTimeTag::Sunset));
    const quint32 morning = addTag(fixedTag(6, 0));
    const quint32 sunrise = addTag(astroTag(AstroOrActualTimeTag::Sunrise));
    const quint32 twin = addTag(fixedTag(6, 0)); // same key as morning: left out
    // Listed out of order on purpose. The keys sort as sunrise (06:00, order 1), morning (06:00,
    // 0), evening (18:00, 0) and sunset (18:00, -1); twin repeats morning's key and comes later in
    // the list.
    const quint32 set = addSet(new TwentyFourHourRhythmTagSet, {evening, sunset, morning, sunrise, twin});
    build(set);

    EXPECT_EQ(eventCount(), 4);
    EXPECT_EQ(eventOf(twin), 0xFFFFFFFFu);
    const struct
    {
        quint32 tag;
        quint32 next;
        // End dates follow the nominal key order, not the real sun. London's January sunset is
        // before 18:00, yet evening to sunset still ends on the same day; only the last tag, which
        // wraps round to the first, ends on the next.
        QDate endDate;
    } order[] = {{sunrise, morning, {2000, 1, 1}},
                 {morning, evening, {2000, 1, 1}},
                 {evening, sunset, {2000, 1, 1}},
                 {sunset, sunrise, {2000, 1, 2}}};
    const auto set0 = Archive::getObject<TagSet>(set, db);
    ScheduleBuilder builder(db);
    for (const auto &row : order) {
        const auto ev = event(eventOf(row.tag));
        ASSERT_TRUE(ev) << row.tag;
        EXPECT_EQ(ev->extent.startDate, QDate(2000, 1, 1));
        EXPECT_EQ(ev->extent.endDate, row.endDate) << row.tag;
        EXPECT_EQ(builder.nextRhythmTag(*set0, qint32(row.tag)), qint32(row.next));
    }
    EXPECT_EQ(event(eventOf(morning))->extent.getEndTime(), QTime(18, 0));
    EXPECT_EQ(event(eventOf(sunset))->extent.getEndAstroTime(), (AstroTime{AstroType::Sunrise, 0}));
    // A tag that was left out of the rhythm has no successor, and -1 reports that.
    EXPECT_EQ(builder.nextRhythmTag(*set0, qint32(twin)), -1);
}

// The single tag is its own successor. Its end must move on by a day, from 07:00 to 07:00 on 2
// January, or the event would have no length.
TEST_F(ScheduleBuilderTest, RhythmWithOneTagLastsAFullDay)
{
    const quint32 only = addTag(fixedTag(7, 0));
    build(addSet(new TwentyFourHourRhythmTagSet, {only}));
    const auto ev = event(eventOf(only));
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->extent.getStartTime(), QTime(7, 0));
    EXPECT_EQ(ev->extent.getEndDate(), QDate(2000, 1, 2));
    EXPECT_EQ(ev->extent.getEndTime(), QTime(7, 0));
}

TEST_F(ScheduleBuilderTest, TypeOfDayRepeatsWeeklyOnTheSelectedDays)
{
    const quint32 weekdays = addTag(daysTag({1, 2, 3, 4, 5}));
    // A tag without days still gets an event, with an empty weekday mask, which is why two events
    // are expected below.
    const quint32 none = addTag(daysTag({}));
    auto *typeOfDay = new TypeOfDayTagSet;
    typeOfDay->updateTime = QTime(4, 0);
    const quint32 set = addSet(typeOfDay, {weekdays, none});
    build(set);

    const auto first = event(eventOf(weekdays));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->recurrence.type, RecurrenceType::Weekly);
    EXPECT_EQ(first->recurrence.getWeekdays(), 0x1F);
    EXPECT_EQ(first->extent.getStartTime(), QTime(4, 0));
    // In seconds: the event lasts from one change time to the next, 24 hours later.
    EXPECT_EQ(first->extent.getDuration(), 86400);
    EXPECT_EQ(event(eventOf(none))->recurrence.getWeekdays(), 0);

    // A changed selection and change time rewrite the same event.
    {
        Archive::EditTransaction edit(db);
        auto tag = Archive::editObject<Tag>(weekdays, db);
        // Day 0 is Sunday and sets bit 6, so the mask goes from 0x1F to 0x5F.
        dynamic_cast<DaysOfWeekTag &>(*tag).setDay(0, true);
        dynamic_cast<TypeOfDayTagSet &>(*Archive::editObject<TagSet>(set, db)).updateTime = QTime(5, 0);
        edit.commit();
    }
    const quint32 id = eventOf(weekdays);
    build(set);
    EXPECT_EQ(eventOf(weekdays), id);
    EXPECT_EQ(eventCount(), 2);
    EXPECT_EQ(event(id)->recurrence.getWeekdays(), 0x5F) << "Monday to Friday and Sunday";
    EXPECT_EQ(event(id)->extent.getStartTime(), QTime(5, 0));
}

// Each period becomes a weekly event whose mask holds only the day it starts on, with the length
// carried by the end date. Periods and the open tag's list of event ids run in parallel, index by
// index.
TEST_F(ScheduleBuilderTest, OpeningTimesGiveEachPeriodAnEventOfTheOpenTag)
{
    const quint32 closed = addTag(new Tag);
    const quint32 open = add(Tag::ARRAY_ID, new ComplexScheduleTag);
    auto *opening = new OpeningTimesTagSet;
    opening->addOpenPeriod(1, QTime(9, 0), 5, QTime(17, 30)); // Monday to Friday
    opening->addOpenPeriod(7, QTime(20, 0), 7, QTime(23, 0)); // any day
    opening->addOpenPeriod(6, QTime(10, 0), 0, QTime(2, 0));  // Saturday into Sunday
    const quint32 set = addSet(opening, {closed, open});
    build(set);

    const auto stored = Archive::getObject<OpeningTimesTagSet>(set, db);
    const auto openTag = Archive::getObject<ComplexScheduleTag>(open, db);
    ASSERT_EQ(stored->openPeriods.size(), 3u);
    ASSERT_EQ(openTag->scheduledEventIds.size(), 3u);
    const struct
    {
        QDate start;
        QDate end;
        quint8 mask;
    } expected[] = {{{2000, 1, 3}, {2000, 1, 7}, 0x01}, {{2000, 1, 1}, {2000, 1, 1}, 0x7F}, {{2000, 1, 1}, {2000, 1, 2}, 0x20}};
    for (size_t i = 0; i < 3; ++i) {
        const quint32 id = stored->openPeriods[i].scheduledEventId;
        EXPECT_EQ(openTag->scheduledEventIds[i], id);
        const auto ev = event(id);
        ASSERT_TRUE(ev) << i;
        EXPECT_EQ(ev->targetId, open);
        EXPECT_EQ(ev->extent.startDate, expected[i].start) << i;
        EXPECT_EQ(ev->extent.getEndDate(), expected[i].end) << i;
        EXPECT_EQ(ev->recurrence.getWeekdays(), expected[i].mask) << i;
        EXPECT_TRUE(trackerKnows(open, id));
    }

    // A slot whose event is gone is skipped, the others are kept.
    {
        Archive::EditTransaction edit(db);
        // Unlike the single event of a day-night tag, a period's lost event is not created again:
        // three events less this one leave two after the rebuild.
        Archive::removeObject(52, Archive::getObject(52, stored->openPeriods[0].scheduledEventId, db), db);
        edit.commit();
    }
    build(set);
    EXPECT_EQ(eventCount(), 2);
}

// Tags are sorted by month and day whatever their order in the set, and each season ends at the
// change time on the next one's start date. Autumn wraps round to spring, so its end moves into
// 2001.
TEST_F(ScheduleBuilderTest, SeasonsRunFromDateToDateAndTheLastEndsNextYear)
{
    const quint32 summer = addTag(annualTag(6, 21));
    const quint32 spring = addTag(annualTag(3, 20));
    const quint32 autumn = addTag(annualTag(9, 22));
    const quint32 twin = addTag(annualTag(3, 20));
    auto *season = new SeasonTagSet;
    season->updateTime = QTime(3, 0);
    const quint32 set = addSet(season, {summer, spring, autumn, twin});
    build(set);

    EXPECT_EQ(eventCount(), 3);
    EXPECT_EQ(eventOf(twin), 0xFFFFFFFFu) << "a date already taken keeps the first tag";
    const struct
    {
        quint32 tag;
        QDate start;
        QDate end;
        quint32 next;
    } rows[] = {{spring, {2000, 3, 20}, {2000, 6, 21}, summer},
                {summer, {2000, 6, 21}, {2000, 9, 22}, autumn},
                {autumn, {2000, 9, 22}, {2001, 3, 20}, spring}};
    const auto set0 = Archive::getObject<TagSet>(set, db);
    ScheduleBuilder builder(db);
    for (const auto &row : rows) {
        const auto ev = event(eventOf(row.tag));
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->recurrence.type, RecurrenceType::Yearly);
        EXPECT_EQ(ev->extent.startDate, row.start);
        EXPECT_EQ(ev->extent.getStartTime(), QTime(3, 0));
        EXPECT_EQ(ev->extent.getEndDate(), row.end);
        EXPECT_EQ(ev->extent.getEndTime(), QTime(3, 0));
        EXPECT_EQ(builder.nextSeasonTag(*set0, qint32(row.tag)), qint32(row.next));
    }
    EXPECT_EQ(builder.nextSeasonTag(*set0, qint32(twin)), -1);
}

TEST_F(ScheduleBuilderTest, OnlyTheCurrentDatabaseEntersTheUsageIndex)
{
    // If the test database were number 0, both builds below would take the same path and the test
    // would prove nothing.
    ASSERT_NE(db, 0u);
    const quint32 only = addTag(fixedTag(7, 0));
    const quint32 set = addSet(new TwentyFourHourRhythmTagSet, {only});
    build(set, db);
    const quint32 id = eventOf(only);
    // The event itself is stored either way; what differs is the entry in the usage index.
    ASSERT_TRUE(event(id));
    EXPECT_FALSE(trackerKnows(only, id));

    const quint32 other = addTag(fixedTag(8, 0));
    build(addSet(new TwentyFourHourRhythmTagSet, {other}), 0);
    EXPECT_TRUE(trackerKnows(other, eventOf(other)));
}

// The order byte falls from 3 at nautical dawn to -3 at nautical dusk, so when offsets bring
// several of them to one time they keep their natural sequence, with fixed times at 0 in the
// middle. None and an unknown type such as 17 share midnight and -128, which puts them last among
// equal times.
TEST(TimeSortKeyOrder, NominalTimesAndOrderBytes)
{
    struct Row
    {
        AstroType type;
        int hour, minute;
        qint8 order;
    };
    const Row rows[] = {{AstroType::NauticalDawn, 5, 0, 3}, {AstroType::CivilDawn, 5, 30, 2},
                        {AstroType::Sunrise, 6, 0, 1},      {AstroType::Sunset, 18, 0, -1},
                        {AstroType::CivilDusk, 18, 30, -2}, {AstroType::NauticalDusk, 19, 0, -3},
                        {AstroType::None, 0, 0, -128},      {AstroType(17), 0, 0, -128}};
    for (const Row &row : rows) {
        const TimeSortKey key = TimeSortKey::fromAstroTime({row.type, 0});
        EXPECT_EQ(key.msecs, (row.hour * 60 + row.minute) * 60000) << int(row.type);
        EXPECT_EQ(key.order, row.order) << int(row.type);
    }
    EXPECT_EQ(TimeSortKey::fromTime(QTime(7, 15)).order, 0);
}

// The day ends at the night tag's sunset: the first sunset after a fixed
// start, or the start's own day for an astronomical start; where the sun
// neither sets nor rises (polar night at 69.6 N and polar day at 69.6 S in
// January) the nominal 18:00 decides.
TEST_F(ScheduleBuilderTest, DayNightEndDatesAtOrdinaryAndPolarLatitudes)
{
    struct Case
    {
        double latitude;
        AstroOrActualTimeTag *day;
        QDate end;
    };
    // Without a usable sunset the nominal 18:00 is compared with the start: 23:00 is past it and
    // ends on 2 January, while 10:00 is before it and ends on 1 January.
    const std::vector<std::pair<const char *, Case>> cases = {
        {"London, fixed 23:00", {51.5, fixedTag(23, 0), QDate(2000, 1, 2)}},
        {"London, fixed 10:00", {51.5, fixedTag(10, 0), QDate(2000, 1, 1)}},
        {"London, sunrise", {51.5, astroTag(AstroOrActualTimeTag::Sunrise), QDate(2000, 1, 1)}},
        {"polar night, fixed 23:00", {69.6, fixedTag(23, 0), QDate(2000, 1, 2)}},
        {"polar night, fixed 10:00", {69.6, fixedTag(10, 0), QDate(2000, 1, 1)}},
        {"polar night, sunrise", {69.6, astroTag(AstroOrActualTimeTag::Sunrise), QDate(2000, 1, 1)}},
        {"polar day, fixed 23:00", {-69.6, fixedTag(23, 0), QDate(2000, 1, 2)}},
    };
    for (const auto &named : cases) {
        const Case &c = named.second;
        {
            // The latitude is committed before the build so that the builder finds it in the
            // stored properties. The longitude stays as set up.
            Archive::EditTransaction edit(db);
            Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db)->location.latitude =
                GeoCoord::fromDegrees(c.latitude);
            edit.commit();
        }
        // Fresh tags and a fresh set for each case. Events of earlier cases stay in the database,
        // so this loop looks at its own event and not at the event count.
        const quint32 night = addTag(astroTag(AstroOrActualTimeTag::Sunset));
        const quint32 day = addTag(c.day);
        const quint32 set = addSet(new DayNightTagSet, {night, day});
        build(set);
        const auto ev = event(eventOf(day));
        ASSERT_TRUE(ev) << named.first;
        EXPECT_EQ(ev->extent.startDate, QDate(2000, 1, 1)) << named.first;
        EXPECT_EQ(ev->extent.endType, EventEndType::Astronomical) << named.first;
        EXPECT_EQ(ev->extent.getEndDate(), c.end) << named.first;
    }
}

// A day-night set needs both tags, while a rhythm or season set needs at least one. The builder
// has to return without an event for these, and also for an id that resolves to nothing.
TEST_F(ScheduleBuilderTest, SetsWithTooFewTagsBuildNothing)
{
    const quint32 lone = addTag(astroTag(AstroOrActualTimeTag::Sunset));
    const quint32 dayNight = addSet(new DayNightTagSet, {lone});
    const quint32 emptyRhythm = addSet(new TwentyFourHourRhythmTagSet, {});
    const quint32 emptySeasons = addSet(new SeasonTagSet, {});
    // A tag id that names no tag.
    const quint32 ghosts = addSet(new TypeOfDayTagSet, {150});
    for (const quint32 set : {dayNight, emptyRhythm, emptySeasons, ghosts})
        build(set);
    EXPECT_EQ(eventCount(), 0);
}
