/*
 * Streams a function's name and category bits, supplying categories by function id for older
 * streams, and translates range names into mode bits by searching them for keywords.
 */
#include "lx_objects/function.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void Function::read(InStream &in)
{
    quint8 stored = 0;
    in >> m_name >> stored;
    const quint16 v = in.version();
    m_categories = stored;
    if (v >= 185)
        return;
    // Streams of these versions held no category for the built-in intensity
    // and auxiliary functions; the ids fixed them.
    bool ok = false;
    // The reading context must provide the function id as a number; without one the stored byte
    // stands.
    const uint id = in.contextValue(0).toUInt(&ok);
    if (!ok)
        return;
    // For example, id 5 becomes Auxiliary at version 178 but keeps its stored byte at version 179.
    if (id == 0 && v >= 6)
        m_categories = Intensity;
    else if ((id == 5 || id == 6) && v < 179)
        m_categories = Auxiliary;
}

void Function::write(OutStream &out) const
{
    out << m_name << quint8(m_categories);
}

namespace RangeMode {

// The position of a keyword is its bit number, so the order must not change.
static const char *const KEYWORDS[COUNT] = {
    "continuous", "snap", "spin>", "spin<", "spin=", "index", ">>", "<<", "<>", "shake", "scan",
};

QString keyword(int index)
{
    if (index < 0 || index >= COUNT)
        return QString();
    return QString::fromLatin1(KEYWORDS[index]);
}

quint16 modeBitsOf(const QString &rangeName)
{
    quint16 bits = 0;
    for (int i = 0; i < COUNT; ++i) {
        // Matches are substrings and can overlap: "spin>>" holds both "spin>" and ">>", giving
        // bits 2 and 6, or 68.
        if (rangeName.contains(QLatin1String(KEYWORDS[i]), Qt::CaseSensitive))
            bits |= quint16(1u << i);
    }
    return bits;
}

} // namespace RangeMode
