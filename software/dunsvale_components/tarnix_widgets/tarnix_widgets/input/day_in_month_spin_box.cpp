#include "tarnix_widgets/input/day_in_month_spin_box.h"

#include "tarnix_core/util/date_time.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

namespace Tarnix {

DayInMonthSpinBox::DayInMonthSpinBox(QWidget *parent) : QWidget(parent), m_spinBox(new QSpinBox(this))
{
    m_spinBox->setWrapping(true);
    m_spinBox->setMinimum(1);
    m_spinBox->setValue(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DayInMonthSpinBox::dayChanged);
    updateRange();
}

int DayInMonthSpinBox::day() const
{
    return m_spinBox->value();
}

void DayInMonthSpinBox::setDay(int day)
{
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->setValue(day);
}

void DayInMonthSpinBox::setMonth(Month month)
{
    if (month == m_month)
        return;
    m_month = month;
    updateRange();
}

void DayInMonthSpinBox::setLeapYear(bool leapYear)
{
    if (leapYear == m_leapYear)
        return;
    m_leapYear = leapYear;
    if (m_month == February)
        updateRange();
}

void DayInMonthSpinBox::updateRange()
{
    int days = 31;
    if (m_month >= January && m_month <= December)
        days = daysInMonth(uint8_t(m_month), m_leapYear ? 1 : 0);
    // A wrapping spin box would wrap a day above the new maximum round to 1.
    if (m_spinBox->value() > days)
        m_spinBox->setValue(days);
    m_spinBox->setRange(1, days);
}

} // namespace Tarnix
