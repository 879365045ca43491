#include "lx_objects/programming/crossfade_path.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

qint64 sampleCurve(const CurveTable &table, qint32 position)
{
    const qint64 x = qint64(position) * 127;
    const qint64 i = x >> 16, f = x & 0xFFFF;
    if (i >= 127)
        return table[127];
    if (i < 0)
        return table[0];
    const qint64 a = table[size_t(i)], b = table[size_t(i + 1)];
    return a + (((b - a) * f + 0x8000) >> 16);
}

void CrossfadePath::read(InStream &in)
{
    in >> m_name;
    for (qint32 &entry : m_table)
        in >> entry;
}

void CrossfadePath::write(OutStream &out) const
{
    out << m_name;
    for (qint32 entry : m_table)
        out << entry;
}

qint64 CrossfadePath::blend(qint64 from, qint64 to, qint32 position) const
{
    return from + (((to - from) * valueAt(position) + 0x8000) >> 16);
}
