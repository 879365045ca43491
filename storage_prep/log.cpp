#include "storage_prep/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace storage_prep {

const char *const kLogLevelNames[8] = {"emergency", "alert",  "critical", "error",
                                       "warning",   "notice", "info",     "debug"};

namespace {

constexpr size_t kTextBufferSize = 512;

std::map<LogSink, void *> &sinks()
{
    static std::map<LogSink, void *> registered;
    return registered;
}

bool isTraceCode(uint32_t code)
{
    return code / 8 == kLogTraceCategory;
}

void formatReport(char *buffer, const char *message, int line, const char *file)
{
    std::snprintf(buffer, kTextBufferSize, "Error %s at line %d in file %s\n", message, line, file);
}

void logFormatted(uint32_t code, const char *format, va_list args)
{
    char text[kTextBufferSize];
    std::vsnprintf(text, sizeof text, format, args);
    if (!isTraceCode(code)) {
        const size_t length = std::strlen(text);
        if (length > 0 && length <= kTextBufferSize - 2 && text[length - 1] != '\n') {
            text[length] = '\n';
            text[length + 1] = '\0';
        }
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const auto &[sink, context] : sinks()) {
        sink(code, now, text, context);
    }
}

} // namespace

void reportError(const char *format, ...)
{
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
}

void raiseError(const char *message, int line, const char *file)
{
    reportRaisedError(message, line, file);
    std::fflush(stderr);
    std::abort();
}

void reportRaisedError(const char *message, int line, const char *file)
{
    char text[kTextBufferSize];
    formatReport(text, message, line, file);
    std::fputs(text, stderr);
}

void logMessage(uint32_t code, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logFormatted(code, format, args);
    va_end(args);
}

void logTrace(uint32_t level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logFormatted(kLogTraceFirstCode + level, format, args);
    va_end(args);
}

void addLogSink(LogSink sink, void *context)
{
    sinks().emplace(sink, context);
}

void removeLogSink(LogSink sink)
{
    sinks().erase(sink);
}

void stderrLogSink(uint32_t code, int64_t, const char *text, void *)
{
    if (isTraceCode(code)) {
        if (code % 8 == 0) {
            reportError("TRACE %s", text);
        } else {
            reportError("%s", text);
        }
    } else {
        reportError("Log[%s] %s", kLogLevelNames[code % 8], text);
    }
}

} // namespace storage_prep
