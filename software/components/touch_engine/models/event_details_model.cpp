/*
 * Feeds the base summary model from an attached EventDetails and turns that object's signals into
 * row updates. Attaching swaps the connections along with the object, and m_valid decides whether
 * the base sees an event at all. Names come from the display data cache by event id, not from the
 * details.
 */
#include "touch_engine/models/event_details_model.h"

#include "touch_engine/models/event_display_data_cache.h"

namespace Touch {

EventDetailsModel::EventDetailsModel(const EventDisplayDataCache *displayData, QObject *parent)
    : Scheduling::EventSummaryModel(parent), m_displayData(displayData)
{}

void EventDetailsModel::clear()
{
    // Goes first, so that hasEvent() is already false when the details are let go.
    setValid(false);
    attach(nullptr);
}

void EventDetailsModel::setDetails(const std::shared_ptr<EventDetails> &details)
{
    // EventDetailsCache hands out the same object each time, so a new selection usually ends here
    // and reaches the rows through the connected signals instead.
    if (details == m_details)
        return;
    attach(details);
    setValid(details && details->isValid());
}

void EventDetailsModel::attach(const std::shared_ptr<EventDetails> &details)
{
    // Without this, details attached earlier would go on changing this model's validity and rows.
    for (const QMetaObject::Connection &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_details = details;
    if (!m_details)
        return;
    m_connections.push_back(
        connect(m_details.get(), &EventDetails::validityChanged, this, &EventDetailsModel::setValid));
    m_connections.push_back(
        connect(m_details.get(), &EventDetails::detailsChanged, this, &EventDetailsModel::allRowsChanged));
}

void EventDetailsModel::allRowsChanged()
{
    const int rows = rowCount();
    // With no rows, the last index would be asked for row -1.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1));
}

void EventDetailsModel::setValid(bool valid)
{
    if (valid == m_valid)
        return;
    // Set before any signal, because hasEvent() returns it and views read the rows again during
    // dataChanged.
    m_valid = valid;
    allRowsChanged();
    emit validDetailsChanged(valid);
}

QString EventDetailsModel::eventName() const
{
    if (!m_details || !m_displayData)
        return QString();
    return m_displayData->displayData(m_details->eventId()).name;
}

void EventDetailsModel::setDateTimeFormat(const DateTimeFormat &format)
{
    // In these patterns MM is the month and mm the minutes. The time 13:05 shows as "1:05 pm" or
    // "13:05".
    setDateFormat(format.dateFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format.dateFormat);
    setTimeFormat(format.twelveHourClock ? QStringLiteral("h:mm ap") : QStringLiteral("hh:mm"));
}

// The base asks for the event only while hasEvent, so details are attached;
// the empty parts stand in should that ever not hold.
const Scheduling::Extent &EventDetailsModel::extent() const
{
    return m_details ? m_details->extent() : EventDetails::emptyExtent();
}

Scheduling::Recurrence EventDetailsModel::recurrence() const
{
    return m_details ? m_details->seriesPart().recurrence : Scheduling::Recurrence();
}

Scheduling::RecurrenceEnd EventDetailsModel::recurrenceEnd() const
{
    return m_details ? m_details->seriesPart().recurrenceEnd : Scheduling::RecurrenceEnd();
}

QString EventDetailsModel::taskText() const
{
    if (!m_details || !m_displayData)
        return taskDescription(QString(), QString());
    const std::pair<QString, QString> names = m_displayData->names(m_details->eventId());
    return taskDescription(names.first, names.second);
}

} // namespace Touch
