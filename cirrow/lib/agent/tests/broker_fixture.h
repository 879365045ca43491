#pragma once

// A real mosquitto on loopback (TLS listener, test CA) and a connected MQTT
// client of the transport core, for the agent's topic-level tests.

#include "core/mqtt_client.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/time_source.h"

#include "peer_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace agent_test {

class BrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Pumps the MQTT client until `done` holds or five seconds pass.
    template <typename Pred> bool pump_until(Pred done, int seconds = 5)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end)
            cirrow_mqtt_yield(client.get(), 50, 1);
        return done();
    }

    // mosquitto_pub of one message; true when it was delivered to the broker.
    bool publish(const std::string& topic, const std::string& message);
    // Starts mosquitto_sub on the topic and waits until the broker has its subscription.
    std::unique_ptr<peers::ChildProcess> observe(const std::string& topic, int count, const std::string& output);

    static peers::TestPki* pki;
    static std::string* certificate;
    peers::TempDir dir;
    int port = 0;
    std::unique_ptr<peers::ChildProcess> broker;
    Cirrow_Network network{};
    std::unique_ptr<Cirrow_MQTT_Client> client;
    int observers = 0;
};

// Collects what arrives on a subscription of the client.
struct Inbox {
    std::vector<std::string> topics;
    std::vector<std::string> payloads;
    static void collect(Cirrow_MQTT_Client*, const char* topic, uint32_t topic_len, Cirrow_MQTT_PublishMessageParams* p,
                        void* user)
    {
        auto* inbox = static_cast<Inbox*>(user);
        inbox->topics.emplace_back(topic, topic_len);
        inbox->payloads.emplace_back(static_cast<const char*>(p->payload), p->payload_len);
    }
};

// Moves the library's clock ahead of the wall clock while it lives.
class ClockAhead {
public:
    explicit ClockAhead(int seconds) : seconds_(seconds) { cirrow_set_time_source(&ClockAhead::now, this); }
    ~ClockAhead() { cirrow_set_time_source(nullptr, nullptr); }

private:
    static int now(struct timeval* tv, void* self)
    {
        gettimeofday(tv, nullptr);
        tv->tv_sec += static_cast<ClockAhead*>(self)->seconds_;
        return 0;
    }
    int seconds_;
};

} // namespace agent_test
