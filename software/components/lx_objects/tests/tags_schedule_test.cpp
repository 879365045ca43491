#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/event/occurrence.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

using namespace Scheduling;

namespace {

// Sun events at fixed clock times, with dates on which the sun never rises.
class FixedSun : public AstroEventSource
{
public:
    QDateTime astroEvent(AstroType type, const QDateTime &reference) override
    {
        if (polarDates.count(reference.date()) || type != AstroType::Sunrise)
            return type == AstroType::Sunset && !polarDates.count(reference.date())
                       ? QDateTime(reference.date(), QTime(18, 0), Qt::UTC)
                       : QDateTime();
        return QDateTime(reference.date(), QTime(6, 30), Qt::UTC);
    }
    std::map<QDate, bool> polarDates;
};

Event series(const QDate &start, Recurrence recurrence, RecurrenceEnd end = RecurrenceEnd())
{
    Event event;
    event.extent.startDate = start;
    event.extent.startTime = QTime(8, 0);
    event.recurrence = recurrence;
    event.recurrenceEnd = end;
    return event;
}

Recurrence daily(quint16 interval)
{
    Recurrence r;
    r.setDayInterval(interval);
    return r;
}

Recurrence byDate(quint8 day)
{
    Recurrence r;
    r.setDayOfMonth(day);
    return r;
}

RecurrenceEnd countEnd(qint32 count)
{
    RecurrenceEnd e;
    e.kind = RecurrenceEnd::AfterCount;
    e.count = count;
    return e;
}

RecurrenceEnd dateEnd(const QDate &date)
{
    RecurrenceEnd e;
    e.kind = RecurrenceEnd::OnDate;
    e.endDate = date;
    return e;
}

QList<QDate> days(const QDate &first, std::initializer_list<int> offsets)
{
    QList<QDate> out;
    for (int offset : offsets)
        out << first.addDays(offset);
    return out;
}

GeoCoord geo(quint8 hemisphere, quint8 degrees, quint8 minutes = 0, quint8 seconds = 0)
{
    GeoCoord c;
    c.hemisphere = hemisphere;
    c.degrees = degrees;
    c.minutes = minutes;
    c.seconds = seconds;
    return c;
}

// A location as the project stores it: hemisphere, degrees, minutes, seconds.
LocationData location(quint8 latDegrees, quint8 lonHemisphere, quint8 lonDegrees, qint16 offset = 0)
{
    LocationData l;
    l.latitude = geo(0, latDegrees);
    l.longitude = geo(lonHemisphere, lonDegrees);
    l.utcOffsetMinutes = offset;
    return l;
}

DaylightSavingRule rule(quint8 month, quint8 weekday, quint8 day, quint8 reference = 0, quint16 minute = 60)
{
    DaylightSavingRule r;
    r.month = month;
    r.weekday = weekday;
    r.day = day;
    r.timeReference = reference;
    r.minuteOfDay = minute;
    return r;
}

} // namespace

TEST(ScheduleEvents, OccurrenceDatesByRecurrence)
{
    FixedSun sun;
    const QDate jan1(2026, 1, 1);
    struct Row
    {
        const char *name;
        Event event;
        QDate from, to;
        int maxCount;
        QList<QDate> expected;
    };
    Recurrence weekly;
    weekly.type = RecurrenceType::Weekly;
    weekly.parameter = 0x11; // Monday and Friday
    Recurrence lastFriday;
    lastFriday.type = RecurrenceType::MonthlyByDay;
    lastFriday.setWeekdayMask(0x10);
    lastFriday.setWeekOfMonthMask(0x10);
    Recurrence yearly;
    yearly.type = RecurrenceType::Yearly;
    const std::vector<Row> rows = {
        {"daily grid from a later day", series(jan1, daily(3)), QDate(2026, 1, 6), QDate(2026, 1, 17), -1,
         days(jan1, {6, 9, 12, 15})},
        {"daily, count end, first dates", series(jan1, daily(2), countEnd(3)), QDate(), QDate(), -1,
         days(jan1, {0, 2, 4})},
        {"daily, max count", series(jan1, daily(1)), QDate(), QDate(2027, 1, 1), 2, days(jan1, {0, 1})},
        {"day 31 skips short months", series(jan1, byDate(31), dateEnd(QDate(2026, 7, 31))), QDate(), QDate(), -1,
         {QDate(2026, 1, 31), QDate(2026, 3, 31), QDate(2026, 5, 31), QDate(2026, 7, 31)}},
        {"day 15, count 3, from the second month", series(QDate(2026, 1, 15), byDate(15), countEnd(3)),
         QDate(2026, 2, 1), QDate(), -1, {QDate(2026, 2, 15), QDate(2026, 3, 15)}},
        {"weekly Monday and Friday", series(QDate(2026, 3, 2), weekly, dateEnd(QDate(2026, 3, 13))), QDate(), QDate(),
         -1, days(QDate(2026, 3, 2), {0, 4, 7, 11})},
        {"last Friday of each month", series(jan1, lastFriday), QDate(), QDate(2026, 4, 1), -1,
         {QDate(2026, 1, 30), QDate(2026, 2, 27), QDate(2026, 3, 27)}},
        {"29 February every fourth year", series(QDate(2024, 2, 29), yearly), QDate(), QDate(2037, 1, 1), -1,
         {QDate(2024, 2, 29), QDate(2028, 2, 29), QDate(2032, 2, 29), QDate(2036, 2, 29)}},
        {"never ending, unbounded", series(jan1, daily(1)), QDate(), QDate(), -1, {}},
        {"max count 0", series(jan1, daily(1), countEnd(5)), QDate(), QDate(), 0, {}},
        {"once", series(jan1, Recurrence(), countEnd(5)), QDate(), QDate(), -1, {}},
        {"invalid recurrence", series(jan1, daily(0), countEnd(5)), QDate(), QDate(), -1, {}},
    };
    for (const Row &row : rows) {
        OccurrenceQuery query(row.event, sun);
        EXPECT_EQ(query.occurrenceDates(row.from, row.to, row.maxCount), row.expected) << row.name;
    }
}

TEST(ScheduleEvents, ExceptionsMovesCountsAndLastDates)
{
    FixedSun sun;
    const QDate jan1(2026, 1, 1);
    Event event = series(jan1, daily(1), countEnd(5));
    event.addExcludedDate(jan1.addDays(1));
    // The occurrence of the 4th moved into the exception range: it is skipped too.
    event.addExcludedRange({QDate(2026, 2, 1), QDate(2026, 2, 3)});
    Extent moved = event.extent;
    moved.startDate = QDate(2026, 2, 2);
    event.exceptions[jan1.addDays(3)] = moved;
    OccurrenceQuery query(event, sun);
    // Skipped dates count against the count end.
    EXPECT_EQ(query.occurrenceDates(QDate(), QDate(), -1), days(jan1, {0, 2, 4}));
    EXPECT_TRUE(event.hasException(jan1.addDays(3)));
    EXPECT_TRUE(event.isExcluded(jan1.addDays(3)));
    EXPECT_EQ(query.lastOccurrenceDate(QDate(), QDate()), jan1.addDays(4));

    // A start off its own weekly pattern counts as one more occurrence.
    Recurrence fridays;
    fridays.type = RecurrenceType::Weekly;
    fridays.parameter = 0x10;
    Event weekly = series(QDate(2026, 3, 2), fridays, dateEnd(QDate(2026, 3, 31)));
    OccurrenceQuery weeklyQuery(weekly, sun);
    EXPECT_EQ(weeklyQuery.occurrenceCount(), 5);
    EXPECT_EQ(weeklyQuery.occurrenceDatesWithStart(QDate(), QDate()).first(), QDate(2026, 3, 2));
    EXPECT_EQ(weeklyQuery.lastOccurrenceDate(QDate(), QDate(2026, 6, 1)), QDate(2026, 3, 27));
    EXPECT_EQ(weeklyQuery.lastOccurrenceDate(QDate(), QDate(2026, 3, 19)), QDate(2026, 3, 13));
    EXPECT_FALSE(weeklyQuery.lastOccurrenceDate(QDate(), QDate()).isValid());
    Extent later = weekly.extent;
    later.startDate = QDate(2026, 3, 30);
    weekly.exceptions[QDate(2026, 3, 27)] = later;
    EXPECT_EQ(weeklyQuery.lastOccurrenceDate(QDate(), QDate(2026, 6, 1)), QDate(2026, 3, 20));
    EXPECT_EQ(weeklyQuery.lastOccurrenceDateWithMoves(QDate(), QDate(2026, 6, 1)), QDate(2026, 3, 30));

    Recurrence yearly;
    yearly.type = RecurrenceType::Yearly;
    struct Last
    {
        Event event;
        QDate from, to, expected;
    };
    const Last rows[] = {
        {series(jan1, daily(3), dateEnd(QDate(2026, 1, 20))), QDate(), QDate(2026, 3, 1), QDate(2026, 1, 19)},
        {series(jan1, byDate(31)), QDate(), QDate(2026, 7, 15), QDate(2026, 5, 31)},
        {series(jan1, byDate(31)), QDate(2026, 6, 1), QDate(2026, 7, 15), QDate()},
        {series(QDate(2024, 2, 29), yearly), QDate(), QDate(2035, 1, 1), QDate(2032, 2, 29)},
        {series(QDate(2026, 5, 4), yearly), QDate(), QDate(2026, 5, 3), QDate()},
        {series(QDate(2026, 5, 4), yearly), QDate(), QDate(2027, 5, 4), QDate(2027, 5, 4)},
    };
    for (const Last &row : rows)
        EXPECT_EQ(OccurrenceQuery(row.event, sun).lastOccurrenceDate(row.from, row.to), row.expected)
            << row.to.toString().toStdString();
}

TEST(ScheduleEvents, AstronomicalSpansAndBoundedWalks)
{
    FixedSun sun;
    const QDate day(2026, 6, 1);
    Extent extent;
    extent.startDate = day;
    extent.startTime = QTime(8, 0);
    EXPECT_EQ(extentLengthSecs(extent, sun), 1800);
    EXPECT_TRUE(isExtentValid(extent, sun));

    extent.startIsAstro = true;
    extent.startAstro = makeAstroTime(0, -600); // the tags' sunrise
    EXPECT_EQ(extentStartDateTime(extent, sun), QDateTime(day, QTime(6, 20), Qt::UTC));
    extent.endType = EventEndType::Astronomical;
    extent.endDate = day;
    extent.endAstro = makeAstroTime(1, 0);
    EXPECT_EQ(extentLengthSecs(extent, sun), (18 * 60 - 6 * 60 - 20) * 60);
    extent.endType = EventEndType::DateTime;
    extent.endTime = QTime(6, 0);
    EXPECT_FALSE(isExtentValid(extent, sun));

    // The limit moves the search to the next day's event.
    EXPECT_EQ(resolveAstroTime(makeAstroTime(0, 0), day, QTime(7, 0), 0, sun),
              QDateTime(day.addDays(1), QTime(6, 30), Qt::UTC));

    // Days without a sunrise are no occurrences.
    Event event = series(day, daily(1), countEnd(3));
    event.extent.startIsAstro = true;
    event.extent.startAstro = makeAstroTime(0, 0);
    sun.polarDates[day.addDays(1)] = true;
    EXPECT_FALSE(event.isOccurrenceValid(day.addDays(1), sun));
    EXPECT_EQ(OccurrenceQuery(event, sun).occurrenceDates(QDate(), QDate(), -1), days(day, {0, 2, 3}));

    // A never-ending series whose every occurrence is invalid ends its walk.
    Event polar = event;
    polar.recurrenceEnd = RecurrenceEnd();
    class NoSun : public AstroEventSource
    {
    public:
        QDateTime astroEvent(AstroType, const QDateTime &) override { return QDateTime(); }
    } none;
    EXPECT_TRUE(OccurrenceQuery(polar, none).firstOccurrenceDates(3).isEmpty());
}

TEST(ScheduleEvents, RecordOperationsAndConversions)
{
    const quint8 tagToScheduling[] = {2, 3, 6, 1, 4, 0, 5};
    for (quint8 tag = 0; tag < 7; ++tag) {
        EXPECT_EQ(quint8(astroTypeFromTag(tag)), tagToScheduling[tag]);
        EXPECT_EQ(astroTypeToTag(astroTypeFromTag(tag)), tag);
    }
    EXPECT_EQ(astroTypeToTag(AstroType::None), 2);
    EXPECT_EQ(weekdayBit(0), 0x40);
    EXPECT_EQ(weekdayBit(1), 0x01);
    EXPECT_EQ(weekdayBit(7), 0x7F);
    EXPECT_EQ(weekdayBit(8), 0);
    EXPECT_EQ(weekdayNumbers(0x41), (QList<int>{1, 0}));

    Recurrence r;
    EXPECT_EQ(r.getTypeIndex(), 5);
    r.setWeekOfMonthMask(0x12);
    EXPECT_EQ(std::make_tuple(r.type, r.getWeekdayMask(), r.getWeekOfMonthMask()),
              std::make_tuple(RecurrenceType::MonthlyByDay, quint8(0), quint8(0x12)));
    EXPECT_FALSE(r.isValid());
    r.setWeekdayMask(0x05);
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.getWeekOfMonthMask(), 0x12);
    r.setDayOfMonth(40);
    EXPECT_EQ(std::make_pair(r.getDayOfMonth(), r.isValid()), std::make_pair(quint8(0), false));
    EXPECT_EQ(r.getDayInterval(), 0);
    r.setTypeByIndex(7);
    EXPECT_EQ(r.type, RecurrenceType::Once);
    EXPECT_EQ(recurrenceTypeNameForIndex(2), "Monthly (by day)");
    EXPECT_EQ(recurrenceTypeNameForIndex(5), "Once");

    // A repeating series that ends on an unset date ends the day after it starts.
    Event event = series(QDate(2026, 5, 1), Recurrence(), dateEnd(QDate()));
    event.setRecurrence(daily(1));
    EXPECT_EQ(event.recurrenceEnd.endDate, QDate(2026, 5, 2));

    Extent extent;
    extent.startDate = QDate(2026, 5, 1);
    extent.endType = EventEndType::DateTime;
    extent.endDate = QDate(2026, 5, 2);
    extent.setStartDate(QDate(2026, 5, 10));
    EXPECT_EQ(extent.endDate, QDate(2026, 5, 11));
}

TEST(ScheduleEvents, StreamThroughBinaryAndTextFiles)
{
    Lumek::SchedulingEvent event;
    event.extent.startDate = QDate(2026, 3, 2);
    event.extent.startIsAstro = true;
    event.extent.startAstro = {AstroType::CivilDusk, -900};
    event.extent.endType = EventEndType::Astronomical;
    event.extent.endDate = QDate(2026, 3, 3);
    event.extent.endAstro = {AstroType::NauticalDawn, 300};
    Recurrence byDay;
    byDay.setWeekOfMonthMask(0x11);
    byDay.setWeekdayMask(0x41);
    event.recurrence = byDay;
    event.recurrenceEnd = countEnd(9);
    event.addExcludedRange({QDate(2026, 4, 1), QDate(2026, 4, 30)});
    Extent moved;
    moved.startDate = QDate(2026, 3, 8);
    moved.startTime = QTime(9, 30);
    moved.endType = EventEndType::Duration;
    moved.duration = 3600;
    event.exceptions[QDate(2026, 3, 7)] = moved;
    event.targetId = 12;
    event.targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;

    QTemporaryDir dir;
    for (bool text : {false, true}) {
        const QString path = dir.filePath(text ? "event.txt" : "event.wrel");
        if (text) {
            TextOutStream out(CurrentStreamVersion);
            out.open(path);
            event.write(out);
            out.close();
        } else {
            BinaryOutStream out(CurrentStreamVersion);
            out.open(path);
            event.write(out);
            out.close();
        }
        std::unique_ptr<Archive::ObjectBase> made(Archive::Registry::createObject(509));
        auto &copy = dynamic_cast<Lumek::SchedulingEvent &>(*made);
        EXPECT_EQ(copy.targetArray, 0xFFFFFFFFu);
        if (text) {
            TextInStream in;
            in.open(path, CurrentStreamVersion);
            copy.read(in);
        } else {
            BinaryInStream in;
            in.open(path, CurrentStreamVersion);
            copy.read(in);
            EXPECT_EQ(in.bytesRemaining(), 0u);
        }
        EXPECT_TRUE(copy.extent == event.extent) << text;
        EXPECT_EQ(copy.recurrence, event.recurrence);
        EXPECT_TRUE(copy.recurrenceEnd == event.recurrenceEnd);
        EXPECT_EQ(copy.excludedRanges, event.excludedRanges);
        ASSERT_EQ(copy.exceptions.size(), 1u);
        EXPECT_TRUE(copy.exceptions.begin()->second == moved);
        EXPECT_EQ(std::make_pair(copy.targetId, copy.targetArray), std::make_pair(12u, 48u));
    }
    std::unique_ptr<Lumek::SchedulingEvent> clone(event.clone());
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(clone->targetArray, 48u);
    EXPECT_EQ(clone->excludedRanges, event.excludedRanges);
}

TEST(TimeZoneRules, DaylightWindows)
{
    const TimeZoneRules europe(60, rule(3, 0, 0, 2, 60), rule(10, 0, 0, 2, 60));
    EXPECT_EQ(TimeZoneRules::ruleDate(europe.dstStart, 2026), QDate(2026, 3, 29));
    EXPECT_EQ(TimeZoneRules::ruleDate(europe.dstEnd, 2026), QDate(2026, 10, 25));
    EXPECT_EQ(TimeZoneRules::ruleDate(rule(4, 0, 1), 2026), QDate(2026, 4, 5));
    EXPECT_EQ(TimeZoneRules::ruleDate(rule(3, 0, 8), 2026), QDate(2026, 3, 8));
    const QDateTime july(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
    const QDateTime december(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(europe.toLocal(july), july.addSecs(2 * 3600));
    EXPECT_EQ(europe.toLocal(december), december.addSecs(3600));
    EXPECT_EQ(europe.toStandard(july.addSecs(2 * 3600)), july);
    EXPECT_EQ(europe.toStandard(december), december.addSecs(-3600));

    const TimeZoneRules south(600, rule(10, 0, 1), rule(4, 0, 1));
    const QDateTime january(QDate(2026, 1, 15), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(south.toLocal(january), january.addSecs(11 * 3600));
    EXPECT_EQ(south.toLocal(july), july.addSecs(10 * 3600));

    const TimeZoneRules none(60, rule(0, 0, 0), rule(10, 0, 0));
    EXPECT_EQ(none.toLocal(july), july.addSecs(3600));

    LocationData unset;
    EXPECT_FALSE(unset.timeZone().isValid());
    LocationData set = location(51, 1, 0, -300);
    set.dstStart = rule(3, 0, 8);
    const TimeZoneRules fromSite = set.timeZone();
    EXPECT_EQ(fromSite.utcOffset, -300);
    EXPECT_EQ(fromSite.dstStart.day, 8);
}

TEST(AstronomicalEvents, SunTimesCacheAndPolarDays)
{
    AstronomicalEventCalculator calc;
    const QDateTime noon(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC);
    EXPECT_FALSE(calc.sunrise(noon).isValid());

    // On the equator at the prime meridian, UTC: about 06:00 and 18:00 near the equinox.
    LocationData equator = location(0, 0, 0, 0);
    calc.setLocation(equator);
    ASSERT_TRUE(calc.zoneRules());
    const QDateTime sunrise = calc.sunrise(noon);
    const QDateTime sunset = calc.sunset(noon);
    ASSERT_TRUE(sunrise.isValid());
    EXPECT_EQ(sunrise.timeSpec(), Qt::UTC);
    EXPECT_NEAR(QDateTime(noon.date(), QTime(6, 0), Qt::UTC).secsTo(sunrise), 0, 15 * 60);
    EXPECT_NEAR(QDateTime(noon.date(), QTime(18, 0), Qt::UTC).secsTo(sunset), 0, 15 * 60);
    EXPECT_LT(calc.nauticalDawn(noon), calc.civilDawn(noon));
    EXPECT_LT(calc.civilDawn(noon), sunrise);
    EXPECT_LT(sunset, calc.civilDusk(noon));
    EXPECT_LT(calc.civilDusk(noon), calc.nauticalDusk(noon));
    EXPECT_EQ(sunrise.time().second(), 0);

    // One computation per date.
    const int before = calc.computeCount();
    calc.sunset(QDateTime(noon.date(), QTime(23, 59), Qt::UTC));
    EXPECT_EQ(calc.computeCount(), before);
    calc.sunset(QDateTime(noon.date().addDays(1), QTime(0, 1), Qt::UTC));
    EXPECT_EQ(calc.computeCount(), before + 1);
    // Days asked for in turn, as a calendar's events ask: each computed once.
    for (int round = 0; round < 3; ++round)
        for (int day = 0; day < 5; ++day)
            EXPECT_EQ(calc.sunrise(QDateTime(noon.date().addDays(day), QTime(9, 0), Qt::UTC)).date(),
                      noon.date().addDays(day));
    EXPECT_EQ(calc.computeCount(), before + 4);

    // The zone's offset moves the local times, and daylight saving one hour more.
    LocationData zoned = location(0, 0, 0, 120);
    calc.setLocation(zoned);
    EXPECT_EQ(sunrise.secsTo(calc.sunrise(noon)), 2 * 3600);
    zoned.dstStart = rule(3, 0, 8); // second Sunday of March: the 8th in 2026
    zoned.dstEnd = rule(10, 0, 0);
    calc.setLocation(zoned);
    EXPECT_EQ(sunrise.secsTo(calc.sunrise(noon)), 3 * 3600);
    const QDateTime early(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    AstronomicalEventCalculator plain;
    plain.setLocation(location(0, 0, 0, 120));
    EXPECT_EQ(plain.sunrise(early).secsTo(calc.sunrise(early)), 0);

    // At 70 degrees north the sun does not set on 21 June.
    calc.setLocation(location(70, 0, 20, 60));
    const QDateTime midsummer(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC);
    EXPECT_FALSE(calc.sunrise(midsummer).isValid());
    EXPECT_FALSE(calc.civilDusk(midsummer).isValid());
    EXPECT_FALSE(calc.nauticalDawn(midsummer).isValid());
    EXPECT_FALSE(resolveAstroTime(makeAstroTime(0, 0), midsummer.date(), QTime(), 0, calc).isValid());
    EXPECT_TRUE(calc.sunrise(QDateTime(QDate(2026, 3, 21), QTime(12, 0), Qt::UTC)).isValid());

    calc.clearLocation();
    EXPECT_FALSE(calc.zoneRules());
    EXPECT_FALSE(calc.sunrise(noon).isValid());
}

TEST(AstronomicalEvents, AgreeWithAStandardSolarFormula)
{
    // Reference times from the general solar-position formula, in the zone's standard time.
    struct Row
    {
        quint8 lat[4];
        quint8 lon[4];
        qint16 offset;
        QDate date;
        const char *sunrise, *sunset, *civilDawn, *civilDusk;
    };
    const Row rows[] = {
        {{0, 51, 30, 0}, {1, 0, 7, 0}, 0, QDate(2026, 1, 15), "07:59", "16:19", "07:21", "16:58"},
        {{0, 51, 30, 0}, {1, 0, 7, 0}, 0, QDate(2026, 6, 21), "03:43", "20:21", "02:55", "21:09"},
        {{1, 33, 52, 0}, {0, 151, 12, 0}, 600, QDate(2026, 1, 15), "04:59", "19:09", "04:31", "19:37"},
        {{1, 33, 52, 0}, {0, 151, 12, 0}, 600, QDate(2026, 7, 1), "07:01", "16:57", "06:33", "17:24"},
    };
    for (const Row &row : rows) {
        LocationData site;
        site.latitude = geo(row.lat[0], row.lat[1], row.lat[2], row.lat[3]);
        site.longitude = geo(row.lon[0], row.lon[1], row.lon[2], row.lon[3]);
        site.utcOffsetMinutes = qint16(row.offset);
        AstronomicalEventCalculator calc;
        calc.setLocation(site);
        const QDateTime reference(row.date, QTime(12, 0), Qt::UTC);
        const std::pair<QDateTime, const char *> pairs[] = {{calc.sunrise(reference), row.sunrise},
                                                            {calc.sunset(reference), row.sunset},
                                                            {calc.civilDawn(reference), row.civilDawn},
                                                            {calc.civilDusk(reference), row.civilDusk}};
        for (const auto &pair : pairs) {
            const QDateTime expected(row.date, QTime::fromString(pair.second, "HH:mm"), Qt::UTC);
            ASSERT_TRUE(pair.first.isValid()) << pair.second;
            EXPECT_LE(std::abs(expected.secsTo(pair.first)), 4 * 60)
                << row.date.toString().toStdString() << " " << pair.second << " got "
                << pair.first.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(AstronomicalEvents, UnsetZoneUsesTheComputersTimeZone)
{
    const char *saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "UTC-3", 1);
    tzset();
    AstronomicalEventCalculator calc;
    LocationData site = location(0, 0, 0, 0);
    site.longitude.hemisphere = GeoCoord::UNSET; // coordinate unset: no zone rules
    calc.setLocation(site);
    EXPECT_FALSE(calc.zoneRules());
    const QDateTime noon(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC);
    const QDateTime local = calc.sunrise(noon);
    AstronomicalEventCalculator utc;
    utc.setLocation(location(0, 0, 0, 0));
    EXPECT_EQ(utc.sunrise(noon).secsTo(local), 3 * 3600);
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
