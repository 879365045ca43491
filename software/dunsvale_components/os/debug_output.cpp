/*
 * Writes text to stderr as given, without adding a line end.
 */
#include "os/debug_output.h"

#include <cstdio>

namespace Os {

void writeDebugOutput(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

} // namespace Os
