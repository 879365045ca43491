// MQTT publish round trips per second through a loopback mosquitto over TLS:
// our client publishing to a topic it is subscribed to and reading its own
// message back (QoS 0 and QoS 1), against mosquitto_pub feeding mosquitto_sub
// the same number of messages in the same run.

#include "core/mqtt_client.h"
#include "core/platform/OpenSSL/tls.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binding with port 0 makes the kernel pick an unused port, which getsockname then reads back. The
// socket never listens or connects, so closing it leaves the port for the broker to bind.
int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Waits for a listener for about 5 seconds: 250 tries with 20 ms between them, as a refused
// loopback connect returns at once. It only proves that TCP connects, not that a TLS handshake
// would succeed.
bool port_open(int port)
{
    for (int i = 0; i < 250; ++i) {
        // A fresh socket for each try, because the state of a socket after a failed connect is
        // unspecified.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        bool up = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
        close(s);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// One broker for the whole run, in a temporary folder with its own certificate.
struct Broker {
    // Any failed step leaves ok false, which the benchmarks check before they use the broker.
    Broker()
    {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/cirrow-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                          "-addext subjectAltName=IP:127.0.0.1 -keyout " + dir + "/key.pem -out " + dir +
                          "/cert.pem >" + dir + "/openssl.log 2>&1";
        // pid is still -1 here, so the destructor has no process to stop and just removes the
        // folder.
        if (std::system(cmd.c_str()) != 0) return;
        ca = read_file(dir + "/cert.pem");
        port = free_port();
        // The temporary stream is destroyed at the end of this statement, so the configuration is
        // flushed and closed before the broker starts to read it.
        std::ofstream(dir + "/mosquitto.conf") << "user root\npersistence false\nallow_anonymous true\n"
                                               << "listener " << port << " 127.0.0.1\ncertfile " << dir
                                               << "/cert.pem\nkeyfile " << dir << "/key.pem\n";
        pid = fork();
        if (pid == 0) {
            std::string conf = dir + "/mosquitto.conf";
            freopen((dir + "/mosquitto.log").c_str(), "w", stderr);
            execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char *>(nullptr));
            // Reached only if exec failed. _exit skips the exit handlers and static destructors
            // copied from the parent; 127 is the shell's code for a command not found.
            _exit(127);
        }
        // If the child could not start mosquitto, nothing listens and this turns false after the
        // full wait.
        ok = pid > 0 && port_open(port);
    }
    ~Broker()
    {
        // The test matters beyond tidiness: kill with a pid of -1 would signal every process the
        // user may signal. The wait then makes sure the broker has ended before its folder is
        // removed.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::system(("rm -rf " + dir).c_str());
    }
    // Starts with a space so that it can be appended straight to a tool's name.
    std::string tool_args() const
    {
        return " -h 127.0.0.1 -p " + std::to_string(port) + " --cafile " + dir + "/cert.pem";
    }
    std::string dir;
    std::string ca;
    int port = 0;
    pid_t pid = -1;
    bool ok = false;
};

// Built on first use and destroyed at program exit, so all benchmarks share one broker and its
// start-up falls outside the timed loops.
Broker &broker()
{
    static Broker b;
    return b;
}

struct Echo {
    uint32_t received = 0;
};

void on_message(Cirrow_MQTT_Client *, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *, void *user)
{
    ++static_cast<Echo *>(user)->received;
}

// One iteration is a publish and the wait for that same message to come back, so a single message
// is in flight at a time. The benchmark argument is the QoS of both the subscription and the
// publish.
void RoundTrip(benchmark::State &state)
{
    Broker &b = broker();
    if (!b.ok) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    int32_t qos = int32_t(state.range(0));
    // The broker's certificate is in no system store, so it has to be set as the root before
    // connecting. The override is process-wide and is taken off again at the end.
    cirrow_set_root_certificates_override(b.ca.c_str());
    Cirrow_Network net{};
    Cirrow_TLS_ConnectParams tls{"127.0.0.1", uint16_t(b.port), 2000, 1000, 2000, "unused"};
    cirrow_tls_init(&net, &tls);
    auto client = std::make_unique<Cirrow_MQTT_Client>();
    Cirrow_MQTT_InitParams params{0, 2000, nullptr, nullptr};
    cirrow_mqtt_init(client.get(), &params, &net);
    Cirrow_MQTT_ConnectParams cp{};
    std::memcpy(cp.struct_id, "MQTC", 4);
    cp.mqtt_version = 4;
    cp.client_id = qos ? "bench-q1" : "bench-q0";
    // Holds for both ids, which are eight characters long; a new id must keep that length or
    // change this number.
    cp.client_id_len = 8;
    cp.keep_alive_interval_secs = 60;
    // The library may call this function several times to settle on an iteration count; a clean
    // session keeps one call from inheriting subscriptions or queued messages from another.
    cp.clean_session = 1;
    Echo echo;
    // Subscribes only if the connect succeeded. On failure of either, the clean-up at the end
    // still runs.
    if (cirrow_mqtt_connect(client.get(), &cp) != CIRROW_SUCCESS
        || cirrow_mqtt_subscribe(client.get(), "bench/echo", 10, qos, on_message, &echo) != CIRROW_SUCCESS) {
        state.SkipWithError("could not connect and subscribe");
    } else {
        // The text has 18 characters and the rest of the array is zero; sizeof makes every message
        // 64 bytes.
        char payload[64] = "round trip payload";
        for (auto _ : state) {
            // Read before the publish, so an echo that is counted before the loop below begins
            // still ends it.
            uint32_t before = echo.received;
            Cirrow_MQTT_PublishMessageParams msg{qos, 0, 0, 0, payload, sizeof(payload)};
            cirrow_mqtt_publish(client.get(), "bench/echo", 10, &msg);
            // The fast-read pump, as the engine drives it: each call returns once nothing is pending.
            while (echo.received == before) {
                if (cirrow_mqtt_yield(client.get(), 1000, 0) < 0) {
                    state.SkipWithError("yield failed");
                    break;
                }
            }
        }
        state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    // The client was given a pointer to net, so it is cleaned up before the TLS layer under it.
    cirrow_mqtt_cleanup(client.get());
    cirrow_tls_destroy(&net);
    cirrow_set_root_certificates_override(nullptr);
}
// The arguments are QoS 0 and 1. Wall time is used because much of a round trip is spent waiting
// on the broker, which is a separate process and not in this one's CPU time.
BENCHMARK(RoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same number of messages from mosquitto_pub to mosquitto_sub; one
// iteration is a whole batch, so the counter reads messages per second.
void MosquittoToolsBatch(benchmark::State &state)
{
    Broker &b = broker();
    if (!b.ok) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    const int count = 500;
    const std::string qos = std::to_string(state.range(0));
    std::string lines = b.dir + "/lines.txt";
    {
        // The inner scope closes the file, so all lines are on disk before the shell reads them.
        // mosquitto_pub -l sends one message per line, hence 500 lines for 500 messages.
        std::ofstream out(lines);
        for (int i = 0; i < count; ++i) out << "round trip payload " << i << "\n";
    }
    for (auto _ : state) {
        // The subscriber starts first, in the background, and the sleep gives it time to
        // subscribe. It exits after count messages, or after 20 seconds through -W, so the wait
        // cannot hang. wait also makes the subscriber's exit code that of the whole command, so
        // missing messages show up in rc.
        std::string sub = "mosquitto_sub" + b.tool_args() + " -t bench/tools -q " + qos + " -C " +
                          std::to_string(count) + " -W 20 >/dev/null 2>&1 & SUB=$!; sleep 0.3; "
                          "mosquitto_pub" + b.tool_args() + " -t bench/tools -q " + qos + " -l < " + lines +
                          " >/dev/null 2>&1; wait $SUB";
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(sub.c_str());
        // Takes off the fixed 0.3 s sleep. A command that ran 0.80 s counts as 0.50 s, which for
        // 500 messages is 1000 per second.
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 0.3;
        if (rc != 0) {
            state.SkipWithError("mosquitto tools failed");
            break;
        }
        // Required by UseManualTime: these values, and not the library's own clock, are what the
        // rate is divided by.
        state.SetIterationTime(seconds);
    }
    state.counters["messages_per_s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(MosquittoToolsBatch)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
