/*
 * Tests the device HTTP API on two levels. The first tests call the builders and parsers directly
 * on memory buffers and compare exact bodies, headers and error codes. The HttpApiClient fixture
 * then drives the whole client against a FakeHttpsServer: a test starts a call, pump yields until
 * on_answer has filled an ApiOutcome, and the requests recorded by the server are compared with
 * what should have been sent. The endpoint override and the root certificates are process-wide
 * settings, set before the client starts and cleared after it is destroyed.
 */
#include "core/http_api.h"
#include "core/json.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"

#include "fake_https_server.h"
#include "peer_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using cirrow_test::FakeHttpsServer;
using cirrow_test::HttpRequest;
using cirrow_test::HttpResponse;

namespace {

// The result points at the caller's characters without copying them, so they must live as long as
// the parameters built from it.
Cirrow_HTTP_API_Text text(const char *s)
{
    return {s, uint32_t(std::strlen(s))};
}

std::string view(const char *s, uint32_t n)
{
    return std::string(s, n);
}

// Holds all the storage that a builder writes into: the header records, the pointers to them and
// the body buffer. The pointers refer to this object's own records, so a copy would still point
// into the original.
struct BuiltApiRequest {
    Cirrow_HTTP_Request request{};
    Cirrow_StringKV records[4]{};
    Cirrow_StringKV *headers[4]{};
    std::vector<char> body;
    explicit BuiltApiRequest(size_t size = CIRROW_HTTP_API_BODY_BUFFER_LEN) : body(size)
    {
        for (int i = 0; i < 4; ++i) headers[i] = &records[i];
    }
    // Cut by payload_length rather than at a NUL, so a wrong length shows up in the comparison.
    std::string payload() const { return std::string(request.payload, request.payload_length); }
    std::vector<std::string> header_lines() const
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < request.header_count; ++i) {
            out.push_back(view(request.headers[i]->key, request.headers[i]->key_length) + ": " +
                          view(request.headers[i]->value, request.headers[i]->value_length));
        }
        return out;
    }
};

// Eight distinct values, so two swapped fields would show in the expected body. That body is 215
// bytes long, which matters to the buffer size test below.
Cirrow_HTTP_API_RegistrationParams registration()
{
    return {text("aaa.bbb.ccc"), text("device-user"), text("eu-west-2:1234"), text("fp=="),
            text("Tirnel"),      text("CX-1"),        text("SN1"),            text("2.4.1")};
}

}  // namespace

// The first three pieces form the token, since it contains two dots itself; then come user,
// password and pool. Whatever is left is the host, dots included, so api.example stays whole. Five
// pieces are too few and must fail.
TEST(HttpApiProvisioning, SplitsAtDots)
{
    struct Case {
        const char *text;
        Cirrow_ResponseCode_t rc;
        const char *token, *user, *password, *pool, *host;
    } cases[] = {
        {"t1.t2.t3.user.pass.eu-west-2_P", CIRROW_SUCCESS, "t1.t2.t3", "user", "pass", "eu-west-2_P", ""},
        {"t1.t2.t3.user.pass.eu-west-2_P.api", CIRROW_SUCCESS, "t1.t2.t3", "user", "pass", "eu-west-2_P", "api"},
        {"t1.t2.t3.user.pass.eu-west-2_P.api.example", CIRROW_SUCCESS, "t1.t2.t3", "user", "pass", "eu-west-2_P",
         "api.example"},
        {"t1.t2.t3.user.pass", CIRROW_ERROR, "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        Cirrow_ProvisioningParams p;
        // Filled with a nonzero pattern so that a field the parser forgets to set cannot pass as
        // empty. It also proves that a failed parse resets device_token to null.
        std::memset(&p, 0x5A, sizeof(p));
        ASSERT_EQ(cirrow_http_api_parse_provisioning_string(&p, c.text, uint32_t(std::strlen(c.text))), c.rc) << c.text;
        if (c.rc != CIRROW_SUCCESS) {
            EXPECT_EQ(p.device_token, nullptr);
            continue;
        }
        EXPECT_EQ(view(p.device_token, p.device_token_len), c.token);
        EXPECT_EQ(view(p.username, p.username_len), c.user);
        EXPECT_EQ(view(p.password, p.password_len), c.password);
        EXPECT_EQ(view(p.user_pool_id, p.user_pool_id_len), c.pool);
        EXPECT_EQ(view(p.cirrow_api_host, p.cirrow_api_host_len), c.host);
    }
    EXPECT_EQ(cirrow_http_api_parse_provisioning_string(nullptr, "a", 1), CIRROW_ERROR_NULL_ARGUMENT);
}

// The same buffers serve several requests in a row, so each builder must fully replace the method,
// the body and the lengths that the previous one left.
TEST(HttpApiRequests, RegistrationBodyAndSortedHeaders)
{
    BuiltApiRequest b;
    auto params = registration();
    ASSERT_EQ(cirrow_http_api_devices_request(&params, "api.cirrow.test", &b.request, b.headers, 4, b.body.data(),
                                              b.body.size()),
              CIRROW_SUCCESS);
    EXPECT_EQ(b.request.method, 3);  // POST
    EXPECT_EQ(view(b.request.uri, uint32_t(b.request.uri_length)), "/devices");
    const std::string body = "{\"device_token\":\"aaa.bbb.ccc\",\"cognito_username\":\"device-user\","
                             "\"cognito_identity\":\"eu-west-2:1234\",\"fingerprint\":\"fp==\",\"manufacturer\":\"Tirnel\","
                             "\"model\":\"CX-1\",\"serial_number\":\"SN1\",\"cirrow_firmware_version\":\"2.4.1\"}";
    EXPECT_EQ(b.payload(), body);
    // The order is part of the check: headers must come out sorted by name, whatever order the
    // builder adds them in. The content length is compared with the real size of the body.
    EXPECT_EQ(b.header_lines(),
              (std::vector<std::string>{"accept-version: v1", "content-length: " + std::to_string(body.size()),
                                        "content-type: application/json", "host: api.cirrow.test"}));

    Cirrow_HTTP_API_UpdateParams update{text("eu-west-2:1234"), text("fp=="), text("2.4.1")};
    ASSERT_EQ(cirrow_http_api_devices_without_token_request(&update, "h", &b.request, b.headers, 4, b.body.data(),
                                                            b.body.size()),
              CIRROW_SUCCESS);
    EXPECT_EQ(b.request.method, 4);  // PUT
    EXPECT_EQ(b.payload(), "{\"cognito_identity\":\"eu-west-2:1234\",\"fingerprint\":\"fp==\","
                           "\"cirrow_firmware_version\":\"2.4.1\"}");

    // The builder joins the four fields with dots, which is the reverse of the splitting tested
    // above.
    Cirrow_HTTP_API_ValidationParams validation{text("aaa.bbb.ccc"), text("device-user"), text("plonku"),
                                                text("eu-west-2_P")};
    ASSERT_EQ(cirrow_http_api_validate_connection_string_request(&validation, "h", &b.request, b.headers, 4,
                                                                 b.body.data(), b.body.size()),
              CIRROW_SUCCESS);
    EXPECT_EQ(view(b.request.uri, uint32_t(b.request.uri_length)), "/devices/validate_connection_string");
    EXPECT_EQ(b.payload(), "{\"connection_string\":\"aaa.bbb.ccc.device-user.plonku.eu-west-2_P\"}");
    // Four headers are needed, so room for three must be reported and not overrun.
    EXPECT_EQ(cirrow_http_api_devices_request(&params, "h", &b.request, b.headers, 3, b.body.data(), b.body.size()),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
}

// Quotes, backslashes and line breaks in a value must stay inside its JSON string. The first value
// tries to close its string and add a thing_name member of its own.
TEST(HttpApiRequests, FieldsFromOutsideAreEscaped)
{
    BuiltApiRequest b;
    auto params = registration();
    const char *hostile = "x\",\"thing_name\":\"stolen\\";
    params.device_token = text(hostile);
    params.username = text("line\nbreak");
    ASSERT_EQ(cirrow_http_api_devices_request(&params, "h", &b.request, b.headers, 4, b.body.data(), b.body.size()),
              CIRROW_SUCCESS);
    EXPECT_NE(b.payload().find("\"device_token\":\"x\\\",\\\"thing_name\\\":\\\"stolen\\\\\""), std::string::npos)
        << b.payload();
    EXPECT_NE(b.payload().find("\"cognito_username\":\"line\\nbreak\""), std::string::npos) << b.payload();
    // Still one object of eight members: nothing leaked out of its value.
    Cirrow_JSON_Token tokens[32];
    Cirrow_JSON_ParseCtx_t ctx{};
    ctx.tokens = tokens;
    ctx.num_tokens = 32;
    int32_t count = 0;
    ASSERT_EQ(cirrow_json_parse_document(&ctx, b.payload().c_str(), uint32_t(b.payload().size()), &count),
              CIRROW_SUCCESS);
    // One token for the object plus a key and a value for each of the eight members: 1 + 2 * 8 =
    // 17. An injected member would raise the count to 19.
    EXPECT_EQ(count, 17);
}

// A first build in a large buffer measures the body, and the later builds use sizes around the
// smallest one that works. The content-length digits share the buffer with the body, so both must
// fit.
TEST(HttpApiRequests, BodyRoomIsChecked)
{
    auto params = registration();
    BuiltApiRequest probe;
    ASSERT_EQ(cirrow_http_api_devices_request(&params, "h", &probe.request, probe.headers, 4, probe.body.data(),
                                              probe.body.size()),
              CIRROW_SUCCESS);
    size_t length = probe.request.payload_length;
    // Body, its NUL, then the content-length digits and their NUL.
    BuiltApiRequest tight(length + 1 + 4);
    EXPECT_EQ(cirrow_http_api_devices_request(&params, "h", &tight.request, tight.headers, 4, tight.body.data(),
                                              tight.body.size()),
              CIRROW_SUCCESS);
    // The body and its NUL fit in 217 bytes, but one byte is left for the digits, so the failure
    // comes after the body has been written.
    BuiltApiRequest small(length + 2);
    EXPECT_EQ(cirrow_http_api_devices_request(&params, "h", &small.request, small.headers, 4, small.body.data(),
                                              small.body.size()),
              CIRROW_JSON_WRITE_ERROR);
    // Here the body itself does not fit. The test asks just for a negative code and leaves open
    // which one.
    BuiltApiRequest tiny(40);
    EXPECT_LT(cirrow_http_api_devices_request(&params, "h", &tiny.request, tiny.headers, 4, tiny.body.data(),
                                              tiny.body.size()),
              0);
}

// Separates the ways a response can be unusable: empty input and a top-level array are parse
// errors, while a proper object without thing_name reports the missing key.
TEST(HttpApiRequests, DevicesResponse)
{
    Cirrow_HTTP_API_DevicesResponse r;
    const std::string ok = "{\"thing_name\":\"thing-42\",\"id\":\"x\"}";
    ASSERT_EQ(cirrow_http_api_parse_devices_response(&r, ok.data(), ok.size()), CIRROW_SUCCESS);
    EXPECT_EQ(view(r.thing_name, r.thing_name_length), "thing-42");
    EXPECT_EQ(cirrow_http_api_parse_devices_response(&r, "", 0), CIRROW_JSON_PARSE_ERROR);
    EXPECT_EQ(cirrow_http_api_parse_devices_response(&r, "{\"id\":1}", 8), CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(cirrow_http_api_parse_devices_response(&r, "[1]", 3), CIRROW_JSON_PARSE_ERROR);
}

namespace {

// The starting values let a test tell a callback that never ran from one that delivered zeros. The
// flag parsed records whether a response object was passed at all.
struct ApiOutcome {
    int32_t code = 0;
    int32_t kind = -9;
    std::string thing;
    bool called = false;
    bool parsed = false;
};

// A null response is allowed and leaves thing empty. The name is copied into a string, so the
// outcome can be checked after the callback has returned.
void on_answer(int32_t code, int32_t kind, const Cirrow_HTTP_API_DevicesResponse *r, void *user)
{
    auto *o = static_cast<ApiOutcome *>(user);
    o->called = true;
    o->code = code;
    o->kind = kind;
    o->parsed = r != nullptr;
    if (r != nullptr) o->thing = view(r->thing_name, r->thing_name_length);
}

// The certificate authority and the server certificate are created once for the suite, while each
// test gets a new server and client.
class HttpApiClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        cert = new std::string(pki->issue("api", "DNS:api.cirrow.test"));
    }
    static void TearDownTestSuite()
    {
        delete cert;
        delete pki;
    }
    void SetUp() override
    {
        // The server comes first because its port, chosen at run time, is needed for the endpoint
        // override below.
        server = std::make_unique<FakeHttpsServer>(*cert, pki->keyPath(), [this](const HttpRequest &r) {
            return answer(r);
        });
        cirrow_set_root_certificates_override(pki->caPem().c_str());
        // The client still uses the name api.cirrow.test, which matches the DNS entry in the
        // certificate, while the connection goes to the local server.
        ASSERT_EQ(cirrow_set_endpoint_override("api.cirrow.test", "127.0.0.1", uint16_t(server->port())), 0);
        cirrow_http_api_init();
        // Sized before data() is taken below; a later resize could move the storage and leave the
        // client's pointers dangling.
        tx.resize(131072);
        rx.resize(131072);
        Cirrow_HTTP_API_ClientParams params{tx.data(), tx.size(), rx.data(), rx.size(), "api.cirrow.test"};
        client = std::make_unique<Cirrow_HTTP_API_Client>();
        ASSERT_EQ(cirrow_http_api_client_init(client.get(), &params), CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        // The client goes first, while the server and the overrides it was set up with still
        // exist.
        cirrow_http_api_client_destroy(client.get());
        cirrow_clear_endpoint_overrides();
        cirrow_set_root_certificates_override(nullptr);
        server.reset();
    }

    // Yields without sleeping until the callback has run or five seconds have passed. Tests assert
    // on the result, because an outcome without a callback holds nothing but starting values.
    bool pump(ApiOutcome &o)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!o.called && std::chrono::steady_clock::now() < end) {
            cirrow_http_api_client_yield(client.get());
        }
        return o.called;
    }

    // Runs on the server's thread and reads the two answer members without a lock, so a test may
    // change them only while no request is under way.
    HttpResponse answer(const HttpRequest &r)
    {
        if (r.method == "POST" && r.target == "/devices") return registration_answer;
        if (r.method == "PUT" && r.target == "/devices") return {204, "", {}};
        if (r.target == "/devices/validate_connection_string") return validation_answer;
        // rfind with position 0 tests for a prefix, so whatever the query holds is accepted here;
        // the test compares the full target itself.
        if (r.method == "GET" && r.target.rfind("/devices/check_fingerprint?", 0) == 0) return {200, "{}", {}};
        // A request the client should not send gets 400, so a wrong method or path shows up as an
        // unexpected code.
        return {400, "{}", {}};
    }

    static peers::TestPki *pki;
    static std::string *cert;
    std::unique_ptr<FakeHttpsServer> server;
    std::vector<char> tx, rx;
    std::unique_ptr<Cirrow_HTTP_API_Client> client;
    HttpResponse registration_answer{201, "{\"thing_name\":\"thing-abc\"}", {}};
    HttpResponse validation_answer{200, "{}", {}};
};

peers::TestPki *HttpApiClient::pki = nullptr;
std::string *HttpApiClient::cert = nullptr;

}  // namespace

// On success the callback's code is the HTTP status, here 201, and the thing name comes from the
// body.
TEST_F(HttpApiClient, RegistrationReturnsTheThingName)
{
    ApiOutcome o;
    auto params = registration();
    ASSERT_EQ(cirrow_http_api_client_devices(client.get(), &params, on_answer, &o), CIRROW_SUCCESS);
    ASSERT_TRUE(pump(o));
    EXPECT_EQ(o.code, 201);
    EXPECT_EQ(o.kind, CIRROW_HTTP_API_REQUEST_REGISTRATION);
    EXPECT_EQ(o.thing, "thing-abc");
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> names;
    for (const auto &h : requests[0].headers) names.push_back(h.first);
    // These are the names as they arrived over the connection, so the order set by the builder is
    // shown to survive sending.
    EXPECT_EQ(names, (std::vector<std::string>{"accept-version", "content-length", "content-type", "host"}));
    EXPECT_EQ(requests[0].header("host"), "api.cirrow.test");
    EXPECT_NE(requests[0].body.find("\"device_token\":\"aaa.bbb.ccc\""), std::string::npos);

    // Changed between two requests, while the server is idle. The status is still 201, but without
    // a name the callback gets the parse error in place of the status, and no response object.
    registration_answer = {201, "{\"id\":\"no name\"}", {}};
    ApiOutcome missing;
    ASSERT_EQ(cirrow_http_api_client_devices(client.get(), &params, on_answer, &missing), CIRROW_SUCCESS);
    ASSERT_TRUE(pump(missing));
    EXPECT_EQ(missing.code, CIRROW_JSON_KEY_NOT_FOUND);
    EXPECT_EQ(missing.kind, CIRROW_HTTP_API_REQUEST_REGISTRATION);
    EXPECT_FALSE(missing.parsed);
}

// Runs three kinds of request through one client and checks that each callback reports its own
// kind. The 422 shows that an HTTP refusal arrives as its status and is not turned into a client
// error.
TEST_F(HttpApiClient, ValidationUpdateAndFingerprint)
{
    validation_answer = {422, "{\"message\":\"rejected\"}", {}};
    ApiOutcome v;
    Cirrow_HTTP_API_ValidationParams validation{text("a.b.c"), text("u"), text("plonku"), text("eu-west-2_P")};
    ASSERT_EQ(cirrow_http_api_client_validate_connection_string(client.get(), &validation, on_answer, &v),
              CIRROW_SUCCESS);
    ASSERT_TRUE(pump(v));
    EXPECT_EQ(v.code, 422);
    EXPECT_EQ(v.kind, CIRROW_HTTP_API_REQUEST_VALIDATION);

    ApiOutcome u;
    Cirrow_HTTP_API_UpdateParams update{text("eu-west-2:1234"), text("fp=="), text("2.4.1")};
    ASSERT_EQ(cirrow_http_api_client_devices_without_token(client.get(), &update, on_answer, &u), CIRROW_SUCCESS);
    ASSERT_TRUE(pump(u));
    EXPECT_EQ(u.code, 204);
    EXPECT_EQ(u.kind, CIRROW_HTTP_API_REQUEST_UPDATE);

    ApiOutcome f;
    Cirrow_HTTP_API_FingerprintParams fingerprint{text("eu-west-2:ab/cd"), text("a+b/c==")};
    ASSERT_EQ(cirrow_http_api_client_check_fingerprint(client.get(), &fingerprint, on_answer, &f), CIRROW_SUCCESS);
    ASSERT_TRUE(pump(f));
    EXPECT_EQ(f.code, 200);
    EXPECT_EQ(f.kind, CIRROW_HTTP_API_REQUEST_FINGERPRINT);
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    // Both values hold characters with a meaning in a query, so they must be percent-encoded: the
    // colon becomes %3A, the slash %2F, the plus %2B and the equals sign %3D.
    EXPECT_EQ(requests[2].target,
              "/devices/check_fingerprint?cognito_identity=eu-west-2%3Aab%2Fcd&fingerprint=a%2Bb%2Fc%3D%3D");
    // Unlike the requests with a body, this GET carries the host header alone.
    ASSERT_EQ(requests[2].headers.size(), 1u);
    EXPECT_EQ(requests[2].header("host"), "api.cirrow.test");
    EXPECT_EQ(cirrow_http_api_client_check_fingerprint(client.get(), nullptr, on_answer, &f), CIRROW_ERROR_NULL_ARGUMENT);
}
