#include "lx_objects/programming/lkel.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"

#include <algorithm>
#include <random>

int Lkel::decodeTime(quint16 n)
{
    if (n & 0x8000)
        return (n & 0x7FFF) * 1000 + 1728090;
    if (n & 0x4000)
        return (n & 0x3FFF) * 100 + 90090;
    if (n & 0x2000)
        return (n & 0x1FFF) * 10 + 8190;
    return n & 0x1FFF;
}

quint16 Lkel::encodeTime(int t)
{
    if (t < 0)
        t = 0;
    if (t < 8192)
        return quint16(t);
    if (t < 90110)
        return quint16(0x2000 | ((t - 8190) / 10));
    if (t < 1728490)
        return quint16(0x4000 | ((t - 90090) / 100));
    if (t < 34496090)
        return quint16(0x8000 | ((t - 1728090) / 1000));
    return 0xFFFF;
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
    const bool hasParamLow = v > 56 && v != 62;
    if (hasParamLow)
        setField(2, 16, 4, readStreamValue<quint8>(in));
    setField(4, 0, 16, readStreamValue<quint16>(in));
    setField(4, 16, 16, readStreamValue<quint16>(in));

    if (!hasParamLow && type == 6) {
        const quint16 old = rawValue();
        setField(1, 12, 4, old & 0xF);
        setField(2, 5, 8, (old >> 4) & 0xFF);
        setField(2, 16, 4, old >> 12);
        setValue(255);
    }
    if (type == LKEL_PREPARED_FRAMES && (v < 146 || v == 150)) {
        const quint32 storedParam = field(3, 0, 8);
        const quint32 storedSecond = secondTimeCode();
        setField(4, 16, 16, storedParam);
        setField(3, 0, 8, std::min<quint32>(storedSecond, 255));
    }
    if ((type == 9 || type == 10) && (v < 389 || (v >= 400 && v <= 403))) {
        const quint32 exponent = field(2, 13, 3);
        const quint32 small = field(2, 5, 3);
        const quint32 nibble = field(1, 12, 4);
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

void Lkel::spreadTiming(int skewType, int skewDirection, int &fade, int &delay, int p, int a,
                        const QVector<int> &order, int b, int c)
{
    // A stored group size of 0 would divide by zero.
    c = std::max(c, 1);
    if (b < 2) {
        p = p / c;
        b = (a + c - 1) / c;
    } else {
        p = (p / c) % b;
    }
    int d = b - p - 1;
    if (skewDirection != 1) {
        const int h = (b + 1) / 2;
        if (h - 1 >= p)
            d = p;
        if (skewDirection == 2) {
            if (h == 1)
                return;
            b = h;
        } else if (skewDirection == 3) {
            if (h == 1)
                return;
            d = h - d - 1;
            b = h;
        } else if (skewDirection == 4) {
            // A position outside the table keeps its own place.
            d = p >= 0 && p < order.size() ? order[p] : p;
        } else {
            d = p;
        }
    }
    const int e = fade;
    const int f = (b - d) * e;
    switch (skewType) {
    case 1:
        fade = 0;
        delay = b < 2 ? 0 : d * e / (b - 1);
        break;
    case 2:
        fade = e / b;
        delay = d * e / b;
        break;
    case 3:
        fade = e / 4;
        delay = b < 2 ? 0 : d * (e - e / 4) / (b - 1);
        break;
    case 4:
        fade = e / 2;
        delay = b < 2 ? 0 : d * (e / 2) / (b - 1);
        break;
    case 5:
        fade = f / b;
        delay = d * e / b;
        break;
    case 6:
        fade = f / b;
        delay = 0;
        break;
    default:
        break;
    }
}

QVector<int> Lkel::shuffledOrder(int a, quint32 seed, int n, int c)
{
    c = std::max(c, 1);
    if (n < 2)
        n = (a + c - 1) / c;
    QVector<int> order;
    if (n <= 0)
        return order;
    order.resize(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::mt19937 generator(seed);
    // Fisher-Yates with an unbiased draw by rejection, so that a seed gives
    // the same order with every standard library.
    for (int i = n - 1; i > 0; --i) {
        const quint32 range = quint32(i) + 1;
        const quint32 limit = 0xFFFFFFFFu - (0xFFFFFFFFu % range + 1) % range;
        quint32 draw;
        do {
            draw = quint32(generator());
        } while (draw > limit);
        std::swap(order[i], order[int(draw % range)]);
    }
    return order;
}
