#pragma once

#include "tarnix_core/util/month.h"

#include <QWidget>

namespace Tarnix {
class DayInMonthSpinBox;
class MonthComboBox;
} // namespace Tarnix
using Tarnix::DayInMonthSpinBox;
using Tarnix::MonthComboBox;

// A day and a month of any year: February offers its 29th.
class DayMonthWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DayMonthWidget(QWidget *parent = nullptr);

    void setDay(int day);
    void setMonth(Tarnix::Month month);

    DayInMonthSpinBox *daySpinBox() const { return m_day; }
    MonthComboBox *monthList() const { return m_month; }

signals:
    void dateChanged(int day, Tarnix::Month month);

private:
    DayInMonthSpinBox *m_day;
    MonthComboBox *m_month;
};
