#pragma once

#include <QString>

#include <utility>
#include <vector>

using NumberRange = std::pair<quint16, quint16>;

// "1-4, 8, 10": comma-separated numbers and ranges of unsigned 16-bit
// decimals, each range smaller number first. Stops at the first part that
// fails; ok tells whether the whole text parsed.
std::vector<NumberRange> parseNumberRanges(const QString &text, bool *ok = nullptr);
