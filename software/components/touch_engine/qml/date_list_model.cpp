/*
 * Turns a half-open span of days into list rows. DateListModel keeps just the two end dates and
 * computes each row's day when asked. The V1 proxy wraps a DateListModel it owns and converts at
 * the border: UTC moments come in as days, and days go out as UTC midnights.
 */
#include "touch_engine/qml/date_list_model.h"

#include "touch_engine/qml/qml_conversions.h"

#include <limits>

namespace Touch {

DateListModel::DateListModel(QObject *parent) : QAbstractListModel(parent) {}

DateListModel::~DateListModel() = default;

void DateListModel::setDateRange(const QDate &start, const QDate &end)
{
    // The reset tells attached views, the V1 proxy among them, to drop their indexes and count the
    // rows again.
    beginResetModel();
    m_start = start;
    m_end = end;
    endResetModel();
}

int DateListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_start.isValid() || !m_end.isValid())
        return 0;
    // A range that ends before it starts holds no days.
    const qint64 days = m_start.daysTo(m_end);
    // From 1 March to 4 March, daysTo() gives 3, so the rows are the 1st, 2nd and 3rd. Equal dates
    // give no rows.
    return days > 0 ? int(std::min<qint64>(days, std::numeric_limits<int>::max())) : 0;
}

QVariant DateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() != 0)
        return QVariant();
    const QDate date = m_start.addDays(index.row());
    if (role == Qt::DisplayRole)
        return date.toString(QStringLiteral("d MMMM yyyy"));
    if (role == DateRole)
        return date;
    return QVariant();
}

namespace V1 {

QmlDateListModel::QmlDateListModel(QObject *parent) : QIdentityProxyModel(parent)
{
    setSourceModel(&m_dates);
}

QmlDateListModel::~QmlDateListModel()
{
    // The owned source goes after us; unhook it first.
    setSourceModel(nullptr);
}

void QmlDateListModel::setDateRange(const QDateTime &start, const QDateTime &end)
{
    m_dates.setDateRange(toRuntimeDate(start), toRuntimeDate(end));
}

QVariant QmlDateListModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QIdentityProxyModel::data(index, role);
    // Display text passes through as it is; an invalid value stays invalid instead of becoming a
    // date.
    if (role == DateListModel::DateRole && value.isValid())
        return toQmlDate(value.toDate());
    return value;
}

QHash<int, QByteArray> QmlDateListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(DateListModel::DateRole, "date");
    return names;
}

} // namespace V1
} // namespace Touch
