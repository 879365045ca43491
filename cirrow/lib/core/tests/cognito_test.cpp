#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/aws_error.h"
#include "core/cognito.h"

namespace {

std::string str(const char *p, uint32_t n) { return p ? std::string(p, n) : std::string("(null)"); }

TEST(CognitoIds, PoolIdsSplitAtTheirSeparator)
{
    char region[16], pool[16];
    const std::string id = "eu-west-2_AbCdEf123";
    ASSERT_EQ(cirrow_cognito_parse_user_pool_id(id.data(), id.size(), region, sizeof region, pool, sizeof pool),
              CIRROW_SUCCESS);
    EXPECT_STREQ(region, "eu-west-2");
    EXPECT_STREQ(pool, "AbCdEf123");
    EXPECT_EQ(cirrow_cognito_parse_user_pool_id(id.data(), id.size(), nullptr, 0, pool, 9),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    EXPECT_EQ(cirrow_cognito_parse_user_pool_id(id.data(), id.size(), nullptr, 0, pool, 10), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_cognito_parse_user_pool_id("eu-west-2", 9, region, 16, pool, 16), CIRROW_ERROR);
    EXPECT_EQ(cirrow_cognito_parse_user_pool_id(nullptr, 9, region, 16, pool, 16), CIRROW_ERROR_NULL_ARGUMENT);

    char ident[64];
    const std::string identity = "eu-west-2:1c6a3f8e-0000-4000-8000-123456789abc";
    ASSERT_EQ(cirrow_cognito_parse_identity_pool_id(identity.data(), identity.size(), region, sizeof region, ident,
                                                    sizeof ident),
              CIRROW_SUCCESS);
    EXPECT_STREQ(region, "eu-west-2");
    EXPECT_STREQ(ident, "1c6a3f8e-0000-4000-8000-123456789abc");
}

TEST(CognitoIds, LoginProviderName)
{
    char buf[80];
    const std::string id = "eu-west-2_AbCdEf123";
    ASSERT_EQ(cirrow_cognito_idp_login_provider_name(buf, sizeof buf, id.data(), id.size()), CIRROW_SUCCESS);
    EXPECT_STREQ(buf, "cognito-idp.eu-west-2.amazonaws.com/eu-west-2_AbCdEf123");
    const size_t needed = strlen(buf) + 1;
    EXPECT_EQ(cirrow_cognito_idp_login_provider_name(buf, needed - 1, id.data(), id.size()),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    const std::string longRegion = "ap-southeast-123_pool";  // region of 16 characters
    EXPECT_EQ(cirrow_cognito_idp_login_provider_name(buf, sizeof buf, longRegion.data(), longRegion.size()),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    const std::string longId = "eu-west-2_0123456789abcdef";  // 26 characters
    EXPECT_EQ(cirrow_cognito_idp_login_provider_name(buf, sizeof buf, longId.data(), longId.size()),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    EXPECT_EQ(strlen(CIRROW_COGNITO_IDP_HOST), 35u);
    EXPECT_EQ(strlen(CIRROW_COGNITO_IDENTITY_HOST), 40u);
    EXPECT_STREQ(cirrow_cognito_idp_challenge_name(0), "PASSWORD_VERIFIER");
    EXPECT_STREQ(cirrow_cognito_idp_challenge_name(1), "NEW_PASSWORD_REQUIRED");
    EXPECT_STREQ(cirrow_cognito_idp_challenge_name(2), "UNKNOWN");
}

TEST(CognitoIdpParse, AuthenticationResult)
{
    const std::string body =
        R"({"AuthenticationResult":{"AccessToken":"acc","ExpiresIn":3600,"IdToken":"id","RefreshToken":"ref",)"
        R"("TokenType":"Bearer","NewDeviceMetadata":{"DeviceGroupKey":"g","DeviceKey":"k"}},"ChallengeParameters":{}})";
    Cirrow_CognitoIdp_Response r;
    ASSERT_EQ(cirrow_cognito_idp_parse_auth_response(body.data(), body.size(), &r), CIRROW_SUCCESS);
    EXPECT_EQ(r.authenticated, 1);
    const Cirrow_CognitoIdp_AuthResult &a = r.answer.result;
    EXPECT_EQ(str(a.access_token, a.access_token_length), "acc");
    EXPECT_EQ(str(a.id_token, a.id_token_length), "id");
    EXPECT_EQ(str(a.refresh_token, a.refresh_token_length), "ref");
    EXPECT_EQ(str(a.token_type, a.token_type_length), "Bearer");
    EXPECT_EQ(a.expires_in, 3600);

    const std::string noRefresh = R"({"AuthenticationResult":{"AccessToken":"acc","ExpiresIn":60,"IdToken":"id"}})";
    ASSERT_EQ(cirrow_cognito_idp_parse_auth_response(noRefresh.data(), noRefresh.size(), &r), CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(r.answer.result.expires_in, 60);
    EXPECT_EQ(str(r.answer.result.id_token, r.answer.result.id_token_length), "id");
    EXPECT_EQ(r.answer.result.refresh_token, nullptr);
    const std::string noExpiry = R"({"AuthenticationResult":{"AccessToken":"acc"}})";
    EXPECT_EQ(cirrow_cognito_idp_parse_auth_response(noExpiry.data(), noExpiry.size(), &r), CIRROW_JSON_KEY_NOT_FOUND);
}

TEST(CognitoIdpParse, Challenges)
{
    const std::string verifier =
        R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"s","SECRET_BLOCK":"b","SRP_B":"B",)"
        R"("USERNAME":"u","USER_ID_FOR_SRP":"uid"},"Session":"sess"})";
    Cirrow_CognitoIdp_Response r;
    ASSERT_EQ(cirrow_cognito_idp_parse_auth_response(verifier.data(), verifier.size(), &r), CIRROW_SUCCESS);
    EXPECT_EQ(r.authenticated, 0);
    EXPECT_EQ(r.answer.challenge.type, CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER);
    const Cirrow_CognitoIdp_PasswordVerifier &p = r.answer.challenge.parameters.password_verifier;
    EXPECT_EQ(str(p.salt, p.salt_length), "s");
    EXPECT_EQ(str(p.secret_block, p.secret_block_length), "b");
    EXPECT_EQ(str(p.srp_b, p.srp_b_length), "B");
    EXPECT_EQ(str(p.username, p.username_length), "u");
    EXPECT_EQ(str(p.user_id_for_srp, p.user_id_for_srp_length), "uid");
    EXPECT_EQ(str(r.session, r.session_length), "sess");

    const std::string newPassword =
        R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","ChallengeParameters":{"userAttributes":"{}",)"
        R"("requiredAttributes":"[]"}})";
    ASSERT_EQ(cirrow_cognito_idp_parse_auth_response(newPassword.data(), newPassword.size(), &r), CIRROW_SUCCESS);
    EXPECT_EQ(r.answer.challenge.type, CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED);
    const Cirrow_CognitoIdp_NewPasswordRequired &n = r.answer.challenge.parameters.new_password_required;
    EXPECT_EQ(str(n.user_attributes, n.user_attributes_length), "{}");
    EXPECT_EQ(str(n.required_attributes, n.required_attributes_length), "[]");
    EXPECT_EQ(r.session, nullptr);

    struct Case {
        const char *body;
        Cirrow_ResponseCode_t rc;
    };
    const Case cases[] = {
        {R"({"ChallengeName":"PASSWORD_VERIFIERX","ChallengeParameters":{}})", CIRROW_ERROR},
        {R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"s"}})", CIRROW_JSON_KEY_NOT_FOUND},
        {R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","ChallengeParameters":{"requiredAttributes":"[]"}})",
         CIRROW_JSON_KEY_NOT_FOUND},
        {R"({"ChallengeParameters":{}})", CIRROW_JSON_KEY_NOT_FOUND},
        {R"({"ChallengeName":"PASSWORD_VERIFIER"})", CIRROW_JSON_KEY_NOT_FOUND},
        {R"(["ChallengeName"])", CIRROW_JSON_PARSE_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cirrow_cognito_idp_parse_auth_response(c.body, strlen(c.body), &r), c.rc) << c.body;
    EXPECT_EQ(r.answer.challenge.type, CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER);
}

TEST(CognitoIdentityParse, GetIdAndCredentials)
{
    Cirrow_CognitoIdentity_Result r;
    const std::string getId = R"({"IdentityId":"eu-west-2:abc"})";
    ASSERT_EQ(cirrow_cognito_identity_parse_get_id_response(getId.data(), getId.size(), &r), CIRROW_SUCCESS);
    EXPECT_EQ(str(r.access_key_id, r.access_key_id_length), "eu-west-2:abc");
    EXPECT_EQ(r.identity_id, nullptr);
    EXPECT_EQ(cirrow_cognito_identity_parse_get_id_response("{}", 2, &r), CIRROW_JSON_KEY_NOT_FOUND);

    const std::string creds =
        R"({"Credentials":{"AccessKeyId":"AKID","Expiration":1.765890000E9,"SecretKey":"sec",)"
        R"("SessionToken":"tok"},"IdentityId":"eu-west-2:abc"})";
    ASSERT_EQ(cirrow_cognito_identity_parse_get_credentials_for_identity_response(creds.data(), creds.size(), &r),
              CIRROW_SUCCESS);
    EXPECT_EQ(str(r.access_key_id, r.access_key_id_length), "AKID");
    EXPECT_EQ(str(r.secret_key, r.secret_key_length), "sec");
    EXPECT_EQ(str(r.session_token, r.session_token_length), "tok");
    EXPECT_EQ(r.expiration, 1765890000);
    EXPECT_EQ(str(r.identity_id, r.identity_id_length), "eu-west-2:abc");

    const std::string noToken =
        R"({"Credentials":{"AccessKeyId":"AKID","Expiration":1765890000.5,"SecretKey":"sec"},"IdentityId":"i"})";
    ASSERT_EQ(cirrow_cognito_identity_parse_get_credentials_for_identity_response(noToken.data(), noToken.size(), &r),
              CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(str(r.secret_key, r.secret_key_length), "sec");
    EXPECT_EQ(r.expiration, 1765890000);
    EXPECT_EQ(r.session_token, nullptr);

    const char *noExpiration = R"({"Credentials":{"AccessKeyId":"A"},"IdentityId":"i"})";
    EXPECT_EQ(cirrow_cognito_identity_parse_get_credentials_for_identity_response(noExpiration, strlen(noExpiration),
                                                                                  &r),
              CIRROW_JSON_KEY_NOT_FOUND);
    const char *noIdentity = R"({"Credentials":{"Expiration":1}})";
    EXPECT_EQ(
        cirrow_cognito_identity_parse_get_credentials_for_identity_response(noIdentity, strlen(noIdentity), &r),
        CIRROW_JSON_KEY_NOT_FOUND);
    const char *hugeExpiration = R"({"Credentials":{"Expiration":1e300},"IdentityId":"i"})";
    EXPECT_EQ(cirrow_cognito_identity_parse_get_credentials_for_identity_response(hugeExpiration,
                                                                                  strlen(hugeExpiration), &r),
              CIRROW_JSON_PARSE_ERROR);
}

TEST(AwsError, JsonXmlAndClockSkew)
{
    Cirrow_AWS_Error e;
    const std::string expired = R"({"__type":"InvalidSignatureException","message":"Signature expired: )"
                                R"(20251216T120000Z is now earlier than 20251216T120500Z"})";
    ASSERT_EQ(aws_error_from_json(&e, expired.data(), expired.size()), CIRROW_SUCCESS);
    EXPECT_EQ(e.code, nullptr);
    EXPECT_EQ(aws_error_is_clock_skew(&e), 1);
    const std::string shortMessage = R"({"message":"Signature expired"})";
    ASSERT_EQ(aws_error_from_json(&e, shortMessage.data(), shortMessage.size()), CIRROW_SUCCESS);
    EXPECT_EQ(aws_error_is_clock_skew(&e), 0);
    const std::string other = R"({"message":"User does not exist in this pool, sorry."})";
    ASSERT_EQ(aws_error_from_json(&e, other.data(), other.size()), CIRROW_SUCCESS);
    EXPECT_EQ(aws_error_is_clock_skew(&e), 0);
    EXPECT_EQ(aws_error_from_json(&e, "{}", 2), CIRROW_ERROR);
    EXPECT_EQ(aws_error_from_json(&e, "<x/>", 4), CIRROW_ERROR);

    struct Case {
        const char *code;
        int skew;
    };
    // Whole codes only: a fragment of a skew code is another error.
    const Case cases[] = {{"RequestTimeTooSkewed", 1}, {"RequestExpired", 1},      {"InvalidSignatureException", 1},
                          {"SignatureDoesNotMatch", 1}, {"AuthFailure", 1},        {"RequestInTheFuture", 1},
                          {"Auth", 0},                  {"AccessDenied", 0},       {"AuthFailureX", 0}};
    for (const Case &c : cases) {
        std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>") + c.code +
                          "</Code><Message>m</Message></Error>";
        ASSERT_EQ(aws_error_from_xml(&e, xml.data(), xml.size()), CIRROW_SUCCESS) << c.code;
        EXPECT_EQ(str(e.code, e.code_length), c.code);
        EXPECT_EQ(aws_error_is_clock_skew(&e), c.skew) << c.code;
    }
    EXPECT_EQ(aws_error_is_clock_skew(nullptr), 0);
    Cirrow_AWS_Error emptyCode{"Signature expired and then some more text", 41, "", 0};
    EXPECT_EQ(aws_error_is_clock_skew(&emptyCode), 1);

    // S3's skew answer carries more elements than the 18 tokens hold.
    const std::string s3 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>RequestTimeTooSkewed</Code><Message>The "
        "difference between the request time and the current time is too large.</Message><RequestTime>"
        "20251216T100000Z</RequestTime><ServerTime>2025-12-16T12:00:00Z</ServerTime><MaxAllowedSkewMilliseconds>"
        "900000</MaxAllowedSkewMilliseconds><RequestId>R</RequestId><HostId>H</HostId></Error>";
    ASSERT_EQ(aws_error_from_xml(&e, s3.data(), s3.size()), CIRROW_SUCCESS);
    EXPECT_EQ(aws_error_is_clock_skew(&e), 1);
    const std::string noCode = "<Error><Message>m</Message></Error>";
    EXPECT_EQ(aws_error_from_xml(&e, noCode.data(), noCode.size()), CIRROW_XML_ELEMENT_NOT_FOUND);
    EXPECT_EQ(aws_error_from_xml(&e, "<Er", 3), CIRROW_XML_INCOMPLETE);
}

}  // namespace

namespace {

struct Built {
    Cirrow_StringKV records[4];
    Cirrow_StringKV *headers[4];
    Cirrow_HTTP_Request request{};
    std::string body() const { return std::string(request.payload, request.payload_length); }
    std::string header(int i) const
    {
        return str(headers[i]->key, headers[i]->key_length) + ": " + str(headers[i]->value, headers[i]->value_length);
    }
    Built() { cirrow_string_kv_init_array(headers, records, 4); }
};

TEST(CognitoRequests, UserPoolBodiesAndHeaders)
{
    char body[512];
    Built b;
    Cirrow_CognitoIdp_InitiateAuthParams init{1, "user\"1", 6, "A1", 2, "h=", 2, "client", 6};
    ASSERT_EQ(cirrow_cognito_idp_initiate_auth_request(&init, &b.request, b.headers, 4, body, sizeof body),
              CIRROW_SUCCESS);
    EXPECT_EQ(b.body(), R"({"AuthFlow":"USER_SRP_AUTH","AuthParameters":{"USERNAME":"user\"1","SRP_A":"A1",)"
                        R"("SECRET_HASH":"h="},"ClientId":"client"})");
    EXPECT_EQ(b.request.method, 3);
    EXPECT_EQ(std::string(b.request.uri, b.request.uri_length), "/");
    ASSERT_EQ(b.request.header_count, 4u);
    EXPECT_EQ(b.header(0), "content-length: " + std::to_string(b.body().size()));
    EXPECT_EQ(b.header(1), "content-type: application/x-amz-json-1.1");
    EXPECT_EQ(b.header(2), std::string("host: ") + CIRROW_COGNITO_IDP_HOST);
    EXPECT_EQ(b.header(3), "x-amz-target: AWSCognitoIdentityProviderService.InitiateAuth");

    Cirrow_CognitoIdp_RespondToAuthChallengeParams verify{0,      "u", 1, "h", 1, "sig", 3, "blk", 3,
                                                          "Tue Dec 16 12:00:00 UTC 2025", 28, "c", 1, "s", 1};
    ASSERT_EQ(cirrow_cognito_idp_respond_to_auth_challenge_request(&verify, &b.request, b.headers, 4, body,
                                                                     sizeof body),
              CIRROW_SUCCESS);
    EXPECT_EQ(b.body(), R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeResponses":{"USERNAME":"u",)"
                        R"("SECRET_HASH":"h","PASSWORD_CLAIM_SIGNATURE":"sig","PASSWORD_CLAIM_SECRET_BLOCK":"blk",)"
                        R"("TIMESTAMP":"Tue Dec 16 12:00:00 UTC 2025"},"ClientId":"c","Session":"s"})");
    EXPECT_EQ(b.header(3), "x-amz-target: AWSCognitoIdentityProviderService.RespondToAuthChallenge");

    Cirrow_CognitoIdp_RespondToAuthChallengeParams fresh{1, "u", 1, "h", 1, "new", 3, nullptr, 0,
                                                         nullptr, 0, "c", 1, nullptr, 0};
    ASSERT_EQ(cirrow_cognito_idp_respond_to_auth_challenge_request(&fresh, &b.request, b.headers, 4, body, sizeof body),
              CIRROW_SUCCESS);
    EXPECT_EQ(b.body(), R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","ChallengeResponses":{"USERNAME":"u",)"
                        R"("SECRET_HASH":"h","NEW_PASSWORD":"new"},"ClientId":"c"})");

    init.auth_flow = 2;
    EXPECT_EQ(cirrow_cognito_idp_initiate_auth_request(&init, &b.request, b.headers, 4, body, sizeof body),
              CIRROW_ERROR);
    fresh.challenge = 2;
    EXPECT_EQ(cirrow_cognito_idp_respond_to_auth_challenge_request(&fresh, &b.request, b.headers, 4, body, sizeof body),
              CIRROW_ERROR);
    init.auth_flow = 1;
    EXPECT_EQ(cirrow_cognito_idp_initiate_auth_request(&init, &b.request, b.headers, 3, body, sizeof body),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
}

TEST(CognitoRequests, IdentityBodiesAndBodyLimit)
{
    char body[2048];
    Built b;
    Cirrow_CognitoIdentity_Params p{"eu-west-2:pool", 14, "cognito-idp.eu-west-2.amazonaws.com/eu-west-2_X", "tok", 3};
    ASSERT_EQ(cirrow_cognito_identity_get_id_request(&p, &b.request, b.headers, 4, body, sizeof body), CIRROW_SUCCESS);
    EXPECT_EQ(b.body(),
              R"({"IdentityPoolId":"eu-west-2:pool","Logins":{"cognito-idp.eu-west-2.amazonaws.com/eu-west-2_X":"tok"}})");
    EXPECT_EQ(b.header(2), std::string("host: ") + CIRROW_COGNITO_IDENTITY_HOST);
    EXPECT_EQ(b.header(3), "x-amz-target: AWSCognitoIdentityService.GetId");
    const size_t overhead = b.body().size() - 3;  // all but the token
    ASSERT_EQ(cirrow_cognito_identity_get_credentials_for_identity_request(&p, &b.request, b.headers, 4, body,
                                                                            sizeof body),
              CIRROW_SUCCESS);
    EXPECT_EQ(b.body(),
              R"({"IdentityId":"eu-west-2:pool","Logins":{"cognito-idp.eu-west-2.amazonaws.com/eu-west-2_X":"tok"}})");
    EXPECT_EQ(b.header(3), "x-amz-target: AWSCognitoIdentityService.GetCredentialsForIdentity");

    // The content-length text goes after the body and its NUL in the same buffer.
    for (size_t bodyLength : {size_t(2043), size_t(2046), size_t(2048), size_t(2100)}) {
        std::string token(bodyLength - overhead, 't');
        p.id_token = token.data();
        p.id_token_length = uint32_t(token.size());
        Cirrow_ResponseCode_t rc =
            cirrow_cognito_identity_get_id_request(&p, &b.request, b.headers, 4, body, sizeof body);
        // 2043 bytes + NUL + "2043" + NUL = 2049: one byte too many.
        EXPECT_EQ(rc, CIRROW_JSON_WRITE_ERROR) << bodyLength;
    }
    std::string token(2042 - overhead, 't');
    p.id_token = token.data();
    p.id_token_length = uint32_t(token.size());
    ASSERT_EQ(cirrow_cognito_identity_get_id_request(&p, &b.request, b.headers, 4, body, sizeof body), CIRROW_SUCCESS);
    EXPECT_EQ(b.request.payload_length, 2042u);
    EXPECT_EQ(b.header(0), "content-length: 2042");
}

}  // namespace

#include <rapidjson/document.h>

#include "node_peer.h"

namespace {

// The reference SDK clients send the same requests: same target, content type,
// path and body members (member order aside).
TEST(CognitoRequests, MatchTheReferenceSdk)
{
    const std::string reference = runNodeScript(
        "cognito_sdk_capture.js",
        R"({"clientId":"client","username":"user","srpA":"A1","secretHash":"h=","session":"sess","signature":"sig",)"
        R"("secretBlock":"blk","timestamp":"Tue Dec 16 12:00:00 UTC 2025","newPassword":"pw",)"
        R"("identityPoolId":"eu-west-2:pool","identityId":"eu-west-2:id",)"
        R"("provider":"cognito-idp.eu-west-2.amazonaws.com/eu-west-2_X","idToken":"tok"})");
    std::vector<std::string> lines;
    for (size_t at = 0; at < reference.size();) {
        size_t nl = reference.find('\n', at);
        if (nl == std::string::npos) nl = reference.size();
        // Node's own warnings share the output; the captures are the JSON lines.
        const std::string capture = "{\"contentType\"";
        if (reference.compare(at, capture.size(), capture) == 0) lines.push_back(reference.substr(at, nl - at));
        at = nl + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << reference;

    char body[4096];
    std::vector<Built> built(5);
    Cirrow_CognitoIdp_InitiateAuthParams init{1, "user", 4, "A1", 2, "h=", 2, "client", 6};
    ASSERT_EQ(cirrow_cognito_idp_initiate_auth_request(&init, &built[0].request, built[0].headers, 4, body, sizeof body),
              CIRROW_SUCCESS);
    std::vector<std::string> bodies{built[0].body()};
    std::vector<std::string> targets{str(built[0].headers[3]->value, built[0].headers[3]->value_length)};
    Cirrow_CognitoIdp_RespondToAuthChallengeParams verify{
        0, "user", 4, "h=", 2, "sig", 3, "blk", 3, "Tue Dec 16 12:00:00 UTC 2025", 28, "client", 6, "sess", 4};
    Cirrow_CognitoIdp_RespondToAuthChallengeParams fresh{1, "user", 4, "h=", 2, "pw", 2, nullptr, 0,
                                                         nullptr, 0, "client", 6, nullptr, 0};
    Cirrow_CognitoIdentity_Params getId{"eu-west-2:pool", 14, "cognito-idp.eu-west-2.amazonaws.com/eu-west-2_X", "tok",
                                        3};
    Cirrow_CognitoIdentity_Params getCredentials{"eu-west-2:id", 12, getId.login_provider, "tok", 3};
    ASSERT_EQ(cirrow_cognito_idp_respond_to_auth_challenge_request(&verify, &built[1].request, built[1].headers, 4,
                                                                     body, sizeof body),
              CIRROW_SUCCESS);
    bodies.push_back(built[1].body());
    ASSERT_EQ(cirrow_cognito_idp_respond_to_auth_challenge_request(&fresh, &built[2].request, built[2].headers, 4,
                                                                     body, sizeof body),
              CIRROW_SUCCESS);
    bodies.push_back(built[2].body());
    ASSERT_EQ(cirrow_cognito_identity_get_id_request(&getId, &built[3].request, built[3].headers, 4, body, sizeof body),
              CIRROW_SUCCESS);
    bodies.push_back(built[3].body());
    ASSERT_EQ(cirrow_cognito_identity_get_credentials_for_identity_request(&getCredentials, &built[4].request,
                                                                            built[4].headers, 4, body, sizeof body),
              CIRROW_SUCCESS);
    bodies.push_back(built[4].body());
    for (size_t i = 1; i < built.size(); ++i)
        targets.push_back(str(built[i].headers[3]->value, built[i].headers[3]->value_length));

    for (size_t i = 0; i < lines.size(); ++i) {
        rapidjson::Document captured;
        captured.Parse(lines[i].c_str());
        ASSERT_FALSE(captured.HasParseError()) << lines[i];
        EXPECT_STREQ(captured["method"].GetString(), "POST") << i;
        EXPECT_STREQ(captured["path"].GetString(), "/") << i;
        EXPECT_STREQ(captured["contentType"].GetString(), "application/x-amz-json-1.1") << i;
        EXPECT_EQ(captured["target"].GetString(), targets[i]) << i;
        rapidjson::Document theirs, ours;
        theirs.Parse(captured["body"].GetString());
        ours.Parse(bodies[i].c_str());
        ASSERT_FALSE(ours.HasParseError()) << bodies[i];
        EXPECT_TRUE(theirs == ours) << captured["body"].GetString() << "\n" << bodies[i];
    }
}

}  // namespace
