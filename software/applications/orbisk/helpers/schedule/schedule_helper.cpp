/*
 * Runs the schedule editor as a set of pages around one event, with m_mode and m_eventId as shared
 * state. Adding creates the event and then walks through the object and time pages; editing loads
 * an event into the same pages and comes back to the summary after a property. Signals from the
 * pages arrive in the slots here, which load pages or push commands to the engine's undo manager.
 * finish() and cancel() choose the next page from the current one and the mode. m_mode must be set
 * before the finish button's text is updated, as that reads it.
 */
#include "orbisk/helpers/schedule/schedule_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/operations/schedule_operations.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/helpers/schedule/calendar_page.h"
#include "orbisk/helpers/schedule/delete_recurring_event_page.h"
#include "orbisk/helpers/schedule/edit_event_time_page.h"
#include "orbisk/helpers/schedule/event_summary_page.h"
#include "orbisk/helpers/schedule/select_event_object_page.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QAction>

namespace {

// Stands for "no tag set" wherever a kind is handed to the summary and time pages.
constexpr quint8 ScheduleNoTagSetKind = 255;

// One clock for the whole process, shared by all helpers. It is created on first use and starts
// empty, which makes now() fall back to the system time.
std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

// The kind of the tag set whose own rules made the event, else none.
quint8 generatedTagSetKind(const Lumek::SchedulingEvent &event, uint32_t db)
{
    return event.isGeneratedFromTagRules(db) ? event.tagSetKind(db) : ScheduleNoTagSetKind;
}

} // namespace

ScheduleHelper::ScheduleHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_engine(engine)
{
    // onSummaryPropertyActivated() looks for this type inside a QVariant, and signals carry it as
    // an argument.
    qRegisterMetaType<Scheduling::EventSummaryProperty>("Scheduling::EventSummaryProperty");
    setContentWidthFraction(1.0);

    m_calendarPage = new CalendarPage(this, engine);
    m_calendarPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    addPage(CalendarPageId, m_calendarPage);
    connect(m_calendarPage, &CalendarPage::addNewEvent, this, &ScheduleHelper::onAddNewEvent);
    connect(m_calendarPage, &CalendarPage::editEvent, this, [this](Archive::ObjectId id) { editEvent(id); });
    connect(m_calendarPage, &CalendarPage::editEventProperty, this,
            [this](Archive::ObjectId id, Scheduling::EventSummaryProperty focus) { editEvent(id, focus); });
    connect(m_calendarPage, &CalendarPage::editEventInstance, this, &ScheduleHelper::onEditEventInstance);
    connect(m_calendarPage, &CalendarPage::deleteRecurringEventShortcutActivated, this,
            &ScheduleHelper::onDeleteRecurringEvent);

    m_summaryPage = new EventSummaryPage(this, engine);
    m_summaryPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    addPage(SummaryPageId, m_summaryPage);
    connect(m_summaryPage, &HelperItemViewPage::activated, this, &ScheduleHelper::onSummaryPropertyActivated);

    m_objectPage = new SelectEventObjectPage(this, engine);
    addPage(ObjectPageId, m_objectPage);

    m_deletePage = new DeleteRecurringEventPage(this);
    m_deletePage->setButtonMask(HelperButton::Cancel);
    addPage(DeletePageId, m_deletePage);
    connect(m_deletePage, &HelperMenuPage::activated, this, &ScheduleHelper::onDeleteOptionChosen);

    m_timePage = new EditEventTimePage(this, engine);
    addPage(TimePageId, m_timePage);

    setCurrentPage(CalendarPageId);
    // Made after all the pages, because its callback reaches m_timePage.
    m_eventsTransponder = std::make_unique<Archive::ArrayTransponder>(Lumek::SchedulingEvent::ARRAY_ID);
    m_eventsTransponder->callback = [this](const Archive::ArrayChangeSignal &signal) { onEventsChanged(signal); };
    retranslateUi();
}

ScheduleHelper::~ScheduleHelper()
{
    // Goes first, so that no change signal runs the callback while the rest of the helper is being
    // torn down.
    m_eventsTransponder.reset();
}

// Replaces the clock for every helper at once. Passing an empty function brings back the system
// time.
void ScheduleHelper::setClock(std::function<QDateTime()> clock) { clockSource() = std::move(clock); }

QAction *ScheduleHelper::newEventAction() const { return m_calendarPage->addAction(); }

void ScheduleHelper::retranslateUi()
{
    setHeaderText(tr("Configure Schedule"));
    if (HelperUndoManager *undo = undoManager())
        undo->undoText = tr("Configure schedule");
    updateFinishButtonText();
    HelperWidget::retranslateUi();
}

void ScheduleHelper::updateFinishButtonText()
{
    // The same button ends both adding and editing, so its text follows the mode and has to be set
    // again after each change of mode as well as of language.
    if (m_timePage)
        m_timePage->setFinishButtonText(m_mode == AddingEvent ? tr("Add Event") : tr("Commit"));
}

bool ScheduleHelper::eventArrayFull() const
{
    // Counts the events in the current database. Reaching the capacity already counts as full,
    // since one more event would exceed it.
    return Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, Archive::currentDatabaseId()) >=
           EventCapacity;
}

bool ScheduleHelper::calendarIsCurrent() const { return currentPage() == m_calendarPage; }

void ScheduleHelper::nextPage(HelperPageId current)
{
    // Only the step from the object page while adding does work here: it stores the chosen object,
    // and setEventObject() itself then opens the time page.
    if (current == ObjectPageId && m_mode == AddingEvent)
        setEventObject(m_objectPage->chosenArray(), m_objectPage->chosenObject());
}

// Returns the new event's id, or INVALID_OBJECT after reporting the error. The id is returned only
// once commit() has gone through, as an exception on the way skips both.
Archive::ObjectId ScheduleHelper::createEvent(const QDateTime &start, std::chrono::seconds duration)
{
    static const char *const failure = QT_TRANSLATE_NOOP("HelperWidget", "Create new schedule event");
    const uint32_t db = Archive::currentDatabaseId();
    try {
        Archive::EditTransaction edit(db);
        const Archive::ObjectId id = LumekOperations::createSchedulingEvent(db);
        auto event = Archive::editObject<Lumek::SchedulingEvent>(id, db);
        // Without a start the event begins at noon of the user's own today,
        // not of today in UTC, which is another day near midnight.
        const QDateTime begin = start.isValid() ? start : QDateTime(now().toLocalTime().date(), QTime(12, 0));
        event->extent.startDate = begin.date();
        event->extent.startTime = begin.time();
        event->extent.startIsAstro = false;
        event->extent.endType = Scheduling::EventEndType::Duration;
        // A duration of zero means the caller gave none, and the event then lasts 3600 seconds,
        // one hour. Any other value is taken as it is.
        event->extent.duration = duration.count() == 0 ? 3600 : duration.count();
        edit.commit();
        return id;
    } catch (const Archive::archive_exception &error) {
        // The hook is a function that may be unset, so it is tested before the call. The failure
        // still reaches the caller through the invalid id.
        if (auto &report = EditHooks::archiveError())
            report(tr(failure), error);
    } catch (const std::exception &) {
        if (auto &report = EditHooks::otherError())
            report(tr(failure));
    }
    return Archive::INVALID_OBJECT;
}

void ScheduleHelper::onAddNewEvent(const QDateTime &start, std::chrono::seconds duration)
{
    if (eventArrayFull())
        return;
    // The summary opens before the event exists and comes before the object and time pages, so
    // that finish() and cancel() have it to return to.
    setCurrentPage(SummaryPageId);
    const Archive::ObjectId id = createEvent(start, duration);
    if (id == Archive::INVALID_OBJECT) {
        // On failure only the page has changed: m_mode and m_eventId still hold their former
        // values.
        returnToPage(CalendarPageId);
        return;
    }
    m_mode = AddingEvent;
    m_objectPage->setButtonMask(HelperButton::Next | HelperButton::Cancel);
    // While adding, the object page leads on with Next and only the time page can finish. Editing
    // gives both pages Finish, so the masks are set anew on each entry.
    m_timePage->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
    updateFinishButtonText();
    // Needed before the object page is left, because setEventObject() aims its command at this id.
    m_eventId = id;
    // An invalid date means the event as a whole and not one of its occurrences.
    m_summaryPage->setEvent(id, QDate());
    m_summaryPage->setTagSetKind(ScheduleNoTagSetKind);
    m_objectPage->selectEventObject(id);
    m_timePage->loadEvent(id, ScheduleNoTagSetKind, QDate());
    retranslateUi();
    // Stays paused through the object and time pages. finish() and cancel() lift the pause once
    // they are back on the summary.
    m_summaryPage->setUndoPaused(true);
    setCurrentPage(ObjectPageId);
}

void ScheduleHelper::loadEvent(Archive::ObjectId eventId, const QDate &date)
{
    m_eventId = eventId;
    quint8 kind = ScheduleNoTagSetKind;
    if (m_mode != AddingEvent) {
        const uint32_t db = Archive::currentDatabaseId();
        // If the event cannot be found the kind stays "none", and the pages are still given the
        // id.
        if (const auto event = Archive::findObject<Lumek::SchedulingEvent>(eventId, db))
            kind = generatedTagSetKind(*event, db);
    }
    m_summaryPage->setEvent(eventId, date);
    m_summaryPage->setTagSetKind(kind);
    m_objectPage->selectEventObject(eventId);
    m_timePage->loadEvent(eventId, kind, date);
}

void ScheduleHelper::editEvent(Archive::ObjectId eventId, std::optional<Scheduling::EventSummaryProperty> focus)
{
    // Must come before loadEvent() and updateFinishButtonText(), which both read the mode.
    m_mode = EditingEvent;
    m_objectPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    m_timePage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    updateFinishButtonText();
    loadEvent(eventId, QDate());
    retranslateUi();
    // With the summary already open, loading has refreshed it and there is no page to change. A
    // requested focus is not followed in that case.
    if (currentPage() == m_summaryPage)
        return;
    setCurrentPage(SummaryPageId);
    if (focus)
        showPropertyPage(*focus);
}

void ScheduleHelper::onEditEventInstance(Archive::ObjectId eventId, const QDate &startDate)
{
    // Editing an occurrence may split it into an event of its own.
    if (eventArrayFull())
        return;
    m_mode = EditingEvent;
    m_objectPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    m_timePage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    updateFinishButtonText();
    // The date goes along to the summary and time pages, which tells them that one occurrence is
    // meant.
    loadEvent(eventId, startDate);
    retranslateUi();
    if (currentPage() != m_summaryPage)
        setCurrentPage(SummaryPageId);
}

void ScheduleHelper::showPropertyPage(Scheduling::EventSummaryProperty property)
{
    switch (property) {
    case Scheduling::EventSummaryProperty::Task:
        m_summaryPage->setUndoPaused(true);
        setCurrentPage(ObjectPageId);
        break;
    case Scheduling::EventSummaryProperty::Start:
    case Scheduling::EventSummaryProperty::End:
    case Scheduling::EventSummaryProperty::Recurrence:
        m_summaryPage->setUndoPaused(true);
        setCurrentPage(TimePageId);
        // The time page numbers its editors one below the property values, so property 1 focuses
        // editor 0.
        m_timePage->focusEditor(int(property) - 1);
        break;
    }
}

void ScheduleHelper::onSummaryPropertyActivated(const QVariant &data)
{
    Scheduling::EventSummaryProperty property = Scheduling::EventSummaryProperty::Task;
    if (data.userType() == qMetaTypeId<Scheduling::EventSummaryProperty>())
        property = data.value<Scheduling::EventSummaryProperty>();
    else if (data.canConvert<int>())
        property = Scheduling::EventSummaryProperty(data.toInt());
    // The data may be a plain number cast to the enum, which need not name a property. Values such
    // as -1 or 4 end here.
    const int value = int(property);
    if (value < 0 || value > 3)
        return;
    if (m_summaryPage->isPropertyEditable(property))
        showPropertyPage(property);
}

// Pushes the change as a command, so it can be undone, and then moves on by mode: to the time page
// while adding, back to the summary while editing. In any other mode the page stays.
void ScheduleHelper::setEventObject(Archive::ArrayId array, Archive::ObjectId object)
{
    m_engine->undoManager()->push(std::make_unique<SetEventDataObjectCommand>(m_eventId, qint32(array), object));
    if (m_mode == AddingEvent) {
        setCurrentPage(TimePageId);
        m_timePage->focusEditor(0);
    } else if (m_mode == EditingEvent) {
        returnToPage(SummaryPageId);
    }
}

void ScheduleHelper::onDeleteRecurringEvent(Archive::ObjectId eventId, const QDate &date)
{
    // The delete page keeps the event and the date until an option is chosen.
    // onDeleteOptionChosen() reads them back from there and not from m_eventId, which may name
    // another event.
    m_deletePage->setEvent(eventId, date);
    setCurrentPage(DeletePageId);
}

void ScheduleHelper::onDeleteOptionChosen(const QVariant &data)
{
    // A value that is no option deletes nothing: taking it for "all" would
    // lose the whole series.
    int option = -1;
    if (data.userType() == qMetaTypeId<DeleteRecurringEventPage::Option>()) {
        option = int(data.value<DeleteRecurringEventPage::Option>());
    } else {
        bool ok = false;
        // toInt() returns 0 for data it cannot convert, and 0 could pass for an option. Only ok
        // tells the two apart.
        const int value = data.toInt(&ok);
        if (ok)
            option = value;
    }
    const Archive::ObjectId event = m_deletePage->eventId();
    const QDate date = m_deletePage->occurrenceDate();
    // Stays null for an unknown option. Nothing is pushed then, but the page still closes.
    std::unique_ptr<ArchiveCommand> command;
    switch (option) {
    case DeleteRecurringEventPage::DeleteAll: command = std::make_unique<RemoveScheduledEventCommand>(event); break;
    case DeleteRecurringEventPage::DeleteThis: command = LumekOperations::makeDeleteOccurrenceCommand(event, date); break;
    case DeleteRecurringEventPage::DeleteThisAndFuture:
        command = LumekOperations::makeDeleteFutureOccurrencesCommand(event, date);
        break;
    default: break;
    }
    if (command)
        m_engine->undoManager()->push(std::move(command));
    backToCalendar();
}

void ScheduleHelper::backToCalendar()
{
    returnToPage(CalendarPageId);
    m_mode = Browsing;
}

void ScheduleHelper::finishSummary()
{
    // Uses m_eventId, which stays set after the return to the calendar.
    m_calendarPage->showEvent(m_eventId);
    backToCalendar();
}

// Returns true only on the calendar page. On the other pages finishing ends just that page's step
// and the helper carries on.
bool ScheduleHelper::finish()
{
    HelperPage *page = currentPage();
    if (page == m_calendarPage)
        return true;
    if (page == m_summaryPage) {
        finishSummary();
    } else if (page == m_objectPage) {
        // While adding, this page moves on through nextPage(), so finishing here stores nothing in
        // that mode.
        if (m_mode == EditingEvent)
            setEventObject(m_objectPage->chosenArray(), m_objectPage->chosenObject());
    } else if (page == m_timePage) {
        if (m_mode == EditingEvent) {
            returnToPage(SummaryPageId);
        } else {
            // If the return is refused, the user stays on the time page and the summary's undo
            // remains paused.
            if (!returnToPage(SummaryPageId))
                return false;
            m_summaryPage->setUndoPaused(false);
            finishSummary();
        }
    }
    return false;
}

bool ScheduleHelper::cancel()
{
    HelperPage *page = currentPage();
    if (page == m_calendarPage) {
        HelperUndoManager *undo = undoManager();
        // The order matters: the user is asked to confirm only when there is an undo manager and
        // it holds changes that would be lost.
        return !undo || !undo->hasUndoableChanges() || m_calendarPage->confirmDiscardChanges();
    }
    if (page == m_summaryPage || page == m_deletePage) {
        backToCalendar();
    } else if (page == m_objectPage || page == m_timePage) {
        // Cancelling an addition goes back through the summary, lifts its pause and only then
        // leaves for the calendar. Cancelling an edit stops at the summary.
        if (m_mode == AddingEvent) {
            returnToPage(SummaryPageId);
            m_summaryPage->setUndoPaused(false);
            backToCalendar();
        } else if (m_mode == EditingEvent) {
            returnToPage(SummaryPageId);
        }
    }
    return false;
}

void ScheduleHelper::onEventsChanged(const Archive::ArrayChangeSignal &signal)
{
    // m_eventId can still name the last event edited, so on the calendar page a change to it is
    // ignored. The signal may also come without a set of changes.
    if (calendarIsCurrent() || !signal.changes || m_eventId == Archive::INVALID_OBJECT)
        return;
    // Changes to other events leave the time page alone, so it is reloaded only when its own event
    // is among them.
    if (signal.changes->find(m_eventId) != signal.changes->end())
        m_timePage->refresh();
}
