/*
 * Declares a small set of big-number, digest, HMAC and random functions whose int results can be
 * tested alike, apart from queries such as sizes and signs. Objects from a create function go back
 * to the matching free function, and their inner OpenSSL pointers belong to the holder. The
 * context types are OpenSSL's own or thin structs around them, so code that includes this header
 * also sees the OpenSSL headers.
 */
#ifndef CIRROW_CORE_PLATFORM_OPENSSL_CRYPTO_H
#define CIRROW_CORE_PLATFORM_OPENSSL_CRYPTO_H

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's narrow crypto interface; a port to another crypto library
 * replaces this layer only. Results: 0 success, 1 failure. */

enum { CIRROW_MD_SHA1 = 1, CIRROW_MD_SHA256 = 2, CIRROW_MD_MD5 = 3 };

/* The extra level lets callers hold a number without naming BIGNUM. The pointer is set at creation
   and released by cirrow_bn_free, so do not free it separately. */
typedef struct Cirrow_BigNum {
    BIGNUM *number;
} Cirrow_BigNum;

typedef struct Cirrow_BigNumCtx {
    BN_CTX *context;
} Cirrow_BigNumCtx;

typedef struct Cirrow_HMAC_Ctx {
    HMAC_CTX *context;
    /* Borrowed from OpenSSL and null until cirrow_hmac_init succeeds; freeing the context leaves
       it alone. */
    const EVP_MD *digest;
} Cirrow_HMAC_Ctx;

/* Caller storage. */
typedef MD5_CTX Cirrow_MD5_Ctx;
typedef SHA256_CTX Cirrow_SHA256_Ctx;
/* Allocated by cirrow_sha1_ctx_create. */
typedef SHA_CTX Cirrow_SHA1_Ctx;

/* Stateless handle over OpenSSL's process-wide generator. */
typedef struct Cirrow_RNG {
    /* Becomes 1 once cirrow_rng_seed has accepted some bytes; cirrow_rng_bytes works with either
       value. */
    int seeded;
} Cirrow_RNG;

Cirrow_BigNum *cirrow_bn_create(void);
void cirrow_bn_free(Cirrow_BigNum *number);
Cirrow_BigNumCtx *cirrow_bn_ctx_create(void);
void cirrow_bn_ctx_free(Cirrow_BigNumCtx *context);
int cirrow_bn_rng_rand(Cirrow_BigNum *number, Cirrow_RNG *source, size_t bytes);
/* Big-endian magnitude; a null *buffer is allocated with exactly the bytes
 * needed, else *length is its capacity. *length becomes the byte count. */
int cirrow_bn_to_binary(const Cirrow_BigNum *number, uint8_t **buffer, size_t *length);
/* Reads an unsigned big-endian value: 01 00 gives 256. Leading zero bytes are not remembered, so
   00 05 written back with cirrow_bn_to_binary is the single byte 05. */
int cirrow_bn_from_binary(Cirrow_BigNum *number, const uint8_t *bytes, size_t length);
/* Upper-case hexadecimal; *length becomes text length + 1 (the NUL). */
int cirrow_bn_to_hex(const Cirrow_BigNum *number, char **buffer, size_t *length);
int cirrow_bn_from_hex(Cirrow_BigNum *number, const char *text);
size_t cirrow_bn_num_bytes(const Cirrow_BigNum *number);
/* Answers yes or no, not success or failure; null counts as not negative. */
int cirrow_bn_is_negative(const Cirrow_BigNum *number);
int cirrow_bn_add(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *b);
int cirrow_bn_sub(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *b);
int cirrow_bn_mul(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *b,
                  Cirrow_BigNumCtx *context);
/* Remainder with the sign of a. */
int cirrow_bn_mod(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *modulus,
                  Cirrow_BigNumCtx *context);
/* Computes base to the power exponent, reduced by modulus: 4, 13 and 497 give 445. */
int cirrow_bn_mod_exp(Cirrow_BigNum *result, const Cirrow_BigNum *base,
                      const Cirrow_BigNum *exponent, const Cirrow_BigNum *modulus,
                      Cirrow_BigNumCtx *context);

const EVP_MD *evp_md_from_cirrow_md_type(int32_t kind);
/* 20, 32, 16, or 0 for an unknown kind. */
int32_t cirrow_md_length(int32_t kind);

Cirrow_HMAC_Ctx *cirrow_hmac_ctx_create(void);
void cirrow_hmac_ctx_free(Cirrow_HMAC_Ctx *context);
/* Call order is init, start, update, finish. For another message with the same digest, go back to
   start. */
int cirrow_hmac_init(Cirrow_HMAC_Ctx *context, int32_t kind);
int cirrow_hmac_start(Cirrow_HMAC_Ctx *context, const void *key, size_t key_length);
int cirrow_hmac_update(Cirrow_HMAC_Ctx *context, const void *data, size_t length);
/* out needs cirrow_md_length bytes. */
int cirrow_hmac_finish(Cirrow_HMAC_Ctx *context, uint8_t *out);
/* Suits data that is already in one piece; out needs the same space as for cirrow_hmac_finish. */
int cirrow_hmac(int32_t kind, const void *key, size_t key_length, const void *data, size_t length,
                uint8_t *out, unsigned int *out_length);

void cirrow_md5_ctx_init(Cirrow_MD5_Ctx *context);
void cirrow_md5_ctx_free(Cirrow_MD5_Ctx *context);
int cirrow_md5_start(Cirrow_MD5_Ctx *context);
int cirrow_md5_update(Cirrow_MD5_Ctx *context, const void *data, size_t length);
/* Writes 16 bytes to out; the caller must provide that room, as no size is passed. */
int cirrow_md5_finish(Cirrow_MD5_Ctx *context, uint8_t *out);
uint8_t *cirrow_md5(const void *data, size_t length, uint8_t *out);

Cirrow_SHA1_Ctx *cirrow_sha1_ctx_create(void);
void cirrow_sha1_ctx_free(Cirrow_SHA1_Ctx *context);
/* Begins a hash and can be called again to reuse the context for the next one. */
int cirrow_sha1_init(Cirrow_SHA1_Ctx *context);
int cirrow_sha1_update(Cirrow_SHA1_Ctx *context, const void *data, size_t length);
int cirrow_sha1_finish(Cirrow_SHA1_Ctx *context, uint8_t *out);
uint8_t *cirrow_sha1(const void *data, size_t length, uint8_t *out);

void cirrow_sha256_ctx_init(Cirrow_SHA256_Ctx *context);
void cirrow_sha256_ctx_free(Cirrow_SHA256_Ctx *context);
int cirrow_sha256_start(Cirrow_SHA256_Ctx *context);
int cirrow_sha256_update(Cirrow_SHA256_Ctx *context, const void *data, size_t length);
/* Writes 32 bytes and ends the hash, so call start before hashing again. */
int cirrow_sha256_finish(Cirrow_SHA256_Ctx *context, uint8_t *out);
uint8_t *cirrow_sha256(const void *data, size_t length, uint8_t *out);

Cirrow_RNG *cirrow_rng_create(void);
void cirrow_rng_free(Cirrow_RNG *source);
int cirrow_rng_seed(Cirrow_RNG *source, const void *bytes, size_t length);
/* A zero result means that all length bytes were filled. */
int cirrow_rng_bytes(Cirrow_RNG *source, uint8_t *out, size_t length);

#ifdef __cplusplus
}
#endif

#endif
