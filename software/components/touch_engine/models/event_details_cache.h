#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include "scheduling/event/event.h"

#include <QDate>
#include <QObject>

#include <list>
#include <memory>

namespace Touch {

// One event's definition as shown and edited: either one occurrence of it
// (dated) or its whole series. Points into the cache that composed it.
class EventDetails : public QObject
{
    Q_OBJECT
public:
    EventDetails();

    EventId eventId() const { return m_eventId; }
    const Scheduling::Extent &extent() const { return *m_extent; }
    // Recurrence, recurrence end and exceptions; the series' own extent is
    // not read through this.
    const Scheduling::EventSeries &seriesPart() const { return *m_series; }
    const QDate &occurrenceDate() const { return m_date; }

    bool isValid() const { return m_eventId != -1 && hasExtent(); }
    bool hasExtent() const { return *m_extent != emptyExtent(); }
    bool hasSeries() const { return m_series != &emptySeries(); }
    bool isOccurrence() const { return !isEmpty() && m_date.isValid(); }
    bool isEmpty() const { return m_eventId == -1 && !hasExtent() && !hasSeries(); }

    void setEventId(EventId id) { m_eventId = id; }
    void setExtent(const Scheduling::Extent *extent);
    void setSeries(const Scheduling::EventSeries *series);
    void setOccurrenceDate(const QDate &date) { m_date = date; }
    void invalidate();

    static const Scheduling::Extent &emptyExtent();
    static const Scheduling::EventSeries &emptySeries();

signals:
    void validityChanged(bool isValid);
    void detailsChanged();

private:
    EventId m_eventId = -1;
    const Scheduling::Extent *m_extent;
    const Scheduling::EventSeries *m_series;
    QDate m_date;
};

// The last series and occurrence parts received, and the details composed
// from them.
class EventDetailsCache
{
public:
    static constexpr int SeriesCapacity = 5;
    static constexpr int InstanceCapacity = 10;

    EventDetailsCache();

    void insertSeriesDetails(const EventSeriesDetails &details);
    void insertInstanceDetails(const EventInstanceDetails &details);
    std::shared_ptr<EventDetails> details(EventId id, const QDate &date);
    std::shared_ptr<EventDetails> seriesDetails(EventId id);
    void clear();

    int seriesCount() const { return int(m_series.size()); }
    int instanceCount() const { return int(m_instances.size()); }
    bool hasSeriesOf(EventId id) const;
    bool hasInstance(EventId id, const QDate &date) const;

private:
    void becameValid(bool wasValid);

    // Lists: entries the details point at must not move when others go.
    std::list<EventSeriesDetails> m_series;
    std::list<EventInstanceDetails> m_instances;
    std::shared_ptr<EventDetails> m_details;
};

} // namespace Touch
