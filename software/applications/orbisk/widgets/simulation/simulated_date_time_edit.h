#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <memory>

class QAction;
class QLabel;
class QTimeEdit;
class QToolButton;
class SimulatedAbsoluteTime;

namespace Scheduling {
class CalendarWidget;
}

// The simulation clock's editor: a month calendar and a time, committed
// together as one UTC date-time. Filled from the clock whenever shown, so an
// abandoned edit leaves nothing behind.
class SimulatedDateTimeEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    SimulatedDateTimeEdit(SimulatedAbsoluteTime *clock, QWidget *parent = nullptr);
    ~SimulatedDateTimeEdit() override;

    void retranslateUi() override;
    void commit();

    // The system locale's long time format without its time-zone field: the
    // simulated clock holds wall-clock fields of no zone, so a zone shown
    // beside them (the UTC they are stored with, or the computer's own zone)
    // would be wrong.
    static QString wallClockTimeFormat();

    QAction *commitAction() const { return m_commit.get(); }
    QLabel *titleLabel() const { return m_title; }
    QTimeEdit *timeEdit() const { return m_time; }
    Scheduling::CalendarWidget *calendar() const { return m_calendar; }
    QToolButton *resetButton() const { return m_resetButton; }
    QToolButton *commitButton() const { return m_commitButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateIcons();

    SimulatedAbsoluteTime *m_clock;
    std::unique_ptr<QAction> m_commit;
    QLabel *m_title;
    QTimeEdit *m_time;
    Scheduling::CalendarWidget *m_calendar;
    QToolButton *m_resetButton;
    QToolButton *m_commitButton;
};
