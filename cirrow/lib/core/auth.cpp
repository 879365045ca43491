#include "core/auth.h"

#include "core/cognito.h"
#include "core/encoding.h"
#include "core/http_date.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/platform/time_source.h"
#include "core/string_buffer.h"

#include <cstdlib>
#include <cstring>

const char CIRROW_AUTH_CONNECTION_STRING_PLACEHOLDER[] = "plonku";
const char CIRROW_AUTH_SRP_INFO[] = "Caldera Derived Key";

namespace {

constexpr int32_t SRP_KEY_LENGTH = 16;
constexpr size_t SECRET_HASH_INPUT_LIMIT = 64;
constexpr size_t POOL_NAME_CAPACITY = 10;
constexpr size_t ID_TOKEN_STEP = 64;
constexpr size_t KEY_STEP = 8;
constexpr uint32_t HTTP_OK = 200;

Cirrow_RNG *s_rng = nullptr;

Cirrow_HTTP_API_Text api_text(const char *text)
{
    return {text, static_cast<uint32_t>(text != nullptr ? std::strlen(text) : 0)};
}

int64_t now_with_offset()
{
    return static_cast<int64_t>(cirrow_time_now()) + cirrow_get_global_time_offset();
}

void free_text(char *&text, size_t &capacity)
{
    if (text != nullptr) {
        std::memset(text, 0, capacity);
        std::free(text);
    }
    text = nullptr;
    capacity = 0;
}

void clear_session(Cirrow_Auth *auth)
{
    Cirrow_AuthSession &s = auth->session;
    free_text(s.id_token, s.id_token_capacity);
    free_text(s.refresh_token, s.refresh_token_capacity);
    free_text(s.access_key_id, s.access_key_id_capacity);
    free_text(s.secret_access_key, s.secret_access_key_capacity);
    free_text(s.session_token, s.session_token_capacity);
    s.id_token_expiry = -1;
    s.credentials_expiration = -1;
    s.identity_id[0] = '\0';
}

bool store_text(char *&text, size_t &capacity, const char *value, uint32_t length, size_t step)
{
    if (cirrow_reuse_or_alloc_string_buffer(&text, &capacity, length + 1, step) != 0) {
        return false;
    }
    std::memcpy(text, value, length);
    text[length] = '\0';
    return true;
}

void disconnect_all(Cirrow_Auth *auth)
{
    cirrow_cognito_idp_client_disconnect(&auth->idp);
    cirrow_cognito_identity_client_disconnect(&auth->identity);
    if (auth->api_ready) {
        cirrow_http_api_client_disconnect(&auth->api);
    }
    cirrow_srpaws_user_delete(auth->srp_user);
    auth->srp_user = nullptr;
    auth->request_in_flight = 0;
    auth->cognito_retry_due = 0;
}

void destroy_api(Cirrow_Auth *auth)
{
    if (auth->api_ready) {
        cirrow_http_api_client_destroy(&auth->api);
        auth->api_ready = 0;
    }
}

Cirrow_ResponseCode_t setup_api(Cirrow_Auth *auth)
{
    destroy_api(auth);
    const char *host = cirrow_auth_get_cirrow_api_host(auth);
    if (host == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Cirrow_HTTP_API_ClientParams params{auth->http_tx_buffer, sizeof(auth->http_tx_buffer), auth->http_rx_buffer,
                                        sizeof(auth->http_rx_buffer), host};
    Cirrow_ResponseCode_t rc = cirrow_http_api_client_init(&auth->api, &params);
    auth->api_ready = rc == CIRROW_SUCCESS;
    return rc;
}

void reset_flow(Cirrow_Auth *auth)
{
    auth->provisioning_requested = 0;
    auth->connection_string_validated = 0;
    cirrow_reset_credentials(&auth->credentials);
    cirrow_reset_credentials(&auth->pending_credentials);
    auth->has_credentials = 0;
    auth->has_pending_credentials = 0;
    clear_session(auth);
}

void fail(Cirrow_Auth *auth, int32_t code)
{
    disconnect_all(auth);
    auth->cognito_retries = 0;
    int32_t state = auth->state;
    if (auth->status_callback != nullptr) {
        auth->status_callback(code, state, auth->status_user_data);
    }
    if (code == CIRROW_AUTH_CONNECTION_STRING_REJECTED && state == CIRROW_AUTH_STATE_VALIDATING
        && auth->state == CIRROW_AUTH_STATE_VALIDATING) {
        reset_flow(auth);
        auth->state = CIRROW_AUTH_STATE_READY;
    }
}

void enter_state(Cirrow_Auth *auth, int32_t next)
{
    int32_t current = auth->state;
    bool disconnect = false;
    switch (next) {
    case 2: case 3: case 7: case 9: case 11: case 12: case 13: disconnect = current >= next; break;
    case 8: disconnect = current != 7; break;
    default: break;
    }
    if (disconnect) {
        disconnect_all(auth);
    }
    cirrow_auth_set_state(auth, current, next);
}

void on_api(int32_t code, int32_t kind, const Cirrow_HTTP_API_DevicesResponse *response, void *user_data);
void on_user_pool(int32_t code, int32_t kind, const void *record, void *user_data);
void on_identity(int32_t code, int32_t kind, const void *record, void *user_data);

// Hands over the request of a state; the flow then waits in the pump.
Cirrow_ResponseCode_t send_request(Cirrow_Auth *auth, int32_t state)
{
    const Cirrow_AppClientData *app = auth->app_client_data;
    const Cirrow_DeviceProperties *props = auth->device_properties;
    Cirrow_Credentials &creds = auth->credentials;
    switch (state) {
    case CIRROW_AUTH_STATE_VALIDATING:
    case CIRROW_AUTH_STATE_REVALIDATING: {
        Cirrow_HTTP_API_ValidationParams p{api_text(auth->provisioning_token), api_text(creds.username),
                                           api_text(CIRROW_AUTH_CONNECTION_STRING_PLACEHOLDER),
                                           api_text(creds.user_pool_id)};
        return cirrow_http_api_client_validate_connection_string(&auth->api, &p, on_api, auth);
    }
    case CIRROW_AUTH_STATE_INITIATE_AUTH_SENT: {
        auth->new_password_pending = 0;
        cirrow_srpaws_user_delete(auth->srp_user);
        auth->srp_user = cirrow_srpaws_user_new(creds.username, creds.password);
        if (auth->srp_user == nullptr) {
            return CIRROW_AUTH_SRP_ERROR;
        }
        char *a_hex = nullptr;
        cirrow_srpaws_user_public_A_hex(auth->srp_user, &a_hex);
        if (a_hex == nullptr) {
            return CIRROW_AUTH_SRP_ERROR;
        }
        size_t user_len = std::strlen(creds.username);
        size_t client_len = std::strlen(app->client_id);
        if (user_len + client_len >= SECRET_HASH_INPUT_LIMIT) {
            std::free(a_hex);
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        char message[SECRET_HASH_INPUT_LIMIT];
        std::memcpy(message, creds.username, user_len);
        std::memcpy(message + user_len, app->client_id, client_len);
        uint8_t digest[32];
        unsigned int digest_len = 0;
        char *hash = auth->secret_hash;
        size_t hash_len = sizeof(auth->secret_hash) - 1;
        if (cirrow_hmac(2, app->client_secret, std::strlen(app->client_secret), message, user_len + client_len,
                        digest, &digest_len)
                != 0
            || cirrow_base64_encode(digest, digest_len, &hash, &hash_len) != 0) {
            std::free(a_hex);
            return CIRROW_ERROR;
        }
        Cirrow_CognitoIdp_InitiateAuthParams p{CIRROW_COGNITO_AUTH_FLOW_USER_SRP_AUTH,
                                               creds.username,
                                               static_cast<uint32_t>(user_len),
                                               a_hex,
                                               static_cast<uint32_t>(std::strlen(a_hex)),
                                               auth->secret_hash,
                                               static_cast<uint32_t>(hash_len),
                                               app->client_id,
                                               static_cast<uint32_t>(client_len)};
        int32_t rc = cirrow_cognito_idp_client_initiate_auth(&auth->idp, &p, on_user_pool, auth);
        std::free(a_hex);
        return static_cast<Cirrow_ResponseCode_t>(rc);
    }
    case CIRROW_AUTH_STATE_GET_ID_SENT:
    case CIRROW_AUTH_STATE_GET_CREDENTIALS_SENT: {
        if (state == CIRROW_AUTH_STATE_GET_ID_SENT) {
            Cirrow_ResponseCode_t rc = cirrow_cognito_idp_login_provider_name(
                auth->login_provider_name, sizeof(auth->login_provider_name), creds.user_pool_id,
                std::strlen(creds.user_pool_id));
            if (rc != CIRROW_SUCCESS) {
                return rc;
            }
        }
        const Cirrow_AuthSession &s = auth->session;
        const char *id = state == CIRROW_AUTH_STATE_GET_ID_SENT ? app->identity_pool_id : s.identity_id;
        Cirrow_CognitoIdentity_Params p{id, static_cast<uint32_t>(std::strlen(id)), auth->login_provider_name,
                                        s.id_token != nullptr ? s.id_token : "",
                                        static_cast<uint32_t>(s.id_token != nullptr ? std::strlen(s.id_token) : 0)};
        return static_cast<Cirrow_ResponseCode_t>(
            state == CIRROW_AUTH_STATE_GET_ID_SENT
                ? cirrow_cognito_identity_client_get_id(&auth->identity, &p, on_identity, auth)
                : cirrow_cognito_identity_client_get_credentials_for_identity(&auth->identity, &p, on_identity, auth));
    }
    case CIRROW_AUTH_STATE_FINGERPRINT_SENT: {
        Cirrow_HTTP_API_FingerprintParams p{api_text(auth->session.identity_id), api_text(props->fingerprint)};
        return cirrow_http_api_client_check_fingerprint(&auth->api, &p, on_api, auth);
    }
    case CIRROW_AUTH_STATE_UPDATE_SENT: {
        if (auth->provisioning_requested) {
            return CIRROW_AUTH_ERROR;
        }
        Cirrow_HTTP_API_UpdateParams p{api_text(auth->session.identity_id), api_text(props->fingerprint),
                                       api_text(props->firmware_version)};
        return cirrow_http_api_client_devices_without_token(&auth->api, &p, on_api, auth);
    }
    case CIRROW_AUTH_STATE_REGISTRATION_SENT: {
        if (!auth->provisioning_requested) {
            return CIRROW_AUTH_ERROR;
        }
        Cirrow_HTTP_API_RegistrationParams p{api_text(auth->provisioning_token), api_text(creds.username),
                                             api_text(auth->session.identity_id), api_text(props->fingerprint),
                                             api_text(props->manufacturer),       api_text(props->model),
                                             api_text(props->serial_number),      api_text(props->firmware_version)};
        Cirrow_ResponseCode_t rc = cirrow_http_api_client_devices(&auth->api, &p, on_api, auth);
        if (rc == CIRROW_SUCCESS) {
            auth->provisioning_requested = 0;
        }
        return rc;
    }
    default:
        return CIRROW_ERROR;
    }
}

void run_step(Cirrow_Auth *auth, int32_t state)
{
    enter_state(auth, state);
    Cirrow_ResponseCode_t rc = send_request(auth, state);
    if (rc != CIRROW_SUCCESS) {
        fail(auth, rc);
        return;
    }
    auth->request_in_flight = 1;
}

void finish(Cirrow_Auth *auth)
{
    int32_t state = auth->state;
    if (state != CIRROW_AUTH_STATE_GET_CREDENTIALS_SENT
        && (state < CIRROW_AUTH_STATE_REVALIDATING || state > CIRROW_AUTH_STATE_REGISTERED)) {
        if (auth->status_callback != nullptr) {
            auth->status_callback(CIRROW_AUTH_STATE_MISMATCH, state, auth->status_user_data);
        }
        return;
    }
    auth->state = CIRROW_AUTH_STATE_REGISTERED;
    if (auth->status_callback != nullptr) {
        auth->status_callback(CIRROW_SUCCESS, CIRROW_AUTH_STATE_REGISTERED, auth->status_user_data);
    }
}

// A refused Cognito answer is sent again after a doubling pause; once the
// retries are used up the code reaches the status callback and the flow
// rests until the agent restarts it.
void retry_cognito(Cirrow_Auth *auth, int32_t code)
{
    auth->request_in_flight = 0;
    if (auth->cognito_retries >= CIRROW_AUTH_COGNITO_RETRIES) {
        fail(auth, code);
        return;
    }
    cirrow_timer_countdown_ms(&auth->cognito_retry_timer, 1000u << auth->cognito_retries);
    ++auth->cognito_retries;
    auth->cognito_retry_due = 1;
}

bool new_credentials_refused(Cirrow_Auth *auth)
{
    if (auth->new_credentials_callback == nullptr) {
        return false;
    }
    Cirrow_StoredCredentials view{};
    cirrow_init_stored_credentials(&view, &auth->credentials);
    return auth->new_credentials_callback(&view, auth->new_credentials_user_data) != 0;
}

void retry_device_request(Cirrow_Auth *auth, int32_t state)
{
    ++auth->retry_count;
    if (auth->retry_count >= CIRROW_AUTH_DEVICE_RETRIES) {
        auth->retry_count = 0;
        fail(auth, CIRROW_ERROR);
        return;
    }
    if (state == CIRROW_AUTH_STATE_REGISTRATION_SENT) {
        auth->provisioning_requested = 1;
    }
    run_step(auth, state);
}

void on_api(int32_t code, int32_t kind, const Cirrow_HTTP_API_DevicesResponse *response, void *user_data)
{
    auto *auth = static_cast<Cirrow_Auth *>(user_data);
    auth->request_in_flight = 0;
    switch (kind) {
    case CIRROW_HTTP_API_REQUEST_VALIDATION:
        if (code == 200) {
            auth->connection_string_validated = 1;
            if (auth->state == CIRROW_AUTH_STATE_VALIDATING) {
                run_step(auth, CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
            } else if (auth->state == CIRROW_AUTH_STATE_REVALIDATING) {
                run_step(auth, CIRROW_AUTH_STATE_REGISTRATION_SENT);
            } else {
                fail(auth, CIRROW_ERROR);
            }
        } else {
            fail(auth, code == 422 ? CIRROW_AUTH_CONNECTION_STRING_REJECTED : CIRROW_ERROR);
        }
        return;
    case CIRROW_HTTP_API_REQUEST_REGISTRATION:
        if (code != 201) {
            retry_device_request(auth, CIRROW_AUTH_STATE_REGISTRATION_SENT);
            return;
        }
        auth->retry_count = 0;
        if (response == nullptr || response->thing_name_length > CIRROW_THING_NAME_MAX_LEN) {
            fail(auth, CIRROW_ERROR_BUFFER_TOO_SHORT);
            return;
        }
        if (std::strlen(auth->credentials.thing_name) != response->thing_name_length
            || std::memcmp(auth->credentials.thing_name, response->thing_name, response->thing_name_length) != 0) {
            std::memcpy(auth->credentials.thing_name, response->thing_name, response->thing_name_length);
            auth->credentials.thing_name[response->thing_name_length] = '\0';
            if (new_credentials_refused(auth)) {
                fail(auth, CIRROW_AUTH_CREDENTIALS_CALLBACK_FAILED);
                return;
            }
        }
        if (auth->provisioning_requested) {
            run_step(auth, auth->connection_string_validated ? CIRROW_AUTH_STATE_REGISTRATION_SENT
                                                             : CIRROW_AUTH_STATE_REVALIDATING);
            return;
        }
        cirrow_http_api_client_disconnect(&auth->api);
        if (auth->provisioned_callback != nullptr) {
            auth->provisioned_callback(auth->provisioned_user_data);
        }
        finish(auth);
        return;
    case CIRROW_HTTP_API_REQUEST_UPDATE:
        if (code != 204) {
            retry_device_request(auth, CIRROW_AUTH_STATE_UPDATE_SENT);
            return;
        }
        auth->retry_count = 0;
        finish(auth);
        return;
    case CIRROW_HTTP_API_REQUEST_FINGERPRINT:
        if (code == 200) {
            cirrow_reset_credentials(&auth->pending_credentials);
            auth->has_pending_credentials = 0;
            run_step(auth, CIRROW_AUTH_STATE_GET_CREDENTIALS_SENT);
            return;
        }
        if (!auth->has_pending_credentials) {
            fail(auth, CIRROW_ERROR);
            return;
        }
        disconnect_all(auth);
        destroy_api(auth);
        auth->credentials = auth->pending_credentials;
        auth->has_credentials = 1;
        cirrow_reset_credentials(&auth->pending_credentials);
        auth->has_pending_credentials = 0;
        clear_session(auth);
        if (Cirrow_ResponseCode_t rc = setup_api(auth); rc != CIRROW_SUCCESS) {
            fail(auth, rc);
            return;
        }
        run_step(auth, CIRROW_AUTH_STATE_VALIDATING);
        return;
    default:
        fail(auth, CIRROW_ERROR);
        return;
    }
}

void password_verifier(Cirrow_Auth *auth, const Cirrow_CognitoIdp_Response &response)
{
    if (auth->state != CIRROW_AUTH_STATE_INITIATE_AUTH_SENT) {
        fail(auth, CIRROW_AUTH_STATE_MISMATCH);
        return;
    }
    enter_state(auth, CIRROW_AUTH_STATE_PASSWORD_VERIFIER_ANSWERED);
    const Cirrow_CognitoIdp_PasswordVerifier &c = response.answer.challenge.parameters.password_verifier;
    Cirrow_Credentials &creds = auth->credentials;
    if (c.username_length > std::strlen(creds.username)
        || std::memcmp(creds.username, c.username, c.username_length) != 0) {
        fail(auth, CIRROW_AUTH_ERROR);
        return;
    }
    char pool_name[POOL_NAME_CAPACITY];
    Cirrow_ResponseCode_t rc = cirrow_cognito_parse_user_pool_id(creds.user_pool_id, std::strlen(creds.user_pool_id),
                                                                 nullptr, 0, pool_name, sizeof(pool_name));
    if (rc != CIRROW_SUCCESS) {
        fail(auth, rc);
        return;
    }
    char *block = nullptr;
    size_t block_len = 0;
    if (cirrow_base64_decode(c.secret_block, c.secret_block_length, &block, &block_len) != 0) {
        fail(auth, CIRROW_AUTH_ERROR);
        return;
    }
    Cirrow_SRP_ChallengeParams params{c.srp_b, c.srp_b_length, c.salt, c.salt_length, CIRROW_AUTH_SRP_INFO,
                                      SRP_KEY_LENGTH, reinterpret_cast<const uint8_t *>(block),
                                      static_cast<uint32_t>(block_len)};
    rc = cirrow_srpaws_user_set_challenge_params(auth->srp_user, pool_name, &params);
    std::free(block);
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_srpaws_user_update_username_for_srp(auth->srp_user, c.user_id_for_srp, c.user_id_for_srp_length);
    }
    if (rc != CIRROW_SUCCESS) {
        fail(auth, rc);
        return;
    }
    char timestamp[CIRROW_SRP_TIMESTAMP_CAPACITY] = {};
    char *timestamp_ptr = timestamp;
    cirrow_srpaws_user_get_timestamp_str(auth->srp_user, &timestamp_ptr);
    size_t timestamp_len = std::strlen(timestamp);
    uint8_t signature[CIRROW_SRP_SIGNATURE_LEN];
    uint8_t *signature_ptr = signature;
    uint32_t signature_len = 0;
    char *encoded = auth->password_claim_signature;
    size_t encoded_len = sizeof(auth->password_claim_signature) - 1;
    if (timestamp_len == 0 || timestamp_len >= sizeof(auth->srp_timestamp)
        || cirrow_srpaws_user_generate_password_claim_signature(auth->srp_user, &signature_ptr, &signature_len)
               != CIRROW_SUCCESS
        || cirrow_base64_encode(signature, signature_len, &encoded, &encoded_len) != 0) {
        fail(auth, CIRROW_AUTH_ERROR);
        return;
    }
    std::memcpy(auth->srp_timestamp, timestamp, timestamp_len + 1);
    const Cirrow_AppClientData *app = auth->app_client_data;
    Cirrow_CognitoIdp_RespondToAuthChallengeParams p{CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER,
                                                     creds.username,
                                                     static_cast<uint32_t>(std::strlen(creds.username)),
                                                     auth->secret_hash,
                                                     static_cast<uint32_t>(std::strlen(auth->secret_hash)),
                                                     auth->password_claim_signature,
                                                     static_cast<uint32_t>(encoded_len),
                                                     c.secret_block,
                                                     c.secret_block_length,
                                                     auth->srp_timestamp,
                                                     static_cast<uint32_t>(timestamp_len),
                                                     app->client_id,
                                                     static_cast<uint32_t>(std::strlen(app->client_id)),
                                                     response.session,
                                                     response.session_length};
    rc = static_cast<Cirrow_ResponseCode_t>(
        cirrow_cognito_idp_client_respond_to_auth_challenge(&auth->idp, &p, on_user_pool, auth));
    if (rc != CIRROW_SUCCESS) {
        fail(auth, rc);
        return;
    }
    auth->request_in_flight = 1;
}

void new_password_required(Cirrow_Auth *auth, const Cirrow_CognitoIdp_Response &response)
{
    if (auth->state != CIRROW_AUTH_STATE_PASSWORD_VERIFIER_ANSWERED) {
        fail(auth, CIRROW_AUTH_STATE_MISMATCH);
        return;
    }
    enter_state(auth, CIRROW_AUTH_STATE_NEW_PASSWORD_ANSWERED);
    if (cirrow_generate_password(auth->generated_password, sizeof(auth->generated_password)) != CIRROW_SUCCESS) {
        fail(auth, CIRROW_AUTH_ERROR);
        return;
    }
    auth->new_password_pending = 1;
    const Cirrow_AppClientData *app = auth->app_client_data;
    Cirrow_Credentials &creds = auth->credentials;
    Cirrow_CognitoIdp_RespondToAuthChallengeParams p{CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED,
                                                     creds.username,
                                                     static_cast<uint32_t>(std::strlen(creds.username)),
                                                     auth->secret_hash,
                                                     static_cast<uint32_t>(std::strlen(auth->secret_hash)),
                                                     auth->generated_password,
                                                     static_cast<uint32_t>(std::strlen(auth->generated_password)),
                                                     nullptr,
                                                     0,
                                                     nullptr,
                                                     0,
                                                     app->client_id,
                                                     static_cast<uint32_t>(std::strlen(app->client_id)),
                                                     response.session,
                                                     response.session_length};
    Cirrow_ResponseCode_t rc = static_cast<Cirrow_ResponseCode_t>(
        cirrow_cognito_idp_client_respond_to_auth_challenge(&auth->idp, &p, on_user_pool, auth));
    if (rc != CIRROW_SUCCESS) {
        fail(auth, rc);
        return;
    }
    auth->request_in_flight = 1;
}

void on_user_pool(int32_t code, int32_t, const void *record, void *user_data)
{
    auto *auth = static_cast<Cirrow_Auth *>(user_data);
    auth->request_in_flight = 0;
    if (code != static_cast<int32_t>(HTTP_OK) || record == nullptr) {
        enter_state(auth, CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
        retry_cognito(auth, code);
        return;
    }
    const auto &response = *static_cast<const Cirrow_CognitoIdp_Response *>(record);
    if (!response.authenticated) {
        if (response.answer.challenge.type == CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER) {
            password_verifier(auth, response);
        } else if (response.answer.challenge.type == CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED) {
            new_password_required(auth, response);
        } else {
            fail(auth, CIRROW_ERROR);
        }
        return;
    }
    const Cirrow_CognitoIdp_AuthResult &result = response.answer.result;
    cirrow_cognito_idp_client_disconnect(&auth->idp);
    cirrow_srpaws_user_delete(auth->srp_user);
    auth->srp_user = nullptr;
    if (auth->new_password_pending) {
        auth->new_password_pending = 0;
        std::memcpy(auth->credentials.password, auth->generated_password, sizeof(auth->credentials.password));
        if (new_credentials_refused(auth)) {
            fail(auth, CIRROW_AUTH_CREDENTIALS_CALLBACK_FAILED);
            return;
        }
    }
    Cirrow_AuthSession &s = auth->session;
    if (!store_text(s.id_token, s.id_token_capacity, result.id_token, result.id_token_length, ID_TOKEN_STEP)
        || !store_text(s.refresh_token, s.refresh_token_capacity, result.refresh_token, result.refresh_token_length,
                       ID_TOKEN_STEP)) {
        fail(auth, CIRROW_ERROR);
        return;
    }
    s.id_token_expiry = static_cast<int32_t>(now_with_offset() + result.expires_in);
    auth->cognito_retries = 0;
    run_step(auth, CIRROW_AUTH_STATE_GET_ID_SENT);
}

void on_identity(int32_t code, int32_t kind, const void *record, void *user_data)
{
    auto *auth = static_cast<Cirrow_Auth *>(user_data);
    auth->request_in_flight = 0;
    if (code != static_cast<int32_t>(HTTP_OK) || record == nullptr) {
        retry_cognito(auth, code);
        return;
    }
    auth->cognito_retries = 0;
    const auto &result = *static_cast<const Cirrow_CognitoIdentity_Result *>(record);
    Cirrow_AuthSession &s = auth->session;
    if (kind == CIRROW_COGNITO_IDENTITY_GET_ID) {
        // GetId answers in the record's first text.
        if (result.access_key_id == nullptr || result.access_key_id_length > CIRROW_AUTH_IDENTITY_ID_MAX_LEN) {
            fail(auth, CIRROW_ERROR_BUFFER_TOO_SHORT);
            return;
        }
        std::memcpy(s.identity_id, result.access_key_id, result.access_key_id_length);
        s.identity_id[result.access_key_id_length] = '\0';
        run_step(auth, auth->credentials.thing_name[0] != '\0' ? CIRROW_AUTH_STATE_FINGERPRINT_SENT
                                                               : CIRROW_AUTH_STATE_GET_CREDENTIALS_SENT);
        return;
    }
    cirrow_cognito_identity_client_disconnect(&auth->identity);
    if (result.identity_id == nullptr || result.identity_id_length > std::strlen(s.identity_id)
        || std::memcmp(s.identity_id, result.identity_id, result.identity_id_length) != 0) {
        fail(auth, CIRROW_ERROR);
        return;
    }
    if (!store_text(s.access_key_id, s.access_key_id_capacity, result.access_key_id, result.access_key_id_length,
                    KEY_STEP)
        || !store_text(s.secret_access_key, s.secret_access_key_capacity, result.secret_key, result.secret_key_length,
                       KEY_STEP)
        || !store_text(s.session_token, s.session_token_capacity, result.session_token, result.session_token_length,
                       ID_TOKEN_STEP)) {
        fail(auth, CIRROW_ERROR);
        return;
    }
    s.credentials_expiration = result.expiration;
    if (auth->provisioning_requested) {
        run_step(auth, CIRROW_AUTH_STATE_REGISTRATION_SENT);
    } else if (auth->credentials.thing_name[0] != '\0') {
        run_step(auth, CIRROW_AUTH_STATE_UPDATE_SENT);
    } else {
        cirrow_auth_set_state(auth, CIRROW_AUTH_STATE_GET_CREDENTIALS_SENT, CIRROW_AUTH_STATE_SIGNED_IN);
    }
}

void resend_cognito(Cirrow_Auth *auth)
{
    auth->cognito_retry_due = 0;
    int32_t state = auth->state;
    if (state >= CIRROW_AUTH_STATE_INITIATE_AUTH_SENT && state <= CIRROW_AUTH_STATE_USER_POOL_UNUSED) {
        state = CIRROW_AUTH_STATE_INITIATE_AUTH_SENT;
    } else {
        cirrow_cognito_identity_client_disconnect(&auth->identity);
    }
    Cirrow_ResponseCode_t rc = send_request(auth, state);
    if (rc != CIRROW_SUCCESS) {
        fail(auth, rc);
        return;
    }
    auth->request_in_flight = 1;
}

bool same_text(const char *a, const char *b, uint32_t b_len)
{
    return std::strlen(a) == b_len && std::memcmp(a, b, b_len) == 0;
}

}  // namespace

Cirrow_ResponseCode_t cirrow_generate_password(char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint8_t random[33];
    char encoded[45];
    char *out = encoded;
    size_t out_len = sizeof(encoded) - 1;
    if (s_rng == nullptr || cirrow_rng_bytes(s_rng, random, sizeof(random)) != 0
        || cirrow_base64_encode(random, sizeof(random), &out, &out_len) != 0) {
        return CIRROW_AUTH_ERROR;
    }
    size_t n = size - 1 < out_len ? size - 1 : out_len;
    std::memcpy(buffer, encoded, n);
    buffer[n] = '\0';
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_auth_init(Cirrow_Auth *auth, const Cirrow_DeviceProperties *properties)
{
    if (auth == nullptr || properties == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    cirrow_aws_api_init();
    cirrow_http_api_init();
    auth->state = CIRROW_AUTH_STATE_NO_APP_CLIENT;
    auth->status_callback = nullptr;
    auth->status_user_data = nullptr;
    auth->provisioned_callback = nullptr;
    auth->provisioned_user_data = nullptr;
    auth->app_client_data = nullptr;
    auth->session = Cirrow_AuthSession{};
    reset_flow(auth);
    auth->api_ready = 0;
    auth->request_in_flight = 0;
    auth->cognito_retries = 0;
    auth->cognito_retry_due = 0;
    cirrow_timer_init(&auth->cognito_retry_timer);
    int32_t rc = cirrow_cognito_idp_client_init(&auth->idp, auth->http_tx_buffer, sizeof(auth->http_tx_buffer),
                                                auth->http_rx_buffer, sizeof(auth->http_rx_buffer));
    if (rc != CIRROW_SUCCESS) {
        return static_cast<Cirrow_ResponseCode_t>(rc);
    }
    rc = cirrow_cognito_identity_client_init(&auth->identity, auth->http_tx_buffer, sizeof(auth->http_tx_buffer),
                                             auth->http_rx_buffer, sizeof(auth->http_rx_buffer));
    if (rc != CIRROW_SUCCESS) {
        cirrow_cognito_idp_client_destroy(&auth->idp);
        return static_cast<Cirrow_ResponseCode_t>(rc);
    }
    auth->device_properties = properties;
    auth->srp_user = nullptr;
    auth->new_password_pending = 0;
    auth->generated_password[0] = '\0';
    auth->new_credentials_callback = nullptr;
    auth->new_credentials_user_data = nullptr;
    auth->retry_count = 0;
    if (s_rng == nullptr) {
        uint8_t seed[64];
        s_rng = cirrow_rng_create();
        if (s_rng == nullptr || cirrow_generate_entropy(seed, sizeof(seed)) != 0) {
            cirrow_rng_free(s_rng);
            s_rng = nullptr;
            return CIRROW_ERROR;
        }
        cirrow_rng_seed(s_rng, seed, sizeof(seed));
    }
    return CIRROW_SUCCESS;
}

void cirrow_auth_destroy(Cirrow_Auth *auth)
{
    if (auth == nullptr) {
        return;
    }
    if (auth->state > CIRROW_AUTH_STATE_READY) {
        disconnect_all(auth);
    }
    destroy_api(auth);
    cirrow_srpaws_user_delete(auth->srp_user);
    auth->srp_user = nullptr;
    cirrow_cognito_idp_client_destroy(&auth->idp);
    cirrow_cognito_identity_client_destroy(&auth->identity);
    reset_flow(auth);
    auth->state = CIRROW_AUTH_STATE_NO_APP_CLIENT;
    auth->app_client_data = nullptr;
    auth->status_callback = nullptr;
    auth->provisioned_callback = nullptr;
    auth->new_credentials_callback = nullptr;
    std::memset(auth->generated_password, 0, sizeof(auth->generated_password));
    std::memset(auth->provisioning_token, 0, sizeof(auth->provisioning_token));
}

int32_t cirrow_auth_get_state(const Cirrow_Auth *auth)
{
    return auth == nullptr ? 0 : auth->state;
}

Cirrow_ResponseCode_t cirrow_auth_set_state(Cirrow_Auth *auth, int32_t expected, int32_t new_state)
{
    if (auth == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (auth->state != expected) {
        return CIRROW_AUTH_STATE_MISMATCH;
    }
    auth->state = new_state;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_auth_set_app_client_data(Cirrow_Auth *auth, const Cirrow_AppClientData *data)
{
    if (auth == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (auth->state > CIRROW_AUTH_STATE_READY) {
        disconnect_all(auth);
        destroy_api(auth);
        auth->provisioning_requested = 0;
        auth->connection_string_validated = 0;
        clear_session(auth);
    }
    auth->app_client_data = data;
    auth->state = data != nullptr ? CIRROW_AUTH_STATE_READY : CIRROW_AUTH_STATE_NO_APP_CLIENT;
    if (data == nullptr) {
        return CIRROW_SUCCESS;
    }
    const char *colon = std::strchr(data->identity_pool_id, ':');
    if (colon == nullptr) {
        return CIRROW_ERROR;
    }
    size_t region_len = static_cast<size_t>(colon - data->identity_pool_id);
    if (region_len >= CIRROW_AUTH_REGION_CAPACITY) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    std::memcpy(auth->session.region, data->identity_pool_id, region_len);
    auth->session.region[region_len] = '\0';
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_auth_set_stored_credentials(Cirrow_Auth *auth, const Cirrow_StoredCredentials *stored)
{
    if (auth == nullptr || stored == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (cirrow_auth_match_user_pool_id(auth, stored->user_pool_id, stored->user_pool_id_len) != 1) {
        return CIRROW_AUTH_POOL_OR_HOST_MISMATCH;
    }
    if (auth->state > CIRROW_AUTH_STATE_READY) {
        disconnect_all(auth);
        destroy_api(auth);
        auth->provisioning_requested = 0;
        auth->connection_string_validated = 0;
    }
    auth->state = CIRROW_AUTH_STATE_READY;
    Cirrow_ResponseCode_t rc = cirrow_copy_credentials_from_stored(&auth->credentials, stored);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    auth->has_credentials = 1;
    rc = setup_api(auth);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    auth->cognito_retries = 0;
    run_step(auth, CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_auth_begin_provisioning(Cirrow_Auth *auth, const Cirrow_ProvisioningParams *params)
{
    if (auth == nullptr || params == nullptr || params->device_token == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (cirrow_auth_match_user_pool_id(auth, params->user_pool_id, params->user_pool_id_len) != 1) {
        return CIRROW_AUTH_POOL_OR_HOST_MISMATCH;
    }
    int32_t state = auth->state;
    if (state == CIRROW_AUTH_STATE_READY) {
        Cirrow_Credentials incoming{};
        Cirrow_StoredCredentials view{params->username,       params->username_len,        params->password,
                                      params->password_len,   params->user_pool_id,        params->user_pool_id_len,
                                      params->cirrow_api_host, params->cirrow_api_host_len, "",
                                      0};
        if (cirrow_copy_credentials_from_stored(&incoming, &view) != CIRROW_SUCCESS) {
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        if (params->device_token_len > CIRROW_DEVICE_TOKEN_MAX_LEN) {
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        auth->pending_credentials = incoming;
        auth->has_pending_credentials = 1;
        if (!auth->has_credentials || std::strcmp(auth->credentials.user_pool_id, incoming.user_pool_id) != 0) {
            auth->credentials = incoming;
            auth->has_credentials = 1;
            cirrow_reset_credentials(&auth->pending_credentials);
            auth->has_pending_credentials = 0;
        } else {
            std::memcpy(auth->credentials.cirrow_api_host, incoming.cirrow_api_host, sizeof(incoming.cirrow_api_host));
        }
    } else if (state == CIRROW_AUTH_STATE_NO_APP_CLIENT) {
        return CIRROW_AUTH_STATE_MISMATCH;
    } else if (cirrow_auth_match_cirrow_api_host(auth, params->cirrow_api_host, params->cirrow_api_host_len) != 1) {
        return CIRROW_AUTH_POOL_OR_HOST_MISMATCH;
    }
    if (params->device_token_len > CIRROW_DEVICE_TOKEN_MAX_LEN) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    std::memcpy(auth->provisioning_token, params->device_token, params->device_token_len);
    auth->provisioning_token[params->device_token_len] = '\0';
    auth->provisioning_requested = 1;
    auth->connection_string_validated = 0;
    if (state == CIRROW_AUTH_STATE_READY) {
        if (setup_api(auth) == CIRROW_SUCCESS) {
            run_step(auth, CIRROW_AUTH_STATE_VALIDATING);
        }
    } else if (state == CIRROW_AUTH_STATE_SIGNED_IN || state == CIRROW_AUTH_STATE_REGISTERED) {
        run_step(auth, CIRROW_AUTH_STATE_REVALIDATING);
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_auth_restart(Cirrow_Auth *auth)
{
    if (auth == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (auth->state <= CIRROW_AUTH_STATE_READY) {
        return CIRROW_AUTH_ERROR;
    }
    auth->cognito_retries = 0;
    run_step(auth, auth->state == CIRROW_AUTH_STATE_VALIDATING ? CIRROW_AUTH_STATE_VALIDATING
                                                               : CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_auth_yield(Cirrow_Auth *auth)
{
    if (auth == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t state = auth->state;
    if (state <= CIRROW_AUTH_STATE_NO_APP_CLIENT || state > CIRROW_AUTH_STATE_REGISTERED) {
        return CIRROW_AUTH_NOT_YIELDABLE;
    }
    if (auth->cognito_retry_due) {
        if (cirrow_timer_has_expired(&auth->cognito_retry_timer)) {
            resend_cognito(auth);
        }
        return CIRROW_SUCCESS;
    }
    // Only a request in flight is pumped: an idle client would report a
    // failure of its own and set off a new request on every pass.
    if (!auth->request_in_flight) {
        return CIRROW_SUCCESS;
    }
    int32_t rc = CIRROW_SUCCESS;
    switch (state) {
    case 2: case 8: case 11: case 12: case 13: rc = cirrow_http_api_client_yield(&auth->api); break;
    case 3: case 4: case 5: case 6: rc = cirrow_cognito_idp_client_yield(&auth->idp); break;
    case 7: case 9: rc = cirrow_cognito_identity_client_yield(&auth->identity); break;
    default: break;
    }
    if (rc < 0) {
        fail(auth, rc);
    }
    return static_cast<Cirrow_ResponseCode_t>(rc);
}

int32_t cirrow_auth_match_user_pool_id(const Cirrow_Auth *auth, const char *text, uint32_t length)
{
    if (auth == nullptr || text == nullptr || auth->state == CIRROW_AUTH_STATE_NO_APP_CLIENT
        || auth->app_client_data == nullptr) {
        return -1;
    }
    return same_text(auth->app_client_data->user_pool_id, text, length) ? 1 : 0;
}

int32_t cirrow_auth_match_cirrow_api_host(const Cirrow_Auth *auth, const char *text, uint32_t length)
{
    if (auth == nullptr || text == nullptr || auth->state < CIRROW_AUTH_STATE_INITIATE_AUTH_SENT) {
        return -1;
    }
    return same_text(auth->credentials.cirrow_api_host, text, length) ? 1 : 0;
}

const char *cirrow_auth_get_cirrow_api_host(const Cirrow_Auth *auth)
{
    if (auth == nullptr || auth->state == CIRROW_AUTH_STATE_NO_APP_CLIENT || auth->app_client_data == nullptr) {
        return nullptr;
    }
    return auth->credentials.cirrow_api_host[0] != '\0' ? auth->credentials.cirrow_api_host
                                                        : auth->app_client_data->cirrow_api_host;
}

int32_t cirrow_auth_id_token_valid(const Cirrow_Auth *auth)
{
    if (auth == nullptr) {
        return -1;
    }
    const Cirrow_AuthSession &s = auth->session;
    if (s.id_token == nullptr || s.id_token[0] == '\0' || s.id_token_expiry == -1) {
        return 0;
    }
    return now_with_offset() < s.id_token_expiry ? 1 : 0;
}

int32_t cirrow_auth_access_key_valid(const Cirrow_Auth *auth)
{
    if (auth == nullptr) {
        return -1;
    }
    const Cirrow_AuthSession &s = auth->session;
    if (s.access_key_id == nullptr || s.access_key_id[0] == '\0' || s.credentials_expiration == -1) {
        return 0;
    }
    return now_with_offset() < s.credentials_expiration ? 1 : 0;
}
