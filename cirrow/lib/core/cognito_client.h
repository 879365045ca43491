#ifndef CIRROW_CORE_COGNITO_CLIENT_H
#define CIRROW_CORE_COGNITO_CLIENT_H

/* The two Cognito HTTPS clients, one request at a time, driven by yields. The
 * callback gets the HTTP status (200 with the parsed record) or a negative
 * code; every answer with a "Date" header resynchronises the clock offset. */

#include <stddef.h>
#include <stdint.h>

#include "core/cognito.h"
#include "core/http_client.h"
#include "core/network.h"
#include "core/platform/OpenSSL/tls.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_COGNITO_IDP_BODY_SIZE 131072
#define CIRROW_COGNITO_IDENTITY_BODY_SIZE 2048
#define CIRROW_COGNITO_REQUEST_HEADERS 4

enum { CIRROW_COGNITO_IDP_NONE = 0, CIRROW_COGNITO_IDP_INITIATE_AUTH = 1, CIRROW_COGNITO_IDP_RESPOND_TO_AUTH_CHALLENGE = 2 };
enum { CIRROW_COGNITO_IDENTITY_NONE = 0, CIRROW_COGNITO_IDENTITY_GET_ID = 1, CIRROW_COGNITO_IDENTITY_GET_CREDENTIALS = 2 };

/* record: a Cirrow_CognitoIdp_Response or a Cirrow_CognitoIdentity_Result
 * after a 200 answer, else null. */
typedef void (*Cirrow_Cognito_Callback)(int32_t code, int32_t kind, const void *record, void *user_data);

typedef struct Cirrow_CognitoIdp_Client {
    Cirrow_Network tls;
    Cirrow_TLS_ConnectParams tls_params;
    Cirrow_HTTP_Client http;
    Cirrow_StringKV header_records[CIRROW_COGNITO_REQUEST_HEADERS];
    Cirrow_StringKV *headers[CIRROW_COGNITO_REQUEST_HEADERS];
    char body[CIRROW_COGNITO_IDP_BODY_SIZE];
    size_t body_size;
    int32_t kind;
    Cirrow_CognitoIdp_Response response;
    Cirrow_Cognito_Callback callback;
    void *user_data;
} Cirrow_CognitoIdp_Client;

typedef struct Cirrow_CognitoIdentity_Client {
    Cirrow_Network tls;
    Cirrow_TLS_ConnectParams tls_params;
    Cirrow_HTTP_Client http;
    Cirrow_StringKV header_records[CIRROW_COGNITO_REQUEST_HEADERS];
    Cirrow_StringKV *headers[CIRROW_COGNITO_REQUEST_HEADERS];
    char body[CIRROW_COGNITO_IDENTITY_BODY_SIZE];
    size_t body_size;
    int32_t kind;
    Cirrow_CognitoIdentity_Result result;
    Cirrow_Cognito_Callback callback;
    void *user_data;
} Cirrow_CognitoIdentity_Client;

int32_t cirrow_cognito_idp_client_init(Cirrow_CognitoIdp_Client *client, char *tx_buffer, size_t tx_size,
                                       char *rx_buffer, size_t rx_size);
int32_t cirrow_cognito_idp_client_disconnect(Cirrow_CognitoIdp_Client *client);
void cirrow_cognito_idp_client_destroy(Cirrow_CognitoIdp_Client *client);
int32_t cirrow_cognito_idp_client_yield(Cirrow_CognitoIdp_Client *client);
int32_t cirrow_cognito_idp_client_initiate_auth(Cirrow_CognitoIdp_Client *client,
                                                const Cirrow_CognitoIdp_InitiateAuthParams *params,
                                                Cirrow_Cognito_Callback callback, void *user_data);
int32_t cirrow_cognito_idp_client_respond_to_auth_challenge(
    Cirrow_CognitoIdp_Client *client, const Cirrow_CognitoIdp_RespondToAuthChallengeParams *params,
    Cirrow_Cognito_Callback callback, void *user_data);

int32_t cirrow_cognito_identity_client_init(Cirrow_CognitoIdentity_Client *client, char *tx_buffer, size_t tx_size,
                                            char *rx_buffer, size_t rx_size);
int32_t cirrow_cognito_identity_client_disconnect(Cirrow_CognitoIdentity_Client *client);
void cirrow_cognito_identity_client_destroy(Cirrow_CognitoIdentity_Client *client);
int32_t cirrow_cognito_identity_client_yield(Cirrow_CognitoIdentity_Client *client);
int32_t cirrow_cognito_identity_client_get_id(Cirrow_CognitoIdentity_Client *client,
                                              const Cirrow_CognitoIdentity_Params *params,
                                              Cirrow_Cognito_Callback callback, void *user_data);
int32_t cirrow_cognito_identity_client_get_credentials_for_identity(Cirrow_CognitoIdentity_Client *client,
                                                                    const Cirrow_CognitoIdentity_Params *params,
                                                                    Cirrow_Cognito_Callback callback,
                                                                    void *user_data);

#ifdef __cplusplus
}
#endif

#endif
