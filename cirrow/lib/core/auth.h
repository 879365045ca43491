#ifndef CIRROW_CORE_AUTH_H
#define CIRROW_CORE_AUTH_H

// The authentication client: from a provisioning string or stored
// credentials to a registered device holding temporary AWS credentials,
// through the device API, the Cognito user pool (SRP) and the identity pool.
// One request is in flight at a time; everything advances in cirrow_auth_yield.

#include "core/cognito_client.h"
#include "core/credentials.h"
#include "core/http_api.h"
#include "core/response_code.h"
#include "core/srp.h"
#include "core/timer.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_AUTH_HTTP_BUFFER_LEN 131072u
#define CIRROW_AUTH_IDENTITY_ID_MAX_LEN 52u
#define CIRROW_AUTH_REGION_CAPACITY 16u
#define CIRROW_AUTH_DEVICE_RETRIES 3
// A refused sign-in or identity request is sent again after 1, 2 and 4 s;
// the next refusal reaches the status callback.
#define CIRROW_AUTH_COGNITO_RETRIES 3u

// Sent in the password's place when a connection string is validated.
extern const char CIRROW_AUTH_CONNECTION_STRING_PLACEHOLDER[];
extern const char CIRROW_AUTH_SRP_INFO[];

typedef enum Cirrow_AuthState {
    CIRROW_AUTH_STATE_NO_APP_CLIENT = 0,
    CIRROW_AUTH_STATE_READY = 1,
    CIRROW_AUTH_STATE_VALIDATING = 2,
    CIRROW_AUTH_STATE_INITIATE_AUTH_SENT = 3,
    CIRROW_AUTH_STATE_PASSWORD_VERIFIER_ANSWERED = 4,
    CIRROW_AUTH_STATE_NEW_PASSWORD_ANSWERED = 5,
    CIRROW_AUTH_STATE_USER_POOL_UNUSED = 6,
    CIRROW_AUTH_STATE_GET_ID_SENT = 7,
    CIRROW_AUTH_STATE_FINGERPRINT_SENT = 8,
    CIRROW_AUTH_STATE_GET_CREDENTIALS_SENT = 9,
    CIRROW_AUTH_STATE_SIGNED_IN = 10,
    CIRROW_AUTH_STATE_REVALIDATING = 11,
    CIRROW_AUTH_STATE_UPDATE_SENT = 12,
    CIRROW_AUTH_STATE_REGISTRATION_SENT = 13,
    CIRROW_AUTH_STATE_REGISTERED = 14,
} Cirrow_AuthState_t;

typedef struct Cirrow_AuthSession {
    char *id_token;
    size_t id_token_capacity;
    int32_t id_token_expiry;  // seconds since the epoch, -1 when none
    char *refresh_token;
    size_t refresh_token_capacity;
    char identity_id[CIRROW_AUTH_IDENTITY_ID_MAX_LEN + 1];
    char *access_key_id;
    size_t access_key_id_capacity;
    char *secret_access_key;
    size_t secret_access_key_capacity;
    char *session_token;
    size_t session_token_capacity;
    char region[CIRROW_AUTH_REGION_CAPACITY];
    int32_t credentials_expiration;  // seconds since the epoch, -1 when none
} Cirrow_AuthSession;

typedef void (*Cirrow_Auth_StatusCallback)(int32_t code, int32_t state, void *user_data);
typedef void (*Cirrow_Auth_ProvisionedCallback)(void *user_data);
// Non-zero refuses the new credentials.
typedef int32_t (*Cirrow_Auth_NewCredentialsCallback)(const Cirrow_StoredCredentials *credentials, void *user_data);

// The agent reads several fields directly: their order is part of the interface.
typedef struct Cirrow_Auth {
    int32_t state;
    Cirrow_Auth_StatusCallback status_callback;
    void *status_user_data;
    const Cirrow_AppClientData *app_client_data;
    Cirrow_Credentials pending_credentials;
    int32_t has_pending_credentials;
    Cirrow_Credentials credentials;
    int32_t has_credentials;
    Cirrow_AuthSession session;
    const Cirrow_DeviceProperties *device_properties;
    char secret_hash[45];
    char srp_timestamp[29];
    char password_claim_signature[45];
    char login_provider_name[70];
    char provisioning_token[CIRROW_DEVICE_TOKEN_MAX_LEN + 1];
    uint8_t provisioning_requested;
    Cirrow_Auth_ProvisionedCallback provisioned_callback;
    void *provisioned_user_data;
    int32_t connection_string_validated;
    Cirrow_SRPAWS_User *srp_user;
    char http_tx_buffer[CIRROW_AUTH_HTTP_BUFFER_LEN];
    char http_rx_buffer[CIRROW_AUTH_HTTP_BUFFER_LEN];
    Cirrow_CognitoIdp_Client idp;
    Cirrow_CognitoIdentity_Client identity;
    Cirrow_HTTP_API_Client api;
    char generated_password[CIRROW_PASSWORD_MAX_LEN + 1];
    uint8_t new_password_pending;
    Cirrow_Auth_NewCredentialsCallback new_credentials_callback;
    void *new_credentials_user_data;
    int32_t retry_count;
    // Bookkeeping of this implementation, after the fields the agent reads.
    uint8_t api_ready;
    uint8_t request_in_flight;
    uint8_t cognito_retries;
    uint8_t cognito_retry_due;
    Cirrow_Timer cognito_retry_timer;
} Cirrow_Auth;

Cirrow_ResponseCode_t cirrow_auth_init(Cirrow_Auth *auth, const Cirrow_DeviceProperties *properties);
void cirrow_auth_destroy(Cirrow_Auth *auth);
int32_t cirrow_auth_get_state(const Cirrow_Auth *auth);
Cirrow_ResponseCode_t cirrow_auth_set_state(Cirrow_Auth *auth, int32_t expected, int32_t new_state);
Cirrow_ResponseCode_t cirrow_auth_set_app_client_data(Cirrow_Auth *auth, const Cirrow_AppClientData *data);
Cirrow_ResponseCode_t cirrow_auth_set_stored_credentials(Cirrow_Auth *auth, const Cirrow_StoredCredentials *stored);
Cirrow_ResponseCode_t cirrow_auth_begin_provisioning(Cirrow_Auth *auth, const Cirrow_ProvisioningParams *params);
Cirrow_ResponseCode_t cirrow_auth_restart(Cirrow_Auth *auth);
Cirrow_ResponseCode_t cirrow_auth_yield(Cirrow_Auth *auth);
int32_t cirrow_auth_match_user_pool_id(const Cirrow_Auth *auth, const char *text, uint32_t length);
int32_t cirrow_auth_match_cirrow_api_host(const Cirrow_Auth *auth, const char *text, uint32_t length);
const char *cirrow_auth_get_cirrow_api_host(const Cirrow_Auth *auth);
int32_t cirrow_auth_id_token_valid(const Cirrow_Auth *auth);
int32_t cirrow_auth_access_key_valid(const Cirrow_Auth *auth);
Cirrow_ResponseCode_t cirrow_generate_password(char *buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
