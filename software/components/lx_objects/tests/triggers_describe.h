/*
 * Flattens trigger, condition, action and script records into strings that tests can compare with
 * expected text. The describe overloads assemble labelled fields, and small formatters turn
 * parameter arrays, byte strings, wildcards and date masks into text for them. Labels, field order
 * and separators are part of the expectations, so changing one here changes the text for all
 * records of that type.
 */
#pragma once

// One line per trigger record, in the form the old-stream expectations use:
// parameter slots in stored order without trailing zeros, members as text.

#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"

#include <QString>
#include <QStringList>

namespace TriggerDescribe {

// Zeros between values are kept so that positions stay readable: {5, 0, 7, 0} gives "5,0,7". An
// array of zeros gives an empty string.
template <size_t N> QString params(const std::array<quint32, N> &p)
{
    size_t n = N;
    while (n > 0 && p[n - 1] == 0)
        --n;
    QStringList parts;
    for (size_t i = 0; i < n; ++i)
        parts << QString::number(p[i]);
    return parts.join(',');
}

// Two lower-case digits per byte with no separator, so the leading zero matters: 5 and 16 give
// "0510".
inline QString hex(const QVector<quint8> &bytes)
{
    QString text;
    for (quint8 b : bytes)
        text += QString::asprintf("%02x", b);
    return text;
}

inline QString dali(const DaliAddress &a)
{
    return hex(QVector<quint8>(a.bytes.begin(), a.bytes.end()));
}

// The semicolon is written even when both halves are empty, which keeps bytes and wildcards apart.
inline QString serial(const SerialString &s)
{
    QStringList wildcards;
    for (const TriggerWildcard &w : s.wildcards)
        wildcards << QString("%1:%2:%3:%4:%5").arg(w.kind).arg(w.position).arg(w.length).arg(w.format).arg(
                         w.variable);
    return hex(s.bytes) + ";" + wildcards.join(',');
}

// Bit n goes to byte n / 8, lowest bit first: bit 10 sets 0x04 in the second byte. The size must
// cover the highest bit that can be set, since the index isn't checked here; spare bytes stay
// zero.
template <size_t N> void putBits(QVector<quint8> &bytes, const std::bitset<N> &set, int size)
{
    QVector<quint8> part(size, 0);
    for (size_t n = 0; n < N; ++n)
        if (set.test(n))
            part[int(n / 8)] |= quint8(1u << (n % 8));
    bytes += part;
}

// The widths are fixed, so the result is 39 bytes, or 78 hex digits, whatever is set, and a field
// can be found by its offset.
inline QString mask(const DateTimeMask &m)
{
    QVector<quint8> bytes;
    putBits(bytes, m.seconds, 8);
    putBits(bytes, m.minutes, 8);
    putBits(bytes, m.hours, 3);
    putBits(bytes, m.weekdays, 1);
    putBits(bytes, m.days, 4);
    putBits(bytes, m.months, 2);
    putBits(bytes, m.years, 13);
    return hex(bytes);
}

// An empty slot reads "none". Properties appear as a count, not by content.
inline QString iom(const IoMTriggerSlot &slot)
{
    if (!slot.get())
        return "none";
    return QString("%1/%2/%3").arg(slot.get()->moduleId).arg(slot.get()->instanceId).arg(
        slot.get()->properties.size());
}

inline QString ids(const QList<quint32> &list)
{
    QStringList parts;
    for (quint32 id : list)
        parts << QString::number(id);
    return parts.join(',');
}

// arg fills the lowest marker left, so the calls must follow the marker numbers. Numbering
// restarts in each joined piece; a new field needs its marker and its argument in the same piece.
// The three flags print as adjacent digits, such as 101, and MIDI data shows as its size.
inline QString describe(const Trigger &t)
{
    const TriggerEventSpec &e = t.event;
    return QString("id=%1/%2 text=%3 byte=%4 flags=%5%6%7 conds=%8 acts=%9 ")
               .arg(t.id.number())
               .arg(t.id.name(), t.text)
               .arg(t.extraByte)
               .arg(int(t.exclusive))
               .arg(int(t.extraFlag))
               .arg(int(t.enabled))
               .arg(ids(t.conditionIds), ids(t.actionIds)) +
           QString("type=%1 scope=%2 detail=%3 p=%4 key=%5/%6 serial=%7 text=%8 midi=%9 ")
               .arg(e.type())
               .arg(e.scope)
               .arg(e.scopeDetail)
               .arg(params(e.params))
               .arg(e.key.type)
               .arg(e.key.variant)
               .arg(serial(e.serial), e.text)
               .arg(e.midi.size()) +
           QString("iom=%1 mask=%2").arg(iom(e.ioModule), mask(e.mask));
}

// Conditions carry an address and a date mask but no text or MIDI field, so their line differs
// from that of a trigger event.
inline QString describe(const TriggerCondition &c)
{
    const TriggerConditionSpec &s = c.condition;
    return QString("owner=%1 negate=%2 type=%3 p=%4 key=%5/%6 dali=%7 serial=%8 iom=%9 ")
               .arg(c.owner)
               .arg(int(c.negate))
               .arg(s.type())
               .arg(params(s.params))
               .arg(s.key.type)
               .arg(s.key.variant)
               .arg(dali(s.address), serial(s.serial), iom(s.ioModule)) +
           QString("mask=%1").arg(mask(s.mask));
}

// Here scope is read through a method, and the line ends with the legacy object id instead of a
// date mask.
inline QString describe(const TriggerAction &a)
{
    const TriggerActionSpec &s = a.action;
    return QString("owner=%1 type=%2 scope=%3 p=%4 key=%5/%6 dali=%7 serial=%8 text=%9 ")
               .arg(a.owner)
               .arg(s.type())
               .arg(s.scope())
               .arg(params(s.params))
               .arg(s.key.type)
               .arg(s.key.variant)
               .arg(dali(s.address), serial(s.serial), s.text) +
           QString("midi=%1 iom=%2 legacy=%3").arg(s.midi.size()).arg(iom(s.ioModule)).arg(s.legacyObjectId);
}

inline QString describe(const TriggerScript &s)
{
    // Name and source go into one arg call, which replaces both markers in a single pass. Split
    // into two calls, a name containing "%3" would swallow the source.
    return QString("id=%1/%2 source=%3").arg(s.id.number()).arg(s.id.name(), s.source);
}

} // namespace TriggerDescribe
