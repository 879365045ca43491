#include "orbisk/helpers/schedule/delete_recurring_event_page.h"

#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"

DeleteRecurringEventPage::DeleteRecurringEventPage(QWidget *wizard) : HelperMenuPage(wizard)
{
    qRegisterMetaType<DeleteRecurringEventPage::Option>("DeleteRecurringEventPage::Option");
    const auto entry = [](const char *text, Option option) {
        HelperMenuItem item;
        item.text = HelperMenuPage::tr(text);
        item.kind = 2;
        item.data = QVariant::fromValue(option);
        return item;
    };
    setItems({entry(QT_TR_NOOP("Delete all events in this series"), DeleteAll),
              entry(QT_TR_NOOP("Delete this event only"), DeleteThis),
              entry(QT_TR_NOOP("Delete this and all future events"), DeleteThisAndFuture)});
}

void DeleteRecurringEventPage::entered()
{
    const auto event = Archive::findObject<Lumek::SchedulingEvent>(m_eventId, Archive::currentDatabaseId());
    // A series its tag set's rules made keeps its whole: only one occurrence goes.
    const bool wholeSeries = !event || !event->isGeneratedFromTagRules();
    setItemEnabled(QVariant::fromValue(DeleteAll), wholeSeries);
    setItemEnabled(QVariant::fromValue(DeleteThisAndFuture), wholeSeries);
    setItemEnabled(QVariant::fromValue(DeleteThis), true);
}

bool DeleteRecurringEventPage::canLeave(HelperLeaveReason)
{
    m_occurrenceDate = QDate();
    m_eventId = Archive::INVALID_OBJECT;
    return true;
}
