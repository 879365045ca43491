/*
 * Keeps a day box and a month list in step and reports the user's change of either as one
 * dateChanged with both values. The setters load values quietly: they block the inner signals, so
 * only user input is reported, and setMonth() has to pass the month to the day box itself.
 */
#include "orbisk/helpers/configure_tags/day_month_widget.h"

#include "tarnix_widgets/input/day_in_month_spin_box.h"
#include "tarnix_widgets/input/month_combo_box.h"

#include <QHBoxLayout>

DayMonthWidget::DayMonthWidget(QWidget *parent)
    : QWidget(parent), m_day(new DayInMonthSpinBox), m_month(new MonthComboBox)
{
    m_day->setLeapYear(true);
    connect(m_day, &DayInMonthSpinBox::dayChanged, this, [this](int day) { emit dateChanged(day, m_month->month()); });
    connect(m_month, &MonthComboBox::monthSelected, this, [this](Tarnix::Month month) {
        // A shorter month lowers the day first, quietly, so one report
        // carries both.
        const bool blocked = m_day->blockSignals(true);
        m_day->setMonth(month);
        m_day->blockSignals(blocked);
        emit dateChanged(m_day->day(), month);
    });
    // With its signal blocked the list cannot pass January on, so the day box is given the same
    // month by hand below.
    const bool blocked = m_month->blockSignals(true);
    m_month->setMonth(Tarnix::January);
    m_month->blockSignals(blocked);
    m_day->setMonth(Tarnix::January);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_day, 0);
    layout->addWidget(m_month, 1);
}

void DayMonthWidget::setDay(int day)
{
    const bool blocked = m_day->blockSignals(true);
    m_day->setDay(day);
    m_day->blockSignals(blocked);
}

void DayMonthWidget::setMonth(Tarnix::Month month)
{
    if (month == m_month->month())
        return;
    const bool blocked = m_month->blockSignals(true);
    m_month->setMonth(month);
    m_month->blockSignals(blocked);
    // If the new month lowers the day, no dateChanged tells of it; read the day box afterwards.
    const bool dayBlocked = m_day->blockSignals(true);
    m_day->setMonth(month);
    m_day->blockSignals(dayBlocked);
}
