/*
 * Holds the rules of an event, meaning its start and end, how it repeats, and which dates are
 * excluded or moved, along with its stored form. To find what happens on a date, a series looks at
 * its first day, then at moved occurrences, excluded ranges, the recurrence rule and the end of
 * the series, and finally shifts its own extent to that date. A recurrence packs its settings into
 * one parameter whose meaning depends on the type, so the type has to be checked before the bits
 * are used. Reading branches on the stream version, whereas writing has a single layout that the
 * newest reading branch must match field by field. The free functions at the end convert weekday
 * masks, tag numbers and names.
 */
#include "scheduling/event/event.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Scheduling {

namespace {

constexpr quint32 MAP_TAG = 8;
constexpr quint32 SET_TAG = 9;

// Layout thresholds of stored events.
constexpr quint16 LAST_UNTAGGED_EXTENT_VERSION = 385;
// Files up to and including this version store just the end date of a series, with no kind byte
// before it. The LAST limits are inclusive, while the FIRST ones name the version that starts the
// new layout.
constexpr quint16 LAST_PLAIN_END_DATE_VERSION = 364;
// Up to and including this version an excluded entry is one date; later it is a pair of first and
// last date.
constexpr quint16 LAST_SINGLE_DAY_EXCEPTION_VERSION = 386;
constexpr quint16 FIRST_SECONDS_OFFSET_VERSION = 300;
constexpr quint16 FIRST_SPLIT_END_VERSION = 368;

// What an event may hold of a file; more only comes from a damaged one.
constexpr quint32 MAX_ENTRIES = 100000;

// The value starts at zero or its default, so it is defined even if the stream operator leaves it
// alone.
template <typename T> T readValue(InStream &in)
{
    T value{};
    in >> value;
    return value;
}

// Checks a count before a loop relies on it. The throw leaves an event partly read: members
// handled before it keep their new values.
quint32 readCount(InStream &in, const char *what)
{
    const quint32 count = readValue<quint32>(in);
    // Every entry takes at least one byte of what is left.
    if (count > MAX_ENTRIES || count > in.bytesRemaining())
        throw std::runtime_error(std::string("Too many entries in ") + what + ": " + std::to_string(count));
    return count;
}

// None is taken as the highest enumerator, so a type added after it would be read back as None.
AstroType astroTypeFromStream(quint8 value)
{
    return value <= quint8(AstroType::None) ? AstroType(value) : AstroType::None;
}

AstroTime readAstroTime(InStream &in, bool minutes)
{
    AstroTime time;
    time.kind = astroTypeFromStream(readValue<quint8>(in));
    // Older files hold signed 32-bit minutes: -30 becomes -1800 seconds. Newer ones hold 64-bit
    // seconds, which is also what writeAstroTime stores.
    time.offset = minutes ? qint64(readValue<qint32>(in)) * 60 : readValue<qint64>(in);
    return time;
}

void writeAstroTime(OutStream &out, const AstroTime &time)
{
    out << quint8(time.kind) << qint64(time.offset);
}

} // namespace

// Starts from a default extent, so the fields of the start and end forms that are not in the
// stream do not keep earlier values. The order of reads mirrors write.
void Extent::read(InStream &in)
{
    *this = Extent();
    in >> startDate >> startIsAstro;
    if (startIsAstro)
        startAstro = readAstroTime(in, false);
    else
        in >> startTime;
    const quint8 kind = readValue<quint8>(in);
    switch (kind) {
    case quint8(EventEndType::Duration):
        endType = EventEndType::Duration;
        in >> duration;
        break;
    case quint8(EventEndType::DateTime):
        endType = EventEndType::DateTime;
        in >> endDate >> endTime;
        break;
    case quint8(EventEndType::Astronomical):
        endType = EventEndType::Astronomical;
        in >> endDate;
        endAstro = readAstroTime(in, false);
        break;
    // An unknown kind leaves the default end type and takes no further bytes, just as write adds
    // none for it.
    default:
        break;
    }
}

void Extent::readLegacy(InStream &in)
{
    *this = Extent();
    // The two layout changes are independent. Version 350, for example, already has offsets in
    // seconds but still stores the end as one combined date and time.
    const bool minutes = in.version() < FIRST_SECONDS_OFFSET_VERSION;
    in >> startDate >> startIsAstro;
    if (startIsAstro)
        startAstro = readAstroTime(in, minutes);
    else
        in >> startTime;
    const quint8 kind = readValue<quint8>(in);
    const bool split = in.version() >= FIRST_SPLIT_END_VERSION;
    switch (kind) {
    case quint8(EventEndType::Duration):
        endType = EventEndType::Duration;
        duration = minutes ? qint64(readValue<quint32>(in)) : readValue<qint64>(in);
        break;
    case quint8(EventEndType::DateTime):
        endType = EventEndType::DateTime;
        if (split) {
            in >> endDate >> endTime;
        } else {
            const QDateTime end = readValue<QDateTime>(in);
            endDate = end.date();
            endTime = end.time();
        }
        break;
    case quint8(EventEndType::Astronomical):
        if (split) {
            endType = EventEndType::Astronomical;
            in >> endDate;
            // A split end means version 368 or later, well past the change to seconds at 300, so
            // no minutes can occur here.
            endAstro = readAstroTime(in, false);
        } else {
            // Those files had no end date to go with it; the project upgrade
            // works it out from the start, so the end itself is kept.
            endType = EventEndType::Astronomical;
            endAstro = readAstroTime(in, minutes);
        }
        break;
    default:
        break;
    }
}

void Extent::write(OutStream &out) const
{
    out << startDate << startIsAstro;
    if (startIsAstro)
        writeAstroTime(out, startAstro);
    else
        out << startTime;
    // The kind goes out before its data because the reader chooses by it what to read next.
    out << quint8(endType);
    switch (endType) {
    case EventEndType::Duration:
        out << qint64(duration);
        break;
    case EventEndType::DateTime:
        out << endDate << endTime;
        break;
    case EventEndType::Astronomical:
        out << endDate;
        writeAstroTime(out, endAstro);
        break;
    default:
        break;
    }
}

// Tells whether the parameter can match any day for its type. Once and Yearly use no parameter, so
// nothing can be wrong with it.
bool Recurrence::isValid() const
{
    switch (type) {
    case RecurrenceType::Daily:
        return parameter != 0;
    case RecurrenceType::Weekly:
        return quint8(parameter) != 0;
    case RecurrenceType::MonthlyByDay:
        // The low byte holds the weekdays and the high byte the weeks of the month; with either
        // one empty no date would match.
        return quint8(parameter) != 0 && quint8(parameter >> 8) != 0;
    case RecurrenceType::MonthlyByDate:
        return parameter >= 1 && parameter <= 31;
    case RecurrenceType::Once:
    case RecurrenceType::Yearly:
        return true;
    }
    return false;
}

// Tests the bare rule. The start and end of the series and its exclusions are not looked at, so
// dates outside the series can match; occurrenceOn adds those limits.
bool Recurrence::occursOn(const QDate &date, const QDate &seriesStart) const
{
    switch (type) {
    case RecurrenceType::Daily: {
        if (parameter == 0 || !seriesStart.isValid())
            return false;
        // Signed remainder: dates before the start can match too.
        return seriesStart.daysTo(date) % qint64(parameter) == 0;
    }
    case RecurrenceType::Weekly:
        // Bit 0 is Monday. An invalid date becomes an empty mask, which weekdayMasksOverlap
        // matches only with another empty mask.
        return weekdayMasksOverlap(quint8(parameter), date.isValid() ? quint8(1u << (date.dayOfWeek() - 1)) : 0);
    case RecurrenceType::MonthlyByDay: {
        const quint8 dayBit = date.isValid() ? quint8(1u << (date.dayOfWeek() - 1)) : 0;
        if (!weekdayMasksOverlap(quint8(parameter), dayBit))
            return false;
        const quint8 weeks = quint8(parameter >> 8);
        if (!date.isValid())
            return weeks == 0;
        const int day = date.day();
        // Bits 0 to 3 stand for the first to fourth such weekday and bit 4 for the last. Day 15
        // gives 14 / 7 = 2, the third. Day 24 of a 30-day month gives bit 3, and as 30 - 24 is
        // below 7 it gets bit 4 as well.
        quint8 ordinals = quint8(1u << std::min((day - 1) / 7, 4));
        // The last such weekday can also be the fourth.
        if (date.daysInMonth() - day < 7)
            ordinals |= 0x10;
        return (weeks & ordinals) != 0;
    }
    case RecurrenceType::MonthlyByDate:
        // A month without that day is passed over: 31 has no match in June.
        return date.isValid() && date.day() == int(quint8(parameter));
    case RecurrenceType::Yearly:
        // A series that starts on 29 February matches in leap years only.
        return seriesStart.isValid() && date.isValid() && date.day() == seriesStart.day() &&
               date.month() == seriesStart.month();
    // Once ends up here. Its single day is the start date, which occurrenceOn accepts before it
    // asks the rule.
    default:
        return false;
    }
}

// Compares just the bits that occursOn uses for the type, so leftovers in the unused ones do not
// make two equal rules differ. ArchiveModel depends on this to tell whether occurrences have
// moved.
bool Recurrence::operator==(const Recurrence &o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case RecurrenceType::Daily:
    case RecurrenceType::MonthlyByDay:
        return parameter == o.parameter;
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDate:
        return quint8(parameter) == quint8(o.parameter);
    default:
        return true;
    }
}

void Recurrence::setDaily(quint16 interval)
{
    type = RecurrenceType::Daily;
    parameter = interval;
}

void Recurrence::setWeekly(quint8 weekdays)
{
    type = RecurrenceType::Weekly;
    parameter = weekdays;
}

void Recurrence::setMonthlyByDay(quint8 weekdays, quint8 weeks)
{
    type = RecurrenceType::MonthlyByDay;
    // Mondays (0x01) in the last week (0x10) are stored as 0x1001.
    parameter = quint16((quint16(weeks) << 8) | weekdays);
}

void Recurrence::setMonthlyByDate(quint8 day)
{
    type = RecurrenceType::MonthlyByDate;
    // A day above 31 becomes 0, which isValid rejects and which matches no date.
    parameter = day > 31 ? 0 : day;
}

void Recurrence::setType(RecurrenceType newType)
{
    if (newType == type)
        return;
    type = newType;
    // The old bits would mean something else under the new type, such as an interval read as
    // weekdays. Setting the same type again returns earlier and keeps them.
    parameter = 0;
}

quint8 Recurrence::getWeekdays() const
{
    return type == RecurrenceType::Weekly ? quint8(parameter) : 0;
}

std::pair<quint8, quint8> Recurrence::getMonthlyDays() const
{
    if (type != RecurrenceType::MonthlyByDay)
        return {0, 0};
    return {quint8(parameter), quint8(parameter >> 8)};
}

// The numbers are positions in the table of setTypeByIndex, so both must change together. Once has
// index 5, which is past that table and so maps back to Once.
int Recurrence::getTypeIndex() const
{
    switch (type) {
    case RecurrenceType::Daily:
        return 0;
    case RecurrenceType::Weekly:
        return 1;
    case RecurrenceType::MonthlyByDay:
        return 2;
    case RecurrenceType::MonthlyByDate:
        return 3;
    case RecurrenceType::Yearly:
        return 4;
    default:
        return 5;
    }
}

void Recurrence::setTypeByIndex(int index)
{
    static const RecurrenceType types[] = {RecurrenceType::Daily, RecurrenceType::Weekly,
                                           RecurrenceType::MonthlyByDay, RecurrenceType::MonthlyByDate,
                                           RecurrenceType::Yearly};
    type = index >= 0 && index < 5 ? types[index] : RecurrenceType::Once;
}

quint16 Recurrence::getDayInterval() const
{
    return type == RecurrenceType::Daily ? parameter : 0;
}

quint8 Recurrence::getDayOfMonth() const
{
    return type == RecurrenceType::MonthlyByDate ? quint8(parameter) : 0;
}

quint8 Recurrence::getWeekdayMask() const
{
    return type == RecurrenceType::Weekly || type == RecurrenceType::MonthlyByDay ? quint8(parameter & 0xFF) : 0;
}

// Ignored for the other types, where the low byte is part of an interval or a day of the month.
// The weeks in the high byte are kept.
void Recurrence::setWeekdayMask(quint8 mask)
{
    if (type == RecurrenceType::Weekly || type == RecurrenceType::MonthlyByDay)
        parameter = quint16((parameter & 0xFF00) | mask);
}

quint8 Recurrence::getWeekOfMonthMask() const
{
    return type == RecurrenceType::MonthlyByDay ? quint8(parameter >> 8) : 0;
}

void Recurrence::setWeekOfMonthMask(quint8 mask)
{
    // Has to be read before the type changes. From Weekly the chosen days carry over; from Daily
    // the mask is 0, whereas after the change the interval would pass for weekdays.
    const quint8 weekdays = getWeekdayMask();
    type = RecurrenceType::MonthlyByDay;
    parameter = quint16((quint16(mask) << 8) | weekdays);
}

void Recurrence::read(InStream &in)
{
    // Yearly and Once store no parameter, so an earlier one has to be cleared here.
    parameter = 0;
    switch (readValue<quint8>(in)) {
    case 0:
        type = RecurrenceType::Daily;
        parameter = readValue<quint16>(in);
        break;
    case 1:
        type = RecurrenceType::Weekly;
        parameter = readValue<quint8>(in);
        break;
    case 2: {
        type = RecurrenceType::MonthlyByDay;
        const quint8 weekdays = readValue<quint8>(in);
        const quint8 weeks = readValue<quint8>(in);
        parameter = quint16((quint16(weeks) << 8) | weekdays);
        break;
    }
    case 3:
        // Goes through the setter so that a stored day above 31 becomes 0.
        setMonthlyByDate(readValue<quint8>(in));
        break;
    case 4:
        type = RecurrenceType::Yearly;
        break;
    default:
        type = RecurrenceType::Once;
        break;
    }
}

// Stores its own fixed numbers instead of the enumerator values, so the enum can be reordered
// without changing the format. Each number must match its case in read.
void Recurrence::write(OutStream &out) const
{
    switch (type) {
    case RecurrenceType::Daily:
        out << quint8(0) << quint16(parameter);
        break;
    case RecurrenceType::Weekly:
        out << quint8(1) << quint8(parameter);
        break;
    case RecurrenceType::MonthlyByDay:
        out << quint8(2) << quint8(parameter & 0xFF) << quint8(parameter >> 8);
        break;
    case RecurrenceType::MonthlyByDate:
        out << quint8(3) << quint8(parameter);
        break;
    case RecurrenceType::Yearly:
        out << quint8(4);
        break;
    default:
        out << quint8(5);
        break;
    }
}

// Puts the field of the new kind back to unset, an invalid date or a count of -1, so a value from
// an earlier use does not return. The same kind again changes nothing.
void RecurrenceEnd::setType(Kind newKind)
{
    if (newKind == kind)
        return;
    kind = newKind;
    if (kind == OnDate)
        endDate = QDate();
    else if (kind == AfterCount)
        count = -1;
}

// The second part of the result is the original date of a moved occurrence and is invalid for a
// regular one. An empty result means that nothing takes place on the date.
Occurrence EventSeries::occurrenceOn(const QDate &date) const
{
    const QDate start = extent.startDate;
    // The first occurrence is never excluded nor replaced.
    if (date.isValid() && date == start)
        return {extent, QDate()};
    // Searches by the day the occurrence was moved to, while findException searches by its
    // original day. An occurrence of 10 June moved to 12 June is found here for 12 June, with 10
    // June as second part. As this comes first, excluded ranges and the series end do not affect
    // it.
    for (const auto &exception : exceptions) {
        if (exception.second.startDate == date && date.isValid())
            return {exception.second, exception.first};
    }
    if (excludedRangesContain(date) || !date.isValid() || !start.isValid() || date <= start)
        return {};
    if (!recurrence.occursOn(date, start))
        return {};
    // The last date itself still counts, and an invalid one sets no limit.
    const QDate lastDate = recurrenceEnd.getEndDate();
    if (lastDate.isValid() && date > lastDate)
        return {};

    Extent moved = extent;
    if (keepsCalendarEnd()) {
        moved.setStartDateOnly(date);
        moved.setEndDate(yearlyEndOn(date));
    } else {
        moved.setStartDate(date);
    }
    return {moved, QDate()};
}

bool EventSeries::keepsCalendarEnd() const
{
    return recurrence.type == RecurrenceType::Yearly && extent.hasEndDate();
}

QDate EventSeries::yearlyEndOn(const QDate &date) const
{
    // The end keeps its calendar day: the length may differ across 29 February.
    const QDate end = extent.getEndDate();
    // An extent from 30 December 2023 to 2 January 2024, asked for 30 December 2025, ends in 2024
    // + 2025 - 2023 = 2026. An end on 29 February gives an invalid date in a common year.
    return QDate(end.year() + date.year() - extent.startDate.year(), end.month(), end.day());
}

// Takes the original date and does not test whether the series occurs on it; callers have to know
// that already.
Extent EventSeries::extentOnDate(const QDate &date) const
{
    if (const Extent *exception = findException(date))
        return *exception;
    Extent onDate = extent;
    // What plays and what the views show end a yearly occurrence where the
    // occurrence test does; an end day the year lacks counts days instead.
    const QDate end = keepsCalendarEnd() ? yearlyEndOn(date) : QDate();
    if (end.isValid()) {
        onDate.setStartDateOnly(date);
        onDate.setEndDate(end);
    } else {
        onDate.setStartDate(date);
    }
    return onDate;
}

Extent EventSeries::instanceExtent(const QDate &date) const
{
    return isExcluded(date) ? Extent() : extentOnDate(date);
}

// Adds an exception when the date has none, so a mere look should use findException. The reference
// points into the exceptions and is lost when that entry is removed.
Extent &EventSeries::occurrenceExtent(const QDate &date)
{
    auto found = exceptions.find(date);
    if (found == exceptions.end()) {
        Extent onDate = extent;
        onDate.setStartDate(date);
        found = exceptions.emplace(date, onDate).first;
    }
    return found->second;
}

// An event that does not repeat is changed directly, while a repeating one gets an exception so
// that its other occurrences stay as they are.
Extent &EventSeries::editableExtent(const QDate &date)
{
    return recurrence.type == RecurrenceType::Once ? extent : occurrenceExtent(date);
}

const Extent *EventSeries::findException(const QDate &date) const
{
    const auto found = exceptions.find(date);
    return found != exceptions.end() ? &found->second : nullptr;
}

QDate EventSeries::actualDate(const QDate &date) const
{
    const Extent *exception = findException(date);
    return exception ? exception->startDate : date;
}

// Compares original dates, not the days moved to. An exception on the given date itself stays,
// here and in removeExceptionsBefore.
void EventSeries::removeExceptionsAfter(const QDate &date)
{
    exceptions.erase(exceptions.upper_bound(date), exceptions.end());
}

void EventSeries::removeExceptionsBefore(const QDate &date)
{
    exceptions.erase(exceptions.begin(), exceptions.lower_bound(date));
}

bool EventSeries::excludedRangesContain(const QDate &date) const
{
    for (const DateRange &range : excludedRanges) {
        if (range.contains(date))
            return true;
    }
    return false;
}

// An invalid last date sets no limit in occurrenceOn, so a series meant to end on a date gets the
// day after its start: from 1 June it ends on 2 June.
void Event::giveRepeatingSeriesAnEnd()
{
    if (recurrence.isRepeating() && recurrenceEnd.kind == RecurrenceEnd::OnDate && !recurrenceEnd.endDate.isValid())
        recurrenceEnd.endDate = extent.startDate.addDays(1);
}

// The substitute end is worked out from the current start date, so the extent has to be set first.
void Event::setRecurrence(const Recurrence &value)
{
    recurrence = value;
    giveRepeatingSeriesAnEnd();
}

void Event::read(InStream &in)
{
    exceptions.clear();
    excludedRanges.clear();
    // These older versions hold no moved occurrences, which is why the map is cleared above and
    // not only when one is read.
    if (in.version() <= LAST_UNTAGGED_EXTENT_VERSION) {
        extent.readLegacy(in);
    } else {
        in.beginTag(Extent::TYPE_CODE);
        extent.read(in);
        in.endTag(Extent::TYPE_CODE);
        in.beginTag(MAP_TAG);
        const quint32 count = readCount(in, "moved occurrences");
        for (quint32 i = 0; i < count; ++i) {
            const QDate date = readValue<QDate>(in);
            Extent moved;
            in.beginTag(Extent::TYPE_CODE);
            moved.read(in);
            in.endTag(Extent::TYPE_CODE);
            // If a date is stored twice, the later entry wins.
            exceptions[date] = moved;
        }
        in.endTag(MAP_TAG);
    }

    in.beginTag(Recurrence::TYPE_CODE);
    recurrence.read(in);
    in.endTag(Recurrence::TYPE_CODE);

    if (recurrence.isRepeating()) {
        // Files without a kind byte knew only an end date, so that is the starting value.
        quint8 kind = RecurrenceEnd::OnDate;
        if (in.version() > LAST_PLAIN_END_DATE_VERSION)
            in >> kind;
        recurrenceEnd = RecurrenceEnd();
        if (kind == RecurrenceEnd::OnDate) {
            recurrenceEnd.kind = RecurrenceEnd::OnDate;
            in >> recurrenceEnd.endDate;
        } else if (kind == RecurrenceEnd::AfterCount) {
            recurrenceEnd.kind = RecurrenceEnd::AfterCount;
            // The count is written unsigned; the cast back restores -1, the unset count.
            recurrenceEnd.count = qint32(readValue<quint32>(in));
        }
        // Any other kind repeats without end: only the three kinds exist.
        giveRepeatingSeriesAnEnd();
        in.beginTag(SET_TAG);
        const quint32 count = readCount(in, "recurrence exceptions");
        const bool singleDays = in.version() <= LAST_SINGLE_DAY_EXCEPTION_VERSION;
        for (quint32 i = 0; i < count; ++i) {
            if (singleDays) {
                addExcludedDate(readValue<QDate>(in));
                continue;
            }
            DateRange range;
            in.beginTag(DateRange::TYPE_CODE);
            in >> range.first >> range.last;
            in.endTag(DateRange::TYPE_CODE);
            excludedRanges.insert(range);
        }
        in.endTag(SET_TAG);
    } else {
        // Nothing about an end is stored for an event that does not repeat, so one left from
        // earlier contents is dropped.
        recurrenceEnd = RecurrenceEnd();
    }
    in >> targetId;
}

void Event::write(OutStream &out) const
{
    out.beginTag(Extent::TYPE_CODE, false);
    extent.write(out);
    out.endTag(Extent::TYPE_CODE);
    out.beginTag(MAP_TAG, true);
    out << quint32(exceptions.size());
    for (const auto &moved : exceptions) {
        out << moved.first;
        out.beginTag(Extent::TYPE_CODE, false);
        moved.second.write(out);
        out.endTag(Extent::TYPE_CODE);
    }
    out.endTag(MAP_TAG);

    out.beginTag(Recurrence::TYPE_CODE, false);
    recurrence.write(out);
    out.endTag(Recurrence::TYPE_CODE);

    // The end and the excluded ranges of an event that does not repeat are not saved. The reader
    // makes the same test, so both sides must agree on isRepeating.
    if (recurrence.isRepeating()) {
        TARNIX_ASSERT(recurrenceEnd.kind <= RecurrenceEnd::Never);
        out << quint8(recurrenceEnd.kind);
        if (recurrenceEnd.kind == RecurrenceEnd::OnDate)
            out << recurrenceEnd.endDate;
        else if (recurrenceEnd.kind == RecurrenceEnd::AfterCount)
            out << quint32(recurrenceEnd.count);
        out.beginTag(SET_TAG, true);
        out << quint32(excludedRanges.size());
        for (const DateRange &range : excludedRanges) {
            out.beginTag(DateRange::TYPE_CODE, false);
            out << range.first << range.last;
            out.endTag(DateRange::TYPE_CODE);
        }
        out.endTag(SET_TAG);
    }
    out << targetId;
}

// The position in the table is the tag number, with None in the middle at 2. These numbers are
// separate from the enumerator values that writeAstroTime stores, and astroTypeToTag must stay the
// inverse.
AstroType astroTypeFromTag(quint8 tagType)
{
    static const AstroType types[] = {AstroType::Sunrise,   AstroType::Sunset,      AstroType::None,
                                      AstroType::CivilDawn, AstroType::CivilDusk,   AstroType::NauticalDawn,
                                      AstroType::NauticalDusk};
    return tagType < 7 ? types[tagType] : AstroType::None;
}

quint8 astroTypeToTag(AstroType type)
{
    switch (type) {
    case AstroType::NauticalDawn:
        return 5;
    case AstroType::CivilDawn:
        return 3;
    case AstroType::Sunrise:
        return 0;
    case AstroType::Sunset:
        return 1;
    case AstroType::CivilDusk:
        return 4;
    case AstroType::NauticalDusk:
        return 6;
    // Any type without a number of its own becomes 2, which reads back as None.
    default:
        return 2;
    }
}

AstroTime makeAstroTime(quint8 tagType, qint64 offset)
{
    return {astroTypeFromTag(tagType), offset};
}

// Days count from 0 for Sunday to 6 for Saturday, and 7 means the whole week. In the mask Monday
// is bit 0, so day 3 gives (3 + 6) % 7 = 2, or 0x04, and Sunday gives bit 6.
quint8 weekdayBit(int day)
{
    if (day == 7)
        return 0x7F;
    if (day < 0 || day > 7)
        return 0;
    return quint8(1u << ((day + 6) % 7));
}

// The list runs from Monday to Sunday, and Sunday is 0: mask 0x41 gives 1, 0.
QList<int> weekdayNumbers(quint8 mask)
{
    QList<int> days;
    for (int bit = 0; bit < 7; ++bit) {
        if ((mask >> bit) & 1)
            days << (bit + 1) % 7;
    }
    return days;
}

// Two empty masks count as overlapping, which occursOn needs for an invalid date and an empty
// rule.
bool weekdayMasksOverlap(quint8 a, quint8 b)
{
    return (a & b) != 0 || (a == 0 && b == 0);
}

// An empty b is contained only in an empty a, unlike the usual subset rule where it would fit in
// any mask.
bool weekdayMaskContains(quint8 a, quint8 b)
{
    if (b == 0)
        return a == 0;
    return (a & b) == b;
}

QString weekdayName(quint8 mask)
{
    // Names a single day, the latest in the week: mask 0x03 gives Tuesday. Qt counts days from 1
    // for Monday, hence bit + 1.
    for (int bit = 6; bit >= 0; --bit) {
        if ((mask >> bit) & 1)
            return QLocale().dayName(bit + 1, QLocale::LongFormat);
    }
    return QString();
}

// The texts stay literal in each call so that Qt's translation tools can collect them.
QString recurrenceTypeName(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::Daily:
        return QCoreApplication::translate("Scheduling", "Daily");
    case RecurrenceType::Weekly:
        return QCoreApplication::translate("Scheduling", "Weekly");
    case RecurrenceType::MonthlyByDay:
        return QCoreApplication::translate("Scheduling", "Monthly (by day)");
    case RecurrenceType::MonthlyByDate:
        return QCoreApplication::translate("Scheduling", "Monthly (by date)");
    case RecurrenceType::Yearly:
        return QCoreApplication::translate("Scheduling", "Yearly");
    case RecurrenceType::Once:
        return QCoreApplication::translate("Scheduling", "Once");
    }
    return QString();
}

// An index outside 0 to 4 gives the name for Once, as setTypeByIndex falls back to it.
QString recurrenceTypeNameForIndex(int index)
{
    Recurrence recurrence;
    recurrence.setTypeByIndex(index);
    return recurrenceTypeName(recurrence.type);
}

// Expects exactly one bit; an empty or combined mask gives an empty string.
QString weekOrdinalName(quint8 bit)
{
    switch (bit) {
    case 0x01:
        return QCoreApplication::translate("Scheduling", "First");
    case 0x02:
        return QCoreApplication::translate("Scheduling", "Second");
    case 0x04:
        return QCoreApplication::translate("Scheduling", "Third");
    case 0x08:
        return QCoreApplication::translate("Scheduling", "Fourth");
    case 0x10:
        return QCoreApplication::translate("Scheduling", "Last");
    default:
        return QString();
    }
}

bool isValidRecurrence(const Recurrence &recurrence)
{
    return recurrence.isValid();
}

bool isOnIntervalGrid(const QDate &date, const QDate &seriesStart, int interval)
{
    if (interval <= 0 || !date.isValid() || !seriesStart.isValid())
        return false;
    const qint64 days = seriesStart.daysTo(date);
    // Brings the remainder into 0 to interval - 1 for dates before the start: 4 days earlier at
    // interval 3 gives -1, then 2, so it is off the grid. The check above keeps the interval from
    // being zero.
    return ((days % interval) + interval) % interval == 0;
}

bool weekdayInMask(const QDate &date, quint8 mask)
{
    // The shift runs only for a valid date; an invalid one has day of week 0 and would shift by
    // -1. Unlike in occursOn, an invalid date does not match an empty mask.
    return date.isValid() && (mask >> (date.dayOfWeek() - 1)) & 1;
}

bool matchesMonthlyByDay(const QDate &date, quint8 weekdayMask, quint8 weekOfMonthMask)
{
    if (!weekdayInMask(date, weekdayMask))
        return false;
    const int day = date.day();
    // Days 29 to 31 would shift to bit 4, which means the last week, so they are left to the next
    // test. That one takes the final seven days, 24 to 30 in a 30-day month.
    if ((weekOfMonthMask >> ((day - 1) / 7)) & 1 && day <= 28)
        return true;
    return (weekOfMonthMask & 0x10) && day > date.daysInMonth() - 7;
}

} // namespace Scheduling
