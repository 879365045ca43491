/*
 * Joins an event chooser and a minute spin box into one AstroTime, read with value() and reported
 * through two signals.
 */
#pragma once

// An astronomical event of the day with an offset in whole minutes.

#include "scheduling/extent/extent.h"

#include "tarnix_widgets/translatable_widget.h"

class QComboBox;
class QLabel;
class QSpinBox;

class AstroTimeEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit AstroTimeEdit(QWidget *parent = nullptr);

    Scheduling::AstroTime value() const;
    // Emits nothing.
    void setValue(const Scheduling::AstroTime &value);
    void retranslateUi() override;

    QComboBox *eventChooser() const { return m_event; }
    QSpinBox *offsetEdit() const { return m_offset; }

signals:
    // Sent when the event choice changes or editing of the offset ends, whereas timeChanged() also
    // follows each step of the offset.
    void editingFinished(const Scheduling::AstroTime &value);
    void timeChanged(const Scheduling::AstroTime &value);

private:
    QComboBox *m_event;
    QLabel *m_offsetLabel;
    QSpinBox *m_offset;
};
