// The whole agent as the controller engine drives it, against a fake cloud on
// loopback: nginx (TLS) answers the identity and device API requests and
// carries the MQTT WebSocket to mosquitto; mosquitto_pub is the service's side
// of the topics and the broker's log shows what the agent subscribed.

#include "agent/cirrow.h"
#include "agent/client.h"

#include "core/cognito.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"

#include "broker_fixture.h"
#include "device_record.h"
#include "peer_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kUserPool[] = "eu-west-2_AbCdEf123";
const char kIotHost[] = "a1b2c3.iot.eu-west-2.amazonaws.com";
const char kApiHost[] = "api.cirrow.test";
const char* const kAppClientData[] = {
    "eu-west-2_AbCdEf123;eu-west-2:11111111-2222-3333-4444-555555555555;clientid123;clientsecret;a1b2c3;"
    "api.cirrow.test"};
const char kStoredCredentials[] = "user;pass;eu-west-2_AbCdEf123;;thing-1";

// What the identity service answers, by request target.
std::string cognito_locations()
{
    struct Answer {
        const char* target;
        const char* body;
    };
    const Answer answers[] = {
        {"AWSCognitoIdentityProviderService.InitiateAuth",
         R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"a1b2c3d4","SECRET_BLOCK":"c2VjcmV0LWJsb2Nr",)"
         R"("SRP_B":"1f2e3d4c5b6a79881726354453627180","USERNAME":"user","USER_ID_FOR_SRP":"user"}})"},
        {"AWSCognitoIdentityProviderService.RespondToAuthChallenge",
         R"({"AuthenticationResult":{"AccessToken":"access","ExpiresIn":3600,"IdToken":"idtoken",)"
         R"("RefreshToken":"refresh","TokenType":"Bearer"},"ChallengeParameters":{}})"},
        {"AWSCognitoIdentityService.GetId", R"({"IdentityId":"eu-west-2:identity-1"})"},
        {"AWSCognitoIdentityService.GetCredentialsForIdentity",
         R"({"IdentityId":"eu-west-2:identity-1","Credentials":{"AccessKeyId":"AKIDEXAMPLE",)"
         R"("SecretKey":"secret","SessionToken":"session","Expiration":2000000000}})"},
    };
    std::string text = "    location = / {\n      default_type application/x-amz-json-1.1;\n";
    for (const Answer& a : answers)
        text += std::string("      if ($http_x_amz_target = \"") + a.target + "\") { return 200 '" + a.body + "'; }\n";
    text += "      return 400;\n    }\n";
    return text;
}

struct Engine {
    std::vector<int> connection;
    int resets = 0;
    std::vector<int32_t> tasks;
    std::vector<int32_t> associations;
    std::string company;
    std::vector<int32_t> triggers_set;
    int registered = 0;
    std::vector<std::string> stored;
    std::vector<int32_t> provisioning_failures;
};

Cirrow_Callbacks engine_callbacks()
{
    Cirrow_Callbacks cb{};
    cb.connection_changed = [](int connected, void* e) { static_cast<Engine*>(e)->connection.push_back(connected); };
    cb.actions.reset = [](void* e) { ++static_cast<Engine*>(e)->resets; };
    cb.execute_device_tasks_result = [](int32_t code, void* e) { static_cast<Engine*>(e)->tasks.push_back(code); };
    cb.logical_device_association_result = [](int32_t code, const Cirrow::LogicalDeviceAssociationParams* p, void* e) {
        static_cast<Engine*>(e)->associations.push_back(code);
        static_cast<Engine*>(e)->company = p->company_name;
    };
    cb.triggers_set = [](int32_t code, void* e) { static_cast<Engine*>(e)->triggers_set.push_back(code); };
    cb.device_registered = [](void* e) { ++static_cast<Engine*>(e)->registered; };
    cb.provisioning_failed = [](int32_t code, void* e) {
        static_cast<Engine*>(e)->provisioning_failures.push_back(code);
    };
    cb.store_credentials = [](const char* text, uint32_t length, void* e) {
        static_cast<Engine*>(e)->stored.emplace_back(text, length);
        return 0;
    };
    return cb;
}

class TriggerList : public Cirrow::DeviceStatus::Operation {
public:
    Cirrow::DeviceStatus::OperationType operation_type() const override { return Cirrow::DeviceStatus::Types::TriggersSet; }
    bool empty() const override { return false; }
    bool polled() const override { return false; }
    void merge(Operation&) override {}
    rapidjson::Document payload() const override
    {
        rapidjson::Document d(rapidjson::kArrayType);
        d.PushBack(7, d.GetAllocator());
        return d;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string hosts = std::string("DNS:") + CIRROW_COGNITO_IDP_HOST + ",DNS:" + CIRROW_COGNITO_IDENTITY_HOST +
                                  ",DNS:" + kApiHost + ",DNS:" + kIotHost + ",IP:127.0.0.1";
        const std::string certificate = pki.issue("cloud", hosts);
        broker_port = peers::freePort();
        ws_port = peers::freePort();
        peers::writeFile(dir.file("mosquitto.conf"),
                         "user root\npersistence false\nallow_anonymous true\nlog_dest file " + dir.file("broker.log") +
                             "\nlog_type all\nlistener " + std::to_string(broker_port) +
                             " 127.0.0.1\nlistener " + std::to_string(ws_port) + " 127.0.0.1\nprotocol websockets\n");
        start_broker();

        const std::string locations =
            cognito_locations() +
            "    location = /devices/check_fingerprint { return 200 '{}'; }\n"
            "    location = /devices/validate_connection_string { return " + std::to_string(validation_status()) +
            " '{}'; }\n"
            "    location = /devices { if ($request_method = PUT) { return 204; } return 201 '{\"thing_name\":\"thing-1\"}'; }\n"
            "    location /mqtt {\n      proxy_pass http://127.0.0.1:" + std::to_string(ws_port) + ";\n"
            "      proxy_http_version 1.1;\n      proxy_set_header Upgrade $http_upgrade;\n"
            "      proxy_set_header Connection \"upgrade\";\n"
            // mosquitto's WebSocket listener knows the subprotocol only as "mqtt".
            "      proxy_set_header Sec-WebSocket-Protocol mqtt;\n"
            "      proxy_hide_header Sec-WebSocket-Protocol;\n    }\n";
        web_dir = std::make_unique<peers::TempDir>();
        nginx = std::make_unique<peers::NginxServer>(*web_dir, certificate, pki.keyPath(), locations);
        for (const char* host : {CIRROW_COGNITO_IDP_HOST, CIRROW_COGNITO_IDENTITY_HOST, kApiHost, kIotHost})
            cirrow_set_endpoint_override(host, "127.0.0.1", uint16_t(nginx->port()));
        cirrow_set_root_certificates_override(pki.caPem().c_str());
    }

    void TearDown() override
    {
        EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
        cirrow_clear_endpoint_overrides();
        cirrow_set_root_certificates_override(nullptr);
        nginx.reset();
        mosquitto.reset();
    }

    // How the device API answers a connection-string validation.
    virtual int validation_status() const { return 200; }

    void start_broker()
    {
        mosquitto = std::make_unique<peers::ChildProcess>(
            std::vector<std::string>{"mosquitto", "-c", dir.file("mosquitto.conf")}, dir.file("mosquitto.out"));
        ASSERT_TRUE(peers::waitForPort(broker_port) && peers::waitForPort(ws_port));
    }

    // Pumps the agent as the engine does until `done` holds (bounded).
    template <typename Pred> bool pump_until(Pred done, int seconds = 15)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            cirrow_yield();
            if (Cirrow::global_client()->state != Cirrow::Connected)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    bool publish(const std::string& topic, const std::string& message)
    {
        return peers::run({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker_port), "-t", topic, "-m",
                           message},
                          dir.file("pub.log"));
    }

    static std::string answer(const std::string& token, const std::string& data)
    {
        return R"({"token":")" + token + R"(","data":)" + data + "}";
    }

    bool broker_saw(const std::string& text) { return peers::readFile(dir.file("broker.log")).find(text) != std::string::npos; }

    Cirrow_InitParams init_params()
    {
        Cirrow_InitParams p = agent_test::device_init_params(kAppClientData, 1);
        p.stored_credentials = kStoredCredentials;
        p.stored_credentials_length = sizeof(kStoredCredentials) - 1;
        return p;
    }

    peers::TempDir dir;
    peers::TestPki pki;
    std::unique_ptr<peers::TempDir> web_dir;
    std::unique_ptr<peers::ChildProcess> mosquitto;
    std::unique_ptr<peers::NginxServer> nginx;
    int broker_port = 0;
    int ws_port = 0;
    // Outlives the test body: cleanup in TearDown still reaches its slots.
    Engine engine;
};

TEST_F(EngineTest, AuthenticatesConnectsAndServesTheDeviceTopics)
{
    const Cirrow_InitParams params = init_params();
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Authenticating);

    ASSERT_TRUE(pump_until([&] { return !engine.connection.empty(); }))
        << "state " << Cirrow::global_client()->state << ", auth state " << Cirrow::global_client()->auth.state;
    EXPECT_EQ(engine.connection, (std::vector<int>{1}));
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Connected);
    EXPECT_EQ(Cirrow::global_client()->mqtt_host, kIotHost);
    EXPECT_TRUE(broker_saw("New client connected")) << "the MQTT session runs over the WebSocket";
    EXPECT_TRUE(broker_saw("thing-1 0 cirrow/devices/thing-1/action/do"));
    EXPECT_TRUE(broker_saw("$aws/things/thing-1/shadow/get"));

    // An action from the service reaches its slot.
    ASSERT_TRUE(publish("cirrow/devices/thing-1/action/do", R"({"id":"a","action":"reset"})"));
    ASSERT_TRUE(pump_until([&] { return engine.resets == 1; }));

    // Device requests: the service answers by token, the device id and a running count.
    const uint64_t first = Cirrow::global_client()->device_messages.token_generator.counter;
    ASSERT_EQ(cirrow_execute_device_tasks({"t1", "t2"}), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_logical_device_association(), CIRROW_SUCCESS);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/tasks/execute/accepted", answer("thing-1" + std::to_string(first), "{}")));
    ASSERT_TRUE(publish("cirrow/devices/thing-1/logical_device_association/get/rejected",
                        answer("thing-1" + std::to_string(first + 1), R"({"error":"Connection","data":null})")));
    ASSERT_TRUE(pump_until([&] { return !engine.tasks.empty() && !engine.associations.empty(); }));
    EXPECT_EQ(engine.tasks, (std::vector<int32_t>{CIRROW_SUCCESS}));
    EXPECT_EQ(engine.associations, (std::vector<int32_t>{CIRROW_ERROR_SERVICE_UNAVAILABLE}));

    // A reported object goes out as a device object update and completes through its slot.
    ASSERT_EQ(Cirrow::DeviceStatus::operations_manager_queue_operation(&Cirrow::global_client()->operations_manager,
                                                                       std::make_unique<TriggerList>()),
              CIRROW_SUCCESS);
    auto& pending = Cirrow::global_client()->device_messages.pending_responses;
    ASSERT_TRUE(pump_until([&] { return pending.size() == 1; }));
    EXPECT_EQ(pending.begin()->first, "thing-1" + std::to_string(first + 2));
    ASSERT_TRUE(publish("cirrow/devices/thing-1/device_objects/update/accepted", answer(pending.begin()->first, "{}")));
    ASSERT_TRUE(pump_until([&] { return !engine.triggers_set.empty(); }));
    EXPECT_EQ(engine.triggers_set, (std::vector<int32_t>{CIRROW_SUCCESS}));

    EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
    EXPECT_EQ(engine.connection, (std::vector<int>{1, 0}));
}

TEST_F(EngineTest, ProvisioningRegistersStoresAndConnects)
{
    Cirrow_InitParams params = init_params();
    params.stored_credentials = nullptr;
    params.stored_credentials_length = 0;
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Idle);
    const std::string provisioning = "aaa.bbb.ccc.user.pass.eu-west-2_AbCdEf123";
    ASSERT_EQ(cirrow_provision_device(provisioning.c_str(), uint32_t(provisioning.size())), CIRROW_SUCCESS);
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Authenticating);
    ASSERT_TRUE(pump_until([&] { return !engine.connection.empty(); }))
        << "state " << Cirrow::global_client()->state << ", auth state " << Cirrow::global_client()->auth.state;
    EXPECT_EQ(engine.registered, 1);
    EXPECT_EQ(engine.stored, (std::vector<std::string>{"user;pass;eu-west-2_AbCdEf123;;thing-1"}));
    EXPECT_TRUE(broker_saw("thing-1 0 cirrow/devices/thing-1/action/do"));
}

class RejectingEngineTest : public EngineTest {
protected:
    int validation_status() const override { return 422; }
};

TEST_F(RejectingEngineTest, RejectedProvisioningStringReportsOnceAndIdles)
{
    Cirrow_InitParams params = init_params();
    params.stored_credentials = nullptr;
    params.stored_credentials_length = 0;
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    const std::string provisioning = "aaa.bbb.ccc.user.pass.eu-west-2_AbCdEf123";
    ASSERT_EQ(cirrow_provision_device(provisioning.c_str(), uint32_t(provisioning.size())), CIRROW_SUCCESS);
    ASSERT_TRUE(pump_until([&] { return !engine.provisioning_failures.empty(); }));
    pump_until([] { return false; }, 1);
    EXPECT_EQ(engine.provisioning_failures, (std::vector<int32_t>{CIRROW_ERROR_PROVISIONING_STRING_EXPIRED}));
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Idle);
    EXPECT_EQ(Cirrow::global_client()->auth.state, 1) << "the authentication client is not restarted";
    EXPECT_TRUE(engine.stored.empty());
}

class ConnectedEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const Cirrow_InitParams params = init_params();
        ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
        Cirrow_Callbacks table = engine_callbacks();
        ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
        ASSERT_TRUE(pump_until([&] { return !engine.connection.empty(); }));
    }
    Cirrow::Client& client() { return *Cirrow::global_client(); }
};

TEST_F(ConnectedEngineTest, BrokerRestartReconnectsAndKeepsTheSubscriptions)
{
    mosquitto.reset();
    std::vector<Cirrow_ResponseCode_t> results;
    ASSERT_TRUE(pump_until([&] {
        results.push_back(cirrow_yield());
        return engine.connection.size() == 2;
    }));
    EXPECT_EQ(engine.connection, (std::vector<int>{1, 0})) << "the loss is reported at once";
    start_broker();
    ASSERT_TRUE(pump_until([&] {
        results.push_back(cirrow_yield());
        return engine.connection.size() == 3;
    }));
    EXPECT_EQ(engine.connection.back(), 1);
    EXPECT_NE(std::find(results.begin(), results.end(), CIRROW_NETWORK_RECONNECTING), results.end());
    EXPECT_EQ(client().state, Cirrow::Connected);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/action/do", R"({"id":"a","action":"reset"})"));
    ASSERT_TRUE(pump_until([&] { return engine.resets == 1; })) << "the action topic was subscribed again";
}

TEST_F(ConnectedEngineTest, ExpiredAccessKeyAuthenticatesAgainBeforeConnecting)
{
    Cirrow::client_disconnect(&client());
    ASSERT_EQ(Cirrow::client_change_state(&client(), Cirrow::Idle, Cirrow::Authenticated), CIRROW_SUCCESS);
    {
        agent_test::ClockAhead past_expiry(int(client().auth.session.credentials_expiration - time(nullptr)) + 60);
        cirrow_yield();
    }
    EXPECT_EQ(client().state, Cirrow::Authenticating);
    EXPECT_EQ(engine.connection, (std::vector<int>{1, 0}));
    ASSERT_TRUE(pump_until([&] { return engine.connection.size() == 3; }));
    EXPECT_EQ(engine.connection.back(), 1);
}

TEST_F(ConnectedEngineTest, DisconnectHandsTheOperationInFlightBack)
{
    auto& statuses = client().operations_manager.statuses;
    const auto& type = Cirrow::DeviceStatus::Types::TriggersSet;
    ASSERT_EQ(Cirrow::DeviceStatus::operations_manager_queue_operation(&client().operations_manager,
                                                                       std::make_unique<TriggerList>()),
              CIRROW_SUCCESS);
    ASSERT_TRUE(pump_until([&] { return statuses[type].in_flight != nullptr; }));
    Cirrow::client_disconnect(&client());
    EXPECT_EQ(client().state, Cirrow::Idle);
    EXPECT_EQ(engine.connection, (std::vector<int>{1, 0}));
    EXPECT_FALSE(statuses[type].in_flight);
    EXPECT_EQ(statuses[type].send_queue.size(), 1u) << "the type is not blocked by a lost response";

    // The next connection sends it again and its acceptance completes the type.
    client().state = Cirrow::Authenticated;
    ASSERT_TRUE(pump_until([&] { return statuses[type].in_flight != nullptr; }));
    ASSERT_EQ(client().device_messages.pending_responses.size(), 1u);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/device_objects/update/accepted",
                        answer(client().device_messages.pending_responses.begin()->first, "{}")));
    ASSERT_TRUE(pump_until([&] { return !engine.triggers_set.empty(); }));
    EXPECT_EQ(engine.triggers_set, (std::vector<int32_t>{CIRROW_SUCCESS}));
}

} // namespace
