/*
 * Loads time zone lines from a text file into a flat, read-only list model. The constructor reads
 * the file once; each accepted line becomes a zone with its finished display text, and its offset
 * and rule go into an index that rejects duplicates and later answers indexOf. Rows keep the
 * file's order and stay fixed afterwards, so the row numbers in the index remain valid.
 */
#include "lx_gui/models/time_zone_model.h"

#include "lx_gui/models/geo_line_pattern.h"
#include "lx_gui/models/geo_resources.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <cstdlib>

TimeZoneModel::TimeZoneModel(const QString &folder, QObject *parent) : QAbstractListModel(parent)
{
    read(geoFilePath(folder, QStringLiteral("timeoffsets.txt")));
}

QString TimeZoneModel::displayText(qint32 offsetMinutes, const QString &description)
{
    // Zero would otherwise come out as "+00:00".
    if (offsetMinutes == 0)
        return QStringLiteral("(UTC) ") + description;
    // Built by hand: formatting with arguments cost more than the file read.
    const qint64 magnitude = std::llabs(qint64(offsetMinutes));
    // Room enough for any 32-bit offset: 5 leading characters, at most 8 hour digits and 5 closing
    // ones make 18.
    char head[32];
    int length = 0;
    for (const char c : {'(', 'U', 'T', 'C', offsetMinutes < 0 ? '-' : '+'})
        head[length++] = c;
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are reversed below; the count test pads to two. For -570
    // the magnitude is 570, the hours 9 give "09" and the remainder 30, so the head is
    // "(UTC-09:30) ".
    for (qint64 hours = magnitude / 60; hours > 0 || count < 2; hours /= 10)
        digits[count++] = char('0' + hours % 10);
    while (count > 0)
        head[length++] = digits[--count];
    for (const char c : {':', char('0' + magnitude % 60 / 10), char('0' + magnitude % 60 % 10), ')', ' '})
        head[length++] = c;
    QString text;
    text.reserve(length + description.size());
    text.append(QLatin1String(head, length));
    text.append(description);
    return text;
}

void TimeZoneModel::read(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened leaves the model empty.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    GeoLinePattern::Fields fields;
    while (in.readLineInto(&line)) {
        if (!GeoLinePattern::split(GeoLinePattern::ZoneLine, line, fields))
            continue;
        // Hours become whole minutes, cut toward zero: 5.75 gives 345. The negated test below also
        // drops NaN, which fails every comparison.
        const double minutes = std::trunc(fields[0].toDouble() * 60.0);
        // A number past the 32-bit range is no offset at all.
        if (!(std::fabs(minutes) < 2147483647.0))
            continue;
        TimeZone zone;
        zone.offsetMinutes = qint32(minutes);
        zone.dstRuleName = fields[1].toString();
        // The row is the size before the push, so this has to come first. For a repeated pair the
        // first line wins.
        if (!m_index.emplace(std::make_pair(zone.offsetMinutes, zone.dstRuleName), int(m_zones.size())).second)
            continue;
        zone.text = displayText(zone.offsetMinutes, fields[2].toString());
        m_zones.push_back(std::move(zone));
    }
}

int TimeZoneModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_zones.size());
}

QVariant TimeZoneModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_zones.size() || index.column() != 0)
        return QVariant();
    const TimeZone &zone = m_zones[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return zone.text;
    case OffsetRole:
        return int(zone.offsetMinutes);
    case DstRuleRole:
        return zone.dstRuleName;
    default:
        return QVariant();
    }
}

QModelIndex TimeZoneModel::indexOf(const TimeZoneKey &key) const
{
    const auto it = m_index.find(std::make_pair(key.offsetMinutes, key.dstRuleName));
    return it == m_index.end() ? QModelIndex() : index(it->second);
}
