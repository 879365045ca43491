/*
 * Shows the schedule by day, week or month beside a small calendar and an event filter, and offers
 * actions for the selected event. What the page remembers is kept in one archived
 * ScheduleViewState: handlers change it through editViewState(), and restoreViewState() applies it
 * at the end of construction. Date choices run through goToDate(), which brings calendar, move
 * actions and views into step. The views' selections land in m_selectedEvents, from which
 * updateActions() decides what is offered. Deletions are pushed to the undo manager as commands,
 * while requests to add or edit leave the page as signals.
 */
#include "orbisk/helpers/schedule/calendar_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/helpers/schedule/date_move_actions.h"
#include "orbisk/helpers/schedule/event_choice_widgets.h"
#include "orbisk/helpers/schedule/event_filter_widget.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/schedule/lumek_calendar_widget_renderer.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_mouse_handling.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/event/occurrence.h"
#include "scheduling/gui/calendar_widget.h"
#include "scheduling/gui/model_view_helper.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/popover_widget_action.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used by both viewState() and editViewState(). The two must name the same array and object, or
// changes would be written to one place and read back from another.
constexpr Archive::ArrayId PageViewStateArray = 35;

// The standard zoom-in key is often Ctrl and plus, which needs Shift on many keyboards. Accepting
// Ctrl with the equals key lets the same physical key work without Shift.
bool isCalendarZoomInKey(QKeyEvent *key)
{
    return key->matches(QKeySequence::ZoomIn) ||
           (key->key() == Qt::Key_Equal && (key->modifiers() & Qt::ControlModifier));
}

// The tool bar row holds two of these, which share the spare width and so keep the zoom and view
// mode controls between the date buttons and the event buttons.
QWidget *calendarSpacer(QWidget *parent)
{
    auto *spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return spacer;
}

// A widget placed in a layout does not follow its action's visibility as a
// tool bar's would: Edit and Delete give way to their choices for a
// recurring event only if their buttons hide with them.
QWidget *followingVisibility(QAction *action, QWidget *widget)
{
    widget->setVisible(action->isVisible());
    // The widget is the connection's context object, so the connection ends with the widget and
    // the lambda cannot run on a deleted one.
    QObject::connect(action, &QAction::changed, widget,
                     [action, widget] { widget->setVisible(action->isVisible()); });
    return widget;
}

QWidget *calendarToolButton(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return followingVisibility(action, button);
}

} // namespace

// The order of construction matters. The two choice widgets are made in the initialiser list
// because createActions() wraps them in popovers. The model view helper and the zoom controller
// must exist before createViews(), which hands them to the views. The first updateActions() runs
// before the helper exists, so that method must not use the helper.
CalendarPage::CalendarPage(QWidget *wizard, LumekAppEngine *appEngine)
    : HelperPage(wizard), m_selectedEvents(EventLimit), m_eventColours(appEngine->spaceMetaData()),
      m_deleteChoices(new DeleteEventWidget(this)), m_editChoices(new EditEventWidget(this)), m_appEngine(appEngine)
{
    // The choices show only in their popovers, which refuse a content that
    // is shown already; as children of the page they would show at once.
    m_deleteChoices->hide();
    m_editChoices->hide();
    Tarnix::secondsMetaType();
    createActions();
    m_dateMoveActions = new DateMoveActions(this);
    m_dateMoveActions->setMode(CalendarViewMode::Week);
    connect(m_dateMoveActions, &DateMoveActions::dateSelected, this, &CalendarPage::goToDate);
    updateActions();

    m_modelViewHelper = std::make_unique<Scheduling::ModelViewHelper>(m_appEngine->scheduleTagSetModel());
    // The occurrences shown follow the model; so must what the actions offer.
    connect(m_appEngine->scheduleTagSetModel(), &Scheduling::AbstractModel::scheduleChanged, this,
            &CalendarPage::updateActions);

    m_zoomController = new Tarnix::PlanTransformController(this);
    m_zoomController->zoomStep = 25;
    // Both slots hang on the same signal and run in the order they are connected: the new zoom is
    // stored first, then the scroll positions that go with it.
    connect(m_zoomController, &Tarnix::PlanTransformController::zoomLevelChanged, this,
            [this](double percent) { editViewState([percent](ScheduleViewState &s) { s.zoom = percent; }); });
    connect(m_zoomController, &Tarnix::PlanTransformController::zoomLevelChanged, this,
            &CalendarPage::saveScrollPositions);

    createViews();

    m_viewModeControl = new LumekSegmentedControl(this);
    // The segment values 0, 1 and 2 serve as CalendarViewMode values and as page indexes of the
    // view stack, so the three must keep the same order.
    for (int mode = 0; mode < 3; ++mode)
        m_viewModeControl->addSegment(QString(), mode);
    connect(m_viewModeControl, &LumekSegmentedControl::clicked, this, &CalendarPage::onViewModeClicked);

    m_calendar = new Scheduling::CalendarWidget(this);
    m_calendar->setContentsMargins(0, 0, 0, 0);
    m_calendar->setMargins(QMargins(10, 10, 10, 10));
    m_calendar->page().header(Qt::Horizontal)->setVisible(true);
    m_calendar->setMouseTracking(true);
    m_calendar->setHoverEnabled(true);
    m_calendar->setRenderer(std::make_unique<LumekCalendarWidgetRenderer>());
    m_calendar->setCellSize(calendarCellSize());
    m_calendar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // goToDate() sets the date in this same calendar, and blocks the calendar's signals while
    // doing so; otherwise the change would lead back here.
    connect(m_calendar, &Scheduling::CalendarWidget::selectionChanged, this,
            [this] { goToDate(m_calendar->selection().selectedDate()); });

    // The filter hands over its state as bytes, which the page stores without looking into them.
    // The callback captures this page, which is also the filter's parent.
    m_eventFilter = new EventFilterWidget(m_appEngine, &m_eventColours, [this](const QByteArray &state) {
        editViewState([&state](ScheduleViewState &s) { s.savedState = state; });
    }, this);
    connect(m_eventFilter, &EventFilterWidget::tagSetVisibilityChanged, this, &CalendarPage::setTagSetVisible);
    connect(m_eventFilter, &EventFilterWidget::spaceVisibilityChanged, this, &CalendarPage::setSpaceVisible);
    QWidget *toolBar = createToolBar();

    auto *left = new QVBoxLayout;
    left->addWidget(m_calendar, 0);
    left->addWidget(m_eventFilter, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(toolBar);
    right->addWidget(m_viewStack);
    auto *box = new QHBoxLayout(this);
    box->addLayout(left, 0);
    box->addLayout(right, 1);

    retranslateUi();
    updatePalette();
    // Comes last because it moves the calendar, the view stack, the zoom and the scroll bars, all
    // of which must have been built by now.
    restoreViewState();
}

CalendarPage::~CalendarPage()
{
    // The views go before the helper that still lists them.
    delete m_viewStack;
    m_viewStack = nullptr;
    m_modelViewHelper.reset();
}

void CalendarPage::createActions()
{
    m_addAction = new QAction(this);
    m_addAction->setObjectName(QStringLiteral("newEventAction"));
    m_editAction = new QAction(this);
    m_deleteAction = new QAction(this);
    m_editChoicesAction = new PopoverWidgetAction(m_editChoices, this);
    m_editChoicesAction->setPopoverEdge(Qt::BottomEdge);
    m_deleteChoicesAction = new PopoverWidgetAction(m_deleteChoices, this);
    m_deleteChoicesAction->setPopoverEdge(Qt::BottomEdge);
    m_deleteShortcut = new QShortcut(QKeySequence::Delete, this);
    m_deleteShortcut->setContext(Qt::WindowShortcut);

    // An invalid start and a duration of zero mean that no time was picked, unlike a request
    // coming from a view's mouse handler, which is passed on with its own arguments.
    connect(m_addAction, &QAction::triggered, this, [this] { emit addNewEvent(QDateTime(), std::chrono::seconds(0)); });
    connect(m_editAction, &QAction::triggered, this, [this] { emit editEvent(selectedEvent()); });
    connect(m_editChoices->editAllAction(), &QAction::triggered, this, [this] { emit editEvent(selectedEvent()); });
    connect(m_editChoices->editThisAction(), &QAction::triggered, this, [this] {
        // Editing one occurrence needs its date as well as the event's id. Without a selected
        // occurrence the date is invalid and nothing is emitted.
        const auto occurrence = selectedOccurrence();
        if (occurrence.second.isValid())
            emit editEventInstance(occurrence.first, occurrence.second);
    });
    connect(m_deleteAction, &QAction::triggered, this, &CalendarPage::deleteSelectedEvent);
    connect(m_deleteChoices->deleteAllAction(), &QAction::triggered, this, &CalendarPage::deleteSelectedEvent);
    connect(m_deleteChoices->deleteThisAction(), &QAction::triggered, this, [this] { deleteSelectedOccurrence(false); });
    connect(m_deleteChoices->deleteFutureAction(), &QAction::triggered, this,
            [this] { deleteSelectedOccurrence(true); });
    connect(m_deleteShortcut, &QShortcut::activated, this, &CalendarPage::onDeleteShortcut);
}

// Gives the view its own mouse handler and routes the handler's signals to the page. The plain
// pointer is taken before ownership moves to the view, so callers may use it for further set-up
// but must not delete it.
LumekScheduleMouseHandling *CalendarPage::handlingOf(Scheduling::AbstractView *view)
{
    auto handler = std::make_unique<LumekScheduleMouseHandling>(m_appEngine);
    LumekScheduleMouseHandling *handling = handler.get();
    connect(handling, &LumekScheduleMouseHandling::addNewEvent, this, &CalendarPage::addNewEvent);
    connect(handling, &LumekScheduleMouseHandling::editEvent, this, &CalendarPage::editEvent);
    connect(handling, &LumekScheduleMouseHandling::moveInstanceFailed, this, &CalendarPage::onInstanceDateRejected);
    connect(handling, &LumekScheduleMouseHandling::modifyInstanceStartFailed, this,
            &CalendarPage::onInstanceDateRejected);
    view->setMouseHandler(std::move(handler));
    return handling;
}

// The set-up shared by all four views. Each gets a renderer of its own, but the renderers point to
// the one m_eventColours of the page, which therefore has to outlive the views.
void CalendarPage::setUpView(Scheduling::AbstractView *view, bool monthMode)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setContentsMargins(0, 0, 0, 0);
    view->setAttribute(Qt::WA_MouseTracking);
    auto renderer = std::make_unique<LumekScheduleRenderer>(&m_eventColours);
    renderer->setMonthMode(monthMode);
    view->setRenderer(std::move(renderer));
    m_modelViewHelper->addView(view);
    connect(view, &Scheduling::AbstractView::selectionChanged, this, [this](const bitvector &selected) {
        // The selection of whichever view signalled last replaces the earlier one as a whole;
        // selections of different views are not merged.
        m_selectedEvents = selected;
        updateActions();
    });
}

void CalendarPage::createViews()
{
    m_viewStack = new QStackedWidget(this);
    m_dayView = new LumekScheduleColumnView;
    m_weekView = new LumekScheduleColumnView;
    auto dayMapper = std::make_unique<Scheduling::DayDateMapper>();
    dayMapper->setDate(QDate::currentDate());
    m_dayView->setDateMapper(std::move(dayMapper));
    auto weekMapper = std::make_unique<Scheduling::FullWeekDateMapper>();
    weekMapper->setDate(QDate::currentDate());
    m_weekView->setDateMapper(std::move(weekMapper));
    for (LumekScheduleColumnView *view : {m_dayView, m_weekView}) {
        view->useDayAndDateHeader();
        view->setBaseCellHeight(2);
        setUpView(view, false);
        handlingOf(view);
        view->setZoomController(m_zoomController);
        // Day and week view share their scroll offsets: storeScroll() saves the new value and
        // moves the bar of the other view to it.
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { storeScroll(Qt::Horizontal, value); });
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { storeScroll(Qt::Vertical, value); });
    }

    // The released view has no owner until it is added to the layout of the month page below,
    // which makes it a child of that page. The same goes for the day list.
    m_monthView = makeMonthGridView().release();
    setUpView(m_monthView, true);
    connect(handlingOf(m_monthView), &LumekScheduleMouseHandling::dateSelected, this, &CalendarPage::goToDate);
    // selectedOccurrence() asks the helper and not the views, so a selection made in the month
    // grid has to be passed on to it. The day list does likewise.
    connect(m_monthView, &Scheduling::AbstractView::selectionChanged, this,
            [this] { m_modelViewHelper->setSelectedInstances(m_monthView->selectedInstances()); });

    m_dayListView = makeDayListView().release();
    setUpView(m_dayListView, false);
    // The list beside the month grid is for looking up and selecting only; its handler is switched
    // to not editable.
    handlingOf(m_dayListView)->setEditable(false);
    m_dayListView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_dayListView, &Scheduling::AbstractView::selectionChanged, this,
            [this] { m_modelViewHelper->setSelectedInstances(m_dayListView->selectedInstances()); });

    // The order of adding must match CalendarViewMode, as setViewMode() uses the mode as the stack
    // index: 0 is the day, 1 the week and 2 the page with month grid and day list.
    m_viewStack->addWidget(m_dayView);
    m_viewStack->addWidget(m_weekView);
    auto *monthPage = new QWidget;
    auto *monthBox = new QHBoxLayout(monthPage);
    monthBox->setContentsMargins(0, 0, 0, 0);
    monthBox->addWidget(m_monthView, 1);
    monthBox->addWidget(m_dayListView, 0);
    m_viewStack->addWidget(monthPage);
}

QWidget *CalendarPage::createToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (QAction *action :
         {m_dateMoveActions->previousAction(), m_dateMoveActions->todayAction(), m_dateMoveActions->nextAction()})
        row->addWidget(calendarToolButton(action, bar));
    row->addWidget(calendarSpacer(bar));
    row->addWidget(calendarToolButton(m_zoomController->zoomInAction(), bar));
    row->addWidget(calendarToolButton(m_zoomController->zoomOutAction(), bar));
    row->addWidget(m_viewModeControl);
    row->addWidget(calendarSpacer(bar));
    // Edit and Delete each stand here twice, as a plain action and as a popover with choices.
    // updateActions() shows one of each pair at a time, so the doubles are not seen together.
    for (QAction *action : {m_addAction, m_editAction, static_cast<QAction *>(m_editChoicesAction), m_deleteAction,
                            static_cast<QAction *>(m_deleteChoicesAction)}) {
        // A popover action makes its own widget for the bar, while a plain action needs a tool
        // button. Both kinds are tied to the visibility of their action.
        if (auto *popover = qobject_cast<PopoverWidgetAction *>(action))
            row->addWidget(followingVisibility(popover, popover->requestWidget(bar)));
        else
            row->addWidget(calendarToolButton(action, bar));
    }
    return bar;
}

// Returns a copy, so later edits do not show in it. If the object is absent or reading throws, the
// caller gets a default state and needs no error handling.
ScheduleViewState CalendarPage::viewState() const
{
    try {
        const Archive::ObjectPtr<ScheduleViewState> state(
            Archive::getObject(PageViewStateArray, ScheduleViewState::OBJECT_ID, 0));
        if (state)
            return *state;
    } catch (const Archive::archive_exception &) {
    }
    return ScheduleViewState();
}

// Runs the given change on the stored state inside one edit transaction. The result tells whether
// it went through; the visibility setters refresh the filter's check marks only in that case.
bool CalendarPage::editViewState(const std::function<void(ScheduleViewState &)> &edit)
{
    const bool ok = Archive::runInEditTransaction(
        [&edit] {
            const Archive::ObjectPtr<ScheduleViewState> state(
                Archive::editObject(PageViewStateArray, ScheduleViewState::OBJECT_ID, 0));
            // Throwing takes a missing object down the error path of the transaction, and keeps
            // the edit function from being called on a null state.
            if (!state)
                throw Archive::archive_exception(12, ScheduleViewState::OBJECT_ID, PageViewStateArray, 0);
            edit(*state);
        },
        [this] {
            if (EditHooks::otherError())
                EditHooks::otherError()(tr("Schedule helper"));
        });
    return ok;
}

void CalendarPage::storeScroll(Qt::Orientation axis, int value)
{
    // Setting the bars further down makes them signal valueChanged, which leads back into this
    // method. The flag ends that second call at once, so one scroll step causes one edit.
    if (m_alignScroll)
        return;
    editViewState([axis, value](ScheduleViewState &s) {
        // Both views get the same value: scrolling the week view down to 120 writes 120 to
        // dayScrollY and weekScrollY. This is why restoreViewState() can read the week's values
        // for both views.
        if (axis == Qt::Horizontal)
            s.dayScrollX = s.weekScrollX = value;
        else
            s.dayScrollY = s.weekScrollY = value;
    });
    m_alignScroll = true;
    for (LumekScheduleColumnView *view : {m_dayView, m_weekView})
        (axis == Qt::Horizontal ? view->horizontalScrollBar() : view->verticalScrollBar())->setValue(value);
    m_alignScroll = false;
}

// Called after a change of zoom. The stored mode tells which column view is in use; in month mode
// there is none, and the saved positions stay as they are.
void CalendarPage::saveScrollPositions()
{
    const quint8 mode = viewState().viewSetting;
    LumekScheduleColumnView *view = mode == quint8(CalendarViewMode::Day)    ? m_dayView
                                    : mode == quint8(CalendarViewMode::Week) ? m_weekView
                                                                             : nullptr;
    if (!view)
        return;
    storeScroll(Qt::Horizontal, view->horizontalScrollBar()->value());
    storeScroll(Qt::Vertical, view->verticalScrollBar()->value());
}

void CalendarPage::goToDate(const QDate &date)
{
    // The date is stored first, so the next start of the page opens on it. The views are moved
    // last, once calendar and move actions agree on the date.
    editViewState([&date](ScheduleViewState &s) { s.shownDate = date; });
    {
        // The selection itself still signals: the small calendar repaints on
        // it, which a date in the month already shown would not do otherwise.
        const QSignalBlocker calendar(m_calendar);
        const QSignalBlocker moves(m_dateMoveActions);
        m_calendar->selection().setSelectedDate(date);
        m_calendar->page().layout().showMonthOf(date);
        m_dateMoveActions->setDate(date);
    }
    m_modelViewHelper->showDate(date);
}

// Handles a click by the user, so the choice is stored as well. restoreViewState() calls
// setViewMode() directly, since a mode just read need not be written again. The month grid does
// not zoom, hence the disabled zoom actions.
void CalendarPage::onViewModeClicked(int index)
{
    const bool zoomable = index != int(CalendarViewMode::Month);
    m_zoomController->zoomInAction()->setEnabled(zoomable);
    m_zoomController->zoomOutAction()->setEnabled(zoomable);
    setViewMode(index);
    editViewState([index](ScheduleViewState &s) { s.viewSetting = quint8(index); });
}

void CalendarPage::setViewMode(int mode)
{
    // The stored setting is a plain number that may lie outside the three modes. Such a value, 7
    // for instance, leaves the present page and segment untouched.
    if (mode < 0 || mode > 2)
        return;
    {
        const QSignalBlocker block(m_viewModeControl);
        m_viewModeControl->setCurrentIndex(mode);
    }
    m_viewStack->setCurrentIndex(mode);
    m_dateMoveActions->setMode(CalendarViewMode(mode));
}

void CalendarPage::restoreViewState()
{
    // The copy is taken before anything is applied. goToDate() writes to the stored state, and a
    // signal from setZoom() can save the current bar positions, but the offsets used below still
    // come from this copy.
    const ScheduleViewState state = viewState();
    goToDate(state.shownDate.isValid() ? state.shownDate : QDate::currentDate());
    setViewMode(state.viewSetting);
    m_zoomController->setZoom(state.zoom);
    const bool zoomable = state.viewSetting != quint8(CalendarViewMode::Month);
    m_zoomController->zoomInAction()->setEnabled(zoomable);
    m_zoomController->zoomOutAction()->setEnabled(zoomable);
    // With the flag set, storeScroll() ignores the signals of the bars, so restoring does not
    // write to the archive or shift the other view in between.
    m_alignScroll = true;
    for (LumekScheduleColumnView *view : {m_dayView, m_weekView}) {
        view->horizontalScrollBar()->setValue(state.weekScrollX);
        view->verticalScrollBar()->setValue(state.weekScrollY);
    }
    m_alignScroll = false;
}

void CalendarPage::setTagSetVisible(Archive::ObjectId tagSetId, bool visible)
{
    // showEvent() passes on the tag set it looked up without checking it, so an invalid id must be
    // turned away here before it is stored as visible.
    if (visible && tagSetId == Archive::INVALID_OBJECT)
        return;
    if (editViewState([&](ScheduleViewState &s) { s.setTagSetVisible(quint32(tagSetId), visible); }))
        m_eventFilter->refreshChecks();
}

void CalendarPage::setSpaceVisible(Archive::ObjectId spaceId, bool visible)
{
    if (visible && spaceId == Archive::INVALID_OBJECT)
        return;
    if (editViewState([&](ScheduleViewState &s) { s.setSpaceVisible(quint32(spaceId), visible); }))
        m_eventFilter->refreshChecks();
}

// Brings an event into view in two steps. First the tag set or space it belongs to is made visible
// in the filter, then the date is changed, but only if the event is not on show already.
void CalendarPage::showEvent(Archive::ObjectId eventId)
{
    Archive::ObjectPtr<Lumek::SchedulingEvent> event;
    try {
        event = Archive::getLatestObject<Lumek::SchedulingEvent>(eventId, 0);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (!event)
        return;
    if (event->targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
        setTagSetVisible(UsageTracker::tagSetOfTag(event->targetId, 0), true);
    } else if (event->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        const auto scene = Archive::getLatestObject<Scene>(event->targetId, 0);
        if (scene)
            setSpaceVisible(scene->location.spaceId, true);
    }
    const QDate first = m_modelViewHelper->rangeStart(), last = m_modelViewHelper->rangeEnd();
    // Without a valid range there is nothing to compare the event with, so the date stays as it
    // is.
    if (!first.isValid() || !last.isValid())
        return;
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    const QDateTime start = Scheduling::extentStartDateTime(event->extent, calculator);
    const QDateTime end = Scheduling::extentEndDateTime(event->extent, calculator);
    const auto inside = [&](const QDateTime &at) { return at.isValid() && at.date() >= first && at.date() <= last; };
    // One end inside the range is enough. With 1 to 7 June shown, an event from 30 May to 2 June
    // causes no jump. The model is asked too, so an event it already contains also leaves the date
    // alone.
    if (inside(start) || inside(end) || m_appEngine->scheduleTagSetModel()->containsEvent(eventId))
        return;
    // If no start time could be worked out, the start date stored in the extent is used instead.
    goToDate(start.isValid() ? start.date() : event->extent.startDate);
}

// A failed read counts as a missing event. Callers use this before acting, because the selection
// can still name an event that has since been removed.
bool CalendarPage::eventExists(Archive::ObjectId eventId) const
{
    try {
        return bool(Archive::getLatestObject<Lumek::SchedulingEvent>(eventId, 0));
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

bool CalendarPage::isRecurring(Archive::ObjectId eventId) const
{
    try {
        const auto event = Archive::getLatestObject<Lumek::SchedulingEvent>(eventId, 0);
        return event && event->recurrence.hasRecurrence();
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

// The position of a bit is the event's id. The lowest one set wins: with bits 4 and 9 set the
// result is 4. An empty selection gives INVALID_OBJECT.
Archive::ObjectId CalendarPage::selectedEvent() const
{
    for (quint32 i = 0; i < m_selectedEvents.size(); ++i)
        if (m_selectedEvents.testBit(i))
            return Archive::ObjectId(i);
    return Archive::INVALID_OBJECT;
}

// Callers test the date to learn whether there is a result. The set is ordered by pointer, so with
// several occurrences selected the one returned is not necessarily the earliest.
std::pair<Archive::ObjectId, QDate> CalendarPage::selectedOccurrence() const
{
    const std::set<const Scheduling::EventInstance *> selected = m_modelViewHelper->selectedInstances();
    if (selected.empty() || !*selected.begin())
        return {Archive::INVALID_OBJECT, QDate()};
    const Scheduling::EventInstance &first = **selected.begin();
    return {first.eventId, first.start.date()};
}

// Must run whenever the selection or the schedule changes, as it reads both afresh. If counting
// the events throws, the number reached so far is used for the limit.
void CalendarPage::updateActions()
{
    quint64 events = 0;
    try {
        for (Archive::ObjectIterator<Lumek::SchedulingEvent> it(
                 Archive::latestObjects(Lumek::SchedulingEvent::ARRAY_ID, 0));
             it.next();)
            ++events;
    } catch (const Archive::archive_exception &) {
    }
    m_addAction->setEnabled(events < EventLimit);
    int count = 0;
    // Counting stops at two, since it matters only whether none, one or several events are
    // selected. Editing needs exactly one, while deleting is also offered for several.
    for (quint32 i = 0; i < m_selectedEvents.size() && count < 2; ++i)
        count += m_selectedEvents.testBit(i) ? 1 : 0;
    // A selected event that is gone offers nothing.
    const Archive::ObjectId selected = selectedEvent();
    const bool exists = count > 0 && eventExists(selected);
    m_editAction->setEnabled(count == 1 && exists);
    m_editChoicesAction->setEnabled(count == 1 && exists);
    m_deleteAction->setEnabled(exists);
    m_deleteChoicesAction->setEnabled(exists);
    m_deleteShortcut->setEnabled(exists);
    const bool recurring = exists && isRecurring(selected);
    // A recurring event swaps the plain buttons for those with choices, and the buttons follow
    // through followingVisibility(). With nothing selected, recurring is false and the plain pair
    // shows, disabled.
    m_editChoicesAction->setVisible(recurring);
    m_deleteChoicesAction->setVisible(recurring);
    m_editAction->setVisible(!recurring);
    m_deleteAction->setVisible(!recurring);
    bool generated = false;
    if (exists) {
        try {
            const auto event = Archive::getLatestObject<Lumek::SchedulingEvent>(selected, 0);
            generated = event && event->isGeneratedFromTagRules(0);
        } catch (const Archive::archive_exception &) {
        }
    }
    if (generated != m_deleteChoices->generatedFromTagRules())
        m_deleteChoices->setGeneratedFromTagRules(generated);
}

// Serves both the plain Delete and the choice to delete a whole series. It removes the one event
// that selectedEvent() returns, even when more are selected.
void CalendarPage::deleteSelectedEvent()
{
    const Archive::ObjectId selected = selectedEvent();
    if (selected == Archive::INVALID_OBJECT || !eventExists(selected))
        return;
    m_appEngine->undoManager()->push(std::make_unique<RemoveScheduledEventCommand>(selected));
}

void CalendarPage::deleteSelectedOccurrence(bool andFuture)
{
    const auto occurrence = selectedOccurrence();
    // The commands need an event that exists (it may have gone since the
    // selection was made).
    if (!occurrence.second.isValid() || !eventExists(occurrence.first))
        return;
    std::unique_ptr<ArchiveCommand> command =
        andFuture ? LumekOperations::makeDeleteFutureOccurrencesCommand(occurrence.first, occurrence.second)
                  : LumekOperations::makeDeleteOccurrenceCommand(occurrence.first, occurrence.second);
    // The factory functions may return no command, and an empty pointer must not reach the undo
    // manager.
    if (command)
        m_appEngine->undoManager()->push(std::move(command));
}

// The key has no popover to offer the choices in. A plain event is therefore deleted at once,
// while for a recurring one the page only signals which occurrence was meant and deletes nothing
// itself.
void CalendarPage::onDeleteShortcut()
{
    const Archive::ObjectId selected = selectedEvent();
    if (!eventExists(selected) || !isRecurring(selected)) {
        deleteSelectedEvent();
        return;
    }
    const auto occurrence = selectedOccurrence();
    if (occurrence.second.isValid())
        emit deleteRecurringEventShortcutActivated(occurrence.first, occurrence.second);
}

void CalendarPage::onInstanceDateRejected(Archive::ObjectId eventId, const QDate &rejectedNewDate)
{
    const QString text = tr("%1 is marked as an exception for this event. Please edit the recurrence exceptions for "
                            "this event series and then try again.")
                             .arg(QLocale().toString(rejectedNewDate, QLocale::ShortFormat));
    const QVariant answer =
        askQuestion(tr("You cannot modify an event instance to begin on an exception date"), text,
                    {OverlayButton{tr("Cancel"), 3, false}, OverlayButton{tr("Edit event recurrence"), 2, true}});
    // The Cancel button carries false and the other one true, so only the second leads on to the
    // recurrence settings of the series.
    if (answer.toBool())
        emit editEventProperty(eventId, Scheduling::EventSummaryProperty::Recurrence);
}

// Accepting the ShortcutOverride tells Qt to deliver the key as an ordinary key press instead of
// matching it against shortcuts. That is how the zoom keys reach keyPressEvent() below.
bool CalendarPage::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isCalendarZoomInKey(key) || key->matches(QKeySequence::ZoomOut)) {
            event->accept();
            return true;
        }
    }
    return HelperPage::event(event);
}

void CalendarPage::keyPressEvent(QKeyEvent *event)
{
    if (isCalendarZoomInKey(event)) {
        if (m_zoomController->zoomInAction()->isEnabled())
            m_zoomController->zoomInAction()->trigger();
        // The key is used up even when zooming is disabled, as in month mode, so it does not
        // travel on to the parent widget.
        return;
    }
    if (event->matches(QKeySequence::ZoomOut)) {
        if (m_zoomController->zoomOutAction()->isEnabled())
            m_zoomController->zoomOutAction()->trigger();
        return;
    }
    HelperPage::keyPressEvent(event);
}

void CalendarPage::retranslateUi()
{
    // Until the view mode control exists there is nothing to label. The constructor calls this
    // again once all the parts are in place.
    if (!m_viewModeControl)
        return;
    setActionTexts(m_addAction, tr("Add..."), tr("Create a new event"));
    setActionTexts(m_editAction, tr("Edit..."), tr("Configure the selected event"));
    setActionTexts(m_editChoicesAction, tr("Edit..."), tr("Configure the selected event"));
    setActionTexts(m_deleteAction, tr("Delete"), tr("Remove the selected event"));
    setActionTexts(m_deleteChoicesAction, tr("Delete"), tr("Remove the selected event"));
    m_dateMoveActions->retranslate();
    m_zoomController->retranslate();
    // The indexes follow the order in which the constructor added the segments with empty texts.
    m_viewModeControl->setSegmentText(0, tr("Day"));
    m_viewModeControl->setSegmentText(1, tr("Week"));
    m_viewModeControl->setSegmentText(2, tr("Month"));
}

void CalendarPage::updatePalette()
{
    // The same guard as in retranslateUi(): the actions, the calendar and the zoom controller used
    // below are all there once the constructor has finished building.
    if (!m_viewModeControl)
        return;
    m_addAction->setIcon(themeIcon(QStringLiteral("add")));
    m_editAction->setIcon(themeIcon(QStringLiteral("edit")));
    m_editChoicesAction->setIcon(themeIcon(QStringLiteral("edit")));
    m_deleteAction->setIcon(themeIcon(QStringLiteral("delete")));
    m_deleteChoicesAction->setIcon(themeIcon(QStringLiteral("delete")));
    m_zoomController->zoomInAction()->setIcon(themeIcon(QStringLiteral("zoom_in")));
    m_zoomController->zoomOutAction()->setIcon(themeIcon(QStringLiteral("zoom_out")));
    m_dateMoveActions->updateIcons(devicePixelRatioF(), style());
    // The arrows are drawn for the present style and pixel ratio, so they have to be made anew
    // here and cannot be kept from an earlier call.
    const std::pair<QIcon, QIcon> arrows = makeArrowIconPair(QStyle::PM_SmallIconSize, devicePixelRatioF(), style());
    // The calendar may have no navigation bar, in which case there are no arrows to set.
    if (Scheduling::CalendarNavigationBar *bar = m_calendar->navigationBar()) {
        bar->previousAction()->setIcon(arrows.first);
        bar->nextAction()->setIcon(arrows.second);
    }
}
