#ifndef CIRROW_CORE_HTTP_CLIENT_H
#define CIRROW_CORE_HTTP_CLIENT_H

#include "core/http_request.h"
#include "core/http_response.h"
#include "core/network.h"
#include "core/timer.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_HTTP_MAX_RESPONSE_HEADERS 20

enum {
    CIRROW_HTTP_CLIENT_UNINITIALISED = 0,
    CIRROW_HTTP_CLIENT_IDLE = 1,
    CIRROW_HTTP_CLIENT_SENDING = 2,
    CIRROW_HTTP_CLIENT_AWAITING_RESPONSE = 3,
    CIRROW_HTTP_CLIENT_DELIVERING = 4,
    CIRROW_HTTP_CLIENT_FAILED = 5
};

enum {
    CIRROW_HTTP_NETWORK_UNINITIALISED = 0,
    CIRROW_HTTP_NETWORK_DISCONNECTED = 1,
    CIRROW_HTTP_NETWORK_CONNECTING = 2,
    CIRROW_HTTP_NETWORK_CONNECTED = 3,
    CIRROW_HTTP_NETWORK_BROKEN = 4,
    CIRROW_HTTP_NETWORK_CLOSING = 5,
    CIRROW_HTTP_NETWORK_RETRY_WAIT = 6
};

typedef struct Cirrow_HTTP_ClientParams {
    char *tx_buffer; /* null: the client allocates and grows its own */
    size_t tx_size;
    char *rx_buffer; /* required */
    size_t rx_size;
    uint16_t retry_count;
    uint32_t retry_base_delay_ms;
    uint32_t send_timeout_ms;
} Cirrow_HTTP_ClientParams;

/* Headers and body point into the receive buffer. */
typedef struct Cirrow_HTTP_Response {
    Cirrow_StringKV *headers;
    uint32_t header_count;
    const char *body;
    size_t body_length;
} Cirrow_HTTP_Response;

/* code: the HTTP status with a response, else a negative response code and no
 * response. Runs inside the pump and may make the next request. */
typedef void (*Cirrow_HTTP_CompletionCallback)(int32_t code, const Cirrow_HTTP_Response *response,
                                               void *user_data);

typedef struct Cirrow_HTTP_Client {
    int32_t client_state;
    int32_t network_state;
    Cirrow_Network *network; /* not owned */
    char *tx_buffer;
    size_t tx_size;
    uint8_t own_tx_buffer;
    size_t request_length;
    int32_t method;
    char *rx_buffer;
    size_t rx_size;
    Cirrow_HTTP_ResponseHandler response_handler;
    uint32_t max_response_headers;
    Cirrow_StringKV response_headers[CIRROW_HTTP_MAX_RESPONSE_HEADERS];
    Cirrow_HTTP_CompletionCallback callback;
    void *user_data;
    uint16_t retry_count;
    uint16_t retries_left;
    uint32_t retry_base_delay_ms;
    Cirrow_Timer retry_timer;
    uint32_t send_timeout_ms;
    size_t bytes_sent;
} Cirrow_HTTP_Client;

int32_t cirrow_http_client_init(Cirrow_HTTP_Client *client, const Cirrow_HTTP_ClientParams *params,
                                Cirrow_Network *network);
int32_t cirrow_http_client_make_request(Cirrow_HTTP_Client *client,
                                        const Cirrow_HTTP_Request *request,
                                        Cirrow_HTTP_CompletionCallback callback, void *user_data);
/* The pump: connects (with retries), sends, reads and delivers within the
 * budget. */
int32_t cirrow_http_client_yield(Cirrow_HTTP_Client *client, uint32_t budget_ms);
int32_t cirrow_http_client_connect(Cirrow_HTTP_Client *client);
int32_t cirrow_http_client_try_connect(Cirrow_HTTP_Client *client);
int32_t cirrow_http_client_send_request(Cirrow_HTTP_Client *client);
int32_t cirrow_http_client_disconnect(Cirrow_HTTP_Client *client);
void cirrow_http_client_destroy(Cirrow_HTTP_Client *client);

int32_t cirrow_http_get_client_state(const Cirrow_HTTP_Client *client);
int32_t cirrow_http_set_client_state(Cirrow_HTTP_Client *client, int32_t expected,
                                     int32_t new_state);
int32_t cirrow_http_get_client_network_state(const Cirrow_HTTP_Client *client);
int32_t cirrow_http_set_client_network_state(Cirrow_HTTP_Client *client, int32_t expected,
                                             int32_t new_state);
int cirrow_http_is_network_state_valid_for_connect(int32_t state);
int cirrow_http_is_client_state_valid_for_request(int32_t state);
int cirrow_http_is_client_connected(const Cirrow_HTTP_Client *client);
int cirrow_http_client_is_send_complete(const Cirrow_HTTP_Client *client);

#ifdef __cplusplus
}
#endif

#endif
