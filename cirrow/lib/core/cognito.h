#ifndef CIRROW_CORE_COGNITO_H
#define CIRROW_CORE_COGNITO_H

/* The wire format of the Cognito user-pool and identity services: ids,
 * login-provider names, header records and the answers' parsers. All parsed
 * texts point into the received body. */

#include <stddef.h>
#include <stdint.h>

#include "core/http_request.h"
#include "core/response_code.h"
#include "core/string_kv.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const char CIRROW_COGNITO_IDP_HOST[];
extern const char CIRROW_COGNITO_IDENTITY_HOST[];
extern const char AWS_DOMAIN[];

extern const char CIRROW_COGNITO_IDENTITY_ID_FIELD[];
extern const char CIRROW_COGNITO_IDENTITY_LOGINS_FIELD[];
extern const char CIRROW_COGNITO_IDP_USERNAME_FIELD[];
extern const char CIRROW_COGNITO_IDP_SECRET_HASH_FIELD[];
extern const char CIRROW_COGNITO_IDP_CHALLENGE_NAME_FIELD[];
extern const char CIRROW_COGNITO_IDP_SESSION_FIELD[];
extern const char CIRROW_COGNITO_IDP_CLIENT_ID_FIELD[];
extern const char CIRROW_X_AMZ_TARGET[];
extern const char CIRROW_X_AMZ_JSON_1_1[];

/* Filled by cirrow_aws_api_init. */
extern Cirrow_StringKV cirrow_aws_json_content_type_header;
extern Cirrow_StringKV cirrow_cognito_idp_host_header;
extern Cirrow_StringKV cirrow_cognito_identity_host_header;

void cirrow_aws_api_init(void);
void cirrow_cognito_idp_api_init(void);
void cirrow_cognito_identity_api_init(void);

enum {
    CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER = 0,
    CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED = 1,
    CIRROW_COGNITO_CHALLENGE_OTHER = 3
};

typedef struct {
    const char *access_token;
    uint32_t access_token_length;
    const char *refresh_token;
    uint32_t refresh_token_length;
    const char *id_token;
    uint32_t id_token_length;
    const char *token_type;
    uint32_t token_type_length;
    int32_t expires_in;
} Cirrow_CognitoIdp_AuthResult;

typedef struct {
    const char *salt;
    uint32_t salt_length;
    const char *secret_block;
    uint32_t secret_block_length;
    const char *srp_b;
    uint32_t srp_b_length;
    const char *username;
    uint32_t username_length;
    const char *user_id_for_srp;
    uint32_t user_id_for_srp_length;
} Cirrow_CognitoIdp_PasswordVerifier;

typedef struct {
    const char *required_attributes;
    uint32_t required_attributes_length;
    const char *user_attributes;
    uint32_t user_attributes_length;
} Cirrow_CognitoIdp_NewPasswordRequired;

typedef struct {
    int32_t type;
    union {
        Cirrow_CognitoIdp_PasswordVerifier password_verifier;
        Cirrow_CognitoIdp_NewPasswordRequired new_password_required;
    } parameters;
} Cirrow_CognitoIdp_Challenge;

typedef struct {
    uint8_t authenticated;
    union {
        Cirrow_CognitoIdp_AuthResult result;
        Cirrow_CognitoIdp_Challenge challenge;
    } answer;
    const char *session;
    uint32_t session_length;
} Cirrow_CognitoIdp_Response;

/* GetId fills access_key_id with the IdentityId and nothing else;
 * GetCredentialsForIdentity fills every field. */
typedef struct {
    const char *access_key_id;
    uint32_t access_key_id_length;
    const char *secret_key;
    uint32_t secret_key_length;
    const char *session_token;
    uint32_t session_token_length;
    int32_t expiration;
    const char *identity_id;
    uint32_t identity_id_length;
} Cirrow_CognitoIdentity_Result;

const char *cirrow_cognito_idp_challenge_name(int32_t index);

Cirrow_ResponseCode_t cirrow_cognito_parse_user_pool_id(const char *text, size_t length, char *region,
                                                        size_t region_capacity, char *pool, size_t pool_capacity);
Cirrow_ResponseCode_t cirrow_cognito_parse_identity_pool_id(const char *text, size_t length, char *region,
                                                            size_t region_capacity, char *id, size_t id_capacity);
Cirrow_ResponseCode_t cirrow_cognito_idp_login_provider_name(char *buffer, size_t capacity,
                                                             const char *user_pool_id, size_t length);

enum { CIRROW_COGNITO_AUTH_FLOW_USER_SRP_AUTH = 1 };

typedef struct {
    int32_t auth_flow;
    const char *username;
    uint32_t username_length;
    const char *srp_a;
    uint32_t srp_a_length;
    const char *secret_hash;
    uint32_t secret_hash_length;
    const char *client_id;
    uint32_t client_id_length;
} Cirrow_CognitoIdp_InitiateAuthParams;

/* answer: PASSWORD_CLAIM_SIGNATURE for PASSWORD_VERIFIER, NEW_PASSWORD for
 * NEW_PASSWORD_REQUIRED. The session may be null. */
typedef struct {
    int32_t challenge;
    const char *username;
    uint32_t username_length;
    const char *secret_hash;
    uint32_t secret_hash_length;
    const char *answer;
    uint32_t answer_length;
    const char *secret_block;
    uint32_t secret_block_length;
    const char *timestamp;
    uint32_t timestamp_length;
    const char *client_id;
    uint32_t client_id_length;
    const char *session;
    uint32_t session_length;
} Cirrow_CognitoIdp_RespondToAuthChallengeParams;

/* id: the identity pool id for GetId, the identity id for
 * GetCredentialsForIdentity. */
typedef struct {
    const char *id;
    uint32_t id_length;
    const char *login_provider;
    const char *id_token;
    uint32_t id_token_length;
} Cirrow_CognitoIdentity_Params;

/* Each fills the request with POST "/", a compact JSON body in the body
 * buffer and four sorted headers; the header pointers must each point at a
 * writable record. */
Cirrow_ResponseCode_t cirrow_cognito_idp_initiate_auth_request(const Cirrow_CognitoIdp_InitiateAuthParams *params,
                                                               Cirrow_HTTP_Request *request,
                                                               Cirrow_StringKV **headers, uint32_t header_capacity,
                                                               char *body, size_t body_size);
Cirrow_ResponseCode_t cirrow_cognito_idp_respond_to_auth_challenge_request(
    const Cirrow_CognitoIdp_RespondToAuthChallengeParams *params, Cirrow_HTTP_Request *request,
    Cirrow_StringKV **headers, uint32_t header_capacity, char *body, size_t body_size);
Cirrow_ResponseCode_t cirrow_cognito_identity_get_id_request(const Cirrow_CognitoIdentity_Params *params,
                                                             Cirrow_HTTP_Request *request, Cirrow_StringKV **headers,
                                                             uint32_t header_capacity, char *body, size_t body_size);
Cirrow_ResponseCode_t cirrow_cognito_identity_get_credentials_for_identity_request(
    const Cirrow_CognitoIdentity_Params *params, Cirrow_HTTP_Request *request, Cirrow_StringKV **headers,
    uint32_t header_capacity, char *body, size_t body_size);

Cirrow_ResponseCode_t cirrow_cognito_idp_parse_auth_response(const char *text, size_t length,
                                                             Cirrow_CognitoIdp_Response *out);
Cirrow_ResponseCode_t cirrow_cognito_idp_parse_auth_result(const char *text, size_t length,
                                                           Cirrow_CognitoIdp_AuthResult *out);
Cirrow_ResponseCode_t cirrow_cognito_idp_parse_challenge_params(const char *text, size_t length,
                                                                Cirrow_CognitoIdp_Challenge *challenge);
Cirrow_ResponseCode_t cirrow_cognito_identity_parse_get_id_response(const char *text, size_t length,
                                                                    Cirrow_CognitoIdentity_Result *out);
Cirrow_ResponseCode_t cirrow_cognito_identity_parse_get_credentials_for_identity_response(
    const char *text, size_t length, Cirrow_CognitoIdentity_Result *out);
Cirrow_ResponseCode_t cirrow_cognito_identity_parse_credentials(const char *text, size_t length,
                                                                Cirrow_CognitoIdentity_Result *out);

#ifdef __cplusplus
}
#endif

#endif
