#include "scheduling/event/event.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>
#include <QLocale>

#include <stdexcept>
#include <string>

namespace Scheduling {

namespace {

constexpr quint32 MAP_TAG = 8;
constexpr quint32 SET_TAG = 9;

// Layout thresholds of stored events.
constexpr quint16 LAST_UNTAGGED_EXTENT_VERSION = 385;
constexpr quint16 LAST_PLAIN_END_DATE_VERSION = 364;
constexpr quint16 LAST_SINGLE_DAY_EXCEPTION_VERSION = 386;
constexpr quint16 FIRST_SECONDS_OFFSET_VERSION = 300;
constexpr quint16 FIRST_SPLIT_END_VERSION = 368;

// What an event may hold of a file; more only comes from a damaged one.
constexpr quint32 MAX_ENTRIES = 100000;

template <typename T> T readValue(InStream &in)
{
    T value{};
    in >> value;
    return value;
}

quint32 readCount(InStream &in, const char *what)
{
    const quint32 count = readValue<quint32>(in);
    // Every entry takes at least one byte of what is left.
    if (count > MAX_ENTRIES || count > in.bytesRemaining())
        throw std::runtime_error(std::string("Too many entries in ") + what + ": " + std::to_string(count));
    return count;
}

AstroType astroTypeFromStream(quint8 value)
{
    return value <= quint8(AstroType::None) ? AstroType(value) : AstroType::None;
}

AstroTime readAstroTime(InStream &in, bool minutes)
{
    AstroTime time;
    time.kind = astroTypeFromStream(readValue<quint8>(in));
    time.offset = minutes ? qint64(readValue<qint32>(in)) * 60 : readValue<qint64>(in);
    return time;
}

void writeAstroTime(OutStream &out, const AstroTime &time)
{
    out << quint8(time.kind) << qint64(time.offset);
}

} // namespace

void Extent::setStartDate(const QDate &date)
{
    if ((endType == EventEndType::DateTime || endType == EventEndType::Astronomical) && startDate.isValid() &&
        date.isValid() && endDate.isValid())
        endDate = endDate.addDays(startDate.daysTo(date));
    startDate = date;
}

bool Extent::operator==(const Extent &o) const
{
    if (startDate != o.startDate || startIsAstro != o.startIsAstro || endType != o.endType)
        return false;
    if (startIsAstro ? startAstro != o.startAstro : startTime != o.startTime)
        return false;
    switch (endType) {
    case EventEndType::Duration:
        return duration == o.duration;
    case EventEndType::DateTime:
        return endDate == o.endDate && endTime == o.endTime;
    case EventEndType::Astronomical:
        return endDate == o.endDate && endAstro == o.endAstro;
    default:
        return true;
    }
}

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
    default:
        break;
    }
}

void Extent::readLegacy(InStream &in)
{
    *this = Extent();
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
            endAstro = readAstroTime(in, false);
        } else {
            // Those files had no end date to go with it: the event keeps no end.
            readAstroTime(in, minutes);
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

bool Recurrence::isValid() const
{
    switch (type) {
    case RecurrenceType::Daily:
        return parameter != 0;
    case RecurrenceType::Weekly:
        return (parameter & 0x7F) != 0;
    case RecurrenceType::MonthlyByDay:
        return (parameter & 0x7F) != 0 && ((parameter >> 8) & 0x1F) != 0;
    case RecurrenceType::MonthlyByDate:
        return parameter >= 1 && parameter <= 31;
    case RecurrenceType::Once:
    case RecurrenceType::Yearly:
        return true;
    }
    return false;
}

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

void Recurrence::setDayInterval(quint16 interval)
{
    type = RecurrenceType::Daily;
    parameter = interval;
}

quint8 Recurrence::getDayOfMonth() const
{
    return type == RecurrenceType::MonthlyByDate ? quint8(parameter) : 0;
}

void Recurrence::setDayOfMonth(quint8 day)
{
    type = RecurrenceType::MonthlyByDate;
    parameter = day >= 32 ? 0 : day;
}

quint8 Recurrence::getWeekdayMask() const
{
    return type == RecurrenceType::Weekly || type == RecurrenceType::MonthlyByDay ? quint8(parameter & 0xFF) : 0;
}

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
    const quint8 weekdays = getWeekdayMask();
    type = RecurrenceType::MonthlyByDay;
    parameter = quint16((quint16(mask) << 8) | weekdays);
}

void Recurrence::read(InStream &in)
{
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
        setDayOfMonth(readValue<quint8>(in));
        break;
    case 4:
        type = RecurrenceType::Yearly;
        break;
    default:
        type = RecurrenceType::Once;
        break;
    }
}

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

Extent EventSeries::extentOnDate(const QDate &date) const
{
    const auto moved = movedOccurrences.find(date);
    if (moved != movedOccurrences.end())
        return moved->second;
    Extent onDate = extent;
    onDate.setStartDate(date);
    return onDate;
}

bool EventSeries::isException(const QDate &date) const
{
    const auto moved = movedOccurrences.find(date);
    const QDate start = moved != movedOccurrences.end() ? moved->second.startDate : date;
    if (!start.isValid())
        return false;
    // Ranges are ordered by their first day; only those that begin by the date can hold it.
    for (const DateRange &range : exceptionRanges) {
        if (range.first > start)
            break;
        if (range.contains(start))
            return true;
    }
    return false;
}

void Event::giveRepeatingSeriesAnEnd()
{
    if (recurrence.isRepeating() && recurrenceEnd.kind == RecurrenceEnd::OnDate && !recurrenceEnd.endDate.isValid())
        recurrenceEnd.endDate = extent.startDate.addDays(1);
}

void Event::setRecurrence(const Recurrence &value)
{
    recurrence = value;
    giveRepeatingSeriesAnEnd();
}

void Event::read(InStream &in)
{
    movedOccurrences.clear();
    exceptionRanges.clear();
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
            movedOccurrences[date] = moved;
        }
        in.endTag(MAP_TAG);
    }

    in.beginTag(Recurrence::TYPE_CODE);
    recurrence.read(in);
    in.endTag(Recurrence::TYPE_CODE);

    if (recurrence.isRepeating()) {
        quint8 kind = RecurrenceEnd::OnDate;
        if (in.version() > LAST_PLAIN_END_DATE_VERSION)
            in >> kind;
        recurrenceEnd = RecurrenceEnd();
        if (kind == RecurrenceEnd::OnDate) {
            recurrenceEnd.kind = RecurrenceEnd::OnDate;
            in >> recurrenceEnd.endDate;
        } else if (kind == RecurrenceEnd::AfterCount) {
            recurrenceEnd.kind = RecurrenceEnd::AfterCount;
            recurrenceEnd.count = qint32(readValue<quint32>(in));
        }
        // Any other kind repeats without end: only the three kinds exist.
        giveRepeatingSeriesAnEnd();
        in.beginTag(SET_TAG);
        const quint32 count = readCount(in, "recurrence exceptions");
        const bool singleDays = in.version() <= LAST_SINGLE_DAY_EXCEPTION_VERSION;
        for (quint32 i = 0; i < count; ++i) {
            if (singleDays) {
                addException(readValue<QDate>(in));
                continue;
            }
            DateRange range;
            in.beginTag(DateRange::TYPE_CODE);
            in >> range.first >> range.last;
            in.endTag(DateRange::TYPE_CODE);
            exceptionRanges.insert(range);
        }
        in.endTag(SET_TAG);
    } else {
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
    out << quint32(movedOccurrences.size());
    for (const auto &moved : movedOccurrences) {
        out << moved.first;
        out.beginTag(Extent::TYPE_CODE, false);
        moved.second.write(out);
        out.endTag(Extent::TYPE_CODE);
    }
    out.endTag(MAP_TAG);

    out.beginTag(Recurrence::TYPE_CODE, false);
    recurrence.write(out);
    out.endTag(Recurrence::TYPE_CODE);

    if (recurrence.isRepeating()) {
        TARNIX_ASSERT(recurrenceEnd.kind <= RecurrenceEnd::Never);
        out << quint8(recurrenceEnd.kind);
        if (recurrenceEnd.kind == RecurrenceEnd::OnDate)
            out << recurrenceEnd.endDate;
        else if (recurrenceEnd.kind == RecurrenceEnd::AfterCount)
            out << quint32(recurrenceEnd.count);
        out.beginTag(SET_TAG, true);
        out << quint32(exceptionRanges.size());
        for (const DateRange &range : exceptionRanges) {
            out.beginTag(DateRange::TYPE_CODE, false);
            out << range.first << range.last;
            out.endTag(DateRange::TYPE_CODE);
        }
        out.endTag(SET_TAG);
    }
    out << targetId;
}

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
    default:
        return 2;
    }
}

AstroTime makeAstroTime(quint8 tagType, qint64 offset)
{
    return {astroTypeFromTag(tagType), offset};
}

quint8 weekdayIndexToMask(int index)
{
    if (index == 7)
        return 0x7F;
    if (index < 0 || index > 6)
        return 0;
    return quint8(1u << ((index + 6) % 7));
}

QList<int> weekdayMaskToIndices(quint8 mask)
{
    QList<int> indices;
    for (int bit = 0; bit < 7; ++bit) {
        if ((mask >> bit) & 1)
            indices << (bit + 1) % 7;
    }
    return indices;
}

QString weekdayName(quint8 oneBitMask)
{
    for (int bit = 0; bit < 7; ++bit) {
        if (oneBitMask == (1u << bit))
            return QLocale().dayName(bit + 1, QLocale::LongFormat);
    }
    return QString();
}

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
    default:
        return QCoreApplication::translate("Scheduling", "Once");
    }
}

QString recurrenceTypeNameForIndex(int index)
{
    Recurrence recurrence;
    recurrence.setTypeByIndex(index);
    return recurrenceTypeName(recurrence.type);
}

QString weekOrdinalName(int index)
{
    static const char *const names[] = {"First", "Second", "Third", "Fourth", "Last"};
    return index >= 0 && index < 5 ? QCoreApplication::translate("Scheduling", names[index]) : QString();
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
    return ((days % interval) + interval) % interval == 0;
}

bool weekdayInMask(const QDate &date, quint8 mask)
{
    return date.isValid() && (mask >> (date.dayOfWeek() - 1)) & 1;
}

bool matchesMonthlyByDay(const QDate &date, quint8 weekdayMask, quint8 weekOfMonthMask)
{
    if (!weekdayInMask(date, weekdayMask))
        return false;
    const int day = date.day();
    if ((weekOfMonthMask >> ((day - 1) / 7)) & 1 && day <= 28)
        return true;
    return (weekOfMonthMask & 0x10) && day > date.daysInMonth() - 7;
}

} // namespace Scheduling
