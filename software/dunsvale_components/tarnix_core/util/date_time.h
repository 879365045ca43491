#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <ctime>
#include <string>

namespace Tarnix {

// A calendar time of seven bytes in which every field may be unset (255, the
// weekday 7).
struct DateTime
{
    static constexpr uint8_t Unset = 255;
    static constexpr uint8_t NoWeekday = 7;

    uint8_t second = Unset;
    uint8_t minute = Unset;
    uint8_t hour = Unset;
    uint8_t weekday = NoWeekday; // 0 Sunday to 6 Saturday
    uint8_t day = Unset;         // day of month - 1
    uint8_t month = Unset;       // 0 January to 11 December
    uint8_t year = Unset;        // year - 2000

    void clear();
    bool isValid() const;
    void fromTm(const std::tm &time);
    void fromTime(int64_t secondsSince1970);
    int64_t toTime() const;
    bool operator==(const DateTime &other) const;
    bool operator!=(const DateTime &other) const { return !(*this == other); }
    std::string dateText() const;
    std::string timeText(bool withSeconds) const;
};

uint8_t addWeekdays(uint8_t weekday, int32_t days);
uint8_t weekdayOf(const QDate &date);
QDate nextWeekday(uint8_t weekday, const QDate &date);
QDate nextDayOfWeek(uint8_t weekday, const QDate &date);
uint8_t fromQtDayOfWeek(uint8_t qtDay);
uint8_t toQtDayOfWeek(uint8_t weekday);
int32_t daysInMonth(uint8_t month, uint8_t leap);
bool isValidDayOfMonth(int32_t day, uint8_t month, uint8_t leap);
const QString &monthName(uint8_t month);
const QString &weekdayName(uint8_t weekday);
const QString &shortWeekdayName(uint8_t weekday);

} // namespace Tarnix
