#pragma once

#include <QtGlobal>

// The fixture targets the timeline tests program: one element of fixture 4
// and one of fixture 5.
inline constexpr quint64 TARGET_A = 0x00000401;
inline constexpr quint64 TARGET_B = 0x00000501;
