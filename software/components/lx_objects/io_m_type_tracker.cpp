/*
 * Keeps the number of each known IO-module type and a bit vector per object kind, and streams both
 * as maps. The stream holds the type numbers first and the usage second; older streams have a
 * further map between them.
 */
#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QUuid>

namespace {
using ModelStreams::MAP_TAG;
} // namespace

void IoMTypeTracker::initialise(quint32 triggerBits, quint32 conditionBits, quint32 actionBits)
{
    const std::pair<quint32, quint32> kinds[] = {{16, triggerBits}, {17, conditionBits}, {18, actionBits}};
    // emplace leaves an existing entry alone, so calling this again neither clears nor resizes
    // vectors that are already there.
    for (const auto &kind : kinds)
        usage.emplace(kind.first, bitvector(kind.second));
}

int IoMTypeTracker::numberFor(const IoMTypeKey &key) const
{
    const auto it = typeNumbers.find(key);
    // An unknown key gives -1, so callers must test for it before using the result as a number.
    return it == typeNumbers.end() ? -1 : int(it->second);
}

void IoMTypeTracker::read(InStream &in)
{
    typeNumbers.clear();
    usage.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "IO-module type numbers");
    for (quint32 i = 0; i < count; ++i) {
        IoMTypeKey key;
        quint32 number = 0;
        in.beginTag(IoMTypeKey::TYPE_CODE);
        in >> key.kind >> key.typeNumber;
        in.endTag(IoMTypeKey::TYPE_CODE);
        in >> number;
        // If a key occurs twice in the stream, the later number wins.
        typeNumbers[key] = number;
    }
    in.endTag(MAP_TAG);
    // Before 122 another map stood here. Its entries are not kept, but they must be consumed, or
    // the usage map would be read from the wrong position.
    if (in.version() < 122) {
        in.beginTag(MAP_TAG);
        const quint32 dropped = StreamCount::read(in, "IO-module type ids");
        for (quint32 i = 0; i < dropped; ++i) {
            QUuid id;
            quint32 value = 0;
            in >> id >> value;
        }
        in.endTag(MAP_TAG);
    }
    in.beginTag(MAP_TAG);
    const quint32 kinds = StreamCount::read(in, "IO-module usage");
    for (quint32 i = 0; i < kinds; ++i) {
        quint32 arrayId = 0;
        bitvector bits;
        in >> arrayId >> bits;
        usage[arrayId] = std::move(bits);
    }
    in.endTag(MAP_TAG);
}

void IoMTypeTracker::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(typeNumbers.size());
    for (const auto &entry : typeNumbers) {
        out.beginTag(IoMTypeKey::TYPE_CODE, false);
        out << entry.first.kind << entry.first.typeNumber;
        out.endTag(IoMTypeKey::TYPE_CODE);
        out << entry.second;
    }
    out.endTag(MAP_TAG);
    out.beginTag(MAP_TAG, true);
    out << quint32(usage.size());
    for (const auto &entry : usage)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}
