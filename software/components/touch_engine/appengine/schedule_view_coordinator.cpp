/*
 * Runs the schedule page: it turns selections into requests on the schedule link, stores the
 * replies in the details cache and shows an occurrence once both its parts are there. A selection
 * change enters through the view state's signal, a reply through the link's signals, and both end
 * at the details model. Edits take a separate path, from the cached details into the edit model
 * and from there to the link on commit. A changed schedule in the instance model leads to a
 * rebuild of the visible items.
 */
#include "touch_engine/appengine/schedule_view_coordinator.h"

#include "touch_engine/models/event_details_cache.h"
#include "touch_engine/models/event_details_model.h"
#include "touch_engine/models/event_edit_model.h"
#include "touch_engine/models/event_instance_data_cache.h"
#include "touch_engine/models/event_instance_model.h"
#include "touch_engine/models/object_property_lookup.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include "tarnix_core/util/debug.h"

namespace Touch {

// The order matters: the instance model is built from the instance data and the view state, and
// the view items from the layout, so those have to exist first.
ScheduleViewCoordinator::ScheduleViewCoordinator(const EventDisplayDataCache *displayData,
                                                 const ObjectPropertyLookup *propertyLookup, QObject *parent)
    : QObject(parent), m_displayData(displayData), m_propertyLookup(propertyLookup)
{
    m_instanceData = std::make_shared<EventInstanceDataCache>();
    m_viewState = std::make_shared<ScheduleViewState>();
    connect(m_viewState.get(), &ScheduleViewState::instanceSelectionChanged, this,
            &ScheduleViewCoordinator::onInstanceSelectionChanged);
    m_instanceModel = std::make_unique<EventInstanceModel>(m_instanceData, m_viewState, m_displayData);
    connect(m_instanceModel.get(), &Scheduling::AbstractModel::scheduleChanged, this,
            &ScheduleViewCoordinator::rebuild);
    m_itemLayout = std::make_shared<Scheduling::Views::ItemCache>();
    m_viewItems = std::make_unique<ScheduleViewItemCache>(m_itemLayout);
    m_detailsCache = std::make_unique<EventDetailsCache>();
    m_detailsModel = std::make_unique<EventDetailsModel>(m_displayData);
    m_editModel = std::make_unique<EventEditModel>();
}

// Qt would cut these connections by itself, but not before the QObject base is destroyed, and by
// then this class's members are already gone.
ScheduleViewCoordinator::~ScheduleViewCoordinator()
{
    // The schedule link must not call into models that are going.
    for (const QMetaObject::Connection &c : m_commsConnections)
        disconnect(c);
}

EventPropertyModelInterface *ScheduleViewCoordinator::eventEditProperties() const
{
    return m_editModel.get();
}

// A null link is allowed: it detaches the page, and the request methods then do nothing.
void ScheduleViewCoordinator::setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms)
{
    // The old link may live on in other hands, so without this its replies would still arrive here
    // beside those of the new one.
    for (const QMetaObject::Connection &c : m_commsConnections)
        disconnect(c);
    m_commsConnections.clear();
    m_comms = std::move(comms);
    if (m_comms) {
        const ScheduleCommsSignals *s = &m_comms->commsSignals;
        m_commsConnections.push_back(connect(s, &ScheduleCommsSignals::eventSeriesDetailsReceived, this,
                                             &ScheduleViewCoordinator::onSeriesDetails));
        m_commsConnections.push_back(connect(s, &ScheduleCommsSignals::eventInstanceDetailsReceived, this,
                                             &ScheduleViewCoordinator::onInstanceDetails));
        m_commsConnections.push_back(connect(s, &ScheduleCommsSignals::invalidEventRequested, this,
                                             &ScheduleViewCoordinator::onInvalidEvent));
    }
    m_instanceData->setScheduleComms(m_comms);
}

void ScheduleViewCoordinator::setDateTimeFormat(const DateTimeFormat &format)
{
    m_detailsModel->setDateTimeFormat(format);
}

// Expects the property lookup to hold the new project already, since the filters are sized from
// its highest ids.
void ScheduleViewCoordinator::onProjectLoaded()
{
    // Each filter is resized before everything is shown, so that the new project's ids are
    // covered. Without a lookup the filters stay as they are and the dates are still set.
    if (m_propertyLookup) {
        m_viewState->resizeSpaceFilter(SpaceId(m_propertyLookup->spaces().highestId()));
        m_viewState->showAllSpaces();
        m_viewState->resizeTagSetFilter(TagSetId(m_propertyLookup->tagSets().highestId()));
        m_viewState->showAllTagSets();
    }
    m_instanceModel->setDates(m_viewState->viewStart(), m_viewState->viewEnd());
}

// The view items and their layout are emptied after the instance model, so a rebuild set off by
// clearing that model cannot leave items behind.
void ScheduleViewCoordinator::clear()
{
    m_detailsModel->clear();
    m_detailsCache->clear();
    m_editModel->reset();
    m_instanceModel->clear();
    m_instanceData->clear();
    m_viewState->reset();
    m_viewItems->clear();
    m_itemLayout->clear();
}

// Shows the occurrence at once when both parts are cached and otherwise asks for what is lacking.
// Picking a second date of a series already seen, for example, finds the series but not the
// instance and so sends just an instance request. The reply handlers finish the work through
// showSelectedWhenComplete.
void ScheduleViewCoordinator::requestDetails(EventId id, const QDate &date)
{
    if (!m_comms)
        return;
    // Composing first empties the shared details when the occurrence is not
    // cached, so the pane never shows the previous selection meanwhile.
    const std::shared_ptr<EventDetails> details = m_detailsCache->details(id, date);
    // Each part's presence in the cache decides what to ask for: a cached
    // series alone must not bring the series again.
    const bool haveInstance = m_detailsCache->hasInstance(id, date);
    // Asked by event id without a date, because one series entry serves all dates of the event.
    const bool haveSeries = m_detailsCache->hasSeriesOf(id);
    if (!haveInstance && !haveSeries)
        m_comms->requestSeriesDetails(id, date);
    else if (!haveInstance)
        m_comms->requestInstanceDetails(id, date);
    else if (haveSeries)
        m_detailsModel->setDetails(details);
    else
        m_comms->requestSeriesDetails(id, QDate());
}

void ScheduleViewCoordinator::requestSelectedDetails()
{
    if (m_viewState->hasInstanceSelection())
        requestDetails(m_viewState->selectedEventId(), m_viewState->selectedInstanceDate());
}

// An id of -1 or an invalid date means that nothing is selected, which empties the details pane
// and ends an edit in progress.
void ScheduleViewCoordinator::onInstanceSelectionChanged(EventId id, const QDate &date)
{
    if (id != -1 && date.isValid()) {
        requestDetails(id, date);
        return;
    }
    m_detailsModel->clear();
    m_editModel->reset();
}

// Looks up the current selection rather than the event that was just received. If the user has
// moved from event 3 to event 7, a late reply for 3 is merely cached and the pane waits for 7. The
// two parts may arrive in either order, as the first one finds the other missing and shows
// nothing.
void ScheduleViewCoordinator::showSelectedWhenComplete()
{
    if (!m_viewState->hasInstanceSelection())
        return;
    const std::shared_ptr<EventDetails> details =
        m_detailsCache->details(m_viewState->selectedEventId(), m_viewState->selectedInstanceDate());
    if (details->isOccurrence() && details->hasSeries())
        m_detailsModel->setDetails(details);
}

void ScheduleViewCoordinator::onSeriesDetails(const EventSeriesDetails &details)
{
    m_detailsCache->insertSeriesDetails(details);
    showSelectedWhenComplete();
}

void ScheduleViewCoordinator::onInstanceDetails(const EventInstanceDetails &details)
{
    m_detailsCache->insertInstanceDetails(details);
    showSelectedWhenComplete();
}

// The held instances can no longer be trusted, so they are dropped and the same date range is set
// again on the emptied model. Clearing must come first, or the model would meet its old contents.
void ScheduleViewCoordinator::onInvalidEvent()
{
    m_instanceModel->clear();
    m_instanceData->clear();
    m_instanceModel->setDates(m_viewState->viewStart(), m_viewState->viewEnd());
}

// Runs on each scheduleChanged of the instance model and lays out the range the view state shows
// at that moment.
void ScheduleViewCoordinator::rebuild()
{
    rebuildScheduleItems(*m_instanceModel, m_viewState->viewStart(), m_viewState->viewEnd(), m_displayData,
                         *m_itemLayout, *m_viewItems);
}

void ScheduleViewCoordinator::startAddNewEvent()
{
    m_editModel->startNew();
}

// Needs just an event id, unlike startEditInstance, which also needs the date of an occurrence.
void ScheduleViewCoordinator::startEditSeries()
{
    const EventId id = m_viewState->selectedEventId();
    if (id == -1)
        return;
    const std::shared_ptr<EventDetails> details = m_detailsCache->seriesDetails(id);
    // The cache hands back an object even when it has no series for the id, so emptiness is tested
    // and not a null pointer.
    if (details->isEmpty())
        Tarnix::debugPrintf("INVALID STATE: series details missing on edit request\n");
    else
        m_editModel->startEdit(details);
}

void ScheduleViewCoordinator::startEditInstance()
{
    if (!m_viewState->hasInstanceSelection())
        return;
    const std::shared_ptr<EventDetails> details =
        m_detailsCache->details(m_viewState->selectedEventId(), m_viewState->selectedInstanceDate());
    if (details->isOccurrence())
        m_editModel->startEdit(details);
    else
        Tarnix::debugPrintf("INVALID STATE: instance details missing on edit request\n");
}

// The mode is read before the reset, which ends it. Cancelling a new event asks for nothing, since
// no existing details were being edited.
void ScheduleViewCoordinator::cancel()
{
    if (m_editModel->isEditingInstance() || m_editModel->isEditingSeries())
        requestSelectedDetails();
    m_editModel->reset();
}

// The request is built from the edit model's contents, so it has to go out before the reset.
void ScheduleViewCoordinator::commit()
{
    if (m_comms) {
        if (m_editModel->isNew())
            m_comms->addEvent(m_editModel->newEventRequest());
        else if (m_editModel->isEditingSeries())
            m_comms->editSeries(m_editModel->seriesEditRequest());
        else if (m_editModel->isEditingInstance())
            m_comms->editInstance(m_editModel->instanceEditRequest());
    }
    m_editModel->reset();
    requestSelectedDetails();
}

void ScheduleViewCoordinator::deleteSeries()
{
    const EventId id = m_viewState->selectedEventId();
    if (m_comms && id != -1)
        m_comms->deleteSeries(id);
}

// Deletes the occurrence on display, whereas deleteSeries goes by the selection. While the details
// are still awaited and the pane is empty, the call has no effect.
void ScheduleViewCoordinator::deleteInstance()
{
    const std::shared_ptr<EventDetails> &details = m_detailsModel->details();
    if (m_comms && details && details->isValid() && details->eventId() != -1 &&
        details->occurrenceDate().isValid())
        m_comms->deleteInstance(details->eventId(), details->occurrenceDate());
}

} // namespace Touch
