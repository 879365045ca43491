/*
 * Keeps a few received event parts and composes them into one shared EventDetails object, which is
 * refilled for each request instead of replaced. That object points straight at list entries, so
 * eviction spares the entries on show and clear() detaches them first. Listeners learn of new
 * content through detailsChanged and of an event coming or going through validityChanged.
 */
#include "touch_engine/models/event_details_cache.h"

#include <algorithm>

namespace Touch {

// Both pointers always have a target, with the static empty objects standing for "nothing", so the
// accessors dereference them without a check.
EventDetails::EventDetails() : m_extent(&emptyExtent()), m_series(&emptySeries()) {}

const Scheduling::Extent &EventDetails::emptyExtent()
{
    static const Scheduling::Extent empty;
    return empty;
}

const Scheduling::EventSeries &EventDetails::emptySeries()
{
    static const Scheduling::EventSeries empty;
    return empty;
}

void EventDetails::setExtent(const Scheduling::Extent *extent)
{
    if (!extent)
        extent = &emptyExtent();
    // Compares addresses, not contents: another entry with equal values still counts as a change.
    if (extent == m_extent)
        return;
    m_extent = extent;
    emit detailsChanged();
}

void EventDetails::setSeries(const Scheduling::EventSeries *series)
{
    if (!series)
        series = &emptySeries();
    if (series == m_series)
        return;
    m_series = series;
    emit detailsChanged();
}

void EventDetails::invalidate()
{
    // Taken before the reset, since isValid() reads the fields cleared below. The pointers are set
    // directly, so no detailsChanged is sent, and an object already invalid stays silent.
    const bool wasValid = isValid();
    m_eventId = -1;
    m_extent = &emptyExtent();
    m_series = &emptySeries();
    m_date = QDate();
    if (wasValid)
        emit validityChanged(false);
}

EventDetailsCache::EventDetailsCache() : m_details(std::make_shared<EventDetails>()) {}

bool EventDetailsCache::hasSeriesOf(EventId id) const
{
    return std::any_of(m_series.begin(), m_series.end(),
                       [id](const EventSeriesDetails &s) { return s.eventId == id; });
}

bool EventDetailsCache::hasInstance(EventId id, const QDate &date) const
{
    return std::any_of(m_instances.begin(), m_instances.end(), [&](const EventInstanceDetails &i) {
        return i.eventId == id && i.extent.startDate == date;
    });
}

void EventDetailsCache::insertInstanceDetails(const EventInstanceDetails &details)
{
    // Parts without an id or an extent are ignored, and so is an occurrence already held: the
    // first one received stays.
    if (details.eventId == -1 || details.extent == EventDetails::emptyExtent() ||
        hasInstance(details.eventId, details.extent.startDate))
        return;
    if (int(m_instances.size()) >= InstanceCapacity) {
        const EventDetails &shown = *m_details;
        // Drops the oldest entry that is not on show. With ten held and the oldest on show, the
        // second oldest goes.
        for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
            const bool inUse =
                shown.isOccurrence() && it->eventId == shown.eventId() && it->date == shown.occurrenceDate();
            // The extent pointer is the sure sign of use; the id and date say the same in words.
            if (inUse || &it->extent == &shown.extent())
                continue;
            m_instances.erase(it);
            // The erased iterator must not be advanced, and one free place is enough.
            break;
        }
    }
    m_instances.push_back(details);
}

void EventDetailsCache::insertSeriesDetails(const EventSeriesDetails &details)
{
    if (details.eventId == -1 || details.series.extent == EventDetails::emptyExtent() ||
        !details.series.recurrence.isValid())
        return;
    if (int(m_series.size()) >= SeriesCapacity) {
        const EventId inUse = m_details->eventId();
        const bool anyInUse = inUse != -1 && hasSeriesOf(inUse);
        // A full list is cut to a single entry: the series in use, or the newest if none is. With
        // 1 to 5 held and 2 in use, inserting 6 leaves 2 and 6; with none in use it leaves 5 and
        // 6.
        int toDrop = SeriesCapacity - 1;
        for (auto it = m_series.begin(); it != m_series.end() && toDrop > 0;) {
            if (anyInUse && it->eventId == inUse) {
                ++it;
                continue;
            }
            it = m_series.erase(it);
            --toDrop;
        }
    }
    if (!hasSeriesOf(details.eventId))
        m_series.push_back(details);
}

// Called after all parts are set, so that receivers of validityChanged(true) read a complete
// event. Going from one valid event to another sends no validity signal.
void EventDetailsCache::becameValid(bool wasValid)
{
    if (!wasValid && m_details->isValid())
        emit m_details->validityChanged(true);
}

std::shared_ptr<EventDetails> EventDetailsCache::details(EventId id, const QDate &date)
{
    EventDetails &d = *m_details;
    if (d.isOccurrence() && d.eventId() == id && d.extent().startDate == date)
        return m_details;
    const auto entry =
        std::find_if(m_instances.begin(), m_instances.end(), [&](const EventInstanceDetails &i) {
            return i.eventId == id && i.extent.startDate == date;
        });
    // The result is never null. An occurrence not in the cache comes back as an invalid object, so
    // callers have to ask isValid().
    if (entry == m_instances.end()) {
        d.invalidate();
        return m_details;
    }
    const bool wasValid = d.isValid();
    d.setEventId(id);
    d.setExtent(&entry->extent);
    d.setOccurrenceDate(entry->date);
    const auto series = std::find_if(m_series.begin(), m_series.end(),
                                     [id](const EventSeriesDetails &s) { return s.eventId == id; });
    // An occurrence can be shown before its series is known; the null becomes the empty series and
    // hasSeries() is false.
    d.setSeries(series == m_series.end() ? nullptr : &series->series);
    becameValid(wasValid);
    return m_details;
}

std::shared_ptr<EventDetails> EventDetailsCache::seriesDetails(EventId id)
{
    EventDetails &d = *m_details;
    if (!d.isOccurrence() && d.eventId() == id)
        return m_details;
    const auto series = std::find_if(m_series.begin(), m_series.end(),
                                     [id](const EventSeriesDetails &s) { return s.eventId == id; });
    if (series == m_series.end()) {
        d.invalidate();
        return m_details;
    }
    const bool wasValid = d.isValid();
    d.setEventId(id);
    d.setExtent(&series->series.extent);
    d.setSeries(&series->series);
    // The null date is what marks the details as a whole series. Without it the date of an
    // occurrence shown before would remain and isOccurrence() would be true.
    d.setOccurrenceDate(QDate());
    becameValid(wasValid);
    return m_details;
}

void EventDetailsCache::clear()
{
    // Must come before the lists are emptied: the details point into them, and invalidate() itself
    // still reads the extent through its pointer.
    m_details->invalidate();
    m_series.clear();
    m_instances.clear();
}

} // namespace Touch
