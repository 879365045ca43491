// The authentication client against a loopback fake of the cloud service:
// its device API and a Cognito user pool and identity pool, the user pool
// running the server side of SRP so that a wrong claim signature is refused.

#include "core/auth.h"
#include "core/cognito.h"
#include "core/http_date.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/platform/time_source.h"
#include "core/srp.h"

#include "fake_https_server.h"
#include "peer_support.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <atomic>
#include <sys/time.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using cirrow_test::FakeHttpsServer;
using cirrow_test::HttpRequest;
using cirrow_test::HttpResponse;

namespace {

const char API_HOST[] = "api.cirrow.test";
const char POOL_ID[] = "eu-west-2_AbCdEf123";
// The part of POOL_ID after the underscore. Both SRP hashes below use this short form, so the two
// constants must change together.
const char POOL_NAME[] = "AbCdEf123";
const char CLIENT_ID[] = "client0123456789";
const char CLIENT_SECRET[] = "client-secret-value";
const char USER[] = "device-user";
const char PASSWORD[] = "Pa55word!";
// Differs from USER on purpose of the protocol: the challenge hands this name to the client, which
// must use it in place of the sign-in name, or its claim signature will not match.
const char USER_ID_FOR_SRP[] = "0f1e2d3c-uid";
const char IDENTITY_ID[] = "eu-west-2:ident-0001";

// A plain text search for "key":"value", enough for bodies without spaces around the colon or
// escaped quotes in the value. A missing key gives an empty string, which the callers then compare
// as a mismatch.
std::string json_string(const std::string &body, const std::string &key)
{
    std::string marker = "\"" + key + "\":\"";
    size_t at = body.find(marker);
    if (at == std::string::npos) return std::string();
    at += marker.size();
    return body.substr(at, body.find('"', at) - at);
}

std::string base64(const unsigned char *bytes, size_t length)
{
    // EVP_EncodeBlock also writes a NUL, hence the extra byte that the resize cuts off again. For
    // 32 bytes the buffer is 4 * 11 + 1 = 45 and the result has 44 characters.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]), bytes, int(length));
    out.resize(size_t(n));
    return out;
}

// Uses the client's own encoder, so both sides hash numbers in the same byte form. A wrong
// encoding there would therefore go unnoticed by the signature comparison.
std::vector<unsigned char> padded(const BIGNUM *value)
{
    uint8_t *bytes = nullptr;
    uint32_t len = 0;
    aws_signed_big_num_to_data(value, &bytes, &len);
    std::vector<unsigned char> out(bytes, bytes + len);
    std::free(bytes);
    return out;
}

// Reads the SHA-256 digest as a big-endian number; the caller frees it.
BIGNUM *hash_bn(const std::vector<unsigned char> &data)
{
    unsigned char digest[32];
    SHA256(data.data(), data.size(), digest);
    return BN_bin2bn(digest, 32, nullptr);
}

// The first vector is taken by value, so the caller's copy is not extended.
std::vector<unsigned char> concat(std::vector<unsigned char> a, const std::vector<unsigned char> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The user pool's half of SRP-6a for one user.
struct SrpServer {
    // N and g start null so that BN_hex2bn allocates them; the others are allocated here or in the
    // constructor, and the destructor frees them all.
    BN_CTX *ctx = BN_CTX_new();
    BIGNUM *N = nullptr, *g = nullptr, *k = nullptr, *v = BN_new(), *b = BN_new(), *B = BN_new(), *salt = BN_new();
    std::vector<unsigned char> secret_block = std::vector<unsigned char>(48);

    // Derives the verifier v = g^x mod N once. Here x is the hash of the salt followed by the hash
    // of pool name, user id, a colon and the password; a change to this order must be made in
    // expected_signature's peer, the client's calculate_x, as well.
    SrpServer()
    {
        BN_hex2bn(&N, CIRROW_SRP_N_HEX);
        BN_hex2bn(&g, "02");
        k = calculate_k(N, g);
        // The top bit is forced to one, so the salt is always 16 bytes and its hex text always 32
        // digits.
        BN_rand(salt, 128, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
        RAND_bytes(secret_block.data(), int(secret_block.size()));
        std::string identity = std::string(POOL_NAME) + USER_ID_FOR_SRP + ":" + PASSWORD;
        unsigned char identity_hash[32];
        SHA256(reinterpret_cast<const unsigned char *>(identity.data()), identity.size(), identity_hash);
        BIGNUM *x = hash_bn(concat(padded(salt), std::vector<unsigned char>(identity_hash, identity_hash + 32)));
        BN_mod_exp(v, g, x, N, ctx);
        BN_free(x);
    }
    ~SrpServer()
    {
        for (BIGNUM *n : {N, g, k, v, b, B, salt}) BN_free(n);
        BN_CTX_free(ctx);
    }
    // Picks a new b and sets B = k*v + g^b mod N. Both stay in the object because
    // expected_signature needs the same pair, so each InitiateAuth answer replaces what the next
    // claim is checked against.
    std::string start()
    {
        BN_rand(b, 256, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
        BIGNUM *kv = BN_new(), *gb = BN_new();
        BN_mod_mul(kv, k, v, N, ctx);
        BN_mod_exp(gb, g, b, N, ctx);
        BN_mod_add(B, kv, gb, N, ctx);
        BN_free(kv);
        BN_free(gb);
        char *hex = BN_bn2hex(B);
        std::string out = hex;
        // The text comes from OpenSSL's allocator, so it is copied first and released with
        // OPENSSL_free.
        OPENSSL_free(hex);
        return out;
    }
    std::string salt_hex() const
    {
        char *hex = BN_bn2hex(salt);
        std::string out = hex;
        OPENSSL_free(hex);
        return out;
    }
    // The signature the client must have sent for A and the timestamp.
    std::string expected_signature(const std::string &a_hex, const std::string &timestamp)
    {
        BIGNUM *A = nullptr;
        BN_hex2bn(&A, a_hex.c_str());
        // u binds both public values: it is the hash of padded A followed by padded B, in that
        // order.
        BIGNUM *u = hash_bn(concat(padded(A), padded(B)));
        BIGNUM *vu = BN_new(), *base = BN_new(), *S = BN_new();
        // Computes S = (A * v^u)^b mod N. The client reaches the same S from its own a and the
        // password, so the two agree only when the password behind v is the one the client used.
        BN_mod_exp(vu, v, u, N, ctx);
        BN_mod_mul(base, A, vu, N, ctx);
        BN_mod_exp(S, base, b, N, ctx);
        auto s_bytes = padded(S), u_bytes = padded(u);
        uint8_t *key = nullptr;
        // S is the keying material and u the salt; the info text and the 16-byte length must equal
        // the client's. The null key makes cirrow_hkdf allocate, which is why std::free follows.
        cirrow_hkdf(s_bytes.data(), uint32_t(s_bytes.size()), u_bytes.data(), uint32_t(u_bytes.size()),
                    "Caldera Derived Key", 16, &key);
        // The secret block goes in as its raw 48 bytes, not as the Base64 text sent in the
        // challenge. Building the string from iterators keeps any zero bytes in it.
        std::string message = std::string(POOL_NAME) + USER_ID_FOR_SRP +
                              std::string(secret_block.begin(), secret_block.end()) + timestamp;
        unsigned char mac[32];
        unsigned int mac_len = 0;
        HMAC(EVP_sha256(), key, 16, reinterpret_cast<const unsigned char *>(message.data()), message.size(), mac,
             &mac_len);
        std::free(key);
        for (BIGNUM *n : {A, u, vu, base, S}) BN_free(n);
        return base64(mac, 32);
    }
};

// One call of the client's status callback, kept for the tests to compare.
struct Status {
    int32_t code;
    int32_t state;
};

// The wall clock plus a skip that the pump adds while the client waits out a
// back-off pause, so the pauses pass at once while transport time-outs keep
// their real length.
std::atomic<int64_t> g_skip_ms{0};
int skipping_clock(struct timeval *now, void *)
{
    gettimeofday(now, nullptr);
    // Adding in whole microseconds carries past the second correctly: 10 s and 900000 us with a
    // skip of 250 ms becomes 11 s and 150000 us.
    int64_t us = int64_t(now->tv_sec) * 1000000 + now->tv_usec + g_skip_ms.load() * 1000;
    now->tv_sec = time_t(us / 1000000);
    now->tv_usec = suseconds_t(us % 1000000);
    return 0;
}

// Runs one client against one loopback server that plays all three hosts. The tests change the
// canned answers, start a flow with provision or sign_in_stored, drive it with pump, and then
// compare the reported statuses, the saved thing names and the order of requests. The handler
// fills a_hex, new_password and the two ok flags from what the client sent.
class Auth : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        // One certificate names all three hosts, since every one of them is redirected to the same
        // server.
        cert = new std::string(pki->issue("cloud", std::string("DNS:") + API_HOST + ",DNS:" + CIRROW_COGNITO_IDP_HOST +
                                                      ",DNS:" + CIRROW_COGNITO_IDENTITY_HOST));
    }
    static void TearDownTestSuite()
    {
        delete cert;
        delete pki;
    }

    void SetUp() override
    {
        // The server calls this handler for its requests, and the lock keeps two answers from
        // using srp and a_hex at once.
        server = std::make_unique<FakeHttpsServer>(*cert, pki->keyPath(), [this](const HttpRequest &r) {
            std::lock_guard<std::mutex> lock(mutex);
            return answer(r);
        });
        cirrow_set_root_certificates_override(pki->caPem().c_str());
        // The overrides need the server's port, so the server has to exist before this loop.
        for (const char *host : {API_HOST, CIRROW_COGNITO_IDP_HOST, CIRROW_COGNITO_IDENTITY_HOST}) {
            ASSERT_EQ(cirrow_set_endpoint_override(host, "127.0.0.1", uint16_t(server->port())), 0);
        }
        // Six fields split by semicolons: user pool, identity pool, client id, client secret, a
        // prefix and the API host.
        std::string app_text = std::string(POOL_ID) + ";eu-west-2:pool-guid;" + CLIENT_ID + ";" + CLIENT_SECRET +
                               ";prefix-ats;" + API_HOST;
        ASSERT_EQ(cirrow_parse_app_client_data(&app, app_text.data(), uint32_t(app_text.size())), CIRROW_SUCCESS);
        std::memset(&props, 0, sizeof(props));
        std::strcpy(props.manufacturer, "Tirnel");
        std::strcpy(props.model, "CX-1");
        std::strcpy(props.serial_number, "SN0001");
        std::strcpy(props.fingerprint, "ZmluZ2VycHJpbnQ=");
        std::strcpy(props.firmware_version, "2.4.1");
        auth = std::make_unique<Cirrow_Auth>();
        ASSERT_EQ(cirrow_auth_init(auth.get(), &props), CIRROW_SUCCESS);
        // The callbacks are plain function pointers, so the lambdas capture nothing and get the
        // fixture back through the user data.
        auth->status_callback = [](int32_t code, int32_t state, void *user) {
            static_cast<Auth *>(user)->statuses.push_back({code, state});
        };
        auth->status_user_data = this;
        auth->provisioned_callback = [](void *user) { ++static_cast<Auth *>(user)->provisioned; };
        auth->provisioned_user_data = this;
        auth->new_credentials_callback = [](const Cirrow_StoredCredentials *c, void *user) -> int32_t {
            auto *self = static_cast<Auth *>(user);
            // Copies the name by its length, so the record does not depend on the credentials
            // after the callback returns.
            self->saved.emplace_back(c->thing_name, c->thing_name_len);
            return self->refuse_credentials;
        };
        auth->new_credentials_user_data = this;
        ASSERT_EQ(cirrow_auth_set_app_client_data(auth.get(), &app), CIRROW_SUCCESS);
    }

    // The client goes first, while its server still exists. The overrides, the time source and the
    // offset are process-wide, so they are put back for the next test. Resetting the server here
    // also ends it before member destruction, which would destroy the later-declared srp ahead of
    // it.
    void TearDown() override
    {
        cirrow_auth_destroy(auth.get());
        cirrow_set_time_source(nullptr, nullptr);
        cirrow_clear_endpoint_overrides();
        cirrow_set_root_certificates_override(nullptr);
        server.reset();
        cirrow_set_global_time_offset(0);
    }

    // Pumps until the flow rests (a status arrives or the state is `until`), bounded.
    void pump(int32_t until = -1, int max_passes = 200000)
    {
        // Ten seconds of steady time and max_passes both bound the loop, so a stuck flow ends in a
        // failed expectation instead of a hang. The steady clock is not moved by the skipped time.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Only statuses that arrive during this call stop it; earlier ones are counted out.
        size_t before = statuses.size();
        for (int i = 0; i < max_passes && std::chrono::steady_clock::now() < end; ++i) {
            // Each pass during a back-off moves g_skip_ms on by 250 ms. This shortens the pause
            // only in a test that has installed skipping_clock.
            if (auth->cognito_retry_due) {
                g_skip_ms += 250;
            }
            cirrow_auth_yield(auth.get());
            if (statuses.size() > before || cirrow_auth_get_state(auth.get()) == until) break;
        }
    }

    // Turns the request log into short names. Cognito calls are told apart by their target header,
    // so AWSCognitoIdentityService.GetId becomes GetId; the others become method and path with the
    // query cut off.
    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        for (const auto &r : server->requests()) {
            std::string target = r.header("x-amz-target");
            out.push_back(target.empty() ? r.method + " " + r.target.substr(0, r.target.find('?'))
                                         : target.substr(target.find('.') + 1));
        }
        return out;
    }

    // Picks an answer from the target header, then from method and path. It runs with the
    // fixture's mutex held.
    HttpResponse answer(const HttpRequest &r)
    {
        std::string target = r.header("x-amz-target");
        if (target == "AWSCognitoIdentityProviderService.InitiateAuth") {
            std::string user = json_string(r.body, "USERNAME");
            unsigned char mac[32];
            unsigned int mac_len = 0;
            // The secret hash is an HMAC-SHA256 over user name and client id, keyed with the
            // client secret. It is checked before the canned answer is looked at, so the flag is
            // also set when the sign-in is to be refused.
            std::string message = user + CLIENT_ID;
            HMAC(EVP_sha256(), CLIENT_SECRET, int(std::strlen(CLIENT_SECRET)),
                 reinterpret_cast<const unsigned char *>(message.data()), message.size(), mac, &mac_len);
            secret_hash_ok = json_string(r.body, "SECRET_HASH") == base64(mac, 32);
            // A status of 0 means that no canned answer is set and the real SRP exchange runs.
            if (initiate_answer.status != 0) return initiate_answer;
            // A arrives only in this request, so it is kept for checking the claim in the next
            // one.
            a_hex = json_string(r.body, "SRP_A");
            std::string b_hex = srp.start();
            return {200,
                    "{\"ChallengeName\":\"PASSWORD_VERIFIER\",\"ChallengeParameters\":{\"SALT\":\"" + srp.salt_hex() +
                        "\",\"SECRET_BLOCK\":\"" + base64(srp.secret_block.data(), srp.secret_block.size()) +
                        "\",\"SRP_B\":\"" + b_hex + "\",\"USERNAME\":\"" + USER + "\",\"USER_ID_FOR_SRP\":\"" +
                        USER_ID_FOR_SRP + "\"},\"Session\":\"sess-1\"}",
                    {}};
        }
        if (target == "AWSCognitoIdentityProviderService.RespondToAuthChallenge") {
            // This reply carries the new password and no claim signature, so it must be handled
            // before the signature check.
            if (json_string(r.body, "ChallengeName") == "NEW_PASSWORD_REQUIRED") {
                new_password = json_string(r.body, "NEW_PASSWORD");
                return authenticated();
            }
            // The signature covers the timestamp text exactly as the client sent it, so the server
            // needs no clock of its own.
            std::string expected = srp.expected_signature(a_hex, json_string(r.body, "TIMESTAMP"));
            if (json_string(r.body, "PASSWORD_CLAIM_SIGNATURE") != expected || json_string(r.body, "Session") != "sess-1") {
                return {400, "{\"__type\":\"NotAuthorizedException\",\"message\":\"Incorrect username or password.\"}", {}};
            }
            if (require_new_password) {
                // Cleared on use, so the extra challenge is given once.
                require_new_password = false;
                return {200, "{\"ChallengeName\":\"NEW_PASSWORD_REQUIRED\",\"ChallengeParameters\":{\"userAttributes\":\"{}\"},"
                             "\"Session\":\"sess-2\"}", {}};
            }
            return authenticated();
        }
        if (target == "AWSCognitoIdentityService.GetId") {
            // The identity pool expects the login under the user pool's provider name, with the ID
            // token that authenticated() issued as its value.
            logins_ok = r.body.find("\"cognito-idp.eu-west-2.amazonaws.com/eu-west-2_AbCdEf123\":\"id-token-1\"") !=
                        std::string::npos;
            return {200, std::string("{\"IdentityId\":\"") + IDENTITY_ID + "\"}", {}};
        }
        if (target == "AWSCognitoIdentityService.GetCredentialsForIdentity") {
            // The expiry has a fraction, so the client must accept a non-integer number; the first
            // test expects 1800003600.
            return {200, std::string("{\"IdentityId\":\"") + IDENTITY_ID +
                             "\",\"Credentials\":{\"AccessKeyId\":\"AKIDEXAMPLE\",\"SecretKey\":\"secret/key\","
                             "\"SessionToken\":\"session-token\",\"Expiration\":1800003600.5}}", {}};
        }
        if (r.target == "/devices/validate_connection_string") return validation_answer;
        if (r.method == "POST" && r.target == "/devices") return registration_answer;
        if (r.method == "PUT" && r.target == "/devices") return {204, "", {}};
        // A prefix match, because this request may carry a query after the path.
        if (r.target.rfind("/devices/check_fingerprint", 0) == 0) return fingerprint_answer;
        // An unplanned request gets a 404 and still shows up in paths().
        return {404, "{}", {}};
    }

    HttpResponse authenticated()
    {
        return {200, "{\"AuthenticationResult\":{\"AccessToken\":\"access-1\",\"ExpiresIn\":3600,\"IdToken\":\"id-token-1\","
                     "\"RefreshToken\":\"refresh-1\",\"TokenType\":\"Bearer\"},\"ChallengeParameters\":{}}", {}};
    }

    // The text is kept in a member so that anything pointing into it stays valid after this helper
    // returns. A failed ASSERT leaves only the helper, and the test goes on.
    void provision(const std::string &text)
    {
        provisioning_text = text;
        Cirrow_ProvisioningParams p{};
        ASSERT_EQ(cirrow_http_api_parse_provisioning_string(&p, provisioning_text.data(),
                                                            uint32_t(provisioning_text.size())),
                  CIRROW_SUCCESS);
        ASSERT_EQ(cirrow_auth_begin_provisioning(auth.get(), &p), CIRROW_SUCCESS);
    }

    void sign_in_stored(const std::string &thing)
    {
        // Fields split by semicolons: user, password, pool id, an empty one and the thing name,
        // which may be empty too.
        stored_text = std::string(USER) + ";" + PASSWORD + ";" + POOL_ID + ";;" + thing;
        Cirrow_StoredCredentials view{};
        ASSERT_EQ(cirrow_parse_stored_credentials(&view, stored_text.data(), uint32_t(stored_text.size())),
                  CIRROW_SUCCESS);
        ASSERT_EQ(cirrow_auth_set_stored_credentials(auth.get(), &view), CIRROW_SUCCESS);
    }

    static peers::TestPki *pki;
    static std::string *cert;
    std::mutex mutex;
    std::unique_ptr<FakeHttpsServer> server;
    SrpServer srp;
    std::string a_hex;
    Cirrow_AppClientData app{};
    Cirrow_DeviceProperties props{};
    std::unique_ptr<Cirrow_Auth> auth;
    std::vector<Status> statuses;
    std::vector<std::string> saved;
    std::string provisioning_text;
    std::string stored_text;
    std::string new_password;
    int provisioned = 0;
    int32_t refuse_credentials = 0;
    bool secret_hash_ok = false;
    bool logins_ok = false;
    bool require_new_password = false;
    // The default answers let a whole flow succeed; a test overrides just the step it wants to
    // fail.
    HttpResponse initiate_answer{0, "", {}};
    HttpResponse validation_answer{200, "{}", {}};
    HttpResponse registration_answer{201, "{\"thing_name\":\"thing-xyz\"}", {}};
    HttpResponse fingerprint_answer{200, "{}", {}};
};

peers::TestPki *Auth::pki = nullptr;
std::string *Auth::cert = nullptr;

// Seven parts split by dots: three token parts, user, password, pool id and host. The host has
// dots itself, which is why it stands last.
const std::string PROVISIONING = std::string("tok1.tok2.tok3.") + USER + "." + PASSWORD + "." + POOL_ID + "." + API_HOST;

}  // namespace

TEST_F(Auth, ProvisioningWalksToRegisteredAndReportsOnce)
{
    provision(PROVISIONING);
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_VALIDATING);
    pump();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].code, 0);
    EXPECT_EQ(statuses[0].state, CIRROW_AUTH_STATE_REGISTERED);
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_REGISTERED);
    // The full order matters: the connection string is checked before any sign-in, and the device
    // is registered only after the AWS credentials have arrived.
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /devices/validate_connection_string", "InitiateAuth",
                                                 "RespondToAuthChallenge", "GetId", "GetCredentialsForIdentity",
                                                 "POST /devices"}));
    EXPECT_TRUE(secret_hash_ok);
    EXPECT_TRUE(logins_ok);
    // A 32-byte HMAC is 44 characters in Base64.
    EXPECT_EQ(std::strlen(auth->secret_hash), 44u);
    EXPECT_EQ(provisioned, 1);
    EXPECT_EQ(saved, std::vector<std::string>{"thing-xyz"});
    EXPECT_STREQ(auth->credentials.thing_name, "thing-xyz");
    EXPECT_STREQ(auth->session.identity_id, IDENTITY_ID);
    EXPECT_STREQ(auth->session.access_key_id, "AKIDEXAMPLE");
    EXPECT_STREQ(auth->session.secret_access_key, "secret/key");
    EXPECT_STREQ(auth->session.session_token, "session-token");
    EXPECT_STREQ(auth->session.region, "eu-west-2");
    EXPECT_EQ(auth->session.credentials_expiration, 1800003600);

    auto requests = server->requests();
    EXPECT_EQ(json_string(requests[0].body, "connection_string"),
              std::string("tok1.tok2.tok3.") + USER + ".plonku." + POOL_ID);  // the password never leaves
    // Index 5 is the registration request in the order checked above.
    EXPECT_EQ(requests[5].body.find(PASSWORD), std::string::npos);
    EXPECT_NE(requests[5].body.find("\"device_token\":\"tok1.tok2.tok3\""), std::string::npos);

    // Credentials expire with the service's clock.
    cirrow_set_global_time_offset(0);
    EXPECT_EQ(cirrow_auth_id_token_valid(auth.get()), 1);
    // Read while the offset is 0, so that the offsets below place the clock at exact times: first
    // one second past the expiry, then 100 seconds before it.
    int64_t now = int64_t(cirrow_time_now());
    cirrow_set_global_time_offset(1800003601 - now);
    EXPECT_EQ(cirrow_auth_access_key_valid(auth.get()), 0);
    cirrow_set_global_time_offset(1800003500 - now);
    EXPECT_EQ(cirrow_auth_access_key_valid(auth.get()), 1);
    pump(-1, 50);
    EXPECT_EQ(statuses.size(), 1u);  // nothing more happens once registered
}

// A second provisioning of a registered device repeats only the validation and the registration;
// the session from the first sign-in is used again.
TEST_F(Auth, ProvisioningASignedInDeviceRevalidatesAndRegistersAgain)
{
    provision(PROVISIONING);
    pump();
    ASSERT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_REGISTERED);
    registration_answer = {201, "{\"thing_name\":\"thing-new\"}", {}};
    std::string other_host = std::string("t4.t5.t6.") + USER + "." + PASSWORD + "." + POOL_ID + ".elsewhere.test";
    Cirrow_ProvisioningParams p{};
    ASSERT_EQ(cirrow_http_api_parse_provisioning_string(&p, other_host.data(), uint32_t(other_host.size())),
              CIRROW_SUCCESS);
    // A different API host is refused even for a registered device, and without a request, as
    // index 6 below is already the next validation.
    EXPECT_EQ(cirrow_auth_begin_provisioning(auth.get(), &p), CIRROW_AUTH_POOL_OR_HOST_MISMATCH);
    provision(std::string("t4.t5.t6.") + USER + "." + PASSWORD + "." + POOL_ID + "." + API_HOST);
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_REVALIDATING);
    pump();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[1].code, 0);
    EXPECT_EQ(statuses[1].state, CIRROW_AUTH_STATE_REGISTERED);
    auto all = paths();
    // Six requests from the first flow plus two; a new sign-in would add more.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[6], "POST /devices/validate_connection_string");
    EXPECT_EQ(all[7], "POST /devices");
    EXPECT_NE(server->requests()[7].body.find("\"device_token\":\"t4.t5.t6\""), std::string::npos);
    EXPECT_EQ(saved, (std::vector<std::string>{"thing-xyz", "thing-new"}));
    EXPECT_EQ(provisioned, 2);
}

// A device with a thing name checks its fingerprint and then updates itself with PUT instead of
// registering with POST, so no provisioned callback comes.
TEST_F(Auth, StoredCredentialsSignInAndUpdateTheDevice)
{
    sign_in_stored("thing-xyz");
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
    // The stored text names no host, so this one comes from the app client data.
    EXPECT_STREQ(cirrow_auth_get_cirrow_api_host(auth.get()), API_HOST);
    pump();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].code, 0);
    EXPECT_EQ(statuses[0].state, CIRROW_AUTH_STATE_REGISTERED);
    EXPECT_EQ(paths(), (std::vector<std::string>{"InitiateAuth", "RespondToAuthChallenge", "GetId",
                                                 "GET /devices/check_fingerprint", "GetCredentialsForIdentity",
                                                 "PUT /devices"}));
    EXPECT_EQ(provisioned, 0);
    // An empty host counts as a match.
    EXPECT_EQ(cirrow_auth_match_cirrow_api_host(auth.get(), "", 0), 1);
}

TEST_F(Auth, NewPasswordRequiredSendsAGeneratedPassword)
{
    require_new_password = true;
    sign_in_stored("");
    // No status is due here, so the wait has to end on the state.
    pump(CIRROW_AUTH_STATE_SIGNED_IN);
    EXPECT_TRUE(statuses.empty());  // signed in without a thing name: nothing to report
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_SIGNED_IN);
    EXPECT_EQ(new_password.size(), 32u);
    // The password sent to the pool must also replace the one held by the client, or the next
    // sign-in would use the old one.
    EXPECT_EQ(std::string(auth->credentials.password), new_password);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(Auth, RejectedConnectionStringReturnsToReady)
{
    validation_answer = {422, "{\"message\":\"invalid\"}", {}};
    provision(PROVISIONING);
    pump();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].code, CIRROW_AUTH_CONNECTION_STRING_REJECTED);
    // The status names the state in which the step failed, while the client itself is already back
    // at ready with its credentials cleared.
    EXPECT_EQ(statuses[0].state, CIRROW_AUTH_STATE_VALIDATING);
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_READY);
    EXPECT_EQ(auth->has_credentials, 0);
    EXPECT_EQ(auth->credentials.username[0], '\0');
}

TEST_F(Auth, RefusedInputs)
{
    // Only the pool differs from the app client data, and the refusal comes before any request is
    // sent.
    std::string other = std::string("t1.t2.t3.") + USER + "." + PASSWORD + ".eu-west-2_Other." + API_HOST;
    Cirrow_ProvisioningParams p{};
    ASSERT_EQ(cirrow_http_api_parse_provisioning_string(&p, other.data(), uint32_t(other.size())), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_auth_begin_provisioning(auth.get(), &p), CIRROW_AUTH_POOL_OR_HOST_MISMATCH);
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_READY);
    EXPECT_TRUE(server->requests().empty());

    provision(PROVISIONING);
    ASSERT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_VALIDATING);
    // A flow is now under way, and the host comparison answers -1 instead of 0 or 1.
    EXPECT_EQ(cirrow_auth_match_cirrow_api_host(auth.get(), API_HOST, uint32_t(std::strlen(API_HOST))), -1);
    Cirrow_ProvisioningParams again{};
    cirrow_http_api_parse_provisioning_string(&again, PROVISIONING.data(), uint32_t(PROVISIONING.size()));
    // Even the same connection string is refused while the first one is still being validated.
    EXPECT_EQ(cirrow_auth_begin_provisioning(auth.get(), &again), CIRROW_AUTH_POOL_OR_HOST_MISMATCH);

    std::string long_user = "t1.t2.t3." + std::string(37, 'u') + "." + PASSWORD + "." + POOL_ID;
    // A separate client is needed, because the fixture's one is busy and would refuse for that
    // reason instead of the 37-character user name.
    Cirrow_Auth *fresh = new Cirrow_Auth();
    ASSERT_EQ(cirrow_auth_init(fresh, &props), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_auth_set_app_client_data(fresh, &app), CIRROW_SUCCESS);
    Cirrow_ProvisioningParams lp{};
    cirrow_http_api_parse_provisioning_string(&lp, long_user.data(), uint32_t(long_user.size()));
    EXPECT_EQ(cirrow_auth_begin_provisioning(fresh, &lp), CIRROW_ERROR_BUFFER_TOO_SHORT);
    // The refused provisioning left nothing to sign in with, so a restart fails.
    EXPECT_EQ(cirrow_auth_restart(fresh), CIRROW_AUTH_ERROR);
    cirrow_auth_destroy(fresh);
    delete fresh;

    EXPECT_EQ(cirrow_auth_yield(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_auth_set_state(auth.get(), 9, 10), CIRROW_AUTH_STATE_MISMATCH);
    EXPECT_EQ(cirrow_auth_match_user_pool_id(auth.get(), POOL_ID, uint32_t(std::strlen(POOL_ID))), 1);
    // A prefix of the pool id is no match; the length has to agree as well.
    EXPECT_EQ(cirrow_auth_match_user_pool_id(auth.get(), POOL_ID, 5), 0);
}

TEST_F(Auth, UnexpectedNewPasswordChallengeIsAStateMismatch)
{
    // The pool skips the password verifier and asks for a new password at once, which the client
    // does not accept in this state.
    initiate_answer = {200, "{\"ChallengeName\":\"NEW_PASSWORD_REQUIRED\",\"ChallengeParameters\":{\"userAttributes\":\"{}\"}}", {}};
    sign_in_stored("");
    pump();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].code, CIRROW_AUTH_STATE_MISMATCH);
    EXPECT_EQ(statuses[0].state, CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
}

TEST_F(Auth, RefusedSignInBacksOffAndThenReportsWithoutAStorm)
{
    // The retries wait between attempts; with this clock the pump can skip those waits.
    cirrow_set_time_source(skipping_clock, nullptr);
    initiate_answer = {400, "{\"__type\":\"NotAuthorizedException\",\"message\":\"Incorrect username or password.\"}", {}};
    sign_in_stored("");
    pump();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].code, 400);
    EXPECT_EQ(statuses[0].state, CIRROW_AUTH_STATE_INITIATE_AUTH_SENT);
    // The first attempt plus the allowed retries, and then one status carrying the HTTP code of
    // the refusal.
    EXPECT_EQ(server->requests().size(), 1u + CIRROW_AUTH_COGNITO_RETRIES);
    // A further 20000 passes must send nothing, which shows that the client does not start over by
    // itself.
    pump(-1, 20000);
    EXPECT_EQ(server->requests().size(), 1u + CIRROW_AUTH_COGNITO_RETRIES);  // the flow rests
    EXPECT_EQ(statuses.size(), 1u);

    // A restart by the agent tries again, and succeeds once the pool accepts.
    initiate_answer = {0, "", {}};
    // The status of 0 set above brings back the SRP exchange, so the credentials kept from before
    // are enough to sign in.
    ASSERT_EQ(cirrow_auth_restart(auth.get()), CIRROW_SUCCESS);
    pump(CIRROW_AUTH_STATE_SIGNED_IN);
    EXPECT_EQ(cirrow_auth_get_state(auth.get()), CIRROW_AUTH_STATE_SIGNED_IN);
}

// The server error on registration is tried three times in all. The final status is the general
// error, not the HTTP code, and the retry counter is back at 0 for a later flow.
TEST_F(Auth, ThreeFailedRegistrationsEndTheFlow)
{
    registration_answer = {500, "{}", {}};
    provision(PROVISIONING);
    pump();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].code, CIRROW_ERROR);
    EXPECT_EQ(statuses[0].state, CIRROW_AUTH_STATE_REGISTRATION_SENT);
    EXPECT_EQ(auth->retry_count, 0);
    int posts = 0;
    // Each comparison adds 1 or 0, so the sum counts the registration requests.
    for (const auto &p : paths()) posts += p == "POST /devices";
    EXPECT_EQ(posts, 3);
}

TEST(AuthPassword, GeneratedPasswordsAre32Base64Characters)
{
    Cirrow_DeviceProperties props{};
    auto auth = std::make_unique<Cirrow_Auth>();
    ASSERT_EQ(cirrow_auth_init(auth.get(), &props), CIRROW_SUCCESS);
    // Room for 32 characters and the NUL.
    char a[33], b[33];
    ASSERT_EQ(cirrow_generate_password(a, sizeof(a)), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_generate_password(b, sizeof(b)), CIRROW_SUCCESS);
    EXPECT_EQ(std::strlen(a), 32u);
    EXPECT_STRNE(a, b);
    for (char c : std::string(a)) {
        // The padding sign '=' is not accepted, so the 32 characters must encode whole groups of
        // three bytes, 24 bytes in all.
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/') << c;
    }
    cirrow_auth_destroy(auth.get());
}
