#ifndef CIRROW_CORE_UTILS_H
#define CIRROW_CORE_UTILS_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int cirrow_snprintf(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int cirrow_vsnprintf(char *buffer, size_t size, const char *format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

/* First occurrence of the needle, or null (also for empty texts). */
const void *cirrow_memmem(const void *haystack, size_t haystack_length, const void *needle,
                          size_t needle_length);
size_t cirrow_strnlen(const char *text, size_t limit);

/* clamp(value, low, high) = max(low, min(value, high)): low wins when low > high. */
int32_t cirrow_max(int32_t a, int32_t b);
int32_t cirrow_min(int32_t a, int32_t b);
int32_t cirrow_clamp(int32_t value, int32_t low, int32_t high);
double cirrow_fmax(double a, double b);
double cirrow_fmin(double a, double b);
double cirrow_fclamp(double value, double low, double high);
uint32_t cirrow_szmax(uint32_t a, uint32_t b);
uint32_t cirrow_szmin(uint32_t a, uint32_t b);
uint32_t cirrow_szclamp(uint32_t value, uint32_t low, uint32_t high);

#ifdef __cplusplus
}
#endif

#endif
