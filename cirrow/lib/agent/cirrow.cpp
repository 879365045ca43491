#include "agent/cirrow.h"

#include "agent/client.h"

#include "core/log.h"
#include "core/utils.h"

#include <cstdarg>
#include <cstdlib>

namespace {

Cirrow_DebugLogCallback g_debug_log_callback = nullptr;

void debug_log_sink(int32_t level, const char* format, va_list arguments, void* user_data)
{
    if (!g_debug_log_callback)
        return;
    va_list measure;
    va_copy(measure, arguments);
    int length = cirrow_vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        g_debug_log_callback(static_cast<Cirrow::LogLevel>(level), nullptr, user_data);
        return;
    }
    char* text = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
    if (text)
        cirrow_vsnprintf(text, static_cast<size_t>(length) + 1, format, arguments);
    g_debug_log_callback(static_cast<Cirrow::LogLevel>(level), text, user_data);
    std::free(text);
}

} // namespace

Cirrow_ResponseCode_t cirrow_init(const Cirrow_InitParams* params)
{
    return Cirrow::client_init(Cirrow::global_client(), params);
}

Cirrow_ResponseCode_t cirrow_cleanup()
{
    Cirrow::client_cleanup(Cirrow::global_client());
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_provision_device(const char* text, uint32_t length)
{
    return Cirrow::client_provision_device(Cirrow::global_client(), text, length);
}

Cirrow_ResponseCode_t cirrow_logical_device_association()
{
    return Cirrow::client_logical_device_association(Cirrow::global_client());
}

Cirrow_ResponseCode_t cirrow_execute_device_tasks(const std::vector<std::string>& task_ids)
{
    return Cirrow::client_execute_device_tasks(Cirrow::global_client(), task_ids);
}

Cirrow_ResponseCode_t cirrow_yield()
{
    return Cirrow::client_yield(Cirrow::global_client());
}

Cirrow_ResponseCode_t cirrow_set_callbacks(const Cirrow_Callbacks* callbacks, void* user_data)
{
    return Cirrow::client_set_callbacks(Cirrow::global_client(), callbacks, user_data);
}

void cirrow_set_debug_log_callback(Cirrow_DebugLogCallback callback, void* user_data)
{
    g_debug_log_callback = callback;
    cirrow_set_log_callback(debug_log_sink, user_data);
}

Cirrow::LogLevel cirrow_get_log_level()
{
    return static_cast<Cirrow::LogLevel>(cirrow_logging_get_level());
}

void cirrow_set_log_level(Cirrow::LogLevel level)
{
    cirrow_logging_set_level(level);
}
