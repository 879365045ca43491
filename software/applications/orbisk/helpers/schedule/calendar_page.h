#pragma once

// The schedule wizard's first page: the project's events by day, week or
// month, a small month calendar to jump to a date, the filter of what is
// shown, and the actions that add, edit and delete events. It remembers the
// calendar as it was left in the project's schedule view state.

#include "orbisk/helpers/schedule/calendar_view_mode.h"
#include "orbisk/widgets/schedule/schedule_colour_cache.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include "scheduling/views/event_summary_model.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/chrono_meta_type.h"

#include <QDate>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class DateMoveActions;
class DeleteEventWidget;
class EditEventWidget;
class EventFilterWidget;
class LumekAppEngine;
class LumekScheduleColumnView;
class LumekScheduleGridView;
class LumekScheduleMouseHandling;
class LumekSegmentedControl;
class PopoverWidgetAction;
class QAction;
class QShortcut;
class QStackedWidget;
class ScheduleViewState;

namespace Scheduling {
class AbstractView;
class CalendarWidget;
class ModelViewHelper;
} // namespace Scheduling

namespace Tarnix {
class PlanTransformController;
}

class CalendarPage : public HelperPage
{
    Q_OBJECT
public:
    static constexpr int EventLimit = 1000;

    CalendarPage(QWidget *wizard, LumekAppEngine *appEngine);
    ~CalendarPage() override;

    void retranslateUi() override;
    void updatePalette() override;

    void showEvent(Archive::ObjectId eventId);
    void goToDate(const QDate &date);
    void setSpaceVisible(Archive::ObjectId spaceId, bool visible);
    void setTagSetVisible(Archive::ObjectId tagSetId, bool visible);
    void updateActions();

    QAction *addAction() const { return m_addAction; }
    QAction *editAction() const { return m_editAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    PopoverWidgetAction *editChoicesAction() const { return m_editChoicesAction; }
    PopoverWidgetAction *deleteChoicesAction() const { return m_deleteChoicesAction; }
    EditEventWidget *editChoices() const { return m_editChoices; }
    DeleteEventWidget *deleteChoices() const { return m_deleteChoices; }
    QShortcut *deleteShortcut() const { return m_deleteShortcut; }
    DateMoveActions *dateMoveActions() const { return m_dateMoveActions; }
    Tarnix::PlanTransformController *zoomController() const { return m_zoomController; }
    LumekScheduleColumnView *dayView() const { return m_dayView; }
    LumekScheduleColumnView *weekView() const { return m_weekView; }
    LumekScheduleGridView *monthView() const { return m_monthView; }
    LumekScheduleGridView *dayListView() const { return m_dayListView; }
    LumekSegmentedControl *viewModeControl() const { return m_viewModeControl; }
    Scheduling::CalendarWidget *calendar() const { return m_calendar; }
    EventFilterWidget *eventFilter() const { return m_eventFilter; }
    QStackedWidget *viewStack() const { return m_viewStack; }
    Scheduling::ModelViewHelper *modelViewHelper() const { return m_modelViewHelper.get(); }
    ScheduleColourCache &eventColours() { return m_eventColours; }
    const bitvector &selectedEvents() const { return m_selectedEvents; }

signals:
    void addNewEvent(const QDateTime &start = QDateTime(),
                     std::chrono::seconds duration = std::chrono::seconds(0));
    void editEvent(Archive::ObjectId eventId);
    void editEventProperty(Archive::ObjectId eventId, Scheduling::EventSummaryProperty focus);
    void editEventInstance(Archive::ObjectId eventId, const QDate &startDate);
    void deleteRecurringEventShortcutActivated(Archive::ObjectId eventId, const QDate &startDate);

protected:
    using HelperPage::showEvent;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createActions();
    void createViews();
    void setUpView(Scheduling::AbstractView *view, bool monthMode);
    LumekScheduleMouseHandling *handlingOf(Scheduling::AbstractView *view);
    QWidget *createToolBar();
    void onViewModeClicked(int index);
    void setViewMode(int mode);
    void saveScrollPositions();
    void restoreViewState();
    void storeScroll(Qt::Orientation axis, int value);
    // Not undoable; a failure goes to the error hook as "Schedule helper".
    bool editViewState(const std::function<void(ScheduleViewState &)> &edit);
    ScheduleViewState viewState() const;

    Archive::ObjectId selectedEvent() const;
    // The event and date of the first selected occurrence; invalid when none.
    std::pair<Archive::ObjectId, QDate> selectedOccurrence() const;
    bool isRecurring(Archive::ObjectId eventId) const;
    bool eventExists(Archive::ObjectId eventId) const;
    void deleteSelectedEvent();
    void deleteSelectedOccurrence(bool andFuture);
    void onDeleteShortcut();
    void onInstanceDateRejected(Archive::ObjectId eventId, const QDate &rejectedNewDate);

    bitvector m_selectedEvents;
    ScheduleColourCache m_eventColours;
    DeleteEventWidget *m_deleteChoices;
    EditEventWidget *m_editChoices;
    LumekAppEngine *m_appEngine;
    QAction *m_addAction = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_deleteAction = nullptr;
    PopoverWidgetAction *m_editChoicesAction = nullptr;
    PopoverWidgetAction *m_deleteChoicesAction = nullptr;
    QShortcut *m_deleteShortcut = nullptr;
    DateMoveActions *m_dateMoveActions = nullptr;
    std::unique_ptr<Scheduling::ModelViewHelper> m_modelViewHelper;
    Tarnix::PlanTransformController *m_zoomController = nullptr;
    LumekScheduleColumnView *m_dayView = nullptr;
    LumekScheduleColumnView *m_weekView = nullptr;
    LumekScheduleGridView *m_monthView = nullptr;
    LumekScheduleGridView *m_dayListView = nullptr;
    LumekSegmentedControl *m_viewModeControl = nullptr;
    Scheduling::CalendarWidget *m_calendar = nullptr;
    EventFilterWidget *m_eventFilter = nullptr;
    QStackedWidget *m_viewStack = nullptr;
    bool m_alignScroll = false;
};
