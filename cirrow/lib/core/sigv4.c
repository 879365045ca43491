#include "core/sigv4.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "core/http_date.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/platform/time_source.h"
#include "core/string_buffer.h"

const char AWS_X_AMZ_DATE_HEADER[] = "x-amz-date";
const char AWS_CONTENT_SHA256_HEADER[] = "x-amz-content-sha256";

typedef struct {
    const char *text;
    size_t length;
} Piece;

#define PIECE(s) {(s), strlen(s)}

/* Joins the pieces into *out by the buffer rule; a null piece fails. */
static int join(const Piece *pieces, size_t count, char **out, size_t *length)
{
    size_t needed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (pieces[i].text == NULL)
            return 1;
        needed += pieces[i].length;
    }
    if (cirrow_buffer_rule_prepare(out, length, needed) != 0)
        return 1;
    char *p = *out;
    for (size_t i = 0; i < count; ++i) {
        memcpy(p, pieces[i].text, pieces[i].length);
        p += pieces[i].length;
    }
    *p = '\0';
    *length = needed;
    return 0;
}

static void to_hex(const uint8_t *bytes, size_t n, char *out)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = hex[bytes[i] >> 4];
        out[2 * i + 1] = hex[bytes[i] & 15];
    }
    out[2 * n] = '\0';
}

/* A sorted copy of the pointer array (with room for `extra` more slots). */
static Cirrow_StringKV **sorted_copy(Cirrow_StringKV *const *pairs, uint32_t count, uint32_t extra)
{
    Cirrow_StringKV **copy = malloc(sizeof *copy * ((size_t)count + extra + 1));
    if (copy == NULL)
        return NULL;
    for (uint32_t i = 0; i < count; ++i) {
        if (pairs[i] == NULL) {
            free(copy);
            return NULL;
        }
        copy[i] = pairs[i];
    }
    return copy;
}

static int bytes_cmp(const char *a, uint32_t a_length, const char *b, uint32_t b_length)
{
    uint32_t shorter = a_length < b_length ? a_length : b_length;
    int result = shorter > 0 ? memcmp(a, b, shorter) : 0;
    if (result != 0 || a_length == b_length) {
        return result;
    }
    return a_length < b_length ? -1 : 1;
}

/* Repeated names (a=2&a=1) are ordered by value, as the signing service orders
 * them; input order would sign a different request. */
static int query_pair_cmp(const void *a, const void *b)
{
    const Cirrow_StringKV *x = *(Cirrow_StringKV *const *)a;
    const Cirrow_StringKV *y = *(Cirrow_StringKV *const *)b;
    int by_name = cirrow_string_kv_key_cmp(x, y);
    return by_name != 0 ? by_name : bytes_cmp(x->value, x->value_length, y->value, y->value_length);
}

static int write_query(Cirrow_StringKV **pairs, uint32_t count, char **out, size_t *length)
{
    if (count > 1) {
        qsort(pairs, count, sizeof(*pairs), query_pair_cmp);
    }
    return cirrow_string_kv_array_to_query_string(0, pairs, count, out, length);
}

static int format_date(const struct tm *utc, const char *format, size_t expected, char **out,
                       size_t *length)
{
    if (out == NULL || length == NULL || (*out != NULL && *length < expected))
        return 1;
    char text[32];
    size_t n = strftime(text, sizeof text, format, utc);
    if (n == 0)
        return 1;
    Piece p = {text, n};
    return join(&p, 1, out, length);
}

int cirrow_sigv4_get_dates(char **amz_date, size_t *amz_date_length, char **date_stamp,
                           size_t *date_stamp_length, int64_t offset)
{
    if (amz_date == NULL || amz_date_length == NULL || date_stamp == NULL ||
        date_stamp_length == NULL)
        return 1;
    if ((*amz_date != NULL && *amz_date_length < CIRROW_SIGV4_AMZ_DATE_LENGTH) ||
        (*date_stamp != NULL && *date_stamp_length < CIRROW_SIGV4_DATE_STAMP_LENGTH))
        return 1;
    time_t now = cirrow_time_now();
    if (now == (time_t)-1)
        return 1;
    time_t t = (time_t)(now + offset);
    struct tm utc;
    if (gmtime_r(&t, &utc) == NULL)
        return 1;
    char *allocated_amz = *amz_date == NULL ? NULL : *amz_date;
    if (format_date(&utc, "%Y%m%dT%H%M%SZ", CIRROW_SIGV4_AMZ_DATE_LENGTH, amz_date, amz_date_length) != 0)
        return 1;
    if (format_date(&utc, "%Y%m%d", CIRROW_SIGV4_DATE_STAMP_LENGTH, date_stamp, date_stamp_length) != 0) {
        if (allocated_amz == NULL) {
            free(*amz_date);
            *amz_date = NULL;
        }
        return 1;
    }
    return 0;
}

int cirrow_sigv4_create_credential_scope(const char *access_key_id, const char *date_stamp,
                                         const char *region, const char *service, char **scope,
                                         size_t *scope_length, char **credential,
                                         size_t *credential_length)
{
    if (date_stamp == NULL || region == NULL || service == NULL)
        return 1;
    if (access_key_id != NULL) {
        if (credential == NULL || credential_length == NULL)
            return 1;
        /* Check the credential's room before the scope is written, so a failure writes nothing. */
        size_t need = strlen(access_key_id) + strlen(date_stamp) + strlen(region) + strlen(service) +
                      strlen(CIRROW_SIGV4_TERMINATOR) + 12;
        if (*credential != NULL && *credential_length < need)
            return 1;
    }
    const Piece s[] = {PIECE(date_stamp), PIECE("/"), PIECE(region), PIECE("/"), PIECE(service),
                       PIECE("/"), PIECE(CIRROW_SIGV4_TERMINATOR)};
    char *given_scope = scope ? *scope : NULL;
    if (join(s, sizeof s / sizeof s[0], scope, scope_length) != 0)
        return 1;
    if (access_key_id == NULL)
        return 0;
    const Piece c[] = {PIECE(access_key_id), PIECE("%2F"), PIECE(date_stamp), PIECE("%2F"),
                       PIECE(region),        PIECE("%2F"), PIECE(service),    PIECE("%2F"),
                       PIECE(CIRROW_SIGV4_TERMINATOR)};
    if (join(c, sizeof c / sizeof c[0], credential, credential_length) != 0) {
        if (given_scope == NULL) {
            free(*scope);
            *scope = NULL;
        }
        return 1;
    }
    return 0;
}

int cirrow_sigv4_create_canonical_query_string(Cirrow_StringKV *const *params, uint32_t count,
                                               char **out, size_t *length)
{
    if (params == NULL && count > 0)
        return 1;
    Cirrow_StringKV **copy = sorted_copy(params, count, 0);
    if (copy == NULL)
        return 1;
    int rc = write_query(copy, count, out, length);
    free(copy);
    return rc;
}

int cirrow_sigv4_create_canonical_query_string_presigned(Cirrow_StringKV *const *params,
                                                         uint32_t count, const char *credential,
                                                         const char *amz_date, const char *expires,
                                                         const char *signed_headers, char **out,
                                                         size_t *length)
{
    if ((params == NULL) != (count == 0) || credential == NULL || amz_date == NULL ||
        expires == NULL || signed_headers == NULL)
        return 1;
    Cirrow_StringKV extra[5] = {
        {"X-Amz-Algorithm", 15, CIRROW_SIGV4_ALGORITHM, 16},
        {"X-Amz-Credential", 16, credential, (uint32_t)strlen(credential)},
        {"X-Amz-Date", 10, amz_date, (uint32_t)strlen(amz_date)},
        {"X-Amz-Expires", 13, expires, (uint32_t)strlen(expires)},
        {"X-Amz-SignedHeaders", 19, signed_headers, (uint32_t)strlen(signed_headers)},
    };
    Cirrow_StringKV **copy = sorted_copy(params, count, 5);
    if (copy == NULL)
        return 1;
    for (uint32_t i = 0; i < 5; ++i)
        copy[count + i] = &extra[i];
    int rc = write_query(copy, count + 5, out, length);
    free(copy);
    return rc;
}

/* Canonical headers (separator ':' and line ends) or the signed-header list
 * (separator ';' between names). */
static int header_text(Cirrow_StringKV *const *headers, uint32_t count, int canonical, char **out,
                       size_t *length)
{
    if (headers == NULL || count == 0 || out == NULL || length == NULL)
        return 1;
    Cirrow_StringKV **copy = sorted_copy(headers, count, 0);
    if (copy == NULL)
        return 1;
    cirrow_string_kv_sort_array(copy, count);
    size_t needed = 0;
    for (uint32_t i = 0; i < count; ++i)
        needed += copy[i]->key_length + (canonical ? copy[i]->value_length + 2 : 1);
    if (!canonical)
        needed -= 1;
    int rc = cirrow_buffer_rule_prepare(out, length, needed);
    if (rc == 0) {
        char *p = *out;
        for (uint32_t i = 0; i < count; ++i) {
            if (!canonical && i > 0)
                *p++ = ';';
            memcpy(p, copy[i]->key, copy[i]->key_length);
            p += copy[i]->key_length;
            if (canonical) {
                *p++ = ':';
                memcpy(p, copy[i]->value, copy[i]->value_length);
                p += copy[i]->value_length;
                *p++ = '\n';
            }
        }
        *p = '\0';
        *length = needed;
    }
    free(copy);
    return rc;
}

int cirrow_sigv4_create_canonical_header_string(Cirrow_StringKV *const *headers, uint32_t count,
                                                char **out, size_t *length)
{
    return header_text(headers, count, 1, out, length);
}

int cirrow_sigv4_create_signed_header_string(Cirrow_StringKV *const *headers, uint32_t count,
                                             char **out, size_t *length)
{
    return header_text(headers, count, 0, out, length);
}

int cirrow_sigv4_create_canonical_request(const char *method, const char *path,
                                          const char *canonical_query, const char *canonical_headers,
                                          const char *signed_headers, int payload_mode,
                                          const char *payload_hash, char **out, size_t *length)
{
    Piece hash;
    if (payload_hash != NULL) {
        hash.text = payload_hash;
        hash.length = 0;
        while (hash.length < CIRROW_SIGV4_SIGNATURE_LENGTH && payload_hash[hash.length] != '\0')
            ++hash.length;
    } else if (payload_mode == 1) {
        hash = (Piece)PIECE(CIRROW_SIGV4_EMPTY_PAYLOAD_HASH);
    } else {
        hash = (Piece)PIECE(CIRROW_SIGV4_UNSIGNED_PAYLOAD);
    }
    if (method == NULL || path == NULL || canonical_query == NULL || canonical_headers == NULL ||
        signed_headers == NULL)
        return 1;
    const Piece p[] = {PIECE(method), PIECE("\n"), PIECE(path), PIECE("\n"), PIECE(canonical_query),
                       PIECE("\n"), PIECE(canonical_headers), PIECE("\n"), PIECE(signed_headers),
                       PIECE("\n"), hash};
    return join(p, sizeof p / sizeof p[0], out, length);
}

int cirrow_sigv4_create_string_to_sign(const char *amz_date, const char *scope,
                                       const char *canonical_request, char **out, size_t *length)
{
    if (amz_date == NULL || scope == NULL || canonical_request == NULL)
        return 1;
    uint8_t digest[32];
    if (cirrow_sha256(canonical_request, strlen(canonical_request), digest) == NULL)
        return 1;
    char hex[65];
    to_hex(digest, sizeof digest, hex);
    const Piece p[] = {PIECE(CIRROW_SIGV4_ALGORITHM), PIECE("\n"), PIECE(amz_date), PIECE("\n"),
                       PIECE(scope), PIECE("\n"), {hex, 64}};
    return join(p, sizeof p / sizeof p[0], out, length);
}

static int hmac_step(const uint8_t *key, size_t key_length, const char *data, uint8_t *out)
{
    unsigned int n = 0;
    if (cirrow_hmac(CIRROW_MD_SHA256, key, key_length, data, strlen(data), out, &n) != 0 || n != 32)
        return 1;
    return 0;
}

int sigv4_create_signing_key(const char *secret_access_key, const char *date_stamp,
                             const char *region, const char *service, uint8_t *key,
                             unsigned int *key_length)
{
    if (secret_access_key == NULL || date_stamp == NULL || region == NULL || service == NULL ||
        key == NULL || key_length == NULL)
        return 1;
    size_t secret_length = strlen(secret_access_key);
    uint8_t *first = malloc(secret_length + 4);
    if (first == NULL)
        return 1;
    memcpy(first, CIRROW_SIGV4_KEY_PREFIX, 4);
    memcpy(first + 4, secret_access_key, secret_length);
    uint8_t a[32], b[32];
    int rc = hmac_step(first, secret_length + 4, date_stamp, a) || hmac_step(a, 32, region, b) ||
             hmac_step(b, 32, service, a) || hmac_step(a, 32, CIRROW_SIGV4_TERMINATOR, b);
    free(first);
    if (rc != 0)
        return 1;
    memcpy(key, b, 32);
    *key_length = 32;
    return 0;
}

int cirrow_sigv4_create_signature(const char *string_to_sign, const char *secret_access_key,
                                  const char *date_stamp, const char *region, const char *service,
                                  char **out, size_t *length)
{
    if (string_to_sign == NULL)
        return 1;
    uint8_t key[32], mac[32];
    unsigned int key_length = 0;
    if (sigv4_create_signing_key(secret_access_key, date_stamp, region, service, key, &key_length) != 0)
        return 1;
    unsigned int n = 0;
    if (cirrow_hmac(CIRROW_MD_SHA256, key, key_length, string_to_sign, strlen(string_to_sign), mac, &n) !=
            0 ||
        n != 32)
        return 1;
    char hex[65];
    to_hex(mac, 32, hex);
    const Piece p = {hex, 64};
    return join(&p, 1, out, length);
}

int cirrow_sigv4_create_canonical_query_signing(const char *signature, size_t signature_length,
                                                const char *security_token, char **out,
                                                size_t *length)
{
    if (signature == NULL)
        return 1;
    const Piece p[] = {PIECE("&X-Amz-Signature="), {signature, signature_length},
                       PIECE("&X-Amz-Security-Token="),
                       {security_token ? security_token : "", security_token ? strlen(security_token) : 0}};
    return join(p, security_token ? 4 : 2, out, length);
}

int cirrow_sigv4_create_presigned_url_query_string(
    Cirrow_StringKV *const *params, uint32_t count, const char *method, const char *path,
    const char *canonical_headers, const char *signed_headers_for_request,
    const char *signed_headers_for_query, const char *expires, const char *region,
    const char *service, const char *access_key_id, const char *secret_access_key,
    const char *security_token, char **out, size_t *length)
{
    if (out == NULL || length == NULL)
        return 1;
    char *amz = NULL, *stamp = NULL, *scope = NULL, *credential = NULL, *query = NULL;
    char *request = NULL, *to_sign = NULL, *signature = NULL, *suffix = NULL;
    size_t amz_n = 0, stamp_n = 0, scope_n = 0, credential_n = 0, query_n = 0, request_n = 0;
    size_t to_sign_n = 0, signature_n = 0, suffix_n = 0;
    int rc = 1;
    if (cirrow_sigv4_get_dates(&amz, &amz_n, &stamp, &stamp_n, cirrow_get_global_time_offset()) == 0 &&
        cirrow_sigv4_create_credential_scope(access_key_id, stamp, region, service, &scope, &scope_n,
                                             &credential, &credential_n) == 0 &&
        access_key_id != NULL &&
        cirrow_sigv4_create_canonical_query_string_presigned(params, count, credential, amz, expires,
                                                             signed_headers_for_query, &query,
                                                             &query_n) == 0 &&
        cirrow_sigv4_create_canonical_request(method, path, query, canonical_headers,
                                              signed_headers_for_request, 1, NULL, &request,
                                              &request_n) == 0 &&
        cirrow_sigv4_create_string_to_sign(amz, scope, request, &to_sign, &to_sign_n) == 0 &&
        cirrow_sigv4_create_signature(to_sign, secret_access_key, stamp, region, service, &signature,
                                      &signature_n) == 0 &&
        cirrow_sigv4_create_canonical_query_signing(signature, signature_n, security_token, &suffix,
                                                    &suffix_n) == 0) {
        const Piece p[] = {{query, query_n}, {suffix, suffix_n}};
        rc = join(p, 2, out, length);
    }
    free(amz);
    free(stamp);
    free(scope);
    free(credential);
    free(query);
    free(request);
    free(to_sign);
    free(signature);
    free(suffix);
    return rc;
}

int cirrow_sigv4_create_authorization_header_value_string(const char *access_key_id,
                                                          const char *date_stamp,
                                                          const char *region, const char *service,
                                                          const char *signed_headers,
                                                          const char *signature, char **out,
                                                          size_t *length)
{
    if (access_key_id == NULL || date_stamp == NULL || region == NULL || service == NULL ||
        signed_headers == NULL || signature == NULL)
        return 1;
    const Piece p[] = {PIECE(CIRROW_SIGV4_ALGORITHM " Credential="),
                       PIECE(access_key_id),
                       PIECE("/"),
                       PIECE(date_stamp),
                       PIECE("/"),
                       PIECE(region),
                       PIECE("/"),
                       PIECE(service),
                       PIECE("/" CIRROW_SIGV4_TERMINATOR ",SignedHeaders="),
                       PIECE(signed_headers),
                       PIECE(",Signature="),
                       PIECE(signature)};
    return join(p, sizeof p / sizeof p[0], out, length);
}

int cirrow_sigv4_create_authorization_header_value(
    const char *method, const char *service, const char *region, const char *path,
    const char *access_key_id, const char *secret_access_key, const char *amz_date,
    const char *date_stamp, const char *payload_hash, Cirrow_StringKV *const *params,
    uint32_t param_count, Cirrow_StringKV *const *headers, uint32_t header_count, char **out,
    size_t *length)
{
    char *canonical_headers = NULL, *signed_headers = NULL, *query = NULL, *request = NULL;
    char *scope = NULL, *to_sign = NULL, *signature = NULL;
    size_t n1 = 0, n2 = 0, n3 = 0, n4 = 0, n5 = 0, n6 = 0, n7 = 0;
    int rc = 1;
    if (cirrow_sigv4_create_canonical_header_string(headers, header_count, &canonical_headers, &n1) == 0 &&
        cirrow_sigv4_create_signed_header_string(headers, header_count, &signed_headers, &n2) == 0 &&
        cirrow_sigv4_create_canonical_query_string(params, param_count, &query, &n3) == 0 &&
        cirrow_sigv4_create_canonical_request(method, path, query, canonical_headers, signed_headers, 1,
                                              payload_hash, &request, &n4) == 0 &&
        cirrow_sigv4_create_credential_scope(NULL, date_stamp, region, service, &scope, &n5, NULL,
                                             NULL) == 0 &&
        cirrow_sigv4_create_string_to_sign(amz_date, scope, request, &to_sign, &n6) == 0 &&
        cirrow_sigv4_create_signature(to_sign, secret_access_key, date_stamp, region, service,
                                      &signature, &n7) == 0)
        rc = cirrow_sigv4_create_authorization_header_value_string(
            access_key_id, date_stamp, region, service, signed_headers, signature, out, length);
    free(canonical_headers);
    free(signed_headers);
    free(query);
    free(request);
    free(scope);
    free(to_sign);
    free(signature);
    return rc;
}
