#pragma once

// A length of time in days, hours and minutes.

#include "tarnix_core/util/chrono_meta_type.h"

#include "tarnix_widgets/translatable_widget.h"

#include <chrono>

class QSpinBox;
class QTimeEdit;

class DurationEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit DurationEdit(QWidget *parent = nullptr);

    // Hidden days still count.
    std::chrono::seconds value() const;
    // Emits nothing.
    void setValue(std::chrono::seconds value);
    void setDaysHidden(bool hidden);
    void retranslateUi() override;

    QSpinBox *daysEdit() const { return m_days; }
    QTimeEdit *timeEdit() const { return m_time; }

signals:
    void editingFinished(std::chrono::seconds value);
    void valueChanged(std::chrono::seconds value);

private:
    QSpinBox *m_days;
    QTimeEdit *m_time;
};

