#ifndef CIRROW_CORE_HTTP_REQUEST_H
#define CIRROW_CORE_HTTP_REQUEST_H

#include "core/string_kv.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Header names as SigV4 wants them, in lower case. */
extern const char CIRROW_HTTP_HEADER_HOST[];
extern const char CIRROW_HTTP_HEADER_CONTENT_LENGTH[];
extern const char CIRROW_HTTP_HEADER_CONTENT_MD5[];
extern const char CIRROW_HTTP_HEADER_CONTENT_TYPE[];
extern const char CIRROW_HTTP_HEADER_AUTHORIZATION[];
extern const char CIRROW_HTTP_HEADER_ACCEPT_VERSION[];
extern const char CIRROW_HTTP_HEADER_RANGE[];
extern const char CIRROW_HTTP_ROOT_URI[];
extern const char CIRROW_HTTP_STRING[];
extern const char CIRROW_HTTP_VERSION[];

#define CIRROW_HTTP_URI_BUFFER_SIZE 2048
#define CIRROW_HTTP_PATH_BUFFER_SIZE 1024

/* Methods are numbered as http-parser numbers them: 0 DELETE, 1 GET, 2 HEAD,
 * 3 POST, 4 PUT, ... */
typedef struct Cirrow_HTTP_RequestBuilderParams {
    int32_t method;
    uint32_t max_headers;
    uint32_t max_query_params;
    size_t data_size;
} Cirrow_HTTP_RequestBuilderParams;

/* Every name, value and the payload are copies in the builder's data area. */
typedef struct Cirrow_HTTP_RequestBuilder {
    int32_t method;
    char *uri;
    size_t uri_capacity;
    size_t uri_length;
    char *path;
    size_t path_capacity;
    size_t path_length;
    Cirrow_StringKV **query_params;
    Cirrow_StringKV **query_params_end;
    Cirrow_StringKV **query_params_next;
    uint32_t max_query_params;
    Cirrow_StringKV **headers;
    Cirrow_StringKV **headers_end;
    Cirrow_StringKV **headers_next;
    uint32_t max_headers;
    const char *payload;
    size_t payload_length;
    char *data_start;
    char *data_cursor;
    char *data_end;
} Cirrow_HTTP_RequestBuilder;

/* A request as the signer canonicalises and the client serialises it. */
typedef struct Cirrow_HTTP_Request {
    int32_t method;
    const char *uri;
    size_t uri_length;
    Cirrow_StringKV **headers; /* null when there are none */
    uint32_t header_count;
    const char *payload;
    size_t payload_length;
} Cirrow_HTTP_Request;

/* Results are response codes. A failed add leaves the builder unchanged. */
int32_t cirrow_http_request_builder_init(Cirrow_HTTP_RequestBuilder *builder,
                                         const Cirrow_HTTP_RequestBuilderParams *params);
int32_t cirrow_http_request_builder_reset(Cirrow_HTTP_RequestBuilder *builder);
void cirrow_http_request_builder_destroy(Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_http_request_builder_set_method(Cirrow_HTTP_RequestBuilder *builder,
                                               int32_t method);
int32_t cirrow_http_request_builder_set_abs_path(Cirrow_HTTP_RequestBuilder *builder,
                                                 const char *path, size_t length);
int32_t cirrow_http_request_builder_get_abs_path(const Cirrow_HTTP_RequestBuilder *builder,
                                                 const char **path, size_t *length);
int32_t cirrow_http_request_builder_set_payload(Cirrow_HTTP_RequestBuilder *builder,
                                                const void *bytes, size_t length);
/* The name is stored in lower case. */
int32_t cirrow_http_request_builder_add_header(Cirrow_HTTP_RequestBuilder *builder,
                                               const char *name, size_t name_length,
                                               const char *value, size_t value_length);
/* Name and value are stored percent-encoded, slashes included. */
int32_t cirrow_http_request_builder_add_query_param(Cirrow_HTTP_RequestBuilder *builder,
                                                    const char *name, size_t name_length,
                                                    const char *value, size_t value_length);
int32_t cirrow_http_request_builder_add_host_header(Cirrow_HTTP_RequestBuilder *builder,
                                                    const char *host, size_t length);
int32_t cirrow_http_request_builder_add_content_length_header(Cirrow_HTTP_RequestBuilder *builder,
                                                              long long length);
int32_t cirrow_http_request_builder_add_content_md5_header(Cirrow_HTTP_RequestBuilder *builder,
                                                           const void *bytes, size_t length);
int32_t cirrow_http_request_builder_add_range_header(Cirrow_HTTP_RequestBuilder *builder,
                                                     long long first, long long last);
uint32_t cirrow_http_request_builder_get_header_count(const Cirrow_HTTP_RequestBuilder *builder);
uint32_t
cirrow_http_request_builder_get_query_param_count(const Cirrow_HTTP_RequestBuilder *builder);
size_t cirrow_http_request_builder_get_max_request_size(const Cirrow_HTTP_RequestBuilder *builder);
/* Resets the destination and copies the source into it (query texts as stored). */
int32_t cirrow_http_request_builder_copy(Cirrow_HTTP_RequestBuilder *destination,
                                         const Cirrow_HTTP_RequestBuilder *source);
/* Sorts headers and query parameters by name in place, builds the URI (-3
 * when it does not fit its buffer) and describes the request. */
int32_t cirrow_http_request_builder_get_params(Cirrow_HTTP_RequestBuilder *builder,
                                               Cirrow_HTTP_Request *request);
const char *cirrow_http_method_string(int32_t method);

size_t cirrow_http_get_request_length(const Cirrow_HTTP_Request *request);
size_t cirrow_http_get_headers_length(Cirrow_StringKV *const *pairs, uint32_t count);
/* "name: value\r\n" at the cursor; returns the cursor after it. */
char *cirrow_http_write_header(char *cursor, const Cirrow_StringKV *pair);
int32_t cirrow_http_serialize_headers(Cirrow_StringKV *const *pairs, uint32_t count, char *buffer,
                                      size_t size, size_t *out_length);
/* "METHOD URI HTTP/1.1\r\n", headers, empty line, payload and a NUL (not
 * counted); the size must exceed the request length. */
int32_t cirrow_http_serialize_request(const Cirrow_HTTP_Request *request, char *buffer,
                                      size_t size, size_t *out_length);
void cirrow_http_get_host_header(Cirrow_StringKV *pair, const char *host);
void cirrow_http_get_accept_version_header(Cirrow_StringKV *pair, const char *version);
int32_t cirrow_http_get_content_length_header(Cirrow_StringKV *pair, unsigned long length,
                                              char *buffer, size_t size, size_t *out_length);

#ifdef __cplusplus
}
#endif

#endif
