/*
 * Declares the editor for a series' repetition, its end and its exceptions. The three setters push
 * commands for the current event, and reload() brings the stored result back into the widgets. The
 * remembered end date and count survive a switch to another end kind, so that the choice can be
 * reversed.
 */
#pragma once

// How a series repeats, when the repetition stops and on which dates no
// occurrence may begin. Shown only while the whole series is edited.

#include "orbisk/helpers/schedule/scheduled_event_editor.h"

#include "scheduling/event/event.h"

#include "tarnix_widgets/translatable_widget.h"

class ExceptionDateRangeListEdit;
class LumekSegmentedControl;
class LumekSubtitleLabel;
class QDateEdit;
class QLabel;
class QSpinBox;
class QStackedWidget;
class RecurrenceEdit;

// The widget side supplies display and translation, while ScheduledEventEditor supplies access to
// the event and the means to push commands.
class EditRecurrencesWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ScheduledEventEditor
{
    Q_OBJECT
public:
    explicit EditRecurrencesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void updateVisibility() override;
    void reload(qint32 eventId) override;
    void resetRememberedValues() override;
    void retranslateUi() override;

    // These setters are the targets of the child widgets' signals, and calling them directly has
    // the same effect. They leave the widgets themselves untouched.
    void setRecurrence(const Scheduling::Recurrence &recurrence);
    void setRecurrenceEndDate(const QDate &date);
    void setOccurrenceCount(int count);

    QDate rememberedRecurrenceEndDate() const { return m_rememberedEndDate; }
    int rememberedOccurrenceCount() const { return m_rememberedCount; }

    LumekSubtitleLabel *subtitle() const { return m_subtitle; }
    RecurrenceEdit *recurrenceEdit() const { return m_recurrence; }
    QLabel *dailyNotice() const { return m_dailyNotice; }
    QLabel *yearlyNotice() const { return m_yearlyNotice; }
    QLabel *endQuestion() const { return m_endQuestion; }
    LumekSegmentedControl *endControl() const { return m_endKind; }
    QStackedWidget *endPages() const { return m_endPages; }
    QDateEdit *endDateEdit() const { return m_endDate; }
    QSpinBox *countEdit() const { return m_count; }
    QLabel *foreverLabel() const { return m_forever; }
    ExceptionDateRangeListEdit *exceptionsEdit() const { return m_exceptions; }

private:
    void pushDayOfTypeOfDay(const Scheduling::Recurrence &recurrence);

    LumekSubtitleLabel *m_subtitle;
    RecurrenceEdit *m_recurrence;
    QLabel *m_dailyNotice;
    QLabel *m_yearlyNotice;
    QLabel *m_endQuestion;
    LumekSegmentedControl *m_endKind;
    // Created as a ShrinkWrappedStackedWidget, and the constructor casts it back to that type, so
    // another kind of stack must not be put here.
    QStackedWidget *m_endPages;
    QDateEdit *m_endDate;
    QSpinBox *m_count;
    QLabel *m_forever;
    ExceptionDateRangeListEdit *m_exceptions;
    // Invalid until reload() reads a series that ends on a date.
    QDate m_rememberedEndDate;
    // Starts at 2, the lowest count the spin box accepts.
    int m_rememberedCount = 2;
};
