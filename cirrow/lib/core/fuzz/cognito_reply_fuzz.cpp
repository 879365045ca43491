// The body of a sign-in or cloud-API answer, read as the client reads it:
// the first byte picks the request it answers (initiate auth, whose password
// challenge then goes through the SRP step as the sign-in takes it; the
// identity requests; a device registration; an error document as JSON or
// XML); the rest is the body. Every text a reader hands back must lie inside
// the body.

#include "core/aws_error.h"
#include "core/cognito.h"
#include "core/encoding.h"
#include "core/http_api.h"
#include "core/srp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Body
{
    const char *text;
    size_t length;

    // Null with a zero length is no text at all, which every reader may answer.
    void check(const char *part, uint32_t partLength) const
    {
        if (part == nullptr && partLength == 0)
            return;
        if (part < text || part > text + length || size_t(text + length - part) < partLength)
            abort();
    }
};

// As the sign-in answers a password challenge; the user and its secret are fixed so every run is the same.
void answerPasswordVerifier(const Body &body, const Cirrow_CognitoIdp_PasswordVerifier &c)
{
    static const char *const privateA = "3A5F0C8E7B12D4E6F8091A2B3C4D5E6F708192A3B4C5D6E7F8091A2B3C4D5E6F";
    body.check(c.salt, c.salt_length);
    body.check(c.secret_block, c.secret_block_length);
    body.check(c.srp_b, c.srp_b_length);
    body.check(c.username, c.username_length);
    body.check(c.user_id_for_srp, c.user_id_for_srp_length);
    char *block = nullptr;
    size_t blockLength = 0;
    if (cirrow_base64_decode(c.secret_block, c.secret_block_length, &block, &blockLength) != 0)
        return;
    Cirrow_SRPAWS_User *user = cirrow_srpaws_user_new_predetermined("device-user", "s3cret!pass", privateA, 1725354307);
    if (user == nullptr)
        abort();
    const Cirrow_SRP_ChallengeParams params{c.srp_b, c.srp_b_length, c.salt, c.salt_length, "Caldera Derived Key", 16,
                                            reinterpret_cast<const uint8_t *>(block), uint32_t(blockLength)};
    Cirrow_ResponseCode_t rc = cirrow_srpaws_user_set_challenge_params(user, "AbCdEf123", &params);
    std::free(block);
    if (rc == CIRROW_SUCCESS)
        rc = cirrow_srpaws_user_update_username_for_srp(user, c.user_id_for_srp, c.user_id_for_srp_length);
    if (rc == CIRROW_SUCCESS) {
        uint8_t signature[CIRROW_SRP_SIGNATURE_LEN];
        uint8_t *out = signature;
        uint32_t outLength = 0;
        if (cirrow_srpaws_user_generate_password_claim_signature(user, &out, &outLength) == CIRROW_SUCCESS &&
            outLength != CIRROW_SRP_SIGNATURE_LEN)
            abort();
    }
    cirrow_srpaws_user_delete(user);
}

void initiateAuth(const Body &body)
{
    Cirrow_CognitoIdp_Response response;
    if (cirrow_cognito_idp_parse_auth_response(body.text, body.length, &response) != CIRROW_SUCCESS)
        return;
    body.check(response.session, response.session_length);
    if (response.authenticated) {
        const Cirrow_CognitoIdp_AuthResult &r = response.answer.result;
        body.check(r.access_token, r.access_token_length);
        body.check(r.refresh_token, r.refresh_token_length);
        body.check(r.id_token, r.id_token_length);
        body.check(r.token_type, r.token_type_length);
        return;
    }
    const Cirrow_CognitoIdp_Challenge &challenge = response.answer.challenge;
    if (challenge.type == CIRROW_COGNITO_CHALLENGE_PASSWORD_VERIFIER) {
        answerPasswordVerifier(body, challenge.parameters.password_verifier);
    } else if (challenge.type == CIRROW_COGNITO_CHALLENGE_NEW_PASSWORD_REQUIRED) {
        const Cirrow_CognitoIdp_NewPasswordRequired &p = challenge.parameters.new_password_required;
        body.check(p.required_attributes, p.required_attributes_length);
        body.check(p.user_attributes, p.user_attributes_length);
    }
}

void identity(const Body &body, bool credentials)
{
    Cirrow_CognitoIdentity_Result result;
    const Cirrow_ResponseCode_t rc =
        credentials ? cirrow_cognito_identity_parse_get_credentials_for_identity_response(body.text, body.length, &result)
                    : cirrow_cognito_identity_parse_get_id_response(body.text, body.length, &result);
    if (rc != CIRROW_SUCCESS)
        return;
    body.check(result.access_key_id, result.access_key_id_length);
    body.check(result.secret_key, result.secret_key_length);
    body.check(result.session_token, result.session_token_length);
    body.check(result.identity_id, result.identity_id_length);
}

void registration(const Body &body)
{
    Cirrow_HTTP_API_DevicesResponse response;
    if (cirrow_http_api_parse_devices_response(&response, body.text, body.length) == CIRROW_SUCCESS)
        body.check(response.thing_name, response.thing_name_length);
}

void error(const Body &body, bool xml)
{
    Cirrow_AWS_Error e{};
    const Cirrow_ResponseCode_t rc =
        xml ? aws_error_from_xml(&e, body.text, body.length) : aws_error_from_json(&e, body.text, body.length);
    if (rc != CIRROW_SUCCESS)
        return;
    body.check(e.message, e.message_length);
    body.check(e.code, e.code_length);
    aws_error_is_clock_skew(&e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 17)
        return 0;
    // An exact copy, so a read past the body's end is a read past its allocation.
    const std::vector<char> copy(data + 1, data + size);
    const Body body{copy.data(), copy.size()};
    switch (data[0] % 6) {
    case 0: initiateAuth(body); break;
    case 1: identity(body, false); break;
    case 2: identity(body, true); break;
    case 3: registration(body); break;
    case 4: error(body, false); break;
    default: error(body, true); break;
    }
    return 0;
}
