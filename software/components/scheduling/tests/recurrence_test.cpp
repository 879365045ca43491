/*
 * Pins down the rule half of an event: how Recurrence packs its parameter and decides whether a
 * date matches, how RecurrenceEnd holds either a count or a date, and when a DateRange contains a
 * day. The naming and mask helpers are checked on the same bit values that the rules use. The
 * matching of dates is written as tables, so a new case is usually one more row.
 */
#include "scheduling/event/event.h"

#include <QLocale>
#include <QMetaType>

#include <gtest/gtest.h>

using namespace Scheduling;

TEST(Recurrence, SettersKeepTheirParameterAndClearItOnATypeChange)
{
    Recurrence r;
    EXPECT_FALSE(r.hasRecurrence());
    r.setDaily(3);
    EXPECT_EQ(r.getDayInterval(), 3);
    EXPECT_EQ(r.getWeekdays(), 0);
    r.setType(RecurrenceType::Daily);
    EXPECT_EQ(r.getDayInterval(), 3) << "an unchanged type keeps its parameter";
    // A real change of type clears the parameter: the 3 of "every three days" would otherwise be
    // read as a weekday mask.
    r.setType(RecurrenceType::Weekly);
    EXPECT_EQ(r.parameter, 0);
    EXPECT_FALSE(r.isValid());

    // Monday is bit 0 and Sunday bit 6, so 0x15 is Monday, Wednesday and Friday.
    r.setWeekly(0x15);
    EXPECT_EQ(r.getWeekdays(), 0x15);
    EXPECT_EQ(r.getMonthlyDays(), std::make_pair(quint8(0), quint8(0)));
    // The first mask holds weekdays, the second the ordinals within the month: here the first and
    // the last Monday.
    r.setMonthlyByDay(0x01, 0x10);
    EXPECT_EQ(r.getMonthlyDays(), std::make_pair(quint8(0x01), quint8(0x10)));
    EXPECT_EQ(r.getWeekdays(), 0) << "the weekday mask of a monthly recurrence is not a weekly one";
    EXPECT_TRUE(r.hasRecurrence());

    // A day above 31 is stored as 0, which is not valid, rather than being clamped to 31 or
    // wrapped round.
    for (const auto &[day, stored, valid] : {std::make_tuple(31, 31, true), std::make_tuple(32, 0, false),
                                             std::make_tuple(40, 0, false), std::make_tuple(0, 0, false),
                                             std::make_tuple(1, 1, true)}) {
        r.setMonthlyByDate(quint8(day));
        EXPECT_EQ(r.getDayOfMonth(), stored) << day;
        EXPECT_EQ(r.isValid(), valid) << day;
    }
}

TEST(Recurrence, ValidityAndEquality)
{
    Recurrence a, b;
    EXPECT_TRUE(a.isValid());
    a.setDaily(0);
    EXPECT_FALSE(a.isValid());
    // A rule by day needs both masks; with either one empty it could never match a date.
    a.setMonthlyByDay(0x01, 0);
    EXPECT_FALSE(a.isValid());
    a.setMonthlyByDay(0, 0x01);
    EXPECT_FALSE(a.isValid());
    a.type = RecurrenceType(9);
    EXPECT_FALSE(a.isValid());

    // Weekly and by-date rules compare their low byte only; yearly nothing further.
    a.type = b.type = RecurrenceType::Weekly;
    // Both values have the low byte 0x05 and differ only in the high byte. A rule by day uses both
    // bytes, so the same pair differs there.
    a.parameter = 0x0105;
    b.parameter = 0x0205;
    EXPECT_TRUE(a == b);
    a.type = b.type = RecurrenceType::MonthlyByDay;
    EXPECT_FALSE(a == b);
    a.type = b.type = RecurrenceType::Yearly;
    EXPECT_TRUE(a == b);
    b.type = RecurrenceType::Once;
    EXPECT_FALSE(a == b);
}

TEST(Recurrence, OccursOnByRule)
{
    // 1 January 2024 is a Monday. Daily rules count from this date: the 3rd is 2 days on and
    // matches an interval of 2, and 30 December, 2 days back, does too.
    const QDate start(2024, 1, 1);
    Recurrence daily2;
    daily2.setDaily(2);
    // An interval of zero gives nothing to divide by; the rule matches no date, not even the
    // start.
    Recurrence never;
    never.setDaily(0);
    Recurrence weekdays;
    weekdays.setWeekly(0x1F);
    Recurrence noDays;
    noDays.setWeekly(0);
    Recurrence firstMonday;
    firstMonday.setMonthlyByDay(0x01, 0x01);
    Recurrence lastMonday;
    lastMonday.setMonthlyByDay(0x01, 0x10);
    Recurrence fourthMonday;
    fourthMonday.setMonthlyByDay(0x01, 0x08);
    Recurrence day31;
    day31.setMonthlyByDate(31);
    Recurrence yearly;
    yearly.setType(RecurrenceType::Yearly);
    Recurrence once;

    struct Case
    {
        // A reference, so the rules above must be named objects that outlive the table.
        const Recurrence &rule;
        QDate date;
        QDate seriesStart;
        bool occurs;
    };
    // Days that a month or year lacks are not replaced: the 31st does not fall on 30 April, and a
    // yearly 29 February skips 2025 and returns in 2028.
    const Case cases[] = {
        {daily2, QDate(2024, 1, 3), start, true},
        {daily2, QDate(2024, 1, 2), start, false},
        {daily2, QDate(2023, 12, 30), start, true}, // before the start: the callers check that
        {daily2, QDate(2024, 1, 3), QDate(), false},
        {never, start, start, false},
        {weekdays, QDate(2024, 1, 5), start, true},  // Friday
        {weekdays, QDate(2024, 1, 6), start, false}, // Saturday
        {noDays, QDate(2024, 1, 6), start, false},
        {noDays, QDate(), start, true}, // no mask and no weekday share "nothing"
        // October 2024 begins on a Tuesday: its first Monday is the 7th.
        {firstMonday, QDate(2024, 10, 7), start, true},
        {firstMonday, QDate(2024, 10, 14), start, false},
        {firstMonday, QDate(2024, 10, 8), start, false},
        // 25 March 2024, a Monday, is both the fourth and the last.
        {lastMonday, QDate(2024, 3, 25), start, true},
        {fourthMonday, QDate(2024, 3, 25), start, true},
        {lastMonday, QDate(2024, 3, 18), start, false},
        {lastMonday, QDate(2024, 9, 30), start, true}, // day 29-31
        {firstMonday, QDate(), start, false},
        {day31, QDate(2024, 3, 31), start, true},
        {day31, QDate(2024, 4, 30), start, false},
        {yearly, QDate(2025, 1, 1), start, true},
        {yearly, QDate(2025, 1, 1), QDate(), false},
        {yearly, QDate(2025, 2, 28), QDate(2024, 2, 29), false},
        {yearly, QDate(2028, 2, 29), QDate(2024, 2, 29), true},
        {once, start, start, false},
    };
    int row = 0;
    for (const Case &c : cases) {
        // The rows have no names, so the message carries the row index to find a failing one.
        EXPECT_EQ(c.rule.occursOn(c.date, c.seriesStart), c.occurs) << "row " << row;
        ++row;
    }
}

TEST(RecurrenceEnd, KindsAndTheirSlot)
{
    RecurrenceEnd end;
    EXPECT_EQ(end.kind, RecurrenceEnd::Never);
    EXPECT_EQ(end.getCount(), -1);
    // setCount also selects the AfterCount kind, which is why the setType below counts as
    // unchanged. The date getter answers with an invalid date while the slot holds a count.
    end.setCount(12);
    EXPECT_EQ(end.getCount(), 12);
    EXPECT_FALSE(end.getEndDate().isValid());
    end.setType(RecurrenceEnd::AfterCount);
    EXPECT_EQ(end.getCount(), 12) << "an unchanged kind keeps its slot";
    end.setNever();
    EXPECT_EQ(end.getCount(), -1);
    end.setType(RecurrenceEnd::AfterCount);
    EXPECT_EQ(end.getCount(), -1) << "a new count kind starts without a count";
    end.setEndDate(QDate(2024, 5, 1));
    EXPECT_EQ(end.getEndDate(), QDate(2024, 5, 1));
    // Going through Never empties the slot, so the date set before does not come back with OnDate.
    end.setType(RecurrenceEnd::Never);
    end.setType(RecurrenceEnd::OnDate);
    EXPECT_FALSE(end.getEndDate().isValid());
}

TEST(DateRange, InvalidOrReversedRangesContainNothing)
{
    const QDate d(2024, 6, 10);
    struct Case
    {
        DateRange range;
        QDate date;
        bool contains;
    };
    // An invalid QDate compares earlier than any valid one. Plain comparisons would take {QDate(),
    // d} as open at its start and accept a day 400 days back, so validity has to be part of the
    // test.
    const Case cases[] = {
        {{d, d}, d, true},
        {{d.addDays(-1), d.addDays(1)}, d.addDays(1), true},
        {{d, d.addDays(3)}, d.addDays(4), false},
        {{QDate(), d}, d.addDays(-400), false},
        {{QDate(), d}, QDate(), false},
        {{d, QDate()}, d, false},
        {{d.addDays(1), d}, d, false},
        {{d, d}, QDate(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.range.contains(c.date), c.contains) << c.range.first.toString().toStdString() << " "
                                                        << c.range.last.toString().toStdString();
    EXPECT_TRUE((DateRange{d, d.addDays(1)} < DateRange{d, d.addDays(2)}));
    // The first day decides before the last: a range that starts earlier sorts first even though
    // it ends later.
    EXPECT_TRUE((DateRange{d, d.addDays(9)} < DateRange{d.addDays(1), d.addDays(2)}));
}

TEST(SchedulingNames, DisplayNamesAndMasks)
{
    // The index is the numeric value of the type, so the names must stay in enumerator order.
    const char *const types[] = {"Once", "Daily", "Weekly", "Monthly (by day)", "Monthly (by date)", "Yearly"};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(recurrenceTypeName(RecurrenceType(t)), types[t]);
    EXPECT_TRUE(recurrenceTypeName(RecurrenceType(6)).isEmpty());
    const std::pair<quint8, const char *> ordinals[] = {
        {0x01, "First"}, {0x02, "Second"}, {0x04, "Third"}, {0x08, "Fourth"}, {0x10, "Last"}};
    for (const auto &[bit, name] : ordinals)
        EXPECT_EQ(weekOrdinalName(bit), name);
    // Only a single ordinal bit has a name; none, several or an unknown bit give an empty string.
    for (const quint8 other : {0x00, 0x03, 0x20, 0x11})
        EXPECT_TRUE(weekOrdinalName(other).isEmpty()) << int(other);

    // Weekday names follow the default locale, so it is fixed before they are compared with
    // English text.
    QLocale::setDefault(QLocale::c());
    // 0x03 holds Monday and Tuesday and takes the name of the higher bit.
    EXPECT_EQ(weekdayName(0x03), "Tuesday");
    EXPECT_EQ(weekdayName(0x40), "Sunday");
    EXPECT_EQ(weekdayName(0x01), "Monday");
    EXPECT_TRUE(weekdayName(0).isEmpty());

    // Sunday has the number 0 but the highest bit, so it comes last: 0x41 gives 1, then 0.
    EXPECT_EQ(weekdayNumbers(0x41), (QList<int>{1, 0}));
    EXPECT_EQ(weekdayNumbers(0x7F), (QList<int>{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_TRUE(weekdayNumbers(0).isEmpty());
    // 7 stands for the whole week; other numbers outside 0 to 6 give an empty mask.
    const std::pair<int, quint8> bits[] = {{0, 0x40}, {1, 0x01}, {6, 0x20}, {7, 0x7F}, {8, 0}, {-1, 0}};
    for (const auto &[day, bit] : bits)
        EXPECT_EQ(weekdayBit(day), bit) << day;

    EXPECT_TRUE(weekdayMasksOverlap(0x03, 0x02));
    EXPECT_FALSE(weekdayMasksOverlap(0x03, 0x04));
    // Two empty masks count as overlapping, though they share no bit. The noDays row with an
    // invalid date in the rule table has the same outcome.
    EXPECT_TRUE(weekdayMasksOverlap(0, 0));
    EXPECT_FALSE(weekdayMasksOverlap(0x7F, 0));
    EXPECT_TRUE(weekdayMaskContains(0x7F, 0x41));
    EXPECT_FALSE(weekdayMaskContains(0x40, 0x41));
    EXPECT_TRUE(weekdayMaskContains(0, 0));
    // An empty mask is contained only in another empty one, where a plain subset test would accept
    // it in any mask.
    EXPECT_FALSE(weekdayMaskContains(0x7F, 0));
}

TEST(SchedulingNames, RecordsTravelAsNamedMetaTypes)
{
    // Meta types are looked up by exact string, so the namespace is part of the name.
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<AstroTime>()), "Scheduling::AstroTime");
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<AstroType>()), "Scheduling::AstroType");
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<Recurrence>()), "Scheduling::Recurrence");
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<RecurrenceType>()), "Scheduling::RecurrenceType");
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<DateRange>()), "Scheduling::DateRange");
}
