/*
 * Loads cities and daylight-saving rules from two text files in the constructor and serves the
 * cities as list rows. A city holds only the name of its rule; the rule itself is looked up in
 * m_rules when asked for, so the two files can be read in either order. Neither list changes after
 * construction, which is why no model reset or insert signals are sent. A file that does not open
 * leaves its part empty.
 */
#include "lx_gui/models/city_model.h"

#include "lx_gui/models/geo_line_pattern.h"
#include "lx_gui/models/geo_resources.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

const char *const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Returns N when the text matches no name, so callers must compare with the array size before
// using the result. The match is exact, capitals included.
template <size_t N>
quint8 indexIn(const char *const (&names)[N], const QString &text)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return quint8(i);
    }
    return N;
}

} // namespace

CityModel::CityModel(const QString &folder, QObject *parent) : QAbstractListModel(parent)
{
    readCities(geoFilePath(folder, QStringLiteral("citylist.txt")));
    readRules(geoFilePath(folder, QStringLiteral("dstrules.txt")));
}

// Splits decimal degrees and cuts off fractions of a second. For -33.8125 the hemisphere is 1 and
// the degrees 33; 0.8125 * 60 = 48.75 gives 48 minutes, and 0.75 * 60 gives 45 seconds.
GeoCoord CityModel::coordFromDegrees(double value)
{
    GeoCoord c;
    c.hemisphere = value < 0 ? 1 : 0;
    const double a = std::fabs(value);
    // Out-of-range text must not wrap into a plausible coordinate.
    if (!(a < 256.0))
        return GeoCoord();
    c.degrees = quint8(a);
    const double m = (a - c.degrees) * 60.0;
    c.minutes = quint8(m);
    c.seconds = quint8((m - c.minutes) * 60.0);
    return c;
}

// Months count from 1, with 0 for an unknown name; weekdays count from 0 for Sunday, which an
// unknown name also gives.
DstTransition CityModel::parseTransition(const QString &month, const QString &day, const QString &time)
{
    DstTransition t;
    const quint8 m = indexIn(MONTHS, month);
    t.month = m < 12 ? m + 1 : 0;
    auto weekday = [](const QString &name) {
        const quint8 w = indexIn(WEEKDAYS, name);
        return w < 7 ? w : quint8(0);
    };
    // "lastSun" is stored as day 0 with weekday 0, so day 0 means the last such weekday of the
    // month.
    if (day.startsWith(QLatin1String("last"))) {
        t.day = 0;
        t.weekday = weekday(day.right(3));
    } else if (day.mid(3, 2) == QLatin1String(">=")) {
        // "Sun>=8" gives day 8 and weekday 0, the first Sunday on or after the 8th.
        t.day = quint8(day.mid(5).toUInt());
        t.weekday = weekday(day.left(3));
    }
    QString rest = time;
    // The suffix has to go before the digits are read, since toUInt() returns 0 for "30s". "2:30s"
    // thus becomes reference 1 and 2 * 60 + 30 = 150 minutes.
    if (rest.endsWith(QLatin1Char('u'))) {
        t.timeReference = 2;
        rest.chop(1);
    } else if (rest.endsWith(QLatin1Char('s'))) {
        t.timeReference = 1;
        rest.chop(1);
    }
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        t.minuteOfDay = quint16(rest.left(colon).toUInt() * 60 + rest.mid(colon + 1).toUInt());
    return t;
}

void CityModel::readCities(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    // Without this the stream would decode by the system locale and accented city names could come
    // out wrong.
    in.setCodec("UTF-8");
    QString line;
    GeoLinePattern::Fields fields;
    QString ruleName;
    while (in.readLineInto(&line)) {
        if (!GeoLinePattern::split(GeoLinePattern::CityLine, line, fields))
            continue;
        // The file gives hours: 5.5 becomes 330 minutes and -3.5 becomes -210. Written as a
        // negated less-than, the test below also turns away NaN, which must not reach the integer
        // cast.
        const double offset = std::trunc(fields[4].toDouble() * 60.0);
        // A number past the 32-bit range is no offset at all.
        if (!(std::fabs(offset) < 2147483647.0))
            continue;
        City city;
        city.name = fields[0].toString();
        city.country = fields[1].toString();
        city.latitude = coordFromDegrees(fields[2].toDouble());
        city.longitude = coordFromDegrees(fields[3].toDouble());
        city.utcOffsetMinutes = qint32(offset);
        // Most cities share a handful of rule names: one string each.
        if (fields[5] != ruleName)
            ruleName = fields[5].toString();
        city.dstRuleName = ruleName;
        // Kept whole: the search filter reads it at every keystroke.
        city.text = city.name + QStringLiteral(", ") + city.country;
        m_cities.push_back(std::move(city));
    }
}

void CityModel::readRules(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    QString line;
    GeoLinePattern::Fields fields;
    while (in.readLineInto(&line)) {
        if (!GeoLinePattern::split(GeoLinePattern::RuleLine, line, fields))
            continue;
        const QString name = fields[0].toString();
        // The first rule of a name is kept and later ones are ignored.
        if (m_rules.count(name))
            continue;
        DstRules rules;
        rules.start = parseTransition(fields[1].toString(), fields[2].toString(), fields[3].toString());
        rules.end = parseTransition(fields[4].toString(), fields[5].toString(), fields[6].toString());
        m_rules.emplace(name, rules);
    }
}

int CityModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cities.size());
}

QVariant CityModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_cities.size() || index.column() != 0)
        return QVariant();
    const City &city = m_cities[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return city.text;
    case LatitudeRole:
        return QVariant::fromValue(city.latitude);
    case LongitudeRole:
        return QVariant::fromValue(city.longitude);
    case UtcOffsetRole:
        return int(city.utcOffsetMinutes);
    case DstRuleNameRole:
        return city.dstRuleName;
    case DstRulesRole: {
        const auto it = m_rules.find(city.dstRuleName);
        // An unknown rule gives an invalid variant here, while dstRules() returns a
        // default-constructed value, so only this role tells a missing rule from an empty one.
        return it == m_rules.end() ? QVariant() : QVariant::fromValue(it->second);
    }
    default:
        return QVariant();
    }
}

DstRules CityModel::dstRules(const QString &ruleName) const
{
    const auto it = m_rules.find(ruleName);
    return it == m_rules.end() ? DstRules() : it->second;
}

// Compares whole coordinates, so a position one second off finds nothing. Of several cities at the
// same place, the first in the file is returned.
QModelIndex CityModel::indexOfLocation(const GeoCoord &latitude, const GeoCoord &longitude) const
{
    for (size_t row = 0; row < m_cities.size(); ++row) {
        if (m_cities[row].latitude == latitude && m_cities[row].longitude == longitude)
            return index(int(row));
    }
    return QModelIndex();
}
