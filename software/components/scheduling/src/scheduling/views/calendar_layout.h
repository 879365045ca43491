/*
 * Keeps two separate pieces of calendar state: the selected day and the month on display. They
 * don't update each other, so whoever uses both must connect them. The layout delegates its date
 * arithmetic to a mapper and offers it read-only, which keeps page changes going through the
 * layout.
 */
#pragma once

#include "scheduling/views/date_mapper.h"
#include "tarnix_core/util/month.h"

#include <QDate>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <array>

namespace Scheduling {

Tarnix::Month monthOf(const QDate &date);

// The picked day of a calendar.
class CalendarSelection : public QObject
{
    Q_OBJECT
public:
    explicit CalendarSelection(QObject *parent = nullptr);

    void setSelectedDate(const QDate &date);
    QDate selectedDate() const { return m_selected; }
    int mode() const { return m_mode; }

signals:
    void selectedDateChanged();

private:
    int m_mode = 1; // a single date
    QDate m_selected;
    QDate m_unused[3];
};

// The month shown, six weeks long, and where each of its days sits.
class CalendarLayout : public QObject
{
    Q_OBJECT
public:
    explicit CalendarLayout(QObject *parent = nullptr);

    void showMonthOf(const QDate &date);
    void showNextMonth();
    void showPreviousMonth();

    Tarnix::Month month() const { return m_month; }
    int year() const { return m_year; }
    QSize gridSize() const { return QSize(7, rowCount()); }
    // The mapper covers whole weeks, so the division leaves no remainder: 42 days make 6 rows, and
    // no page makes 0.
    int rowCount() const { return m_mapper.dayCount() / 7; }
    QDate dateAt(const QPoint &cell) const;
    QPoint cellOf(const QDate &date) const;
    std::array<int, 7> dayNumbersOfRow(int row) const;
    int leadingDayCount() const;
    int lastDayColumn() const;
    int lastDayRow() const;
    const WeekAlignedMonthDateMapper &dateMapper() const { return m_mapper; }

signals:
    void visibleMonthChanged(Tarnix::Month month, int year);
    // Emitted before visibleMonthChanged on each change of page.
    void layoutChanged();

private:
    void show(Tarnix::Month month, int year);
    int lastDayIndex() const;

    // Until a month is shown, showNextMonth() and showPreviousMonth() do nothing.
    Tarnix::Month m_month = Tarnix::NoMonth;
    int m_year = 0;
    WeekAlignedMonthDateMapper m_mapper;
};

} // namespace Scheduling
