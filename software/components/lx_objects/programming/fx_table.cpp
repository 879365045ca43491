/*
 * Streams a waveform table, replacing one that ends early with built-in values, and scales
 * amplitudes by samples of it.
 */
#include "lx_objects/programming/fx_table.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void FxTable::read(InStream &in)
{
    const quint16 v = in.version();
    in >> m_name;
    bool ok = false;
    const bool mayEndEarly = (v < 112 || (v >= 120 && v <= 124)) &&
                             in.contextValue(0).toUInt(&ok) == RANDOM_TABLE_ID && ok;
    for (qint32 &entry : m_table) {
        in >> entry;
        // A negative entry ends the table: the built-in one replaces even entries already read,
        // and reading stops.
        if (mayEndEarly && entry < 0) {
            m_table = BuiltInCurveSets::fxTables()[RANDOM_TABLE_ID].table;
            return;
        }
    }
}

void FxTable::write(OutStream &out) const
{
    out << m_name;
    for (qint32 entry : m_table)
        out << entry;
}

qint64 FxTable::scale(qint64 amplitude, qint32 position) const
{
    // Adding 0x8000 rounds to nearest before dividing by 65536.
    return (amplitude * sampleCurve(m_table, position) + 0x8000) >> 16;
}
