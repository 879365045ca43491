/*
 * Checks how the date mappers choose their shown days, how event change flags exclude each other,
 * and how a coordinate mapper places date-times on those days. The week and month cases depend on
 * the first day of the week, so those tests put a LocaleGuard in place before they use a mapper.
 * The expected month grids come from a CSV file, while the other expectations are written in
 * place.
 */
#include "scheduling/views/date_mapper.h"
#include "locale_guard.h"
#include "scheduling/views/event_change_flags.h"
#include "scheduling/views/view_coordinate_mapper.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Scheduling;

namespace {

// These two locales differ in their first weekday, which sets where a week row begins.
const QLocale sundayFirst(QLocale::English, QLocale::UnitedStates);
const QLocale mondayFirst(QLocale::English, QLocale::UnitedKingdom);

// Starts from a null date, for which nextDate gives the first shown day. The limit of 100 ends the
// loop if a mapper never returns an invalid date.
std::vector<QDate> visit(const DateMapper &m)
{
    std::vector<QDate> dates;
    for (QDate d = m.nextDate(QDate()); d.isValid() && dates.size() < 100; d = m.nextDate(d))
        dates.push_back(d);
    return dates;
}

} // namespace

// Tells a difference in the locale data from an error in a mapper.
TEST(DateMapper, LocalesUsedByTheseTests)
{
    ASSERT_EQ(sundayFirst.firstDayOfWeek(), Qt::Sunday);
    ASSERT_EQ(mondayFirst.firstDayOfWeek(), Qt::Monday);
}

TEST(DateMapper, MonthGridsMatchPythonCalendar)
{
    QFile file(QStringLiteral(TIRNEL_TEST_DATA_DIR "/month_grids.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.readLine();
    int checked = 0;
    while (!in.atEnd()) {
        // The fields are the first weekday (7 for Sunday), year, month, and the first and last
        // shown date.
        const QStringList f = in.readLine().split(',');
        ASSERT_EQ(f.size(), 5);
        LocaleGuard locale(f[0].toInt() == 7 ? sundayFirst : mondayFirst);
        const QDate first = QDate::fromString(f[3], Qt::ISODate);
        const QDate last = QDate::fromString(f[4], Qt::ISODate);
        // Day 15 lies well inside the month, away from the padding days of its neighbours.
        const QDate mid(f[1].toInt(), f[2].toInt(), 15);

        WeekAlignedMonthDateMapper padded;
        ASSERT_TRUE(padded.setPage(mid));
        EXPECT_EQ(padded.firstDate(), first) << f.join(',').toStdString();
        EXPECT_EQ(padded.lastDate(), last) << f.join(',').toStdString();
        // daysTo counts the steps between the dates, so the last day adds one.
        EXPECT_EQ(padded.dayCount(), first.daysTo(last) + 1);

        WeekAlignedMonthDateMapper six;
        six.setSixWeeks(true);
        ASSERT_TRUE(six.setDate(mid));
        EXPECT_EQ(six.firstDate(), first);
        // Six rows of seven days, whatever the length of the month.
        EXPECT_EQ(six.dayCount(), 42);
        EXPECT_EQ(visit(six).size(), 42u);
        ++checked;
    }
    // Catches a truncated data file, with which the loop would otherwise pass after few rows or
    // none.
    EXPECT_EQ(checked, 288);
}

TEST(DateMapper, MonthMapperPagesAndRanges)
{
    LocaleGuard locale(mondayFirst);
    WeekAlignedMonthDateMapper m;
    EXPECT_FALSE(m.firstDate().isValid());
    EXPECT_EQ(m.month(), -1);
    EXPECT_EQ(m.dayCount(), 0);
    EXPECT_FALSE(m.setDate(QDate()));

    // February 2021 begins on a Monday and has 28 days: four whole weeks.
    ASSERT_TRUE(m.setDate(QDate(2021, 2, 10)));
    EXPECT_EQ(m.dayCount(), 28);
    EXPECT_EQ(m.firstDate(), QDate(2021, 2, 1));
    // The result tells whether the page changed, and 28 February is shown already.
    EXPECT_FALSE(m.setDate(QDate(2021, 2, 28)));

    ASSERT_TRUE(m.setDate(QDate(2021, 3, 20)));
    // 31 March is a Wednesday, so its row runs on to Sunday 4 April.
    EXPECT_EQ(m.lastDate(), QDate(2021, 4, 4));
    // A trailing day is shown already: setDate keeps the page, setPage moves on.
    EXPECT_FALSE(m.setDate(QDate(2021, 4, 2)));
    EXPECT_EQ(m.month(), 3);
    EXPECT_TRUE(m.isOnPage(QDate(2021, 3, 1)));
    EXPECT_FALSE(m.isOnPage(QDate(2021, 4, 2)));
    EXPECT_TRUE(m.setPage(QDate(2021, 4, 2)));
    EXPECT_EQ(m.month(), 4);
    EXPECT_FALSE(m.setPage(QDate(2021, 4, 30)));

    // Switching to six weeks recomputes from the first of the stored month.
    m.setSixWeeks(true);
    // 1 April is a Thursday, so its row starts on Monday 29 March.
    EXPECT_EQ(m.firstDate(), QDate(2021, 3, 29));
    EXPECT_EQ(m.dayCount(), 42);
}

TEST(DateMapper, FullWeekStartFollowsLocale)
{
    // This Sunday opens the week in one locale and closes it in the other.
    const QDate sunday(2024, 6, 9);
    {
        LocaleGuard locale(sundayFirst);
        FullWeekDateMapper m;
        EXPECT_TRUE(m.setDate(sunday));
        EXPECT_EQ(m.firstDate(), sunday);
        EXPECT_FALSE(m.setDate(QDate(2024, 6, 15)));
    }
    // The first guard went out of scope with the block, so the two do not overlap.
    LocaleGuard locale(mondayFirst);
    FullWeekDateMapper m;
    EXPECT_TRUE(m.setDate(sunday));
    EXPECT_EQ(m.firstDate(), QDate(2024, 6, 3));
    EXPECT_EQ(m.lastDate(), sunday);
    EXPECT_TRUE(m.contains(sunday));
    EXPECT_FALSE(m.contains(QDate(2024, 6, 10)));
    EXPECT_EQ(m.dayCount(), 7);
    EXPECT_EQ(visit(m).size(), 7u);
}

TEST(DateMapper, DayAndNullMappers)
{
    DayDateMapper day;
    EXPECT_FALSE(day.contains(QDate()));
    EXPECT_FALSE(day.nextDate(QDate()).isValid());
    EXPECT_TRUE(day.setDate(QDate(2024, 5, 5)));
    EXPECT_FALSE(day.setPage(QDate(2024, 5, 5)));
    EXPECT_EQ(visit(day), std::vector<QDate>{QDate(2024, 5, 5)});

    // Midnight after the day still counts, since an exclusive end lies there; one millisecond
    // later does not.
    EXPECT_TRUE(day.containsDateTime(QDateTime(QDate(2024, 5, 6), QTime(0, 0), Qt::UTC)));
    EXPECT_FALSE(day.containsDateTime(QDateTime(QDate(2024, 5, 6), QTime(0, 0, 0, 1), Qt::UTC)));
    EXPECT_TRUE(day.containsDateTime(QDateTime(QDate(2024, 5, 5), QTime(23, 59), Qt::UTC)));
    EXPECT_FALSE(day.containsDateTime(QDateTime()));

    // indexOf counts days from the first date without a range check, so callers must also ask
    // whether the date is shown, as pointOf does.
    EXPECT_EQ(day.indexOf(QDate(2024, 5, 3)), std::optional<int>(-2));
    EXPECT_EQ(day.indexOf(QDate()), std::nullopt);

    // Has no days and accepts none, so indexOf has no origin to count from.
    NullDateMapper null;
    EXPECT_FALSE(null.firstDate().isValid());
    EXPECT_EQ(null.dayCount(), 0);
    EXPECT_FALSE(null.setDate(QDate(2024, 1, 1)));
    EXPECT_EQ(null.indexOf(QDate(2024, 1, 1)), std::nullopt);
    EXPECT_TRUE(visit(null).empty());
}

// An end exactly at midnight does not reach the new day: 22:00 to 00:00 spans 0 days, and to 00:01
// spans 1.
TEST(DateMapper, DaysSpanned)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(22, 0), Qt::UTC);
    EXPECT_EQ(daysSpanned(start, QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC)), 0);
    EXPECT_EQ(daysSpanned(start, QDateTime(QDate(2024, 5, 2), QTime(0, 1), Qt::UTC)), 1);
    EXPECT_EQ(daysSpanned(start, QDateTime(QDate(2024, 5, 1), QTime(23, 0), Qt::UTC)), 0);
}

TEST(EventChangeFlags, ExclusionTable)
{
    struct Case
    {
        std::vector<quint32> before;
        quint32 set;
        quint32 expected;
    };
    // Setting a flag drops those it excludes and keeps the rest: 64 after 512 and 4 removes 512
    // and leaves 64 | 4 = 68. The last row sets a flag that removes none of those present.
    const Case cases[] = {
        {{64, 128}, 512, 512},
        {{16}, 8, 8},
        {{8}, 16, 16},
        {{512, 4}, 64, 64 | 4},
        {{128}, 256, 256},
        {{512, 1}, 128, 128 | 1},
        {{2048, 32}, 16384, 16384 | 32},
        {{65536}, 131072, 131072},
        {{131072}, 65536, 65536},
        {{4, 16}, 1024, 4 | 16 | 1024},
    };
    for (const Case &c : cases) {
        EventChangeFlags flags;
        // The starting flags go through set too, so the exclusions apply among them as well.
        for (quint32 f : c.before)
            flags.set(f);
        flags.set(c.set);
        EXPECT_EQ(flags.value(), c.expected) << "setting " << c.set;
    }
    EventChangeFlags flags;
    flags.set(4);
    flags.clear();
    EXPECT_EQ(flags.value(), 0u);
}

TEST(ViewCoordinateMapper, ColumnAndGridPoints)
{
    LocaleGuard locale(mondayFirst);
    FullWeekDateMapper week;
    week.setDate(QDate(2024, 6, 5)); // 3 to 9 June
    // The mapper keeps a pointer to week, so week must outlive it.
    const ViewCoordinateMapper columns(&week, ViewCoordinateMapper::ColumnView);
    // Wednesday is column 2 counted from Monday, and 9 * 60 + 30 = 570.
    EXPECT_EQ(columns.pointOf(QDateTime(QDate(2024, 6, 5), QTime(9, 30), Qt::UTC), false), QPoint(2, 570));
    // As an end, this midnight sits in column 7, one past the last day. As a start, the same
    // moment is not shown and gives (0, 0).
    EXPECT_EQ(columns.pointOf(QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::UTC), true), QPoint(7, 0));
    EXPECT_EQ(columns.pointOf(QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::UTC), false), QPoint());
    EXPECT_EQ(columns.pointOf(QDateTime(QDate(2024, 6, 2), QTime(9, 0), Qt::UTC), false), QPoint());
    EXPECT_EQ(columns.pointOf(QDateTime(), false), QPoint());

    WeekAlignedMonthDateMapper month; // June 2024: 27 May to 30 June
    month.setDate(QDate(2024, 6, 1));
    const ViewCoordinateMapper grid(&month, ViewCoordinateMapper::GridView);
    // 5 June is 9 days after 27 May: 9 % 7 = 2 and 9 / 7 = 1.
    EXPECT_EQ(grid.pointOf(QDateTime(QDate(2024, 6, 5), QTime(9, 0), Qt::UTC), false), QPoint(2, 1));
    // An end takes the next cell unless it falls on midnight.
    EXPECT_EQ(grid.pointOf(QDateTime(QDate(2024, 6, 5), QTime(9, 0), Qt::UTC), true), QPoint(3, 1));
    EXPECT_EQ(grid.pointOf(QDateTime(QDate(2024, 6, 5), QTime(0, 0), Qt::UTC), true), QPoint(2, 1));
    // The end moves on to 1 July, index 35, which opens a row below the five shown.
    EXPECT_EQ(grid.pointOf(QDateTime(QDate(2024, 6, 30), QTime(9, 0), Qt::UTC), true), QPoint(0, 5));
    EXPECT_EQ(grid.pointOf(QDateTime(QDate(2024, 7, 5), QTime(9, 0), Qt::UTC), false), QPoint());

    NullDateMapper null;
    const ViewCoordinateMapper none(&null, ViewCoordinateMapper::GridView);
    EXPECT_EQ(none.pointOf(QDateTime(QDate(2024, 6, 5), QTime(9, 0), Qt::UTC), false), QPoint());
}
