#pragma once

#include "tarnix_widgets/month.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QComboBox>

#include <functional>
#include <vector>

namespace Tarnix {

// Fills a combo box with the values of an enumeration, each carried as its
// item's Qt::UserRole data, and sets their names again on every call.
template <class Enum>
class EnumCombo
{
public:
    EnumCombo(QComboBox *combo, std::vector<Enum> values, std::function<QString(Enum)> nameOf)
        : m_combo(combo), m_values(std::move(values)), m_nameOf(std::move(nameOf))
    {}

    void operator()() const
    {
        if (m_combo->count() == 0) {
            for (Enum value : m_values)
                m_combo->addItem(m_nameOf(value), QVariant::fromValue(value));
            return;
        }
        for (int i = 0; i < m_combo->count(); ++i)
            m_combo->setItemText(i, m_nameOf(m_combo->itemData(i, Qt::UserRole).template value<Enum>()));
    }

private:
    QComboBox *m_combo;
    std::vector<Enum> m_values;
    std::function<QString(Enum)> m_nameOf;
};

// A combo box of the twelve months.
class MonthComboBox : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit MonthComboBox(QWidget *parent = nullptr);

    Month month() const;
    void setMonth(Month month);
    QComboBox *comboBox() const { return m_combo; }

signals:
    void monthSelected(Tarnix::Month month);

private:
    QComboBox *m_combo = nullptr;
};

} // namespace Tarnix

using Tarnix::MonthComboBox;
