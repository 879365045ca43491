/*
 * Converts between channel values and positions within a range, and picks a range from a list.
 * valueAtBounds and fractionOf are approximate inverses that both honour the inverted flag; one
 * rounds and the other truncates, so a round trip need not be exact. The list functions return
 * pointers or indexes into the caller's list, valid only while that list is unchanged.
 */
#include "lx_objects/param_range.h"

#include "lx_objects/function.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

// Expects fraction up to FULL_FRACTION and low no greater than high. For 100..200, fraction 32768
// gives 150.
quint16 ParamRange::valueAtBounds(quint32 fraction, quint16 low, quint16 high, bool inverted)
{
    const quint32 f = inverted ? FULL_FRACTION - fraction : fraction;
    const quint32 span = quint32(high) - quint32(low);
    // Adding 32768 rounds the shift to nearest. Even 65536 * 65535 + 32768 still fits 32 bits, so
    // no wider type is needed.
    return quint16(quint32(low) + ((f * span + 32768u) >> 16));
}

quint32 ParamRange::fractionOf(quint16 value) const
{
    const bool inverted = isInverted();
    if (value < low)
        return inverted ? FULL_FRACTION : 0;
    if (value > high)
        return inverted ? 0 : FULL_FRACTION;
    // A one-value range has no width; this return avoids a division by zero.
    if (low == high)
        return 0;
    // Mirrors the value within the range: in an inverted 100..200, 120 becomes 180 and yields
    // 52428.
    const quint32 v = inverted ? quint32(low) + high - value : value;
    return ((v - low) * FULL_FRACTION) / (quint32(high) - low);
}

QString ParamRange::displayName() const
{
    // The marker is the last character of the stored name, which itself stays unchanged.
    if (flags & HiddenMarker)
        return name.left(name.size() - 1);
    return name;
}

void ParamRange::read(InStream &in)
{
    in >> low >> high >> name >> flags;
    in.beginTag(RangeMode::TYPE_CODE);
    in >> mode;
    in.endTag(RangeMode::TYPE_CODE);
}

void ParamRange::write(OutStream &out) const
{
    out << low << high << name << flags;
    out.beginTag(RangeMode::TYPE_CODE, false);
    out << mode;
    out.endTag(RangeMode::TYPE_CODE);
}

bool ParamRange::operator==(const ParamRange &o) const
{
    return low == o.low && high == o.high && name == o.name && flags == o.flags && mode == o.mode;
}

const ParamRange *findRange(const ParamRangeList &ranges, quint16 value)
{
    const int index = findRangeIndex(ranges, value, false);
    return index < 0 ? nullptr : &ranges[index];
}

// The first containing range wins where ranges overlap. With nearest set, -1 comes back only for
// an empty list.
int findRangeIndex(const ParamRangeList &ranges, quint16 value, bool nearest)
{
    for (int i = 0; i < ranges.size(); ++i) {
        if (ranges[i].low <= value && value <= ranges[i].high)
            return i;
    }
    if (!nearest)
        return -1;
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < ranges.size(); ++i) {
        const ParamRange &r = ranges[i];
        const int distance = value < r.low ? int(r.low) - value : int(value) - r.high;
        // The strict comparison keeps the earlier range on a tie: for 0..10 and 20..30, value 15
        // gives index 0.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Prefers the first proportional range, then the last one that is not a single value, then simply
// the first. Null means the list is empty.
const ParamRange *findDefault(const ParamRangeList &ranges)
{
    if (ranges.isEmpty())
        return nullptr;
    for (const ParamRange &r : ranges) {
        if (r.flags & ParamRange::Proportional)
            return &r;
    }
    for (int i = ranges.size() - 1; i >= 0; --i) {
        if (!(ranges[i].flags & ParamRange::SingleValue))
            return &ranges[i];
    }
    return &ranges.first();
}
