#include "touch_engine/models/schedule_view_state.h"

namespace Touch {

namespace {
void resizeFilter(bitvector &filter, quint32 largest)
{
    // All ones names no object at all.
    if (largest == 0xFFFFFFFFu)
        return;
    filter.resize(size_t(largest) + 1, false);
}
} // namespace

ScheduleViewState::ScheduleViewState(QObject *parent)
    : QObject(parent), m_selectedDate(QDate::currentDate()), m_viewStart(m_selectedDate),
      m_viewEnd(m_viewStart.addDays(m_initialSpan))
{
    registerCommsTypes();
}

void ScheduleViewState::setSelectedDate(const QDate &date)
{
    if (date == m_selectedDate)
        return;
    m_selectedDate = date;
    m_viewStart = date;
    m_viewEnd = date.addDays(m_initialSpan);
    emit selectedDateChanged(date);
    emit viewDateRangeChanged(m_viewStart, m_viewEnd);
}

void ScheduleViewState::expandDateRange(int direction)
{
    if (direction != Forward && direction != Backward)
        return;
    const QDate oldStart = m_viewStart;
    const QDate oldEnd = m_viewEnd;
    if (direction == Forward) {
        m_viewEnd = m_viewEnd.addDays(m_expandStep);
        if (m_viewStart.daysTo(m_viewEnd) > m_maximumSpan)
            m_viewStart = m_viewEnd.addDays(-m_maximumSpan);
    } else {
        m_viewStart = m_viewStart.addDays(-m_expandStep);
        if (m_viewStart.daysTo(m_viewEnd) > m_maximumSpan)
            m_viewEnd = m_viewStart.addDays(m_maximumSpan);
    }
    // A window at its cap still moves; its followers must hear of that too.
    if (m_viewStart != oldStart || m_viewEnd != oldEnd)
        emit viewDateRangeChanged(m_viewStart, m_viewEnd);
}

void ScheduleViewState::selectInstance(EventId id, const QDate &date)
{
    if (id == m_selectedEvent && date == m_selectedInstanceDate)
        return;
    m_selectedEvent = id;
    m_selectedInstanceDate = date;
    emit instanceSelectionChanged(id, date);
}

bool ScheduleViewState::setVisible(bitvector &filter, quint32 id, bool visible)
{
    if (size_t(id) >= filter.size() || filter.test(id) == visible)
        return false;
    filter.set(id, visible);
    return true;
}

void ScheduleViewState::setSpaceVisible(SpaceId space, bool visible)
{
    if (setVisible(m_spaceFilter, space, visible))
        emit eventFiltersChanged();
}

void ScheduleViewState::setTagSetVisible(TagSetId tagSet, bool visible)
{
    if (setVisible(m_tagSetFilter, tagSet, visible))
        emit eventFiltersChanged();
}

void ScheduleViewState::resizeSpaceFilter(SpaceId largest)
{
    resizeFilter(m_spaceFilter, largest);
}

void ScheduleViewState::resizeTagSetFilter(TagSetId largest)
{
    resizeFilter(m_tagSetFilter, largest);
}

bool ScheduleViewState::showAll(bitvector &filter)
{
    if (filter.all())
        return false;
    filter.set();
    return true;
}

void ScheduleViewState::showAllSpaces()
{
    if (showAll(m_spaceFilter))
        emit eventFiltersChanged();
}

void ScheduleViewState::showAllTagSets()
{
    if (showAll(m_tagSetFilter))
        emit eventFiltersChanged();
}

void ScheduleViewState::reset()
{
    m_selectedDate = QDate::currentDate();
    m_spaceFilter.clear();
    m_tagSetFilter.clear();
    m_viewStart = m_selectedDate;
    m_viewEnd = m_selectedDate.addDays(m_initialSpan);
    clearInstanceSelection();
}

} // namespace Touch
