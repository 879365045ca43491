// The views with their real week and month mappers where the calendar is
// uneven: the year's end, 29 February, a week that starts on Sunday, and the
// night the clocks go forward. Items follow the wall clock, whatever the
// machine's time zone does that night.

#include "scheduling/gui/abstract_column_view.h"
#include "scheduling/gui/abstract_grid_view.h"
#include "scheduling/views/date_mapper.h"

#include "../locale_guard.h"
#include "os/tests/scoped_environment.h"
#include "schedule_view_fixture.h"

#include <gtest/gtest.h>

using namespace Scheduling;
using namespace ScheduleViewTest;

namespace {

// shown is the date asked for; first is the page's expected first date, which also depends on the
// locale. start and seconds describe the instance to cut.
struct CalendarEdgeCase
{
    const char *name;
    QLocale locale;
    QDate shown;
    QDate first;
    QDateTime start;
    qint64 seconds;
    Cuts expected;
};

const QLocale mondayFirst(QLocale::English, QLocale::UnitedKingdom);

} // namespace


TEST(ScheduleViewsOverCalendarEdges, TheWeekCutsEachDayOnTheWallClock)
{
    // The clocks go forward at 01:00 on Sunday 28 March 2027.
    ScopedEnvironment tz("TZ", "Europe/London");
    // The times are UTC, so no hour is lost or repeated: 22:00 on 27 March plus 8 hours ends at
    // 06:00, row 360, though London's clocks would show 07:00. In October, 23:00 plus 4 hours ends
    // at 03:00, row 180.
    const CalendarEdgeCase cases[] = {
        {"New Year's Eve into the new year", mondayFirst, QDate(2026, 12, 31), QDate(2026, 12, 28),
         at(2026, 12, 31, 22), 4 * 3600, {{3, 1320, 120, 2}, {4, 0, 120, 4}}},
        {"over the leap day", mondayFirst, QDate(2028, 2, 29), QDate(2028, 2, 28), at(2028, 2, 28, 23), 26 * 3600,
         {{0, 1380, 60, 2}, {1, 0, 1440, 3}, {2, 0, 60, 4}}},
        {"a week from Sunday over the year's end", english, QDate(2027, 1, 2), QDate(2026, 12, 27),
         at(2026, 12, 31, 22), 4 * 3600, {{4, 1320, 120, 2}, {5, 0, 120, 4}}},
        {"the night the clocks go forward", mondayFirst, QDate(2027, 3, 28), QDate(2027, 3, 22), at(2027, 3, 27, 22),
         8 * 3600, {{5, 1320, 120, 2}, {6, 0, 360, 4}}},
        {"within the lost hour", mondayFirst, QDate(2027, 3, 28), QDate(2027, 3, 22), at(2027, 3, 28, 1, 15), 1800,
         {{6, 75, 30, 0}}},
        {"the night the clocks go back", mondayFirst, QDate(2027, 10, 31), QDate(2027, 10, 25), at(2027, 10, 30, 23),
         4 * 3600, {{5, 1380, 60, 2}, {6, 0, 180, 4}}},
    };
    for (const CalendarEdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The locale is set before the mapper picks the week: with the same mapper class, the
        // year's end is shown from Monday 28 December in one case and from Sunday 27 December in
        // another.
        LocaleGuard locale(c.locale);
        WeekView view;
        view.setDateMapper(std::make_unique<FullWeekDateMapper>());
        view.showDate(c.shown);
        // A wrong first date would shift the column numbers, so the test stops here.
        ASSERT_EQ(view.firstDate(), c.first);
        EXPECT_EQ(cut(view, EventInstance(c.start, c.seconds, 5)), c.expected);
        // This works because the starts lie on whole minutes within the shown week; a case that
        // started earlier would have its first cut at the page's edge instead.
        EXPECT_EQ(view.dateTimeAt(QPoint(c.expected.front()[0], c.expected.front()[1])), c.start)
            << "the start's cell reads back as the start";
    }
}

TEST(ScheduleViewsOverCalendarEdges, TheMonthGridCutsOverTheYearsEndAndTheLeapDay)
{
    ScopedEnvironment tz("TZ", "Europe/London");
    // x is the weekday column, y the week row, and the length counts touched days. From 31
    // January, 28 February is 28 days on, so column 0 of row 4, and 20:00 plus two days touches
    // three days. The item from 3 January keeps one cell and kind 2, since it runs on past the
    // page.
    const CalendarEdgeCase cases[] = {
        {"28 February to 1 March in a leap year", mondayFirst, QDate(2028, 2, 10), QDate(2028, 1, 31),
         at(2028, 2, 28, 20), 2 * 86400, {{0, 4, 3, 0}}},
        {"the leap day alone", mondayFirst, QDate(2028, 2, 10), QDate(2028, 1, 31), at(2028, 2, 29), 86400,
         {{1, 4, 1, 0}}},
        {"New Year's Eve to the page's last day", mondayFirst, QDate(2026, 12, 1), QDate(2026, 11, 30),
         at(2026, 12, 31, 18), 3 * 86400, {{3, 4, 4, 0}}},
        {"from the page's last day on", mondayFirst, QDate(2026, 12, 1), QDate(2026, 11, 30), at(2027, 1, 3, 8),
         7 * 86400, {{6, 4, 1, 2}}},
        {"a December page from Sunday", english, QDate(2026, 12, 1), QDate(2026, 11, 29), at(2026, 12, 31, 18),
         2 * 86400, {{4, 4, 3, 0}}},
    };
    for (const CalendarEdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        LocaleGuard locale(c.locale);
        MonthView view;
        view.setGridSize(QSize(7, 1));
        view.setDateMapper(std::make_unique<WeekAlignedMonthDateMapper>());
        view.showDate(c.shown);
        ASSERT_EQ(view.firstDate(), c.first);
        EXPECT_EQ(view.gridSize(), QSize(7, 5));
        EXPECT_EQ(cut(view, EventInstance(c.start, c.seconds, 6)), c.expected);
    }
}
