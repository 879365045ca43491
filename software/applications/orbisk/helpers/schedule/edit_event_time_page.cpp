#include "orbisk/helpers/schedule/edit_event_time_page.h"

#include "orbisk/widgets/util/helper/helper_undo_manager.h"

EditEventTimePage::EditEventTimePage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(std::make_unique<HelperUndoManager>(engine), wizard)
{
}

EditEventTimePage::~EditEventTimePage() = default;

void EditEventTimePage::loadEvent(Archive::ObjectId eventId, quint8 tagSetKind, const QDate &occurrenceDate)
{
    m_eventId = eventId;
    m_tagSetKind = tagSetKind;
    m_occurrenceDate = occurrenceDate;
    m_focused = 0;
}

void EditEventTimePage::refresh()
{
    ++m_refreshes;
    emit validityChanged();
}

void EditEventTimePage::focusEditor(int which)
{
    if (which >= 0 && which <= 2)
        m_focused = which;
}
