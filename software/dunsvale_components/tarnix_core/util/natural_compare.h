#pragma once

#include <QString>

namespace Tarnix {

// Order of names as people expect it: digit runs compare as numbers (file9 < file10), runs with
// leading zeros compare left-aligned (x007 < x7), and white space is taken into account.
int naturalCompare(const QString& a, const QString& b);
int naturalCompareNoCase(const QString& a, const QString& b);

} // namespace Tarnix
