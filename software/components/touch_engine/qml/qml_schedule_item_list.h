#pragma once

#include "touch_engine/qml/qml_schedule_view_objects.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDate>
#include <QTime>
#include <QVariant>

#include <vector>

namespace Touch::V1 {

// One day's schedule items as rows for a schedule page.
class QmlScheduleItemList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant items READ items WRITE setItems)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat)
public:
    enum Role
    {
        NameRole = Qt::UserRole,
        TimeRangeRole,
        ColourRole,
        ShowRecurrenceRole,
        EventIdRole,
        StartPointRole,
        EndPointRole,
        OverlapPositionRole,
        InstanceStartDateRole
    };

    explicit QmlScheduleItemList(QObject *parent = nullptr);
    ~QmlScheduleItemList() override;

    QVariant items() const;
    void setItems(const QVariant &items);
    QString timeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString &format);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // What the roles read, copied when the list is set: the cache's items
    // die at its next change, and a theme may read before it sets the list
    // again.
    struct Row
    {
        QString name;
        QColor colour;
        bool showRecurrence = false;
        uint eventId = 0;
        int startPoint = 0;
        int endPoint = 0;
        int overlapPosition = 0;
        int partKind = -1;
        QTime start;
        QTime end;
        QDate instanceStartDate;
    };

    std::vector<const Touch::ScheduleViewItem *> m_items;
    std::vector<Row> m_rows;
    QString m_timeFormat;
};

} // namespace Touch::V1
