/*
 * Tests the HTTP client over real TLS connections, against nginx for ordinary responses and
 * against a raw peer for cut-off or silent ones. The HttpClient fixture prepares the trusted root
 * and a request builder; a test then starts its peer and calls makeClient with that port. Requests
 * finish asynchronously: nothing moves until the client is yielded, and the record callback copies
 * the result into an Outcome that outlives the call. Timeouts and retry delays are tested with a
 * fake clock, so that they pass without real waiting.
 */
#include "core/cacerts.h"
#include "core/http_client.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/response_code.h"

#include "fake_clock.h"
#include "peer_support.h"
#include "raw_tls_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Collects what one callback delivered. The client pointer is optional; without it
// networkStateInCallback stays at -1.
struct Outcome {
    bool done = false;
    int32_t code = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int networkStateInCallback = -1;
    Cirrow_HTTP_Client *client = nullptr;

    // Compares names exactly, case included. The marker for a missing header differs from an empty
    // value, so a failed comparison shows which of the two it was.
    std::string header(const std::string &name) const
    {
        for (const auto &h : headers) {
            if (h.first == name) {
                return h.second;
            }
        }
        return "<none>";
    }
};

void record(int32_t code, const Cirrow_HTTP_Response *response, void *user_data)
{
    auto *outcome = static_cast<Outcome *>(user_data);
    outcome->done = true;
    outcome->code = code;
    // Cleared first so that an Outcome used again holds nothing from an earlier response, even if
    // this one is null.
    outcome->headers.clear();
    outcome->body.clear();
    if (response != nullptr) {
        for (uint32_t i = 0; i < response->header_count; ++i) {
            const Cirrow_StringKV &h = response->headers[i];
            outcome->headers.emplace_back(std::string(h.key, h.key_length),
                                          std::string(h.value, h.value_length));
        }
        outcome->body.assign(response->body != nullptr ? response->body : "",
                             response->body_length);
    }
    // Read here and not after the yield, because tests need to know whether the connection was
    // already closed when the callback ran.
    if (outcome->client != nullptr) {
        outcome->networkStateInCallback = cirrow_http_get_client_network_state(outcome->client);
    }
}

// SetUp leaves out the client, since it needs the port of a peer that each test starts itself.
// Tests therefore call makeClient before get or pump.
class HttpClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        certificate = pki->issue("localhost", "DNS:localhost,IP:127.0.0.1");
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }

    void SetUp() override
    {
        cirrow_set_root_certificates_override(pki->caPem().c_str());
        Cirrow_HTTP_RequestBuilderParams builderParams{1, 8, 4, 4096};
        ASSERT_EQ(cirrow_http_request_builder_init(&builder, &builderParams), CIRROW_SUCCESS);
    }
    void TearDown() override
    {
        // The client works on top of network, so it is destroyed first. The flag keeps an
        // uninitialised client from being destroyed.
        if (clientReady) {
            cirrow_http_client_destroy(&client);
        }
        cirrow_tls_destroy(&network);
        cirrow_http_request_builder_destroy(&builder);
        cirrow_set_root_certificates_override(nullptr);
    }

    // Each location serves one case of the response tests: a plain body, a closed connection, a
    // chunked body, a response larger than the receive buffer, and header counts on both sides of
    // the limit.
    void startNginx()
    {
        // The 5000 bytes cannot fit in the 2048 bytes of rx, so this response must be refused.
        peers::writeFile(dir.file("big.txt"), std::string(5000, 'b'));
        // The server-side include is expanded while sending, so nginx does not know the length
        // beforehand and answers in chunks. The expected text is alphabetagamma.
        peers::writeFile(dir.file("page.html"), "alpha<!--# echo var=\"none\" default=\"beta\" -->gamma");
        std::string locations = "    location = /small { return 200 \"hello\"; }\n"
                                "    location = /close { keepalive_timeout 0; return 200 \"bye\"; }\n"
                                "    location = /page.html { ssi on; }\n";
        // nginx sends Server, Date, Content-Type, Content-Length and Connection.
        for (int count : {20, 21}) {
            locations += "    location = /headers" + std::to_string(count) + " {";
            // Starts at 5 for the five headers nginx adds itself: for a count of 20 it adds X-H5
            // to X-H19, 15 headers, which makes 20 in all.
            for (int i = 5; i < count; ++i) {
                locations += " add_header X-H" + std::to_string(i) + " " + std::to_string(i) + ";";
            }
            locations += " return 200 \"x\"; }\n";
        }
        nginx = std::make_unique<peers::NginxServer>(dir, certificate, pki->keyPath(), locations);
        port = nginx->port();
    }

    // The parameters, network and buffer are members, so they last as long as the client that uses
    // them. A test that calls this again must first destroy the client and the network.
    void makeClient(int toPort, uint32_t readMs = 2000)
    {
        tlsParams = Cirrow_TLS_ConnectParams{"localhost", static_cast<uint16_t>(toPort), 2000,
                                             readMs, 2000, cacerts};
        ASSERT_EQ(cirrow_tls_init(&network, &tlsParams), 0);
        Cirrow_HTTP_ClientParams params{nullptr, 0, rx, sizeof(rx), 3, 1000, 2000};
        ASSERT_EQ(cirrow_http_client_init(&client, &params, &network), CIRROW_SUCCESS);
        clientReady = true;
        outcome.client = &client;
    }

    // Resets the shared builder, whose storage holds the text of the request, so a request
    // returned earlier must not be used after another call.
    Cirrow_HTTP_Request request(int method, const std::string &path)
    {
        cirrow_http_request_builder_reset(&builder);
        cirrow_http_request_builder_set_method(&builder, method);
        cirrow_http_request_builder_set_abs_path(&builder, path.data(), path.size());
        cirrow_http_request_builder_add_host_header(&builder, "localhost", 9);
        Cirrow_HTTP_Request r;
        EXPECT_EQ(cirrow_http_request_builder_get_params(&builder, &r), CIRROW_SUCCESS);
        return r;
    }

    // Pumps until the callback has run, with a bound.
    void pump(Outcome &o, int seconds = 10)
    {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (!o.done && Clock::now() < end) {
            cirrow_http_client_yield(&client, 50);
        }
        // In a helper ASSERT leaves just the helper, not the test. After a timeout get still
        // returns an Outcome, with done false and code 0, and the checks that follow fail too.
        ASSERT_TRUE(o.done) << "no response within " << seconds << " s";
    }

    // Sends one request and waits for its answer. The callback writes to the local Outcome through
    // a pointer, which is why this does not return while a response may still arrive within the
    // time limit.
    Outcome get(int method, const std::string &path)
    {
        Outcome o;
        o.client = &client;
        Cirrow_HTTP_Request r = request(method, path);
        EXPECT_EQ(cirrow_http_client_make_request(&client, &r, record, &o), CIRROW_SUCCESS);
        pump(o);
        return o;
    }

    static peers::TestPki *pki;
    static std::string certificate;
    // Declared before nginx, so it is destroyed after it and the served files last as long as the
    // server.
    peers::TempDir dir;
    std::unique_ptr<peers::NginxServer> nginx;
    int port = 0;
    Cirrow_HTTP_RequestBuilder builder;
    Cirrow_TLS_ConnectParams tlsParams;
    Cirrow_Network network{};
    Cirrow_HTTP_Client client;
    bool clientReady = false;
    char rx[2048];
    Outcome outcome;
};

peers::TestPki *HttpClient::pki = nullptr;
std::string HttpClient::certificate;

// All cases share one client, so the order matters: each refused response is followed by a normal
// /small request, which proves that the client reconnects and reads a fresh answer. A null body
// means that the body is not compared.
TEST_F(HttpClient, ResponsesFromNginx)
{
    startNginx();
    makeClient(port);
    struct Case {
        int method;
        const char *path;
        int32_t code;
        const char *body;
    } cases[] = {
        {1, "/small", 200, "hello"},
        {2, "/small", 200, ""}, // HEAD: complete after its headers
        {1, "/page.html", 200, "alphabetagamma"},
        {1, "/headers20", 200, "x"},
        {1, "/missing", 404, nullptr},
        // A refused response closes the connection: its rest is never read as the next one.
        {1, "/headers21", CIRROW_HTTP_MALFORMED_RESPONSE, nullptr},
        {1, "/small", 200, "hello"},
        {1, "/big.txt", CIRROW_HTTP_MALFORMED_RESPONSE, nullptr},
        {1, "/small", 200, "hello"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Outcome o = get(c.method, c.path);
        EXPECT_EQ(o.code, c.code);
        if (c.body != nullptr) {
            EXPECT_EQ(o.body, c.body);
        }
        // After every case the client must be ready again, also when the response was refused.
        EXPECT_EQ(cirrow_http_get_client_state(&client), CIRROW_HTTP_CLIENT_IDLE);
        if (c.method == 2) {
            // The header gives the 5 bytes of hello although no body follows; a client that waited
            // for them would hang here.
            EXPECT_EQ(o.header("Content-Length"), "5");
        }
        if (std::string(c.path) == "/page.html") {
            EXPECT_EQ(o.header("Transfer-Encoding"), "chunked");
        }
        if (std::string(c.path) == "/headers20") {
            // Twenty headers are still accepted, while the case with 21 must fail.
            EXPECT_EQ(o.headers.size(), 20u);
        }
    }
}

// The connection must already be down when the callback runs, so that a request made from there
// starts on a new one. The second request shows that the client reconnects by itself and then
// stays connected.
TEST_F(HttpClient, ConnectionCloseClosesBeforeTheCallbackAndReconnects)
{
    startNginx();
    makeClient(port);
    Outcome first = get(1, "/close");
    EXPECT_EQ(first.code, 200);
    EXPECT_EQ(first.body, "bye");
    EXPECT_EQ(first.header("Connection"), "close");
    EXPECT_EQ(first.networkStateInCallback, CIRROW_HTTP_NETWORK_DISCONNECTED);
    EXPECT_EQ(network.is_connected(&network), 0);
    Outcome second = get(1, "/small");
    EXPECT_EQ(second.code, 200);
    EXPECT_EQ(second.networkStateInCallback, CIRROW_HTTP_NETWORK_CONNECTED);
}

// State for a callback that sends a second request from inside the first answer. The request in
// next must be filled before the client is first yielded.
struct Chain {
    Cirrow_HTTP_Client *client;
    Cirrow_HTTP_Request next;
    std::vector<int32_t> codes;
    bool done = false;
};

void chainCallback(int32_t code, const Cirrow_HTTP_Response *, void *user_data)
{
    auto *chain = static_cast<Chain *>(user_data);
    chain->codes.push_back(code);
    if (chain->codes.size() == 1) {
        // Succeeds only if the client is ready for a new request before it calls back. The same
        // callback serves both answers and tells them apart by the number of codes.
        EXPECT_EQ(cirrow_http_client_make_request(chain->client, &chain->next, chainCallback, chain),
                  CIRROW_SUCCESS);
    } else {
        chain->done = true;
    }
}

TEST_F(HttpClient, CallbackMayChainTheNextRequest)
{
    startNginx();
    makeClient(port);
    Chain chain{&client, {}, {}};
    Cirrow_HTTP_Request first = request(1, "/small");
    ASSERT_EQ(cirrow_http_client_make_request(&client, &first, chainCallback, &chain),
              CIRROW_SUCCESS);
    // The first request is still waiting, so a second one must be refused without disturbing it;
    // the final list of exactly two codes confirms that.
    EXPECT_EQ(cirrow_http_client_make_request(&client, &first, chainCallback, &chain),
              CIRROW_HTTP_NOT_READY_FOR_REQUEST);
    // The second request is serialised inside the callback; the builder's text
    // is copied into the client's buffer by then.
    Cirrow_HTTP_RequestBuilder second;
    Cirrow_HTTP_RequestBuilderParams params{1, 2, 1, 256};
    ASSERT_EQ(cirrow_http_request_builder_init(&second, &params), CIRROW_SUCCESS);
    cirrow_http_request_builder_set_abs_path(&second, "/missing", 8);
    cirrow_http_request_builder_add_host_header(&second, "localhost", 9);
    cirrow_http_request_builder_get_params(&second, &chain.next);
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!chain.done && Clock::now() < end) {
        cirrow_http_client_yield(&client, 50);
    }
    EXPECT_EQ(chain.codes, (std::vector<int32_t>{200, 404}));
    cirrow_http_request_builder_destroy(&second);
}

TEST_F(HttpClient, IdlePumpFailsWithMinusOne)
{
    makeClient(peers::freePort());
    Outcome o;
    o.client = &client;
    // No request is made in this test, so the callback and its argument are set by hand to see
    // whether the failure is reported through them.
    client.callback = record;
    client.user_data = &o;
    EXPECT_EQ(cirrow_http_client_yield(&client, 10), CIRROW_ERROR);
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.code, CIRROW_ERROR);
    EXPECT_EQ(cirrow_http_get_client_state(&client), CIRROW_HTTP_CLIENT_FAILED);
    // A disconnect is what brings a failed client back to idle.
    EXPECT_EQ(cirrow_http_client_disconnect(&client), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_http_get_client_state(&client), CIRROW_HTTP_CLIENT_IDLE);
}

// Nothing is started on the chosen port, so every attempt should fail. The first attempt and three
// retries make four failures with three waits between them, each twice as long as the one before.
TEST_F(HttpClient, ConnectRetriesBackOffOneTwoFourSecondsThenFail)
{
    makeClient(peers::freePort());
    FakeClock clock(500000);
    clock.setTickMicroseconds(100);
    Outcome o;
    Cirrow_HTTP_Request r = request(1, "/small");
    ASSERT_EQ(cirrow_http_client_make_request(&client, &r, record, &o), CIRROW_SUCCESS);
    std::vector<int32_t> results;
    // The fake time of every failed attempt: each schedules the next retry.
    std::vector<int64_t> failures;
    uint16_t retriesLeft = client.retries_left;
    for (int i = 0; i < 100000 && !o.done; ++i) {
        int32_t result = cirrow_http_client_yield(&client, 50);
        // Keeps a result only when it changes, so thousands of equal yields leave a short list.
        if (results.empty() || results.back() != result) {
            results.push_back(result);
        }
        // A failure shows as a change in retries_left. The last one is caught by o.done, because
        // no further retry may be left to count down.
        if (client.retries_left != retriesLeft || o.done) {
            retriesLeft = client.retries_left;
            failures.push_back(clock.nowMs());
        }
    }
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.code, CIRROW_HTTP_CONNECT_FAILED);
    EXPECT_EQ(cirrow_http_get_client_state(&client), CIRROW_HTTP_CLIENT_FAILED);
    ASSERT_EQ(failures.size(), 4u);
    const int64_t waits[] = {1000, 2000, 4000};
    for (int i = 0; i < 3; ++i) {
        // Measured at the end of each pump, which spends its 50 ms budget.
        EXPECT_NEAR(failures[i + 1] - failures[i], waits[i], 100) << i;
    }
    EXPECT_NE(std::find(results.begin(), results.end(), CIRROW_HTTP_CONNECT_RETRY), results.end());
    EXPECT_EQ(results.back(), CIRROW_HTTP_CONNECT_FAILED);
}

// Silence means two different things. Without a length it marks the end of the body, so the
// response succeeds; with 10 bytes promised and 3 received it is an error, and the connection is
// dropped.
TEST_F(HttpClient, SilentPeerEndsTheResponseAfterTheSilenceLimit)
{
    struct Case {
        const char *response;
        int32_t code;
        const char *body;
    } cases[] = {
        // No length: the end of input completes it once the peer stays silent.
        {"HTTP/1.1 200 OK\r\nX-A: 1\r\n\r\nbody-without-length", 200, "body-without-length"},
        // A promised length that never arrives.
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", CIRROW_SSL_NOTHING_TO_READ, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.response);
        RawTlsPeer peer(RawTlsPeer::RespondThenWait, certificate, pki->keyPath(), c.response);
        makeClient(peer.port(), 100);
        FakeClock clock(500000);
        clock.setTickMicroseconds(100);
        Outcome o;
        o.client = &client;
        Cirrow_HTTP_Request r = request(1, "/");
        ASSERT_EQ(cirrow_http_client_make_request(&client, &r, record, &o), CIRROW_SUCCESS);
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!o.done && Clock::now() < end) {
            // A short budget returns to the test after a read or two.
            cirrow_http_client_yield(&client, 1);
            // Time may jump only once the headers are in. An earlier jump would make the
            // connection or the handshake time out instead of testing the silence limit.
            if (cirrow_http_get_client_state(&client) == CIRROW_HTTP_CLIENT_AWAITING_RESPONSE &&
                client.response_handler.state.headers_complete) {
                // Jumps past the limit at once instead of waiting for it. The loop may do this
                // several times until the client gives up.
                clock.advanceMs(10001);
            } else {
                // Every pump spends its budget on the fake clock: without a
                // real pause a peer slowed by load would let the handshake
                // time out on it.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_TRUE(o.done);
        EXPECT_EQ(o.code, c.code);
        if (c.body != nullptr) {
            EXPECT_EQ(o.body, c.body);
            EXPECT_EQ(o.header("X-A"), "1");
        } else {
            EXPECT_EQ(cirrow_http_get_client_network_state(&client),
                      CIRROW_HTTP_NETWORK_DISCONNECTED);
        }
        // Taken down inside the loop because the next case builds a new client in the same
        // members. Clearing the flag stops TearDown from destroying it twice; if an assertion ends
        // the test early, the flag is still set and TearDown does the work.
        cirrow_http_client_destroy(&client);
        cirrow_tls_destroy(&network);
        clientReady = false;
    }
}

// Without a length or chunks, the body runs until the peer closes, so the close counts as a normal
// end and not as an error.
TEST_F(HttpClient, BodyEndedByTheConnectionCompletes)
{
    RawTlsPeer peer(RawTlsPeer::RespondThenClose, certificate, pki->keyPath(),
                    "HTTP/1.1 200 OK\r\n\r\nuntil the end");
    makeClient(peer.port(), 200);
    Outcome o = get(1, "/");
    EXPECT_EQ(o.code, 200);
    EXPECT_EQ(o.body, "until the end");
    EXPECT_EQ(cirrow_http_get_client_network_state(&client), CIRROW_HTTP_NETWORK_DISCONNECTED);
}

// Checks the state rules without any connection, by setting the client's fields directly. The
// steps build on each other, so their order matters.
TEST(HttpClientStates, ChecksAndSetters)
{
    Cirrow_HTTP_Client client;
    EXPECT_EQ(cirrow_http_client_init(nullptr, nullptr, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    Cirrow_Network network{};
    Cirrow_HTTP_ClientParams noRx{nullptr, 0, nullptr, 0, 0, 0, 0};
    EXPECT_EQ(cirrow_http_client_init(&client, &noRx, &network), CIRROW_ERROR_NULL_ARGUMENT);
    // The client variable starts out uninitialised, so these zeros show that even a failed init
    // has set both states.
    EXPECT_EQ(cirrow_http_get_client_state(&client), 0);
    EXPECT_EQ(cirrow_http_get_client_network_state(&client), 0);
    client.network = &network;
    // The arguments are the expected state and the new one. The client is in state 0, so going
    // from 1 to 2 is refused, while going from 0 to 1 further down succeeds.
    EXPECT_EQ(cirrow_http_set_client_state(&client, 1, 2), CIRROW_HTTP_CLIENT_STATE_MISMATCH);
    EXPECT_EQ(cirrow_http_set_client_network_state(&client, 1, 2),
              CIRROW_HTTP_NETWORK_STATE_MISMATCH);
    EXPECT_EQ(cirrow_http_set_client_state(&client, 0, 1), CIRROW_SUCCESS);
    // Indexed by network state: connecting is allowed from states 1, 4 and 6.
    const bool connectable[] = {false, true, false, false, true, false, true};
    for (int state = 0; state <= 6; ++state) {
        EXPECT_EQ(cirrow_http_is_network_state_valid_for_connect(state), connectable[state] ? 1 : 0);
        EXPECT_EQ(cirrow_http_is_client_state_valid_for_request(state),
                  state == 1 || state == 4 ? 1 : 0);
    }
    EXPECT_EQ(cirrow_http_is_client_connected(nullptr), -1);
    // The network state is checked before the client state. Once the network is set to connected,
    // the same call fails on the client state, which is 1 by now.
    EXPECT_EQ(cirrow_http_client_send_request(&client), CIRROW_NETWORK_DISCONNECTED);
    client.network_state = CIRROW_HTTP_NETWORK_CONNECTED;
    EXPECT_EQ(cirrow_http_client_send_request(&client), CIRROW_HTTP_CLIENT_STATE_MISMATCH);
    EXPECT_EQ(cirrow_http_client_connect(&client), CIRROW_NETWORK_ALREADY_CONNECTED);
    client.network_state = CIRROW_HTTP_NETWORK_CLOSING;
    EXPECT_EQ(cirrow_http_client_connect(&client), CIRROW_HTTP_NOT_READY_TO_CONNECT);
    // Disconnecting a null client counts as success, unlike the null checks above, which report an
    // error.
    EXPECT_EQ(cirrow_http_client_disconnect(nullptr), CIRROW_SUCCESS);
}

} // namespace
