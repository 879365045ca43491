/*
 * Sizes and allocates text buffers, and decides whether a caller's buffer is kept, replaced or
 * refused. Replacing frees the old buffer before allocating, so its contents are not carried over.
 */
#include "core/string_buffer.h"

#include <stdlib.h>

size_t cirrow_alloc_string_buffer(char **out, size_t size, size_t granularity)
{
    if (out == NULL || size == 0) {
        return 0;
    }
    size_t allocated = size;
    if (granularity != 0) {
        /* With a step of 16, a size of 5 gives 16 and a size of 16 gives 32. */
        allocated = granularity * (size / granularity + 1);
    }
    char *buffer = calloc(allocated, 1);
    if (buffer == NULL) {
        return 0;
    }
    *out = buffer;
    return allocated;
}

int cirrow_reuse_or_alloc_string_buffer(char **buffer, size_t *length, size_t needed,
                                        size_t granularity)
{
    if (buffer == NULL || length == NULL) {
        return 1;
    }
    if (*length >= needed && (*buffer != NULL || needed == 0)) {
        return 0;
    }
    if (*length != 0) {
        free(*buffer);
    }
    *buffer = NULL;
    *length = 0;
    size_t allocated = cirrow_alloc_string_buffer(buffer, needed, granularity);
    if (allocated == 0) {
        return 1;
    }
    *length = allocated;
    return 0;
}

int cirrow_buffer_rule_prepare(char **buffer, size_t *length, size_t needed)
{
    if (buffer == NULL || length == NULL) {
        return 1;
    }
    /* *length stays untouched here, so the caller sets it once the text is written. */
    if (*buffer == NULL) {
        *buffer = malloc(needed + 1);
        return *buffer == NULL ? 1 : 0;
    }
    return *length < needed ? 1 : 0;
}
