#pragma once

#include "tarnix_core/util/month.h"

#include <QWidget>

class QSpinBox;

namespace Tarnix {

// A day-of-month spin box whose maximum follows a month and a leap-year flag.
class DayInMonthSpinBox : public QWidget
{
    Q_OBJECT

public:
    explicit DayInMonthSpinBox(QWidget *parent = nullptr);

    int day() const;
    void setDay(int day);
    Month month() const { return m_month; }
    void setMonth(Month month);
    bool leapYear() const { return m_leapYear; }
    void setLeapYear(bool leapYear);
    QSpinBox *spinBox() const { return m_spinBox; }

signals:
    void dayChanged(int day);

private:
    void updateRange();

    Month m_month = NoMonth;
    bool m_leapYear = false;
    QSpinBox *m_spinBox = nullptr;
};

} // namespace Tarnix

using Tarnix::DayInMonthSpinBox;
