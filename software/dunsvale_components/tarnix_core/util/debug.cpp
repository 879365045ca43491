#include "tarnix_core/util/debug.h"

#include "os/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Tarnix {

void debugPrintf(const char *format, ...)
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    Os::writeDebugOutput(buffer);
}

void reportError(const char *message, uint32_t line, const char *file)
{
    debugPrintf("Error %s at line %d in file %s\n", message, static_cast<int>(line), file);
}

void abortWithError(const char *message, uint32_t line, const char *file)
{
    reportError(message, line, file);
    std::abort();
}

} // namespace Tarnix
