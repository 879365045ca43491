#ifndef CIRROW_CORE_STRING_BUFFER_H
#define CIRROW_CORE_STRING_BUFFER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Zero-filled buffer of size bytes, or with a granularity of the next multiple
 * above size (a whole step above when size already is one). Returns the size
 * allocated, 0 on failure or for size 0. */
size_t cirrow_alloc_string_buffer(char **out, size_t size, size_t granularity);
/* Keeps *buffer when *length covers needed, else replaces it; 0 or 1. */
int cirrow_reuse_or_alloc_string_buffer(char **buffer, size_t *length, size_t needed,
                                        size_t granularity);

/* The buffer rule's first half, shared by every builder with that rule: a null
 * *buffer gets needed + 1 bytes; a given one must have a capacity (*length) of
 * at least needed. 0 when *buffer can take needed bytes and a NUL. */
int cirrow_buffer_rule_prepare(char **buffer, size_t *length, size_t needed);

#ifdef __cplusplus
}
#endif

#endif
