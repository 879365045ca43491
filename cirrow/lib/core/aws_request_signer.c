#include "core/aws_request_signer.h"

#include <stdlib.h>
#include <string.h>

#include "core/cacerts.h"
#include "core/http_api.h"
#include "core/http_date.h"
#include "core/json.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/response_code.h"
#include "core/sigv4.h"

const char S3_SERVICE_NAME[] = "s3";
const char CIRROW_SIGNER_PATH[] = "/file_uploads/sign";

#define SIGNER_RETRY_COUNT 3
#define SIGNER_RETRY_BASE_DELAY_MS 1000
#define SIGNER_SEND_TIMEOUT_MS 5000
#define SIGNER_YIELD_BUDGET_MS 100
#define HTTP_METHOD_GET 1

static void free_texts(Cirrow_AWS_RequestSigner *signer)
{
    free(signer->access_key_id);
    free(signer->amz_date);
    free(signer->date_stamp);
    free(signer->string_to_sign);
    free(signer->signature);
    signer->access_key_id = signer->amz_date = signer->date_stamp = NULL;
    signer->string_to_sign = signer->signature = NULL;
    signer->access_key_id_length = signer->amz_date_length = signer->date_stamp_length = 0;
    signer->string_to_sign_length = signer->signature_length = 0;
}

static char *copy_text(const char *text, size_t length)
{
    char *copy = malloc(length + 1);
    if (copy != NULL) {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

int32_t cirrow_aws_request_signer_init(Cirrow_AWS_RequestSigner *signer, const char *tls_host,
                                       size_t tls_host_length, const char *host_header,
                                       size_t host_header_length, const char *identity_id,
                                       size_t identity_id_length, const char *fingerprint,
                                       size_t fingerprint_length, const char *service,
                                       const char *region)
{
    if (signer == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    memset(signer, 0, sizeof(*signer));
    if (tls_host == NULL || host_header == NULL || identity_id == NULL || fingerprint == NULL ||
        service == NULL || region == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    signer->service = service;
    signer->region = region;
    signer->tls_host = tls_host;
    signer->tls_host_length = tls_host_length;
    signer->host_header = host_header;
    signer->host_header_length = host_header_length;
    signer->identity_id = identity_id;
    signer->identity_id_length = identity_id_length;
    signer->fingerprint = fingerprint;
    signer->fingerprint_length = fingerprint_length;

    Cirrow_HTTP_RequestBuilderParams builder_params = {HTTP_METHOD_GET, CIRROW_SIGNER_MAX_HEADERS,
                                                       CIRROW_SIGNER_MAX_QUERY_PARAMS,
                                                       CIRROW_SIGNER_BUFFER_SIZE};
    if (cirrow_http_request_builder_init(&signer->signature_request, &builder_params) != 0) {
        return CIRROW_ERROR;
    }
    signer->tls_host_text = copy_text(tls_host, tls_host_length);
    signer->tls_params.host = signer->tls_host_text;
    signer->tls_params.port = CIRROW_TLS_PORT;
    signer->tls_params.connect_timeout_ms = CIRROW_TLS_CONNECT_TIMEOUT_MS;
    signer->tls_params.read_timeout_ms = CIRROW_TLS_READ_TIMEOUT_MS;
    signer->tls_params.write_timeout_ms = CIRROW_TLS_WRITE_TIMEOUT_MS;
    signer->tls_params.root_certificates = cacerts;
    if (signer->tls_host_text == NULL || cirrow_tls_init(&signer->tls, &signer->tls_params) != 0) {
        cirrow_http_request_builder_destroy(&signer->signature_request);
        free(signer->tls_host_text);
        signer->tls_host_text = NULL;
        return CIRROW_SSL_INIT_ERROR;
    }
    signer->tx_buffer = calloc(CIRROW_SIGNER_BUFFER_SIZE, 1);
    signer->rx_buffer = calloc(CIRROW_SIGNER_BUFFER_SIZE, 1);
    signer->tx_size = CIRROW_SIGNER_BUFFER_SIZE;
    signer->rx_size = CIRROW_SIGNER_BUFFER_SIZE;
    Cirrow_HTTP_ClientParams http_params = {signer->tx_buffer,          signer->tx_size,
                                            signer->rx_buffer,          signer->rx_size,
                                            SIGNER_RETRY_COUNT,         SIGNER_RETRY_BASE_DELAY_MS,
                                            SIGNER_SEND_TIMEOUT_MS};
    if (signer->tx_buffer == NULL || signer->rx_buffer == NULL ||
        cirrow_http_client_init(&signer->http, &http_params, &signer->tls) != 0) {
        cirrow_aws_request_signer_destroy(signer);
        return CIRROW_ERROR;
    }
    signer->state = CIRROW_SIGNER_IDLE;
    return CIRROW_SUCCESS;
}

void cirrow_aws_request_signer_destroy(Cirrow_AWS_RequestSigner *signer)
{
    if (signer == NULL) {
        return;
    }
    cirrow_http_request_builder_destroy(&signer->signature_request);
    cirrow_http_client_destroy(&signer->http);
    if (signer->tls.destroy != NULL) {
        cirrow_tls_destroy(&signer->tls);
    }
    memset(&signer->tls, 0, sizeof(signer->tls));
    free(signer->tls_host_text);
    signer->tls_host_text = NULL;
    free(signer->tx_buffer);
    free(signer->rx_buffer);
    signer->tx_buffer = signer->rx_buffer = NULL;
    signer->tx_size = signer->rx_size = 0;
    free_texts(signer);
    signer->state = CIRROW_SIGNER_IDLE;
    signer->request = NULL;
    signer->callback = NULL;
    signer->user_data = NULL;
}

void cirrow_aws_request_signer_forget(Cirrow_AWS_RequestSigner *signer,
                                      const Cirrow_HTTP_RequestBuilder *request)
{
    if (signer == NULL || request == NULL || signer->state == CIRROW_SIGNER_IDLE ||
        signer->request != request) {
        return;
    }
    /* An answer still on its way would be read as the next request's. */
    cirrow_http_client_disconnect(&signer->http);
    cirrow_http_request_builder_reset(&signer->signature_request);
    free_texts(signer);
    signer->state = CIRROW_SIGNER_IDLE;
    signer->request = NULL;
    signer->callback = NULL;
    signer->user_data = NULL;
}

int32_t cirrow_aws_request_signer_begin_signing(Cirrow_AWS_RequestSigner *signer,
                                                Cirrow_HTTP_RequestBuilder *request,
                                                Cirrow_AWS_SignerCallback callback, void *user_data)
{
    if (signer == NULL || request == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (signer->state != CIRROW_SIGNER_IDLE) {
        return CIRROW_ERROR;
    }
    signer->request = request;
    signer->callback = callback;
    signer->user_data = user_data;
    signer->state = CIRROW_SIGNER_REQUESTED;
    return CIRROW_SUCCESS;
}

int32_t aws_request_builder_add_date_header(Cirrow_HTTP_RequestBuilder *builder,
                                            const char *amz_date, size_t length)
{
    if (builder == NULL || amz_date == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return cirrow_http_request_builder_add_header(builder, AWS_X_AMZ_DATE_HEADER,
                                                  strlen(AWS_X_AMZ_DATE_HEADER), amz_date, length);
}

int32_t aws_request_builder_add_sha256_hash_header_unsigned_payload(
    Cirrow_HTTP_RequestBuilder *builder)
{
    if (builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return cirrow_http_request_builder_add_header(
        builder, AWS_CONTENT_SHA256_HEADER, strlen(AWS_CONTENT_SHA256_HEADER),
        CIRROW_SIGV4_UNSIGNED_PAYLOAD, strlen(CIRROW_SIGV4_UNSIGNED_PAYLOAD));
}

int32_t aws_request_builder_add_sha256_hash_header(Cirrow_HTTP_RequestBuilder *builder,
                                                   const void *payload, size_t length)
{
    if (builder == NULL || payload == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    static const char digits[] = "0123456789abcdef";
    uint8_t digest[32];
    char hex[65];
    cirrow_sha256(payload, length, digest);
    for (int i = 0; i < 32; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    hex[64] = '\0';
    return cirrow_http_request_builder_add_header(builder, AWS_CONTENT_SHA256_HEADER,
                                                  strlen(AWS_CONTENT_SHA256_HEADER), hex, 64);
}

int32_t cirrow_signer_get_signature_set_http_params(const Cirrow_Signer_SignatureParams *params,
                                                    Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL || params->string_to_sign == NULL ||
        params->amz_date == NULL || params->identity_id == NULL || params->fingerprint == NULL ||
        params->host == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = cirrow_http_request_builder_set_method(builder, HTTP_METHOD_GET);
    if (rc == 0) {
        rc = cirrow_http_request_builder_set_abs_path(builder, CIRROW_SIGNER_PATH,
                                                      strlen(CIRROW_SIGNER_PATH));
    }
    if (rc == 0) {
        rc = cirrow_http_request_builder_add_query_param(builder, "to_sign", 7,
                                                         params->string_to_sign,
                                                         params->string_to_sign_length);
    }
    if (rc == 0) {
        rc = cirrow_http_request_builder_add_query_param(builder, "datetime", 8, params->amz_date,
                                                         params->amz_date_length);
    }
    if (rc == 0) {
        rc = cirrow_http_request_builder_add_query_param(
            builder, CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD,
            strlen(CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD), params->identity_id,
            params->identity_id_length);
    }
    if (rc == 0) {
        rc = cirrow_http_request_builder_add_query_param(
            builder, CIRROW_HTTP_API_FINGERPRINT_FIELD, strlen(CIRROW_HTTP_API_FINGERPRINT_FIELD),
            params->fingerprint, params->fingerprint_length);
    }
    if (rc == 0) {
        rc = cirrow_http_request_builder_add_host_header(builder, params->host, params->host_length);
    }
    return rc;
}

static int32_t extract_string(Cirrow_JSON_ParseCtx_t *ctx, const char *text, int32_t tokens,
                              const char *name, const char **out, uint32_t *out_length)
{
    Cirrow_JSON_Value record;
    cirrow_json_init_string(&record, name, NULL, 0, NULL);
    uint32_t length = 0, offset = 0;
    int32_t rc = cirrow_json_extract_data_from_document(ctx, text, tokens, &record, &length, &offset);
    if (rc == CIRROW_SUCCESS) {
        *out = (const char *)record.data;
        *out_length = record.data_length;
    }
    return rc;
}

int32_t cirrow_signer_get_signature_parse_response(int32_t status,
                                                   const Cirrow_HTTP_Response *response,
                                                   Cirrow_Signer_SignatureResult *result)
{
    if (response == NULL || result == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (status != 200) {
        return CIRROW_ERROR;
    }
    if (response->body == NULL) {
        return CIRROW_JSON_PARSE_ERROR;
    }
    Cirrow_JSON_Token tokens[CIRROW_SIGNER_MAX_TOKENS];
    Cirrow_JSON_ParseCtx_t ctx;
    memset(&ctx, 0, sizeof(ctx));
    ctx.tokens = tokens;
    ctx.num_tokens = CIRROW_SIGNER_MAX_TOKENS;
    int32_t count = 0;
    int32_t rc = cirrow_json_parse_document(&ctx, response->body, (uint32_t)response->body_length,
                                            &count);
    if (rc == CIRROW_SUCCESS) {
        rc = extract_string(&ctx, response->body, count, "signature", &result->signature,
                            &result->signature_length);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = extract_string(&ctx, response->body, count, "accessKeyId", &result->access_key_id,
                            &result->access_key_id_length);
    }
    return rc;
}

/* Ends the signing under way: back to idle, texts freed, one callback. */
static void finish(Cirrow_AWS_RequestSigner *signer, int32_t result)
{
    Cirrow_AWS_SignerCallback callback = signer->callback;
    void *user_data = signer->user_data;
    free_texts(signer);
    signer->state = CIRROW_SIGNER_IDLE;
    signer->request = NULL;
    signer->callback = NULL;
    signer->user_data = NULL;
    if (callback != NULL) {
        callback(result, user_data);
    }
}

static void on_signature(int32_t code, const Cirrow_HTTP_Response *response, void *user_data)
{
    Cirrow_AWS_RequestSigner *signer = user_data;
    if (signer->state != CIRROW_SIGNER_AWAITING_SIGNATURE) {
        return;
    }
    if (code < 0) {
        cirrow_http_request_builder_reset(&signer->signature_request);
        finish(signer, code);
        return;
    }
    Cirrow_Signer_SignatureResult result;
    memset(&result, 0, sizeof(result));
    int32_t rc = cirrow_signer_get_signature_parse_response(code, response, &result);
    cirrow_http_request_builder_reset(&signer->signature_request);
    if (rc != CIRROW_SUCCESS) {
        free_texts(signer);
        signer->state = CIRROW_SIGNER_IDLE;
        return;
    }
    signer->signature = copy_text(result.signature, result.signature_length);
    signer->access_key_id = copy_text(result.access_key_id, result.access_key_id_length);
    if (signer->signature == NULL || signer->access_key_id == NULL) {
        finish(signer, CIRROW_ERROR);
        return;
    }
    signer->signature_length = result.signature_length;
    signer->access_key_id_length = result.access_key_id_length;
    signer->state = CIRROW_SIGNER_SIGNATURE_RECEIVED;
}

static int32_t build_string_to_sign(Cirrow_AWS_RequestSigner *signer)
{
    Cirrow_HTTP_RequestBuilder *request = signer->request;
    if (cirrow_sigv4_get_dates(&signer->amz_date, &signer->amz_date_length, &signer->date_stamp,
                               &signer->date_stamp_length, cirrow_get_global_time_offset()) != 0) {
        return CIRROW_ERROR;
    }
    const char *path = NULL;
    size_t path_length = 0;
    if (cirrow_http_request_builder_get_abs_path(request, &path, &path_length) != 0 ||
        aws_request_builder_add_sha256_hash_header_unsigned_payload(request) != 0 ||
        aws_request_builder_add_date_header(request, signer->amz_date, signer->amz_date_length) !=
            0) {
        return CIRROW_ERROR;
    }
    char *path_text = copy_text(path, path_length);
    uint32_t header_count = cirrow_http_request_builder_get_header_count(request);
    uint32_t param_count = cirrow_http_request_builder_get_query_param_count(request);
    char *headers = NULL, *signed_headers = NULL, *query = NULL, *scope = NULL,
         *canonical = NULL;
    size_t n1 = 0, n2 = 0, n3 = 0, n4 = 0, n5 = 0;
    int failed =
        path_text == NULL ||
        cirrow_sigv4_create_canonical_header_string(request->headers, header_count, &headers,
                                                    &n1) != 0 ||
        cirrow_sigv4_create_signed_header_string(request->headers, header_count, &signed_headers,
                                                 &n2) != 0 ||
        cirrow_sigv4_create_canonical_query_string(request->query_params, param_count, &query,
                                                   &n3) != 0 ||
        cirrow_sigv4_create_credential_scope(NULL, signer->date_stamp, signer->region,
                                             signer->service, &scope, &n4, NULL, NULL) != 0 ||
        cirrow_sigv4_create_canonical_request(cirrow_http_method_string(request->method),
                                              path_text, query, headers, signed_headers, 0, NULL,
                                              &canonical, &n5) != 0 ||
        cirrow_sigv4_create_string_to_sign(signer->amz_date, scope, canonical,
                                           &signer->string_to_sign,
                                           &signer->string_to_sign_length) != 0;
    free(path_text);
    free(headers);
    free(signed_headers);
    free(query);
    free(scope);
    free(canonical);
    return failed ? CIRROW_ERROR : CIRROW_SUCCESS;
}

static int32_t send_signature_request(Cirrow_AWS_RequestSigner *signer)
{
    Cirrow_Signer_SignatureParams params = {
        signer->string_to_sign, signer->string_to_sign_length,
        signer->amz_date,       signer->amz_date_length,
        signer->identity_id,    signer->identity_id_length,
        signer->fingerprint,    signer->fingerprint_length,
        signer->host_header,    signer->host_header_length};
    cirrow_http_request_builder_reset(&signer->signature_request);
    int32_t rc = cirrow_signer_get_signature_set_http_params(&params, &signer->signature_request);
    Cirrow_HTTP_Request request;
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_http_request_builder_get_params(&signer->signature_request, &request);
    }
    if (rc == CIRROW_SUCCESS) {
        /* The connection stays open between signatures; only a client left
         * failed by an earlier transport error is reset first. */
        if (cirrow_http_get_client_state(&signer->http) == CIRROW_HTTP_CLIENT_FAILED) {
            cirrow_http_client_disconnect(&signer->http);
        }
        rc = cirrow_http_client_make_request(&signer->http, &request, on_signature, signer);
    }
    if (rc != CIRROW_SUCCESS) {
        cirrow_http_request_builder_reset(&signer->signature_request);
    }
    return rc;
}

static int32_t add_authorization(Cirrow_AWS_RequestSigner *signer)
{
    Cirrow_HTTP_RequestBuilder *request = signer->request;
    uint32_t header_count = cirrow_http_request_builder_get_header_count(request);
    char *signed_headers = NULL, *value = NULL;
    size_t n1 = 0, n2 = 0;
    int32_t rc = CIRROW_ERROR;
    if (cirrow_sigv4_create_signed_header_string(request->headers, header_count, &signed_headers,
                                                 &n1) == 0 &&
        cirrow_sigv4_create_authorization_header_value_string(
            signer->access_key_id, signer->date_stamp, signer->region, signer->service,
            signed_headers, signer->signature, &value, &n2) == 0 &&
        cirrow_http_request_builder_add_header(request, CIRROW_HTTP_HEADER_AUTHORIZATION,
                                               strlen(CIRROW_HTTP_HEADER_AUTHORIZATION), value,
                                               n2) == 0) {
        rc = CIRROW_SUCCESS;
    }
    free(signed_headers);
    free(value);
    return rc;
}

int32_t cirrow_aws_request_signer_yield(Cirrow_AWS_RequestSigner *signer)
{
    if (signer == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    switch (signer->state) {
    case CIRROW_SIGNER_IDLE:
        return CIRROW_ERROR;
    case CIRROW_SIGNER_REQUESTED: {
        int32_t rc = build_string_to_sign(signer);
        if (rc != CIRROW_SUCCESS) {
            finish(signer, rc);
            return CIRROW_SUCCESS;
        }
        signer->state = CIRROW_SIGNER_AWAITING_SIGNATURE;
        rc = send_signature_request(signer);
        if (rc != CIRROW_SUCCESS) {
            finish(signer, rc);
        }
        return CIRROW_SUCCESS;
    }
    case CIRROW_SIGNER_AWAITING_SIGNATURE:
        cirrow_http_client_yield(&signer->http, SIGNER_YIELD_BUDGET_MS);
        return CIRROW_SUCCESS;
    case CIRROW_SIGNER_SIGNATURE_RECEIVED:
        finish(signer, add_authorization(signer));
        return CIRROW_SUCCESS;
    default:
        finish(signer, CIRROW_ERROR);
        return CIRROW_SUCCESS;
    }
}
