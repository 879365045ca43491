/*
 * Saves and restores three view state records. Each container is streamed as a tag, a count and
 * its entries, and read empties the container before filling it, so an object can be read into
 * again. Nested records sit inside tags of their own, which are opened and closed here.
 */
#include "lx_objects/yix_view_states.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/clone.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace Yix {

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;

// The location body: both coordinates, offset, zone name, the two rules
// (four bytes and a 16-bit minute each) and the flag.
void readLocation(InStream &in, LocationData &location)
{
    // The tag is handled outside LocationData::read, so both helpers have to wrap the body the
    // same way.
    in.beginTag(LocationData::TYPE_CODE);
    location.read(in);
    in.endTag(LocationData::TYPE_CODE);
}

void writeLocation(OutStream &out, const LocationData &location)
{
    out.beginTag(LocationData::TYPE_CODE, false);
    location.write(out);
    out.endTag(LocationData::TYPE_CODE);
}

} // namespace

void PanoramaViewState::read(InStream &in)
{
    tabs.clear();
    in.beginTag(VECTOR_TAG);
    quint32 count = StreamCount::read(in, "view tabs");
    tabs.resize(count);
    for (quint32 &tab : tabs)
        in >> tab;
    in.endTag(VECTOR_TAG);
    in >> currentTab;

    planTransforms.clear();
    in.beginTag(MAP_TAG);
    count = StreamCount::read(in, "plan transforms");
    for (quint32 i = 0; i < count; ++i) {
        // A repeated key returns the entry already made, and the later body overwrites it.
        PlanTransform &transform = planTransforms[readStreamValue<quint32>(in)];
        in.beginTag(PlanTransform::TYPE_CODE);
        in >> transform.scale >> transform.position;
        // Streams before version 32 hold no flag and count as set, although the struct default is
        // false. A version 31 entry therefore loads with true and is written back with an explicit
        // true.
        transform.flag = true;
        if (in.version() >= 32)
            in >> transform.flag;
        in.endTag(PlanTransform::TYPE_CODE);
    }
    in.endTag(MAP_TAG);
}

void PanoramaViewState::write(OutStream &out) const
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(tabs.size());
    for (quint32 tab : tabs)
        out << tab;
    out.endTag(VECTOR_TAG);
    out << currentTab;

    out.beginTag(MAP_TAG, true);
    out << quint32(planTransforms.size());
    for (const auto &entry : planTransforms) {
        out << entry.first;
        out.beginTag(PlanTransform::TYPE_CODE, false);
        out << entry.second.scale << entry.second.position << entry.second.flag;
        out.endTag(PlanTransform::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

PanoramaViewState *PanoramaViewState::clone() const
{
    return cloneWithoutId(*this);
}

void ProjectViewState::read(InStream &in)
{
    values.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "project view values");
    for (quint32 i = 0; i < count; ++i) {
        // The key is read in its own statement: inside the assignment below, the right side could
        // be read first and the value would take the key's bytes.
        const quint16 key = readStreamValue<quint16>(in);
        values[key] = readStreamValue<qint32>(in);
    }
    in.endTag(MAP_TAG);
    in >> number >> flag;
}

void ProjectViewState::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(values.size());
    // The map runs in ascending key order, so equal content gives the same sequence of entries.
    for (const auto &entry : values)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
    out << number << flag;
}

ProjectViewState *ProjectViewState::clone() const
{
    return cloneWithoutId(*this);
}

void ScheduleViewState::read(InStream &in)
{
    readLocation(in, location);
}

void ScheduleViewState::write(OutStream &out) const
{
    writeLocation(out, location);
}

ScheduleViewState *ScheduleViewState::clone() const
{
    return cloneWithoutId(*this);
}

} // namespace Yix
