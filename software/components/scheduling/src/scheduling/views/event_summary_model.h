/*
 * Presents one event as a four-row list for a view: what it activates, when it starts, when it
 * ends and how it repeats. A subclass hands over the event through the pure virtual getters, and
 * the text helpers turn those parts into words with the date and time formats held here. The
 * formats are the only data the model itself stores.
 */
#pragma once

#include "scheduling/event/event.h"
#include "scheduling/extent/extent.h"

#include <QAbstractListModel>
#include <QStringList>

namespace Scheduling {

// The values match the row numbers (row 3 is Recurrence), so keep the two in step.
enum class EventSummaryProperty : int { Task = 0, Start = 1, End = 2, Recurrence = 3 };

QString astroTypeName(AstroType kind);

// Four rows that describe one event in words; a subclass supplies the event.
class EventSummaryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // 256 is Qt::UserRole, the first role number Qt leaves to applications.
    enum Roles { PropertyRole = 256, LabelRole = 257, ValueRole = 258 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Returned by reference, so an override must return an object that outlives the call, not a
    // temporary.
    virtual const Extent &extent() const = 0;
    virtual Recurrence recurrence() const = 0;
    virtual RecurrenceEnd recurrenceEnd() const = 0;
    virtual QString taskText() const = 0;
    virtual QString noEndText() const { return QString(""); }
    virtual bool hasEvent() const { return true; }

    void setDateFormat(const QString &format);
    void setTimeFormat(const QString &format);
    const QString &dateFormat() const { return m_dateFormat; }
    const QString &timeFormat() const { return m_timeFormat; }

    static QString taskDescription(const QString &name, const QString &place);
    static QString rowLabel(int row);
    static QString joinTexts(const QStringList &texts);
    static QString weekdaysText(quint8 mask);
    static QString weekOrdinalsText(quint8 mask);
    static QString durationText(qint64 seconds);

    QString valueText(int row) const;
    QString dateText(const QDate &date) const;
    QString timeText(const QTime &time) const;
    QString dateTimeText(const QDate &date, const QTime &time) const;
    QString astroTimeText(const QDate &date, const AstroTime &astro) const;
    QString recurrenceEndText(const RecurrenceEnd &end) const;
    QString recurrenceText() const;

private:
    QString m_dateFormat;
    QString m_timeFormat;
};

} // namespace Scheduling

Q_DECLARE_METATYPE(Scheduling::EventSummaryProperty)
