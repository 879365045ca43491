/*
 * Connects schedule pages to the schedule's view state, its item cache and its editing interface.
 * Dates are converted in both directions at this boundary, and plain numbers from QML become the
 * typed ids that the state expects. Signals of the state and the cache are passed on so that pages
 * know when to read again. Without a wrapped object, commands do nothing and reads give empty
 * values or zero.
 */
#include "touch_engine/qml/qml_schedule_view_objects.h"

#include "touch_engine/qml/qml_conversions.h"

namespace Touch::V1 {

void registerScheduleViewTypes()
{
    // Registering a type again just returns its existing id, so every constructor that needs these
    // types can call this function.
    qRegisterMetaType<std::vector<const Touch::ScheduleViewItem *>>("std::vector<const Touch::ScheduleViewItem *>");
    qRegisterMetaType<bitvector>("bitvector");
}

QmlScheduleViewState::QmlScheduleViewState(Touch::ScheduleViewState *state, QObject *parent)
    : QObject(parent), m_state(state)
{
    registerScheduleViewTypes();
    if (!state)
        return;
    connect(state, &Touch::ScheduleViewState::selectedDateChanged, this,
            [this](const QDate &date) { emit selectedDateChanged(toQmlDate(date)); });
    connect(state, &Touch::ScheduleViewState::eventFiltersChanged, this, &QmlScheduleViewState::eventFiltersChanged);
    // The lambda drops whatever the source signal carries, as the QML signal has no arguments.
    connect(state, &Touch::ScheduleViewState::instanceSelectionChanged, this,
            [this] { emit instanceSelectionChanged(); });
    // Bindings to the window's ends would go stale without these.
    connect(state, &Touch::ScheduleViewState::viewDateRangeChanged, this,
            [this](const QDate &start, const QDate &end) {
                // One range change becomes two signals, so bindings to both ends are refreshed
                // even if only one has moved.
                emit scheduleStartChanged(toQmlDate(start));
                emit scheduleEndChanged(toQmlDate(end));
            });
}

QDateTime QmlScheduleViewState::selectedDate() const
{
    return m_state ? toQmlDate(m_state->selectedDate()) : QDateTime();
}

void QmlScheduleViewState::setSelectedDate(const QDateTime &date)
{
    const QDate day = toRuntimeDate(date);
    // A date that does not convert to a valid day leaves the selection as it was.
    if (m_state && day.isValid())
        m_state->setSelectedDate(day);
}

QDateTime QmlScheduleViewState::scheduleStart() const
{
    return m_state ? toQmlDate(m_state->viewStart()) : QDateTime();
}

QDateTime QmlScheduleViewState::scheduleEnd() const { return m_state ? toQmlDate(m_state->viewEnd()) : QDateTime(); }

QVariant QmlScheduleViewState::visibleSpaces() const
{
    // An empty bitvector stands in for a missing state, so the variant holds the same type in both
    // cases.
    return QVariant::fromValue(m_state ? m_state->spaceFilter() : bitvector());
}

QVariant QmlScheduleViewState::visibleTagSets() const
{
    return QVariant::fromValue(m_state ? m_state->tagSetFilter() : bitvector());
}

void QmlScheduleViewState::expandDateRangeForward()
{
    // Nothing is emitted here: the new range reaches QML through the state's viewDateRangeChanged.
    if (m_state)
        m_state->expandDateRange(Touch::ScheduleViewState::Forward);
}

void QmlScheduleViewState::expandDateRangeBackward()
{
    if (m_state)
        m_state->expandDateRange(Touch::ScheduleViewState::Backward);
}

void QmlScheduleViewState::setEventsForSpaceVisible(uint spaceId, bool visible)
{
    // QML passes a plain uint, and the cast makes it the id type the state works with.
    if (m_state)
        m_state->setSpaceVisible(SpaceId(spaceId), visible);
}

void QmlScheduleViewState::setEventsForTagSetVisible(uint tagSetId, bool visible)
{
    if (m_state)
        m_state->setTagSetVisible(TagSetId(tagSetId), visible);
}

void QmlScheduleViewState::selectInstance(int eventId, const QDateTime &date)
{
    if (m_state)
        m_state->selectInstance(EventId(eventId), toRuntimeDate(date));
}

void QmlScheduleViewState::clearSelection()
{
    if (m_state)
        m_state->clearInstanceSelection();
}

QmlScheduleViewItemData::QmlScheduleViewItemData(Touch::ScheduleViewItemCache *items, QObject *parent)
    : QObject(parent), m_items(items)
{
    registerScheduleViewTypes();
    if (items)
        connect(items, &Touch::ScheduleViewItemCache::itemsChanged, this, &QmlScheduleViewItemData::itemsChanged);
}

QVariant QmlScheduleViewItemData::itemsForDate(const QDateTime &date) const
{
    std::vector<const Touch::ScheduleViewItem *> list;
    if (m_items) {
        // Bound by reference because the addresses of the items are collected below: pointers into
        // a local copy would be dead on return. They point into the cache's own list, so a page
        // should ask again after itemsChanged.
        const Touch::ScheduleViewItemCache::ItemList &items = m_items->itemsForDate(toRuntimeDate(date));
        list.reserve(items.size());
        for (const Touch::ScheduleViewItem &item : items)
            list.push_back(&item);
    }
    // The variant holds a vector of pointers even when it is empty, the type
    // QmlScheduleItemList::setItems takes without conversion.
    return QVariant::fromValue(list);
}

int QmlScheduleViewItemData::itemCountForDate(const QDateTime &date) const
{
    return m_items ? m_items->itemCountForDate(toRuntimeDate(date)) : 0;
}

int QmlScheduleViewItemData::subdivisionsAt(const QDateTime &date, int point) const
{
    // The point is passed on unchanged, and only the date is converted.
    return m_items ? m_items->subdivisionsAt(toRuntimeDate(date), point) : 0;
}

// Keeps no record of an edit in progress: each method below hands its call to the wrapped
// interface, or does nothing if there is none.
QmlScheduleEditInterface::QmlScheduleEditInterface(Touch::ScheduleEditInterface *edit, QObject *parent)
    : QObject(parent), m_edit(edit)
{}

void QmlScheduleEditInterface::startAddNewEvent()
{
    if (m_edit)
        m_edit->startAddNewEvent();
}

void QmlScheduleEditInterface::startEditSeries()
{
    if (m_edit)
        m_edit->startEditSeries();
}

void QmlScheduleEditInterface::startEditInstance()
{
    if (m_edit)
        m_edit->startEditInstance();
}

void QmlScheduleEditInterface::cancel()
{
    if (m_edit)
        m_edit->cancel();
}

void QmlScheduleEditInterface::commit()
{
    // Returns nothing, so a caller cannot tell from this call whether anything was committed.
    if (m_edit)
        m_edit->commit();
}

void QmlScheduleEditInterface::deleteSeries()
{
    // Neither delete method takes an id, so what gets deleted is decided by the wrapped interface
    // and not by the caller's arguments.
    if (m_edit)
        m_edit->deleteSeries();
}

void QmlScheduleEditInterface::deleteInstance()
{
    if (m_edit)
        m_edit->deleteInstance();
}

} // namespace Touch::V1
