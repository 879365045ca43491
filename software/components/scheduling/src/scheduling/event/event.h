#pragma once

#include "scheduling/extent/extent.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QtGlobal>

#include <map>

namespace Scheduling {

enum class RecurrenceType : quint8
{
    Once = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyByDay = 3,
    MonthlyByDate = 4,
    Yearly = 5
};

struct Recurrence
{
    static constexpr quint32 TYPE_CODE = 364;
    RecurrenceType type = RecurrenceType::Once;
    quint16 parameter = 0;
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
};

// Registered as code 518: an inclusive range of excluded dates.
struct DateRange
{
    static constexpr quint32 TYPE_CODE = 518;
    QDate first;
    QDate last;

    bool operator<(const DateRange &o) const
    {
        return first != o.first ? first < o.first : last < o.last;
    }
};

// One repeating event.
class EventSeries
{
public:
    virtual ~EventSeries() = default;

    Extent extent;
    Recurrence recurrence;
    RecurrenceEnd recurrenceEnd;
    std::map<DateRange, bool> exclusions;
    std::map<QDate, Extent> exceptions;
};

// The persistent scheduled event; its stream belongs to the project's event class.
class Event : public Archive::ObjectBase, public EventSeries
{
public:
    static constexpr quint32 TYPE_CODE = 354;

    quint32 typeCode() const override { return TYPE_CODE; }
    Event *clone() const override
    {
        auto *copy = new Event(*this);
        copy->setObjectId(Archive::INVALID_OBJECT);
        return copy;
    }

    quint32 ownerId = 0xFFFFFFFF;
};

} // namespace Scheduling
