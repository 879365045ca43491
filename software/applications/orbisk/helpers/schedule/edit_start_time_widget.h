/*
 * Joins a translatable QWidget with the ScheduledEventEditor interface, so one object is both the
 * visible form and the editor that is given an event id through reload(). The start exists in two
 * forms, a QTime and an AstroTime, and each has its own setter, edit control and remembered value;
 * a change to one form usually needs its twin changed too.
 */
#pragma once

// When the event, or the one occurrence edited, begins: a date and a clock
// time or an astronomical event. A generated event offers only what its tag
// set lets the user change.

#include "orbisk/helpers/schedule/scheduled_event_editor.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QTime>

// Only pointers to these classes appear below, so naming them is enough. QTime is held by value
// and needs its full header.
class AstroTimeEdit;
class DayMonthWidget;
class LumekSegmentedControl;
class LumekSubtitleLabel;
class QDateEdit;
class QLabel;
class QStackedWidget;
class QTimeEdit;

class EditStartTimeWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ScheduledEventEditor
{
    Q_OBJECT
public:
    explicit EditStartTimeWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void reload(qint32 eventId) override;
    void resetRememberedValues() override;
    void retranslateUi() override;

    void setStartDate(const QDate &date);
    void setStartTime(const QTime &time);
    void setStartAstroTime(const Scheduling::AstroTime &value);
    void setUpdateTime(const QTime &time);

    QTime rememberedStartTime() const { return m_rememberedStartTime; }
    Scheduling::AstroTime rememberedAstroStart() const { return m_rememberedAstroStart; }

    // These getters are const but hand out non-const pointers, so a caller can change the controls
    // through them.
    LumekSubtitleLabel *subtitle() const { return m_subtitle; }
    QLabel *notice() const { return m_notice; }
    QLabel *updateTimeLabel() const { return m_updateTimeLabel; }
    QTimeEdit *updateTimeEdit() const { return m_updateTime; }
    QLabel *startDateLabel() const { return m_startDateLabel; }
    QLabel *startErrorLabel() const { return m_startError; }
    QDateEdit *startDateEdit() const { return m_startDate; }
    DayMonthWidget *dayMonthEdit() const { return m_dayMonth; }
    LumekSegmentedControl *startKindControl() const { return m_kind; }
    QStackedWidget *startKindPages() const { return m_pages; }
    QTimeEdit *startTimeEdit() const { return m_startTime; }
    AstroTimeEdit *astroStartEdit() const { return m_astroStart; }
    QLabel *startTimeLabel() const { return m_startTimeLabel; }

private:
    void updateControlVisibility();

    // None of these pointers has a default initialiser, so the constructor has to set each one
    // before a getter may be used.
    LumekSubtitleLabel *m_subtitle;
    QLabel *m_notice;
    QLabel *m_updateTimeLabel;
    QTimeEdit *m_updateTime;
    QLabel *m_startDateLabel;
    QLabel *m_startError;
    QDateEdit *m_startDate;
    DayMonthWidget *m_dayMonth;
    LumekSegmentedControl *m_kind;
    QStackedWidget *m_pages;
    QTimeEdit *m_startTime;
    AstroTimeEdit *m_astroStart;
    QLabel *m_startTimeLabel;
    // A default QTime is invalid, so check isValid() before using it as a time.
    QTime m_rememberedStartTime;
    Scheduling::AstroTime m_rememberedAstroStart;
};
