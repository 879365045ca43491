/*
 * Streams a sampler as its resolution followed by an optional geometry; read() and write() must
 * keep the same order and tags.
 */
#include "lx_objects/fixture_sampler.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
constexpr quint32 OPTIONAL_TAG = 37;
} // namespace

void FixtureSampler::read(InStream &in)
{
    quint16 columns = 0;
    quint16 rows = 0;
    in >> columns >> rows;
    // 0 in either number means no resolution was stored.
    if (columns != 0 && rows != 0)
        resolution = std::make_pair(columns, rows);
    bool present = false;
    in.beginTag(OPTIONAL_TAG);
    in >> present;
    // The nested geometry tag exists only when the flag is true, so it must not be opened
    // otherwise.
    if (present) {
        FixtureSamplerGeometry value;
        in.beginTag(FixtureSamplerGeometry::TYPE_CODE);
        in >> value.centre >> value.size >> value.rotation;
        in.endTag(FixtureSamplerGeometry::TYPE_CODE);
        geometry = value;
    } else {
        // Drops a geometry the object held before, so that it matches the stream.
        geometry.reset();
    }
    in.endTag(OPTIONAL_TAG);
}

void FixtureSampler::write(OutStream &out) const
{
    // An unset resolution is written as two zeros, which read() takes as absent.
    out << (resolution ? resolution->first : quint16(0)) << (resolution ? resolution->second : quint16(0));
    out.beginTag(OPTIONAL_TAG, false);
    out << bool(geometry);
    if (geometry) {
        out.beginTag(FixtureSamplerGeometry::TYPE_CODE, false);
        out << geometry->centre << geometry->size << geometry->rotation;
        out.endTag(FixtureSamplerGeometry::TYPE_CODE);
    }
    out.endTag(OPTIONAL_TAG);
}
