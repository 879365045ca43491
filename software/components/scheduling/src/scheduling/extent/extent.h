#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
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
// decided by startIsAstro and endType; the getters answer only for the member
// that is meaningful.
struct Extent
{
    static constexpr quint32 TYPE_CODE = 516;

    QDate startDate;
    bool startIsAstro = false;
    QTime startTime;
    AstroTime startAstro;
    EventEndType endType = EventEndType::None;
    qint64 duration = 0; // seconds
    QDate endDate;
    QTime endTime;
    AstroTime endAstro;

    // The no-occurrence value.
    bool isDefault() const
    {
        return !startDate.isValid() && !startIsAstro && !startTime.isValid() && endType == EventEndType::None;
    }

    EventEndType getEndType() const { return endType; }
    QTime getStartTime() const { return startIsAstro ? QTime() : startTime; }
    AstroTime getStartAstroTime() const { return startIsAstro ? startAstro : AstroTime(); }
    qint64 getDuration() const { return endType == EventEndType::Duration ? duration : 0; }
    AstroTime getEndAstroTime() const { return endType == EventEndType::Astronomical ? endAstro : AstroTime(); }
    // Only for a duration end; an astronomical start counts as midnight.
    QDateTime getEndDateTime() const;
    QDate getEndDate() const;
    QTime getEndTime() const;
    bool hasEndDate() const
    {
        return endType == EventEndType::DateTime || endType == EventEndType::Astronomical;
    }

    // Moves an end on a date by the same number of days.
    void setStartDate(const QDate &date);
    void setStartDateOnly(const QDate &date) { startDate = date; }
    void setStartTime(const QTime &time);
    void setStartAstroTime(const AstroTime &astro);
    void setDuration(qint64 seconds);
    // An extent without an end date gets one at midnight.
    void setEndDate(const QDate &date);
    void setEndTime(const QTime &time);
    void setEndDateTime(const QDateTime &dateTime);
    void setEndAstroTime(const AstroTime &astro);

    bool operator==(const Extent &o) const;
    bool operator!=(const Extent &o) const { return !(*this == o); }

    // The current form, without tag.
    void read(InStream &in);
    void write(OutStream &out) const;
    // The untagged form of older files.
    void readLegacy(InStream &in);
};

} // namespace Scheduling

Q_DECLARE_METATYPE(Scheduling::AstroType)
Q_DECLARE_METATYPE(Scheduling::AstroTime)
