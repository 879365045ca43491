// WebSocket over TLS on loopback against the Node peer of the tests: echo
// round trips of one frame, and a long stream unframed through the ring.

#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/response_code.h"
#include "core/wss.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

const char kHost[] = "iot.cirrow.test";
const char kSecret[] = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";

// The checkout: the benchmark runs from <checkout>/<build folder>/bench/.
std::string sourceDir()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? size_t(n) : 0);
    for (int up = 0; up < 3 && !exe.empty(); ++up) exe.erase(exe.rfind('/'));
    return exe;
}

// The benchmark executable stands apart from the test helpers, so it makes its
// own self-signed certificate and starts the peer itself.
pid_t spawnQuiet(const std::vector<std::string> &argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool portAccepts(int port)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        bool up = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(s);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int unusedPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// One peer and one connected transport for a benchmark run.
struct Connection {
    std::string dir;
    std::string roots;
    pid_t peer = -1;
    Cirrow_WSS_ConnectParams params{};
    Cirrow_Network network{};
    bool up = false;

    Connection()
    {
        char pattern[] = "/tmp/cirrowcore-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = pattern;
        const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
        pid_t openssl = spawnQuiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                                    "1", "-subj", "/CN=iot", "-addext", std::string("subjectAltName=DNS:") + kHost});
        int status = 0;
        if (openssl <= 0 || waitpid(openssl, &status, 0) != openssl || status != 0) return;
        std::ifstream in(cert);
        std::stringstream text;
        text << in.rdbuf();
        roots = text.str();
        const int port = unusedPort();
        setenv("NODE_PATH", (sourceDir() + "/.deps/node/node_modules").c_str(), 1);
        peer = spawnQuiet({"node", sourceDir() + "/cirrow/lib/core/tests/data/wss_peer.js", std::to_string(port),
                           cert, key, kSecret, "ok"});
        if (peer <= 0 || !portAccepts(port)) return;
        cirrow_set_root_certificates_override(roots.c_str());
        cirrow_set_endpoint_override(kHost, "127.0.0.1", uint16_t(port));
        params = {kHost, 443, 2000, 1000, 2000, nullptr, "eu-west-2", "AKIDEXAMPLE", kSecret, "token"};
        up = cirrow_wss_init(&network, &params) == 0 && network.connect(&network) == CIRROW_SUCCESS;
    }
    ~Connection()
    {
        if (network.state != nullptr)
            cirrow_wss_destroy(&network);
        cirrow_set_root_certificates_override(nullptr);
        cirrow_clear_endpoint_overrides();
        if (peer > 0) {
            kill(peer, SIGTERM);
            waitpid(peer, nullptr, 0);
        }
        if (!dir.empty()) {
            unlink((dir + "/cert.pem").c_str());
            unlink((dir + "/key.pem").c_str());
            rmdir(dir.c_str());
        }
    }
    bool send(const std::string &data)
    {
        size_t n = 0;
        return network.write(&network, reinterpret_cast<const uint8_t *>(data.data()), data.size(), &n) == 0 &&
               n == data.size();
    }
    bool receive(std::vector<uint8_t> &buffer, size_t length)
    {
        size_t got = 0;
        return network.read(&network, buffer.data(), length, &got) == CIRROW_SUCCESS && got == length;
    }
};

void BM_WssEchoRoundTrip(benchmark::State &state)
{
    Connection c;
    if (!c.up) {
        state.SkipWithError("the WebSocket peer could not be reached");
        return;
    }
    const std::string payload(size_t(state.range(0)), 'p');
    std::vector<uint8_t> buffer(payload.size());
    for (auto _ : state) {
        if (!c.send(payload) || !c.receive(buffer, payload.size())) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WssEchoRoundTrip)->Arg(64)->Arg(1024)->Arg(8192)->UseRealTime();

void BM_WssStreamedFrames(benchmark::State &state)
{
    Connection c;
    if (!c.up) {
        state.SkipWithError("the WebSocket peer could not be reached");
        return;
    }
    const size_t total = 1 << 20;
    const size_t piece = 4096;
    std::vector<uint8_t> buffer(piece);
    for (auto _ : state) {
        if (!c.send("big:" + std::to_string(total))) {
            state.SkipWithError("request failed");
            break;
        }
        for (size_t read = 0; read < total; read += piece) {
            if (!c.receive(buffer, piece)) {
                state.SkipWithError("stream failed");
                return;
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_WssStreamedFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
