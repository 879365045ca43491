#include "tarnix_core/util/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using Tarnix::DateTime;

namespace {

DateTime fullDate()
{
    DateTime value;
    value.second = 7;
    value.minute = 30;
    value.hour = 14;
    value.weekday = 5;
    value.day = 4;
    value.month = 2;
    value.year = 21;
    return value;
}

// Pins the time zone for one test and puts it back (date texts always use
// the C locale).
class FixedZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz)
            m_oldTz = tz;
        setenv("TZ", "Europe/London", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

} // namespace

TEST(DateTime, ClearedIsUnsetAndInvalid)
{
    DateTime value;
    value.clear();
    EXPECT_EQ(value.second, 255);
    EXPECT_EQ(value.year, 255);
    EXPECT_EQ(value.weekday, 7);
    EXPECT_FALSE(value.isValid());
    EXPECT_TRUE(fullDate().isValid());
    DateTime noWeekday = fullDate();
    noWeekday.weekday = 7;
    EXPECT_FALSE(noWeekday.isValid());
    DateTime noHour = fullDate();
    noHour.hour = 255;
    EXPECT_FALSE(noHour.isValid());
    EXPECT_EQ(sizeof(DateTime), 7u);
}

TEST(DateTime, EqualityIgnoresWeekday)
{
    DateTime a = fullDate();
    DateTime b = fullDate();
    b.weekday = 1;
    EXPECT_TRUE(a == b);
    b.second = 8;
    EXPECT_FALSE(a == b);
}

TEST(DateTime, Texts)
{
    DateTime value = fullDate();
    EXPECT_EQ(value.dateText(), "05 Mar 2021");
    EXPECT_EQ(value.timeText(true), "14:30:07");
    EXPECT_EQ(value.timeText(false), "14:30");
    value.second = 255;
    EXPECT_EQ(value.timeText(false), "");
    value.year = 255;
    EXPECT_EQ(value.dateText(), "");
}

TEST_F(FixedZone, ConvertsToAndFromLocalTime)
{
    // 2021-07-01 12:00:00 UTC is 13:00 summer time in London.
    const int64_t summer = 1625140800;
    DateTime value;
    value.fromTime(summer);
    EXPECT_EQ(value.hour, 13);
    EXPECT_EQ(value.minute, 0);
    EXPECT_EQ(value.day, 0);
    EXPECT_EQ(value.month, 6);
    EXPECT_EQ(value.year, 21);
    EXPECT_EQ(value.weekday, 4); // Thursday
    EXPECT_EQ(value.toTime(), summer);

    // Winter: local time equals UTC.
    const int64_t winter = 1609502400; // 2021-01-01 12:00 UTC
    value.fromTime(winter);
    EXPECT_EQ(value.hour, 12);
    EXPECT_EQ(value.toTime(), winter);

    // A time the C library cannot convert leaves the value cleared.
    value.fromTime(INT64_MAX);
    EXPECT_EQ(value.year, 255);
    EXPECT_EQ(value.weekday, 7);
    EXPECT_FALSE(value.isValid());
}

TEST(DateTime, FromTmMapsFields)
{
    std::tm time{};
    time.tm_sec = 1;
    time.tm_min = 2;
    time.tm_hour = 3;
    time.tm_wday = 0;
    time.tm_mday = 31;
    time.tm_mon = 11;
    time.tm_year = 124;
    DateTime value;
    value.fromTm(time);
    EXPECT_EQ(value.second, 1);
    EXPECT_EQ(value.minute, 2);
    EXPECT_EQ(value.hour, 3);
    EXPECT_EQ(value.weekday, 0);
    EXPECT_EQ(value.day, 30);
    EXPECT_EQ(value.month, 11);
    EXPECT_EQ(value.year, 24);
}

TEST(WeekdayHelpers, AddWeekdays)
{
    struct Case
    {
        uint8_t weekday;
        int32_t days;
        uint8_t expected;
    };
    for (const Case &c :
         {Case{6, 1, 0}, Case{0, -1, 6}, Case{7, 3, 7}, Case{7, -9, 7}, Case{3, -15, 2}, Case{2, 700, 2}}) {
        EXPECT_EQ(Tarnix::addWeekdays(c.weekday, c.days), c.expected) << int(c.weekday) << " + " << c.days;
    }
}

TEST(WeekdayHelpers, QtDayConversionsAndNextWeekday)
{
    EXPECT_EQ(Tarnix::toQtDayOfWeek(0), 7);
    EXPECT_EQ(Tarnix::toQtDayOfWeek(3), 3);
    EXPECT_EQ(Tarnix::toQtDayOfWeek(9), 7);
    EXPECT_EQ(Tarnix::fromQtDayOfWeek(7), 0);
    EXPECT_EQ(Tarnix::fromQtDayOfWeek(2), 2);
    EXPECT_EQ(Tarnix::fromQtDayOfWeek(8), 7);

    const QDate sunday(2021, 3, 7);
    EXPECT_EQ(Tarnix::weekdayOf(sunday), 0);
    EXPECT_EQ(Tarnix::weekdayOf(QDate()), 7);
    EXPECT_EQ(Tarnix::nextWeekday(0, sunday), sunday);
    EXPECT_EQ(Tarnix::nextWeekday(1, sunday), QDate(2021, 3, 8));
    EXPECT_EQ(Tarnix::nextWeekday(6, QDate(2021, 3, 8)), QDate(2021, 3, 13));
    EXPECT_EQ(Tarnix::nextWeekday(7, sunday), sunday);
    EXPECT_EQ(Tarnix::nextDayOfWeek(7, QDate(2021, 3, 8)), QDate(2021, 3, 14));
    EXPECT_EQ(Tarnix::nextDayOfWeek(8, QDate(2021, 3, 8)), QDate(2021, 3, 8));
}

TEST(CalendarHelpers, MonthLengthsAndDays)
{
    EXPECT_EQ(Tarnix::daysInMonth(1, 1), 29);
    EXPECT_EQ(Tarnix::daysInMonth(1, 0), 28);
    EXPECT_EQ(Tarnix::daysInMonth(3, 0), 30);
    EXPECT_EQ(Tarnix::daysInMonth(11, 0), 31);
    EXPECT_EQ(Tarnix::daysInMonth(12, 0), -1);
    EXPECT_FALSE(Tarnix::isValidDayOfMonth(31, 3, 0));
    EXPECT_FALSE(Tarnix::isValidDayOfMonth(0, 0, 0));
    EXPECT_FALSE(Tarnix::isValidDayOfMonth(1, 12, 0));
    EXPECT_TRUE(Tarnix::isValidDayOfMonth(29, 1, 1));
    EXPECT_FALSE(Tarnix::isValidDayOfMonth(29, 1, 0));
}

TEST(CalendarHelpers, Names)
{
    EXPECT_EQ(Tarnix::monthName(0), "January");
    EXPECT_EQ(Tarnix::monthName(11), "December");
    EXPECT_TRUE(Tarnix::monthName(12).isEmpty());
    EXPECT_EQ(Tarnix::weekdayName(0), "Sunday");
    EXPECT_EQ(Tarnix::weekdayName(6), "Saturday");
    EXPECT_TRUE(Tarnix::weekdayName(7).isEmpty());
    EXPECT_EQ(Tarnix::shortWeekdayName(3), "Wed");
    EXPECT_TRUE(Tarnix::shortWeekdayName(200).isEmpty());
    // Kept for the life of the process and handed out by reference.
    EXPECT_EQ(&Tarnix::monthName(4), &Tarnix::monthName(4));
}
