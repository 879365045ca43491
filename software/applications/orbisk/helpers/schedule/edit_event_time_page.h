/*
 * Hosts the start, end and recurrence editors beside a one-day calendar and points them at one
 * event. loadEvent() takes the event id, the kind of tag set behind the event and the occurrence
 * date, and the getters expose that state and the child widgets to callers. The wizard asks
 * isComplete() and canLeave() before it moves on, while m_validationStarted keeps track of whether
 * validation has begun.
 */
#pragma once

// The schedule wizard's page that sets when one event starts, ends and
// recurs, beside a one-day calendar of the project's schedule. Its changes
// are one undo step when the page is left forwards; validation stays quiet
// until the first Finish.

#include "orbisk/widgets/util/helper/helper_page.h"

#include <QDate>

#include <memory>

class DateMoveActions;
class EditEndTimeWidget;
class EditRecurrencesWidget;
class EditStartTimeWidget;
class LumekAppEngine;
class LumekScheduleColumnView;
class LumekTitleLabel;
class QAction;
class QToolBar;

namespace Scheduling {
class ModelViewHelper;
}
namespace Tarnix {
class PlanTransformController;
class SemiScrollArea;
} // namespace Tarnix

class EditEventTimePage : public HelperPage
{
    Q_OBJECT
public:
    EditEventTimePage(QWidget *wizard, LumekAppEngine *engine);
    // Has to be defined where DateMoveActions, PlanTransformController and ModelViewHelper are
    // complete types, because the unique_ptr members delete them and this header only forward
    // declares them.
    ~EditEventTimePage() override;

    // An invalid occurrenceDate stands for the whole series. With a valid one a single occurrence
    // is edited, and the recurrence editor hides itself.
    void loadEvent(qint32 eventId, quint8 tagSetKind, const QDate &occurrenceDate);
    void refresh();
    // 0 start, 1 end, 2 recurrence.
    void focusEditor(int which);
    void goToStartOfEvent();
    void goToEndOfEvent();

    void retranslateUi() override;
    bool isComplete() const override;
    void updatePalette() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    qint32 eventId() const { return m_eventId; }
    QDate occurrenceDate() const { return m_occurrenceDate; }
    bool validationStarted() const { return m_validationStarted; }
    LumekTitleLabel *titleLabel() const { return m_title; }
    EditStartTimeWidget *startEditor() const { return m_start; }
    EditEndTimeWidget *endEditor() const { return m_end; }
    EditRecurrencesWidget *recurrenceEditor() const { return m_recurrence; }
    Tarnix::SemiScrollArea *editorColumn() const { return m_scroll; }
    LumekScheduleColumnView *calendar() const { return m_calendar; }
    QToolBar *toolBar() const { return m_toolBar; }
    DateMoveActions *dateMoveActions() const { return m_dateMoveActions.get(); }
    Tarnix::PlanTransformController *zoomController() const { return m_zoomController.get(); }
    QAction *goToStartAction() const { return m_goToStart; }
    QAction *goToEndAction() const { return m_goToEnd; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildCalendar();
    void onDateSelected(const QDate &date);
    void showDate(const QDate &date);
    void setEventObjectShown(bool shown);
    // Whether the calendar shows the tag set or space of the event's object.
    bool isEventObjectShown() const;

    // Starts at -1, which stands for no event; real ids are not negative.
    qint32 m_eventId = -1;
    QDate m_occurrenceDate;
    bool m_eventObjectWasShown = false;
    LumekTitleLabel *m_title = nullptr;
    EditStartTimeWidget *m_start = nullptr;
    EditEndTimeWidget *m_end = nullptr;
    EditRecurrencesWidget *m_recurrence = nullptr;
    Tarnix::SemiScrollArea *m_scroll = nullptr;
    LumekScheduleColumnView *m_calendar = nullptr;
    QToolBar *m_toolBar = nullptr;
    std::unique_ptr<DateMoveActions> m_dateMoveActions;
    std::unique_ptr<Tarnix::PlanTransformController> m_zoomController;
    std::unique_ptr<Scheduling::ModelViewHelper> m_modelViewHelper;
    QAction *m_goToStart = nullptr;
    QAction *m_goToEnd = nullptr;
    // Has no default value, unlike the pointers above, so the constructor must set it.
    LumekAppEngine *m_engine;
    // Mutable so that const members, isComplete() among them, are able to change it.
    mutable bool m_validationStarted = false;
};
