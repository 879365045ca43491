#pragma once

#include "lx_objects/location_data.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QString>

#include <map>
#include <utility>
#include <vector>

// UTC offsets with their daylight-saving rule and a description, read once
// from "timeoffsets.txt" of a folder.
class TimeZoneModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        OffsetRole = 257,
        DstRuleRole = 258,
    };

    struct TimeZone
    {
        qint32 offsetMinutes = 0;
        QString dstRuleName;
        QString text;
    };

    explicit TimeZoneModel(const QString &folder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex indexOf(const TimeZoneKey &key) const;

    // "(UTC+hh:mm) description", or "(UTC) description" at offset 0.
    static QString displayText(qint32 offsetMinutes, const QString &description);

private:
    void read(const QString &path);

    std::vector<TimeZone> m_zones;
    // (offset, rule) to row; keeps the zones unique.
    std::map<std::pair<qint32, QString>, int> m_index;
};
