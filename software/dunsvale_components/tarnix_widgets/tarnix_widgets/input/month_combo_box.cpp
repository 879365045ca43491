/*
 * Wraps a combo box of months in a layout without margins and reports index changes as
 * monthSelected. Each month is read and set through the item's user data, so callers deal in Month
 * values and not in rows.
 */
#include "tarnix_widgets/input/month_combo_box.h"

#include "tarnix_core/util/date_time.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace Tarnix {

MonthComboBox::MonthComboBox(QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_combo(new QComboBox(this))
{
    monthMetaType();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    addTranslation(std::make_unique<EnumCombo<Month>>(m_combo, January, Month(December + 1),
                                                      [](Month m) { return monthName(uint8_t(m)); }));
    // Comes before the connect below, so the initial selection emits no monthSelected.
    m_combo->setCurrentIndex(0);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { emit monthSelected(month()); });
}

Month MonthComboBox::month() const
{
    const QVariant data = m_combo->currentData(Qt::UserRole);
    // With no item selected the data is invalid, which is reported as NoMonth.
    return data.isValid() ? data.value<Month>() : NoMonth;
}

void MonthComboBox::setMonth(Month month)
{
    // Keeps a month set from code from emitting monthSelected.
    const QSignalBlocker blocker(m_combo);
    m_combo->setCurrentIndex(m_combo->findData(QVariant::fromValue(month), Qt::UserRole));
}

} // namespace Tarnix
