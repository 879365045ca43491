/*
 * Loads, saves, merges and compares timeline elements and the parameter block each one carries. A
 * static table gives every listed kind its fields in declared order and the order in which they
 * stand in a stream; one generic loop each for reading, writing and merging follows it, with
 * branches for kinds and versions that depart from it. Numbers, float bits and packed colours
 * share one value vector indexed by declared order, while lists, gradients, contours, texts and
 * the like live in members of their own. The kind must be set before a value is stored, since that
 * sizes the vector. Colours that old streams kept outside the block reach it through a context
 * value on the stream.
 */
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/enum_name_tables.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/project_records.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/colour.h"


#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::SET_TAG;
// A negative marker is needed because 0 is a valid field index.
constexpr int NO_FIELD = -1;

// One field of a parameter block in declared order. A field without an
// unset value is only ever copied with the field that names it as companion.
struct FieldSpec
{
    // 'c' colour, 'B' bool, 'b' uint8, 'h' int16, 'H' uint16, 'i' int32, 'I' uint32, 'f' float,
    // 'L' the colour list, 'g' the gradient, 'k' the contour, 'N' the named values, 'M' the preset map,
    // 'D' the dynamic text, 'P' the particle system
    char type;
    // When this is false on a number, a merge passes over the field unless another field brings it
    // along as companion.
    bool hasUnset;
    // Compared with the stored value after masking, so it must be given in the field's own width:
    // 0xFFFF for a signed 16-bit field, not 0xFFFFFFFF.
    quint32 unset;
    // Index, in the same block, of the field that is copied whenever this one is set by a merge.
    int companion;
    // Position of the colour in the separate list of old streams, or NO_LEGACY. Only 'c' fields
    // use it; the others carry a 0 that is never looked at.
    int legacyColour;
};

// One position in the stream. The order of the steps is the file format, so they may not be
// rearranged even where the declared order differs.
struct StreamStep
{
    // Index into the fields of the same KindSpec.
    int field;
    // First stream version that holds the field; 0 means that the generic read always expects it.
    quint16 fromVersion;
    // Stored in the field when the stream is older than fromVersion, in place of a read.
    quint32 olderValue;
};

// The layout of one kind. The indices used for single kinds throughout the code below refer to
// positions in fields, so inserting a field anywhere but at the end shifts them.
struct KindSpec
{
    // The number after specKind has resolved the aliases, so 11, 212 and 301 have no entry of
    // their own.
    qint32 kind;
    std::vector<FieldSpec> fields;
    std::vector<StreamStep> stream;
    // Blocks of such kinds start with their unset values instead of zeros.
    bool inlineValue;
};

constexpr quint32 U8 = 0xFF, U16 = 0xFFFF, U32 = 0xFFFFFFFF, I32MAX = 0x7FFFFFFF;
// The bits of the largest float, the unset value of float fields.
constexpr quint32 FLOAT_MAX = 0x7F7FFFFF;
// The bits of positive infinity, which kinds 207 and 217 use as unset value instead of the largest
// float.
constexpr quint32 FLOAT_INF = 0x7F800000;
constexpr quint32 GRADIENT_TAG = ColourGradient::TYPE_CODE;
constexpr quint32 CONTOUR_TAG = ContourParameters::TYPE_CODE;
// Marks a colour that is read from the block itself even when the stream came with a separate
// colour list.
constexpr int NO_LEGACY = -1;
// Tag around fields 6 to 15 of kind 208. Reading and writing open it at the first of these steps
// and close it at the last, so the steps must stay together and in this order.
constexpr quint32 TEXT_PROPERTIES_TAG = 195;
constexpr int TEXT_PROPERTIES_FIRST = 6, TEXT_PROPERTIES_LAST = 15;

// Colours need no unset value, because their mask tells which components are given.
FieldSpec colour(int legacy)
{
    return {'c', false, 0, NO_FIELD, legacy};
}
// The default companion means that the field is merged on its own.
FieldSpec num(char type, quint32 unset, int companion = NO_FIELD)
{
    return {type, true, unset, companion, 0};
}
// A number that cannot say it is unset, such as a bool, and so relies on the field that names it.
FieldSpec companionOnly(char type)
{
    return {type, false, 0, NO_FIELD, 0};
}
// A placeholder for a value held in a member of its own. It keeps a slot in the value vector so
// that field indices and vector indices stay equal.
FieldSpec member(char type)
{
    return {type, false, 0, NO_FIELD, 0};
}
StreamStep step(int field, quint16 from = 0, quint32 older = 0)
{
    return {field, from, older};
}

// The table behind reading, writing, merging and initial values. In kind 3 the declared fields 0
// to 8 are streamed as 0, 2, 1, 3, 5, 7, 8, 6, 4, and field 4 is present only from version 29;
// older streams give it 0x10000. A field added without a step would be merged but never saved.
const std::vector<KindSpec> &kindSpecs()
{
    // Kept for the process's life: elements held by objects that outlive
    // this table at exit still look their kind up when they go.
    static const std::vector<KindSpec> &specs = *new const std::vector<KindSpec>{
        {3,
         {colour(0), num('I', U32, 2), companionOnly('B'), num('I', U32), num('I', 0), num('b', 2), num('b', 3),
          num('H', U16), num('H', U16)},
         {step(0), step(2), step(1), step(3), step(5), step(7), step(8), step(6), step(4, 29, 0x10000)},
         false},
        {4, {colour(0), num('i', I32MAX), num('i', I32MAX), num('b', 2)}, {step(0), step(1), step(2), step(3)}, false},
        {5, {colour(1), colour(0), num('i', I32MAX), num('I', U32)}, {step(1), step(0), step(2), step(3)}, false},
        {7,
         {colour(0), colour(1), num('I', U32, 5), num('H', U16), num('H', U16), companionOnly('B'), num('I', U32),
          num('H', 7), num('b', 3), num('b', 2), num('H', U16), num('H', U16)},
         {step(0), step(1), step(5), step(2), step(3), step(4), step(6, 353, 1), step(7), step(8), step(10), step(11),
          step(9)},
         false},
        {8,
         {colour(0), companionOnly('B'), num('I', U32, 1), num('H', 7), num('H', U16), num('H', U16), num('I', U32),
          num('b', 2), num('H', U16), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9)},
         false},
        {10, {colour(0), colour(1), num('b', 2)}, {step(0), step(1), step(2)}, false},
        {12,
         {colour(0), colour(1), companionOnly('B'), num('I', U32, 2), num('H', U16), num('H', U16), num('H', 7),
          num('b', 3), num('H', U16), num('b', 2), num('H', U16), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9), step(10),
          step(11)},
         false},
        {13, {colour(0), colour(1)}, {step(0), step(1)}, false},
        {200,
         {num('I', U32), companionOnly('B'), num('I', U32, 1), num('i', I32MAX), num('i', I32MAX), num('b', 3),
          num('H', U16), num('b', 2), num('b', 2), num('I', U32), num('I', U32), num('I', U32), num('I', U32),
          num('H', U16), num('b', 0xFF)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9, 109),
          step(10, 109), step(11, 109), step(12, 109), step(13, 120), step(14, 183)},
         false},
        {203,
         {colour(0), colour(1), num('H', U16), num('H', U16), num('H', U16), num('b', 2), num('f', FLOAT_MAX)},
         {step(0), step(1), step(2), step(3), step(4, 86, 12345), step(5, 90), step(6, 90)},
         false},
        {205,
         {num('H', U16), num('H', U16), num('I', U32), num('I', U32), num('I', U32), num('I', U32), num('H', U16)},
         {step(0), step(1), step(2, 123), step(3, 123), step(4, 123), step(5, 123), step(6, 120)},
         false},
        {211,
         {colour(0), colour(1), colour(2), companionOnly('B'), num('I', U32, 3), num('H', U16), num('f', FLOAT_MAX),
          num('f', FLOAT_MAX), num('I', U32), num('b', 2), num('H', U16)},
         {step(1), step(2), step(0), step(3), step(4), step(5), step(6), step(7), step(8, 89), step(9), step(10)},
         false},
        {213,
         {colour(0), companionOnly('B'), num('I', U32, 1), num('H', U16), num('f', FLOAT_MAX), num('f', FLOAT_MAX),
          num('I', U32), num('b', 2), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6, 89), step(7), step(8)},
         false},
        {1, {member('g'), num('h', U16), num('H', U16)}, {step(0), step(1), step(2)}, false},
        {2,
         {member('L'), companionOnly('B'), num('I', U32, 1), num('H', U16), num('i', I32MAX), num('H', U16),
          num('H', U16), num('H', U16), num('H', U16), num('b', 2)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9, 121, 1)},
         false},
        {6,
         {member('L'), companionOnly('B'), num('I', U32, 1), num('i', I32MAX), num('I', U32), num('H', U16),
          num('H', U16), num('b', 2), num('b', 3)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8)},
         false},
        {9,
         {member('g'), num('i', I32MAX), num('H', U16), num('b', 2), num('H', U16), num('H', U16), num('H', U16),
          num('H', U16), companionOnly('b')},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8)},
         false},
        {201, {colour(0), companionOnly('B'), num('I', U32, 1), member('k'), num('b', 3)},
         {step(0), step(1), step(2), step(3), step(4)}, false},
        {202, {member('g'), member('k')}, {step(0), step(1)}, false},
        {204,
         {colour(0), colour(1), companionOnly('B'), num('I', U32, 2), num('H', U16), member('k'), num('H', 7),
          num('H', U16), num('b', 3), num('b', 2)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9)},
         false},
        {206, {num('I', U32), companionOnly('B'), num('I', U32, 1), member('M')}, {step(0), step(1), step(2), step(3)},
         false},
        {207,
         {member('g'), companionOnly('B'), num('I', U32, 1), num('H', U16), num('f', FLOAT_INF),
          num('f', FLOAT_INF), num('f', FLOAT_INF), num('H', U16), num('b', U8), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8, 379), step(9)},
         false},
        // The text properties (from field 6) travel inside a tag of their own.
        {208,
         {colour(0), colour(1), companionOnly('B'), num('I', U32, 2), num('H', U16), member('D'),
          num('I', 0xFFFFFFF8), num('b', 5), num('b', 2), num('b', 3), num('b', 2), num('b', 2), num('b', 2),
          num('i', I32MAX), num('b', 3), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9), step(10),
          step(11), step(12), step(13), step(14), step(15)},
         false},
        {210, {member('P')}, {step(0)}, false},
        {209,
         {member('L'), companionOnly('B'), num('I', U32, 1), num('H', U16), num('i', I32MAX), num('b', 3),
          member('k'), num('b', 2)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7, 100)},
         false},
        {214,
         {member('g'), companionOnly('B'), num('I', U32, 1), num('i', I32MAX), num('b', U8), num('b', U8),
          num('b', U8), num('b', U8), num('b', U8), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9)},
         false},
        {215,
         {member('g'), companionOnly('B'), num('I', U32, 1), num('H', U16), num('b', U8), num('H', U16),
          num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6)},
         false},
        {216,
         {member('g'), colour(NO_LEGACY), companionOnly('B'), num('I', U32, 2), num('h', U16), num('h', U16),
          num('h', U16), num('h', U16), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8)},
         false},
        {217,
         {companionOnly('B'), num('I', U32, 0), colour(0), member('g'), num('H', U16), num('H', U16), num('H', U16),
          num('f', FLOAT_INF), num('H', U16), num('H', U16), num('i', I32MAX), num('H', U16), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9), step(10),
          step(11), step(12)},
         false},
        {218,
         {colour(0), colour(1), companionOnly('B'), num('I', U32, 2), num('H', U16), member('k'), num('b', 3),
          num('H', 7), num('b', 2), num('H', U16), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9), step(10)},
         false},
        {219,
         {member('L'), companionOnly('B'), num('I', U32, 1), num('H', U16), num('H', U16), num('b', 2),
          num('H', U16), num('I', U32), num('I', U32), num('b', 2), num('H', U16), num('H', U16)},
         {step(0), step(1), step(2), step(3), step(4), step(5), step(6), step(7), step(8), step(9), step(10),
          step(11)},
         false},
        {14, {member('N')}, {step(0)}, false},
        {100, {companionOnly('i')}, {step(0)}, true},
        {300, {num('b', U8), num('b', 16)}, {step(0), step(1)}, true},
        {302, {colour(NO_LEGACY), num('b', 16)}, {step(0), step(1)}, false},
        {303, {num('b', U8), num('H', 256), num('b', 16)}, {step(0), step(1), step(2)}, true},
    };
    return specs;
}

// Resolves kinds that share the layout of another. The block keeps its own number, so a test on
// m_kind for 8 or 211 does not catch 11 or 212 unless it goes through here.
qint32 specKind(qint32 kind)
{
    if (kind == 11)
        return 8;
    if (kind == 212)
        return 211;
    if (kind == 301)
        return 300;
    return kind;
}

// Gives null for a kind the table does not list, among them 0 and the empty block's -1; except for
// setField, callers here test for that.
const KindSpec *specFor(qint32 kind)
{
    const qint32 k = specKind(kind);
    for (const KindSpec &spec : kindSpecs())
        if (spec.kind == k)
            return &spec;
    return nullptr;
}

// Kinds of the table whose blocks this build does not hold yet.
bool isUnbuiltKind(qint32 kind)
{
    return ((kind >= 1 && kind <= 14) || (kind >= 200 && kind <= 219)) && !specFor(kind);
}

// Bits that a value of this type may occupy in its slot. Signed and unsigned types of one width
// share a mask, since the slot holds the bit pattern.
quint32 widthMask(char type)
{
    switch (type) {
    case 'B':
    case 'b':
        return 0xFF;
    case 'h':
    case 'H':
        return 0xFFFF;
    default:
        return 0xFFFFFFFF;
    }
}

// Floats are kept as bit patterns so that they fit the integer slots and compare exactly with an
// unset value. A numeric conversion would lose the fraction.
quint32 floatBits(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Inverse of floatBits; the copy avoids reading one type through a pointer to another.
float bitsFloat(quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The old repeat count of outbreak contents, from their speed; a speed that
// gives no finite count (0, negative, not a number) gives 0.
quint32 legacyOutbreakCount(quint32 speedBits)
{
    const float speed = bitsFloat(speedBits);
    // Written as a negated comparison because every comparison with a NaN is false, so this form
    // catches it too.
    if (!(speed > 0.0f))
        return 0;
    // A speed of 2 gives 1762.5 and so a count of 1762.
    const float count = 3525.0f / speed;
    // The bound is the largest float below 2 to the power of 32. Converting a float that does not
    // fit a 32-bit integer is undefined, and a tiny speed can even give infinity.
    return count < 4294967040.0f ? quint32(count) : 0;
}

// Reads as many bytes as the type has in the stream and returns the bit pattern in 32 bits, the
// form setField stores. The type must be a number's; colours and member values have their own
// branches in readBlock.
quint32 readTyped(InStream &in, char type)
{
    switch (type) {
    case 'B':
        return readStreamValue<bool>(in) ? 1 : 0;
    case 'b':
        return readStreamValue<quint8>(in);
    case 'h':
        // The step through quint16 turns -1 into 0xFFFF, which is how these fields spell unset. A
        // direct conversion would extend the sign to 0xFFFFFFFF.
        return quint16(readStreamValue<qint16>(in));
    case 'H':
        return readStreamValue<quint16>(in);
    case 'i':
        return quint32(readStreamValue<qint32>(in));
    case 'f':
        return floatBits(readStreamValue<float>(in));
    default:
        return readStreamValue<quint32>(in);
    }
}

// Counterpart of readTyped. The casts choose the width that goes into the stream, so the two
// switches must agree type by type.
void writeTyped(OutStream &out, char type, quint32 value)
{
    switch (type) {
    case 'B':
        out << bool(value);
        break;
    case 'b':
        out << quint8(value);
        break;
    case 'h':
        out << qint16(value);
        break;
    case 'H':
        out << quint16(value);
        break;
    case 'i':
        out << qint32(value);
        break;
    case 'f':
        out << bitsFloat(value);
        break;
    default:
        out << value;
        break;
    }
}

// Copies only the components whose mask bit is set: bit 0 red, 1 green, 2 blue, 3 alpha, 4
// temperature. A change with mask 0x08 therefore sets the alpha and leaves the other four alone.
void mergeColour(RGBData &target, const RGBData &partial)
{
    quint8 *to[5] = {&target.red, &target.green, &target.blue, &target.alpha, &target.temperature};
    const quint8 from[5] = {partial.red, partial.green, partial.blue, partial.alpha, partial.temperature};
    for (int bit = 0; bit < 5; ++bit) {
        if (partial.mask & (1 << bit)) {
            *to[bit] = from[bit];
            // The target remembers what it was ever given, so bits are added and none is taken
            // away.
            target.mask |= quint8(1 << bit);
        }
    }
}

// Fetches a colour from the list that was read ahead of the block and parked in the stream's
// context. Without such a list the value is an empty vector, and the default colour results.
RGBData legacyColour(InStream &in, int index)
{
    const QVector<RGBData> list = in.contextValue(ContentParameters::LEGACY_COLOURS_KEY).value<QVector<RGBData>>();
    // A list shorter than the kind needs leaves the colour at its default.
    return index < list.size() ? list[index] : RGBData();
}

// Layout: opening tag, count, that many colours, closing tag. Besides the colour lists of the
// blocks, this also reads the separate lists of older streams.
QVector<RGBData> readColourList(InStream &in)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "colours");
    QVector<RGBData> list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        RGBData c;
        c.read(in);
        list.append(c);
    }
    in.endTag(VECTOR_TAG);
    return list;
}

// Must produce exactly what readColourList expects, including the 32-bit count.
void writeColourList(OutStream &out, const QVector<RGBData> &list)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(list.size());
    for (const RGBData &c : list)
        c.write(out);
    out.endTag(VECTOR_TAG);
}

// Existing entries merge through their masks, added ones are taken whole, and
// the list ends with the change's length.
void mergeColourLists(QVector<RGBData> &target, const QVector<RGBData> &partial)
{
    // Taken before the resize, which would otherwise make both sizes equal and hide which entries
    // are new. With 2 colours in the target and 4 in the change, entries 0 and 1 are merged and 2
    // and 3 copied whole.
    const int kept = std::min(target.size(), partial.size());
    target.resize(partial.size());
    for (int i = 0; i < partial.size(); ++i) {
        if (i < kept)
            mergeColour(target[i], partial[i]);
        else
            target[i] = partial[i];
    }
}

// A change without entries empties the list; otherwise each entry sets the
// value of its name, appended when the name is new.
void mergeNamedValues(ContentParameters::NamedValues &target, const ContentParameters::NamedValues &partial)
{
    if (partial.empty()) {
        target.clear();
        return;
    }
    // Entries appended here are found by later rounds, so when the change holds a name twice, its
    // last value stays.
    for (const auto &entry : partial) {
        const auto at = std::find_if(target.begin(), target.end(),
                                     [&entry](const auto &own) { return own.first == entry.first; });
        if (at == target.end())
            target.push_back(entry);
        else
            at->second = entry.second;
    }
}

// The minimal standard generator (multiplier 48271) drawing lo..hi inclusive.
class MinimalStandardDraw
{
public:
    // The generator only multiplies, so a state of 0 would stay 0 for good; seed 0 therefore acts
    // like seed 1.
    explicit MinimalStandardDraw(quint16 seed) : m_state(seed == 0 ? 1 : seed) {}
    quint32 draw(quint32 lo, quint32 hi)
    {
        const quint64 r = hi - lo;
        // The 2147483646 possible states are split into r + 1 equal buckets. For 0 to 255 a bucket
        // holds 8388607 states, which leaves 254 at the top that fall into bucket 256; the loop
        // draws again for these, so that no result is favoured.
        const quint64 bucket = 2147483646ull / (r + 1);
        quint64 c;
        do {
            // The state stays below 2 to the power of 31, so the product fits the 64-bit type.
            m_state = m_state * 48271 % 2147483647;
            // The state begins at 1, hence the subtraction before the division.
            c = (m_state - 1) / bucket;
        } while (c > r);
        return lo + quint32(c);
    }

private:
    // Stays within 1 to 2147483646 and carries over between draws, so the order of the draws
    // decides the results.
    quint64 m_state;
};

// (450 - x) mod 360 with the sign of 450 - x, x an unsigned 16-bit angle.
quint16 turnedAngle(quint16 x)
{
    // The remainder in C++ takes the sign of its left side: 0 becomes 90 and 90 becomes 0, but 500
    // becomes -50, stored as 65486.
    return quint16(qint16((450 - int(x)) % 360));
}

} // namespace

namespace {
// Copies the first plane's pixels, so the result does not depend on the image afterwards. An image
// without planes or pixels gives an empty array.
QByteArray planeBytes(const Image &image)
{
    if (image.planeCount() == 0 || !image.bits(0))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(image.bits(0)), image.byteCount(0));
}
} // namespace

// The sprite is tested for shared data first, which spares copying both images' pixels in the
// frequent case of a plain copy. Floats are compared as numbers, so a NaN makes a system unequal
// even to itself.
bool ParticleSystem::operator==(const ParticleSystem &o) const
{
    return countA == o.countA && countB == o.countB && countC == o.countC && flagsA == o.flagsA &&
           rateA == o.rateA && colourA == o.colourA && pointA == o.pointA && pointB == o.pointB &&
           std::equal(floatsA, floatsA + 4, o.floatsA) && pointC == o.pointC &&
           std::equal(floatsB, floatsB + 8, o.floatsB) && colourB == o.colourB && colourC == o.colourC &&
           enabled == o.enabled && flagsB == o.flagsB && std::equal(floatsC, floatsC + 3, o.floatsC) &&
           (sprite.sharesWith(o.sprite) ||
            (sprite.width() == o.sprite.width() && sprite.height() == o.sprite.height() &&
             sprite.format() == o.sprite.format() && planeBytes(sprite) == planeBytes(o.sprite)));
}

// Reads the members in the fixed order in which write puts them, with the sprite between rateA and
// colourA.
void ParticleSystem::read(InStream &in)
{
    in >> countA >> countB >> countC >> flagsA >> rateA;
    qint32 width, height;
    quint32 format;
    QByteArray bytes;
    in >> width >> height >> format >> bytes;
    // A damaged size must not turn into a negative or huge allocation.
    const qint64 planeSize = qint64(Image::defaultBytesPerLine(std::max(width, 0), qint32(format))) * height;
    // The limit is 2 to the power of 28 bytes for the plane. The width was raised to at least 0
    // for the calculation above, so a negative one still has to be rejected here, before the image
    // is made.
    if (width < 0 || height < 0 || planeSize > (qint64(1) << 28))
        throw std::runtime_error("Particle sprite of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is out of range");
    sprite = Image(width, height, qint32(format));
    // The stored bytes may be fewer or more than the plane holds; copying the smaller number keeps
    // within both buffers.
    if (sprite.bits(0))
        std::memcpy(sprite.bits(0), bytes.constData(), size_t(std::min(bytes.size(), sprite.byteCount(0))));
    colourA.read(in);
    in >> pointA >> pointB;
    for (float &f : floatsA)
        in >> f;
    in >> pointC;
    for (float &f : floatsB)
        in >> f;
    colourB.read(in);
    colourC.read(in);
    // Streams before version 90 lack the flag. Setting it first also clears what an earlier read
    // into the same object left.
    enabled = false;
    if (in.version() >= 90)
        in >> enabled;
    in >> flagsB;
    for (float &f : floatsC)
        in >> f;
}

// The order must match read step by step. The size and format go before the pixels because read
// needs them to allocate the sprite.
void ParticleSystem::write(OutStream &out) const
{
    out << countA << countB << countC << flagsA << rateA;
    out << qint32(sprite.width()) << qint32(sprite.height()) << quint32(sprite.format()) << planeBytes(sprite);
    colourA.write(out);
    out << pointA << pointB;
    for (float f : floatsA)
        out << f;
    out << pointC;
    for (float f : floatsB)
        out << f;
    colourB.write(out);
    colourC.write(out);
    // Streams of older versions have no place for the flag.
    if (out.version() >= 90)
        out << enabled;
    out << flagsB;
    for (float f : floatsC)
        out << f;
}

// Rebuilds a sample from its first colour: the first is kept, and the others follow from it by
// pseudo-random steps in hue and temperature. The same base, count and seed give the same colours
// each time, and a count of 0 empties the list.
void regenerateColourSample(QVector<RGBData> &colours, quint16 colourCount, quint16 seed)
{
    if (colours.isEmpty())
        return;
    colours.resize(colourCount);
    if (colours.size() < 2)
        return;
    const RGBData first = colours[0];
    quint32 hue, saturation, value;
    // Saturation and value are taken once from the base and reused unchanged, so the colours
    // differ in hue only.
    Tarnix::rgbToHsv(first.red, first.green, first.blue, hue, saturation, value);
    // Two generators with the same seed keep the hue and temperature sequences apart. Drawing both
    // from one would change every colour after the first.
    MinimalStandardDraw hues(seed), temperatures(seed);
    quint32 temperature = first.temperature;
    for (int i = 1; i < colours.size(); ++i) {
        RGBData &c = colours[i];
        // The hue circle has 65536 steps and 61440 is 65536 - 4096, so each hue lies at least 4096
        // steps from the one before it in either direction.
        hue = (hue + hues.draw(4096, 61440)) % 0x10000;
        Tarnix::hsvToRgb(hue, saturation, value, c.red, c.green, c.blue);
        // The remainder by 255 keeps the temperature within 0 to 254.
        temperature = (temperature + temperatures.draw(0, 255)) % 255;
        c.temperature = quint8(temperature);
        // Marks red, green, blue and temperature as given. The alpha and its bit are left as they
        // were.
        c.mask |= 0x17;
    }
}

// Kind 0 is judged as 11 because readBlock turns it into that kind.
bool ContentParameters::isSupportedKind(qint32 kind)
{
    return !isUnbuiltKind(kind == 0 ? 11 : kind);
}

// Resets the block to the starting values of a kind and gives the value vector one slot per field.
// This is not a way to clear a block, since the kind it already has changes nothing.
void ContentParameters::setKind(qint32 kind)
{
    if (kind == m_kind)
        return;
    // Everything goes, including members the new kind has no use for, because comparison looks at
    // all of them and leftovers would make equal blocks differ.
    m_values.clear();
    m_colours.clear();
    m_gradient.clear();
    m_contour = ContourParameters();
    m_named.clear();
    m_presetMap = CustomPresetMap();
    m_text = DynamicText();
    m_particles = ParticleSystem();
    m_kind = kind;
    // 0xFFFF stands for no index given, and mergeFrom passes over it.
    m_templateIndex = 0xFFFF;
    const KindSpec *spec = specFor(kind);
    if (!spec)
        return;
    // Slots are added in declared order, placeholders included. Kind 303 starts with its unset
    // values 255, 256 and 16, kind 100 with 0xFFFFFFFF, and the numbers of other kinds with 0
    // unless a case here says otherwise.
    for (const FieldSpec &f : spec->fields) {
        // The size of the vector serves as the current field index: fields 0, 1 and 2 of kind 200
        // start as 0xFFFFFFFF, 0 and 1.
        if (kind == 200 && m_values.size() < 3)
            m_values.push_back(m_values.empty() ? U32 : (m_values.size() == 1 ? 0 : 1));
        else if (f.type == 'c')
            m_values.push_back(kind == 302 || kind == 216 ? RGBData{0, 0, 0, 255, 128, 0x1F}.packed()
                                                         : RGBData().packed());
        else
            m_values.push_back(spec->inlineValue && f.hasUnset ? f.unset : (spec->inlineValue ? U32 : 0));
    }
    // These two text properties do not start at zero like the rest of the block.
    if (kind == 208) {
        m_values[6] = U32;
        m_values[15] = 4;
    }
    // Replaces the zeros in fields 3 to 8. Fields 0 to 2 are the gradient's placeholder, the
    // colour and the companion flag.
    if (kind == 216) {
        const quint32 fresh[] = {1, 20, 20, 20, 40, 0};
        for (int i = 0; i < 6; ++i)
            m_values[size_t(i + 3)] = fresh[i];
    }
}

// The block must have a listed kind and i must be one of its fields; neither is checked. Colours
// go through setColour instead.
void ContentParameters::setField(int i, quint32 value)
{
    const KindSpec *spec = specFor(m_kind);
    const char type = spec->fields[size_t(i)].type;
    // The slots of the list, gradient and contour only keep their place in the field order.
    if (type == 'L' || type == 'g' || type == 'k' || type == 'N' || type == 'M' || type == 'D' ||
        type == 'P')
        return;
    // Cutting to the field's width keeps stored values comparable with the unset ones: -1 put into
    // a 16-bit field is kept as 0xFFFF.
    m_values[size_t(i)] = value & widthMask(type);
}

// Unlike setField this takes any index and any kind, and answers with a null character where there
// is no field.
char ContentParameters::fieldType(int i) const
{
    const KindSpec *spec = specFor(m_kind);
    return spec && i >= 0 && size_t(i) < spec->fields.size() ? spec->fields[size_t(i)].type : '\0';
}

// Setting the kind first brings the block into the right shape; the copies then replace all
// starting values, also when both kinds were equal and setKind did nothing.
ContentParameters &ContentParameters::operator=(const ContentParameters &o)
{
    if (this == &o)
        return *this;
    setKind(o.m_kind);
    m_templateIndex = o.m_templateIndex;
    m_values = o.m_values;
    m_colours = o.m_colours;
    m_gradient = o.m_gradient;
    m_contour = o.m_contour;
    m_named = o.m_named;
    m_presetMap = o.m_presetMap;
    m_text = o.m_text;
    m_particles = o.m_particles;
    return *this;
}

// A block of an unlisted kind, 0 included, equals nothing, not even itself. Floats are compared by
// their bits here, and the template index takes no part.
bool ContentParameters::operator==(const ContentParameters &o) const
{
    // An empty block (kind -1) still equals another empty one.
    if (m_kind != -1 && !specFor(m_kind))
        return false;
    return m_kind == o.m_kind && m_values == o.m_values && m_colours == o.m_colours && m_gradient == o.m_gradient &&
           m_contour == o.m_contour && m_named == o.m_named && m_presetMap == o.m_presetMap &&
           m_text == o.m_text && m_particles == o.m_particles;
}

// Applies a change of the same kind, in which a field at its unset value means leave alone. What
// counts as unset depends on the type: an empty gradient, a default particle system, a clear mask
// bit or the number in the table.
void ContentParameters::mergeFrom(const ContentParameters &partial)
{
    if (partial.m_kind != m_kind)
        return;
    // Stands before the table lookup so that it also works for kinds that have no fields.
    if (partial.m_templateIndex != 0xFFFF)
        m_templateIndex = partial.m_templateIndex;
    const KindSpec *spec = specFor(m_kind);
    if (!spec)
        return;
    // Kept for the end of the method, where kind 2 has to know whether its count, seed or first
    // colour really changed.
    const std::vector<quint64> before = m_values;
    const RGBData firstBefore = m_colours.isEmpty() ? RGBData() : m_colours[0];
    for (size_t i = 0; i < spec->fields.size(); ++i) {
        const FieldSpec &f = spec->fields[i];
        if (f.type == 'L') {
            mergeColourList(partial);
        } else if (f.type == 'g') {
            if (!partial.m_gradient.isEmpty() && partial.m_gradient != m_gradient)
                m_gradient = partial.m_gradient;
        } else if (f.type == 'k') {
            m_contour.merge(partial.m_contour);
        } else if (f.type == 'N') {
            mergeNamedValues(m_named, partial.m_named);
        } else if (f.type == 'M') {
            m_presetMap.mergeFrom(partial.m_presetMap);
        } else if (f.type == 'P') {
            if (partial.m_particles != ParticleSystem() && partial.m_particles != m_particles)
                m_particles = partial.m_particles;
        } else if (f.type == 'D') {
            const DynamicText &text = partial.m_text;
            if (!text.isEmpty() && !text.isUnset() && text != m_text)
                m_text = text;
        } else if (f.type == 'c' && m_kind == 216) {
            // This kind takes a colour only when all five components are given; one with a partial
            // mask is ignored instead of merged.
            if (RGBData::unpacked(partial.m_values[i]).mask == 0x1F)
                m_values[i] = partial.m_values[i];
        } else if (f.type == 'c') {
            const RGBData from = RGBData::unpacked(partial.m_values[i]);
            // Here the default colour means unset, and any other replaces the old one whole, mask
            // included.
            if (m_kind == 302) {
                if (from != RGBData() && partial.m_values[i] != m_values[i])
                    m_values[i] = partial.m_values[i];
            } else {
                RGBData to = RGBData::unpacked(m_values[i]);
                mergeColour(to, from);
                m_values[i] = to.packed();
            }
        } else if (m_kind == 200 && (i == 3 || i == 4)) {
            if (i == 3)
                mergeMediaRange(partial);
        } else if (f.hasUnset && partial.m_values[i] != f.unset) {
            // In kind 3, field 1 names field 2 as companion. A change with 500 in field 1 brings
            // its field 2 along, while a change that leaves field 1 at 0xFFFFFFFF cannot alter
            // field 2 by itself.
            m_values[i] = partial.m_values[i];
            if (f.companion != NO_FIELD)
                m_values[size_t(f.companion)] = partial.m_values[size_t(f.companion)];
        }
    }
    // Field 8 has neither an unset value nor a field that names it, so the loop never touches it.
    // Every merge clears it, even one that changes nothing else.
    if (m_kind == 9)
        m_values[8] = 0;
    if (m_kind == 2) {
        const bool firstChanged = !m_colours.isEmpty() && m_colours[0] != firstBefore;
        // Regenerates the sample only when its size disagrees with the count in field 3, or when
        // the count, the seed in field 5 or the base colour has changed. Otherwise the present
        // colours are kept.
        if (field(3) != quint32(m_colours.size()) || m_values[3] != before[3] || m_values[5] != before[5] ||
            firstChanged)
            regenerateColourSample(m_colours, quint16(field(3)), quint16(field(5)));
    }
}

// A change without colours leaves the list alone, unlike one without named values, which empties
// theirs.
void ContentParameters::mergeColourList(const ContentParameters &partial)
{
    if (partial.m_colours.isEmpty())
        return;
    if (m_kind != 2) {
        mergeColourLists(m_colours, partial.m_colours);
    } else if (m_colours.isEmpty()) {
        // There is no base colour to merge into yet, so the whole list is taken over.
        m_colours = partial.m_colours;
    } else {
        // A sample merges only its base colour; the rest is regenerated from it.
        mergeColour(m_colours[0], partial.m_colours[0]);
    }
}

// Fields 3 and 4 of kind 200. When only one end is given, the other is pushed along if needed: a
// range of 1000 to 5000 with a new end of 500 becomes 500 to 500, and with a new start of 6000 it
// becomes 6000 to 6000.
void ContentParameters::mergeMediaRange(const ContentParameters &partial)
{
    // Start and end move together so that the range never turns round.
    const qint32 start = qint32(partial.m_values[3]), end = qint32(partial.m_values[4]);
    // A change that gives neither end would otherwise open the range's end.
    if (start == qint32(I32MAX) && end == qint32(I32MAX))
        return;
    if (start == qint32(I32MAX)) {
        if (end < qint32(m_values[3]))
            m_values[3] = quint32(end);
    } else {
        m_values[3] = quint32(start);
    }
    // The new start has been stored by now, but the old end is still in place, which this
    // comparison needs.
    if (end == qint32(I32MAX)) {
        if (start > qint32(m_values[4]))
            m_values[4] = quint32(start);
    } else {
        m_values[4] = quint32(end);
    }
}

// Both blocks must be of the same kind, since the slots of the other are read by this one's
// layout; TimelineEl checks that first.
bool ContentParameters::renderedFieldsDiffer(const ContentParameters &other) const
{
    if (m_kind == 200) {
        // Fields 1, 2, 5, 6 and 14 are left out, so a change in them alone does not count.
        for (size_t i : {0, 3, 4, 7, 8, 9, 10, 11, 12, 13})
            if (m_values[i] != other.m_values[i])
                return true;
        return false;
    }
    // Field 0 does not count for this kind.
    if (m_kind == 206)
        return m_values[1] != other.m_values[1] || m_values[2] != other.m_values[2] ||
               m_presetMap != other.m_presetMap;
    // Through the alias, kind 212 is handled like 211.
    switch (specKind(m_kind)) {
    case 203:
    case 207:
    case 210:
    case 211:
    case 213:
    case 215:
    case 216:
    case 217:
    case 219:
        // For these kinds any difference that the comparison sees counts.
        return *this != other;
    default:
        return false;
    }
}

// Below version 100 the owner has read the kind and the colour list already. From 100 to 350 both
// stand here ahead of the block, from 351 the colours are inside it, and from 352 the template
// index follows the kind. The index must be read after setKind, which would reset it.
void ContentParameters::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 100) {
        setKind(qint32(readStreamValue<quint32>(in)));
        if (v < 351)
            in.setContextValue(LEGACY_COLOURS_KEY, QVariant::fromValue(readColourList(in)));
    }
    if (v >= 352)
        in >> m_templateIndex;
    readBlock(in);
}

// Expects the kind to be set and the stream to stand at the first field. Walks the table's steps,
// with branches for older layouts put before the generic read, so their order matters.
void ContentParameters::readBlock(InStream &in)
{
    const quint16 v = in.version();
    if (m_kind == 0) {
        // Old programs stored a plain colour as kind 0; the index read with it stays.
        const quint16 storedIndex = m_templateIndex;
        // Setting the kind resets the template index, which is why it was saved above and is put
        // back below.
        setKind(11);
        m_templateIndex = storedIndex;
        // Values for fields 1 to 9 of the new kind. Nothing is read from the stream for them, and
        // the colour keeps its default.
        const quint32 defaults[] = {1, 1000, 0, 128, 128, 0, 0, 1, 1};
        for (int i = 0; i < 9; ++i)
            m_values[size_t(i + 1)] = defaults[i];
        return;
    }
    if (isUnbuiltKind(m_kind))
        throw std::runtime_error("Content kind " + std::to_string(m_kind) + " is not supported");
    const KindSpec *spec = specFor(m_kind);
    if (!spec)
        return;
    // Before version 111 this kind was stored without a colour and in another field order. The
    // declarations below read in the order they are written, which is the stream's order, so they
    // must not be rearranged.
    if (m_kind == 8 && v < 111) {
        const quint16 o1 = readStreamValue<quint16>(in), o2 = readStreamValue<quint16>(in);
        const bool o3 = readStreamValue<bool>(in);
        const quint32 o4 = readStreamValue<quint32>(in);
        const quint16 o5 = readStreamValue<quint16>(in), o6 = readStreamValue<quint16>(in);
        const quint32 o7 = readStreamValue<quint32>(in);
        const quint8 o8 = readStreamValue<quint8>(in);
        const quint16 o9 = readStreamValue<quint16>(in), o10 = readStreamValue<quint16>(in);
        RGBData c;
        c.red = c.green = c.blue = 255;
        // The colour starts as white, and the second number becomes its temperature, limited to
        // what a byte holds.
        c.temperature = quint8(std::min<quint16>(o2, 255));
        c.mask = 0x17 | c.mask;
        // Sorted into declared order from field 1 on: the first number read goes to field 4, the
        // fifth to field 3, and the second is used only for the temperature.
        const quint32 rest[] = {o3 ? 1u : 0u, o4, o5, o1, o6, o7, o8, o9, o10};
        for (int i = 0; i < 9; ++i)
            setField(i + 1, rest[i]);
        if (field(3) == 0) {
            // Scales white by o1 / 255 in 16.16 fixed point, with 0x8000 added for rounding. For
            // o1 = 128, s is 32896 and 255 becomes 128; for 255, s is 65536 and white stays white.
            const quint32 s = (quint32(o1) * 65536) / 255;
            for (quint8 *component : {&c.red, &c.green, &c.blue})
                *component = quint8((*component * s + 0x8000) >> 16);
        }
        setColour(0, c);
        return;
    }
    // The list counts only if one was really put into the context. Without it an old block's
    // colours are read in place.
    const bool legacyColours = v <= 350 && in.contextValue(LEGACY_COLOURS_KEY).isValid();
    for (const StreamStep &s : spec->stream) {
        const FieldSpec &f = spec->fields[size_t(s.field)];
        if (m_kind == 208 && s.field == TEXT_PROPERTIES_FIRST)
            in.beginTag(TEXT_PROPERTIES_TAG);
        // Versions 105 to 108 hold four numbers at this point. The first two belong to fields 9
        // and 11, the other two are read only to move past them, and fields 10 and 12 become 0.
        if (m_kind == 200 && s.field == 9 && v >= 105 && v <= 108) {
            setField(9, readStreamValue<quint32>(in));
            setField(11, readStreamValue<quint32>(in));
            readStreamValue<quint32>(in);
            readStreamValue<quint32>(in);
            setField(10, 0);
            setField(12, 0);
            continue;
        }
        // These steps were dealt with together with field 9; reading again would take bytes of the
        // next field.
        if (m_kind == 200 && (s.field == 11 || s.field == 10 || s.field == 12) && v >= 105 && v <= 108)
            continue;
        if (f.type == 'L') {
            if (v < 351)
                m_colours = in.contextValue(LEGACY_COLOURS_KEY).value<QVector<RGBData>>();
            else
                m_colours = readColourList(in);
        } else if (f.type == 'N') {
            // Only integer entries are kept; the others leave no trace.
            m_named.clear();
            const quint16 count = readStreamValue<quint16>(in);
            for (quint16 i = 0; i < count; ++i) {
                // An entry with a false flag has neither name nor value after it, so nothing more
                // may be read for it.
                if (!readStreamValue<bool>(in))
                    continue;
                // The name is read in a statement of its own because the order in which call
                // arguments are evaluated is not fixed, and the name comes first in the stream.
                const QString name = readStreamValue<QString>(in);
                m_named.emplace_back(name, readStreamValue<quint32>(in));
            }
        } else if (f.type == 'P') {
            in.beginTag(ParticleSystem::TYPE_CODE);
            m_particles.read(in);
            in.endTag(ParticleSystem::TYPE_CODE);
        } else if (f.type == 'D') {
            in.beginTag(DynamicText::TYPE_CODE);
            m_text.read(in);
            in.endTag(DynamicText::TYPE_CODE);
        } else if (m_kind == 208 && s.field == 1 && v < 103) {
            // Older files kept a flag here that said how the colours were meant.
            RGBData a = colour(0), b;
            // With the flag set, the second colour comes from the old list and the first one's
            // alpha becomes 0; without it, the second is black with alpha 0. The first colour can
            // be used here because its step came earlier.
            if (readStreamValue<quint8>(in)) {
                b = legacyColour(in, 0);
                a.alpha = 0;
                // The mask bit has to be set with the value, or merging this colour elsewhere
                // would leave the alpha out.
                a.mask |= 0x08;
            } else {
                b.red = b.green = b.blue = b.alpha = 0;
                b.mask |= 0x0F;
            }
            setColour(0, a);
            setColour(1, b);
        } else if (f.type == 'M') {
            in.beginTag(CustomPresetMap::PRESET_TAG);
            m_presetMap.read(in);
            in.endTag(CustomPresetMap::PRESET_TAG);
        } else if (f.type == 'g') {
            m_gradient.clear();
            in.beginTag(GRADIENT_TAG);
            m_gradient.read(in);
            in.endTag(GRADIENT_TAG);
        } else if (f.type == 'k') {
            in.beginTag(CONTOUR_TAG);
            m_contour.read(in);
            in.endTag(CONTOUR_TAG);
        } else if (m_kind == 207 && s.field >= 4 && s.field <= 7 && v < 356) {
            // Older files kept the three extents and the octaves as whole numbers.
            if (s.field == 4) {
                const quint16 a = readStreamValue<quint16>(in), b = readStreamValue<quint16>(in);
                const quint16 octaves = readStreamValue<quint16>(in), depth = readStreamValue<quint16>(in);
                setField(4, floatBits(a));
                setField(5, floatBits(b));
                setField(6, floatBits(depth));
                setField(7, octaves);
            }
        } else if (m_kind == 9 && s.field == 8 && (v <= 56 || v == 62)) {
            setField(8, 1);
        } else if (f.type == 'c') {
            RGBData c;
            // Where the old list supplies the colour, the block has no bytes for it, so nothing
            // may be read.
            if (legacyColours && f.legacyColour != NO_LEGACY)
                c = legacyColour(in, f.legacyColour);
            else
                c.read(in);
            setColour(s.field, c);
        } else if (m_kind == 303 && s.field == 1 && v < 305) {
            setField(1, readStreamValue<quint8>(in));
        } else if (v < s.fromVersion) {
            setField(s.field, s.olderValue);
        } else {
            setField(s.field, readTyped(in, f.type));
        }
        if (m_kind == 208 && s.field == TEXT_PROPERTIES_LAST)
            in.endTag(TEXT_PROPERTIES_TAG);
    }
    applyReadFixUps(in);
}

// Turns values with an older meaning into today's. It runs after the last step because several
// corrections combine fields that are far apart in the stream.
void ContentParameters::applyReadFixUps(InStream &in)
{
    const quint16 v = in.version();
    // A zero is replaced by 100 whatever the version, here and for kind 204.
    if (m_kind == 7 && field(10) == 0)
        setField(10, 100);
    if (m_kind == 204 && field(7) == 0)
        setField(7, 100);
    if (m_kind == 207 && v < 84 && field(7) > 8)
        setField(7, 8);
    if ((m_kind == 6 || m_kind == 209) && (v < 58 || v == 62)) {
        // Old forwards-and-backwards loops counted each colour once.
        const int playMode = m_kind == 6 ? 8 : 5;
        // Forwards and backwards over n colours makes 2n - 2 steps, since the two ends are not
        // repeated. With 5 colours and a stored 1000 in field 2, the new value is 8 * 1000 / 5 =
        // 1600. A single colour keeps its value, and an empty list is skipped to avoid dividing by
        // zero.
        const quint32 n = quint32(m_colours.size());
        if (field(playMode) == 2 && field(1) != 0 && n >= 1)
            setField(2, (n > 1 ? 2 * n - 2 : 1) * field(2) / n);
    }
    // These are the kinds that have a contour.
    if (v < 439 && (m_kind == 201 || m_kind == 202 || m_kind == 204 || m_kind == 209 || m_kind == 218))
        m_contour.angle = turnedAngle(m_contour.angle);
    if (m_kind == 203 && v < 90) {
        // Older files kept the option and the fraction in the colours' intensities.
        RGBData a = colour(0), b = colour(1);
        // An alpha below 128 in the first colour becomes option 1. The second colour's alpha
        // becomes a fraction, so that 51 gives 0.2.
        setField(5, a.alpha < 128 ? 1 : 0);
        setField(6, floatBits(float(b.alpha) / 255.0f));
        for (RGBData *c : {&a, &b}) {
            // The alphas have served their purpose and are set to full, or they would go on acting
            // as intensities.
            c->alpha = 255;
            c->mask |= 0x08;
        }
        setColour(0, a);
        setColour(1, b);
    }
    if (m_kind == 200 && v < 199 && field(14) == 2)
        setField(14, 0);
    // The count follows the speed directly in each layout: fields 7 and 8 for 211 and 212, 5 and 6
    // for 213. The table has given it 0 for these versions, and the speed has been read by now.
    if (v < 89 && (specKind(m_kind) == 211 || m_kind == 213)) {
        const int speed = m_kind == 213 ? 5 : 7;
        setField(speed + 1, legacyOutbreakCount(field(speed)));
    }
}

// Writes the newest layout: kind, template index, then the fields in stream order, with no
// separate colour list. No step depends on the stream's version here, so a change of layout needs
// a matching version test in readBlock.
void ContentParameters::write(OutStream &out) const
{
    if (isUnbuiltKind(m_kind))
        throw std::runtime_error("Content kind " + std::to_string(m_kind) + " is not supported");
    out << quint32(m_kind) << m_templateIndex;
    const KindSpec *spec = specFor(m_kind);
    // An unlisted kind is saved as its number and index alone, which is all that read takes for
    // it.
    if (!spec)
        return;
    for (const StreamStep &s : spec->stream) {
        const FieldSpec &f = spec->fields[size_t(s.field)];
        if (m_kind == 208 && s.field == TEXT_PROPERTIES_FIRST)
            out.beginTag(TEXT_PROPERTIES_TAG, true);
        if (f.type == 'L') {
            writeColourList(out, m_colours);
        } else if (f.type == 'N') {
            // The count is 16 bits wide: a longer list keeps its first 65535 entries.
            const size_t count = std::min<size_t>(m_named.size(), 0xFFFF);
            out << quint16(count);
            // The flag is always true because reading drops the entries that have it false.
            for (size_t i = 0; i < count; ++i)
                out << true << m_named[i].first << m_named[i].second;
        } else if (f.type == 'P') {
            out.beginTag(ParticleSystem::TYPE_CODE, true);
            m_particles.write(out);
            out.endTag(ParticleSystem::TYPE_CODE);
        } else if (f.type == 'D') {
            out.beginTag(DynamicText::TYPE_CODE, true);
            m_text.write(out);
            out.endTag(DynamicText::TYPE_CODE);
        } else if (f.type == 'M') {
            out.beginTag(CustomPresetMap::PRESET_TAG, true);
            m_presetMap.write(out);
            out.endTag(CustomPresetMap::PRESET_TAG);
        } else if (f.type == 'g') {
            out.beginTag(GRADIENT_TAG, true);
            m_gradient.write(out);
            out.endTag(GRADIENT_TAG);
        } else if (f.type == 'k') {
            out.beginTag(CONTOUR_TAG, true);
            m_contour.write(out);
            out.endTag(CONTOUR_TAG);
        } else if (f.type == 'c') {
            colour(s.field).write(out);
        } else {
            writeTyped(out, f.type, field(s.field));
        }
        if (m_kind == 208 && s.field == TEXT_PROPERTIES_LAST)
            out.endTag(TEXT_PROPERTIES_TAG);
    }
}

// Since the parameters are part of this, two elements with an unlisted kind other than -1 are
// never equal.
bool TimelineEl::operator==(const TimelineEl &o) const
{
    return targets == o.targets && valueA == o.valueA && skewType == o.skewType &&
           skewDirection == o.skewDirection && skewGroupCount == o.skewGroupCount &&
           skewGroupSize == o.skewGroupSize && valueB == o.valueB && parameters == o.parameters;
}

// Takes over what the change gives, provided that its parameters are of the same kind or of none
// at all (-1). Otherwise nothing is changed. The targets are never touched.
void TimelineEl::mergeFrom(const TimelineEl &partial)
{
    const qint32 k = parameters.kind();
    const qint32 p = partial.parameters.kind();
    if (k != p && p != -1)
        return;
    // In the plain fields -1 means not given.
    const auto take = [](qint32 &to, qint32 from) {
        if (from != -1)
            to = from;
    };
    take(valueA, partial.valueA);
    take(skewType, partial.skewType);
    // For these kinds the field holds two 16-bit values, each with 0xFFFF as its own unset value.
    // 0x0002005A merged with 0xFFFF00B4 gives 0x000200B4: the low half is replaced and the high
    // half stays.
    if (isTwoDimensionalKind(k)) {
        const quint32 from = quint32(partial.skewDirection);
        quint32 to = quint32(skewDirection);
        if ((from & 0xFFFF) != 0xFFFF)
            to = (to & 0xFFFF0000u) | (from & 0xFFFF);
        if ((from >> 16) != 0xFFFF)
            to = (to & 0xFFFF) | (from & 0xFFFF0000u);
        skewDirection = qint32(to);
    } else {
        take(skewDirection, partial.skewDirection);
    }
    take(skewGroupCount, partial.skewGroupCount);
    take(skewGroupSize, partial.skewGroupSize);
    take(valueB, partial.valueB);
    // A change without parameters would fail the kind test inside anyway unless this element has
    // none either.
    if (p != -1)
        parameters.mergeFrom(partial.parameters);
}

// A change of kind is not reported here, so a caller has to look for that itself. The test also
// keeps the slots of one layout from being read by another.
bool TimelineEl::renderedParametersDiffer(const TimelineEl &other) const
{
    if (parameters.kind() != other.parameters.kind())
        return false;
    return parameters.renderedFieldsDiffer(other.parameters);
}

// Only the first target's kind is looked at, and it decides for the whole set. The content kinds
// listed are the same for which renderedFieldsDiffer can report a difference, so the two lists
// should change together.
bool TimelineEl::needsFrameArray() const
{
    if (targets.empty())
        return false;
    const quint8 first = targets.begin()->kind();
    switch (parameters.kind()) {
    case 200:
        // Kind 200 excludes one more target kind than the others do.
        return first != 10 && first != 13 && first != 19;
    case 203:
    case 206:
    case 207:
    case 210:
    case 211:
    case 212:
    case 213:
    case 215:
    case 216:
    case 217:
    case 219:
        return first != 10 && first != 13;
    default:
        return false;
    }
}

// Gives -1 for no target, for several, and for a target of any other kind. A key of kind 4 carries
// the id itself; one of kind 22 leads to a Space in the archive, whose absence also gives -1.
qint32 TimelineEl::singleTargetId(quint32 dbId) const
{
    if (targets.size() != 1)
        return -1;
    const FixOrGroupKey key = *targets.begin();
    if (key.kind() == 4)
        return key.id();
    if (key.kind() == 22) {
        const auto space = Archive::getObject<Space>(key.id(), dbId);
        return space ? qint32(space->pixelMatrixId) : -1;
    }
    return -1;
}

// The order follows the stream. Up to version 99 the kind stands at the very front and the colour
// list after the skew values; later both belong to the parameters.
void TimelineEl::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 100)
        parameters.setKind(qint32(readStreamValue<quint32>(in)));

    // Reading only inserts, so targets from before would stay without this.
    targets.clear();
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, "content targets");
    for (quint32 i = 0; i < count; ++i) {
        in.beginTag(FixOrGroupKey::TYPE_CODE);
        quint64 value = readStreamValue<uint64_t>(in);
        in.endTag(FixOrGroupKey::TYPE_CODE);
        if (v < 37 && (value & 0xFF) == 7) {
            // In keys of kind 7 before version 37 the id sat in bits 24 to 39 and now starts at
            // bit 8. 0x05000007 gives 5 and becomes 0x0507; bits 8 to 39 are cleared first so that
            // nothing of the old place is left.
            const quint64 moved = (value >> 24) & 0xFFFF;
            value = (value & ~quint64(0xFFFFFFFF00ull)) | moved << 8;
        }
        targets.insert(FixOrGroupKey(value));
    }
    in.endTag(SET_TAG);
    if (v < 199) {
        const FixOrGroupKey old(19, 0xFFFF), replacement(19, 40);
        // The replacement goes in only if the old key was really there.
        if (targets.erase(old))
            targets.insert(replacement);
    }

    in >> valueA >> skewType >> skewDirection >> skewGroupCount >> skewGroupSize;
    // Only the low half is an angle to be turned; the high half is carried over unchanged.
    if (v < 439) {
        const quint16 low = turnedAngle(quint16(skewDirection));
        skewDirection = qint32((quint32(skewDirection) & 0xFFFF0000u) | low);
    }
    // Has to happen before the parameters are read, since they take their colours from the
    // context.
    if (v < 100)
        in.setContextValue(ContentParameters::LEGACY_COLOURS_KEY, QVariant::fromValue(readColourList(in)));
    // Streams before version 62 lack the value, and -1 stands for not given.
    valueB = v >= 62 ? readStreamValue<qint32>(in) : -1;
    parameters.read(in);
    // Clears the list so that a block read later from the same stream does not take this element's
    // colours.
    in.setContextValue(ContentParameters::LEGACY_COLOURS_KEY, QVariant());
}

// Matches read for a current stream. The kind is written by the parameters, not at the front as in
// the oldest layout.
void TimelineEl::write(OutStream &out) const
{
    out.beginTag(SET_TAG, true);
    out << quint32(targets.size());
    for (const FixOrGroupKey &key : targets) {
        out.beginTag(FixOrGroupKey::TYPE_CODE, true);
        out << uint64_t(key.value);
        out.endTag(FixOrGroupKey::TYPE_CODE);
    }
    out.endTag(SET_TAG);
    out << valueA << skewType << skewDirection << skewGroupCount << skewGroupSize << valueB;
    parameters.write(out);
}

QString TimelineEl::skewTypeName(int value)
{
    return EnumNameTables::name(EnumNameTables::SkewType, value);
}

QString TimelineEl::skewType2DName(int value)
{
    return EnumNameTables::name(EnumNameTables::SkewType2D, value);
}

QString TimelineEl::skewDirectionName(int value)
{
    return EnumNameTables::name(EnumNameTables::SkewDirection, value);
}

// The specific tests must stay ahead of the range from 201 to 219, which would otherwise take 206
// as well.
int contentKindCategory(qint32 kind)
{
    // As an unsigned number -1 becomes very large, so an empty block passes the first test and
    // ends in the last category.
    const quint32 k = quint32(kind);
    if (k <= 14)
        return 0;
    if (k == 100)
        return 2;
    if (k == 200)
        return 3;
    if (k == 206)
        return 5;
    if (k >= 201 && k <= 219)
        return 1;
    if (k >= 300 && k <= 303)
        return 4;
    return 6;
}

// Also decides whether mergeFrom treats the skew direction as two halves or as one number.
bool isTwoDimensionalKind(qint32 kind)
{
    return kind >= 200 && kind <= 219;
}
