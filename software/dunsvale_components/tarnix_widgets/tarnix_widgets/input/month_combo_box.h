/*
 * Puts a combo box behind an interface of Month values, with monthSelected as the notification for
 * index changes.
 */
#pragma once

#include "tarnix_widgets/enum_combo.h"
#include "tarnix_core/util/month.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QComboBox>

namespace Tarnix {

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
    // Child of this widget, which deletes it; the combo box handed out by comboBox() stays
    // connected to monthSelected.
    QComboBox *m_combo = nullptr;
};

} // namespace Tarnix

using Tarnix::MonthComboBox;
