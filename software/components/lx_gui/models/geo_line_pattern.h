#pragma once

#include <QString>
#include <QStringRef>

#include <array>

// The line patterns of the city, rule and time-zone lists. A line with one
// tab per field boundary and plain characters is split by hand, which gives
// the fields the pattern would capture; any other line goes to the pattern.
class GeoLinePattern
{
public:
    enum Kind
    {
        CityLine, // name, country, latitude, longitude, offset, rule name
        RuleLine, // name, start month, day, time, end month, day, time
        ZoneLine, // offset, rule name, description
    };
    using Fields = std::array<QStringRef, 7>;

    static int fieldCount(Kind kind);
    // The fields as the kind's pattern captures them, referring into line;
    // false when the pattern does not match.
    static bool split(Kind kind, const QString &line, Fields &fields);
    // The pattern alone, for lines the hand split does not settle.
    static bool matchPattern(Kind kind, const QString &line, Fields &fields);
};
