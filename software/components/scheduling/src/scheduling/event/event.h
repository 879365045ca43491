#pragma once

#include "scheduling/extent/extent.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <map>
#include <set>

namespace Scheduling {

class AstroEventSource;

enum class RecurrenceType : quint8
{
    Once = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyByDay = 3,
    MonthlyByDate = 4,
    Yearly = 5
};

// How an event repeats. The parameter holds the day interval (daily), the
// weekday mask, bit 0 Monday (weekly; monthly by day in the low byte with the
// week-of-month mask in the high byte) or the day of the month.
struct Recurrence
{
    static constexpr quint32 TYPE_CODE = 364;
    RecurrenceType type = RecurrenceType::Once;
    quint16 parameter = 0;

    bool isValid() const;
    bool isRepeating() const { return type != RecurrenceType::Once; }
    bool operator==(const Recurrence &o) const { return type == o.type && parameter == o.parameter; }
    bool operator!=(const Recurrence &o) const { return !(*this == o); }

    int getTypeIndex() const;
    void setTypeByIndex(int index);
    quint16 getDayInterval() const;
    void setDayInterval(quint16 interval);
    quint8 getDayOfMonth() const;
    void setDayOfMonth(quint8 day);
    quint8 getWeekdayMask() const;
    void setWeekdayMask(quint8 mask);
    quint8 getWeekOfMonthMask() const;
    void setWeekOfMonthMask(quint8 mask);

    // Inside tag 364.
    void read(InStream &in);
    void write(OutStream &out) const;
};

struct RecurrenceEnd
{
    enum Kind : quint8
    {
        OnDate = 0,
        AfterCount = 1,
        Never = 2
    };
    Kind kind = Never;
    qint32 count = -1;
    QDate endDate;

    qint32 getCount() const { return kind == AfterCount ? count : -1; }
    QDate getEndDate() const { return kind == OnDate ? endDate : QDate(); }
    bool operator==(const RecurrenceEnd &o) const
    {
        return kind == o.kind && count == o.count && endDate == o.endDate;
    }
};

// Registered as code 518: an inclusive range of excluded dates.
struct DateRange
{
    static constexpr quint32 TYPE_CODE = 518;
    QDate first;
    QDate last;

    bool contains(const QDate &date) const { return date >= first && date <= last; }
    bool operator<(const DateRange &o) const
    {
        return first != o.first ? first < o.first : last < o.last;
    }
    bool operator==(const DateRange &o) const { return first == o.first && last == o.last; }
};

// One repeating event with its exceptions and individually edited occurrences.
class EventSeries
{
public:
    virtual ~EventSeries() = default;

    // The moved occurrence's extent stored for the date, else the series extent moved to it.
    Extent extentOnDate(const QDate &date) const;
    // The effective start of the date's occurrence lies in an exception range.
    bool isException(const QDate &date) const;
    bool isMovedOccurrence(const QDate &date) const { return movedOccurrences.count(date) != 0; }
    void addException(const QDate &from, const QDate &to) { exceptionRanges.insert({from, to}); }
    void addException(const QDate &day) { addException(day, day); }

    Extent extent;
    Recurrence recurrence;
    RecurrenceEnd recurrenceEnd;
    std::set<DateRange> exceptionRanges;
    std::map<QDate, Extent> movedOccurrences;
};

// The persistent scheduled event.
class Event : public Archive::ObjectBase, public EventSeries
{
public:
    static constexpr quint32 TYPE_CODE = 354;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Event *clone() const override
    {
        auto *copy = new Event(*this);
        copy->setObjectId(Archive::INVALID_OBJECT);
        return copy;
    }

    const Recurrence &getRecurrence() const { return recurrence; }
    void setRecurrence(const Recurrence &value);

    // The first occurrence's span, resolved; astronomical times come from the source.
    QDateTime getStartDateTime(AstroEventSource &source) const;
    QDateTime getEndDateTime(AstroEventSource &source) const;
    bool isValid(AstroEventSource &source) const;
    bool isOccurrenceValid(const QDate &date, AstroEventSource &source) const;

    // ObjectId of what the event activates.
    quint32 targetId = 0xFFFFFFFF;

private:
    void giveRepeatingSeriesAnEnd();
};

// Tags number the astronomical events differently, with 2 for a fixed time.
AstroType astroTypeFromTag(quint8 tagType);
quint8 astroTypeToTag(AstroType type);
AstroTime makeAstroTime(quint8 tagType, qint64 offset);

// Weekday indices count 0 Sunday to 6 Saturday, 7 for all days; masks have bit 0 Monday.
quint8 weekdayIndexToMask(int index);
QList<int> weekdayMaskToIndices(quint8 mask);
QString weekdayName(quint8 oneBitMask);
QString recurrenceTypeName(RecurrenceType type);
QString recurrenceTypeNameForIndex(int index);
QString weekOrdinalName(int index);

bool isValidRecurrence(const Recurrence &recurrence);
bool isOnIntervalGrid(const QDate &date, const QDate &seriesStart, int interval);
bool weekdayInMask(const QDate &date, quint8 mask);
bool matchesMonthlyByDay(const QDate &date, quint8 weekdayMask, quint8 weekOfMonthMask);

} // namespace Scheduling
