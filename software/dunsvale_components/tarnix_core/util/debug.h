#pragma once

#include <cstdint>

namespace Tarnix {

// A line on the debugger output, cut at 511 characters.
void debugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// "Error <message> at line <line> in file <file>", then the process ends.
[[noreturn]] void abortWithError(const char *message, uint32_t line, const char *file);
// The same report; the program goes on.
void reportError(const char *message, uint32_t line, const char *file);

} // namespace Tarnix

// A condition that had to hold.
#define TARNIX_ASSERT(condition)                                                                             \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::Tarnix::abortWithError("Assert: '" #condition "' is FALSE", __LINE__, __FILE__);               \
    } while (false)

// A condition that must not hold.
#define TARNIX_TRAP(condition)                                                                               \
    do {                                                                                                     \
        if (condition)                                                                                       \
            ::Tarnix::abortWithError("Trap: '" #condition "' is TRUE", __LINE__, __FILE__);                  \
    } while (false)

// Impossible states, reported as the value the condition was found to have.
#define TARNIX_LOGIC_ERROR_IF(condition)                                                                     \
    do {                                                                                                     \
        if (condition)                                                                                       \
            ::Tarnix::abortWithError("Logic error: '" #condition "' is TRUE", __LINE__, __FILE__);           \
    } while (false)

#define TARNIX_LOGIC_ERROR_UNLESS(condition)                                                                 \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::Tarnix::abortWithError("Logic error: '" #condition "' is FALSE", __LINE__, __FILE__);          \
    } while (false)

// Survivable conditions: reported, then the caller goes on.
#define TARNIX_REPORT_UNLESS(condition)                                                                      \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::Tarnix::reportError("Assert: '" #condition "' is FALSE", __LINE__, __FILE__);                  \
    } while (false)
