#include "tarnix_core/util/log.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace Tarnix {

namespace {

struct LogState
{
    std::mutex mutex;
    std::map<LogSink, void *> sinks;
};

LogState &logState()
{
    static LogState state;
    return state;
}

} // namespace

void addLogSink(LogSink sink, void *user)
{
    LogState &state = logState();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.sinks[sink] = user;
}

void removeLogSink(LogSink sink)
{
    LogState &state = logState();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.sinks.erase(sink);
}

void logV(uint32_t code, const char *format, va_list arguments)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (code < 104 || code > 111) {
        size_t length = std::strlen(buffer);
        if (length >= 1 && length <= 510 && buffer[length - 1] != '\n') {
            buffer[length] = '\n';
            buffer[length + 1] = '\0';
        }
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    LogState &state = logState();
    std::lock_guard<std::mutex> guard(state.mutex);
    for (const auto &entry : state.sinks)
        entry.first(code, now, buffer, entry.second);
}

void logPrintf(uint32_t code, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logV(code, format, arguments);
    va_end(arguments);
}

void traceLogV(int32_t level, const char *format, va_list arguments)
{
    logV(static_cast<uint32_t>(104 + level), format, arguments);
}

void traceLog(int32_t level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    traceLogV(level, format, arguments);
    va_end(arguments);
}

} // namespace Tarnix

void engineLog(uint32_t area, int32_t level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Tarnix::logV(static_cast<uint32_t>(130 + 8 * area + level), format, arguments);
    va_end(arguments);
}
