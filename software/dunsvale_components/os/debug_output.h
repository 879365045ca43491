#pragma once

namespace Os {

// The debugger output: standard error, written at once.
void writeDebugOutput(const char *text);

} // namespace Os
