/*
 * Collects occurrences from the schedule link and reports when a requested range is complete.
 * requestRange() records the range as pending, onInstanceDataReceived() stores what arrives while
 * one is pending, and onFinishedReceiving() ends the wait and emits instanceDataReady. Equal
 * pending bounds mean that nothing is awaited, and data arriving then is ignored.
 */
#include "touch_engine/models/event_instance_data_cache.h"

#include <limits>

namespace Touch {

int EventInstanceDataCache::requestRange(TimeSinceEpoch from, TimeSinceEpoch to)
{
    // Guarantees start < end for a pending range, so it cannot look like the idle state of equal
    // bounds.
    if (from >= to)
        return EmptyRange;
    m_pendingStart = from;
    m_pendingEnd = to;
    // Without a schedule link the range waits for one instead of being lost.
    if (!m_comms)
        return Refused;
    return m_comms->requestEventInstanceData(from, to) ? Requested : Refused;
}

std::pair<EventInstanceDataCache::const_iterator, EventInstanceDataCache::const_iterator>
EventInstanceDataCache::instancesIn(TimeSinceEpoch from, TimeSinceEpoch to) const
{
    EventInstanceData low;
    low.start = from;
    low.eventId = std::numeric_limits<EventId>::min();
    EventInstanceData high;
    high.start = to;
    high.eventId = std::numeric_limits<EventId>::max();
    const const_iterator first = m_instances.lower_bound(low);
    const_iterator last = m_instances.upper_bound(high);
    // With from after to, the upper bound can lie before the lower one, and a loop from first to
    // last would run past the end.
    if (from > to)
        last = first;
    return {first, last};
}

void EventInstanceDataCache::clear()
{
    m_instances.clear();
    m_pendingStart = 0;
    m_pendingEnd = 0;
}

void EventInstanceDataCache::eraseBefore(TimeSinceEpoch t)
{
    EventInstanceData low;
    low.start = t;
    low.eventId = std::numeric_limits<EventId>::min();
    // Occurrences starting exactly at t stay: the smallest event id makes the bound stop before
    // them.
    m_instances.erase(m_instances.begin(), m_instances.lower_bound(low));
}

void EventInstanceDataCache::eraseAfter(TimeSinceEpoch t)
{
    EventInstanceData high;
    high.start = t;
    high.eventId = std::numeric_limits<EventId>::max();
    m_instances.erase(m_instances.upper_bound(high), m_instances.end());
}

TimeSinceEpoch EventInstanceDataCache::firstStart() const
{
    // The maximum makes an empty cache yield an empty range from instancesIn().
    return m_instances.empty() ? std::numeric_limits<TimeSinceEpoch>::max() : m_instances.begin()->start;
}

void EventInstanceDataCache::setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms)
{
    // The old link may live on elsewhere, and its signals would otherwise still fill this cache.
    for (const QMetaObject::Connection &c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_comms = std::move(comms);
    if (!m_comms)
        return;
    m_connections.push_back(connect(&m_comms->commsSignals, &ScheduleCommsSignals::eventInstanceDataReceived,
                                    this, &EventInstanceDataCache::onInstanceDataReceived));
    m_connections.push_back(connect(&m_comms->commsSignals, &ScheduleCommsSignals::finishedReceivingEventData,
                                    this, &EventInstanceDataCache::onFinishedReceiving));
}

void EventInstanceDataCache::onInstanceDataReceived(const EventInstanceDataContainer &instances)
{
    if (m_pendingStart == m_pendingEnd)
        return;
    for (const EventInstanceData &instance : instances)
        m_instances.insert(instance);
}

void EventInstanceDataCache::onFinishedReceiving()
{
    if (m_pendingStart == m_pendingEnd)
        return;
    // Copied and cleared before the signal, so a slot that calls requestRange() at once does not
    // have its new range wiped.
    const TimeSinceEpoch start = m_pendingStart;
    const TimeSinceEpoch end = m_pendingEnd;
    m_pendingStart = 0;
    m_pendingEnd = 0;
    emit instanceDataReady(start, end);
}

} // namespace Touch
