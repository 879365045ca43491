/*
 * Checks what a series yields for a given day once its rule, its end, its exclusions and its
 * exceptions are combined. Two builders make a daily series of one hour and a yearly one with an
 * explicit end. occurrenceOn applies all these conditions and reports "nothing on this day" as a
 * default extent, while extentOnDate only moves the extent to the day. Exceptions are keyed by the
 * date the rule gave, even after the occurrence has moved elsewhere.
 */
#include "scheduling/event/event.h"
#include "test_dates.h"

#include <gtest/gtest.h>

using namespace Scheduling;

namespace {

EventSeries dailySeries(const QDate &start, quint16 interval)
{
    EventSeries s;
    s.extent.setStartDate(start);
    s.extent.setStartTime(QTime(9, 0));
    s.extent.setDuration(3600);
    s.recurrence.setDaily(interval);
    return s;
}

EventSeries yearlySeries(const QDate &start, const QTime &startTime, const QDate &end, const QTime &endTime)
{
    EventSeries s;
    s.extent.setStartDate(start);
    s.extent.setStartTime(startTime);
    // The end is given as a date and not as a duration, so the yearly cases can tell a kept
    // calendar day from a kept length.
    s.extent.setEndDate(end);
    s.extent.setEndTime(endTime);
    s.recurrence.setType(RecurrenceType::Yearly);
    return s;
}

} // namespace

TEST(EventSeries, DailyOccurrencesStartAtTheSeriesStart)
{
    const EventSeries s = dailySeries(JAN1, 2);
    EXPECT_TRUE(s.occurrenceOn(JAN1).extent == s.extent);
    // An original date is only reported for an occurrence that was moved, so it is invalid here.
    EXPECT_FALSE(s.occurrenceOn(JAN1).originalDate.isValid());
    const Occurrence third = s.occurrenceOn(QDate(2024, 1, 3));
    EXPECT_EQ(third.extent.startDate, QDate(2024, 1, 3));
    EXPECT_EQ(third.extent.getStartTime(), QTime(9, 0));
    EXPECT_EQ(third.extent.getDuration(), 3600);
    EXPECT_TRUE(s.occurrenceOn(QDate(2024, 1, 2)).extent.isDefault());
    // The rule alone accepts 30 December, two days before the start; it is occurrenceOn that
    // refuses days before the series.
    EXPECT_TRUE(s.recurrence.occursOn(QDate(2023, 12, 30), JAN1));
    EXPECT_TRUE(s.occurrenceOn(QDate(2023, 12, 30)).extent.isDefault());
    EXPECT_TRUE(s.occurrenceOn(QDate()).extent.isDefault());
    EXPECT_FALSE(s.occurrenceOn(QDate()).originalDate.isValid());

    // Here the start and the asked date are both invalid and so compare equal, which must not pass
    // for the first occurrence.
    EventSeries noStart = s;
    noStart.extent = Extent();
    EXPECT_TRUE(noStart.occurrenceOn(QDate()).extent.isDefault());
    EXPECT_TRUE(noStart.occurrenceOn(JAN1).extent.isDefault());
}

TEST(EventSeries, RecurrenceEndDateIsTheLastDayThatOccurs)
{
    EventSeries s = dailySeries(JAN1, 1);
    const QDate last(2024, 1, 10);
    s.recurrenceEnd.setEndDate(last);
    EXPECT_FALSE(s.occurrenceOn(last).extent.isDefault());
    EXPECT_TRUE(s.occurrenceOn(last.addDays(1)).extent.isDefault());
    // This replaces the end date. Two daily occurrences would be over on 2 January, yet 1 March
    // still yields one, because a lookup of a single day does not count the ones before it.
    s.recurrenceEnd.setCount(2);
    EXPECT_FALSE(s.occurrenceOn(QDate(2024, 3, 1)).extent.isDefault()) << "a count is left to the enumeration";
}

TEST(EventSeries, YearlyEndsKeepTheirCalendarDay)
{
    const EventSeries overNewYear = yearlySeries(QDate(2024, 12, 31), QTime(22, 0), QDate(2025, 1, 1), QTime(2, 0));
    const Extent later = overNewYear.occurrenceOn(QDate(2027, 12, 31)).extent;
    EXPECT_EQ(later.startDate, QDate(2027, 12, 31));
    EXPECT_EQ(later.getEndDate(), QDate(2028, 1, 1));
    EXPECT_EQ(later.getEndTime(), QTime(2, 0));

    const EventSeries leap = yearlySeries(QDate(2024, 2, 29), QTime(10, 0), QDate(2024, 2, 29), QTime(11, 0));
    // Neither 28 February nor 1 March stands in for the missing leap day.
    for (const QDate &d : {QDate(2025, 2, 28), QDate(2025, 3, 1), QDate(2026, 2, 28)})
        EXPECT_TRUE(leap.occurrenceOn(d).extent.isDefault()) << d.toString().toStdString();
    EXPECT_EQ(leap.occurrenceOn(QDate(2028, 2, 29)).extent.getEndDate(), QDate(2028, 2, 29));

    // An end on 29 February falls back to the start date in a common year.
    const EventSeries toLeapDay = yearlySeries(QDate(2024, 2, 28), QTime(20, 0), QDate(2024, 2, 29), QTime(0, 0));
    const Extent common = toLeapDay.occurrenceOn(QDate(2025, 2, 28)).extent;
    // 29 February 2025 does not exist, so the stored end stays invalid and getEndDate answers with
    // the start date.
    EXPECT_FALSE(common.endDate.isValid());
    EXPECT_EQ(common.getEndDate(), QDate(2025, 2, 28));

    // What plays and what the views show take the same end; an end day the
    // year lacks is counted in days.
    const EventSeries winter = yearlySeries(QDate(2000, 12, 1), QTime(0, 0), QDate(2001, 3, 1), QTime(0, 0));
    // The winter rows show that the calendar day is kept and not the length. 1 December 2000 to 1
    // March 2001 is 90 days; 90 days from 1 December 2027 would end on 29 February 2028, not on 1
    // March. For toLeapDay in 2025 the length of one day is used instead, giving 1 March.
    const struct
    {
        const EventSeries &series;
        QDate on;
        QDate end;
    } rows[] = {
        {winter, QDate(2027, 12, 1), QDate(2028, 3, 1)},
        {winter, QDate(2026, 12, 1), QDate(2027, 3, 1)},
        {overNewYear, QDate(2027, 12, 31), QDate(2028, 1, 1)},
        {toLeapDay, QDate(2025, 2, 28), QDate(2025, 3, 1)},
        {toLeapDay, QDate(2028, 2, 28), QDate(2028, 2, 29)},
    };
    for (const auto &row : rows) {
        const Extent e = row.series.extentOnDate(row.on);
        EXPECT_EQ(e.startDate, row.on);
        EXPECT_EQ(e.getEndDate(), row.end) << row.on.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(e.getEndTime(), row.series.extent.getEndTime());
    }
}

TEST(EventSeries, ExceptionsAndExclusions)
{
    EventSeries s = dailySeries(JAN1, 1);
    const QDate d(2024, 1, 5);
    s.addExcludedDate(d);
    s.addExcludedDate(d);
    // Adding the same day twice must leave one range, or removing it once would not lift the
    // exclusion.
    EXPECT_EQ(s.excludedRanges.size(), 1u);
    EXPECT_TRUE(s.occurrenceOn(d).extent.isDefault());
    EXPECT_TRUE(s.instanceExtent(d).isDefault());
    EXPECT_FALSE(s.extentOnDate(d).isDefault()) << "no exclusion test";

    // The occurrence of the 3rd moved onto the excluded 5th comes back with its original date.
    Extent &moved = s.occurrenceExtent(QDate(2024, 1, 3));
    // occurrenceExtent stores an exception filled with the computed occurrence and returns a
    // reference to it, so the change below edits the series itself.
    EXPECT_EQ(moved.startDate, QDate(2024, 1, 3));
    moved.setStartDate(d);
    const Occurrence onD = s.occurrenceOn(d);
    // The exception now happens on the 5th but is still found under the 3rd. It also takes
    // precedence over the exclusion of the 5th, which hides only the regular occurrence.
    EXPECT_EQ(onD.originalDate, QDate(2024, 1, 3));
    EXPECT_EQ(onD.extent.startDate, d);
    EXPECT_EQ(s.actualDate(QDate(2024, 1, 3)), d);
    EXPECT_EQ(s.actualDate(QDate(2024, 1, 4)), QDate(2024, 1, 4));
    // isExcluded goes through the actual date: the 3rd maps to the 5th, which is excluded.
    // excludedRangesContain looks at the given date alone.
    EXPECT_TRUE(s.isExcluded(QDate(2024, 1, 3))) << "an occurrence is excluded by where it now happens";
    EXPECT_FALSE(s.excludedRangesContain(QDate(2024, 1, 3)));
    EXPECT_FALSE(s.occurrenceOn(QDate(2024, 1, 3)).extent.isDefault())
        << "the asked date itself is not excluded";

    // The return value is the number of ranges removed, so a second call finds none.
    EXPECT_EQ(s.removeExcludedRange({d, d}), 1);
    EXPECT_EQ(s.removeExcludedRange({d, d}), 0);
    EXPECT_FALSE(s.isExcluded(QDate(2024, 1, 3)));

    // The first occurrence is never replaced nor excluded.
    s.addExcludedRange({JAN1, JAN1.addDays(1)});
    // 1 January now has both an exclusion and an exception, and the series' own extent still wins.
    // 2 January, in the same range, does disappear.
    s.occurrenceExtent(JAN1).setStartTime(QTime(11, 0));
    EXPECT_TRUE(s.occurrenceOn(JAN1).extent == s.extent);
    EXPECT_TRUE(s.occurrenceOn(JAN1.addDays(1)).extent.isDefault());

    ASSERT_TRUE(s.hasException(QDate(2024, 1, 3)));
    ASSERT_NE(s.findException(QDate(2024, 1, 3)), nullptr);
    EXPECT_EQ(s.findException(QDate(2024, 1, 4)), nullptr);
}

TEST(EventSeries, EditingAndTrimmingExceptions)
{
    EventSeries once;
    once.extent.setStartDate(JAN1);
    // Without a recurrence there is nothing to make an exception to, so the series' own extent is
    // returned whatever the date.
    Extent &own = once.editableExtent(JAN1.addDays(3));
    EXPECT_EQ(&own, &once.extent);
    EXPECT_TRUE(once.exceptions.empty());

    EventSeries s = dailySeries(JAN1, 1);
    // Makes exceptions for 2 to 6 January lasting 60 to 300 s, so each can be told apart by its
    // duration.
    for (int i = 1; i <= 5; ++i)
        s.editableExtent(JAN1.addDays(i)).setDuration(60 * i);
    EXPECT_EQ(s.exceptions.size(), 5u);
    EXPECT_EQ(&s.editableExtent(JAN1.addDays(2)), &s.occurrenceExtent(JAN1.addDays(2)));
    EXPECT_EQ(s.occurrenceOn(JAN1.addDays(2)).extent.getDuration(), 120);
    // The given day survives in both calls: trimming after the 5th removes the 6th, trimming
    // before the 3rd removes the 2nd, and three remain.
    s.removeExceptionsAfter(JAN1.addDays(4));
    EXPECT_TRUE(s.hasException(JAN1.addDays(4)));
    EXPECT_FALSE(s.hasException(JAN1.addDays(5)));
    s.removeExceptionsBefore(JAN1.addDays(2));
    EXPECT_FALSE(s.hasException(JAN1.addDays(1)));
    EXPECT_TRUE(s.hasException(JAN1.addDays(2)));
    EXPECT_EQ(s.exceptions.size(), 3u);

    EventSeries copy = s;
    copy.exceptions.clear();
    EXPECT_EQ(s.exceptions.size(), 3u) << "copies own their exceptions";
}
