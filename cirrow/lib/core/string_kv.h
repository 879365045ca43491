#ifndef CIRROW_CORE_STRING_KV_H
#define CIRROW_CORE_STRING_KV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A key/value pair of byte strings (not NUL-terminated) that it does not own. */
typedef struct Cirrow_StringKV {
    const char *key;
    uint32_t key_length;
    const char *value;
    uint32_t value_length;
} Cirrow_StringKV;

/* Results: 0 success, 1 failure. Output buffers follow the buffer rule: a null
 * *buffer is allocated (size + 1 for a NUL, caller frees); otherwise *length is
 * its capacity without the NUL and a smaller one fails. On success *length is
 * the number of bytes written. */

void cirrow_string_kv_reset(Cirrow_StringKV *pair);
int cirrow_string_kv_init_array(Cirrow_StringKV **pointers, Cirrow_StringKV *records,
                                uint32_t count);
int cirrow_string_kv_reset_array(Cirrow_StringKV **pointers, uint32_t count);
/* count + 1 pointer slots, the last one null. */
Cirrow_StringKV **cirrow_string_kv_create_array(uint32_t count);
int cirrow_string_kv_fill_array(Cirrow_StringKV **pointers, uint32_t count);
void cirrow_string_kv_empty_array(Cirrow_StringKV **pointers, uint32_t count);
void cirrow_string_kv_delete_array(Cirrow_StringKV **pointers);
int cirrow_string_kv_copy_array(Cirrow_StringKV **destination, Cirrow_StringKV *const *source,
                                uint32_t count);
/* Bytewise over the shorter key; on an equal prefix the shorter sorts first. */
int cirrow_string_kv_key_cmp(const Cirrow_StringKV *a, const Cirrow_StringKV *b);
void cirrow_string_kv_sort_array(Cirrow_StringKV **pointers, uint32_t count);
/* First pair whose key equals the NUL-terminated key exactly. */
int cirrow_string_kv_find_value(Cirrow_StringKV *const *pointers, uint32_t count, const char *key,
                                Cirrow_StringKV **out_pair);
/* key=value joined by "&", unescaped; with a non-zero flag an empty value
 * leaves the key alone. */
int cirrow_string_kv_array_to_query_string(int flag, Cirrow_StringKV *const *pointers,
                                           uint32_t count, char **buffer, size_t *length);

#ifdef __cplusplus
}
#endif

#endif
