#pragma once

// How the event, or the one occurrence edited, ends: after a duration, on a
// date and clock time, on a date and astronomical time, or when its tag or
// scene next changes. Every form of the current end is kept in step, so a
// switch of form keeps the same end where it can.

#include "orbisk/helpers/schedule/scheduled_event_editor.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QTime>

#include <chrono>

class AstroTimeEdit;
class AstronomicalEventCalculator;
class DayMonthWidget;
class DurationEdit;
class LumekSegmentedControl;
class LumekSubtitleLabel;
class QDateEdit;
class QLabel;
class QStackedWidget;
class QTimeEdit;

class EditEndTimeWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ScheduledEventEditor
{
    Q_OBJECT
public:
    explicit EditEndTimeWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void reload(qint32 eventId) override;
    void resetRememberedValues() override;
    void retranslateUi() override;
    void showEndError(bool show);

    void setEndKind(int index);
    void setDuration(std::chrono::seconds seconds);
    void setEndDate(const QDate &date);
    void setEndTime(const QTime &time);
    void setEndAstroTime(const Scheduling::AstroTime &value);
    void setEndDateAndTime(const QDate &date, const QTime &time);
    void setEndDateAndAstroTime(const QDate &date, const Scheduling::AstroTime &value);

    // The earlier of the first sunrise and sunset after the extent's end.
    void prepareAstroEnd(const Scheduling::Extent &extent, AstronomicalEventCalculator &calculator);
    QString autoEndText() const;
    void updateDateTimeSegmentText();

    std::chrono::seconds rememberedDuration() const { return m_rememberedDuration; }
    QDate rememberedEndDate() const { return m_rememberedEndDate; }
    QDate rememberedAstroEndDate() const { return m_rememberedAstroEndDate; }
    QTime rememberedEndTime() const { return m_rememberedEndTime; }
    Scheduling::AstroTime rememberedAstroEnd() const { return m_rememberedAstroEnd; }

    LumekSubtitleLabel *subtitle() const { return m_subtitle; }
    LumekSegmentedControl *endKindControl() const { return m_kind; }
    QStackedWidget *endKindPages() const { return m_pages; }
    QLabel *endErrorLabel() const { return m_endError; }
    DurationEdit *durationEdit() const { return m_duration; }
    QDateEdit *endDateEdit() const { return m_endDate; }
    DayMonthWidget *dayMonthEdit() const { return m_dayMonth; }
    QTimeEdit *endTimeEdit() const { return m_endTime; }
    QDateEdit *astroEndDateEdit() const { return m_astroEndDate; }
    AstroTimeEdit *astroEndEdit() const { return m_astroEnd; }
    QLabel *autoEndLabel() const { return m_autoEnd; }

private:
    bool isTimedTagKind() const;
    qint32 openPeriodEndDay() const;

    LumekSubtitleLabel *m_subtitle;
    LumekSegmentedControl *m_kind;
    QStackedWidget *m_pages;
    QLabel *m_endError;
    DurationEdit *m_duration;
    QDateEdit *m_endDate;
    DayMonthWidget *m_dayMonth;
    QTimeEdit *m_endTime;
    QDateEdit *m_astroEndDate;
    AstroTimeEdit *m_astroEnd;
    QLabel *m_autoEnd;
    std::chrono::seconds m_rememberedDuration{0};
    QDate m_rememberedEndDate;
    QDate m_rememberedAstroEndDate;
    QTime m_rememberedEndTime;
    Scheduling::AstroTime m_rememberedAstroEnd;
};
