/*
 * Runs S3 object requests one at a time over one HTTP and TLS connection, as a state machine that
 * the caller drives with cirrow_s3_client_yield. Starting an operation builds the unsigned request
 * in prepared, copies it to working and gives that copy to the signer. Later yields finish the
 * signing, send the request and read the answer. on_response then parses a success, retries what
 * deserves another try, or ends the operation through finish, which calls the caller's callback. A
 * second pair of builders lets the next GET be signed while the current request is still running.
 */
#include "core/s3_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/cacerts.h"
#include "core/cognito.h"
#include "core/encoding.h"
#include "core/http_date.h"
#include "core/http_response.h"
#include "core/platform/time_source.h"
#include "core/response_code.h"
#include "core/xml.h"

/* The Host header is built from this name, while the connection goes to the endpoint given at
   init, which may be a regional one. */
const char AWS_S3_GLOBAL_HOST[] = "s3.amazonaws.com";
const char AWS_S3_XML_NAMESPACE[] = "http://s3.amazonaws.com/doc/2006-03-01/";
const char S3_E_TAG_HEADER[] = "ETag";

#define S3_RETRY_COUNT 3
#define S3_RETRY_BASE_DELAY_MS 1000
#define S3_SEND_TIMEOUT_MS 5000
#define S3_YIELD_BUDGET_MS 100
/* The wait doubles with each retry of an operation: 100, 200, 400 ms and so on up to 12800 ms. The
   next step would be 25600 ms, so the cap holds it at 20000 ms. */
#define S3_BACKOFF_BASE_MS 100u
#define S3_BACKOFF_CAP_MS 20000u
#define S3_DROP_RETRIES 3
#define S3_CLOCK_SKEW_LIMIT_S 180
#define S3_CREATE_MULTIPART_TOKENS 14
#define S3_COMPLETE_ERROR_TOKENS 32
/* Nineteen digits reach at most 9999999999999999999, which still fits an unsigned 64-bit number,
   so the digit loop of the HEAD parser cannot overflow. */
#define S3_MAX_CONTENT_LENGTH_DIGITS 19
/* A GET signed ahead is signed again once older than this; the store takes
 * signatures for a quarter of an hour. */
#define S3_AHEAD_FRESH_MS 60000u
/* Steps of one remote signing: send, read the answer, add the header. */
#define S3_AHEAD_SIGNER_STEPS 4

enum { METHOD_DELETE = 0, METHOD_GET = 1, METHOD_HEAD = 2, METHOD_POST = 3, METHOD_PUT = 4 };

/* Creates the four builders with the same limits, which swap_builders relies on when it exchanges
   them. On a failure the ones already made are destroyed again, so the caller has nothing to
   release. METHOD_DELETE is only a starting value, since s3_request_builder_set_core_http_params
   sets the method of each request. */
static int32_t create_builders(Cirrow_S3_Client *client, size_t size)
{
    Cirrow_HTTP_RequestBuilderParams params = {METHOD_DELETE, CIRROW_S3_MAX_HEADERS,
                                               CIRROW_S3_MAX_QUERY_PARAMS, size};
    if (cirrow_http_request_builder_init(&client->working, &params) != 0) {
        return CIRROW_ERROR;
    }
    if (cirrow_http_request_builder_init(&client->prepared, &params) != 0) {
        cirrow_http_request_builder_destroy(&client->working);
        return CIRROW_ERROR;
    }
    if (cirrow_http_request_builder_init(&client->ahead_working, &params) != 0) {
        cirrow_http_request_builder_destroy(&client->working);
        cirrow_http_request_builder_destroy(&client->prepared);
        return CIRROW_ERROR;
    }
    if (cirrow_http_request_builder_init(&client->ahead_prepared, &params) != 0) {
        cirrow_http_request_builder_destroy(&client->working);
        cirrow_http_request_builder_destroy(&client->prepared);
        cirrow_http_request_builder_destroy(&client->ahead_working);
        return CIRROW_ERROR;
    }
    client->ahead_state = CIRROW_S3_AHEAD_NONE;
    client->ahead_adopted = 0;
    return CIRROW_SUCCESS;
}

static void destroy_builders(Cirrow_S3_Client *client)
{
    /* Must come first: a signer still working on ahead_working has to forget it before the builder
       is destroyed. */
    cirrow_s3_client_drop_ahead(client);
    cirrow_http_request_builder_destroy(&client->working);
    cirrow_http_request_builder_destroy(&client->prepared);
    cirrow_http_request_builder_destroy(&client->ahead_working);
    cirrow_http_request_builder_destroy(&client->ahead_prepared);
}

/* Sets up builders, then TLS, then HTTP, and on a failure undoes the finished steps in reverse.
   The client keeps the endpoint, buffer and signer pointers rather than copies of what they point
   to, so these must outlive it. */
int32_t cirrow_s3_client_init(Cirrow_S3_Client *client, const Cirrow_S3_ClientParams *params)
{
    if (client == NULL || params == NULL || params->rx_buffer == NULL ||
        params->endpoint == NULL || params->signer == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    /* This reads the struct before it is cleared, so storage used for the first time has to be
       zeroed by the caller. */
    if (client->operation != CIRROW_S3_OP_NONE && client->state != CIRROW_S3_CLIENT_IDLE) {
        return CIRROW_S3_CLIENT_BUSY;
    }
    /* Nothing later in this function assigns operation or state, so the client starts idle only
       because CIRROW_S3_OP_NONE and CIRROW_S3_CLIENT_IDLE are what zeroed fields mean. */
    memset(client, 0, sizeof(*client));
    if (create_builders(client, params->tx_size) != CIRROW_SUCCESS) {
        return CIRROW_ERROR;
    }
    client->tls_params.host = params->endpoint;
    client->tls_params.port = CIRROW_TLS_PORT;
    client->tls_params.connect_timeout_ms = CIRROW_TLS_CONNECT_TIMEOUT_MS;
    client->tls_params.read_timeout_ms = CIRROW_TLS_READ_TIMEOUT_MS;
    client->tls_params.write_timeout_ms = CIRROW_TLS_WRITE_TIMEOUT_MS;
    client->tls_params.root_certificates = cacerts;
    if (cirrow_tls_init(&client->tls, &client->tls_params) != 0) {
        destroy_builders(client);
        return CIRROW_ERROR;
    }
    client->http_params.tx_buffer = params->tx_buffer;
    client->http_params.tx_size = params->tx_size;
    client->http_params.rx_buffer = params->rx_buffer;
    client->http_params.rx_size = params->rx_size;
    client->http_params.retry_count = S3_RETRY_COUNT;
    client->http_params.retry_base_delay_ms = S3_RETRY_BASE_DELAY_MS;
    client->http_params.send_timeout_ms = S3_SEND_TIMEOUT_MS;
    if (cirrow_http_client_init(&client->http, &client->http_params, &client->tls) != 0) {
        cirrow_tls_destroy(&client->tls);
        destroy_builders(client);
        return CIRROW_ERROR;
    }
    client->signer = params->signer;
    client->retries_left = CIRROW_S3_RETRIES;
    cirrow_timer_init(&client->backoff);
    return CIRROW_SUCCESS;
}

void cirrow_s3_client_destroy(Cirrow_S3_Client *client)
{
    if (client == NULL) {
        return;
    }
    /* The signer outlives this client and must not keep signing its builders. */
    cirrow_aws_request_signer_forget(client->signer, &client->working);
    cirrow_aws_request_signer_forget(client->signer, &client->ahead_working);
    /* An adopted signature would make cirrow_s3_client_drop_ahead return early, so the flag is
       cleared before destroy_builders calls it. */
    client->ahead_adopted = 0;
    destroy_builders(client);
    cirrow_http_client_destroy(&client->http);
    if (client->tls.destroy != NULL) {
        cirrow_tls_destroy(&client->tls);
    }
    memset(client, 0, sizeof(*client));
}

/* Acts on the connection only; the state and the callback of a running operation are left as they
   are. */
int32_t cirrow_s3_client_disconnect(Cirrow_S3_Client *client)
{
    return client != NULL ? cirrow_http_client_disconnect(&client->http) : CIRROW_SUCCESS;
}

int32_t cirrow_s3_client_get_state(const Cirrow_S3_Client *client)
{
    return client != NULL ? client->state : CIRROW_S3_CLIENT_IDLE;
}

/* Replaces all four builders with ones of another size. It is refused during an operation because
   they hold that operation's request. A GET signed ahead is lost and has to be signed again. */
int32_t cirrow_s3_client_request_builder_init(Cirrow_S3_Client *client, size_t size)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->operation != CIRROW_S3_OP_NONE) {
        return CIRROW_S3_CLIENT_BUSY;
    }
    destroy_builders(client);
    return create_builders(client, size);
}

/* Asks only the working builder, which can stand for the others because create_builders gives them
   all one size. */
size_t cirrow_s3_client_get_max_request_size(const Cirrow_S3_Client *client)
{
    return client != NULL ? cirrow_http_request_builder_get_max_request_size(&client->working) : 0;
}

/* Builds "s3.<region>.<domain>", with ".cn" added for the two China regions. The region needs no
   terminating zero, as its length is passed to both memcmp and the format. On success the caller
   owns *out and must free it; on failure neither output is written. */
int32_t s3_get_endpoint_for_region(const char *region, size_t length, char **out,
                                   size_t *out_length)
{
    if (region == NULL || out == NULL || out_length == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length > CIRROW_S3_MAX_REGION_LENGTH) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    int china = (length == 10 && memcmp(region, "cn-north-1", 10) == 0) ||
                (length == 14 && memcmp(region, "cn-northwest-1", 14) == 0);
    /* Three bytes for "s3.", the region, one dot, the domain, three more for ".cn" where it
       applies, and the terminating zero. For "cn-north-1" that is 3 + 10 + 1 + 3 + 1 = 18 bytes
       plus the domain. */
    size_t size = 3 + length + 1 + strlen(AWS_DOMAIN) + (china ? 3 : 0) + 1;
    char *text = malloc(size);
    if (text == NULL) {
        return CIRROW_ERROR;
    }
    int n = snprintf(text, size, "s3.%.*s.%s%s", (int)length, region, AWS_DOMAIN,
                     china ? ".cn" : "");
    *out = text;
    *out_length = (size_t)n;
    return CIRROW_SUCCESS;
}

/* URL-encodes the key and makes sure the path starts with exactly one added slash or the key's
   own. The key "a.jpg" becomes "/a.jpg": the buffer takes 5 + 2 = 7 bytes, for the slash, the text
   and the terminating zero, and the length passed on is 6. An empty key gives "/". */
int32_t s3_request_builder_set_abs_path(Cirrow_HTTP_RequestBuilder *builder, const char *key,
                                        size_t key_length)
{
    if (builder == NULL || key == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    char *encoded = NULL;
    size_t encoded_length = 0;
    if (cirrow_url_encode(key, key_length, 0, &encoded, &encoded_length) != 0) {
        return CIRROW_ERROR;
    }
    int32_t rc;
    /* The length test comes first so that an empty result is never indexed. */
    if (encoded_length > 0 && encoded[0] == '/') {
        rc = cirrow_http_request_builder_set_abs_path(builder, encoded, encoded_length);
    } else {
        char *path = malloc(encoded_length + 2);
        if (path == NULL) {
            free(encoded);
            return CIRROW_ERROR;
        }
        path[0] = '/';
        memcpy(path + 1, encoded, encoded_length);
        path[encoded_length + 1] = '\0';
        rc = cirrow_http_request_builder_set_abs_path(builder, path, encoded_length + 1);
        free(path);
    }
    free(encoded);
    return rc;
}

/* Addresses the bucket through the host name rather than the path. For the bucket "logs" the
   buffer is 4 + 1 + 16 + 1 = 22 bytes and the header value is the 21 characters of
   "logs.s3.amazonaws.com". */
int32_t s3_request_builder_add_host_header(Cirrow_HTTP_RequestBuilder *builder, const char *bucket,
                                           size_t bucket_length)
{
    if (builder == NULL || bucket == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    size_t size = bucket_length + 1 + strlen(AWS_S3_GLOBAL_HOST) + 1;
    char *host = malloc(size);
    if (host == NULL) {
        return CIRROW_ERROR;
    }
    int n = snprintf(host, size, "%.*s.%s", (int)bucket_length, bucket, AWS_S3_GLOBAL_HOST);
    int32_t rc = cirrow_http_request_builder_add_host_header(builder, host, (size_t)n);
    free(host);
    return rc;
}

/* Common first step of the operations in this file: method, path and host. It stops at the first
   failure, so a builder may be left half filled; start_operation resets it in that case. */
int32_t s3_request_builder_set_core_http_params(Cirrow_HTTP_RequestBuilder *builder, int32_t method,
                                                const char *bucket, size_t bucket_length,
                                                const char *key, size_t key_length)
{
    if (builder == NULL || bucket == NULL || key == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = cirrow_http_request_builder_set_method(builder, method);
    if (rc == CIRROW_SUCCESS) {
        rc = s3_request_builder_set_abs_path(builder, key, key_length);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = s3_request_builder_add_host_header(builder, bucket, bucket_length);
    }
    return rc;
}

int32_t s3_request_builder_add_upload_id_query_param(Cirrow_HTTP_RequestBuilder *builder,
                                                     const char *upload_id, size_t length)
{
    if (builder == NULL || upload_id == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return cirrow_http_request_builder_add_query_param(builder, "uploadId", 8, upload_id, length);
}

int32_t s3_request_builder_add_part_number_query_param(Cirrow_HTTP_RequestBuilder *builder,
                                                       int32_t part_number)
{
    if (builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    char text[16];
    int n = snprintf(text, sizeof(text), "%u", (unsigned)part_number);
    /* Accepts at most five digits, so 99999 is the largest number that passes. A negative number
       is caught here too: -1 is printed as 4294967295, which has ten digits. */
    if (n <= 0 || n > 5) {
        return CIRROW_ERROR;
    }
    return cirrow_http_request_builder_add_query_param(builder, "partNumber", 10, text, (size_t)n);
}

/* Sets the body and its length header together so that they agree. A null pointer is allowed with
   size 0, which gives an empty body. The MD5 header is added only when the flag is exactly 1. */
static int32_t add_payload(Cirrow_HTTP_RequestBuilder *builder, const void *data, uint32_t size,
                           uint8_t content_md5)
{
    if (data == NULL && size > 0) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = cirrow_http_request_builder_set_payload(builder, data, size);
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_http_request_builder_add_content_length_header(builder, (long long)size);
    }
    if (rc == CIRROW_SUCCESS && content_md5 == 1) {
        rc = cirrow_http_request_builder_add_content_md5_header(builder, data, size);
    }
    return rc;
}

int32_t cirrow_s3_get_object_set_http_params(const Cirrow_S3_GetObjectParams *params,
                                             Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = s3_request_builder_set_core_http_params(builder, METHOD_GET, params->bucket,
                                                         params->bucket_length, params->key,
                                                         params->key_length);
    /* Without a Range header S3 sends the whole object, so first_byte and last_byte are read only
       when whole_object is not set. */
    if (rc == CIRROW_SUCCESS && !params->whole_object) {
        rc = cirrow_http_request_builder_add_range_header(builder, params->first_byte,
                                                          params->last_byte);
    }
    return rc;
}

int32_t cirrow_s3_head_object_set_http_params(const Cirrow_S3_HeadObjectParams *params,
                                              Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return s3_request_builder_set_core_http_params(builder, METHOD_HEAD, params->bucket,
                                                   params->bucket_length, params->key,
                                                   params->key_length);
}

int32_t cirrow_s3_put_object_set_http_params(const Cirrow_S3_PutObjectParams *params,
                                             Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = s3_request_builder_set_core_http_params(builder, METHOD_PUT, params->bucket,
                                                         params->bucket_length, params->key,
                                                         params->key_length);
    if (rc == CIRROW_SUCCESS) {
        rc = add_payload(builder, params->data, params->data_size, params->content_md5);
    }
    return rc;
}

int32_t cirrow_s3_create_multipart_upload_set_http_params(
    const Cirrow_S3_CreateMultipartUploadParams *params, Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = s3_request_builder_set_core_http_params(builder, METHOD_POST, params->bucket,
                                                         params->bucket_length, params->key,
                                                         params->key_length);
    if (rc == CIRROW_SUCCESS) {
        /* S3 tells the start of a multipart upload from other POST requests by this parameter's
           presence, so it is sent with an empty value. */
        rc = cirrow_http_request_builder_add_query_param(builder, "uploads", 7, "", 0);
    }
    return rc;
}

int32_t cirrow_s3_upload_part_set_http_params(const Cirrow_S3_UploadPartParams *params,
                                              Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL || params->upload_id == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = s3_request_builder_set_core_http_params(builder, METHOD_PUT, params->bucket,
                                                         params->bucket_length, params->key,
                                                         params->key_length);
    if (rc == CIRROW_SUCCESS) {
        rc = add_payload(builder, params->data, params->data_size, params->content_md5);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = s3_request_builder_add_upload_id_query_param(builder, params->upload_id,
                                                          params->upload_id_length);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = s3_request_builder_add_part_number_query_param(builder, params->part_number);
    }
    return rc;
}

/* Writes the part list as XML. A part's number is its index plus one, so parts[0] must be the ETag
   of part 1, and a gap in the array would shift the numbers after it. The first failing write
   stops the rest and its code is returned. */
static int32_t write_complete_body(const Cirrow_S3_CompleteMultipartUploadParams *params,
                                   char *body, size_t size)
{
    Cirrow_StringKV xmlns = {"xmlns", 5, AWS_S3_XML_NAMESPACE,
                             (uint32_t)strlen(AWS_S3_XML_NAMESPACE)};
    Cirrow_StringKV *attributes[1] = {&xmlns};
    int32_t rc = cirrow_xml_write_start_document(body, size, "1.0", "UTF-8");
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_xml_write_start_element(body, size, "CompleteMultipartUpload", 23, attributes,
                                            1);
    }
    for (uint16_t i = 0; rc == CIRROW_SUCCESS && i < params->part_count; ++i) {
        const Cirrow_S3_PartEntry *part = &params->parts[i];
        /* The length is signed, so both ends are checked before the cast to size_t, where a
           negative value would turn into a huge one. */
        if (part->etag_length < 0 || part->etag_length > CIRROW_S3_ETAG_CAPACITY) {
            return CIRROW_ERROR_INVALID_ARGUMENT;
        }
        /* The count is 16 bits wide, so the largest part number is 65535: five digits and a
           terminating zero fit easily. */
        char number[8];
        int n = snprintf(number, sizeof(number), "%u", (unsigned)i + 1u);
        rc = cirrow_xml_write_start_element(body, size, "Part", 4, NULL, 0);
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_xml_write_text_element(body, size, "PartNumber", 10, number, (size_t)n);
        }
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_xml_write_text_element(body, size, "ETag", 4, part->etag,
                                               (size_t)part->etag_length);
        }
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_xml_write_end_element(body, size, "Part", 4);
        }
    }
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_xml_write_end_element(body, size, "CompleteMultipartUpload", 23);
    }
    return rc;
}

int32_t cirrow_s3_complete_multipart_upload_set_http_params(
    const Cirrow_S3_CompleteMultipartUploadParams *params, Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL || params->upload_id == NULL ||
        (params->parts == NULL && params->part_count > 0)) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = s3_request_builder_set_core_http_params(builder, METHOD_POST, params->bucket,
                                                         params->bucket_length, params->key,
                                                         params->key_length);
    if (rc == CIRROW_SUCCESS) {
        rc = s3_request_builder_add_upload_id_query_param(builder, params->upload_id,
                                                          params->upload_id_length);
    }
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    /* Allows 150 bytes for each part and one more share for the XML declaration and the root
       element. Three parts give 150 * 4 = 600 bytes. The writers are told the size, so a lack of
       room comes back as an error code. */
    size_t size = 150u * ((size_t)params->part_count + 1u);
    /* The zeroed buffer starts as an empty string. That matters because the writers receive no
       write position, and the final length is taken with strlen. */
    char *body = calloc(size, 1);
    if (body == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    rc = write_complete_body(params, body, size);
    if (rc == CIRROW_SUCCESS) {
        size_t length = strlen(body);
        rc = cirrow_http_request_builder_set_payload(builder, body, length);
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_http_request_builder_add_content_length_header(builder, (long long)length);
        }
    }
    free(body);
    return rc;
}

int32_t cirrow_s3_abort_multipart_upload_set_http_params(
    const Cirrow_S3_AbortMultipartUploadParams *params, Cirrow_HTTP_RequestBuilder *builder)
{
    if (params == NULL || builder == NULL || params->upload_id == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = s3_request_builder_set_core_http_params(builder, METHOD_DELETE, params->bucket,
                                                         params->bucket_length, params->key,
                                                         params->key_length);
    if (rc == CIRROW_SUCCESS) {
        rc = s3_request_builder_add_upload_id_query_param(builder, params->upload_id,
                                                          params->upload_id_length);
    }
    return rc;
}

static const Cirrow_StringKV *find_header(const Cirrow_HTTP_Response *response, const char *name)
{
    return cirrow_http_find_header(response->headers, response->header_count, name);
}

/* Points the result at the body and ETag inside the response instead of copying them, so they can
   be used only as long as the response itself. An answer without an ETag is refused. A body longer
   than UINT32_MAX is refused as well, because body_length has 32 bits. */
int32_t cirrow_s3_get_object_parse_response(const Cirrow_HTTP_Response *response,
                                            Cirrow_S3_Result *result)
{
    if (response == NULL || result == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    const Cirrow_StringKV *etag = find_header(response, S3_E_TAG_HEADER);
    if (etag == NULL) {
        return CIRROW_S3_PARSE_ERROR;
    }
    if (response->body_length > UINT32_MAX) {
        return CIRROW_S3_OBJECT_TOO_LARGE;
    }
    result->get_object.body = response->body;
    result->get_object.body_length = (uint32_t)response->body_length;
    result->get_object.etag = etag->value;
    result->get_object.etag_length = etag->value_length;
    return CIRROW_SUCCESS;
}

int32_t cirrow_s3_head_object_parse_response(const Cirrow_HTTP_Response *response,
                                             Cirrow_S3_Result *result)
{
    if (response == NULL || result == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    const Cirrow_StringKV *length = find_header(response, "Content-Length");
    const Cirrow_StringKV *etag = find_header(response, S3_E_TAG_HEADER);
    /* Both headers are required. The digit limit is checked here, before the loop below builds up
       the number. */
    if (length == NULL || etag == NULL || length->value_length == 0 ||
        length->value_length > S3_MAX_CONTENT_LENGTH_DIGITS) {
        return CIRROW_S3_PARSE_ERROR;
    }
    unsigned long long size = 0;
    for (uint32_t i = 0; i < length->value_length; ++i) {
        char c = length->value[i];
        /* Only plain digits are accepted, so a sign, a space or a comma makes the answer a parse
           error instead of a wrong size. */
        if (c < '0' || c > '9') {
            return CIRROW_S3_PARSE_ERROR;
        }
        size = size * 10u + (unsigned)(c - '0');
    }
    /* Sizes are 32-bit here: a larger object is refused, never cut to its low bits. */
    if (size > UINT32_MAX) {
        return CIRROW_S3_OBJECT_TOO_LARGE;
    }
    result->head_object.object_size = (uint32_t)size;
    result->head_object.etag = etag->value;
    result->head_object.etag_length = etag->value_length;
    return CIRROW_SUCCESS;
}

/* Takes the upload id from the XML body. The token array lives on the stack and is gone on return,
   but the id is read out of the response body, which the caller must keep while using it. */
int32_t cirrow_s3_create_multipart_upload_parse_response(const Cirrow_HTTP_Response *response,
                                                         Cirrow_S3_Result *result)
{
    if (response == NULL || result == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (response->body == NULL) {
        return CIRROW_XML_PARSE_ERROR;
    }
    Cirrow_XML_Token tokens[S3_CREATE_MULTIPART_TOKENS];
    Cirrow_XML_Parser parser;
    cirrow_xml_parser_init(&parser);
    uint32_t count = 0;
    int32_t rc = cirrow_xml_parse(&parser, response->body, response->body_length, tokens,
                                  S3_CREATE_MULTIPART_TOKENS, &count);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    return cirrow_xml_parse_element(response->body, response->body_length, tokens, count,
                                    "UploadId", 8, &result->create_multipart_upload.upload_id,
                                    &result->create_multipart_upload.upload_id_length);
}

int32_t cirrow_s3_upload_part_parse_response(const Cirrow_HTTP_Response *response,
                                             Cirrow_S3_Result *result)
{
    if (response == NULL || result == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    const Cirrow_StringKV *etag = find_header(response, S3_E_TAG_HEADER);
    if (etag == NULL) {
        return CIRROW_S3_PARSE_ERROR;
    }
    result->upload_part.etag = etag->value;
    result->upload_part.etag_length = etag->value_length;
    return CIRROW_SUCCESS;
}

/* Returns CIRROW_SUCCESS even when the body is an error document, so callers must also look at the
   error field of the record. An empty body counts as a plain success. */
int32_t cirrow_s3_complete_multipart_upload_parse_response(const Cirrow_HTTP_Response *response,
                                                           Cirrow_S3_Result *result)
{
    if (response == NULL || result == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    /* Clears the record first, so that the early returns below leave the error flag at 0 and no
       stale text. */
    memset(&result->complete_multipart_upload, 0, sizeof(result->complete_multipart_upload));
    if (response->body == NULL || response->body_length == 0) {
        return CIRROW_SUCCESS;
    }
    /* A failed completion can arrive as a 200 whose body is an error document. */
    Cirrow_XML_Token tokens[S3_COMPLETE_ERROR_TOKENS];
    Cirrow_XML_Parser parser;
    cirrow_xml_parser_init(&parser);
    uint32_t count = 0;
    int32_t rc = cirrow_xml_parse(&parser, response->body, response->body_length, tokens,
                                  S3_COMPLETE_ERROR_TOKENS, &count);
    /* A body that is not XML cannot be an error document, so it does not fail the upload. Running
       out of tokens is let through, because the search below can still work on the first 32. */
    if (rc != CIRROW_SUCCESS && rc != CIRROW_XML_TOO_FEW_TOKENS) {
        return CIRROW_SUCCESS;
    }
    Cirrow_AWS_Error *error = &result->complete_multipart_upload.aws_error;
    int message = cirrow_xml_parse_element(response->body, response->body_length, tokens, count,
                                           "Message", 7, &error->message,
                                           &error->message_length) == CIRROW_SUCCESS;
    int code = cirrow_xml_parse_element(response->body, response->body_length, tokens, count,
                                        "Code", 4, &error->code,
                                        &error->code_length) == CIRROW_SUCCESS;
    /* Either element is enough to mark the answer as an error. */
    result->complete_multipart_upload.error = (message || code) ? 1u : 0u;
    return CIRROW_SUCCESS;
}

static void start_next_attempt(Cirrow_S3_Client *client);

/* An operation starts with its caller's callback and a full set of retries. */
static void begin_operation(Cirrow_S3_Client *client, int32_t operation, Cirrow_S3_Callback callback,
                            void *user_data)
{
    client->callback = callback;
    client->user_data = user_data;
    client->operation = operation;
    client->retries_left = CIRROW_S3_RETRIES;
    cirrow_timer_init(&client->backoff);
}

/* Resets the ahead pair without telling the signer. While the signer still works on ahead_working,
   the caller must first have it forget that builder, as cirrow_s3_client_drop_ahead and finish do. */
static void clear_ahead(Cirrow_S3_Client *client)
{
    client->ahead_state = CIRROW_S3_AHEAD_NONE;
    client->ahead_adopted = 0;
    cirrow_http_request_builder_reset(&client->ahead_working);
    cirrow_http_request_builder_reset(&client->ahead_prepared);
}

/* Exchanges the two structs by value, so no request text is copied. The signer is given the
   address of a builder, so a swap must wait until it has answered for that builder. */
static void swap_builders(Cirrow_HTTP_RequestBuilder *a, Cirrow_HTTP_RequestBuilder *b)
{
    Cirrow_HTTP_RequestBuilder kept = *a;
    *a = *b;
    *b = kept;
}

void cirrow_s3_client_drop_ahead(Cirrow_S3_Client *client)
{
    /* An adopted signature belongs to the operation that waits for it. */
    if (client == NULL || client->ahead_adopted || client->ahead_state == CIRROW_S3_AHEAD_NONE) {
        return;
    }
    /* Only a signing in progress is known to the signer; a finished one just needs its builders
       reset. */
    if (client->ahead_state == CIRROW_S3_AHEAD_SIGNING) {
        cirrow_aws_request_signer_forget(client->signer, &client->ahead_working);
    }
    clear_ahead(client);
}

/* Single end of an operation that has started. It saves the callback, returns the client to idle
   and only then calls it, so the callback may start the next operation right away. The record is
   passed only for a parsed success, otherwise null. It lives in the client and is overwritten by a
   later successful answer, so a callback must copy what it wants to keep. */
static void finish(Cirrow_S3_Client *client, int32_t result, int with_record)
{
    if (client->ahead_adopted) {
        /* The operation ends before the signature it waited for. */
        cirrow_aws_request_signer_forget(client->signer, &client->ahead_working);
        clear_ahead(client);
    }
    int32_t operation = client->operation;
    Cirrow_S3_Callback callback = client->callback;
    void *user_data = client->user_data;
    client->operation = CIRROW_S3_OP_NONE;
    client->state = CIRROW_S3_CLIENT_IDLE;
    client->retries_left = CIRROW_S3_RETRIES;
    cirrow_http_request_builder_reset(&client->working);
    cirrow_http_request_builder_reset(&client->prepared);
    cirrow_timer_init(&client->backoff);
    client->callback = NULL;
    client->user_data = NULL;
    if (callback != NULL) {
        callback(result, operation, with_record ? &client->result : NULL, user_data);
    }
}

/* Starts another attempt of the running operation, or ends it with CIRROW_ERROR_TIMEOUT when no
   retries are left. Signing is begun at once, but the signer is not stepped until the backoff
   timer expires, because cirrow_s3_client_yield checks that timer first. The prepared builder is
   kept, as the next attempt is copied from it. */
static void retry(Cirrow_S3_Client *client)
{
    if (client->operation == CIRROW_S3_OP_NONE) {
        return;
    }
    if (client->retries_left <= 0) {
        finish(client, CIRROW_ERROR_TIMEOUT, 0);
        return;
    }
    /* start_signing accepts only an idle client, so the state is put back before the next attempt. */
    client->state = CIRROW_S3_CLIENT_IDLE;
    cirrow_http_request_builder_reset(&client->working);
    /* Counts the retries already used, so it has to be read before the decrement below. The first
       retry gives 0 and a wait of 100 ms, the fourth gives 3 and 100 << 3 = 800 ms. */
    uint32_t doublings = (uint32_t)(CIRROW_S3_RETRIES - client->retries_left);
    uint64_t delay = (uint64_t)S3_BACKOFF_BASE_MS << doublings;
    cirrow_timer_countdown_ms(&client->backoff,
                              delay > S3_BACKOFF_CAP_MS ? S3_BACKOFF_CAP_MS : (uint32_t)delay);
    client->retries_left--;
    start_next_attempt(client);
}

/* Decides on failures below the HTTP level. Only a closed connection or an empty read is retried,
   and only while at most three retries have been used. Retries after server errors count too, as
   both use retries_left. Other codes go straight to the callback. */
static void retry_rule(Cirrow_S3_Client *client, int32_t code)
{
    if ((code == CIRROW_SSL_CONNECTION_CLOSED || code == CIRROW_SSL_NOTHING_TO_READ) &&
        CIRROW_S3_RETRIES - client->retries_left <= S3_DROP_RETRIES) {
        retry(client);
        return;
    }
    finish(client, code, 0);
}

static void on_signed(int32_t result, void *user_data)
{
    Cirrow_S3_Client *client = user_data;
    /* The request is not sent from here: the next yield sees the signed state and does that. A
       success that arrives in another state is turned into a mismatch error. */
    if (result == CIRROW_SUCCESS && client->state == CIRROW_S3_CLIENT_SIGNING) {
        client->state = CIRROW_S3_CLIENT_SIGNED;
        return;
    }
    retry_rule(client, result != CIRROW_SUCCESS ? result : CIRROW_S3_CLIENT_STATE_MISMATCH);
}

static void on_ahead_signed(int32_t result, void *user_data)
{
    Cirrow_S3_Client *client = user_data;
    /* The ahead pair is cleared before on_signed runs, since on_signed may end or retry the
       operation, and finish would otherwise still see an adopted signature. */
    if (client->ahead_adopted) {
        /* The waiting operation takes the request and its signature. */
        swap_builders(&client->working, &client->ahead_working);
        swap_builders(&client->prepared, &client->ahead_prepared);
        clear_ahead(client);
        on_signed(result, client);
        return;
    }
    if (result == CIRROW_SUCCESS && client->ahead_state == CIRROW_S3_AHEAD_SIGNING) {
        client->ahead_state = CIRROW_S3_AHEAD_SIGNED;
        return;
    }
    /* The next GET is signed the usual way instead. */
    clear_ahead(client);
}

/* Runs the signing ahead up to its answer, before the client reads: the
 * store keeps sending meanwhile, so the signature costs no time of its own. */
static void step_ahead(Cirrow_S3_Client *client)
{
    /* The bound keeps a slow signer from holding up the read that follows in the same yield. The
       loop also ends as soon as the callback has changed the state. */
    for (int step = 0; step < S3_AHEAD_SIGNER_STEPS && client->ahead_state == CIRROW_S3_AHEAD_SIGNING &&
                       !client->ahead_adopted;
         ++step) {
        if (cirrow_aws_request_signer_yield(client->signer) != CIRROW_SUCCESS &&
            client->ahead_state == CIRROW_S3_AHEAD_SIGNING && !client->ahead_adopted) {
            /* The signer gave up without an answer (it is idle again). */
            clear_ahead(client);
        }
    }
}

/* Begins signing the next GET while the current request is signed or in flight, the states in
   which the signer has finished with the current one. Only one GET can be held at a time. A
   failure here leaves the running operation untouched and the ahead slot empty. */
int32_t cirrow_s3_client_sign_get_object_ahead(Cirrow_S3_Client *client,
                                               const Cirrow_S3_GetObjectParams *params)
{
    if (client == NULL || params == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->operation == CIRROW_S3_OP_NONE || client->ahead_state != CIRROW_S3_AHEAD_NONE ||
        (client->state != CIRROW_S3_CLIENT_SIGNED && client->state != CIRROW_S3_CLIENT_IN_FLIGHT)) {
        return CIRROW_S3_CLIENT_STATE_MISMATCH;
    }
    cirrow_http_request_builder_reset(&client->ahead_prepared);
    int32_t rc = cirrow_s3_get_object_set_http_params(params, &client->ahead_prepared);
    if (rc == CIRROW_SUCCESS) {
        /* The unsigned original stays in ahead_prepared, so that after the swap the GET can be
           retried like any other request. */
        rc = cirrow_http_request_builder_copy(&client->ahead_working, &client->ahead_prepared);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_aws_request_signer_begin_signing(client->signer, &client->ahead_working, on_ahead_signed,
                                                     client);
    }
    if (rc != CIRROW_SUCCESS) {
        clear_ahead(client);
        return rc;
    }
    client->ahead_state = CIRROW_S3_AHEAD_SIGNING;
    /* The age counts from the start of the signing, not from its end. */
    cirrow_timer_countdown_ms(&client->ahead_fresh, S3_AHEAD_FRESH_MS);
    return CIRROW_SUCCESS;
}

/* Starts the GET that was prepared ahead. If its signature is ready, the builders are swapped in
   and the next yield sends the request. If it is still being made, the operation adopts it and
   waits in the signing state until on_ahead_signed hands it over. With nothing usable it returns
   CIRROW_S3_CLIENT_STATE_MISMATCH and does not take the callback, so the caller can start an
   ordinary GET. */
int32_t cirrow_s3_client_get_object_signed_ahead(Cirrow_S3_Client *client, Cirrow_S3_Callback callback,
                                                 void *user_data)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->operation != CIRROW_S3_OP_NONE || client->state != CIRROW_S3_CLIENT_IDLE) {
        return CIRROW_S3_CLIENT_BUSY;
    }
    /* A signature older than 60 seconds is dropped, which makes the next test report that there is
       none. */
    if (client->ahead_state == CIRROW_S3_AHEAD_SIGNED && cirrow_timer_has_expired(&client->ahead_fresh)) {
        cirrow_s3_client_drop_ahead(client);
    }
    if (client->ahead_state == CIRROW_S3_AHEAD_NONE) {
        return CIRROW_S3_CLIENT_STATE_MISMATCH;
    }
    begin_operation(client, CIRROW_S3_OP_GET_OBJECT, callback, user_data);
    if (client->ahead_state == CIRROW_S3_AHEAD_SIGNED) {
        swap_builders(&client->working, &client->ahead_working);
        swap_builders(&client->prepared, &client->ahead_prepared);
        clear_ahead(client);
        client->state = CIRROW_S3_CLIENT_SIGNED;
    } else {
        client->ahead_adopted = 1;
        client->state = CIRROW_S3_CLIENT_SIGNING;
    }
    return CIRROW_SUCCESS;
}

/* Begins one signed attempt from the untouched prepared request. Copying afresh matters because
   signing adds to the working copy, and a retry must not carry the headers of the attempt before
   it. The state changes only on success. */
static int32_t start_signing(Cirrow_S3_Client *client)
{
    if (client->state != CIRROW_S3_CLIENT_IDLE) {
        return CIRROW_CLIENT_STATE_MISMATCH;
    }
    /* A retry needs the signer now: a GET being signed ahead gives way. */
    if (client->ahead_state == CIRROW_S3_AHEAD_SIGNING) {
        cirrow_s3_client_drop_ahead(client);
    }
    int32_t rc = cirrow_http_request_builder_copy(&client->working, &client->prepared);
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_aws_request_signer_begin_signing(client->signer, &client->working, on_signed,
                                                     client);
    }
    if (rc == CIRROW_SUCCESS) {
        client->state = CIRROW_S3_CLIENT_SIGNING;
    }
    return rc;
}

/* A retry has no caller to return an error to, so a failed start is reported through the callback. */
static void start_next_attempt(Cirrow_S3_Client *client)
{
    int32_t rc = start_signing(client);
    if (rc != CIRROW_SUCCESS) {
        finish(client, rc, 0);
    }
}

/* The device clock is judged against the server's Date: a skew beyond the
 * limit is worth one more signed attempt with the corrected offset. */
static int clock_skew_needs_retry(const Cirrow_HTTP_Response *response)
{
    const Cirrow_StringKV *date = find_header(response, "Date");
    struct tm server;
    if (date == NULL || parse_http_date(&server, date->value, date->value_length) != 0) {
        return -1;
    }
    time_t now = cirrow_time_now();
    struct tm device;
    if (now == (time_t)-1 || gmtime_r(&now, &device) == NULL) {
        return -1;
    }
    /* Both times are in UTC and both go through timegm, so the device's time zone plays no part. */
    int64_t difference = (int64_t)timegm(&server) - (int64_t)timegm(&device);
    /* Removes the correction already in use. With the server 300 s ahead and an offset of 0 the
       skew is 300, above 180, so a retry follows. With an offset of -300 the skew is 0 and the
       refusal has another cause. The offset must be read before the next call updates it. */
    int64_t skew = difference + cirrow_get_global_time_offset();
    cirrow_sync_time_offset_with_server_date(&server);
    return skew > S3_CLOCK_SKEW_LIMIT_S || skew < -S3_CLOCK_SKEW_LIMIT_S;
}

/* Sorts the answer: transport errors go to retry_rule, 2xx is parsed, 5xx is retried while retries
   remain, and the rest ends the operation. An answer that arrives when no request is in flight is
   ignored. */
static void on_response(int32_t code, const Cirrow_HTTP_Response *response, void *user_data)
{
    Cirrow_S3_Client *client = user_data;
    if (client->state != CIRROW_S3_CLIENT_IN_FLIGHT) {
        return;
    }
    if (code < 0 || response == NULL) {
        retry_rule(client, code < 0 ? code : CIRROW_ERROR);
        return;
    }
    if (code >= 200 && code <= 299) {
        int32_t rc = CIRROW_SUCCESS;
        int with_record = 1;
        memset(&client->result, 0, sizeof(client->result));
        switch (client->operation) {
        case CIRROW_S3_OP_GET_OBJECT:
            rc = cirrow_s3_get_object_parse_response(response, &client->result);
            break;
        case CIRROW_S3_OP_HEAD_OBJECT:
            rc = cirrow_s3_head_object_parse_response(response, &client->result);
            break;
        case CIRROW_S3_OP_CREATE_MULTIPART_UPLOAD:
            rc = cirrow_s3_create_multipart_upload_parse_response(response, &client->result);
            break;
        case CIRROW_S3_OP_UPLOAD_PART:
            rc = cirrow_s3_upload_part_parse_response(response, &client->result);
            break;
        case CIRROW_S3_OP_COMPLETE_MULTIPART_UPLOAD:
            rc = cirrow_s3_complete_multipart_upload_parse_response(response, &client->result);
            break;
        default:
            /* Operations without a case, such as PUT and abort, succeed on the status alone and
               pass no record to the callback. */
            with_record = 0;
            break;
        }
        /* A 2xx answer that cannot be parsed ends the operation with the parser's code and is not
           retried. */
        finish(client, rc, rc == CIRROW_SUCCESS && with_record);
        return;
    }
    if (code == 400) {
        finish(client, CIRROW_S3_BAD_REQUEST, 0);
    } else if (code == 404) {
        finish(client, CIRROW_S3_NO_SUCH_OBJECT, 0);
    } else if (code >= 500 && code <= 599) {
        retry(client);
    } else if (code == 403) {
        /* Only HEAD looks at the clock, as its answer has no body to explain the refusal. The
           check also corrects the offset, so a second 403 normally shows no skew and ends the
           operation. */
        if (client->operation != CIRROW_S3_OP_HEAD_OBJECT) {
            finish(client, CIRROW_S3_FORBIDDEN, 0);
        } else if (clock_skew_needs_retry(response) == 1) {
            retry(client);
        } else {
            finish(client, CIRROW_ERROR, 0);
        }
    } else {
        finish(client, CIRROW_ERROR, 0);
    }
}

/* Advances the operation by one step and has to be called repeatedly until the callback runs.
   CIRROW_SUCCESS only means that a step was taken: a failed operation is reported to the callback,
   not here. An idle client returns CIRROW_ERROR. */
int32_t cirrow_s3_client_yield(Cirrow_S3_Client *client)
{
    if (client == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    switch (client->state) {
    case CIRROW_S3_CLIENT_SIGNING: {
        if (!cirrow_timer_has_expired(&client->backoff)) {
            return CIRROW_SUCCESS;
        }
        int32_t rc = cirrow_aws_request_signer_yield(client->signer);
        /* The signer may already have reported the failure through on_signed, which ends or
           restarts the operation. The state test avoids ending it a second time in the first case. */
        if (rc != CIRROW_SUCCESS && client->state == CIRROW_S3_CLIENT_SIGNING) {
            finish(client, rc, 0);
        }
        return CIRROW_SUCCESS;
    }
    case CIRROW_S3_CLIENT_SIGNED: {
        Cirrow_HTTP_Request request;
        int32_t rc = cirrow_http_request_builder_get_params(&client->working, &request);
        if (rc == CIRROW_SUCCESS) {
            /* A client left failed by an earlier transport error takes no request. */
            if (cirrow_http_get_client_state(&client->http) == CIRROW_HTTP_CLIENT_FAILED) {
                cirrow_http_client_disconnect(&client->http);
            }
            rc = cirrow_http_client_make_request(&client->http, &request, on_response, client);
        }
        /* A request that cannot be handed over ends the operation at once, without using a retry. */
        if (rc != CIRROW_SUCCESS) {
            finish(client, rc, 0);
            return CIRROW_SUCCESS;
        }
        client->state = CIRROW_S3_CLIENT_IN_FLIGHT;
        return CIRROW_SUCCESS;
    }
    case CIRROW_S3_CLIENT_IN_FLIGHT:
        /* Comes before the read, whose callback may end this operation and start the GET that is
           being signed here. */
        step_ahead(client);
        cirrow_http_client_yield(&client->http, S3_YIELD_BUDGET_MS);
        return CIRROW_SUCCESS;
    default:
        return CIRROW_ERROR;
    }
}

typedef int32_t (*SetParams)(const void *params, Cirrow_HTTP_RequestBuilder *builder);

/* Shared start of the operations made by the macro below. An error returned here is the whole
   report: the callback is not called. After CIRROW_SUCCESS the outcome comes through the callback
   alone. */
static int32_t start_operation(Cirrow_S3_Client *client, int32_t operation, const void *params,
                               SetParams set_params, Cirrow_S3_Callback callback, void *user_data)
{
    if (client == NULL || params == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->operation != CIRROW_S3_OP_NONE || client->state != CIRROW_S3_CLIENT_IDLE) {
        return CIRROW_S3_CLIENT_BUSY;
    }
    cirrow_http_request_builder_reset(&client->prepared);
    int32_t rc = set_params(params, &client->prepared);
    /* Nothing has been recorded in the client yet, so resetting the half-built request is enough
       to stay idle. */
    if (rc != CIRROW_SUCCESS) {
        cirrow_http_request_builder_reset(&client->prepared);
        return rc;
    }
    begin_operation(client, operation, callback, user_data);
    rc = start_signing(client);
    /* Undoes begin_operation by hand instead of calling finish, because finish would run the
       callback as well as returning the error. */
    if (rc != CIRROW_SUCCESS) {
        client->operation = CIRROW_S3_OP_NONE;
        client->callback = NULL;
        client->user_data = NULL;
        cirrow_http_request_builder_reset(&client->prepared);
    }
    return rc;
}

/* Defines one public start function. For get_object it makes cirrow_s3_client_get_object, which
   passes cirrow_s3_get_object_set_http_params to start_operation. The params type in the list must
   be the one that function takes, since the cast hides a mismatch from the compiler. */
#define S3_OPERATION(name, type, op)                                                              \
    int32_t cirrow_s3_client_##name(Cirrow_S3_Client *client, const type *params,                 \
                                    Cirrow_S3_Callback callback, void *user_data)                 \
    {                                                                                             \
        return start_operation(client, op, params, (SetParams)cirrow_s3_##name##_set_http_params, \
                               callback, user_data);                                              \
    }

/* A new operation needs its own set_http_params function and a line here, and also a case in
   on_response if its callback is to receive a record. */
S3_OPERATION(get_object, Cirrow_S3_GetObjectParams, CIRROW_S3_OP_GET_OBJECT)
S3_OPERATION(head_object, Cirrow_S3_HeadObjectParams, CIRROW_S3_OP_HEAD_OBJECT)
S3_OPERATION(put_object, Cirrow_S3_PutObjectParams, CIRROW_S3_OP_PUT_OBJECT)
S3_OPERATION(create_multipart_upload, Cirrow_S3_CreateMultipartUploadParams,
             CIRROW_S3_OP_CREATE_MULTIPART_UPLOAD)
S3_OPERATION(upload_part, Cirrow_S3_UploadPartParams, CIRROW_S3_OP_UPLOAD_PART)
S3_OPERATION(complete_multipart_upload, Cirrow_S3_CompleteMultipartUploadParams,
             CIRROW_S3_OP_COMPLETE_MULTIPART_UPLOAD)
S3_OPERATION(abort_multipart_upload, Cirrow_S3_AbortMultipartUploadParams,
             CIRROW_S3_OP_ABORT_MULTIPART_UPLOAD)
