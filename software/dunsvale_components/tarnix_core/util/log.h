#pragma once

#include <cstdarg>
#include <cstdint>

namespace Tarnix {

// Receives every log line: code (facility * 8 + severity), time in seconds
// since 1970, the text and the user pointer given at registration.
using LogSink = void (*)(uint32_t code, int64_t time, const char *text, void *user);

// Sinks are kept in the order of their function addresses; adding one again
// replaces its user pointer.
void addLogSink(LogSink sink, void *user);
void removeLogSink(LogSink sink);

void logV(uint32_t code, const char *format, va_list arguments);
void logPrintf(uint32_t code, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Trace lines (codes 104-111) carry their own line ends.
void traceLog(int32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void traceLogV(int32_t level, const char *format, va_list arguments);

} // namespace Tarnix

// Engine lines: code 130 + 8 * area + level.
void engineLog(uint32_t area, int32_t level, const char *format, ...) __attribute__((format(printf, 3, 4)));
