/*
 * Packs programming elements into five words of bit fields, streams them field by field and
 * spreads a fade over many elements. The type decides what several bits mean, so it has to be set
 * before the parameter or the scaled values. Reading stores the fields as they come and then
 * rearranges those of older versions into the current layout. For random spreads,
 * buildRandomSpreadOrder prepares the order that spreadTiming looks up in mode 4.
 */
#include "lx_objects/programming/lkel.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <cmath>
#include <random>

quint16 Lkel::encodeTime(int t)
{
    if (t < 0)
        t = 0;
    if (t < 8192)
        return quint16(t);
    // Each limit keeps the quotient below the band's marker bits: 90109 gives 8191, the most 13
    // bits hold. Remainders are cut off, so 10005 is stored as 181 and decodes to 10000.
    if (t < 90110)
        return quint16(0x2000 | ((t - 8190) / 10));
    if (t < 1728490)
        return quint16(0x4000 | ((t - 90090) / 100));
    if (t < 34496090)
        return quint16(0x8000 | ((t - 1728090) / 1000));
    return 0xFFFF;
}

void Lkel::setParam(quint32 param)
{
    if (packsParamInNibbles()) {
        // The parameter is split over two words: 0xA5 puts 5 in word 2 and 0xA in word 1.
        setField(2, 16, 4, param & 0xF);
        setField(1, 12, 4, (param & 0xFF) >> 4);
    } else {
        setField(3, 0, 8, param);
    }
}

void Lkel::setScaledValues(quint32 a, quint32 b, quint32 c)
{
    quint32 exponent = 0;
    const quint8 type = getType();
    // These types use word 3 for other data, so b and c are ignored.
    if (usesPlainWordThree() || type == LKEL_PREPARED_FRAMES) {
        for (; a > 4095; ++exponent)
            a /= 10;
    } else if (type == LKEL_SEQUENCE_REF) {
        for (; std::max(a, b) > 4095; ++exponent) {
            a /= 10;
            b /= 10;
        }
        // c is stored unscaled, as getPrimaryScaled returns it without the exponent; it has to fit
        // 12 bits.
        setField(3, 8, 12, b);
        setField(3, 20, 12, c);
    } else {
        // All three share one exponent, so small values lose digits: 50000, 1200, 30 become 500,
        // 12, 0 with exponent 2. Even the largest 32-bit value needs no more than 7, which fits
        // the three bits.
        for (; std::max({a, b, c}) > 4095; ++exponent) {
            a /= 10;
            b /= 10;
            c /= 10;
        }
        setField(3, 8, 12, b);
        setField(3, 20, 12, c);
    }
    setField(2, 13, 3, exponent);
    setField(2, 20, 12, a);
}

void Lkel::read(InStream &in)
{
    const quint16 v = in.version();
    setFixelId(readStreamValue<quint16>(in));
    setChannel(readStreamValue<quint8>(in));
    setSourceIndex(readStreamValue<quint16>(in));
    setType(readStreamValue<quint8>(in));
    setValue(readStreamValue<quint16>(in));
    setField(0, 28, 4, readStreamValue<quint8>(in));
    setField(2, 0, 5, readStreamValue<quint8>(in));
    setField(2, 8, 5, readStreamValue<quint8>(in));
    const quint8 type = getType();
    if (type == 4 || type == 9 || type == 10) {
        setField(2, 20, 12, readStreamValue<quint16>(in));
        setField(3, 0, 16, readStreamValue<quint16>(in));
        setField(3, 16, 16, readStreamValue<quint16>(in));
    } else if (type == 6) {
        setField(2, 20, 12, readStreamValue<quint16>(in));
        for (int i = 0; i < 4; ++i)
            setField(3, 8 * i, 8, readStreamValue<quint8>(in));
    } else {
        setField(3, 0, 8, readStreamValue<quint8>(in));
        setField(2, 20, 12, readStreamValue<quint16>(in));
        setField(3, 8, 12, readStreamValue<quint16>(in));
        setField(3, 20, 12, readStreamValue<quint16>(in));
    }
    setField(2, 13, 3, readStreamValue<quint8>(in));
    setField(2, 5, 3, readStreamValue<quint8>(in));
    setField(1, 12, 4, readStreamValue<quint8>(in));
    // Without this nibble in the stream, word 2 bits 16-19 keep their earlier content unless the
    // type 6 step below fills them.
    const bool hasParamLow = v > 56 && v != 62;
    if (hasParamLow)
        setField(2, 16, 4, readStreamValue<quint8>(in));
    setField(4, 0, 16, readStreamValue<quint16>(in));
    setField(4, 16, 16, readStreamValue<quint16>(in));

    if (!hasParamLow && type == 6) {
        // Older type 6 elements kept these bits in the value: 0xABCD yields 0xD, 0xBC and 0xA. The
        // eight-bit write covers the small field and the five-bit field together.
        const quint16 old = rawValue();
        setField(1, 12, 4, old & 0xF);
        setField(2, 5, 8, (old >> 4) & 0xFF);
        setField(2, 16, 4, old >> 12);
        setValue(255);
    }
    if (type == LKEL_PREPARED_FRAMES && (v < 146 || v == 150)) {
        // The parameter and the second time trade places. Both are fetched first, since each write
        // overwrites the other's source.
        const quint32 storedParam = field(3, 0, 8);
        const quint32 storedSecond = secondTimeCode();
        setField(4, 16, 16, storedParam);
        setField(3, 0, 8, std::min<quint32>(storedSecond, 255));
    }
    if ((type == 9 || type == 10) && (v < 389 || (v >= 400 && v <= 403))) {
        const quint32 exponent = field(2, 13, 3);
        const quint32 small = field(2, 5, 3);
        const quint32 nibble = field(1, 12, 4);
        // The parameter's high nibble was the low exponent bit above the small field: exponent 1,
        // small field 2 and low nibble 5 give 0xA5. The old nibble then moves to the small field,
        // and the exponent is cleared so that it no longer scales values.
        const quint32 param = ((((exponent & 1) << 3 | small) << 4) | field(2, 16, 4)) & 0xFF;
        setField(2, 16, 4, param & 0xF);
        setField(1, 12, 4, param >> 4);
        setField(2, 5, 3, nibble & 7);
        setField(2, 13, 3, 0);
    }
}

void Lkel::write(OutStream &out) const
{
    out << fixelId() << channel() << sourceIndex() << getType() << rawValue() << quint8(field(0, 28, 4))
        << quint8(field(2, 0, 5)) << quint8(field(2, 8, 5));
    const quint8 type = getType();
    // The type groups and field order have to match read, as nothing in the stream marks the
    // layout.
    if (type == 4 || type == 9 || type == 10) {
        out << quint16(field(2, 20, 12)) << quint16(field(3, 0, 16)) << quint16(field(3, 16, 16));
    } else if (type == 6) {
        out << quint16(field(2, 20, 12));
        for (int i = 0; i < 4; ++i)
            out << quint8(field(3, 8 * i, 8));
    } else {
        out << quint8(field(3, 0, 8)) << quint16(field(2, 20, 12)) << quint16(field(3, 8, 12))
            << quint16(field(3, 20, 12));
    }
    out << quint8(field(2, 13, 3)) << quint8(field(2, 5, 3)) << quint8(field(1, 12, 4)) << quint8(field(2, 16, 4))
        << firstTimeCode() << secondTimeCode();
}

void Lkel::spreadTiming(quint32 spreadKind, quint32 spreadMode, quint32 &fadeTime, quint32 &delay,
                        quint32 position, quint32 total, const std::vector<quint16> &order, quint32 spreadSteps,
                        quint32 groupSize)
{
    // A stored group size of 0 would divide by zero.
    groupSize = std::max<quint32>(groupSize, 1);
    // Elements of one group share a slot p out of n. The position has to be below total, because
    // later steps subtract p from n unsigned.
    const quint32 q = position / groupSize;
    quint32 n, p;
    if (spreadSteps > 1) {
        n = spreadSteps;
        // With explicit steps the pattern repeats: 3 steps give slots 0, 1, 2, 0, 1, 2.
        p = q % n;
    } else {
        n = quint32(std::ceil(double(total) / double(groupSize)));
        p = q;
    }
    // No elements leave nothing to share out.
    if (n == 0)
        return;
    switch (spreadMode) {
    case 1:
        p = n - p - 1;
        break;
    case 2:
    case 3: {
        // Folds the slots around the middle: n = 5 gives 0, 1, 2, 1, 0, and mode 3 turns that into
        // 2, 1, 0, 1, 2. With one or two slots nothing is left to spread, and both times stay
        // unchanged.
        const quint32 h = (n + 1) / 2;
        if (h == 1)
            return;
        if (p > h - 1)
            p = n - p - 1;
        n = h;
        if (spreadMode == 3)
            p = h - p - 1;
        break;
    }
    case 4:
        // A position outside the order keeps its own place.
        if (p < order.size())
            p = order[p];
        break;
    default:
        break;
    }
    const quint32 d = fadeTime;
    switch (spreadKind) {
    case 1:
        fadeTime = 0;
        // The last slot starts at the full time d; the n > 1 test avoids dividing by zero.
        delay = n > 1 ? d * p / (n - 1) : 0;
        break;
    case 2:
        // Slots run one after another: d = 100, n = 4, p = 2 gives fade 25 and delay 50.
        fadeTime = d / n;
        delay = d * p / n;
        break;
    case 3:
        fadeTime = d / 4;
        // The last slot starts at d - d / 4, so its quarter-length fade ends at d.
        delay = n > 1 ? (d - d / 4) * p / (n - 1) : 0;
        break;
    case 4:
        fadeTime = d / 2;
        delay = n > 1 ? (d / 2) * p / (n - 1) : 0;
        break;
    case 5:
        // Later slots start later but end together: d = 100, n = 4, p = 1 gives fade 75 and delay
        // 25.
        fadeTime = (n - p) * d / n;
        delay = d * p / n;
        break;
    case 6:
        fadeTime = (n - p) * d / n;
        delay = 0;
        break;
    default:
        break;
    }
}

void Lkel::buildRandomSpreadOrder(std::vector<quint16> &order, quint32 total, quint32 seed, quint32 spreadSteps,
                                  quint32 groupSize)
{
    groupSize = std::max<quint32>(groupSize, 1);
    // Has to give the same slot count as spreadTiming, which indexes the order by slot: 10
    // elements in groups of 3 make 4.
    const quint32 m = spreadSteps >= 2 ? spreadSteps : quint32(std::ceil(double(total) / double(groupSize)));
    if (m == 0)
        return;
    order.resize(m);
    for (quint32 k = 0; k < m; ++k)
        order[k] = quint16(k);
    std::mt19937 generator(seed);
    // Excluding the last slot is part of the stored result: including it would change the order a
    // seed gives.
    shuffleSpreadOrder(order.begin(), order.end() - 1, generator);
}
