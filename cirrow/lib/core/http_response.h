#ifndef CIRROW_CORE_HTTP_RESPONSE_H
#define CIRROW_CORE_HTTP_RESPONSE_H

#include "core/network.h"
#include "core/string_kv.h"
#include "core/timer.h"

#include <http_parser.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const char CIRROW_HTTP_RESPONSE_HEADER_CONNECTION[];
extern const char CIRROW_HTTP_CONNECTION_CLOSE_TOKEN[];
extern const char CIRROW_HTTP_RESPONSE_HEADER_CONTENT_LENGTH[];
extern const char CIRROW_HTTP_RESPONSE_HEADER_DATE[];

#define CIRROW_HTTP_RESPONSE_SILENCE_LIMIT_S 10

/* code 0 when a whole response was parsed; status is the peer's HTTP status;
 * used is the number of buffer bytes the headers and body take. */
typedef void (*Cirrow_HTTP_ResponseHandlerCallback)(int32_t code, int32_t status, size_t used,
                                                    Cirrow_StringKV *headers,
                                                    uint32_t header_count, const char *body,
                                                    size_t body_length, void *user_data);

enum {
    CIRROW_HTTP_ELEMENT_HEADER_NAME = 0,
    CIRROW_HTTP_ELEMENT_HEADER_VALUE = 1,
    CIRROW_HTTP_ELEMENT_BODY = 2,
    CIRROW_HTTP_ELEMENT_NONE = 3
};

typedef struct Cirrow_HTTP_ResponseState {
    int32_t method;
    char *buffer;
    char *cursor;
    size_t room;
    Cirrow_StringKV *headers;
    uint32_t max_headers;
    uint32_t header_count;
    Cirrow_StringKV *current_header;
    int headers_complete;
    const char *body;
    uint32_t content_length;
    size_t body_received;
    int message_complete;
    int last_element;
    int not_chunked;
    Cirrow_HTTP_ResponseHandlerCallback callback;
    void *user_data;
} Cirrow_HTTP_ResponseState;

/* Reads one response into the caller's buffer without copies. Headers are read
 * a byte at a time, so nothing past the response is consumed. */
typedef struct Cirrow_HTTP_ResponseHandler {
    Cirrow_Network *network;
    http_parser parser;
    http_parser_settings settings;
    uint16_t silence_limit_s;
    Cirrow_Timer silence_timer;
    Cirrow_HTTP_ResponseState state;
} Cirrow_HTTP_ResponseHandler;

int32_t cirrow_http_response_handler_init(Cirrow_HTTP_ResponseHandler *handler,
                                          Cirrow_HTTP_ResponseHandlerCallback callback,
                                          void *user_data, Cirrow_Network *network, int32_t method,
                                          char *buffer, size_t buffer_size,
                                          Cirrow_StringKV *header_records, uint32_t max_headers);
/* Reads until the response is complete or the budget is spent; the callback
 * runs once, when the response is complete or has failed. */
int32_t cirrow_http_response_handler_yield(Cirrow_HTTP_ResponseHandler *handler,
                                           uint32_t budget_ms);

/* Header names are case-insensitive in HTTP (values are not): 1 when the
 * name of `length` bytes equals the NUL-terminated `expected`, else 0. */
int cirrow_http_header_name_equals(const char *name, size_t length, const char *expected);
/* The first of `count` headers with that name, or null. */
const Cirrow_StringKV *cirrow_http_find_header(const Cirrow_StringKV *headers, uint32_t count,
                                               const char *name);

#ifdef __cplusplus
}
#endif

#endif
