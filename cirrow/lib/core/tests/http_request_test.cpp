#include "core/http_request.h"
#include "core/response_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class HttpRequestBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cirrow_HTTP_RequestBuilderParams params{1, 3, 4, 512};
        ASSERT_EQ(cirrow_http_request_builder_init(&builder, &params), CIRROW_SUCCESS);
    }
    void TearDown() override { cirrow_http_request_builder_destroy(&builder); }

    int32_t header(const char *name, const char *value)
    {
        return cirrow_http_request_builder_add_header(&builder, name, strlen(name), value,
                                                      strlen(value));
    }
    int32_t param(Cirrow_HTTP_RequestBuilder *b, const char *name, const char *value)
    {
        return cirrow_http_request_builder_add_query_param(b, name, strlen(name), value,
                                                           strlen(value));
    }
    static std::string serialize(const Cirrow_HTTP_Request &request)
    {
        std::vector<char> buffer(cirrow_http_get_request_length(&request) + 1);
        size_t length = 0;
        EXPECT_EQ(cirrow_http_serialize_request(&request, buffer.data(), buffer.size(), &length),
                  CIRROW_SUCCESS);
        EXPECT_EQ(length, cirrow_http_get_request_length(&request));
        EXPECT_EQ(buffer[length], '\0');
        return std::string(buffer.data(), length);
    }

    Cirrow_HTTP_RequestBuilder builder;
};

TEST_F(HttpRequestBuilder, SortsHeadersAndQueryAndSerialises)
{
    ASSERT_EQ(cirrow_http_request_builder_set_abs_path(&builder, "/things/x", 9), CIRROW_SUCCESS);
    ASSERT_EQ(param(&builder, "b", "2"), CIRROW_SUCCESS);
    ASSERT_EQ(param(&builder, "a", "1"), CIRROW_SUCCESS);
    ASSERT_EQ(param(&builder, "uploads", ""), CIRROW_SUCCESS);
    ASSERT_EQ(header("X-Amz-Date", "20250101T000000Z"), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_add_host_header(&builder, "example.test", 12),
              CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_add_content_length_header(&builder, 5), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_set_payload(&builder, "hello", 5), CIRROW_SUCCESS);
    cirrow_http_request_builder_set_method(&builder, 4);

    Cirrow_HTTP_Request request;
    ASSERT_EQ(cirrow_http_request_builder_get_params(&builder, &request), CIRROW_SUCCESS);
    EXPECT_EQ(std::string(request.uri, request.uri_length), "/things/x?a=1&b=2&uploads");
    EXPECT_EQ(request.header_count, 3u);
    EXPECT_EQ(serialize(request), "PUT /things/x?a=1&b=2&uploads HTTP/1.1\r\n"
                                  "content-length: 5\r\n"
                                  "host: example.test\r\n"
                                  "x-amz-date: 20250101T000000Z\r\n"
                                  "\r\n"
                                  "hello");
    // Room for three headers only; a failed add changes nothing.
    EXPECT_EQ(header("range", "bytes=0-1"), CIRROW_ERROR_BUFFER_TOO_SHORT);
    EXPECT_EQ(cirrow_http_request_builder_get_header_count(&builder), 3u);
}

TEST_F(HttpRequestBuilder, QueryValuesAreStoredEncodedAndCopiedAsStored)
{
    ASSERT_EQ(cirrow_http_request_builder_set_abs_path(&builder, "/", 1), CIRROW_SUCCESS);
    ASSERT_EQ(param(&builder, "prefix", "a b/c"), CIRROW_SUCCESS);
    ASSERT_EQ(param(&builder, "k=y", "\xC3\xA9"), CIRROW_SUCCESS);
    Cirrow_HTTP_RequestBuilder copy;
    Cirrow_HTTP_RequestBuilderParams params{0, 2, 2, 128};
    ASSERT_EQ(cirrow_http_request_builder_init(&copy, &params), CIRROW_SUCCESS);
    ASSERT_EQ(param(&copy, "stale", "x"), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_copy(&copy, &builder), CIRROW_SUCCESS);
    for (Cirrow_HTTP_RequestBuilder *b : {&builder, &copy}) {
        Cirrow_HTTP_Request request;
        ASSERT_EQ(cirrow_http_request_builder_get_params(b, &request), CIRROW_SUCCESS);
        EXPECT_EQ(std::string(request.uri, request.uri_length), "/?k%3Dy=%C3%A9&prefix=a%20b%2Fc");
        EXPECT_EQ(request.method, 1);
        EXPECT_EQ(request.headers, nullptr);
        EXPECT_EQ(serialize(request), "GET /?k%3Dy=%C3%A9&prefix=a%20b%2Fc HTTP/1.1\r\n\r\n");
    }
    const char *path = nullptr;
    size_t length = 0;
    ASSERT_EQ(cirrow_http_request_builder_get_abs_path(&copy, &path, &length), CIRROW_SUCCESS);
    EXPECT_EQ(std::string(path, length), "/");
    cirrow_http_request_builder_destroy(&copy);
}

TEST_F(HttpRequestBuilder, HeaderHelpersAndLimits)
{
    ASSERT_EQ(cirrow_http_request_builder_add_range_header(&builder, 0, 1023), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_add_content_md5_header(&builder, "", 0), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_set_abs_path(&builder, "/", 1), CIRROW_SUCCESS);
    Cirrow_HTTP_Request request;
    ASSERT_EQ(cirrow_http_request_builder_get_params(&builder, &request), CIRROW_SUCCESS);
    EXPECT_EQ(serialize(request), "GET / HTTP/1.1\r\n"
                                  "content-md5: 1B2M2Y8AsgTpgAmY7PhCfg==\r\n"
                                  "range: bytes=0-1023\r\n\r\n");

    // The data area bounds every copy.
    std::string big(1100, 'p');
    EXPECT_EQ(cirrow_http_request_builder_set_payload(&builder, big.data(), big.size()),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    EXPECT_EQ(cirrow_http_request_builder_get_max_request_size(&builder), 512u);
    EXPECT_EQ(cirrow_http_request_builder_set_abs_path(&builder, big.data(), 1023), CIRROW_SUCCESS);
    std::string longPath(1024, '/');
    EXPECT_EQ(cirrow_http_request_builder_set_abs_path(&builder, longPath.data(), longPath.size()),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    std::string longValue(300, ' ');
    EXPECT_EQ(param(&builder, "v", longValue.c_str()), CIRROW_ERROR_BUFFER_TOO_SHORT); // 900 > room

    // A path plus query longer than the URI buffer is refused.
    Cirrow_HTTP_RequestBuilder wide;
    Cirrow_HTTP_RequestBuilderParams params{1, 1, 2, 4096};
    ASSERT_EQ(cirrow_http_request_builder_init(&wide, &params), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_set_abs_path(&wide, big.data(), 1023), CIRROW_SUCCESS);
    ASSERT_EQ(param(&wide, "v", std::string(1021, '~').c_str()), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_http_request_builder_get_params(&wide, &request), CIRROW_SUCCESS);
    EXPECT_EQ(request.uri_length, 2047u);
    ASSERT_EQ(param(&wide, "w", ""), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_http_request_builder_get_params(&wide, &request),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    cirrow_http_request_builder_destroy(&wide);

    EXPECT_EQ(cirrow_http_request_builder_add_header(nullptr, "a", 1, "b", 1),
              CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_http_request_builder_set_abs_path(&builder, nullptr, 0),
              CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_http_request_builder_get_abs_path(&builder, nullptr, nullptr), CIRROW_ERROR);
}

TEST(HttpSerialize, BufferLimitsAndPairHelpers)
{
    Cirrow_StringKV pairs[2];
    cirrow_http_get_host_header(&pairs[0], "h.test");
    cirrow_http_get_accept_version_header(&pairs[1], "2");
    Cirrow_StringKV *pointers[] = {&pairs[0], &pairs[1]};
    EXPECT_EQ(cirrow_http_get_headers_length(pointers, 2), 2u + 4 + 6 + 4 + 14 + 1 + 4);
    char buffer[64];
    size_t length = 0;
    ASSERT_EQ(cirrow_http_serialize_headers(pointers, 2, buffer, sizeof(buffer), &length),
              CIRROW_SUCCESS);
    EXPECT_EQ(std::string(buffer, length), "host: h.test\r\naccept-version: 2\r\n\r\n");
    EXPECT_EQ(cirrow_http_serialize_headers(pointers, 2, buffer, length - 1, &length),
              CIRROW_HTTP_TX_BUFFER_TOO_SHORT);
    EXPECT_EQ(cirrow_http_serialize_headers(nullptr, 2, buffer, 64, &length),
              CIRROW_ERROR_NULL_ARGUMENT);
    ASSERT_EQ(cirrow_http_serialize_headers(nullptr, 0, buffer, 2, &length), CIRROW_SUCCESS);
    EXPECT_EQ(length, 2u);

    Cirrow_HTTP_Request request{2, "/", 1, pointers, 2, nullptr, 0};
    size_t needed = cirrow_http_get_request_length(&request);
    std::vector<char> out(needed + 1);
    EXPECT_EQ(cirrow_http_serialize_request(&request, out.data(), needed, &length),
              CIRROW_HTTP_TX_BUFFER_TOO_SHORT);
    ASSERT_EQ(cirrow_http_serialize_request(&request, out.data(), needed + 1, &length),
              CIRROW_SUCCESS);
    EXPECT_EQ(std::string(out.data(), 16), "HEAD / HTTP/1.1\r");
    Cirrow_HTTP_Request broken{1, "/", 1, nullptr, 0, nullptr, 3};
    EXPECT_EQ(cirrow_http_serialize_request(&broken, out.data(), out.size(), &length),
              CIRROW_ERROR_NULL_ARGUMENT);

    Cirrow_StringKV pair;
    char digits[8];
    ASSERT_EQ(cirrow_http_get_content_length_header(&pair, 1234567, digits, sizeof(digits), &length),
              CIRROW_SUCCESS);
    EXPECT_EQ(std::string(pair.value, pair.value_length), "1234567");
    EXPECT_EQ(std::string(pair.key, pair.key_length), "content-length");
    EXPECT_EQ(cirrow_http_get_content_length_header(&pair, 12345678, digits, sizeof(digits), &length),
              CIRROW_ERROR_BUFFER_TOO_SHORT);
    EXPECT_STREQ(cirrow_http_method_string(0), "DELETE");
    EXPECT_STREQ(cirrow_http_method_string(3), "POST");
}

} // namespace
