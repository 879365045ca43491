#include "core/http_request.h"

#include "core/encoding.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/response_code.h"
#include "core/utils.h"

#include <http_parser.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char CIRROW_HTTP_HEADER_HOST[] = "host";
const char CIRROW_HTTP_HEADER_CONTENT_LENGTH[] = "content-length";
const char CIRROW_HTTP_HEADER_CONTENT_MD5[] = "content-md5";
const char CIRROW_HTTP_HEADER_CONTENT_TYPE[] = "content-type";
const char CIRROW_HTTP_HEADER_AUTHORIZATION[] = "authorization";
const char CIRROW_HTTP_HEADER_ACCEPT_VERSION[] = "accept-version";
const char CIRROW_HTTP_HEADER_RANGE[] = "range";
const char CIRROW_HTTP_ROOT_URI[] = "/";
const char CIRROW_HTTP_STRING[] = "HTTP";
const char CIRROW_HTTP_VERSION[] = "1.1";

static void free_pairs(Cirrow_StringKV **pairs, uint32_t count)
{
    if (pairs != NULL) {
        cirrow_string_kv_empty_array(pairs, count);
        cirrow_string_kv_delete_array(pairs);
    }
}

static Cirrow_StringKV **make_pairs(uint32_t count)
{
    Cirrow_StringKV **pairs = cirrow_string_kv_create_array(count);
    if (pairs != NULL && cirrow_string_kv_fill_array(pairs, count) != 0) {
        cirrow_string_kv_delete_array(pairs);
        return NULL;
    }
    return pairs;
}

void cirrow_http_request_builder_destroy(Cirrow_HTTP_RequestBuilder *builder)
{
    if (builder == NULL) {
        return;
    }
    free_pairs(builder->query_params, builder->max_query_params);
    free_pairs(builder->headers, builder->max_headers);
    free(builder->data_start);
    free(builder->uri);
    free(builder->path);
    memset(builder, 0, sizeof(*builder));
}

int32_t cirrow_http_request_builder_init(Cirrow_HTTP_RequestBuilder *builder,
                                         const Cirrow_HTTP_RequestBuilderParams *params)
{
    if (builder == NULL || params == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    memset(builder, 0, sizeof(*builder));
    builder->max_query_params = params->max_query_params;
    builder->max_headers = params->max_headers;
    builder->query_params = make_pairs(params->max_query_params);
    builder->headers = make_pairs(params->max_headers);
    builder->data_start = calloc(params->data_size > 0 ? params->data_size : 1, 1);
    builder->uri = calloc(CIRROW_HTTP_URI_BUFFER_SIZE, 1);
    builder->path = calloc(CIRROW_HTTP_PATH_BUFFER_SIZE, 1);
    if (builder->query_params == NULL || builder->headers == NULL || builder->data_start == NULL ||
        builder->uri == NULL || builder->path == NULL) {
        cirrow_http_request_builder_destroy(builder);
        return CIRROW_ERROR;
    }
    builder->query_params_end = builder->query_params + params->max_query_params;
    builder->headers_end = builder->headers + params->max_headers;
    builder->data_end = builder->data_start + params->data_size;
    builder->uri_capacity = CIRROW_HTTP_URI_BUFFER_SIZE;
    builder->path_capacity = CIRROW_HTTP_PATH_BUFFER_SIZE;
    builder->method = params->method;
    return cirrow_http_request_builder_reset(builder);
}

int32_t cirrow_http_request_builder_reset(Cirrow_HTTP_RequestBuilder *builder)
{
    if (builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    cirrow_string_kv_reset_array(builder->query_params, builder->max_query_params);
    cirrow_string_kv_reset_array(builder->headers, builder->max_headers);
    builder->query_params_next = builder->query_params;
    builder->headers_next = builder->headers;
    builder->data_cursor = builder->data_start;
    builder->uri_length = 0;
    builder->path_length = 0;
    if (builder->uri != NULL) {
        builder->uri[0] = '\0';
    }
    if (builder->path != NULL) {
        builder->path[0] = '\0';
    }
    builder->payload = NULL;
    builder->payload_length = 0;
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_request_builder_set_method(Cirrow_HTTP_RequestBuilder *builder, int32_t method)
{
    if (builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    builder->method = method;
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_request_builder_set_abs_path(Cirrow_HTTP_RequestBuilder *builder,
                                                 const char *path, size_t length)
{
    if (builder == NULL || path == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length >= builder->path_capacity) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    memcpy(builder->path, path, length);
    builder->path[length] = '\0';
    builder->path_length = length;
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_request_builder_get_abs_path(const Cirrow_HTTP_RequestBuilder *builder,
                                                 const char **path, size_t *length)
{
    if (path == NULL || length == NULL) {
        return CIRROW_ERROR;
    }
    if (builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    *path = builder->path;
    *length = builder->path_length;
    return CIRROW_SUCCESS;
}

static size_t room_left(const Cirrow_HTTP_RequestBuilder *builder)
{
    return (size_t)(builder->data_end - builder->data_cursor);
}

int32_t cirrow_http_request_builder_set_payload(Cirrow_HTTP_RequestBuilder *builder,
                                                const void *bytes, size_t length)
{
    if (builder == NULL || bytes == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (room_left(builder) < length) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    memcpy(builder->data_cursor, bytes, length);
    builder->payload = builder->data_cursor;
    builder->payload_length = length;
    builder->data_cursor += length;
    return CIRROW_SUCCESS;
}

static void fill_pair(Cirrow_StringKV *pair, const char *key, size_t key_length, const char *value,
                      size_t value_length)
{
    pair->key = key;
    pair->key_length = (uint32_t)key_length;
    pair->value = value;
    pair->value_length = (uint32_t)value_length;
}

int32_t cirrow_http_request_builder_add_header(Cirrow_HTTP_RequestBuilder *builder,
                                               const char *name, size_t name_length,
                                               const char *value, size_t value_length)
{
    if (builder == NULL || name == NULL || value == NULL || builder->headers == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (room_left(builder) < name_length + value_length ||
        builder->headers_next >= builder->headers_end || name_length > UINT32_MAX ||
        value_length > UINT32_MAX) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    char *stored_name = builder->data_cursor;
    for (size_t i = 0; i < name_length; ++i) {
        stored_name[i] = (char)tolower((unsigned char)name[i]);
    }
    char *stored_value = stored_name + name_length;
    memcpy(stored_value, value, value_length);
    builder->data_cursor = stored_value + value_length;
    fill_pair(*builder->headers_next++, stored_name, name_length, stored_value, value_length);
    return CIRROW_SUCCESS;
}

/* Stores name and value as given, in the next parameter slot. */
static int32_t add_stored_query_param(Cirrow_HTTP_RequestBuilder *builder, const char *name,
                                      size_t name_length, const char *value, size_t value_length)
{
    if (room_left(builder) < name_length + value_length ||
        builder->query_params_next >= builder->query_params_end) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    char *stored_name = builder->data_cursor;
    memcpy(stored_name, name, name_length);
    char *stored_value = stored_name + name_length;
    memcpy(stored_value, value, value_length);
    builder->data_cursor = stored_value + value_length;
    fill_pair(*builder->query_params_next++, stored_name, name_length, stored_value, value_length);
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_request_builder_add_query_param(Cirrow_HTTP_RequestBuilder *builder,
                                                    const char *name, size_t name_length,
                                                    const char *value, size_t value_length)
{
    if (builder == NULL || name == NULL || value == NULL || builder->query_params == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (builder->query_params_next >= builder->query_params_end) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    char *encoded_name = NULL, *encoded_value = NULL;
    size_t encoded_name_length = 0, encoded_value_length = 0;
    int32_t result = CIRROW_ERROR;
    if (cirrow_url_encode(name, name_length, 1, &encoded_name, &encoded_name_length) == 0 &&
        cirrow_url_encode(value, value_length, 1, &encoded_value, &encoded_value_length) == 0) {
        result = add_stored_query_param(builder, encoded_name, encoded_name_length, encoded_value,
                                        encoded_value_length);
    }
    free(encoded_name);
    free(encoded_value);
    return result;
}

int32_t cirrow_http_request_builder_add_host_header(Cirrow_HTTP_RequestBuilder *builder,
                                                    const char *host, size_t length)
{
    return cirrow_http_request_builder_add_header(builder, CIRROW_HTTP_HEADER_HOST,
                                                  sizeof(CIRROW_HTTP_HEADER_HOST) - 1, host, length);
}

int32_t cirrow_http_request_builder_add_content_length_header(Cirrow_HTTP_RequestBuilder *builder,
                                                              long long length)
{
    char text[20];
    int written = cirrow_snprintf(text, sizeof(text), "%lld", length);
    if (written < 0 || written > 19) {
        return CIRROW_ERROR;
    }
    return cirrow_http_request_builder_add_header(builder, CIRROW_HTTP_HEADER_CONTENT_LENGTH,
                                                  sizeof(CIRROW_HTTP_HEADER_CONTENT_LENGTH) - 1,
                                                  text, (size_t)written);
}

int32_t cirrow_http_request_builder_add_content_md5_header(Cirrow_HTTP_RequestBuilder *builder,
                                                           const void *bytes, size_t length)
{
    if (builder == NULL || (bytes == NULL && length > 0)) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint8_t digest[MD5_DIGEST_LENGTH];
    cirrow_md5(length > 0 ? bytes : "", length, digest);
    char text[25];
    char *encoded = text;
    size_t encoded_length = 24;
    if (cirrow_base64_encode(digest, sizeof(digest), &encoded, &encoded_length) != 0) {
        return CIRROW_ERROR;
    }
    return cirrow_http_request_builder_add_header(builder, CIRROW_HTTP_HEADER_CONTENT_MD5,
                                                  sizeof(CIRROW_HTTP_HEADER_CONTENT_MD5) - 1, text,
                                                  encoded_length);
}

int32_t cirrow_http_request_builder_add_range_header(Cirrow_HTTP_RequestBuilder *builder,
                                                     long long first, long long last)
{
    char text[47];
    int written = cirrow_snprintf(text, sizeof(text), "bytes=%lld-%lld", first, last);
    if (written < 0 || written > 46) {
        return CIRROW_ERROR;
    }
    return cirrow_http_request_builder_add_header(builder, CIRROW_HTTP_HEADER_RANGE,
                                                  sizeof(CIRROW_HTTP_HEADER_RANGE) - 1, text,
                                                  (size_t)written);
}

uint32_t cirrow_http_request_builder_get_header_count(const Cirrow_HTTP_RequestBuilder *builder)
{
    return builder != NULL && builder->headers != NULL
               ? (uint32_t)(builder->headers_next - builder->headers)
               : 0;
}

uint32_t
cirrow_http_request_builder_get_query_param_count(const Cirrow_HTTP_RequestBuilder *builder)
{
    return builder != NULL && builder->query_params != NULL
               ? (uint32_t)(builder->query_params_next - builder->query_params)
               : 0;
}

size_t cirrow_http_request_builder_get_max_request_size(const Cirrow_HTTP_RequestBuilder *builder)
{
    return builder != NULL ? (size_t)(builder->data_end - builder->data_start) : 0;
}

int32_t cirrow_http_request_builder_copy(Cirrow_HTTP_RequestBuilder *destination,
                                         const Cirrow_HTTP_RequestBuilder *source)
{
    if (destination == NULL || source == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    cirrow_http_request_builder_reset(destination);
    int32_t result = CIRROW_SUCCESS;
    uint32_t headers = cirrow_http_request_builder_get_header_count(source);
    for (uint32_t i = 0; i < headers && result == CIRROW_SUCCESS; ++i) {
        const Cirrow_StringKV *pair = source->headers[i];
        result = cirrow_http_request_builder_add_header(destination, pair->key, pair->key_length,
                                                        pair->value, pair->value_length);
    }
    uint32_t params = cirrow_http_request_builder_get_query_param_count(source);
    for (uint32_t i = 0; i < params && result == CIRROW_SUCCESS; ++i) {
        const Cirrow_StringKV *pair = source->query_params[i];
        result = add_stored_query_param(destination, pair->key, pair->key_length, pair->value,
                                        pair->value_length);
    }
    destination->method = source->method;
    if (result == CIRROW_SUCCESS) {
        result = cirrow_http_request_builder_set_abs_path(destination, source->path,
                                                          source->path_length);
    }
    if (result == CIRROW_SUCCESS && source->payload != NULL) {
        result = cirrow_http_request_builder_set_payload(destination, source->payload,
                                                         source->payload_length);
    }
    return result;
}

int32_t cirrow_http_request_builder_get_params(Cirrow_HTTP_RequestBuilder *builder,
                                               Cirrow_HTTP_Request *request)
{
    if (builder == NULL || request == NULL || builder->uri == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint32_t headers = cirrow_http_request_builder_get_header_count(builder);
    uint32_t params = cirrow_http_request_builder_get_query_param_count(builder);
    cirrow_string_kv_sort_array(builder->headers, headers);
    cirrow_string_kv_sort_array(builder->query_params, params);

    /* The URI keeps room for its NUL; a longer one is refused, not cut. */
    if (builder->path_length >= builder->uri_capacity) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    memcpy(builder->uri, builder->path, builder->path_length);
    size_t length = builder->path_length;
    if (params > 0) {
        if (length + 1 >= builder->uri_capacity) {
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        builder->uri[length++] = '?';
        char *query = builder->uri + length;
        size_t query_length = builder->uri_capacity - length - 1;
        if (cirrow_string_kv_array_to_query_string(1, builder->query_params, params, &query,
                                                   &query_length) != 0) {
            builder->uri_length = 0;
            builder->uri[0] = '\0';
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        length += query_length;
    }
    builder->uri[length] = '\0';
    builder->uri_length = length;

    request->method = builder->method;
    request->uri = builder->uri;
    request->uri_length = builder->uri_length;
    request->headers = headers > 0 ? builder->headers : NULL;
    request->header_count = headers;
    request->payload = builder->payload;
    request->payload_length = builder->payload_length;
    return CIRROW_SUCCESS;
}

const char *cirrow_http_method_string(int32_t method)
{
    return http_method_str((enum http_method)method);
}

size_t cirrow_http_get_headers_length(Cirrow_StringKV *const *pairs, uint32_t count)
{
    size_t length = 2;
    for (uint32_t i = 0; pairs != NULL && i < count; ++i) {
        length += (size_t)pairs[i]->key_length + pairs[i]->value_length + 4;
    }
    return length;
}

size_t cirrow_http_get_request_length(const Cirrow_HTTP_Request *request)
{
    if (request == NULL) {
        return 0;
    }
    return strlen(cirrow_http_method_string(request->method)) + 1 + request->uri_length + 1 +
           strlen(CIRROW_HTTP_STRING) + 1 + strlen(CIRROW_HTTP_VERSION) + 2 +
           cirrow_http_get_headers_length(request->headers, request->header_count) +
           request->payload_length;
}

char *cirrow_http_write_header(char *cursor, const Cirrow_StringKV *pair)
{
    memcpy(cursor, pair->key, pair->key_length);
    cursor += pair->key_length;
    *cursor++ = ':';
    *cursor++ = ' ';
    memcpy(cursor, pair->value, pair->value_length);
    cursor += pair->value_length;
    *cursor++ = '\r';
    *cursor++ = '\n';
    return cursor;
}

int32_t cirrow_http_serialize_headers(Cirrow_StringKV *const *pairs, uint32_t count, char *buffer,
                                      size_t size, size_t *out_length)
{
    if (buffer == NULL || out_length == NULL || (pairs == NULL && count > 0)) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    size_t needed = cirrow_http_get_headers_length(pairs, count);
    if (size < needed) {
        return CIRROW_HTTP_TX_BUFFER_TOO_SHORT;
    }
    char *cursor = buffer;
    for (uint32_t i = 0; i < count; ++i) {
        cursor = cirrow_http_write_header(cursor, pairs[i]);
    }
    *cursor++ = '\r';
    *cursor++ = '\n';
    *out_length = (size_t)(cursor - buffer);
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_serialize_request(const Cirrow_HTTP_Request *request, char *buffer,
                                      size_t size, size_t *out_length)
{
    if (request == NULL || buffer == NULL || out_length == NULL || request->uri == NULL ||
        (request->headers == NULL && request->header_count > 0) ||
        (request->payload == NULL && request->payload_length > 0)) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    size_t needed = cirrow_http_get_request_length(request);
    if (size <= needed) {
        return CIRROW_HTTP_TX_BUFFER_TOO_SHORT;
    }
    const char *method = cirrow_http_method_string(request->method);
    size_t method_length = strlen(method);
    char *cursor = buffer;
    memcpy(cursor, method, method_length);
    cursor += method_length;
    *cursor++ = ' ';
    memcpy(cursor, request->uri, request->uri_length);
    cursor += request->uri_length;
    size_t left = size - (size_t)(cursor - buffer);
    int line_end = cirrow_snprintf(cursor, left, " %s/%s\r\n", CIRROW_HTTP_STRING,
                                   CIRROW_HTTP_VERSION);
    if (line_end < 0 || (size_t)line_end >= left) {
        return CIRROW_ERROR;
    }
    cursor += line_end;
    size_t header_length = 0;
    int32_t result = cirrow_http_serialize_headers(request->headers, request->header_count, cursor,
                                                   size - (size_t)(cursor - buffer), &header_length);
    if (result != CIRROW_SUCCESS) {
        return result;
    }
    cursor += header_length;
    if (request->payload_length > 0) {
        memcpy(cursor, request->payload, request->payload_length);
        cursor += request->payload_length;
    }
    *cursor = '\0';
    *out_length = (size_t)(cursor - buffer);
    return CIRROW_SUCCESS;
}

static void fill_text_pair(Cirrow_StringKV *pair, const char *key, const char *value)
{
    if (pair == NULL) {
        return;
    }
    fill_pair(pair, key, strlen(key), value, value != NULL ? strlen(value) : 0);
}

void cirrow_http_get_host_header(Cirrow_StringKV *pair, const char *host)
{
    fill_text_pair(pair, CIRROW_HTTP_HEADER_HOST, host);
}

void cirrow_http_get_accept_version_header(Cirrow_StringKV *pair, const char *version)
{
    fill_text_pair(pair, CIRROW_HTTP_HEADER_ACCEPT_VERSION, version);
}

int32_t cirrow_http_get_content_length_header(Cirrow_StringKV *pair, unsigned long length,
                                              char *buffer, size_t size, size_t *out_length)
{
    if (pair == NULL || buffer == NULL || out_length == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int written = cirrow_snprintf(buffer, size, "%lu", length);
    if (written < 0) {
        return CIRROW_ERROR;
    }
    if ((size_t)written >= size) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    fill_pair(pair, CIRROW_HTTP_HEADER_CONTENT_LENGTH, sizeof(CIRROW_HTTP_HEADER_CONTENT_LENGTH) - 1,
              buffer, (size_t)written);
    *out_length = (size_t)written;
    return CIRROW_SUCCESS;
}
