#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class InStream;
class OutStream;

// One coordinate of the site: hemisphere 0 is north or east, any other value
// south or west, and 255 marks the coordinate as not set.
struct GeoCoord
{
    static constexpr quint32 TYPE_CODE = 118;
    static constexpr quint8 UNSET = 255;

    quint8 hemisphere = UNSET;
    quint8 degrees = 0;
    quint8 minutes = 0;
    quint8 seconds = 0;

    // The four stored bytes in stream order.
    quint8 operator[](int index) const;

    bool isSet() const { return hemisphere != UNSET; }
    double toDegrees() const;
    static GeoCoord fromDegrees(double value);

    bool operator==(const GeoCoord &o) const;
    bool operator!=(const GeoCoord &o) const { return !(*this == o); }
};

// When daylight saving starts or ends: day 0 is the last such weekday of the
// month, N > 0 the first such weekday on or after day N.
struct DaylightSavingRule
{
    static constexpr quint32 TYPE_CODE = 119;

    quint8 month = 0;
    quint8 weekday = 0;
    quint8 day = 0;
    quint8 timeReference = 0;
    quint16 minuteOfDay = 0;

    bool operator==(const DaylightSavingRule &o) const;
    bool operator!=(const DaylightSavingRule &o) const { return !(*this == o); }
};

// A time zone as the lists offer it: its offset from UTC in minutes and the
// name of its daylight-saving rule.
struct TimeZoneKey
{
    qint32 offsetMinutes = 0;
    QString dstRuleName;

    bool operator==(const TimeZoneKey &o) const
    {
        return offsetMinutes == o.offsetMinutes && dstRuleName == o.dstRuleName;
    }
    bool operator!=(const TimeZoneKey &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(GeoCoord)
Q_DECLARE_METATYPE(DaylightSavingRule)
Q_DECLARE_METATYPE(TimeZoneKey)

// Registers the three under their own names, for variants that carry them
// by name; safe to call more than once.
void registerLocationMetaTypes();

class TimeZoneRules;

struct LocationData
{
    static constexpr quint32 TYPE_CODE = 378;

    GeoCoord latitude;
    GeoCoord longitude;
    qint16 utcOffsetMinutes = 0;
    QString timeZoneName;
    DaylightSavingRule dstStart;
    DaylightSavingRule dstEnd;
    bool locationFlag = false;

    bool isSet() const { return latitude.isSet() && longitude.isSet(); }
    // The site's zone; invalid while either coordinate is not set.
    TimeZoneRules timeZone() const;

    // The fields without tag, in stored order.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const LocationData &o) const;
    bool operator!=(const LocationData &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(LocationData)

// Date format and clock of the touch stations.
struct LocaleData
{
    static constexpr quint32 TYPE_CODE = 523;

    bool twelveHourClock = false;
    QString dateFormat = QStringLiteral("dd/MM/yyyy");

    static LocaleData fromSystemLocale();

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const LocaleData &o) const
    {
        return twelveHourClock == o.twelveHourClock && dateFormat == o.dateFormat;
    }
    bool operator!=(const LocaleData &o) const { return !(*this == o); }
};
