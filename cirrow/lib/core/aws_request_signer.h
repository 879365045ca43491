/*
 * Lets a caller have an S3 request signed by a remote service. A signer struct is set up once by
 * init, takes a request builder and a callback through begin_signing, and is moved on by yield
 * until the callback gets the result. It has one slot for the request, callback and state, so it
 * has room for a single signing at a time. The aws_request_builder functions add the date and
 * payload hash headers, and the cirrow_signer functions form the service request and read its
 * answer.
 */
#ifndef CIRROW_CORE_AWS_REQUEST_SIGNER_H
#define CIRROW_CORE_AWS_REQUEST_SIGNER_H

/* SigV4 for S3 without an S3 secret on the device: the string to sign is
 * built here, the cloud service signs it over its own HTTPS connection, and
 * the answer becomes the request's authorization header. */

#include <stddef.h>
#include <stdint.h>

#include "core/http_client.h"
#include "core/http_request.h"
#include "core/network.h"
#include "core/platform/OpenSSL/tls.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declared as arrays of unknown length, so sizeof does not work on them here and callers take the
   length with strlen. */
extern const char S3_SERVICE_NAME[];
extern const char CIRROW_SIGNER_PATH[];

#define CIRROW_SIGNER_BUFFER_SIZE 8192
#define CIRROW_SIGNER_MAX_HEADERS 10
#define CIRROW_SIGNER_MAX_QUERY_PARAMS 10
#define CIRROW_SIGNER_MAX_TOKENS 50

/* Values of the signer's state field. Idle is zero, so a zero-initialised signer already reads as
   idle. */
enum {
    CIRROW_SIGNER_IDLE = 0,
    CIRROW_SIGNER_REQUESTED = 1,
    CIRROW_SIGNER_AWAITING_SIGNATURE = 2,
    CIRROW_SIGNER_SIGNATURE_RECEIVED = 3
};

/* user_data is the pointer given to begin_signing. It arrives untyped, so the callback must cast
   it back to the type that was passed, and the object must live until the signing ends. */
typedef void (*Cirrow_AWS_SignerCallback)(int32_t result, void *user_data);

typedef struct Cirrow_AWS_RequestSigner {
    const char *service;
    const char *region;
    const char *tls_host;
    size_t tls_host_length;
    const char *host_header;
    size_t host_header_length;
    const char *identity_id;
    size_t identity_id_length;
    const char *fingerprint;
    size_t fingerprint_length;
    /* The request to the signing service, separate from the caller's own request further down,
       which is the one being signed. */
    Cirrow_HTTP_RequestBuilder signature_request;
    Cirrow_Network tls;
    Cirrow_TLS_ConnectParams tls_params;
    char *tls_host_text; /* NUL-terminated copy for the TLS layer */
    Cirrow_HTTP_Client http;
    int32_t state;
    char *tx_buffer;
    size_t tx_size;
    char *rx_buffer;
    size_t rx_size;
    char *access_key_id;
    size_t access_key_id_length;
    char *amz_date;
    size_t amz_date_length;
    char *date_stamp;
    size_t date_stamp_length;
    char *string_to_sign;
    size_t string_to_sign_length;
    char *signature;
    size_t signature_length;
    Cirrow_HTTP_RequestBuilder *request;
    Cirrow_AWS_SignerCallback callback;
    void *user_data;
} Cirrow_AWS_RequestSigner;

typedef struct Cirrow_Signer_SignatureParams {
    const char *string_to_sign;
    size_t string_to_sign_length;
    const char *amz_date;
    size_t amz_date_length;
    const char *identity_id;
    size_t identity_id_length;
    const char *fingerprint;
    size_t fingerprint_length;
    const char *host;
    size_t host_length;
} Cirrow_Signer_SignatureParams;

/* Lengths are 32-bit here but size_t in the signer, so storing them there widens, while the other
   direction would narrow. */
typedef struct Cirrow_Signer_SignatureResult {
    const char *signature;
    uint32_t signature_length;
    const char *access_key_id;
    uint32_t access_key_id_length;
} Cirrow_Signer_SignatureResult;

/* The connection host and the Host header are separate arguments and may be equal, as in the
   transfer benchmark. service and region come without a length, so they must be NUL-terminated. */
int32_t cirrow_aws_request_signer_init(Cirrow_AWS_RequestSigner *signer, const char *tls_host,
                                       size_t tls_host_length, const char *host_header,
                                       size_t host_header_length, const char *identity_id,
                                       size_t identity_id_length, const char *fingerprint,
                                       size_t fingerprint_length, const char *service,
                                       const char *region);
int32_t cirrow_aws_request_signer_begin_signing(Cirrow_AWS_RequestSigner *signer,
                                                Cirrow_HTTP_RequestBuilder *request,
                                                Cirrow_AWS_SignerCallback callback,
                                                void *user_data);
int32_t cirrow_aws_request_signer_yield(Cirrow_AWS_RequestSigner *signer);
void cirrow_aws_request_signer_destroy(Cirrow_AWS_RequestSigner *signer);
/* Drops the signing of this request, if it is the one under way, without a
 * callback: for an owner that goes away while its request is being signed. */
void cirrow_aws_request_signer_forget(Cirrow_AWS_RequestSigner *signer,
                                      const Cirrow_HTTP_RequestBuilder *request);

/* SigV4 covers the date, so this must be the same timestamp that goes into the string to sign, in
   the form 20251216T120000Z. */
int32_t aws_request_builder_add_date_header(Cirrow_HTTP_RequestBuilder *builder,
                                            const char *amz_date, size_t length);
/* Takes no payload because S3 accepts the literal UNSIGNED-PAYLOAD in place of a body hash, so a
   body need not be at hand when its request is signed. */
int32_t aws_request_builder_add_sha256_hash_header_unsigned_payload(
    Cirrow_HTTP_RequestBuilder *builder);
/* The hash depends on the body bytes, so the whole payload must be in memory and must not change
   between this call and sending. */
int32_t aws_request_builder_add_sha256_hash_header(Cirrow_HTTP_RequestBuilder *builder,
                                                   const void *payload, size_t length);

int32_t cirrow_signer_get_signature_set_http_params(const Cirrow_Signer_SignatureParams *params,
                                                    Cirrow_HTTP_RequestBuilder *builder);
int32_t cirrow_signer_get_signature_parse_response(int32_t status,
                                                   const Cirrow_HTTP_Response *response,
                                                   Cirrow_Signer_SignatureResult *result);

#ifdef __cplusplus
}
#endif

#endif
