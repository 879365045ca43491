#ifndef CIRROW_CORE_SRP_H
#define CIRROW_CORE_SRP_H

// Client side of the user pool's SRP-6a sign-in: A, the password
// authentication key and the claim signature, over the 3072-bit group.

#include "core/response_code.h"

#include <openssl/bn.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A < N, so its upper-case hex text never exceeds 768 digits.
#define CIRROW_SRP_A_HEX_CAPACITY 769u
#define CIRROW_SRP_TIMESTAMP_CAPACITY 32u
#define CIRROW_SRP_SIGNATURE_LEN 32u

extern const char *const CIRROW_SRP_N_HEX;
extern const char *const CIRROW_SRP_G_HEX;

typedef struct Cirrow_SRP_CommonState {
    BIGNUM *N;
    BIGNUM *g;
    BIGNUM *k;
} Cirrow_SRP_CommonState;

typedef struct Cirrow_SRP_ClientState {
    char *username;
    char *password;
    BIGNUM *a;
    BIGNUM *A;
    int32_t timestamp;
} Cirrow_SRP_ClientState;

typedef struct Cirrow_SRP_ServerState {
    char *pool_name;
    BIGNUM *B;
    BIGNUM *salt;
    char *info;
    int32_t key_len;
    uint8_t *secret_block;
    uint32_t secret_block_len;
} Cirrow_SRP_ServerState;

typedef struct Cirrow_SRPAWS_User {
    Cirrow_SRP_CommonState *common;
    Cirrow_SRP_ClientState *client;
    Cirrow_SRP_ServerState *server;
} Cirrow_SRPAWS_User;

typedef struct Cirrow_SRP_ChallengeParams {
    const char *B_hex;
    uint32_t B_hex_len;
    const char *salt_hex;
    uint32_t salt_hex_len;
    const char *info;
    int32_t key_len;
    const uint8_t *secret_block;
    uint32_t secret_block_len;
} Cirrow_SRP_ChallengeParams;

Cirrow_SRPAWS_User *cirrow_srpaws_user_new(const char *username, const char *password);
Cirrow_SRPAWS_User *cirrow_srpaws_user_new_predetermined(const char *username, const char *password,
                                                         const char *a_hex, int32_t timestamp);
void cirrow_srpaws_user_delete(Cirrow_SRPAWS_User *user);
// A given buffer must hold CIRROW_SRP_A_HEX_CAPACITY bytes; with a null one
// a buffer is allocated (free() it).
void cirrow_srpaws_user_public_A_hex(const Cirrow_SRPAWS_User *user, char **text);
Cirrow_ResponseCode_t cirrow_srpaws_user_set_challenge_params(Cirrow_SRPAWS_User *user, const char *pool_name,
                                                              const Cirrow_SRP_ChallengeParams *params);
Cirrow_ResponseCode_t cirrow_srpaws_user_update_username_for_srp(Cirrow_SRPAWS_User *user, const char *text,
                                                                 uint32_t length);
// A given buffer must hold CIRROW_SRP_TIMESTAMP_CAPACITY bytes.
void cirrow_srpaws_user_get_timestamp_str(const Cirrow_SRPAWS_User *user, char **text);
// Writes CIRROW_SRP_SIGNATURE_LEN bytes into *out (allocated when null);
// CIRROW_AUTH_SRP_ERROR when a state is missing or the server's values are unsafe.
Cirrow_ResponseCode_t cirrow_srpaws_user_generate_password_claim_signature(const Cirrow_SRPAWS_User *user,
                                                                           uint8_t **out, uint32_t *out_len);

// HKDF-SHA256 (RFC 5869); *out is allocated when null. 0 on success, 1 on failure.
int cirrow_hkdf(const uint8_t *ikm, uint32_t ikm_len, const uint8_t *salt, uint32_t salt_len, const char *info,
                uint32_t out_len, uint8_t **out);
int cirrow_generate_entropy(uint8_t *buffer, uint32_t length);

// Inner steps, exported for fixed-vector tests. Results: 1 success, 0 failure
// unless stated.
int extract_prk(const uint8_t *ikm, uint32_t ikm_len, const uint8_t *salt, uint32_t salt_len, uint8_t *prk);
int calculate_t(const uint8_t *prk, const uint8_t *previous, uint32_t previous_len, const char *info,
                uint8_t counter, uint8_t *block);
int expand(const uint8_t *prk, const char *info, uint32_t out_len, uint8_t *out);
int aws_big_num_mod(BIGNUM *result, const BIGNUM *a, const BIGNUM *m, BN_CTX *ctx);
// Sign-prefixed form: *out allocated (free()), *out_len set.
int big_num_to_signed_binary(const BIGNUM *value, uint8_t **out, uint32_t *out_len);
// Padded form: *out allocated (free()), *out_len set.
int aws_signed_big_num_to_data(const BIGNUM *value, uint8_t **out, uint32_t *out_len);
BIGNUM *calculate_k(const BIGNUM *N, const BIGNUM *g);
BIGNUM *calculate_u(const BIGNUM *A, const BIGNUM *B);
BIGNUM *calculate_x(const BIGNUM *salt, const char *pool_name, const char *username, const char *password);
BIGNUM *calculate_S(const Cirrow_SRP_CommonState *common, const BIGNUM *a, const BIGNUM *B, const BIGNUM *x,
                    const BIGNUM *u);
BIGNUM *generate_private_A(const BIGNUM *N);
BIGNUM *generate_public_A(const Cirrow_SRP_CommonState *common, const BIGNUM *a);
// The 16-byte (key length) key into *out (allocated); 1 on success.
int generate_password_authentication_key(const Cirrow_SRPAWS_User *user, uint8_t **out, uint32_t *out_len);
int generate_user_authentication_signature(const Cirrow_SRPAWS_User *user, const uint8_t *key, uint32_t key_len,
                                           const char *timestamp, uint8_t *out);

Cirrow_SRP_CommonState *srp_common_state_new(void);
void srp_common_state_delete(Cirrow_SRP_CommonState *state);
Cirrow_SRP_ClientState *srp_client_state_new(const Cirrow_SRP_CommonState *common, const char *username,
                                             const char *password);
Cirrow_SRP_ClientState *srp_client_state_new_common(const char *username, const char *password);
Cirrow_SRP_ClientState *srp_client_state_new_predetermined(const Cirrow_SRP_CommonState *common,
                                                           const char *username, const char *password,
                                                           const char *a_hex, int32_t timestamp);
void srp_client_state_delete(Cirrow_SRP_ClientState *state);
Cirrow_SRP_ServerState *srp_server_state_new(const char *pool_name, const Cirrow_SRP_ChallengeParams *params);
void srp_server_state_delete(Cirrow_SRP_ServerState *state);
Cirrow_SRPAWS_User *srpaws_user_new_common(const char *username, const char *password);

#ifdef __cplusplus
}
#endif

#endif
