#include "core/cognito_client.h"

#include <string.h>

#include "core/cacerts.h"
#include "core/http_date.h"
#include "core/http_response.h"

#define CONNECT_TIMEOUT_MS 2000
#define READ_TIMEOUT_MS 2000
#define WRITE_TIMEOUT_MS 2000
#define RETRY_COUNT 3
#define RETRY_BASE_DELAY_MS 1000
#define SEND_TIMEOUT_MS 5000
#define YIELD_BUDGET_MS 100
#define HTTP_OK 200

/* What the two clients share: transport, HTTP client and header storage. */
typedef struct {
    Cirrow_Network *tls;
    Cirrow_TLS_ConnectParams *tls_params;
    Cirrow_HTTP_Client *http;
} Transport;

static int32_t transport_init(Transport t, const char *host, char *tx_buffer, size_t tx_size, char *rx_buffer,
                              size_t rx_size)
{
    t.tls_params->host = host;
    t.tls_params->port = 443;
    t.tls_params->connect_timeout_ms = CONNECT_TIMEOUT_MS;
    t.tls_params->read_timeout_ms = READ_TIMEOUT_MS;
    t.tls_params->write_timeout_ms = WRITE_TIMEOUT_MS;
    t.tls_params->root_certificates = cacerts;
    if (cirrow_tls_init(t.tls, t.tls_params) != 0)
        return CIRROW_SSL_INIT_ERROR;
    Cirrow_HTTP_ClientParams params = {tx_buffer,   tx_size,         rx_buffer, rx_size, RETRY_COUNT,
                                       RETRY_BASE_DELAY_MS, SEND_TIMEOUT_MS};
    int32_t rc = cirrow_http_client_init(t.http, &params, t.tls);
    if (rc != CIRROW_SUCCESS)
        cirrow_tls_destroy(t.tls);
    return rc;
}

/* Every Cognito answer carries the service's clock; take it as the offset. */
static void sync_clock(const Cirrow_HTTP_Response *response)
{
    if (response == NULL)
        return;
    const Cirrow_StringKV *h =
        cirrow_http_find_header(response->headers, response->header_count, CIRROW_HTTP_RESPONSE_HEADER_DATE);
    struct tm server;
    if (h != NULL && parse_http_date(&server, h->value, h->value_length) == 0)
        cirrow_sync_time_offset_with_server_date(&server);
}

/* Delivers every answer that carries no record: failures and statuses other
 * than 200. 1 when the callback ran (or there is none), 0 when the caller
 * parses the body. */
static int answered_without_record(int32_t code, const Cirrow_HTTP_Response *response,
                                   Cirrow_Cognito_Callback callback, int32_t kind, void *user_data)
{
    if (callback == NULL)
        return 1;
    if (code >= 0 && response != NULL)
        sync_clock(response);
    if (code == HTTP_OK && response != NULL)
        return 0;
    callback(code, kind, NULL, user_data);
    return 1;
}

static void idp_completion(int32_t code, const Cirrow_HTTP_Response *response, void *user_data)
{
    Cirrow_CognitoIdp_Client *client = user_data;
    if (answered_without_record(code, response, client->callback, client->kind, client->user_data))
        return;
    if (client->kind != CIRROW_COGNITO_IDP_INITIATE_AUTH && client->kind != CIRROW_COGNITO_IDP_RESPOND_TO_AUTH_CHALLENGE) {
        client->callback(CIRROW_ERROR, client->kind, NULL, client->user_data);
        return;
    }
    int32_t rc = cirrow_cognito_idp_parse_auth_response(response->body, response->body_length, &client->response);
    client->callback(rc == CIRROW_SUCCESS ? HTTP_OK : rc, client->kind, &client->response, client->user_data);
}

static void identity_completion(int32_t code, const Cirrow_HTTP_Response *response, void *user_data)
{
    Cirrow_CognitoIdentity_Client *client = user_data;
    if (answered_without_record(code, response, client->callback, client->kind, client->user_data))
        return;
    int32_t rc;
    if (client->kind == CIRROW_COGNITO_IDENTITY_GET_ID)
        rc = cirrow_cognito_identity_parse_get_id_response(response->body, response->body_length, &client->result);
    else if (client->kind == CIRROW_COGNITO_IDENTITY_GET_CREDENTIALS)
        rc = cirrow_cognito_identity_parse_get_credentials_for_identity_response(response->body,
                                                                                 response->body_length, &client->result);
    else {
        client->callback(CIRROW_ERROR, client->kind, NULL, client->user_data);
        return;
    }
    client->callback(rc == CIRROW_SUCCESS ? HTTP_OK : rc, client->kind, &client->result, client->user_data);
}

int32_t cirrow_cognito_idp_client_init(Cirrow_CognitoIdp_Client *client, char *tx_buffer, size_t tx_size,
                                       char *rx_buffer, size_t rx_size)
{
    if (client == NULL || tx_buffer == NULL || rx_buffer == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client->kind = CIRROW_COGNITO_IDP_NONE;
    client->callback = NULL;
    client->user_data = NULL;
    client->body_size = sizeof client->body;
    Transport t = {&client->tls, &client->tls_params, &client->http};
    return transport_init(t, CIRROW_COGNITO_IDP_HOST, tx_buffer, tx_size, rx_buffer, rx_size);
}

int32_t cirrow_cognito_identity_client_init(Cirrow_CognitoIdentity_Client *client, char *tx_buffer, size_t tx_size,
                                            char *rx_buffer, size_t rx_size)
{
    if (client == NULL || tx_buffer == NULL || rx_buffer == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    client->kind = CIRROW_COGNITO_IDENTITY_NONE;
    client->callback = NULL;
    client->user_data = NULL;
    client->body_size = sizeof client->body;
    Transport t = {&client->tls, &client->tls_params, &client->http};
    return transport_init(t, CIRROW_COGNITO_IDENTITY_HOST, tx_buffer, tx_size, rx_buffer, rx_size);
}

int32_t cirrow_cognito_idp_client_disconnect(Cirrow_CognitoIdp_Client *client)
{
    return client == NULL ? CIRROW_ERROR_NULL_ARGUMENT : cirrow_http_client_disconnect(&client->http);
}

int32_t cirrow_cognito_identity_client_disconnect(Cirrow_CognitoIdentity_Client *client)
{
    return client == NULL ? CIRROW_ERROR_NULL_ARGUMENT : cirrow_http_client_disconnect(&client->http);
}

void cirrow_cognito_idp_client_destroy(Cirrow_CognitoIdp_Client *client)
{
    if (client == NULL)
        return;
    cirrow_http_client_destroy(&client->http);
    cirrow_tls_destroy(&client->tls);
}

void cirrow_cognito_identity_client_destroy(Cirrow_CognitoIdentity_Client *client)
{
    if (client == NULL)
        return;
    cirrow_http_client_destroy(&client->http);
    cirrow_tls_destroy(&client->tls);
}

int32_t cirrow_cognito_idp_client_yield(Cirrow_CognitoIdp_Client *client)
{
    if (client == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    cirrow_http_client_yield(&client->http, YIELD_BUDGET_MS);
    return CIRROW_SUCCESS;
}

int32_t cirrow_cognito_identity_client_yield(Cirrow_CognitoIdentity_Client *client)
{
    if (client == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    cirrow_http_client_yield(&client->http, YIELD_BUDGET_MS);
    return CIRROW_SUCCESS;
}

/* Hands a built request to the HTTP client with the kind and callback. */
static int32_t submit(Cirrow_HTTP_Client *http, const Cirrow_HTTP_Request *request, int32_t *kind_slot, int32_t kind,
                      Cirrow_Cognito_Callback *callback_slot, Cirrow_Cognito_Callback callback, void **user_slot,
                      void *user_data, Cirrow_HTTP_CompletionCallback completion, void *client)
{
    *kind_slot = kind;
    *callback_slot = callback;
    *user_slot = user_data;
    return cirrow_http_client_make_request(http, request, completion, client);
}

int32_t cirrow_cognito_idp_client_initiate_auth(Cirrow_CognitoIdp_Client *client,
                                                const Cirrow_CognitoIdp_InitiateAuthParams *params,
                                                Cirrow_Cognito_Callback callback, void *user_data)
{
    if (client == NULL || params == NULL || callback == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (cirrow_string_kv_init_array(client->headers, client->header_records, CIRROW_COGNITO_REQUEST_HEADERS) != 0)
        return CIRROW_ERROR;
    Cirrow_HTTP_Request request;
    int32_t rc = cirrow_cognito_idp_initiate_auth_request(params, &request, client->headers,
                                                          CIRROW_COGNITO_REQUEST_HEADERS, client->body,
                                                          client->body_size);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return submit(&client->http, &request, &client->kind, CIRROW_COGNITO_IDP_INITIATE_AUTH, &client->callback,
                  callback, &client->user_data, user_data, idp_completion, client);
}

int32_t cirrow_cognito_idp_client_respond_to_auth_challenge(
    Cirrow_CognitoIdp_Client *client, const Cirrow_CognitoIdp_RespondToAuthChallengeParams *params,
    Cirrow_Cognito_Callback callback, void *user_data)
{
    if (client == NULL || params == NULL || callback == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (cirrow_string_kv_init_array(client->headers, client->header_records, CIRROW_COGNITO_REQUEST_HEADERS) != 0)
        return CIRROW_ERROR;
    Cirrow_HTTP_Request request;
    int32_t rc = cirrow_cognito_idp_respond_to_auth_challenge_request(params, &request, client->headers,
                                                                      CIRROW_COGNITO_REQUEST_HEADERS, client->body,
                                                                      client->body_size);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return submit(&client->http, &request, &client->kind, CIRROW_COGNITO_IDP_RESPOND_TO_AUTH_CHALLENGE,
                  &client->callback, callback, &client->user_data, user_data, idp_completion, client);
}

static int32_t identity_request(Cirrow_CognitoIdentity_Client *client, const Cirrow_CognitoIdentity_Params *params,
                                Cirrow_Cognito_Callback callback, void *user_data, int32_t kind)
{
    if (client == NULL || params == NULL || callback == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (cirrow_string_kv_init_array(client->headers, client->header_records, CIRROW_COGNITO_REQUEST_HEADERS) != 0)
        return CIRROW_ERROR;
    Cirrow_HTTP_Request request;
    int32_t rc = kind == CIRROW_COGNITO_IDENTITY_GET_ID
                     ? cirrow_cognito_identity_get_id_request(params, &request, client->headers,
                                                              CIRROW_COGNITO_REQUEST_HEADERS, client->body,
                                                              client->body_size)
                     : cirrow_cognito_identity_get_credentials_for_identity_request(
                           params, &request, client->headers, CIRROW_COGNITO_REQUEST_HEADERS, client->body,
                           client->body_size);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return submit(&client->http, &request, &client->kind, kind, &client->callback, callback, &client->user_data,
                  user_data, identity_completion, client);
}

int32_t cirrow_cognito_identity_client_get_id(Cirrow_CognitoIdentity_Client *client,
                                              const Cirrow_CognitoIdentity_Params *params,
                                              Cirrow_Cognito_Callback callback, void *user_data)
{
    return identity_request(client, params, callback, user_data, CIRROW_COGNITO_IDENTITY_GET_ID);
}

int32_t cirrow_cognito_identity_client_get_credentials_for_identity(Cirrow_CognitoIdentity_Client *client,
                                                                    const Cirrow_CognitoIdentity_Params *params,
                                                                    Cirrow_Cognito_Callback callback,
                                                                    void *user_data)
{
    return identity_request(client, params, callback, user_data, CIRROW_COGNITO_IDENTITY_GET_CREDENTIALS);
}
