/*
 * Wraps the schedule page's runtime objects for QML: one wrapper for the date, window, filters and
 * selection, one for the items of a day, and one for edits. Each keeps a pointer to the object
 * handed to its constructor. State that QML binds to is published as properties with notify
 * signals, while the items are fetched by calls that take a date. Changes travel the other way,
 * through the property setter and the invokable calls.
 */
#pragma once

#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <vector>

// Lets a QVariant carry a vector of item pointers. The macro specialises a global Qt template, so
// it stands outside Touch::V1, and it must be seen before the type is first put in a QVariant.
Q_DECLARE_METATYPE(std::vector<const Touch::ScheduleViewItem *>)

namespace Touch::V1 {

// The schedule page's date, window, filters and selection for QML.
class QmlScheduleViewState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QDateTime scheduleStart READ scheduleStart NOTIFY scheduleStartChanged)
    Q_PROPERTY(QDateTime scheduleEnd READ scheduleEnd NOTIFY scheduleEndChanged)
    Q_PROPERTY(QVariant visibleSpaces READ visibleSpaces NOTIFY eventFiltersChanged)
    Q_PROPERTY(QVariant visibleTagSets READ visibleTagSets NOTIFY eventFiltersChanged)
public:
    explicit QmlScheduleViewState(Touch::ScheduleViewState *state, QObject *parent = nullptr);

    QDateTime selectedDate() const;
    // A date QML cannot name is no day and changes nothing.
    void setSelectedDate(const QDateTime &date);
    QDateTime scheduleStart() const;
    QDateTime scheduleEnd() const;
    // Shares eventFiltersChanged with visibleTagSets, so one signal makes QML bindings read both
    // lists again.
    QVariant visibleSpaces() const;
    QVariant visibleTagSets() const;

    Q_INVOKABLE void expandDateRangeForward();
    Q_INVOKABLE void expandDateRangeBackward();
    Q_INVOKABLE void setEventsForSpaceVisible(uint spaceId, bool visible);
    Q_INVOKABLE void setEventsForTagSetVisible(uint tagSetId, bool visible);
    Q_INVOKABLE void selectInstance(int eventId, const QDateTime &date);
    Q_INVOKABLE void clearSelection();

signals:
    void selectedDateChanged(QDateTime date);
    void scheduleStartChanged(QDateTime date);
    void scheduleEndChanged(QDateTime date);
    void eventFiltersChanged();
    // No property names this signal, so QML has to react to it in a handler; a binding will not
    // follow the selection.
    void instanceSelectionChanged();

private:
    QPointer<Touch::ScheduleViewState> m_state;
};

// The laid-out items of each day of the window.
class QmlScheduleViewItemData : public QObject
{
    Q_OBJECT
public:
    explicit QmlScheduleViewItemData(Touch::ScheduleViewItemCache *items, QObject *parent = nullptr);

    // Pointers into the cache, good until its next itemsChanged.
    Q_INVOKABLE QVariant itemsForDate(const QDateTime &date) const;
    // A QML binding does not track what an invokable call returned, so a view has to ask again
    // when itemsChanged arrives.
    Q_INVOKABLE int itemCountForDate(const QDateTime &date) const;
    Q_INVOKABLE int subdivisionsAt(const QDateTime &date, int point) const;

signals:
    void itemsChanged();

private:
    QPointer<Touch::ScheduleViewItemCache> m_items;
};

// The schedule page's edit actions.
class QmlScheduleEditInterface : public QObject
{
    Q_OBJECT
public:
    explicit QmlScheduleEditInterface(Touch::ScheduleEditInterface *edit, QObject *parent = nullptr);

    Q_INVOKABLE void startAddNewEvent();
    Q_INVOKABLE void startEditSeries();
    Q_INVOKABLE void startEditInstance();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void commit();
    Q_INVOKABLE void deleteSeries();
    Q_INVOKABLE void deleteInstance();

private:
    // A plain pointer, unlike the QPointers above: it does not turn null when its target goes
    // away, so the edit interface must outlive the calls made here.
    Touch::ScheduleEditInterface *m_edit;
};

// "std::vector<const Touch::ScheduleViewItem *>" and "bitvector".
void registerScheduleViewTypes();

} // namespace Touch::V1
