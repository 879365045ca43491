#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/cognito_client.h"
#include "core/http_date.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/response_code.h"
#include "node_peer.h"
#include "peer_support.h"

namespace {

// A Cognito stand-in on loopback that both client hosts resolve to.
struct CognitoPeer : NodePeer {
    CognitoPeer(peers::TestPki &pki, const std::string &certificate, const std::string &mode)
        : NodePeer("cognito_peer.js", {certificate, pki.keyPath(), mode})
    {
        EXPECT_EQ(cirrow_set_endpoint_override(CIRROW_COGNITO_IDP_HOST, "127.0.0.1", port()), 0);
        EXPECT_EQ(cirrow_set_endpoint_override(CIRROW_COGNITO_IDENTITY_HOST, "127.0.0.1", port()), 0);
    }
};

struct CognitoOutcome {
    bool called = false;
    int32_t code = 0;
    int32_t kind = 0;
    const void *record = nullptr;
};

void record(int32_t code, int32_t kind, const void *rec, void *user)
{
    auto *o = static_cast<CognitoOutcome *>(user);
    o->called = true;
    o->code = code;
    o->kind = kind;
    o->record = rec;
}

class CognitoClients : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        certificate = pki->issue("cognito", std::string("DNS:") + CIRROW_COGNITO_IDP_HOST + ",DNS:" +
                                                CIRROW_COGNITO_IDENTITY_HOST);
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override
    {
        cirrow_set_root_certificates_override(pki->caPem().c_str());
        cirrow_set_global_time_offset(0);
        cirrow_aws_api_init();
        idp = std::make_unique<Cirrow_CognitoIdp_Client>();
        identity = std::make_unique<Cirrow_CognitoIdentity_Client>();
        ASSERT_EQ(cirrow_cognito_idp_client_init(idp.get(), tx, sizeof tx, rx, sizeof rx), CIRROW_SUCCESS);
        ASSERT_EQ(cirrow_cognito_identity_client_init(identity.get(), tx, sizeof tx, rx, sizeof rx), CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        cirrow_cognito_idp_client_destroy(idp.get());
        cirrow_cognito_identity_client_destroy(identity.get());
        cirrow_set_root_certificates_override(nullptr);
        cirrow_clear_endpoint_overrides();
        cirrow_set_global_time_offset(0);
    }
    template <typename Pump>
    void pumpUntil(const CognitoOutcome &o, Pump pump)
    {
        // As the engine does: pump now and then until the answer came, within a bound.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!o.called && std::chrono::steady_clock::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(o.called);
    }

    static peers::TestPki *pki;
    static std::string certificate;
    char tx[4096];
    char rx[4096];
    std::unique_ptr<Cirrow_CognitoIdp_Client> idp;
    std::unique_ptr<Cirrow_CognitoIdentity_Client> identity;
};

peers::TestPki *CognitoClients::pki = nullptr;
std::string CognitoClients::certificate;

std::string shownText(const char *p, uint32_t n) { return p ? std::string(p, n) : std::string("(null)"); }

TEST_F(CognitoClients, UserPoolSignInRoundTrip)
{
    CognitoPeer peer(*pki, certificate, "ok");
    CognitoOutcome o;
    Cirrow_CognitoIdp_InitiateAuthParams init{1, "user", 4, "A1", 2, "hash", 4, "client", 6};
    ASSERT_EQ(cirrow_cognito_idp_client_initiate_auth(idp.get(), &init, record, &o), CIRROW_SUCCESS);
    pumpUntil(o, [&] { cirrow_cognito_idp_client_yield(idp.get()); });
    ASSERT_EQ(o.code, 200);
    EXPECT_EQ(o.kind, CIRROW_COGNITO_IDP_INITIATE_AUTH);
    const auto *r = static_cast<const Cirrow_CognitoIdp_Response *>(o.record);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->answer.challenge.type, CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER);
    EXPECT_EQ(shownText(r->answer.challenge.parameters.password_verifier.srp_b,
                  r->answer.challenge.parameters.password_verifier.srp_b_length),
              "b2");
    // Every answer's Date moves the clock offset: the peer runs an hour ahead.
    EXPECT_NEAR(double(cirrow_get_global_time_offset()), 3600.0, 5.0);

    const std::string body = R"({"AuthFlow":"USER_SRP_AUTH","AuthParameters":{"USERNAME":"user","SRP_A":"A1",)"
                             R"("SECRET_HASH":"hash"},"ClientId":"client"})";
    EXPECT_EQ(peer.lines("request "), std::vector<std::string>{"POST /"});
    EXPECT_EQ(peer.lines("body "), std::vector<std::string>{body});
    EXPECT_EQ(peer.lines("headers "),
              std::vector<std::string>{"[\"content-length\",\"" + std::to_string(body.size()) +
                                       "\",\"content-type\",\"application/x-amz-json-1.1\",\"host\",\"" +
                                       CIRROW_COGNITO_IDP_HOST +
                                       "\",\"x-amz-target\",\"AWSCognitoIdentityProviderService.InitiateAuth\"]"});

    CognitoOutcome second;
    Cirrow_CognitoIdp_RespondToAuthChallengeParams respond{0, "user", 4, "hash", 4, "sig", 3, "blk", 3,
                                                           "Tue Dec 16 12:00:00 UTC 2025", 28, "client", 6,
                                                           nullptr, 0};
    ASSERT_EQ(cirrow_cognito_idp_client_respond_to_auth_challenge(idp.get(), &respond, record, &second),
              CIRROW_SUCCESS);
    pumpUntil(second, [&] { cirrow_cognito_idp_client_yield(idp.get()); });
    ASSERT_EQ(second.code, 200);
    EXPECT_EQ(second.kind, CIRROW_COGNITO_IDP_RESPOND_TO_AUTH_CHALLENGE);
    r = static_cast<const Cirrow_CognitoIdp_Response *>(second.record);
    EXPECT_EQ(r->authenticated, 1);
    EXPECT_EQ(shownText(r->answer.result.id_token, r->answer.result.id_token_length), "idt");
    EXPECT_EQ(r->answer.result.expires_in, 3600);
}

TEST_F(CognitoClients, IdentityCredentialsWithoutSessionTokenReachTheCallbackAsKeyNotFound)
{
    CognitoPeer peer(*pki, certificate, "ok");
    Cirrow_CognitoIdentity_Params p{"eu-west-2:pool", 14, "cognito-idp.eu-west-2.amazonaws.com/eu-west-2_X", "tok", 3};
    CognitoOutcome id;
    ASSERT_EQ(cirrow_cognito_identity_client_get_id(identity.get(), &p, record, &id), CIRROW_SUCCESS);
    pumpUntil(id, [&] { cirrow_cognito_identity_client_yield(identity.get()); });
    ASSERT_EQ(id.code, 200);
    const auto *r = static_cast<const Cirrow_CognitoIdentity_Result *>(id.record);
    EXPECT_EQ(shownText(r->access_key_id, r->access_key_id_length), "eu-west-2:identity");

    CognitoOutcome creds;
    ASSERT_EQ(cirrow_cognito_identity_client_get_credentials_for_identity(identity.get(), &p, record, &creds),
              CIRROW_SUCCESS);
    pumpUntil(creds, [&] { cirrow_cognito_identity_client_yield(identity.get()); });
    EXPECT_EQ(creds.code, CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(creds.kind, CIRROW_COGNITO_IDENTITY_GET_CREDENTIALS);
    r = static_cast<const Cirrow_CognitoIdentity_Result *>(creds.record);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shownText(r->secret_key, r->secret_key_length), "sec");
    EXPECT_EQ(r->expiration, 1765890000);
    const std::vector<std::string> targets = peer.lines("headers ");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[1].find("AWSCognitoIdentityService.GetCredentialsForIdentity"), std::string::npos);
}

TEST_F(CognitoClients, ForbiddenAnswerStillMovesTheClock)
{
    CognitoPeer peer(*pki, certificate, "forbidden");
    CognitoOutcome o;
    Cirrow_CognitoIdp_InitiateAuthParams init{1, "user", 4, "A1", 2, "hash", 4, "client", 6};
    ASSERT_EQ(cirrow_cognito_idp_client_initiate_auth(idp.get(), &init, record, &o), CIRROW_SUCCESS);
    pumpUntil(o, [&] { cirrow_cognito_idp_client_yield(idp.get()); });
    EXPECT_EQ(o.code, 403);
    EXPECT_EQ(o.record, nullptr);
    EXPECT_NEAR(double(cirrow_get_global_time_offset()), 3600.0, 5.0);
}

TEST_F(CognitoClients, ArgumentsAndBuilderFailures)
{
    CognitoOutcome o;
    Cirrow_CognitoIdp_InitiateAuthParams bad{2, "user", 4, "A1", 2, "hash", 4, "client", 6};
    EXPECT_EQ(cirrow_cognito_idp_client_initiate_auth(idp.get(), &bad, record, &o), CIRROW_ERROR);
    EXPECT_EQ(cirrow_cognito_idp_client_initiate_auth(idp.get(), nullptr, record, &o), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_cognito_idp_client_yield(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_cognito_identity_client_init(nullptr, tx, sizeof tx, rx, sizeof rx), CIRROW_ERROR_NULL_ARGUMENT);
    std::string token(2100, 't');
    Cirrow_CognitoIdentity_Params p{"eu-west-2:pool", 14, "provider", token.data(), uint32_t(token.size())};
    EXPECT_EQ(cirrow_cognito_identity_client_get_id(identity.get(), &p, record, &o), CIRROW_JSON_WRITE_ERROR);
    EXPECT_FALSE(o.called);
}

}  // namespace
