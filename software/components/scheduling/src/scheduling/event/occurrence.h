#pragma once

#include "scheduling/event/event.h"

#include <QDateTime>
#include <QList>

namespace Scheduling {

// Where the times of the sun events come from: naive local date-times, invalid
// when the sun does not reach that altitude on the reference's date.
class AstroEventSource
{
public:
    virtual ~AstroEventSource() = default;
    virtual QDateTime astroEvent(AstroType type, const QDateTime &reference) = 0;
};

// All date-times here are naive local wall times (UTC time spec).
QDateTime resolveAstroTime(const AstroTime &time, const QDate &date, const QTime &limit, int dayOffset,
                           AstroEventSource &source);
QDateTime extentStartDateTime(const Extent &extent, AstroEventSource &source);
QDateTime extentEndDateTime(const Extent &extent, AstroEventSource &source);
qint64 extentLengthSecs(const Extent &extent, AstroEventSource &source);
bool isExtentValid(const Extent &extent, AstroEventSource &source);


// The occurrences of one event. Date lists run from `from` up to the day
// before `to`; the last-date searches start at `to` itself. An invalid bound
// leaves that side open.
class OccurrenceQuery
{
public:
    OccurrenceQuery(const Event &event, AstroEventSource &source) : m_event(event), m_source(source) {}

    QList<QDate> occurrenceDates(const QDate &from, const QDate &to, int maxCount) const;
    QList<QDate> occurrenceDatesWithStart(const QDate &from, const QDate &to) const;
    QList<QDate> allOccurrenceDates() const { return occurrenceDates(QDate(), QDate(), -1); }
    QList<QDate> firstOccurrenceDates(int n) const { return occurrenceDates(QDate(), QDate(), n); }

    int occurrenceCount(const QDate &from, const QDate &to, int limit) const;
    int occurrenceCount(const QDate &from, const QDate &to) const { return occurrenceCount(from, to, -1); }
    int occurrenceCount(int limit) const { return occurrenceCount(QDate(), QDate(), limit); }
    int occurrenceCount() const { return occurrenceCount(QDate(), QDate(), -1); }

    QDate lastOccurrenceDate(const QDate &from, const QDate &to) const;
    QDate lastOccurrenceDateWithMoves(const QDate &from, const QDate &to) const;

    // A walk ends this many days after it began, so that a series whose
    // occurrences are all invalid cannot walk for ever.
    static constexpr qint64 MAX_WALK_DAYS = 200 * 366;

private:
    bool matchesOwnPattern(const QDate &date) const;
    QDate lowerBound(const QDate &from) const;

    const Event &m_event;
    AstroEventSource &m_source;
};

} // namespace Scheduling
