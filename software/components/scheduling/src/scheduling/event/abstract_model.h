#pragma once

#include "scheduling/event/event_instance.h"

#include <QDateTime>
#include <QObject>

#include <map>
#include <set>

namespace Scheduling {

// The instances of a date window: unique in instance order, and findable by event.
class InstanceCache
{
public:
    using Set = std::set<EventInstance>;
    using const_iterator = Set::const_iterator;

    bool insert(const EventInstance &instance);
    bool containsEvent(Archive::ObjectId eventId) const { return m_byEvent.count(eventId) != 0; }
    bool removeEvent(Archive::ObjectId eventId);
    // The changed instance leaves the cache when an equal one is already there.
    bool setDuration(const EventInstance &instance, qint64 seconds);
    void clear();
    int size() const { return int(m_instances.size()); }
    const_iterator begin() const { return m_instances.begin(); }
    const_iterator end() const { return m_instances.end(); }
    const_iterator find(const EventInstance &instance) const { return m_instances.find(instance); }

private:
    void forget(const_iterator it);

    Set m_instances;
    std::multimap<Archive::ObjectId, const_iterator> m_byEvent;
};

// The base of the schedule models: a window of dates and the instances of the
// model's events in it, rebuilt by the subclass whenever the window changes.
class AbstractModel : public QObject
{
    Q_OBJECT
public:
    explicit AbstractModel(QObject *parent = nullptr) : QObject(parent) {}

    void clear();
    void recalculate();
    // From the first day's midnight to the midnight after the last day.
    void setDates(const QDate &first, const QDate &last);
    void setRange(const QDateTime &from, const QDateTime &to);

    bool insertInstance(const EventInstance &instance) { return instances.insert(instance); }
    bool containsEvent(Archive::ObjectId eventId) const { return instances.containsEvent(eventId); }
    bool removeEventInstances(Archive::ObjectId eventId) { return instances.removeEvent(eventId); }
    bool setInstanceDuration(const EventInstance &instance, qint64 seconds)
    {
        return instances.setDuration(instance, seconds);
    }
    int instanceCount() const { return instances.size(); }

    const QDateTime &getRangeStart() const { return rangeStart; }
    const QDateTime &getRangeEnd() const { return rangeEnd; }
    const InstanceCache &getInstances() const { return instances; }

signals:
    void scheduleChanged();
    void scheduleObjectsChanged();

protected:
    // Fills the cache with the instances of the model's events for these dates.
    virtual void calculateInstances(const QDate &fromDate, const QDate &toDate) = 0;

private:
    QDateTime rangeStart;
    QDateTime rangeEnd;
    InstanceCache instances;
};

// The playback side names the window by what it is.
using InstanceRange = AbstractModel;

} // namespace Scheduling
