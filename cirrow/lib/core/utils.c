#include "core/utils.h"

#include <stdio.h>
#include <string.h>

int cirrow_snprintf(char *buffer, size_t size, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

int cirrow_vsnprintf(char *buffer, size_t size, const char *format, va_list arguments)
{
    return vsnprintf(buffer, size, format, arguments);
}

const void *cirrow_memmem(const void *haystack, size_t haystack_length, const void *needle,
                          size_t needle_length)
{
    if (haystack == NULL || needle == NULL || haystack_length == 0 || needle_length == 0 ||
        needle_length > haystack_length) {
        return NULL;
    }
    const unsigned char *h = haystack;
    const unsigned char *n = needle;
    if (needle_length == 1) {
        return memchr(h, n[0], haystack_length);
    }
    size_t last = haystack_length - needle_length;
    for (size_t i = 0; i <= last; ++i) {
        if (h[i] == n[0] && memcmp(h + i, n, needle_length) == 0) {
            return h + i;
        }
    }
    return NULL;
}

size_t cirrow_strnlen(const char *text, size_t limit)
{
    if (text == NULL) {
        return 0;
    }
    return strnlen(text, limit);
}

int32_t cirrow_max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t cirrow_min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t cirrow_clamp(int32_t value, int32_t low, int32_t high)
{
    return cirrow_max(low, cirrow_min(value, high));
}

double cirrow_fmax(double a, double b) { return a > b ? a : b; }
double cirrow_fmin(double a, double b) { return a < b ? a : b; }
double cirrow_fclamp(double value, double low, double high)
{
    return cirrow_fmax(low, cirrow_fmin(value, high));
}

uint32_t cirrow_szmax(uint32_t a, uint32_t b) { return a > b ? a : b; }
uint32_t cirrow_szmin(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t cirrow_szclamp(uint32_t value, uint32_t low, uint32_t high)
{
    return cirrow_szmax(low, cirrow_szmin(value, high));
}
