// Request building and response parsing in memory, requests per second against
// nginx over loopback TLS, and bulk TLS reads beside openssl s_client on the
// same server.

#include "core/cacerts.h"
#include "core/http_client.h"
#include "core/http_request.h"
#include "core/http_response.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/response_code.h"

// The loopback peers of the tests: a test CA and child processes.
#include "../tests/peer_support.cpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A network that reads a canned response from memory.
struct MemoryNetwork {
    Cirrow_Network network{};
    std::string data;
    size_t offset = 0;

    MemoryNetwork()
    {
        network.read = [](Cirrow_Network *n, uint8_t *buffer, size_t length, size_t *count) {
            auto *self = static_cast<MemoryNetwork *>(n->state);
            size_t take = std::min(length, self->data.size() - self->offset);
            memcpy(buffer, self->data.data() + self->offset, take);
            self->offset += take;
            *count = take;
            return take > 0 ? int32_t(CIRROW_SUCCESS) : int32_t(CIRROW_SSL_CONNECTION_CLOSED);
        };
        network.is_connected = [](Cirrow_Network *) { return 1; };
        network.state = this;
    }
};

void BM_BuildRequestAndParse16KiBResponse(benchmark::State &state)
{
    const std::string body(16 * 1024, 'r');
    MemoryNetwork memory;
    memory.data = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nDate: Sun, 06 Nov 1994 "
                  "08:49:37 GMT\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body;
    Cirrow_HTTP_RequestBuilder builder;
    Cirrow_HTTP_RequestBuilderParams params{1, 16, 8, 8192};
    cirrow_http_request_builder_init(&builder, &params);
    std::vector<char> tx(8192);
    std::vector<char> rx(20 * 1024);
    Cirrow_StringKV headers[20];
    size_t parsed = 0;
    for (auto _ : state) {
        cirrow_http_request_builder_reset(&builder);
        cirrow_http_request_builder_set_abs_path(&builder, "/things/device-1/shadow", 23);
        cirrow_http_request_builder_add_query_param(&builder, "name", 4, "status report", 13);
        cirrow_http_request_builder_add_query_param(&builder, "version", 7, "2", 1);
        cirrow_http_request_builder_add_host_header(&builder, "api.cloud.test", 14);
        cirrow_http_request_builder_add_header(&builder, "x-amz-date", 10, "20250101T000000Z", 16);
        cirrow_http_request_builder_add_content_length_header(&builder, 0);
        Cirrow_HTTP_Request request;
        cirrow_http_request_builder_get_params(&builder, &request);
        size_t length = 0;
        cirrow_http_serialize_request(&request, tx.data(), tx.size(), &length);
        benchmark::DoNotOptimize(length);

        memory.offset = 0;
        Cirrow_HTTP_ResponseHandler handler;
        cirrow_http_response_handler_init(
            &handler,
            [](int32_t, int32_t, size_t, Cirrow_StringKV *, uint32_t, const char *, size_t length,
               void *out) { *static_cast<size_t *>(out) = length; },
            &parsed, &memory.network, 1, rx.data(), rx.size(), headers, 20);
        cirrow_http_response_handler_yield(&handler, 1000);
    }
    if (parsed != body.size()) {
        state.SkipWithError("response not parsed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(memory.data.size()));
    cirrow_http_request_builder_destroy(&builder);
}
BENCHMARK(BM_BuildRequestAndParse16KiBResponse);

// nginx with a small answer and a bulk file, shared by the loopback benchmarks.
struct LoopbackPeers {
    peers::TestPki pki;
    peers::TempDir dir;
    std::string certificate;
    std::unique_ptr<peers::NginxServer> nginx;
    static constexpr size_t kBulkBytes = 64u << 20;

    LoopbackPeers()
    {
        certificate = pki.issue("localhost", "DNS:localhost,IP:127.0.0.1");
        peers::writeFile(dir.file("bulk.bin"), std::string(kBulkBytes, 'z'));
        nginx = std::make_unique<peers::NginxServer>(
            dir, certificate, pki.keyPath(),
            "    keepalive_requests 1000000;\n    location = /small { return 200 \"hello\"; }\n");
        cirrow_set_root_certificates_override(pki.caPem().c_str());
    }
    static LoopbackPeers &get()
    {
        static LoopbackPeers peers;
        return peers;
    }
};

struct Done {
    bool done = false;
    int32_t code = 0;
};

void BM_HttpRequestsPerSecondOverTls(benchmark::State &state)
{
    LoopbackPeers &peers = LoopbackPeers::get();
    Cirrow_TLS_ConnectParams tls{"localhost", static_cast<uint16_t>(peers.nginx->port()), 2000,
                                 2000, 2000, cacerts};
    Cirrow_Network network{};
    cirrow_tls_init(&network, &tls);
    std::vector<char> rx(4096);
    Cirrow_HTTP_ClientParams params{nullptr, 0, rx.data(), rx.size(), 3, 1000, 2000};
    Cirrow_HTTP_Client client;
    cirrow_http_client_init(&client, &params, &network);
    Cirrow_HTTP_RequestBuilder builder;
    Cirrow_HTTP_RequestBuilderParams builderParams{1, 4, 1, 512};
    cirrow_http_request_builder_init(&builder, &builderParams);
    cirrow_http_request_builder_set_abs_path(&builder, "/small", 6);
    cirrow_http_request_builder_add_host_header(&builder, "localhost", 9);
    Cirrow_HTTP_Request request;
    cirrow_http_request_builder_get_params(&builder, &request);
    for (auto _ : state) {
        Done done;
        cirrow_http_client_make_request(
            &client, &request,
            [](int32_t code, const Cirrow_HTTP_Response *, void *out) {
                *static_cast<Done *>(out) = Done{true, code};
            },
            &done);
        for (int i = 0; i < 100000 && !done.done; ++i) {
            cirrow_http_client_yield(&client, 50);
        }
        if (done.code != 200) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.counters["requests_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cirrow_http_client_destroy(&client);
    cirrow_tls_destroy(&network);
    cirrow_http_request_builder_destroy(&builder);
}
BENCHMARK(BM_HttpRequestsPerSecondOverTls)->UseRealTime();

const std::string kBulkRequest =
    "GET /bulk.bin HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";

void BM_TlsBulkRead(benchmark::State &state)
{
    LoopbackPeers &peers = LoopbackPeers::get();
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)));
    size_t total = 0;
    for (auto _ : state) {
        Cirrow_TLS_ConnectParams tls{"localhost", static_cast<uint16_t>(peers.nginx->port()), 2000,
                                     2000, 2000, cacerts};
        Cirrow_Network network{};
        cirrow_tls_init(&network, &tls);
        int32_t result = CIRROW_NETWORK_CONNECTING;
        for (int i = 0; i < 100000 && result == CIRROW_NETWORK_CONNECTING; ++i) {
            result = network.connect(&network);
        }
        size_t count = 0;
        network.write(&network, reinterpret_cast<const uint8_t *>(kBulkRequest.data()),
                      kBulkRequest.size(), &count);
        size_t received = 0;
        // Connection: close, so the download ends with the peer's close.
        for (;;) {
            result = network.read(&network, buffer.data(), buffer.size(), &count);
            received += count;
            if (result != CIRROW_SUCCESS) {
                break;
            }
        }
        if (received < LoopbackPeers::kBulkBytes) {
            state.SkipWithError("short bulk read");
        }
        total += received;
        cirrow_tls_destroy(&network);
    }
    state.SetBytesProcessed(int64_t(total));
}
BENCHMARK(BM_TlsBulkRead)->Arg(16 * 1024)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same download through openssl s_client, for comparison in the same run.
void BM_OpensslSClientBulkRead(benchmark::State &state)
{
    LoopbackPeers &peers = LoopbackPeers::get();
    const std::string request = peers.dir.file("bulk.request");
    peers::writeFile(request, kBulkRequest);
    const std::string output = peers.dir.file("bulk.out");
    const std::string command = "openssl s_client -quiet -connect 127.0.0.1:" +
                                std::to_string(peers.nginx->port()) + " < " + request + " > " +
                                output + " 2>/dev/null";
    size_t total = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("openssl s_client failed");
            break;
        }
        total += peers::readFile(output).size();
    }
    state.SetBytesProcessed(int64_t(total));
}
BENCHMARK(BM_OpensslSClientBulkRead)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
