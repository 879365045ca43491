/*
 * Streams the tag kinds and works out their dates, times and weekdays. Each kind starts with the
 * common body of Tag and then adds its own fields; the kinds with a single generated schedule
 * event end with that event's id. Readers follow the stream version to accept older layouts, while
 * writers put out one layout whatever the version, so a new field needs a version check on the
 * reading side only.
 */
#include "lx_objects/tag.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::BITSET_TAG;
// Files from this version on remember the generated schedule event.
constexpr quint16 SCHEDULED_EVENT_VERSION = 363;
// Up to this version a tag carried one more word.
constexpr quint16 LAST_TRAILING_WORD_VERSION = 375;

} // namespace

void Tag::readTagBody(InStream &in)
{
    id.readTagged(in);
    in >> text;
    // The word is read and dropped to keep the stream in step, because the fields of the derived
    // kinds follow it.
    if (in.version() <= LAST_TRAILING_WORD_VERSION)
        readStreamValue<quint32>(in);
}

void Tag::writeTagBody(OutStream &out) const
{
    id.writeTagged(out);
    out << text;
}

void Tag::read(InStream &in)
{
    readTagBody(in);
}

void Tag::write(OutStream &out) const
{
    writeTagBody(out);
}

void AutoScheduledObject::readScheduledEvent(InStream &in)
{
    // Reset first, so that a stream of version 362 leaves no event instead of the id the object
    // held before.
    scheduledEventId = 0xFFFFFFFF;
    if (in.version() >= SCHEDULED_EVENT_VERSION)
        in >> scheduledEventId;
}

void AnnualEventTag::read(InStream &in)
{
    readTagBody(in);
    in >> day >> month;
    readScheduledEvent(in);
}

void AnnualEventTag::write(OutStream &out) const
{
    writeTagBody(out);
    out << day << month << scheduledEventId;
}

// Today itself counts. With 10 May 2023 as today, an event on 10 May gives 2023, one on 9 May
// gives 2024, and 29 February gives 2024 too.
QDate AnnualEventTag::nextDate(const QDate &today) const
{
    // 2000 is a leap year, so 29 February passes and 30 February does not.
    if (!QDate::isValid(2000, month, day) || !today.isValid())
        return QDate();
    const bool leapDay = month == 2 && day == 29;
    int year = today.year();
    // The leap day recurs only in leap years, so century years are skipped.
    while (leapDay && !QDate::isLeapYear(year))
        ++year;
    // The date is valid here: day and month passed the check above, and a leap day has been moved
    // to a leap year.
    QDate date(year, month, day);
    if (date < today) {
        ++year;
        // On 1 March 2096 a leap day event steps on from 2097, passes 2100 and lands in 2104.
        while (leapDay && !QDate::isLeapYear(year))
            ++year;
        date = QDate(year, month, day);
    }
    return date;
}

void AstroOrActualTimeTag::read(InStream &in)
{
    readTagBody(in);
    in >> m_astroType;
    // The stream holds either a time or an offset, depending on the type, so both are cleared to
    // drop what the object held before.
    m_hour = m_minute = 0;
    m_offset = 0;
    if (m_astroType == FixedTime)
        in >> m_hour >> m_minute;
    else
        in >> m_offset;
    readScheduledEvent(in);
}

void AstroOrActualTimeTag::write(OutStream &out) const
{
    writeTagBody(out);
    out << m_astroType;
    if (m_astroType == FixedTime)
        out << m_hour << m_minute;
    else
        out << m_offset;
    out << scheduledEventId;
}

QTime AstroOrActualTimeTag::getActualTime() const
{
    // Besides an astronomical type, an hour and minute from a stream that form no time, such as
    // 25:00, also give an invalid QTime.
    return isAstronomical() ? QTime() : QTime(m_hour, m_minute, 0);
}

void AstroOrActualTimeTag::setAstroType(quint8 type)
{
    // Time and offset are cleared even if the type stays the same, so set the type before its
    // offset.
    m_astroType = type;
    m_hour = m_minute = 0;
    m_offset = 0;
}

void AstroOrActualTimeTag::setAstroOffset(qint32 minutes)
{
    // An offset outside this range, or one given to a fixed time, is ignored and not clamped: 90
    // leaves the old offset in place.
    if (isAstronomical() && minutes >= -60 && minutes <= 60)
        m_offset = qint16(minutes);
}

void AstroOrActualTimeTag::setActualTime(const QTime &time)
{
    if (!time.isValid())
        return;
    // This clears hour and minute, so it must run before they are stored. Seconds are dropped:
    // 07:30:45 becomes 07:30.
    setAstroType(FixedTime);
    m_hour = quint8(time.hour());
    m_minute = quint8(time.minute());
}

void DaysOfWeekTag::read(InStream &in)
{
    readTagBody(in);
    in.beginTag(BITSET_TAG);
    // Bit 7 stands for no weekday and is masked off.
    m_days = readStreamValue<quint8>(in) & 0x7F;
    in.endTag(BITSET_TAG);
    readScheduledEvent(in);
}

void DaysOfWeekTag::write(OutStream &out) const
{
    writeTagBody(out);
    out.beginTag(BITSET_TAG, false);
    out << quint8(m_days & 0x7F);
    out.endTag(BITSET_TAG);
    out << scheduledEventId;
}

// Searches strictly after the index and does not wrap round. With Monday and Friday set, 1 gives 5
// and 5 gives NO_DAY.
int DaysOfWeekTag::nextDay(int index) const
{
    for (int day = std::max(index + 1, 0); day < NO_DAY; ++day) {
        if (hasDay(day))
            return day;
    }
    return NO_DAY;
}

void DaysOfWeekTag::setDay(int index, bool on)
{
    // A negative shift would be undefined, and index 7 would set the bit that belongs to no
    // weekday.
    if (index < 0 || index >= NO_DAY)
        return;
    if (on)
        m_days |= quint8(1u << index);
    else
        m_days &= quint8(~(1u << index));
}

void DaysOfWeekTag::setDays(const QList<int> &indices, bool on)
{
    for (int index : indices)
        setDay(index, on);
}

void ComplexScheduleTag::read(InStream &in)
{
    readTagBody(in);
    scheduledEventIds.clear();
    in.beginTag(VECTOR_TAG);
    // The count sizes the reservation, so it has to pass its check first.
    const quint32 count = StreamCount::read(in, "schedule events of a tag");
    scheduledEventIds.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        scheduledEventIds.push_back(readStreamValue<quint32>(in));
    in.endTag(VECTOR_TAG);
}

void ComplexScheduleTag::write(OutStream &out) const
{
    writeTagBody(out);
    out.beginTag(VECTOR_TAG, false);
    out << quint32(scheduledEventIds.size());
    for (quint32 eventId : scheduledEventIds)
        out << eventId;
    out.endTag(VECTOR_TAG);
}

bool ComplexScheduleTag::hasEvent(quint32 eventId) const
{
    return std::find(scheduledEventIds.begin(), scheduledEventIds.end(), eventId) != scheduledEventIds.end();
}

void ComplexScheduleTag::removeEvent(quint32 eventId)
{
    // Drops every occurrence of the id; an id that is not in the list changes nothing.
    scheduledEventIds.erase(std::remove(scheduledEventIds.begin(), scheduledEventIds.end(), eventId),
                            scheduledEventIds.end());
}
