#include "lx_gui/models/time_zone_model.h"

#include "lx_gui/models/geo_resources.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdlib>

TimeZoneModel::TimeZoneModel(const QString &folder, QObject *parent) : QAbstractListModel(parent)
{
    read(geoFilePath(folder, QStringLiteral("timeoffsets.txt")));
}

QString TimeZoneModel::displayText(qint32 offsetMinutes, const QString &description)
{
    if (offsetMinutes == 0)
        return QStringLiteral("(UTC) ") + description;
    const qint64 magnitude = std::llabs(qint64(offsetMinutes));
    return QStringLiteral("(UTC%1%2:%3) ")
               .arg(offsetMinutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0')) +
           description;
}

void TimeZoneModel::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d+(?:.\\d+)?)\t(.*)\t(.+)$"));
    pattern.optimize();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    while (in.readLineInto(&line)) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        const double minutes = std::trunc(match.captured(1).toDouble() * 60.0);
        // A number past the 32-bit range is no offset at all.
        if (!(std::fabs(minutes) < 2147483647.0))
            continue;
        TimeZone zone;
        zone.offsetMinutes = qint32(minutes);
        zone.dstRuleName = match.captured(2);
        if (!m_index.emplace(std::make_pair(zone.offsetMinutes, zone.dstRuleName), int(m_zones.size())).second)
            continue;
        zone.text = displayText(zone.offsetMinutes, match.captured(3));
        m_zones.push_back(std::move(zone));
    }
}

int TimeZoneModel::rowCount(const QModelIndex &parent) const
{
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
