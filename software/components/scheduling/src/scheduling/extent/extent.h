#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

class InStream;
class OutStream;

namespace Scheduling {

// In the order of the day.
enum class AstroType : quint8
{
    NauticalDawn = 0,
    CivilDawn = 1,
    Sunrise = 2,
    Sunset = 3,
    CivilDusk = 4,
    NauticalDusk = 5,
    None = 6
};

struct AstroTime
{
    AstroType kind = AstroType::None;
    qint64 offset = 0; // seconds

    bool operator==(const AstroTime &o) const { return kind == o.kind && offset == o.offset; }
    bool operator!=(const AstroTime &o) const { return !(*this == o); }
};

enum class EventEndType : quint8
{
    Duration = 0,
    DateTime = 1,
    Astronomical = 2,
    None = 3
};

// The span of one occurrence. Which member of each pair holds the value is
// decided by startIsAstro and endType.
struct Extent
{
    static constexpr quint32 TYPE_CODE = 516;

    QDate startDate;
    bool startIsAstro = false;
    QTime startTime;
    AstroTime startAstro;
    EventEndType endType = EventEndType::None;
    qint64 duration = 0;
    QDate endDate;
    QTime endTime;
    AstroTime endAstro;

    // The no-occurrence value.
    bool isDefault() const
    {
        return !startDate.isValid() && !startIsAstro && !startTime.isValid() && endType == EventEndType::None;
    }

    // Moves an end on a date by the same number of days.
    void setStartDate(const QDate &date);

    bool operator==(const Extent &o) const;
    bool operator!=(const Extent &o) const { return !(*this == o); }

    // The current form, without tag.
    void read(InStream &in);
    void write(OutStream &out) const;
    // The untagged form of older files.
    void readLegacy(InStream &in);
};

} // namespace Scheduling
