#include "broker_fixture.h"

#include <cstring>

namespace agent_test {

peers::TestPki* BrokerTest::pki = nullptr;
std::string* BrokerTest::certificate = nullptr;

void BrokerTest::SetUpTestSuite()
{
    pki = new peers::TestPki();
    certificate = new std::string(pki->issue("broker", "IP:127.0.0.1"));
}

void BrokerTest::TearDownTestSuite()
{
    delete certificate;
    delete pki;
    certificate = nullptr;
    pki = nullptr;
}

void BrokerTest::SetUp()
{
    cirrow_set_root_certificates_override(pki->caPem().c_str());
    port = peers::freePort();
    const std::string conf = dir.file("mosquitto.conf");
    peers::writeFile(conf, "user root\npersistence false\nallow_anonymous true\n"
                           "log_dest file " + dir.file("broker.log") + "\nlog_type all\n"
                           "listener " + std::to_string(port) + " 127.0.0.1\n"
                           "certfile " + *certificate + "\nkeyfile " + pki->keyPath() + "\n");
    broker = std::make_unique<peers::ChildProcess>(std::vector<std::string>{"mosquitto", "-c", conf},
                                                   dir.file("mosquitto.out"));
    ASSERT_TRUE(peers::waitForPort(port)) << peers::readFile(dir.file("mosquitto.out"));
    Cirrow_TLS_ConnectParams tls{"127.0.0.1", uint16_t(port), 2000, 1000, 2000, "unused"};
    ASSERT_EQ(cirrow_tls_init(&network, &tls), 0);
    client = std::make_unique<Cirrow_MQTT_Client>();
    Cirrow_MQTT_InitParams params{1, 2000, nullptr, nullptr};
    ASSERT_EQ(cirrow_mqtt_init(client.get(), &params, &network), CIRROW_SUCCESS);
    Cirrow_MQTT_ConnectParams connect{};
    std::memcpy(connect.struct_id, "MQTC", 4);
    connect.mqtt_version = 4;
    connect.client_id = "thing-1";
    connect.client_id_len = 7;
    connect.keep_alive_interval_secs = 60;
    connect.clean_session = 1;
    ASSERT_EQ(cirrow_mqtt_connect(client.get(), &connect), CIRROW_SUCCESS);
}

void BrokerTest::TearDown()
{
    if (client)
        cirrow_mqtt_cleanup(client.get());
    cirrow_tls_destroy(&network);
    broker.reset();
    cirrow_set_root_certificates_override(nullptr);
}

bool BrokerTest::publish(const std::string& topic, const std::string& message)
{
    std::vector<std::string> argv = {"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(port), "--cafile",
                                     pki->file("ca.pem"), "-t", topic};
    if (message.empty())
        argv.push_back("-n");
    else
        argv.insert(argv.end(), {"-m", message});
    return peers::run(argv, dir.file("pub.log"));
}

std::unique_ptr<peers::ChildProcess> BrokerTest::observe(const std::string& topic, int count,
                                                         const std::string& output)
{
    const std::string id = "observer" + std::to_string(++observers);
    auto process = std::make_unique<peers::ChildProcess>(
        std::vector<std::string>{"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "--cafile",
                                 pki->file("ca.pem"), "-i", id, "-t", topic, "-C", std::to_string(count), "-W", "10"},
        output);
    // The broker logs the subscription once it holds it.
    const std::string mark = "Received SUBSCRIBE from " + id;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peers::readFile(dir.file("broker.log")).find(mark) == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return process;
}

} // namespace agent_test
