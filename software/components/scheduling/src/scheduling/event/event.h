#pragma once

#include "scheduling/extent/extent.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QLocale>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <map>
#include <utility>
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
    bool hasRecurrence() const { return type != RecurrenceType::Once; }
    bool isRepeating() const { return hasRecurrence(); }
    bool isRecurring() const { return hasRecurrence(); }
    // Whether the rule alone selects the date; callers check that it lies after the start.
    bool occursOn(const QDate &date, const QDate &seriesStart) const;
    bool operator==(const Recurrence &o) const;
    bool operator!=(const Recurrence &o) const { return !(*this == o); }

    void setDaily(quint16 interval);
    void setWeekly(quint8 weekdays);
    void setMonthlyByDay(quint8 weekdays, quint8 weeks);
    // A day above 31 is kept as 0, which no month has.
    void setMonthlyByDate(quint8 day);
    // A new type starts with a cleared parameter.
    void setType(RecurrenceType newType);

    quint16 getDayInterval() const;
    quint8 getWeekdays() const;
    // Weekday mask and week-of-month mask.
    std::pair<quint8, quint8> getMonthlyDays() const;
    quint8 getDayOfMonth() const;

    // The index of the type choosers: Daily 0 ... Yearly 4, Once 5.
    int getTypeIndex() const;
    void setTypeByIndex(int index);
    void setDayInterval(quint16 interval) { setDaily(interval); }
    void setDayOfMonth(quint8 day) { setMonthlyByDate(day); }
    // Of a weekly or monthly-by-day recurrence.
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
    // The last date on which the series may occur.
    QDate endDate;

    qint32 getCount() const { return kind == AfterCount ? count : -1; }
    QDate getEndDate() const { return kind == OnDate ? endDate : QDate(); }
    void setCount(qint32 n)
    {
        kind = AfterCount;
        count = n;
    }
    void setEndDate(const QDate &date)
    {
        kind = OnDate;
        endDate = date;
    }
    void setType(Kind newKind);
    void setNever() { kind = Never; }
    bool operator==(const RecurrenceEnd &o) const
    {
        return kind == o.kind && count == o.count && endDate == o.endDate;
    }
    bool operator!=(const RecurrenceEnd &o) const { return !(*this == o); }
};

// Registered as code 518: an inclusive range of excluded dates.
struct DateRange
{
    static constexpr quint32 TYPE_CODE = 518;
    QDate first;
    QDate last;

    // An invalid or reversed range holds no date.
    bool contains(const QDate &date) const
    {
        return first.isValid() && last.isValid() && first <= last && date >= first && date <= last;
    }
    bool operator<(const DateRange &o) const
    {
        return first != o.first ? first < o.first : last < o.last;
    }
    bool operator==(const DateRange &o) const { return first == o.first && last == o.last; }
    bool operator!=(const DateRange &o) const { return !(*this == o); }
    // Both dates in the system locale's format, joined by "-".
    QString toString(QLocale::FormatType format) const
    {
        const QLocale locale = QLocale::system();
        return locale.toString(first, format) + QLatin1Char('-') + locale.toString(last, format);
    }
};

// What occurs on a date: the extent, and the original date when it is a moved occurrence.
struct Occurrence
{
    Extent extent;
    QDate originalDate;
};

// One repeating event with its excluded dates and individually edited
// occurrences. The keys of `exceptions` are the original dates; the stored
// extents start where those occurrences now happen.
class EventSeries
{
public:
    virtual ~EventSeries() = default;

    Occurrence occurrenceOn(const QDate &date) const;
    // The exception stored for the date, else the series extent moved to it.
    Extent extentOnDate(const QDate &date) const;
    // As extentOnDate, but nothing for an excluded occurrence.
    Extent instanceExtent(const QDate &date) const;
    // The date's exception, made from the moved series extent on first use.
    Extent &occurrenceExtent(const QDate &date);
    // A one-off event is edited in place; a repeating one through its exception.
    Extent &editableExtent(const QDate &date);
    const Extent *findException(const QDate &date) const;
    bool hasException(const QDate &date) const { return exceptions.count(date) != 0; }
    // Where the date's occurrence now happens.
    QDate actualDate(const QDate &date) const;
    bool isExcluded(const QDate &date) const { return excludedRangesContain(actualDate(date)); }
    void removeExceptionsAfter(const QDate &date);
    void removeExceptionsBefore(const QDate &date);
    void addExcludedDate(const QDate &date) { addExcludedRange({date, date}); }
    void addExcludedRange(const DateRange &range) { excludedRanges.insert(range); }
    int removeExcludedRange(const DateRange &range) { return int(excludedRanges.erase(range)); }
    bool excludedRangesContain(const QDate &date) const;

    Extent extent;
    Recurrence recurrence;
    RecurrenceEnd recurrenceEnd;
    std::set<DateRange> excludedRanges;
    std::map<QDate, Extent> exceptions;

private:
    bool keepsCalendarEnd() const;
    // Invalid when the year lacks the end's day.
    QDate yearlyEndOn(const QDate &date) const;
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

// Day numbers count 0 Sunday to 6 Saturday; masks have bit 0 Monday.
quint8 weekdayBit(int day);
QList<int> weekdayNumbers(quint8 mask);
bool weekdayMasksOverlap(quint8 a, quint8 b);
bool weekdayMaskContains(quint8 a, quint8 b);
// The long day name of the highest set bit.
QString weekdayName(quint8 mask);
QString recurrenceTypeName(RecurrenceType type);
QString recurrenceTypeNameForIndex(int index);
// Of one week-of-month bit.
QString weekOrdinalName(quint8 bit);

bool isValidRecurrence(const Recurrence &recurrence);
bool isOnIntervalGrid(const QDate &date, const QDate &seriesStart, int interval);
bool weekdayInMask(const QDate &date, quint8 mask);
bool matchesMonthlyByDay(const QDate &date, quint8 weekdayMask, quint8 weekOfMonthMask);

} // namespace Scheduling

Q_DECLARE_METATYPE(Scheduling::RecurrenceType)
Q_DECLARE_METATYPE(Scheduling::Recurrence)
Q_DECLARE_METATYPE(Scheduling::DateRange)
