#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace Os {

// Seconds since 1970 to the local broken-down time of the TZ in force.
bool localTime(int64_t seconds, std::tm *out);
// Local broken-down time to seconds since 1970; -1 when it cannot be converted.
int64_t makeLocalTime(std::tm *time);
// strftime in the C locale, whatever locale the program has set.
size_t formatTimeC(char *buffer, size_t size, const char *format, const std::tm *time);

} // namespace Os
