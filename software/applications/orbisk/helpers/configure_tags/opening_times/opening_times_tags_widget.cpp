/*
 * Shows the opening periods as a week without real dates and lets the user add, change and delete
 * them by mouse or toolbar. The date mapper places events by weekday alone, in the order of the
 * locale. The mouse handler pushes moves and changed ends as commands at once, while requests to
 * add or edit leave as signals that the widget passes on. Selection changes feed the toolbar's
 * actions, and the model's itemsChanged signal reloads the view. setTagSet must also reach the
 * mouse handler, because its commands carry the handler's own copy of the id.
 */
#include "orbisk/helpers/configure_tags/opening_times/opening_times_tags_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/open_period_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/opening_times_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include "scheduling/views/view_item_cache.h"

#include "tarnix_core/util/date_time.h"
#include "tarnix_widgets/plan_transform_controller.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr qint64 WEEK_VIEW_DAY_SECONDS = 86400;

// Qt counts weekdays from 1 for Monday to 7 for Sunday.
int weekStartOfLocale() { return int(QLocale().firstDayOfWeek()); }

} // namespace

QDate DateAgnosticWeekDateMapper::firstDate() const
{
    // The remainder turns Qt's 7 for Sunday into the 0 used by the weekday helpers and leaves 1 to
    // 6 alone. The fixed anchor date keeps the displayed week independent of today.
    return Tarnix::nextWeekday(uint8_t(weekStartOfLocale() % 7), QDate(1, 1, 1));
}

QDate DateAgnosticWeekDateMapper::lastDate() const { return firstDate().addDays(dayCount() - 1); }

QDate DateAgnosticWeekDateMapper::nextDate(const QDate &date) const
{
    // The week wraps: after its last column comes its first.
    return firstDate().addDays(*indexOf(date.addDays(1)));
}

std::optional<int> DateAgnosticWeekDateMapper::indexOf(const QDate &date) const
{
    // Uses the weekday alone, so dates from different weeks share a column. Adding 7 keeps the
    // remainder from going negative: with a Sunday start, Monday gives (1 - 7 + 7) % 7 = 1.
    return (date.dayOfWeek() - weekStartOfLocale() + 7) % 7;
}

OpeningTimesMouseHandler::OpeningTimesMouseHandler(LumekAppEngine *engine, Archive::ObjectId tagSetId)
    : tagSetId(tagSetId), appEngine(engine)
{
}

// Turns a start and a length into weekdays and clock times; the length is taken as not negative.
OpenPeriod OpeningTimesMouseHandler::rangeOf(const QDateTime &start, qint64 secs)
{
    qint64 days = secs / WEEK_VIEW_DAY_SECONDS;
    const qint64 rest = secs - days * WEEK_VIEW_DAY_SECONDS;
    OpenPeriod range;
    range.openDay = Tarnix::weekdayOf(start.date());
    range.openTime = start.time();
    range.closeTime = range.openTime.addSecs(int(rest));
    // QTime wraps at midnight, so a closing time before the opening time means one more day was
    // entered. Friday 22:00 plus 21600 s has 0 whole days and closes at 04:00, hence Saturday.
    // Monday 09:00 plus 97200 s has 1 whole day and a rest of 10800 s, and closes Tuesday 12:00
    // without the extra step.
    if (range.closeTime < range.openTime)
        ++days;
    range.closeDay = Tarnix::addWeekdays(range.openDay, int32_t(days));
    return range;
}

void OpeningTimesMouseHandler::rangeSelected(const QDateTime &start, const QDateTime &end)
{
    // Creates nothing itself; the receiver of the signal decides what becomes of the range.
    emit addNewPeriod(rangeOf(start, start.secsTo(end)));
}

void OpeningTimesMouseHandler::instanceMoved(const Scheduling::EventInstance *instance, const QDateTime &newStart)
{
    if (instance && appEngine)
        appEngine->undoManager()->push(std::make_unique<MoveOpenPeriodCommand>(
            qint32(instance->eventId), Tarnix::weekdayOf(newStart.date()), newStart.time(), qint32(tagSetId)));
}

void OpeningTimesMouseHandler::instanceStartChanged(const Scheduling::EventInstance *instance,
                                                    const QDateTime &newStart)
{
    if (instance && appEngine)
        appEngine->undoManager()->push(std::make_unique<SetOpenPeriodStartCommand>(
            qint32(instance->eventId), Tarnix::weekdayOf(newStart.date()), newStart.time(), qint32(tagSetId)));
}

void OpeningTimesMouseHandler::instanceEndChanged(const Scheduling::EventInstance *instance, const QDateTime &newEnd)
{
    if (instance && appEngine)
        appEngine->undoManager()->push(std::make_unique<SetOpenPeriodEndCommand>(
            qint32(instance->eventId), Tarnix::weekdayOf(newEnd.date()), newEnd.time(), qint32(tagSetId)));
}

bool OpeningTimesMouseHandler::handlePress(QMouseEvent *event, int clickCount)
{
    // Returning false reports the press as not handled here, which applies to single clicks and to
    // presses on an item.
    if (clickCount != 2)
        return false;
    if (Scheduling::Views::Item *item = itemAt(event->pos())) {
        // A disabled item, or one without an instance, asks for no edit.
        if (item->state.enabled && item->instance)
            emit editPeriod(item->instance->eventId);
        return false;
    }
    const QDateTime at = dateTimeAt(cellAtPoint(event->localPos()));
    if (!at.isValid())
        return false;
    // An empty spot gets one hour from the time under the pointer. At Monday 23:30 that closes
    // Tuesday 00:30.
    emit addNewPeriod(rangeOf(at, 3600));
    return true;
}

OpeningTimesTagsWidget::OpeningTimesTagsWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagSetWidget(engine, parent), addAction(new QAction(this)), editAction(new QAction(this)),
      deleteAction(new QAction(this)), headerLabel(new QLabel), weekView(new LumekScheduleColumnView),
      toolBar(new QToolBar), appEngine(engine), zoomController(std::make_unique<Tarnix::PlanTransformController>())
{
    // Lets OpenPeriod travel as a signal argument through queued connections, which look the type
    // up by name.
    qRegisterMetaType<OpenPeriod>("OpenPeriod");
    connect(addAction, &QAction::triggered, this, [this] {
        OpenPeriod range;
        // The toolbar has no pointer position to start from, so it proposes Monday 09:00 to 17:00.
        range.openDay = 1;
        range.openTime = QTime(9, 0);
        range.closeDay = 1;
        range.closeTime = QTime(17, 0);
        emit addPeriod(range);
    });
    connect(editAction, &QAction::triggered, this, [this] {
        // Takes the lowest selected id. updateActions enables the action for exactly one selected
        // event, which makes that id the selection.
        const auto first = selectedEvents.find_first();
        emit editPeriod(first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first));
    });
    connect(deleteAction, &QAction::triggered, this, [this] {
        // The whole selection goes into one command, so one undo covers it.
        if (undoManager && selectedEvents.any())
            undoManager->push(std::make_unique<DeleteOpenPeriodCommand>(selectedEvents, qint32(tagSetId)));
    });

    zoomController->setZoomLimits(0, 400);
    zoomController->setZoom(0);
    zoomController->zoomStep = 25;
    weekView->setDateMapper(std::make_unique<DateAgnosticWeekDateMapper>());
    weekView->useDayOfWeekHeader();
    weekView->showDate(weekView->firstDate());
    weekView->setFrameShape(QFrame::NoFrame);
    weekView->setContentsMargins(0, 0, 0, 0);
    weekView->setMouseTracking(true);
    weekView->setBaseCellHeight(2);
    // The view gets a plain pointer; the controller stays owned by this widget.
    weekView->setZoomController(zoomController.get());
    weekView->setRenderer(std::make_unique<LumekScheduleRenderer>());
    auto handler = std::make_unique<OpeningTimesMouseHandler>(engine, tagSetId);
    // Taken before the move below, which leaves the local pointer empty. The view owns the handler
    // from then on, and setTagSet still reaches it through this pointer.
    mouseHandler = handler.get();
    connect(mouseHandler, &OpeningTimesMouseHandler::addNewPeriod, this, &OpeningTimesTagsWidget::addPeriod);
    connect(mouseHandler, &OpeningTimesMouseHandler::editPeriod, this, &OpeningTimesTagsWidget::editPeriod);
    weekView->setMouseHandler(std::move(handler));
    if (engine && engine->openingTimesModel())
        connect(engine->openingTimesModel(), &OpeningTimesModel::itemsChanged, this,
                &OpeningTimesTagsWidget::reloadItems);
    connect(weekView, &Scheduling::AbstractView::selectionChanged, this, [this](bitvector selected) {
        selectedEvents = std::move(selected);
        updateActions();
    });

    toolBar->addAction(zoomController->zoomInAction());
    toolBar->addAction(zoomController->zoomOutAction());
    auto *spacer = new QWidget;
    // The expanding spacer separates the zoom buttons on one side from the editing actions on the
    // other.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addAction(addAction);
    toolBar->addAction(editAction);
    toolBar->addAction(deleteAction);
    reloadItems();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerLabel);
    layout->addWidget(toolBar);
    layout->addWidget(weekView, 1);
    setFocusProxy(weekView);
    reloadIcons();
    // Sets the initial state: with nothing selected, edit and delete start disabled.
    updateActions();
    retranslateUi();
}

// Defined here, where PlanTransformController is a complete type, as its unique_ptr needs that to
// delete it.
OpeningTimesTagsWidget::~OpeningTimesTagsWidget() = default;

QAction *OpeningTimesTagsWidget::action(int index) const
{
    switch (index) {
    case 0: return addAction;
    case 1: return editAction;
    case 2: return deleteAction;
    default: return nullptr;
    }
}

void OpeningTimesTagsWidget::setTagSet(Archive::ObjectId id)
{
    loadTagSet(id);
    mouseHandler->tagSetId = id;
}

// The id is ignored because the items come from the engine's model.
void OpeningTimesTagsWidget::loadTagSet(Archive::ObjectId) { reloadItems(); }

void OpeningTimesTagsWidget::reloadItems()
{
    // Emptied first, so a reload does not add the same events twice and a missing model leaves an
    // empty view.
    weekView->clearItems();
    if (appEngine && appEngine->openingTimesModel())
        for (const Scheduling::EventInstance &instance : appEngine->openingTimesModel()->items())
            weekView->addInstance(instance);
    // A relayout here would empty the item cache again; the layout is set
    // with the date mapper.
    weekView->itemsChanged();
}

void OpeningTimesTagsWidget::updateActions()
{
    const size_t n = selectedEvents.count();
    deleteAction->setEnabled(n >= 1);
    // Editing needs exactly one event, whereas deleting accepts several.
    editAction->setEnabled(n == 1);
}

void OpeningTimesTagsWidget::reloadIcons()
{
    addAction->setIcon(themeIcon(QStringLiteral("add")));
    editAction->setIcon(themeIcon(QStringLiteral("edit")));
    deleteAction->setIcon(themeIcon(QStringLiteral("delete")));
    zoomController->zoomInAction()->setIcon(themeIcon(QStringLiteral("zoom_in")));
    zoomController->zoomOutAction()->setIcon(themeIcon(QStringLiteral("zoom_out")));
}

void OpeningTimesTagsWidget::retranslateUi()
{
    setActionTexts(addAction, tr("Add"), tr("Create a new open period"));
    setActionTexts(editAction, tr("Edit"), tr("Modify the selected open period"));
    setActionTexts(deleteAction, tr("Delete"), tr("Remove the selected open periods"));
    headerLabel->setText(tr("Configure your default opening times here:"));
}

namespace {
// On many keyboards plus is Shift with the equals key, so Ctrl with equals is accepted as zoom in
// without Shift.
bool isCtrlEquals(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Equal && (key->modifiers() & Qt::ControlModifier);
}
} // namespace

bool OpeningTimesTagsWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::ZoomIn) || key->matches(QKeySequence::ZoomOut) || isCtrlEquals(key)) {
            // Accepting the override makes Qt deliver the combination as a normal key press, which
            // keyPressEvent handles, instead of triggering a shortcut bound to the same keys.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::StyleChange) {
        // The icons are fetched again for the new style, and the event still goes on to the base
        // class.
        reloadIcons();
    }
    return ConfigureTagSetWidget::event(event);
}

void OpeningTimesTagsWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::ZoomIn) || isCtrlEquals(event)) {
        // Triggers the toolbar's own action, so keyboard and button share one path. Keys other
        // than the zoom combinations go to the base class.
        zoomController->zoomInAction()->trigger();
        return;
    }
    if (event->matches(QKeySequence::ZoomOut)) {
        zoomController->zoomOutAction()->trigger();
        return;
    }
    ConfigureTagSetWidget::keyPressEvent(event);
}
