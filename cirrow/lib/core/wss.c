#include "core/wss.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wslay/wslay.h>

#include "core/aws_error.h"
#include "core/cacerts.h"
#include "core/encoding.h"
#include "core/fifo.h"
#include "core/http_date.h"
#include "core/http_response.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/response_code.h"
#include "core/sigv4.h"
#include "core/timer.h"

#define SEED_LENGTH 64
#define KEY_BYTES 16
#define ACCEPT_INPUT_SIZE 64
#define HANDSHAKE_BUDGET_MS 100
#define HTTP_METHOD_GET 1
#define SERVICE "iotdata"
#define PATH "/mqtt"
#define EXPIRES "86400"
#define MAX_FRAME_HEADER 14
#define SEND_CHUNK 4096

typedef struct {
    Cirrow_WSS_ConnectParams params;
    Cirrow_TLS_ConnectParams tls_params;
    Cirrow_Network tls;
    int32_t connected;
    int32_t read_mode;
    /* Set while a bounded read runs: its waits end at the deadline. */
    int32_t bounded;
    Cirrow_Timer deadline;
    wslay_frame_context_ptr frame;
    struct wslay_frame_callbacks *callbacks;
    struct wslay_frame_iocb rx_frame;
    struct wslay_frame_iocb tx_frame;
    Cirrow_Fifo ring;
    uint8_t ring_storage[CIRROW_WSS_RING_SIZE];
    int32_t last_code;
    /* A frame header held back to leave in one write with its payload. */
    uint8_t pending[MAX_FRAME_HEADER];
    size_t pending_length;
    uint8_t send_buffer[MAX_FRAME_HEADER + SEND_CHUNK];
} WssState;

/* One source for keys and masks, shared by the one transport the library serves at a time. */
static Cirrow_RNG *random_source;

static WssState *state_of(Cirrow_Network *network)
{
    return network ? (WssState *)network->state : NULL;
}

static int ensure_random_source(void)
{
    if (random_source != NULL)
        return 0;
    uint8_t seed[SEED_LENGTH];
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    ssize_t n = read(fd, seed, sizeof seed);
    close(fd);
    if (n != (ssize_t)sizeof seed)
        return 1;
    random_source = cirrow_rng_create();
    if (random_source == NULL)
        return 1;
    if (cirrow_rng_seed(random_source, seed, sizeof seed) != 0) {
        cirrow_rng_free(random_source);
        random_source = NULL;
        return 1;
    }
    return 0;
}

/* The frame layer hands over a frame's header and its payload separately.
 * Written apart, the payload would wait on the peer's delayed acknowledgement
 * of the header (small-segment coalescing in TCP), so the header is held back
 * and leaves in one write with the start of the payload. */
static ssize_t send_callback(const uint8_t *data, size_t length, int flags, void *user_data)
{
    WssState *s = state_of((Cirrow_Network *)user_data);
    if ((flags & WSLAY_MSG_MORE) && s->pending_length == 0 && length <= MAX_FRAME_HEADER) {
        memcpy(s->pending, data, length);
        s->pending_length = length;
        s->last_code = CIRROW_SUCCESS;
        return (ssize_t)length;
    }
    const uint8_t *out = data;
    size_t out_length = length;
    size_t held = s->pending_length;
    if (held > 0) {
        size_t take = length < SEND_CHUNK ? length : SEND_CHUNK;
        memcpy(s->send_buffer, s->pending, held);
        memcpy(s->send_buffer + held, data, take);
        out = s->send_buffer;
        out_length = held + take;
    }
    size_t written = 0;
    s->last_code = s->tls.write(&s->tls, out, out_length, &written);
    if (s->last_code != CIRROW_SUCCESS && s->last_code != CIRROW_SSL_WRITE_RETRY)
        return -1;
    if (written < held) {
        /* Part of the held header is still to go; the payload waits for it. */
        memmove(s->pending, s->pending + written, held - written);
        s->pending_length = held - written;
        if (s->last_code == CIRROW_SUCCESS)
            s->last_code = CIRROW_SSL_WRITE_RETRY;
        return -1;
    }
    s->pending_length = 0;
    written -= held;
    return written > 0 ? (ssize_t)written : -1;
}

static ssize_t recv_callback(uint8_t *buffer, size_t length, int flags, void *user_data)
{
    (void)flags;
    WssState *s = state_of((Cirrow_Network *)user_data);
    size_t got = 0;
    if (!s->read_mode) {
        s->last_code = s->tls.fast_read(&s->tls, buffer, length, &got);
        return s->last_code == CIRROW_SUCCESS && got > 0 ? (ssize_t)got : -1;
    }
    /* The frame layer asks for as much as its buffer holds. Waiting for all of
     * it would stall every frame for the whole read time-out, so only the
     * first byte is waited for and the rest is whatever has already arrived. */
    if (s->bounded)
        s->last_code = s->tls.read_within(&s->tls, buffer, 1, &got,
                                          (uint32_t)cirrow_timer_remaining_ms(&s->deadline));
    else
        s->last_code = s->tls.read(&s->tls, buffer, 1, &got);
    if (s->last_code != CIRROW_SUCCESS || got == 0)
        return -1;
    if (length > 1) {
        /* Bytes in hand are delivered; a failure here shows on the next read. */
        size_t more = 0;
        s->tls.fast_read(&s->tls, buffer + 1, length - 1, &more);
        got += more;
    }
    return (ssize_t)got;
}

static int genmask_callback(uint8_t *buffer, size_t length, void *user_data)
{
    (void)user_data;
    return random_source != NULL && cirrow_rng_bytes(random_source, buffer, length) == 0 ? 0 : -1;
}

static int32_t map_frame_result(const WssState *s, ssize_t n)
{
    if (n >= 1)
        return s->last_code;
    if (n == WSLAY_ERR_WANT_READ || n == WSLAY_ERR_WANT_WRITE)
        return s->last_code != CIRROW_SUCCESS ? s->last_code : CIRROW_ERROR;
    if (n == WSLAY_ERR_INVALID_ARGUMENT || n == WSLAY_ERR_INVALID_CALLBACK)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    return CIRROW_ERROR;
}

int32_t cirrow_wss_init(Cirrow_Network *network, const Cirrow_WSS_ConnectParams *params)
{
    if (network == NULL || params == NULL)
        return 1;
    if (ensure_random_source() != 0)
        return 1;
    WssState *s = calloc(1, sizeof *s);
    if (s == NULL)
        return 1;
    s->params = *params;
    s->tls_params.host = params->host;
    s->tls_params.port = params->port;
    s->tls_params.connect_timeout_ms = params->connect_timeout_ms;
    s->tls_params.read_timeout_ms = params->read_timeout_ms;
    s->tls_params.write_timeout_ms = params->write_timeout_ms;
    s->tls_params.root_certificates = cacerts;
    s->read_mode = 1;
    cirrow_fifo_init(&s->ring, s->ring_storage, CIRROW_WSS_RING_SIZE);
    s->callbacks = calloc(1, sizeof *s->callbacks);
    if (s->callbacks == NULL || cirrow_tls_init(&s->tls, &s->tls_params) != 0) {
        free(s->callbacks);
        free(s);
        return 1;
    }
    s->callbacks->send_callback = send_callback;
    s->callbacks->recv_callback = recv_callback;
    s->callbacks->genmask_callback = genmask_callback;
    network->connect = cirrow_wss_connect;
    network->disconnect = cirrow_wss_disconnect;
    network->destroy = cirrow_wss_destroy;
    network->read = cirrow_wss_read;
    network->fast_read = cirrow_wss_fast_read;
    network->read_within = cirrow_wss_read_within;
    network->write = cirrow_wss_write;
    network->is_connected = cirrow_wss_is_connected;
    network->is_phy_layer_connected = cirrow_wss_is_phy_layer_connected;
    network->state = s;
    return 0;
}

/* The presigned query of GET /mqtt for the AWS IoT data service. */
static int32_t presigned_query(const WssState *s, char *query, size_t capacity)
{
    const Cirrow_WSS_ConnectParams *p = &s->params;
    char *amz = NULL, *stamp = NULL, *akid = NULL, *scope = NULL, *credential = NULL, *canonical = NULL;
    char *headers = NULL, *request = NULL, *to_sign = NULL, *signature = NULL, *token = NULL, *suffix = NULL;
    size_t amz_n = 0, stamp_n = 0, akid_n = 0, scope_n = 0, credential_n = 0, canonical_n = 0;
    size_t request_n = 0, to_sign_n = 0, signature_n = 0, token_n = 0, suffix_n = 0;
    int32_t rc = CIRROW_ERROR;
    size_t host_length = p->host ? strlen(p->host) : 0;
    headers = p->host ? malloc(host_length + 7) : NULL;
    if (headers != NULL)
        snprintf(headers, host_length + 7, "host:%s\n", p->host);
    if (headers != NULL && p->access_key_id != NULL && p->secret_access_key != NULL && p->region != NULL &&
        cirrow_sigv4_get_dates(&amz, &amz_n, &stamp, &stamp_n, cirrow_get_global_time_offset()) == 0 &&
        cirrow_url_encode(p->access_key_id, strlen(p->access_key_id), 1, &akid, &akid_n) == 0 &&
        cirrow_sigv4_create_credential_scope(akid, stamp, p->region, SERVICE, &scope, &scope_n, &credential,
                                             &credential_n) == 0 &&
        cirrow_sigv4_create_canonical_query_string_presigned(NULL, 0, credential, amz, EXPIRES, "host", &canonical,
                                                             &canonical_n) == 0 &&
        cirrow_sigv4_create_canonical_request("GET", PATH, canonical, headers, "host", 1, NULL, &request,
                                              &request_n) == 0 &&
        cirrow_sigv4_create_string_to_sign(amz, scope, request, &to_sign, &to_sign_n) == 0 &&
        cirrow_sigv4_create_signature(to_sign, p->secret_access_key, stamp, p->region, SERVICE, &signature,
                                      &signature_n) == 0 &&
        (p->session_token == NULL ||
         cirrow_url_encode(p->session_token, strlen(p->session_token), 1, &token, &token_n) == 0) &&
        cirrow_sigv4_create_canonical_query_signing(signature, signature_n, token, &suffix, &suffix_n) == 0 &&
        canonical_n + suffix_n < capacity) {
        memcpy(query, canonical, canonical_n);
        memcpy(query + canonical_n, suffix, suffix_n);
        query[canonical_n + suffix_n] = '\0';
        rc = CIRROW_SUCCESS;
    }
    free(amz);
    free(stamp);
    free(akid);
    free(scope);
    free(credential);
    free(canonical);
    free(headers);
    free(request);
    free(to_sign);
    free(signature);
    free(token);
    free(suffix);
    return rc;
}

typedef struct {
    int done;
    int32_t code;
    int32_t status;
    Cirrow_StringKV *headers;
    uint32_t header_count;
    const char *body;
    size_t body_length;
} HandshakeResponse;

static void response_callback(int32_t code, int32_t status, size_t used, Cirrow_StringKV *headers,
                              uint32_t header_count, const char *body, size_t body_length, void *user_data)
{
    (void)used;
    HandshakeResponse *r = user_data;
    r->done = 1;
    r->code = code;
    r->status = status;
    r->headers = headers;
    r->header_count = header_count;
    r->body = body;
    r->body_length = body_length;
}

static const Cirrow_StringKV *find_header(const HandshakeResponse *r, const char *name)
{
    return cirrow_http_find_header(r->headers, r->header_count, name);
}

static int32_t check_accept(const HandshakeResponse *r, const char *key)
{
    const Cirrow_StringKV *accept = find_header(r, "sec-websocket-accept");
    if (accept == NULL)
        return CIRROW_WEBSOCKET_HANDSHAKE_ERROR;
    char joined[ACCEPT_INPUT_SIZE];
    int n = snprintf(joined, sizeof joined, "%s%s", key, CIRROW_WSS_GUID);
    if (n < 0)
        return CIRROW_WEBSOCKET_HANDSHAKE_ERROR;
    if ((size_t)n >= sizeof joined)
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    uint8_t digest[20];
    cirrow_sha1(joined, (size_t)n, digest);
    char expected[29];
    char *out = expected;
    size_t out_n = sizeof expected - 1;
    if (cirrow_base64_encode(digest, sizeof digest, &out, &out_n) != 0)
        return CIRROW_WEBSOCKET_HANDSHAKE_ERROR;
    if (accept->value_length != out_n || memcmp(accept->value, expected, out_n) != 0)
        return CIRROW_WEBSOCKET_ACCEPT_KEY_MISMATCH;
    return CIRROW_SUCCESS;
}

/* A clock-skew answer with a date resynchronises the clock: 1 then, else 0. */
static int resync_on_skew(const HandshakeResponse *r)
{
    Cirrow_AWS_Error error;
    if (r->body == NULL ||
        (aws_error_from_json(&error, r->body, r->body_length) != CIRROW_SUCCESS &&
         aws_error_from_xml(&error, r->body, r->body_length) != CIRROW_SUCCESS) ||
        !aws_error_is_clock_skew(&error))
        return 0;
    const Cirrow_StringKV *date = find_header(r, "date");
    struct tm server;
    if (date == NULL || parse_http_date(&server, date->value, date->value_length) != 0)
        return 0;
    cirrow_sync_time_offset_with_server_date(&server);
    return 1;
}

static int32_t send_all(WssState *s, const char *data, size_t length)
{
    size_t sent = 0;
    while (sent < length) {
        size_t n = 0;
        int32_t rc = s->tls.write(&s->tls, (const uint8_t *)data + sent, length - sent, &n);
        sent += n;
        if (rc != CIRROW_SUCCESS && rc != CIRROW_SSL_WRITE_RETRY)
            return rc;
    }
    return CIRROW_SUCCESS;
}

static int32_t handshake(Cirrow_Network *network)
{
    WssState *s = state_of(network);
    uint8_t key_bytes[KEY_BYTES];
    if (cirrow_rng_bytes(random_source, key_bytes, sizeof key_bytes) != 0)
        return CIRROW_ERROR;
    char key[25];
    char *key_out = key;
    size_t key_n = sizeof key - 1;
    if (cirrow_base64_encode(key_bytes, sizeof key_bytes, &key_out, &key_n) != 0)
        return CIRROW_ERROR;
    /* The service's clock correction is trusted once per connect: a second
     * skew answer means something else is wrong. */
    int resynced = 0;
    for (;;) {
        char query[CIRROW_WSS_MAX_QUERY_LENGTH + 1];
        if (presigned_query(s, query, sizeof query) != CIRROW_SUCCESS)
            return CIRROW_ERROR;
        char buffer[CIRROW_WSS_REQUEST_BUFFER_SIZE];
        int n = snprintf(buffer, sizeof buffer,
                         "%s %s?%s %s\r\nHost: %s\r\nConnection: %s\r\nUpgrade: %s\r\nSec-WebSocket-Version: %s\r\n"
                         "sec-websocket-key: %s\r\nSec-WebSocket-Protocol: %s\r\n\r\n",
                         "GET", PATH, query, "HTTP/1.1", s->params.host, "Upgrade", "WebSocket", "13", key,
                         CIRROW_WSS_SUBPROTOCOL);
        if (n < 0)
            return CIRROW_ERROR;
        if ((size_t)n >= sizeof buffer)
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        int32_t rc = send_all(s, buffer, (size_t)n);
        if (rc != CIRROW_SUCCESS)
            return rc;

        Cirrow_HTTP_ResponseHandler handler;
        Cirrow_StringKV headers[CIRROW_WSS_MAX_RESPONSE_HEADERS];
        HandshakeResponse response;
        memset(&response, 0, sizeof response);
        rc = cirrow_http_response_handler_init(&handler, response_callback, &response, &s->tls, HTTP_METHOD_GET,
                                               buffer, sizeof buffer, headers, CIRROW_WSS_MAX_RESPONSE_HEADERS);
        if (rc != CIRROW_SUCCESS)
            return rc;
        while (!response.done) {
            rc = cirrow_http_response_handler_yield(&handler, HANDSHAKE_BUDGET_MS);
            if (rc != CIRROW_SUCCESS)
                return rc;
        }
        if (response.code != CIRROW_SUCCESS)
            return response.code;
        switch (response.status) {
        case 101: return check_accept(&response, key);
        case 401: return CIRROW_ERROR_NOT_AUTHORIZED;
        case 403:
            if (resynced || !resync_on_skew(&response))
                return CIRROW_ERROR_NOT_AUTHORIZED;
            resynced = 1;
            break;
        default: return CIRROW_WEBSOCKET_HANDSHAKE_ERROR;
        }
    }
}

int32_t cirrow_wss_connect(Cirrow_Network *network)
{
    WssState *s = state_of(network);
    if (s == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    int32_t rc;
    do {
        rc = s->tls.connect(&s->tls);
    } while (rc == CIRROW_NETWORK_CONNECTING);
    if (rc != CIRROW_SUCCESS)
        return rc;
    rc = handshake(network);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (wslay_frame_context_init(&s->frame, s->callbacks, network) != 0) {
        s->frame = NULL;
        return CIRROW_ERROR;
    }
    s->connected = 1;
    s->pending_length = 0;
    cirrow_fifo_reset(&s->ring);
    return CIRROW_SUCCESS;
}

int32_t cirrow_wss_disconnect(Cirrow_Network *network)
{
    WssState *s = state_of(network);
    if (s == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    int32_t rc = s->tls.disconnect(&s->tls);
    s->connected = 0;
    s->pending_length = 0;
    cirrow_fifo_reset(&s->ring);
    if (s->frame != NULL) {
        wslay_frame_context_free(s->frame);
        s->frame = NULL;
    }
    return rc;
}

void cirrow_wss_destroy(Cirrow_Network *network)
{
    WssState *s = state_of(network);
    if (s == NULL)
        return;
    cirrow_wss_disconnect(network);
    s->tls.destroy(&s->tls);
    free(s->callbacks);
    free(s);
    network->state = NULL;
    cirrow_rng_free(random_source);
    random_source = NULL;
}

int32_t cirrow_wss_reset(Cirrow_Network *network)
{
    if (network == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    memset(network, 0, sizeof *network);
    return CIRROW_SUCCESS;
}

static int32_t send_pong(WssState *s)
{
    struct wslay_frame_iocb *f = &s->tx_frame;
    memset(f, 0, sizeof *f);
    f->fin = 1;
    f->opcode = WSLAY_PONG;
    f->mask = 1;
    return wslay_frame_send(s->frame, f) < 0 ? CIRROW_ERROR : CIRROW_SUCCESS;
}

static int32_t frame_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count, int read_mode)
{
    WssState *s = state_of(network);
    if (count != NULL)
        *count = 0;
    if (s == NULL || buffer == NULL || count == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    /* The ring holds one byte less than its size; more can never be satisfied. */
    if (length >= CIRROW_WSS_RING_SIZE)
        return CIRROW_ERROR;
    while (s->connected && s->frame != NULL) {
        if ((size_t)cirrow_fifo_count(&s->ring) >= length) {
            *count = cirrow_fifo_read(&s->ring, buffer, length);
            return CIRROW_SUCCESS;
        }
        s->read_mode = read_mode;
        s->last_code = CIRROW_SUCCESS;
        struct wslay_frame_iocb *f = &s->rx_frame;
        memset(f, 0, sizeof *f);
        ssize_t n = wslay_frame_recv(s->frame, f);
        s->read_mode = 1;
        if (n < 0) {
            int32_t rc = map_frame_result(s, n);
            if (rc != CIRROW_SSL_NOTHING_TO_READ && rc != CIRROW_SSL_READ_TIMEOUT && rc != CIRROW_SSL_READ_ERROR &&
                rc != CIRROW_SSL_CONNECTION_CLOSED)
                cirrow_fifo_reset(&s->ring);
            return rc;
        }
        if (f->rsv != 0 || f->mask) {
            cirrow_fifo_reset(&s->ring);
            return CIRROW_ERROR;
        }
        switch (f->opcode) {
        case WSLAY_CONNECTION_CLOSE:
            cirrow_fifo_reset(&s->ring);
            return CIRROW_ERROR;
        case WSLAY_PING:
            if (send_pong(s) != CIRROW_SUCCESS)
                return CIRROW_ERROR;
            break;
        case WSLAY_PONG: break;
        default:
            if (f->data_length > 0 &&
                cirrow_fifo_write(&s->ring, f->data, f->data_length) != f->data_length)
                return CIRROW_ERROR;
            break;
        }
    }
    return CIRROW_ERROR;
}

int32_t cirrow_wss_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count)
{
    return frame_read(network, buffer, length, count, 1);
}

int32_t cirrow_wss_fast_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count)
{
    return frame_read(network, buffer, length, count, 0);
}

int32_t cirrow_wss_read_within(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count,
                               uint32_t timeout_ms)
{
    WssState *s = state_of(network);
    if (s == NULL)
        return frame_read(network, buffer, length, count, 1);
    uint32_t limit = s->params.read_timeout_ms;
    s->bounded = 1;
    cirrow_timer_countdown_ms(&s->deadline, timeout_ms < limit ? timeout_ms : limit);
    int32_t result = frame_read(network, buffer, length, count, 1);
    s->bounded = 0;
    return result;
}

int32_t cirrow_wss_write(Cirrow_Network *network, const uint8_t *data, size_t length, size_t *count)
{
    WssState *s = state_of(network);
    if (count != NULL)
        *count = 0;
    if (s == NULL || data == NULL || count == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (!s->connected || s->frame == NULL)
        return CIRROW_SSL_CONNECTION_NOT_OPEN;
    struct wslay_frame_iocb *f = &s->tx_frame;
    memset(f, 0, sizeof *f);
    f->fin = 1;
    f->opcode = WSLAY_BINARY_FRAME;
    f->mask = 1;
    f->payload_length = length;
    f->data = data;
    f->data_length = length;
    s->last_code = CIRROW_SUCCESS;
    ssize_t n = wslay_frame_send(s->frame, f);
    int32_t rc = map_frame_result(s, n);
    if (n > 0)
        *count = (size_t)n;
    return rc == CIRROW_SSL_WRITE_RETRY ? CIRROW_SUCCESS : rc;
}

int cirrow_wss_is_connected(Cirrow_Network *network)
{
    WssState *s = state_of(network);
    return s != NULL && s->connected;
}

int cirrow_wss_is_phy_layer_connected(Cirrow_Network *network)
{
    (void)network;
    return 1;
}
