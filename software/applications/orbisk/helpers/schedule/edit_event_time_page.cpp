#include "orbisk/helpers/schedule/edit_event_time_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/schedule/date_move_actions.h"
#include "orbisk/helpers/schedule/edit_end_time_widget.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/edit_start_time_widget.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/scene.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"
#include "scheduling/event/occurrence.h"
#include "scheduling/gui/model_view_helper.h"
#include "scheduling/views/date_mapper.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

Archive::ObjectPtr<Lumek::SchedulingEvent> eventOf(qint32 eventId)
{
    return eventId < 0 ? Archive::ObjectPtr<Lumek::SchedulingEvent>()
                       : Archive::findObject<Lumek::SchedulingEvent>(Archive::ObjectId(eventId), 0);
}

} // namespace

EditEventTimePage::EditEventTimePage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(std::make_unique<HelperUndoManager>(engine), wizard), m_engine(engine)
{
    m_dateMoveActions = std::make_unique<DateMoveActions>();
    m_dateMoveActions->setMode(CalendarViewMode::Day);
    connect(m_dateMoveActions.get(), &DateMoveActions::dateSelected, this, &EditEventTimePage::onDateSelected);

    m_goToStart = new QAction(this);
    m_goToEnd = new QAction(this);
    connect(m_goToStart, &QAction::triggered, this, &EditEventTimePage::goToStartOfEvent);
    connect(m_goToEnd, &QAction::triggered, this, &EditEventTimePage::goToEndOfEvent);

    m_title = new LumekTitleLabel;
    m_start = new EditStartTimeWidget(engine);
    m_end = new EditEndTimeWidget(engine);
    m_recurrence = new EditRecurrencesWidget(engine);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_title);
    columnLayout->addWidget(m_start);
    columnLayout->addItem(createScaledSpacer());
    columnLayout->addWidget(m_end);
    columnLayout->addItem(createScaledSpacer());
    columnLayout->addWidget(m_recurrence);
    columnLayout->addStretch();
    m_scroll = new Tarnix::SemiScrollArea(Qt::Vertical);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(column);
    m_scroll->setFillViewport(true);
    setFocusProxy(m_start);

    buildCalendar();

    m_toolBar = new QToolBar;
    m_toolBar->addAction(m_zoomController->zoomInAction());
    m_toolBar->addAction(m_zoomController->zoomOutAction());
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_dateMoveActions->previousAction());
    m_toolBar->addAction(m_goToStart);
    m_toolBar->addAction(m_goToEnd);
    m_toolBar->addAction(m_dateMoveActions->nextAction());
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_toolBar);
    right->addWidget(m_calendar);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 2);
    layout->addLayout(right, 1);

    retranslateUi();
    updatePalette();
}

EditEventTimePage::~EditEventTimePage()
{
    m_modelViewHelper.reset();
    m_zoomController.reset();
    m_dateMoveActions.reset();
}

void EditEventTimePage::buildCalendar()
{
    m_zoomController = std::make_unique<Tarnix::PlanTransformController>();
    m_zoomController->setZoomLimits(0, 400);
    m_zoomController->setZoom(0);
    m_zoomController->zoomStep = 25;
    m_calendar = new LumekScheduleColumnView;
    auto mapper = std::make_unique<Scheduling::DayDateMapper>();
    mapper->setDate(QDate::currentDate());
    m_calendar->setDateMapper(std::move(mapper));
    m_calendar->setFrameShape(QFrame::NoFrame);
    m_calendar->setContentsMargins(0, 0, 0, 0);
    m_calendar->setBaseCellHeight(2);
    m_calendar->useDayAndDateHeader();
    m_calendar->setZoomController(m_zoomController.get());
    m_calendar->setRenderer(std::make_unique<LumekScheduleRenderer>());
    m_modelViewHelper = std::make_unique<Scheduling::ModelViewHelper>(m_engine->scheduleTagSetModel());
    m_modelViewHelper->addView(m_calendar);
}

void EditEventTimePage::retranslateUi()
{
    m_title->setText(tr("Set the event's time"));
    m_goToStart->setToolTip(tr("Go to start of event"));
    m_goToEnd->setToolTip(tr("Go to end of event"));
    m_dateMoveActions->retranslate();
}

void EditEventTimePage::updatePalette()
{
    m_zoomController->zoomInAction()->setIcon(themeIcon(QStringLiteral("zoom_in")));
    m_zoomController->zoomOutAction()->setIcon(themeIcon(QStringLiteral("zoom_out")));
    m_goToStart->setIcon(themeIcon(QStringLiteral("go_to_schedule_start")));
    m_goToEnd->setIcon(themeIcon(QStringLiteral("go_to_schedule_end")));
    m_dateMoveActions->updateIcons(devicePixelRatioF(), style());
}

void EditEventTimePage::loadEvent(qint32 eventId, quint8 tagSetKind, const QDate &occurrenceDate)
{
    m_eventId = eventId;
    m_occurrenceDate = occurrenceDate;
    m_start->setEvent(eventId, tagSetKind, occurrenceDate);
    m_end->setEvent(eventId, tagSetKind, occurrenceDate);
    m_recurrence->setEvent(eventId, tagSetKind, occurrenceDate);
    goToStartOfEvent();
}

void EditEventTimePage::refresh()
{
    if (m_start->eventId != -1)
        m_start->reload(m_start->eventId);
    if (m_end->eventId != -1)
        m_end->reload(m_end->eventId);
    if (m_recurrence->eventId != -1)
        m_recurrence->reload(m_recurrence->eventId);
    emit validityChanged();
}

void EditEventTimePage::focusEditor(int which)
{
    QWidget *editors[] = {m_start, m_end, m_recurrence};
    if (which < 0 || which > 2)
        return;
    editors[which]->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(editors[which], 0);
}

void EditEventTimePage::showDate(const QDate &date)
{
    if (!date.isValid())
        return;
    {
        const QSignalBlocker block(m_dateMoveActions.get());
        m_dateMoveActions->setDate(date);
    }
    m_modelViewHelper->showDate(date);
}

void EditEventTimePage::goToStartOfEvent()
{
    const auto ev = eventOf(m_eventId);
    if (!ev)
        return;
    const Scheduling::Extent extent = m_occurrenceDate.isValid() ? ev->instanceExtent(m_occurrenceDate) : ev->extent;
    showDate(extent.startDate);
}

void EditEventTimePage::goToEndOfEvent()
{
    const auto ev = eventOf(m_eventId);
    if (!ev)
        return;
    const Scheduling::Extent extent = m_occurrenceDate.isValid() ? ev->instanceExtent(m_occurrenceDate) : ev->extent;
    showDate(extent.getEndDate());
}

void EditEventTimePage::onDateSelected(const QDate &date)
{
    showDate(date);
}

void EditEventTimePage::keyPressEvent(QKeyEvent *event)
{
    const bool ctrlEquals = event->key() == Qt::Key_Equal && (event->modifiers() & Qt::ControlModifier);
    QAction *action = nullptr;
    if (event->matches(QKeySequence::ZoomIn) || ctrlEquals)
        action = m_zoomController->zoomInAction();
    else if (event->matches(QKeySequence::ZoomOut))
        action = m_zoomController->zoomOutAction();
    if (!action) {
        HelperPage::keyPressEvent(event);
        return;
    }
    if (action->isEnabled())
        action->trigger();
    event->accept();
}

bool EditEventTimePage::isEventObjectShown() const
{
    const auto ev = eventOf(m_eventId);
    auto *model = m_engine->scheduleTagSetModel();
    if (!ev || !model)
        return false;
    if (ev->targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
        const Archive::ObjectId set = UsageTracker::tagSetOfTag(ev->targetId, 0);
        return set != Archive::INVALID_OBJECT && model->tagSetFilter().testBit(set);
    }
    if (ev->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        const auto scene = Archive::findObject<Scene>(ev->targetId, 0);
        return scene && scene->location.spaceId != 0xFFFFFFFFu && model->spaceFilter().testBit(scene->location.spaceId);
    }
    return false;
}

void EditEventTimePage::setEventObjectShown(bool shown)
{
    const auto ev = eventOf(m_eventId);
    auto *model = m_engine->scheduleTagSetModel();
    if (!ev || !model)
        return;
    if (ev->targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
        const Archive::ObjectId set = UsageTracker::tagSetOfTag(ev->targetId, 0);
        if (set != Archive::INVALID_OBJECT)
            model->setTagSetShown(set, shown);
    } else if (ev->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        const auto scene = Archive::findObject<Scene>(ev->targetId, 0);
        if (scene && scene->location.spaceId != 0xFFFFFFFFu)
            model->setSpaceShown(scene->location.spaceId, shown);
    }
}

void EditEventTimePage::entered()
{
    refresh();
    m_eventObjectWasShown = isEventObjectShown();
    setEventObjectShown(true);
    m_validationStarted = false;
}

bool EditEventTimePage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Finish) {
        m_validationStarted = true;
        emit validityChanged();
        if (!isComplete())
            return false;
    }
    setEventObjectShown(m_eventObjectWasShown);
    m_start->startErrorLabel()->hide();
    m_end->showEndError(false);
    return HelperPage::canLeave(reason);
}

bool EditEventTimePage::isComplete() const
{
    if (!m_validationStarted)
        return true;
    const auto ev = eventOf(m_eventId);
    // Nothing is left to refuse once the event is gone; the wizard moves on.
    if (!ev)
        return true;
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    if (!m_occurrenceDate.isValid()) {
        const bool extentOk = Scheduling::isExtentValid(ev->extent, calculator);
        m_end->showEndError(!extentOk);
        return ev->isValid(calculator) && ev->recurrence.isValid();
    }
    const bool onException = ev->isExcluded(m_occurrenceDate);
    m_start->startErrorLabel()->setVisible(onException);
    if (onException)
        m_start->startDateEdit()->setFocus(Qt::OtherFocusReason);
    const bool extentOk = ev->isOccurrenceValid(m_occurrenceDate, calculator);
    m_end->showEndError(!extentOk);
    return !onException && extentOk;
}
