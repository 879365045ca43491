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
