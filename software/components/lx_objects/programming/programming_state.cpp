/*
 * Streams three small project-wide states, each a counted map or set inside one tag. Every read
 * clears its container first, so the stream replaces the old content instead of adding to it, and
 * every write has to keep the order its read expects. The entries are written in the containers'
 * sorted order, so equal states produce equal entry sequences.
 */
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {
using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;
} // namespace

void TextSlotValues::read(InStream &in)
{
    values.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "text slots");
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QString text;
        in >> name >> text;
        // If a name occurs twice in the stream, the later text wins.
        values[name] = text;
    }
    in.endTag(MAP_TAG);
}

void TextSlotValues::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(values.size());
    for (const auto &entry : values)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

// Gaps are not filled: the numbers 0 and 3 give 4. A largest number of 65535 wraps to 0.
quint16 PresetTemplateState::nextNumber() const
{
    if (orderNumbers.empty())
        return 0;
    quint16 largest = 0;
    for (const auto &entry : orderNumbers)
        largest = std::max(largest, entry.second);
    return quint16(largest + 1);
}

void PresetTemplateState::read(InStream &in)
{
    orderNumbers.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "preset templates");
    for (quint32 i = 0; i < count; ++i) {
        QUuid id;
        quint16 number = 0;
        in >> id >> number;
        orderNumbers[id] = number;
    }
    in.endTag(MAP_TAG);
}

void PresetTemplateState::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(orderNumbers.size());
    for (const auto &entry : orderNumbers)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

void PlanItemMaskState::read(InStream &in)
{
    maskedArrays.clear();
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, "masked plan items");
    for (quint32 i = 0; i < count; ++i) {
        quint32 arrayId = 0;
        in >> arrayId;
        // Repeated ids collapse in the set, so a later write can hold fewer entries than were
        // read.
        maskedArrays.insert(arrayId);
    }
    in.endTag(SET_TAG);
}

void PlanItemMaskState::write(OutStream &out) const
{
    out.beginTag(SET_TAG, true);
    out << quint32(maskedArrays.size());
    for (quint32 arrayId : maskedArrays)
        out << arrayId;
    out.endTag(SET_TAG);
}
