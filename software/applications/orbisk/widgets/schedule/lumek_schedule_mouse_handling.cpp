/*
 * Turns mouse gestures on a schedule into undoable commands and signals. Moving an event instance
 * or changing its start or end pushes a command on the engine's undo manager, while adding,
 * editing and selecting a date only emit signals. A move or new start on a date the event excludes
 * emits a failure signal instead of pushing a command.
 */
#include "orbisk/widgets/schedule/lumek_schedule_mouse_handling.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/schedule_commands.h"

#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMouseEvent>

LumekScheduleMouseHandling::LumekScheduleMouseHandling(LumekAppEngine *appEngine, QObject *parent)
    : QObject(parent), appEngine(appEngine)
{
    Tarnix::secondsMetaType();
}

// An event that is not found or cannot be read counts as having no exclusion, so a failed lookup
// does not block the edit.
bool LumekScheduleMouseHandling::isExceptionDate(Archive::ObjectId eventId, const QDate &date)
{
    try {
        const auto event = Archive::getLatestObject<Lumek::SchedulingEvent>(eventId, 0);
        return event && event->isExcluded(date);
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

void LumekScheduleMouseHandling::rangeSelected(const QDateTime &start, const QDateTime &end)
{
    // The range becomes a start and a length: 9:00 to 10:30 is 5400 seconds.
    emit addNewEvent(start, std::chrono::seconds(start.secsTo(end)));
}

void LumekScheduleMouseHandling::instanceMoved(const Scheduling::EventInstance *instance, const QDateTime &newStart)
{
    if (!instance)
        return;
    // This comes before the undo manager is looked at, so the failure is reported even without
    // one. Only the date of the new start is tested, not its time.
    if (isExceptionDate(instance->eventId, newStart.date())) {
        emit moveInstanceFailed(instance->eventId, newStart.date());
        return;
    }
    // Without an engine or undo manager the move is dropped and no signal is sent.
    if (appEngine && appEngine->undoManager())
        appEngine->undoManager()->push(std::make_unique<MoveScheduledEventInstanceCommand>(*instance, newStart));
}

void LumekScheduleMouseHandling::instanceStartChanged(const Scheduling::EventInstance *instance,
                                                      const QDateTime &newStart)
{
    if (!instance)
        return;
    if (isExceptionDate(instance->eventId, newStart.date())) {
        emit modifyInstanceStartFailed(instance->eventId, newStart.date());
        return;
    }
    if (appEngine && appEngine->undoManager())
        appEngine->undoManager()->push(std::make_unique<SetEventInstanceStartCommand>(*instance, newStart));
}

// No excluded date is looked up here, as that test concerns the start date, which this change
// leaves alone.
void LumekScheduleMouseHandling::instanceEndChanged(const Scheduling::EventInstance *instance, const QDateTime &newEnd)
{
    if (instance && appEngine && appEngine->undoManager())
        appEngine->undoManager()->push(std::make_unique<SetEventInstanceEndCommand>(*instance, newEnd));
}

// Returns true only for a double click that emitted a signal. A single click returns false even
// after dateSelected, so the press still counts as unhandled.
bool LumekScheduleMouseHandling::handlePress(QMouseEvent *event, int clickCount)
{
    const QPoint cell = cellAtPoint(event->localPos());
    const Scheduling::Views::Item *item = itemAt(event->pos());
    if (clickCount == 2) {
        if (!item) {
            const QDateTime at = dateTimeAt(cell);
            if (!at.isValid())
                return false;
            // A double click gives no length, so the new event gets one hour.
            emit addNewEvent(at, std::chrono::seconds(3600));
            return true;
        }
        // A disabled item cannot be opened for editing, and the click is left unhandled.
        if (!item->state.enabled)
            return false;
        emit editEvent(item->state.eventId);
        return true;
    }
    // A single click on an item emits nothing here; only free cells with a valid date select one.
    if (clickCount == 1 && !item) {
        const QDateTime at = dateTimeAt(cell);
        if (at.isValid())
            emit dateSelected(at.date());
    }
    return false;
}
