/*
 * Implements output universes: the key that addresses one, its per-protocol settings, and its sets
 * of members and patch records. The key's kind decides which number fields are streamed and which
 * one serves as the universe number. Universe::read therefore reads the key first, since the kind
 * also selects the protocol settings that follow. Patch records pass through two shared templates
 * that stream a counted set. Reading branches on the stream version, while writing has one layout.
 */
#include "lx_objects/universe.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/display_names.h"
#include "lx_objects/project_records.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::SET_TAG;
using ModelStreams::ARRAY_TAG;

// Shared by the key's read, write and portNumber, so all three agree on which kinds carry a port.
bool hasPortField(quint16 kind)
{
    return kind == UniverseKey::Kinet || kind == UniverseKey::WvkDmx || kind == UniverseKey::WvkSdi;
}

// Gives 0 when the database has no such interface. A found number is narrowed to 16 bits.
quint16 daliUserNumber(quint32 interfaceId, quint32 dbId)
{
    const auto dali = Archive::getObject<DaliInterface>(interfaceId, dbId);
    return dali ? quint16(dali->userObjectId.number()) : 0;
}

// Records whose first, second and third fields match count as duplicates; the set keeps the one
// read first, even if the fourth field differs.
template <typename Record> void readRecordSet(InStream &in, std::set<Record> &records, const char *what, bool lowerFirst)
{
    records.clear();
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, what);
    for (quint32 i = 0; i < count; ++i) {
        Record record;
        in.beginTag(Record::TYPE_CODE);
        record.stream(in);
        in.endTag(Record::TYPE_CODE);
        // Shifts a one-based first field to zero-based, so 1 becomes 0. It must come before the
        // insert, because the set is ordered by this field and its elements cannot be changed
        // afterwards.
        if (lowerFirst)
            --record.first;
        records.insert(record);
    }
    in.endTag(SET_TAG);
}

template <typename Record> void writeRecordSet(OutStream &out, const std::set<Record> &records)
{
    out.beginTag(SET_TAG, true);
    out << quint32(records.size());
    for (const Record &record : records) {
        out.beginTag(Record::TYPE_CODE, false);
        record.stream(out);
        out.endTag(Record::TYPE_CODE);
    }
    out.endTag(SET_TAG);
}

} // namespace

// Kinds not singled out, including the 0 of a default key, get 512.
int UniverseKey::channelCount() const
{
    if (kind == WvkSdi)
        return 1536;
    if (kind == Dali)
        return 64;
    return 512;
}

// Only these three kinds hold a device in number; for the rest the result is 0.
quint32 UniverseKey::deviceId() const
{
    return kind == TemDmx || kind == WvkDmx || kind == WvkSdi ? number : 0;
}

// The number as stored, without the offset of one that displayNumber adds for several kinds. DALI
// instead looks up the interface's user number, so its result depends on dbId.
quint16 UniverseKey::universeNumber(quint32 dbId) const
{
    switch (kind) {
    case Dmx:
    case Pathport:
    case ArtNet:
    case Sacn:
    case Dvi:
        return quint16(number);
    case Kinet:
    case WvkDmx:
    case WvkSdi:
        return port;
    case Dali:
        return daliUserNumber(number, dbId);
    default:
        return 0;
    }
}

quint16 UniverseKey::portNumber() const
{
    return hasPortField(kind) ? port : 0;
}

QString UniverseKey::label(bool alternate) const
{
    return DisplayNames::protocolName(kind, alternate ? 1 : DisplayNames::NO_EDITION);
}

// The kind takes 32 bits in the stream but 16 in memory. It decides the width of number: 32 bits
// for kinds with a port, TemDmx and Dali, 16 bits for the others.
void UniverseKey::read(InStream &in)
{
    kind = quint16(readStreamValue<quint32>(in));
    // Kinds without a port stream none, and operator== compares it, so a value left from earlier
    // use would make equal keys differ.
    port = 0;
    if (hasPortField(kind))
        in >> number >> port;
    else if (kind == TemDmx || kind == Dali)
        in >> number;
    else
        number = readStreamValue<quint16>(in);
}

void UniverseKey::write(OutStream &out) const
{
    out << quint32(kind);
    if (hasPortField(kind))
        out << number << port;
    else if (kind == TemDmx || kind == Dali)
        out << number;
    else
        out << quint16(number);
}

void PatchRecord::stream(InStream &in)
{
    in >> first >> second >> third >> fourth;
}

void PatchRecord::stream(OutStream &out) const
{
    out << first << second << third << fourth;
}

// Only sACN universes get non-zero defaults here; other kinds keep the zeros of the member
// initialisers.
Universe::Universe(quint32 controllerId, const UniverseKey &key) : m_controllerId(controllerId), m_key(key)
{
    if (key.kind == UniverseKey::Sacn) {
        m_protocolOption = 100;
        m_priorities.fill(255);
        m_sacnOption = 3;
    }
}

void Universe::read(InStream &in)
{
    const quint16 v = in.version();
    in >> m_controllerId;
    in.beginTag(UniverseKey::TYPE_CODE);
    m_key.read(in);
    in.endTag(UniverseKey::TYPE_CODE);

    // Below version 251 the Art-Net option is a bool, mapped to 1 or 0.
    if (m_key.kind == UniverseKey::ArtNet) {
        m_protocolOption = v >= 251 ? readStreamValue<quint8>(in) : quint8(readStreamValue<bool>(in) ? 1 : 0);
    } else if (m_key.kind == UniverseKey::Sacn) {
        in >> m_protocolOption;
        if (v >= 25) {
            in.beginTag(ARRAY_TAG);
            // The array holds 512; a longer list would write past it.
            const quint32 count = StreamCount::read(in, "channel priorities", PRIORITY_COUNT);
            for (quint32 i = 0; i < count; ++i)
                in >> m_priorities[i];
            in.endTag(ARRAY_TAG);
        }
        // Streams of versions 25 to 27 do contain a priority list. It is consumed above to stay
        // aligned, then replaced here by 255 for all channels; below 25 there is no list and the
        // same fill applies.
        if (v < 28)
            m_priorities.fill(255);
        m_sacnOption = v >= 254 ? readStreamValue<quint8>(in) : 3;
    }

    m_memberIds.clear();
    if (v >= 251) {
        in.beginTag(SET_TAG);
        const quint32 count = StreamCount::read(in, "universe members");
        for (quint32 i = 0; i < count; ++i)
            m_memberIds.insert(readStreamValue<quint32>(in));
        in.endTag(SET_TAG);
    }
    // Both record sets are emptied outside the version checks, so an older stream gives empty sets
    // rather than leftovers.
    m_patchRecords.clear();
    if (v >= 362)
        readRecordSet(in, m_patchRecords, "patch records", false);
    // Below version 72 the first field of DRU records is stored one higher, hence the last
    // argument.
    m_druPatchRecords.clear();
    if (v >= 62)
        readRecordSet(in, m_druPatchRecords, "DRU patch records", v < 72);
}

// The layout matches what read expects from version 362 on. Protocol settings are written for
// Art-Net and sACN only; any other kind goes straight from the key to the members.
void Universe::write(OutStream &out) const
{
    out << m_controllerId;
    out.beginTag(UniverseKey::TYPE_CODE, false);
    m_key.write(out);
    out.endTag(UniverseKey::TYPE_CODE);
    if (m_key.kind == UniverseKey::ArtNet) {
        out << m_protocolOption;
    } else if (m_key.kind == UniverseKey::Sacn) {
        out << m_protocolOption;
        out.beginTag(ARRAY_TAG, false);
        out << quint32(PRIORITY_COUNT);
        for (quint8 priority : m_priorities)
            out << priority;
        out.endTag(ARRAY_TAG);
        out << m_sacnOption;
    }
    out.beginTag(SET_TAG, false);
    out << quint32(m_memberIds.size());
    for (quint32 id : m_memberIds)
        out << id;
    out.endTag(SET_TAG);
    writeRecordSet(out, m_patchRecords);
    writeRecordSet(out, m_druPatchRecords);
}

// Silently ignored for kinds other than sACN and for an index outside 0 to 511.
void Universe::setChannelPriority(int index, quint8 value)
{
    if (m_key.kind == UniverseKey::Sacn && index >= 0 && index < PRIORITY_COUNT)
        m_priorities[index] = value;
}

// Zero-based numbers are shown from one, so a Dmx number of 0 gives 1. Art-Net and Dvi numbers are
// shown as stored.
quint16 Universe::displayNumber(quint32 dbId) const
{
    switch (m_key.kind) {
    case UniverseKey::Dmx:
    case UniverseKey::Pathport:
    case UniverseKey::Sacn:
        return quint16(m_key.number + 1);
    case UniverseKey::Kinet:
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi:
        return quint16(m_key.port + 1);
    case UniverseKey::Dali:
        return daliUserNumber(m_key.number, dbId);
    default:
        return quint16(m_key.number);
    }
}

// The match ignores the fourth field, so the result can differ from the argument there. The
// pointer refers into the set and is valid until that record is removed.
const PatchRecord *Universe::findPatchRecord(const PatchRecord &record) const
{
    const auto it = m_patchRecords.find(record);
    return it == m_patchRecords.end() ? nullptr : &*it;
}

// Splits the address into 7, 4 and 4 bits. For 0x1234 the text is "18/3/4 (4660)".
QString artNetAddressText(quint16 address)
{
    return QStringLiteral("%1/%2/%3 (%4)")
        .arg((address >> 8) & 0x7F)
        .arg((address >> 4) & 0xF)
        .arg(address & 0xF)
        .arg(address);
}
