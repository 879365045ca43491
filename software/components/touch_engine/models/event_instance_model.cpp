/*
 * Turns cached occurrences into the instances a schedule view shows. calculateInstances() only
 * sends a request for the view's window; the instances are inserted later, when instanceDataReady
 * calls onInstanceDataReady(). That method keeps the occurrences that overlap the window and whose
 * target passes the space or tag set filter of the shared view state.
 */
#include "touch_engine/models/event_instance_model.h"

#include "touch_engine/models/event_display_data_cache.h"

#include "tarnix_core/util/debug.h"

#include <algorithm>

namespace Touch {

EventInstanceModel::EventInstanceModel(std::shared_ptr<AbstractEventInstanceDataCache> rawData,
                                       const std::shared_ptr<ScheduleViewState> &viewState,
                                       const EventDisplayDataCache *displayData, QObject *parent)
    : Scheduling::AbstractModel(parent), m_viewState(viewState), m_displayData(displayData)
{
    // Checked before the move, after which rawData is empty.
    TARNIX_ASSERT(rawData);
    TARNIX_ASSERT(viewState);
    m_rawData = std::move(rawData);
    connect(m_rawData.get(), &AbstractEventInstanceDataCache::instanceDataReady, this,
            &EventInstanceModel::onInstanceDataReady);
    // With this as context, the connection ends when the model is destroyed, so the lambda cannot
    // run on a dead object.
    connect(m_viewState.get(), &ScheduleViewState::viewDateRangeChanged, this,
            [this](const QDate &start, const QDate &end) { setDates(start, end); });
    connect(m_viewState.get(), &ScheduleViewState::eventFiltersChanged, this, [this] { recalculate(); });
}

void EventInstanceModel::calculateInstances(const QDate &, const QDate &)
{
    // The window is whole UTC days; local midnights would cut its last hours
    // off east of UTC.
    m_rawData->requestRange(getRangeStart().toSecsSinceEpoch(), getRangeEnd().toSecsSinceEpoch());
}

bool EventInstanceModel::isShown(EventId event) const
{
    // Without display data the target is unknown, so nothing is shown.
    if (!m_displayData)
        return false;
    const EventTarget target = m_displayData->target(event);
    if (target.kind == EventDisplayDataCache::SceneTarget)
        return m_viewState->isSpaceVisible(target.parentId);
    if (target.kind == EventDisplayDataCache::TagTarget)
        return m_viewState->isTagSetVisible(target.parentId);
    return false;
}

void EventInstanceModel::onInstanceDataReady(TimeSinceEpoch rangeStart, TimeSinceEpoch rangeEnd)
{
    const QDateTime windowStart = getRangeStart();
    const QDateTime windowEnd = getRangeEnd();
    if (!windowStart.isValid() || !windowEnd.isValid())
        return;
    const QDateTime from = std::max(QDateTime::fromSecsSinceEpoch(rangeStart, Qt::UTC), windowStart);
    const QDateTime to = std::min(windowEnd, QDateTime::fromSecsSinceEpoch(rangeEnd, Qt::UTC));
    // A delivery that misses the current window, such as one requested before the view moved on,
    // adds nothing.
    if (from >= to)
        return;
    const TimeSinceEpoch windowStartSecs = windowStart.toSecsSinceEpoch();
    const TimeSinceEpoch windowEndSecs = windowEnd.toSecsSinceEpoch();
    // Starts from the earliest cached occurrence, not from the window, because one that began
    // before it may still be running.
    const auto range = m_rawData->instancesIn(m_rawData->firstStart(), to.toSecsSinceEpoch());
    for (auto it = range.first; it != range.second; ++it) {
        const EventInstanceData &data = *it;
        if (data.eventId == -1 || data.duration <= 0)
            continue;
        TimeSinceEpoch end = 0;
        // A corrupt duration must not wrap round into the window.
        if (__builtin_add_overflow(data.start, data.duration, &end))
            continue;
        // Merely touching the window is not enough: for a window from 1000 to 2000, a start of 900
        // with duration 200 ends at 1100 and is kept, while 800 with 200 ends at 1000 and is
        // dropped.
        if (!(windowStartSecs < end && data.start < windowEndSecs))
            continue;
        if (!isShown(data.eventId))
            continue;
        insertInstance(Scheduling::EventInstance(QDateTime::fromSecsSinceEpoch(data.start, Qt::UTC),
                                                 data.duration, Archive::ObjectId(data.eventId)));
    }
    emit scheduleChanged();
}

} // namespace Touch
