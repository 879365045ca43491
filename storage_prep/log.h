#pragma once

#include <cstdint>

namespace storage_prep {

// Log code = category * 8 + level.
constexpr uint32_t kLogTraceCategory = 13;
constexpr uint32_t kLogTraceFirstCode = kLogTraceCategory * 8;

// Level names, indexed by code % 8.
extern const char *const kLogLevelNames[8];

using LogSink = void (*)(uint32_t code, int64_t timeSeconds, const char *text, void *context);

// Formats into a 512-byte buffer (longer texts are cut) and writes it to
// standard error unchanged.
void reportError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "Error <message> at line <line> in file <file>", then abort: for broken
// preconditions of callers.
[[noreturn]] void raiseError(const char *message, int line, const char *file);
// The same report for a condition the tool survives.
void reportRaisedError(const char *message, int line, const char *file);

void logMessage(uint32_t code, const char *format, ...) __attribute__((format(printf, 2, 3)));
void logTrace(uint32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A sink already registered keeps its first context.
void addLogSink(LogSink sink, void *context);
void removeLogSink(LogSink sink);

void stderrLogSink(uint32_t code, int64_t timeSeconds, const char *text, void *context);

} // namespace storage_prep
