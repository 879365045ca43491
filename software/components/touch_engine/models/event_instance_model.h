/*
 * Declares the model that links the occurrence cache, the view state and the target lookup; it
 * overrides calculateInstances() to request data and fills itself when the cache reports a
 * delivery.
 */
#pragma once

#include "touch_engine/models/event_instance_data_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include "scheduling/event/abstract_model.h"

#include <memory>

namespace Touch {

// A forward declaration is enough, as only a pointer is held here.
class EventDisplayDataCache;

// The received occurrences of the view's window whose targets the view shows.
class EventInstanceModel : public Scheduling::AbstractModel
{
    Q_OBJECT
public:
    EventInstanceModel(std::shared_ptr<AbstractEventInstanceDataCache> rawData,
                       const std::shared_ptr<ScheduleViewState> &viewState,
                       const EventDisplayDataCache *displayData, QObject *parent = nullptr);

    void onInstanceDataReady(TimeSinceEpoch rangeStart, TimeSinceEpoch rangeEnd);

protected:
    void calculateInstances(const QDate &fromDate, const QDate &toDate) override;

private:
    bool isShown(EventId event) const;

    std::shared_ptr<AbstractEventInstanceDataCache> m_rawData;
    std::shared_ptr<ScheduleViewState> m_viewState;
    // Not owned: it must outlive the model or be null, in which case no occurrence is shown.
    const EventDisplayDataCache *m_displayData = nullptr;
};

} // namespace Touch
