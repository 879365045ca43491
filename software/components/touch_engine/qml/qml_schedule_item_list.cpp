/*
 * Turns a list of schedule item pointers into model rows. Setting the list checks each pointer
 * with the cache, copies the fields of live items into rows and resets the model. Reads are then
 * served from the copies alone, while the time text is made on demand from the current time
 * format.
 */
#include "touch_engine/qml/qml_schedule_item_list.h"

namespace Touch::V1 {

using ItemPointers = std::vector<const Touch::ScheduleViewItem *>;

QmlScheduleItemList::QmlScheduleItemList(QObject *parent) : QAbstractListModel(parent)
{
    registerScheduleViewTypes();
}

QmlScheduleItemList::~QmlScheduleItemList() = default;

// Returns the pointers that were live when the list was last set, which may be fewer than were
// passed in.
QVariant QmlScheduleItemList::items() const { return QVariant::fromValue(m_items); }

void QmlScheduleItemList::setItems(const QVariant &items)
{
    beginResetModel();
    m_items.clear();
    m_rows.clear();
    // The exact type is taken directly. Otherwise a copy is converted, since convert() changes the
    // variant it is called on. If that fails, the model ends up empty.
    if (items.userType() == qMetaTypeId<ItemPointers>()) {
        m_items = items.value<ItemPointers>();
    } else {
        QVariant converted = items;
        if (converted.convert(qMetaTypeId<ItemPointers>()))
            m_items = converted.value<ItemPointers>();
    }
    // A list kept from before the cache changed names dead items: those
    // are dropped, never read.
    ItemPointers live;
    live.reserve(m_items.size());
    for (const Touch::ScheduleViewItem *item : m_items) {
        if (!Touch::ScheduleViewItemCache::isLiveItem(item))
            continue;
        live.push_back(item);
        Row row;
        row.name = item->name();
        row.colour = item->colour();
        row.showRecurrence = item->showRecurrence();
        row.eventId = uint(item->eventId());
        row.startPoint = item->startPoint();
        row.endPoint = item->endPoint();
        row.overlapPosition = item->overlapPosition();
        row.partKind = item->dayPart();
        row.start = item->startTime();
        row.end = item->endTime();
        row.instanceStartDate = item->instanceStartDate();
        m_rows.push_back(std::move(row));
    }
    // Keeps the pointers in step with the rows: if 5 come in and 2 are dead, both vectors hold 3,
    // in the incoming order.
    m_items = std::move(live);
    endResetModel();
}

void QmlScheduleItemList::setTimeFormat(const QString &format)
{
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    // Only the time text depends on the format, so no other role is reported. With 3 rows the
    // range is 0 to 2; with none there is no valid last index, hence the test.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {TimeRangeRole});
}

int QmlScheduleItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QmlScheduleItemList::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and child indexes, which makes the unchecked vector access
    // below valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case NameRole:
        return row.name;
    case TimeRangeRole:
        // A negative kind has no time text, so the row shows an empty string and the times are not
        // looked at.
        if (row.partKind < 0)
            return QString();
        // Built at each read and not stored, so a new format needs no change to the rows.
        return Touch::ScheduleViewItem::timeRangeText(row.partKind, row.start, row.end, m_timeFormat);
    case ColourRole:
        return row.colour;
    case ShowRecurrenceRole:
        return row.showRecurrence;
    case EventIdRole:
        return row.eventId;
    case StartPointRole:
        return row.startPoint;
    case EndPointRole:
        return row.endPoint;
    case OverlapPositionRole:
        return row.overlapPosition;
    case InstanceStartDateRole:
        return row.instanceStartDate;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> QmlScheduleItemList::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(TimeRangeRole, "timeRange");
    names.insert(ColourRole, "colour");
    names.insert(ShowRecurrenceRole, "showRecurrence");
    names.insert(EventIdRole, "eventId");
    names.insert(StartPointRole, "startPoint");
    names.insert(EndPointRole, "endPoint");
    names.insert(OverlapPositionRole, "overlapPosition");
    names.insert(InstanceStartDateRole, "instanceStartDate");
    return names;
}

} // namespace Touch::V1
