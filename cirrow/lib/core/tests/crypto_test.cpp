/*
 * Checks the digest, HMAC, big number and random wrappers against known results. Digests and HMACs
 * are computed both in pieces and in one call, and both ways must agree. Apart from calls that
 * return a value or a pointer, 0 means success and 1 failure. The arithmetic test carries its
 * numbers from step to step and shares one context among the operations that need it.
 */
#include "core/platform/OpenSSL/crypto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Writes the high four bits first, so the byte 0xa9 becomes "a9".
std::string hex(const uint8_t *bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

TEST(Crypto, DigestLengths)
{
    // Kinds 1, 2 and 3 are SHA-1, SHA-256 and MD5, with lengths in bytes; an unknown kind gives 0.
    EXPECT_EQ(cirrow_md_length(1), 20);
    EXPECT_EQ(cirrow_md_length(2), 32);
    EXPECT_EQ(cirrow_md_length(3), 16);
    EXPECT_EQ(cirrow_md_length(4), 0);
    EXPECT_EQ(evp_md_from_cirrow_md_type(0), nullptr);
}

TEST(Crypto, DigestsStreamedAndOneShotAgree)
{
    const char *data = "abc";
    // Sized for SHA-256, the longest digest here; the shorter ones fill only the front, so each
    // comparison passes its own length to hex.
    uint8_t out[32];

    Cirrow_MD5_Ctx md5;
    cirrow_md5_ctx_init(&md5);
    ASSERT_EQ(cirrow_md5_start(&md5), 0);
    // Feeding "a" and then "bc" must give the digest of "abc", whatever the split.
    ASSERT_EQ(cirrow_md5_update(&md5, "a", 1), 0);
    ASSERT_EQ(cirrow_md5_update(&md5, "bc", 2), 0);
    ASSERT_EQ(cirrow_md5_finish(&md5, out), 0);
    cirrow_md5_ctx_free(&md5);
    EXPECT_EQ(hex(out, 16), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(cirrow_md5(data, 3, out), out);
    EXPECT_EQ(hex(out, 16), "900150983cd24fb0d6963f7d28e17f72");

    Cirrow_SHA1_Ctx *sha1 = cirrow_sha1_ctx_create();
    ASSERT_NE(sha1, nullptr);
    ASSERT_EQ(cirrow_sha1_init(sha1), 0);
    ASSERT_EQ(cirrow_sha1_update(sha1, data, 3), 0);
    ASSERT_EQ(cirrow_sha1_finish(sha1, out), 0);
    cirrow_sha1_ctx_free(sha1);
    EXPECT_EQ(hex(out, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    cirrow_sha1(data, 3, out);
    EXPECT_EQ(hex(out, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");

    Cirrow_SHA256_Ctx sha256;
    cirrow_sha256_ctx_init(&sha256);
    ASSERT_EQ(cirrow_sha256_start(&sha256), 0);
    ASSERT_EQ(cirrow_sha256_update(&sha256, data, 3), 0);
    ASSERT_EQ(cirrow_sha256_finish(&sha256, out), 0);
    const char *abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(hex(out, 32), abc256);
    cirrow_sha256(data, 3, out);
    EXPECT_EQ(hex(out, 32), abc256);
    EXPECT_EQ(cirrow_sha256_start(nullptr), 1);
}

TEST(Crypto, HmacVectors)
{
    const char *key = "Jefe";
    const char *data = "what do ya want for nothing?";
    struct {
        int32_t kind;
        const char *expected;
    } cases[] = {
        {1, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {2, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {3, "750c783e6ab0b503eaa86e310a5db738"},
    };
    for (const auto &c : cases) {
        uint8_t out[32];
        unsigned int length = 0;
        ASSERT_EQ(cirrow_hmac(c.kind, key, 4, data, strlen(data), out, &length), 0);
        EXPECT_EQ(hex(out, length), c.expected);

        Cirrow_HMAC_Ctx *context = cirrow_hmac_ctx_create();
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(cirrow_hmac_init(context, c.kind), 0);
        ASSERT_EQ(cirrow_hmac_start(context, key, 4), 0);
        // The 28 characters are split as 10 and 18, and the result must equal the one-call HMAC.
        ASSERT_EQ(cirrow_hmac_update(context, data, 10), 0);
        ASSERT_EQ(cirrow_hmac_update(context, data + 10, strlen(data) - 10), 0);
        ASSERT_EQ(cirrow_hmac_finish(context, out), 0);
        // The streamed finish reports no length, so it is taken from the kind.
        EXPECT_EQ(hex(out, static_cast<size_t>(cirrow_md_length(c.kind))), c.expected);
        cirrow_hmac_ctx_free(context);
    }
    uint8_t out[32];
    unsigned int length = 0;
    EXPECT_EQ(cirrow_hmac(9, key, 4, data, 3, out, &length), 1);
    Cirrow_HMAC_Ctx *context = cirrow_hmac_ctx_create();
    EXPECT_EQ(cirrow_hmac_init(context, 9), 1);
    // After an init with an unknown kind, the context must refuse to start too.
    EXPECT_EQ(cirrow_hmac_start(context, key, 4), 1);
    cirrow_hmac_ctx_free(context);
    cirrow_hmac_ctx_free(nullptr);
}

TEST(Crypto, BigNumberArithmetic)
{
    Cirrow_BigNum *a = cirrow_bn_create(), *b = cirrow_bn_create(), *r = cirrow_bn_create();
    Cirrow_BigNumCtx *context = cirrow_bn_ctx_create();
    ASSERT_TRUE(a && b && r && context);

    // A null output pointer asks the call to allocate, and the caller releases the result with
    // free. A non-null pointer is the caller's own buffer, with its capacity in length.
    uint8_t *binary = nullptr;
    size_t length = 0;
    ASSERT_EQ(cirrow_bn_to_binary(a, &binary, &length), 0); // zero: no bytes
    EXPECT_EQ(length, 0u);
    free(binary);

    ASSERT_EQ(cirrow_bn_from_hex(a, "FF01"), 0);
    EXPECT_EQ(cirrow_bn_num_bytes(a), 2u);
    // The pointer must be null again, or the freed block would be taken for a caller's buffer.
    binary = nullptr;
    ASSERT_EQ(cirrow_bn_to_binary(a, &binary, &length), 0);
    EXPECT_EQ(hex(binary, length), "ff01");
    free(binary);
    uint8_t small[1];
    uint8_t *given = small;
    // One byte cannot hold 0xFF01, so the call fails.
    length = 1;
    EXPECT_EQ(cirrow_bn_to_binary(a, &given, &length), 1);

    const uint8_t seven[] = {7};
    ASSERT_EQ(cirrow_bn_from_binary(b, seven, 1), 0);
    ASSERT_EQ(cirrow_bn_mul(r, a, b, context), 0);
    char *text = nullptr;
    ASSERT_EQ(cirrow_bn_to_hex(r, &text, &length), 0);
    // 65281 * 7 = 456967 = 0x6F907, padded to whole bytes as six digits; the length of 7 also
    // counts the terminator.
    EXPECT_STREQ(text, "06F907");
    EXPECT_EQ(length, 7u);
    free(text);
    char tiny[4];
    text = tiny;
    // Four characters are too few for the seven needed.
    length = 4;
    EXPECT_EQ(cirrow_bn_to_hex(r, &text, &length), 1);

    ASSERT_EQ(cirrow_bn_sub(r, b, a), 0); // 7 - 0xFF01
    EXPECT_EQ(cirrow_bn_is_negative(r), 1);
    Cirrow_BigNum *m = cirrow_bn_create();
    // The text is hexadecimal, so the modulus is 16: -65274 = -4079 * 16 - 10, which leaves "-0A"
    // rather than 6.
    ASSERT_EQ(cirrow_bn_from_hex(m, "10"), 0);
    Cirrow_BigNum *rem = cirrow_bn_create();
    ASSERT_EQ(cirrow_bn_mod(rem, r, m, context), 0); // keeps the sign of the dividend
    text = nullptr;
    cirrow_bn_to_hex(rem, &text, &length);
    EXPECT_STREQ(text, "-0A");
    free(text);

    ASSERT_EQ(cirrow_bn_add(r, a, b), 0);
    text = nullptr;
    cirrow_bn_to_hex(r, &text, &length);
    EXPECT_STREQ(text, "FF08");
    free(text);

    // 3^200 mod 1000003 = 0x518A2
    Cirrow_BigNum *base = cirrow_bn_create(), *exponent = cirrow_bn_create();
    cirrow_bn_from_hex(base, "3");
    cirrow_bn_from_hex(exponent, "C8");
    // m is reused here and now holds 1000003 instead of 16.
    cirrow_bn_from_hex(m, "F4243");
    ASSERT_EQ(cirrow_bn_mod_exp(r, base, exponent, m, context), 0);
    text = nullptr;
    cirrow_bn_to_hex(r, &text, &length);
    EXPECT_STREQ(text, "0518A2");
    free(text);
    // Text that is not hexadecimal is reported as a failure.
    EXPECT_EQ(cirrow_bn_from_hex(a, "xyz"), 1);

    Cirrow_RNG *rng = cirrow_rng_create();
    ASSERT_NE(rng, nullptr);
    EXPECT_EQ(cirrow_rng_seed(rng, "seed", 4), 0);
    ASSERT_EQ(cirrow_bn_rng_rand(r, rng, 32), 0);
    // The value is random, so only its upper bound can be checked; leading zero bytes make it
    // shorter.
    EXPECT_LE(cirrow_bn_num_bytes(r), 32u);
    uint8_t random[16] = {};
    ASSERT_EQ(cirrow_rng_bytes(rng, random, sizeof(random)), 0);

    // Numbers, context and generator each have their own free call, and freeing a null number is
    // allowed.
    for (Cirrow_BigNum *n : {a, b, r, m, rem, base, exponent}) {
        cirrow_bn_free(n);
    }
    cirrow_bn_free(nullptr);
    cirrow_bn_ctx_free(context);
    cirrow_rng_free(rng);
}

} // namespace
