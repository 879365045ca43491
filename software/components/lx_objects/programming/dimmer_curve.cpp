/*
 * Streams a named 256-step curve and looks levels up in it, either interpolated over 16 bits or
 * directly by step.
 */
#include "lx_objects/programming/dimmer_curve.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void DimmerCurve::read(InStream &in)
{
    in >> m_name;
    for (quint8 &entry : m_table)
        in >> entry;
}

void DimmerCurve::write(OutStream &out) const
{
    out << m_name;
    for (quint8 entry : m_table)
        out << entry;
}

quint32 DimmerCurve::apply(qint32 level) const
{
    if (level <= 0)
        return m_table[0] * 257u;
    if (level >= 65535)
        return m_table[255] * 257u;
    // Splits the level into step and fraction: 32768 gives step 127 and half-way to 128. Levels
    // below 65535 reach step 254 at most, so i + 1 stays in the table.
    const qint64 x = qint64(level) * 255;
    const qint64 i = x >> 16, f = x & 0xFFFF;
    const qint64 a = m_table[size_t(i)] * 257, b = m_table[size_t(i + 1)] * 257;
    return quint32(a + (((b - a) * f + 0x8000) >> 16));
}

quint8 DimmerCurve::applyIndex(qint32 position) const
{
    if (position < 1)
        return m_table[0];
    if (position >= 256)
        return m_table[255];
    return m_table[size_t(position)];
}
