/*
 * Declares a month calendar in two layers: C++ classes that work with QDate, and V1 wrappers that
 * offer the same state to QML as properties, roles and invokable methods. Data flows from the
 * layout and selection through CalendarDaysModel to the proxy that QML sees. Changes from QML go
 * the other way, through QmlCalendarItem to the layout or selection, and come back as signals.
 */
#pragma once

#include "scheduling/views/calendar_layout.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QIdentityProxyModel>
#include <QStringList>

#include <array>

namespace Touch {

// The days of the shown weeks, 7 a row from the locale's first weekday.
class CalendarDaysModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { DayDateRole = 256, IsSelectedRole = 257, IsTodayRole = 258 };
    // Enough for any month: 31 days starting in the last column take 6 + 31 = 37 cells, more than
    // the 35 of five weeks.
    static constexpr int maxRows = 6;
    static constexpr int columns = 7;

    // Keeps both pointers without owning them, so the layout and selection must outlive the model.
    // Neither may be null, as the constructor connects to both and reads them at once.
    CalendarDaysModel(const Scheduling::CalendarLayout *layout, const Scheduling::CalendarSelection *selection,
                      QObject *parent = nullptr);
    ~CalendarDaysModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Row of the selected date, or a negative number when that date has no cell in the grid.
    int selectedIndex() const { return m_selectedIndex; }

    void rebuild();
    void updateSelectedIndex();

private:
    const Scheduling::CalendarLayout *m_layout;
    const Scheduling::CalendarSelection *m_selection;
    // Number of day cells, 7 for each shown week; entries of m_days beyond it are not current.
    int m_rowCount = 0;
    std::array<std::array<int, columns>, maxRows> m_days{};
    int m_selectedIndex = -1;
};

// A month calendar for picking one date.
class CalendarItem : public QObject
{
    Q_OBJECT
public:
    explicit CalendarItem(QObject *parent = nullptr);
    ~CalendarItem() override;

    QDate selectedDate() const { return m_selection.selectedDate(); }
    void setSelectedDate(const QDate &date) { m_selection.setSelectedDate(date); }
    QString title() const { return m_title; }
    QStringList dayNames() const { return m_dayNames; }
    CalendarDaysModel *daysModel() { return &m_days; }
    // The layout's own count of weeks, not limited to maxRows as the model's rows are.
    int weekRowCount() const { return m_layout.rowCount(); }
    const Scheduling::CalendarLayout &layout() const { return m_layout; }
    void showNextMonth() { m_layout.showNextMonth(); }
    void showPreviousMonth() { m_layout.showPreviousMonth(); }

signals:
    void titleTextChanged(const QString &title);
    void layoutChanged();
    void selectedDateChanged(const QDate &date);

private:
    void updateTitle();

    QString m_title;
    Scheduling::CalendarLayout m_layout;
    Scheduling::CalendarSelection m_selection;
    // Must stay declared after m_layout and m_selection: its constructor already uses both, and it
    // has to be destroyed before them.
    CalendarDaysModel m_days;
    QStringList m_dayNames;
};

namespace V1 {

// Passes rows through unchanged; it only gives the roles names and turns the day's date into QML's
// form.
class QmlCalendarDaysModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit QmlCalendarDaysModel(QObject *parent = nullptr);
    ~QmlCalendarDaysModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class QmlCalendarItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleTextChanged)
    Q_PROPERTY(int rows READ rows NOTIFY layoutChanged)
    Q_PROPERTY(int maxRows READ maxRows CONSTANT)
    Q_PROPERTY(int columns READ columns CONSTANT)
    Q_PROPERTY(QObject *daysModel READ daysModel CONSTANT)
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QStringList dayNames READ dayNames CONSTANT)
public:
    explicit QmlCalendarItem(QObject *parent = nullptr);
    ~QmlCalendarItem() override;

    QString title() const { return m_item->title(); }
    int rows() const { return m_item->weekRowCount(); }
    int maxRows() const { return CalendarDaysModel::maxRows; }
    int columns() const { return CalendarDaysModel::columns; }
    QObject *daysModel() { return &m_daysModel; }
    QDateTime selectedDate() const;
    void setSelectedDate(const QDateTime &date);
    QStringList dayNames() const { return m_item->dayNames(); }
    // Still owned by this object; the pointer is valid only as long as the wrapper lives.
    CalendarItem *item() const { return m_item.get(); }

    Q_INVOKABLE void showNextMonth() { m_item->showNextMonth(); }
    Q_INVOKABLE void showPreviousMonth() { m_item->showPreviousMonth(); }

signals:
    void titleTextChanged();
    void layoutChanged();
    void selectedDateChanged();

private:
    std::unique_ptr<CalendarItem> m_item;
    // Declared after m_item, whose days model is its source, so it is destroyed first.
    QmlCalendarDaysModel m_daysModel;
};

} // namespace V1
} // namespace Touch
