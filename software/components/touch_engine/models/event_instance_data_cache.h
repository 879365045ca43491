/*
 * Declares an ordered store of occurrences and the abstract interface through which a model reads
 * it. A reader asks for a range, waits for instanceDataReady and then walks the iterators from
 * instancesIn(). Those iterators point into the live set, so clear() and the erase methods
 * invalidate the ones whose elements they remove.
 */
#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Touch {

// The event id breaks ties, so two events starting together are both kept. Duration takes no part:
// a second entry with the same start and id counts as a duplicate.
struct EventInstanceDataOrder
{
    bool operator()(const EventInstanceData &a, const EventInstanceData &b) const
    {
        return a.start != b.start ? a.start < b.start : a.eventId < b.eventId;
    }
};

using EventInstanceDataSet = std::set<EventInstanceData, EventInstanceDataOrder>;

// What the instance model reads of the received occurrences.
class AbstractEventInstanceDataCache : public QObject
{
    Q_OBJECT
public:
    using const_iterator = EventInstanceDataSet::const_iterator;
    // In EventInstanceDataCache, Refused covers both a missing link and a link that turns the
    // request down.
    enum RequestResult
    {
        Requested = 1,
        EmptyRange = 2,
        Refused = 3
    };

    explicit AbstractEventInstanceDataCache(QObject *parent = nullptr) : QObject(parent)
    {
        registerCommsTypes();
    }

    virtual int requestRange(TimeSinceEpoch from, TimeSinceEpoch to) = 0;
    // [first starting at or after from, first starting after to).
    virtual std::pair<const_iterator, const_iterator> instancesIn(TimeSinceEpoch from,
                                                                  TimeSinceEpoch to) const = 0;
    virtual void clear() = 0;
    virtual void eraseBefore(TimeSinceEpoch t) = 0;
    virtual void eraseAfter(TimeSinceEpoch t) = 0;
    virtual TimeSinceEpoch firstStart() const = 0;

signals:
    // The types are fully qualified because moc records them as written and string-based
    // connections compare that text.
    void instanceDataReady(Touch::TimeSinceEpoch rangeStart, Touch::TimeSinceEpoch rangeEnd);
};

// Every occurrence received, in start order; signals when a requested range
// has been delivered.
class EventInstanceDataCache : public AbstractEventInstanceDataCache
{
    Q_OBJECT
public:
    using AbstractEventInstanceDataCache::AbstractEventInstanceDataCache;

    int requestRange(TimeSinceEpoch from, TimeSinceEpoch to) override;
    std::pair<const_iterator, const_iterator> instancesIn(TimeSinceEpoch from,
                                                          TimeSinceEpoch to) const override;
    void clear() override;
    void eraseBefore(TimeSinceEpoch t) override;
    void eraseAfter(TimeSinceEpoch t) override;
    TimeSinceEpoch firstStart() const override;

    void setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms);

    size_t size() const { return m_instances.size(); }
    bool isPending() const { return m_pendingStart != m_pendingEnd; }

private:
    void onInstanceDataReceived(const EventInstanceDataContainer &instances);
    void onFinishedReceiving();

    TimeSinceEpoch m_pendingStart = 0;
    TimeSinceEpoch m_pendingEnd = 0;
    std::shared_ptr<ScheduleCommsInterface> m_comms;
    // Kept so that setScheduleComms() can undo exactly the connections it made.
    std::vector<QMetaObject::Connection> m_connections;
    EventInstanceDataSet m_instances;
};

} // namespace Touch
