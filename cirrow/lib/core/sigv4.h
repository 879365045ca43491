/*
 * Declares the steps of AWS Signature Version 4, from raw request parts to a finished signature.
 * Canonical query, header and signed-header strings feed the canonical request; its hash, the
 * timestamp and the credential scope feed the string to sign; and a key derived from the secret
 * signs that. The result leaves by one of two routes, an Authorization header value or a presigned
 * query string. The same date stamp, region and service must go into both the scope and the
 * signing key, or the signature will not verify.
 */
#ifndef CIRROW_CORE_SIGV4_H
#define CIRROW_CORE_SIGV4_H

/* Building blocks of the "AWS4-HMAC-SHA256" request signature. Every builder
 * returns 0 or 1 and writes by the buffer rule: a null *out is allocated
 * (caller frees), otherwise *length is its capacity without the NUL. The
 * parameter and header arrays are never reordered: a copy is sorted. */

#include <stddef.h>
#include <stdint.h>

#include "core/string_kv.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Arrays of unknown bound, so sizeof does not work on them here; take the length with strlen. */
extern const char AWS_X_AMZ_DATE_HEADER[];
extern const char AWS_CONTENT_SHA256_HEADER[];

#define CIRROW_SIGV4_ALGORITHM "AWS4-HMAC-SHA256"
/* In SigV4 this closes the credential scope and is also the last input of the signing key
   derivation. */
#define CIRROW_SIGV4_TERMINATOR "aws4_request"
#define CIRROW_SIGV4_KEY_PREFIX "AWS4"
#define CIRROW_SIGV4_UNSIGNED_PAYLOAD "UNSIGNED-PAYLOAD"
#define CIRROW_SIGV4_EMPTY_PAYLOAD_HASH "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
/* Counts YYYYMMDDTHHMMSSZ: 8 date digits, the T, 6 time digits and the Z make 16. */
#define CIRROW_SIGV4_AMZ_DATE_LENGTH 16
#define CIRROW_SIGV4_DATE_STAMP_LENGTH 8
/* An HMAC-SHA256 is 32 bytes and each takes two hex digits, giving 64. The NUL is not counted, so
   a caller's own buffer needs 65 bytes and is passed with a length of 64. */
#define CIRROW_SIGV4_SIGNATURE_LENGTH 64

/* SigV4 wants the scope's date to equal the date part of the timestamp, so keep the two strings of
   one call together. */
int cirrow_sigv4_get_dates(char **amz_date, size_t *amz_date_length, char **date_stamp,
                           size_t *date_stamp_length, int64_t offset);
/* In SigV4 the scope reads date/region/service/aws4_request, and the credential is the access key
   id, a slash and that scope. */
int cirrow_sigv4_create_credential_scope(const char *access_key_id, const char *date_stamp,
                                         const char *region, const char *service, char **scope,
                                         size_t *scope_length, char **credential,
                                         size_t *credential_length);
int cirrow_sigv4_create_canonical_query_string(Cirrow_StringKV *const *params, uint32_t count,
                                               char **out, size_t *length);
int cirrow_sigv4_create_canonical_query_string_presigned(Cirrow_StringKV *const *params,
                                                         uint32_t count, const char *credential,
                                                         const char *amz_date, const char *expires,
                                                         const char *signed_headers, char **out,
                                                         size_t *length);
int cirrow_sigv4_create_canonical_header_string(Cirrow_StringKV *const *headers, uint32_t count,
                                                char **out, size_t *length);
/* The names listed here must be those of the canonical header string, in the same order, because
   the verifier rebuilds that string from this list. */
int cirrow_sigv4_create_signed_header_string(Cirrow_StringKV *const *headers, uint32_t count,
                                             char **out, size_t *length);
/* payload_mode 1: the given hash, or the empty payload's; 0: "UNSIGNED-PAYLOAD". */
int cirrow_sigv4_create_canonical_request(const char *method, const char *path,
                                          const char *canonical_query, const char *canonical_headers,
                                          const char *signed_headers, int payload_mode,
                                          const char *payload_hash, char **out, size_t *length);
/* The signed text has four lines in SigV4: algorithm, timestamp, scope and the hex SHA-256 of the
   canonical request. */
int cirrow_sigv4_create_string_to_sign(const char *amz_date, const char *scope,
                                       const char *canonical_request, char **out, size_t *length);
/* key needs 32 bytes. */
int sigv4_create_signing_key(const char *secret_access_key, const char *date_stamp,
                             const char *region, const char *service, uint8_t *key,
                             unsigned int *key_length);
int cirrow_sigv4_create_signature(const char *string_to_sign, const char *secret_access_key,
                                  const char *date_stamp, const char *region, const char *service,
                                  char **out, size_t *length);
/* A signature cannot be part of the text it signs, so this piece is joined to the query after
   signing. */
int cirrow_sigv4_create_canonical_query_signing(const char *signature, size_t signature_length,
                                                const char *security_token, char **out,
                                                size_t *length);
int cirrow_sigv4_create_presigned_url_query_string(
    Cirrow_StringKV *const *params, uint32_t count, const char *method, const char *path,
    const char *canonical_headers, const char *signed_headers_for_request,
    const char *signed_headers_for_query, const char *expires, const char *region,
    const char *service, const char *access_key_id, const char *secret_access_key,
    const char *security_token, char **out, size_t *length);
int cirrow_sigv4_create_authorization_header_value_string(const char *access_key_id,
                                                          const char *date_stamp,
                                                          const char *region, const char *service,
                                                          const char *signed_headers,
                                                          const char *signature, char **out,
                                                          size_t *length);
int cirrow_sigv4_create_authorization_header_value(
    const char *method, const char *service, const char *region, const char *path,
    const char *access_key_id, const char *secret_access_key, const char *amz_date,
    const char *date_stamp, const char *payload_hash, Cirrow_StringKV *const *params,
    uint32_t param_count, Cirrow_StringKV *const *headers, uint32_t header_count, char **out,
    size_t *length);

#ifdef __cplusplus
}
#endif

#endif
