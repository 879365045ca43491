#pragma once

// How a series repeats: its type and the type's day interval, weekdays,
// weeks of the month or day of the month. Emits every change at once.

#include "scheduling/event/event.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QDate>

class FlagCheckBoxes;
class QComboBox;
class QLabel;
class QSpinBox;
class QStackedWidget;

class RecurrenceEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit RecurrenceEdit(QWidget *parent = nullptr);

    // The pickers the recurrence does not set take their defaults from the
    // start date. Emits nothing.
    void setRecurrence(const Scheduling::Recurrence &recurrence, const QDate &startDate);
    Scheduling::Recurrence recurrence() const;
    void retranslateUi() override;

    // The week of the month a date proposes, by the rule the series' own
    // occurrences follow: days 1-7 the first week ... 29-31 the last.
    static quint8 weekOfMonthBit(const QDate &date);

    QComboBox *typeEdit() const { return m_type; }
    QStackedWidget *typePages() const { return m_pages; }
    QSpinBox *daysEdit() const { return m_days; }
    QSpinBox *monthlyDateEdit() const { return m_monthlyDate; }
    FlagCheckBoxes *weeklyPicker() const { return m_weekly; }
    FlagCheckBoxes *monthlyDayPicker() const { return m_monthlyDays; }
    FlagCheckBoxes *monthlyWeekPicker() const { return m_monthlyWeeks; }

signals:
    void editingFinished(const Scheduling::Recurrence &recurrence);

private:
    void emitRecurrence();
    void renameWeekdays(FlagCheckBoxes *picker);

    QComboBox *m_type;
    QStackedWidget *m_pages;
    QSpinBox *m_days;
    QSpinBox *m_monthlyDate;
    FlagCheckBoxes *m_weekly;
    FlagCheckBoxes *m_monthlyDays;
    FlagCheckBoxes *m_monthlyWeeks;
    QLabel *m_every;
    QLabel *m_daysLabel;
    QLabel *m_everyWeek;
    QLabel *m_weeks;
    QLabel *m_weekdays;
    QLabel *m_day;
    QLabel *m_ofEveryMonth;
};
