/*
 * Exercises the S3 stack from the bottom up: request builders and response parsers run on
 * in-memory data, then the signer, client, download manager and upload manager run against an
 * `S3Peer`. The transfer code advances only when its yield function is called, so tests start an
 * operation and then call `pumpUntil` until a callback has filled an outcome or log object. One
 * peer is shared by the tests of a suite, while the signer is set up afresh for each test and must
 * outlive the client or manager that points to it. Checks combine what the callbacks recorded,
 * what the peer logged as requests, and the peer's own counters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/aws_request_signer.h"
#include "core/http_date.h"
#include "core/response_code.h"
#include "core/s3_client.h"
#include "core/s3_download_manager.h"
#include "core/s3_upload_manager.h"
#include "s3_peer.h"

namespace {

using peers::S3_TEST_BUCKET;
using peers::S3_TEST_FINGERPRINT;
using peers::S3_TEST_IDENTITY;
using peers::S3_TEST_REGION;
using peers::S3_TEST_SIGNER_HOST;

// The same seed gives the same bytes on every run, because the output of `mt19937` is fixed by the
// C++ standard. A failing transfer can therefore be repeated exactly, and two seeds give two
// contents of equal size.
std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto &b : bytes) b = static_cast<char>(generator());
    return bytes;
}

// Hashes with the external `sha256sum` tool, going through files in a temporary directory. The
// tool prints the digest followed by the file name, so only the first 64 characters are kept.
// Comparing digests keeps a failed assertion short where the objects themselves run to a megabyte.
std::string sha256Of(const std::string &bytes)
{
    peers::TempDir dir;
    peers::writeFile(dir.file("data"), bytes);
    peers::run({"sha256sum", dir.file("data")}, dir.file("sum"));
    return peers::readFile(dir.file("sum")).substr(0, 64);
}

// Pumps as the engine does, until done or a bound passes.
bool pumpUntil(const std::function<bool()> &done, const std::function<void()> &pump, int seconds = 30)
{
    // The steady clock does not move when the wall clock is adjusted, so the bound holds. It is
    // checked only between calls to `pump`; a call that blocks is not interrupted. A condition
    // that already holds returns true without pumping at all.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The name is compared exactly, so callers must use the letter case the builder stored. A header
// that is absent and one with an empty value both come back as an empty string.
std::string headerValue(const Cirrow_HTTP_RequestBuilder &builder, const std::string &name)
{
    for (uint32_t i = 0; i < cirrow_http_request_builder_get_header_count(&builder); ++i) {
        const Cirrow_StringKV *h = builder.headers[i];
        if (std::string(h->key, h->key_length) == name) return std::string(h->value, h->value_length);
    }
    return std::string();
}

std::string queryValue(const Cirrow_HTTP_RequestBuilder &builder, const std::string &name)
{
    for (uint32_t i = 0; i < cirrow_http_request_builder_get_query_param_count(&builder); ++i) {
        const Cirrow_StringKV *q = builder.query_params[i];
        if (std::string(q->key, q->key_length) == name) return std::string(q->value, q->value_length);
    }
    // A visible marker, unlike the empty string of `headerValue`, because S3 uses parameters such
    // as `uploads` that are present without a value. Returning an empty string here would hide a
    // missing one.
    return "<absent>";
}

// Ties a request builder to a scope, so a test that leaves early through a failed ASSERT still
// destroys it. Each request in a test gets its own instance, which keeps headers and parameters
// from one out of the next.
struct Builder {
    Builder(size_t size = 8192)
    {
        Cirrow_HTTP_RequestBuilderParams params{0, 10, 10, size};
        // GoogleTest's ASSERT macros return from the enclosing function and cannot be used in a
        // constructor, so a failed init is only recorded and the test body still runs.
        EXPECT_EQ(cirrow_http_request_builder_init(&b, &params), CIRROW_SUCCESS);
    }
    ~Builder() { cirrow_http_request_builder_destroy(&b); }
    std::string path() const
    {
        const char *p = nullptr;
        size_t n = 0;
        cirrow_http_request_builder_get_abs_path(&b, &p, &n);
        return std::string(p, n);
    }
    Cirrow_HTTP_RequestBuilder b{};
};

// Checks the host suffix and the length limit on region names. The two China regions get the
// `.com.cn` suffix by their whole name: `cn-north-10` merely begins like `cn-north-1` and must get
// the ordinary suffix. A name of 20 characters is accepted and one of 21 is refused.
TEST(S3Requests, EndpointsForRegions)
{
    struct Case {
        const char *region;
        int32_t code;
        const char *endpoint;
    } cases[] = {
        {"eu-west-2", CIRROW_SUCCESS, "s3.eu-west-2.amazonaws.com"},
        {"cn-north-1", CIRROW_SUCCESS, "s3.cn-north-1.amazonaws.com.cn"},
        {"cn-northwest-1", CIRROW_SUCCESS, "s3.cn-northwest-1.amazonaws.com.cn"},
        {"cn-north-10", CIRROW_SUCCESS, "s3.cn-north-10.amazonaws.com"},
        {"abcdefghijklmnopqrst", CIRROW_SUCCESS, "s3.abcdefghijklmnopqrst.amazonaws.com"},
        {"abcdefghijklmnopqrstu", CIRROW_ERROR_INVALID_ARGUMENT, nullptr},
    };
    for (const Case &c : cases) {
        // Reset for each case, so the `free` below has either the endpoint that was handed back or
        // null, which `free` ignores. The caller owns the returned string.
        char *out = nullptr;
        size_t length = 0;
        EXPECT_EQ(s3_get_endpoint_for_region(c.region, std::strlen(c.region), &out, &length), c.code) << c.region;
        if (c.endpoint != nullptr) {
            EXPECT_EQ(std::string(out, length), c.endpoint);
        }
        free(out);
    }
}

// Each block builds one request and reads it back from the builder, without any network. The
// blocks are separate scopes so that every request starts from an empty builder.
TEST(S3Requests, PathsHostsRangesAndQueries)
{
    {
        Builder get;
        Cirrow_S3_GetObjectParams params{"a b/c", 5, "bkt", 3, 0, 0, 99};
        ASSERT_EQ(cirrow_s3_get_object_set_http_params(&params, &get.b), CIRROW_SUCCESS);
        // The key had no leading slash, so one is added; the space is escaped but the slash inside
        // the key stays, as it separates path segments. The next block shows that a key which
        // already starts with a slash does not get a second one.
        EXPECT_EQ(get.path(), "/a%20b/c");
        EXPECT_EQ(headerValue(get.b, "host"), "bkt.s3.amazonaws.com");
        EXPECT_EQ(headerValue(get.b, "range"), "bytes=0-99");
        EXPECT_EQ(get.b.method, 1);
    }
    {
        Builder whole;
        // The same range limits as above, but the flag before them is 1, which asks for the whole
        // object. The limits are then ignored and no range header may appear.
        Cirrow_S3_GetObjectParams params{"/already/rooted", 15, "bkt", 3, 1, 0, 99};
        ASSERT_EQ(cirrow_s3_get_object_set_http_params(&params, &whole.b), CIRROW_SUCCESS);
        EXPECT_EQ(whole.path(), "/already/rooted");
        EXPECT_EQ(headerValue(whole.b, "range"), "");
    }
    {
        Builder part;
        const std::string data = "part bytes";
        Cirrow_S3_UploadPartParams params{"bkt", 3, "k", 1, data.data(), uint32_t(data.size()), 1, "id+1", 4, 7};
        ASSERT_EQ(cirrow_s3_upload_part_set_http_params(&params, &part.b), CIRROW_SUCCESS);
        EXPECT_EQ(part.b.method, 4);
        EXPECT_EQ(queryValue(part.b, "partNumber"), "7");
        // A bare plus sign in a query is commonly read as a space, which would name a different
        // upload, so the id has to be escaped.
        EXPECT_EQ(queryValue(part.b, "uploadId"), "id%2B1");
        EXPECT_EQ(headerValue(part.b, "content-length"), "10");
        EXPECT_FALSE(headerValue(part.b, "content-md5").empty());
        EXPECT_EQ(std::string(part.b.payload, part.b.payload_length), data);
        // Changes only the part number and builds into a fresh builder. The six-digit number has
        // to be refused; S3 itself numbers parts from 1 to 10000.
        params.part_number = 100000;
        Builder tooLong;
        EXPECT_EQ(cirrow_s3_upload_part_set_http_params(&params, &tooLong.b), CIRROW_ERROR);
    }
    {
        Builder create;
        Cirrow_S3_CreateMultipartUploadParams params{"bkt", 3, "k", 1};
        ASSERT_EQ(cirrow_s3_create_multipart_upload_set_http_params(&params, &create.b), CIRROW_SUCCESS);
        EXPECT_EQ(create.b.method, 3);
        // The parameter must be there with an empty value. If it were missing, `queryValue` would
        // return its marker and this line would fail.
        EXPECT_EQ(queryValue(create.b, "uploads"), "");
    }
}

// Only the ETags and their lengths are filled in, so the part numbers 1 and 2 in the body have to
// come from the positions in the array. A caller must therefore pass the entries in part order,
// with no gaps.
TEST(S3Requests, CompleteBodyListsEveryPartInOrder)
{
    Cirrow_S3_PartEntry parts[2]{};
    std::strcpy(parts[0].etag, "\"e1\"");
    // The length counts the quotation marks, which belong to the ETag: a quote, two characters and
    // a quote make 4. In the XML each of them has to appear as `&quot;`.
    parts[0].etag_length = 4;
    std::strcpy(parts[1].etag, "\"e2\"");
    parts[1].etag_length = 4;
    Builder complete;
    Cirrow_S3_CompleteMultipartUploadParams params{"bkt", 3, "k", 1, "up", 2, parts, 2};
    ASSERT_EQ(cirrow_s3_complete_multipart_upload_set_http_params(&params, &complete.b), CIRROW_SUCCESS);
    const std::string body(complete.b.payload, complete.b.payload_length);
    // Searching backwards from position 0 can match only at position 0, so this tests that the
    // body begins with the XML declaration.
    EXPECT_EQ(body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << body;
    EXPECT_NE(body.find("<CompleteMultipartUpload xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"),
              std::string::npos)
        << body;
    const size_t first = body.find("<Part><PartNumber>1</PartNumber><ETag>&quot;e1&quot;</ETag></Part>");
    const size_t second = body.find("<Part><PartNumber>2</PartNumber><ETag>&quot;e2&quot;</ETag></Part>");
    EXPECT_NE(first, std::string::npos) << body;
    EXPECT_NE(second, std::string::npos) << body;
    EXPECT_LT(first, second);
    // The length has to be taken after escaping, since each quotation mark grows from one byte to
    // six.
    EXPECT_EQ(headerValue(complete.b, "content-length"), std::to_string(body.size()));
}

// The parsers read name, value and length triples and one shared result record. `response` points
// at the `headers` array, so each edit of an entry below changes what the next parse sees without
// building a new response.
TEST(S3Responses, ParsersTakeWhatEachOperationNeeds)
{
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit size can hold. Cut to
    // 32 bits it would become 0 and pass for an empty object. The GET parser accepts the same
    // response.
    Cirrow_StringKV headers[] = {{"ETag", 4, "\"abc\"", 5}, {"Content-Length", 14, "4294967296", 10},
                                 {"Date", 4, "Sun, 06 Nov 1994 08:49:37 GMT", 29}};
    Cirrow_HTTP_Response response{headers, 3, "body", 4};
    Cirrow_S3_Result result{};
    EXPECT_EQ(cirrow_s3_get_object_parse_response(&response, &result), CIRROW_SUCCESS);
    EXPECT_EQ(std::string(result.get_object.etag, result.get_object.etag_length), "\"abc\"");
    // A size beyond 32 bits is refused, not cut to its low bits.
    EXPECT_EQ(cirrow_s3_head_object_parse_response(&response, &result), CIRROW_S3_OBJECT_TOO_LARGE);
    // The new value also has ten digits, so the stored value length stays right. This is the
    // largest size that still fits.
    headers[1].value = "4294967295";
    EXPECT_EQ(cirrow_s3_head_object_parse_response(&response, &result), CIRROW_SUCCESS);
    EXPECT_EQ(result.head_object.object_size, 4294967295u);
    // Header names match in any letter case; a longer or shorter name does not.
    const struct {
        const char *name;
        int32_t code;
    } names[] = {{"etag", CIRROW_SUCCESS}, {"ETAG", CIRROW_SUCCESS}, {"eTaG", CIRROW_SUCCESS},
                 {"ETa", CIRROW_S3_PARSE_ERROR}, {"ETags", CIRROW_S3_PARSE_ERROR}};
    // The three parsers all need the ETag, so each name is tried on all of them. `ETa` and `ETags`
    // guard against a comparison that stops at the shorter of two lengths.
    for (const auto &n : names) {
        headers[0].key = n.name;
        // Names are delimited by their length, so the length has to change together with the
        // pointer; `ETa` would otherwise be read with a length of 4.
        headers[0].key_length = uint32_t(std::strlen(n.name));
        headers[1].key = "content-length";
        EXPECT_EQ(cirrow_s3_get_object_parse_response(&response, &result), n.code) << n.name;
        EXPECT_EQ(cirrow_s3_head_object_parse_response(&response, &result), n.code) << n.name;
        EXPECT_EQ(cirrow_s3_upload_part_parse_response(&response, &result), n.code) << n.name;
    }
    headers[0] = {"ETag", 4, "\"abc\"", 5};

    const char created[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InitiateMultipartUploadResult>"
                           "<Bucket>b</Bucket><Key>k</Key><UploadId>x&amp;y</UploadId></InitiateMultipartUploadResult>";
    // The header count is 0, so the upload id can come only from the body. Taking one off `sizeof`
    // leaves out the terminating null byte.
    Cirrow_HTTP_Response createResponse{headers, 0, created, sizeof created - 1};
    ASSERT_EQ(cirrow_s3_create_multipart_upload_parse_response(&createResponse, &result), CIRROW_SUCCESS);
    // The id comes back as it stands in the XML, with `&amp;` not turned into `&`. Code that uses
    // the id gets this raw form.
    EXPECT_EQ(std::string(result.create_multipart_upload.upload_id, result.create_multipart_upload.upload_id_length),
              "x&amp;y");

    // S3 can answer the completion of a multipart upload with status 200 and still put an error in
    // the body. The parser therefore returns success for both bodies and reports the outcome in
    // the `error` field, so a caller has to look at the field as well as the return value.
    const char failed[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>InternalError</Code></Error>";
    Cirrow_HTTP_Response failedResponse{headers, 0, failed, sizeof failed - 1};
    ASSERT_EQ(cirrow_s3_complete_multipart_upload_parse_response(&failedResponse, &result), CIRROW_SUCCESS);
    EXPECT_EQ(result.complete_multipart_upload.error, 1u);
    const char fine[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompleteMultipartUploadResult>"
                        "<ETag>&quot;x-2&quot;</ETag></CompleteMultipartUploadResult>";
    Cirrow_HTTP_Response fineResponse{headers, 0, fine, sizeof fine - 1};
    ASSERT_EQ(cirrow_s3_complete_multipart_upload_parse_response(&fineResponse, &result), CIRROW_SUCCESS);
    EXPECT_EQ(result.complete_multipart_upload.error, 0u);
}

// Covers both halves of the exchange with the remote signer: the request that carries the string
// to sign, and the JSON answer with the signature and the access key id.
TEST(RemoteSigner, SignatureRequestCarriesTheStringToSignEncoded)
{
    Builder request;
    const std::string toSign = "AWS4-HMAC-SHA256\n20240102T030405Z\n20240102/eu-west-2/s3/aws4_request\nabc";
    Cirrow_Signer_SignatureParams params{toSign.data(), toSign.size(), "20240102T030405Z", 16, "id", 2, "fp", 2,
                                         "api.example", 11};
    ASSERT_EQ(cirrow_signer_get_signature_set_http_params(&params, &request.b), CIRROW_SUCCESS);
    Cirrow_HTTP_Request out{};
    ASSERT_EQ(cirrow_http_request_builder_get_params(&request.b, &out), CIRROW_SUCCESS);
    // The whole string to sign travels as one query value, so its line feeds become `%0A` and its
    // slashes `%2F`. Here the slashes are data, unlike those in an object key's path, which are
    // kept.
    EXPECT_EQ(std::string(out.uri, out.uri_length),
              "/file_uploads/sign?cognito_identity=id&datetime=20240102T030405Z&fingerprint=fp&to_sign="
              "AWS4-HMAC-SHA256%0A20240102T030405Z%0A20240102%2Feu-west-2%2Fs3%2Faws4_request%0Aabc");
    EXPECT_EQ(headerValue(request.b, "host"), "api.example");

    const char answer[] = "{\"signature\":\"0123\",\"accessKeyId\":\"AKID\"}";
    Cirrow_HTTP_Response response{nullptr, 0, answer, sizeof answer - 1};
    Cirrow_Signer_SignatureResult result{};
    ASSERT_EQ(cirrow_signer_get_signature_parse_response(200, &response, &result), CIRROW_SUCCESS);
    EXPECT_EQ(std::string(result.signature, result.signature_length), "0123");
    EXPECT_EQ(std::string(result.access_key_id, result.access_key_id_length), "AKID");
    // The body is the complete one parsed a moment ago, so it is the 403 status alone that makes
    // this fail.
    EXPECT_EQ(cirrow_signer_get_signature_parse_response(403, &response, &result), CIRROW_ERROR);
    const char missing[] = "{\"signature\":\"0123\"}";
    Cirrow_HTTP_Response partial{nullptr, 0, missing, sizeof missing - 1};
    // With status 200 but no `accessKeyId`, the parser must fail with a code of its own, since a
    // signature is of no use without the key id that goes into the Authorization header.
    EXPECT_EQ(cirrow_signer_get_signature_parse_response(200, &partial, &result), CIRROW_JSON_KEY_NOT_FOUND);
}

// Base fixture of the network tests. GoogleTest calls the suite functions once for each derived
// suite too, and suites run one after another, so each suite creates and deletes its own peer
// through the same static pointer. Peer state lasts for the whole suite, which is why tests store
// under different keys and compare counters by difference.
class S3Transfers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = new peers::S3Peer(); }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override
    {
        // The time offset is global to the process. It is cleared before and after each test
        // because the clock-skew test changes it, and a leftover offset would put wrong dates into
        // the signatures of later tests.
        cirrow_set_global_time_offset(0);
        peer->clearRequests();
        ASSERT_EQ(cirrow_aws_request_signer_init(&signer, S3_TEST_SIGNER_HOST, std::strlen(S3_TEST_SIGNER_HOST),
                                                 S3_TEST_SIGNER_HOST, std::strlen(S3_TEST_SIGNER_HOST),
                                                 S3_TEST_IDENTITY, std::strlen(S3_TEST_IDENTITY),
                                                 S3_TEST_FINGERPRINT, std::strlen(S3_TEST_FINGERPRINT),
                                                 S3_SERVICE_NAME, S3_TEST_REGION),
                  CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        cirrow_aws_request_signer_destroy(&signer);
        cirrow_set_global_time_offset(0);
    }
    // The S3 requests the peer saw with this method, as their JSON objects.
    static std::vector<std::string> seen(const std::string &method)
    {
        std::vector<std::string> out;
        const std::string all = peer->requests();
        // Finds requests by plain text search, not by parsing JSON. This works only while `method`
        // is the first member of each request object and no closing brace occurs inside one,
        // because the object is cut at the first brace found.
        const std::string marker = "{\"method\":\"" + method + "\"";
        for (size_t at = all.find(marker); at != std::string::npos; at = all.find(marker, at + 1)) {
            out.push_back(all.substr(at, all.find('}', at) - at + 1));
        }
        return out;
    }

    static peers::S3Peer *peer;
    Cirrow_AWS_RequestSigner signer{};
};

peers::S3Peer *S3Transfers::peer = nullptr;

// What a signing callback leaves behind. `calls` is the field that shows whether the callback ran
// at all; `result` keeps its initial 1 until then.
struct SignOutcome {
    int calls = 0;
    int32_t result = 1;
};

void onSigned(int32_t result, void *user)
{
    auto *o = static_cast<SignOutcome *>(user);
    o->calls++;
    o->result = result;
}

// Follows one signing from start to end: begin, yield until the callback, then read the headers
// that were added to the caller's builder. The request and the outcome must both stay alive until
// the callback, as they are written long after `begin_signing` has returned.
TEST_F(S3Transfers, SignerAddsTheThreeHeadersAndSignsEveryHeaderItHeld)
{
    Builder request;
    Cirrow_S3_HeadObjectParams params{"k", 1, S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET)};
    ASSERT_EQ(cirrow_s3_head_object_set_http_params(&params, &request.b), CIRROW_SUCCESS);
    // Added after the request is complete but before signing starts, to show that the signer
    // covers whatever headers it finds. The mixed-case name has to appear in lower case in the
    // signed list.
    cirrow_http_request_builder_add_header(&request.b, "X-Extra", 7, "1", 1);
    SignOutcome outcome;
    ASSERT_EQ(cirrow_aws_request_signer_begin_signing(&signer, &request.b, onSigned, &outcome), CIRROW_SUCCESS);
    Builder other;
    // A signer handles one request at a time. The second start is refused, and the single callback
    // counted below shows that it did not disturb the first.
    EXPECT_EQ(cirrow_aws_request_signer_begin_signing(&signer, &other.b, onSigned, &outcome), CIRROW_ERROR);
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }, [&] { cirrow_aws_request_signer_yield(&signer); }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, CIRROW_SUCCESS);
    // In AWS Signature Version 4 this literal takes the place of the body hash, so the signature
    // does not depend on the payload.
    EXPECT_EQ(headerValue(request.b, "x-amz-content-sha256"), "UNSIGNED-PAYLOAD");
    // The timestamp has the compact form of 8 date digits, `T`, 6 time digits and `Z`, which makes
    // 16 characters.
    EXPECT_EQ(headerValue(request.b, "x-amz-date").size(), 16u);
    const std::string authorization = headerValue(request.b, "authorization");
    EXPECT_EQ(authorization.rfind("AWS4-HMAC-SHA256 Credential=S3RVER/", 0), 0u) << authorization;
    // Signature Version 4 wants the signed header names in lower case, sorted and separated by
    // semicolons, so `x-extra` comes after the `x-amz-` names.
    EXPECT_NE(authorization.find("/eu-west-2/s3/aws4_request,SignedHeaders=host;x-amz-content-sha256;x-amz-date;"
                                 "x-extra,Signature="),
              std::string::npos)
        << authorization;
    // Once the signing is over, a yield has nothing to advance and says so with an error. Callers
    // that pump must not take that for a failed signature.
    EXPECT_EQ(cirrow_aws_request_signer_yield(&signer), CIRROW_ERROR);
}

TEST_F(S3Transfers, RefusedSignatureLeavesTheSignerIdleWithoutCallback)
{
    peer->control("failSigner403=1");
    Builder request;
    Cirrow_S3_HeadObjectParams params{"k", 1, S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET)};
    ASSERT_EQ(cirrow_s3_head_object_set_http_params(&params, &request.b), CIRROW_SUCCESS);
    SignOutcome outcome;
    ASSERT_EQ(cirrow_aws_request_signer_begin_signing(&signer, &request.b, onSigned, &outcome), CIRROW_SUCCESS);
    // Waits on the signer's state because a refusal brings no callback; waiting for
    // `outcome.calls` would run into the time limit. Code that uses the signer has to notice the
    // return to idle in the same way.
    ASSERT_TRUE(pumpUntil([&] { return signer.state == CIRROW_SIGNER_IDLE; },
                          [&] { cirrow_aws_request_signer_yield(&signer); }));
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(cirrow_aws_request_signer_yield(&signer), CIRROW_ERROR);
}

struct S3Outcome {
    int calls = 0;
    int32_t result = 1;
    int32_t operation = 0;
    bool record = false;
    std::string body;
    std::string etag;
    uint32_t size = 0;
};

// Reads only the member of the record that belongs to the reported operation. A null record is
// normal, both for failures and for operations without data to return, so `record` keeps that fact
// for the tests. Body and ETag are copied into strings so they can be checked after the callback
// returns.
void onS3(int32_t result, int32_t operation, const Cirrow_S3_Result *record, void *user)
{
    auto *o = static_cast<S3Outcome *>(user);
    o->calls++;
    o->result = result;
    o->operation = operation;
    o->record = record != nullptr;
    if (record != nullptr && operation == CIRROW_S3_OP_GET_OBJECT) {
        o->body.assign(record->get_object.body, record->get_object.body_length);
        o->etag.assign(record->get_object.etag, record->get_object.etag_length);
    }
    if (record != nullptr && operation == CIRROW_S3_OP_HEAD_OBJECT) {
        o->size = record->head_object.object_size;
        o->etag.assign(record->head_object.etag, record->head_object.etag_length);
    }
}

// Adds a client on top of the signer. The signer is initialised first because the client is given
// its address, and teardown runs the other way round so that the client never outlives it.
class S3ClientTransfers : public S3Transfers {
protected:
    void SetUp() override
    {
        S3Transfers::SetUp();
        Cirrow_S3_ClientParams params{tx, sizeof tx, rx.data(), rx.size(), peers::S3_TEST_ENDPOINT, &signer};
        ASSERT_EQ(cirrow_s3_client_init(&client, &params), CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        cirrow_s3_client_destroy(&client);
        S3Transfers::TearDown();
    }
    // Runs one operation to its callback and returns what was recorded. EXPECT is used because
    // GoogleTest's ASSERT macros work only in functions that return void. The start function is
    // passed in, so one helper serves every kind of request.
    S3Outcome run(const std::function<int32_t(S3Outcome *)> &start)
    {
        S3Outcome outcome;
        EXPECT_EQ(start(&outcome), CIRROW_SUCCESS);
        EXPECT_TRUE(pumpUntil([&] { return outcome.calls > 0; }, [&] { cirrow_s3_client_yield(&client); }));
        return outcome;
    }
    S3Outcome head(const std::string &key)
    {
        Cirrow_S3_HeadObjectParams params{key.data(), key.size(), S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET)};
        return run([&](S3Outcome *o) { return cirrow_s3_client_head_object(&client, &params, onS3, o); });
    }

    char tx[65536];
    std::vector<char> rx = std::vector<char>(262144);
    Cirrow_S3_Client client{};
};

TEST_F(S3ClientTransfers, PutThenGetWholeAndRangedThroughTheSignedPeer)
{
    const std::string data = randomBytes(5000, 1);
    // The slash and the space need different treatment in the path. If the signed path and the
    // sent path were escaped differently, the signature would not match.
    const std::string key = "dir/put one.bin";
    Cirrow_S3_PutObjectParams put{S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET), key.data(), key.size(),
                                  data.data(), uint32_t(data.size()), 1};
    S3Outcome stored = run([&](S3Outcome *o) { return cirrow_s3_client_put_object(&client, &put, onS3, o); });
    ASSERT_EQ(stored.result, CIRROW_SUCCESS) << peer->log();
    // A PUT has nothing to hand back beyond its result code, so a null record here goes with
    // success.
    EXPECT_FALSE(stored.record);

    Cirrow_S3_GetObjectParams whole{key.data(), key.size(), S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET), 1, 0, 0};
    S3Outcome got = run([&](S3Outcome *o) { return cirrow_s3_client_get_object(&client, &whole, onS3, o); });
    ASSERT_EQ(got.result, CIRROW_SUCCESS);
    EXPECT_EQ(got.body, data);
    EXPECT_EQ(got.etag, peers::jsonString(peer->head(peers::encodeKey(key)), "etag"));

    // Both ends of the range are included: bytes 10 to 99 are 90 bytes, which is what `substr(10,
    // 90)` takes.
    Cirrow_S3_GetObjectParams range{key.data(), key.size(), S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET), 0, 10, 99};
    S3Outcome part = run([&](S3Outcome *o) { return cirrow_s3_client_get_object(&client, &range, onS3, o); });
    ASSERT_EQ(part.result, CIRROW_SUCCESS);
    EXPECT_EQ(part.body, data.substr(10, 90));
    EXPECT_EQ(seen("GET").back().find("\"range\":\"bytes=10-99\"") != std::string::npos, true) << seen("GET").back();
    EXPECT_EQ(peers::jsonNumber(peer->control(""), "rejected"), 0);
}

TEST_F(S3ClientTransfers, StatusCodesMapToResponseCodes)
{
    S3Outcome missing = head("no/such/object");
    EXPECT_EQ(missing.result, CIRROW_S3_NO_SUCH_OBJECT);
    EXPECT_FALSE(missing.record);

    // A HEAD answer has no body and so no error code in XML, which leaves only the status. A
    // missing bucket is therefore reported with the same code as a missing object.
    Cirrow_S3_HeadObjectParams params{"k", 1, "other-bucket", 12};
    S3Outcome noBucket = run([&](S3Outcome *o) { return cirrow_s3_client_head_object(&client, &params, onS3, o); });
    EXPECT_EQ(noBucket.result, CIRROW_S3_NO_SUCH_OBJECT);

    // A second operation while one is under way is refused.
    S3Outcome first;
    Cirrow_S3_HeadObjectParams one{"k", 1, S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET)};
    ASSERT_EQ(cirrow_s3_client_head_object(&client, &one, onS3, &first), CIRROW_SUCCESS);
    S3Outcome second;
    EXPECT_EQ(cirrow_s3_client_head_object(&client, &one, onS3, &second), CIRROW_S3_CLIENT_BUSY);
    ASSERT_TRUE(pumpUntil([&] { return first.calls > 0; }, [&] { cirrow_s3_client_yield(&client); }));
    // The refusal was given as a return value, and the callback must not report it a second time.
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(cirrow_s3_client_yield(&client), CIRROW_ERROR);
}

TEST_F(S3ClientTransfers, ServerErrorsAreRetriedWithFreshSignatures)
{
    peer->put("retried", "abc");
    peer->clearRequests();
    peer->control("fail503=2");
    // The counter runs on through the suite, so only the difference from this starting value
    // belongs to this test. Two refused attempts and one that succeeds should cost three
    // signatures, one for each attempt.
    const int signaturesBefore = int(peers::jsonNumber(peer->control(""), "signatures"));
    auto started = std::chrono::steady_clock::now();
    S3Outcome outcome = head("retried");
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.result, CIRROW_SUCCESS);
    EXPECT_EQ(outcome.size, 3u);
    EXPECT_EQ(seen("HEAD").size(), 3u);
    EXPECT_EQ(peers::jsonNumber(peer->control(""), "signatures") - signaturesBefore, 3);
    // Back-off of 100 ms, then 200 ms, before the attempts that followed.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
}

TEST_F(S3ClientTransfers, SkewedClockIsCorrectedFromTheServerDate)
{
    peer->put("skew", "abcd");
    // The device believes the service is twenty minutes behind; the store refuses such dates.
    cirrow_set_global_time_offset(-1200);
    S3Outcome outcome = head("skew");
    EXPECT_EQ(outcome.result, CIRROW_SUCCESS);
    EXPECT_EQ(outcome.size, 4u);
    // Two seconds are allowed because the HTTP `Date` header carries whole seconds and some time
    // passes between the answer and this check.
    EXPECT_LE(std::llabs(static_cast<long long>(cirrow_get_global_time_offset())), 2);
    // The first HEAD is refused for its date and the second succeeds, so one correction has to be
    // enough.
    EXPECT_EQ(seen("HEAD").size(), 2u);
}

// Record of one download. `results`, `states` and `remaining` get an entry for each callback,
// while `lengths` grows only when data arrives, so its size is the number of chunks. `afterChunk`
// lets a test step in while the transfer is running.
struct DownloadLog {
    std::vector<int32_t> results;
    std::vector<int32_t> states;
    std::vector<uint32_t> remaining;
    std::vector<uint32_t> lengths;
    std::string data;
    bool finished = false;
    std::function<void()> afterChunk;
};

void onDownload(int32_t result, int32_t state, const char *data, uint32_t length, uint32_t remaining, void *user)
{
    auto *log = static_cast<DownloadLog *>(user);
    log->results.push_back(result);
    log->states.push_back(state);
    log->remaining.push_back(remaining);
    if (data != nullptr && length > 0) {
        log->data.append(data, length);
        log->lengths.push_back(length);
    }
    // A failure or the last chunk ends the download. The flag is set before `afterChunk` runs, and
    // that hook is called from inside the manager's yield, after the chunk has been stored.
    if (result != CIRROW_SUCCESS || state == CIRROW_S3_DOWNLOAD_LAST_CHUNK) log->finished = true;
    if (log->afterChunk && length > 0) log->afterChunk();
}

void onBufferSize(uint32_t size, void *user) { static_cast<std::vector<uint32_t> *>(user)->push_back(size); }

// Here the manager is created by `init` and not in `SetUp`, since the buffer sizes differ between
// tests. The caller's buffers must stay alive while the manager uses them.
class S3Downloads : public S3Transfers {
protected:
    void TearDown() override
    {
        // The pointer is null when a test never called `init` or has already destroyed and reset
        // the manager. Otherwise the manager has to go before the signer it refers to.
        if (manager) cirrow_s3_download_manager_destroy(manager.get());
        S3Transfers::TearDown();
    }
    void init(char *tx = nullptr, size_t txSize = 0, char *rx = nullptr, size_t rxSize = 0)
    {
        manager = std::make_unique<Cirrow_S3_DownloadManager>();
        Cirrow_S3_DownloadManagerParams params{&signer, S3_TEST_REGION, std::strlen(S3_TEST_REGION), onBufferSize,
                                               &bufferSizes, tx, txSize, rx, rxSize};
        ASSERT_EQ(cirrow_s3_download_manager_init(manager.get(), &params), CIRROW_SUCCESS);
    }
    // An empty ETag switches the check off, so the download accepts whatever version is stored. A
    // return of success means only that the download has started; its outcome comes through
    // `onDownload`.
    int32_t start(const std::string &key, uint32_t offset, const std::string &etag = std::string())
    {
        Cirrow_S3_DownloadRequest request{key.data(), key.size(), S3_TEST_BUCKET, std::strlen(S3_TEST_BUCKET),
                                          offset, uint8_t(etag.empty() ? 0 : 1), etag.data(), etag.size()};
        return cirrow_s3_download_manager_download_file(manager.get(), &request, onDownload, &log);
    }
    void finish()
    {
        ASSERT_TRUE(pumpUntil([&] { return log.finished; },
                              [&] { cirrow_s3_download_manager_yield(manager.get()); }))
            << peer->log();
        // By the time the final callback has been seen and its yield has returned, the manager
        // must be idle again, ready for another download.
        EXPECT_EQ(cirrow_s3_download_manager_get_state(manager.get()), CIRROW_S3_DOWNLOAD_IDLE);
    }

    std::unique_ptr<Cirrow_S3_DownloadManager> manager;
    DownloadLog log;
    std::vector<uint32_t> bufferSizes;
};

// An offset of 0 sends no range header at all, while an offset of 1 asks for `bytes=1-1048575`,
// whose upper end is the size less one. The first callback announces the size before any data is
// counted.
TEST_F(S3Downloads, WholeObjectInOneGetAndFromAnOffsetAsARange)
{
    const std::string data = randomBytes(1048576, 2);
    const std::string etag = peers::jsonString(peer->put("mib", data), "etag");
    init();
    ASSERT_EQ(start("mib", 0, etag), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(sha256Of(log.data), sha256Of(data));
    ASSERT_EQ(seen("GET").size(), 1u);
    EXPECT_NE(seen("GET")[0].find("\"range\":null"), std::string::npos);
    EXPECT_EQ(log.states.front(), CIRROW_S3_DOWNLOAD_SIZE_KNOWN);
    EXPECT_EQ(log.remaining.front(), 1048576u);
    EXPECT_EQ(log.states.back(), CIRROW_S3_DOWNLOAD_LAST_CHUNK);

    // Both the peer's request list and the log add up over time. They are emptied here so that the
    // counts below cover the second download alone.
    peer->clearRequests();
    log = DownloadLog();
    ASSERT_EQ(start("mib", 1, etag), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(log.data, data.substr(1));
    ASSERT_EQ(seen("GET").size(), 1u);
    EXPECT_NE(seen("GET")[0].find("\"range\":\"bytes=1-1048575\""), std::string::npos) << seen("GET")[0];
}

TEST_F(S3Downloads, SmallCallerBufferFetchesInEightKibRanges)
{
    const std::string data = randomBytes(100000, 3);
    peer->put("hundred-k", data);
    // The sizes used in these tests fit a chunk that is the receive buffer less 8192 bytes: 16384
    // - 8192 = 8192. The object of 100000 bytes then takes 12 full ranges, 98304 bytes, and a last
    // one of 1696, which makes 13.
    std::vector<char> tx(8192), rx(16384);
    init(tx.data(), tx.size(), rx.data(), rx.size());
    // Counting starts after the object has been stored and the manager set up, so that only
    // connections made by the download are included.
    peers::HandshakeCounter handshakes;
    ASSERT_EQ(start("hundred-k", 0), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(sha256Of(log.data), sha256Of(data));
    EXPECT_EQ(seen("GET").size(), 13u);
    // Thirteen signatures and thirteen ranges over one connection each: to
    // the remote signer and to the store.
    EXPECT_EQ(handshakes.count(), 2);
    ASSERT_EQ(log.lengths.size(), 13u);
    EXPECT_EQ(log.lengths.front(), 8192u);
    EXPECT_EQ(log.lengths.back(), 1696u);
    EXPECT_NE(seen("GET").back().find("\"range\":\"bytes=98304-99999\""), std::string::npos);
}

// Each range after the first is signed while the one before it streams, so
// it goes out as soon as that one ends; no signature is made twice and the
// signer keeps its one connection.
TEST_F(S3Downloads, NextRangeIsSignedWhileTheCurrentOneStreams)
{
    const std::string data = randomBytes(100000, 9);
    peer->put("ahead", data);
    std::vector<char> tx(8192), rx(16384);
    init(tx.data(), tx.size(), rx.data(), rx.size());
    peers::HandshakeCounter handshakes;
    const long long signaturesBefore = peers::jsonNumber(peer->control(""), "signatures");
    // As each range arrives, the one after it is already signed.
    int arrivedWithNextSigned = 0;
    log.afterChunk = [&] {
        // Looks into the manager during its own callback. The next request has to be signed
        // already, and its range has to start exactly where the current one ends, or there would
        // be a gap or an overlap.
        if (manager->client.ahead_state == CIRROW_S3_AHEAD_SIGNED &&
            manager->ahead_first == manager->in_flight_end)
            ++arrivedWithNextSigned;
    };
    ASSERT_EQ(start("ahead", 0), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(sha256Of(log.data), sha256Of(data));
    // There are 13 ranges, and the last has no successor to sign, so 12 is the full count. A lower
    // number would mean that some range had to wait for its signature.
    EXPECT_EQ(arrivedWithNextSigned, 12) << "every range but the last";
    EXPECT_EQ(seen("GET").size(), 13u);
    EXPECT_EQ(peers::jsonNumber(peer->control(""), "signatures") - signaturesBefore, 14) << "the HEAD and 13 GETs";
    EXPECT_EQ(handshakes.count(), 2);
    EXPECT_EQ(manager->client.ahead_state, CIRROW_S3_AHEAD_NONE) << "nothing signed past the end";
}

// A failure while the next range is being signed: the download goes on and
// every byte arrives once.
TEST_F(S3Downloads, FailuresWhileTheNextRangeIsSignedLoseNothing)
{
    struct Case {
        const char *name;
        const char *control;
    } cases[] = {
        {"store answers 503", "fail503=1"},
        {"signer refuses", "failSigner403=1"},
        {"store answers 503 twice", "fail503=2"},
    };
    const std::string data = randomBytes(70000, 10);
    peer->put("failing", data);
    std::vector<char> tx(8192), rx(16384);
    for (const Case &c : cases) {
        // Assigning a new log also drops the previous hook, so this must come before `afterChunk`
        // is set.
        log = DownloadLog();
        init(tx.data(), tx.size(), rx.data(), rx.size());
        int chunks = 0;
        log.afterChunk = [&] {
            // The fault is set up from inside the third chunk's callback, while the download is
            // under way. With 8192-byte chunks the 70000 bytes need 9 ranges, so several are still
            // to come and have to survive it.
            if (++chunks == 3) peer->control(c.control);
        };
        ASSERT_EQ(start("failing", 0), CIRROW_SUCCESS) << c.name;
        finish();
        EXPECT_EQ(log.results.back(), CIRROW_SUCCESS) << c.name;
        EXPECT_EQ(sha256Of(log.data), sha256Of(data)) << c.name;
        // `init` replaces the pointer in the next round and does not destroy the old manager, so
        // that is done here. The reset then tells `TearDown` that nothing is left to destroy.
        cirrow_s3_download_manager_destroy(manager.get());
        manager.reset();
    }
}

// Two kinds of refusal: those the service's answer brings to light, which arrive through the
// callback after a successful start, and those visible in the arguments or the state, which are
// returned at once.
TEST_F(S3Downloads, RefusedDownloadsReportTheirCode)
{
    const std::string etag = peers::jsonString(peer->put("small", "0123456789"), "etag");
    init();
    struct Case {
        const char *name;
        std::string key;
        uint32_t offset;
        std::string etag;
        int32_t code;
        bool remainingZero;
    } cases[] = {
        {"missing object", "absent", 0, "", CIRROW_ERROR, true},
        {"other ETag", "small", 0, "\"0000\"", CIRROW_S3_DOWNLOAD_ETAG_MISMATCH, false},
        {"offset at the end", "small", 10, etag, CIRROW_S3_DOWNLOAD_OFFSET_BEYOND_END, true},
    };
    for (const Case &c : cases) {
        log = DownloadLog();
        peer->clearRequests();
        ASSERT_EQ(start(c.key, c.offset, c.etag), CIRROW_SUCCESS) << c.name;
        finish();
        ASSERT_FALSE(log.results.empty()) << c.name;
        EXPECT_EQ(log.results.back(), c.code) << c.name;
        EXPECT_EQ(log.remaining.back() == 0, c.remainingZero) << c.name;
        // All three cases have to be settled without a GET, before any object data is requested.
        EXPECT_TRUE(seen("GET").empty()) << c.name;
    }
    log = DownloadLog();
    EXPECT_EQ(start("k", 0, std::string()), CIRROW_SUCCESS);
    // This start is turned away while the first is still running, and `finish` then waits for the
    // first one alone.
    EXPECT_EQ(start("k", 0, std::string()), CIRROW_S3_DOWNLOAD_STATE_MISMATCH);
    finish();
    // Only the length says 64, one more than S3 allows; the literal itself is a single character.
    // The length therefore has to be refused before the name is read.
    Cirrow_S3_DownloadRequest longBucket{"k", 1, "b", 64, 0, 0, nullptr, 0};
    EXPECT_EQ(cirrow_s3_download_manager_download_file(manager.get(), &longBucket, onDownload, &log),
              CIRROW_S3_DOWNLOAD_BUCKET_NAME_TOO_LONG);
    // S3 keys may have at most 1024 bytes, so this one is too long by one.
    std::string longKey(1025, 'k');
    Cirrow_S3_DownloadRequest tooLong{longKey.data(), longKey.size(), "b", 1, 0, 0, nullptr, 0};
    EXPECT_EQ(cirrow_s3_download_manager_download_file(manager.get(), &tooLong, onDownload, &log),
              CIRROW_S3_DOWNLOAD_KEY_TOO_LONG);
    // The flag asks for an ETag check but no ETag is given, which must be refused and not treated
    // as no check.
    Cirrow_S3_DownloadRequest noEtag{"k", 1, "b", 1, 0, 1, nullptr, 0};
    EXPECT_EQ(cirrow_s3_download_manager_download_file(manager.get(), &noEtag, onDownload, &log),
              CIRROW_ERROR_NULL_ARGUMENT);
}

TEST_F(S3Downloads, ChangedObjectEndsTheDownloadWithEtagMismatch)
{
    const std::string data = randomBytes(40000, 4);
    const std::string etag = peers::jsonString(peer->put("changing", data), "etag");
    std::vector<char> tx(8192), rx(16384);
    init(tx.data(), tx.size(), rx.data(), rx.size());
    bool replaced = false;
    log.afterChunk = [&] {
        // The replacement has the same size but other bytes, so the size cannot give the change
        // away and the ETag has to. It is stored only once, after the first of five ranges, so
        // later ranges would come from a different object than the first.
        if (!replaced) peer->put("changing", randomBytes(40000, 5));
        replaced = true;
    };
    ASSERT_EQ(start("changing", 0, etag), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(log.results.back(), CIRROW_S3_DOWNLOAD_ETAG_MISMATCH);
    EXPECT_GT(log.remaining.back(), 0u);
}

TEST_F(S3Downloads, DroppedConnectionMidTransferIsRetried)
{
    const std::string data = randomBytes(60000, 6);
    peer->put("dropped", data);
    std::vector<char> tx(8192), rx(16384);
    init(tx.data(), tx.size(), rx.data(), rx.size());
    int chunks = 0;
    log.afterChunk = [&] {
        // The peer's TLS side is restarted after the second of eight chunks, which breaks the
        // connection in the middle of the download.
        if (++chunks == 2) peer->restartTls();
    };
    ASSERT_EQ(start("dropped", 0), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(log.results.back(), CIRROW_SUCCESS);
    EXPECT_EQ(sha256Of(log.data), sha256Of(data));
    // One break is handled by trying again with the same chunk size. The buffer callback is for
    // connections that keep failing, as in the next test.
    EXPECT_TRUE(bufferSizes.empty());
}

TEST_F(S3Downloads, ConnectionThatKeepsDroppingShrinksTheChunks)
{
    const std::string data = randomBytes(300000, 7);
    peer->put("shrinking", data);
    init();
    // Five answers in a row break off: four retries, then the chunk size gives way.
    peer->control("truncateGets=5");
    ASSERT_EQ(start("shrinking", 0), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(log.results.back(), CIRROW_SUCCESS);
    // The five broken answers must leave no trace in the delivered data: if part of one had been
    // passed on and then fetched again, the digest would differ.
    EXPECT_EQ(sha256Of(log.data), sha256Of(data));
    ASSERT_EQ(bufferSizes.size(), 1u);
    // The reported number is the buffer, not the chunk: 262144 bytes of data and another 8192 on
    // top.
    EXPECT_EQ(bufferSizes.front(), 262144u + 8192u);
    const std::vector<std::string> gets = seen("GET");
    // Five attempts without a range are followed by two with one. The first takes 262144 bytes,
    // and the second the remaining 37856, up to byte 299999.
    ASSERT_EQ(gets.size(), 7u);
    EXPECT_NE(gets[4].find("\"range\":null"), std::string::npos) << gets[4];
    EXPECT_NE(gets[5].find("\"range\":\"bytes=0-262143\""), std::string::npos) << gets[5];
    EXPECT_NE(gets[6].find("\"range\":\"bytes=262144-299999\""), std::string::npos) << gets[6];
}

TEST_F(S3Downloads, ChunksHalveUntilTheyWouldFallBelowEightKib)
{
    peer->put("never", randomBytes(100000, 8));
    std::vector<char> tx(8192), rx(16384 + 8192);
    init(tx.data(), tx.size(), rx.data(), rx.size());
    // 16384-byte chunks halve to 8192; the next drop ends the download.
    peer->control("truncateGets=10");
    ASSERT_EQ(start("never", 0), CIRROW_SUCCESS);
    finish();
    // The peer serves the whole suite, so any breaks still pending are cancelled to keep them out
    // of later tests.
    peer->control("truncateGets=0");
    EXPECT_EQ(log.results.back(), CIRROW_ERROR);
    // One report, for the halving to 8192: chunk plus 8192 gives 16384. Giving up afterwards
    // changes no buffer, so it adds no entry.
    EXPECT_EQ(bufferSizes, std::vector<uint32_t>({16384u}));
}

// Record of one upload, with one entry per callback in each vector, so equal positions belong
// together. The end is judged by the last state and not by a result, because a failed upload still
// goes on through cancelling before it is over.
struct UploadLog {
    std::vector<int32_t> results;
    std::vector<int32_t> states;
    std::vector<uint32_t> done;
    std::function<void(int32_t state, uint32_t done)> onProgress;
    bool ended() const
    {
        return !states.empty() && (states.back() == CIRROW_S3_UPLOAD_FINISHED ||
                                   states.back() == CIRROW_S3_UPLOAD_CANCELLED);
    }
};

void onUpload(int32_t result, int32_t state, uint32_t done, void *user)
{
    auto *log = static_cast<UploadLog *>(user);
    log->results.push_back(result);
    log->states.push_back(state);
    log->done.push_back(done);
    if (log->onProgress) log->onProgress(state, done);
}

// Keeps an upload manager ready for each test. Teardown destroys it before the signer, whose
// address it was given.
class S3Uploads : public S3Transfers {
protected:
    void SetUp() override
    {
        S3Transfers::SetUp();
        Cirrow_S3_UploadManagerParams params{&signer, S3_TEST_REGION, std::strlen(S3_TEST_REGION)};
        ASSERT_EQ(cirrow_s3_upload_manager_init(&manager, &params), CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        cirrow_s3_upload_manager_destroy(&manager);
        S3Transfers::TearDown();
    }
    int32_t start(const std::string &key, const std::string &data, int32_t mode, const char *bucket = S3_TEST_BUCKET)
    {
        Cirrow_S3_UploadRequest request{bucket, std::strlen(bucket), key.data(), key.size(),
                                        data.data(), uint32_t(data.size()), mode, 1};
        return cirrow_s3_upload_manager_upload_file(&manager, &request, onUpload, &log);
    }
    void finish()
    {
        // Uploads here reach 10 MiB, so the limit is 60 seconds in place of the default 30. The
        // wait can also end on the manager's state, not just on the log.
        ASSERT_TRUE(pumpUntil([&] { return log.ended() || cirrow_s3_upload_manager_get_state(&manager) == 1; },
                              [&] { cirrow_s3_upload_manager_yield(&manager); }, 60))
            << peer->log();
    }
    Cirrow_S3_UploadManager manager{};
    UploadLog log;
};

TEST_F(S3Uploads, RefusedRequests)
{
    // One byte less than 5 MiB, the smallest size S3 accepts for a part other than the last.
    const std::string small(5242879, 'x');
    EXPECT_EQ(start("k", small, CIRROW_S3_UPLOAD_MODE_MULTIPART), CIRROW_S3_UPLOAD_OBJECT_TOO_SMALL);
    EXPECT_EQ(start("k", "abc", 0, "ab"), CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_SHORT);
    const std::string longBucket(64, 'b');
    EXPECT_EQ(start("k", "abc", 0, longBucket.c_str()), CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_LONG);
    EXPECT_EQ(start(std::string(1025, 'k'), "abc", 0), CIRROW_S3_UPLOAD_KEY_TOO_LONG);
    EXPECT_EQ(cirrow_s3_upload_manager_get_state(&manager), CIRROW_S3_UPLOAD_IDLE);
    EXPECT_EQ(cirrow_s3_upload_manager_cancel_upload_file(&manager), CIRROW_ERROR);
    // Refusals are reported by return value alone; the progress callback must not have been called
    // for any of them.
    EXPECT_TRUE(log.states.empty());
}

TEST_F(S3Uploads, BelowFifteenMibOnePutFromFifteenMibMultipart)
{
    // The choice and the part size, seen before anything is sent.
    struct Case {
        uint32_t size;
        int32_t mode;
        int32_t state;
        uint32_t partSize;
    } cases[] = {
        {15728639, CIRROW_S3_UPLOAD_MODE_AUTOMATIC, CIRROW_S3_UPLOAD_SENDING, 15728639},
        {15728640, CIRROW_S3_UPLOAD_MODE_AUTOMATIC, CIRROW_S3_UPLOAD_CREATING, 5242880},
        {15728640, CIRROW_S3_UPLOAD_MODE_SINGLE, CIRROW_S3_UPLOAD_SENDING, 15728640},
        {5242880, CIRROW_S3_UPLOAD_MODE_MULTIPART, CIRROW_S3_UPLOAD_CREATING, 5242880},
    };
    const std::string big(15728640, 'b');
    for (const Case &c : cases) {
        log = UploadLog();
        // The temporary made by `substr` is gone after this statement. The loop never yields
        // between start and cancel, so no upload is sent from it.
        ASSERT_EQ(start("choice", big.substr(0, c.size), c.mode), CIRROW_SUCCESS) << c.size;
        EXPECT_EQ(cirrow_s3_upload_manager_get_state(&manager), c.state) << c.size;
        // For a single PUT the part size is the whole object, and for a multipart upload it is 5
        // MiB. Automatic mode switches at exactly 15728640 bytes, and an explicit mode overrides
        // that choice.
        EXPECT_EQ(manager.part_size, c.partSize) << c.size;
        EXPECT_EQ(cirrow_s3_upload_manager_cancel_upload_file(&manager), CIRROW_SUCCESS) << c.size;
        // With no request in flight, the cancel is complete when the call returns: the callback
        // has already run, and no yield is needed.
        EXPECT_EQ(log.states.back(), CIRROW_S3_UPLOAD_CANCELLED) << c.size;
        EXPECT_EQ(cirrow_s3_upload_manager_get_state(&manager), CIRROW_S3_UPLOAD_IDLE);
    }
    EXPECT_TRUE(seen("PUT").empty());

    log = UploadLog();
    const std::string single = randomBytes(1000000, 9);
    ASSERT_EQ(start("single", single, CIRROW_S3_UPLOAD_MODE_AUTOMATIC), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(log.states, std::vector<int32_t>({CIRROW_S3_UPLOAD_SENDING, CIRROW_S3_UPLOAD_FINISHED}));
    EXPECT_EQ(log.done.back(), 1000000u);
    EXPECT_EQ(seen("PUT").size(), 1u);
    EXPECT_EQ(peers::jsonNumber(peer->head("single"), "size"), 1000000);
}

TEST_F(S3Uploads, MultipartUploadMatchesTheReferenceClient)
{
    // Two parts of 5242880 bytes and one byte more, so the third part is a single byte. This shows
    // that only the last part may be smaller than the minimum.
    const std::string data = randomBytes(10485761, 10);
    ASSERT_EQ(start("parts", data, CIRROW_S3_UPLOAD_MODE_MULTIPART), CIRROW_SUCCESS);
    finish();
    EXPECT_EQ(log.states.back(), CIRROW_S3_UPLOAD_FINISHED);
    EXPECT_EQ(log.done.back(), 10485761u);
    const std::vector<std::string> puts = seen("PUT");
    ASSERT_EQ(puts.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_NE(puts[n - 1].find("partNumber=" + std::to_string(n)), std::string::npos) << puts[n - 1];
    }
    // The reference client's upload of the same bytes in the same parts gets the same ETag.
    const std::string ours = peers::jsonString(peer->head("parts"), "etag");
    // The ETag of a multipart object depends on where the parts were cut as well as on the bytes,
    // so the reference upload must use the same part size.
    const std::string reference = peers::jsonString(peer->putMultipart("parts-reference", data, 5242880), "etag");
    // Without this, two lookups that both found nothing would compare as equal.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, reference);
    EXPECT_EQ(peers::jsonNumber(peer->head("parts"), "size"), 10485761);
    EXPECT_EQ(peers::jsonNumber(peer->control(""), "rejected"), 0);
}

TEST_F(S3Uploads, CancelDuringTheSecondPartAbortsAfterItsAnswer)
{
    const std::string data = randomBytes(10485761, 11);
    bool cancelAsked = false;
    // The state is still sending and 5242880 bytes are done, so the first part is finished and the
    // second is next. The hook only notes this; the cancel itself is made outside the callback,
    // between yields.
    log.onProgress = [&](int32_t state, uint32_t done) {
        if (state == CIRROW_S3_UPLOAD_SENDING && done == 5242880u) cancelAsked = true;
    };
    ASSERT_EQ(start("cancelled", data, CIRROW_S3_UPLOAD_MODE_MULTIPART), CIRROW_SUCCESS);
    bool cancelled = false;
    EXPECT_TRUE(pumpUntil([&] { return log.ended(); }, [&] {
        cirrow_s3_upload_manager_yield(&manager);
        // Waits until the client has a request in flight, so the cancel falls on a part whose
        // answer is still due. The manager has to take that answer before it can send the abort,
        // and a second cancel in the meantime is an error.
        if (cancelAsked && !cancelled && manager.client.state == CIRROW_S3_CLIENT_IN_FLIGHT) {
            EXPECT_EQ(cirrow_s3_upload_manager_cancel_upload_file(&manager), CIRROW_SUCCESS);
            EXPECT_EQ(cirrow_s3_upload_manager_cancel_upload_file(&manager), CIRROW_ERROR);
            cancelled = true;
        }
    }));
    ASSERT_GE(log.states.size(), 2u) << ::testing::PrintToString(log.states) << ::testing::PrintToString(log.results);
    EXPECT_EQ(log.states[log.states.size() - 2], CIRROW_S3_UPLOAD_CANCELLING);
    EXPECT_EQ(log.states.back(), CIRROW_S3_UPLOAD_CANCELLED) << peer->requests();
    // The second PUT was already on its way and still counts, but the third part must never be
    // sent. The single DELETE is the abort.
    EXPECT_EQ(seen("PUT").size(), 2u);
    EXPECT_EQ(seen("DELETE").size(), 1u);
    EXPECT_EQ(peers::jsonNumber(peer->control(""), "aborted"), 1);
    EXPECT_NE(peer->head("cancelled").find("missing"), std::string::npos);
    EXPECT_EQ(cirrow_s3_upload_manager_get_state(&manager), CIRROW_S3_UPLOAD_IDLE);
}

TEST_F(S3Uploads, FailedPartIsReportedAndTheUploadAborted)
{
    const std::string data = randomBytes(5242880, 12);
    peer->control("failPut400=1");
    ASSERT_EQ(start("lost", data, CIRROW_S3_UPLOAD_MODE_MULTIPART), CIRROW_SUCCESS);
    finish();
    // Results and states line up by position: the fourth callback is the failed part, and the two
    // after it report the clean-up as successful. The last result alone would look like a success,
    // so a caller has to keep the error when it arrives.
    EXPECT_EQ(log.results, std::vector<int32_t>({0, 0, 0, CIRROW_ERROR, 0, 0})) << peer->requests();
    EXPECT_EQ(log.states,
              std::vector<int32_t>({CIRROW_S3_UPLOAD_CREATING, CIRROW_S3_UPLOAD_ID_RECEIVED, CIRROW_S3_UPLOAD_SENDING,
                                    CIRROW_S3_UPLOAD_SENDING, CIRROW_S3_UPLOAD_CANCELLING, CIRROW_S3_UPLOAD_CANCELLED}));
    // The one DELETE is the abort, which discards the upload that had been created on the server.
    EXPECT_EQ(seen("DELETE").size(), 1u);
    EXPECT_EQ(cirrow_s3_upload_manager_get_state(&manager), CIRROW_S3_UPLOAD_IDLE);

    // Without an upload id there is nothing to abort: the upload ends at once.
    log = UploadLog();
    ASSERT_EQ(start("nowhere", data, CIRROW_S3_UPLOAD_MODE_MULTIPART, "nosuchbucket"), CIRROW_SUCCESS);
    finish();
    // Creating the upload fails, so there are only four callbacks where the failed part above gave
    // six. The error again comes before two results of 0.
    EXPECT_EQ(log.results, std::vector<int32_t>({0, CIRROW_ERROR, 0, 0}));
    EXPECT_EQ(log.states.back(), CIRROW_S3_UPLOAD_CANCELLED);
}

} // namespace
