#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include "tarnix_core/util/bitvector.h"

#include <QDate>
#include <QObject>

namespace Touch {

// The schedule page's shared state: the selected date, the window of days
// [viewStart, viewEnd), the selected occurrence and the event filters.
class ScheduleViewState : public QObject
{
    Q_OBJECT
public:
    enum Direction
    {
        Forward = 0,
        Backward = 1
    };

    explicit ScheduleViewState(QObject *parent = nullptr);

    qint32 expandStep() const { return m_expandStep; }
    qint32 initialSpan() const { return m_initialSpan; }
    qint32 maximumSpan() const { return m_maximumSpan; }

    const QDate &selectedDate() const { return m_selectedDate; }
    const QDate &viewStart() const { return m_viewStart; }
    const QDate &viewEnd() const { return m_viewEnd; }
    EventId selectedEventId() const { return m_selectedEvent; }
    const QDate &selectedInstanceDate() const { return m_selectedInstanceDate; }

    void setSelectedDate(const QDate &date);
    void expandDateRange(int direction);

    void selectInstance(EventId id, const QDate &date);
    void clearInstanceSelection() { selectInstance(-1, QDate()); }
    bool hasInstanceSelection() const { return m_selectedEvent != -1 && m_selectedInstanceDate.isValid(); }

    void setSpaceVisible(SpaceId space, bool visible);
    void setTagSetVisible(TagSetId tagSet, bool visible);
    bool isSpaceVisible(SpaceId space) const { return m_spaceFilter.testBit(space); }
    bool isTagSetVisible(TagSetId tagSet) const { return m_tagSetFilter.testBit(tagSet); }
    const bitvector &spaceFilter() const { return m_spaceFilter; }
    const bitvector &tagSetFilter() const { return m_tagSetFilter; }
    void resizeSpaceFilter(SpaceId largest);
    void resizeTagSetFilter(TagSetId largest);
    void showAllSpaces();
    void showAllTagSets();

    void reset();

signals:
    void selectedDateChanged(QDate date);
    void viewDateRangeChanged(QDate start, QDate end);
    void instanceSelectionChanged(Touch::EventId id, QDate date);
    void eventFiltersChanged();

private:
    bool setVisible(bitvector &filter, quint32 id, bool visible);
    bool showAll(bitvector &filter);

    const qint32 m_expandStep = 7;
    const qint32 m_initialSpan = 7;
    const qint32 m_maximumSpan = 30;
    QDate m_selectedDate;
    QDate m_viewStart;
    QDate m_viewEnd;
    EventId m_selectedEvent = -1;
    QDate m_selectedInstanceDate;
    bitvector m_spaceFilter;
    bitvector m_tagSetFilter;
};

} // namespace Touch
