#pragma once

#include <QString>

#include <cstdint>

namespace Tarnix {

// "1d 2h 3m 4.5s": precision 0 whole seconds, 1 tenths, 2 hundredths, 3 whole
// seconds cut, not rounded.
QString durationUnitsText(int32_t ms, uint32_t precision);
// Clock style hh:mm:ss with a fraction of 1-3 digits or, in frame mode, the
// frame number at the given rate.
QString durationText(int32_t ms, uint32_t digitsOrRate, bool frameMode, bool compact);

} // namespace Tarnix
