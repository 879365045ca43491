#include "lx_objects/hue_table.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <cmath>

namespace {

using ModelStreams::ARRAY_TAG;

struct Segment
{
    int first;
    int last;
    int fromLevel;
    int toLevel;
};

// Plateaus are segments with equal levels; ramps run linearly between the
// levels at their two ends, halves rounded down.
template <size_t N> HueTable::Levels build(const Segment (&segments)[N])
{
    HueTable::Levels levels{};
    for (const Segment &s : segments) {
        for (int i = s.first; i <= s.last; ++i) {
            double level = s.fromLevel;
            if (s.last > s.first)
                level += double(s.toLevel - s.fromLevel) * (i - s.first) / (s.last - s.first);
            levels[size_t(i)] = quint8(std::ceil(level - 0.5));
        }
    }
    return levels;
}

const Segment RED[] = {
    {0, 341, 255, 255}, {341, 681, 255, 0}, {681, 1365, 0, 0}, {1365, 1705, 0, 255}, {1705, 2047, 255, 255},
};
const Segment GREEN[] = {
    {0, 340, 0, 255},
    {340, 1023, 255, 255},
    {1023, 1364, 255, 0},
    {1364, 2047, 0, 0},
};
const Segment BLUE[] = {
    {0, 682, 0, 0},
    {682, 1023, 0, 255},
    {1023, 1706, 255, 255},
    {1706, 2047, 255, 0},
};
const Segment RED_WITH_AMBER[] = {
    {0, 125, 255, 255}, {126, 164, 253, 6}, {165, 1365, 0, 0}, {1365, 1705, 0, 255}, {1705, 2047, 255, 255},
};
const Segment GREEN_WITH_AMBER[] = {
    {0, 165, 0, 0}, {165, 339, 0, 253}, {340, 1023, 255, 255}, {1023, 1364, 255, 0}, {1364, 2047, 0, 0},
};
const Segment AMBER[] = {
    {0, 0, 0, 0}, {1, 125, 2, 254}, {126, 341, 255, 255}, {341, 681, 255, 0}, {681, 2047, 0, 0},
};

} // namespace

const HueTable::Levels &HueTable::builtIn(BuiltIn table)
{
    static const Levels tables[] = {
        build(RED), build(GREEN), build(BLUE), build(RED_WITH_AMBER), build(GREEN_WITH_AMBER), build(AMBER)};
    return tables[table];
}

void HueTable::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 168)
        in >> functionId;
    if (v >= 167)
        in >> name;
    in >> whiteLevel;
    in.beginTag(ARRAY_TAG);
    // The writer always stores exactly one table; a longer one is damage.
    const quint32 count = StreamCount::read(in, "hue table", SIZE);
    levels.fill(0);
    for (quint32 i = 0; i < count; ++i)
        in >> levels[i];
    in.endTag(ARRAY_TAG);
}

void HueTable::write(OutStream &out) const
{
    out << functionId << name << whiteLevel;
    out.beginTag(ARRAY_TAG, false);
    out << quint32(SIZE);
    for (quint8 level : levels)
        out << level;
    out.endTag(ARRAY_TAG);
}

bool HueTable::operator==(const HueTable &o) const
{
    return functionId == o.functionId && name == o.name && whiteLevel == o.whiteLevel && levels == o.levels;
}
