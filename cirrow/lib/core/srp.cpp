/*
 * Runs the client side of an SRP-6a login as used by Amazon Cognito user pools, ending in an HMAC
 * that proves knowledge of the password without sending it. A user object owns three states: the
 * group constants, the client's secrets with its public value A, and the server's challenge.
 * Creating the user fills the first two; the challenge must then be set before a signature can be
 * made. Signing derives the shared secret S from all three states, turns it into a key with HKDF
 * and signs the pool name, username, secret block and timestamp. Most helpers return 1 on success,
 * but the HKDF and entropy functions return 0, so check the sense before chaining a call.
 */
#include "core/srp.h"

#include "core/http_date.h"
#include "core/platform/time_source.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Both sides must use the same modulus and generator: k, A and S all depend on them, so a change
// to either constant makes every signature fail at the server.
const char *const CIRROW_SRP_N_HEX =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6955817183995497CEA956AE515D2261898FA0510"
    "15728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D87602733EC86A64521F2B18177B200C"
    "BBE117577A615D6C770988C0BAD946E208E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF";
const char *const CIRROW_SRP_G_HEX = "02";

namespace {

constexpr uint32_t HASH_LEN = SHA256_DIGEST_LENGTH;
// The size of the random exponent a: 32 bytes, so 256 random bits are drawn.
constexpr uint32_t PRIVATE_VALUE_BYTES = 32;
constexpr uint32_t SEED_BYTES = 64;

// Set only after a successful seeding, so a failed entropy read is tried again on the next call.
bool g_rng_seeded = false;

// The process-wide generator: OpenSSL's pool, mixed once with our own entropy.
bool ensure_rng()
{
    if (g_rng_seeded) {
        return true;
    }
    uint8_t seed[SEED_BYTES];
    if (cirrow_generate_entropy(seed, sizeof(seed)) != 0) {
        return false;
    }
    RAND_seed(seed, sizeof(seed));
    OPENSSL_cleanse(seed, sizeof(seed));
    g_rng_seeded = true;
    return true;
}

// The length leaves out the NUL, and text itself need not be terminated. Returns null when memory
// runs out; callers test for that.
char *dup_text(const char *text, size_t length)
{
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

// Wipes up to the terminator before freeing, because free alone leaves the characters in the heap.
// The text must come from malloc and end in a NUL, as dup_text's results do.
void free_secret(char *text)
{
    if (text != nullptr) {
        OPENSSL_cleanse(text, std::strlen(text));
        std::free(text);
    }
}

// Reads the 32 digest bytes as one big-endian unsigned number. A digest that starts with zero
// bytes therefore gives a shorter number, and those zeros are gone when it is turned back into
// bytes. Returns null if the number cannot be allocated.
BIGNUM *hash_to_bn(const uint8_t *data, size_t length)
{
    uint8_t digest[HASH_LEN];
    SHA256(data, length, digest);
    return BN_bin2bn(digest, HASH_LEN, nullptr);
}

// Works on a terminated copy, since BN_hex2bn takes no length and the caller's text comes with
// one.
BIGNUM *bn_from_hex_len(const char *text, uint32_t length)
{
    char *copy = dup_text(text, length);
    if (copy == nullptr) {
        return nullptr;
    }
    BIGNUM *value = nullptr;
    int digits = BN_hex2bn(&value, copy);
    std::free(copy);
    // BN_hex2bn stops at the first character that is not a hex digit and returns how many it used.
    // For "12G4" it returns 2 while length is 4, so the text is refused instead of being read as
    // 0x12.
    if (digits == 0 || static_cast<uint32_t>(digits) != length) {
        BN_free(value);
        return nullptr;
    }
    return value;
}

// A growable byte string for the hash inputs.
struct Bytes {
    // Owned by this object and freed in the destructor. A copied Bytes would share the pointer and
    // free it twice, so pass it by reference.
    uint8_t *data = nullptr;
    size_t length = 0;
    // Drops to false at the first failure and stays there. Later appends then do nothing, so a
    // caller can make several and test once at the end, before hashing.
    bool ok = true;

    void append(const void *bytes, size_t n)
    {
        if (!ok || n == 0) {
            return;
        }
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // alive; overwriting data with null would leak it and skip its wipe.
        uint8_t *grown = static_cast<uint8_t *>(std::realloc(data, length + n));
        if (grown == nullptr) {
            ok = false;
            return;
        }
        data = grown;
        std::memcpy(data + length, bytes, n);
        length += n;
    }
    // Appends the number in the signed form made by aws_signed_big_num_to_data, which puts a zero
    // byte before a set top bit. The server hashes the same form, so raw magnitudes would give a
    // different u or x.
    bool append_padded(const BIGNUM *value)
    {
        uint8_t *bytes = nullptr;
        uint32_t n = 0;
        if (!aws_signed_big_num_to_data(value, &bytes, &n)) {
            ok = false;
            return false;
        }
        append(bytes, n);
        std::free(bytes);
        return ok;
    }
    // The buffer may have held the password or hashes made from it, so it is wiped before release,
    // on early returns too.
    ~Bytes()
    {
        if (data != nullptr) {
            OPENSSL_cleanse(data, length);
            std::free(data);
        }
    }
};

}  // namespace

// Returns 0 when the whole buffer was filled and 1 otherwise. A short read counts as failure, and
// the buffer may then be partly written, so its contents must not be used.
int cirrow_generate_entropy(uint8_t *buffer, uint32_t length)
{
    FILE *source = std::fopen("/dev/urandom", "rb");
    if (source == nullptr) {
        return 1;
    }
    size_t got = std::fread(buffer, 1, length, source);
    std::fclose(source);
    return got == length ? 0 : 1;
}

// HKDF's extract step: the salt is the HMAC key and the input key material is the message. prk
// must have room for 32 bytes. Returns 1 on success.
int extract_prk(const uint8_t *ikm, uint32_t ikm_len, const uint8_t *salt, uint32_t salt_len, uint8_t *prk)
{
    unsigned int out_len = 0;
    // Gives HMAC a valid key pointer when there is no salt; with a salt_len of 0 the byte is not
    // read.
    static const uint8_t empty = 0;
    return HMAC(EVP_sha256(), salt != nullptr ? salt : &empty, static_cast<int>(salt_len), ikm, ikm_len, prk,
                &out_len)
                   != nullptr
               && out_len == HASH_LEN;
}

// Computes one HKDF block as HMAC(prk, previous block, info, counter). The caller passes the same
// buffer as previous and block, which works because HMAC_Update has consumed the old contents
// before HMAC_Final writes the new ones. A null info adds nothing.
int calculate_t(const uint8_t *prk, const uint8_t *previous, uint32_t previous_len, const char *info,
                uint8_t counter, uint8_t *block)
{
    HMAC_CTX *ctx = HMAC_CTX_new();
    if (ctx == nullptr) {
        return 0;
    }
    unsigned int out_len = 0;
    int ok = HMAC_Init_ex(ctx, prk, HASH_LEN, EVP_sha256(), nullptr)
             && HMAC_Update(ctx, previous, previous_len)
             && HMAC_Update(ctx, reinterpret_cast<const uint8_t *>(info), info != nullptr ? std::strlen(info) : 0)
             && HMAC_Update(ctx, &counter, 1) && HMAC_Final(ctx, block, &out_len);
    HMAC_CTX_free(ctx);
    return ok && out_len == HASH_LEN;
}

// Chains 32-byte blocks until out_len bytes are written, cutting the last one short. For 42 bytes,
// round 1 copies 32 and round 2 copies the remaining 10; a 16-byte key needs one round and half
// its block.
int expand(const uint8_t *prk, const char *info, uint32_t out_len, uint8_t *out)
{
    // The block counter is a single byte starting at 1, which limits the output to 255 blocks, or
    // 8160 bytes. At exactly that size the counter wraps to 0 after the last round, but written
    // has then reached out_len and the loop ends.
    if (out_len > 255 * HASH_LEN) {
        return 0;
    }
    uint8_t block[HASH_LEN];
    // Zero for the first round, so the still uninitialised block is not read as a previous value.
    uint32_t previous_len = 0;
    uint32_t written = 0;
    for (uint8_t i = 1; written < out_len; ++i) {
        if (!calculate_t(prk, block, previous_len, info, i, block)) {
            return 0;
        }
        previous_len = HASH_LEN;
        uint32_t n = out_len - written < HASH_LEN ? out_len - written : HASH_LEN;
        std::memcpy(out + written, block, n);
        written += n;
    }
    OPENSSL_cleanse(block, sizeof(block));
    return 1;
}

// Extract followed by expand; returns 0 on success and 1 on failure. A null *out is allocated here
// and the caller frees it, while a non-null one must already have room for out_len bytes. So *out
// has to be initialised before the call.
int cirrow_hkdf(const uint8_t *ikm, uint32_t ikm_len, const uint8_t *salt, uint32_t salt_len, const char *info,
                uint32_t out_len, uint8_t **out)
{
    if (out == nullptr || (ikm == nullptr && ikm_len > 0) || out_len == 0) {
        return 1;
    }
    uint8_t prk[HASH_LEN];
    if (!extract_prk(ikm, ikm_len, salt, salt_len, prk)) {
        return 1;
    }
    // Remembers who owns the buffer: on failure, one allocated here is freed and *out goes back to
    // null, but a caller's buffer is left to the caller.
    bool allocated = false;
    if (*out == nullptr) {
        *out = static_cast<uint8_t *>(std::malloc(out_len));
        if (*out == nullptr) {
            return 1;
        }
        allocated = true;
    }
    int ok = expand(prk, info, out_len, *out);
    OPENSSL_cleanse(prk, sizeof(prk));
    if (!ok && allocated) {
        std::free(*out);
        *out = nullptr;
    }
    return ok ? 0 : 1;
}

// BN_nnmod never yields a negative remainder, unlike BN_mod: with m = 23, a = -4 gives 19. result
// may be the same object as a, and callers here rely on that.
int aws_big_num_mod(BIGNUM *result, const BIGNUM *a, const BIGNUM *m, BN_CTX *ctx)
{
    return BN_nnmod(result, a, m, ctx);
}

// Writes one sign byte and then the magnitude, whether or not the top bit is set: 0x1234 becomes
// 00 12 34. calculate_k depends on this fixed prefix, so it is not interchangeable with
// aws_signed_big_num_to_data. The caller frees *out.
int big_num_to_signed_binary(const BIGNUM *value, uint8_t **out, uint32_t *out_len)
{
    uint32_t n = static_cast<uint32_t>(BN_num_bytes(value));
    uint8_t *bytes = static_cast<uint8_t *>(std::malloc(n + 1));
    if (bytes == nullptr) {
        return 0;
    }
    bytes[0] = BN_is_negative(value) ? 0x01 : 0x00;
    BN_bn2bin(value, bytes + 1);
    *out = bytes;
    *out_len = n + 1;
    return 1;
}

// Encodes a number so that a positive value does not look negative to a reader of signed
// big-endian bytes. 0x7FFF stays 7F FF, while 0x80FF becomes 00 80 FF. The caller frees *out, and
// nothing is stored there on failure.
int aws_signed_big_num_to_data(const BIGNUM *value, uint8_t **out, uint32_t *out_len)
{
    uint32_t n = static_cast<uint32_t>(BN_num_bytes(value));
    // Zero has no magnitude bytes, and malloc(0) may return null, which would be taken for a
    // failure. One byte is requested instead, and the reported length is 0.
    uint8_t *magnitude = static_cast<uint8_t *>(std::malloc(n > 0 ? n : 1));
    if (magnitude == nullptr) {
        return 0;
    }
    BN_bn2bin(value, magnitude);
    if (BN_is_negative(value) && n >= 2) {
        // Two's complement: inverted magnitude plus one.
        for (uint32_t i = 0; i < n; ++i) {
            magnitude[i] = static_cast<uint8_t>(~magnitude[i]);
        }
        // Adds one from the last byte and carries on only while a byte wraps to zero. For -256 the
        // magnitude 01 00 inverts to FE FF, the last byte wraps to 00, and the carry makes FF 00.
        for (uint32_t i = n; i-- > 0;) {
            if (++magnitude[i] != 0) {
                break;
            }
        }
        *out = magnitude;
        *out_len = n;
        return 1;
    }
    if (n >= 2 && (magnitude[0] & 0x80) != 0) {
        uint8_t *padded = static_cast<uint8_t *>(std::malloc(n + 1));
        if (padded == nullptr) {
            std::free(magnitude);
            return 0;
        }
        padded[0] = 0x00;
        std::memcpy(padded + 1, magnitude, n);
        std::free(magnitude);
        *out = padded;
        *out_len = n + 1;
        return 1;
    }
    *out = magnitude;
    *out_len = n;
    return 1;
}

// Computes k as the hash of N, with its leading sign byte, followed by the plain bytes of g. With
// the generator above, g adds the single byte 02.
BIGNUM *calculate_k(const BIGNUM *N, const BIGNUM *g)
{
    uint8_t *n_bytes = nullptr;
    uint32_t n_len = 0;
    if (!big_num_to_signed_binary(N, &n_bytes, &n_len)) {
        return nullptr;
    }
    Bytes input;
    input.append(n_bytes, n_len);
    std::free(n_bytes);
    uint32_t g_len = static_cast<uint32_t>(BN_num_bytes(g));
    uint8_t g_bytes[16] = {};
    // BN_bn2bin does no bounds check, so a generator longer than the local array has to be turned
    // away first.
    if (g_len > sizeof(g_bytes)) {
        return nullptr;
    }
    BN_bn2bin(g, g_bytes);
    input.append(g_bytes, g_len);
    return input.ok ? hash_to_bn(input.data, input.length) : nullptr;
}

// Hashes A and then B, both padded. The order matters, as the server hashes them the same way
// round. Both values are public, so u is no secret.
BIGNUM *calculate_u(const BIGNUM *A, const BIGNUM *B)
{
    Bytes input;
    if (!input.append_padded(A) || !input.append_padded(B)) {
        return nullptr;
    }
    return hash_to_bn(input.data, input.length);
}

// Derives the private value x in two hashes: an inner one over the identity text, then an outer
// one over the padded salt and the 32-byte inner digest.
BIGNUM *calculate_x(const BIGNUM *salt, const char *pool_name, const char *username, const char *password)
{
    Bytes identity;
    // Pool name and username are joined with nothing between them, and a colon comes before the
    // password: "pool", "user" and "pw" are hashed as "pooluser:pw".
    identity.append(pool_name, std::strlen(pool_name));
    identity.append(username, std::strlen(username));
    identity.append(":", 1);
    identity.append(password, std::strlen(password));
    if (!identity.ok) {
        return nullptr;
    }
    uint8_t identity_hash[HASH_LEN];
    SHA256(identity.data, identity.length, identity_hash);
    Bytes input;
    // The salt has been through a BIGNUM, so its bytes are rebuilt here and not copied from the
    // hex. "0012AB" is hashed as 12 AB, but "00AB12" as 00 AB 12, because AB has its top bit set.
    if (!input.append_padded(salt)) {
        return nullptr;
    }
    input.append(identity_hash, HASH_LEN);
    OPENSSL_cleanse(identity_hash, sizeof(identity_hash));
    return input.ok ? hash_to_bn(input.data, input.length) : nullptr;
}

// Computes S = (B - k * g^x) ^ (a + u * x) mod N, the value the server reaches by its own route
// when the password matches. The chain stops at the first failing step, and the temporaries are
// cleared on every path because they would reveal x or a.
BIGNUM *calculate_S(const Cirrow_SRP_CommonState *common, const BIGNUM *a, const BIGNUM *B, const BIGNUM *x,
                    const BIGNUM *u)
{
    BN_CTX *ctx = BN_CTX_new();
    BIGNUM *gx = BN_new();
    BIGNUM *kgx = BN_new();
    BIGNUM *base = BN_new();
    BIGNUM *ux = BN_new();
    BIGNUM *exponent = BN_new();
    BIGNUM *S = BN_new();
    bool ok = ctx && gx && kgx && base && ux && exponent && S
              && BN_mod_exp(gx, common->g, x, common->N, ctx)
              && BN_mul(kgx, common->k, gx, ctx)
              && BN_sub(base, B, kgx)
              && aws_big_num_mod(base, base, common->N, ctx)
              && BN_mul(ux, u, x, ctx)
              && BN_add(exponent, a, ux)
              && BN_mod_exp(S, base, exponent, common->N, ctx)
              && aws_big_num_mod(S, S, common->N, ctx);
    BN_clear_free(gx);
    BN_clear_free(kgx);
    BN_clear_free(base);
    BN_clear_free(ux);
    BN_clear_free(exponent);
    BN_CTX_free(ctx);
    if (!ok) {
        BN_clear_free(S);
        return nullptr;
    }
    return S;
}

// Draws the private exponent a and reduces it modulo N. The generator is seeded first, and if that
// fails no exponent is made. The caller owns the result and should release it with BN_clear_free.
BIGNUM *generate_private_A(const BIGNUM *N)
{
    if (!ensure_rng()) {
        return nullptr;
    }
    BN_CTX *ctx = BN_CTX_new();
    BIGNUM *a = BN_new();
    bool ok = ctx && a && BN_rand(a, PRIVATE_VALUE_BYTES * 8, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY)
              && aws_big_num_mod(a, a, N, ctx);
    BN_CTX_free(ctx);
    if (!ok) {
        BN_clear_free(a);
        return nullptr;
    }
    return a;
}

// A = g^a mod N. With g = 2, a = 5 and N = 23 that is 32 mod 23, or 9. A is sent to the server, so
// a plain BN_free is enough for it.
BIGNUM *generate_public_A(const Cirrow_SRP_CommonState *common, const BIGNUM *a)
{
    BN_CTX *ctx = BN_CTX_new();
    BIGNUM *A = BN_new();
    bool ok = ctx && A && BN_mod_exp(A, common->g, a, common->N, ctx);
    BN_CTX_free(ctx);
    if (!ok) {
        BN_free(A);
        return nullptr;
    }
    return A;
}

// Parses the group constants and derives k from them. The zeroed allocation matters twice:
// BN_hex2bn creates a number only where the pointer is null, and the delete function can then
// release a half-built state.
Cirrow_SRP_CommonState *srp_common_state_new()
{
    auto *state = static_cast<Cirrow_SRP_CommonState *>(std::calloc(1, sizeof(Cirrow_SRP_CommonState)));
    if (state == nullptr) {
        return nullptr;
    }
    if (BN_hex2bn(&state->N, CIRROW_SRP_N_HEX) == 0 || BN_hex2bn(&state->g, CIRROW_SRP_G_HEX) == 0
        || (state->k = calculate_k(state->N, state->g)) == nullptr) {
        srp_common_state_delete(state);
        return nullptr;
    }
    return state;
}

void srp_common_state_delete(Cirrow_SRP_CommonState *state)
{
    if (state == nullptr) {
        return;
    }
    BN_free(state->N);
    BN_free(state->g);
    BN_free(state->k);
    std::free(state);
}

namespace {

// Takes ownership of a, even when it fails, so callers must not free it afterwards. A null a is
// accepted and leads to a null result, which lets callers pass the outcome of a generator or
// parser without checking it. Username and password are copied.
Cirrow_SRP_ClientState *client_state_with(const Cirrow_SRP_CommonState *common, const char *username,
                                          const char *password, BIGNUM *a, int32_t timestamp)
{
    auto *state = static_cast<Cirrow_SRP_ClientState *>(std::calloc(1, sizeof(Cirrow_SRP_ClientState)));
    if (state == nullptr) {
        BN_clear_free(a);
        return nullptr;
    }
    state->a = a;
    state->username = dup_text(username, std::strlen(username));
    state->password = dup_text(password, std::strlen(password));
    state->timestamp = timestamp;
    // generate_public_A comes last because it needs a non-null a.
    if (state->a == nullptr || state->username == nullptr || state->password == nullptr
        || (state->A = generate_public_A(common, state->a)) == nullptr) {
        srp_client_state_delete(state);
        return nullptr;
    }
    return state;
}

// The clock value is widened before the offset is added, so the sum is formed in 64 bits and
// narrowed to the 32-bit field afterwards.
int32_t current_timestamp()
{
    return static_cast<int32_t>(static_cast<int64_t>(cirrow_time_now()) + cirrow_get_global_time_offset());
}

}  // namespace

Cirrow_SRP_ClientState *srp_client_state_new(const Cirrow_SRP_CommonState *common, const char *username,
                                             const char *password)
{
    if (common == nullptr || username == nullptr || password == nullptr) {
        return nullptr;
    }
    return client_state_with(common, username, password, generate_private_A(common->N), current_timestamp());
}

// The temporary group state can be deleted at once because the client state holds no pointer to
// it; it was needed only to compute a and A.
Cirrow_SRP_ClientState *srp_client_state_new_common(const char *username, const char *password)
{
    Cirrow_SRP_CommonState *common = srp_common_state_new();
    if (common == nullptr) {
        return nullptr;
    }
    Cirrow_SRP_ClientState *state = srp_client_state_new(common, username, password);
    srp_common_state_delete(common);
    return state;
}

// With the exponent and timestamp supplied by the caller, A and the later signature are repeatable
// for the same challenge. Text that is not entirely hex gives a null exponent and so a null state.
Cirrow_SRP_ClientState *srp_client_state_new_predetermined(const Cirrow_SRP_CommonState *common,
                                                           const char *username, const char *password,
                                                           const char *a_hex, int32_t timestamp)
{
    if (common == nullptr || username == nullptr || password == nullptr || a_hex == nullptr) {
        return nullptr;
    }
    BIGNUM *a = bn_from_hex_len(a_hex, static_cast<uint32_t>(std::strlen(a_hex)));
    return client_state_with(common, username, password, a, timestamp);
}

// Clears the username, password and private exponent before freeing them; A is public. Accepts
// null and partly filled states.
void srp_client_state_delete(Cirrow_SRP_ClientState *state)
{
    if (state == nullptr) {
        return;
    }
    free_secret(state->username);
    free_secret(state->password);
    BN_clear_free(state->a);
    BN_free(state->A);
    std::free(state);
}

// Copies everything it needs, so params and its buffers may be released after the call. A key_len
// of zero or less is refused here, which is what makes the later cast to an unsigned length valid.
// An empty secret block is allowed, with or without a pointer.
Cirrow_SRP_ServerState *srp_server_state_new(const char *pool_name, const Cirrow_SRP_ChallengeParams *params)
{
    if (pool_name == nullptr || params == nullptr || params->B_hex == nullptr || params->salt_hex == nullptr
        || params->info == nullptr || params->key_len <= 0
        || (params->secret_block == nullptr && params->secret_block_len > 0)) {
        return nullptr;
    }
    auto *state = static_cast<Cirrow_SRP_ServerState *>(std::calloc(1, sizeof(Cirrow_SRP_ServerState)));
    if (state == nullptr) {
        return nullptr;
    }
    state->pool_name = dup_text(pool_name, std::strlen(pool_name));
    state->B = bn_from_hex_len(params->B_hex, params->B_hex_len);
    state->salt = bn_from_hex_len(params->salt_hex, params->salt_hex_len);
    state->info = dup_text(params->info, std::strlen(params->info));
    state->key_len = params->key_len;
    // The extra byte keeps an empty secret block from becoming malloc(0), whose null result would
    // look like an allocation failure below.
    state->secret_block = static_cast<uint8_t *>(std::malloc(params->secret_block_len + 1));
    if (state->secret_block != nullptr && params->secret_block_len > 0) {
        std::memcpy(state->secret_block, params->secret_block, params->secret_block_len);
    }
    state->secret_block_len = params->secret_block_len;
    if (state->pool_name == nullptr || state->B == nullptr || state->salt == nullptr || state->info == nullptr
        || state->secret_block == nullptr) {
        srp_server_state_delete(state);
        return nullptr;
    }
    return state;
}

void srp_server_state_delete(Cirrow_SRP_ServerState *state)
{
    if (state == nullptr) {
        return;
    }
    std::free(state->pool_name);
    BN_free(state->B);
    BN_free(state->salt);
    std::free(state->info);
    std::free(state->secret_block);
    std::free(state);
}

// Builds the part that both constructors share and refuses an empty username or password. client
// and server stay null until they are set, so this user is not ready to sign.
Cirrow_SRPAWS_User *srpaws_user_new_common(const char *username, const char *password)
{
    if (username == nullptr || password == nullptr || username[0] == '\0' || password[0] == '\0') {
        return nullptr;
    }
    auto *user = static_cast<Cirrow_SRPAWS_User *>(std::calloc(1, sizeof(Cirrow_SRPAWS_User)));
    if (user == nullptr) {
        return nullptr;
    }
    user->common = srp_common_state_new();
    if (user->common == nullptr) {
        std::free(user);
        return nullptr;
    }
    return user;
}

// Draws a fresh private exponent and takes the current time. The server's challenge is still
// missing and comes through cirrow_srpaws_user_set_challenge_params.
Cirrow_SRPAWS_User *cirrow_srpaws_user_new(const char *username, const char *password)
{
    Cirrow_SRPAWS_User *user = srpaws_user_new_common(username, password);
    if (user == nullptr) {
        return nullptr;
    }
    user->client = srp_client_state_new(user->common, username, password);
    if (user->client == nullptr) {
        cirrow_srpaws_user_delete(user);
        return nullptr;
    }
    return user;
}

Cirrow_SRPAWS_User *cirrow_srpaws_user_new_predetermined(const char *username, const char *password,
                                                         const char *a_hex, int32_t timestamp)
{
    if (a_hex == nullptr || a_hex[0] == '\0') {
        return nullptr;
    }
    Cirrow_SRPAWS_User *user = srpaws_user_new_common(username, password);
    if (user == nullptr) {
        return nullptr;
    }
    user->client = srp_client_state_new_predetermined(user->common, username, password, a_hex, timestamp);
    if (user->client == nullptr) {
        cirrow_srpaws_user_delete(user);
        return nullptr;
    }
    return user;
}

// Each of the three delete functions accepts null, so this also cleans up a user whose
// construction stopped halfway.
void cirrow_srpaws_user_delete(Cirrow_SRPAWS_User *user)
{
    if (user == nullptr) {
        return;
    }
    srp_common_state_delete(user->common);
    srp_client_state_delete(user->client);
    srp_server_state_delete(user->server);
    std::free(user);
}

// *text must be null or point to at least CIRROW_SRP_A_HEX_CAPACITY bytes. Hex that does not fit
// together with its NUL is not written at all, rather than cut short, since a truncated A would be
// a different number. There is no return value, so a caller passing null should test *text
// afterwards.
void cirrow_srpaws_user_public_A_hex(const Cirrow_SRPAWS_User *user, char **text)
{
    if (user == nullptr || user->client == nullptr || text == nullptr) {
        return;
    }
    char *hex = BN_bn2hex(user->client->A);
    if (hex == nullptr) {
        return;
    }
    size_t length = std::strlen(hex);
    if (*text == nullptr) {
        *text = dup_text(hex, length);
    } else if (length < CIRROW_SRP_A_HEX_CAPACITY) {
        std::memcpy(*text, hex, length + 1);
    }
    // BN_bn2hex allocates with OpenSSL's allocator, so its string needs OPENSSL_free. The caller
    // got a malloc copy, which plain free can release.
    OPENSSL_free(hex);
}

// Stores a challenge, replacing any earlier one. The new state is built before the old one is
// deleted, so a malformed challenge returns an error and leaves the previous one in force.
Cirrow_ResponseCode_t cirrow_srpaws_user_set_challenge_params(Cirrow_SRPAWS_User *user, const char *pool_name,
                                                              const Cirrow_SRP_ChallengeParams *params)
{
    if (user == nullptr || pool_name == nullptr || params == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Cirrow_SRP_ServerState *state = srp_server_state_new(pool_name, params);
    if (state == nullptr) {
        return CIRROW_AUTH_SRP_ERROR;
    }
    srp_server_state_delete(user->server);
    user->server = state;
    return CIRROW_SUCCESS;
}

// Replaces the name that goes into both x and the signed message, so call it before generating the
// signature. A does not depend on the username and stays valid if it was already sent.
Cirrow_ResponseCode_t cirrow_srpaws_user_update_username_for_srp(Cirrow_SRPAWS_User *user, const char *text,
                                                                 uint32_t length)
{
    if (user == nullptr || user->client == nullptr || text == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    char *copy = dup_text(text, length);
    if (copy == nullptr) {
        return CIRROW_AUTH_SRP_ERROR;
    }
    free_secret(user->client->username);
    user->client->username = copy;
    return CIRROW_SUCCESS;
}

// Formats the time stored in the client state, not the current time, so the string given to the
// server matches the one inside the signature however often this is called. *text must be null or
// have CIRROW_SRP_TIMESTAMP_CAPACITY bytes.
void cirrow_srpaws_user_get_timestamp_str(const Cirrow_SRPAWS_User *user, char **text)
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (user == nullptr || user->client == nullptr || text == nullptr) {
        return;
    }
    time_t when = static_cast<time_t>(user->client->timestamp);
    struct tm parts {};
    if (gmtime_r(&when, &parts) == nullptr) {
        return;
    }
    if (*text == nullptr) {
        *text = static_cast<char *>(std::malloc(CIRROW_SRP_TIMESTAMP_CAPACITY));
        if (*text == nullptr) {
            return;
        }
    }
    // The server signs the same text, so the layout must match exactly: English names whatever the
    // locale, no padding on the day, two digits for the time. Day 4 at hour 9 prints as "4" and
    // "09". tm_year counts from 1900, so 70 prints as 1970.
    std::snprintf(*text, CIRROW_SRP_TIMESTAMP_CAPACITY, "%s %s %d %.2d:%.2d:%.2d UTC %d", days[parts.tm_wday],
                  months[parts.tm_mon], parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  parts.tm_year + 1900);
}

// Derives the signing key: u from A and B, x from the identity, S from both, then HKDF with S as
// key material and u as salt. The caller must have checked that all three states are present. On
// success it returns 1 and the caller wipes and frees *out.
int generate_password_authentication_key(const Cirrow_SRPAWS_User *user, uint8_t **out, uint32_t *out_len)
{
    const Cirrow_SRP_CommonState *common = user->common;
    const Cirrow_SRP_ClientState *client = user->client;
    const Cirrow_SRP_ServerState *server = user->server;
    BN_CTX *ctx = BN_CTX_new();
    BIGNUM *b_mod_n = BN_new();
    BIGNUM *u = nullptr;
    BIGNUM *x = nullptr;
    BIGNUM *S = nullptr;
    uint8_t *s_bytes = nullptr;
    uint32_t s_len = 0;
    uint8_t *u_bytes = nullptr;
    uint32_t u_len = 0;
    int ok = 0;
    // RFC 5054 2.5.4: a client must abort when B % N or u is zero, or the
    // server could force a known session key.
    if (ctx != nullptr && b_mod_n != nullptr && aws_big_num_mod(b_mod_n, server->B, common->N, ctx)
        && !BN_is_zero(b_mod_n) && (u = calculate_u(client->A, server->B)) != nullptr && !BN_is_zero(u)
        && (x = calculate_x(server->salt, server->pool_name, client->username, client->password)) != nullptr
        && (S = calculate_S(common, client->a, server->B, x, u)) != nullptr
        && aws_signed_big_num_to_data(S, &s_bytes, &s_len) && aws_signed_big_num_to_data(u, &u_bytes, &u_len)) {
        *out = nullptr;
        ok = cirrow_hkdf(s_bytes, s_len, u_bytes, u_len, server->info, static_cast<uint32_t>(server->key_len),
                         out)
             == 0;
        if (ok) {
            *out_len = static_cast<uint32_t>(server->key_len);
        }
    }
    // Success and failure both end here, so each pointer is either null or owned. S and x are
    // wiped because either would let someone derive the key; u comes from public values and is
    // simply freed.
    if (s_bytes != nullptr) {
        OPENSSL_cleanse(s_bytes, s_len);
        std::free(s_bytes);
    }
    std::free(u_bytes);
    BN_clear_free(S);
    BN_clear_free(x);
    BN_free(u);
    BN_free(b_mod_n);
    BN_CTX_free(ctx);
    return ok;
}

// Signs pool name, username, secret block and timestamp, joined in that order without separators.
// The secret block is binary, so its stored length is used instead of strlen. out must hold
// CIRROW_SRP_SIGNATURE_LEN bytes.
int generate_user_authentication_signature(const Cirrow_SRPAWS_User *user, const uint8_t *key, uint32_t key_len,
                                           const char *timestamp, uint8_t *out)
{
    Bytes message;
    message.append(user->server->pool_name, std::strlen(user->server->pool_name));
    message.append(user->client->username, std::strlen(user->client->username));
    message.append(user->server->secret_block, user->server->secret_block_len);
    message.append(timestamp, std::strlen(timestamp));
    if (!message.ok) {
        return 0;
    }
    unsigned int out_len = 0;
    return HMAC(EVP_sha256(), key, static_cast<int>(key_len), message.data, message.length, out, &out_len)
               != nullptr
           && out_len == CIRROW_SRP_SIGNATURE_LEN;
}

// Needs a challenge to have been set; without one it returns CIRROW_AUTH_SRP_ERROR. *out is either
// null, and then allocated for the caller to free, or a buffer of at least
// CIRROW_SRP_SIGNATURE_LEN bytes.
Cirrow_ResponseCode_t cirrow_srpaws_user_generate_password_claim_signature(const Cirrow_SRPAWS_User *user,
                                                                           uint8_t **out, uint32_t *out_len)
{
    if (user == nullptr || out == nullptr || out_len == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (user->common == nullptr || user->client == nullptr || user->server == nullptr) {
        return CIRROW_AUTH_SRP_ERROR;
    }
    uint8_t *key = nullptr;
    uint32_t key_len = 0;
    if (!generate_password_authentication_key(user, &key, &key_len)) {
        return CIRROW_AUTH_SRP_ERROR;
    }
    char *timestamp = nullptr;
    cirrow_srpaws_user_get_timestamp_str(user, &timestamp);
    // The signature is made in a local array and copied out at the end, so a failure leaves the
    // caller's buffer and length untouched.
    uint8_t signature[CIRROW_SRP_SIGNATURE_LEN];
    int ok = timestamp != nullptr && generate_user_authentication_signature(user, key, key_len, timestamp, signature);
    // The key is wiped before the result is checked, so the error return below does not leave it
    // in memory.
    OPENSSL_cleanse(key, key_len);
    std::free(key);
    std::free(timestamp);
    if (!ok) {
        return CIRROW_AUTH_SRP_ERROR;
    }
    if (*out == nullptr) {
        *out = static_cast<uint8_t *>(std::malloc(CIRROW_SRP_SIGNATURE_LEN));
        if (*out == nullptr) {
            return CIRROW_AUTH_SRP_ERROR;
        }
    }
    std::memcpy(*out, signature, CIRROW_SRP_SIGNATURE_LEN);
    *out_len = CIRROW_SRP_SIGNATURE_LEN;
    return CIRROW_SUCCESS;
}
