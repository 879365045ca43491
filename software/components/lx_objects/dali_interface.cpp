/*
 * Reads and writes a DALI interface with its groups and test settings, and parks the id lists of
 * older streams in a table shared by the whole process. Reading adapts to the stream version,
 * while writing has a single layout without those lists. A mutex guards the table, since reading
 * fills it through record() and takeAll() empties it later.
 */
#include "lx_objects/dali_interface.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;
using ModelStreams::BITSET_TAG;
constexpr quint32 LEGACY_ENTRY_TAG = 400;

QMutex &listsMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<quint32, QVector<LegacyDaliLists::Entry>> &lists()
{
    static QMap<quint32, QVector<LegacyDaliLists::Entry>> table;
    return table;
}

quint32 contextObjectId(const InStream &in)
{
    // The object's own id comes from the stream's context; text that is not a number gives
    // INVALID_OBJECT.
    bool ok = false;
    const uint id = in.contextValue(0).toUInt(&ok);
    return ok ? id : Archive::INVALID_OBJECT;
}

void readLegacyList(InStream &in, quint32 objectId)
{
    const quint16 v = in.version();
    QVector<LegacyDaliLists::Entry> entries;
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "legacy DALI list");
    for (quint32 i = 0; i < count; ++i) {
        // Before version 166 an entry is a single number, so its second value stays at 1.
        LegacyDaliLists::Entry entry{0, 1};
        if (v >= 166) {
            in.beginTag(LEGACY_ENTRY_TAG);
            in >> entry.first >> entry.second;
            in.endTag(LEGACY_ENTRY_TAG);
        } else {
            in >> entry.first;
        }
        // Empty positions stay: the position in the list is the DALI address.
        entries.append(entry);
    }
    in.endTag(VECTOR_TAG);
    if (!entries.isEmpty())
        LegacyDaliLists::record(objectId, entries);
}

} // namespace

void LegacyDaliLists::record(quint32 interfaceId, const QVector<Entry> &entries)
{
    QMutexLocker lock(&listsMutex());
    lists().insert(interfaceId, entries);
}

QMap<quint32, QVector<LegacyDaliLists::Entry>> LegacyDaliLists::takeAll()
{
    QMutexLocker lock(&listsMutex());
    QMap<quint32, QVector<Entry>> all;
    // Swapping with an empty map hands over the lists and clears the table in one step under the
    // lock, so a second call returns nothing new.
    all.swap(lists());
    return all;
}

void DaliInterface::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 300) {
        quint32 number = 0;
        QString name;
        in >> number >> name;
        userObjectId = UserObjectId(number, name);
    } else {
        userObjectId.readTagged(in);
    }
    if (v < 364)
        readLegacyList(in, contextObjectId(in));

    // Groups left from an earlier read would otherwise mix with those of the stream.
    groups.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "DALI groups");
    for (quint32 i = 0; i < count; ++i) {
        quint32 number = 0;
        DaliGroup group;
        in >> number;
        in.beginTag(DaliGroup::TYPE_CODE);
        in >> group.name;
        in.beginTag(BITSET_TAG);
        for (int k = 0; k < 8; ++k) {
            quint8 byte = 0;
            in >> byte;
            // The lowest byte comes first: bit 0 of the second byte (k = 1) lands on bit 8,
            // ballast 8. The cast widens the byte before the shift, which reaches 56 bits.
            group.members |= quint64(byte) << (8 * k);
        }
        in.endTag(BITSET_TAG);
        in.endTag(DaliGroup::TYPE_CODE);
        groups[number] = group;
    }
    in.endTag(MAP_TAG);
    in >> flag;
    testSettings.read(in);
}

void DaliInterface::write(OutStream &out) const
{
    userObjectId.writeTagged(out);
    out.beginTag(MAP_TAG, true);
    out << quint32(groups.size());
    for (const auto &entry : groups) {
        out << entry.first;
        out.beginTag(DaliGroup::TYPE_CODE, true);
        out << entry.second.name;
        out.beginTag(BITSET_TAG, false);
        // The cast to quint8 keeps the low eight bits after each shift, giving the byte order that
        // read() expects.
        for (int k = 0; k < 8; ++k)
            out << quint8(entry.second.members >> (8 * k));
        out.endTag(BITSET_TAG);
        out.endTag(DaliGroup::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
    out << flag;
    testSettings.write(out);
}
