#include "lx_objects/programming/content_values.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"

namespace {

constexpr quint64 WHITE = 0xFFull | 0xFFull << 8 | 0xFFull << 16 | 0xFFull << 24 | 128ull << 32 | 0x1Full << 40;

bool fullyGiven(quint64 colour)
{
    return ((colour >> 40) & 0x1F) == 0x1F;
}

quint64 readColour(InStream &in)
{
    quint64 bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= quint64(readStreamValue<quint8>(in)) << (8 * i);
    return bits;
}

void writeColour(OutStream &out, quint64 bits)
{
    for (int i = 0; i < 6; ++i)
        out << quint8(bits >> (8 * i));
}

bool wideKind(quint16 kind)
{
    return kind <= 3 || kind == 6 || kind == 8;
}

} // namespace

quint32 ColourGradient::setPoint(quint16 position, quint64 packedColour)
{
    auto at = m_points.find(position);
    if (at != m_points.end()) {
        if (fullyGiven(packedColour))
            at->second.colour = packedColour;
        return at->second.id;
    }
    GradientPoint point;
    point.id = m_ids.empty() ? 0 : m_ids.rbegin()->first + 1;
    point.auxValue = 0x8000;
    if (fullyGiven(packedColour)) {
        point.colour = packedColour;
    } else if (!m_points.empty()) {
        const auto after = m_points.upper_bound(position);
        point.colour = after != m_points.end() ? after->second.colour : m_points.rbegin()->second.colour;
    } else {
        point.colour = WHITE;
    }
    m_points[position] = point;
    m_ids[point.id] = position;
    return point.id;
}

void ColourGradient::clear()
{
    m_points.clear();
    m_ids.clear();
}

void ColourGradient::read(InStream &in)
{
    const quint16 count = readStreamValue<quint16>(in);
    for (quint16 i = 0; i < count; ++i) {
        const quint16 position = readStreamValue<quint16>(in);
        GradientPoint &point = m_points[position];
        point.id = readStreamValue<quint16>(in);
        point.colour = readColour(in);
        point.auxValue = readStreamValue<quint16>(in);
        m_ids[point.id] = position;
    }
}

void ColourGradient::write(OutStream &out) const
{
    out << quint16(m_points.size());
    for (const auto &entry : m_points) {
        out << entry.first << quint16(entry.second.id);
        writeColour(out, entry.second.colour);
        out << entry.second.auxValue;
    }
}

bool ContourParameters::operator==(const ContourParameters &o) const
{
    if (contourKind != o.contourKind || contourKind > 8)
        return false;
    if (contourKind == 7)
        return value() == o.value();
    return angle == o.angle && paramB == o.paramB && paramC == o.paramC && paramD == o.paramD;
}

void ContourParameters::merge(const ContourParameters &partial)
{
    if (partial.contourKind != KIND_NOT_GIVEN)
        contourKind = partial.contourKind;
    if (wideKind(contourKind)) {
        if (partial.angle != 0xFFFF)
            angle = partial.angle;
        if (partial.paramB != 0x7FFF)
            paramB = partial.paramB;
        if (partial.paramD != 3)
            paramD = partial.paramD;
        if (partial.paramC != 0)
            paramC = partial.paramC;
    } else if (contourKind == 4 || contourKind == 5) {
        if (partial.angle != 0xFFFF)
            angle = partial.angle;
        if (partial.paramB != 0xFFFF)
            paramB = partial.paramB;
        if (quint16(partial.paramC) != 0xFFFF)
            paramC = quint16(partial.paramC);
        if (partial.paramD != 0xFFFF)
            paramD = partial.paramD;
    } else if (contourKind == 7 && partial.value() != 0x20000) {
        setValue(partial.value());
    }
}

void ContourParameters::read(InStream &in)
{
    contourKind = readStreamValue<quint16>(in);
    if (wideKind(contourKind)) {
        angle = readStreamValue<quint16>(in);
        paramB = quint16(readStreamValue<qint16>(in));
        paramC = readStreamValue<quint32>(in);
        paramD = readStreamValue<quint16>(in);
    } else if (contourKind == 4 || contourKind == 5) {
        angle = readStreamValue<quint16>(in);
        paramB = readStreamValue<quint16>(in);
        paramC = readStreamValue<quint16>(in);
        paramD = readStreamValue<quint16>(in);
        if (in.version() < 84 && paramC > 8)
            paramC = 8;
    } else if (contourKind == 7) {
        setValue(readStreamValue<quint32>(in));
    }
}

void ContourParameters::write(OutStream &out) const
{
    out << contourKind;
    if (wideKind(contourKind))
        out << angle << qint16(paramB) << paramC << paramD;
    else if (contourKind == 4 || contourKind == 5)
        out << angle << paramB << quint16(paramC) << paramD;
    else if (contourKind == 7)
        out << value();
}
