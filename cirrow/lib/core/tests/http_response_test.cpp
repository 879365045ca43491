#include "core/http_response.h"
#include "core/response_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves a canned byte stream and records the size of every read asked for.
struct ScriptedNetwork {
    Cirrow_Network network{};
    std::string data;
    size_t offset = 0;
    std::vector<size_t> asked;
    int32_t atEnd = CIRROW_SSL_CONNECTION_CLOSED;

    explicit ScriptedNetwork(std::string bytes) : data(std::move(bytes))
    {
        network.state = this;
        network.read = [](Cirrow_Network *n, uint8_t *buffer, size_t length, size_t *count) {
            auto *self = static_cast<ScriptedNetwork *>(n->state);
            self->asked.push_back(length);
            size_t take = std::min(length, self->data.size() - self->offset);
            memcpy(buffer, self->data.data() + self->offset, take);
            self->offset += take;
            *count = take;
            return take > 0 ? int32_t(CIRROW_SUCCESS) : self->atEnd;
        };
    }
};

struct Result {
    int calls = 0;
    int32_t code = 1;
    int32_t status = 0;
    size_t used = 0;
    std::string body;
    uint32_t headers = 0;
};

void collect(int32_t code, int32_t status, size_t used, Cirrow_StringKV *, uint32_t count,
             const char *body, size_t length, void *out)
{
    auto *r = static_cast<Result *>(out);
    ++r->calls;
    r->code = code;
    r->status = status;
    r->used = used;
    r->headers = count;
    r->body.assign(body != nullptr ? body : "", length);
}

Result handle(ScriptedNetwork &net, int32_t method = 1, size_t room = 1024)
{
    std::vector<char> buffer(room);
    Cirrow_StringKV headers[20];
    Cirrow_HTTP_ResponseHandler handler;
    Result result;
    EXPECT_EQ(cirrow_http_response_handler_init(&handler, collect, &result, &net.network, method,
                                                buffer.data(), buffer.size(), headers, 20),
              CIRROW_SUCCESS);
    EXPECT_EQ(handler.silence_limit_s, 10);
    cirrow_http_response_handler_yield(&handler, 1000);
    return result;
}

TEST(HttpResponseHandler, ReadsHeadersByteWiseAndBodiesInChunksWithoutOverreading)
{
    const std::string body(600, 'q');
    const std::string response =
        "HTTP/1.1 201 Created\r\nContent-Length: 600\r\nA: b\r\n\r\n" + body;
    ScriptedNetwork net(response + "NEXT FRAME");
    Result r = handle(net);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.code, CIRROW_SUCCESS);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.headers, 2u);
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(net.offset, response.size()); // the following bytes stay unread
    const size_t headerBytes = response.size() - body.size();
    ASSERT_EQ(net.asked.size(), headerBytes + 3);
    EXPECT_TRUE(std::all_of(net.asked.begin(), net.asked.begin() + long(headerBytes),
                            [](size_t n) { return n == 1; }));
    EXPECT_EQ(std::vector<size_t>(net.asked.end() - 3, net.asked.end()),
              (std::vector<size_t>{256, 256, 88}));
}

TEST(HttpResponseHandler, HeadChunkedAndRefusals)
{
    ScriptedNetwork head("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
    head.atEnd = CIRROW_SSL_NOTHING_TO_READ;
    Result r = handle(head, 2);
    EXPECT_EQ(r.code, CIRROW_SUCCESS);
    EXPECT_EQ(r.body, "");

    ScriptedNetwork chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
    r = handle(chunked);
    EXPECT_EQ(r.code, CIRROW_SUCCESS);
    EXPECT_EQ(r.body, "abcde");
    EXPECT_TRUE(std::all_of(chunked.asked.begin(), chunked.asked.end(),
                            [](size_t n) { return n == 1; }));

    ScriptedNetwork garbage("HTTP/1.1 2x0 OK\r\n\r\n");
    EXPECT_EQ(handle(garbage).code, CIRROW_HTTP_MALFORMED_RESPONSE);

    ScriptedNetwork tooBig("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x'));
    EXPECT_EQ(handle(tooBig, 1, 110).code, CIRROW_HTTP_MALFORMED_RESPONSE);

    std::string many = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 21; ++i) {
        many += "H" + std::to_string(i) + ": v\r\n";
    }
    ScriptedNetwork tooMany(many + "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(handle(tooMany).code, CIRROW_HTTP_MALFORMED_RESPONSE);

    // Cut short by the peer.
    ScriptedNetwork cut("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_EQ(handle(cut).code, CIRROW_SSL_CONNECTION_CLOSED);
    ScriptedNetwork failing("HTTP/1.1 200 OK\r\n");
    failing.atEnd = CIRROW_SSL_READ_ERROR;
    EXPECT_EQ(handle(failing).code, CIRROW_SSL_READ_ERROR);

    Cirrow_HTTP_ResponseHandler handler;
    Cirrow_StringKV headers[1];
    char buffer[4];
    EXPECT_EQ(cirrow_http_response_handler_init(&handler, collect, nullptr, nullptr, 1, buffer, 4,
                                                headers, 1),
              CIRROW_ERROR_NULL_ARGUMENT);
}

} // namespace

TEST(HttpHeaderNames, MatchInAnyLetterCaseAndOnlyWhole)
{
    const Cirrow_StringKV headers[] = {{"content-length", 14, "5", 1},
                                       {"SEC-WEBSOCKET-ACCEPT", 20, "abc=", 4},
                                       {"ETag", 4, "\"x\"", 3},
                                       {"etag", 4, "\"second\"", 8}};
    const struct {
        const char *name;
        int found;  // index into headers, -1 for none
    } cases[] = {
        {"Content-Length", 0}, {"sec-websocket-accept", 1}, {"Sec-WebSocket-Accept", 1},
        {"etag", 2},  // the first of two with the same name
        {"ETa", -1},  {"ETagX", -1}, {"", -1}, {"Date", -1},
    };
    for (const auto &c : cases) {
        const Cirrow_StringKV *h = cirrow_http_find_header(headers, 4, c.name);
        EXPECT_EQ(h, c.found < 0 ? nullptr : &headers[c.found]) << c.name;
    }
    // Only ASCII letters fold: bytes that differ otherwise stay different.
    EXPECT_EQ(cirrow_http_header_name_equals("x[", 2, "x{"), 0);
    EXPECT_EQ(cirrow_http_header_name_equals("\xC4", 1, "\xE4"), 0);
    EXPECT_EQ(cirrow_http_find_header(nullptr, 0, "etag"), nullptr);
}
