#include "tarnix_core/util/date_time.h"

#include "os/local_time.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace Tarnix {

void DateTime::clear()
{
    *this = DateTime();
}

bool DateTime::isValid() const
{
    return second != Unset && minute != Unset && hour != Unset && weekday != NoWeekday && day != Unset &&
           month != Unset && year != Unset;
}

void DateTime::fromTm(const std::tm &time)
{
    second = static_cast<uint8_t>(time.tm_sec);
    minute = static_cast<uint8_t>(time.tm_min);
    hour = static_cast<uint8_t>(time.tm_hour);
    weekday = static_cast<uint8_t>(time.tm_wday);
    day = static_cast<uint8_t>(time.tm_mday - 1);
    month = static_cast<uint8_t>(time.tm_mon);
    year = static_cast<uint8_t>(time.tm_year - 100);
}

void DateTime::fromTime(int64_t secondsSince1970)
{
    clear();
    std::tm local{};
    if (Os::localTime(secondsSince1970, &local))
        fromTm(local);
}

int64_t DateTime::toTime() const
{
    std::tm time{};
    time.tm_sec = second;
    time.tm_min = minute;
    time.tm_hour = hour;
    time.tm_wday = weekday;
    time.tm_mday = day + 1;
    time.tm_mon = month;
    time.tm_year = year + 100;
    time.tm_isdst = -1;
    return Os::makeLocalTime(&time);
}

bool DateTime::operator==(const DateTime &other) const
{
    return year == other.year && month == other.month && day == other.day && hour == other.hour &&
           minute == other.minute && second == other.second;
}

std::string DateTime::dateText() const
{
    if (day == Unset || month == Unset || year == Unset)
        return std::string();
    std::tm time{};
    time.tm_mday = day + 1;
    time.tm_mon = month;
    time.tm_year = year + 100;
    time.tm_wday = weekday == NoWeekday ? 0 : weekday;
    char buffer[128];
    size_t length = Os::formatTimeC(buffer, sizeof buffer, "%d %b %Y", &time);
    return std::string(buffer, length);
}

std::string DateTime::timeText(bool withSeconds) const
{
    if (second == Unset || minute == Unset || hour == Unset)
        return std::string();
    char buffer[16];
    if (withSeconds)
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", hour, minute, second);
    else
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d", hour, minute);
    return buffer;
}

uint8_t addWeekdays(uint8_t weekday, int32_t days)
{
    if (weekday == DateTime::NoWeekday)
        return DateTime::NoWeekday;
    int64_t sum = static_cast<int64_t>(weekday) + days;
    return static_cast<uint8_t>((sum % 7 + 7) % 7);
}

uint8_t weekdayOf(const QDate &date)
{
    if (!date.isValid())
        return DateTime::NoWeekday;
    return static_cast<uint8_t>(date.dayOfWeek() % 7);
}

QDate nextWeekday(uint8_t weekday, const QDate &date)
{
    if (weekday == DateTime::NoWeekday)
        return date;
    return date.addDays((weekday - date.dayOfWeek() + 7) % 7);
}

QDate nextDayOfWeek(uint8_t weekday, const QDate &date)
{
    if (weekday > 7)
        return date;
    if (weekday == 7)
        weekday = 0;
    return date.addDays((weekday - date.dayOfWeek() + 7) % 7);
}

uint8_t fromQtDayOfWeek(uint8_t qtDay)
{
    if (qtDay >= 8)
        return 7;
    if (qtDay == 7)
        return 0;
    return qtDay;
}

uint8_t toQtDayOfWeek(uint8_t weekday)
{
    if (weekday >= 1 && weekday <= 6)
        return weekday;
    return 7;
}

int32_t daysInMonth(uint8_t month, uint8_t leap)
{
    switch (month) {
    case 1:
        return 28 + leap;
    case 3:
    case 5:
    case 8:
    case 10:
        return 30;
    default:
        return month <= 11 ? 31 : -1;
    }
}

bool isValidDayOfMonth(int32_t day, uint8_t month, uint8_t leap)
{
    return day > 0 && month <= 11 && day <= daysInMonth(month, leap);
}

namespace {

const QString &nameFrom(const std::vector<QString> &names, uint8_t index)
{
    static const QString empty;
    return index < names.size() ? names[index] : empty;
}

std::vector<QString> translated(std::initializer_list<const char *> sources)
{
    std::vector<QString> names;
    for (const char *source : sources)
        names.push_back(QCoreApplication::translate("QObject", source));
    return names;
}

} // namespace

const QString &monthName(uint8_t month)
{
    static const std::vector<QString> names =
        translated({QT_TRANSLATE_NOOP("QObject", "January"), QT_TRANSLATE_NOOP("QObject", "February"),
                    QT_TRANSLATE_NOOP("QObject", "March"), QT_TRANSLATE_NOOP("QObject", "April"),
                    QT_TRANSLATE_NOOP("QObject", "May"), QT_TRANSLATE_NOOP("QObject", "June"),
                    QT_TRANSLATE_NOOP("QObject", "July"), QT_TRANSLATE_NOOP("QObject", "August"),
                    QT_TRANSLATE_NOOP("QObject", "September"), QT_TRANSLATE_NOOP("QObject", "October"),
                    QT_TRANSLATE_NOOP("QObject", "November"), QT_TRANSLATE_NOOP("QObject", "December")});
    return nameFrom(names, month);
}

const QString &weekdayName(uint8_t weekday)
{
    static const std::vector<QString> names =
        translated({QT_TRANSLATE_NOOP("QObject", "Sunday"), QT_TRANSLATE_NOOP("QObject", "Monday"),
                    QT_TRANSLATE_NOOP("QObject", "Tuesday"), QT_TRANSLATE_NOOP("QObject", "Wednesday"),
                    QT_TRANSLATE_NOOP("QObject", "Thursday"), QT_TRANSLATE_NOOP("QObject", "Friday"),
                    QT_TRANSLATE_NOOP("QObject", "Saturday")});
    return nameFrom(names, weekday);
}

const QString &shortWeekdayName(uint8_t weekday)
{
    static const std::vector<QString> names =
        translated({QT_TRANSLATE_NOOP("QObject", "Sun"), QT_TRANSLATE_NOOP("QObject", "Mon"),
                    QT_TRANSLATE_NOOP("QObject", "Tue"), QT_TRANSLATE_NOOP("QObject", "Wed"),
                    QT_TRANSLATE_NOOP("QObject", "Thu"), QT_TRANSLATE_NOOP("QObject", "Fri"),
                    QT_TRANSLATE_NOOP("QObject", "Sat")});
    return nameFrom(names, weekday);
}

} // namespace Tarnix
