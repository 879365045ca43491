// Keep-alive against a real mosquitto, which drops a client that stays
// silent for 1.5 times its keep-alive: an idle client pumped with short
// yields must send every PINGREQ on time over each transport it is given.

#include "core/mqtt_client.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/response_code.h"
#include "core/timer.h"
#include "core/wss.h"

#include "peer_support.h"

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

// The broker's limit is 1.5 times this, 3 s, so a ping that is a full second late is already at
// it.
constexpr uint16_t kKeepAliveSecs = 2;
constexpr uint32_t kReadTimeoutMs = 1000;  // what the MQTT transport reads with
// The proxy's certificate is issued for this name, and an endpoint override leads it to the local
// machine.
const char kIotHost[] = "iot.cirrow.test";

// MQTT over plain TCP, as a transport built on the library's socket layer
// would carry it: waiting reads end at the read time-out.
class PlainTcpNetwork {
public:
    // Fills the table of C function pointers with captureless lambdas, which find their object
    // again through net.state. That pointer is the object's own address, so the object must not be
    // copied or moved.
    PlainTcpNetwork(int port, uint32_t readTimeoutMs) : port_(uint16_t(port)), readTimeoutMs_(readTimeoutMs)
    {
        net.connect = [](Cirrow_Network *n) { return self(n)->connect(); };
        net.disconnect = [](Cirrow_Network *n) {
            cirrow_close_tcp_socket(&self(n)->fd_);
            return int32_t(CIRROW_SUCCESS);
        };
        net.destroy = [](Cirrow_Network *n) { cirrow_close_tcp_socket(&self(n)->fd_); };
        net.read = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c) {
            return self(n)->read(b, l, c, self(n)->readTimeoutMs_);
        };
        net.fast_read = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c) { return self(n)->read(b, l, c, 0); };
        // Waits for the shorter of the caller's budget and the transport's own time-out: 100 ms
        // asked for gives 100, 5000 gives 1000. This keeps a short yield from sleeping past a ping
        // deadline.
        net.read_within = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c, uint32_t ms) {
            return self(n)->read(b, l, c, std::min(ms, self(n)->readTimeoutMs_));
        };
        net.write = [](Cirrow_Network *n, const uint8_t *d, size_t l, size_t *c) { return self(n)->write(d, l, c); };
        // Goes by the descriptor alone. A connection closed by the peer therefore counts as
        // connected until a read notices it and closes the socket.
        net.is_connected = [](Cirrow_Network *n) { return self(n)->fd_ != -1 ? 1 : 0; };
        net.is_phy_layer_connected = [](Cirrow_Network *) { return 1; };
        net.state = this;
    }
    ~PlainTcpNetwork() { cirrow_close_tcp_socket(&fd_); }

    Cirrow_Network net{};

private:
    static PlainTcpNetwork *self(Cirrow_Network *n) { return static_cast<PlainTcpNetwork *>(n->state); }

    // Starts a non-blocking connect and waits up to 2 s for it. The class relies on the close call
    // setting fd_ back to -1, which is its mark for no connection.
    int32_t connect()
    {
        if (fd_ != -1) {
            return CIRROW_SUCCESS;
        }
        struct addrinfo *list = nullptr;
        if (cirrow_create_tcp_socket(&fd_) != 0 || cirrow_set_tcp_socket_non_blocking(fd_) != 0 ||
            cirrow_getaddrinfo("127.0.0.1", &list) != 0) {
            cirrow_close_tcp_socket(&fd_);
            return CIRROW_ERROR;
        }
        int started = cirrow_connect_tcp_socket(&fd_, &list, port_);
        // A result of 2 means the connect is still under way. If the poll runs out, started stays
        // 2, and the check below treats that as a failure like any other non-zero value.
        if (started == 2 && cirrow_poll_tcp_socket(&fd_, CIRROW_POLL_WRITE, 2000) == CIRROW_SUCCESS) {
            started = cirrow_complete_connect_tcp_socket(&fd_);
        }
        if (started != 0) {
            cirrow_close_tcp_socket(&fd_);
            return CIRROW_ERROR;
        }
        return CIRROW_SUCCESS;
    }

    // Collects bytes until length is reached or the time is up, and a partial read counts as
    // success with the number in count. Only a read that got nothing reports
    // CIRROW_SSL_NOTHING_TO_READ.
    int32_t read(uint8_t *buffer, size_t length, size_t *count, uint32_t timeoutMs)
    {
        *count = 0;
        if (fd_ == -1) {
            return CIRROW_SSL_CONNECTION_CLOSED;
        }
        // One deadline covers the whole call, so data arriving in small pieces does not extend it.
        // A time-out of 0 still takes whatever is waiting before the loop ends.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (*count < length) {
            int retry = 0;
            long got = cirrow_recv_tcp_socket(fd_, buffer + *count, length - *count, &retry);
            if (got > 0) {
                *count += size_t(got);
                continue;
            }
            // Zero means the peer has closed the connection; a negative result without retry is an
            // error. Both give up the socket.
            if (got == 0 || !retry) {
                cirrow_close_tcp_socket(&fd_);
                return CIRROW_SSL_CONNECTION_CLOSED;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The remaining time is checked before the cast, because a negative value would turn
            // into a very long unsigned wait.
            if (left.count() <= 0 ||
                cirrow_poll_tcp_socket(&fd_, CIRROW_POLL_READ, uint32_t(left.count())) != CIRROW_SUCCESS) {
                break;
            }
        }
        return *count > 0 ? CIRROW_SUCCESS : CIRROW_SSL_NOTHING_TO_READ;
    }

    // Returns success only when everything is written. The 2 s limit applies to each wait for room
    // in the socket, not to the whole call, and after an error count tells how much had gone out.
    int32_t write(const uint8_t *data, size_t length, size_t *count)
    {
        *count = 0;
        while (*count < length) {
            int retry = 0;
            long sent = cirrow_send_tcp_socket(fd_, data + *count, length - *count, &retry);
            if (sent > 0) {
                *count += size_t(sent);
            } else if (!retry || cirrow_poll_tcp_socket(&fd_, CIRROW_POLL_WRITE, 2000) != CIRROW_SUCCESS) {
                return CIRROW_SSL_WRITE_ERROR;
            }
        }
        return CIRROW_SUCCESS;
    }

    uint16_t port_;
    uint32_t readTimeoutMs_;
    int fd_ = -1;
};

// Passes every call to the transport under it and notes when each PINGREQ
// leaves.
class PingRecorder {
public:
    // Borrows the inner transport, which must outlive the recorder.
    explicit PingRecorder(Cirrow_Network *inner) : inner_(inner)
    {
        net.connect = [](Cirrow_Network *n) { return in(n)->connect(in(n)); };
        net.disconnect = [](Cirrow_Network *n) { return in(n)->disconnect(in(n)); };
        // Does nothing on purpose: the fixture owns the inner transport and tears it down itself,
        // so passing the call on would destroy it twice.
        net.destroy = [](Cirrow_Network *) {};
        net.read = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c) { return in(n)->read(in(n), b, l, c); };
        net.fast_read = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c) {
            return in(n)->fast_read(in(n), b, l, c);
        };
        net.read_within = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c, uint32_t ms) {
            return in(n)->read_within(in(n), b, l, c, ms);
        };
        net.write = [](Cirrow_Network *n, const uint8_t *d, size_t l, size_t *c) {
            // A PINGREQ is always the two bytes 0xC0 0x00. It is recognised only when it is
            // written alone in one call. The time is taken before the write, so a slow write does
            // not move the mark.
            if (l == 2 && d[0] == 0xC0 && d[1] == 0x00) {
                static_cast<PingRecorder *>(n->state)->pings.push_back(Clock::now());
            }
            return in(n)->write(in(n), d, l, c);
        };
        net.is_connected = [](Cirrow_Network *n) { return in(n)->is_connected(in(n)); };
        net.is_phy_layer_connected = [](Cirrow_Network *n) { return in(n)->is_phy_layer_connected(in(n)); };
        net.state = this;
    }

    Cirrow_Network net{};
    std::vector<Clock::time_point> pings;

private:
    static Cirrow_Network *in(Cirrow_Network *n) { return static_cast<PingRecorder *>(n->state)->inner_; }
    Cirrow_Network *inner_;
};

enum class Transport { Tcp, Tls, WebSocket };

// The result becomes part of the test's name, where only letters, digits and underscores are
// allowed.
std::string nameOf(Transport t)
{
    switch (t) {
    case Transport::Tcp: return "Tcp";
    case Transport::Tls: return "Tls";
    case Transport::WebSocket: return "WebSocket";
    }
    return "?";
}

class MqttKeepAlive : public ::testing::TestWithParam<Transport> {
protected:
    // Starts the broker, then the transport under test, and last the client on top of the
    // recorder. The order matters, because each step connects to what the one before it has set
    // up.
    void SetUp() override
    {
        const int port = peers::freePort();
        brokerPort = port;
        // Started as root, mosquitto would otherwise change to another user, who may have no
        // access to the temporary directory. The client sends no credentials, so anonymous access
        // is needed, and the full log provides the PINGREQ lines that the test looks for.
        std::string conf = "user root\npersistence false\nallow_anonymous true\nlog_dest file " +
                           dir.file("broker.log") + "\nlog_type all\nlistener " + std::to_string(port) +
                           " 127.0.0.1\n";
        const Transport transport = GetParam();
        std::string certificate;
        int wsPort = 0;
        if (transport == Transport::Tls) {
            certificate = pki.issue("broker", "IP:127.0.0.1");
            // These options apply to the listener named last, so they have to follow the listener
            // line directly.
            conf += "certfile " + certificate + "\nkeyfile " + pki.keyPath() + "\n";
        } else if (transport == Transport::WebSocket) {
            certificate = pki.issue("iot", std::string("DNS:") + kIotHost);
            wsPort = peers::freePort();
            // A second listener for WebSockets. The plain one stays open for mosquitto_pub, which
            // connects to brokerPort.
            conf += "listener " + std::to_string(wsPort) + " 127.0.0.1\nprotocol websockets\n";
        }
        peers::writeFile(dir.file("mosquitto.conf"), conf);
        mosquitto = std::make_unique<peers::ChildProcess>(
            std::vector<std::string>{"mosquitto", "-c", dir.file("mosquitto.conf")}, dir.file("mosquitto.out"));
        // The process starts in the background, so connecting before the port answers would fail
        // by chance.
        ASSERT_TRUE(peers::waitForPort(port)) << peers::readFile(dir.file("mosquitto.out"));
        // Makes the client accept certificates from the test's own authority. It is not tied to
        // one connection, so TearDown has to take it back.
        cirrow_set_root_certificates_override(pki.caPem().c_str());

        switch (transport) {
        case Transport::Tcp:
            tcp = std::make_unique<PlainTcpNetwork>(port, kReadTimeoutMs);
            inner = &tcp->net;
            break;
        case Transport::Tls: {
            Cirrow_TLS_ConnectParams tls{"127.0.0.1", uint16_t(port), 2000, kReadTimeoutMs, 2000, "unused"};
            ASSERT_EQ(cirrow_tls_init(&layer, &tls), 0);
            inner = &layer;
            break;
        }
        case Transport::WebSocket: {
            ASSERT_TRUE(peers::waitForPort(wsPort));
            // The broker knows the subprotocol only as "mqtt".
            const std::string locations =
                "    location /mqtt {\n      proxy_pass http://127.0.0.1:" + std::to_string(wsPort) + ";\n"
                "      proxy_http_version 1.1;\n      proxy_set_header Upgrade $http_upgrade;\n"
                "      proxy_set_header Connection \"upgrade\";\n"
                "      proxy_set_header Sec-WebSocket-Protocol mqtt;\n"
                "      proxy_hide_header Sec-WebSocket-Protocol;\n    }\n";
            nginx = std::make_unique<peers::NginxServer>(webDir, certificate, pki.keyPath(), locations);
            // Leads the host name to the local nginx, so the name still fits the certificate and
            // port 443 below is not the one dialled.
            ASSERT_EQ(cirrow_set_endpoint_override(kIotHost, "127.0.0.1", uint16_t(nginx->port())), 0);
            wss = {kIotHost, 443, 2000, kReadTimeoutMs, 2000, nullptr, "eu-west-2", "AKIDEXAMPLE", "secret", "token"};
            ASSERT_EQ(cirrow_wss_init(&layer, &wss), 0);
            inner = &layer;
            break;
        }
        }
        // The client is only given the recorder's table, so every ping passes through it on its
        // way to the transport.
        recorder = std::make_unique<PingRecorder>(inner);
        client = std::make_unique<Cirrow_MQTT_Client>();
        // With reconnect switched on, a connection dropped by the broker shows up in the yields as
        // CIRROW_NETWORK_RECONNECTING, which the test counts.
        Cirrow_MQTT_InitParams params{1, 2000, nullptr, nullptr};
        ASSERT_EQ(cirrow_mqtt_init(client.get(), &params, &recorder->net), CIRROW_SUCCESS);
        Cirrow_MQTT_ConnectParams connect{};
        std::memcpy(connect.struct_id, "MQTC", 4);
        connect.mqtt_version = 4;
        connect.client_id = "cirrow-keep-alive";
        connect.client_id_len = uint16_t(std::strlen(connect.client_id));
        connect.keep_alive_interval_secs = kKeepAliveSecs;
        connect.clean_session = 1;
        ASSERT_EQ(cirrow_mqtt_connect(client.get(), &connect), CIRROW_SUCCESS);
        // TearDown also runs after a failed ASSERT in SetUp, when client may still be null; this
        // flag tells it whether there is anything to clean up.
        connected = true;
        connectedAt = Clock::now();
    }

    // Goes from the top down: the client while its transport still exists, then the transport,
    // then the settings shared by the process, and the servers last, nginx before the broker it
    // forwards to.
    void TearDown() override
    {
        if (connected) {
            cirrow_mqtt_cleanup(client.get());
        }
        if (GetParam() == Transport::Tls) {
            cirrow_tls_destroy(&layer);
        } else if (GetParam() == Transport::WebSocket) {
            cirrow_wss_destroy(&layer);
        }
        cirrow_clear_endpoint_overrides();
        cirrow_set_root_certificates_override(nullptr);
        nginx.reset();
        mosquitto.reset();
    }

    peers::TestPki pki;
    peers::TempDir dir;
    peers::TempDir webDir;
    std::unique_ptr<peers::ChildProcess> mosquitto;
    std::unique_ptr<peers::NginxServer> nginx;
    std::unique_ptr<PlainTcpNetwork> tcp;
    Cirrow_WSS_ConnectParams wss{};
    Cirrow_Network layer{};
    // Points to tcp->net or to layer, depending on the transport, and owns neither.
    Cirrow_Network *inner = nullptr;
    std::unique_ptr<PingRecorder> recorder;
    std::unique_ptr<Cirrow_MQTT_Client> client;
    bool connected = false;
    Clock::time_point connectedAt;
    int brokerPort = 0;
};

}  // namespace

void countMessage(Cirrow_MQTT_Client *, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *, void *user)
{
    ++*static_cast<int *>(user);
}

// The agent's idle pump: 100 ms yields with waiting reads, for four
// keep-alive intervals. One message from another client arrives between two
// pings, so that the transport's one-second read time-outs no longer line
// up with the ping deadline, as any traffic makes them.
TEST_P(MqttKeepAlive, IdleClientPingsWithinItsKeepAlive)
{
    int received = 0;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "ka/news", 7, 0, countMessage, &received), CIRROW_SUCCESS);
    std::vector<std::string> pub = {"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(brokerPort),
                                    "-t", "ka/news", "-m", "news"};
    // In this case the broker's only listener speaks TLS, so the publisher needs the test
    // authority as well.
    if (GetParam() == Transport::Tls) {
        pub.insert(pub.end(), {"--cafile", pki.file("ca.pem")});
    }
    // Written by the publisher thread and read only after join(), which orders the two accesses,
    // so no atomic is needed.
    bool sent = false;
    std::thread publisher([&] {
        // The first ping is due about 2000 ms after the connect, so the message arrives ahead of
        // it and shifts the start of the following reads.
        std::this_thread::sleep_until(connectedAt + std::chrono::milliseconds(1500));
        sent = peers::run(pub, dir.file("pub.log"));
    });
    std::vector<Cirrow_ResponseCode_t> results;
    // Every result is kept, because a connection that was lost and renewed in between would not
    // show in the final state.
    while (Clock::now() - connectedAt < std::chrono::milliseconds(10000)) {
        results.push_back(cirrow_mqtt_yield(client.get(), 100, 1));
    }
    publisher.join();
    ASSERT_TRUE(sent) << peers::readFile(dir.file("pub.log"));
    EXPECT_EQ(received, 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), CIRROW_NETWORK_RECONNECTING), 0);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
    // At the longest gap allowed below, 2.4 s, pings would leave at 2.4, 4.8, 7.2 and 9.6 s, so
    // three is a bound with some room.
    ASSERT_GE(recorder->pings.size(), 3u);
    // Each ping follows the previous one's answer by the keep-alive; the
    // broker's limit is 3 s. A wait past the deadline shows as gaps of up to
    // one read time-out more.
    std::vector<Clock::time_point> marks{connectedAt};
    marks.insert(marks.end(), recorder->pings.begin(), recorder->pings.end());
    for (size_t i = 1; i < marks.size(); ++i) {
        // The first gap runs from the connect to the first ping, and the others from ping to ping.
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(marks[i] - marks[i - 1]);
        EXPECT_LT(gap.count(), 2400) << "PINGREQ " << i;
        // The lower bound lies a little under 2000 ms because connectedAt is read only after the
        // connect call has returned, when the client's countdown may already be running.
        EXPECT_GE(gap.count(), 1900) << "PINGREQ " << i;
    }
    const std::string log = peers::readFile(dir.file("broker.log"));
    // The broker's own log is the second witness: it must not have dropped the client, and it must
    // have received pings under this client id.
    EXPECT_EQ(log.find("has exceeded timeout"), std::string::npos) << log;
    EXPECT_NE(log.find("Received PINGREQ from cirrow-keep-alive"), std::string::npos) << log;
}

// Runs the same test once per transport and ends each name with Tcp, Tls or WebSocket, so a
// failure shows which one was late.
INSTANTIATE_TEST_SUITE_P(Transports, MqttKeepAlive,
                         ::testing::Values(Transport::Tcp, Transport::Tls, Transport::WebSocket),
                         [](const ::testing::TestParamInfo<Transport> &info) { return nameOf(info.param); });
