#include "core/http_response.h"

#include "core/response_code.h"

#include <string.h>

const char CIRROW_HTTP_RESPONSE_HEADER_CONNECTION[] = "Connection";
const char CIRROW_HTTP_CONNECTION_CLOSE_TOKEN[] = "close";
const char CIRROW_HTTP_RESPONSE_HEADER_CONTENT_LENGTH[] = "Content-Length";
const char CIRROW_HTTP_RESPONSE_HEADER_DATE[] = "Date";

#define BODY_CHUNK 256

static Cirrow_HTTP_ResponseState *state_of(http_parser *parser) { return parser->data; }

/* Appends bytes at the cursor; 1 refuses them (the parser then fails). */
static int store(Cirrow_HTTP_ResponseState *state, const char *at, size_t length)
{
    if (state->room < length) {
        return 1;
    }
    memcpy(state->cursor, at, length);
    state->cursor += length;
    state->room -= length;
    return 0;
}

static int on_header_field(http_parser *parser, const char *at, size_t length)
{
    Cirrow_HTTP_ResponseState *state = state_of(parser);
    if (state->last_element != CIRROW_HTTP_ELEMENT_HEADER_NAME) {
        if (state->header_count >= state->max_headers) {
            return 1;
        }
        state->current_header = &state->headers[state->header_count++];
        cirrow_string_kv_reset(state->current_header);
        state->current_header->key = state->cursor;
    }
    state->last_element = CIRROW_HTTP_ELEMENT_HEADER_NAME;
    if (store(state, at, length) != 0) {
        return 1;
    }
    state->current_header->key_length += (uint32_t)length;
    return 0;
}

static int on_header_value(http_parser *parser, const char *at, size_t length)
{
    Cirrow_HTTP_ResponseState *state = state_of(parser);
    if (state->current_header == NULL) {
        return 1;
    }
    if (state->last_element != CIRROW_HTTP_ELEMENT_HEADER_VALUE) {
        state->current_header->value = state->cursor;
    }
    state->last_element = CIRROW_HTTP_ELEMENT_HEADER_VALUE;
    if (store(state, at, length) != 0) {
        return 1;
    }
    state->current_header->value_length += (uint32_t)length;
    return 0;
}

static int on_headers_complete(http_parser *parser)
{
    Cirrow_HTTP_ResponseState *state = state_of(parser);
    state->headers_complete = 1;
    state->not_chunked = (parser->flags & F_CHUNKED) == 0;
    state->content_length = (uint32_t)parser->content_length;
    /* A HEAD response announces a length but carries no body. */
    return state->method == HTTP_HEAD ? 1 : 0;
}

static int on_body(http_parser *parser, const char *at, size_t length)
{
    Cirrow_HTTP_ResponseState *state = state_of(parser);
    char *start = state->cursor;
    if (store(state, at, length) != 0) {
        return 1;
    }
    if (state->body == NULL) {
        state->body = start;
    }
    state->last_element = CIRROW_HTTP_ELEMENT_BODY;
    state->body_received += length;
    return 0;
}

static int on_message_complete(http_parser *parser)
{
    state_of(parser)->message_complete = 1;
    return 0;
}

int32_t cirrow_http_response_handler_init(Cirrow_HTTP_ResponseHandler *handler,
                                          Cirrow_HTTP_ResponseHandlerCallback callback,
                                          void *user_data, Cirrow_Network *network, int32_t method,
                                          char *buffer, size_t buffer_size,
                                          Cirrow_StringKV *header_records, uint32_t max_headers)
{
    if (handler == NULL || network == NULL || buffer == NULL || header_records == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    memset(handler, 0, sizeof(*handler));
    handler->network = network;
    handler->silence_limit_s = CIRROW_HTTP_RESPONSE_SILENCE_LIMIT_S;
    cirrow_timer_countdown_secs(&handler->silence_timer, handler->silence_limit_s);
    Cirrow_HTTP_ResponseState *state = &handler->state;
    state->method = method;
    state->buffer = buffer;
    state->cursor = buffer;
    state->room = buffer_size;
    state->headers = header_records;
    state->max_headers = max_headers;
    state->last_element = CIRROW_HTTP_ELEMENT_NONE;
    state->callback = callback;
    state->user_data = user_data;
    http_parser_init(&handler->parser, HTTP_RESPONSE);
    handler->parser.data = state;
    http_parser_settings_init(&handler->settings);
    handler->settings.on_header_field = on_header_field;
    handler->settings.on_header_value = on_header_value;
    handler->settings.on_headers_complete = on_headers_complete;
    handler->settings.on_body = on_body;
    handler->settings.on_message_complete = on_message_complete;
    return CIRROW_SUCCESS;
}

static void finish(Cirrow_HTTP_ResponseHandler *handler, int32_t code)
{
    Cirrow_HTTP_ResponseState *state = &handler->state;
    state->message_complete = 1;
    if (state->callback != NULL) {
        state->callback(code, (int32_t)handler->parser.status_code,
                        (size_t)(state->cursor - state->buffer), state->headers,
                        state->header_count, state->body, state->body_received, state->user_data);
    }
}

/* Tells the parser the input has ended: a body delimited by the end of the
 * connection is complete then. */
static int end_of_input_completes(Cirrow_HTTP_ResponseHandler *handler)
{
    http_parser_execute(&handler->parser, &handler->settings, NULL, 0);
    return handler->state.message_complete && HTTP_PARSER_ERRNO(&handler->parser) == HPE_OK;
}

int32_t cirrow_http_response_handler_yield(Cirrow_HTTP_ResponseHandler *handler,
                                           uint32_t budget_ms)
{
    if (handler == NULL || handler->network == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Cirrow_HTTP_ResponseState *state = &handler->state;
    Cirrow_Network *network = handler->network;
    Cirrow_Timer budget;
    cirrow_timer_countdown_ms(&budget, budget_ms);
    while (!state->message_complete) {
        size_t wanted = 1;
        if (state->headers_complete && state->not_chunked) {
            size_t left = state->content_length > state->body_received
                              ? state->content_length - state->body_received
                              : 1;
            wanted = left < BODY_CHUNK ? left : BODY_CHUNK;
        }
        uint8_t chunk[BODY_CHUNK];
        size_t count = 0;
        int32_t result = network->read(network, chunk, wanted, &count);
        if (result == CIRROW_SSL_NOTHING_TO_READ && count == 0) {
            if (cirrow_timer_has_expired(&handler->silence_timer)) {
                finish(handler, end_of_input_completes(handler) ? CIRROW_SUCCESS
                                                                : CIRROW_SSL_NOTHING_TO_READ);
                break;
            }
            if (cirrow_timer_has_expired(&budget)) {
                break;
            }
            continue;
        }
        /* Bytes that came with a failed read still belong to the response. */
        if (count > 0) {
            size_t parsed = http_parser_execute(&handler->parser, &handler->settings,
                                                (const char *)chunk, count);
            if (HTTP_PARSER_ERRNO(&handler->parser) != HPE_OK || parsed != count) {
                finish(handler, CIRROW_HTTP_MALFORMED_RESPONSE);
                break;
            }
        }
        if (result != CIRROW_SUCCESS) {
            /* A peer that closes after a body without a length has finished it. */
            if (result == CIRROW_SSL_CONNECTION_CLOSED &&
                (state->message_complete || end_of_input_completes(handler))) {
                result = CIRROW_SUCCESS;
            }
            finish(handler, result);
            break;
        }
        cirrow_timer_countdown_secs(&handler->silence_timer, handler->silence_limit_s);
        if (state->message_complete) {
            finish(handler, CIRROW_SUCCESS);
            break;
        }
        if (cirrow_timer_has_expired(&budget)) {
            break;
        }
    }
    return CIRROW_SUCCESS;
}

int cirrow_http_header_name_equals(const char *name, size_t length, const char *expected)
{
    if (name == NULL || expected == NULL || strlen(expected) != length) {
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        unsigned char a = (unsigned char)name[i];
        unsigned char b = (unsigned char)expected[i];
        /* ASCII only: a locale must not change what a header is called. */
        if (a >= 'A' && a <= 'Z') {
            a = (unsigned char)(a - 'A' + 'a');
        }
        if (b >= 'A' && b <= 'Z') {
            b = (unsigned char)(b - 'A' + 'a');
        }
        if (a != b) {
            return 0;
        }
    }
    return 1;
}

const Cirrow_StringKV *cirrow_http_find_header(const Cirrow_StringKV *headers, uint32_t count,
                                               const char *name)
{
    if (headers == NULL) {
        return NULL;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (cirrow_http_header_name_equals(headers[i].key, headers[i].key_length, name)) {
            return &headers[i];
        }
    }
    return NULL;
}
