/*
 * Filters messages by level and passes the accepted ones, format still unexpanded, to one
 * replaceable sink. The variadic functions only wrap their va_list counterparts. Level, sink and
 * user data are plain process-wide variables, so set them before other threads start logging.
 */
#include "core/log.h"

#include "core/utils.h"

#include <stdio.h>
#include <stdlib.h>

/* Starts at NONE, so nothing is logged until a level is set. */
static int32_t log_level = CIRROW_LOG_LEVEL_NONE;
static Cirrow_LogCallback log_sink = cirrow_default_log_callback;
static void *log_user_data = NULL;

void cirrow_set_log_callback(Cirrow_LogCallback sink, void *user_data)
{
    log_sink = sink;
    log_user_data = user_data;
}

void cirrow_logging_set_level(int32_t level) { log_level = level; }

int32_t cirrow_logging_get_level(void) { return log_level; }

/* With the level at WARN (3), ERROR (2) and WARN pass and INFO (4) does not. The test for NONE
   also stops messages whose own level is 0, which the comparison alone would let through. */
static int passes(int32_t level)
{
    return log_sink != NULL && log_level != CIRROW_LOG_LEVEL_NONE && level <= log_level;
}

void vcirrow_log(int32_t level, const char *format, va_list arguments)
{
    if (!passes(level) || format == NULL) {
        return;
    }
    log_sink(level, format, arguments, log_user_data);
}

void cirrow_log(int32_t level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vcirrow_log(level, format, arguments);
    va_end(arguments);
}

void vcirrow_log_with_line_info(int32_t level, const char *file, int line, const char *format,
                                va_list arguments)
{
    if (!passes(level) || format == NULL) {
        return;
    }
    static const char pattern[] = "%s (%s line %d): %s";
    const char *level_text = level_to_string(level);
    const char *file_text = file != NULL ? file : "";
    int needed = cirrow_snprintf(NULL, 0, pattern, level_text, file_text, line, format);
    if (needed < 0) {
        return;
    }
    char *composed = malloc((size_t)needed + 1);
    if (composed == NULL) {
        /* Nothing sensible to report a lost log line to: drop it. */
        return;
    }
    cirrow_snprintf(composed, (size_t)needed + 1, pattern, level_text, file_text, line, format);
    log_sink(level, composed, arguments, log_user_data);
    /* Freed as soon as the sink returns, so a sink must not keep the format pointer. */
    free(composed);
}

void cirrow_log_with_line_info(int32_t level, const char *file, int line, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vcirrow_log_with_line_info(level, file, line, format, arguments);
    va_end(arguments);
}

const char *level_to_string(int32_t level)
{
    switch (level) {
    case CIRROW_LOG_LEVEL_ERROR:
        return "ERROR";
    case CIRROW_LOG_LEVEL_WARN:
        return "WARN";
    case CIRROW_LOG_LEVEL_INFO:
        return "INFO";
    case CIRROW_LOG_LEVEL_DEBUG:
        return "DEBUG";
    case CIRROW_LOG_LEVEL_TRACE:
        return "TRACE";
    default:
        return "????";
    }
}

void cirrow_default_log_callback(int32_t level, const char *format, va_list arguments,
                                 void *user_data)
{
    (void)level;
    (void)user_data;
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
}
