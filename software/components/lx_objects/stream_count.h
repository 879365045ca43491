#pragma once

#include <QtGlobal>

class InStream;

// Container counts of stored records are checked against a bound and against
// what is left of the stream before they drive a loop, so a damaged stream
// ends in a stream error instead of a long or unbounded read.
namespace StreamCount {
constexpr quint32 MAX_ENTRIES = 65536;
quint32 read(InStream &in, const char *what, quint32 limit = MAX_ENTRIES);
} // namespace StreamCount
