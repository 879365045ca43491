#define JSMN_STATIC
#include <jsmn.h>

#include "core/json.h"
#include "core/utils.h"

#include <math.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>

/* Longest primitive copied out for number conversion: the text after a token
 * need not be NUL-terminated, so sscanf only ever sees a bounded copy. */
#define MAX_NUMBER_TEXT 127
#define MAX_VARIADIC_RECORDS 64

static int spec_kind(int jsmn_kind)
{
    switch (jsmn_kind) {
    case JSMN_OBJECT: return CIRROW_JSON_TOKEN_OBJECT;
    case JSMN_ARRAY: return CIRROW_JSON_TOKEN_ARRAY;
    case JSMN_STRING: return CIRROW_JSON_TOKEN_STRING;
    case JSMN_PRIMITIVE: return CIRROW_JSON_TOKEN_PRIMITIVE;
    default: return 0;
    }
}

static bool token_valid(const Cirrow_JSON_Token *t)
{
    return t && t->start >= 0 && t->end >= t->start;
}

/* Copies a non-negative numeric primitive into buf; false when it is not one. */
static bool number_text(const char *text, const Cirrow_JSON_Token *t, char *buf)
{
    if (!text || !token_valid(t) || (int)t->type != CIRROW_JSON_TOKEN_PRIMITIVE)
        return false;
    size_t n = (size_t)(t->end - t->start);
    if (n == 0 || n > MAX_NUMBER_TEXT || text[t->start] == '-')
        return false;
    memcpy(buf, text + t->start, n);
    buf[n] = '\0';
    return true;
}

#define SCAN_NUMBER(text, token, format, out)                                  \
    do {                                                                       \
        char buf_[MAX_NUMBER_TEXT + 1];                                        \
        if (!(out) || !number_text((text), (token), buf_))                     \
            return CIRROW_JSON_PARSE_ERROR;                                    \
        if (sscanf(buf_, (format), (out)) != 1)                                \
            return CIRROW_JSON_PARSE_ERROR;                                    \
        return CIRROW_SUCCESS;                                                 \
    } while (0)

static void init_record(Cirrow_JSON_Value *v, const char *key, const void *data, uint32_t length,
                        int32_t type, Cirrow_JSON_Callback cb)
{
    if (!v)
        return;
    v->key = key;
    v->data = (void *)data;
    v->data_length = length;
    v->type = type;
    v->callback = cb;
}

static char escape_letter(unsigned char c)
{
    switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
    }
}

/* Length of the bytes once escaped for the inside of JSON quotes. */
static size_t escaped_length(const char *s, size_t n)
{
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        out += escape_letter(c) ? 2 : (c < 0x20 ? 6 : 1);
    }
    return out;
}

static char *write_escaped(char *dst, const char *s, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        char esc = escape_letter(c);
        if (esc) {
            *dst++ = '\\';
            *dst++ = esc;
        } else if (c < 0x20) {
            memcpy(dst, "\\u00", 4);
            dst[4] = hex[c >> 4];
            dst[5] = hex[c & 15];
            dst += 6;
        } else {
            *dst++ = (char)c;
        }
    }
    return dst;
}

/* Appends "key": (escaped) at text[len]; false when it does not fit. */
static bool append_key(char *text, uint32_t size, size_t len, const char *key)
{
    size_t klen = strlen(key);
    size_t need = escaped_length(key, klen) + 3; /* two quotes and the colon */
    if (need + 1 > size - len)
        return false;
    char *p = text + len;
    *p++ = '"';
    p = write_escaped(p, key, klen);
    *p++ = '"';
    *p++ = ':';
    *p = '\0';
    return true;
}

/* Writes a formatted value (with its comma) all or nothing. */
static Cirrow_ResponseCode_t write_formatted(char *pos, uint32_t room, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(pos, room, format, ap);
    va_end(ap);
    if (n < 0 || (uint32_t)n >= room) {
        pos[0] = '\0';
        return CIRROW_JSON_BUFFER_TOO_SHORT;
    }
    return CIRROW_SUCCESS;
}

static Cirrow_ResponseCode_t write_container(char *text, uint32_t size, const char *key,
                                             const Cirrow_JSON_Value *const *ptrs,
                                             const Cirrow_JSON_Value *records, uint32_t count,
                                             bool is_array);

static Cirrow_ResponseCode_t write_member(char *text, uint32_t size, const Cirrow_JSON_Value *record,
                                          bool is_array)
{
    if (!is_array)
        return cirrow_json_write_field(text, size, record);
    if (!record)
        return CIRROW_ERROR_NULL_ARGUMENT;
    size_t len = cirrow_strnlen(text, size);
    return cirrow_json_write_data(record->type, record->data, record->data_length, text + len,
                                  (uint32_t)(size - len));
}

static Cirrow_ResponseCode_t close_container(char *text, uint32_t size, bool wrote_member, char closer)
{
    uint32_t room = 0;
    Cirrow_ResponseCode_t rc = cirrow_json_check_rem_doc_length(text, size, &room);
    if (rc != CIRROW_SUCCESS)
        return rc;
    size_t len = size - room;
    if (wrote_member && len > 0 && text[len - 1] == ',') {
        text[len - 1] = closer;
        text[len] = ',';
        text[len + 1] = '\0';
        return CIRROW_SUCCESS;
    }
    if (room < 3)
        return CIRROW_JSON_BUFFER_TOO_SHORT;
    text[len] = closer;
    text[len + 1] = ',';
    text[len + 2] = '\0';
    return CIRROW_SUCCESS;
}

static Cirrow_ResponseCode_t open_container(char *text, uint32_t size, const char *key, char opener)
{
    uint32_t room = 0;
    Cirrow_ResponseCode_t rc = cirrow_json_check_rem_doc_length(text, size, &room);
    if (rc != CIRROW_SUCCESS)
        return rc;
    size_t start = size - room;
    size_t len = start;
    if (key) {
        if (!append_key(text, size, len, key))
            return CIRROW_JSON_BUFFER_TOO_SHORT;
        len = strlen(text);
    }
    if (size - len < 2) {
        text[start] = '\0';
        return CIRROW_JSON_BUFFER_TOO_SHORT;
    }
    text[len] = opener;
    text[len + 1] = '\0';
    return CIRROW_SUCCESS;
}

static Cirrow_ResponseCode_t write_container(char *text, uint32_t size, const char *key,
                                             const Cirrow_JSON_Value *const *ptrs,
                                             const Cirrow_JSON_Value *records, uint32_t count,
                                             bool is_array)
{
    if (!text || (count > 0 && !ptrs && !records))
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_ResponseCode_t rc = open_container(text, size, key, is_array ? '[' : '{');
    if (rc != CIRROW_SUCCESS)
        return rc;
    for (uint32_t i = 0; i < count; ++i) {
        rc = write_member(text, size, ptrs ? ptrs[i] : &records[i], is_array);
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
    return close_container(text, size, count > 0, is_array ? ']' : '}');
}

void cirrow_json_init_int32(Cirrow_JSON_Value *v, const char *key, int32_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 4, CIRROW_JSON_INT32, cb);
}

void cirrow_json_init_int16(Cirrow_JSON_Value *v, const char *key, int16_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 2, CIRROW_JSON_INT16, cb);
}

void cirrow_json_init_int8(Cirrow_JSON_Value *v, const char *key, int8_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 1, CIRROW_JSON_INT8, cb);
}

void cirrow_json_init_uint32(Cirrow_JSON_Value *v, const char *key, uint32_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 4, CIRROW_JSON_UINT32, cb);
}

void cirrow_json_init_uint16(Cirrow_JSON_Value *v, const char *key, uint16_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 2, CIRROW_JSON_UINT16, cb);
}

void cirrow_json_init_uint8(Cirrow_JSON_Value *v, const char *key, uint8_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 1, CIRROW_JSON_UINT8, cb);
}

void cirrow_json_init_float(Cirrow_JSON_Value *v, const char *key, float *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 4, CIRROW_JSON_FLOAT, cb);
}

void cirrow_json_init_double(Cirrow_JSON_Value *v, const char *key, double *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 8, CIRROW_JSON_DOUBLE, cb);
}

void cirrow_json_init_bool(Cirrow_JSON_Value *v, const char *key, uint8_t *data, Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, 1, CIRROW_JSON_BOOL, cb);
}

void cirrow_json_init_string(Cirrow_JSON_Value *v, const char *key, const char *data, uint32_t length,
                             Cirrow_JSON_Callback cb)
{
    init_record(v, key, data, length, CIRROW_JSON_STRING, cb);
}

void cirrow_json_init_object(Cirrow_JSON_Value *v, const char *key, Cirrow_JSON_Value *records,
                             uint32_t count, Cirrow_JSON_Callback cb)
{
    init_record(v, key, records, count, CIRROW_JSON_OBJECT, cb);
}

void cirrow_json_init_array(Cirrow_JSON_Value *v, const char *key, Cirrow_JSON_Value *records,
                            uint32_t count, Cirrow_JSON_Callback cb)
{
    init_record(v, key, records, count, CIRROW_JSON_ARRAY, cb);
}

void cirrow_json_init_null(Cirrow_JSON_Value *v, const char *key)
{
    init_record(v, key, NULL, 0, CIRROW_JSON_NULL, NULL);
}

Cirrow_ResponseCode_t cirrow_json_parse_document(Cirrow_JSON_ParseCtx_t *ctx, const char *text,
                                                 uint32_t length, int32_t *token_count)
{
    if (!ctx || !text || !ctx->tokens || ctx->num_tokens == 0)
        return CIRROW_ERROR_NULL_ARGUMENT;
    jsmn_init(&ctx->parser);
    int n = jsmn_parse(&ctx->parser, text, length, ctx->tokens, ctx->num_tokens);
    if (n <= 0)
        return CIRROW_JSON_PARSE_ERROR;
    for (int i = 0; i < n; ++i)
        ctx->tokens[i].type = (jsmntype_t)spec_kind(ctx->tokens[i].type);
    if ((int)ctx->tokens[0].type != CIRROW_JSON_TOKEN_OBJECT)
        return CIRROW_JSON_PARSE_ERROR;
    if (token_count)
        *token_count = n;
    return CIRROW_SUCCESS;
}

int cirrow_json_streq(const char *text, const Cirrow_JSON_Token *token, const char *name)
{
    if (!text || !token_valid(token) || !name || (int)token->type != CIRROW_JSON_TOKEN_STRING)
        return 1;
    size_t n = (size_t)(token->end - token->start);
    return (strlen(name) == n && memcmp(text + token->start, name, n) == 0) ? 0 : 1;
}

Cirrow_ResponseCode_t cirrow_json_parse_int32(const char *text, const Cirrow_JSON_Token *token, int32_t *out)
{
    SCAN_NUMBER(text, token, "%i", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_int16(const char *text, const Cirrow_JSON_Token *token, int16_t *out)
{
    SCAN_NUMBER(text, token, "%hi", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_int8(const char *text, const Cirrow_JSON_Token *token, int8_t *out)
{
    SCAN_NUMBER(text, token, "%hhi", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_uint32(const char *text, const Cirrow_JSON_Token *token, uint32_t *out)
{
    SCAN_NUMBER(text, token, "%u", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_uint16(const char *text, const Cirrow_JSON_Token *token, uint16_t *out)
{
    SCAN_NUMBER(text, token, "%hu", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_uint8(const char *text, const Cirrow_JSON_Token *token, uint8_t *out)
{
    SCAN_NUMBER(text, token, "%hhu", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_float(const char *text, const Cirrow_JSON_Token *token, float *out)
{
    SCAN_NUMBER(text, token, "%f", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_double(const char *text, const Cirrow_JSON_Token *token, double *out)
{
    SCAN_NUMBER(text, token, "%lf", out);
}

Cirrow_ResponseCode_t cirrow_json_parse_bool(const char *text, const Cirrow_JSON_Token *token, uint8_t *out)
{
    if (!text || !out || !token_valid(token) || (int)token->type != CIRROW_JSON_TOKEN_PRIMITIVE)
        return CIRROW_JSON_PARSE_ERROR;
    size_t n = (size_t)(token->end - token->start);
    const char *s = text + token->start;
    if (n >= 4 && memcmp(s, "true", 4) == 0) {
        *out = 1;
        return CIRROW_SUCCESS;
    }
    if (n >= 5 && memcmp(s, "false", 5) == 0) {
        *out = 0;
        return CIRROW_SUCCESS;
    }
    return CIRROW_JSON_PARSE_ERROR;
}

Cirrow_ResponseCode_t cirrow_json_parse_string(const char *text, const Cirrow_JSON_Token *token,
                                               const char **out, uint32_t *out_length)
{
    if (!text || !out || !out_length || !token_valid(token) ||
        (int)token->type != CIRROW_JSON_TOKEN_STRING)
        return CIRROW_JSON_PARSE_ERROR;
    *out = text + token->start;
    *out_length = (uint32_t)(token->end - token->start);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_json_parse_value(const char *text, const Cirrow_JSON_Token *token,
                                              Cirrow_JSON_Value *record)
{
    if (!text || !token || !record)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (record->type >= CIRROW_JSON_INT32 && record->type <= CIRROW_JSON_BOOL && !record->data)
        return CIRROW_ERROR_NULL_ARGUMENT;
    switch (record->type) {
    case CIRROW_JSON_INT32: return cirrow_json_parse_int32(text, token, (int32_t *)record->data);
    case CIRROW_JSON_INT16: return cirrow_json_parse_int16(text, token, (int16_t *)record->data);
    case CIRROW_JSON_INT8: return cirrow_json_parse_int8(text, token, (int8_t *)record->data);
    case CIRROW_JSON_UINT32: return cirrow_json_parse_uint32(text, token, (uint32_t *)record->data);
    case CIRROW_JSON_UINT16: return cirrow_json_parse_uint16(text, token, (uint16_t *)record->data);
    case CIRROW_JSON_UINT8: return cirrow_json_parse_uint8(text, token, (uint8_t *)record->data);
    case CIRROW_JSON_FLOAT: return cirrow_json_parse_float(text, token, (float *)record->data);
    case CIRROW_JSON_DOUBLE: return cirrow_json_parse_double(text, token, (double *)record->data);
    case CIRROW_JSON_BOOL: return cirrow_json_parse_bool(text, token, (uint8_t *)record->data);
    case CIRROW_JSON_STRING: {
        const char *s = NULL;
        uint32_t n = 0;
        Cirrow_ResponseCode_t rc = cirrow_json_parse_string(text, token, &s, &n);
        if (rc != CIRROW_SUCCESS)
            return rc;
        record->data = (void *)s;
        record->data_length = n;
        return CIRROW_SUCCESS;
    }
    default: return CIRROW_JSON_PARSE_ERROR;
    }
}

Cirrow_ResponseCode_t cirrow_json_parse_string_kv(Cirrow_JSON_ParseCtx_t *ctx, const char *text,
                                                  int32_t token_count, Cirrow_StringKV **pairs,
                                                  uint32_t max_pairs, uint32_t *out_count)
{
    if (!ctx || !ctx->tokens || !text || !pairs || !out_count)
        return CIRROW_ERROR_NULL_ARGUMENT;
    uint32_t n = 0;
    Cirrow_ResponseCode_t rc = CIRROW_SUCCESS;
    for (int32_t i = 1; i + 1 < token_count && n < max_pairs; i += 2) {
        const char *key = NULL, *value = NULL;
        uint32_t klen = 0, vlen = 0;
        if (cirrow_json_parse_string(text, &ctx->tokens[i], &key, &klen) != CIRROW_SUCCESS ||
            cirrow_json_parse_string(text, &ctx->tokens[i + 1], &value, &vlen) != CIRROW_SUCCESS) {
            rc = CIRROW_JSON_PARSE_ERROR;
            break;
        }
        if (!pairs[n]) {
            rc = CIRROW_ERROR_NULL_ARGUMENT;
            break;
        }
        pairs[n]->key = key;
        pairs[n]->key_length = klen;
        pairs[n]->value = value;
        pairs[n]->value_length = vlen;
        ++n;
    }
    *out_count = n;
    return rc;
}

Cirrow_ResponseCode_t cirrow_json_extract_data_from_document(Cirrow_JSON_ParseCtx_t *ctx, const char *text,
                                                             int32_t token_count, Cirrow_JSON_Value *record,
                                                             uint32_t *out_length, uint32_t *out_offset)
{
    if (!ctx || !ctx->tokens || !text || !record || !record->key || !out_length || !out_offset)
        return CIRROW_ERROR_NULL_ARGUMENT;
    bool found = false;
    for (int32_t i = 1; i + 1 < token_count; ++i) {
        if (cirrow_json_streq(text, &ctx->tokens[i], record->key) != 0)
            continue;
        found = true;
        const Cirrow_JSON_Token *value = &ctx->tokens[i + 1];
        if (!token_valid(value))
            continue;
        bool qualifies;
        if (record->type == CIRROW_JSON_OBJECT)
            qualifies = (int)value->type == CIRROW_JSON_TOKEN_OBJECT;
        else if (record->type == CIRROW_JSON_ARRAY)
            qualifies = (int)value->type == CIRROW_JSON_TOKEN_ARRAY;
        else
            qualifies = cirrow_json_parse_value(text, value, record) == CIRROW_SUCCESS;
        if (qualifies) {
            *out_length = (uint32_t)(value->end - value->start);
            *out_offset = (uint32_t)value->start;
            return CIRROW_SUCCESS;
        }
    }
    return found ? CIRROW_JSON_PARSE_ERROR : CIRROW_JSON_KEY_NOT_FOUND;
}

Cirrow_ResponseCode_t cirrow_json_check_rem_doc_length(const char *text, uint32_t size, uint32_t *room)
{
    if (!text || !room)
        return CIRROW_ERROR_NULL_ARGUMENT;
    *room = (uint32_t)(size - cirrow_strnlen(text, size));
    return *room < 2 ? CIRROW_JSON_WRITE_ERROR : CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_json_write_object(char *text, uint32_t size, const char *key,
                                               const Cirrow_JSON_Value *records, uint32_t count)
{
    return write_container(text, size, key, NULL, records, count, false);
}

Cirrow_ResponseCode_t cirrow_json_write_array(char *text, uint32_t size, const char *key,
                                              const Cirrow_JSON_Value *records, uint32_t count)
{
    return write_container(text, size, key, NULL, records, count, true);
}

Cirrow_ResponseCode_t cirrow_json_write_field(char *text, uint32_t size, const Cirrow_JSON_Value *record)
{
    if (!text || !record || !record->key)
        return CIRROW_ERROR_NULL_ARGUMENT;
    uint32_t room = 0;
    Cirrow_ResponseCode_t rc = cirrow_json_check_rem_doc_length(text, size, &room);
    if (rc != CIRROW_SUCCESS)
        return rc;
    size_t start = size - room;
    if (!append_key(text, size, start, record->key))
        return CIRROW_JSON_BUFFER_TOO_SHORT;
    size_t len = strlen(text);
    rc = cirrow_json_write_data(record->type, record->data, record->data_length, text + len,
                                (uint32_t)(size - len));
    if (rc != CIRROW_SUCCESS)
        text[start] = '\0';
    return rc;
}

Cirrow_ResponseCode_t cirrow_json_write_data(int32_t type, const void *data, uint32_t length, char *position,
                                             uint32_t room)
{
    if (!position || (type >= CIRROW_JSON_INT32 && type <= CIRROW_JSON_STRING && !data))
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (room == 0)
        return CIRROW_JSON_WRITE_ERROR;
    switch (type) {
    case CIRROW_JSON_INT32: return write_formatted(position, room, "%i,", (int)*(const int32_t *)data);
    case CIRROW_JSON_INT16: return write_formatted(position, room, "%i,", (int)*(const int16_t *)data);
    case CIRROW_JSON_INT8: return write_formatted(position, room, "%i,", (int)*(const int8_t *)data);
    case CIRROW_JSON_UINT32: return write_formatted(position, room, "%u,", (unsigned)*(const uint32_t *)data);
    case CIRROW_JSON_UINT16: return write_formatted(position, room, "%u,", (unsigned)*(const uint16_t *)data);
    case CIRROW_JSON_UINT8: return write_formatted(position, room, "%u,", (unsigned)*(const uint8_t *)data);
    case CIRROW_JSON_FLOAT:
    case CIRROW_JSON_DOUBLE: {
        double v = type == CIRROW_JSON_FLOAT ? (double)*(const float *)data : *(const double *)data;
        /* JSON has no spelling for NaN or infinity; null keeps the document valid. */
        if (!isfinite(v))
            return write_formatted(position, room, "null,");
        return write_formatted(position, room, "%f,", v);
    }
    case CIRROW_JSON_BOOL:
        return write_formatted(position, room, "%s,", *(const uint8_t *)data ? "true" : "false");
    case CIRROW_JSON_STRING: {
        const char *s = (const char *)data;
        size_t need = escaped_length(s, length) + 3; /* quotes and comma */
        if (need + 1 > room) {
            position[0] = '\0';
            return CIRROW_JSON_BUFFER_TOO_SHORT;
        }
        char *p = position;
        *p++ = '"';
        p = write_escaped(p, s, length);
        *p++ = '"';
        *p++ = ',';
        *p = '\0';
        return CIRROW_SUCCESS;
    }
    case CIRROW_JSON_OBJECT:
    case CIRROW_JSON_ARRAY: {
        position[0] = '\0';
        Cirrow_ResponseCode_t rc = write_container(position, room, NULL, NULL, (const Cirrow_JSON_Value *)data,
                                                   length, type == CIRROW_JSON_ARRAY);
        if (rc != CIRROW_SUCCESS)
            position[0] = '\0';
        return rc;
    }
    case CIRROW_JSON_NULL: return write_formatted(position, room, "null,");
    default: return CIRROW_JSON_INVALID_TYPE;
    }
}

Cirrow_ResponseCode_t cirrow_json_add_object_with_props(char *text, uint32_t size, const char *key,
                                                        uint32_t count, const Cirrow_JSON_Value *const *records)
{
    if (count > 0 && !records)
        return CIRROW_ERROR_NULL_ARGUMENT;
    for (uint32_t i = 0; i < count; ++i)
        if (!records[i])
            return CIRROW_ERROR_NULL_ARGUMENT;
    return write_container(text, size, key, records, NULL, count, false);
}

Cirrow_ResponseCode_t cirrow_json_write_object_variadic(char *text, uint32_t size, const char *key,
                                                        uint32_t count, ...)
{
    if (count > MAX_VARIADIC_RECORDS)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    const Cirrow_JSON_Value *ptrs[MAX_VARIADIC_RECORDS];
    va_list ap;
    va_start(ap, count);
    for (uint32_t i = 0; i < count; ++i)
        ptrs[i] = va_arg(ap, const Cirrow_JSON_Value *);
    va_end(ap);
    return cirrow_json_add_object_with_props(text, size, key, count, ptrs);
}

Cirrow_ResponseCode_t cirrow_json_append_object_props(char *text, uint32_t size, const Cirrow_JSON_Value *records,
                                                      uint32_t count)
{
    if (count == 0)
        return CIRROW_SUCCESS;
    if (!text || !records)
        return CIRROW_ERROR_NULL_ARGUMENT;
    size_t end = cirrow_strnlen(text, size);
    if (end == size)
        return CIRROW_JSON_WRITE_ERROR;
    if (end > 0 && text[end - 1] == ',')
        --end;
    if (end < 2 || text[end - 1] != '}')
        return CIRROW_JSON_WRITE_ERROR;
    size_t brace = end - 1;
    /* Reopen: the members so far regain their trailing comma, as while writing. */
    if (text[brace - 1] != '{') {
        text[brace] = ',';
        text[brace + 1] = '\0';
    } else {
        text[brace] = '\0';
    }
    for (uint32_t i = 0; i < count; ++i) {
        Cirrow_ResponseCode_t rc = cirrow_json_write_field(text, size, &records[i]);
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
    return close_container(text, size, true, '}');
}
