/*
 * Handles arrays of pointers to key/value records: builds them, sorts and searches them by key,
 * and joins them into a query string. Sorting and copying move pointers alone, so a copied array
 * shares its records with the source. A filled array is released in two steps: the empty step
 * frees the records, then the delete step frees the pointer block, since freeing the block first
 * would lose the records.
 */
#include "core/string_kv.h"

#include "core/string_buffer.h"

#include <stdlib.h>
#include <string.h>

void cirrow_string_kv_reset(Cirrow_StringKV *pair)
{
    if (pair == NULL) {
        return;
    }
    pair->key = NULL;
    pair->key_length = 0;
    pair->value = NULL;
    pair->value_length = 0;
}

/* Points each slot at a record of the caller, so the records must outlive the array and must not
   go through cirrow_string_kv_empty_array, which frees every slot it is given. */
int cirrow_string_kv_init_array(Cirrow_StringKV **pointers, Cirrow_StringKV *records,
                                uint32_t count)
{
    if (pointers == NULL || records == NULL) {
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        pointers[i] = &records[i];
    }
    return 0;
}

int cirrow_string_kv_reset_array(Cirrow_StringKV **pointers, uint32_t count)
{
    if (pointers == NULL) {
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        cirrow_string_kv_reset(pointers[i]);
    }
    return 0;
}

Cirrow_StringKV **cirrow_string_kv_create_array(uint32_t count)
{
    Cirrow_StringKV **pointers = calloc((size_t)count + 1, sizeof(*pointers));
    return pointers;
}

int cirrow_string_kv_fill_array(Cirrow_StringKV **pointers, uint32_t count)
{
    if (pointers == NULL) {
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        pointers[i] = calloc(1, sizeof(Cirrow_StringKV));
        if (pointers[i] == NULL) {
            /* Slot i is null and the later ones are not filled yet, so the count is i and only the
               records made here are freed. */
            cirrow_string_kv_empty_array(pointers, i);
            return 1;
        }
    }
    return 0;
}

void cirrow_string_kv_empty_array(Cirrow_StringKV **pointers, uint32_t count)
{
    if (pointers == NULL) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        free(pointers[i]);
        pointers[i] = NULL;
    }
}

void cirrow_string_kv_delete_array(Cirrow_StringKV **pointers) { free(pointers); }

int cirrow_string_kv_copy_array(Cirrow_StringKV **destination, Cirrow_StringKV *const *source,
                                uint32_t count)
{
    if (destination == NULL || source == NULL) {
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        destination[i] = source[i];
    }
    return 0;
}

int cirrow_string_kv_key_cmp(const Cirrow_StringKV *a, const Cirrow_StringKV *b)
{
    uint32_t shorter = a->key_length < b->key_length ? a->key_length : b->key_length;
    /* A reset pair has a null key of length 0; this test keeps memcmp away from it. */
    if (shorter > 0) {
        int result = memcmp(a->key, b->key, shorter);
        if (result != 0) {
            return result;
        }
    }
    if (a->key_length == b->key_length) {
        return 0;
    }
    return a->key_length < b->key_length ? -1 : 1;
}

static void swap_pairs(Cirrow_StringKV **a, Cirrow_StringKV **b)
{
    Cirrow_StringKV *held = *a;
    *a = *b;
    *b = held;
}

/* Quicksort on the pointers; pairs with equal keys may change their relative order. */
void cirrow_string_kv_sort_array(Cirrow_StringKV **pointers, uint32_t count)
{
    if (pointers == NULL) {
        return;
    }
    /* Recursion on the lower part, iteration on the upper one. */
    while (count > 1) {
        uint32_t last = count - 1;
        swap_pairs(&pointers[count / 2], &pointers[last]);
        const Cirrow_StringKV *pivot = pointers[last];
        uint32_t store = 0;
        /* Slots below store hold keys smaller than the pivot. For b, c, a the middle key c is the
           pivot: the swap above gives b, a, c, both others are smaller, store ends at 2 and c
           stays last. */
        for (uint32_t i = 0; i < last; ++i) {
            if (cirrow_string_kv_key_cmp(pointers[i], pivot) < 0) {
                swap_pairs(&pointers[i], &pointers[store]);
                ++store;
            }
        }
        swap_pairs(&pointers[store], &pointers[last]);
        cirrow_string_kv_sort_array(pointers, store);
        /* The pivot at store is in its final place, so the loop goes on above it; the + 1 also
           makes the range shrink on every pass. */
        pointers += store + 1;
        count -= store + 1;
    }
}

int cirrow_string_kv_find_value(Cirrow_StringKV *const *pointers, uint32_t count, const char *key,
                                Cirrow_StringKV **out_pair)
{
    if (pointers == NULL || key == NULL) {
        return 1;
    }
    size_t key_length = strlen(key);
    for (uint32_t i = 0; i < count; ++i) {
        Cirrow_StringKV *pair = pointers[i];
        if (pair != NULL && pair->key_length == key_length &&
            (key_length == 0 || memcmp(pair->key, key, key_length) == 0)) {
            if (out_pair != NULL) {
                *out_pair = pair;
            }
            return 0;
        }
    }
    return 1;
}

int cirrow_string_kv_array_to_query_string(int flag, Cirrow_StringKV *const *pointers,
                                           uint32_t count, char **buffer, size_t *length)
{
    if (buffer == NULL || length == NULL || (pointers == NULL && count > 0)) {
        return 1;
    }
    /* One '&' fewer than there are pairs. For a=1 and an empty b, flag 0 needs 1 + 3 + 2 = 6 bytes
       (a=1&b=), a non-zero flag 5 (a=1&b). */
    size_t needed = count > 0 ? count - 1 : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pointers[i] == NULL) {
            return 1;
        }
        needed += pointers[i]->key_length + pointers[i]->value_length;
        /* This condition must stay the same as the one in the writing loop, or the text would not
           fit the measured size. */
        if (pointers[i]->value_length > 0 || flag == 0) {
            needed += 1;
        }
    }
    if (cirrow_buffer_rule_prepare(buffer, length, needed) != 0) {
        return 1;
    }
    char *out = *buffer;
    for (uint32_t i = 0; i < count; ++i) {
        const Cirrow_StringKV *pair = pointers[i];
        if (i > 0) {
            *out++ = '&';
        }
        if (pair->key_length > 0) {
            memcpy(out, pair->key, pair->key_length);
            out += pair->key_length;
        }
        if (pair->value_length > 0 || flag == 0) {
            *out++ = '=';
        }
        if (pair->value_length > 0) {
            memcpy(out, pair->value, pair->value_length);
            out += pair->value_length;
        }
    }
    *out = '\0';
    *length = needed;
    return 0;
}
