#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <vector>

class InStream;
class OutStream;

// A named state of the building; one tag of each tag set is active at a time.
class Tag : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 443;
    static constexpr Archive::ArrayId ARRAY_ID = 47;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Tag *clone() const override { return cloneWithoutId(*this); }

    void setName(const QString &name) { id.setName(name); }

    UserObjectId id;
    // Carried for other programs; not interpreted here.
    QString text;

    // The body shared with trigger scripts.
    void readTagBody(InStream &in);
    void writeTagBody(OutStream &out) const;
};

// Remembers the schedule event generated for a tag, so a rebuild edits it
// instead of adding another.
struct AutoScheduledObject
{
    quint32 scheduledEventId = 0xFFFFFFFF;

protected:
    void readScheduledEvent(InStream &in);
};

struct ComplexAutoScheduledObject
{
    std::vector<quint32> scheduledEventIds;
};

class AnnualEventTag : public Tag, public AutoScheduledObject
{
public:
    static constexpr quint32 TYPE_CODE = 507;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    AnnualEventTag *clone() const override { return cloneWithoutId(*this); }

    int getMonthIndex() const { return int(month) - 1; }
    void setMonthIndex(int index) { month = quint8(index + 1); }
    // The next date of the event from today on; invalid when day and month
    // make no date even in a leap year.
    QDate nextDate() const { return nextDate(QDate::currentDate()); }
    QDate nextDate(const QDate &today) const;

    quint8 day = 0xFF;
    quint8 month = 0xFF;
};

class AstroOrActualTimeTag : public Tag, public AutoScheduledObject
{
public:
    static constexpr quint32 TYPE_CODE = 459;
    enum AstroType : quint8
    {
        Sunrise = 0,
        Sunset = 1,
        FixedTime = 2,
        CivilDawn = 3,
        CivilDusk = 4,
        NauticalDawn = 5,
        NauticalDusk = 6
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    AstroOrActualTimeTag *clone() const override { return cloneWithoutId(*this); }

    quint8 astroType() const { return m_astroType; }
    bool isAstronomical() const { return m_astroType != FixedTime; }
    qint32 getAstroOffset() const { return isAstronomical() ? m_offset : 0; }
    QTime getActualTime() const;
    void setAstroType(quint8 type);
    void setAstroOffset(qint32 minutes);
    void setActualTime(const QTime &time);

private:
    quint8 m_astroType = FixedTime;
    // One 16-bit place: hour and minute for a fixed time, else the offset.
    quint8 m_hour = 0;
    quint8 m_minute = 0;
    qint16 m_offset = 0;
};

class DaysOfWeekTag : public Tag, public AutoScheduledObject
{
public:
    static constexpr quint32 TYPE_CODE = 505;
    static constexpr int NO_DAY = 7;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    DaysOfWeekTag *clone() const override { return cloneWithoutId(*this); }

    // Weekday indices count from Sunday (0) to Saturday (6).
    int firstDay() const { return nextDay(-1); }
    int nextDay(int index) const;
    bool hasDay(int index) const { return index >= 0 && index < NO_DAY && (m_days >> index) & 1; }
    void setDay(int index, bool on);
    void setDays(const QList<int> &indices, bool on);
    quint8 days() const { return m_days; }

private:
    quint8 m_days = 0;
};

class ComplexScheduleTag : public Tag, public ComplexAutoScheduledObject
{
public:
    static constexpr quint32 TYPE_CODE = 515;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ComplexScheduleTag *clone() const override { return cloneWithoutId(*this); }

    bool hasEvent(quint32 eventId) const;
    void removeEvent(quint32 eventId);
};

template <> struct Archive::ArrayOf<Tag>
{
    static constexpr ArrayId value = Tag::ARRAY_ID;
};

template <> struct Archive::ArrayOf<AnnualEventTag>
{
    static constexpr ArrayId value = Tag::ARRAY_ID;
};

template <> struct Archive::ArrayOf<AstroOrActualTimeTag>
{
    static constexpr ArrayId value = Tag::ARRAY_ID;
};

template <> struct Archive::ArrayOf<DaysOfWeekTag>
{
    static constexpr ArrayId value = Tag::ARRAY_ID;
};

template <> struct Archive::ArrayOf<ComplexScheduleTag>
{
    static constexpr ArrayId value = Tag::ARRAY_ID;
};
