/*
 * Converts between epoch seconds and local broken-down time and formats times, as thin wrappers
 * over the C library.
 */
#include "os/local_time.h"

#include <locale.h>
#include <time.h>

namespace Os {

bool localTime(int64_t seconds, std::tm *out)
{
    time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, out) != nullptr;
}

int64_t makeLocalTime(std::tm *time)
{
    return static_cast<int64_t>(mktime(time));
}

size_t formatTimeC(char *buffer, size_t size, const char *format, const std::tm *time)
{
    // Created once, on the first call, and kept for the life of the process.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (size == 0)
        return 0;
    buffer[0] = '\0';
    if (!cLocale)
        return strftime(buffer, size, format, time);
    return strftime_l(buffer, size, format, time, cLocale);
}

} // namespace Os
