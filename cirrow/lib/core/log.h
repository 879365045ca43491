#ifndef CIRROW_CORE_LOG_H
#define CIRROW_CORE_LOG_H

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    CIRROW_LOG_LEVEL_NONE = 0,
    CIRROW_LOG_LEVEL_ERROR = 2,
    CIRROW_LOG_LEVEL_WARN = 3,
    CIRROW_LOG_LEVEL_INFO = 4,
    CIRROW_LOG_LEVEL_DEBUG = 5,
    CIRROW_LOG_LEVEL_TRACE = 6
};

/* A sink expands the format with its arguments itself. */
typedef void (*Cirrow_LogCallback)(int32_t level, const char *format, va_list arguments,
                                   void *user_data);

/* A null sink silences the log. */
void cirrow_set_log_callback(Cirrow_LogCallback sink, void *user_data);
/* Messages pass when the level is not 0 and their own level is at most it. */
void cirrow_logging_set_level(int32_t level);
int32_t cirrow_logging_get_level(void);

void cirrow_log(int32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void vcirrow_log(int32_t level, const char *format, va_list arguments)
    __attribute__((format(printf, 2, 0)));
/* The sink gets "%s (%s line %d): %s" filled with level text, file, line and
 * the caller's format, followed by the caller's arguments. */
void cirrow_log_with_line_info(int32_t level, const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void vcirrow_log_with_line_info(int32_t level, const char *file, int line, const char *format,
                                va_list arguments) __attribute__((format(printf, 4, 0)));

/* "ERROR", "WARN", "INFO", "DEBUG", "TRACE" for 2 to 6, else "????". */
const char *level_to_string(int32_t level);
/* Writes the expanded text and a line feed to standard error. */
void cirrow_default_log_callback(int32_t level, const char *format, va_list arguments,
                                 void *user_data);

#define CIRROW_LOG_ERROR(...) cirrow_log_with_line_info(CIRROW_LOG_LEVEL_ERROR, __FILE__, __LINE__, __VA_ARGS__)
#define CIRROW_LOG_WARN(...) cirrow_log_with_line_info(CIRROW_LOG_LEVEL_WARN, __FILE__, __LINE__, __VA_ARGS__)
#define CIRROW_LOG_INFO(...) cirrow_log_with_line_info(CIRROW_LOG_LEVEL_INFO, __FILE__, __LINE__, __VA_ARGS__)
#define CIRROW_LOG_DEBUG(...) cirrow_log_with_line_info(CIRROW_LOG_LEVEL_DEBUG, __FILE__, __LINE__, __VA_ARGS__)
#define CIRROW_LOG_TRACE(...) cirrow_log_with_line_info(CIRROW_LOG_LEVEL_TRACE, __FILE__, __LINE__, __VA_ARGS__)

#ifdef __cplusplus
}
#endif

#endif
