#include "core/http_client.h"

#include "core/response_code.h"

#include <stdlib.h>
#include <string.h>

int32_t cirrow_http_client_init(Cirrow_HTTP_Client *client, const Cirrow_HTTP_ClientParams *params,
                                Cirrow_Network *network)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    memset(client, 0, sizeof(*client));
    if (params == NULL || network == NULL || params->rx_buffer == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    client->network = network;
    if (params->tx_buffer != NULL) {
        client->tx_buffer = params->tx_buffer;
        client->tx_size = params->tx_size;
    } else {
        client->own_tx_buffer = 1;
    }
    client->rx_buffer = params->rx_buffer;
    client->rx_size = params->rx_size;
    client->max_response_headers = CIRROW_HTTP_MAX_RESPONSE_HEADERS;
    client->retry_count = params->retry_count;
    client->retries_left = params->retry_count;
    client->retry_base_delay_ms = params->retry_base_delay_ms;
    client->send_timeout_ms = params->send_timeout_ms;
    client->client_state = CIRROW_HTTP_CLIENT_IDLE;
    client->network_state = CIRROW_HTTP_NETWORK_DISCONNECTED;
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_get_client_state(const Cirrow_HTTP_Client *client)
{
    return client != NULL ? client->client_state : CIRROW_ERROR_NULL_ARGUMENT;
}

int32_t cirrow_http_set_client_state(Cirrow_HTTP_Client *client, int32_t expected,
                                     int32_t new_state)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->client_state != expected) {
        return CIRROW_HTTP_CLIENT_STATE_MISMATCH;
    }
    client->client_state = new_state;
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_get_client_network_state(const Cirrow_HTTP_Client *client)
{
    return client != NULL ? client->network_state : CIRROW_ERROR_NULL_ARGUMENT;
}

int32_t cirrow_http_set_client_network_state(Cirrow_HTTP_Client *client, int32_t expected,
                                             int32_t new_state)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->network_state != expected) {
        return CIRROW_HTTP_NETWORK_STATE_MISMATCH;
    }
    client->network_state = new_state;
    return CIRROW_SUCCESS;
}

int cirrow_http_is_network_state_valid_for_connect(int32_t state)
{
    return state == CIRROW_HTTP_NETWORK_DISCONNECTED || state == CIRROW_HTTP_NETWORK_BROKEN ||
           state == CIRROW_HTTP_NETWORK_RETRY_WAIT;
}

int cirrow_http_is_client_state_valid_for_request(int32_t state)
{
    return state == CIRROW_HTTP_CLIENT_IDLE || state == CIRROW_HTTP_CLIENT_DELIVERING;
}

int cirrow_http_is_client_connected(const Cirrow_HTTP_Client *client)
{
    if (client == NULL) {
        return -1;
    }
    return client->network_state == CIRROW_HTTP_NETWORK_CONNECTED ? 1 : 0;
}

int cirrow_http_client_is_send_complete(const Cirrow_HTTP_Client *client)
{
    return client != NULL && client->bytes_sent == client->request_length ? 1 : 0;
}

int32_t cirrow_http_client_make_request(Cirrow_HTTP_Client *client,
                                        const Cirrow_HTTP_Request *request,
                                        Cirrow_HTTP_CompletionCallback callback, void *user_data)
{
    if (client == NULL || request == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (!cirrow_http_is_client_state_valid_for_request(client->client_state)) {
        return CIRROW_HTTP_NOT_READY_FOR_REQUEST;
    }
    client->callback = callback;
    client->user_data = user_data;
    client->method = request->method;
    client->retries_left = client->retry_count;
    client->bytes_sent = 0;
    size_t length = cirrow_http_get_request_length(request);
    if (client->own_tx_buffer && client->tx_size < length + 1) {
        char *grown = realloc(client->tx_buffer, length + 1);
        if (grown == NULL) {
            return CIRROW_HTTP_TX_BUFFER_TOO_SHORT;
        }
        client->tx_buffer = grown;
        client->tx_size = length + 1;
    }
    if (client->tx_buffer == NULL) {
        return CIRROW_HTTP_TX_BUFFER_TOO_SHORT;
    }
    size_t written = 0;
    int32_t result =
        cirrow_http_serialize_request(request, client->tx_buffer, client->tx_size, &written);
    if (result != CIRROW_SUCCESS) {
        return result;
    }
    client->request_length = written;
    client->client_state = CIRROW_HTTP_CLIENT_SENDING;
    return CIRROW_SUCCESS;
}

int32_t cirrow_http_client_disconnect(Cirrow_HTTP_Client *client)
{
    if (client == NULL) {
        return CIRROW_SUCCESS;
    }
    if (client->client_state == CIRROW_HTTP_CLIENT_FAILED) {
        client->client_state = CIRROW_HTTP_CLIENT_IDLE;
    }
    if (client->network_state != CIRROW_HTTP_NETWORK_CONNECTED || client->network == NULL) {
        return CIRROW_SUCCESS;
    }
    int32_t result = client->network->disconnect(client->network);
    if (result == CIRROW_SUCCESS) {
        client->network_state = CIRROW_HTTP_NETWORK_DISCONNECTED;
    }
    return result;
}

void cirrow_http_client_destroy(Cirrow_HTTP_Client *client)
{
    if (client == NULL) {
        return;
    }
    cirrow_http_client_disconnect(client);
    if (client->own_tx_buffer) {
        free(client->tx_buffer);
    }
    memset(client, 0, sizeof(*client));
}

static void apply_transport_error(Cirrow_HTTP_Client *client, int32_t code)
{
    switch (code) {
    case CIRROW_SSL_NOTHING_TO_READ:
    case CIRROW_SSL_READ_TIMEOUT:
    case CIRROW_SSL_WRITE_TIMEOUT:
    /* The rest of a refused response is still in the connection and would be
     * read as the start of the next one. */
    case CIRROW_HTTP_MALFORMED_RESPONSE:
        cirrow_http_client_disconnect(client);
        break;
    case CIRROW_SSL_READ_ERROR:
    case CIRROW_SSL_WRITE_ERROR:
        cirrow_http_set_client_network_state(client, CIRROW_HTTP_NETWORK_CONNECTED,
                                             CIRROW_HTTP_NETWORK_BROKEN);
        break;
    case CIRROW_SSL_CONNECTION_CLOSED:
        client->network->disconnect(client->network);
        cirrow_http_set_client_network_state(client, CIRROW_HTTP_NETWORK_CONNECTED,
                                             CIRROW_HTTP_NETWORK_BROKEN);
        break;
    default:
        break;
    }
}

int32_t cirrow_http_client_connect(Cirrow_HTTP_Client *client)
{
    if (client == NULL || client->network == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->network_state == CIRROW_HTTP_NETWORK_CONNECTED) {
        return CIRROW_NETWORK_ALREADY_CONNECTED;
    }
    Cirrow_Network *network = client->network;
    if (client->network_state != CIRROW_HTTP_NETWORK_CONNECTING) {
        if (!cirrow_http_is_network_state_valid_for_connect(client->network_state)) {
            return CIRROW_HTTP_NOT_READY_TO_CONNECT;
        }
        /* A connection broken by a read or write error is still open below;
         * close it, or the reconnect would find it "already connected". */
        if (network->is_connected(network)) {
            network->disconnect(network);
        }
        client->network_state = CIRROW_HTTP_NETWORK_CONNECTING;
    }
    int32_t result = network->connect(network);
    if (result == CIRROW_SUCCESS) {
        client->network_state = CIRROW_HTTP_NETWORK_CONNECTED;
        return CIRROW_SUCCESS;
    }
    if (result == CIRROW_NETWORK_CONNECTING) {
        return result;
    }
    client->network_state = CIRROW_HTTP_NETWORK_BROKEN;
    return CIRROW_HTTP_CONNECT_FAILED;
}

int32_t cirrow_http_client_try_connect(Cirrow_HTTP_Client *client)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->network_state == CIRROW_HTTP_NETWORK_RETRY_WAIT &&
        !cirrow_timer_has_expired(&client->retry_timer)) {
        return CIRROW_HTTP_CONNECT_RETRY;
    }
    int32_t result = cirrow_http_client_connect(client);
    if (result == CIRROW_SUCCESS || result == CIRROW_NETWORK_ALREADY_CONNECTED) {
        client->retries_left = client->retry_count;
        return result;
    }
    if (result == CIRROW_HTTP_CONNECT_FAILED && client->retries_left > 0) {
        client->network_state = CIRROW_HTTP_NETWORK_RETRY_WAIT;
        uint32_t doublings = (uint32_t)(client->retry_count - client->retries_left);
        uint64_t delay = (uint64_t)client->retry_base_delay_ms << (doublings < 32 ? doublings : 32);
        cirrow_timer_countdown_ms(&client->retry_timer,
                                  delay > UINT32_MAX ? UINT32_MAX : (uint32_t)delay);
        client->retries_left--;
        return CIRROW_HTTP_CONNECT_RETRY;
    }
    return result;
}

static void on_response(int32_t code, int32_t status, size_t used, Cirrow_StringKV *headers,
                        uint32_t header_count, const char *body, size_t body_length,
                        void *user_data)
{
    (void)used;
    Cirrow_HTTP_Client *client = user_data;
    if (code == CIRROW_SUCCESS) {
        for (uint32_t i = 0; i < header_count; ++i) {
            const Cirrow_StringKV *header = &headers[i];
            if (cirrow_http_header_name_equals(header->key, header->key_length,
                                               CIRROW_HTTP_RESPONSE_HEADER_CONNECTION) &&
                header->value_length <= strlen(CIRROW_HTTP_CONNECTION_CLOSE_TOKEN) &&
                (header->value_length == 0 ||
                 memcmp(header->value, CIRROW_HTTP_CONNECTION_CLOSE_TOKEN, header->value_length) ==
                     0)) {
                cirrow_http_set_client_network_state(client, CIRROW_HTTP_NETWORK_CONNECTED,
                                                     CIRROW_HTTP_NETWORK_CLOSING);
            }
        }
        if (client->network_state == CIRROW_HTTP_NETWORK_CLOSING) {
            client->network->disconnect(client->network);
            client->network_state = CIRROW_HTTP_NETWORK_DISCONNECTED;
        } else if (client->network_state == CIRROW_HTTP_NETWORK_CONNECTED &&
                   !client->network->is_connected(client->network)) {
            /* The response ended with the connection: the next request reconnects. */
            client->network_state = CIRROW_HTTP_NETWORK_DISCONNECTED;
        }
    } else {
        apply_transport_error(client, code);
    }
    cirrow_http_set_client_state(client, CIRROW_HTTP_CLIENT_AWAITING_RESPONSE,
                                 CIRROW_HTTP_CLIENT_DELIVERING);
    if (client->callback != NULL) {
        if (code == CIRROW_SUCCESS) {
            Cirrow_HTTP_Response response = {headers, header_count, body, body_length};
            client->callback(status, &response, client->user_data);
        } else {
            client->callback(code, NULL, client->user_data);
        }
    }
    /* Unless the callback has already made the next request. */
    cirrow_http_set_client_state(client, CIRROW_HTTP_CLIENT_DELIVERING, CIRROW_HTTP_CLIENT_IDLE);
}

int32_t cirrow_http_client_send_request(Cirrow_HTTP_Client *client)
{
    if (client == NULL || client->network == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->network_state != CIRROW_HTTP_NETWORK_CONNECTED) {
        return CIRROW_NETWORK_DISCONNECTED;
    }
    if (client->client_state != CIRROW_HTTP_CLIENT_SENDING) {
        return CIRROW_HTTP_CLIENT_STATE_MISMATCH;
    }
    Cirrow_Network *network = client->network;
    Cirrow_Timer timer;
    cirrow_timer_countdown_ms(&timer, client->send_timeout_ms);
    while (client->bytes_sent < client->request_length && !cirrow_timer_has_expired(&timer)) {
        size_t count = 0;
        int32_t result = network->write(network, (const uint8_t *)client->tx_buffer + client->bytes_sent,
                                        client->request_length - client->bytes_sent, &count);
        client->bytes_sent += count;
        if (result == CIRROW_SSL_WRITE_RETRY) {
            return CIRROW_SUCCESS;
        }
        if (result != CIRROW_SUCCESS) {
            apply_transport_error(client, result);
            return result;
        }
    }
    if (client->bytes_sent > client->request_length) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    if (client->bytes_sent == client->request_length) {
        int32_t result = cirrow_http_response_handler_init(
            &client->response_handler, on_response, client, network, client->method,
            client->rx_buffer, client->rx_size, client->response_headers,
            client->max_response_headers);
        client->client_state =
            result == CIRROW_SUCCESS ? CIRROW_HTTP_CLIENT_AWAITING_RESPONSE : CIRROW_HTTP_CLIENT_FAILED;
        return result;
    }
    return CIRROW_SUCCESS;
}

static int is_one_of(int32_t value, const int32_t *allowed, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (allowed[i] == value) {
            return 1;
        }
    }
    return 0;
}

int32_t cirrow_http_client_yield(Cirrow_HTTP_Client *client, uint32_t budget_ms)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    static const int32_t retry_results[] = {CIRROW_SUCCESS, CIRROW_NETWORK_CONNECTING,
                                            CIRROW_HTTP_CONNECT_RETRY,
                                            CIRROW_NETWORK_ALREADY_CONNECTED};
    /* A connection that is still being made retries too when a later step of
     * it fails, not only when its first step does. */
    Cirrow_Timer budget;
    cirrow_timer_countdown_ms(&budget, budget_ms);
    int32_t result = CIRROW_ERROR;
    for (;;) {
        int32_t network_state = client->network_state;
        int32_t client_state = client->client_state;
        if (network_state == CIRROW_HTTP_NETWORK_UNINITIALISED) {
            result = CIRROW_NETWORK_DISCONNECTED;
        } else if (network_state == CIRROW_HTTP_NETWORK_CONNECTING ||
                   network_state == CIRROW_HTTP_NETWORK_RETRY_WAIT ||
                   (client_state == CIRROW_HTTP_CLIENT_SENDING &&
                    network_state != CIRROW_HTTP_NETWORK_CONNECTED)) {
            result = cirrow_http_client_try_connect(client);
            if (!is_one_of(result, retry_results, sizeof(retry_results) / sizeof(retry_results[0]))) {
                result = CIRROW_HTTP_CONNECT_FAILED;
            }
        } else if (client_state == CIRROW_HTTP_CLIENT_AWAITING_RESPONSE) {
            cirrow_http_response_handler_yield(&client->response_handler, budget_ms);
            result = CIRROW_SUCCESS;
        } else if (client_state == CIRROW_HTTP_CLIENT_DELIVERING) {
            result = CIRROW_SUCCESS;
        } else if (client_state == CIRROW_HTTP_CLIENT_SENDING) {
            result = cirrow_http_client_send_request(client);
        } else {
            break;
        }
        if (result == CIRROW_SUCCESS || result == CIRROW_HTTP_CONNECT_RETRY) {
            if (cirrow_timer_has_expired(&budget)) {
                return result;
            }
            continue;
        }
        if (result > 0) {
            return result;
        }
        break;
    }
    if (result < 0) {
        client->client_state = CIRROW_HTTP_CLIENT_FAILED;
        if (client->callback != NULL) {
            client->callback(result, NULL, client->user_data);
        }
    }
    return result;
}
