/*
 * Holds a working copy of one event while it is added or edited, and turns it into a request.
 * startNew() or startEdit() leaves Idle and fills the copy; the setters then change it, mark the
 * change in m_changes and signal the new value. Which request comes back filled depends on m_mode
 * and on whether the details describe an occurrence or a series.
 */
#include "touch_engine/models/event_edit_model.h"

#include "scheduling/views/event_summary_model.h"

namespace Touch {

EventEditModel::EventEditModel(QObject *parent) : QObject(parent)
{
    // Queued connections can carry only registered types, and these two are arguments of the
    // property signals.
    qRegisterMetaType<Scheduling::AstroType>("Scheduling::AstroType");
    qRegisterMetaType<Scheduling::RecurrenceType>("Scheduling::RecurrenceType");
}

void EventEditModel::reset()
{
    m_details.reset();
    m_extent = Scheduling::Extent();
    m_recurrence = Scheduling::Recurrence();
    m_recurrenceEnd = Scheduling::RecurrenceEnd();
    m_exceptions.clear();
    m_changes.clear();
    m_mode = Idle;
}

void EventEditModel::startNew()
{
    // An Idle model is blank already, since the setters do nothing in that mode and startEdit()
    // leaves it.
    if (m_mode != Idle)
        reset();
    m_mode = NewEvent;
    // Written straight to the extent, so the default date neither marks a change nor sends a
    // signal.
    m_extent.setStartDate(QDate::currentDate());
}

void EventEditModel::startEdit(const std::shared_ptr<EventDetails> &details)
{
    m_mode = Editing;
    m_details = details;
    // Null details leave the mode at Editing, but then neither isEditingSeries() nor
    // isEditingInstance() holds and both edit requests stay at their defaults.
    if (!details)
        return;
    m_extent = details->extent();
    m_recurrence = details->seriesPart().recurrence;
    m_recurrenceEnd = details->seriesPart().recurrenceEnd;
    m_exceptions = details->seriesPart().exceptions;
}

NewEventRequest EventEditModel::newEventRequest() const
{
    NewEventRequest request;
    if (isNew())
        request.extent = m_extent;
    return request;
}

SeriesEditRequest EventEditModel::seriesEditRequest() const
{
    SeriesEditRequest request;
    if (isEditingSeries()) {
        request.eventId = m_details->eventId();
        request.changeSet = m_changes.value();
        request.extent = m_extent;
        request.recurrence = m_recurrence;
    }
    return request;
}

InstanceEditRequest EventEditModel::instanceEditRequest() const
{
    InstanceEditRequest request;
    if (isEditingInstance()) {
        request.eventId = m_details->eventId();
        // The date picks the one occurrence of the event that the edit applies to.
        request.date = m_details->occurrenceDate();
        request.changeSet = m_changes.value();
        request.extent = m_extent;
    }
    return request;
}

void EventEditModel::setStartDate(const QDate &date)
{
    // Compares with the current value, not the loaded one: moving from 1 May to 2 May and back
    // leaves StartDateChanged set.
    if (m_mode == Idle || date == m_extent.startDate)
        return;
    // The end stays where it is: only the start date was chosen.
    m_extent.setStartDateOnly(date);
    m_changes.set(StartDateChanged);
    emit propertySignals.startDateChanged(date);
}

Scheduling::AstroType EventEditModel::startAstroType() const
{
    // The stored kind counts only while startIsAstro holds.
    return m_extent.startIsAstro ? m_extent.startAstro.kind : Scheduling::AstroType::None;
}

void EventEditModel::setStartAstroType(Scheduling::AstroType type)
{
    if (m_mode == Idle || type == startAstroType())
        return;
    // The offset is carried over, so choosing another type keeps it.
    m_extent.setStartAstroTime({type, m_extent.getStartAstroTime().offset});
    m_changes.set(StartAstroChanged);
    emit propertySignals.startAstroTypeChanged(type);
}

QString EventEditModel::startAstroString() const
{
    const Scheduling::AstroType type = startAstroType();
    return type == Scheduling::AstroType::None ? QString() : Scheduling::astroTypeName(type);
}

void EventEditModel::setRecurrenceType(Scheduling::RecurrenceType type)
{
    if (m_mode == Idle || type == m_recurrence.type)
        return;
    m_recurrence.setType(type);
    m_changes.set(RecurrenceTypeChanged);
    emit propertySignals.recurrenceTypeChanged(type);
}

QString EventEditModel::recurrenceTypeString() const
{
    return Scheduling::recurrenceTypeName(m_recurrence.type);
}

} // namespace Touch
