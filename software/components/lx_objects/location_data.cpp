/*
 * Converts, compares and streams the site's coordinates, time zone and daylight-saving rules, and
 * the date and clock format. The small read and write helpers fix the field order of a coordinate
 * and a rule, and LocationData strings them together without version checks. Any change of order
 * on one side must be made on the other.
 */
#include "lx_objects/location_data.h"
#include "lx_objects/util/time_zone_rules.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QLocale>

#include <cmath>

namespace {

// An unset coordinate needs no special case, since its hemisphere byte of 255 is streamed like any
// other.
void readCoord(InStream &in, GeoCoord &c)
{
    in >> c.hemisphere >> c.degrees >> c.minutes >> c.seconds;
}

void writeCoord(OutStream &out, const GeoCoord &c)
{
    out << c.hemisphere << c.degrees << c.minutes << c.seconds;
}

void readRule(InStream &in, DaylightSavingRule &r)
{
    in >> r.month >> r.weekday >> r.day >> r.timeReference >> r.minuteOfDay;
}

void writeRule(OutStream &out, const DaylightSavingRule &r)
{
    out << r.month << r.weekday << r.day << r.timeReference << r.minuteOfDay;
}

} // namespace

void registerLocationMetaTypes()
{
    // The static's initialiser runs once, even with several threads calling; the lambda returns a
    // value only so that there is something to initialise.
    static const bool once = [] {
        qRegisterMetaType<GeoCoord>("GeoCoord");
        qRegisterMetaType<DaylightSavingRule>("DaylightSavingRule");
        qRegisterMetaType<TimeZoneKey>("TimeZoneKey");
        return true;
    }();
    Q_UNUSED(once);
}

quint8 GeoCoord::operator[](int index) const
{
    switch (index) {
    case 0:
        return hemisphere;
    case 1:
        return degrees;
    case 2:
        return minutes;
    // Every index other than 0, 1 and 2 answers the seconds.
    default:
        return seconds;
    }
}

double GeoCoord::toDegrees() const
{
    // 51 degrees, 30 minutes and 36 seconds give 51 + 0.5 + 0.01 = 51.51. An unset coordinate is
    // not recognised here and counts as south or west, so check isSet first.
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return hemisphere != 0 ? -value : value;
}

// Cuts off fractions of a second rather than rounding: -10.2578125 gives hemisphere 1, 10 degrees,
// 15 minutes (from 15.46875) and 28 seconds (from 28.125). The result always counts as set, and
// zero falls to hemisphere 0. The whole degrees must fit one byte.
GeoCoord GeoCoord::fromDegrees(double value)
{
    GeoCoord c;
    c.hemisphere = value < 0 ? 1 : 0;
    double rest = std::fabs(value);
    c.degrees = quint8(std::floor(rest));
    rest = (rest - std::floor(rest)) * 60.0;
    c.minutes = quint8(std::floor(rest));
    rest = (rest - std::floor(rest)) * 60.0;
    c.seconds = quint8(std::floor(rest));
    return c;
}

bool GeoCoord::operator==(const GeoCoord &o) const
{
    return hemisphere == o.hemisphere && degrees == o.degrees && minutes == o.minutes && seconds == o.seconds;
}

bool DaylightSavingRule::operator==(const DaylightSavingRule &o) const
{
    return month == o.month && weekday == o.weekday && day == o.day && timeReference == o.timeReference &&
           minuteOfDay == o.minuteOfDay;
}

TimeZoneRules LocationData::timeZone() const
{
    // One missing coordinate is enough to ignore the stored offset and rules.
    if (!isSet())
        return TimeZoneRules();
    return TimeZoneRules(utcOffsetMinutes, dstStart, dstEnd);
}

void LocationData::read(InStream &in)
{
    readCoord(in, latitude);
    readCoord(in, longitude);
    in >> utcOffsetMinutes >> timeZoneName;
    readRule(in, dstStart);
    readRule(in, dstEnd);
    in >> locationFlag;
}

void LocationData::write(OutStream &out) const
{
    writeCoord(out, latitude);
    writeCoord(out, longitude);
    out << utcOffsetMinutes << timeZoneName;
    writeRule(out, dstStart);
    writeRule(out, dstEnd);
    out << locationFlag;
}

bool LocationData::operator==(const LocationData &o) const
{
    return latitude == o.latitude && longitude == o.longitude && utcOffsetMinutes == o.utcOffsetMinutes &&
           timeZoneName == o.timeZoneName && dstStart == o.dstStart && dstEnd == o.dstEnd &&
           locationFlag == o.locationFlag;
}

LocaleData LocaleData::fromSystemLocale()
{
    // This is the application's default locale, which is the system's unless the program has set
    // another.
    const QLocale locale;
    LocaleData data;
    // Qt writes the AM/PM marker in a time format as AP or ap, hence the search without regard to
    // case.
    data.twelveHourClock =
        locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("AP"), Qt::CaseInsensitive);
    // A short format such as d/M/yy contains the pattern and gives day first; M/d/yy does not and
    // gives month first.
    data.dateFormat =
        locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("D/M"), Qt::CaseInsensitive)
            ? QStringLiteral("dd/MM/yyyy")
            : QStringLiteral("MM/dd/yyyy");
    return data;
}

void LocaleData::read(InStream &in)
{
    in >> twelveHourClock >> dateFormat;
}

void LocaleData::write(OutStream &out) const
{
    out << twelveHourClock << dateFormat;
}
