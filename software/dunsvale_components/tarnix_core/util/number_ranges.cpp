/*
 * Splits the text at commas and turns each part into a pair of bounds, a lone number giving both,
 * so 8 becomes (8, 8). Empty parts are skipped, and an empty text parses as no ranges.
 */
#include "tarnix_core/util/number_ranges.h"

#include <QStringList>

#include <algorithm>

namespace {

bool numberRangesNumber(const QString &part, quint16 &number)
{
    bool ok = false;
    const uint value = part.trimmed().toUInt(&ok, 10);
    if (!ok || value > 0xFFFF)
        return false;
    number = quint16(value);
    return true;
}

} // namespace

std::vector<NumberRange> parseNumberRanges(const QString &text, bool *ok)
{
    std::vector<NumberRange> ranges;
    bool parsed = true;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        quint16 first = 0;
        quint16 last = 0;
        if (!part.contains(QLatin1Char('-'))) {
            parsed = numberRangesNumber(part, first);
            last = first;
        } else {
            const QStringList ends = part.split(QLatin1Char('-'), Qt::SkipEmptyParts);
            parsed = ends.size() == 2 && numberRangesNumber(ends[0], first) && numberRangesNumber(ends[1], last);
        }
        // Ranges read before the failing part are still returned.
        if (!parsed)
            break;
        // A reversed part such as 9-3 is stored as (3, 9).
        ranges.emplace_back(std::min(first, last), std::max(first, last));
    }
    if (ok)
        *ok = parsed;
    return ranges;
}
