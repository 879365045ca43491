/*
 * Finds the dates on which daylight saving starts and ends in a year and shifts date-times by the
 * zone's offset and the daylight hour. Both conversions return an invalid date-time for an invalid
 * one.
 */
#include "lx_objects/util/time_zone_rules.h"

namespace {

constexpr quint8 STANDARD_TIME = 1;
constexpr quint8 UNIVERSAL_TIME = 2;

} // namespace

QDate TimeZoneRules::ruleDate(const DaylightSavingRule &rule, qint32 year)
{
    if (rule.month < 1 || rule.month > 12)
        return QDate();
    // Qt counts Monday 1 to Sunday 7; rules count Sunday 0 to Saturday 6.
    const int wanted = rule.weekday % 7 == 0 ? 7 : rule.weekday % 7;
    // A set day means the first wanted weekday on or after it: Sunday from 8 March 2024, a Friday,
    // gives 10 March. Day 0 means the last one in the month: Sunday in October 2024 gives the
    // 27th.
    if (rule.day != 0) {
        QDate date(year, rule.month, 1);
        date = date.addDays(qMin(int(rule.day), date.daysInMonth()) - 1);
        return date.addDays((wanted - date.dayOfWeek() + 7) % 7);
    }
    const QDate first(year, rule.month, 1);
    const QDate last(year, rule.month, first.daysInMonth());
    return last.addDays(-((last.dayOfWeek() - wanted + 7) % 7));
}

bool TimeZoneRules::inDaylight(const QDateTime &r, int year) const
{
    if (!hasDaylightSaving())
        return false;
    // A start at minute 60 in universal time with an offset of 60 becomes minute 120, 02:00
    // standard time.
    qint64 startMinutes = dstStart.minuteOfDay;
    if (dstStart.timeReference == UNIVERSAL_TIME)
        startMinutes += utcOffset;
    qint64 endMinutes = dstEnd.minuteOfDay;
    if (dstEnd.timeReference == UNIVERSAL_TIME)
        endMinutes += utcOffset + 60;
    else if (dstEnd.timeReference == STANDARD_TIME)
        endMinutes -= 60;
    const QDateTime start = QDateTime(ruleDate(dstStart, year), QTime(0, 0), Qt::UTC).addSecs(startMinutes * 60);
    const QDateTime end = QDateTime(ruleDate(dstEnd, year), QTime(0, 0), Qt::UTC).addSecs(endMinutes * 60);
    if (start < end)
        return start < r && r < end;
    // Here the window runs across the new year, so both ends of the year are in daylight time.
    return r <= end || r >= start;
}

QDateTime TimeZoneRules::toLocal(const QDateTime &utc) const
{
    if (!utc.isValid())
        return QDateTime();
    QDateTime r = utc.addSecs(qint64(utcOffset) * 60);
    if (inDaylight(r, utc.date().year()))
        r = r.addSecs(3600);
    return r;
}

QDateTime TimeZoneRules::toStandard(const QDateTime &local) const
{
    if (!local.isValid())
        return QDateTime();
    QDateTime r = local.addSecs(-qint64(utcOffset) * 60);
    if (inDaylight(r, local.date().year()))
        r = r.addSecs(-3600);
    return r;
}
