/*
 * Exercises the client side of an SRP password login through its C interface, from the group
 * constant and key derivation up to the finished claim signature. A user built with a fixed
 * private value and timestamp is fully repeatable, so its public value, key and signature can be
 * compared with what a Node script computes from the same inputs. The order of calls matters:
 * create the user, set the challenge parameters, then ask for the signature, which fails without a
 * usable challenge. Output pointers follow one pattern: null receives an allocated buffer that the
 * test frees, while a non-null one is written in place.
 */
#include "core/srp.h"

#include "node_oracle.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>

using cirrow_test::to_hex;

namespace {

// Lets unique_ptr release the C handle, so a failed ASSERT, which returns from the test early,
// still frees the user.
struct UserDeleter {
    void operator()(Cirrow_SRPAWS_User *user) const { cirrow_srpaws_user_delete(user); }
};
using UserPtr = std::unique_ptr<Cirrow_SRPAWS_User, UserDeleter>;

// A 3072-bit stand-in for the pool's B: any value below N serves the client side.
std::string fixed_b_hex()
{
    // Each round adds 8 digits, the first being 50F37B82 and the second A7287B92, so 96 rounds
    // give 768. The cut to 760 digits leaves 3040 bits, shorter than the 768-digit N and therefore
    // below it whatever the leading digits are.
    std::string hex;
    for (int i = 0; i < 96; ++i) {
        hex += "5A3C96E1"[i % 8];
        hex += "0123456789ABCDEF"[(i * 7) % 16];
        hex += "F1E2D3C4"[(i * 3) % 8];
        hex += "0123456789ABCDEF"[(i * 5 + 3) % 16];
        hex += "7B";
        hex += "89ABCDEF01234567"[i % 16];
        hex += "2";
    }
    return hex.substr(0, 760);
}

// Fixed so that the public value and the key come out the same on each run; the Node script is
// given this same text.
const char *const PRIVATE_A = "3A5F0C8E7B12D4E6F8091A2B3C4D5E6F708192A3B4C5D6E7F8091A2B3C4D5E6F";
const char *const POOL = "AbCdEf123";
const int32_t TIMESTAMP = 1725354307;  // Tue Sep 3 09:05:07 UTC 2024

// Packs three bytes into 24 bits and emits four 6-bit digits, with '=' where input ran out. The
// trailing bytes 55 66 become 0x556600, digits 21, 22 and 24, hence "VWY=". A 32-byte signature
// gives 44 characters ending in one '='.
std::string base64(const uint8_t *bytes, size_t length)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < length; i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < length) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < length) v |= bytes[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < length ? table[(v >> 6) & 63] : '=';
        out += i + 2 < length ? table[v & 63] : '=';
    }
    return out;
}

// Runs a hex number through aws_signed_big_num_to_data and returns the bytes as hex. Both pointers
// start null, so the number and the byte buffer are allocated by the calls and released here, one
// with BN_free and the other with free.
std::string padded_hex(const char *hex)
{
    BIGNUM *value = nullptr;
    BN_hex2bn(&value, hex);
    uint8_t *bytes = nullptr;
    uint32_t len = 0;
    EXPECT_EQ(aws_signed_big_num_to_data(value, &bytes, &len), 1);
    std::string out = to_hex(bytes, len);
    std::free(bytes);
    BN_free(value);
    return out;
}

}  // namespace

TEST(Srp, GroupIsTheRfc3526Prime)
{
    BIGNUM *reference = BN_get_rfc3526_prime_3072(nullptr);
    BIGNUM *ours = nullptr;
    // BN_cmp compares values and would not notice leading zeros, so the text length is checked
    // separately: 768 digits are exactly 3072 bits.
    ASSERT_EQ(std::strlen(CIRROW_SRP_N_HEX), 768u);
    ASSERT_GT(BN_hex2bn(&ours, CIRROW_SRP_N_HEX), 0);
    EXPECT_EQ(BN_cmp(reference, ours), 0);
    EXPECT_STREQ(CIRROW_SRP_G_HEX, "02");
    BN_free(reference);
    BN_free(ours);
}

TEST(Srp, HkdfRfc5869CaseA1)
{
    uint8_t ikm[22];
    std::memset(ikm, 0x0b, sizeof(ikm));
    uint8_t salt[13];
    for (int i = 0; i < 13; ++i) salt[i] = uint8_t(i);
    char info[11];
    for (int i = 0; i < 10; ++i) info[i] = char(0xf0 + i);
    // The info goes in as a C string without a length, so it needs the terminator. Its bytes run
    // from f0 to f9, none of them zero, so nothing cuts it short.
    info[10] = '\0';
    uint8_t *okm = nullptr;
    // 42 bytes are more than one 32-byte SHA-256 block, so the expansion has to chain a second
    // block and cut it to 10 bytes.
    ASSERT_EQ(cirrow_hkdf(ikm, sizeof(ikm), salt, sizeof(salt), info, 42, &okm), 0);
    EXPECT_EQ(to_hex(okm, 42),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    uint8_t given[42];
    // A non-null output pointer selects the caller's buffer; the result must land in given and
    // match the allocated one.
    uint8_t *out = given;
    ASSERT_EQ(cirrow_hkdf(ikm, sizeof(ikm), salt, sizeof(salt), info, 42, &out), 0);
    EXPECT_EQ(std::memcmp(given, okm, 42), 0);
    std::free(okm);
    uint8_t prk[32];
    // Checks the extract step alone, so a wrong key can be told apart from a wrong expansion.
    ASSERT_EQ(extract_prk(ikm, sizeof(ikm), salt, sizeof(salt), prk), 1);
    EXPECT_EQ(to_hex(prk, 32), "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
}

TEST(Srp, PaddedAndSignPrefixedForms)
{
    // A leading byte with its top bit set gets a 00 in front so that the number still reads as
    // positive: 80FF becomes 0080ff, while 7FFF stays as it is. The single byte FF is expected
    // without a prefix.
    struct Case {
        const char *hex;
        std::string expected;
    } cases[] = {{"80FF", "0080ff"}, {"7FFF", "7fff"}, {"FF", "ff"}, {"01", "01"}, {"9ABC12", "009abc12"}};
    for (const auto &c : cases) {
        EXPECT_EQ(padded_hex(c.hex), c.expected) << c.hex;
    }
    BIGNUM *negative = nullptr;
    BN_hex2bn(&negative, "-0102");
    uint8_t *bytes = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(aws_signed_big_num_to_data(negative, &bytes, &len), 1);
    // Two's complement: 0102 inverted is fefd, and adding one gives fefe.
    EXPECT_EQ(to_hex(bytes, len), "fefe");
    std::free(bytes);
    ASSERT_EQ(big_num_to_signed_binary(negative, &bytes, &len), 1);
    // The other encoding keeps the magnitude and puts a sign byte in front: 01 for negative, then
    // 0102.
    EXPECT_EQ(to_hex(bytes, len), "010102");
    std::free(bytes);
    BN_free(negative);
}

TEST(Srp, EmptyInputsGiveNoUser)
{
    EXPECT_EQ(cirrow_srpaws_user_new("", "pw"), nullptr);
    EXPECT_EQ(cirrow_srpaws_user_new("user", ""), nullptr);
    EXPECT_EQ(cirrow_srpaws_user_new(nullptr, "pw"), nullptr);
    EXPECT_EQ(cirrow_srpaws_user_new_predetermined("user", "pw", "", TIMESTAMP), nullptr);
    UserPtr random_user(cirrow_srpaws_user_new("user", "pw"));
    ASSERT_NE(random_user, nullptr);
    char *a_hex = nullptr;
    cirrow_srpaws_user_public_A_hex(random_user.get(), &a_hex);
    ASSERT_NE(a_hex, nullptr);
    // The public value is a remainder below N, so it has at most 768 digits. It may be shorter
    // when leading digits are zero, but losing 68 of them by chance is practically impossible.
    EXPECT_LE(std::strlen(a_hex), 768u);
    EXPECT_GT(std::strlen(a_hex), 700u);
    std::free(a_hex);
    cirrow_srpaws_user_delete(nullptr);
}

TEST(Srp, TimestampTextHasAnUnpaddedDay)
{
    UserPtr user(cirrow_srpaws_user_new_predetermined("user", "pw", PRIVATE_A, TIMESTAMP));
    ASSERT_NE(user, nullptr);
    char *text = nullptr;
    cirrow_srpaws_user_get_timestamp_str(user.get(), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Tue Sep 3 09:05:07 UTC 2024");
    std::free(text);
    // The last second of 2024 in UTC. A formatter that used a local zone east of UTC would already
    // print January 2025.
    UserPtr later(cirrow_srpaws_user_new_predetermined("user", "pw", PRIVATE_A, 1735689599));
    char buffer[CIRROW_SRP_TIMESTAMP_CAPACITY];
    // The text goes into this array instead of a new allocation, so nothing is freed afterwards.
    char *given = buffer;
    cirrow_srpaws_user_get_timestamp_str(later.get(), &given);
    EXPECT_STREQ(buffer, "Tue Dec 31 23:59:59 UTC 2024");
}

TEST(Srp, ClaimSignatureMatchesTheReferenceClient)
{
    const std::string b_hex = fixed_b_hex();
    struct Case {
        const char *salt;
    } cases[] = {{"9F3A5C7E11223344556677889900AABB"}, {"1F3A5C7E11223344556677889900AABB"}};
    // The zero in the middle shows that the block is handled by its length and not as a C string.
    const uint8_t secret_block[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    for (const auto &c : cases) {
        UserPtr user(cirrow_srpaws_user_new_predetermined("device-user", "s3cret!pass", PRIVATE_A, TIMESTAMP));
        ASSERT_NE(user, nullptr);
        // Only the first 15 characters count, which makes the name "user-id-for-srp". The script
        // receives that shorter name, so ignoring the length would change the signature.
        EXPECT_EQ(cirrow_srpaws_user_update_username_for_srp(user.get(), "user-id-for-srp-xyz", 15),
                  CIRROW_SUCCESS);
        Cirrow_SRP_ChallengeParams params{b_hex.c_str(), uint32_t(b_hex.size()), c.salt, uint32_t(std::strlen(c.salt)),
                                          "Caldera Derived Key", 16, secret_block, sizeof(secret_block)};
        ASSERT_EQ(cirrow_srpaws_user_set_challenge_params(user.get(), POOL, &params), CIRROW_SUCCESS);
        char *a_hex = nullptr;
        cirrow_srpaws_user_public_A_hex(user.get(), &a_hex);
        uint8_t *key = nullptr;
        uint32_t key_len = 0;
        // The key is fetched as well as the signature, so a mismatch shows whether the derivation
        // or the signing differs.
        ASSERT_EQ(generate_password_authentication_key(user.get(), &key, &key_len), 1);
        uint8_t *signature = nullptr;
        uint32_t sig_len = 0;
        ASSERT_EQ(cirrow_srpaws_user_generate_password_claim_signature(user.get(), &signature, &sig_len),
                  CIRROW_SUCCESS);
        ASSERT_EQ(sig_len, 32u);

        // The script prints three lines in this order: public value, key, signature. The timestamp
        // text must describe the same second as TIMESTAMP because it is passed separately.
        auto lines = cirrow_test::split_lines(cirrow_test::run_node_script(
            "srp_oracle.js", {PRIVATE_A, POOL, "user-id-for-srp", "s3cret!pass", b_hex, c.salt,
                              base64(secret_block, sizeof(secret_block)), "Tue Sep 3 09:05:07 UTC 2024"}));
        ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
        std::string a_lower(a_hex);
        for (auto &ch : a_lower) ch = char(std::tolower(ch));
        EXPECT_EQ(lines[0], a_lower);
        EXPECT_EQ(lines[1], to_hex(key, key_len));
        EXPECT_EQ(lines[2], base64(signature, sig_len));
        std::free(a_hex);
        std::free(key);
        std::free(signature);
    }
}

TEST(Srp, RefusesMissingOrUnsafeServerValues)
{
    UserPtr user(cirrow_srpaws_user_new_predetermined("user", "pw", PRIVATE_A, TIMESTAMP));
    uint8_t *signature = nullptr;
    uint32_t len = 0;
    // No challenge has been set yet, so there is nothing to sign; the output pointer must stay
    // null.
    EXPECT_EQ(cirrow_srpaws_user_generate_password_claim_signature(user.get(), &signature, &len),
              CIRROW_AUTH_SRP_ERROR);
    EXPECT_EQ(signature, nullptr);

    const uint8_t block[] = {1, 2, 3};
    std::string n_hex = CIRROW_SRP_N_HEX;
    const std::string zero_hex = "00";
    // B = N and B = 0 are both 0 mod N: the session key would be known to anyone.
    for (const std::string &b : {n_hex, zero_hex}) {
        Cirrow_SRP_ChallengeParams params{b.c_str(), uint32_t(b.size()), "AB12", 4, "Caldera Derived Key", 16, block, 3};
        // Both values are well-formed hex, so setting them succeeds and the refusal comes only
        // when the signature is computed. Text that is not hex, as in bad_hex below, is refused at
        // once.
        ASSERT_EQ(cirrow_srpaws_user_set_challenge_params(user.get(), POOL, &params), CIRROW_SUCCESS);
        EXPECT_EQ(cirrow_srpaws_user_generate_password_claim_signature(user.get(), &signature, &len),
                  CIRROW_AUTH_SRP_ERROR);
    }
    const std::string b_hex = fixed_b_hex();
    Cirrow_SRP_ChallengeParams bad_hex{"XYZ", 3, "AB12", 4, "Caldera Derived Key", 16, block, 3};
    EXPECT_EQ(cirrow_srpaws_user_set_challenge_params(user.get(), POOL, &bad_hex), CIRROW_AUTH_SRP_ERROR);

    // A second set of challenge parameters replaces the first.
    Cirrow_SRP_ChallengeParams first{b_hex.c_str(), uint32_t(b_hex.size()), "AB12", 4, "Caldera Derived Key", 16, block, 3};
    Cirrow_SRP_ChallengeParams second{b_hex.c_str(), uint32_t(b_hex.size()), "CD34", 4, "Caldera Derived Key", 16, block, 3};
    uint8_t sig1[32], sig2[32], sig3[32];
    uint8_t *p = sig1;
    // The same user carries on after the refusals above, so an earlier failure must not block a
    // good challenge.
    ASSERT_EQ(cirrow_srpaws_user_set_challenge_params(user.get(), POOL, &first), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_srpaws_user_generate_password_claim_signature(user.get(), &p, &len), CIRROW_SUCCESS);
    p = sig2;
    ASSERT_EQ(cirrow_srpaws_user_set_challenge_params(user.get(), POOL, &second), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_srpaws_user_generate_password_claim_signature(user.get(), &p, &len), CIRROW_SUCCESS);
    EXPECT_NE(std::memcmp(sig1, sig2, 32), 0);
    // This user has only ever seen the second challenge. An equal signature shows that nothing of
    // the first one stayed behind in the reused user.
    UserPtr fresh(cirrow_srpaws_user_new_predetermined("user", "pw", PRIVATE_A, TIMESTAMP));
    ASSERT_EQ(cirrow_srpaws_user_set_challenge_params(fresh.get(), POOL, &second), CIRROW_SUCCESS);
    p = sig3;
    ASSERT_EQ(cirrow_srpaws_user_generate_password_claim_signature(fresh.get(), &p, &len), CIRROW_SUCCESS);
    EXPECT_EQ(std::memcmp(sig2, sig3, 32), 0);
}

TEST(Srp, EntropyReadsTheRequestedBytes)
{
    // Both arrays start as zeros, so a call that reported success without filling them would leave
    // them equal and fail the comparison.
    uint8_t a[32] = {}, b[32] = {};
    EXPECT_EQ(cirrow_generate_entropy(a, sizeof(a)), 0);
    EXPECT_EQ(cirrow_generate_entropy(b, sizeof(b)), 0);
    EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);
}
