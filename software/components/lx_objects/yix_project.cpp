/*
 * Reads and writes a project record: five plain fields, a map from a number to a set of pairs, and
 * a map from a pair to a text. Both methods walk the same nesting of tags and counts, so a change
 * in one needs the same change in the other.
 */
#include "lx_objects/yix_project.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/clone.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace Yix {

namespace {
using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;
} // namespace

void Project::read(InStream &in)
{
    in >> name >> uuid >> secondUuid >> value >> text;
    pairSets.clear();
    pairTexts.clear();
    in.beginTag(MAP_TAG);
    quint32 count = StreamCount::read(in, "project pair sets");
    for (quint32 i = 0; i < count; ++i) {
        auto &pairs = pairSets[readStreamValue<quint32>(in)];
        // A repeated key yields the set already filled, so it is emptied and the last one read
        // wins.
        pairs.clear();
        in.beginTag(SET_TAG);
        const quint32 entries = StreamCount::read(in, "project pairs");
        for (quint32 j = 0; j < entries; ++j) {
            // Equal pairs collapse: three entries (4, 7), (4, 7) and (5, 1) leave a set of two,
            // and write then puts out the count 2.
            const quint32 first = readStreamValue<quint32>(in);
            pairs.insert({first, readStreamValue<quint32>(in)});
        }
        in.endTag(SET_TAG);
    }
    in.endTag(MAP_TAG);
    in.beginTag(MAP_TAG);
    count = StreamCount::read(in, "project pair texts");
    for (quint32 i = 0; i < count; ++i) {
        // Both halves of the key go into locals first, because the right side of the assignment
        // may be evaluated before the subscript.
        const quint32 first = readStreamValue<quint32>(in);
        const quint32 second = readStreamValue<quint32>(in);
        pairTexts[{first, second}] = readStreamValue<QString>(in);
    }
    in.endTag(MAP_TAG);
}

void Project::write(OutStream &out) const
{
    out << name << uuid << secondUuid << value << text;
    out.beginTag(MAP_TAG, true);
    out << quint32(pairSets.size());
    for (const auto &entry : pairSets) {
        out << entry.first;
        out.beginTag(SET_TAG, true);
        out << quint32(entry.second.size());
        for (const Pair &pair : entry.second)
            out << pair.first << pair.second;
        out.endTag(SET_TAG);
    }
    out.endTag(MAP_TAG);
    out.beginTag(MAP_TAG, true);
    out << quint32(pairTexts.size());
    for (const auto &entry : pairTexts)
        out << entry.first.first << entry.first.second << entry.second;
    out.endTag(MAP_TAG);
}

Project *Project::clone() const
{
    return cloneWithoutId(*this);
}

} // namespace Yix
