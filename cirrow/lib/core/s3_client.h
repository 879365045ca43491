/*
 * Each S3 operation takes the same path: its parameter struct is written into an HTTP request
 * builder by a set_http_params function, the request is signed and sent, and the outcome reaches
 * the caller's callback. Five of the seven operations also have a parse_response function, which
 * fills their member of one shared result union. The client struct carries this state between
 * calls, so a caller initialises it, starts an operation and then keeps calling yield. A second
 * set of builders lets the next GET of a download be signed while the current request is still
 * running.
 */
#ifndef CIRROW_CORE_S3_CLIENT_H
#define CIRROW_CORE_S3_CLIENT_H

/* One S3 REST operation at a time, each attempt signed afresh through the
 * remote request signer, with back-off on server errors, dropped connections
 * and a skewed device clock. */

#include <stddef.h>
#include <stdint.h>

#include "core/aws_error.h"
#include "core/aws_request_signer.h"
#include "core/http_client.h"
#include "core/http_request.h"
#include "core/network.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/timer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The arrays are declared without a size, so sizeof cannot be applied to them through this header. */
extern const char AWS_S3_GLOBAL_HOST[];
extern const char AWS_S3_XML_NAMESPACE[];
extern const char S3_E_TAG_HEADER[];

#define CIRROW_S3_MAX_HEADERS 10
#define CIRROW_S3_MAX_QUERY_PARAMS 10
#define CIRROW_S3_RETRIES 10
/* Common region names fit with room to spare: "ap-southeast-2" has 14 characters. */
#define CIRROW_S3_MAX_REGION_LENGTH 20
/* An ETag that is a quoted MD5 takes 34 characters: 32 hex digits and two quotes. */
#define CIRROW_S3_ETAG_CAPACITY 64

/* An operation moves upward through these values. A GET can be signed ahead only in the signed and
   in-flight states. */
enum {
    CIRROW_S3_CLIENT_IDLE = 0,
    CIRROW_S3_CLIENT_SIGNING = 1,
    CIRROW_S3_CLIENT_SIGNED = 2,
    CIRROW_S3_CLIENT_IN_FLIGHT = 3
};

/* The callback receives one of these values and needs it to pick the right member of the result
   union. PUT and abort have no member there. */
enum {
    CIRROW_S3_OP_NONE = 0,
    CIRROW_S3_OP_GET_OBJECT = 1,
    CIRROW_S3_OP_HEAD_OBJECT = 2,
    CIRROW_S3_OP_PUT_OBJECT = 3,
    CIRROW_S3_OP_CREATE_MULTIPART_UPLOAD = 4,
    CIRROW_S3_OP_UPLOAD_PART = 5,
    CIRROW_S3_OP_COMPLETE_MULTIPART_UPLOAD = 6,
    CIRROW_S3_OP_ABORT_MULTIPART_UPLOAD = 7
};

/* Texts point into the received response and live until the callback returns. */
typedef union Cirrow_S3_Result {
    /* Go by the lengths and not by a terminator, because the texts lie inside the response and
       other bytes may follow them directly. */
    struct {
        const char *body;
        uint32_t body_length;
        const char *etag;
        uint32_t etag_length;
    } get_object;
    struct {
        /* 32 bits hold sizes up to 4,294,967,295 bytes, one byte short of 4 GiB. */
        uint32_t object_size;
        const char *etag;
        uint32_t etag_length;
    } head_object;
    struct {
        const char *upload_id;
        uint32_t upload_id_length;
    } create_multipart_upload;
    struct {
        const char *etag;
        uint32_t etag_length;
    } upload_part;
    /* S3 can answer this operation with status 200 and still report a failure in the body. The
       HTTP status alone therefore does not settle the outcome, which is why the record has error
       fields of its own. */
    struct {
        uint32_t error;
        Cirrow_AWS_Error aws_error;
    } complete_multipart_upload;
} Cirrow_S3_Result;

/* Holds the ETag by value, since the text handed to the upload_part callback is gone once that
   callback returns; copy it here before then. The entry has no part number, so the number can come
   only from its position in the parts array, and the order of that array matters. */
typedef struct Cirrow_S3_PartEntry {
    char etag[CIRROW_S3_ETAG_CAPACITY];
    int32_t etag_length;
} Cirrow_S3_PartEntry;

typedef struct Cirrow_S3_GetObjectParams {
    const char *key;
    size_t key_length;
    const char *bucket;
    size_t bucket_length;
    /* A separate flag is needed because zero offsets cannot mean "no range": first_byte 0 with
       last_byte 0 is a valid range of one byte. */
    uint8_t whole_object;
    /* HTTP ranges include both ends, so 0 and 1023 ask for 1024 bytes, and the next piece starts
       at 1024. As signed 32-bit values the offsets reach 2,147,483,647. */
    int32_t first_byte;
    int32_t last_byte;
} Cirrow_S3_GetObjectParams;

typedef struct Cirrow_S3_HeadObjectParams {
    const char *key;
    size_t key_length;
    const char *bucket;
    size_t bucket_length;
} Cirrow_S3_HeadObjectParams;

/* The bucket comes first here and in the multipart structs, while the GET and HEAD structs put the
   key first. Both are a pointer and a length, so a positional initialiser copied from one kind to
   the other would compile with the two names swapped. */
typedef struct Cirrow_S3_PutObjectParams {
    const char *bucket;
    size_t bucket_length;
    const char *key;
    size_t key_length;
    const void *data;
    uint32_t data_size;
    /* A flag, not a digest: an MD5 takes 16 bytes and would not fit. */
    uint8_t content_md5;
} Cirrow_S3_PutObjectParams;

typedef struct Cirrow_S3_CreateMultipartUploadParams {
    const char *bucket;
    size_t bucket_length;
    const char *key;
    size_t key_length;
} Cirrow_S3_CreateMultipartUploadParams;

typedef struct Cirrow_S3_UploadPartParams {
    const char *bucket;
    size_t bucket_length;
    const char *key;
    size_t key_length;
    const void *data;
    uint32_t data_size;
    uint8_t content_md5;
    const char *upload_id;
    size_t upload_id_length;
    /* S3 accepts part numbers from 1 to 10000. Sending the same number again under one upload id
       replaces the earlier part. */
    int32_t part_number;
} Cirrow_S3_UploadPartParams;

typedef struct Cirrow_S3_CompleteMultipartUploadParams {
    const char *bucket;
    size_t bucket_length;
    const char *key;
    size_t key_length;
    const char *upload_id;
    size_t upload_id_length;
    const Cirrow_S3_PartEntry *parts;
    uint16_t part_count;
} Cirrow_S3_CompleteMultipartUploadParams;

/* S3 keeps the parts of an unfinished upload in storage until it is completed or aborted, so an
   upload that is given up needs this call. */
typedef struct Cirrow_S3_AbortMultipartUploadParams {
    const char *bucket;
    size_t bucket_length;
    const char *key;
    size_t key_length;
    const char *upload_id;
    size_t upload_id_length;
} Cirrow_S3_AbortMultipartUploadParams;

/* Read only the record member that matches operation: the members share storage, so another one
   would show the same bytes under the wrong types. */
typedef void (*Cirrow_S3_Callback)(int32_t result, int32_t operation, const Cirrow_S3_Result *record,
                                   void *user_data);

typedef struct Cirrow_S3_ClientParams {
    char *tx_buffer; /* null: the HTTP client grows its own */
    size_t tx_size;
    char *rx_buffer;
    size_t rx_size;
    const char *endpoint; /* NUL-terminated, outlives the client */
    /* The client also holds its signer as a pointer, so the signer must outlive the client. */
    Cirrow_AWS_RequestSigner *signer;
} Cirrow_S3_ClientParams;

typedef struct Cirrow_S3_Client {
    Cirrow_Network tls;
    Cirrow_TLS_ConnectParams tls_params;
    Cirrow_HTTP_Client http;
    Cirrow_AWS_RequestSigner *signer;
    Cirrow_HTTP_ClientParams http_params;
    int32_t state;
    Cirrow_HTTP_RequestBuilder working;
    Cirrow_HTTP_RequestBuilder prepared;
    int32_t retries_left;
    Cirrow_Timer backoff;
    /* The operation outlasts the call that starts it, so its kind, result, callback and user data
       are kept here. There is one slot for each, which is why a second operation cannot overlap
       the first. */
    int32_t operation;
    Cirrow_S3_Result result;
    Cirrow_S3_Callback callback;
    void *user_data;
    /* The next GET of a download, signed while the current request streams
     * (CIRROW_S3_AHEAD_*); adopted: an operation waits for its signature. */
    Cirrow_HTTP_RequestBuilder ahead_working;
    /* This pair is separate from working and prepared so that building the next GET leaves the
       current request untouched. */
    Cirrow_HTTP_RequestBuilder ahead_prepared;
    int32_t ahead_state;
    uint8_t ahead_adopted;
    /* A signature carries its signing time, and S3 refuses requests whose time is too far from its
       own clock, so a GET signed ahead can be held only for a while. */
    Cirrow_Timer ahead_fresh;
} Cirrow_S3_Client;

/* There is no in-flight value, because a GET signed ahead becomes the ordinary current operation
   once it is started. */
enum { CIRROW_S3_AHEAD_NONE = 0, CIRROW_S3_AHEAD_SIGNING = 1, CIRROW_S3_AHEAD_SIGNED = 2 };

int32_t cirrow_s3_client_init(Cirrow_S3_Client *client, const Cirrow_S3_ClientParams *params);
void cirrow_s3_client_destroy(Cirrow_S3_Client *client);
int32_t cirrow_s3_client_disconnect(Cirrow_S3_Client *client);
int32_t cirrow_s3_client_get_state(const Cirrow_S3_Client *client);
int32_t cirrow_s3_client_request_builder_init(Cirrow_S3_Client *client, size_t size);
size_t cirrow_s3_client_get_max_request_size(const Cirrow_S3_Client *client);
int32_t cirrow_s3_client_yield(Cirrow_S3_Client *client);

/* The return value covers only the start; the object arrives through the callback. For a download
   in 1024-byte pieces, start 0-1023 here, sign 1024-2047 ahead while that runs, then start the
   signed one when the first ends. If that start gives -1207, call this function for the second
   piece instead. */
int32_t cirrow_s3_client_get_object(Cirrow_S3_Client *client, const Cirrow_S3_GetObjectParams *params,
                                    Cirrow_S3_Callback callback, void *user_data);
/* Signs a GET to follow the operation under way, so that it can go out the
 * moment that one ends; the signer's steps run in this client's yield before
 * it reads. Only while a request is signed or in flight, nothing is signed
 * ahead yet and the signer is free (else -1207 or the signer's code). */
int32_t cirrow_s3_client_sign_get_object_ahead(Cirrow_S3_Client *client,
                                               const Cirrow_S3_GetObjectParams *params);
/* Starts the GET signed ahead as the next operation, as get_object would have
 * started it; -1207 when there is none (or its signature has grown old). */
int32_t cirrow_s3_client_get_object_signed_ahead(Cirrow_S3_Client *client, Cirrow_S3_Callback callback,
                                                 void *user_data);
/* Lets go of a GET signed ahead and not yet started. */
void cirrow_s3_client_drop_ahead(Cirrow_S3_Client *client);
/* A HEAD response has no body, so the size and ETag can come only from its headers. */
int32_t cirrow_s3_client_head_object(Cirrow_S3_Client *client,
                                     const Cirrow_S3_HeadObjectParams *params,
                                     Cirrow_S3_Callback callback, void *user_data);
int32_t cirrow_s3_client_put_object(Cirrow_S3_Client *client, const Cirrow_S3_PutObjectParams *params,
                                    Cirrow_S3_Callback callback, void *user_data);
/* Begins a multipart upload. The upload id in the result must be copied during the callback, as
   each later call for this upload needs it. S3 wants at least 5 MiB in every part but the last, so
   12 MiB can go as parts 1, 2 and 3 of 5, 5 and 2 MiB, followed by complete. */
int32_t cirrow_s3_client_create_multipart_upload(Cirrow_S3_Client *client,
                                                 const Cirrow_S3_CreateMultipartUploadParams *params,
                                                 Cirrow_S3_Callback callback, void *user_data);
int32_t cirrow_s3_client_upload_part(Cirrow_S3_Client *client,
                                     const Cirrow_S3_UploadPartParams *params,
                                     Cirrow_S3_Callback callback, void *user_data);
int32_t cirrow_s3_client_complete_multipart_upload(
    Cirrow_S3_Client *client, const Cirrow_S3_CompleteMultipartUploadParams *params,
    Cirrow_S3_Callback callback, void *user_data);
int32_t cirrow_s3_client_abort_multipart_upload(Cirrow_S3_Client *client,
                                                const Cirrow_S3_AbortMultipartUploadParams *params,
                                                Cirrow_S3_Callback callback, void *user_data);

/* These functions take no client, only parameters and a builder, so the same one can fill a
   builder for the current request or for one signed ahead. */
int32_t cirrow_s3_get_object_set_http_params(const Cirrow_S3_GetObjectParams *params,
                                             Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_s3_head_object_set_http_params(const Cirrow_S3_HeadObjectParams *params,
                                              Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_s3_put_object_set_http_params(const Cirrow_S3_PutObjectParams *params,
                                             Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_s3_create_multipart_upload_set_http_params(
    const Cirrow_S3_CreateMultipartUploadParams *params, Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_s3_upload_part_set_http_params(const Cirrow_S3_UploadPartParams *params,
                                              Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_s3_complete_multipart_upload_set_http_params(
    const Cirrow_S3_CompleteMultipartUploadParams *params, Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_s3_abort_multipart_upload_set_http_params(
    const Cirrow_S3_AbortMultipartUploadParams *params, Cirrow_HTTP_RequestBuilder *builder);

/* The result points into the response, so the response must stay in place for as long as the
   result is read. */
int32_t cirrow_s3_get_object_parse_response(const Cirrow_HTTP_Response *response,
                                            Cirrow_S3_Result *result);
int32_t cirrow_s3_head_object_parse_response(const Cirrow_HTTP_Response *response,
                                             Cirrow_S3_Result *result);
int32_t cirrow_s3_create_multipart_upload_parse_response(const Cirrow_HTTP_Response *response,
                                                         Cirrow_S3_Result *result);
int32_t cirrow_s3_upload_part_parse_response(const Cirrow_HTTP_Response *response,
                                             Cirrow_S3_Result *result);
int32_t cirrow_s3_complete_multipart_upload_parse_response(const Cirrow_HTTP_Response *response,
                                                           Cirrow_S3_Result *result);

int32_t s3_request_builder_set_core_http_params(Cirrow_HTTP_RequestBuilder *builder, int32_t method,
                                                const char *bucket, size_t bucket_length,
                                                const char *key, size_t key_length);
/* Takes the key alone, while the bucket goes to the Host header function: the bucket is addressed
   by host name and not as the first path segment. */
int32_t s3_request_builder_set_abs_path(Cirrow_HTTP_RequestBuilder *builder, const char *key,
                                        size_t key_length);
int32_t s3_request_builder_add_host_header(Cirrow_HTTP_RequestBuilder *builder, const char *bucket,
                                           size_t bucket_length);
int32_t s3_request_builder_add_upload_id_query_param(Cirrow_HTTP_RequestBuilder *builder,
                                                     const char *upload_id, size_t length);
int32_t s3_request_builder_add_part_number_query_param(Cirrow_HTTP_RequestBuilder *builder,
                                                       int32_t part_number);
/* A new text (caller frees): "s3.<region>.<AWS_DOMAIN>", ".cn" for the China regions. */
int32_t s3_get_endpoint_for_region(const char *region, size_t length, char **out,
                                   size_t *out_length);

#ifdef __cplusplus
}
#endif

#endif
