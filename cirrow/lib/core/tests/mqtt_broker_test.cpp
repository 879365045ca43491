// The MQTT client against a real mosquitto with a TLS listener on loopback,
// with mosquitto_pub and mosquitto_sub as the other peers.

#include "core/log.h"
#include "core/mqtt_client.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/wss.h"

#include "peer_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The CONNECT of a clean MQTT 3.1.1 session.
Cirrow_MQTT_ConnectParams cleanSession(const char *clientId, uint16_t keepAliveSecs)
{
    Cirrow_MQTT_ConnectParams connect{};
    std::memcpy(connect.struct_id, "MQTC", 4);
    connect.mqtt_version = 4;
    connect.client_id = clientId;
    connect.client_id_len = uint16_t(std::strlen(clientId));
    connect.keep_alive_interval_secs = keepAliveSecs;
    connect.clean_session = 1;
    return connect;
}

class Broker {
public:
    Broker(peers::TestPki &pki, const std::string &cert, int port) : pki_(pki), cert_(cert), port_(port) {}

    void start()
    {
        const std::string conf = dir_.file("mosquitto.conf");
        peers::writeFile(conf, "user root\npersistence false\nallow_anonymous true\n"
                               "listener " + std::to_string(port_) + " 127.0.0.1\n"
                               "certfile " + cert_ + "\nkeyfile " + pki_.keyPath() + "\n");
        process_ = std::make_unique<peers::ChildProcess>(std::vector<std::string>{"mosquitto", "-c", conf},
                                                         dir_.file("mosquitto.log"));
        if (!peers::waitForPort(port_)) {
            throw std::runtime_error("mosquitto did not start: " + peers::readFile(dir_.file("mosquitto.log")));
        }
    }
    void stop() { process_.reset(); }
    int port() const { return port_; }

    // mosquitto_pub or mosquitto_sub with this broker's address and the test CA.
    std::vector<std::string> tool(const std::string &name, std::vector<std::string> args) const
    {
        std::vector<std::string> argv = {name, "-h", "127.0.0.1", "-p", std::to_string(port_), "--cafile",
                                         pki_.file("ca.pem")};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

private:
    peers::TestPki &pki_;
    std::string cert_;
    int port_;
    peers::TempDir dir_;
    std::unique_ptr<peers::ChildProcess> process_;
};

struct Inbox {
    std::vector<std::string> topics;
    std::vector<std::string> payloads;
    std::vector<int32_t> qos;
};

void collect(Cirrow_MQTT_Client *, const char *topic, uint32_t topic_len, Cirrow_MQTT_PublishMessageParams *p,
             void *user)
{
    auto *inbox = static_cast<Inbox *>(user);
    inbox->topics.emplace_back(topic, topic_len);
    inbox->payloads.emplace_back(static_cast<const char *>(p->payload), p->payload_len);
    inbox->qos.push_back(p->qos);
}

class MqttBroker : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        cert = new std::string(pki->issue("broker", "IP:127.0.0.1"));
    }
    static void TearDownTestSuite()
    {
        delete cert;
        delete pki;
    }

    void SetUp() override
    {
        cirrow_set_root_certificates_override(pki->caPem().c_str());
        broker = std::make_unique<Broker>(*pki, *cert, peers::freePort());
        broker->start();
        Cirrow_TLS_ConnectParams tls{"127.0.0.1", uint16_t(broker->port()), 2000, 1000, 2000, "unused"};
        ASSERT_EQ(cirrow_tls_init(&net, &tls), 0);
        client = std::make_unique<Cirrow_MQTT_Client>();
        Cirrow_MQTT_InitParams params{1, 2000, nullptr, nullptr};
        ASSERT_EQ(cirrow_mqtt_init(client.get(), &params, &net), CIRROW_SUCCESS);
        Cirrow_MQTT_ConnectParams connect = cleanSession("cirrow-device-1", 60);
        ASSERT_EQ(cirrow_mqtt_connect(client.get(), &connect), CIRROW_SUCCESS);
    }

    void TearDown() override
    {
        cirrow_mqtt_cleanup(client.get());
        cirrow_tls_destroy(&net);
        broker.reset();
        cirrow_set_root_certificates_override(nullptr);
    }

    // Pumps the client until `done` holds or five seconds pass.
    template <typename Pred>
    bool pump_until(Pred done, std::vector<Cirrow_ResponseCode_t> *results = nullptr)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Cirrow_ResponseCode_t rc = cirrow_mqtt_yield(client.get(), 50, 1);
            if (results != nullptr) {
                results->push_back(rc);
            }
            if (rc == CIRROW_NETWORK_RECONNECTING) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return done();
    }

    static peers::TestPki *pki;
    static std::string *cert;
    std::unique_ptr<Broker> broker;
    Cirrow_Network net{};
    std::unique_ptr<Cirrow_MQTT_Client> client;
    peers::TempDir dir;
};

peers::TestPki *MqttBroker::pki = nullptr;
std::string *MqttBroker::cert = nullptr;

}  // namespace

TEST_F(MqttBroker, ReceivesWhatMosquittoPubSends)
{
    Inbox all, other;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "cirrow/test/#", 13, 1, collect, &all), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "cirrow/+/other", 14, 0, collect, &other), CIRROW_SUCCESS);
    ASSERT_TRUE(peers::run(broker->tool("mosquitto_pub", {"-t", "cirrow/test/a/b", "-m", "hello", "-q", "1"}),
                           dir.file("pub.log")))
        << peers::readFile(dir.file("pub.log"));
    ASSERT_TRUE(peers::run(broker->tool("mosquitto_pub", {"-t", "cirrow/x/other", "-m", "second", "-q", "0"}),
                           dir.file("pub.log")));
    ASSERT_TRUE(pump_until([&] { return !all.payloads.empty() && !other.payloads.empty(); }));
    EXPECT_EQ(all.topics[0], "cirrow/test/a/b");
    EXPECT_EQ(all.payloads[0], "hello");
    EXPECT_EQ(all.qos[0], 1);
    EXPECT_EQ(other.payloads[0], "second");
    EXPECT_EQ(cirrow_mqtt_unsubscribe(client.get(), "cirrow/test/#", 13), CIRROW_SUCCESS);
}

TEST_F(MqttBroker, MosquittoSubReceivesOurQos0AndQos1)
{
    Cirrow_MQTT_PublishMessageParams zero{0, 1, 0, 0, const_cast<char *>("zero"), 4};
    Cirrow_MQTT_PublishMessageParams one{1, 1, 0, 0, const_cast<char *>("one"), 3};
    ASSERT_EQ(cirrow_mqtt_publish(client.get(), "cirrow/out/zero", 15, &zero), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_mqtt_publish(client.get(), "cirrow/out/one", 14, &one), CIRROW_SUCCESS);
    // Both are retained, so the subscriber gets them whenever it arrives.
    ASSERT_TRUE(peers::run(broker->tool("mosquitto_sub", {"-t", "cirrow/out/#", "-v", "-C", "2", "-W", "5"}),
                           dir.file("sub.log")))
        << peers::readFile(dir.file("sub.log"));
    std::string out = peers::readFile(dir.file("sub.log"));
    EXPECT_NE(out.find("cirrow/out/zero zero"), std::string::npos) << out;
    EXPECT_NE(out.find("cirrow/out/one one"), std::string::npos) << out;
}

TEST_F(MqttBroker, ReconnectsAndResubscribesAfterTheBrokerRestarts)
{
    Inbox inbox;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "r/#", 3, 1, collect, &inbox), CIRROW_SUCCESS);
    broker->stop();
    std::vector<Cirrow_ResponseCode_t> results;
    ASSERT_TRUE(pump_until(
        [&] { return cirrow_mqtt_get_client_state(client.get()) == CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT; },
        &results));
    broker->start();
    results.clear();
    ASSERT_TRUE(pump_until(
        [&] { return cirrow_mqtt_get_client_state(client.get()) == CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE; },
        &results));
    EXPECT_NE(std::find(results.begin(), results.end(), CIRROW_NETWORK_RECONNECTED), results.end());
    ASSERT_TRUE(
        peers::run(broker->tool("mosquitto_pub", {"-t", "r/again", "-m", "back", "-q", "1"}), dir.file("pub.log")));
    ASSERT_TRUE(pump_until([&] { return !inbox.payloads.empty(); }));
    EXPECT_EQ(inbox.payloads[0], "back");
}

namespace {

// A second client of the same broker, for messages the test must order
// exactly: a QoS 1 publish returns once the broker has taken it, so whatever
// it sent before is already queued for the subscriber.
class Publisher {
public:
    explicit Publisher(int port)
    {
        Cirrow_TLS_ConnectParams tls{"127.0.0.1", uint16_t(port), 2000, 1000, 2000, "unused"};
        tls_ = tls;
        EXPECT_EQ(cirrow_tls_init(&net_, &tls_), 0);
        client_ = std::make_unique<Cirrow_MQTT_Client>();
        Cirrow_MQTT_InitParams params{0, 2000, nullptr, nullptr};
        EXPECT_EQ(cirrow_mqtt_init(client_.get(), &params, &net_), CIRROW_SUCCESS);
        Cirrow_MQTT_ConnectParams connect = cleanSession("cirrow-publisher", 60);
        EXPECT_EQ(cirrow_mqtt_connect(client_.get(), &connect), CIRROW_SUCCESS);
    }
    ~Publisher()
    {
        cirrow_mqtt_cleanup(client_.get());
        cirrow_tls_destroy(&net_);
    }
    Cirrow_ResponseCode_t publish(const std::string &topic, const std::string &payload, int32_t qos)
    {
        Cirrow_MQTT_PublishMessageParams p{qos, 0, 0, 0, const_cast<char *>(payload.data()),
                                           uint32_t(payload.size())};
        return cirrow_mqtt_publish(client_.get(), topic.data(), uint16_t(topic.size()), &p);
    }

private:
    Cirrow_TLS_ConnectParams tls_{};
    Cirrow_Network net_{};
    std::unique_ptr<Cirrow_MQTT_Client> client_;
};

struct Subscribing {
    Inbox inbox;
    std::vector<Cirrow_ResponseCode_t> results;
};

// Subscribes to "inner/<payload>" from inside its call.
void subscribe_inner(Cirrow_MQTT_Client *c, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *p, void *user)
{
    auto *s = static_cast<Subscribing *>(user);
    std::string filter = "inner/" + std::string(static_cast<const char *>(p->payload), p->payload_len);
    s->results.push_back(cirrow_mqtt_subscribe(c, filter.c_str(), uint16_t(filter.size()), 0, collect, &s->inbox));
}

}  // namespace

// Two messages whose handler subscribes arrive while the program's own
// subscribe waits for its SUBACK: all three subscriptions hold.
TEST_F(MqttBroker, HandlersSubscribingDuringASubscribeEachKeepTheirEntry)
{
    Subscribing trig;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "trig", 4, 0, subscribe_inner, &trig), CIRROW_SUCCESS);
    Publisher publisher(broker->port());
    ASSERT_EQ(publisher.publish("trig", "1", 1), CIRROW_SUCCESS);
    ASSERT_EQ(publisher.publish("trig", "2", 1), CIRROW_SUCCESS);
    Inbox outer;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "outer", 5, 0, collect, &outer), CIRROW_SUCCESS);
    ASSERT_TRUE(pump_until([&] { return trig.results.size() == 2; }));
    EXPECT_EQ(trig.results, (std::vector<Cirrow_ResponseCode_t>{CIRROW_SUCCESS, CIRROW_SUCCESS}));
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 4u);

    for (const char *topic : {"outer", "inner/1", "inner/2"}) {
        ASSERT_EQ(publisher.publish(topic, topic, 1), CIRROW_SUCCESS);
    }
    ASSERT_TRUE(pump_until([&] { return outer.payloads.size() == 1 && trig.inbox.payloads.size() == 2; }));
    EXPECT_EQ(outer.payloads, std::vector<std::string>{"outer"});
    EXPECT_EQ(trig.inbox.payloads, (std::vector<std::string>{"inner/1", "inner/2"}));
}

namespace {

struct Flood {
    int running = 0;
    int most_running = 0;
    Cirrow_ResponseCode_t go_result = CIRROW_ERROR;
    Inbox after;
    std::vector<int> loads;
    std::vector<Cirrow_ResponseCode_t> load_results;
    int dropped_lines = 0;
};

Flood *flood = nullptr;

void count_drop_lines(int32_t level, const char *format, va_list arguments, void *)
{
    char text[512];
    vsnprintf(text, sizeof text, format, arguments);
    if (level == CIRROW_LOG_LEVEL_WARN && std::strstr(text, "dropped") != nullptr && flood != nullptr) {
        ++flood->dropped_lines;
    }
}

void on_go(Cirrow_MQTT_Client *c, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *, void *user)
{
    auto *f = static_cast<Flood *>(user);
    f->most_running = std::max(f->most_running, ++f->running);
    f->go_result = cirrow_mqtt_subscribe(c, "after", 5, 0, collect, &f->after);
    --f->running;
}

// Each load message makes a request that waits, as a handler answering it would.
void on_load(Cirrow_MQTT_Client *c, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *p, void *user)
{
    auto *f = static_cast<Flood *>(user);
    f->most_running = std::max(f->most_running, ++f->running);
    f->loads.push_back(std::stoi(std::string(static_cast<const char *>(p->payload), 8)));
    Cirrow_MQTT_PublishMessageParams reply{1, 0, 0, 0, const_cast<char *>("ok"), 2};
    f->load_results.push_back(cirrow_mqtt_publish(c, "sink", 4, &reply));
    --f->running;
}

}  // namespace

// A thousand messages arrive while a handler's subscribe waits. Handlers do
// not nest: the first of them are held back and delivered in order after the
// wait, the rest are dropped with a log line each, and the client carries on.
TEST_F(MqttBroker, MessagesArrivingWhileAHandlerWaitsAreHeldBackNotNested)
{
    Flood f;
    flood = &f;
    cirrow_set_log_callback(count_drop_lines, nullptr);
    cirrow_logging_set_level(CIRROW_LOG_LEVEL_WARN);
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "go", 2, 0, on_go, &f), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "load", 4, 0, on_load, &f), CIRROW_SUCCESS);
    Publisher publisher(broker->port());
    ASSERT_EQ(publisher.publish("go", "go", 0), CIRROW_SUCCESS);
    constexpr int count = 1000;
    for (int i = 0; i < count; ++i) {
        char index[9];
        std::snprintf(index, sizeof index, "%08d", i);
        ASSERT_EQ(publisher.publish("load", std::string(index) + std::string(92, '.'), 0), CIRROW_SUCCESS);
    }
    ASSERT_EQ(publisher.publish("sync", "", 1), CIRROW_SUCCESS);

    // Settled once the subscribe is done and every load message was either
    // delivered or dropped; a pass that merely brought nothing new is not
    // enough on a loaded machine.
    ASSERT_TRUE(pump_until([&] {
        return f.go_result == CIRROW_SUCCESS && f.loads.size() + size_t(f.dropped_lines) >= size_t(count);
    })) << "delivered " << f.loads.size() << ", dropped " << f.dropped_lines;
    cirrow_logging_set_level(CIRROW_LOG_LEVEL_NONE);
    cirrow_set_log_callback(nullptr, nullptr);
    flood = nullptr;

    EXPECT_EQ(f.most_running, 1);
    ASSERT_GT(f.loads.size(), 0u) << "dropped " << f.dropped_lines;
    ASSERT_LT(f.loads.size(), size_t(count));
    for (size_t i = 0; i < f.loads.size(); ++i) {
        ASSERT_EQ(f.loads[i], int(i)) << "the oldest are kept, in order";
    }
    EXPECT_EQ(f.dropped_lines, count - int(f.loads.size()));
    EXPECT_EQ(std::count(f.load_results.begin(), f.load_results.end(), CIRROW_SUCCESS),
              std::ptrdiff_t(f.load_results.size()));

    ASSERT_EQ(publisher.publish("after", "still here", 1), CIRROW_SUCCESS);
    ASSERT_TRUE(pump_until([&] { return !f.after.payloads.empty(); }));
    EXPECT_EQ(f.after.payloads[0], "still here");
}

namespace {

const char kIotHost[] = "iot.cirrow.test";

// mosquitto's WebSocket listener behind nginx TLS, reached as the device
// reaches the service; a plain listener beside it for mosquitto_pub.
class MqttOverWss : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string certificate = pki.issue("iot", std::string("DNS:") + kIotHost);
        plain_port = peers::freePort();
        ws_port = peers::freePort();
        peers::writeFile(dir.file("mosquitto.conf"),
                         "user root\npersistence false\nallow_anonymous true\nlog_dest file " +
                             dir.file("broker.log") + "\nlog_type all\nlistener " + std::to_string(plain_port) +
                             " 127.0.0.1\nlistener " + std::to_string(ws_port) +
                             " 127.0.0.1\nprotocol websockets\n");
        mosquitto = std::make_unique<peers::ChildProcess>(
            std::vector<std::string>{"mosquitto", "-c", dir.file("mosquitto.conf")}, dir.file("mosquitto.out"));
        ASSERT_TRUE(peers::waitForPort(plain_port) && peers::waitForPort(ws_port));
        const std::string locations =
            "    location /mqtt {\n      proxy_pass http://127.0.0.1:" + std::to_string(ws_port) + ";\n"
            "      proxy_http_version 1.1;\n      proxy_set_header Upgrade $http_upgrade;\n"
            "      proxy_set_header Connection \"upgrade\";\n"
            // The broker knows the subprotocol only as "mqtt".
            "      proxy_set_header Sec-WebSocket-Protocol mqtt;\n"
            "      proxy_hide_header Sec-WebSocket-Protocol;\n    }\n";
        nginx = std::make_unique<peers::NginxServer>(web_dir, certificate, pki.keyPath(), locations);
        ASSERT_EQ(cirrow_set_endpoint_override(kIotHost, "127.0.0.1", uint16_t(nginx->port())), 0);
        cirrow_set_root_certificates_override(pki.caPem().c_str());

        wss = {kIotHost, 443, 2000, 1000, 2000, nullptr, "eu-west-2", "AKIDEXAMPLE", "secret", "token"};
        ASSERT_EQ(cirrow_wss_init(&net, &wss), 0);
        client = std::make_unique<Cirrow_MQTT_Client>();
        Cirrow_MQTT_InitParams params{1, 2000, nullptr, nullptr};
        ASSERT_EQ(cirrow_mqtt_init(client.get(), &params, &net), CIRROW_SUCCESS);
        Cirrow_MQTT_ConnectParams connect = cleanSession("cirrow-wss-device", 2);
        ASSERT_EQ(cirrow_mqtt_connect(client.get(), &connect), CIRROW_SUCCESS);
    }

    void TearDown() override
    {
        cirrow_mqtt_cleanup(client.get());
        cirrow_wss_destroy(&net);
        cirrow_clear_endpoint_overrides();
        cirrow_set_root_certificates_override(nullptr);
        nginx.reset();
        mosquitto.reset();
    }

    bool publish(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv = {"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(plain_port)};
        argv.insert(argv.end(), args.begin(), args.end());
        return peers::run(argv, dir.file("pub.log"));
    }

    // Pumps with fast reads, as the agent does, for the given time or until `done`.
    template <typename Pred> bool pump_for(int ms, Pred done)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            results.push_back(cirrow_mqtt_yield(client.get(), 50, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    int pings_logged()
    {
        const std::string log = peers::readFile(dir.file("broker.log"));
        int n = 0;
        for (size_t at = log.find("Received PINGREQ from cirrow-wss-device"); at != std::string::npos;
             at = log.find("Received PINGREQ from cirrow-wss-device", at + 1)) {
            ++n;
        }
        return n;
    }

    peers::TestPki pki;
    peers::TempDir dir;
    peers::TempDir web_dir;
    int plain_port = 0;
    int ws_port = 0;
    std::unique_ptr<peers::ChildProcess> mosquitto;
    std::unique_ptr<peers::NginxServer> nginx;
    Cirrow_WSS_ConnectParams wss{};
    Cirrow_Network net{};
    std::unique_ptr<Cirrow_MQTT_Client> client;
    std::vector<Cirrow_ResponseCode_t> results;
};

}  // namespace

// A message too large for the receive buffer is dropped whole, even when its
// payload is made of complete PUBLISH packets; the stream stays in step, the
// next message arrives and keep-alive goes on over the same connection.
TEST_F(MqttOverWss, OversizedMessageIsDroppedWholeAndTheClientCarriesOn)
{
    Inbox inbox;
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "big/t", 5, 0, collect, &inbox), CIRROW_SUCCESS);
    std::string hidden;
    while (hidden.size() < 20000) {
        uint8_t packet[64];
        uint32_t len = 0;
        ASSERT_EQ(cirrow_mqtt_serialize_publish(packet, sizeof packet, 0, 0, 0, 0, "big/t", 5, "hidden", 6, &len),
                  CIRROW_SUCCESS);
        hidden.append(reinterpret_cast<const char *>(packet), len);
    }
    hidden.resize(20000 - 20000 % 15);  // whole 15-byte packets only
    ASSERT_EQ(hidden.size() % 15, 0u);
    peers::writeFile(dir.file("big.bin"), hidden);
    ASSERT_TRUE(publish({"-t", "big/t", "-f", dir.file("big.bin")})) << peers::readFile(dir.file("pub.log"));
    ASSERT_TRUE(publish({"-t", "big/t", "-m", "after"}));
    ASSERT_TRUE(pump_for(5000, [&] { return !inbox.payloads.empty(); }));
    EXPECT_EQ(inbox.payloads, std::vector<std::string>{"after"});
    EXPECT_NE(std::find(results.begin(), results.end(), CIRROW_MQTT_RX_BUFFER_OVERFLOW), results.end());

    const int pings = pings_logged();
    pump_for(4500, [] { return false; });
    EXPECT_GE(pings_logged(), pings + 2);
    EXPECT_EQ(std::find(results.begin(), results.end(), CIRROW_NETWORK_RECONNECTING), results.end());
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
    ASSERT_TRUE(publish({"-t", "big/t", "-m", "later"}));
    ASSERT_TRUE(pump_for(3000, [&] { return inbox.payloads.size() == 2; }));
    EXPECT_EQ(inbox.payloads[1], "later");
}
