#pragma once

#include "lx_objects/location_data.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QString>

#include <map>
#include <vector>

// A daylight-saving transition is the stored rule of the site's location.
using DstTransition = DaylightSavingRule;

struct DstRules
{
    DstTransition start;
    DstTransition end;

    bool operator==(const DstRules &o) const { return start == o.start && end == o.end; }
    bool operator!=(const DstRules &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(DstRules)

// World cities with their coordinates, offset and daylight-saving rule, read
// once from "citylist.txt" and "dstrules.txt" of a folder.
class CityModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        LatitudeRole = 257,
        LongitudeRole = 258,
        UtcOffsetRole = 259,
        DstRuleNameRole = 260,
        DstRulesRole = 261,
    };

    struct City
    {
        QString name;
        QString country;
        GeoCoord latitude;
        GeoCoord longitude;
        qint32 utcOffsetMinutes = 0;
        QString dstRuleName;
        // "name, country", as the list shows it.
        QString text;
    };

    explicit CityModel(const QString &folder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Zero rules when the name is unknown.
    DstRules dstRules(const QString &ruleName) const;
    QModelIndex indexOfLocation(const GeoCoord &latitude, const GeoCoord &longitude) const;

    // Decimal degrees truncated to whole seconds.
    static GeoCoord coordFromDegrees(double value);
    // A transition from the month, day and time fields of a rule line.
    static DstTransition parseTransition(const QString &month, const QString &day, const QString &time);

private:
    void readCities(const QString &path);
    void readRules(const QString &path);

    std::vector<City> m_cities;
    std::map<QString, DstRules> m_rules;
};
