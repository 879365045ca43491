/*
 * Keeps a model's event instances for a date range. The cache holds them in a set, with an index
 * by event id made of iterators into that set; every change must touch both, or the index would
 * point to erased elements. Setting a range on the model empties the cache and refills it through
 * calculateInstances.
 */
#include "scheduling/event/abstract_model.h"

namespace Scheduling {

bool InstanceCache::insert(const EventInstance &instance)
{
    const auto inserted = m_instances.insert(instance);
    if (!inserted.second)
        return false;
    m_byEvent.emplace(instance.eventId, inserted.first);
    return true;
}

void InstanceCache::forget(const_iterator it)
{
    const auto range = m_byEvent.equal_range(it->eventId);
    for (auto entry = range.first; entry != range.second; ++entry) {
        // An event can have several instances, so the right index entry is told by its iterator.
        if (entry->second == it) {
            m_byEvent.erase(entry);
            break;
        }
    }
    m_instances.erase(it);
}

bool InstanceCache::removeEvent(Archive::ObjectId eventId)
{
    const auto range = m_byEvent.equal_range(eventId);
    if (range.first == range.second)
        return false;
    // The set elements go first, as the index entries are needed to find them.
    for (auto entry = range.first; entry != range.second; ++entry)
        m_instances.erase(entry->second);
    m_byEvent.erase(range.first, range.second);
    return true;
}

bool InstanceCache::setDuration(const EventInstance &instance, qint64 seconds)
{
    const auto found = m_instances.find(instance);
    if (found == m_instances.end())
        return false;
    EventInstance changed = *found;
    // This invalidates found, so the copy has to be taken before it.
    forget(found);
    changed.duration = seconds;
    return insert(changed);
}

void InstanceCache::clear()
{
    m_byEvent.clear();
    m_instances.clear();
}

void AbstractModel::clear()
{
    instances.clear();
    rangeStart = QDateTime();
    rangeEnd = QDateTime();
}

void AbstractModel::recalculate()
{
    instances.clear();
    // An invalid or reversed range leaves the cache empty.
    if (rangeStart.isValid() && rangeEnd.isValid() && rangeEnd >= rangeStart)
        calculateInstances(rangeStart.date(), rangeEnd.date());
}

void AbstractModel::setDates(const QDate &first, const QDate &last)
{
    rangeStart = QDateTime(first, QTime(0, 0), Qt::UTC);
    // The end is midnight after the last day: for 1 to 31 March, calculateInstances gets 1 March
    // and 1 April.
    rangeEnd = QDateTime(last.addDays(1), QTime(0, 0), Qt::UTC);
    recalculate();
}

void AbstractModel::setRange(const QDateTime &from, const QDateTime &to)
{
    rangeStart = from;
    rangeEnd = to;
    recalculate();
}

} // namespace Scheduling
