/*
 * Builds a month grid of days for picking a date and adapts it for QML. A change of layout makes
 * CalendarDaysModel copy the day numbers again, while a change of selection only refreshes the two
 * cells concerned. CalendarItem joins the layout, selection and days model and keeps the title in
 * step with the month. The V1 classes wrap these, naming the roles and converting dates between
 * QDate and the QDateTime that QML uses.
 */
#include "touch_engine/qml/calendar_item.h"

#include "tarnix_core/util/date_time.h"
#include "touch_engine/qml/qml_conversions.h"

#include <QLocale>

namespace Touch {

CalendarDaysModel::CalendarDaysModel(const Scheduling::CalendarLayout *layout,
                                     const Scheduling::CalendarSelection *selection, QObject *parent)
    : QAbstractListModel(parent), m_layout(layout), m_selection(selection)
{
    connect(layout, &Scheduling::CalendarLayout::layoutChanged, this, &CalendarDaysModel::rebuild);
    connect(selection, &Scheduling::CalendarSelection::selectedDateChanged, this,
            &CalendarDaysModel::updateSelectedIndex);
    rebuild();
}

CalendarDaysModel::~CalendarDaysModel() = default;

void CalendarDaysModel::rebuild()
{
    beginResetModel();
    // m_days has room for maxRows weeks, so more must not be copied. Five weeks give 7 * 5 = 35
    // rows; a sixth entry left from an earlier month stays in the array, but data() refuses rows
    // past m_rowCount.
    const int weeks = std::min(m_layout->rowCount(), maxRows);
    m_rowCount = columns * weeks;
    for (int week = 0; week < weeks; ++week)
        m_days[size_t(week)] = m_layout->dayNumbersOfRow(week);
    // The same date falls on another cell once the month changes, so the index is worked out again
    // before views read the new rows.
    updateSelectedIndex();
    endResetModel();
}

void CalendarDaysModel::updateSelectedIndex()
{
    QPoint cell = m_layout->cellOf(m_selection->selectedDate());
    // The layout numbers days past its weeks too; those have no cell here.
    if (cell.x() < 0 || cell.x() >= columns || cell.y() < 0 || cell.y() >= m_layout->rowCount())
        cell = QPoint(-1, -1);
    // Column 2 of week 3 gives 7 * 3 + 2 = 23. A date without a cell gives 7 * -1 - 1 = -8, so
    // test for a negative index, not for -1.
    const int selected = columns * cell.y() + cell.x();
    if (selected == m_selectedIndex)
        return;
    const int old = m_selectedIndex;
    m_selectedIndex = selected;
    // The old index may belong to a longer grid: 36 is valid with six weeks but not with the 35
    // rows of five.
    if (old >= 0 && old < m_rowCount)
        emit dataChanged(index(old), index(old), {IsSelectedRole});
    if (selected >= 0 && selected < m_rowCount)
        emit dataChanged(index(selected), index(selected), {IsSelectedRole});
}

int CalendarDaysModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant CalendarDaysModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_rowCount || index.column() != 0)
        return QVariant();
    const int row = index.row();
    // Undoes the numbering of updateSelectedIndex(): row 23 is week 3, column 2.
    const int week = row / columns;
    const int column = row % columns;
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(m_days[size_t(week)][size_t(column)]);
    case DayDateRole:
        return m_layout->dateAt(QPoint(column, week));
    case IsSelectedRole:
        return row == m_selectedIndex;
    case IsTodayRole:
        // Compared with the clock at each read; nothing is stored.
        return m_layout->dateAt(QPoint(column, week)) == QDate::currentDate();
    default:
        return QVariant();
    }
}

// The days model connects to the layout and selection while it is constructed, before the
// connections below. Qt calls slots in the order they were connected, so its rows are already up
// to date when layoutChanged or selectedDateChanged reaches this item's listeners.
CalendarItem::CalendarItem(QObject *parent) : QObject(parent), m_days(&m_layout, &m_selection)
{
    m_layout.showMonthOf(QDate::currentDate());
    connect(&m_layout, &Scheduling::CalendarLayout::visibleMonthChanged, this, &CalendarItem::updateTitle);
    connect(&m_layout, &Scheduling::CalendarLayout::layoutChanged, this, &CalendarItem::layoutChanged);
    // Bindings to the selected date follow it.
    connect(&m_selection, &Scheduling::CalendarSelection::selectedDateChanged, this,
            [this] { emit selectedDateChanged(m_selection.selectedDate()); });
    // The month was set before updateTitle() was connected, so the first title has to be made by
    // hand.
    updateTitle();
    const QLocale locale;
    const int first = int(locale.firstDayOfWeek());
    for (int i = 0; i < CalendarDaysModel::columns; ++i) {
        // Qt counts weekdays from Monday = 1 to Sunday = 7. With Sunday first, i = 0 gives 6 % 7 +
        // 1 = 7 and i = 1 gives 7 % 7 + 1 = 1, Monday.
        const int day = (first - 1 + i) % 7 + 1;
        m_dayNames << locale.dayName(day, QLocale::NarrowFormat).left(1);
    }
}

CalendarItem::~CalendarItem() = default;

void CalendarItem::updateTitle()
{
    m_title = Tarnix::monthName(uint8_t(m_layout.month())) + QLatin1Char(' ') + QString::number(m_layout.year());
    emit titleTextChanged(m_title);
}

namespace V1 {

QmlCalendarDaysModel::QmlCalendarDaysModel(QObject *parent) : QIdentityProxyModel(parent) {}

QmlCalendarDaysModel::~QmlCalendarDaysModel() = default;

QVariant QmlCalendarDaysModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QIdentityProxyModel::data(index, role);
    if (role == CalendarDaysModel::DayDateRole && value.isValid())
        return toQmlDate(value.toDate());
    return value;
}

QHash<int, QByteArray> QmlCalendarDaysModel::roleNames() const
{
    // Starts from Qt's default names and not the source's, as CalendarDaysModel names none of its
    // own roles.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(CalendarDaysModel::DayDateRole, "dayDate");
    names.insert(CalendarDaysModel::IsSelectedRole, "isSelected");
    names.insert(CalendarDaysModel::IsTodayRole, "isToday");
    return names;
}

QmlCalendarItem::QmlCalendarItem(QObject *parent) : QObject(parent), m_item(std::make_unique<CalendarItem>())
{
    m_daysModel.setSourceModel(m_item->daysModel());
    connect(m_item.get(), &CalendarItem::titleTextChanged, this, &QmlCalendarItem::titleTextChanged);
    connect(m_item.get(), &CalendarItem::layoutChanged, this, &QmlCalendarItem::layoutChanged);
    connect(m_item.get(), &CalendarItem::selectedDateChanged, this, &QmlCalendarItem::selectedDateChanged);
}

QmlCalendarItem::~QmlCalendarItem()
{
    // The source model lives inside m_item, so the proxy lets go of it while both still exist.
    m_daysModel.setSourceModel(nullptr);
}

QDateTime QmlCalendarItem::selectedDate() const
{
    return toQmlDate(m_item->selectedDate());
}

void QmlCalendarItem::setSelectedDate(const QDateTime &date)
{
    m_item->setSelectedDate(toRuntimeDate(date));
}

} // namespace V1
} // namespace Touch
