#include "core/cognito.h"

#include <stdio.h>
#include <string.h>

#include "core/json.h"

const char CIRROW_COGNITO_IDP_HOST[] = "cognito-idp.eu-west-2.amazonaws.com";
const char CIRROW_COGNITO_IDENTITY_HOST[] = "cognito-identity.eu-west-2.amazonaws.com";
const char AWS_DOMAIN[] = "amazonaws.com";

const char CIRROW_COGNITO_IDENTITY_ID_FIELD[] = "IdentityId";
const char CIRROW_COGNITO_IDENTITY_LOGINS_FIELD[] = "Logins";
const char CIRROW_COGNITO_IDP_USERNAME_FIELD[] = "USERNAME";
const char CIRROW_COGNITO_IDP_SECRET_HASH_FIELD[] = "SECRET_HASH";
const char CIRROW_COGNITO_IDP_CHALLENGE_NAME_FIELD[] = "ChallengeName";
const char CIRROW_COGNITO_IDP_SESSION_FIELD[] = "Session";
const char CIRROW_COGNITO_IDP_CLIENT_ID_FIELD[] = "ClientId";
const char CIRROW_X_AMZ_TARGET[] = "x-amz-target";
const char CIRROW_X_AMZ_JSON_1_1[] = "application/x-amz-json-1.1";

Cirrow_StringKV cirrow_aws_json_content_type_header;
Cirrow_StringKV cirrow_cognito_idp_host_header;
Cirrow_StringKV cirrow_cognito_identity_host_header;

#define AUTH_RESPONSE_TOKENS 35
#define AUTH_RESULT_TOKENS 17
#define CHALLENGE_TOKENS 11
#define CHALLENGE_PAIRS 5
#define GET_ID_TOKENS 3
#define CREDENTIALS_RESPONSE_TOKENS 13
#define CREDENTIALS_TOKENS 9
#define MAX_REGION_LENGTH 16
#define MAX_USER_POOL_ID_LENGTH 26

static void set_pair(Cirrow_StringKV *pair, const char *key, const char *value)
{
    pair->key = key;
    pair->key_length = (uint32_t)strlen(key);
    pair->value = value;
    pair->value_length = (uint32_t)strlen(value);
}

void cirrow_cognito_idp_api_init(void)
{
    set_pair(&cirrow_cognito_idp_host_header, "host", CIRROW_COGNITO_IDP_HOST);
}

void cirrow_cognito_identity_api_init(void)
{
    set_pair(&cirrow_cognito_identity_host_header, "host", CIRROW_COGNITO_IDENTITY_HOST);
}

void cirrow_aws_api_init(void)
{
    set_pair(&cirrow_aws_json_content_type_header, "content-type", CIRROW_X_AMZ_JSON_1_1);
    cirrow_cognito_identity_api_init();
    cirrow_cognito_idp_api_init();
}

const char *cirrow_cognito_idp_challenge_name(int32_t index)
{
    switch (index) {
    case CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER: return "PASSWORD_VERIFIER";
    case CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED: return "NEW_PASSWORD_REQUIRED";
    default: return "UNKNOWN";
    }
}

static Cirrow_ResponseCode_t copy_part(const char *from, size_t n, char *buffer, size_t capacity)
{
    if (buffer == NULL)
        return CIRROW_SUCCESS;
    if (n >= capacity)
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    memcpy(buffer, from, n);
    buffer[n] = '\0';
    return CIRROW_SUCCESS;
}

static Cirrow_ResponseCode_t split_id(const char *text, size_t length, char separator, char *first,
                                      size_t first_capacity, char *second, size_t second_capacity)
{
    if (text == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    const char *at = memchr(text, separator, length);
    if (at == NULL)
        return CIRROW_ERROR;
    size_t n = (size_t)(at - text);
    Cirrow_ResponseCode_t rc = copy_part(text, n, first, first_capacity);
    if (rc == CIRROW_SUCCESS)
        rc = copy_part(at + 1, length - n - 1, second, second_capacity);
    return rc;
}

Cirrow_ResponseCode_t cirrow_cognito_parse_user_pool_id(const char *text, size_t length, char *region,
                                                        size_t region_capacity, char *pool, size_t pool_capacity)
{
    return split_id(text, length, '_', region, region_capacity, pool, pool_capacity);
}

Cirrow_ResponseCode_t cirrow_cognito_parse_identity_pool_id(const char *text, size_t length, char *region,
                                                            size_t region_capacity, char *id, size_t id_capacity)
{
    return split_id(text, length, ':', region, region_capacity, id, id_capacity);
}

Cirrow_ResponseCode_t cirrow_cognito_idp_login_provider_name(char *buffer, size_t capacity,
                                                             const char *user_pool_id, size_t length)
{
    if (buffer == NULL || user_pool_id == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    char region[MAX_REGION_LENGTH];
    Cirrow_ResponseCode_t rc = cirrow_cognito_parse_user_pool_id(user_pool_id, length, region, sizeof region, NULL, 0);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (length >= MAX_USER_POOL_ID_LENGTH)
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    int n = snprintf(buffer, capacity, "cognito-idp.%s.%s/%.*s", region, AWS_DOMAIN, (int)length, user_pool_id);
    if (n < 0)
        return CIRROW_ERROR;
    if ((size_t)n >= capacity) {
        if (capacity > 0)
            buffer[0] = '\0';
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    return CIRROW_SUCCESS;
}

typedef struct {
    Cirrow_JSON_Token *tokens;
    Cirrow_JSON_ParseCtx_t ctx;
    int32_t count;
    const char *text;
} Document;

static Cirrow_ResponseCode_t open_document(Document *d, Cirrow_JSON_Token *tokens, uint32_t capacity,
                                           const char *text, size_t length)
{
    if (text == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (length > UINT32_MAX)
        return CIRROW_JSON_PARSE_ERROR;
    d->tokens = tokens;
    d->ctx.tokens = tokens;
    d->ctx.num_tokens = capacity;
    d->count = 0;
    d->text = text;
    return cirrow_json_parse_document(&d->ctx, text, (uint32_t)length, &d->count);
}

/* A member's value as bytes of the text: a string's contents, an object's or
 * an array's whole text, by the type asked for. */
static Cirrow_ResponseCode_t member(Document *d, const char *key, int32_t type, const char **out, uint32_t *out_length)
{
    Cirrow_JSON_Value v;
    v.key = key;
    v.data = NULL;
    v.data_length = 0;
    v.type = type;
    v.callback = NULL;
    uint32_t length = 0, offset = 0;
    Cirrow_ResponseCode_t rc = cirrow_json_extract_data_from_document(&d->ctx, d->text, d->count, &v, &length, &offset);
    if (rc != CIRROW_SUCCESS)
        return rc;
    *out = d->text + offset;
    *out_length = length;
    return CIRROW_SUCCESS;
}

/* Reads a string member; a missing one leaves the slot empty and marks *missing. */
static Cirrow_ResponseCode_t string_member(Document *d, const char *key, const char **out, uint32_t *out_length,
                                           Cirrow_ResponseCode_t *missing)
{
    *out = NULL;
    *out_length = 0;
    Cirrow_ResponseCode_t rc = member(d, key, CIRROW_JSON_STRING, out, out_length);
    if (rc != CIRROW_SUCCESS) {
        *out = NULL;
        *out_length = 0;
        *missing = CIRROW_JSON_KEY_NOT_FOUND;
    }
    return rc;
}

Cirrow_ResponseCode_t cirrow_cognito_idp_parse_auth_result(const char *text, size_t length,
                                                           Cirrow_CognitoIdp_AuthResult *out)
{
    if (out == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    memset(out, 0, sizeof *out);
    Cirrow_JSON_Token tokens[AUTH_RESULT_TOKENS];
    Document d;
    Cirrow_ResponseCode_t rc = open_document(&d, tokens, AUTH_RESULT_TOKENS, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    Cirrow_ResponseCode_t missing = CIRROW_SUCCESS;
    string_member(&d, "AccessToken", &out->access_token, &out->access_token_length, &missing);
    string_member(&d, "RefreshToken", &out->refresh_token, &out->refresh_token_length, &missing);
    string_member(&d, "IdToken", &out->id_token, &out->id_token_length, &missing);
    string_member(&d, "TokenType", &out->token_type, &out->token_type_length, &missing);
    Cirrow_JSON_Value expires;
    cirrow_json_init_int32(&expires, "ExpiresIn", &out->expires_in, NULL);
    uint32_t n = 0, offset = 0;
    rc = cirrow_json_extract_data_from_document(&d.ctx, d.text, d.count, &expires, &n, &offset);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return missing;
}

static Cirrow_ResponseCode_t pair_value(Cirrow_StringKV *const *pairs, uint32_t count, const char *key,
                                        const char **out, uint32_t *out_length)
{
    Cirrow_StringKV *found = NULL;
    if (cirrow_string_kv_find_value(pairs, count, key, &found) != 0) {
        *out = NULL;
        *out_length = 0;
        return CIRROW_JSON_KEY_NOT_FOUND;
    }
    *out = found->value;
    *out_length = found->value_length;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_cognito_idp_parse_challenge_params(const char *text, size_t length,
                                                                Cirrow_CognitoIdp_Challenge *challenge)
{
    if (challenge == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    memset(&challenge->parameters, 0, sizeof challenge->parameters);
    if (challenge->type != CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER &&
        challenge->type != CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED)
        return CIRROW_ERROR;
    Cirrow_JSON_Token tokens[CHALLENGE_TOKENS];
    Document d;
    Cirrow_ResponseCode_t rc = open_document(&d, tokens, CHALLENGE_TOKENS, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    Cirrow_StringKV records[CHALLENGE_PAIRS];
    Cirrow_StringKV *pairs[CHALLENGE_PAIRS];
    cirrow_string_kv_init_array(pairs, records, CHALLENGE_PAIRS);
    uint32_t count = 0;
    rc = cirrow_json_parse_string_kv(&d.ctx, text, d.count, pairs, CHALLENGE_PAIRS, &count);
    if (rc != CIRROW_SUCCESS)
        return rc;
    if (challenge->type == CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER) {
        Cirrow_CognitoIdp_PasswordVerifier *p = &challenge->parameters.password_verifier;
        Cirrow_ResponseCode_t r[5] = {
            pair_value(pairs, count, "SALT", &p->salt, &p->salt_length),
            pair_value(pairs, count, "SECRET_BLOCK", &p->secret_block, &p->secret_block_length),
            pair_value(pairs, count, "SRP_B", &p->srp_b, &p->srp_b_length),
            pair_value(pairs, count, "USERNAME", &p->username, &p->username_length),
            pair_value(pairs, count, "USER_ID_FOR_SRP", &p->user_id_for_srp, &p->user_id_for_srp_length)};
        for (int i = 0; i < 5; ++i)
            if (r[i] != CIRROW_SUCCESS)
                return r[i];
        return CIRROW_SUCCESS;
    }
    Cirrow_CognitoIdp_NewPasswordRequired *p = &challenge->parameters.new_password_required;
    pair_value(pairs, count, "requiredAttributes", &p->required_attributes, &p->required_attributes_length);
    return pair_value(pairs, count, "userAttributes", &p->user_attributes, &p->user_attributes_length);
}

Cirrow_ResponseCode_t cirrow_cognito_idp_parse_auth_response(const char *text, size_t length,
                                                             Cirrow_CognitoIdp_Response *out)
{
    if (out == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    memset(out, 0, sizeof *out);
    Cirrow_JSON_Token tokens[AUTH_RESPONSE_TOKENS];
    Document d;
    Cirrow_ResponseCode_t rc = open_document(&d, tokens, AUTH_RESPONSE_TOKENS, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    const char *value = NULL;
    uint32_t value_length = 0;
    if (member(&d, "AuthenticationResult", CIRROW_JSON_OBJECT, &value, &value_length) == CIRROW_SUCCESS) {
        out->authenticated = 1;
        return cirrow_cognito_idp_parse_auth_result(value, value_length, &out->answer.result);
    }
    if (member(&d, "Session", CIRROW_JSON_STRING, &value, &value_length) == CIRROW_SUCCESS) {
        out->session = value;
        out->session_length = value_length;
    }
    rc = member(&d, "ChallengeName", CIRROW_JSON_STRING, &value, &value_length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    Cirrow_CognitoIdp_Challenge *challenge = &out->answer.challenge;
    if (value_length == 17 && memcmp(value, "PASSWORD_VERIFIER", 17) == 0)
        challenge->type = CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER;
    else if (value_length == 21 && memcmp(value, "NEW_PASSWORD_REQUIRED", 21) == 0)
        challenge->type = CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED;
    else
        challenge->type = CIRROW_COGNITO_CHALLENGE_OTHER;
    rc = member(&d, "ChallengeParameters", CIRROW_JSON_OBJECT, &value, &value_length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return cirrow_cognito_idp_parse_challenge_params(value, value_length, challenge);
}

Cirrow_ResponseCode_t cirrow_cognito_identity_parse_get_id_response(const char *text, size_t length,
                                                                    Cirrow_CognitoIdentity_Result *out)
{
    if (out == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    memset(out, 0, sizeof *out);
    Cirrow_JSON_Token tokens[GET_ID_TOKENS];
    Document d;
    Cirrow_ResponseCode_t rc = open_document(&d, tokens, GET_ID_TOKENS, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return member(&d, CIRROW_COGNITO_IDENTITY_ID_FIELD, CIRROW_JSON_STRING, &out->access_key_id,
                  &out->access_key_id_length);
}

Cirrow_ResponseCode_t cirrow_cognito_identity_parse_credentials(const char *text, size_t length,
                                                                Cirrow_CognitoIdentity_Result *out)
{
    if (out == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_JSON_Token tokens[CREDENTIALS_TOKENS];
    Document d;
    Cirrow_ResponseCode_t rc = open_document(&d, tokens, CREDENTIALS_TOKENS, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    Cirrow_ResponseCode_t missing = CIRROW_SUCCESS;
    string_member(&d, "AccessKeyId", &out->access_key_id, &out->access_key_id_length, &missing);
    string_member(&d, "SecretKey", &out->secret_key, &out->secret_key_length, &missing);
    string_member(&d, "SessionToken", &out->session_token, &out->session_token_length, &missing);
    double expiration = 0;
    Cirrow_JSON_Value v;
    cirrow_json_init_double(&v, "Expiration", &expiration, NULL);
    uint32_t n = 0, offset = 0;
    rc = cirrow_json_extract_data_from_document(&d.ctx, d.text, d.count, &v, &n, &offset);
    if (rc != CIRROW_SUCCESS)
        return rc;
    /* A time beyond the 32-bit range is no time the service sends; refuse it
     * rather than convert out of range. */
    if (!(expiration < 2147483648.0))
        return CIRROW_JSON_PARSE_ERROR;
    out->expiration = (int32_t)expiration;
    return missing;
}

Cirrow_ResponseCode_t cirrow_cognito_identity_parse_get_credentials_for_identity_response(
    const char *text, size_t length, Cirrow_CognitoIdentity_Result *out)
{
    if (out == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    memset(out, 0, sizeof *out);
    Cirrow_JSON_Token tokens[CREDENTIALS_RESPONSE_TOKENS];
    Document d;
    Cirrow_ResponseCode_t rc = open_document(&d, tokens, CREDENTIALS_RESPONSE_TOKENS, text, length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    rc = member(&d, CIRROW_COGNITO_IDENTITY_ID_FIELD, CIRROW_JSON_STRING, &out->identity_id, &out->identity_id_length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    const char *credentials = NULL;
    uint32_t credentials_length = 0;
    rc = member(&d, "Credentials", CIRROW_JSON_OBJECT, &credentials, &credentials_length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return cirrow_cognito_identity_parse_credentials(credentials, credentials_length, out);
}

#define REQUEST_HEADER_COUNT 4
#define HTTP_METHOD_POST 3

static void set_bytes(Cirrow_StringKV *pair, const char *key, const char *value, size_t value_length)
{
    pair->key = key;
    pair->key_length = (uint32_t)strlen(key);
    pair->value = value;
    pair->value_length = (uint32_t)value_length;
}

/* Writes the object into the body buffer, drops the writer's final comma,
 * places the content-length text after the body's NUL and fills the four
 * headers in their sorted order. */
static Cirrow_ResponseCode_t finish_request(const Cirrow_JSON_Value *members, uint32_t count, const char *host,
                                            const char *target, Cirrow_HTTP_Request *request,
                                            Cirrow_StringKV **headers, uint32_t header_capacity, char *body,
                                            size_t body_size)
{
    if (request == NULL || headers == NULL || body == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (header_capacity < REQUEST_HEADER_COUNT)
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    for (uint32_t i = 0; i < REQUEST_HEADER_COUNT; ++i)
        if (headers[i] == NULL)
            return CIRROW_ERROR_NULL_ARGUMENT;
    if (body_size == 0 || body_size > UINT32_MAX)
        return CIRROW_JSON_WRITE_ERROR;
    body[0] = '\0';
    Cirrow_ResponseCode_t rc = cirrow_json_write_object(body, (uint32_t)body_size, NULL, members, count);
    if (rc != CIRROW_SUCCESS)
        return CIRROW_JSON_WRITE_ERROR;
    size_t length = strlen(body) - 1;
    body[length] = '\0';
    char *digits = body + length + 1;
    size_t room = body_size - length - 1;
    if (room < 2)
        return CIRROW_JSON_WRITE_ERROR;
    int n = snprintf(digits, room, "%lu", (unsigned long)length);
    if (n < 0 || (size_t)n >= room)
        return CIRROW_JSON_WRITE_ERROR;
    set_bytes(headers[0], CIRROW_HTTP_HEADER_CONTENT_LENGTH, digits, (size_t)n);
    set_bytes(headers[1], CIRROW_HTTP_HEADER_CONTENT_TYPE, CIRROW_X_AMZ_JSON_1_1, strlen(CIRROW_X_AMZ_JSON_1_1));
    set_bytes(headers[2], CIRROW_HTTP_HEADER_HOST, host, strlen(host));
    set_bytes(headers[3], CIRROW_X_AMZ_TARGET, target, strlen(target));
    request->method = HTTP_METHOD_POST;
    request->uri = CIRROW_HTTP_ROOT_URI;
    request->uri_length = strlen(CIRROW_HTTP_ROOT_URI);
    request->headers = headers;
    request->header_count = REQUEST_HEADER_COUNT;
    request->payload = body;
    request->payload_length = length;
    return CIRROW_SUCCESS;
}

static void text_member(Cirrow_JSON_Value *v, const char *key, const char *data, uint32_t length)
{
    cirrow_json_init_string(v, key, data ? data : "", data ? length : 0, NULL);
}

Cirrow_ResponseCode_t cirrow_cognito_idp_initiate_auth_request(const Cirrow_CognitoIdp_InitiateAuthParams *params,
                                                               Cirrow_HTTP_Request *request,
                                                               Cirrow_StringKV **headers, uint32_t header_capacity,
                                                               char *body, size_t body_size)
{
    if (params == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    if (params->auth_flow != CIRROW_COGNITO_AUTH_FLOW_USER_SRP_AUTH)
        return CIRROW_ERROR;
    Cirrow_JSON_Value auth[3], members[3];
    text_member(&auth[0], "USERNAME", params->username, params->username_length);
    text_member(&auth[1], "SRP_A", params->srp_a, params->srp_a_length);
    text_member(&auth[2], "SECRET_HASH", params->secret_hash, params->secret_hash_length);
    text_member(&members[0], "AuthFlow", "USER_SRP_AUTH", 13);
    cirrow_json_init_object(&members[1], "AuthParameters", auth, 3, NULL);
    text_member(&members[2], "ClientId", params->client_id, params->client_id_length);
    return finish_request(members, 3, CIRROW_COGNITO_IDP_HOST, "AWSCognitoIdentityProviderService.InitiateAuth",
                          request, headers, header_capacity, body, body_size);
}

Cirrow_ResponseCode_t cirrow_cognito_idp_respond_to_auth_challenge_request(
    const Cirrow_CognitoIdp_RespondToAuthChallengeParams *params, Cirrow_HTTP_Request *request,
    Cirrow_StringKV **headers, uint32_t header_capacity, char *body, size_t body_size)
{
    if (params == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_JSON_Value answers[5], members[4];
    uint32_t answer_count;
    text_member(&answers[0], "USERNAME", params->username, params->username_length);
    text_member(&answers[1], "SECRET_HASH", params->secret_hash, params->secret_hash_length);
    if (params->challenge == CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER) {
        text_member(&answers[2], "PASSWORD_CLAIM_SIGNATURE", params->answer, params->answer_length);
        text_member(&answers[3], "PASSWORD_CLAIM_SECRET_BLOCK", params->secret_block, params->secret_block_length);
        text_member(&answers[4], "TIMESTAMP", params->timestamp, params->timestamp_length);
        answer_count = 5;
    } else if (params->challenge == CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED) {
        text_member(&answers[2], "NEW_PASSWORD", params->answer, params->answer_length);
        answer_count = 3;
    } else {
        return CIRROW_ERROR;
    }
    const char *name = cirrow_cognito_idp_challenge_name(params->challenge);
    text_member(&members[0], "ChallengeName", name, (uint32_t)strlen(name));
    cirrow_json_init_object(&members[1], "ChallengeResponses", answers, answer_count, NULL);
    text_member(&members[2], "ClientId", params->client_id, params->client_id_length);
    text_member(&members[3], "Session", params->session, params->session_length);
    return finish_request(members, params->session ? 4 : 3, CIRROW_COGNITO_IDP_HOST,
                          "AWSCognitoIdentityProviderService.RespondToAuthChallenge", request, headers,
                          header_capacity, body, body_size);
}

static Cirrow_ResponseCode_t identity_request(const Cirrow_CognitoIdentity_Params *params, const char *id_field,
                                              const char *target, Cirrow_HTTP_Request *request,
                                              Cirrow_StringKV **headers, uint32_t header_capacity, char *body,
                                              size_t body_size)
{
    if (params == NULL || params->login_provider == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_JSON_Value login, members[2];
    text_member(&login, params->login_provider, params->id_token, params->id_token_length);
    text_member(&members[0], id_field, params->id, params->id_length);
    cirrow_json_init_object(&members[1], CIRROW_COGNITO_IDENTITY_LOGINS_FIELD, &login, 1, NULL);
    return finish_request(members, 2, CIRROW_COGNITO_IDENTITY_HOST, target, request, headers, header_capacity, body,
                          body_size);
}

Cirrow_ResponseCode_t cirrow_cognito_identity_get_id_request(const Cirrow_CognitoIdentity_Params *params,
                                                             Cirrow_HTTP_Request *request, Cirrow_StringKV **headers,
                                                             uint32_t header_capacity, char *body, size_t body_size)
{
    return identity_request(params, "IdentityPoolId", "AWSCognitoIdentityService.GetId", request, headers,
                            header_capacity, body, body_size);
}

Cirrow_ResponseCode_t cirrow_cognito_identity_get_credentials_for_identity_request(
    const Cirrow_CognitoIdentity_Params *params, Cirrow_HTTP_Request *request, Cirrow_StringKV **headers,
    uint32_t header_capacity, char *body, size_t body_size)
{
    return identity_request(params, CIRROW_COGNITO_IDENTITY_ID_FIELD,
                            "AWSCognitoIdentityService.GetCredentialsForIdentity", request, headers, header_capacity,
                            body, body_size);
}
