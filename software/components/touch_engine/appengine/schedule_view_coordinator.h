/*
 * Declares the controller of the schedule page together with the narrow interface its editing
 * controls use. The controller creates and owns the page's models, and lends them to the views by
 * raw pointer. Typical use is to construct it, attach a link and a date format, call
 * onProjectLoaded once the project's lookups are filled, and call clear when the project goes.
 */
#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"

#include <QDate>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <vector>

namespace Scheduling::Views {
class ItemCache;
}

namespace Touch {

// Forward declarations suffice here because the members are pointers; code that uses one of these
// models includes its header itself.
class EventDetailsCache;
class EventDetailsModel;
class EventDisplayDataCache;
class EventEditModel;
class EventInstanceDataCache;
class EventInstanceModel;
class EventPropertyModelInterface;
class ObjectPropertyLookup;
class ScheduleViewItemCache;
class ScheduleViewState;

// What the schedule page's editing controls call.
class ScheduleEditInterface
{
public:
    virtual ~ScheduleEditInterface() = default;
    virtual void startAddNewEvent() = 0;
    virtual void startEditSeries() = 0;
    virtual void startEditInstance() = 0;
    virtual void cancel() = 0;
    virtual void commit() = 0;
    virtual void deleteSeries() = 0;
    virtual void deleteInstance() = 0;
};

// Owns the schedule page's models and wires them to each other and to the
// schedule link.
class ScheduleViewCoordinator : public QObject, public ScheduleEditInterface
{
    Q_OBJECT
public:
    ScheduleViewCoordinator(const EventDisplayDataCache *displayData,
                            const ObjectPropertyLookup *propertyLookup, QObject *parent = nullptr);
    // Defined in the source file, where the model types are complete, as unique_ptr needs the full
    // type to delete its object.
    ~ScheduleViewCoordinator() override;

    EventDetailsModel *eventDetails() const { return m_detailsModel.get(); }
    // Not inline like its neighbours: turning the edit model into its base class needs the full
    // definition of EventEditModel.
    EventPropertyModelInterface *eventEditProperties() const;
    EventEditModel *eventEditModel() const { return m_editModel.get(); }
    ScheduleViewItemCache *scheduleItems() const { return m_viewItems.get(); }
    ScheduleViewState *scheduleState() const { return m_viewState.get(); }
    EventInstanceModel *eventInstanceModel() const { return m_instanceModel.get(); }
    EventDetailsCache *detailsCache() const { return m_detailsCache.get(); }

    // May be called again with another link or with null; the connections to the previous link are
    // cut first.
    void setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms);
    void setDateTimeFormat(const DateTimeFormat &format);
    void onProjectLoaded();
    void clear();

    void startAddNewEvent() override;
    void startEditSeries() override;
    void startEditInstance() override;
    void cancel() override;
    void commit() override;
    void deleteSeries() override;
    void deleteInstance() override;

private:
    void requestDetails(EventId id, const QDate &date);
    void requestSelectedDetails();
    // Handlers from here to onInvalidEvent are reached through signals, so they may run at any
    // time between the public calls.
    void onInstanceSelectionChanged(EventId id, const QDate &date);
    void onSeriesDetails(const EventSeriesDetails &details);
    void onInstanceDetails(const EventInstanceDetails &details);
    void onInvalidEvent();
    void showSelectedWhenComplete();
    void rebuild();

    // Members go in reverse order: the comms reference first, the details cache last.
    std::unique_ptr<EventDetailsCache> m_detailsCache;
    std::unique_ptr<EventDetailsModel> m_detailsModel;
    std::unique_ptr<EventEditModel> m_editModel;
    std::shared_ptr<EventInstanceDataCache> m_instanceData;
    std::unique_ptr<EventInstanceModel> m_instanceModel;
    std::unique_ptr<ScheduleViewItemCache> m_viewItems;
    std::shared_ptr<Scheduling::Views::ItemCache> m_itemLayout;
    std::shared_ptr<ScheduleViewState> m_viewState;
    std::shared_ptr<ScheduleCommsInterface> m_comms;
    // Kept so that the links to one comms object can be cut without touching the connections
    // between the models.
    std::vector<QMetaObject::Connection> m_commsConnections;
    // Both pointers are borrowed and must outlive the coordinator, which also passes the display
    // data on to two of its models.
    const EventDisplayDataCache *m_displayData = nullptr;
    const ObjectPropertyLookup *m_propertyLookup = nullptr;
};

} // namespace Touch
