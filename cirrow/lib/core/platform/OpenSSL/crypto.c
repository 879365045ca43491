/*
 * Implements big numbers, digests, HMAC and random bytes on top of OpenSSL. Heap holders wrap
 * OpenSSL objects and are made and released in create/free pairs, while MD5 and SHA-256 contexts
 * live in caller storage. Streaming work runs start, update as often as needed, then finish; HMAC
 * needs its digest chosen before that, and SHA-1 uses its init as the start. Lengths arrive as
 * size_t but parts of OpenSSL take int, so those are checked against INT_MAX before the cast.
 */
#include "core/platform/OpenSSL/crypto.h"

#include <openssl/rand.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

/* OpenSSL answers 1 for success; this layer answers 0. */
static int ok(int openssl_result) { return openssl_result == 1 ? 0 : 1; }

/* The holder owns its BIGNUM, which starts at zero. If the inner allocation fails the holder is
   released too, so a non-null result always has a usable number and the other functions need to
   test only the holder. */
Cirrow_BigNum *cirrow_bn_create(void)
{
    Cirrow_BigNum *holder = malloc(sizeof(*holder));
    if (holder == NULL) {
        return NULL;
    }
    holder->number = BN_new();
    if (holder->number == NULL) {
        free(holder);
        return NULL;
    }
    return holder;
}

void cirrow_bn_free(Cirrow_BigNum *number)
{
    if (number == NULL) {
        return;
    }
    BN_free(number->number);
    free(number);
}

/* The context is scratch space for multiplication, division and exponentiation. One can serve many
   calls in turn, but it must not be used by two threads at once. */
Cirrow_BigNumCtx *cirrow_bn_ctx_create(void)
{
    Cirrow_BigNumCtx *holder = malloc(sizeof(*holder));
    if (holder == NULL) {
        return NULL;
    }
    holder->context = BN_CTX_new();
    if (holder->context == NULL) {
        free(holder);
        return NULL;
    }
    return holder;
}

void cirrow_bn_ctx_free(Cirrow_BigNumCtx *context)
{
    if (context == NULL) {
        return;
    }
    BN_CTX_free(context->context);
    free(context);
}

/* The source is only checked for null; the bits come from OpenSSL's global generator. */
int cirrow_bn_rng_rand(Cirrow_BigNum *number, Cirrow_RNG *source, size_t bytes)
{
    /* Dividing the limit by 8 keeps the bit count within int: with a 32-bit int, 268435455 bytes
       become 2147483640 bits, which still fits. */
    if (number == NULL || source == NULL || bytes > INT_MAX / 8) {
        return 1;
    }
    /* TOP_ANY leaves the top bits random, so a 32-byte request can yield a number that
       cirrow_bn_num_bytes reports as 31 bytes or fewer. */
    return ok(BN_rand(number->number, (int)(bytes * 8), BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY));
}

size_t cirrow_bn_num_bytes(const Cirrow_BigNum *number)
{
    if (number == NULL) {
        return 0;
    }
    return (size_t)BN_num_bytes(number->number);
}

/* Writes the value without padding and without its sign: 256 becomes 01 00 even in a four-byte
   buffer, and *length becomes 2. A caller that needs a fixed width must add the leading zeros
   itself. A buffer allocated here belongs to the caller, who releases it with free. */
int cirrow_bn_to_binary(const Cirrow_BigNum *number, uint8_t **buffer, size_t *length)
{
    if (number == NULL || buffer == NULL || length == NULL) {
        return 1;
    }
    size_t needed = cirrow_bn_num_bytes(number);
    if (*buffer == NULL) {
        /* One byte at least, so that zero still gets a buffer to free. */
        *buffer = malloc(needed > 0 ? needed : 1);
        if (*buffer == NULL) {
            return 1;
        }
    } else if (*length < needed) {
        /* *length is left as it was, so the needed size has to be asked of cirrow_bn_num_bytes. */
        return 1;
    }
    BN_bn2bin(number->number, *buffer);
    *length = needed;
    return 0;
}

int cirrow_bn_from_binary(Cirrow_BigNum *number, const uint8_t *bytes, size_t length)
{
    /* Null bytes are accepted with length 0, which gives the number zero. */
    if (number == NULL || (bytes == NULL && length > 0) || length > INT_MAX) {
        return 1;
    }
    /* Passing the existing BIGNUM makes OpenSSL overwrite it instead of allocating a new one, so
       the holder keeps its pointer. */
    return BN_bin2bn(bytes, (int)length, number->number) == NULL ? 1 : 0;
}

int cirrow_bn_to_hex(const Cirrow_BigNum *number, char **buffer, size_t *length)
{
    if (number == NULL || buffer == NULL || length == NULL) {
        return 1;
    }
    /* OpenSSL allocates this text with its own allocator. It is copied below so that the caller
       gets memory that plain free can release. */
    char *text = BN_bn2hex(number->number);
    if (text == NULL) {
        return 1;
    }
    /* BN_bn2hex writes two digits per byte, so 10 is "0A" and size is 3; a negative number adds a
       leading minus sign. */
    size_t size = strlen(text) + 1;
    int result = 0;
    if (*buffer == NULL) {
        *buffer = malloc(size);
        result = *buffer == NULL;
    } else if (*length < size) {
        result = 1;
    }
    if (result == 0) {
        memcpy(*buffer, text, size);
        *length = size;
    }
    /* Reached on success and on failure alike, so the temporary text does not leak when the buffer
       is too small or malloc fails. */
    OPENSSL_free(text);
    return result;
}

int cirrow_bn_from_hex(Cirrow_BigNum *number, const char *text)
{
    if (number == NULL || text == NULL) {
        return 1;
    }
    /* BN_hex2bn returns the number of characters it used, not 1, so ok() would wrongly reject "0A"
       with its result of 2. Only 0 means failure. */
    return BN_hex2bn(&number->number, text) == 0 ? 1 : 0;
}

int cirrow_bn_is_negative(const Cirrow_BigNum *number)
{
    return number != NULL && BN_is_negative(number->number) ? 1 : 0;
}

int cirrow_bn_add(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *b)
{
    if (result == NULL || a == NULL || b == NULL) {
        return 1;
    }
    return ok(BN_add(result->number, a->number, b->number));
}

int cirrow_bn_sub(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *b)
{
    if (result == NULL || a == NULL || b == NULL) {
        return 1;
    }
    return ok(BN_sub(result->number, a->number, b->number));
}

int cirrow_bn_mul(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *b,
                  Cirrow_BigNumCtx *context)
{
    if (result == NULL || a == NULL || b == NULL || context == NULL) {
        return 1;
    }
    return ok(BN_mul(result->number, a->number, b->number, context->context));
}

int cirrow_bn_mod(Cirrow_BigNum *result, const Cirrow_BigNum *a, const Cirrow_BigNum *modulus,
                  Cirrow_BigNumCtx *context)
{
    if (result == NULL || a == NULL || modulus == NULL || context == NULL) {
        return 1;
    }
    /* The null argument drops the quotient and keeps the remainder. Division truncates toward
       zero, so -7 mod 3 gives -1, not 2; a zero modulus makes BN_div fail. */
    return ok(BN_div(NULL, result->number, a->number, modulus->number, context->context));
}

int cirrow_bn_mod_exp(Cirrow_BigNum *result, const Cirrow_BigNum *base,
                      const Cirrow_BigNum *exponent, const Cirrow_BigNum *modulus,
                      Cirrow_BigNumCtx *context)
{
    if (result == NULL || base == NULL || exponent == NULL || modulus == NULL || context == NULL) {
        return 1;
    }
    return ok(BN_mod_exp(result->number, base->number, exponent->number, modulus->number,
                         context->context));
}

/* The returned descriptors are shared objects owned by OpenSSL and must not be freed. Callers here
   treat NULL as an unknown kind. */
const EVP_MD *evp_md_from_cirrow_md_type(int32_t kind)
{
    switch (kind) {
    case CIRROW_MD_SHA1:
        return EVP_sha1();
    case CIRROW_MD_SHA256:
        return EVP_sha256();
    case CIRROW_MD_MD5:
        return EVP_md5();
    default:
        return NULL;
    }
}

int32_t cirrow_md_length(int32_t kind)
{
    const EVP_MD *digest = evp_md_from_cirrow_md_type(kind);
    return digest != NULL ? EVP_MD_size(digest) : 0;
}

Cirrow_HMAC_Ctx *cirrow_hmac_ctx_create(void)
{
    Cirrow_HMAC_Ctx *holder = malloc(sizeof(*holder));
    if (holder == NULL) {
        return NULL;
    }
    holder->context = HMAC_CTX_new();
    /* Makes cirrow_hmac_start refuse the context until cirrow_hmac_init has picked a digest. */
    holder->digest = NULL;
    if (holder->context == NULL) {
        free(holder);
        return NULL;
    }
    return holder;
}

void cirrow_hmac_ctx_free(Cirrow_HMAC_Ctx *context)
{
    if (context == NULL) {
        return;
    }
    HMAC_CTX_free(context->context);
    free(context);
}

/* Only records the digest; the key enters in cirrow_hmac_start, so one init can serve several
   messages. An unknown kind clears an earlier choice, and later starts then fail. */
int cirrow_hmac_init(Cirrow_HMAC_Ctx *context, int32_t kind)
{
    if (context == NULL) {
        return 1;
    }
    context->digest = evp_md_from_cirrow_md_type(kind);
    return context->digest == NULL ? 1 : 0;
}

int cirrow_hmac_start(Cirrow_HMAC_Ctx *context, const void *key, size_t key_length)
{
    if (context == NULL || context->digest == NULL || key_length > INT_MAX) {
        return 1;
    }
    return ok(HMAC_Init_ex(context->context, key, (int)key_length, context->digest, NULL));
}

int cirrow_hmac_update(Cirrow_HMAC_Ctx *context, const void *data, size_t length)
{
    if (context == NULL) {
        return 1;
    }
    return ok(HMAC_Update(context->context, data, length));
}

int cirrow_hmac_finish(Cirrow_HMAC_Ctx *context, uint8_t *out)
{
    if (context == NULL || out == NULL) {
        return 1;
    }
    unsigned int written = 0;
    /* The written count is dropped, since cirrow_md_length gives the same number for the chosen
       kind. */
    return ok(HMAC_Final(context->context, out, &written));
}

/* One-shot form that needs no context. out_length may be null when the caller already knows the
   digest size. */
int cirrow_hmac(int32_t kind, const void *key, size_t key_length, const void *data, size_t length,
                uint8_t *out, unsigned int *out_length)
{
    const EVP_MD *digest = evp_md_from_cirrow_md_type(kind);
    if (digest == NULL || key_length > INT_MAX) {
        return 1;
    }
    HMAC(digest, key, (int)key_length, data, length, out, out_length);
    return 0;
}

/* Nothing to prepare or release: cirrow_md5_start sets up the caller's storage, and must run
   before the first update and again after a finish. */
void cirrow_md5_ctx_init(Cirrow_MD5_Ctx *context) { (void)context; }
void cirrow_md5_ctx_free(Cirrow_MD5_Ctx *context) { (void)context; }

int cirrow_md5_start(Cirrow_MD5_Ctx *context)
{
    return context == NULL ? 1 : ok(MD5_Init(context));
}

int cirrow_md5_update(Cirrow_MD5_Ctx *context, const void *data, size_t length)
{
    return context == NULL ? 1 : ok(MD5_Update(context, data, length));
}

int cirrow_md5_finish(Cirrow_MD5_Ctx *context, uint8_t *out)
{
    return context == NULL || out == NULL ? 1 : ok(MD5_Final(out, context));
}

/* With a null out, OpenSSL returns a static buffer that later calls overwrite, so pass a buffer of
   16 bytes; the SHA-1 and SHA-256 counterparts behave alike, with 20 and 32. */
uint8_t *cirrow_md5(const void *data, size_t length, uint8_t *out)
{
    return MD5(data, length, out);
}

/* The memory is uninitialised, so cirrow_sha1_init has to run before any update. */
Cirrow_SHA1_Ctx *cirrow_sha1_ctx_create(void) { return malloc(sizeof(Cirrow_SHA1_Ctx)); }
void cirrow_sha1_ctx_free(Cirrow_SHA1_Ctx *context) { free(context); }

int cirrow_sha1_init(Cirrow_SHA1_Ctx *context)
{
    return context == NULL ? 1 : ok(SHA1_Init(context));
}

int cirrow_sha1_update(Cirrow_SHA1_Ctx *context, const void *data, size_t length)
{
    return context == NULL ? 1 : ok(SHA1_Update(context, data, length));
}

int cirrow_sha1_finish(Cirrow_SHA1_Ctx *context, uint8_t *out)
{
    return context == NULL || out == NULL ? 1 : ok(SHA1_Final(out, context));
}

uint8_t *cirrow_sha1(const void *data, size_t length, uint8_t *out)
{
    return SHA1(data, length, out);
}

/* Does no hashing setup, unlike cirrow_sha1_init; cirrow_sha256_start does that. */
void cirrow_sha256_ctx_init(Cirrow_SHA256_Ctx *context) { (void)context; }
void cirrow_sha256_ctx_free(Cirrow_SHA256_Ctx *context) { (void)context; }

int cirrow_sha256_start(Cirrow_SHA256_Ctx *context)
{
    return context == NULL ? 1 : ok(SHA256_Init(context));
}

int cirrow_sha256_update(Cirrow_SHA256_Ctx *context, const void *data, size_t length)
{
    return context == NULL ? 1 : ok(SHA256_Update(context, data, length));
}

int cirrow_sha256_finish(Cirrow_SHA256_Ctx *context, uint8_t *out)
{
    return context == NULL || out == NULL ? 1 : ok(SHA256_Final(out, context));
}

uint8_t *cirrow_sha256(const void *data, size_t length, uint8_t *out)
{
    return SHA256(data, length, out);
}

Cirrow_RNG *cirrow_rng_create(void) { return calloc(1, sizeof(Cirrow_RNG)); }
void cirrow_rng_free(Cirrow_RNG *source) { free(source); }

/* Mixes the bytes into the process-wide generator, so it affects every handle and does not make
   the output repeatable. Null, empty or oversized input is skipped and still answers 0. */
int cirrow_rng_seed(Cirrow_RNG *source, const void *bytes, size_t length)
{
    if (source != NULL && bytes != NULL && length > 0 && length <= INT_MAX) {
        RAND_seed(bytes, (int)length);
        source->seeded = 1;
    }
    return 0;
}

int cirrow_rng_bytes(Cirrow_RNG *source, uint8_t *out, size_t length)
{
    if (source == NULL || out == NULL || length > INT_MAX) {
        return 1;
    }
    /* RAND_bytes can answer 0 or -1 on failure, and ok() maps both to 1. The contents of out must
       not be used then. */
    return ok(RAND_bytes(out, (int)length));
}
