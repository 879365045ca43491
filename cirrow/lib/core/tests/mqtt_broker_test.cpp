// The MQTT client against a real mosquitto with a TLS listener on loopback,
// with mosquitto_pub and mosquitto_sub as the other peers.

#include "core/mqtt_client.h"
#include "core/platform/OpenSSL/tls.h"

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
        Cirrow_MQTT_ConnectParams connect{};
        std::memcpy(connect.struct_id, "MQTC", 4);
        connect.mqtt_version = 4;
        connect.client_id = "cirrow-device-1";
        connect.client_id_len = 15;
        connect.keep_alive_interval_secs = 60;
        connect.clean_session = 1;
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
