#pragma once

// The touch runtime's links to whatever plays the show: scenes, space
// overrides and tags one way and their states back; the schedule's requests
// and its answers.

#include "lx_objects/interface/touch_pages.h"
#include "lx_objects/touch_types.h"

#include "scheduling/event/event.h"
#include "scheduling/extent/extent.h"

#include <QColor>
#include <QDate>
#include <QObject>

#include <cstdint>
#include <map>
#include <vector>

namespace Touch {

using SceneId = quint32;
using SpaceId = quint32;
using TagId = quint32;
using TagSetId = quint32;
using EventId = qint32;
using TimeSinceEpoch = qint64;

// The page kinds, option bits and orientation are the project model's own.
enum class GraphicsQuality : quint8 { Low = 0, High = 1 };
Q_DECLARE_FLAGS(PageTemplateOptionFlags, PageTemplateOptionFlag)
enum class SceneState : quint8 { Inactive = 0, Active = 1, Modified = 2, Overridden = 3, Disabled = 4 };

// One occurrence of a range request.
struct EventInstanceData
{
    TimeSinceEpoch start = 0;
    qint64 duration = 0;
    EventId eventId = -1;
};

struct NewEventRequest
{
    quint32 targetKind = 0;
    quint32 targetId = 0xFFFFFFFF;
    Scheduling::Extent extent;
    Scheduling::Recurrence recurrence;
    Scheduling::RecurrenceEnd recurrenceEnd;
    std::map<QDate, Scheduling::Extent> exceptions;
};

struct SeriesEditRequest
{
    EventId eventId = -1;
    quint32 changeSet = 0;
    quint32 targetKind = 0;
    quint32 targetId = 0xFFFFFFFF;
    Scheduling::Extent extent;
    Scheduling::Recurrence recurrence;
    Scheduling::RecurrenceEnd recurrenceEnd;
    std::map<QDate, Scheduling::Extent> addedExceptions;
    std::map<QDate, Scheduling::Extent> removedExceptions;
};

struct InstanceEditRequest
{
    EventId eventId = -1;
    QDate date;
    quint32 changeSet = 0;
    Scheduling::Extent extent;
};

// Scene recall, the four space values and tags; answers come back as signals.
class AbstractCommsInterface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractCommsInterface() override = default;

    virtual void requestActiveTags() = 0;
    virtual void activateScene(SceneId scene) = 0;
    virtual void setSpaceIntensityMaster(SpaceId space, double value) = 0;
    // Whether the request was passed on.
    virtual bool setSpaceIntensityOverride(SpaceId space, double value) = 0;
    virtual bool setSpaceColourOverride(SpaceId space, const QColor &colour) = 0;
    virtual bool setSpaceColourTemperatureOverride(SpaceId space, double value) = 0;
    virtual void activateTag(TagId tag) = 0;

signals:
    void sceneStateChanged(Touch::SceneId sceneId, Touch::SceneState state);
    void spaceIntensityMasterChanged(Touch::SpaceId spaceId, double value);
    // -1 for none.
    void spaceIntensityOverrideChanged(Touch::SpaceId spaceId, double value);
    // An invalid colour for none.
    void spaceColourOverrideChanged(Touch::SpaceId spaceId, const QColor &colour);
    // -1 for none.
    void spaceColourTemperatureOverrideChanged(Touch::SpaceId spaceId, double value);
    void tagActivated(Touch::TagId tagId);
};

} // namespace Touch

using EventInstanceDataContainer = std::vector<Touch::EventInstanceData>;

namespace Touch {
// The signal argument types, for queued connections and spies.
void registerCommsTypes();
} // namespace Touch

struct EventSeriesDetails
{
    Touch::EventId eventId = -1;
    Scheduling::EventSeries series;
};

struct EventInstanceDetails
{
    Touch::EventId eventId = -1;
    Scheduling::Extent extent;
    QDate date;
};

namespace Touch {

// The schedule's answers.
class ScheduleCommsSignals : public QObject
{
    Q_OBJECT
signals:
    void eventInstanceDataReceived(const EventInstanceDataContainer &instances);
    void finishedReceivingEventData();
    void eventSeriesDetailsReceived(const EventSeriesDetails &details);
    void eventInstanceDetailsReceived(const EventInstanceDetails &details);
    void invalidEventRequested();
};

// The schedule's requests and edits; the answers leave through commsSignals.
class ScheduleCommsInterface
{
public:
    ScheduleCommsSignals commsSignals;

    virtual ~ScheduleCommsInterface() = default;
    virtual bool requestEventInstanceData(const TimeSinceEpoch &rangeStart, const TimeSinceEpoch &rangeEnd) = 0;
    virtual bool requestSeriesDetails(EventId event, const QDate &date) = 0;
    virtual bool requestInstanceDetails(EventId event, const QDate &date) = 0;
    virtual void addEvent(const NewEventRequest &request) = 0;
    virtual void deleteSeries(EventId event) = 0;
    virtual void deleteInstance(EventId event, const QDate &date) = 0;
    virtual void editSeries(const SeriesEditRequest &request) = 0;
    virtual void editInstance(const InstanceEditRequest &request) = 0;
};

} // namespace Touch

Q_DECLARE_OPERATORS_FOR_FLAGS(Touch::PageTemplateOptionFlags)
Q_DECLARE_METATYPE(Touch::SceneState)
Q_DECLARE_METATYPE(EventInstanceDataContainer)
Q_DECLARE_METATYPE(EventSeriesDetails)
Q_DECLARE_METATYPE(EventInstanceDetails)
